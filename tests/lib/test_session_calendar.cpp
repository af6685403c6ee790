// The exchanges' sessions, closures and night sessions, at China time
// whatever the zone the test runs in.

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
        const Market market = code.isEmpty() ? Market::stocks : Market::futures;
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

    // Later years come from the user's list.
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
    }

    void refused_year_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("dates");
        QTest::newRow("no such day") << 2027 << "2027-01-01,2027-02-30";
        QTest::newRow("another year") << 2027 << "2028-01-03";
        QTest::newRow("not a date") << 2027 << "2027-01-01x";
        QTest::newRow("built-in year") << 2026 << "2026-03-02";
    }
    void refused_year() {
        QFETCH(int, year);
        QFETCH(QString, dates);
        Calendar calendar;
        std::string error;
        QVERIFY(!calendar.add_year(year, dates.toStdString(), &error));
        QVERIFY(!error.empty());
        QCOMPARE(calendar.knows_year(year), year == 2026);
        // nothing of a refused list is taken (its first entry is a workday)
        QVERIFY(calendar.trades(Market::stocks, "", china(dates.left(10) + " 10:00")));
    }
};

QTEST_MAIN(TestSessionCalendar)
#include "test_session_calendar.moc"
