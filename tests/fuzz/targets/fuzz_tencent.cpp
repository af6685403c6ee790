// Tencent's answer lines. The input is the requested codes up to the first
// line feed, then the answer body. Every entry has a price that is finite
// and not 0 with a finite change, or neither; its details are finite; a
// code listed as unknown is one that was requested and no line names.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "quotes/tencent.h"
#include "quote_target.h"

namespace {

constexpr char kTarget[] = "fuzz_tencent";

void require(bool ok, const char* what) {
    if (!ok) quote_fault(kTarget, what);
}

bool requested(std::string_view codes, const std::string& code) {
    for (std::size_t start = 0;;) {
        const auto end = codes.find(',', start);
        if (codes.substr(start, end - start) == code) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view codes;
    std::string_view body;
    std::tie(codes, body) = first_line_and_rest(input);

    const auto list = run_parser(kTarget, [&] { return Tencent::parse_lines(body, codes); });
    if (!list) return 0;
    for (const QuoteEntry& entry : list->data) {
        require_finite(kTarget, entry);
        require(entry.current.has_value() == entry.percent.has_value(),
                "a price without its change, or a change without a price");
        require(!entry.current || entry.current->value != 0, "a price of 0 kept as a price");
        for (const auto& detail : {entry.change, entry.open, entry.high, entry.low}) {
            require(!detail || std::isfinite(*detail), "a detail that is not finite");
        }
    }
    for (const std::string& code : list->unknown) {
        require(requested(codes, code), "an unknown code that was not requested");
        require(std::none_of(list->data.begin(), list->data.end(),
                             [&](const QuoteEntry& entry) { return entry.symbol == code; }),
                "a code both answered and unknown");
    }
    return 0;
}
