#pragma once
// Stock and futures quotes from Sina's plain-text service, on two lines
// (hosts): the hq line and the w line.

#include <string>
#include <string_view>

#include "quotes/event_loop_get.h"
#include "quotes/quote.h"

class SinaJs {
public:
    enum class Kind { stock, futures };

    // Base URLs of the two lines, without a trailing "/".
    SinaJs(std::string hq_base, std::string w_base);

    // codes joined by ","; timestamp only makes the URL unique. `done` runs
    // later from the event loop, unless the client is destroyed first. Any
    // number of calls may be in flight at once.
    void gu_quote_hq(const std::string& codes, long long timestamp, QuoteCallback done);
    void gu_quote_w(const std::string& codes, long long timestamp, QuoteCallback done);
    void qh_quote_hq(const std::string& codes, long long timestamp, QuoteCallback done);
    void qh_quote_w(const std::string& codes, long long timestamp, QuoteCallback done);

    // A random request number between 2 and 11111111100.
    static long long rn();

    // An answer body as the list of the requested `codes` (joined by ","),
    // taken by position; percent is rounded to two decimals. A stock line is
    // read by the layout of the code it answers: rt_hk... Hong Kong's,
    // gb_... the US', any other the A-shares'; a futures line by its first
    // field. Times are China's. A price of 0
    // (no trade yet) gives an entry without numbers, an empty quote (a code
    // the service does not know) no entry but a place in `unknown`. Throws
    // std::runtime_error with the error text.
    static QuoteList parse_lines(std::string_view body, std::string_view codes, Kind kind);

private:
    struct Line {
        std::string base;
        std::string referer;
    };

    void quote(const Line& line, Kind kind, const std::string& codes, long long timestamp,
               QuoteCallback done);

    Line hq_;
    Line w_;
    EventLoopSession session_;
};
