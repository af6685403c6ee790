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

// One easy handle and the state of the GET it is running: the hops of a
// redirect chain, each a transfer of its own on the same handle so that
// connections are reused and every hop gets its own Host.
class Transfer {
public:
    explicit Transfer(Limits limits) : limits_(limits) {
        static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
        curl_ = global == CURLE_OK ? curl_easy_init() : nullptr;
        if (!curl_) throw Error("libcurl could not be initialised");
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_.data());
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
        // HTTP/2 would lower-case header names and drop Connection.
        curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.max_body_bytes));
    }
    ~Transfer() { curl_easy_cleanup(curl_); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* handle() const { return curl_; }

    // Sets up the first hop of a GET.
    void start(const std::string& url, const Headers& headers) {
        url_ = url;
        headers_ = headers;
        hops_ = 0;
        deadline_ = Clock::now() + std::chrono::milliseconds(limits_.total_timeout_ms);
        first_authority_ = authority_of(parse_url(url));
        const std::string* encoding = accept_encoding(headers_);
        curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, encoding ? encoding->c_str() : nullptr);
        prepare_hop(url);
    }

    // After a hop's transfer ended with `code`: true when its answer is the
    // final one (take it with response()), false when the next hop of a
    // redirect has been set up. Throws Error on failure.
    bool finish_hop(CURLcode code) {
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
        header_list_.reset();
        if (code != CURLE_OK) fail(code);
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        const char* location = nullptr;
        curl_easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &location);
        if (!is_redirect(status) || !location) {
            status_ = status;
            return true;
        }
        if (hops_ == limits_.max_redirects) {
            throw Error("more than " + std::to_string(limits_.max_redirects) + " redirects (" +
                        url_ + ")");
        }
        ++hops_;
        prepare_hop(location);
        return false;
    }

    Response response() { return Response{status_, std::move(body_), std::move(cookies_)}; }

private:
    void prepare_hop(const std::string& target) {
        const std::string hop_authority = authority_of(parse_url(target));
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        if (left.count() <= 0) {
            throw Error("timed out after " + std::to_string(limits_.total_timeout_ms) + " ms (" +
                        url_ + ")");
        }
        target_ = target;
        header_list_ =
            header_list(headers_, hop_authority == first_authority_ ? nullptr : &hop_authority);
        curl_easy_setopt(curl_, CURLOPT_URL, target_.c_str());
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, header_list_.get());
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS,
                         std::min(limits_.connect_timeout_ms, static_cast<long>(left.count())));
        body_.clear();
        over_cap_ = false;
        cookies_.clear();
        error_[0] = '\0';
    }

    [[noreturn]] void fail(CURLcode code) const {
        if (over_cap_ || code == CURLE_FILESIZE_EXCEEDED) {
            throw Error("answer body larger than " + size_text(limits_.max_body_bytes) + " (" +
                        target_ + ")");
        }
        const std::string detail = error_[0] ? error_.data() : curl_easy_strerror(code);
        throw Error(detail + " (" + target_ + ")");
    }

    static size_t on_body(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (t->body_.size() + n > t->limits_.max_body_bytes) {
            t->over_cap_ = true;
            return 0;
        }
        try {
            t->body_.append(data, n);
        } catch (...) {
            return 0;
        }
        return n;
    }

    // Every answer of a transfer starts with its status line, so cookies of
    // interim answers are dropped there.
    static size_t on_header(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        const std::string_view line(data, n);
        try {
            if (line.rfind("HTTP/", 0) == 0) {
                t->cookies_.clear();
            } else if (const auto colon = line.find(':');
                       colon != std::string_view::npos &&
                       iequals(line.substr(0, colon), "Set-Cookie")) {
                std::string_view pair = line.substr(colon + 1);
                pair = pair.substr(0, pair.find(';'));
                const auto eq = pair.find('=');
                if (eq != std::string_view::npos) {
                    t->cookies_.emplace_back(trim(pair.substr(0, eq)), trim(pair.substr(eq + 1)));
                }
            }
        } catch (...) {
            return 0;
        }
        return n;
    }

    Limits limits_;
    CURL* curl_ = nullptr;
    std::array<char, CURL_ERROR_SIZE> error_{};

    std::string url_;
    Headers headers_;
    std::string first_authority_;
    Clock::time_point deadline_;
    long hops_ = 0;
    std::string target_;
    Slist header_list_;

    long status_ = 0;
    std::string body_;
    bool over_cap_ = false;
    std::vector<std::pair<std::string, std::string>> cookies_;
};

struct Client::Impl {
    explicit Impl(Limits limits) : transfer(limits) {}
    Transfer transfer;
};

Client::Client(Limits limits) : impl_(std::make_unique<Impl>(limits)) {}

Client::~Client() = default;

Response Client::get(const std::string& url, const Headers& headers) {
    Transfer& t = impl_->transfer;
    t.start(url, headers);
    while (!t.finish_hop(curl_easy_perform(t.handle()))) {
    }
    return t.response();
}

struct AsyncGet::Impl {
    explicit Impl(Limits limits) : transfer(limits), multi(curl_multi_init()) {
        if (!multi) throw Error("libcurl could not be initialised");
    }
    ~Impl() {
        if (running) curl_multi_remove_handle(multi, transfer.handle());
        curl_multi_cleanup(multi);
    }

    void add() {
        curl_multi_add_handle(multi, transfer.handle());
        running = true;
    }

    Transfer transfer;
    CURLM* multi;
    bool running = false;
    bool finished = false;
    std::optional<Response> response;
    std::string error;
};

AsyncGet::AsyncGet(const std::string& url, const Headers& headers, Limits limits)
    : impl_(std::make_unique<Impl>(limits)) {
    impl_->transfer.start(url, headers);
    impl_->add();
}

AsyncGet::~AsyncGet() = default;

bool AsyncGet::poll() {
    Impl& impl = *impl_;
    if (impl.finished) return true;
    int still_running = 0;
    curl_multi_perform(impl.multi, &still_running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(impl.multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(impl.multi, impl.transfer.handle());
        impl.running = false;
        try {
            if (impl.transfer.finish_hop(code)) {
                impl.response = impl.transfer.response();
                impl.finished = true;
            } else {
                impl.add();
            }
        } catch (const Error& e) {
            impl.error = e.what();
            impl.finished = true;
        }
    }
    return impl.finished;
}

Response AsyncGet::take_response() {
    if (!impl_->finished) throw Error("the request has not finished");
    if (!impl_->response) throw Error(impl_->error);
    return std::move(*impl_->response);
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
