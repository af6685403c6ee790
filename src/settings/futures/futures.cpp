#include "settings/futures/futures.h"

#include "lib/user_data_defaults.h"

namespace {

// Full-width characters fail at every source.
std::optional<QString> futures_correction(const QString& code) {
    const QString fixed = SymbolPage::half_width(code);
    if (fixed == code) return std::nullopt;
    return fixed;
}

}  // namespace

UiFuturesQWidget::UiFuturesQWidget(BaseSignal* base_signal, QWidget* parent, bool msg_status)
    : SymbolPage({"futures", &BaseSignal::signal_futures, &BaseSignal::signal_msg_futures_status,
                  &futures_block, "nf_", &futures_correction},
                 base_signal, parent, msg_status) {
    setupUi(this);
    bind_form({{lineEdit, lineEdit_2, lineEdit_3, lineEdit_4},
               {radioButton, radioButton_2, radioButton_3},
               comboBox});
}

void UiFuturesQWidget::setting_futures() {
    apply();
}
