#pragma once
// What Sina's fuzz targets check of a parsed answer: every entry is the
// requested code at its position (an empty quote has none: its code is
// listed as unknown), with a price that is finite and not 0 and a finite
// change in whole hundredths, or with neither; its details are finite.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "quote_target.h"
#include "quotes/sina_js.h"

// A change rounded to two decimals is a whole number of hundredths, within
// a double's error, as far as a double still tells.
inline bool whole_hundredths(double percent) {
    const double hundredths = percent * 100;
    return std::fabs(hundredths) > 1e9 || std::fabs(hundredths - std::round(hundredths)) < 1e-4;
}

inline void check_sina_answer(const char* target, std::string_view codes, std::string_view body,
                              const QuoteList& list) {
    const auto require = [target](bool ok, const char* what) {
        if (!ok) quote_fault(target, what);
    };
    // Line by line: an empty quote is a code the service does not know,
    // listed as such; any other line is the next entry.
    std::size_t code_start = 0;
    std::size_t entry_at = 0;
    std::size_t unknown_at = 0;
    for (std::size_t line_start = 0, line_end = body.find('\n'); line_end != std::string_view::npos;
         line_start = line_end + 1, line_end = body.find('\n', line_start)) {
        require(code_start <= codes.size(), "more lines than requested codes");
        const std::string_view code =
            codes.substr(code_start, codes.find(',', code_start) - code_start);
        code_start += code.size() + 1;
        const std::string_view line = body.substr(line_start, line_end - line_start);
        const auto quote = line.find('"');
        if (quote != std::string_view::npos && line.substr(quote + 1, 1) == "\"") {
            require(unknown_at < list.unknown.size() && list.unknown[unknown_at++] == code,
                    "an empty quote not listed as unknown");
            continue;
        }
        require(entry_at < list.data.size(), "a line without an entry");
        const QuoteEntry& entry = list.data[entry_at++];
        if (entry.symbol != code) {
            quote_fault(target,
                        "entry " + entry.symbol + " where " + std::string(code) + " was requested");
        }
        require_finite(target, entry);
        for (const auto& detail : {entry.change, entry.open, entry.high, entry.low}) {
            require(!detail || std::isfinite(*detail), "a detail that is not finite");
        }
        require(entry.current.has_value() == entry.percent.has_value(),
                "a price without a change, or a change without a price");
        if (!entry.current) continue;
        require(entry.current->value != 0, "a price of 0");
        require(whole_hundredths(entry.percent->value), "a change not in whole hundredths");
    }
    require(entry_at == list.data.size() && unknown_at == list.unknown.size(),
            "more entries than answer lines");
}

// A target for the stock lines of one market: the input is the codes without
// their `prefix` up to the first line feed, then the answer body.
inline int fuzz_sina_market(const char* target, std::string_view prefix, const uint8_t* data,
                            size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [bare, body] = first_line_and_rest(input);
    std::string codes;
    for (std::size_t start = 0;;) {
        const auto comma = bare.find(',', start);
        codes += std::string(prefix) + std::string(bare.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        codes += ',';
        start = comma + 1;
    }
    const auto list = run_parser(
        target, [&, body = body] { return SinaJs::parse_lines(body, codes, SinaJs::Kind::stock); });
    if (list) check_sina_answer(target, codes, body, *list);
    return 0;
}
