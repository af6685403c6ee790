// Which quote source each market's fetches go to, and why.

#include "core/tw.h"

namespace {

QString name_of(QuoteSource source) {
    static const QString names[] = {"雪球", "新浪", "腾讯"};
    return names[static_cast<int>(source)];
}

}  // namespace

QuoteSource TidewickApp::stock_source() const {
    return stock_sources.in_use(source_of(data_source.toStdString()),
                                clock.now().toSecsSinceEpoch());
}

QString TidewickApp::failover_reason() const {
    const QDateTime now = clock.now();
    const QuoteSource chosen = source_of(data_source.toStdString());
    const auto since = stock_sources.paused_since(chosen, now.toSecsSinceEpoch());
    if (!since || stock_sources.in_use(chosen, now.toSecsSinceEpoch()) == chosen) return {};
    // In the clock's own zone, as the user reads the time.
    const QString from = now.addSecs(*since - now.toSecsSinceEpoch()).toString("HH:mm");
    return QString("%1连续失败，%2 起").arg(name_of(chosen), from);
}

QString TidewickApp::source_in_use(session::Market market) const {
    // Futures always come from Sina, whichever line the choice names.
    if (market == session::Market::futures) return name_of(QuoteSource::sina);
    const QString reason = failover_reason();
    const QString name = name_of(stock_source());
    return reason.isEmpty() ? name : name + "（" + reason + "）";
}
