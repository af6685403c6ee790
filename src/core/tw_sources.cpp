// Which quote source each market's fetches go to.

#include "core/tw.h"

QString TidewickApp::source_in_use(session::Market market) const {
    // Futures always come from Sina, whichever line the choice names.
    if (market == session::Market::futures) return "新浪";
    return data_source == "SNOWBALL" ? "雪球" : "新浪";
}
