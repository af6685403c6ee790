// Alerts that fire again once the value went back ("重复提醒") and alerts
// that say what fired ("提醒显示行情"), on the ticker's fake clock.

#include <QSystemTrayIcon>
#include <QtTest>

#include "settings/monitor_setting/monitor_setting.h"
#include "modal.h"
#include "notices.h"
#include "ticker_fixture.h"

Q_DECLARE_METATYPE(MonitorRule)

namespace {

const QDateTime kStart(QDate(2026, 3, 2), QTime(10, 0));
const int kInterval = 5000;  // of the stock fetches

MonitorRule rule(std::optional<double> up, std::optional<double> down, bool price = true) {
    MonitorRule r;
    r.up = up;
    r.down = down;
    r.price = price;
    return r;
}

// One tick: "M:SS PRICE[|PERCENT][ @AGE]", AGE of the last answer in ms
// ("-": no answer yet; none: just answered).
struct Tick {
    QDateTime now;
    double price = 0;
    double percent = 0;
    std::optional<int> age = 0;
};

Tick tick(const QString& text) {
    const QStringList parts = text.split(' ');
    const QStringList clock = parts[0].split(':');
    const QStringList values = parts[1].split('|');
    Tick t;
    t.now = kStart.addSecs(clock[0].toInt() * 60 + clock[1].toInt());
    t.price = values[0].toDouble();
    t.percent = values.value(1, "0").toDouble();
    if (parts.size() > 2) {
        const QString age = parts[2].mid(1);
        t.age = age == "-" ? std::nullopt : std::optional<int>(age.toInt());
    }
    return t;
}

void set_switches(TidewickApp& t, bool repeat, bool details) {
    save_keys(t.user_data_path, "display",
              {{"repeat_alerts", bool_text(repeat)}, {"alert_details", bool_text(details)}});
    emit t.base_signal->signal_display_update();
}

// Sets the quote at position 0 as a fetch `age` ago left it and runs the
// monitor once at the tick's time.
void run_tick(TidewickApp& t, QDateTime& now, const Tick& tick) {
    now = tick.now;
    t.stocks->prices = {QuoteNumber{tick.price, false}};
    t.stocks->changes = {QuoteNumber{tick.percent, false}};
    t.stocks->state.last_answer = tick.age ? now.addMSecs(-*tick.age) : QDateTime();
    t.on_monitor_data();
}

void start_rules(TidewickApp& t, const MonitorRule& rule) {
    MonitorSettings settings;
    settings.enable = true;
    settings.monitor_data[0] = rule;
    t.get_monitor_data(settings);
    t.alerts->time_monitor->stop();  // the test runs the ticks itself
    t.stocks->quotes->setInterval(kInterval);
}

}  // namespace

