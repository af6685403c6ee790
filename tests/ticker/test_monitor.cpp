// The price monitor: the ticker's rules against the fetched quotes, their
// restore from the file, and the page that sets them and shows the alerts.

#include <QSystemTrayIcon>
#include <QtTest>

#include "settings/monitor_setting/monitor_setting.h"
#include "file_helpers.h"
#include "modal.h"
#include "notices.h"
#include "ticker_fixture.h"

namespace {

MonitorRule rule(std::optional<double> up, std::optional<double> down, bool price = true) {
    return MonitorRule{up, down, price, false};
}

MonitorSettings rules(const std::vector<std::pair<int, MonitorRule>>& set, bool enable = true) {
    MonitorSettings settings;
    settings.enable = enable;
    for (const auto& [position, r] : set) settings.monitor_data[position] = r;
    return settings;
}

// "10,--,5": a value per code as a fetch leaves it; "--" has no number.
QuoteSeries series(const QString& text) {
    QuoteSeries values;
    for (const QString& v : text.split(',', Qt::SkipEmptyParts)) {
        values.push_back(v == "--" ? QuoteValue() : QuoteValue(QuoteNumber{v.toDouble(), false}));
    }
    return values;
}

QString alert_text(const QList<QVariant>& arguments) {
    const auto alert = arguments.at(0).value<MonitorAlert>();
    return QString::number(alert.index) + alert.direction;
}

QString file_value(const QString& key) {
    return read_user_data(user_data_path())->value_or("monitor", key, "<none>");
}

}  // namespace

class TestMonitor : public QObject {
    Q_OBJECT
private slots:
    // A test that failed before closing its notice leaves none to the next.
    void cleanup() {
        for (NoticeWindow* notice : notices()) notice->close();
    }

