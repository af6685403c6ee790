#include "core/tw_setting/base/base.h"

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

// What the services answer: A shares with their market, Hong Kong shares
// with or without "HK", and US tickers and indexes (".DJI").
bool is_stock_code(const QString& code) {
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern("(SH|SZ|BJ)\\d{6}|(HK)?\\d{5}|\\.?[A-Z]+(\\.[A-Z]+)?"));
    return form.match(code).hasMatch();
}

std::optional<QString> stock_code(const QString& folded) {
    if (is_stock_code(folded)) return folded;
    static const QRegularExpression six_digits(QRegularExpression::anchoredPattern("\\d{6}"));
    if (!six_digits.match(folded).hasMatch()) return std::nullopt;
    for (const auto& [digit, market] : kMarketOfFirstDigit) {
        if (folded[0] == digit) return market + folded;
    }
    return std::nullopt;
}

}  // namespace

UiBaseQWidget::UiBaseQWidget(BaseSignal* base_signal, QWidget* parent, bool msg_status)
    : SymbolPage({"base", &BaseSignal::signal_symbol, &BaseSignal::signal_msg_status, nullptr,
                  &stock_code},
                 base_signal, parent, msg_status) {
    setupUi(this);
    bind_form({{lineEdit, lineEdit_2, lineEdit_3, lineEdit_4},
               {radioButton, radioButton_2, radioButton_3},
               comboBox});
}

void UiBaseQWidget::setting_base() {
    apply();
}
