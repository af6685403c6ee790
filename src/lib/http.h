#pragma once
// Synchronous HTTP GET on libcurl, one persistent handle per Client so that
// keep-alive connections are reused between requests. Qt-free.

#include <cstddef>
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

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Client {
public:
    explicit Client(Limits limits = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Only http and https URLs, also as redirect targets; TLS is verified.
    // The request carries exactly the given headers, plus Host when they
    // hold none. An Accept-Encoding header is honoured: the answer is
    // decoded. A Host header keeps its place and spelling; on a redirect to
    // another authority its value follows the new target.
    //
    // Throws Error with a readable text on any transport failure, a timeout,
    // a body over the cap or too many redirects. Any HTTP status is a
    // Response.
    Response get(const std::string& url, const Headers& headers);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A GET that never blocks: it advances whenever poll() is called, from a
// timer of the caller's event loop, until poll() returns true.
class AsyncGet {
public:
    AsyncGet(const std::string& url, const Headers& headers, Limits limits = {});
    ~AsyncGet();
    AsyncGet(const AsyncGet&) = delete;
    AsyncGet& operator=(const AsyncGet&) = delete;

    // Does what can be done without waiting; true once the GET has ended.
    bool poll();
    // After poll() returned true: the answer, or Error with what went wrong.
    Response take_response();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Percent-encodes everything but RFC 3986 unreserved characters, so a value
// cannot add query parameters, paths or headers to a URL.
std::string percent_encode(std::string_view text);

// "host[:port]" of an absolute http(s) URL, the port only when the URL names
// one. Throws Error for a URL that does not parse.
std::string authority(const std::string& url);

// "scheme://host[:port]" of an absolute http(s) URL, without path.
std::string origin(const std::string& url);

}  // namespace http
