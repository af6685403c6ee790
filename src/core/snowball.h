#pragma once
// Stock quotes from the Snowball (Xueqiu) batch-quote JSON API, which wants
// the xq_a_token cookie that its web site hands out.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/quote.h"
#include "lib/http.h"

class Snowball {
public:
    // web_base: the site that hands out the token (also origin and referer);
    // api_base: the batch-quote API. Both without a trailing "/".
    Snowball(std::string web_base, std::string api_base);

    // codes: upper-case codes joined by ","; timestamp: ms since 1970.
    // One retry with a fresh token. Throws std::runtime_error with the error
    // text, which never holds the token.
    QuoteList quote(const std::string& codes, long long timestamp);

    std::string get_token();
    nlohmann::json fetch(const std::string& url);
    static QuoteList format_quote(const nlohmann::json& response);

private:
    QuoteList attempt(const std::string& url);
    // The set every request sends; quote calls add Host and Cookie.
    http::Headers headers() const;

    std::string web_base_;
    std::string api_base_;
    std::optional<std::string> token_;
    http::Client client_;
};
