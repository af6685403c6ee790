#include "settings/base/base.h"

#include <QRegularExpression>
#include <array>
#include <utility>

namespace {

// Six digits alone belong to the market of their first digit.
constexpr std::array<std::pair<char, const char*>, 7> kMarketOfFirstDigit = {{
    {'6', "SH"},
    {'9', "SH"},
    {'0', "SZ"},
    {'2', "SZ"},
    {'3', "SZ"},
    {'4', "BJ"},
    {'8', "BJ"},
}};

// Full-width characters fail at every source, and so do six digits without
// their market.
std::optional<QString> stock_correction(const QString& code) {
    QString fixed = SymbolPage::half_width(code);
    static const QRegularExpression six_digits(QRegularExpression::anchoredPattern("[0-9]{6}"));
    if (six_digits.match(fixed).hasMatch()) {
        for (const auto& [digit, market] : kMarketOfFirstDigit) {
            if (fixed[0] == digit) {
                fixed.prepend(market);
                break;
            }
        }
    }
    if (fixed == code) return std::nullopt;
    return fixed;
}

}  // namespace

UiBaseQWidget::UiBaseQWidget(BaseSignal* base_signal, QWidget* parent, bool msg_status)
    : SymbolPage({"base", &BaseSignal::signal_symbol, &BaseSignal::signal_msg_status, nullptr, "",
                  &stock_correction, true},
                 base_signal, parent, msg_status) {
    setupUi(this);
    bind_form({{lineEdit, lineEdit_2, lineEdit_3, lineEdit_4},
               {radioButton, radioButton_2, radioButton_3},
               comboBox});
}

void UiBaseQWidget::setting_base() {
    apply();
}
