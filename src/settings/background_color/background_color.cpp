#include "settings/background_color/background_color.h"

#include <QColorDialog>

#include "dialogs/message_box.h"
#include "app/signals.h"
#include "settings/missing_keys.h"
#include "lib/config.h"
#include "lib/stdout_log.h"

UiBackgroundColorQWidget::UiBackgroundColorQWidget(BaseSignal* base_signal, QWidget* parent)
    : QWidget(parent), base_signal(base_signal) {
    setupUi(this);
    load();
}

void UiBackgroundColorQWidget::load() {
    const QString path = user_data_path();
    const auto ini = read_user_data(path);
    if (!ini) return;
    auto color = ini->value("background_color", "color");
    // A completed key holds the default colour, which the page then shows.
    if (complete_keys(path, *ini, "background_color", {"color"})) {
        if (const auto completed = read_user_data(path)) {
            color = completed->value("background_color", "color");
        }
    }
    if (!color) return;

    const struct {
        const QColor& preset;
        QRadioButton* mode;
        bool transparent;
    } presets[] = {
        {light, radioButton, false},
        {dark, radioButton_2, false},
        {light_transparent, radioButton, true},
        {dark_transparent, radioButton_2, true},
    };
    // Exact names only: "#EEEEEE" is a custom colour that happens to look
    // like a preset.
    for (const auto& p : presets) {
        if (*color == p.preset.name()) {
            p.mode->setChecked(true);
            checkBox->setChecked(p.transparent);
            return;
        }
    }
    // The text goes into a style sheet, so only a colour may.
    if (!QColor::isValidColor(*color)) {
        print_line("Background Color: not a colour: " + *color);
        return;
    }
    pushButton_palette->setStyleSheet("background-color:" + *color);
}

void UiBackgroundColorQWidget::background_color() {
    const bool transparent = checkBox->isChecked();
    QColor color = dark;  // also when no mode is chosen
    if (radioButton->isChecked()) color = transparent ? light_transparent : light;
    if (radioButton_2->isChecked()) color = transparent ? dark_transparent : dark;
    apply(color);
}

void UiBackgroundColorQWidget::get_palette() {
    const QColor color = QColorDialog::getColor();
    if (!color.isValid()) return;  // cancelled
    pushButton_palette->setStyleSheet("background-color:" + color.name());
    apply(color);
}

bool UiBackgroundColorQWidget::user_data_save(const QColor& color) {
    return save_keys(user_data_path(), "background_color", {{"color", color.name()}});
}

void UiBackgroundColorQWidget::apply(const QColor& color) {
    if (!user_data_save(color)) MessageBox::unsaved_message(user_data_path(), this);
    if (base_signal) emit base_signal->signal_background_color(color);
}
