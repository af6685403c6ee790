#include "quotes/code_forms.h"

#include <algorithm>
#include <array>

namespace code_forms {
namespace {

// Hang Seng indices by their name, and the US indices by Snowball's symbol:
// their only spellings that look like a ticker (HKHSI, usDJI) need the list.
constexpr std::array<std::string_view, 3> kHongKongIndices = {"HSI", "HSCEI", "HSTECH"};
constexpr std::array<std::string_view, 4> kUsIndices = {".DJI", ".IXIC", ".INX", ".NDX"};

// How Snowball, Sina and Tencent spell a code of each market: what comes
// before a symbol, before an index's name, and whether it is in lower case.
struct Spelling {
    std::string_view prefix;
    std::string_view index_prefix;
    bool lower;
};
constexpr Spelling kSpellings[3][3] = {
    {{"", "", false}, {"", "", true}, {"", "", true}},                        // cn
    {{"", "HK", false}, {"rt_hk", "rt_hk", false}, {"r_hk", "r_hk", false}},  // hk
    {{"", ".", false}, {"gb_", "gb_$", true}, {"us", "us", false}},           // us
};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool digits(std::string_view text, std::size_t least, std::size_t most) {
    return text.size() >= least && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool letters(std::string_view text, std::size_t least, std::size_t most) {
    return text.size() >= least && text.size() <= most &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// A US ticker: up to five letters, and a share class after a dot (BRK.B).
bool ticker(std::string_view text) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) return letters(text, 1, 5);
    return letters(text.substr(0, dot), 1, 5) && letters(text.substr(dot + 1), 1, 2);
}

// `text` without `prefix`, matched in any letter case.
std::optional<std::string_view> after(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size() || lower(text.substr(0, prefix.size())) != prefix) {
        return std::nullopt;
    }
    return text.substr(prefix.size());
}

std::optional<std::string_view> before(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size() || lower(text.substr(text.size() - suffix.size())) != suffix) {
        return std::nullopt;
    }
    return text.substr(0, text.size() - suffix.size());
}

// Five digits or a Hang Seng index, after one of the Hong Kong prefixes.
std::optional<Code> hong_kong(std::string_view rest, std::size_t least_digits) {
    if (digits(rest, least_digits, 5)) {
        return Code{Market::hk, std::string(5 - rest.size(), '0') + std::string(rest)};
    }
    if (listed(kHongKongIndices, upper(rest))) return Code{Market::hk, upper(rest)};
    return std::nullopt;
}

// Sina's US forms: gb_aapl, gb_brk.b, and an index with "$" for its dot.
std::optional<Code> sina_us(std::string_view rest) {
    if (!rest.empty() && rest.front() == '$' && letters(rest.substr(1), 1, 6)) {
        return Code{Market::us, "." + upper(rest.substr(1))};
    }
    if (listed(kUsIndices, "." + upper(rest))) return Code{Market::us, "." + upper(rest)};
    if (ticker(rest)) return Code{Market::us, upper(rest)};
    return std::nullopt;
}

// Tencent's: usAAPL, usBRK.B, usDJI; the symbol in upper case.
std::optional<Code> tencent_us(std::string_view text) {
    if (text.size() < 3 || text.substr(0, 2) != "us") return std::nullopt;
    const std::string symbol(text.substr(2));
    if (upper(symbol) != symbol) return std::nullopt;
    if (listed(kUsIndices, "." + symbol)) return Code{Market::us, "." + symbol};
    if (symbol.front() == '.' && listed(kUsIndices, symbol)) return Code{Market::us, symbol};
    if (ticker(symbol)) return Code{Market::us, symbol};
    return std::nullopt;
}

}  // namespace

std::optional<Code> parse(std::string_view text) {
    for (std::string_view market : {"sh", "sz", "bj"}) {
        const auto rest = after(text, market);
        if (rest && digits(*rest, 6, 6)) return Code{Market::cn, upper(text)};
    }
    // Sina's and Tencent's real-time prefixes before the plain one.
    for (std::string_view prefix : {"rt_hk", "r_hk", "hk"}) {
        if (const auto rest = after(text, prefix)) {
            if (auto code = hong_kong(*rest, 5)) return code;
        }
    }
    // Snowball's five digits; six would be an A-share without its market.
    if (digits(text, 5, 5)) return Code{Market::hk, std::string(text)};
    if (const auto rest = before(text, ".hk")) {
        if (auto code = hong_kong(*rest, 1)) return code;
    }
    if (const auto rest = after(text, "gb_")) return sina_us(*rest);
    if (auto code = tencent_us(text)) return code;
    if (!text.empty() && text.front() == '.' && letters(text.substr(1), 1, 6)) {
        return Code{Market::us, upper(text)};
    }
    if (const auto rest = before(text, ".us"); rest && ticker(*rest)) {
        return Code{Market::us, upper(*rest)};
    }
    if (ticker(text)) return Code{Market::us, upper(text)};
    return std::nullopt;
}

std::string request_form(const Code& code, QuoteSource source) {
    const auto& spelling =
        kSpellings[static_cast<std::size_t>(code.market)][static_cast<std::size_t>(source)];
    const bool index =
        code.market == Market::hk ? !digits(code.symbol, 5, 5) : code.symbol.front() == '.';
    // A US index goes by its name without Snowball's dot.
    const std::string name =
        code.market == Market::us && index ? code.symbol.substr(1) : code.symbol;
    return std::string(index ? spelling.index_prefix : spelling.prefix) +
           (spelling.lower ? lower(name) : name);
}

std::string request_form(std::string_view typed, QuoteSource source) {
    if (const auto code = parse(typed)) return request_form(*code, source);
    return source == QuoteSource::snowball ? upper(typed) : lower(typed);
}

std::string answer_key(std::string_view typed, QuoteSource source) {
    const std::string form = request_form(typed, source);
    return source == QuoteSource::snowball ? lower(form) : form;
}

Market market_of(std::string_view typed) {
    const auto code = parse(typed);
    return code ? code->market : Market::cn;
}

session::Market calendar_market(Market market) {
    constexpr session::Market markets[] = {session::Market::stocks, session::Market::hk_stocks,
                                           session::Market::us_stocks};
    return markets[static_cast<int>(market)];
}

std::string_view currency(Market market) {
    constexpr std::string_view names[] = {"", "港元", "美元"};
    return names[static_cast<int>(market)];
}

int price_decimals(Market market) {
    constexpr int decimals[] = {3, 3, 2};
    return decimals[static_cast<int>(market)];
}

}  // namespace code_forms
