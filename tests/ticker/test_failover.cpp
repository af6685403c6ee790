// Which stock source serves while the chosen one fails, the ticker moving
// to it and back against the quote simulator, and the fetch at once after a
// sleep or once a service answers again.

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "capture_stdout.h"
#include "quotes/event_loop_get.h"
#include "fake_quotes.h"
#include "ticker_fixture.h"
#include "simulator_process.h"

namespace {

QDateTime china(const QString& text) {
    QDateTime at = QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
    at.setOffsetFromUtc(8 * 3600);
    return at;
}

QuoteSource source_named(QChar letter) {
    return letter == 's' ? QuoteSource::snowball
           : letter == 'n' ? QuoteSource::sina
                           : QuoteSource::tencent;
}

// The prices as shown, "--" for an absent one.
QStringList texts(const QuoteSeries& series) {
    QStringList out;
    for (const QuoteValue& v : series) {
        out << (v ? QString::fromStdString(format_number(*v)) : QString("--"));
    }
    return out;
}

// The identifier of the source a stand-in text names first.
QString in_use_identifier(const QString& stand_in) {
    if (stand_in.startsWith("新浪")) return "SINA1";
    return stand_in.startsWith("腾讯") ? "TENCENT" : "SNOWBALL";
}

QString file_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class TestFailover : public QObject {
    Q_OBJECT

private slots:
    // Steps: "s-" a failed tick of Snowball ("n" Sina, "t" Tencent), "s+" a
    // good one, "+600" seconds go by. `in_use` is the source after each step.
    void source_in_use_data() {
        QTest::addColumn<QChar>("chosen");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("in_use");
        QTest::newRow("two failures keep it") << QChar('s') << "s- s-" << "s s";
        QTest::newRow("the third goes to the next") << QChar('s') << "s- s- s-" << "s s n";
        QTest::newRow("a good answer starts the count again")
            << QChar('s') << "s- s- s+ s- s-" << "s s s s s";
        QTest::newRow("a paused next one is skipped")
            << QChar('s') << "n- n- n- s- s- s-" << "s s s s s t";
        QTest::newRow("the order wraps") << QChar('t') << "t- t- t-" << "t t s";
        QTest::newRow("all paused: the chosen one")
            << QChar('n') << "n- n- n- t- t- t- s- s- s-" << "n n t t t s s s n";
        QTest::newRow("ten minutes on, the chosen one again")
            << QChar('s') << "s- s- s- +599 +1 s+" << "s s n n s s";
        QTest::newRow("failing its second try, paused again at once")
            << QChar('s') << "s- s- s- +600 s- +599 +1" << "s s n s n n s";
    }
    void source_in_use() {
        QFETCH(QChar, chosen);
        QFETCH(QString, steps);
        SourceFailover failover;
        std::int64_t now = 1'800'000'000;
        QStringList in_use;
        for (const QString& step : steps.split(' ')) {
            if (step.startsWith('+')) {
                now += step.mid(1).toInt();
            } else {
                failover.record(source_named(step[0]), step[1] == '+', now);
            }
            in_use << QString(QChar("snt"[static_cast<int>(
                failover.in_use(source_named(chosen), now))]));
        }
        QTEST(in_use.join(' '), "in_use");
    }

    // Against the simulator, a tick at a time on a fake clock: the third
    // failed tick of a source moves stocks to the next, whose quotes keep
    // moving; eleven minutes on, the chosen source serves again. The user's
    // choice, in the file and the menu, stays.
    void ticker_fails_over_and_back_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("fail");
        QTest::addColumn<int>("failed_ticks");
        QTest::addColumn<QString>("stand_in");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("Snowball fails: Sina")
            << "SNOWBALL" << "snowball" << 3 << "新浪（雪球连续失败，10:00 起）"
            << QStringList{"雪球（连续失败，暂停使用）", "新浪(线路1)（使用中：雪球连续失败，10:00 起）",
                           "新浪(线路2)", "腾讯"};
        QTest::newRow("Snowball and Sina fail: Tencent")
            << "SNOWBALL" << "snowball,sina" << 6 << "腾讯（雪球连续失败，10:00 起）"
            << QStringList{"雪球（连续失败，暂停使用）", "新浪(线路1)", "新浪(线路2)",
                           "腾讯（使用中：雪球连续失败，10:00 起）"};
        QTest::newRow("Tencent fails: Snowball")
            << "TENCENT" << "tencent" << 3 << "雪球（腾讯连续失败，10:00 起）"
            << QStringList{"雪球（使用中：腾讯连续失败，10:00 起）", "新浪(线路1)", "新浪(线路2)",
                           "腾讯（连续失败，暂停使用）"};
    }
    void ticker_fails_over_and_back() {
        QFETCH(QString, chosen);
        QFETCH(QString, fail);
        QFETCH(int, failed_ticks);
        QFETCH(QString, stand_in);
        QuoteSimulator simulator(TW_QUOTE_SIM);
        QVERIFY(simulator.started());
        const QString path = user_data_path();
        const QString base = read_user_data(path)->value_or("endpoints", "snowball_api", "");
        save_keys(path, "endpoints", {{"tencent", base}});
        save_keys(path, "data_source", {{"source", chosen}});
        save_keys(path, "display", {{"failover", "True"}});
        const QString file_before = file_text(path);
        const auto control = [&](const QString& query) {
            auto* get = new EventLoopGet((base + "/_control?" + query).toStdString(), {}, {},
                                         nullptr);
            QSignalSpy answered(get, &EventLoopGet::answered);
            QVERIFY(answered.wait(5000));
        };

        QDateTime now = china("2026-12-14 10:00");
        auto hotkeys = std::make_shared<FakeHotkeys::State>();
        auto desktop = std::make_shared<FakeDesktop::State>();
        const auto t = TidewickApp::create([&](TidewickApp& t) {
            t.hotkey_backend = [hotkeys] { return std::make_unique<FakeHotkeys>(hotkeys); };
            t.desktop = std::make_unique<FakeDesktop>(desktop);
            t.clock = [&now] { return now; };
        });
        t->set_base(SymbolSettings{{"SH600519", "SZ000001"}, 2000, 1});
        t->stocks->quotes->stop();  // the test ticks by hand
        t->time_start->stop();
        QTRY_VERIFY(!t->stocks->fetching.out);
        const auto tick = [&] {
            t->get_value(t->stocks->codes);
            return QTest::qWaitFor([&] { return !t->stocks->fetching.out; }, 10000)
                       ? texts(t->stocks->prices)
                       : QStringList{"still out"};
        };
        const QString chosen_name = t->stocks->source_in_use();

        control("fail=" + fail);
        for (int i = 1; i < failed_ticks; ++i) tick();
        QVERIFY(t->stocks->source_in_use() != stand_in);
        QCOMPARE(t->label_value->text(), QString("错误"));
        tick();
        QCOMPARE(t->stocks->source_in_use(), stand_in);
        // The line before each fetch names the source asked.
        CaptureStdout printed;
        const QStringList first = tick();
        QVERIFY2(printed.text().contains("Date Source: " + in_use_identifier(stand_in)),
                 qPrintable(stand_in));
        QCOMPARE(first.size(), 2);
        QVERIFY(!first.contains("--"));
        QVERIFY(tick() != first);  // the simulator moves a price on every request
        t->tray_menu->update_source_menu();
        QStringList menu;
        for (QAction* action : t->tray_menu->source_menu->actions()) menu << action->text();
        QTEST(menu, "menu");

        control("fail=0");
        now = now.addSecs(5 * 60);
        tick();
        QCOMPARE(t->stocks->source_in_use(), stand_in);
        now = now.addSecs(6 * 60);
        const QStringList back = tick();
        QCOMPARE(t->stocks->source_in_use(), chosen_name);
        QVERIFY(back.size() == 2 && !back.contains("--"));

        t->tray_menu->update_source_menu();
        const QList<QAction*> actions = t->tray_menu->source_menu->actions();
        for (QAction* action : actions) QVERIFY(!action->text().contains("（"));
        QCOMPARE(t->data_source, chosen);
        QCOMPARE(file_text(path), file_before);
    }

