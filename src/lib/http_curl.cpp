/*
 * Runs GETs on one curl multi handle that the caller's event loop drives. Session::get() stores a
 * Call, lets a Transfer set up an easy handle and adds that to the multi handle; curl then asks
 * the Loop for socket watches and a timer. When the Loop answers through on_socket() or
 * on_timeout(), curl does its work, collect() turns ended hops into a next hop or a Result, and
 * report() runs the callbacks, in that order. Failures travel as exceptions up to get() or
 * collect(), which store them as a Result. There is no locking, so calls to one Session must not
 * overlap between threads.
 */
#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "lib/http.h"

namespace http {
namespace {

using Clock = std::chrono::steady_clock;

// ASCII only: header names, never locale text.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
    // The sizes are compared first, because std::equal with three iterators would otherwise read
    // past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool unreserved(char c) {
    // The ranges are spelled out because isalnum() depends on the locale and is undefined for
    // negative char values.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The result is a view into the argument's text. CR and LF count as blanks because header lines
// arrive from curl with their line ending.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;             // empty when the URL names none
    std::string port_or_default;  // the scheme's port when the URL names none
};

std::string url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    // A part the URL lacks is reported as an error code and becomes an empty string here; that is
    // how UrlParts::port stays empty.
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return {};
    std::string result(text);
    curl_free(text);
    return result;
}

UrlParts parse_url(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    // The flag lets schemes unknown to libcurl parse, so that they reach the scheme check below
    // with its clearer message.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(),
                                CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        throw Error("not a valid URL: " + url);
    }
    UrlParts parts{url_part(handle.get(), CURLUPART_SCHEME), url_part(handle.get(), CURLUPART_HOST),
                   url_part(handle.get(), CURLUPART_PORT),
                   url_part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)};
    if (parts.scheme != "http" && parts.scheme != "https") {
        throw Error("only http and https URLs are fetched, not " + url);
    }
    if (parts.host.empty()) throw Error("URL without a host: " + url);
    return parts;
}

std::string authority_of(const UrlParts& parts) {
    // curl returns an IPv6 host inside its brackets, so the colon before the port stays
    // unambiguous.
    return parts.port.empty() ? parts.host : parts.host + ":" + parts.port;
}

bool same_origin(const UrlParts& a, const UrlParts& b) {
    return a.scheme == b.scheme && iequals(a.host, b.host) &&
           a.port_or_default == b.port_or_default;
}

bool is_redirect(long status) {
    // Other 3xx answers, such as 304, end the GET as an ordinary Response.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void append(Slist& list, const std::string& line) {
    // curl copies the line. On failure it returns null and leaves the old list intact, which
    // `list` still owns at that point.
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) throw Error("out of memory building request headers");
    // The grown list normally has the same head as the old one, so reset() without release() would
    // free what was just extended.
    list.release();
    list.reset(grown);
}

// What a hop sends differently from the caller's headers.
struct HopHeaders {
    // Borrowed; it has to stay valid for the header_list() call only, since the lines are copied.
    const std::string* host = nullptr;  // replaces the caller's Host value
    bool cookie = true;                 // false: the Cookie header stays behind
};

// curl puts a Host header of its own first and spells it "Host", and adds
// "Accept: */*"; a bare "Name:" line switches either off, so the caller's
// headers go out alone, in their order and spelling.
Slist header_list(const Headers& headers, HopHeaders hop) {
    const auto has = [&](std::string_view name) {
        return std::any_of(headers.begin(), headers.end(),
                           [&](const Header& h) { return iequals(h.name, name); });
    };
    Slist list;
    if (has("Host")) append(list, "Host:");
    if (!has("Accept")) append(list, "Accept:");
    for (const Header& h : headers) {
        // A line break would end the header early and begin another, and a colon in the name would
        // shift where the value starts.
        if (h.name.empty() || h.name.find_first_of(":\r\n") != std::string::npos ||
            h.value.find_first_of("\r\n") != std::string::npos) {
            throw Error("invalid request header: " + h.name);
        }
        if (!hop.cookie && iequals(h.name, "Cookie")) continue;
        // When the caller gave no Host header, hop.host has no effect and curl derives Host from
        // the hop's URL.
        std::string value = hop.host && iequals(h.name, "Host") ? *hop.host : h.value;
        if (iequals(h.name, "Accept-Encoding")) {
            value = decodable_codings(value);
            if (value.empty()) continue;  // nothing curl could decode
        }
        // "Name;" is curl's way to send a header with an empty value.
        append(list, value.empty() ? h.name + ";" : h.name + ": " + value);
    }
    return list;
}

