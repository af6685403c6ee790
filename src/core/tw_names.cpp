// What the ticker calls each code, and the display settings read anew.

#include "core/tw.h"
#include "lib/config.h"

namespace {

// The name a service gave `code`, in either market's last answer; futures
// are asked for with "nf_" before the code, stocks in lower case.
QString service_name(const MarketState& state, const QString& code) {
    for (const QuoteEntry& entry : state.entries) {
        const QString symbol = QString::fromStdString(entry.symbol);
        const bool same = symbol.compare(code, Qt::CaseInsensitive) == 0 ||
                          symbol.compare("nf_" + code, Qt::CaseInsensitive) == 0;
        if (same && !entry.name.empty()) return QString::fromStdString(entry.name);
    }
    return QString();
}

}  // namespace

QString TidewickApp::alias_of(const QString& code) const {
    const QString alias = config.value_or("alias", code.toUpper(), "").trimmed();
    if (!alias.isEmpty()) return alias;
    for (const MarketState* state : {&stock_state, &futures_state}) {
        const QString name = service_name(*state, code);
        if (!name.isEmpty()) return name;
    }
    return code;
}

void TidewickApp::apply_display() {
    config = read_user_data(user_data_path).value_or(Ini());
    details_shown.clear();  // an alias may have changed
    follow_width();
    refresh_details();
}
