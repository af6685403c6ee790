#include "core/tw_setting/other/other.h"

#include <utility>

#include "core/constants.h"
#include "core/tw_setting/missing_keys.h"
#include "lib/auto_run.h"
#include "lib/config.h"

UiOtherQWidget::UiOtherQWidget(BaseSignal* base_signal, QWidget* parent)
    : QWidget(parent), base_signal(base_signal), user_data_path(::user_data_path()) {
    setupUi(this);
    load();
}

void UiOtherQWidget::load() {
    // What the system acts on; [setting] system is only a record of it.
    checkBox_sys->setChecked(is_auto_start_enabled(APP_NAME));

    if (const auto ini = read_user_data(user_data_path)) {
        const std::pair<QString, QCheckBox*> boxes[] = {
            {"polling", checkBox_polling},
            {"futures", checkBox_futures},
            {"monitor", checkBox_monitor},
        };
        QStringList keys;
        for (const auto& entry : boxes) keys << entry.first;
        complete_keys(user_data_path, *ini, "setting", keys);
        for (const auto& [key, box] : boxes) {
            if (const auto value = ini->value("setting", key)) box->setChecked(is_true(*value));
        }
    }
    // The monitor is restored only together with the stock display.
    checkBox_monitor->setEnabled(checkBox_polling->isChecked());
}
