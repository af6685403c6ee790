// The ticker's fetches against local quote services, its trading-hours
// gates, and what applying stock or futures settings does.

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>
#include <atomic>

#include "capture_stdout.h"
#include "fake_quotes.h"
#include "ticker_fixture.h"

namespace {

const std::map<std::string, FakeQuotes::Prices> kKnown = {
    {"SZ000001", {10, 11}}, {"SH600000", {8, 6}},       {"sz000001", {10, 11}},
    {"sh600000", {8, 6}},   {"nf_AU0", {500, 505}},     {"nf_ag0", {6000, 5940}},
    {"SZ000002", {20, 21}}, {"sz000002", {20, 21}},     {"nf_RB0", {3000, 3030}},
    {"nf_CU0", {80000, 80800}},
};

// Sina's answer cut short: the last line never came.
tw_test::Reply cut_short(const tw_test::Request& request) {
    tw_test::Reply reply = FakeQuotes(kKnown)(request);
    reply.body.erase(reply.body.rfind('\n', reply.body.size() - 2) + 1);
    return reply;
}

tw_test::Reply unavailable(const tw_test::Request&) {
    return {503, {}, "维护中"};
}

tw_test::Reply held(const tw_test::Request&) {
    tw_test::Reply reply;
    reply.hold = true;
    return reply;
}

QString target_of(const tw_test::TestServer& server, int index) {
    const auto requests = server.requests();
    return index < static_cast<int>(requests.size())
               ? QString::fromStdString(requests[index].target)
               : QString("<none>");
}

// One ticker whose services are local: the Snowball site and API and the
// Sina hq line on one server, the Sina w line on another.
struct LocalServices {
    explicit LocalServices(const std::map<std::string, FakeQuotes::Prices>& known = kKnown,
                           bool calendar = false)
        : main(FakeQuotes(known)),
          w_line(FakeQuotes(known)),
          fixture({{"endpoints", "snowball_web", url(main)},
                   {"endpoints", "snowball_api", url(main)},
                   {"endpoints", "sina_hq", url(main)},
                   {"endpoints", "sina_w", url(w_line)},
                   {"display", "calendar_polling", bool_text(calendar)}}) {}

    static QString url(const tw_test::TestServer& server) {
        return QString::fromStdString(server.url());
    }
    TidewickApp& ticker() { return fixture.ticker(); }

