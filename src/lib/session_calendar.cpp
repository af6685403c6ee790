#include "lib/session_calendar.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>
#include <vector>

namespace session {
namespace {

constexpr Seconds kHour = 3600;
constexpr Seconds kChinaOffset = 8 * kHour;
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
const Spans kHongKongDay = {{9 * 60 + 30, 12 * 60}, {13 * 60, 16 * 60}};
const Spans kNewYorkDay = {{9 * 60 + 30, 16 * 60}};

// The exchanges' clocks, and where their closures are kept.
enum Exchange : std::size_t { kChina, kHongKong, kNewYork };

Exchange exchange_of(Market market) {
    constexpr Exchange exchanges[] = {kChina, kChina, kHongKong, kNewYork};
    return exchanges[static_cast<std::size_t>(market)];
}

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

// Closed workdays of the built-in years, in the user data file's form;
// make-up weekend workdays are weekends to the exchanges and need no entry.
const struct {
    Market market;
    int year;
    const char* dates;
} kBuiltInClosures[] = {
    {Market::stocks, 2026,
     "2026-01-01,2026-01-02,2026-02-16,2026-02-17,2026-02-18,2026-02-19,2026-02-20,"
     "2026-02-23,2026-04-06,2026-05-01,2026-05-04,2026-05-05,2026-06-19,2026-09-25,"
     "2026-10-01,2026-10-02,2026-10-05,2026-10-06,2026-10-07"},
    // HKEX's 2026 holiday list (the Hong Kong general holidays that fall on
    // a weekday), and its half days: the eves of Lunar New Year, Christmas
    // and New Year trade the morning session only.
    {Market::hk_stocks, 2026,
     "2026-01-01,2026-02-17,2026-02-18,2026-02-19,2026-04-03,2026-04-06,2026-04-07,"
     "2026-05-01,2026-05-25,2026-06-19,2026-07-01,2026-10-01,2026-10-19,2026-12-25,"
     "2026-02-16 12:00,2026-12-24 12:00,2026-12-31 12:00"},
    // NYSE's 2026 holidays, and its early closes at 13:00 after Thanksgiving
    // and on Christmas Eve.
    {Market::us_stocks, 2026,
     "2026-01-01,2026-01-19,2026-02-16,2026-04-03,2026-05-25,2026-06-19,2026-07-03,"
     "2026-09-07,2026-11-26,2026-12-25,2026-11-27 13:00,2026-12-24 13:00"},
};

Hours hours_of(Market market, const std::string& code) {
    if (market == Market::stocks) return {&kStockDay, 0};
    if (market == Market::hk_stocks) return {&kHongKongDay, 0};
    if (market == Market::us_stocks) return {&kNewYorkDay, 0};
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

// A day's sessions cut at an early close; none when it closes all day.
Spans cut_at(const Spans& spans, std::optional<int> close) {
    if (!close) return spans;
    Spans cut;
    for (const Span& span : spans) {
        if (span.open < *close) cut.push_back({span.open, std::min(span.close, *close)});
    }
    return cut;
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

// 0 for Sunday to 6 for Saturday; 1970-01-01 was a Thursday.
int day_of_week(std::int64_t day) {
    return static_cast<int>(((day + 4) % 7 + 7) % 7);
}

bool weekday(std::int64_t day) {
    const int dow = day_of_week(day);
    return dow >= 1 && dow <= 5;
}

// New York's summer time: from the second Sunday of March to the first
// Sunday of November, as days since the epoch.
std::pair<std::int64_t, std::int64_t> summer_time(int year) {
    const auto first_sunday = [](std::int64_t day) { return day + (7 - day_of_week(day)) % 7; };
    return {first_sunday(days_from_civil(year, 3, 1)) + 7,
            first_sunday(days_from_civil(year, 11, 1))};
}

// The exchange's offset from UTC at an instant, and during a day's sessions.
Seconds offset_at(Exchange exchange, Seconds at) {
    if (exchange != kNewYork) return kChinaOffset;
    const std::int64_t standard_day = floor_div(at - 5 * kHour, 86400);
    const auto [begins, ends] = summer_time(civil_from_days(standard_day).y);
    // 02:00 standard time becomes 03:00; 02:00 summer time, 01:00 again.
    const Seconds from = begins * 86400 + 7 * kHour;
    const Seconds to = ends * 86400 + 6 * kHour;
    return at >= from && at < to ? -4 * kHour : -5 * kHour;
}

Seconds offset_on(Exchange exchange, std::int64_t day) {
    if (exchange != kNewYork) return kChinaOffset;
    const auto [begins, ends] = summer_time(civil_from_days(day).y);
    return day >= begins && day < ends ? -4 * kHour : -5 * kHour;
}

std::int64_t day_of(Exchange exchange, Seconds at) {
    return floor_div(at + offset_at(exchange, at), 86400);
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A "YYYY-MM-DD" date of `year` as days since the epoch, with the minute
// the exchange closes: 0, or the "HH:MM" that follows the date.
std::optional<std::pair<std::int64_t, int>> parse_closure(const std::string& text, int year) {
    int y = 0;
    int m = 0;
    int d = 0;
    int hour = 0;
    int minute = 0;
    char dash1 = 0;
    char dash2 = 0;
    char colon = 0;
    std::istringstream in(text);
    if ((text.size() != 10 && text.size() != 16) || !(in >> y >> dash1 >> m >> dash2 >> d) ||
        dash1 != '-' || dash2 != '-' || y != year || m < 1 || m > 12 || d < 1 || d > 31) {
        return std::nullopt;
    }
    if (text.size() == 16 &&
        (text[10] != ' ' || !std::isdigit(static_cast<unsigned char>(text[11])) ||
         !(in >> hour >> colon >> minute) || colon != ':' || hour > 23 || minute > 59 ||
         !in.eof())) {
        return std::nullopt;
    }
    const std::int64_t day = days_from_civil(y, m, d);
    const Civil back = civil_from_days(day);  // 2027-02-30 comes back as March
    if (back.m != m || back.d != d) return std::nullopt;
    return std::pair{day, hour * 60 + minute};
}

}  // namespace

Seconds instant_of(Market market, int year, int month, int day, int seconds) {
    const Exchange exchange = exchange_of(market);
    const Seconds wall = days_from_civil(year, month, day) * 86400 + seconds;
    // Read as standard time first: summer time begins and ends on standard
    // time's 02:00 and 01:00.
    const Seconds standard = exchange == kNewYork ? -5 * kHour : kChinaOffset;
    return wall - offset_at(exchange, wall - standard);
}

Seconds clock_of(Market market, Seconds at) {
    return at + offset_at(exchange_of(market), at);
}

Calendar::Calendar() {
    for (const auto& built_in : kBuiltInClosures) {
        std::string error;
        add_year(built_in.market, built_in.year, built_in.dates, &error);
        exchanges_[exchange_of(built_in.market)].built_in_years.insert(built_in.year);
    }
}

bool Calendar::add_year(int year, const std::string& dates, std::string* error) {
    return add_year(Market::stocks, year, dates, error);
}

bool Calendar::add_year(Market market, int year, const std::string& dates, std::string* error) {
    Closures& closures = exchanges_[exchange_of(market)];
    if (closures.built_in_years.count(year) != 0) {
        *error = "the closures of " + std::to_string(year) + " are built in";
        return false;
    }
    std::vector<std::pair<std::int64_t, int>> days;
    std::istringstream list(dates);
    std::string item;
    while (std::getline(list, item, ',')) {
        const std::string date = trimmed(item);
        if (date.empty()) continue;
        const auto day = parse_closure(date, year);
        if (!day) {
            *error = "\"" + date + "\" is not a date of " + std::to_string(year);
            return false;
        }
        days.push_back(*day);
    }
    closures.days.insert(days.begin(), days.end());
    closures.known_years.insert(year);
    return true;
}

bool Calendar::add_holidays(const std::string& key, const std::string& dates, std::string* error) {
    const std::string name = trimmed(key);
    Market market = Market::stocks;
    std::string year = name;
    for (const auto& [prefix, other] :
         {std::pair{"hk_", Market::hk_stocks}, std::pair{"us_", Market::us_stocks}}) {
        if (name.rfind(prefix, 0) == 0) {
            market = other;
            year = name.substr(3);
        }
    }
    if (year.size() != 4 || !std::all_of(year.begin(), year.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        *error = "\"" + name + "\" is not a year, nor hk_ or us_ and a year";
        return false;
    }
    return add_year(market, std::stoi(year), dates, error);
}

bool Calendar::knows_year(int year) const {
    return knows_year(Market::stocks, year);
}

bool Calendar::knows_year(Market market, int year) const {
    return closures_of(market).known_years.count(year) != 0;
}

int Calendar::year_of(Seconds at) {
    return year_of(Market::stocks, at);
}

int Calendar::year_of(Market market, Seconds at) {
    return civil_from_days(day_of(exchange_of(market), at)).y;
}

const Calendar::Closures& Calendar::closures_of(Market market) const {
    return exchanges_[exchange_of(market)];
}

bool Calendar::trading_day(Market market, std::int64_t day) const {
    return weekday(day) && closure(market, day).value_or(kDay) != 0;
}

// The night session of an evening belongs to the next workday: there is
// none before a closure, and Friday's belongs to Monday.
bool Calendar::has_night(std::int64_t day) const {
    std::int64_t next = day + 1;
    while (!weekday(next)) ++next;
    return trading_day(Market::futures, day) && trading_day(Market::futures, next);
}

std::optional<int> Calendar::closure(Market market, std::int64_t day) const {
    const auto& days = closures_of(market).days;
    const auto found = days.find(day);
    if (found == days.end()) return std::nullopt;
    return found->second;
}

bool Calendar::trades(Market market, const std::string& code, Seconds at) const {
    const auto open = next_open(market, code, at);
    const auto close = next_close(market, code, at);
    // Inside a session its end comes before the next start.
    return close && (!open || *close < *open);
}

std::optional<Seconds> Calendar::first_after(Market market, const std::string& code, Seconds at,
                                             bool by_close) const {
    const Exchange exchange = exchange_of(market);
    const Hours hours = hours_of(market, code);
    const std::int64_t today = day_of(exchange, at);
    // Yesterday's night session may still run.
    for (std::int64_t day = today - 1; day <= today + kSearchDays; ++day) {
        Spans spans = trading_day(market, day) ? cut_at(*hours.day, closure(market, day)) : Spans{};
        if (hours.night_close != 0 && has_night(day)) {
            spans.push_back({kNightOpen, hours.night_close});
        }
        for (const Span& span : spans) {
            const int minute = by_close ? span.close : span.open;
            const Seconds edge = (day * kDay + minute) * 60 - offset_on(exchange, day);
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
    const Exchange exchange = exchange_of(market);
    const std::int64_t day = day_of(exchange, at);
    if (!trading_day(market, day)) return Phase::holiday;
    const int minute = static_cast<int>((at + offset_at(exchange, at) - day * 86400) / 60);
    constexpr int kNoon = 12 * 60;
    const Spans spans = cut_at(*hours_of(market, code).day, closure(market, day));
    std::optional<int> morning_close;
    std::optional<int> afternoon_open;
    for (const Span& span : spans) {
        if (span.close <= kNoon) morning_close = std::max(morning_close.value_or(0), span.close);
        if (span.open >= kNoon) afternoon_open = std::min(afternoon_open.value_or(kDay), span.open);
    }
    if (!morning_close) return Phase::closed;
    if (afternoon_open && minute >= *morning_close && minute < *afternoon_open) {
        return Phase::lunch;
    }
    // The pauses after the opening call and in the futures' morning are part
    // of a trading morning, not its close.
    const bool inside_morning = minute >= spans.front().open && minute < *morning_close;
    return inside_morning ? Phase::open : Phase::closed;
}

}  // namespace session
