// Recording hotkeys on "快捷键设置": key presses as people make them, the
// short forms on the page, and saving.

#include <QtTest>

#include "app/signals.h"
#include "settings/setting.h"
#include "settings/shortcut_key/shortcut_key.h"
#include "file_helpers.h"
#include "modal.h"
#include "ticker_fixture.h"

namespace {

// One key press as a keyboard sends it: a modifier key carries its own
// modifier state, so Ctrl held + Up arrives as Key_Control then Key_Up,
// both with ControlModifier.
struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers held;
    QString text;
};

void press(QWidget* target, const Press& p) {
    QKeyEvent event(QEvent::KeyPress, p.key, p.held, p.text);
    QApplication::sendEvent(target, &event);
}

}  // namespace

Q_DECLARE_METATYPE(QVector<Press>)

class TestShortcutKey : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TickerFixture> fixture_;

private slots:
    void init() { fixture_ = std::make_unique<TickerFixture>(); }
    void cleanup() { fixture_.reset(); }

    void recording_data() {
        QTest::addColumn<QVector<Press>>("presses");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("ctrl held, up")
            << QVector<Press>{{Qt::Key_Control, ctrl, ""}, {Qt::Key_Up, ctrl, ""}} << "ctrl+up"
            << "control+up";
        QTest::newRow("ctrl, released, up")
            << QVector<Press>{{Qt::Key_Control, ctrl, ""}, {Qt::Key_Up, none, ""}} << "ctrl+up"
            << "control+up";
        QTest::newRow("ctrl and shift held, up") << QVector<Press>{{Qt::Key_Control, ctrl, ""},
                                                                   {Qt::Key_Shift, ctrl_shift, ""},
                                                                   {Qt::Key_Up, ctrl_shift, ""}}
                                                 << "ctrl+shift+up"
                                                 << "control+shift+up";
        QTest::newRow("shift, released, a")
            << QVector<Press>{{Qt::Key_Shift, Qt::ShiftModifier, ""}, {Qt::Key_A, none, "a"}}
            << "shift+a"
            << "shift+a";
        QTest::newRow("ctrl held, a: the key, not its control character")
            << QVector<Press>{{Qt::Key_Control, ctrl, ""}, {Qt::Key_A, ctrl, "\x01"}} << "ctrl+a"
            << "control+a";
        QTest::newRow("logo key, delete")
            << QVector<Press>{{Qt::Key_Meta, Qt::MetaModifier, ""}, {Qt::Key_Delete, none, ""}}
            << "win+delete"
            << "super+delete";
        QTest::newRow("logo key on X11") << QVector<Press>{{Qt::Key_Super_L, none, ""}} << "win"
                                         << "super";
        QTest::newRow("alt, right")
            << QVector<Press>{{Qt::Key_Alt, Qt::AltModifier, ""}, {Qt::Key_Right, none, ""}}
            << "alt+right"
            << "alt+right";
        QTest::newRow("a first letter is shown alone, never recorded")
            << QVector<Press>{{Qt::Key_A, none, "a"}, {Qt::Key_B, none, "b"}} << "b"
            << "b";
        QTest::newRow("keys that type nothing, blanks or control characters show nothing")
            << QVector<Press>{{Qt::Key_Control, ctrl, ""},     {Qt::Key_F5, none, ""},
                              {Qt::Key_Home, none, ""},        {Qt::Key_Space, none, " "},
                              {Qt::Key_Backspace, none, "\b"}, {Qt::Key_Down, none, ""}}
            << "ctrl+down"
            << "control+down";
        QTest::newRow("escape ends the recording, the combination as it was")
            << QVector<Press>{{Qt::Key_Control, ctrl, ""},
                              {Qt::Key_Escape, none, "\x1b"},
                              {Qt::Key_Alt, Qt::AltModifier, ""}}
            << "ctrl+right"
            << "control+right";
    }
    void recording() {
        QFETCH(QVector<Press>, presses);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        BaseSignal hub;
        UiSettingQWidget dialog(&hub, nullptr);
        UiShortcutKeyQWidget& page = *dialog.ui_shortcut_key;
        page.pb_boss_key->click();
        QCOMPARE(page.pb_boss_key->text(), QString());
        // The keys reach the page through the button that has the focus,
        // the arrows and Delete included.
        for (const Press& p : presses) press(page.pb_boss_key, p);
        QCOMPARE(page.pb_boss_key->text(), shown);

        QSignalSpy update(&hub, &BaseSignal::signal_shortcut_key_update);
        ModalAnswers answers({"确定"});
        page.pb_accepted_3->click();
        QCOMPARE(update.count(), 1);
        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].text, QString("设置已更新。"));
        const auto ini = read_user_data(fixture_->path());
        QCOMPARE(ini->value_or("shortcut_key", "boss_key", ""), stored);
        QCOMPARE(ini->value_or("shortcut_key", "open_setting", ""), QString("control+up"));
    }

    void held_key_is_one_press() {
        BaseSignal hub;
        UiSettingQWidget dialog(&hub, nullptr);  // it wires the record buttons
        UiShortcutKeyQWidget& page = *dialog.ui_shortcut_key;
        page.pb_open_setting->click();
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, "", true);
        press(page.pb_open_setting, {Qt::Key_Control, Qt::ControlModifier, ""});
        QApplication::sendEvent(page.pb_open_setting, &repeated);
        press(page.pb_open_setting, {Qt::Key_Left, Qt::ControlModifier, ""});
        QCOMPARE(page.pb_open_setting->text(), QString("ctrl+left"));
    }

    // Saving checks nothing, and ends the recording.
    void saving_ends_recording_and_keeps_the_rest_of_the_file() {
        BaseSignal hub;
        UiSettingQWidget dialog(&hub, nullptr);
        UiShortcutKeyQWidget& page = *dialog.ui_shortcut_key;
        const QByteArray before = read_bytes(fixture_->path());
        page.pb_boss_key->click();
        ModalAnswers answers({"确定", "确定"});
        page.pb_accepted_3->click();
        QByteArray expected = before;
        expected.replace("boss_key = control+right", "boss_key = \"\"");
        QCOMPARE(read_bytes(fixture_->path()), expected);

        press(page.pb_boss_key, {Qt::Key_Alt, Qt::AltModifier, ""});
        QCOMPARE(page.pb_boss_key->text(), QString());
    }

    void not_recording_leaves_the_buttons_alone() {
        UiShortcutKeyQWidget page(nullptr);
        press(page.pb_show_data, {Qt::Key_Control, Qt::ControlModifier, ""});
        QCOMPARE(page.pb_show_data->text(), QString("ctrl+down"));
    }

    void display_form_round_trip_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("control") << "control+up"
                                 << "ctrl+up";
        QTest::newRow("super") << "super+shift+x"
                               << "win+shift+x";
        QTest::newRow("tokens only as whole") << "controlx+superb"
                                              << "controlx+superb";
        QTest::newRow("empty") << ""
                               << "";
    }
    void display_form_round_trip() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(UiShortcutKeyQWidget::shortcut_key_show(stored), shown);
        QCOMPARE(UiShortcutKeyQWidget::shortcut_key_format(shown), stored);
    }
};

QTEST_MAIN(TestShortcutKey)
#include "test_shortcut_key.moc"