    // Switched off, every tick asks the chosen source, whatever it answers:
    // a failure shows "错误", and nothing else is asked.
    void without_failover_the_chosen_source_alone() {
        Services services;
        TidewickApp& t = services.ticker();
        services.stocks_down = true;
        services.apply_both(60000, 60000);
        CaptureStdout printed;
        for (int i = 0; i < 5; ++i) {
            t.get_value(t.stocks->codes);
            QTRY_VERIFY(!t.stocks->fetching.out);
        }
        QCOMPARE(t.label_value->text(), QString("错误"));
        QCOMPARE(t.stocks->source_in_use(), QString("雪球"));
        QCOMPARE(printed.text().count("Date Source: SNOWBALL"), 5);
        // Neither Tencent nor Sina's stock line was asked.
        QCOMPARE(services.count([](const std::string& t) {
            return t.find("/q=") != std::string::npos ||
                   (t.find("list=") != std::string::npos && t.find("nf_") == std::string::npos);
        }), 0);
    }

    // The pause is measured on a clock that only goes forward: the system
    // clock set back by a day ends it after its ten minutes all the same.
    void the_pause_ignores_the_system_clock() {
        Services services;
        TidewickApp& t = services.ticker();
        save_keys(t.user_data_path, "display", {{"failover", "True"}});
        t.apply_display();
        QDateTime now = china("2026-12-14 10:00");
        qint64 steady = 1000;
        t.clock = [&now] { return now; };
        t.clock.set_steady([&steady] { return steady; });
        services.stocks_down = true;
        services.apply_both(60000, 60000);
        for (int i = 0; i < 3; ++i) {
            t.get_value(t.stocks->codes);
            QTRY_VERIFY(!t.stocks->fetching.out);
        }
        QCOMPARE(t.stocks->source(), QuoteSource::sina);
        QCOMPARE(t.stocks->source_in_use(), QString("新浪（雪球连续失败，10:00 起）"));
        now = now.addDays(-1);
        steady += 11 * 60;
        QCOMPARE(t.stocks->source(), QuoteSource::snowball);
    }

