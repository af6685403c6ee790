// Sina's answer lines. The input is a kind byte ('s' and other odd bytes:
// stock, 'f' and other even ones: futures), the requested codes up to the
// first line feed, then the answer body. Every entry is the requested code
// at its position (an empty quote has none: its code is listed as unknown),
// with a price that is finite and not 0 and a finite change in whole
// hundredths, or with neither; its details are finite.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "quotes/sina_js.h"
#include "quote_target.h"

namespace {

constexpr char kTarget[] = "fuzz_sina";

void require(bool ok, const char* what) {
    if (!ok) quote_fault(kTarget, what);
}

// A change rounded to two decimals is a whole number of hundredths, within
// a double's error, as far as a double still tells.
bool whole_hundredths(double percent) {
    const double hundredths = percent * 100;
    return std::fabs(hundredths) > 1e9 || std::fabs(hundredths - std::round(hundredths)) < 1e-4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto kind = data[0] % 2 ? SinaJs::Kind::stock : SinaJs::Kind::futures;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string_view codes;
    std::string_view body;
    std::tie(codes, body) = first_line_and_rest(rest);

    const auto list = run_parser(kTarget, [&] { return SinaJs::parse_lines(body, codes, kind); });
    if (!list) return 0;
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
            require(unknown_at < list->unknown.size() && list->unknown[unknown_at++] == code,
                    "an empty quote not listed as unknown");
            continue;
        }
        require(entry_at < list->data.size(), "a line without an entry");
        const QuoteEntry& entry = list->data[entry_at++];
        if (entry.symbol != code) {
            quote_fault(kTarget,
                        "entry " + entry.symbol + " where " + std::string(code) + " was requested");
        }
        require_finite(kTarget, entry);
        for (const auto& detail : {entry.change, entry.open, entry.high, entry.low}) {
            require(!detail || std::isfinite(*detail), "a detail that is not finite");
        }
        require(entry.current.has_value() == entry.percent.has_value(),
                "a price without a change, or a change without a price");
        if (!entry.current) continue;
        require(entry.current->value != 0, "a price of 0");
        require(whole_hundredths(entry.percent->value), "a change not in whole hundredths");
    }
    require(entry_at == list->data.size() && unknown_at == list->unknown.size(),
            "more entries than answer lines");
    return 0;
}
