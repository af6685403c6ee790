#pragma once
// What every quote client returns.

#include <optional>
#include <string>
#include <vector>

// A number as the service sent it: JSON integers are shown without a
// decimal point, floats always with one.
struct QuoteNumber {
    double value = 0;
    bool is_integer = false;
};

struct QuoteEntry {
    std::string symbol;
    std::optional<QuoteNumber> current;  // absent when the service sent none
    std::optional<QuoteNumber> percent;
};

struct QuoteList {
    std::vector<QuoteEntry> data;
};

// Shortest text that reads back to the same value, no thousands separators:
// 12 for a JSON integer, 12.0 for a whole float, 3.12 for 3.12.
std::string format_number(const QuoteNumber& number);

// Codes joined by "," as they go into a URL: each code percent-encoded, the
// commas kept, so a code cannot add query parameters.
std::string encode_codes(const std::string& codes);