std::string accept_encoding(const Headers& headers) {
    for (const Header& h : headers) {
        if (iequals(h.name, "Accept-Encoding")) return decodable_codings(h.value);
    }
    return {};
}

// 1048576 gives "1 MiB", 1500000 gives "1500000 bytes".
std::string size_text(std::size_t bytes) {
    constexpr std::size_t mib = 1 << 20;
    return bytes % mib == 0 ? std::to_string(bytes / mib) + " MiB"
                            : std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> Response::cookie(std::string_view name) const {
    // A cookie set twice in one answer takes the later value, as in a browser.
    for (auto it = cookies.rbegin(); it != cookies.rend(); ++it) {
        // Cookie names are compared exactly, unlike header names.
        if (it->first == name) return it->second;
    }
    return std::nullopt;
}

// One easy handle and the state of the GET it is running: the hops of a
// redirect chain, each a transfer of its own on the same handle so that
// every hop gets its own headers.
class Transfer {
public:
    Transfer(Limits limits, const std::string& ca_file) : limits_(limits) {
        // Runs once per process, at the first Transfer; the stored result makes later ones fail
        // too if it failed.
        static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
        curl_ = global == CURLE_OK ? curl_easy_init() : nullptr;
        if (!curl_) throw Error("libcurl could not be initialised");
        // Keeps curl from using signals for its timeouts, which would disturb a process with
        // several threads.
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        // curl keeps this address and the `this` pointers set below, so a Transfer must not move;
        // it is not copyable and is passed around by unique_ptr.
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_.data());
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
        verify_with_file(ca_file);
        // HTTP/2 would lower-case header names and drop Connection.
        curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        // Redirects are followed by finish_hop(). With this option on, curl would follow them
        // itself and CURLINFO_REDIRECT_URL would stay empty.
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
        // Stops an answer whose announced length is over the cap. on_body() still counts, because
        // a compressed or unannounced body can grow past it.
        curl_easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.max_body_bytes));
    }
    // The easy handle must have left the multi handle by now; Session's code removes it before
    // dropping a Transfer.
    ~Transfer() { curl_easy_cleanup(curl_); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* handle() const { return curl_; }

    // Sets up the first hop of a GET.
    void start(const std::string& url, const Headers& headers) {
        // A Transfer may come from the idle list, even after a failure, so whatever the last GET
        // left is replaced here, in prepare_hop() or in finish_hop().
        url_ = url;
        headers_ = headers;
        hops_ = 0;
        // One deadline for the whole chain; each hop gets what is left of it.
        deadline_ = Clock::now() + std::chrono::milliseconds(limits_.total_timeout_ms);
        first_ = parse_url(url);
        cookie_ = true;
        encoding_ = accept_encoding(headers_);
        // Null switches decoding off. An empty string would instead make curl offer and decode
        // each coding it was built with.
        curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING,
                         encoding_.empty() ? nullptr : encoding_.c_str());
        prepare_hop(url, first_);
    }

    // After a hop's transfer ended with `code`: true when its answer is the
    // final one (take it with response()), false when the next hop of a
    // redirect has been set up. Throws Error on failure.
    bool finish_hop(CURLcode code) {
        // curl holds a bare pointer to the header list, so the option is cleared before the list
        // is freed.
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
        header_list_.reset();
        if (code != CURLE_OK) fail(code);
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        const char* location = nullptr;
        curl_easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &location);
        // A redirect status without a Location header counts as the final answer.
        if (!is_redirect(status) || !location) {
            status_ = status;
            return true;
        }
        // With a limit of 5, five redirects are followed and the sixth throws.
        if (hops_ == limits_.max_redirects) {
            throw Error("more than " + std::to_string(limits_.max_redirects) + " redirects (" +
                        url_ + ")");
        }
        // The text belongs to the easy handle, so it is copied before the handle is set up again.
        // curl has already resolved a relative Location to an absolute URL.
        const std::string target = location;
        const UrlParts next = parse_url(target);
        // What went out encrypted must not come back in the clear.
        if (hop_.scheme == "https" && next.scheme == "http") {
            throw Error("refused a redirect from https to http (" + target + ")");
        }
        ++hops_;
        prepare_hop(target, next);
        return false;
    }

    // Moves the body and cookies out, so it can be taken once per GET, after finish_hop() returned
    // true.
    Response response() { return Response{status_, std::move(body_), std::move(cookies_)}; }

