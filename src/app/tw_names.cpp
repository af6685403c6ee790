// What the ticker calls each code, and the display settings read anew.

#include "app/tw.h"
#include "lib/config.h"

const QuoteEntry* MarketState::entry_of(const QString& code) const {
    for (const QuoteEntry& entry : entries) {
        const QString symbol = QString::fromStdString(entry.symbol);
        if (symbol.compare(code, Qt::CaseInsensitive) == 0 ||
            symbol.compare("nf_" + code, Qt::CaseInsensitive) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

QString TidewickApp::alias_of(const QString& code) const {
    const QString alias = config.value_or("alias", code.toUpper(), "").trimmed();
    if (!alias.isEmpty()) return alias;
    for (const MarketState* state : {&stock_state, &futures_state}) {
        const QuoteEntry* entry = state->entry_of(code);
        if (entry && !entry->name.empty()) return QString::fromStdString(entry->name);
    }
    return code;
}

void TidewickApp::apply_display() {
    config = read_user_data(user_data_path).value_or(Ini());
    details_shown.clear();  // an alias may have changed
    follow_width();
    follow_taskbars();  // the taskbar to show on may have changed
    refresh_details();
}
