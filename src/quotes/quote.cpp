#include "quotes/quote.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "lib/http.h"

namespace {

// Shortest round-trip digits of a float, laid out as Python's repr does:
// positional for decimal exponents -4 to 15, otherwise d.ddde+XX.
std::string float_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    std::array<char, 64> buf{};
    const auto end =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific)
            .ptr;
    const std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const auto e_pos = text.find('e');
    std::string_view mantissa = text.substr(0, e_pos);
    const int exponent = std::atoi(std::string(text.substr(e_pos + 1)).c_str());

    std::string sign;
    if (mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') digits += c;
    }

    if (exponent < -4 || exponent > 15) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) out += '0';
        return out + std::to_string(magnitude);
    }
    if (exponent < 0) {
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        return sign + digits + std::string(whole - digits.size(), '0') + ".0";
    }
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace

std::string format_number(const QuoteNumber& number) {
    if (number.is_integer && std::isfinite(number.value)) {
        std::array<char, 512> buf{};
        const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), number.value,
                                       std::chars_format::fixed)
                             .ptr;
        return std::string(buf.data(), end);
    }
    return float_text(number.value);
}

std::string encode_codes(const std::string& codes) {
    std::string out;
    for (std::size_t start = 0;;) {
        const auto comma = codes.find(',', start);
        out += http::percent_encode(std::string_view(codes).substr(start, comma - start));
        if (comma == std::string::npos) return out;
        out += ',';
        start = comma + 1;
    }
}

std::string error_text(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

std::string status_error(long status, std::string_view body) {
    const std::string text = error_text(body);
    return text.empty() ? "HTTP status " + std::to_string(status) : text;
}
