#include "settings/shortcut_key/shortcut_key.h"

#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <utility>

#include "dialogs/message_box.h"
#include "app/signals.h"
#include "settings/missing_keys.h"
#include "lib/config.h"
#include "lib/stdout_log.h"

namespace {

// Stored token to its short form on the page.
const QHash<QString, QString> kShown = {{"control", "ctrl"}, {"super", "win"}};

// The token of a key that names itself: the modifiers, whatever else is
// held, and the arrows and Delete.
const QHash<int, QString> kNamedKeys = {
    {Qt::Key_Control, "control"}, {Qt::Key_Shift, "shift"},   {Qt::Key_Alt, "alt"},
    {Qt::Key_Meta, "super"},      {Qt::Key_Super_L, "super"}, {Qt::Key_Super_R, "super"},
    {Qt::Key_Up, "up"},           {Qt::Key_Down, "down"},     {Qt::Key_Left, "left"},
    {Qt::Key_Right, "right"},     {Qt::Key_Delete, "delete"},
};

const char* const kKeys[] = {"open_setting", "show_data", "red_green_switch", "boss_key"};

// On the page and after saving where the desktop gives no global hotkeys.
const QString kNoHotkeys = "此桌面不向本程序提供全局快捷键，这里设置的快捷键不会生效。";

// What a key types without the modifiers held: Ctrl+A types a control
// character, yet the key is "a"; Backspace and the like type nothing that a
// combination could hold.
QString typed_text(const QKeyEvent* event) {
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) return text;
    const int code = event->key();
    return code > 0x20 && code < 0x7F ? QString(QChar(code)).toLower() : QString();
}

}  // namespace

UiShortcutKeyQWidget::UiShortcutKeyQWidget(BaseSignal* signal, QWidget* parent)
    : QWidget(parent), signal(signal) {
    setupUi(this);
    for (QPushButton* b : findChildren<QPushButton*>()) b->installEventFilter(this);
    if (signal && !signal->global_hotkeys) {
        auto* note = new QLabel(kNoHotkeys, this);
        note->setObjectName("label_no_hotkeys");
        note->setWordWrap(true);
        gridLayout->addWidget(note, gridLayout->rowCount(), 0, 1, 3);
    }
    load();
}

QStringList UiShortcutKeyQWidget::set_shortcut_key(const QStringList& tokens) {
    QStringList shown;
    for (const QString& token : tokens) {
        shown << kShown.value(token, token);
    }
    return shown;
}

QString UiShortcutKeyQWidget::shortcut_key_show(const QString& value) {
    return set_shortcut_key(value.split('+')).join('+');
}

QString UiShortcutKeyQWidget::shortcut_key_format(const QString& text) {
    QStringList stored;
    for (const QString& token : text.split('+')) stored << kShown.key(token, token);
    return stored.join('+');
}

QStringList UiShortcutKeyQWidget::shortcut_key_unformat(QStringList& key, const QKeyEvent* event) {
    const auto named = kNamedKeys.constFind(event->key());
    if (named == kNamedKeys.constEnd() && key.isEmpty()) {
        // A combination starts with a modifier or a named key; a first
        // character is shown alone and not recorded.
        return {typed_text(event)};
    }
    key << (named != kNamedKeys.constEnd() ? *named : typed_text(event));
    QStringList shown;
    for (const QString& token : key) {
        if (!token.trimmed().isEmpty()) shown << token;
    }
    return shown;
}

QPushButton* UiShortcutKeyQWidget::record_button(int number) const {
    const std::array<QPushButton*, 4> buttons = {pb_open_setting, pb_show_data, pb_red_green_switch,
                                                 pb_boss_key};
    return number >= 1 && number <= 4 ? buttons[number - 1] : nullptr;
}

void UiShortcutKeyQWidget::start_recording(int number) {
    if (button == 0) lend_hotkeys(true);
    if (button != number) before_recording_ = record_button(number)->text();
    button = number;
    key.clear();
    record_button(number)->setText(QString());
    // The keys reach the page through the button (eventFilter).
    record_button(number)->setFocus();
}

void UiShortcutKeyQWidget::cancel_recording() {
    record_button(button)->setText(before_recording_);
    end_recording();
}

void UiShortcutKeyQWidget::end_recording() {
    button = 0;
    lend_hotkeys(false);
}

void UiShortcutKeyQWidget::lend_hotkeys(bool recording) {
    if (signal && signal->lend_hotkeys) signal->lend_hotkeys(recording);
}

void UiShortcutKeyQWidget::key_open_setting() {
    start_recording(1);
}
void UiShortcutKeyQWidget::key_show_data() {
    start_recording(2);
}
void UiShortcutKeyQWidget::key_red_green_switch() {
    start_recording(3);
}
void UiShortcutKeyQWidget::key_boss_key() {
    start_recording(4);
}

void UiShortcutKeyQWidget::keyPressEvent(QKeyEvent* event) {
    print_line("按下：" + QString::number(event->key()) + " " + event->text());
    if (button == 0) {
        QWidget::keyPressEvent(event);  // Escape then closes the dialog
        return;
    }
    // A held key is one press.
    if (event->isAutoRepeat()) return;
    if (event->key() == Qt::Key_Escape) {
        cancel_recording();
        return;
    }
    const QStringList shown = shortcut_key_unformat(key, event);
    record_button(button)->setText(set_shortcut_key(shown).join('+'));
}

bool UiShortcutKeyQWidget::eventFilter(QObject* watched, QEvent* event) {
    if (button != 0 && event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UiShortcutKeyQWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (button == 0) return;
    // Another page, or the dialog closed: what was recorded stays unsaved.
    button = 0;
    // From the event loop: a dialog that a ticker being destroyed deletes
    // must not call into it; the call is dropped with the hub then.
    if (!signal) return;
    QTimer::singleShot(0, signal, [hub = signal] {
        if (hub->lend_hotkeys) hub->lend_hotkeys(false);
    });
}

void UiShortcutKeyQWidget::shortcut_key_save() {
    // Saving ends a recording.
    const bool recording = std::exchange(button, 0) != 0;
    KeyValues values;
    for (int n = 1; n <= 4; ++n) {
        values.append({kKeys[n - 1], shortcut_key_format(record_button(n)->text())});
    }
    const QString path = user_data_path();
    if (!save_keys(path, "shortcut_key", values)) {
        if (recording) lend_hotkeys(false);
        MessageBox::unsaved_message(path, this);
        return;
    }
    // The ticker registers the keys of the file anew, lent ones included.
    if (signal) emit signal->signal_shortcut_key_update();
    const bool working = !signal || signal->global_hotkeys;
    MessageBox::info_message(working ? "设置已更新。" : "设置已保存。\n" + kNoHotkeys, this);
}

void UiShortcutKeyQWidget::load() {
    const QString path = user_data_path();
    config = read_user_data(path);
    if (!config) return;
    QStringList keys;
    for (const char* k : kKeys) keys << k;
    complete_keys(path, *config, "shortcut_key", keys);
    // A missing key or section leaves the form's text, the default
    // combination of that action.
    for (int n = 1; n <= 4; ++n) {
        if (const auto value = config->value("shortcut_key", kKeys[n - 1])) {
            record_button(n)->setText(shortcut_key_show(*value));
        }
    }
}
