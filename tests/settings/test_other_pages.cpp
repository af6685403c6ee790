// The pages "背景色", "监控与提醒", "快捷键设置", "其他设置" and "新功能？" as
// they are built from the user data file, what building them does to the
// file, and the auto-start entry that "其他设置" reads.

#include <QSystemTrayIcon>
#include <QtTest>
#include <functional>

#include "app/constants.h"
#include "app/signals.h"
#include "settings/background_color/background_color.h"
#include "settings/monitor_setting/monitor_setting.h"
#include "settings/other/other.h"
#include "settings/shortcut_key/shortcut_key.h"
#include "settings/what_new/what_new.h"
#include "file_helpers.h"
#include "lib/auto_run.h"
#include "lib/config.h"
#include "lib/user_data_defaults.h"
#include "modal.h"

namespace {

const QString kGithubTags = "https://api.github.com/repos/tidewick/tidewick/tags";
const QString kGiteeTags =
    "https://gitee.com/api/v5/repos/tidewick/tidewick/tags"
    "?sort=name&direction=desc&page=1&per_page=5";

}  // namespace

class TestOtherPages : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString path_;
    QString entry_;  // the XDG autostart entry of the program

    void set(const QString& section, const QString& key, const QString& value) {
        QVERIFY(save_keys(path_, section, {{key, value}}));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8());
        QVERIFY(QDir().mkpath(dir_.filePath("config/autostart")));
        entry_ = dir_.filePath("config/autostart/Tidewick.desktop");
        set_temp_dir(dir_.filePath("temp"));
        path_ = user_data_path();
    }

    void init() {
        QFile::remove(path_);
        QFile::remove(entry_);
        ensure_user_data_file(path_);
    }

    void background_checks_presets_by_exact_name_data() {
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QString>("palette_style");
        QTest::newRow("light") << "#eeeeee" << true << false << false << "";
        QTest::newRow("dark") << "#101010" << false << true << false << "";
        QTest::newRow("light transparent") << "#c7c8c7" << true << false << true << "";
        QTest::newRow("dark transparent") << "#212221" << false << true << true << "";
        QTest::newRow("preset in capitals is custom")
            << "#EEEEEE" << false << false << false << "background-color:#EEEEEE";
        QTest::newRow("custom") << "#ff8000" << false << false << false
                                << "background-color:#ff8000";
        QTest::newRow("not a colour stays out of the style sheet")
            << "red;}QPushButton{color:red" << false << false << false << "";
    }
    void background_checks_presets_by_exact_name() {
        QFETCH(QString, color);
        set("background_color", "color", color);
        const QByteArray before = read_bytes(path_);

        const UiBackgroundColorQWidget page;
        QFETCH(bool, light);
        QFETCH(bool, dark);
        QFETCH(bool, transparent);
        QFETCH(QString, palette_style);
        QCOMPARE(page.radioButton->isChecked(), light);
        QCOMPARE(page.radioButton_2->isChecked(), dark);
        QCOMPARE(page.checkBox->isChecked(), transparent);
        QCOMPARE(page.pushButton_palette->styleSheet(), palette_style);
        QCOMPARE(read_bytes(path_), before);
    }

    void monitor_fills_widgets_from_its_section() {
        const KeyValues stored = {
            {"title", "开会"},       {"msg", "三点，二楼"},      {"timeout", "7"},
            {"msg_status", "TRUE"},  {"monitor_status", "true"}, {"symbol_1_price", "False"},
            {"symbol_2_up", "12.5"}, {"symbol_3_down", "abc"},   {"symbol_4_price", "yes"},
        };
        QVERIFY(save_keys(path_, "monitor", stored));
        const QByteArray before = read_bytes(path_);

        const UiMonitorQWidget page(nullptr, nullptr);
        QCOMPARE(page.lineEdit->text(), QString("开会"));
        QCOMPARE(page.lineEdit_2->text(), QString("三点，二楼"));
        QCOMPARE(page.spinBox->value(), 7);
        QVERIFY(page.checkBox->isChecked());
        QVERIFY(page.checkBox_6->isChecked());
        QVERIFY(!page.checkBox_2->isChecked());
        QCOMPARE(page.lineEdit_5->text(), QString("12.5"));
        QCOMPARE(page.lineEdit_8->text(), QString("abc"));  // checked only on "确认"
        QVERIFY(page.checkBox_3->isChecked());
        QVERIFY(!page.checkBox_5->isChecked());
        for (QLineEdit* empty : {page.lineEdit_3, page.lineEdit_4, page.lineEdit_6, page.lineEdit_7,
                                 page.lineEdit_9, page.lineEdit_10}) {
            QCOMPARE(empty->text(), QString());
        }
        QCOMPARE(read_bytes(path_), before);
    }

    void monitor_timeout_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("in range") << "0" << 0;
        QTest::newRow("not a number") << "abc" << 3;
        QTest::newRow("fraction") << "2.5" << 3;
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("above") << "12" << 10;
        QTest::newRow("below") << "-4" << 0;
        QTest::newRow("beyond int") << "99999999999" << 10;
    }
    void monitor_timeout() {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        set("monitor", "timeout", stored);
        const UiMonitorQWidget page(nullptr, nullptr);
        QCOMPARE(page.spinBox->value(), shown);
    }

    void monitor_appends_its_block_to_an_old_file() {
        const QByteArray old = fixture("pages_old_version.ini");
        write_bytes(path_, old);

        QSystemTrayIcon tray;
        BaseSignal hub;
        const UiMonitorQWidget page(&hub, &tray);
        const QByteArray after = read_bytes(path_);
        QCOMPARE(after, old + monitor_block().toUtf8());
        QVERIFY(after.contains("color = \"#eeeeee\"\r\n[monitor]\r\ntitle = "));
        QCOMPARE(page.config->value_or("monitor", "msg_status", ""), QString("True"));

        // The file now holds the defaults; the page keeps the form's values.
        QVERIFY(!page.checkBox->isChecked());
        QVERIFY(!page.checkBox_6->isChecked());
        QCOMPARE(page.spinBox->value(), 3);
        QCOMPARE(page.lineEdit->text(), QString("快递到咯！"));
        QVERIFY(page.checkBox_2->isChecked() && page.checkBox_5->isChecked());
    }

    void shortcut_display_form_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("control") << "control+up"
                                 << "ctrl+up";
        QTest::newRow("super") << "super+delete"
                               << "win+delete";
        QTest::newRow("several") << "control+shift+super+a"
                                 << "ctrl+shift+win+a";
        QTest::newRow("whole tokens only") << "controller+superb+xcontrol"
                                           << "controller+superb+xcontrol";
        QTest::newRow("letter case") << "Control+SUPER"
                                     << "Control+SUPER";
        QTest::newRow("empty tokens kept") << "control++super"
                                           << "ctrl++win";
        QTest::newRow("empty") << ""
                               << "";
    }
    void shortcut_display_form() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(UiShortcutKeyQWidget::shortcut_key_show(stored), shown);
        QCOMPARE(UiShortcutKeyQWidget::set_shortcut_key(stored.split('+')), shown.split('+'));
    }

    void shortcut_buttons_show_stored_combinations() {
        set("shortcut_key", "open_setting", "super+delete");
        set("shortcut_key", "boss_key", "alt+control+x");
        const UiShortcutKeyQWidget page(nullptr);
        QCOMPARE(page.pb_open_setting->text(), QString("win+delete"));
        QCOMPARE(page.pb_show_data->text(), QString("ctrl+down"));
        QCOMPARE(page.pb_red_green_switch->text(), QString("ctrl+left"));
        QCOMPARE(page.pb_boss_key->text(), QString("alt+ctrl+x"));
    }

    void shortcut_defaults_without_section() {
        const QByteArray old = fixture("pages_old_version.ini");
        write_bytes(path_, old);
        const UiShortcutKeyQWidget page(nullptr);
        QCOMPARE(page.pb_open_setting->text(), QString("ctrl+up"));
        QCOMPARE(page.pb_show_data->text(), QString("ctrl+down"));
        QCOMPARE(page.pb_red_green_switch->text(), QString("ctrl+left"));
        QCOMPARE(page.pb_boss_key->text(), QString("ctrl+right"));
        QCOMPARE(read_bytes(path_), old);
    }

    void other_restore_boxes_data() {
        QTest::addColumn<QString>("polling");
        QTest::addColumn<QString>("futures");
        QTest::addColumn<QString>("monitor");
        QTest::addColumn<bool>("monitor_enabled");
        QTest::newRow("stock and monitor") << "True"
                                           << "False"
                                           << "True" << true;
        QTest::newRow("any letter case") << "TRUE"
                                         << "true"
                                         << "tRuE" << true;
        QTest::newRow("monitor without stock") << "False"
                                               << "True"
                                               << "True" << false;
        QTest::newRow("stock alone") << "True"
                                     << "False"
                                     << "False" << true;
        QTest::newRow("not a boolean") << "yes"
                                       << "1"
                                       << "" << false;
    }
    void other_restore_boxes() {
        QFETCH(QString, polling);
        QFETCH(QString, futures);
        QFETCH(QString, monitor);
        QFETCH(bool, monitor_enabled);
        QVERIFY(save_keys(path_, "setting",
                          {{"polling", polling}, {"futures", futures}, {"monitor", monitor}}));
        const QByteArray before = read_bytes(path_);

        const UiOtherQWidget page(nullptr);
        QCOMPARE(page.checkBox_polling->isChecked(), is_true(polling));
        QCOMPARE(page.checkBox_futures->isChecked(), is_true(futures));
        QCOMPARE(page.checkBox_monitor->isChecked(), is_true(monitor));
        QCOMPARE(page.checkBox_monitor->isEnabled(), monitor_enabled);
        QVERIFY(!page.checkBox_sys->isChecked());
        QCOMPARE(read_bytes(path_), before);
        QVERIFY(!QFileInfo::exists(entry_));
    }

    // Each box stores its choice at once: the session entry and the record
    // in [setting], or the restore switch.
    void other_toggles_store_at_once() {
        UiOtherQWidget page(nullptr);
        page.checkBox_sys->click();
        QVERIFY(is_auto_start_enabled(APP_NAME));
        QCOMPARE(read_user_data(path_)->value_or("setting", "system", ""), QString("True"));
        page.checkBox_sys->click();
        QVERIFY(!QFileInfo::exists(entry_));
        QCOMPARE(read_user_data(path_)->value_or("setting", "system", ""), QString("False"));

        page.checkBox_futures->click();
        QVERIFY(!page.checkBox_monitor->isEnabled());  // futures alone: no monitor
        page.checkBox_polling->click();
        QVERIFY(page.checkBox_monitor->isEnabled());
        QVERIFY(!page.checkBox_monitor->isChecked());  // enabled, not checked
        page.checkBox_monitor->click();
        const auto stored = [&](const char* key) {
            return read_user_data(path_)->value_or("setting", key, "");
        };
        QCOMPARE(stored("polling"), QString("True"));
        QCOMPARE(stored("futures"), QString("True"));
        QCOMPARE(stored("monitor"), QString("True"));

        // Without the stock display the monitor goes too.
        page.checkBox_polling->click();
        QVERIFY(!page.checkBox_monitor->isChecked());
        QVERIFY(!page.checkBox_monitor->isEnabled());
        QCOMPARE(stored("polling"), QString("False"));
        QCOMPARE(stored("monitor"), QString("False"));
    }

    // What cannot be stored is told, and the box shows what is stored.
    void other_refused_changes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::newRow("session entry") << "checkBox_sys"
                                       << "开机自启未能设置：";
        QTest::newRow("restore switch") << "checkBox_polling"
                                        << "设置未能保存：";
    }
    void other_refused_changes() {
        QFETCH(QString, box);
        QFETCH(QString, message);
        // A folder that cannot be made, even by root; a file that cannot be read.
        QVERIFY(QDir(dir_.filePath("config/autostart")).removeRecursively());
        write_bytes(dir_.filePath("config/autostart"), "not a folder");
        make_unreadable(path_);
        const QByteArray before = read_bytes(path_);

        UiOtherQWidget page(nullptr);
        auto* target = page.findChild<QCheckBox*>(box);
        ModalAnswers answers({"确定"});
        target->click();
        QCOMPARE(answers.boxes.size(), 1);
        QVERIFY2(answers.boxes[0].text.startsWith(message), qPrintable(answers.boxes[0].text));
        QVERIFY(!target->isChecked());
        QVERIFY(!page.checkBox_monitor->isEnabled());
        QCOMPARE(read_bytes(path_), before);
        QVERIFY(QFile::remove(dir_.filePath("config/autostart")));
        QVERIFY(QDir().mkpath(dir_.filePath("config/autostart")));
    }

    void auto_start_entry_data() {
        const QString exe = QString::fromStdString(get_exe_path());
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("enabled");
        const QString head = "[Desktop Entry]\nType=Application\nName=Tidewick\n";
        QTest::newRow("bare path") << head + "Exec=" + exe + "\n" << true;
        QTest::newRow("quoted path") << head + "Exec=\"" + exe + "\"\n" << true;
        QTest::newRow("CR LF, blanks around =") << (head + "Exec = " + exe + "\r\n") << true;
        QTest::newRow("other path") << head + "Exec=/opt/tidewick/tidewick\n" << false;
        QTest::newRow("other case") << head + "Exec=" + exe.toUpper() + "\n" << false;
        QTest::newRow("with an argument") << head + "Exec=" + exe + " --x\n" << false;
        QTest::newRow("quote on one side") << head + "Exec=\"" + exe + "\n" << false;
        QTest::newRow("in another group") << "[Desktop Action x]\nExec=" + exe + "\n" << false;
        QTest::newRow("switched off by the user") << head + "Exec=" + exe + "\nHidden=true\n"
                                                  << false;
        QTest::newRow("no Exec") << head << false;
    }
    void auto_start_entry() {
        QFETCH(QString, entry);
        QFETCH(bool, enabled);
        write_bytes(entry_, entry.toUtf8());
        const QByteArray before = read_bytes(path_);

        QCOMPARE(is_auto_start_enabled(APP_NAME), enabled);
        const UiOtherQWidget page(nullptr);
        QCOMPARE(page.checkBox_sys->isChecked(), enabled);
        QCOMPARE(read_bytes(entry_), entry.toUtf8());
        QCOMPARE(read_bytes(path_), before);
    }

    void auto_start_without_entry_or_name() {
        QCOMPARE(get_exe_path(), QCoreApplication::applicationFilePath().toStdString());
        QVERIFY(!is_auto_start_enabled(APP_NAME));
        write_bytes(entry_, ("[Desktop Entry]\nExec=" + get_exe_path() + "\n").c_str());
        QVERIFY(!is_auto_start_enabled("Other"));
        QVERIFY(!is_auto_start_enabled(""));
    }

    void what_new_choice_data() {
        QTest::addColumn<QString>("check");
        QTest::addColumn<bool>("github");
        QTest::newRow("gitee") << "gitee" << false;
        QTest::newRow("github") << "github" << true;
        QTest::newRow("only the exact text selects Gitee") << "Gitee" << true;
        QTest::newRow("empty") << "" << true;
    }
    void what_new_choice() {
        QFETCH(QString, check);
        QFETCH(bool, github);
        set("update", "check", check);
        const QByteArray before = read_bytes(path_);

        const UiWhatNewQWidget page;
        QCOMPARE(page.radioButton->isChecked(), github);
        QCOMPARE(page.radioButton_2->isChecked(), !github);
        QCOMPARE(page.url, github ? kGithubTags : kGiteeTags);
        QCOMPARE(read_bytes(path_), before);
        for (const QLabel* link :
             {page.label, page.label_2, page.label_5, page.label_7, page.label_8}) {
            QVERIFY2(link->openExternalLinks(), qPrintable(link->objectName()));
        }
    }

    void what_new_appends_its_block_to_an_old_file() {
        const QByteArray old = fixture("pages_old_version.ini");
        write_bytes(path_, old);
        const UiWhatNewQWidget page;
        QCOMPARE(read_bytes(path_), old + update_block().toUtf8());
        QVERIFY(page.radioButton_2->isChecked());
        QCOMPARE(page.url, kGiteeTags);
    }

    void what_new_saves_each_change_at_once() {
        set("endpoints", "update_github", "http://127.0.0.1:8765");
        const QByteArray before = read_bytes(path_);
        QVERIFY(before.endsWith("\r\n"));
        UiWhatNewQWidget page;

        page.radioButton->click();
        QByteArray expected = before;
        expected.replace("check = gitee", "check = github");
        QCOMPARE(read_bytes(path_), expected);
        QCOMPARE(page.url, QString("http://127.0.0.1:8765/repos/tidewick/tidewick/tags"));

        page.radioButton_2->click();
        QCOMPARE(read_bytes(path_), before);
        QCOMPARE(page.url, kGiteeTags);
    }

    // The choice holds for this run; the user learns it was not kept.
    void what_new_reports_an_unsaved_choice() {
        make_unreadable(path_);
        const QByteArray before = read_bytes(path_);
        UiWhatNewQWidget page;
        ModalAnswers answers({"确定"});
        page.radioButton->click();
        QCOMPARE(answers.boxes.size(), 1);
        QVERIFY(answers.boxes.at(0).text.startsWith("设置未能保存"));
        QCOMPARE(page.url, kGithubTags);
        QCOMPARE(read_bytes(path_), before);
    }

    // A section without some of its keys gets them once, inside the same
    // section; the page shows the form's values for them, which are the
    // defaults it stored.
    void missing_keys_are_completed_in_their_section() {
        struct Case {
            const char* section;
            QByteArray line;  // the key line the page adds
            std::function<bool()> shows_form_value;
        };
        const Case cases[] = {
            {"background_color", "color = \"#101010\"",
             [] {  // the colour now stored is shown: the dark preset
                 const UiBackgroundColorQWidget page;
                 return !page.radioButton->isChecked() && page.radioButton_2->isChecked() &&
                        !page.checkBox->isChecked();
             }},
            {"monitor", "msg_status = True",
             [] {
                 const UiMonitorQWidget page(nullptr, nullptr);
                 return !page.checkBox->isChecked() && page.spinBox->value() == 5 &&
                        page.lineEdit->text() == "到站了";
             }},
            {"shortcut_key", "boss_key = control+right",
             [] {
                 const UiShortcutKeyQWidget page(nullptr);
                 return page.pb_boss_key->text() == "ctrl+right" &&
                        page.pb_open_setting->text() == "win+delete";
             }},
            {"setting", "monitor = False",
             [] {
                 const UiOtherQWidget page(nullptr);
                 return !page.checkBox_monitor->isChecked() && page.checkBox_monitor->isEnabled();
             }},
            {"update", "check = gitee",
             [] {
                 const UiWhatNewQWidget page;
                 return page.radioButton_2->isChecked() && page.url == kGiteeTags;
             }},
        };
        const QByteArray before = fixture("pages_missing_keys.ini");
        for (const Case& c : cases) {
            write_bytes(path_, before);
            QVERIFY2(c.shows_form_value(), c.section);

            QByteArray after = read_bytes(path_);
            QVERIFY2(after.count("[" + QByteArray(c.section) + "]") == 1, c.section);
            const auto ini = read_user_data(path_);
            QVERIFY2(ini, c.section);
            QVERIFY2(after.count(c.line) == 1, c.line);
            QVERIFY2(ini->has_key(c.section, c.line.left(c.line.indexOf(' '))), c.line);
            after.remove(after.indexOf(c.line + "\r\n"), c.line.size() + 2);
            QCOMPARE(after, before);
        }
    }
};

QTEST_MAIN(TestOtherPages)
#include "test_other_pages.moc"
