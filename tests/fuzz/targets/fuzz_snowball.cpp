// Snowball's batch-quote answers. The input is the HTTP status in decimal up
// to the first line feed, then the answer body. Every entry's symbol is in
// lower case and its numbers are finite.

#include <charconv>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "quotes/snowball.h"
#include "quote_target.h"

namespace {

constexpr char kTarget[] = "fuzz_snowball";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view status_text;
    std::string_view body;
    std::tie(status_text, body) = first_line_and_rest(input);
    long status = 0;
    std::from_chars(status_text.data(), status_text.data() + status_text.size(), status);

    const auto list = run_parser(kTarget, [&] { return Snowball::parse_answer(status, body); });
    if (!list) return 0;
    for (const QuoteEntry& entry : list->data) {
        for (const char c : entry.symbol) {
            if (c >= 'A' && c <= 'Z')
                quote_fault(kTarget, "symbol " + entry.symbol + " has capitals");
        }
        require_finite(kTarget, entry);
    }
    return 0;
}
