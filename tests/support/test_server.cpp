#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tw_test {

// A self-signed certificate for 127.0.0.1, made afresh, and the server
// context that presents it. The certificate also goes to a file for the
// clients to trust.
struct Tls {
    Tls() {
        // OpenSSL writes to the socket without MSG_NOSIGNAL.
        std::signal(SIGPIPE, SIG_IGN);
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        context = SSL_CTX_new(TLS_server_method());
        if (!key || !cert || !context) throw std::runtime_error("OpenSSL could not start");
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        const std::pair<int, const char*> extensions[] = {
            {NID_basic_constraints, "critical,CA:TRUE"},
            {NID_key_usage, "critical,digitalSignature,keyCertSign"},
            {NID_subject_alt_name, "IP:127.0.0.1"},
        };
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
            X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
        if (!X509_sign(cert, key, EVP_sha256()) || SSL_CTX_use_certificate(context, cert) != 1 ||
            SSL_CTX_use_PrivateKey(context, key) != 1) {
            throw std::runtime_error("OpenSSL could not make a certificate");
        }
        char path[] = "/tmp/tw_test_server_ca_XXXXXX";
        const int fd = ::mkstemp(path);
        FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "w");
        if (!file || !PEM_write_X509(file, cert) || std::fclose(file) != 0) {
            throw std::runtime_error("cannot write the certificate file");
        }
        cert_path = path;
    }
    ~Tls() {
        std::remove(cert_path.c_str());
        SSL_CTX_free(context);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    Tls(const Tls&) = delete;
    Tls& operator=(const Tls&) = delete;

    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SSL_CTX* context = nullptr;
    std::string cert_path;
};

// One accepted connection, in the clear or through TLS.
class Stream {
public:
    Stream(int fd, const Tls* tls) : fd_(fd) {
        if (!tls) return;
        ssl_ = SSL_new(tls->context);
        if (!ssl_ || SSL_set_fd(ssl_, fd) != 1 || SSL_accept(ssl_) != 1) failed_ = true;
    }
    ~Stream() { SSL_free(ssl_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool failed() const { return failed_; }

    ssize_t read(char* data, std::size_t size) {
        if (ssl_) return SSL_read(ssl_, data, static_cast<int>(size));
        for (;;) {
            const ssize_t n = ::recv(fd_, data, size, 0);
            if (n >= 0 || errno != EINTR) return n;
        }
    }
    ssize_t write(std::string_view data) {
        if (ssl_) return SSL_write(ssl_, data.data(), static_cast<int>(data.size()));
        for (;;) {
            const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n >= 0 || errno != EINTR) return n;
        }
    }

private:
    int fd_;
    SSL* ssl_ = nullptr;
    bool failed_ = false;
};

namespace {

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

const char* reason(int status) {
    static const std::pair<int, const char*> table[] = {
        {200, "OK"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {500, "Internal Server Error"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
    };
    for (const auto& [code, text] : table) {
        if (code == status) return text;
    }
    return "Status";
}

bool send_all(Stream& stream, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = stream.write(data);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads until `buffer` holds at least `size` bytes; false when the peer left.
bool fill(Stream& stream, std::string& buffer, std::size_t size) {
    std::array<char, 16384> chunk{};
    while (buffer.size() < size) {
        const ssize_t n = stream.read(chunk.data(), chunk.size());
        if (n <= 0) return false;
        buffer.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return true;
}

// Reads one request head; false when the peer closed the connection.
bool read_head(Stream& stream, std::string& buffer, std::string& head) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!fill(stream, buffer, buffer.size() + 1)) return false;
    }
    head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    return true;
}

Request parse_head(const std::string& head) {
    Request request;
    std::size_t line_end = head.find("\r\n");
    const std::string_view first = std::string_view(head).substr(0, line_end);
    const auto sp1 = first.find(' ');
    const auto sp2 = first.find(' ', sp1 + 1);
    request.method = std::string(first.substr(0, sp1));
    request.target = std::string(first.substr(sp1 + 1, sp2 - sp1 - 1));
    while (line_end != std::string::npos) {
        const std::size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        const std::string_view line = std::string_view(head).substr(start, line_end - start);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        request.headers.emplace_back(std::string(line.substr(0, colon)),
                                     std::string(trim(line.substr(colon + 1))));
    }
    return request;
}

}  // namespace

std::string Request::path() const {
    return target.substr(0, target.find('?'));
}

std::optional<std::string> Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name)) return value;
    }
    return std::nullopt;
}

std::size_t Request::header_count(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(
        headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); }));
}