private:
    // With a CA path as well as a CA file, libcurl builds the certificate
    // store anew for every connection (some 60 ms of the event loop with
    // OpenSSL 3); with the file alone it keeps the store for the next ones.
    void verify_with_file(const std::string& ca_file) {
        if (!ca_file.empty()) {
            curl_easy_setopt(curl_, CURLOPT_CAINFO, ca_file.c_str());
            curl_easy_setopt(curl_, CURLOPT_CAPATH, nullptr);
            return;
        }
        // Tested once per process, by the first Transfer without a CA file of its own. If the
        // built-in file cannot be opened, the CA path stays set as the remaining source of
        // certificates.
        static const bool default_file_readable = [this] {
            char* path = nullptr;
            curl_easy_getinfo(curl_, CURLINFO_CAINFO, &path);
            std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
            if (file) std::fclose(file);
            return file != nullptr;
        }();
        if (default_file_readable) curl_easy_setopt(curl_, CURLOPT_CAPATH, nullptr);
    }

    void prepare_hop(const std::string& target, const UrlParts& parts) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        // Must come before the options below: curl takes a timeout of 0 as "none" or as its own
        // default. The cast drops fractions, so less than 1 ms left counts as timed out.
        if (left.count() <= 0) {
            throw Error("timed out after " + std::to_string(limits_.total_timeout_ms) + " ms (" +
                        url_ + ")");
        }
        // The token belongs to its site: once a hop leaves it, it stays behind.
        cookie_ = cookie_ && same_origin(parts, first_);
        const std::string hop_authority = authority_of(parts);
        const bool moved = hop_authority != authority_of(first_);
        header_list_ = header_list(headers_, {moved ? &hop_authority : nullptr, cookie_});
        hop_ = parts;
        target_ = target;
        curl_easy_setopt(curl_, CURLOPT_URL, target_.c_str());
        // Not copied by curl: header_list_ has to live until finish_hop() clears the option.
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, header_list_.get());
        // With 3000 ms in total and 1200 ms used, this hop gets 1800 ms, and a connect limit of
        // 2000 ms shrinks to 1800 ms as well.
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS,
                         std::min(limits_.connect_timeout_ms, static_cast<long>(left.count())));
        // Drops the body and cookies of the redirect answer, so that a Response holds those of the
        // final answer alone.
        body_.clear();
        over_cap_ = false;
        cookies_.clear();
        error_[0] = '\0';
    }

    [[noreturn]] void fail(CURLcode code) const {
        // Checked first, because a body stopped by on_body() reaches here as a plain write error
        // whose text would not name the cap.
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
        // Counts decoded bytes, piece by piece; a body of exactly max_body_bytes passes. Returning
        // less than n makes curl abort the transfer.
        if (t->body_.size() + n > t->limits_.max_body_bytes) {
            t->over_cap_ = true;
            return 0;
        }
        // An exception must not unwind through curl's C code, so running out of memory becomes an
        // aborted transfer.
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
                // "Set-Cookie: sid=a=b; Path=/" is cut at the semicolon and split at the first
                // equals sign into "sid" and "a=b". A cookie without an equals sign is passed
                // over.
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

    // The URL the GET began with, for errors about the whole chain; target_ names the current hop
    // in the others.
    std::string url_;
    Headers headers_;
    UrlParts first_;
    std::string encoding_;
    Clock::time_point deadline_;
    long hops_ = 0;
    UrlParts hop_;
    std::string target_;
    // Once false it stays false for the rest of the GET: in a chain from a to b and back to a,
    // only the first hop carries the cookie.
    bool cookie_ = true;
    Slist header_list_;

    long status_ = 0;
    std::string body_;
    bool over_cap_ = false;
    std::vector<std::pair<std::string, std::string>> cookies_;
};

// The GETs of a Session on one multi handle, which keeps the connections
// for reuse. curl tells which sockets and when to look at through its socket
// and timer callbacks; the Loop does the looking.
struct Session::Impl {
    // Lives from get() or fail() until report() takes it out or cancel() erases it. In between,
    // finish() fills in the result.
    struct Call {
        std::unique_ptr<Transfer> transfer;  // set while the GET runs
        Done done;
        Result result;
    };

    // Easy handles kept for the next GETs; more are made when needed.
    static constexpr std::size_t kIdleTransfers = 4;

