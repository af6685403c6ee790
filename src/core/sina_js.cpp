#include "core/sina_js.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

double read_number(std::string_view field, std::size_t index, std::string_view code) {
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size() ||
        !std::isfinite(value)) {
        throw std::runtime_error("field " + std::to_string(index) + " of the answer for " +
                                 std::string(code) + " is not a number: \"" +
                                 std::string(field.substr(0, 40)) + "\"");
    }
    return value;
}

// Rounds to two decimals on the exact value of the double, ties away from
// zero: 3.2 -> 3.3 is 3.12499... and gives 3.12, not 3.13.
double round_hundredths(double value) {
    // 1074 fractional digits print any double exactly.
    std::array<char, 1500> buf{};
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::fixed, 1074)
                         .ptr;
    const std::string_view exact(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const auto point = exact.find('.');
    std::string digits =
        std::string(exact.substr(0, point)) + std::string(exact.substr(point + 1, 2));
    if (exact[point + 3] >= '5') {
        auto i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    const std::string text =
        digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
    double rounded = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    // No "-0.0" for a change that rounds to nothing.
    return rounded == 0 ? 0.0 : std::copysign(rounded, value);
}

}  // namespace

const SinaJs::Fields SinaJs::stock_fields{2, 3};     // previous close, price
const SinaJs::Fields SinaJs::futures_fields{10, 8};  // previous settlement, latest

SinaJs::SinaJs(std::string hq_base, std::string w_base)
    : hq_{std::move(hq_base), "https://finance.sina.com.cn/futuremarket/"},
      w_{std::move(w_base), "https://gu.sina.cn/"} {}

QuoteList SinaJs::gu_quote_hq(const std::string& codes, long long timestamp) {
    return quote(hq_, stock_fields, codes, timestamp);
}

QuoteList SinaJs::gu_quote_w(const std::string& codes, long long timestamp) {
    return quote(w_, stock_fields, codes, timestamp);
}

QuoteList SinaJs::qh_quote_hq(const std::string& codes, long long timestamp) {
    return quote(hq_, futures_fields, codes, timestamp);
}

QuoteList SinaJs::qh_quote_w(const std::string& codes, long long timestamp) {
    return quote(w_, futures_fields, codes, timestamp);
}

long long SinaJs::rn() {
    // Whole part of N * r + 1 for a uniform r in [0, 1) is uniform on 1..N;
    // drawn as integers, rounding cannot push a part past N.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<long long> first(1, 1234567890);
    std::uniform_int_distribution<long long> second(1, 9876543210);
    return first(engine) + second(engine);
}

std::string SinaJs::fetch(const std::string& url, const http::Headers& headers) {
    http::Response response = client_.get(url, headers);
    if (response.status != 200) {
        throw std::runtime_error(response.body.empty()
                                     ? "HTTP status " + std::to_string(response.status)
                                     : response.body);
    }
    return std::move(response.body);
}

QuoteList SinaJs::quote(const Line& line, Fields fields, const std::string& codes,
                        long long timestamp) {
    const std::string url =
        line.base + "/rn=" + std::to_string(timestamp) + "/&list=" + encode_codes(codes);
    const http::Headers headers = {
        {"Accept", "*/*"},
        {"host", http::authority(line.base)},
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/135.0.0.0"},
        {"Accept-Language", "zh-CN,zh;q=0.9,en;q=0.8"},
        {"Accept-Encoding", "gzip, deflate, br, zstd"},
        {"Connection", "keep-alive"},
        {"Referer", line.referer},
    };
    const std::string body = fetch(url, headers);

    std::vector<std::string_view> lines = split(body, '\n');
    lines.pop_back();  // whatever follows the last line feed
    const std::vector<std::string_view> requested = split(codes, ',');
    if (lines.size() > requested.size()) {
        throw std::runtime_error("the answer has " + std::to_string(lines.size()) + " lines for " +
                                 std::to_string(requested.size()) + " codes");
    }
    const std::size_t needed = std::max(fields.previous, fields.current) + 1;
    QuoteList list;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view code = requested[i];
        const std::vector<std::string_view> values = split(lines[i], ',');
        if (values.size() < needed) {
            throw std::runtime_error("the answer for " + std::string(code) + " has " +
                                     std::to_string(values.size()) + " fields, " +
                                     std::to_string(needed) + " needed");
        }
        const double previous = read_number(values[fields.previous], fields.previous, code);
        const double current = read_number(values[fields.current], fields.current, code);
        if (previous == 0) {
            throw std::runtime_error("the previous price of " + std::string(code) + " is 0");
        }
        const double percent = (current - previous) / previous * 100;
        if (!std::isfinite(percent)) {
            throw std::runtime_error("the change of " + std::string(code) + " is out of range");
        }
        list.data.push_back({std::string(code), QuoteNumber{current, false},
                             QuoteNumber{round_hundredths(percent), false}});
    }
    return list;
}
