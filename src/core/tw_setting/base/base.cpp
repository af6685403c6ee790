#include "core/tw_setting/base/base.h"

UiBaseQWidget::UiBaseQWidget(BaseSignal* base_signal, QWidget* parent, bool msg_status)
    : SymbolPage({"base", &BaseSignal::signal_symbol, &BaseSignal::signal_msg_status, nullptr},
                 base_signal, parent, msg_status) {
    setupUi(this);
    bind_form({{lineEdit, lineEdit_2, lineEdit_3, lineEdit_4},
               {radioButton, radioButton_2, radioButton_3},
               comboBox});
}

void UiBaseQWidget::setting_base() {
    apply();
}
