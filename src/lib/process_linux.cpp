// Linux: processes from /proc, held and signalled through pidfds: asked to
// close with SIGTERM, ended with SIGKILL.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "lib/process.h"
#include "lib/process_window.h"

namespace process {

namespace {

namespace fs = std::filesystem;

// The file behind a /proc/PID/exe link, as device and inode; a replaced
// or removed executable still names the file the process runs.
std::optional<std::pair<dev_t, ino_t>> exe_file(const std::string& link) {
    struct stat st {};
    if (stat(link.c_str(), &st) != 0) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

// The file name of the executable behind a /proc/PID/exe link; empty when it
// cannot be read. A replaced or removed executable still names the copy.
std::string exe_file_name(const fs::path& link) {
    std::error_code error;
    std::string name = fs::read_symlink(link, error).filename().string();
    if (error) return {};
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() &&
        name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0) {
        name.resize(name.size() - deleted.size());
    }
    return name;
}

// The real user id of a process, or nullopt when it has ended or cannot be
// read.
std::optional<uid_t> real_uid(Id id) {
    std::ifstream status("/proc/" + std::to_string(id) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, 4, "Uid:") != 0) continue;
        std::istringstream fields(line.substr(4));
        unsigned long uid = 0;
        if (fields >> uid) return static_cast<uid_t>(uid);
        return std::nullopt;
    }
    return std::nullopt;
}

int pidfd_open(Id id) {
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
}

bool pidfd_signal(int pidfd, int signal) {
    return syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

// Readable once the process has ended (a zombie has): false while it runs
// after `wait`.
bool wait_gone(int pidfd, std::chrono::milliseconds wait) {
    pollfd fd = {pidfd, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        const int ready = poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

std::optional<Id> process_id(const std::string& entry) {
    if (entry.empty() || entry.size() > 9) return std::nullopt;
    if (!std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoll(entry);
}

// Written by the signal handler of termination_requests().
int g_request_pipe = -1;

void on_termination_request(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request; the byte may be dropped.
    [[maybe_unused]] const ssize_t written = write(g_request_pipe, &byte, 1);
    errno = saved;
}

void on_interrupt(int) {
    static const char text[] = "Exiting...\n";
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, text, sizeof text - 1);
    _exit(0);
}

struct sigaction g_previous_interrupt;
int g_interrupt_guards = 0;

}  // namespace

Id current_id() {
    return getpid();
}

std::string executable_name() {
    return exe_file_name("/proc/self/exe");
}

Copy::Copy(Copy&& other) noexcept : id_(other.id_), handle_(other.handle_) {
    other.handle_ = -1;
}

Copy& Copy::operator=(Copy&& other) noexcept {
    std::swap(id_, other.id_);
    std::swap(handle_, other.handle_);
    return *this;
}

Copy::~Copy() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::vector<Copy> find_copies(const std::string& name) {
    std::vector<Copy> copies;
    // Processes whose executable cannot be read have no name either.
    if (name.empty()) return copies;
    const auto own_file = exe_file("/proc/self/exe");
    std::optional<std::set<Id>> window_owners;  // asked of the display once, if at all
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const auto id = process_id(it->path().filename().string());
        if (!id || exe_file_name(it->path() / "exe") != name) continue;
        // Opened before the checks: once they pass while it still runs, they
        // were about the process the descriptor holds.
        const int pidfd = pidfd_open(*id);
        if (pidfd < 0) continue;
        Copy copy(*id, pidfd);
        // Processes that end during the scan, or that this user may not
        // look at, are not copies to end.
        if (real_uid(*id) != getuid()) continue;
        bool same_program = own_file && exe_file(it->path() / "exe") == own_file;
        if (!same_program) {
            if (!window_owners) window_owners = ticker_window_owners();
            same_program = window_owners->count(*id) > 0;
        }
        if (same_program && !wait_gone(pidfd, std::chrono::milliseconds(0))) {
            copies.push_back(std::move(copy));
        }
    }
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return a.id() < b.id(); });
    return copies;
}

bool end_copy(const Copy& copy, std::string* error, std::chrono::milliseconds close_wait) {
    const int pidfd = static_cast<int>(copy.handle());
    // Asked first: its ticker closes as from its menu and gives back what it holds.
    if (!pidfd_signal(pidfd, SIGTERM)) {
        *error = "process " + std::to_string(copy.id()) + ": " + std::strerror(errno);
        return false;
    }
    if (wait_gone(pidfd, close_wait)) return true;
    if (!pidfd_signal(pidfd, SIGKILL) && errno != ESRCH) {
        *error = "process " + std::to_string(copy.id()) + ": " + std::strerror(errno);
        return false;
    }
    wait_gone(pidfd, kGoneWait);
    return true;
}

ExitOnInterrupt::ExitOnInterrupt() {
    if (g_interrupt_guards++ > 0) return;
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previous_interrupt);
}

ExitOnInterrupt::~ExitOnInterrupt() {
    if (--g_interrupt_guards > 0) return;
    sigaction(SIGINT, &g_previous_interrupt, nullptr);
}

int termination_requests() {
    static const int read_end = [] {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        g_request_pipe = ends[1];
        struct sigaction action = {};
        action.sa_handler = on_termination_request;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        return ends[0];
    }();
    return read_end;
}

}  // namespace process
