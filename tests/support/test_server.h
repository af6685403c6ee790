#pragma once
// An HTTP/1.1 server for tests, in the test's own process: it listens on
// 127.0.0.1 on a port the system picks, keeps connections alive, records
// every request exactly as it arrived and answers through a handler.
// Plain C++ and POSIX sockets, no Qt.
//
//     tw_test::TestServer server([](const tw_test::Request& r) {
//         return tw_test::Reply{200, {{"Content-Type", "text/plain"}}, "hello"};
//     });
//     client.get(server.url() + "/path", ...);
//     server.requests()[0].header("Accept");
//
// The handler runs on the connection's own thread, one request at a time
// per connection; it must not block except through Reply::delay or hold.
//
// With Scheme::https it speaks TLS with a self-signed certificate for
// 127.0.0.1 made for this server, which clients trust through ca_file().

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tw_test {

class Stream;
struct Tls;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;
    std::string target;  // path and query exactly as sent
    HeaderList headers;  // in the order sent, names spelled as sent
    std::string body;
    int connection = 0;  // 1 for the first connection accepted, then 2, ...

    // What became of the answer (see TestServer::wait_replies).
    std::size_t body_bytes_sent = 0;
    bool reply_complete = false;

    std::string path() const;  // target up to "?"
    // First header of that name, any letter case.
    std::optional<std::string> header(std::string_view name) const;
    // How many headers of that name, any letter case.
    std::size_t header_count(std::string_view name) const;
};

struct Reply {
    int status = 200;
    HeaderList headers;  // Content-Length is added unless given or chunked
    std::string body;
    std::chrono::milliseconds delay{0};  // wait this long before answering
    bool hold = false;                   // never answer; keep the connection open
    bool drop = false;                   // close the connection without answering
    // A body of this many 'x' bytes, made while sending and never held in
    // memory, for answers too large to build. Replaces `body`.
    std::size_t filler_bytes = 0;
    bool chunked = false;  // chunked transfer coding instead of Content-Length
};

class TestServer {
public:
    using Handler = std::function<Reply(const Request&)>;
    enum class Scheme { http, https };

    // Without a handler every request gets 404.
    explicit TestServer(Handler handler = {}, Scheme scheme = Scheme::http);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    void set_handler(Handler handler);

    std::uint16_t port() const { return port_; }
    std::string url() const;  // "http://127.0.0.1:PORT", or https
    // The PEM file of the https server's certificate; empty for http.
    const std::string& ca_file() const { return ca_file_; }

    std::vector<Request> requests() const;
    void clear_requests();
    int connections() const;  // accepted so far

    // Waits until every recorded request's answer has been sent in full or
    // cut off by the peer; false on timeout. Held answers never finish.
    bool wait_replies(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    void accept_loop();
    void serve(int fd, int connection);
    // Where a request sits in requests_; clear_requests() starts a new
    // generation so that late answers do not touch newer records.
    struct Slot {
        unsigned generation = 0;
        std::size_t index = 0;
    };
    bool answer(Stream& stream, Slot slot, const Request& request);
    void mark_done(Slot slot, std::size_t body_bytes_sent);
    bool sleep_unless_stopped(std::chrono::milliseconds duration);

    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    Handler handler_;
    std::shared_ptr<Tls> tls_;  // https only
    std::string ca_file_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<Request> requests_;
    unsigned generation_ = 0;
    std::vector<int> open_fds_;
    std::vector<std::thread> threads_;
    int connections_ = 0;
    std::thread acceptor_;
};

}  // namespace tw_test
