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
    {"SZ000001", {10, 11}}, {"SH600000", {8, 6}},   {"sz000001", {10, 11}},
    {"sh600000", {8, 6}},   {"nf_AU0", {500, 505}}, {"nf_ag0", {6000, 5940}},
};

QString target_of(const tw_test::TestServer& server, int index) {
    const auto requests = server.requests();
    return index < static_cast<int>(requests.size())
               ? QString::fromStdString(requests[index].target)
               : QString("<none>");
}

// One ticker whose services are local: the Snowball site and API and the
// Sina hq line on one server, the Sina w line on another.
struct LocalServices {
    explicit LocalServices(const std::map<std::string, FakeQuotes::Prices>& known = kKnown)
        : main(FakeQuotes(known)),
          w_line(FakeQuotes(known)),
          fixture({{"endpoints", "snowball_web", url(main)},
                   {"endpoints", "snowball_api", url(main)},
                   {"endpoints", "sina_hq", url(main)},
                   {"endpoints", "sina_w", url(w_line)}}) {}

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
        QTRY_VERIFY(!t.stock_fetch.out);
        QCOMPARE(out.text(), "Date Source: " + source + "\n");
        const int quote_request = source == "SNOWBALL" ? 1 : 0;
        if (quote_request) QCOMPARE(target_of(services.main, 0), QString("/hq"));
        QVERIFY2(
            QRegularExpression(target).match(target_of(services.main, quote_request)).hasMatch(),
            qPrintable(target_of(services.main, quote_request)));
        QVERIFY(services.w_line.requests().empty());
        QCOMPARE(texts(t.current).join(" "), source == "SNOWBALL" ? "11 6" : "11.0 6.0");
        QCOMPARE(texts(t.percent), changes);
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
        QTRY_VERIFY(!t.futures_fetch.out);
        const tw_test::TestServer& asked = w_line ? services.w_line : services.main;
        const tw_test::TestServer& idle = w_line ? services.main : services.w_line;
        QVERIFY2(QRegularExpression(target).match(target_of(asked, 0)).hasMatch(),
                 qPrintable(target_of(asked, 0)));
        QVERIFY(idle.requests().empty());
        QCOMPARE(texts(t.current_futures), QStringList({"505.0", "5940.0"}));
        QCOMPARE(texts(t.percent_futures), QStringList({"1.0", "-1.0"}));
    }

    // A code the answer lacks: what came before it stays, "错误" on top, and
    // mode 1 with two codes shows code 1 in both steps.
    void partial_fetch() {
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.data_source = "SINA1";
        CaptureStdout out;
        t.get_value({"sz000001", "sz999999"});
        QTRY_VERIFY(!t.stock_fetch.out);
        QVERIFY(out.text().contains("Get Value: the answer has no quote for sz999999"));
        QCOMPARE(t.label_value->text(), QString("错误"));
        QCOMPARE(texts(t.current), QStringList({"11.0"}));
        t.mode = 1;
        for (int step = 0; step < 2; ++step) {
            t.show_value_polling({"sz000001", "sz999999"}, t.down_style, t.default_style);
            QCOMPARE(t.label_value->text(), QString("11.0"));
        }
    }

    void failed_futures_fetch_marks_the_futures_line() {
        LocalServices services(std::map<std::string, FakeQuotes::Prices>{});
        TidewickApp& t = services.ticker();
        t.label_rate->setText("-1.0%");
        t.get_value_futures({"AU0"});
        QTRY_VERIFY(!t.futures_fetch.out);
        QCOMPARE(t.label_value->text(), QString("错误"));
        QCOMPARE(t.label_rate->text(), QString("-1.0%"));

        t.label_value->setText("12.0");
        t.symbol_is_enable = true;
        t.futures_is_enable = true;
        t.add_futures_ui();
        t.double_ = true;
        t.get_value_futures({"AU0"});
        QTRY_VERIFY(!t.futures_fetch.out);
        QCOMPARE(t.label_value_2->text(), QString("错误"));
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
        t.time_polling->start();
        t.clock = [now] { return now; };
        t.start();
        QCOMPARE(t.time->isActive(), running);
        QCOMPARE(t.start_status, !running);
        const int id = t.time->timerId();
        t.start();  // the next check leaves a running timer alone
        QCOMPARE(t.time->timerId(), id);
        QVERIFY(t.time_polling->isActive());
        QVERIFY(!t.time_futures->isActive());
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
        QCOMPARE(t.time_futures->isActive(), running);
        const int id = t.time_futures->timerId();
        t.start_futures();
        QCOMPARE(t.time_futures->timerId(), id);
        QVERIFY(!t.time->isActive());
    }

    // The gate timer ticks the stock gate and then the futures gate.
    void gate_timer_checks_both_markets() {
        LocalServices services;
        TidewickApp& t = services.ticker();
        t.clock = [] { return QTime(10, 0); };
        t.time_start->start(1);
        QTRY_VERIFY(t.time->isActive());
        QVERIFY(t.time_futures->isActive());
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
        QCOMPARE(t.time->interval(), interval);
        QVERIFY(t.time->isActive());
        QCOMPARE(t.time_polling->interval(), step);
        QVERIFY(t.time_polling->isActive());
        QCOMPARE(t.mode, 3);
        QCOMPARE(t.symbol, codes);

        t.clock = [] { return QTime(18, 0); };  // applied out of hours: no quote timer
        emit t.base_signal->signal_futures(settings(codes, interval, 2));
        QCOMPARE(t.time_polling_futures->interval(), step);
        QVERIFY(t.time_polling_futures->isActive());
        QVERIFY(!t.time_futures->isActive());
        QCOMPARE(t.mode_futures, 2);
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
            QVERIFY(!t.double_);
            QCOMPARE(t.ticker_width(), 55);
            stocks_first ? t.set_futures(futures) : t.set_base(stocks);
            QVERIFY(t.double_);
            QCOMPARE(t.ticker_width(), 110);
            QVERIFY(t.width() >= 110);
            QCOMPARE(t.polling_status_futures, 1);
            QVERIFY(t.label_value_2);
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
        QVERIFY(t.background_button);
        QVERIFY(!t.monitor_button);
        t.set_futures(settings({"AU0"}, 2000, 1));
        QCOMPARE(t.background_button, enabled);
        QVERIFY(t.monitor_button);
        save_keys(services.fixture.path(), "config", {{"background_button", "true"}});
        t.set_futures(settings({"AU0"}, 2000, 1));
        QCOMPARE(t.background_button, enabled);  // never turns true again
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
        t.current = {QuoteNumber{1, true}};  // what an earlier fetch left
        t.current_futures = {QuoteNumber{2, true}};

        QElapsedTimer since_tick;
        qint64 longest_gap = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout,
                [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
        since_tick.start();
        ticking.start(50);
        t.symbol = QStringList{"sz000001"};
        t.symbol_futures = QStringList{"AU0"};
        t.get_value(t.symbol);
        t.get_value_futures(t.symbol_futures);
        t.time->start(200);  // ticks while the fetches are out
        t.time_futures->start(200);
        QTest::qWait(1500);
        QCOMPARE(quote_requests.load(), 2);  // one per market
        QCOMPARE(t.current.size(), std::size_t(1));
        QCOMPARE(t.current[0]->value, 1.0);
        QCOMPARE(t.current_futures[0]->value, 2.0);
        t.time->stop();
        t.time_futures->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!t.stock_fetch.out && !t.futures_fetch.out, 10000);
        ticking.stop();
        QCOMPARE(texts(t.current), QStringList({"11.0"}));
        QCOMPARE(texts(t.current_futures), QStringList({"505.0"}));
        QVERIFY2(longest_gap <= 100, qPrintable(QString::number(longest_gap)));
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
        QVERIFY(t.stock_fetch.out);
        QVERIFY(t.time_polling->isActive());
    }

    void confirmation_flags() {
        LocalServices services;
        TidewickApp& t = services.ticker();
        emit t.base_signal->signal_msg_status();
        QVERIFY(!t.msg_status);
        QVERIFY(t.msg_futures_status);
        emit t.base_signal->signal_msg_futures_status();
        QVERIFY(!t.msg_futures_status);
    }
};

QTEST_MAIN(TestQuotePolling)
#include "test_quote_polling.moc"
