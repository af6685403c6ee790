// The exchanges' sessions, closures and night sessions, each exchange on
// its own clock, given here in China time whatever the zone the test runs
// in.

#include <QDateTime>
#include <QtTest>

#include "lib/session_calendar.h"

using session::Calendar;
using session::Market;

namespace {

// "2026-12-14 09:15" in China time.
session::Seconds china(const QString& text) {
    QDateTime at = QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
    at.setOffsetFromUtc(8 * 3600);
    return at.toSecsSinceEpoch();
}

QString china_text(session::Seconds at) {
    return QDateTime::fromSecsSinceEpoch(at, Qt::OffsetFromUTC, 8 * 3600)
        .toString("yyyy-MM-dd HH:mm");
}

Market stock_market(const QString& name) {
    return name == "hk" ? Market::hk_stocks : name == "us" ? Market::us_stocks : Market::stocks;
}

}  // namespace

class TestSessionCalendar : public QObject {
    Q_OBJECT
private slots:
    // 2026-12-14 is a Monday; an empty code means stocks.
    void trades_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("trading");
        const auto row = [](const char* code, const char* at, bool trading) {
            QTest::newRow((QString(code) + " " + at).toUtf8()) << code << at << trading;
        };
        // stocks: opening call, pause, continuous, lunch, closing call
        for (const auto& [at, trading] : std::initializer_list<std::pair<const char*, bool>>{
                 {"09:14", false}, {"09:15", true},  {"09:24", true},  {"09:25", false},
                 {"09:29", false}, {"09:30", true},  {"11:29", true},  {"11:30", false},
                 {"12:00", false}, {"12:59", false}, {"13:00", true},  {"14:59", true},
                 {"15:00", false}, {"15:01", false}, {"21:30", false}}) {
            row("", qPrintable(QString("2026-12-14 ") + at), trading);
        }
        row("", "2026-12-12 10:00", false);  // Saturday
        row("", "2026-10-01 10:00", false);  // National Day
        row("", "2026-10-07 10:00", false);
        row("", "2026-10-08 10:00", true);
        row("", "2026-10-10 10:00", false);  // make-up Saturday workday
        row("", "2026-02-14 10:00", false);  // make-up Saturday workday
        row("", "2026-06-19 10:00", false);  // a lone Friday closure
        row("", "2027-01-01 10:00", true);   // no calendar for 2027: weekdays only

