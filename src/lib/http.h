#pragma once
// HTTP GETs on libcurl that never block: a Session runs them side by side on
// the caller's event loop, which it asks to watch sockets and to run one
// timer. The Session's connections are kept alive and reused between
// requests. Qt-free.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

struct Header {
    std::string name;
    std::string value;
};
using Headers = std::vector<Header>;  // sent in this order and spelling

struct Limits {
    long connect_timeout_ms = 2000;
    long total_timeout_ms = 3000;  // the whole request, redirects included
    std::size_t max_body_bytes = 1 << 20;
    long max_redirects = 5;
};

struct Response {
    long status = 0;
    std::string body;  // decoded (gzip, deflate, br, zstd)
    // Cookies set by the final answer, after redirects, in the order sent.
    std::vector<std::pair<std::string, std::string>> cookies;

    std::optional<std::string> cookie(std::string_view name) const;
};

// How a GET ended: the answer (any HTTP status), or what went wrong.
struct Result {
    std::optional<Response> response;
    std::string error;  // a readable text, when there is no response
};

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Session {
public:
    // What the event loop that runs the transfers does for the Session.
    class Loop {
    public:
        enum Events : int { kRead = 1, kWrite = 2 };
        virtual ~Loop() = default;
        // Calls on_socket() when `socket` has any of `events`; 0 stops
        // watching it.
        virtual void watch(std::intptr_t socket, int events) = 0;
        // Calls on_timeout() once after `ms` milliseconds, replacing the
        // previous request; a negative value cancels it.
        virtual void set_timer(long ms) = 0;
    };

    using Id = std::uint64_t;
    using Done = std::function<void(Result)>;  // must not throw

    // `loop` must outlive the Session; its calls may come from ~Session.
    // `ca_file`: a PEM file of certificates to verify servers with instead
    // of libcurl's built-in bundle; empty keeps the bundle.
    explicit Session(Loop& loop, Limits limits = {}, std::string ca_file = {});
    ~Session();  // cancels everything in flight
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts a GET of an http or https URL (so are redirect targets), TLS
    // verified. The request carries exactly the given headers, plus Host
    // when they hold none, with these exceptions:
    // - Accept-Encoding names only the codings this libcurl decodes, in the
    //   order given (left out when it decodes none); the answer is decoded.
    // - After a redirect to another authority, Host names the new one.
    // - Cookie stays behind once a redirect leaves the scheme, host and port
    //   of the URL; a redirect from https to http is refused.
    // `done` runs exactly once from on_socket() or on_timeout(), never
    // inside get(), unless the GET is cancelled first. A timeout, a
    // transport failure, a body over the cap, too many redirects or a
    // refused URL or header is an error; any HTTP status is a Response.
    Id get(const std::string& url, const Headers& headers, Done done);
    // Reports `error` to `done` in the same way, for a request that could
    // not be made.
    Id fail(std::string error, Done done);
    // Its `done` will not run. Unknown or finished ids are ignored.
    void cancel(Id id);

    // For the Loop.
    void on_socket(std::intptr_t socket, int events);
    void on_timeout();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The codings of an Accept-Encoding value that a libcurl with these
// curl_version_info() feature bits decodes, in the order given: gzip and
// deflate need libz, br brotli, zstd zstd; other codings are dropped.
std::string decodable_codings(std::string_view accept_encoding, long curl_features);
// The same for the linked libcurl.
std::string decodable_codings(std::string_view accept_encoding);

// Percent-encodes everything but RFC 3986 unreserved characters, so a value
// cannot add query parameters, paths or headers to a URL.
std::string percent_encode(std::string_view text);

// "host[:port]" of an absolute http(s) URL, the port only when the URL names
// one. Throws Error for a URL that does not parse.
std::string authority(const std::string& url);

// "scheme://host[:port]" of an absolute http(s) URL, without path.
std::string origin(const std::string& url);

}  // namespace http