    Impl(Loop& loop, Limits limits, std::string ca_file)
        : loop(loop), limits(limits), ca_file(std::move(ca_file)), multi(curl_multi_init()) {
        if (!multi) throw Error("libcurl could not be initialised");
        // curl keeps `this` for both callbacks; the Impl stays at one heap address for the
        // Session's lifetime.
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Impl::on_socket_change);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Impl::on_timer_change);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    }

    ~Impl() {
        *alive = false;
        // Easy handles have to leave the multi handle before they are cleaned up, and the multi
        // handle goes last.
        for (auto& [id, call] : calls) {
            if (call.transfer) curl_multi_remove_handle(multi, call.transfer->handle());
        }
        calls.clear();
        idle.clear();
        // Closing the kept connections can still call on_socket_change(), so the Loop has to exist
        // here.
        curl_multi_cleanup(multi);
    }

    static int on_socket_change(CURL*, curl_socket_t socket, int what, void* self, void*) {
        static const std::pair<int, int> events[] = {
            {CURL_POLL_IN, Loop::kRead},
            {CURL_POLL_OUT, Loop::kWrite},
            {CURL_POLL_INOUT, Loop::kRead | Loop::kWrite},
        };
        // CURL_POLL_REMOVE matches no entry and leaves 0, which tells the Loop to stop watching.
        int wanted = 0;
        for (const auto& [poll, loop_events] : events) {
            if (what == poll) wanted = loop_events;
        }
        static_cast<Impl*>(self)->loop.watch(static_cast<std::intptr_t>(socket), wanted);
        return 0;
    }

    static int on_timer_change(CURLM*, long ms, void* self) {
        auto* impl = static_cast<Impl*>(self);
        // The Loop has a single timer. While an ended GET waits for its callback, curl's longer or
        // cancelled wait must not replace the immediate one.
        impl->loop.set_timer(impl->ready.empty() ? ms : 0);
        return 0;
    }

    void set_timer() {
        long ms = -1;
        // Asks curl directly, since its timer callback runs only when its wait changes and an
        // early timer may have displaced that wait in the Loop. -1 means curl needs none.
        if (ready.empty()) curl_multi_timeout(multi, &ms);
        loop.set_timer(ready.empty() ? ms : 0);
    }

    Transfer& start(Id id, const std::string& url, const Headers& headers) {
        Call& call = calls.at(id);
        if (idle.empty()) {
            // The Transfer is stored in the Call before it starts, so that finish() can put it
            // back on the idle list if start() throws.
            call.transfer = std::make_unique<Transfer>(limits, ca_file);
        } else {
            call.transfer = std::move(idle.back());
            idle.pop_back();
        }
        call.transfer->start(url, headers);
        return *call.transfer;
    }

    void add(Id id, Transfer& transfer) {
        // collect() reads the id back from the handle to find the Call.
        curl_easy_setopt(transfer.handle(), CURLOPT_PRIVATE,
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
        // No request goes out here: curl asks for its timer, and the transfer begins when the Loop
        // calls back.
        if (curl_multi_add_handle(multi, transfer.handle()) != CURLM_OK) {
            throw Error("libcurl could not start the request");
        }
    }

    void finish(Id id, Result result) {
        Call& call = calls.at(id);
        call.result = std::move(result);
        // A Transfer that finds the idle list full is destroyed by the reset below. Its handle
        // must already be off the multi handle.
        if (call.transfer && idle.size() < kIdleTransfers) idle.push_back(std::move(call.transfer));
        call.transfer.reset();
        ready.push_back(id);
    }

    // Takes up the hops that ended: the next hop of a redirect, or the end.
    void collect() {
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            // Copied now, because removing the handle invalidates the message.
            const CURLcode code = message->data.result;
            char* tag = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &tag);
            const Id id = reinterpret_cast<std::uintptr_t>(tag);
            // A handle has to be removed and added again to run its next hop.
            curl_multi_remove_handle(multi, easy);
            Transfer& transfer = *calls.at(id).transfer;
            try {
                if (transfer.finish_hop(code)) {
                    finish(id, Result{transfer.response(), {}});
                } else {
                    add(id, transfer);
                }
            } catch (const std::exception& e) {
                finish(id, Result{std::nullopt, e.what()});
            }
        }
    }

    // Runs the callbacks of the GETs that ended; false when one of them
    // destroyed the Session.
    bool report() {
        // This copy of the flag outlives the Impl, so it can be read after a callback has
        // destroyed the Session.
        const std::shared_ptr<bool> still_alive = alive;
        std::vector<Id> ids;
        // GETs that fail inside a callback land in the emptied `ready` and wait for the timer, so
        // their callbacks do not run inside get().
        ids.swap(ready);
        for (const Id id : ids) {
            const auto it = calls.find(id);
            if (it == calls.end()) continue;  // cancelled meanwhile
            // Callback and result are moved out and the Call erased before `done` runs; it may
            // then start or cancel GETs, even with its own id, without touching a Call in use.
            Done done = std::move(it->second.done);
            Result result = std::move(it->second.result);
            calls.erase(it);
            done(std::move(result));
            if (!*still_alive) return false;
        }
        return true;
    }

    Loop& loop;
    const Limits limits;
    const std::string ca_file;
    CURLM* multi;
    // Ids are not reused, so cancelling a finished GET late cannot hit a newer one.
    Id next_id = 1;
    std::map<Id, Call> calls;
    std::vector<Id> ready;  // ended, callback not run yet
    std::vector<std::unique_ptr<Transfer>> idle;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