    tw_test::TestServer main;
    tw_test::TestServer w_line;
    TickerFixture fixture;
};

QStringList texts(const QuoteSeries& series) {
    QStringList result;
    for (const QuoteValue& v : series) {
        result << (v ? QString::fromStdString(format_number(*v)) : QString("--"));
    }
    return result;
}

SymbolSettings settings(const QStringList& codes, int interval, int mode) {
    return SymbolSettings{codes, interval, mode};
}

// "2026-12-14 11:00" in China time, as the calendar reads it.
QDateTime china(const QString& text) {
    QDateTime at = QDateTime::fromString(
        text, text.size() > 16 ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd HH:mm");
    at.setOffsetFromUtc(8 * 3600);
    return at;
}

}  // namespace

class TestQuotePolling : public QObject {
    Q_OBJECT
private slots:
    void stocks_by_data_source_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");  // pattern of the quote request
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("snowball: upper case, with a token first")
            << "SNOWBALL"
            << "^/v5/stock/batch/quote\\.json\\?symbol=SZ000001,SH600000&_=\\d{13}$"
            << QStringList({"10", "-25"});  // whole numbers came as JSON integers
        QTest::newRow("sina line 1: lower case, time stamp")
            << "SINA1"
            << "^/rn=\\d{13}/&list=sz000001,sh600000$" << QStringList({"10.0", "-25.0"});
        QTest::newRow("sina line 2: the hq line too, random number")
            << "SINA2"
            << "^/rn=\\d+/&list=sz000001,sh600000$" << QStringList({"10.0", "-25.0"});
    }
    void stocks_by_data_source() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QStringList, changes);
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.data_source = source;
        CaptureStdout out;
        t.get_value({"sz000001", "SH600000"});
        QTRY_VERIFY(!t.stocks->fetching.out);
        QCOMPARE(out.text(), "Date Source: " + source + "\n");
        const int quote_request = source == "SNOWBALL" ? 1 : 0;
        if (quote_request) QCOMPARE(target_of(services.main, 0), QString("/hq"));
        QVERIFY2(
            QRegularExpression(target).match(target_of(services.main, quote_request)).hasMatch(),
            qPrintable(target_of(services.main, quote_request)));
        QVERIFY(services.w_line.requests().empty());
        QCOMPARE(texts(t.stocks->prices).join(" "), source == "SNOWBALL" ? "11 6" : "11.0 6.0");
        QCOMPARE(texts(t.stocks->changes), changes);
    }

    void futures_by_data_source_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("w_line");
        QTest::addColumn<QString>("target");
        QTest::newRow("snowball means sina line 1")
            << "SNOWBALL" << false << "^/rn=\\d{13}/&list=nf_AU0,nf_ag0$";
        QTest::newRow("sina line 1") << "SINA1" << false << "^/rn=\\d{13}/&list=nf_AU0,nf_ag0$";
        QTest::newRow("sina line 2: w line") << "SINA2" << true << "^/rn=\\d+/&list=nf_AU0,nf_ag0$";
    }
    void futures_by_data_source() {
        QFETCH(QString, source);
        QFETCH(bool, w_line);
        QFETCH(QString, target);
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.data_source = source;
        t.get_value_futures({"AU0", "ag0"});
        QTRY_VERIFY(!t.futures->fetching.out);
        const tw_test::TestServer& asked = w_line ? services.w_line : services.main;
        const tw_test::TestServer& idle = w_line ? services.main : services.w_line;
        QVERIFY2(QRegularExpression(target).match(target_of(asked, 0)).hasMatch(),
                 qPrintable(target_of(asked, 0)));
        QVERIFY(idle.requests().empty());
        QCOMPARE(texts(t.futures->prices), QStringList({"505.0", "5940.0"}));
        QCOMPARE(texts(t.futures->changes), QStringList({"1.0", "-1.0"}));
    }

    // A code the service does not know shows "--" in its own slot, is
    // never compared, and is named in the market's state; the other codes
    // keep their numbers and no "错误" shows.
    void one_unknown_code_is_one_bad_code_data() {
        QTest::addColumn<bool>("futures");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("shown");  // top line, step by step in mode 1
        const QStringList stocks{"SZ000001", "SH999999", "SH600000", "SZ000002"};
        const QStringList futures{"AU0", "RB0", "CU0", "ZZ0"};
        QTest::newRow("snowball leaves it out")
            << false << "SNOWBALL" << stocks << QStringList{"11", "--", "6", "21"};
        QTest::newRow("sina answers an empty quote")
            << false << "SINA1" << stocks << QStringList{"11.0", "--", "6.0", "21.0"};
        QTest::newRow("futures, sina line 1")
            << true << "SINA1" << futures << QStringList{"505.0", "3030.0", "80800.0", "--"};
        QTest::newRow("futures, sina line 2")
            << true << "SINA2" << futures << QStringList{"505.0", "3030.0", "80800.0", "--"};
    }
    void one_unknown_code_is_one_bad_code() {
        QFETCH(bool, futures);
        QFETCH(QString, source);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, shown);
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.data_source = source;
        CaptureStdout out;
        futures ? t.get_value_futures(codes) : t.get_value(codes);
        QTRY_VERIFY(!t.stocks->fetching.out && !t.futures->fetching.out);
        QVERIFY2(!out.text().contains("Get Value"), qPrintable(out.text()));
        const MarketState& state = futures ? t.futures->state : t.stocks->state;
        const QString unknown = codes[shown.indexOf("--")];
        QCOMPARE(state.unknown, QStringList{unknown});
        QCOMPARE(state.entries.size(), std::size_t(4));
        QCOMPARE(state.entries[0].name, std::string("NAME"));

        futures ? t.futures->mode = 1 : t.stocks->mode = 1;
        t.view->rotation[0] = 1;
        QStringList seen;
        QStringList changes;
        for (int step = 0; step < codes.size(); ++step) {
            futures ? t.show_value_futures_polling(codes, t.view->down_style, t.view->default_style)
                    : t.show_value_polling(codes, t.view->down_style, t.view->default_style);
            seen << t.label_value->text();
            changes << t.label_rate->text();
        }
        QCOMPARE(seen, shown);
        QCOMPARE(changes.filter("--").size(), 1);

        if (futures) return;  // the monitor watches stocks only
        // A rule at every position that any price would set off.
        MonitorSettings rules;
        rules.enable = true;
        for (MonitorRule& rule : rules.monitor_data) rule.up = 1e-9;
        t.get_monitor_data(rules);
        QSignalSpy alerts(t.base_signal, &BaseSignal::signal_monitor_msg);
        t.stocks->codes = codes;
        t.on_monitor_data();
        QStringList compared;
        for (const auto& arguments : alerts) {
            compared << codes[arguments.at(0).value<MonitorAlert>().index];
        }
        QCOMPARE(compared.size(), 3);
        QVERIFY(!compared.contains(unknown));
    }

    // A failed fetch still marks the whole column: an error status, a line
    // too short, an answer cut short. What came before the failure stays,
    // and mode 1 with two codes then shows code 1 in both steps.
    void failed_fetch_shows_error_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("HTTP 503, snowball")
            << "SNOWBALL" << "503" << "Get Value: 维护中" << QStringList{};
        QTest::newRow("HTTP 503, sina") << "SINA1" << "503" << "Get Value: 维护中" << QStringList{};
        QTest::newRow("a line too short")
            << "SINA1" << "short" << "Get Value: the answer for sz000001 has 2 fields"
            << QStringList{};
        QTest::newRow("an answer cut short")
            << "SINA1" << "cut" << "Get Value: the answer has no quote for sh600000"
            << QStringList{"11.0"};
    }
    void failed_fetch_shows_error() {
        QFETCH(QString, source);
        QFETCH(QString, answer);
        QFETCH(QString, printed);
        QFETCH(QStringList, kept);
        LocalServices services;
        if (answer == "503") services.main.set_handler(unavailable);
        if (answer == "cut") services.main.set_handler(cut_short);
        if (answer == "short") {
            services.main.set_handler([](const tw_test::Request&) {
                return tw_test::Reply{200, {}, "var hq_str_sz000001=\"NAME,1\";\nx,0,1,2\n"};
            });
        }
        TidewickApp& t = services.ticker();
        t.data_source = source;
        CaptureStdout out;
        const QStringList codes{"sz000001", "sh600000"};
        t.get_value(codes);
        QTRY_VERIFY(!t.stocks->fetching.out);
        QVERIFY2(out.text().contains(printed), qPrintable(out.text()));
        QCOMPARE(t.label_value->text(), QString("错误"));
        QCOMPARE(texts(t.stocks->prices), kept);
        QVERIFY(t.stocks->state.unknown.isEmpty());
        if (kept.isEmpty()) return;
        t.stocks->mode = 1;
        for (int step = 0; step < 2; ++step) {
            t.show_value_polling(codes, t.view->down_style, t.view->default_style);
            QCOMPARE(t.label_value->text(), kept[0]);
        }
    }

    // How a market's fetches went, on a fake clock: the last good answer's
    // time and details stay through failures, which are counted from the
    // first; a good answer clears them.
    void market_state_follows_the_fetches_data() {
        QTest::addColumn<bool>("futures");
        QTest::newRow("stocks") << false;
        QTest::newRow("futures") << true;
    }
    void market_state_follows_the_fetches() {
        QFETCH(bool, futures);
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.data_source = "SINA1";
        QDateTime now = china("2026-12-14 10:00");
        t.clock = [&now] { return now; };
        const MarketState& state = futures ? t.futures->state : t.stocks->state;
        const auto fetch_at = [&](const char* at) {
            now = china(at);
            futures ? t.get_value_futures({"AU0", "ZZ0"}) : t.get_value({"sz000001", "sh999999"});
            QTRY_VERIFY(!t.stocks->fetching.out && !t.futures->fetching.out);
        };
        QVERIFY(!state.last_answer.isValid());
        fetch_at("2026-12-14 10:00");
        QCOMPARE(state.last_answer, china("2026-12-14 10:00"));
        QCOMPARE(state.failures, 0);
        QVERIFY(!state.failing_since.isValid());
        QCOMPARE(state.unknown, QStringList{futures ? "ZZ0" : "sh999999"});

        services.main.set_handler(unavailable);
        fetch_at("2026-12-14 10:01");
        fetch_at("2026-12-14 10:02");
        QCOMPARE(state.failures, 2);
        QCOMPARE(state.failing_since, china("2026-12-14 10:01"));
        QCOMPARE(state.last_answer, china("2026-12-14 10:00"));
        QCOMPARE(state.entries.size(), std::size_t(2));  // the last good answer's
        QCOMPARE(state.unknown.size(), 1);

        services.main.set_handler(FakeQuotes(kKnown));
        fetch_at("2026-12-14 10:03");
        QCOMPARE(state.failures, 0);
        QVERIFY(!state.failing_since.isValid());
        QCOMPARE(state.last_answer, china("2026-12-14 10:03"));
        const MarketState& other = futures ? t.stocks->state : t.futures->state;
        QVERIFY(!other.last_answer.isValid() && other.failures == 0);
    }

    // Codes applied while the fetch of the codes before them is still out:
    // that older answer comes last and is dropped.
    void newer_fetch_wins_data() {
        QTest::addColumn<bool>("futures");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("older");
        QTest::addColumn<QStringList>("newer");
        QTest::addColumn<QString>("prices");  // once both answers are in
        QTest::newRow("stocks from snowball")
            << false << "SNOWBALL" << QStringList{"sz000001"} << QStringList{"SH600000"} << "6";
        QTest::newRow("stocks from sina")
            << false << "SINA1" << QStringList{"sz000001"} << QStringList{"sh600000"} << "6.0";
        QTest::newRow("futures from sina line 1")
            << true << "SINA1" << QStringList{"AU0"} << QStringList{"ag0"} << "5940.0";
        QTest::newRow("futures from sina line 2")
            << true << "SINA2" << QStringList{"AU0"} << QStringList{"ag0"} << "5940.0";
    }
    void newer_fetch_wins() {
        QFETCH(bool, futures);
        QFETCH(QString, source);
        QFETCH(QStringList, older);
        QFETCH(QStringList, newer);
        QFETCH(QString, prices);
        LocalServices services;
        const FakeQuotes quotes(kKnown);
        const std::string slow_code = older[0].toStdString();
        const auto slower_for_older = [&](const tw_test::Request& request) {
            tw_test::Reply reply = quotes(request);
            if (request.target.find(slow_code) != std::string::npos) {
                reply.delay = std::chrono::milliseconds(400);
            }
            return reply;
        };
        services.main.set_handler(slower_for_older);
        services.w_line.set_handler(slower_for_older);
        TidewickApp& t = services.ticker();
        t.clock = [] { return QTime(18, 0); };  // no quote ticks of their own
        t.data_source = source;
        const auto apply = [&](const QStringList& codes) {
            futures ? t.set_futures(settings(codes, 2000, 1))
                    : t.set_base(settings(codes, 2000, 1));
        };
        apply(older);
        apply(newer);
        const Fetching& fetch = futures ? t.futures->fetching : t.stocks->fetching;
        const QuoteSeries& current = futures ? t.futures->prices : t.stocks->prices;
        QTRY_VERIFY(!fetch.out);
        QCOMPARE(texts(current).join(" "), prices);
        QVERIFY(services.main.wait_replies() && services.w_line.wait_replies());
        QTest::qWait(200);  // the older answer is in, and dropped
        QCOMPARE(texts(current).join(" "), prices);
    }

    // Until the first answer for new codes, a code shows "--" unless the
    // list before had it, and the monitor compares only what is shown.
    void new_codes_show_no_old_numbers_data() {
        QTest::addColumn<bool>("futures");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("shown");  // top line, step by step in mode 1
        QTest::newRow("stocks, all new")
            << false << QStringList{"sz000001"} << QStringList{"sh600000"} << QStringList{"--"};
        QTest::newRow("stocks, one kept in another letter case")
            << false << QStringList{"sz000001", "sh600000"} << QStringList{"sz000002", "SZ000001"}
            << QStringList{"--", "11.0"};
        QTest::newRow("futures, all new")
            << true << QStringList{"AU0"} << QStringList{"ag0"} << QStringList{"--"};
        QTest::newRow("futures, one kept, letter case counts")
            << true << QStringList{"AU0", "ag0"} << QStringList{"ag0", "au0"}
            << QStringList{"5940.0", "--"};
    }
    void new_codes_show_no_old_numbers() {
        QFETCH(bool, futures);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, shown);
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.clock = [] { return QTime(18, 0); };
        t.data_source = "SINA1";
        const auto apply = [&](const QStringList& codes) {
            futures ? t.set_futures(settings(codes, 2000, 1))
                    : t.set_base(settings(codes, 2000, 1));
        };
        apply(before);
        QTRY_VERIFY(!t.stocks->fetching.out && !t.futures->fetching.out);
        services.main.set_handler(held);
        apply(after);
        t.stocks->display->stop();
        t.futures->display->stop();
        t.view->rotation[0] = 1;
        QStringList seen;
        for (int step = 0; step < after.size(); ++step) {
            futures ? t.show_value_futures_polling(after, t.view->down_style, t.view->default_style)
                    : t.show_value_polling(after, t.view->down_style, t.view->default_style);
            seen << t.label_value->text();
        }
        QCOMPARE(seen, shown);

        // A rule at every position that any price would set off.
        MonitorSettings rules;
        rules.enable = true;
        for (MonitorRule& rule : rules.monitor_data) rule.up = 1e-9;
        t.get_monitor_data(rules);
        QSignalSpy alerts(t.base_signal, &BaseSignal::signal_monitor_msg);
        t.on_monitor_data();
        QStringList compared;
        for (const auto& arguments : alerts) {
            compared << QString::number(arguments.at(0).value<MonitorAlert>().index);
        }
        QStringList expected;
        for (int i = 0; i < shown.size() && !futures; ++i) {
            if (shown[i] != "--") expected << QString::number(i);
        }
        QCOMPARE(compared, expected);
        QVERIFY(futures ? t.futures->fetching.out : t.stocks->fetching.out);
    }

    // Numbers no market shows are shown, and compared, as no number; the
    // floating ticker keeps its width.
    void implausible_numbers_are_no_numbers_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("current");
        QTest::addColumn<QString>("shown");
        QTest::newRow("price of the largest integer, snowball")
            << "SNOWBALL" << 1.0 << -9223372036854775807.0 << "--";
        QTest::newRow("price above 10^8") << "SINA1" << 1e8 << 1.0000001e8 << "--";
        QTest::newRow("price of 10^8") << "SINA1" << 0.999e8 << 1e8 << "100000000.0";
        QTest::newRow("rise above 1000 %") << "SINA1" << 1.0 << 11.01 << "--";
        QTest::newRow("rise of 1000 %") << "SINA1" << 1.0 << 11.0 << "11.0";
        QTest::newRow("fall of 100 %") << "SINA1" << 1.0 << 1e-9 << "1e-09";
    }
    void implausible_numbers_are_no_numbers() {
        QFETCH(QString, source);
        QFETCH(double, previous);
        QFETCH(double, current);
        QFETCH(QString, shown);
        std::map<std::string, FakeQuotes::Prices> known = kKnown;
        known["SZ000009"] = known["sz000009"] = {previous, current};
        LocalServices services(known);
        TidewickApp& t = services.ticker();
        t.show();
        t.data_source = source;
        const QStringList codes{"sz000001", "sz000009"};
        t.get_value(codes);
        QTRY_VERIFY(!t.stocks->fetching.out);
        t.stocks->mode = 1;
        t.view->rotation[0] = 1;
        t.show_value_polling(codes, t.view->down_style, t.view->default_style);
        QTest::qWait(300);  // the floating ticker follows its text every 200 ms
        const int width = t.width();
        t.show_value_polling(codes, t.view->down_style, t.view->default_style);
        QCOMPARE(t.label_value->text(), shown);
        QCOMPARE(t.label_rate->text() == "--", shown == "--");

        MonitorSettings rules;
        rules.enable = true;
        rules.monitor_data[1].up = 1e-12;
        rules.monitor_data[1].down = -1e300;
        t.get_monitor_data(rules);
        QSignalSpy alerts(t.base_signal, &BaseSignal::signal_monitor_msg);
        t.on_monitor_data();
        QCOMPARE(alerts.count(), shown == "--" ? 0 : 1);
        if (shown == "--") {
            QTest::qWait(300);
            QCOMPARE(t.width(), width);
        }
    }

    void failed_futures_fetch_marks_the_futures_line() {
        LocalServices services;
        services.main.set_handler(unavailable);
        TidewickApp& t = services.ticker();
        t.label_rate->setText("-1.0%");
        t.get_value_futures({"AU0"});
        QTRY_VERIFY(!t.futures->fetching.out);
        QCOMPARE(t.label_value->text(), QString("错误"));
        QCOMPARE(t.label_rate->text(), QString("-1.0%"));

        t.label_value->setText("12.0");
        t.stocks->applied = true;
        t.futures->applied = true;
        t.add_futures_ui();
        t.get_value_futures({"AU0"});
        QTRY_VERIFY(!t.futures->fetching.out);
        QCOMPARE(t.view->pair(1).top->text(), QString("错误"));
        QCOMPARE(t.label_value->text(), QString("12.0"));
    }

    void stock_gate_data() {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("running");
        QTest::newRow("08:59") << QTime(8, 59, 59) << false;
        QTest::newRow("09:00") << QTime(9, 0) << true;
        QTest::newRow("16:59") << QTime(16, 59, 59) << true;
        QTest::newRow("17:00") << QTime(17, 0) << false;
        QTest::newRow("saturday night") << QTime(23, 30) << false;
    }
    void stock_gate() {
        QFETCH(QTime, now);
        QFETCH(bool, running);
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.stocks->display->start();
        t.clock = [now] { return now; };
        t.start();
        QCOMPARE(t.stocks->quotes->isActive(), running);
        QCOMPARE(t.stocks->entering, !running);
        const int id = t.stocks->quotes->timerId();
        t.start();  // the next check leaves a running timer alone
        QCOMPARE(t.stocks->quotes->timerId(), id);
        QVERIFY(t.stocks->display->isActive());
        QVERIFY(!t.futures->quotes->isActive());
    }

    void futures_gate_data() {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("running");
        QTest::newRow("14:59") << QTime(14, 59) << true;
        QTest::newRow("15:00:00") << QTime(15, 0) << true;
        QTest::newRow("15:00:30") << QTime(15, 0, 30) << false;
        QTest::newRow("20:59") << QTime(20, 59) << false;
        QTest::newRow("21:00") << QTime(21, 0) << true;
        QTest::newRow("02:00") << QTime(2, 0) << true;
    }
    void futures_gate() {
        QFETCH(QTime, now);
        QFETCH(bool, running);
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.clock = [now] { return now; };
        t.start_futures();
        QCOMPARE(t.futures->quotes->isActive(), running);
        const int id = t.futures->quotes->timerId();
        t.start_futures();
        QCOMPARE(t.futures->quotes->timerId(), id);
        QVERIFY(!t.stocks->quotes->isActive());
    }

    // What start-up builds: the gate checks every minute from the start.
    void gate_timer_checks_every_minute_from_start_up() {
        LocalServices services;
        QVERIFY(services.ticker().time_start->isActive());
        QCOMPARE(services.ticker().time_start->interval(), 60000);
    }

    // The gate timer ticks the stock gate and then the futures gate.
    void gate_timer_checks_both_markets() {
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.clock = [] { return QTime(10, 0); };
        t.time_start->start(1);
        QTRY_VERIFY(t.stocks->quotes->isActive());
        QVERIFY(t.futures->quotes->isActive());
    }

    // With the calendar on, it alone decides, in China time: a clock of
    // New York at 21:30 on Monday is 10:30 on Tuesday in China. Off, the
    // hours of the local clock decide, Saturdays like any day.
    void calendar_or_hours_data() {
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("offset");  // of the clock's zone, hours
        QTest::addColumn<bool>("stocks");
        QTest::addColumn<bool>("futures");
        QTest::newRow("off: Saturday 10:30") << false << "2026-12-12 10:30" << 8 << true << true;
        QTest::newRow("off: New York 10:30, 23:30 in China")
            << false << "2026-12-14 10:30" << -5 << true << true;
        QTest::newRow("off: New York 21:30") << false << "2026-12-14 21:30" << -5 << false << true;
        QTest::newRow("on: New York 21:30, 10:30 in China")
            << true << "2026-12-14 21:30" << -5 << true << true;
        QTest::newRow("on: New York 10:30, gold's night session in China")
            << true << "2026-12-14 10:30" << -5 << false << true;
        QTest::newRow("on: Saturday 10:30") << true << "2026-12-12 10:30" << 8 << false << false;
    }
    void calendar_or_hours() {
        QFETCH(bool, calendar);
        QFETCH(QString, at);
        QFETCH(int, offset);
        LocalServices services(kKnown, calendar);
        TidewickApp& t = services.ticker();
        QDateTime now = QDateTime::fromString(at, "yyyy-MM-dd HH:mm");
        now.setOffsetFromUtc(offset * 3600);
        t.clock = [now] { return now; };
        t.start();
        t.start_futures();
        QTEST(t.stocks->quotes->isActive(), "stocks");
        QTEST(t.futures->quotes->isActive(), "futures");
    }

    // With the calendar on, a session's open and close each fetch on the
    // second, not up to a gate interval later.
    void session_edges_fetch_on_time() {
        LocalServices services(kKnown, true);
        TidewickApp& t = services.ticker();
        t.time_start->stop();
        QDateTime now = china("2026-12-14 11:29:59");
        t.clock = [&now] { return now; };
        t.data_source = "SINA1";
        const auto requests = [&] { return static_cast<int>(services.main.requests().size()); };
        t.set_base(settings({"sz000001"}, 60000, 1));
        QTRY_VERIFY(!t.stocks->fetching.out);
        QVERIFY(t.stocks->quotes->isActive());
        // A second before the close, and a tenth past it.
        QCOMPARE(t.stocks->edge->interval(), 1100);
        int before = requests();
        now = china("2026-12-14 11:30:00");
        QTRY_VERIFY_WITH_TIMEOUT(!t.stocks->quotes->isActive(), 3000);
        QTRY_COMPARE(requests(), before + 1);  // the closing values
        // The next edge is the afternoon's open: its first values come then.
        now = china("2026-12-14 12:59:59");
        t.start();
        QCOMPARE(t.stocks->edge->interval(), 1100);
        before = requests();
        now = china("2026-12-14 13:00:00");
        QTRY_VERIFY_WITH_TIMEOUT(t.stocks->quotes->isActive(), 3000);
        QTRY_COMPARE(requests(), before + 1);
    }

    // Stocks on a fake clock through a trading day: quiet at lunch, one
    // fetch as each session closes, fetching again from the next open.
    void stock_polling_follows_the_calendar() {
        LocalServices services(kKnown, true);
        TidewickApp& t = services.ticker();
        t.time_start->stop();  // the test runs the gate itself
        QDateTime now = china("2026-12-14 11:00");
        t.clock = [&now] { return now; };
        t.data_source = "SINA1";
        const auto requests = [&] { return static_cast<int>(services.main.requests().size()); };
        const auto gate_at = [&](const char* text) {
            now = china(text);
            t.start();
        };
        t.set_base(settings({"sz000001"}, 100, 1));
        QTRY_VERIFY(requests() >= 3);

        // Once no fetch is out every request sent is counted, and the quote
        // timer cannot tick before the gate runs.
        QTRY_VERIFY(!t.stocks->fetching.out);
        int before = requests();
        gate_at("2026-12-14 11:31");
        QVERIFY(!t.stocks->quotes->isActive());
        QTRY_COMPARE(requests(), before + 1);  // the closing values
        for (const char* lunch : {"2026-12-14 12:00", "2026-12-14 12:59"}) {
            gate_at(lunch);
            QTest::qWait(250);
            QCOMPARE(requests(), before + 1);
        }
        gate_at("2026-12-14 13:00");
        QVERIFY(t.stocks->quotes->isActive());
        QTRY_VERIFY(requests() >= before + 3);

        QTRY_VERIFY(!t.stocks->fetching.out);
        before = requests();
        gate_at("2026-12-14 15:01");
        QTRY_COMPARE(requests(), before + 1);
        gate_at("2026-12-14 15:30");
        QTest::qWait(250);
        QCOMPARE(requests(), before + 1);
    }

    // With the calendar on, a day without a session: applying codes fetches
    // once, then nothing, unless the calendar does not know the day.
    void closed_day_data() {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("polls");
        QTest::newRow("National Day") << "2026-10-01 10:00" << "" << "" << "" << false;
        QTest::newRow("make-up Saturday") << "2026-10-10 10:00" << "" << "" << "" << false;
        QTest::newRow("2027 from the file")
            << "2027-01-01 10:00" << "holidays" << "2027" << "2027-01-01, 2027-02-10" << false;
        QTest::newRow("2027 unknown: a weekday") << "2027-01-01 10:00" << "" << "" << "" << true;
        QTest::newRow("a bad year list is left out")
            << "2027-01-01 10:00" << "holidays" << "2027" << "2027-01-32" << true;
        QTest::newRow("calendar switched off again")
            << "2026-10-01 10:00" << "display" << "calendar_polling" << "False" << true;
    }
    void closed_day() {
        QFETCH(QString, at);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, polls);
        LocalServices services(kKnown, true);
        TidewickApp& t = services.ticker();
        if (!section.isEmpty()) {
            save_keys(services.fixture.path(), section, {{key, value}});
            t.config = *read_user_data(services.fixture.path());
        }
        const QDateTime now = china(at);
        t.clock = [now] { return now; };
        t.data_source = "SINA1";
        t.set_base(settings({"sz000001"}, 100, 1));
        t.time_start->start(50);
        QTest::qWait(600);
        QTRY_VERIFY(!t.stocks->fetching.out);
        QCOMPARE(services.main.requests().size() > 1, polls);
        QCOMPARE(t.stocks->quotes->isActive(), polls);
    }

    // Futures: the gold night session runs to 02:30; one fetch as it
    // closes, then quiet through Saturday.
    void futures_polling_follows_the_calendar() {
        LocalServices services(kKnown, true);
        TidewickApp& t = services.ticker();
        t.time_start->stop();
        QDateTime now = china("2026-12-11 22:00");  // Friday night
        t.clock = [&now] { return now; };
        t.data_source = "SINA1";
        t.set_futures(settings({"AU0"}, 100, 1));
        QVERIFY(t.futures->quotes->isActive());
        t.futures->quotes->stop();  // only the gate's own fetch counts from here
        QTRY_VERIFY(!t.futures->fetching.out);
        const int before = static_cast<int>(services.main.requests().size());
        now = china("2026-12-12 02:31");
        t.start_futures();
        QTRY_VERIFY(!t.futures->fetching.out);
        QCOMPARE(static_cast<int>(services.main.requests().size()), before + 1);
        now = china("2026-12-12 10:00");
        t.start_futures();
        QVERIFY(!t.futures->quotes->isActive());
        QCOMPARE(static_cast<int>(services.main.requests().size()), before + 1);
    }

    void display_step_interval_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("step");
        QTest::newRow("one code") << 2000 << QStringList({"sz000001"}) << 2000;
        QTest::newRow("three codes")
            << 2000 << QStringList({"sz000001", "sh600000", "sz000002"}) << 666;
        QTest::newRow("four codes") << 2000 << QStringList({"a", "b", "c", "d"}) << 500;
        QTest::newRow("ten seconds, three") << 10000 << QStringList({"a", "b", "c"}) << 3333;
    }
    void display_step_interval() {
        QFETCH(int, interval);
        QFETCH(QStringList, codes);
        QFETCH(int, step);
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.clock = [] { return QTime(10, 0); };
        t.data_source = "SINA1";
        emit t.base_signal->signal_symbol(settings(codes, interval, 3));
        QCOMPARE(t.stocks->quotes->interval(), interval);
        QVERIFY(t.stocks->quotes->isActive());
        QCOMPARE(t.stocks->display->interval(), step);
        QVERIFY(t.stocks->display->isActive());
        QCOMPARE(t.stocks->mode, 3);
        QCOMPARE(t.stocks->codes, codes);

        t.clock = [] { return QTime(18, 0); };  // applied out of hours: no quote timer
        emit t.base_signal->signal_futures(settings(codes, interval, 2));
        QCOMPARE(t.futures->display->interval(), step);
        QVERIFY(t.futures->display->isActive());
        QVERIFY(!t.futures->quotes->isActive());
        QCOMPARE(t.futures->mode, 2);
    }

    // Whichever market arrives second widens the ticker and adds the second
    // pair, once.
    void second_market_widens_once() {
        for (bool stocks_first : {true, false}) {
            LocalServices services;
            TidewickApp& t = services.ticker();
            t.data_source = "SINA1";
            const SymbolSettings stocks = settings({"sz000001"}, 2000, 1);
            const SymbolSettings futures = settings({"AU0"}, 2000, 1);
            stocks_first ? t.set_base(stocks) : t.set_futures(futures);
            QVERIFY(!t.view->two_pairs());
            QCOMPARE(t.ticker_width(), 55);
            stocks_first ? t.set_futures(futures) : t.set_base(stocks);
            QVERIFY(t.view->two_pairs());
            QCOMPARE(t.ticker_width(), 110);
            QVERIFY(t.width() >= 110);
            QCOMPARE(t.view->rotation[1], 1);
            QVERIFY(t.view->pair(1).top);
            t.set_base(stocks);
            t.set_futures(futures);
            QCOMPARE(t.findChildren<QLabel*>().size(), 4);
        }
    }

    void background_entry_after_codes_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("default false") << "false" << false;
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("yes") << "yes" << false;
    }
    void background_entry_after_codes() {
        QFETCH(QString, stored);
        QFETCH(bool, enabled);
        LocalServices services;
        TidewickApp& t = services.ticker();
        save_keys(services.fixture.path(), "config", {{"background_button", stored}});
        QVERIFY(t.tray_menu->background_button);
        QVERIFY(!t.tray_menu->monitor_button);
        t.set_futures(settings({"AU0"}, 2000, 1));
        QCOMPARE(t.tray_menu->background_button, enabled);
        QVERIFY(t.tray_menu->monitor_button);
        save_keys(services.fixture.path(), "config", {{"background_button", "true"}});
        t.set_futures(settings({"AU0"}, 2000, 1));
        QCOMPARE(t.tray_menu->background_button, enabled);  // never turns true again
    }

    // A service that takes nearly the 3 s a request may last: the GUI keeps
    // running, a tick while a fetch is out starts nothing, and the lists
    // change only when the answer is in.
    void stalled_services_never_freeze_the_ticker() {
        LocalServices services;
        const FakeQuotes quotes(kKnown);
        std::atomic<int> quote_requests{0};
        services.main.set_handler([&](const tw_test::Request& request) {
            tw_test::Reply reply = quotes(request);
            if (request.path() != "/hq") {
                ++quote_requests;
                reply.delay = std::chrono::milliseconds(2500);
            }
            return reply;
        });
        TidewickApp& t = services.ticker();
        t.clock = [] { return QTime(10, 0); };
        t.data_source = "SINA1";
        t.stocks->prices = {QuoteNumber{1, true}};  // what an earlier fetch left
        t.futures->prices = {QuoteNumber{2, true}};

        QElapsedTimer since_tick;
        qint64 longest_gap = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout,
                [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
        since_tick.start();
        ticking.start(50);
        t.stocks->codes = QStringList{"sz000001"};
        t.futures->codes = QStringList{"AU0"};
        t.get_value(t.stocks->codes);
        t.get_value_futures(t.futures->codes);
        t.stocks->quotes->start(200);  // ticks while the fetches are out
        t.futures->quotes->start(200);
        QTest::qWait(1500);
        QCOMPARE(quote_requests.load(), 2);  // one per market
        QCOMPARE(t.stocks->prices.size(), std::size_t(1));
        QCOMPARE(t.stocks->prices[0]->value, 1.0);
        QCOMPARE(t.futures->prices[0]->value, 2.0);
        t.stocks->quotes->stop();
        t.futures->quotes->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!t.stocks->fetching.out && !t.futures->fetching.out, 10000);
        ticking.stop();
        QCOMPARE(texts(t.stocks->prices), QStringList({"11.0"}));
        QCOMPARE(texts(t.futures->prices), QStringList({"505.0"}));
        // A fetch that held the loop would hold it for the service's whole
        // 2.5 s; a busy machine (sanitizers, parallel tests) may delay a
        // 50 ms tick by a few hundred.
        QVERIFY2(longest_gap < 1000, qPrintable(QString::number(longest_gap)));
    }

    // "确定" returns while the first fetch is still out.
    void applying_codes_does_not_wait_for_the_answer() {
        LocalServices services;
        services.main.set_handler([](const tw_test::Request&) {
            tw_test::Reply reply;
            reply.hold = true;
            return reply;
        });
        TidewickApp& t = services.ticker();
        emit t.base_signal->signal_symbol(settings({"SZ000001"}, 2000, 1));
        QVERIFY(t.stocks->fetching.out);
        QVERIFY(t.stocks->display->isActive());
    }

    void confirmation_flags() {
        LocalServices services;
        TidewickApp& t = services.ticker();
        emit t.base_signal->signal_msg_status();
        QVERIFY(!t.tray_menu->msg_status);
        QVERIFY(t.tray_menu->msg_futures_status);
        emit t.base_signal->signal_msg_futures_status();
        QVERIFY(!t.tray_menu->msg_futures_status);
    }
};

QTEST_MAIN(TestQuotePolling)
#include "test_quote_polling.moc"
