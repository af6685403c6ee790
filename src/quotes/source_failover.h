#pragma once
// Which stock quote source serves while the one the user chose keeps
// failing: after three failed ticks in a row the next healthy source takes
// over for ten minutes, then the chosen one is tried again. The user's
// choice itself never changes. Times are seconds of a clock that only goes
// forward (the ticker's steady clock), so a system clock set back does not
// stretch a pause; tests drive it on a clock of their own.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class QuoteSource { snowball, sina, tencent };

// The source a data-source identifier of the user data file names: any
// text other than "SNOWBALL" and "TENCENT" is a Sina line.
QuoteSource source_of(std::string_view identifier);
// The identifier that names a source: Sina by its first line.
std::string_view identifier_of(QuoteSource source);

class SourceFailover {
public:
    static constexpr int kFailuresToLeave = 3;
    static constexpr std::int64_t kPauseSeconds = 600;

    // Where stock quotes come from at `now` when the user chose `chosen`:
    // the chosen source unless it is paused, else the next one in the order
    // Snowball, Sina, Tencent that is not paused; the chosen one when all are.
    QuoteSource in_use(QuoteSource chosen, std::int64_t now) const;
    // The outcome of one tick's fetch from `source`.
    void record(QuoteSource source, bool ok, std::int64_t now);
    // Since when `source` has been failing without a good answer in between,
    // while it is paused at `now`.
    std::optional<std::int64_t> paused_since(QuoteSource source, std::int64_t now) const;

private:
    struct Health {
        int failures = 0;           // in a row
        std::int64_t paused_at = 0;  // the last failure that paused it
        std::int64_t first_paused_at = 0;
    };
    bool paused(QuoteSource source, std::int64_t now) const;

    std::array<Health, 3> health_{};
};
