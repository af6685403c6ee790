#include "lib/session_calendar.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace session {
namespace {

constexpr Seconds kChinaOffset = 8 * 3600;
constexpr int kDay = 24 * 60;  // minutes
constexpr int kNightOpen = 21 * 60;
constexpr int kSearchDays = 60;

// Minutes from midnight; a close past midnight counts on from the evening.
struct Span {
    int open;
    int close;
};
using Spans = std::vector<Span>;

const Spans kStockDay = {{9 * 60 + 15, 9 * 60 + 25},  // opening call
                         {9 * 60 + 30, 11 * 60 + 30},
                         {13 * 60, 15 * 60}};  // closing call included
const Spans kFuturesDay = {{9 * 60, 10 * 60 + 15}, {10 * 60 + 30, 11 * 60 + 30},
                           {13 * 60 + 30, 15 * 60}};
const Spans kIndexFuturesDay = {{9 * 60 + 30, 11 * 60 + 30}, {13 * 60, 15 * 60}};
const Spans kTreasuryFuturesDay = {{9 * 60 + 30, 11 * 60 + 30}, {13 * 60, 15 * 60 + 15}};

struct Hours {
    const Spans* day;
    int night_close;  // 0: no night session
};

constexpr int kNight2300 = 23 * 60;
constexpr int kNight0100 = kDay + 60;
constexpr int kNight0230 = kDay + 2 * 60 + 30;

// Futures products by their code letters.
struct Group {
    const char* products;
    Hours hours;
};
const Group kFuturesGroups[] = {
    // SHFE gold, silver; INE crude oil
    {"AU AG SC", {&kFuturesDay, kNight0230}},
    // SHFE base metals, stainless steel, alumina; INE international copper
    {"CU AL ZN PB SN NI SS AO BC", {&kFuturesDay, kNight0100}},
    // SHFE and INE to 23:00, then DCE and CZCE products with a night session
    {"RB HC RU BU FU SP BR NR LU "
     "A B M Y P C CS RR I J JM L V PP EG EB PG BZ "
     "SR CF CY TA MA FG OI RM ZC SA PF PX SH PR",
     {&kFuturesDay, kNight2300}},
    // CFFEX
    {"IF IH IC IM", {&kIndexFuturesDay, 0}},
    {"T TF TS TL", {&kTreasuryFuturesDay, 0}},
    // GFEX; DCE and CZCE products without a night session
    {"SI LC PS BB FB JD LH LG AP CJ PK UR SF SM WH PM RI LR JR RS", {&kFuturesDay, 0}},
};
// A product the table lacks may trade at any hour a product can: it is
// polled rather than left stale.
const Hours kUnknownFutures = {&kFuturesDay, kNight0230};
const Hours kStocks = {&kStockDay, 0};

// Closed workdays of the built-in years; make-up weekend workdays are
// weekends to the exchanges and need no entry.
const struct {
    int year;
    const char* dates;
} kBuiltInClosures[] = {
    {2026,
     "2026-01-01,2026-01-02,2026-02-16,2026-02-17,2026-02-18,2026-02-19,2026-02-20,"
     "2026-02-23,2026-04-06,2026-05-01,2026-05-04,2026-05-05,2026-06-19,2026-09-25,"
     "2026-10-01,2026-10-02,2026-10-05,2026-10-06,2026-10-07"},
};

Hours hours_of(Market market, const std::string& code) {
    if (market == Market::stocks) return kStocks;
    std::string letters;
    for (char c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const Group& group : kFuturesGroups) {
        std::istringstream products(group.products);
        std::string product;
        while (products >> product) {
            if (product == letters) return group.hours;
        }
    }
    return kUnknownFutures;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a civil date, and back (H. Hinnant's algorithms).
std::int64_t days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = floor_div(y, 400);
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int y;
    int m;
    int d;
};

Civil civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floor_div(z, 146097);
    const int doe = static_cast<int>(z - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int m = mp + (mp < 10 ? 3 : -9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, doy - (153 * mp + 2) / 5 + 1};
}

bool weekday(std::int64_t day) {
    const std::int64_t from_thursday = ((day % 7) + 7) % 7;  // 1970-01-01 was a Thursday
    return from_thursday <= 1 || from_thursday >= 4;        // Thu, Fri, Mon, Tue, Wed
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A "YYYY-MM-DD" date of `year` as days since the epoch.
std::optional<std::int64_t> parse_date(const std::string& text, int year) {
    int y = 0;
    int m = 0;
    int d = 0;
    char dash1 = 0;
    char dash2 = 0;
    std::istringstream in(text);
    if (text.size() != 10 || !(in >> y >> dash1 >> m >> dash2 >> d) || dash1 != '-' ||
        dash2 != '-' || y != year || m < 1 || m > 12 || d < 1 || d > 31) {
        return std::nullopt;
    }
    const std::int64_t day = days_from_civil(y, m, d);
    const Civil back = civil_from_days(day);  // 2027-02-30 comes back as March
    if (back.m != m || back.d != d) return std::nullopt;
    return day;
}

}  // namespace

Calendar::Calendar() {
    for (const auto& built_in : kBuiltInClosures) {
        std::string error;
        add_year(built_in.year, built_in.dates, &error);
        built_in_years_.insert(built_in.year);
    }
}

bool Calendar::add_year(int year, const std::string& dates, std::string* error) {
    if (built_in_years_.count(year) != 0) {
        *error = "the closures of " + std::to_string(year) + " are built in";
        return false;
    }
    std::vector<std::int64_t> days;
    std::istringstream list(dates);
    std::string item;
    while (std::getline(list, item, ',')) {
        const std::string date = trimmed(item);
        if (date.empty()) continue;
        const auto day = parse_date(date, year);
        if (!day) {
            *error = "\"" + date + "\" is not a date of " + std::to_string(year);
            return false;
        }
        days.push_back(*day);
    }
    closed_.insert(days.begin(), days.end());
    known_years_.insert(year);
    return true;
}

bool Calendar::knows_year(int year) const {
    return known_years_.count(year) != 0;
}

int Calendar::year_of(Seconds at) {
    return civil_from_days(floor_div(at + kChinaOffset, 86400)).y;
}

bool Calendar::trading_day(std::int64_t day) const {
    return weekday(day) && closed_.count(day) == 0;
}

// The night session of an evening belongs to the next workday: there is
// none before a closure, and Friday's belongs to Monday.
bool Calendar::has_night(std::int64_t day) const {
    std::int64_t next = day + 1;
    while (!weekday(next)) ++next;
    return trading_day(day) && trading_day(next);
}

bool Calendar::trades(Market market, const std::string& code, Seconds at) const {
    const auto open = next_open(market, code, at);
    const auto close = next_close(market, code, at);
    // Inside a session its end comes before the next start.
    return close && (!open || *close < *open);
}

std::optional<Seconds> Calendar::first_after(Market market, const std::string& code, Seconds at,
                                             bool by_close) const {
    const Hours hours = hours_of(market, code);
    const std::int64_t today = floor_div(at + kChinaOffset, 86400);
    const auto instant = [](std::int64_t day, int minute) {
        return (day * kDay + minute) * 60 - kChinaOffset;
    };
    // Yesterday's night session may still run.
    for (std::int64_t day = today - 1; day <= today + kSearchDays; ++day) {
        Spans spans = trading_day(day) ? *hours.day : Spans{};
        if (hours.night_close != 0 && has_night(day)) {
            spans.push_back({kNightOpen, hours.night_close});
        }
        for (const Span& span : spans) {
            const Seconds edge = instant(day, by_close ? span.close : span.open);
            if (edge > at) return edge;
        }
    }
    return std::nullopt;
}

std::optional<Seconds> Calendar::next_open(Market market, const std::string& code,
                                           Seconds at) const {
    return first_after(market, code, at, false);
}

std::optional<Seconds> Calendar::next_close(Market market, const std::string& code,
                                            Seconds at) const {
    return first_after(market, code, at, true);
}

Phase Calendar::phase(Market market, const std::string& code, Seconds at) const {
    // A night session past midnight counts here, on a day that may be closed.
    if (trades(market, code, at)) return Phase::open;
    const std::int64_t day = floor_div(at + kChinaOffset, 86400);
    if (!trading_day(day)) return Phase::holiday;
    const int minute = static_cast<int>((at + kChinaOffset - day * 86400) / 60);
    constexpr int kNoon = 12 * 60;
    const Spans& spans = *hours_of(market, code).day;
    int morning_close = 0;
    int afternoon_open = kDay;
    for (const Span& span : spans) {
        if (span.close <= kNoon) morning_close = std::max(morning_close, span.close);
        if (span.open >= kNoon) afternoon_open = std::min(afternoon_open, span.open);
    }
    if (minute >= morning_close && minute < afternoon_open) return Phase::lunch;
    // The pauses after the opening call and in the futures' morning are part
    // of a trading morning, not its close.
    const bool inside_morning = minute >= spans.front().open && minute < morning_close;
    return inside_morning ? Phase::open : Phase::closed;
}

}  // namespace session