        // futures day session, with its morning break
        for (const auto& [at, trading] : std::initializer_list<std::pair<const char*, bool>>{
                 {"08:59", false}, {"09:00", true},  {"10:14", true},  {"10:15", false},
                 {"10:29", false}, {"10:30", true},  {"11:29", true},  {"11:30", false},
                 {"13:29", false}, {"13:30", true},  {"14:59", true},  {"15:00", false},
                 {"20:59", false}, {"21:00", true},  {"23:59", true}}) {
            row("AU0", qPrintable(QString("2026-12-14 ") + at), trading);
        }
        // night sessions by group, the edges on the next morning
        row("au2606", "2026-12-15 02:29", true);
        row("AU0", "2026-12-15 02:30", false);
        row("SC0", "2026-12-15 02:29", true);
        row("CU0", "2026-12-15 00:59", true);
        row("CU0", "2026-12-15 01:00", false);
        row("BC0", "2026-12-14 21:00", true);
        row("RB0", "2026-12-14 22:59", true);
        row("RB0", "2026-12-14 23:00", false);
        row("m2605", "2026-12-14 22:59", true);  // DCE, lower case
        row("SR0", "2026-12-14 22:59", true);    // CZCE
        row("jd0", "2026-12-14 21:30", false);   // eggs: day only
        row("jd0", "2026-12-14 09:00", true);
        row("SI0", "2026-12-14 21:30", false);  // GFEX
        row("AP0", "2026-12-14 21:30", false);
        row("XX0", "2026-12-15 02:00", true);  // unknown product: the widest hours
        // CFFEX index and treasury futures
        for (const auto& [at, trading] : std::initializer_list<std::pair<const char*, bool>>{
                 {"09:29", false}, {"09:30", true}, {"11:29", true}, {"11:30", false},
                 {"12:59", false}, {"13:00", true}, {"14:59", true}, {"15:00", false},
                 {"21:30", false}}) {
            row("IF0", qPrintable(QString("2026-12-14 ") + at), trading);
        }
        row("T0", "2026-12-14 09:29", false);
        row("T0", "2026-12-14 15:14", true);
        row("T0", "2026-12-14 15:15", false);
        // Friday's night session belongs to Monday
        row("AU0", "2026-12-11 22:00", true);
        row("AU0", "2026-12-12 02:29", true);
        row("AU0", "2026-12-12 02:30", false);
        row("AU0", "2026-12-12 21:30", false);
        row("AU0", "2026-12-13 21:30", false);
        // none on the evening before a closure, nor on a closed evening
        row("AU0", "2026-09-30 21:30", false);  // before National Day
        row("AU0", "2026-09-24 21:30", false);  // before a lone Friday closure
        row("AU0", "2026-04-03 21:30", false);  // Friday before a Monday closure
        row("AU0", "2026-10-07 21:30", false);
        row("AU0", "2026-10-08 21:30", true);
        row("AU0", "2026-10-09 21:30", true);   // Friday before a make-up Saturday
        row("AU0", "2026-12-31 21:30", true);   // 2027 unknown: Jan 1 is a workday
    }
    void trades() {
        QFETCH(QString, code);
        QFETCH(QString, at);
        QFETCH(bool, trading);
        const Market market = code.isEmpty() ? Market::stocks : Market::futures;
        QCOMPARE(Calendar().trades(market, code.toStdString(), china(at)), trading);
    }

    // Hong Kong (UTC+8) and New York (UTC-5, UTC-4 in summer) in China time.
    // 2026-12-14 is a Monday; New York's summer time runs from 2026-03-08 to
    // 2026-11-01.
    void exchange_phases_data() {
        QTest::addColumn<QString>("market");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("phase");
        using session::Phase;
        const auto row = [](const char* market, const char* at, Phase phase) {
            QTest::newRow((QString(market) + " " + at).toUtf8()) << market << at << int(phase);
        };
        row("hk", "2026-12-14 09:29", Phase::closed);
        row("hk", "2026-12-14 09:30", Phase::open);
        row("hk", "2026-12-14 11:59", Phase::open);
        row("hk", "2026-12-14 12:00", Phase::lunch);
        row("hk", "2026-12-14 12:59", Phase::lunch);
        row("hk", "2026-12-14 13:00", Phase::open);
        row("hk", "2026-12-14 15:59", Phase::open);
        row("hk", "2026-12-14 16:00", Phase::closed);
        row("hk", "2026-12-12 10:00", Phase::holiday);  // Saturday
        // the eves of Christmas, New Year and Lunar New Year: mornings only
        row("hk", "2026-12-24 11:59", Phase::open);
        row("hk", "2026-12-24 12:30", Phase::closed);
        row("hk", "2026-12-24 13:30", Phase::closed);
        row("hk", "2026-12-31 14:00", Phase::closed);
        row("hk", "2026-02-16 10:00", Phase::open);
        row("hk", "2026-02-16 13:30", Phase::closed);
        // its own closures, not China's
        row("hk", "2026-02-17 10:00", Phase::holiday);  // Lunar New Year
        row("hk", "2026-04-03 10:00", Phase::holiday);  // Good Friday
        row("hk", "2026-04-07 10:00", Phase::holiday);  // after Easter Monday
        row("hk", "2026-05-25 10:00", Phase::holiday);  // after the Buddha's Birthday
        row("hk", "2026-10-19 10:00", Phase::holiday);  // after Chung Yeung
        row("hk", "2026-12-25 10:00", Phase::holiday);
        row("hk", "2026-09-25 10:00", Phase::open);  // China's Mid-Autumn closure
        row("hk", "2026-10-02 10:00", Phase::open);  // China's National Day week
        row("hk", "2026-12-28 10:00", Phase::open);

        // summer: 09:30-16:00 in New York is 21:30-04:00 in China
        row("us", "2026-06-15 21:29", Phase::closed);
        row("us", "2026-06-15 21:30", Phase::open);
        row("us", "2026-06-16 01:00", Phase::open);  // no lunch break
        row("us", "2026-06-16 03:59", Phase::open);
        row("us", "2026-06-16 04:00", Phase::closed);
        // winter: 22:30-05:00
        row("us", "2026-12-15 20:00", Phase::closed);
        row("us", "2026-12-15 22:29", Phase::closed);
        row("us", "2026-12-15 22:30", Phase::open);
        row("us", "2026-12-16 04:59", Phase::open);
        row("us", "2026-12-16 05:00", Phase::closed);
        // the switches: the Friday before each and the Monday after
        row("us", "2026-03-06 21:45", Phase::closed);
        row("us", "2026-03-06 22:30", Phase::open);
        row("us", "2026-03-09 21:29", Phase::closed);
        row("us", "2026-03-09 21:30", Phase::open);
        row("us", "2026-10-30 21:30", Phase::open);
        row("us", "2026-11-02 21:45", Phase::closed);
        row("us", "2026-11-02 22:30", Phase::open);
        // New York's Friday afternoon is China's Saturday morning
        row("us", "2026-12-12 03:00", Phase::open);
        row("us", "2026-12-12 23:00", Phase::holiday);
        row("us", "2026-12-14 03:00", Phase::holiday);  // Sunday in New York
        // early closes at 13:00 New York time
        row("us", "2026-11-28 01:59", Phase::open);
        row("us", "2026-11-28 02:00", Phase::closed);
        row("us", "2026-11-28 04:00", Phase::closed);
        row("us", "2026-12-25 01:59", Phase::open);
        row("us", "2026-12-25 02:00", Phase::closed);
        // NYSE's closures on New York's dates
        row("us", "2026-01-19 23:00", Phase::holiday);  // Martin Luther King Jr. Day
        row("us", "2026-07-03 22:00", Phase::holiday);  // Independence Day observed
        row("us", "2026-07-03 03:00", Phase::open);     // still July 2 in New York
        row("us", "2026-11-26 23:00", Phase::holiday);  // Thanksgiving
        row("us", "2026-12-25 23:00", Phase::holiday);
        row("us", "2026-10-01 22:00", Phase::open);  // China's National Day
    }
    void exchange_phases() {
        QFETCH(QString, market);
        QFETCH(QString, at);
        QFETCH(int, phase);
        const Calendar calendar;
        QCOMPARE(int(calendar.phase(stock_market(market), "AAPL", china(at))), phase);
        QCOMPARE(calendar.trades(stock_market(market), "AAPL", china(at)),
                 phase == int(session::Phase::open));
    }

    // Each exchange's wall clock and back: New York's summer time from
    // 02:00 on 2026-03-08 to 02:00 on 2026-11-01.
    void clocks_data() {
        QTest::addColumn<QString>("market");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("china");
        QTest::newRow("Hong Kong") << "hk" << "2026-12-14 09:30" << "2026-12-14 09:30";
        QTest::newRow("New York in winter") << "us" << "2026-12-14 09:30" << "2026-12-14 22:30";
        QTest::newRow("New York in summer") << "us" << "2026-06-15 16:00" << "2026-06-16 04:00";
        QTest::newRow("before the spring switch") << "us" << "2026-03-08 01:59" << "2026-03-08 14:59";
        QTest::newRow("after the spring switch") << "us" << "2026-03-08 12:00" << "2026-03-09 00:00";
        QTest::newRow("before the autumn switch") << "us" << "2026-10-31 12:00" << "2026-11-01 00:00";
        QTest::newRow("after the autumn switch") << "us" << "2026-11-01 12:00" << "2026-11-02 01:00";
    }
    void clocks() {
        QFETCH(QString, market);
        QFETCH(QString, local);
        QFETCH(QString, china);
        const QDateTime wall = QDateTime::fromString(local, "yyyy-MM-dd HH:mm");
        const session::Seconds at =
            session::instant_of(stock_market(market), wall.date().year(), wall.date().month(),
                                wall.date().day(), wall.time().msecsSinceStartOfDay() / 1000);
        QCOMPARE(china_text(at), china);
        const session::Seconds read = session::clock_of(stock_market(market), at);
        QCOMPARE(QDateTime::fromSecsSinceEpoch(read, Qt::UTC).toString("yyyy-MM-dd HH:mm"), local);
    }

    // The machine's zone does not move the sessions.
    void china_time_in_any_zone() {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
        const bool trading = Calendar().trades(Market::stocks, "", china("2026-12-14 10:00"));
        qputenv("TZ", zone);
        tzset();
        QVERIFY(trading);
    }

    void next_open_and_close_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::newRow("Hong Kong at lunch")
            << "hk" << "2026-12-14 12:30" << "2026-12-14 13:00" << "2026-12-14 16:00";
        QTest::newRow("Hong Kong on Christmas Eve")
            << "hk" << "2026-12-24 10:00" << "2026-12-28 09:30" << "2026-12-24 12:00";
        QTest::newRow("US on a Saturday in winter")
            << "us" << "2026-12-12 10:00" << "2026-12-14 22:30" << "2026-12-15 05:00";
        QTest::newRow("US in summer")
            << "us" << "2026-06-15 12:00" << "2026-06-15 21:30" << "2026-06-16 04:00";
        QTest::newRow("US over the switch to summer time")
            << "us" << "2026-03-06 23:00" << "2026-03-09 21:30" << "2026-03-07 05:00";
        QTest::newRow("US after Thanksgiving")
            << "us" << "2026-11-27 22:45" << "2026-11-30 22:30" << "2026-11-28 02:00";
        QTest::newRow("stocks at lunch")
            << "" << "2026-12-14 12:00" << "2026-12-14 13:00" << "2026-12-14 15:00";
        QTest::newRow("stocks trading") << "" << "2026-12-14 10:00" << "2026-12-14 13:00"
                                        << "2026-12-14 11:30";
        QTest::newRow("stocks over National Day")
            << "" << "2026-09-30 15:30" << "2026-10-08 09:15" << "2026-10-08 09:25";
        QTest::newRow("gold on Friday afternoon")
            << "AU0" << "2026-12-11 15:30" << "2026-12-11 21:00" << "2026-12-12 02:30";
        QTest::newRow("gold on Saturday")
            << "AU0" << "2026-12-12 10:00" << "2026-12-14 09:00" << "2026-12-14 10:15";
    }
    void next_open_and_close() {
        QFETCH(QString, code);
        QFETCH(QString, at);
        QFETCH(QString, open);
        QFETCH(QString, close);
        const bool stock = code.isEmpty() || code == "hk" || code == "us";
        const Market market = stock ? stock_market(code) : Market::futures;
        const Calendar calendar;
        QCOMPARE(china_text(*calendar.next_open(market, code.toStdString(), china(at))), open);
        QCOMPARE(china_text(*calendar.next_close(market, code.toStdString(), china(at))), close);
    }

    // 2026-12-14 is a Monday, 2026-12-12 a Saturday.
    void phase_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("phase");
        const auto row = [](const char* code, const char* at, session::Phase phase) {
            QTest::newRow((QString(code) + " " + at).toUtf8()) << code << at << int(phase);
        };
        using session::Phase;
        row("", "2026-12-14 09:14", Phase::closed);
        row("", "2026-12-14 09:15", Phase::open);
        row("", "2026-12-14 09:27", Phase::open);  // between the call and the session
        row("", "2026-12-14 11:29", Phase::open);
        row("", "2026-12-14 11:30", Phase::lunch);
        row("", "2026-12-14 12:59", Phase::lunch);
        row("", "2026-12-14 13:00", Phase::open);
        row("", "2026-12-14 15:00", Phase::closed);
        row("", "2026-12-12 10:00", Phase::holiday);
        row("", "2026-10-01 10:00", Phase::holiday);
        row("", "2026-10-10 10:00", Phase::holiday);  // make-up Saturday workday
        row("AU0", "2026-12-14 10:20", Phase::open);   // the futures' morning break
        row("AU0", "2026-12-14 11:30", Phase::lunch);
        row("AU0", "2026-12-14 13:29", Phase::lunch);
        row("AU0", "2026-12-14 13:30", Phase::open);
        row("AU0", "2026-12-14 18:00", Phase::closed);
        row("IF0", "2026-12-14 12:59", Phase::lunch);
        row("IF0", "2026-12-14 09:29", Phase::closed);
        // Friday's night session runs into Saturday, a closed day
        row("AU0", "2026-12-12 02:29", Phase::open);
        row("AU0", "2026-12-12 02:30", Phase::holiday);
        row("RB0", "2026-12-11 23:30", Phase::closed);
    }
    void phase() {
        QFETCH(QString, code);
        QFETCH(QString, at);
        QFETCH(int, phase);
        const Market market = code.isEmpty() ? Market::stocks : Market::futures;
        QCOMPARE(int(Calendar().phase(market, code.toStdString(), china(at))), phase);
    }

    // Later years come from the user's list, one key per market.
    void added_year() {
        Calendar calendar;
        QVERIFY(calendar.knows_year(2026));
        QVERIFY(!calendar.knows_year(2027));
        std::string error;
        QVERIFY(calendar.add_year(2027, " 2027-01-01 , 2027-02-10,", &error));
        QVERIFY(calendar.knows_year(2027));
        QVERIFY(!calendar.trades(Market::stocks, "", china("2027-01-01 10:00")));
        QVERIFY(!calendar.trades(Market::stocks, "", china("2027-02-10 10:00")));
        QVERIFY(calendar.trades(Market::stocks, "", china("2027-02-11 10:00")));
        QVERIFY(!calendar.trades(Market::futures, "AU0", china("2026-12-31 21:30")));
        QCOMPARE(Calendar::year_of(china("2027-01-01 00:30")), 2027);
        QVERIFY(calendar.trades(Market::hk_stocks, "", china("2027-02-10 10:00")));
    }

    void added_year_of_a_market() {
        Calendar calendar;
        std::string error;
        QVERIFY(!calendar.knows_year(Market::hk_stocks, 2027));
        QVERIFY(calendar.add_holidays(" hk_2027", "2027-02-08, 2027-12-24 12:00", &error));
        QVERIFY(calendar.add_holidays("us_2027", "2027-11-26 13:00", &error));
        QVERIFY(calendar.knows_year(Market::hk_stocks, 2027));
        QVERIFY(calendar.knows_year(Market::us_stocks, 2027));
        QVERIFY(!calendar.knows_year(2027));
        QCOMPARE(int(calendar.phase(Market::hk_stocks, "", china("2027-02-08 10:00"))),
                 int(session::Phase::holiday));
        QCOMPARE(int(calendar.phase(Market::hk_stocks, "", china("2027-12-24 13:30"))),
                 int(session::Phase::closed));
        QVERIFY(calendar.trades(Market::stocks, "", china("2027-02-08 10:00")));
        // 13:00 in New York in winter
        QVERIFY(calendar.trades(Market::us_stocks, "", china("2027-11-27 01:59")));
        QVERIFY(!calendar.trades(Market::us_stocks, "", china("2027-11-27 02:00")));
        QVERIFY(calendar.add_holidays("2027", "2027-02-08", &error));
        QVERIFY(!calendar.trades(Market::stocks, "", china("2027-02-08 10:00")));
        // New York's year ends 13 hours after China's
        QCOMPARE(Calendar::year_of(Market::us_stocks, china("2027-01-01 12:59")), 2026);
        QCOMPARE(Calendar::year_of(Market::us_stocks, china("2027-01-01 13:00")), 2027);
        QCOMPARE(Calendar::year_of(Market::hk_stocks, china("2027-01-01 00:00")), 2027);
    }

    void refused_year_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("dates");
        QTest::newRow("no such day") << "2027" << "2027-01-01,2027-02-30";
        QTest::newRow("another year") << "2027" << "2028-01-03";
        QTest::newRow("not a date") << "2027" << "2027-01-01x";
        QTest::newRow("built-in year") << "2026" << "2026-03-02";
        QTest::newRow("Hong Kong's built-in year") << "hk_2026" << "2026-03-02";
        QTest::newRow("no such time") << "us_2027" << "2027-03-01 24:00";
        QTest::newRow("time without a space") << "us_2027" << "2027-03-01T13:00";
        QTest::newRow("time not a time") << "hk_2027" << "2027-03-01 1a:00";
        QTest::newRow("another market") << "jp_2027" << "2027-03-01";
        QTest::newRow("not a year") << "hk_27" << "2027-03-01";
    }
    void refused_year() {
        QFETCH(QString, key);
        QFETCH(QString, dates);
        const Market market = key.startsWith("hk_")   ? Market::hk_stocks
                              : key.startsWith("us_") ? Market::us_stocks
                                                      : Market::stocks;
        const int year = key.right(4).toInt();
        Calendar calendar;
        std::string error;
        QVERIFY(!calendar.add_holidays(key.toStdString(), dates.toStdString(), &error));
        QVERIFY(!error.empty());
        QCOMPARE(calendar.knows_year(market, year), year == 2026);
        // nothing of a refused list is taken (its first entry is a workday,
        // trading at 10:00 in China and at 23:00 in China in New York)
        const QString at = market == Market::us_stocks ? " 23:00" : " 10:00";
        QVERIFY(calendar.trades(market, "", china(dates.left(10) + at)));
    }
};

QTEST_MAIN(TestSessionCalendar)
#include "test_session_calendar.moc"