    // After a sleep (the gate finds the clock far ahead) both markets fetch
    // at once, not a whole interval later.
    void fetch_at_once_after_a_sleep_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("fetches");
        QTest::newRow("slept 80 minutes") << 80 * 60 << 1;
        QTest::newRow("a minute went by") << 60 << 0;
    }
    void fetch_at_once_after_a_sleep() {
        QFETCH(int, seconds);
        QFETCH(int, fetches);
        Services services;
        TidewickApp& t = services.ticker();
        QDateTime now = china("2026-12-14 13:35");
        t.clock = [&now] { return now; };
        services.apply_both(60000, 60000);
        const int stocks = services.stock_count();
        const int futures = services.futures_count();
        t.time_start->start(10);
        QTest::qWait(100);
        now = now.addSecs(seconds);
        QTest::qWait(300);
        QTRY_VERIFY(!t.stocks->fetching.out && !t.futures->fetching.out);
        QCOMPARE(services.stock_count(), stocks + fetches);
        QCOMPARE(services.futures_count(), futures + fetches);
    }

    // With failover on, the first good answer after failures fetches the
    // other market at once, and only that one; off, it waits its turn.
    void fetch_at_once_once_a_service_answers_again_data() {
        QTest::addColumn<bool>("failover");
        QTest::newRow("failover on") << true;
        QTest::newRow("failover off") << false;
    }
    void fetch_at_once_once_a_service_answers_again() {
        QFETCH(bool, failover);
        Services services;
        TidewickApp& t = services.ticker();
        save_keys(t.user_data_path, "display", {{"failover", bool_text(failover)}});
        t.apply_display();
        QDateTime now = china("2026-12-14 13:35");
        t.clock = [&now] { return now; };
        services.stocks_down = true;
        services.apply_both(100, 60000);
        QTRY_VERIFY(t.stocks->fetching.failed);
        QTest::qWait(300);  // failures alone fetch nothing more
        const int futures = services.futures_count();
        QCOMPARE(futures, 1);
        services.stocks_down = false;
        QTRY_VERIFY(!t.stocks->fetching.failed);
        QTRY_COMPARE(services.futures_count(), futures + failover);
        QTest::qWait(300);  // nor do the good answers after
        QCOMPARE(services.futures_count(), futures + failover);
    }

private:
    // Stocks from Snowball and futures from Sina's first line, on one local
    // server; every stock service can be made to answer 503.
    struct Services {
        Services()
            : server([this](const tw_test::Request& request) {
                  if (stocks_down && request.target.find("nf_") == std::string::npos) {
                      return tw_test::Reply{503, {}, "down"};
                  }
                  return quotes(request);
              }),
              fixture({{"endpoints", "snowball_web", url()},
                       {"endpoints", "snowball_api", url()},
                       {"endpoints", "sina_hq", url()},
                       {"endpoints", "tencent", url()}}) {}
        QString url() const { return QString::fromStdString(server.url()); }
        TidewickApp& ticker() { return fixture.ticker(); }
        // Requests for stocks from Snowball, and for futures.
        int stock_count() const {
            return count([](const std::string& t) { return t.rfind("/v5/", 0) == 0; });
        }
        int futures_count() const {
            return count([](const std::string& t) { return t.find("nf_") != std::string::npos; });
        }
        template <class Match>
        int count(Match match) const {
            int n = 0;
            for (const auto& request : server.requests()) n += match(request.target);
            return n;
        }
        void apply_both(int stock_interval, int futures_interval) {
            TidewickApp& t = ticker();
            t.time_start->stop();
            t.set_base(SymbolSettings{{"SZ000001"}, stock_interval, 1});
            t.set_futures(SymbolSettings{{"AU0"}, futures_interval, 1});
            QTRY_VERIFY(!t.stocks->fetching.out && !t.futures->fetching.out);
        }

        std::atomic<bool> stocks_down{false};
        FakeQuotes quotes{{{"SZ000001", {10, 11}}, {"nf_AU0", {500, 505}}}};
        tw_test::TestServer server;
        TickerFixture fixture;
    };
};

QTEST_MAIN(TestFailover)
#include "test_failover.moc"
