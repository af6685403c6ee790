#include "core/tw_setting/futures/futures.h"

#include <QRegularExpression>

#include "lib/user_data_defaults.h"

namespace {

// The ticker adds Sina's "nf_" itself; a product of the exchanges' one to
// three letters and a month (0 for the main contract).
std::optional<QString> futures_code(const QString& folded) {
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern("(?:NF_)?([A-Z]{1,3}\\d{1,4})"));
    const auto match = form.match(folded);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

}  // namespace

UiFuturesQWidget::UiFuturesQWidget(BaseSignal* base_signal, QWidget* parent, bool msg_status)
    : SymbolPage({"futures", &BaseSignal::signal_futures, &BaseSignal::signal_msg_futures_status,
                  &futures_block, &futures_code},
                 base_signal, parent, msg_status) {
    setupUi(this);
    bind_form({{lineEdit, lineEdit_2, lineEdit_3, lineEdit_4},
               {radioButton, radioButton_2, radioButton_3},
               comboBox});
}

void UiFuturesQWidget::setting_futures() {
    apply();
}
