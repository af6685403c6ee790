// Which quote source each market's fetches go to, and why.

#include "app/tw.h"
#include "lib/switches.h"

namespace {

QString name_of(QuoteSource source) {
    static const QString names[] = {"雪球", "新浪", "腾讯"};
    return names[static_cast<int>(source)];
}

}  // namespace

QuoteSource TidewickApp::stock_source() const {
    const QuoteSource chosen = source_of(data_source.toStdString());
    if (!switched_on(config, Switch::failover)) return chosen;
    return stock_sources.in_use(chosen, clock.steady_secs());
}

QString TidewickApp::failover_reason() const {
    const qint64 steady = clock.steady_secs();
    const QuoteSource chosen = source_of(data_source.toStdString());
    const auto since = stock_sources.paused_since(chosen, steady);
    if (!since || stock_sources.in_use(chosen, steady) == chosen) return {};
    // As the user reads the time: that long before now.
    const QString from = clock.now().addSecs(*since - steady).toString("HH:mm");
    return QString("%1连续失败，%2 起").arg(name_of(chosen), from);
}

QString TidewickApp::source_in_use(session::Market market) const {
    // Futures always come from Sina, whichever line the choice names.
    if (market == session::Market::futures) return name_of(QuoteSource::sina);
    const QString reason = failover_reason();
    const QString name = name_of(stock_source());
    return reason.isEmpty() ? name : name + "（" + reason + "）";
}
