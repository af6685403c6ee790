#include "quotes/source_failover.h"

namespace {

constexpr std::size_t index_of(QuoteSource source) {
    return static_cast<std::size_t>(source);
}

}  // namespace

QuoteSource source_of(std::string_view identifier) {
    if (identifier == "SNOWBALL") return QuoteSource::snowball;
    if (identifier == "TENCENT") return QuoteSource::tencent;
    return QuoteSource::sina;
}

std::string_view identifier_of(QuoteSource source) {
    static constexpr std::string_view names[] = {"SNOWBALL", "SINA1", "TENCENT"};
    return names[index_of(source)];
}

bool SourceFailover::paused(QuoteSource source, std::int64_t now) const {
    const Health& health = health_[index_of(source)];
    return health.failures >= kFailuresToLeave && now - health.paused_at < kPauseSeconds;
}

QuoteSource SourceFailover::in_use(QuoteSource chosen, std::int64_t now) const {
    for (std::size_t step = 0; step < health_.size(); ++step) {
        const auto source = static_cast<QuoteSource>((index_of(chosen) + step) % health_.size());
        if (!paused(source, now)) return source;
    }
    return chosen;
}

void SourceFailover::record(QuoteSource source, bool ok, std::int64_t now) {
    Health& health = health_[index_of(source)];
    if (ok) {
        health = Health{};
        return;
    }
    // A source tried again after its pause keeps its count: one more
    // failure pauses it again at once.
    if (++health.failures < kFailuresToLeave) return;
    if (health.failures == kFailuresToLeave) health.first_paused_at = now;
    health.paused_at = now;
}

std::optional<std::int64_t> SourceFailover::paused_since(QuoteSource source,
                                                         std::int64_t now) const {
    if (!paused(source, now)) return std::nullopt;
    return health_[index_of(source)].first_paused_at;
}