class TestMonitorAlerts : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        for (NoticeWindow* notice : notices()) notice->close();
    }

    // Thresholds 100 and 50 have bands of 0.5 and 0.25, -4 % one of 0.02.
    void rearm_data() {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<MonitorRule>("rule");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("band: 0.5 % of the threshold back")
            << true << rule(100, {})
            << QStringList{"0:00 100", "6:00 99.51", "6:00 100", "6:01 99.5", "6:02 100"}
            << QStringList{"UP", "", "", "", "UP"};
        QTest::newRow("band of a negative percent threshold")
            << true << rule({}, -4, false)
            << QStringList{"0:00 10|-4", "6:00 10|-3.99", "6:00 10|-4", "6:01 10|-3.98",
                           "6:02 10|-5"}
            << QStringList{"DOWN", "", "", "", "DOWN"};
        QTest::newRow("back only 5 min after it fired")
            << true << rule(100, {})
            << QStringList{"0:00 100", "4:59 99", "4:59 100", "5:00 99", "5:00 100"}
            << QStringList{"UP", "", "", "", "UP"};
        QTest::newRow("each threshold fires on its own")
            << true << rule(100, 50) << QStringList{"0:00 100", "0:01 50", "0:02 101", "0:03 49"}
            << QStringList{"UP", "DOWN", "", ""};
        QTest::newRow("price 0 neither fires nor re-arms")
            << true << rule(100, 50) << QStringList{"0:00 0", "0:01 100", "6:00 0", "6:01 100"}
            << QStringList{"", "UP", "", ""};
        QTest::newRow("percent rule on a price of 0")
            << true << rule({}, -3, false) << QStringList{"0:00 0|-5", "0:01 9|-5"}
            << QStringList{"", "DOWN"};
        QTest::newRow("quote older than its interval neither fires nor re-arms")
            << true << rule(100, {})
            << QStringList{"0:00 100 @-", "0:00 100 @5001", "0:01 100 @5000", "6:00 99 @5001",
                           "6:01 100"}
            << QStringList{"", "", "UP", "", ""};
        QTest::newRow("switch off: once, whatever comes after")
            << false << rule(100, 50)
            << QStringList{"0:00 100 @-", "6:00 99", "6:01 100", "6:02 50"}
            << QStringList{"UP", "", "", ""};
    }
    void rearm() {
        QFETCH(bool, repeat);
        QFETCH(MonitorRule, rule);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, alerts);
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        QDateTime now = kStart;
        t.clock = [&now] { return now; };
        set_switches(t, repeat, false);
        start_rules(t, rule);
        QSignalSpy spy(t.base_signal, &BaseSignal::signal_monitor_msg);
        for (int i = 0; i < ticks.size(); ++i) {
            spy.clear();
            run_tick(t, now, tick(ticks[i]));
            QStringList sent;
            for (const auto& arguments : spy) sent << arguments.at(0).value<MonitorAlert>().direction;
            QVERIFY2(sent.join(' ') == alerts[i],
                     qPrintable(QString("tick \"%1\" sent \"%2\"").arg(ticks[i], sent.join(' '))));
        }
    }

    // From the ticker's quote to the notice the user reads, and what is left
    // of the threshold that fired.
    void alert_texts_data() {
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");    // the threshold's key, of row 1
        QTest::addColumn<QString>("typed");  // its text
        QTest::addColumn<bool>("price");     // false: a percent rule
        QTest::addColumn<QString>("quote");  // "price|percent"
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");  // the threshold's text after
        QTest::newRow("off: disguised, the threshold cleared")
            << false << false << "茅台"
            << "SH600519"
            << "symbol_1_up"
            << "1460" << true << "1466|0.4"
            << "快递"
            << "您的快递到了"
            << "";
        QTest::newRow("on: alias, code, price and threshold")
            << true << false << "茅台"
            << "SH600519"
            << "symbol_1_up"
            << "1460" << true << "1466|0.4"
            << "价格提醒"
            << "茅台 SH600519 现价 1466.00 ≥ 1460"
            << "";
        QTest::newRow("on, percent down, no alias, repeating keeps the threshold")
            << true << true << ""
            << "SZ300750"
            << "symbol_1_down"
            << "-3" << false << "180.5|-3.25"
            << "涨跌幅提醒"
            << "SZ300750 涨跌幅 -3.25% ≤ -3%"
            << "-3";
        QTest::newRow("on, a fund's third decimal")
            << true << false << "沪深300ETF"
            << "SH510300"
            << "symbol_1_down"
            << "4.2" << true << "4.123|-1"
            << "价格提醒"
            << "沪深300ETF SH510300 现价 4.123 ≤ 4.2"
            << "";
        QTest::newRow("repeating alone: disguised, the threshold kept")
            << false << true << "茅台"
            << "SH600519"
            << "symbol_1_up"
            << "1460" << true << "1466|0.4"
            << "快递"
            << "您的快递到了"
            << "1460";
    }
    void alert_texts() {
        QFETCH(bool, details);
        QFETCH(bool, repeat);
        QFETCH(QString, alias);
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(bool, price);
        QFETCH(QString, quote);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TickerFixture fixture({{"monitor", "msg_status", "True"},
                               {"monitor", "title", "快递"},
                               {"monitor", "msg", "您的快递到了"},
                               {"monitor", key, typed},
                               {"alias", code, alias}});
        TidewickApp& t = fixture.ticker();
        QDateTime now = kStart;
        t.clock = [&now] { return now; };
        set_switches(t, repeat, details);
        const bool up = key.endsWith("up");
        const double threshold = typed.toDouble();
        start_rules(t, up ? rule(threshold, {}, price) : rule({}, threshold, price));
        t.stocks->codes = QStringList{code};
        QSystemTrayIcon tray;  // no tray under test: the notice window stands in
        UiMonitorQWidget page(t.base_signal, &tray);
        page.spinBox->setValue(0);
        ModalAnswers answers;  // a box here would be a fault: rejected, not waited on

        const QStringList values = quote.split('|');
        run_tick(t, now, {now, values[0].toDouble(), values[1].toDouble(), 0});

        QVERIFY(answers.boxes.isEmpty());
        const auto shown = notices();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0]->windowTitle(), title);
        QCOMPARE(shown[0]->findChild<QLabel*>("notice_message")->text(), message);
        QCOMPARE(read_user_data(fixture.path())->value_or("monitor", key, "<none>"), stored);
        QCOMPARE((up ? page.lineEdit_3 : page.lineEdit_4)->text(), stored);
    }
};

QTEST_MAIN(TestMonitorAlerts)
#include "test_monitor_alerts.moc"