    // Each tick: "prices|changes" as a fetch left them; the alerts it sends.
    void rules_against_quotes_data() {
        QTest::addColumn<MonitorSettings>("settings");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("up reached exactly: once, never again")
            << rules({{0, rule(10, {})}}) << QStringList{"10|1", "9|0", "11|2"}
            << QStringList{"0UP", "", ""};
        QTest::newRow("down reached: once, never again")
            << rules({{0, rule({}, 5)}}) << QStringList{"5|0", "4|0", "6|0", "3|0"}
            << QStringList{"0DOWN", "", "", ""};
        QTest::newRow("percent down reached exactly")
            << rules({{0, rule({}, -3, false)}}) << QStringList{"8|-2.9", "8|-3", "8|-4"}
            << QStringList{"", "0DOWN", ""};
        QTest::newRow("a threshold of 0 is no threshold")
            << rules({{0, rule(0, 0)}, {1, rule(0, {}, false)}}) << QStringList{"0,5|0,0"}
            << QStringList{""};
        QTest::newRow("up below down: UP then DOWN in one tick")
            << rules({{0, rule(10, 12)}}) << QStringList{"11|1"} << QStringList{"0UP 0DOWN"};
        QTest::newRow("rule 4 waits for a fourth code")
            << rules({{3, rule(1, {})}}) << QStringList{"5,5,5|0,0,0", "5,5,5,5|0,0,0,0"}
            << QStringList{"", "3UP"};
        QTest::newRow("a failed fetch leaves nothing to compare")
            << rules({{0, rule(1, {})}}) << QStringList{"|", "2|0"} << QStringList{"", "0UP"};
        QTest::newRow("no trade yet: no number, still armed")
            << rules({{0, rule({}, 1)}, {1, rule({}, 1, false)}})
            << QStringList{"--,--|--,--", "0.5,3|0,0.5"} << QStringList{"", "0DOWN 1DOWN"};
        QTest::newRow("several rules go out in position order")
            << rules({{2, rule(1, {})}, {0, rule({}, 9)}}) << QStringList{"5,5,5|0,0,0"}
            << QStringList{"0DOWN 2UP"};
    }
    void rules_against_quotes() {
        QFETCH(MonitorSettings, settings);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, alerts);
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        emit t.base_signal->signal_monitor_data(settings);
        QVERIFY(t.alerts->time_monitor->isActive());
        QSignalSpy spy(t.base_signal, &BaseSignal::signal_monitor_msg);
        for (int i = 0; i < ticks.size(); ++i) {
            const QStringList lists = ticks[i].split('|');
            t.stocks->prices = series(lists[0]);
            t.stocks->changes = series(lists[1]);
            spy.clear();
            t.on_monitor_data();
            QStringList sent;
            for (const auto& arguments : spy) sent << alert_text(arguments);
            QCOMPARE(sent.join(' '), alerts[i]);
        }
    }

    void disabled_settings_stop_the_checks_but_keep_the_rules() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.stocks->prices = series("10");
        t.stocks->changes = series("0");
        t.get_monitor_data(rules({{0, rule(5, {})}}));
        t.on_monitor_data();
        QVERIFY((*t.alerts->monitor_data)[0].trigger);

        t.get_monitor_data(rules({{0, rule(5, {})}}, false));
        QVERIFY(!t.alerts->time_monitor->isActive());
        QVERIFY(t.alerts->monitor_data && (*t.alerts->monitor_data)[0].up == 5.0);
        QVERIFY(!(*t.alerts->monitor_data)[0].trigger);

        // Enabled again: fresh, unfired rules.
        QSignalSpy spy(t.base_signal, &BaseSignal::signal_monitor_msg);
        t.get_monitor_data(rules({{0, rule(5, {})}}));
        QVERIFY(t.alerts->time_monitor->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);  // from the timer itself
    }

    void restore_reads_the_stored_rules() {
        TickerFixture fixture({{"monitor", "symbol_1_up", " 12.5 "},
                               {"monitor", "symbol_1_down", "abc"},
                               {"monitor", "symbol_2_down", "-1e1"},
                               {"monitor", "symbol_2_price", "FALSE"},
                               {"monitor", "symbol_3_price", "TRUE"},
                               {"monitor", "symbol_4_up", "0x10"},
                               {"monitor", "monitor_status", "False"}});
        TidewickApp& t = fixture.ticker();
        t.auto_run_monitor();
        QVERIFY(!t.alerts->time_monitor->isActive());
        const auto& r = *t.alerts->monitor_data;
        QCOMPARE(r[0].up, std::optional<double>(12.5));
        QCOMPARE(r[0].down, std::optional<double>());
        QVERIFY(r[0].price);
        QCOMPARE(r[1].down, std::optional<double>(-10));
        QVERIFY(!r[1].price);
        QVERIFY(r[2].price);
        QCOMPARE(r[3].up, std::optional<double>());
        for (const MonitorRule& each : r) QVERIFY(!each.trigger);
    }

    void restore_without_keys_takes_the_defaults() {
        TickerFixture fixture;
        write_bytes(fixture.path(), "[monitor]\r\n");
        fixture.ticker().auto_run_monitor();
        QVERIFY(fixture.ticker().alerts->time_monitor->isActive());
        for (const MonitorRule& each : *fixture.ticker().alerts->monitor_data) {
            QVERIFY(each.price && !each.up && !each.down);
        }
    }

    // The page's "确认": each case fills the rows, answers the boxes and
    // expects the messages, what reaches the file and the record.
    void confirm_data() {
        QTest::addColumn<QStringList>("thresholds");  // up and down of rows 1 to 4
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("stored_2_up");  // <none>: nothing saved
        QTest::addColumn<bool>("sent");
        QTest::newRow("row 2 valid") << QStringList{"", "", "12.5", "", "", "", "", ""}
                                     << QStringList{"设置成功。"} << "12.5" << true;
        // Each row names its place's code; one with none names its place.
        QTest::newRow("letters in row 1")
            << QStringList{"abc", "", "12.5", "", "", "", "", ""}
            << QStringList{"请在“SZ002594”中输入正确的参数。"} << "" << false;
        QTest::newRow("rows 1 and 3 invalid")
            << QStringList{"1", "x", "12.5", "", "--1", "", "", ""}
            << QStringList{"请在“SZ002594”中输入正确的参数。", "请在“代码(3”中输入正确的参数。"} << ""
            << false;
        QTest::newRow("trailing blank accepted, stored as typed")
            << QStringList{"", "", "12.5 ", "", "", "", "", ""} << QStringList{"设置成功。"}
            << "12.5 " << true;
    }
    void confirm() {
        QFETCH(QStringList, thresholds);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored_2_up);
        QFETCH(bool, sent);
        TickerFixture fixture;
        const QByteArray before = read_bytes(fixture.path());
        BaseSignal hub;
        UiMonitorQWidget page(&hub, nullptr);
        const QList<QLineEdit*> edits = {page.lineEdit_3, page.lineEdit_4, page.lineEdit_5,
                                         page.lineEdit_6, page.lineEdit_7, page.lineEdit_8,
                                         page.lineEdit_9, page.lineEdit_10};
        for (int i = 0; i < edits.size(); ++i) edits[i]->setText(thresholds[i]);
        page.checkBox_3->setChecked(false);
        page.checkBox_6->setChecked(true);
        QSignalSpy spy(&hub, &BaseSignal::signal_monitor_data);
        ModalAnswers answers({"确认", "确定", "确定"});
        page.pushButton_accepted_monitor->click();

        QStringList shown;
        for (const auto& box : answers.boxes) shown << box.text;
        QCOMPARE(shown, messages);
        QCOMPARE(spy.count(), sent ? 1 : 0);
        if (!sent) {
            QCOMPARE(read_bytes(fixture.path()), before);
            return;
        }
        QCOMPARE(file_value("symbol_2_up"), stored_2_up);
        QCOMPARE(file_value("symbol_2_price"), QString("False"));
        QCOMPARE(file_value("monitor_status"), QString("True"));
        const auto settings = spy.at(0).at(0).value<MonitorSettings>();
        QVERIFY(settings.enable);
        for (int n = 0; n < 4; ++n) {
            const MonitorRule& r = settings.monitor_data[n];
            QCOMPARE(r.up, n == 1 ? std::optional<double>(12.5) : std::nullopt);
            QVERIFY(!r.down && !r.trigger);
            QCOMPARE(r.price, n != 1);
        }
    }

    // An alert while "设置成功。" is open has used up the rule the page just
    // set; closing the box must not arm it again.
    void alert_while_the_confirm_box_is_open_fires_once() {
        TickerFixture fixture(
            {{"monitor", "symbol_1_up", "10"}, {"monitor", "msg_status", "True"}});
        TidewickApp& t = fixture.ticker();
        t.stocks->prices = series("11");
        t.stocks->changes = series("0");
        t.get_monitor_data(rules({{0, rule(10, {})}}));  // the rules from before
        QSystemTrayIcon tray;
        UiMonitorQWidget page(t.base_signal, &tray);
        QSignalSpy alerts(t.base_signal, &BaseSignal::signal_monitor_msg);
        const auto box = [] {
            return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        };
        if (!run_in_modal([&] { page.pushButton_accepted_monitor->click(); }, [&] { return box(); },
                          [&] {
                              t.on_monitor_data();
                              box()->button(QMessageBox::Yes)->click();
                          })) {
            return;
        }
        t.on_monitor_data();
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(page.lineEdit_3->text(), QString());
        QCOMPARE(file_value("symbol_1_up"), QString());
    }

    // Alerts of one tick each get a notice of their own, none hiding another.
    void notices_of_one_tick_do_not_cover_each_other() {
        TickerFixture fixture({{"monitor", "msg_status", "True"}});
        QSystemTrayIcon tray;
        UiMonitorQWidget page(fixture.ticker().base_signal, &tray);
        page.spinBox->setValue(0);
        for (const MonitorAlert& alert :
             {MonitorAlert{0, "UP"}, MonitorAlert{1, "DOWN"}, MonitorAlert{2, "UP"}}) {
            emit fixture.ticker().base_signal->signal_monitor_msg(alert);
        }
        const auto shown = notices();
        QCOMPARE(shown.size(), 3);
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j) {
                QVERIFY2(!shown[i]->frameGeometry().intersects(shown[j]->frameGeometry()),
                         qPrintable(QString("notices %1 and %2 overlap").arg(i).arg(j)));
            }
        }
    }

    void alert_clears_one_threshold_and_tells_the_user() {
        TickerFixture fixture({{"monitor", "symbol_2_up", "20"},
                               {"monitor", "symbol_2_down", "5"},
                               {"monitor", "msg_status", "True"}});
        const QByteArray before = read_bytes(fixture.path());
        QSystemTrayIcon tray;  // no tray under test: the notice window stands in
        UiMonitorQWidget page(fixture.ticker().base_signal, &tray);
        page.lineEdit->setText("开会了 ");  // not saved: used as it is now
        page.spinBox->setValue(0);

        emit fixture.ticker().base_signal->signal_monitor_msg({1, "DOWN"});
        QByteArray expected = before;
        expected.replace("symbol_2_down = 5\r\n", "symbol_2_down = \"\"\r\n");
        QCOMPARE(read_bytes(fixture.path()), expected);
        QCOMPARE(page.lineEdit_6->text(), QString());
        QCOMPARE(page.lineEdit_5->text(), QString("20"));
        const auto shown = notices();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0]->windowTitle(), QString("开会了"));
        QVERIFY(shown[0]->findChild<QLabel*>("notice_message")->text().startsWith("您的快递"));
        shown[0]->close();
    }

    // The page's seconds become the notice's milliseconds; 0 keeps it open
    // until it is clicked.
    void notice_lasts_the_set_seconds_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("msecs");  // 0: no time limit
        QTest::newRow("0 s") << 0 << 0;
        QTest::newRow("3 s") << 3 << 3000;
        QTest::newRow("10 s") << 10 << 10000;
    }
    void notice_lasts_the_set_seconds() {
        QFETCH(int, seconds);
        QFETCH(int, msecs);
        TickerFixture fixture({{"monitor", "msg_status", "True"}});
        QSystemTrayIcon tray;
        UiMonitorQWidget page(fixture.ticker().base_signal, &tray);
        page.spinBox->setValue(seconds);
        emit fixture.ticker().base_signal->signal_monitor_msg({0, "UP"});
        const auto shown = notices();
        QCOMPARE(shown.size(), 1);
        const auto* timeout = shown[0]->findChild<QTimer*>();
        QCOMPARE(timeout ? timeout->interval() : 0, msecs);
        shown[0]->close();
    }

    void alert_without_reminders_changes_nothing() {
        TickerFixture fixture(
            {{"monitor", "symbol_2_down", "5"}, {"monitor", "msg_status", "False"}});
        const QByteArray before = read_bytes(fixture.path());
        QSystemTrayIcon tray;
        UiMonitorQWidget page(fixture.ticker().base_signal, &tray);
        emit fixture.ticker().base_signal->signal_monitor_msg({1, "DOWN"});
        QCOMPARE(read_bytes(fixture.path()), before);
        QCOMPARE(page.lineEdit_6->text(), QString("5"));
        QVERIFY(notices().isEmpty());
    }

    // Any position past the third and any direction but "UP" name the last
    // row and the lower field.
    void clearing_picks_row_and_field_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("key");
        QTest::newRow("first up") << 0 << "UP"
                                  << "symbol_1_up";
        QTest::newRow("third down") << 2 << "DOWN"
                                    << "symbol_3_down";
        QTest::newRow("out of range") << 9 << "sideways"
                                      << "symbol_4_down";
    }
    void clearing_picks_row_and_field() {
        QFETCH(int, index);
        QFETCH(QString, direction);
        QFETCH(QString, key);
        TickerFixture fixture;
        for (const char* k : {"symbol_1_up", "symbol_3_down", "symbol_4_down"}) {
            QVERIFY(save_keys(fixture.path(), "monitor", {{k, "7"}}));
        }
        UiMonitorQWidget page(nullptr, nullptr);
        page.trigger_clear({index, direction});
        for (const char* k : {"symbol_1_up", "symbol_3_down", "symbol_4_down"}) {
            QCOMPARE(file_value(k), k == key ? QString() : QString("7"));
        }
    }
};

QTEST_MAIN(TestMonitor)
#include "test_monitor.moc"
