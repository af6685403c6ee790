#pragma once
// When the exchanges trade: the Chinese stock and futures sessions (night
// sessions by product), the Hong Kong and US stock sessions, each
// exchange's closures and the years they are known for. Times are instants
// (seconds since the Unix epoch, UTC); each exchange keeps its own clock
// whatever the machine's zone: China and Hong Kong UTC+8 all year, New York
// UTC-5, or UTC-4 from 02:00 on the second Sunday of March to 02:00 on the
// first Sunday of November (computed, no time zone database).
//
// Closures: the 2026 lists of the exchanges are built in; later years come
// from the user data file's [holidays] section, one key per market and
// year, each a list of the exchange's own dates separated by commas:
//
//   [holidays]
//   2027 = 2027-01-01, 2027-02-05           China, stocks and futures
//   hk_2027 = 2027-01-01, 2027-12-24 12:00  Hong Kong
//   us_2027 = 2027-01-01, 2027-11-26 13:00  United States
//
// A date closes the exchange that day; a date with a time closes it early,
// at that time of its own clock (a half day).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace session {

// China's stocks and futures, Hong Kong's and the US stocks.
enum class Market { stocks, futures, hk_stocks, us_stocks };

// Where a market's day stands, in rising order of activity: a closed day, a
// trading day outside its sessions, the lunch break between the morning and
// the afternoon sessions, and a session (or a short pause inside the
// morning) under way.
enum class Phase { holiday, closed, lunch, open };

using Seconds = std::int64_t;

// A civil date and time on `market`'s clock (seconds into the day) as an
// instant, and an instant as that clock reads it: seconds since 1970-01-01
// 00:00 of that clock.
Seconds instant_of(Market market, int year, int month, int day, int seconds);
Seconds clock_of(Market market, Seconds at);

class Calendar {
public:
    // With the built-in years' closures.
    Calendar();

    // A later year's closures of China's exchanges, or of `market`'s, as the
    // list above. A malformed list, a date of another year or a built-in
    // year is refused whole: false, with why in *error.
    bool add_year(int year, const std::string& dates, std::string* error);
    bool add_year(Market market, int year, const std::string& dates, std::string* error);
    // One key of the [holidays] section and its list: "2027", "hk_2027" or
    // "us_2027". Any other key is refused, with why in *error.
    bool add_holidays(const std::string& key, const std::string& dates, std::string* error);
    // False for a year with neither built-in nor added closures: it is
    // taken as weekdays only. Without a market: China's.
    bool knows_year(int year) const;
    bool knows_year(Market market, int year) const;

    // Whether `code` trades at `at`. Stocks of one exchange share their
    // hours; a futures code is known by its leading letters, in any letter
    // case.
    bool trades(Market market, const std::string& code, Seconds at) const;
    // The first session start, or end, after `at`; none within 60 days
    // gives nullopt.
    std::optional<Seconds> next_open(Market market, const std::string& code, Seconds at) const;
    std::optional<Seconds> next_close(Market market, const std::string& code, Seconds at) const;
    Phase phase(Market market, const std::string& code, Seconds at) const;

    // The year of an instant on China's clock, or on `market`'s.
    static int year_of(Seconds at);
    static int year_of(Market market, Seconds at);

private:
    struct Closures {
        // Days since the epoch on the exchange's clock, each with the minute
        // the exchange closes that day: 0 for all day.
        std::map<std::int64_t, int> days;
        std::set<int> known_years;
        std::set<int> built_in_years;
    };

    const Closures& closures_of(Market market) const;
    // The minute `market` closes on `day`, when it closes early (0: all day).
    std::optional<int> closure(Market market, std::int64_t day) const;
    bool trading_day(Market market, std::int64_t day) const;
    bool has_night(std::int64_t day) const;
    // The start (or, with `by_close`, the end) of the first session whose
    // start (end) is after `at`.
    std::optional<Seconds> first_after(Market market, const std::string& code, Seconds at,
                                       bool by_close) const;

    // China's, Hong Kong's and New York's.
    std::array<Closures, 3> exchanges_;
};

}  // namespace session
