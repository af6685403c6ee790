// Sina's answer lines. The input is a kind byte ('s' and other odd bytes:
// stock, 'f' and other even ones: futures), the requested codes up to the
// first line feed, then the answer body; the answer is checked as
// sina_target.h says.

#include <cstdint>
#include <string_view>
#include <tuple>

#include "quotes/sina_js.h"
#include "sina_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr char kTarget[] = "fuzz_sina";
    if (size == 0) return 0;
    const auto kind = data[0] % 2 ? SinaJs::Kind::stock : SinaJs::Kind::futures;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string_view codes;
    std::string_view body;
    std::tie(codes, body) = first_line_and_rest(rest);

    const auto list = run_parser(kTarget, [&] { return SinaJs::parse_lines(body, codes, kind); });
    if (list) check_sina_answer(kTarget, codes, body, *list);
    return 0;
}
