#include "core/tw_setting/shortcut_key/shortcut_key.h"

#include <QHash>
#include <utility>

#include "core/tw_setting/missing_keys.h"
#include "lib/config.h"

namespace {

// Stored token to its short form on the page.
const QHash<QString, QString> kShown = {{"control", "ctrl"}, {"super", "win"}};

}  // namespace

UiShortcutKeyQWidget::UiShortcutKeyQWidget(BaseSignal* signal, QWidget* parent)
    : QWidget(parent), signal(signal) {
    setupUi(this);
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

void UiShortcutKeyQWidget::load() {
    const QString path = user_data_path();
    config = read_user_data(path);
    if (!config) return;
    const std::pair<QString, QPushButton*> buttons[] = {
        {"open_setting", pb_open_setting},
        {"show_data", pb_show_data},
        {"red_green_switch", pb_red_green_switch},
        {"boss_key", pb_boss_key},
    };
    QStringList keys;
    for (const auto& entry : buttons) keys << entry.first;
    complete_keys(path, *config, "shortcut_key", keys);
    // A missing key or section leaves the form's text, the default
    // combination of that action.
    for (const auto& [key, button] : buttons) {
        if (const auto value = config->value("shortcut_key", key)) {
            button->setText(shortcut_key_show(*value));
        }
    }
}
