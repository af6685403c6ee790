#include "core/tw_setting/futures/futures.h"

#include "lib/user_data_defaults.h"

UiFuturesQWidget::UiFuturesQWidget(BaseSignal* base_signal, QWidget* parent, bool msg_status)
    : SymbolPage({"futures", &BaseSignal::signal_futures, &BaseSignal::signal_msg_futures_status,
                  &futures_block},
                 base_signal, parent, msg_status) {
    setupUi(this);
    bind_form({{lineEdit, lineEdit_2, lineEdit_3, lineEdit_4},
               {radioButton, radioButton_2, radioButton_3},
               comboBox});
}

void UiFuturesQWidget::setting_futures() {
    apply();
}
