#include "core/snowball.h"

#include <stdexcept>
#include <utility>

namespace {

// A browser's header set: the API answers browsers only.
const http::Headers browser_headers = {
    {"Accept", "application/json, text/plain, */*"},
    {"Accept-Language", "zh-CN,zh;q=0.9,en;q=0.8"},
    {"Accept-Encoding", "gzip, deflate, br, zstd"},
    {"Connection", "keep-alive"},
    {"origin", ""},
    {"pragma", "no-cache"},
    {"cache-control", "no-cache"},
    {"priority", "u=1, i"},
    {"referer", ""},
    {"sec-ch-ua", R"("Google Chrome";v="153", "Not_A Brand";v="8", "Chromium";v="153")"},
    {"sec-ch-ua-mobile", "?0"},
    {"sec-ch-ua-platform", R"("Windows")"},
    {"sec-fetch-dest", "empty"},
    {"sec-fetch-mode", "cors"},
    {"sec-fetch-site", "same-site"},
    {"sec-gpc", "1"},
    {"user-agent",
     "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/153.0.0.0 Safari/537.36"},
};

// An empty body would leave the caller with an empty error text.
std::string status_error(const http::Response& response) {
    return response.body.empty() ? "HTTP status " + std::to_string(response.status) : response.body;
}

const nlohmann::json& member(const nlohmann::json& object, const char* key) {
    const auto it = object.is_object() ? object.find(key) : object.end();
    if (it == object.end()) {
        throw std::runtime_error(std::string("batch quote answer lacks \"") + key + "\"");
    }
    return *it;
}

// Keeps a JSON integer apart from a float: the ticker shows 12 and 12.0.
std::optional<QuoteNumber> number(const nlohmann::json& quote, const char* key) {
    const nlohmann::json& value = member(quote, key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_number()) {
        throw std::runtime_error(std::string("batch quote \"") + key + "\" is not a number");
    }
    return QuoteNumber{value.get<double>(), !value.is_number_float()};
}

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string redact(std::string text, const std::string& secret) {
    if (secret.empty()) return text;
    for (auto pos = text.find(secret); pos != std::string::npos; pos = text.find(secret, pos + 3)) {
        text.replace(pos, secret.size(), "***");
    }
    return text;
}

}  // namespace

Snowball::Snowball(std::string web_base, std::string api_base)
    : web_base_(std::move(web_base)), api_base_(std::move(api_base)) {}

http::Headers Snowball::headers() const {
    http::Headers headers = browser_headers;
    const std::string origin = http::origin(web_base_);
    for (http::Header& h : headers) {
        if (h.name == "origin" || h.name == "referer") h.value = origin;
    }
    return headers;
}

std::string Snowball::get_token() {
    const http::Response response = client_.get(web_base_ + "/hq", headers());
    if (response.status != 200) throw std::runtime_error(status_error(response));
    const auto token = response.cookie("xq_a_token");
    if (!token || token->empty()) throw std::runtime_error("获取 token 失败");
    token_ = *token;
    return *token_;
}

nlohmann::json Snowball::fetch(const std::string& url) {
    const std::string token = token_ ? *token_ : get_token();
    http::Headers request = headers();
    request.push_back({"Host", http::authority(api_base_)});
    request.push_back({"Cookie", "xq_a_token=" + token + ";"});
    const http::Response response = client_.get(url, request);
    if (response.status != 200) throw std::runtime_error(status_error(response));

    nlohmann::json answer;
    try {
        answer = nlohmann::json::parse(response.body);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(e.what());
    }
    const auto code = answer.is_object() ? answer.find("error_code") : answer.end();
    if (code != answer.end() && !code->is_null() && *code != 0) {
        const auto description = answer.find("error_description");
        const bool described = description != answer.end() && description->is_string() &&
                               !description->get<std::string>().empty();
        throw std::runtime_error(described ? description->get<std::string>()
                                           : "error_code " + code->dump());
    }
    return answer;
}

QuoteList Snowball::format_quote(const nlohmann::json& response) {
    const nlohmann::json& items = member(member(response, "data"), "items");
    if (!items.is_array()) throw std::runtime_error("batch quote \"items\" is not a list");
    QuoteList list;
    for (const nlohmann::json& item : items) {
        const nlohmann::json& quote = member(item, "quote");
        const nlohmann::json& symbol = member(quote, "symbol");
        if (!symbol.is_string()) throw std::runtime_error("batch quote \"symbol\" is not a text");
        list.data.push_back(
            {lower(symbol.get<std::string>()), number(quote, "current"), number(quote, "percent")});
    }
    return list;
}

QuoteList Snowball::attempt(const std::string& url) {
    return format_quote(fetch(url));
}

QuoteList Snowball::quote(const std::string& codes, long long timestamp) {
    const std::string url = api_base_ + "/v5/stock/batch/quote.json?symbol=" + encode_codes(codes) +
                            "&_=" + std::to_string(timestamp);
    try {
        return attempt(url);
    } catch (const std::exception&) {
        token_.reset();
    }
    try {
        return attempt(url);
    } catch (const std::exception& e) {
        // A service may echo the cookie back in an error page.
        std::string text = token_ ? redact(e.what(), *token_) : e.what();
        token_.reset();
        throw std::runtime_error(text);
    }
}
