// Hong Kong and US stocks beside A-shares: which codes a tick asks for at
// each hour of the week, each source asked in its own spelling against the
// quote simulator, failover to a source that spells them otherwise, and the
// decimals a price is shown with.

#include <QSignalSpy>
#include <QtTest>

#include "quotes/event_loop_get.h"
#include "simulator_process.h"
#include "test_server.h"
#include "ticker_fixture.h"

namespace {

const QStringList kMixed = {"SH600519", "HK00700", "AAPL", "QQQ"};

QDateTime china(const QString& text) {
    QDateTime at = QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
    at.setOffsetFromUtc(8 * 3600);
    return at;
}

QString text_of(const QuoteValue& value) {
    return value ? QString::fromStdString(format_number(*value)) : QString("--");
}

}  // namespace

class TestWorldMarkets : public QObject {
    Q_OBJECT
private slots:
    // The calendar switched off: A-shares keep the hour gate, Hong Kong and
    // US codes their exchanges' sessions and closures.
    void a_tick_asks_the_codes_in_session_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("Tue 22:45, New York's morning")
            << "2026-12-15 22:45" << QStringList{"AAPL", "QQQ"};
        QTest::newRow("Wed 04:59, New York's last minute")
            << "2026-12-16 04:59" << QStringList{"AAPL", "QQQ"};
        QTest::newRow("Tue 10:00") << "2026-12-15 10:00" << QStringList{"SH600519", "HK00700"};
        QTest::newRow("Tue 12:30, Hong Kong's lunch")
            << "2026-12-15 12:30" << QStringList{"SH600519"};
        QTest::newRow("Tue 15:30, Hong Kong until 16:00")
            << "2026-12-15 15:30" << QStringList{"SH600519", "HK00700"};
        QTest::newRow("Sat 10:30") << "2026-12-19 10:30" << QStringList{"SH600519"};
        QTest::newRow("Christmas Day, 23:00") << "2026-12-25 23:00" << QStringList{};
        QTest::newRow("Christmas Eve, New York closed at 13:00")
            << "2026-12-25 02:30" << QStringList{};
        QTest::newRow("Christmas Eve, New York before 13:00")
            << "2026-12-25 01:30" << QStringList{"AAPL", "QQQ"};
        QTest::newRow("summer: New York opens at 21:30")
            << "2026-07-15 21:45" << QStringList{"AAPL", "QQQ"};
    }
    void a_tick_asks_the_codes_in_session() {
        QFETCH(QString, now);
        QFETCH(QStringList, asked);
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        const QDateTime at = china(now);
        t.clock = [at] { return at; };
        t.stocks->codes = kMixed;
        QCOMPARE(t.stocks->codes_to_ask(), asked);
        t.stocks->gate();
        QCOMPARE(t.stocks->quotes->isActive(), !asked.isEmpty());
    }

    // Each source is asked in its own spelling and the four prices come; a
    // code of a closed exchange keeps its last value and is not asked.
    void every_source_shows_the_mixed_list_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("Snowball") << "SNOWBALL";
        QTest::newRow("Sina") << "SINA1";
        QTest::newRow("Tencent") << "TENCENT";
    }
    void every_source_shows_the_mixed_list() {
        QFETCH(QString, source);
        QuoteSimulator simulator(TW_QUOTE_SIM);
        QVERIFY(simulator.started());
        const QString path = user_data_path();
        const QString base = read_user_data(path)->value_or("endpoints", "snowball_api", "");
        save_keys(path, "endpoints", {{"tencent", base}});
        save_keys(path, "data_source", {{"source", source}});
        QDateTime now = china("2026-12-15 10:00");
        const auto t =
            TidewickApp::create([&](TidewickApp& t) { t.clock = [&now] { return now; }; });
        t->get_value(kMixed);
        QTRY_VERIFY_WITH_TIMEOUT(!t->stocks->fetching.out, 10000);
        QCOMPARE(static_cast<int>(t->stocks->prices.size()), 4);
        for (const QuoteValue& price : t->stocks->prices) QVERIFY(price.has_value());
        QCOMPARE(t->stocks->state.unknown, QStringList{});

        // 10:00: US codes keep what they had while the others move on.
        t->stocks->codes = kMixed;
        const QuoteSeries before = t->stocks->prices;
        t->stocks->fetch_unless_out();
        QTRY_VERIFY_WITH_TIMEOUT(!t->stocks->fetching.out, 10000);
        QCOMPARE(text_of(t->stocks->prices[2]), text_of(before[2]));
        QCOMPARE(text_of(t->stocks->prices[3]), text_of(before[3]));
        QCOMPARE(t->stocks->state.codes, kMixed);
        QVERIFY(t->stocks->state.entry_of("AAPL")->current.has_value());
    }

    // With failover on, Snowball failing: Sina serves the same codes in its
    // spelling (rt_hk00700, gb_aapl), so every price still comes.
    void failover_asks_the_next_source_in_its_spelling() {
        QuoteSimulator simulator(TW_QUOTE_SIM);
        QVERIFY(simulator.started());
        const QString path = user_data_path();
        const QString base = read_user_data(path)->value_or("endpoints", "snowball_api", "");
        save_keys(path, "display", {{"failover", "True"}});
        auto* get =
            new EventLoopGet((base + "/_control?fail=snowball").toStdString(), {}, {}, nullptr);
        QSignalSpy answered(get, &EventLoopGet::answered);
        QVERIFY(answered.wait(5000));
        QDateTime now = china("2026-12-15 10:00");
        const auto t =
            TidewickApp::create([&](TidewickApp& t) { t.clock = [&now] { return now; }; });
        for (int tick = 0; tick < 4 && t->stocks->source() == QuoteSource::snowball; ++tick) {
            t->get_value(kMixed);
            QTRY_VERIFY_WITH_TIMEOUT(!t->stocks->fetching.out, 10000);
        }
        QCOMPARE(t->stocks->source(), QuoteSource::sina);
        t->get_value(kMixed);
        QTRY_VERIFY_WITH_TIMEOUT(!t->stocks->fetching.out, 10000);
        for (const QuoteValue& price : t->stocks->prices) QVERIFY(price.has_value());
    }

    // Hong Kong to three decimals at most, the US to two; A-shares as sent.
    void prices_keep_their_market_decimals_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");  // as Snowball names it
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("US") << "AAPL"
                            << "AAPL"
                            << "189.12345"
                            << "189.12";
        QTest::newRow("Hong Kong") << "HK00700"
                                   << "00700"
                                   << "0.41649"
                                   << "0.416";
        QTest::newRow("A-share, as sent") << "SH510300"
                                          << "SH510300"
                                          << "4.12345"
                                          << "4.12345";
    }
    void prices_keep_their_market_decimals() {
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        const std::string item = "{\"quote\":{\"symbol\":\"" + symbol.toStdString() +
                                 "\",\"name\":\"N\",\"current\":" + sent.toStdString() +
                                 ",\"percent\":1.5}}";
        tw_test::TestServer server([item](const tw_test::Request& request) {
            if (request.path() == "/hq") {
                return tw_test::Reply{200, {{"Set-Cookie", "xq_a_token=tok; path=/"}}, "<html/>"};
            }
            return tw_test::Reply{200,
                                  {{"Content-Type", "application/json"}},
                                  "{\"data\":{\"items\":[" + item + "]},\"error_code\":0}"};
        });
        const QString url = QString::fromStdString(server.url());
        TickerFixture fixture(
            {{"endpoints", "snowball_web", url}, {"endpoints", "snowball_api", url}});
        TidewickApp& t = fixture.ticker();
        t.clock = [] { return china("2026-12-15 10:00"); };
        t.get_value({code});
        QTRY_VERIFY(!t.stocks->fetching.out);
        QVERIFY(t.stocks->prices.at(0).has_value());
        QCOMPARE(text_of(t.stocks->prices.at(0)), shown);
        QCOMPARE(text_of(t.stocks->state.entries.at(0).current), shown);
    }
};

QTEST_MAIN(TestWorldMarkets)
#include "test_world_markets.moc"