Session::Session(Loop& loop, Limits limits, std::string ca_file)
    : impl_(std::make_unique<Impl>(loop, limits, std::move(ca_file))) {}

Session::~Session() = default;

Session::Id Session::get(const std::string& url, const Headers& headers, Done done) {
    const Id id = impl_->next_id++;
    // Entered before anything can fail, because finish() looks the Call up by id.
    impl_->calls.emplace(id, Impl::Call{nullptr, std::move(done), {}});
    try {
        impl_->add(id, impl_->start(id, url, headers));
    } catch (const std::exception& e) {
        impl_->finish(id, Result{std::nullopt, e.what()});
        // No socket event will come for this GET, so the timer has to bring about its report.
        impl_->set_timer();
    }
    return id;
}

Session::Id Session::fail(std::string error, Done done) {
    const Id id = impl_->next_id++;
    impl_->calls.emplace(id, Impl::Call{nullptr, std::move(done), {}});
    impl_->finish(id, Result{std::nullopt, std::move(error)});
    impl_->set_timer();
    return id;
}

void Session::cancel(Id id) {
    const auto it = impl_->calls.find(id);
    // Also covers a GET that has ended but is not reported yet: report() then finds no Call for
    // its id and skips it.
    if (it == impl_->calls.end()) return;
    if (it->second.transfer) curl_multi_remove_handle(impl_->multi, it->second.transfer->handle());
    impl_->calls.erase(it);
}

void Session::on_socket(std::intptr_t socket, int events) {
    const int mask = (events & Loop::kRead ? CURL_CSELECT_IN : 0) |
                     (events & Loop::kWrite ? CURL_CSELECT_OUT : 0);
    int running = 0;
    curl_multi_socket_action(impl_->multi, static_cast<curl_socket_t>(socket), mask, &running);
    impl_->collect();
    // Has to be the last step, since a callback may have destroyed the Session.
    impl_->report();
}

void Session::on_timeout() {
    int running = 0;
    curl_multi_socket_action(impl_->multi, CURL_SOCKET_TIMEOUT, 0, &running);
    impl_->collect();
    // The timer may have run early for a failure to report.
    if (impl_->report()) impl_->set_timer();
}

std::string decodable_codings(std::string_view accept_encoding, long curl_features) {
    static const std::pair<std::string_view, long> decoders[] = {
        {"gzip", CURL_VERSION_LIBZ},
        {"deflate", CURL_VERSION_LIBZ},
        {"br", CURL_VERSION_BROTLI},
        {"zstd", CURL_VERSION_ZSTD},
    };
    std::string kept;
    // "gzip;q=0.8, foo, br" with libz and brotli gives "gzip;q=0.8, br". The start moves past the
    // end after the last coding; an empty value takes one pass and yields nothing.
    for (std::size_t start = 0; start <= accept_encoding.size();) {
        const auto comma = std::min(accept_encoding.find(',', start), accept_encoding.size());
        const std::string_view coding = trim(accept_encoding.substr(start, comma - start));
        // Parameters are cut off for the comparison only; the kept text still has them.
        const std::string_view name = trim(coding.substr(0, coding.find(';')));
        start = comma + 1;
        const bool decoded =
            std::any_of(std::begin(decoders), std::end(decoders), [&](const auto& d) {
                return iequals(d.first, name) && (curl_features & d.second) != 0;
            });
        if (!decoded) continue;
        if (!kept.empty()) kept += ", ";
        kept += coding;
    }
    return kept;
}

std::string decodable_codings(std::string_view accept_encoding) {
    static const long features = curl_version_info(CURLVERSION_NOW)->features;
    return decodable_codings(accept_encoding, features);
}

std::string percent_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        if (unreserved(ch)) {
            out += ch;
        } else {
            // Without the cast, bytes from 0x80 up could be negative and index outside `hex`. The
            // two UTF-8 bytes C3 A9 become "%C3%A9".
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
