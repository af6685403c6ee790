// Restore on launch: what the ticker starts by itself from the user data
// file, and what it repairs or refuses there.

#include <QtTest>

#include "settings/base/base.h"
#include "settings/futures/futures.h"
#include "settings/setting.h"
#include "file_helpers.h"
#include "lib/user_data_defaults.h"
#include "modal.h"
#include "ticker_fixture.h"

namespace {

using Settings = QVector<TickerFixture::Setting>;

Settings stocks_and_futures(const QString& polling, const QString& futures) {
    return {{"base", "symbol", "SZ000001"},
            {"base", "symbol_3", "SH600000"},
            {"futures", "symbol", "AU0"},
            {"setting", "polling", polling},
            {"setting", "futures", futures}};
}

// Files written whole by a test keep the services on a closed port.
const QByteArray kClosedEndpoints =
    "\r\n[endpoints]\r\nsnowball_web = http://127.0.0.1:9\r\nsnowball_api = "
    "http://127.0.0.1:9\r\nsina_hq = http://127.0.0.1:9\r\nsina_w = http://127.0.0.1:9\r\n";

}  // namespace

class TestRestore : public QObject {
    Q_OBJECT
private slots:
    void switch_texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("on");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("empty") << "" << false;
    }
    void switch_texts() {
        QFETCH(QString, text);
        QFETCH(bool, on);
        TickerFixture fixture(stocks_and_futures(text, "False"));
        TidewickApp& t = fixture.ticker();
        QCOMPARE(t.run_status_polling, on);
        QCOMPARE(t.stocks->applied, on);
        QCOMPARE(t.tray_menu->setting != nullptr, on);  // built ahead only when something is restored
        QVERIFY(!t.futures->applied);
        if (on) QCOMPARE(t.stocks->codes, QStringList({"SZ000001", "SH600000"}));
    }

    void interval_texts_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("interval");
        QTest::newRow("10 秒") << "10 秒" << 10000;
        QTest::newRow("3 秒") << "3 秒" << 3000;
        QTest::newRow("the first-start 2000") << "2000" << 2000;
        QTest::newRow("no item") << "5 秒" << 2000;
    }
    void interval_texts() {
        QFETCH(QString, stored);
        QFETCH(int, interval);
        Settings settings = stocks_and_futures("True", "True");
        settings << TickerFixture::Setting{"base", "interval", stored}
                 << TickerFixture::Setting{"futures", "interval", stored};
        TickerFixture fixture(settings);
        TidewickApp& t = fixture.ticker();
        QCOMPARE(t.stocks->quotes->interval(), interval);
        QCOMPARE(t.stocks->display->interval(), interval / 2);  // two stock codes
        QCOMPARE(t.futures->quotes->interval(), interval);
        QCOMPARE(t.futures->display->interval(), interval);
        QVERIFY(t.view->two_pairs());  // both restored: two columns from the start
    }

    // Keys the file lacks and a mode that is no whole number read as on the
    // first start.
    void missing_or_odd_values_read_as_first_started() {
        TickerFixture fixture;
        write_bytes(fixture.path(),
                    "[base]\r\nmode = two\r\n[futures]\r\nsymbol = AG0\r\nmode = 7\r\n"
                    "[setting]\r\npolling = True\r\nfutures = True\r\n" +
                        kClosedEndpoints);
        const auto t = TidewickApp::create();
        QCOMPARE(t->stocks->codes, QStringList({"SZ002594"}));
        QCOMPARE(t->stocks->mode, 1);
        QCOMPARE(t->stocks->quotes->interval(), 2000);
        QCOMPARE(t->futures->codes, QStringList({"AG0"}));
        QCOMPARE(t->futures->mode, 7);  // shown as the third mode
    }

    void file_without_setting_gets_it_once() {
        TickerFixture files;
        const QByteArray old = fixture("old_version.ini");
        write_bytes(files.path(), old);
        {
            const auto t = TidewickApp::create();
            QVERIFY(!t->tray_menu->setting && !t->stocks->applied);
        }
        QCOMPARE(read_bytes(files.path()), old + setting_block().toUtf8());
        const auto again = TidewickApp::create();
        QCOMPARE(read_bytes(files.path()), old + setting_block().toUtf8());
    }

    // A section without some keys gets them inside it, never a second one.
    void setting_section_without_some_keys() {
        TickerFixture fixture;
        write_bytes(fixture.path(),
                    "[base]\r\nsymbol = SZ000001\r\n\r\n[setting]\r\npolling = True\r\n" +
                        kClosedEndpoints);
        const auto t = TidewickApp::create();
        QVERIFY(t->stocks->applied);
        const QByteArray after = read_bytes(fixture.path());
        QCOMPARE(after.count("[setting]"), 1);
        const auto ini = read_user_data(fixture.path());
        QCOMPARE(ini->value_or("setting", "futures", ""), QString("False"));
        QCOMPARE(ini->value_or("setting", "monitor", ""), QString("False"));
    }

    // Refused stock codes: the page's message, no stocks and so no monitor;
    // futures are still restored.
    void empty_first_code() {
        ModalAnswers answers({"确定"});
        Settings settings = stocks_and_futures("True", "True");
        settings << TickerFixture::Setting{"base", "symbol", ""}
                 << TickerFixture::Setting{"setting", "monitor", "True"};
        TickerFixture fixture(settings);
        TidewickApp& t = fixture.ticker();
        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].text, QString("“代码(1)”必须有值。"));
        QVERIFY(!t.stocks->applied);
        QVERIFY(t.futures->applied);
        QVERIFY(!t.alerts->monitor_data);
    }

    // A stored code that the page would refuse (the services would take
    // "AU0,AG0" for two codes, and the market would fail on every fetch) is
    // told once and left out; the market's other codes still run.
    void stored_codes_the_page_refuses_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("restored");  // empty: nothing restored
        QTest::addColumn<QString>("told");
        QTest::newRow("comma in futures code 2")
            << "futures" << QStringList{"AU0", "AG0,RB0", "CU0", ""} << QStringList{"AU0", "CU0"}
            << "\n“代码(2)”：AG0,RB0";
        QTest::newRow("comma in stock code 1: code 3 comes first")
            << "base" << QStringList{"SZ000001,SH600000", "", "SH601318", ""}
            << QStringList{"SH601318"} << "\n“代码(1)”：SZ000001,SH600000";
        QTest::newRow("every code refused (one by an ideographic blank), told in one box")
            << "futures" << QStringList{"AU0,", "", "AG0　RB0", ""} << QStringList{}
            << "\n“代码(1)”：AU0,\n“代码(3)”：AG0　RB0";
    }
    void stored_codes_the_page_refuses() {
        QFETCH(QString, section);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, restored);
        QFETCH(QString, told);
        const QStringList keys = {"symbol", "symbol_2", "symbol_3", "symbol_4"};
        Settings settings = {{"setting", section == "base" ? "polling" : "futures", "True"}};
        for (int i = 0; i < 4; ++i) settings << TickerFixture::Setting{section, keys[i], stored[i]};
        ModalAnswers answers({"确定"});
        TickerFixture fixture(settings);
        TidewickApp& t = fixture.ticker();
        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].title, QString("提示"));
        QCOMPARE(answers.boxes[0].text,
                 "每个“代码”只能填一个代码，不能含逗号、空格或控制字符。以下保存的代码已跳过：" +
                     told);
        const bool on = !restored.isEmpty();
        QCOMPARE(section == "base" ? t.stocks->applied : t.futures->applied, on);
        if (on) QCOMPARE(section == "base" ? t.stocks->codes : t.futures->codes, restored);
        const auto ini = read_user_data(fixture.path());
        for (int i = 0; i < 4; ++i) QCOMPARE(ini->value_or(section, keys[i], ""), stored[i]);
    }

    // Stored codes run as stored, trimmed: no market is guessed and no
    // letter case changed, without a word to the user; the page shows them
    // and the file keeps what it holds.
    void stored_codes_used_as_stored_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("restored");
        QTest::newRow("stocks") << "base" << QStringList{"sz000001", " 600519 ", "", "gb_aapl"}
                                << QStringList{"sz000001", "600519", "gb_aapl"};
        QTest::newRow("futures") << "futures" << QStringList{"RB0", "", "au0", "ＡＧ０"}
                                 << QStringList{"RB0", "au0", "ＡＧ０"};
    }
    void stored_codes_used_as_stored() {
        QFETCH(QString, section);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, restored);
        const QStringList keys = {"symbol", "symbol_2", "symbol_3", "symbol_4"};
        Settings settings = {{"setting", section == "base" ? "polling" : "futures", "True"}};
        for (int i = 0; i < 4; ++i) settings << TickerFixture::Setting{section, keys[i], stored[i]};
        ModalAnswers answers;
        TickerFixture fixture(settings);
        TidewickApp& t = fixture.ticker();
        QCOMPARE(answers.boxes.size(), 0);
        QCOMPARE(section == "base" ? t.stocks->codes : t.futures->codes, restored);
        SymbolPage* page = section == "base" ? static_cast<SymbolPage*>(t.tray_menu->setting->ui_base)
                                             : t.tray_menu->setting->ui_futures;
        QCOMPARE(page->findChild<QLineEdit*>("lineEdit")->text(), restored[0]);
        const auto ini = read_user_data(fixture.path());
        for (int i = 0; i < 4; ++i) QCOMPARE(ini->value_or(section, keys[i], ""), stored[i]);
    }

    void monitor_follows_the_stocks_data() {
        QTest::addColumn<QString>("polling");
        QTest::addColumn<bool>("restored");
        QTest::newRow("with the stocks") << "True" << true;
        QTest::newRow("without them: nothing to watch") << "False" << false;
    }
    void monitor_follows_the_stocks() {
        QFETCH(QString, polling);
        QFETCH(bool, restored);
        Settings settings = stocks_and_futures(polling, "False");
        settings << TickerFixture::Setting{"setting", "monitor", "True"}
                 << TickerFixture::Setting{"monitor", "symbol_1_up", "50"};
        TickerFixture fixture(settings);
        TidewickApp& t = fixture.ticker();
        QVERIFY(t.tray_menu->setting);  // built ahead either way
        QCOMPARE(t.alerts->monitor_data.has_value(), restored);
        QCOMPARE(t.alerts->time_monitor->isActive(), restored);
    }

    // The dialog built ahead serves every later opening, with what its
    // pages hold.
    void tray_entry_reuses_the_dialog() {
        TickerFixture fixture(stocks_and_futures("True", "False"));
        TidewickApp& t = fixture.ticker();
        UiSettingQWidget* ahead = t.tray_menu->setting.get();
        ahead->ui_base->lineEdit_4->setText("typed, not applied");
        for (int i = 0; i < 2; ++i) {
            QTimer::singleShot(0, &t, [&] { t.tray_menu->setting->close(); });
            t.tray_menu_setting();
            QCOMPARE(t.tray_menu->setting.get(), ahead);
        }
        QCOMPARE(ahead->ui_base->lineEdit_4->text(), QString("typed, not applied"));
        QVERIFY(ahead->pushButton_monitor->isEnabled());
    }
};

QTEST_MAIN(TestRestore)
#include "test_restore.moc"
