#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "lib/http.h"

namespace http {
namespace {

using Clock = std::chrono::steady_clock;

// ASCII only: header names, never locale text.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;  // empty when the URL names none
};

std::string url_part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
    std::string result(text);
    curl_free(text);
    return result;
}

UrlParts parse_url(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(),
                                CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        throw Error("not a valid URL: " + url);
    }
    UrlParts parts{url_part(handle.get(), CURLUPART_SCHEME), url_part(handle.get(), CURLUPART_HOST),
                   url_part(handle.get(), CURLUPART_PORT)};
    if (parts.scheme != "http" && parts.scheme != "https") {
        throw Error("only http and https URLs are fetched, not " + url);
    }
    if (parts.host.empty()) throw Error("URL without a host: " + url);
    return parts;
}

std::string authority_of(const UrlParts& parts) {
    return parts.port.empty() ? parts.host : parts.host + ":" + parts.port;
}

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void append(Slist& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) throw Error("out of memory building request headers");
    list.release();
    list.reset(grown);
}

// curl puts a Host header of its own first and spells it "Host", and adds
// "Accept: */*"; a bare "Name:" line switches either off, so the caller's
// headers go out alone, in their order and spelling. `host_override`
// replaces the caller's Host value after a redirect to another authority.
Slist header_list(const Headers& headers, const std::string* host_override) {
    const auto has = [&](std::string_view name) {
        return std::any_of(headers.begin(), headers.end(),
                           [&](const Header& h) { return iequals(h.name, name); });
    };
    Slist list;
    if (has("Host")) append(list, "Host:");
    if (!has("Accept")) append(list, "Accept:");
    for (const Header& h : headers) {
        if (h.name.empty() || h.name.find_first_of(":\r\n") != std::string::npos ||
            h.value.find_first_of("\r\n") != std::string::npos) {
            throw Error("invalid request header: " + h.name);
        }
        const std::string& value =
            host_override && iequals(h.name, "Host") ? *host_override : h.value;
        // "Name;" is curl's way to send a header with an empty value.
        append(list, value.empty() ? h.name + ";" : h.name + ": " + value);
    }
    return list;
}

const std::string* accept_encoding(const Headers& headers) {
    for (const Header& h : headers) {
        if (iequals(h.name, "Accept-Encoding")) return &h.value;
    }
    return nullptr;
}

std::string size_text(std::size_t bytes) {
    constexpr std::size_t mib = 1 << 20;
    return bytes % mib == 0 ? std::to_string(bytes / mib) + " MiB"
                            : std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> Response::cookie(std::string_view name) const {
    // A cookie set twice in one answer takes the later value, as in a browser.
    for (auto it = cookies.rbegin(); it != cookies.rend(); ++it) {
        if (it->first == name) return it->second;
    }
    return std::nullopt;
}

struct Client::Impl {
    Limits limits;
    CURL* curl = nullptr;
    std::array<char, CURL_ERROR_SIZE> error{};

    // State of the transfer in progress.
    std::string body;
    bool over_cap = false;
    std::vector<std::pair<std::string, std::string>> cookies;

    static size_t on_body(char* data, size_t size, size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const size_t n = size * count;
        if (impl->body.size() + n > impl->limits.max_body_bytes) {
            impl->over_cap = true;
            return 0;
        }
        try {
            impl->body.append(data, n);
        } catch (...) {
            return 0;
        }
        return n;
    }

    // Every answer of a transfer starts with its status line, so cookies of
    // interim answers are dropped there.
    static size_t on_header(char* data, size_t size, size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const size_t n = size * count;
        const std::string_view line(data, n);
        try {
            if (line.rfind("HTTP/", 0) == 0) {
                impl->cookies.clear();
            } else if (const auto colon = line.find(':');
                       colon != std::string_view::npos &&
                       iequals(line.substr(0, colon), "Set-Cookie")) {
                std::string_view pair = line.substr(colon + 1);
                pair = pair.substr(0, pair.find(';'));
                const auto eq = pair.find('=');
                if (eq != std::string_view::npos) {
                    impl->cookies.emplace_back(trim(pair.substr(0, eq)), trim(pair.substr(eq + 1)));
                }
            }
        } catch (...) {
            return 0;
        }
        return n;
    }

    void reset_transfer() {
        body.clear();
        over_cap = false;
        cookies.clear();
        error[0] = '\0';
    }

    [[noreturn]] void fail(CURLcode code, const std::string& url) const {
        if (over_cap || code == CURLE_FILESIZE_EXCEEDED) {
            throw Error("answer body larger than " + size_text(limits.max_body_bytes) + " (" + url +
                        ")");
        }
        const std::string detail = error[0] ? error.data() : curl_easy_strerror(code);
        throw Error(detail + " (" + url + ")");
    }
};

Client::Client(Limits limits) : impl_(std::make_unique<Impl>()) {
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->limits = limits;
    impl_->curl = global == CURLE_OK ? curl_easy_init() : nullptr;
    if (!impl_->curl) throw Error("libcurl could not be initialised");
    CURL* c = impl_->curl;
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, impl_->error.data());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, impl_.get());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Impl::on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, impl_.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // HTTP/2 would lower-case header names and drop Connection.
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Redirects are followed here, not by curl, so that each hop gets its
    // own Host and only the final answer's cookies count.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body_bytes));
}

Client::~Client() {
    curl_easy_cleanup(impl_->curl);
}

Response Client::get(const std::string& url, const Headers& headers) {
    Impl& impl = *impl_;
    CURL* c = impl.curl;
    const auto deadline = Clock::now() + std::chrono::milliseconds(impl.limits.total_timeout_ms);
    const std::string first_authority = authority_of(parse_url(url));
    const std::string* encoding = accept_encoding(headers);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, encoding ? encoding->c_str() : nullptr);

    std::string target = url;
    for (long hops = 0;; ++hops) {
        const std::string hop_authority = authority_of(parse_url(target));
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            throw Error("timed out after " + std::to_string(impl.limits.total_timeout_ms) +
                        " ms (" + url + ")");
        }
        Slist list =
            header_list(headers, hop_authority == first_authority ? nullptr : &hop_authority);
        curl_easy_setopt(c, CURLOPT_URL, target.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                         std::min(impl.limits.connect_timeout_ms, static_cast<long>(left.count())));
        impl.reset_transfer();
        const CURLcode code = curl_easy_perform(c);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
        if (code != CURLE_OK) impl.fail(code, target);

        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        const char* location = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        if (!is_redirect(status) || !location) {
            return Response{status, std::move(impl.body), std::move(impl.cookies)};
        }
        if (hops == impl.limits.max_redirects) {
            throw Error("more than " + std::to_string(impl.limits.max_redirects) + " redirects (" +
                        url + ")");
        }
        target = location;
    }
}

std::string percent_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        if (unreserved(ch)) {
            out += ch;
        } else {
            const auto c = static_cast<unsigned char>(ch);
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string authority(const std::string& url) {
    return authority_of(parse_url(url));
}

std::string origin(const std::string& url) {
    const UrlParts parts = parse_url(url);
    return parts.scheme + "://" + authority_of(parts);
}

}  // namespace http
