#pragma once
// Stock quotes from the Snowball (Xueqiu) batch-quote JSON API, which wants
// the xq_a_token cookie that its web site hands out.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "quotes/event_loop_get.h"
#include "quotes/quote.h"
#include "lib/http.h"

class Snowball {
public:
    // web_base: the site that hands out the token (also origin and referer);
    // api_base: the batch-quote API. Both without a trailing "/".
    Snowball(std::string web_base, std::string api_base);

    // codes: codes in the service's spelling (SH600519, 00700, HKHSI, AAPL,
    // .DJI) joined by ","; timestamp: ms since 1970. Each entry is keyed by
    // its item's symbol in lower case, the symbol sent.
    // Fetches a token first when none is held, and makes one retry with a
    // fresh token. `done` runs later from the event loop, unless the client
    // is destroyed first; its error text never holds the token. A code the
    // answer leaves out is one the service does not know: it is listed in
    // `unknown`, in lower case.
    void quote(const std::string& codes, long long timestamp, QuoteCallback done);

    // A batch-quote answer as the list it carries. Throws std::runtime_error
    // with the error text: the body for a status other than 200, the
    // service's error_description, or what is wrong with the JSON.
    static QuoteList parse_answer(long status, std::string_view body);
    // The list of a parsed answer; throws std::runtime_error for a missing
    // key or a value of the wrong kind.
    static QuoteList format_quote(const nlohmann::json& response);

private:
    struct Call;

    // One attempt: the quote request with the stored token, after fetching
    // one when none is stored.
    void fetch(const std::shared_ptr<Call>& call);
    void get_token(const std::shared_ptr<Call>& call);
    void fetch_with_token(const std::shared_ptr<Call>& call);
    // Clears the token, then tries once more or reports the failure.
    void attempt_failed(const std::shared_ptr<Call>& call, const std::string& error);
    // The set every request sends; quote requests add Host and Cookie.
    http::Headers headers() const;

    std::string web_base_;
    std::string api_base_;
    std::optional<std::string> token_;
    EventLoopSession session_;
};
