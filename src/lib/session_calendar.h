#pragma once
// When the Chinese exchanges trade: stock and futures sessions, night
// sessions by product, closures and the years they are known for. Times are
// instants (seconds since the Unix epoch, UTC); the sessions are China time
// (UTC+8) whatever the machine's zone.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace session {

enum class Market { stocks, futures };

// Where a market's day stands, in rising order of activity: a closed day, a
// trading day outside its sessions, the lunch break between the morning and
// the afternoon sessions, and a session (or a short pause inside the
// morning) under way.
enum class Phase { holiday, closed, lunch, open };

using Seconds = std::int64_t;

class Calendar {
public:
    // With the built-in years' closures.
    Calendar();

    // A later year's closed workdays, "YYYY-MM-DD" separated by commas, as
    // the user data file holds them. A malformed list, a date of another
    // year or a built-in year is refused whole: false, with why in *error.
    bool add_year(int year, const std::string& dates, std::string* error);
    // False for a year with neither built-in nor added closures: it is
    // taken as weekdays only.
    bool knows_year(int year) const;

    // Whether `code` trades at `at`. Stocks share their hours; a futures
    // code is known by its leading letters, in any letter case.
    bool trades(Market market, const std::string& code, Seconds at) const;
    // The first session start, or end, after `at`; none within 60 days
    // gives nullopt.
    std::optional<Seconds> next_open(Market market, const std::string& code, Seconds at) const;
    std::optional<Seconds> next_close(Market market, const std::string& code, Seconds at) const;
    Phase phase(Market market, const std::string& code, Seconds at) const;

    // The China year of an instant.
    static int year_of(Seconds at);

private:
    bool trading_day(std::int64_t day) const;
    bool has_night(std::int64_t day) const;
    // The start (or, with `by_close`, the end) of the first session whose
    // start (end) is after `at`.
    std::optional<Seconds> first_after(Market market, const std::string& code, Seconds at,
                                       bool by_close) const;

    std::set<std::int64_t> closed_;  // days since the epoch, China dates
    std::set<int> known_years_;
    std::set<int> built_in_years_;
};

}  // namespace session
