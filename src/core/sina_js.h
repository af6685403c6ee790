#pragma once
// Stock and futures quotes from Sina's plain-text service, on two lines
// (hosts): the hq line and the w line.

#include <string>

#include "core/quote.h"
#include "lib/http.h"

class SinaJs {
public:
    // Base URLs of the two lines, without a trailing "/".
    SinaJs(std::string hq_base, std::string w_base);

    // codes joined by ","; timestamp only makes the URL unique. Entries take
    // the requested codes by position; percent is rounded to two decimals.
    // Each throws std::runtime_error with the error text.
    QuoteList gu_quote_hq(const std::string& codes, long long timestamp);
    QuoteList gu_quote_w(const std::string& codes, long long timestamp);
    QuoteList qh_quote_hq(const std::string& codes, long long timestamp);
    QuoteList qh_quote_w(const std::string& codes, long long timestamp);

    // A random request number between 2 and 11111111100.
    static long long rn();

    std::string fetch(const std::string& url, const http::Headers& headers);

private:
    struct Line {
        std::string base;
        std::string referer;
    };
    // Where the previous and the current price sit in an answer line.
    struct Fields {
        std::size_t previous;
        std::size_t current;
    };
    static const Fields stock_fields;
    static const Fields futures_fields;

    QuoteList quote(const Line& line, Fields fields, const std::string& codes, long long timestamp);

    Line hq_;
    Line w_;
    http::Client client_;
};
