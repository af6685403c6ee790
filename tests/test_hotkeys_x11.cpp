// The hotkeys the shortcut key page saves, through the real X11 backend and
// keys pressed on the display with xdotool: after a new boss key is saved,
// the old one does nothing, the new one hides the ticker, and the other
// three keep working. Skipped where there is no X display.

#include <QtTest>
#include <cstdlib>

#include "core/tw_setting/setting.h"
#include "core/tw_setting/shortcut_key/shortcut_key.h"
#include "modal.h"
#include "ticker_fixture.h"

namespace {

void press(const char* keys) {
    QVERIFY(std::system((QByteArray("xdotool key ") + keys).constData()) == 0);
}

}  // namespace

class TestHotkeysX11 : public QObject {
    Q_OBJECT
private slots:
    void saved_boss_key_replaces_the_old_one() {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("no X display");
        TickerFixture fixture({}, false);
        const auto ticker = fixture.create([](TidewickApp& t) {
            t.hotkey_backend = [] { return hotkey::make_backend(); };  // the real one
        });
        TidewickApp& t = *ticker;
        t.show();

        // The page records Alt, then B, and saves.
        UiSettingQWidget dialog(t.base_signal, t.tray);
        UiShortcutKeyQWidget& page = *dialog.ui_shortcut_key;
        page.pb_boss_key->click();
        QTest::keyClick(page.pb_boss_key, Qt::Key_Alt);
        QTest::keyClick(page.pb_boss_key, 'b');
        QCOMPARE(page.pb_boss_key->text(), QString("alt+b"));
        ModalAnswers answers({"确定"});
        page.pb_accepted_3->click();
        QCOMPARE(t.boss_key, QStringList({"alt", "b"}));

        // The old boss key first, then the colour swap: keys arrive in order,
        // so once the swap shows, the old key has had its chance.
        press("ctrl+Right ctrl+Left");
        QTRY_COMPARE(t.down_style, TidewickApp::up);
        QVERIFY(!t.isMinimized());
        press("alt+b");
        QTRY_VERIFY(t.isMinimized());
        press("ctrl+Down");
        QTRY_VERIFY(!t.isMinimized());
        // Ctrl+Up opens the settings, and Ctrl+Up, pressed while they are
        // open (their dialog is modal), closes them.
        bool opened = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (opened || !t.setting || !t.setting->isVisible()) return;
            opened = true;
            press("ctrl+Up");
        });
        watch.start(50);
        press("ctrl+Up");
        QTRY_VERIFY(opened && !t.setting->isVisible());
        QCOMPARE(answers.boxes.size(), 1);  // "设置已更新。", nothing refused
    }
};

QTEST_MAIN(TestHotkeysX11)
#include "test_hotkeys_x11.moc"
