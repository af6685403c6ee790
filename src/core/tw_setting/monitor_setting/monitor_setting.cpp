#include "core/tw_setting/monitor_setting/monitor_setting.h"

#include <array>

#include "core/tw_setting/missing_keys.h"
#include "lib/config.h"
#include "lib/user_data_defaults.h"

namespace {

void fill(QWidget* widget, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
        edit->setCursorPosition(0);  // a long text shows its beginning
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setChecked(is_true(text));
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        // Not a whole number: the form's value stays. Out of range: the
        // nearest end of the range.
        bool whole = false;
        const qlonglong value = text.toLongLong(&whole);
        if (whole) {
            spin->setValue(
                static_cast<int>(qBound<qlonglong>(spin->minimum(), value, spin->maximum())));
        }
    }
}

}  // namespace

UiMonitorQWidget::UiMonitorQWidget(BaseSignal* base_signal, QSystemTrayIcon* base_tray,
                                   QWidget* parent)
    : QWidget(parent),
      base_signal(base_signal),
      base_tray(base_tray),
      user_data_path(::user_data_path()) {
    setupUi(this);
    load();
}

QVector<UiMonitorQWidget::Field> UiMonitorQWidget::fields() const {
    QVector<Field> fields = {{"title", lineEdit},
                             {"msg", lineEdit_2},
                             {"timeout", spinBox},
                             {"msg_status", checkBox},
                             {"monitor_status", checkBox_6}};
    const std::array<std::array<QWidget*, 3>, 4> rows = {{
        {lineEdit_3, lineEdit_4, checkBox_2},
        {lineEdit_5, lineEdit_6, checkBox_3},
        {lineEdit_7, lineEdit_8, checkBox_4},
        {lineEdit_9, lineEdit_10, checkBox_5},
    }};
    for (int n = 0; n < 4; ++n) {
        const QString prefix = QString("symbol_%1_").arg(n + 1);
        fields.append({prefix + "up", rows[n][0]});
        fields.append({prefix + "down", rows[n][1]});
        fields.append({prefix + "price", rows[n][2]});
    }
    return fields;
}

void UiMonitorQWidget::load() {
    config = read_user_data(user_data_path);
    if (!config) return;
    if (!config->has_section("monitor")) {
        // Files of older versions: the defaults go into the file, while the
        // page keeps the form's values (both switches off).
        config = complete_section(user_data_path, "monitor", monitor_block());
        return;
    }
    const QVector<Field> all = fields();
    QStringList keys;
    for (const Field& field : all) keys << field.key;
    complete_keys(user_data_path, *config, "monitor", keys);
    for (const Field& field : all) {
        if (const auto text = config->value("monitor", field.key)) fill(field.widget, *text);
    }
}
