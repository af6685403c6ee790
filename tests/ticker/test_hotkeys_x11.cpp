// The hotkeys and the shortcut key page through the real X11 backend and
// keys pressed on the display with xdotool: the page records combinations
// that are registered without running them, and after a new boss key is
// saved, the old one does nothing, the new one hides the ticker, and the
// other three keep working. Skipped where there is no X display.

#include <QtTest>
#include <cstdlib>

#include "settings/setting.h"
#include "settings/shortcut_key/shortcut_key.h"
#include "modal.h"
#include "ticker_fixture.h"

namespace {

void press(const char* keys) {
    QVERIFY(std::system((QByteArray("xdotool key ") + keys).constData()) == 0);
}

// A ticker of the fixture's on the real hotkey backend, shown.
std::unique_ptr<TidewickApp> real_ticker(TickerFixture& fixture) {
    auto ticker = fixture.create(
        [](TidewickApp& t) { t.hotkey_backend = [] { return hotkey::make_backend(); }; });
    ticker->show();
    return ticker;
}

}  // namespace

class TestHotkeysX11 : public QObject {
    Q_OBJECT
private slots:
    void saved_boss_key_replaces_the_old_one() {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("no X display");
        TickerFixture fixture({}, false);
        const auto ticker = real_ticker(fixture);
        TidewickApp& t = *ticker;

        // The page records Alt, then B, and saves.
        UiSettingQWidget dialog(t.base_signal, t.tray_menu->tray);
        UiShortcutKeyQWidget& page = *dialog.ui_shortcut_key;
        page.pb_boss_key->click();
        QTest::keyClick(page.pb_boss_key, Qt::Key_Alt);
        QTest::keyClick(page.pb_boss_key, 'b');
        QCOMPARE(page.pb_boss_key->text(), QString("alt+b"));
        ModalAnswers answers({"确定"});
        page.pb_accepted_3->click();
        QCOMPARE(t.hotkeys->boss_key, QStringList({"alt", "b"}));

        // The old boss key first, then the colour swap: keys arrive in order,
        // so once the swap shows, the old key has had its chance.
        press("ctrl+Right ctrl+Left");
        QTRY_COMPARE(t.view->down_style, styles::up);
        QVERIFY(!t.isMinimized());
        press("alt+b");
        QTRY_VERIFY(t.isMinimized());
        press("ctrl+Down");
        QTRY_VERIFY(!t.isMinimized());
        // Ctrl+Up opens the settings, and Ctrl+Up, pressed while they are
        // open (their dialog is modal), closes them.
        bool opened = false;
        if (!run_in_modal(
                [&] {
                    press("ctrl+Up");
                    QTRY_VERIFY(opened);
                },
                [&] { return t.tray_menu->setting && t.tray_menu->setting->isVisible(); },
                [&] {
                    opened = true;
                    QTRY_VERIFY(t.tray_menu->setting->isActiveWindow());
                    press("ctrl+Up");
                    QTRY_VERIFY(!t.tray_menu->setting->isVisible());
                })) {
            return;
        }
        QCOMPARE(answers.boxes.size(), 1);  // "设置已更新。", nothing refused
    }

    // While a record button records, the combinations the ticker holds reach
    // the page: Ctrl held + Up records ctrl+up and leaves the settings open,
    // Ctrl+Right records ctrl+right and leaves the ticker shown. Once the
    // recording ends, unsaved or saved, the file's hotkeys work again.
    void recording_takes_registered_combinations() {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("no X display");
        TickerFixture fixture({}, false);
        const auto ticker = real_ticker(fixture);
        TidewickApp& t = *ticker;
        ModalAnswers answers({"确定"});
        if (!run_in_modal([&] { t.tray_menu_setting(); },
                          [&] { return t.tray_menu->setting && t.tray_menu->setting->isVisible(); },
                          [&] {
                              UiSettingQWidget& dialog = *t.tray_menu->setting;
                              QTRY_VERIFY(dialog.isActiveWindow());
                              dialog.pushButton_shortcut_key->click();
                              UiShortcutKeyQWidget& page = *dialog.ui_shortcut_key;

                              page.pb_boss_key->click();
                              press("ctrl+Right");
                              QTRY_COMPARE(page.pb_boss_key->text(), QString("ctrl+right"));
                              page.pb_open_setting->click();
                              press("ctrl+Up");
                              QTRY_COMPARE(page.pb_open_setting->text(), QString("ctrl+up"));
                              QVERIFY(dialog.isVisible());
                              QVERIFY(!t.isMinimized());

                              // Unsaved: the hotkeys of the file are back.
                              press("Escape");
                              QTRY_COMPARE(page.button, 0);
                              press("ctrl+Left");
                              QTRY_COMPARE(t.view->down_style, styles::up);

                              // Saved: Ctrl+Down recorded for itself hides the ticker.
                              page.pb_show_data->click();
                              press("ctrl+Down");
                              QTRY_COMPARE(page.pb_show_data->text(), QString("ctrl+down"));
                              QVERIFY(!t.isMinimized());
                              page.pb_accepted_3->click();
                              press("ctrl+Down");
                              QTRY_VERIFY(t.isMinimized());
                              dialog.activateWindow();  // after the box
                              QTRY_VERIFY(dialog.isActiveWindow());
                              press("ctrl+Up");
                              QTRY_VERIFY(!dialog.isVisible());
                          })) {
            return;
        }
        QCOMPARE(answers.boxes.size(), 1);  // "设置已更新。"
    }
};

// Keys pressed with xdotool reach the test's own windows only on the X
// display, whatever platform the test command names; without a display the
// tests skip on the offscreen one.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestHotkeysX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_hotkeys_x11.moc"