TestServer::TestServer(Handler handler, Scheme scheme) : handler_(std::move(handler)) {
    if (scheme == Scheme::https) {
        tls_ = std::make_shared<Tls>();
        ca_file_ = tls_->cert_path;
    }
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int on = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd_, 64) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const std::string error = std::strerror(errno);
        ::close(listen_fd_);
        throw std::runtime_error("test server cannot listen: " + error);
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        for (const int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    ::shutdown(listen_fd_, SHUT_RDWR);
    acceptor_.join();
    for (std::thread& thread : threads_) thread.join();
    ::close(listen_fd_);
}

void TestServer::set_handler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

std::string TestServer::url() const {
    return (tls_ ? "https" : "http") + std::string("://127.0.0.1:") + std::to_string(port_);
}

std::vector<Request> TestServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void TestServer::clear_requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
    ++generation_;
}

int TestServer::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

bool TestServer::wait_replies(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] {
        return std::all_of(requests_.begin(), requests_.end(),
                           [](const Request& r) { return r.reply_complete; });
    });
}

void TestServer::accept_loop() {
    for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            if (fd >= 0) ::close(fd);
            return;
        }
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        open_fds_.push_back(fd);
        const int connection = ++connections_;
        threads_.emplace_back([this, fd, connection] { serve(fd, connection); });
    }
}

void TestServer::serve(int fd, int connection) {
    Stream stream(fd, tls_.get());
    std::string buffer;
    std::string head;
    while (!stream.failed() && read_head(stream, buffer, head)) {
        Request request = parse_head(head);
        request.connection = connection;
        const auto length = request.header("Content-Length");
        const std::size_t body_size = length ? std::strtoul(length->c_str(), nullptr, 10) : 0;
        if (!fill(stream, buffer, body_size)) break;
        request.body = buffer.substr(0, body_size);
        buffer.erase(0, body_size);

        Slot slot;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            slot = {generation_, requests_.size()};
            requests_.push_back(request);
        }
        if (!answer(stream, slot, request)) break;
        const auto connection_header = request.header("Connection");
        if (connection_header && iequals(*connection_header, "close")) break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Once stopping, the destructor owns the list and shuts every fd down.
    if (!stopping_) open_fds_.erase(std::find(open_fds_.begin(), open_fds_.end(), fd));
    ::close(fd);
}

bool TestServer::sleep_unless_stopped(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !changed_.wait_for(lock, duration, [this] { return stopping_; });
}

// Sends the handler's reply; false when the connection is to end.
bool TestServer::answer(Stream& stream, Slot slot, const Request& request) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = handler_;
    }
    Reply reply;
    try {
        reply = handler ? handler(request) : Reply{404, {}, "no handler"};
    } catch (const std::exception& e) {
        reply = Reply{500, {}, e.what()};
    }
    if (reply.hold) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stopping_; });
        return false;
    }
    if (reply.delay.count() > 0 && !sleep_unless_stopped(reply.delay)) return false;
    if (reply.drop) {
        mark_done(slot, 0);
        return false;
    }

    const std::size_t body_size = reply.filler_bytes ? reply.filler_bytes : reply.body.size();
    std::string out =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    bool has_length = false;
    for (const auto& [name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
        has_length = has_length || iequals(name, "Content-Length");
    }
    if (reply.chunked) {
        out += "Transfer-Encoding: chunked\r\n";
    } else if (!has_length) {
        out += "Content-Length: " + std::to_string(body_size) + "\r\n";
    }
    out += "\r\n";
    bool ok = send_all(stream, out);

    static const std::string filler(64 * 1024, 'x');
    std::size_t sent = 0;
    while (ok && sent < body_size) {
        const std::string_view piece =
            reply.filler_bytes
                ? std::string_view(filler).substr(0, std::min(filler.size(), body_size - sent))
                : std::string_view(reply.body);
        if (reply.chunked) {
            char size_line[32];
            std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
            ok = send_all(stream, size_line) && send_all(stream, piece) && send_all(stream, "\r\n");
        } else {
            ok = send_all(stream, piece);
        }
        if (ok) sent += piece.size();
    }
    if (ok && reply.chunked) ok = send_all(stream, "0\r\n\r\n");
    mark_done(slot, sent);
    return ok;
}

void TestServer::mark_done(Slot slot, std::size_t body_bytes_sent) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot.generation == generation_) {
            requests_[slot.index].body_bytes_sent = body_bytes_sent;
            requests_[slot.index].reply_complete = true;
        }
    }
    changed_.notify_all();
}

}  // namespace tw_test
