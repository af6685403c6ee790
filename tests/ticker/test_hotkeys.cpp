// The ticker's global hotkeys: what it registers from the file, how it
// tells of combinations that cannot be had, and the four actions.

#include <QtTest>

#include "settings/setting.h"
#include "settings/shortcut_key/shortcut_key.h"
#include "file_helpers.h"
#include "modal.h"
#include "ticker_fixture.h"

namespace {

hotkey::Combination combination(const hotkey::Tokens& tokens) {
    std::string error;
    return *hotkey::parse(tokens, &error);
}

hotkey::Tokens tokens(const QString& stored) {
    hotkey::Tokens tokens;
    for (const QString& token : stored.split('+')) tokens.push_back(token.toStdString());
    return tokens;
}

std::vector<hotkey::Combination> combinations(const std::vector<hotkey::Tokens>& all) {
    std::vector<hotkey::Combination> result;
    for (const auto& tokens : all) result.push_back(combination(tokens));
    return result;
}

// Runs `inside` while the settings dialog that `action` opens is open (it
// is modal); false when a check failed.
bool while_dialog_open(TidewickApp& t, int action, const std::function<void()>& inside) {
    return run_in_modal([&] { emit t.base_signal->signal_shortcut_key(action); },
                        [&] { return t.tray_menu->setting && t.tray_menu->setting->isVisible(); }, inside);
}

// A backend of the system's, or none; empty: the fixture's fake.
using MakeBackend = std::function<std::unique_ptr<hotkey::Backend>()>;

// The X11 backend where the X connection fails.
std::unique_ptr<hotkey::Backend> backend_without_x() {
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":9999");  // no such server
    auto backend = hotkey::make_backend();
    if (display.isEmpty()) {
        qunsetenv("DISPLAY");
    } else {
        qputenv("DISPLAY", display);
    }
    return backend;
}

const QString kNoHotkeys = "此桌面不向本程序提供全局快捷键，这里设置的快捷键不会生效。";

// How a test ends the recording of the settings dialog's shortcut key page.
using EndRecording = std::function<void(UiSettingQWidget&)>;

}  // namespace

Q_DECLARE_METATYPE(EndRecording)
Q_DECLARE_METATYPE(MakeBackend)

class TestHotkeys : public QObject {
    Q_OBJECT
private slots:
    void defaults_are_registered_in_order() {
        TickerFixture fixture;
        QVERIFY(fixture.hotkeys->combinations() == combinations({{"control", "up"},
                                                                 {"control", "down"},
                                                                 {"control", "left"},
                                                                 {"control", "right"}}));
        QCOMPARE(fixture.ticker().hotkeys->boss_key, QStringList({"control", "right"}));
    }

    // After the page saved a new boss key only the four combinations of the
    // file act: the old boss key does nothing, the new one hides.
    void saved_combinations_replace_the_old_ones() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.show();
        QVERIFY(save_keys(fixture.path(), "shortcut_key", {{"boss_key", "alt+shift+b"}}));
        emit t.base_signal->signal_shortcut_key_update();
        QCOMPARE(t.hotkeys->boss_key, QStringList({"alt", "shift", "b"}));
        QVERIFY(!fixture.hotkeys->press({"control", "right"}));
        QVERIFY(fixture.hotkeys->press({"alt", "shift", "b"}));
        QTRY_VERIFY(t.isMinimized());  // queued from the pressing thread
        QVERIFY(fixture.hotkeys->press({"control", "down"}));
        QTRY_VERIFY(!t.isMinimized());
        QCOMPARE(fixture.hotkeys->combinations().size(), std::size_t(4));
    }

    // What cannot be registered is named in one box per pass, in Chinese and
    // in the page's display form; the rest work, and the file is left alone.
    void failures_are_told_once_and_spare_the_others_data() {
        QTest::addColumn<QString>("open_setting");
        QTest::addColumn<QString>("boss_key");
        QTest::addColumn<QStringList>("lines");
        // Ctrl+Left is held by another program in every row.
        QTest::newRow("order, held elsewhere, taken by action 2")
            << "up+control"
            << "control+down"
            << QStringList{"打开/关闭设置（up+ctrl）：须先录修饰键，最后录一个按键",
                           "绿变红（滑稽）（ctrl+left）：已被其他程序占用",
                           "老板键（ctrl+down）：与另一项快捷键相同"};
        QTest::newRow("nothing recorded, a modifier alone")
            << ""
            << "super"
            << QStringList{"打开/关闭设置：没有录入按键",
                           "绿变红（滑稽）（ctrl+left）：已被其他程序占用",
                           "老板键（win）：修饰键之后缺少按键"};
    }
    void failures_are_told_once_and_spare_the_others() {
        QFETCH(QString, open_setting);
        QFETCH(QString, boss_key);
        QFETCH(QStringList, lines);
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        fixture.hotkeys->refused.push_back(combination({"control", "left"}));
        QVERIFY(save_keys(fixture.path(), "shortcut_key",
                          {{"open_setting", open_setting}, {"boss_key", boss_key}}));
        const QByteArray file = read_bytes(fixture.path());
        ModalAnswers answers({"确定"});
        emit t.base_signal->signal_shortcut_key_update();
        QTRY_COMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].text, "以下快捷键无法使用：\n" + lines.join('\n'));
        QVERIFY(fixture.hotkeys->combinations() == combinations({{"control", "down"}}));
        QCOMPARE(read_bytes(fixture.path()), file);
    }

    // While the page records, the keys reach it instead of the ticker's
    // hotkeys; however the recording ends, the ticker takes the file's again.
    void recording_lends_the_hotkeys_data() {
        QTest::addColumn<EndRecording>("end");
        QTest::addColumn<QString>("stored");
        QTest::newRow("escape") << EndRecording([](UiSettingQWidget& d) {
            QTest::keyClick(d.ui_shortcut_key->pb_boss_key, Qt::Key_Escape);
        }) << "control+right";
        QTest::newRow("saved") << EndRecording([](UiSettingQWidget& d) {
            ModalAnswers answers({"确定"});
            d.ui_shortcut_key->pb_accepted_3->click();
            QCOMPARE(answers.boxes.size(), 1);
        }) << "alt+x";
        QTest::newRow("another page")
            << EndRecording([](UiSettingQWidget& d) { d.pushButton_base->click(); })
            << "control+right";
        QTest::newRow("dialog closed")
            << EndRecording([](UiSettingQWidget& d) { d.close(); }) << "control+right";
    }
    void recording_lends_the_hotkeys() {
        QFETCH(EndRecording, end);
        QFETCH(QString, stored);
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        UiSettingQWidget dialog(t.base_signal, nullptr);
        dialog.show();
        dialog.pushButton_shortcut_key->click();
        UiShortcutKeyQWidget& page = *dialog.ui_shortcut_key;
        page.pb_boss_key->click();
        QVERIFY(fixture.hotkeys->combinations().empty());
        QTest::keyClick(page.pb_boss_key, Qt::Key_Alt);
        QTest::keyClick(page.pb_boss_key, Qt::Key_X);
        QCOMPARE(page.pb_boss_key->text(), QString("alt+x"));
        QVERIFY(fixture.hotkeys->combinations().empty());

        end(dialog);
        QTRY_COMPARE(fixture.hotkeys->combinations().size(), std::size_t(4));
        QCOMPARE(read_user_data(fixture.path())->value_or("shortcut_key", "boss_key", ""), stored);
        QVERIFY(fixture.hotkeys->press(tokens(stored)));
    }
    // Where the desktop gives no global hotkeys the page says so, and its
    // box after saving claims no plain success; no box names each key.
    void no_global_hotkeys_data() {
        QTest::addColumn<MakeBackend>("backend");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("saved");
        QTest::newRow("hotkeys") << MakeBackend() << QString() << "设置已更新。";
        QTest::newRow("no facility (Wayland, no X11)")
            << MakeBackend([] { return nullptr; }) << kNoHotkeys << "设置已保存。\n" + kNoHotkeys;
        QTest::newRow("no X connection")
            << MakeBackend(backend_without_x) << kNoHotkeys << "设置已保存。\n" + kNoHotkeys;
    }
    void no_global_hotkeys() {
        QFETCH(MakeBackend, backend);
        QFETCH(QString, note);
        QFETCH(QString, saved);
        TickerFixture fixture({}, false);
        ModalAnswers answers({"确定"});
        const auto ticker = fixture.create([&](TidewickApp& t) {
            if (backend) t.hotkey_backend = backend;
        });
        UiSettingQWidget dialog(ticker->base_signal, nullptr);
        UiShortcutKeyQWidget& page = *dialog.ui_shortcut_key;
        const auto* label = page.findChild<QLabel*>("label_no_hotkeys");
        QCOMPARE(label && label->isVisibleTo(&page) ? label->text() : QString(), note);
        page.pb_accepted_3->click();
        QCoreApplication::processEvents();  // a box of the ticker's would come now
        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].text, saved);
    }

    void open_close_open() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        if (!while_dialog_open(t, 1, [&] {
                QTRY_VERIFY(t.tray_menu->setting->isActiveWindow());
                emit t.base_signal->signal_shortcut_key(1);  // closes it
            })) {
            return;
        }
        QVERIFY(!t.tray_menu->setting->isVisible());
        QVERIFY(!t.tray_menu->setting_is_active_window);
        while_dialog_open(t, 1, [&] { t.tray_menu->setting->close(); });
    }

    // Open but another window active: it comes to the front and stays open.
    void open_setting_behind_another_window() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        QWidget other;
        while_dialog_open(t, 1, [&] {
            other.show();
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
            emit t.base_signal->signal_shortcut_key(1);
            QTRY_VERIFY(t.tray_menu->setting->isActiveWindow());
            QVERIFY(t.tray_menu->setting->isVisible());
            t.tray_menu->setting->close();
        });
    }

    void boss_key_leaves_an_inactive_dialog_open() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.show();
        QWidget other;
        while_dialog_open(t, 1, [&] {
            other.show();
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
            emit t.base_signal->signal_shortcut_key(4);
            QVERIFY(t.isMinimized());
            QVERIFY(t.tray_menu->setting->isVisible());
            t.tray_menu->setting->close();
        });
    }

    void boss_key_closes_an_active_dialog() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.show();
        if (!while_dialog_open(t, 1, [&] {
                QTRY_VERIFY(t.tray_menu->setting->isActiveWindow());
                emit t.base_signal->signal_shortcut_key(4);
            })) {
            return;
        }
        QVERIFY(!t.tray_menu->setting->isVisible());
        QVERIFY(t.isMinimized());
        QVERIFY(t.placement->follow_timer->isActive());  // left running: it idles while minimized
    }

    void show_hide_and_boss_key() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.show();
        emit t.base_signal->signal_shortcut_key(4);
        QVERIFY(t.isMinimized());
        emit t.base_signal->signal_shortcut_key(4);  // already minimized: nothing changes
        QVERIFY(t.isMinimized());
        emit t.base_signal->signal_shortcut_key(2);
        QVERIFY(!t.isMinimized() && t.isVisible());
        QVERIFY(t.placement->follow_timer->isActive());
        emit t.base_signal->signal_shortcut_key(2);
        QVERIFY(t.isMinimized());
        QVERIFY(!t.placement->follow_timer->isActive());
    }

    void fall_colour_swaps_and_back() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        emit t.base_signal->signal_shortcut_key(3);
        QCOMPARE(t.view->down_style, styles::up);
        emit t.base_signal->signal_shortcut_key(3);
        QCOMPARE(t.view->down_style, styles::down);
    }

    void other_numbers_do_nothing() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.show();
        for (int number : {0, 5, -1, 99}) emit t.base_signal->signal_shortcut_key(number);
        QVERIFY(!t.tray_menu->setting && t.isVisible() && !t.isMinimized());
        QCOMPARE(t.view->down_style, styles::down);
    }
};

QTEST_MAIN(TestHotkeys)
#include "test_hotkeys.moc"
