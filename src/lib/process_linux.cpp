// Linux: processes from /proc, ended with SIGKILL.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "lib/process.h"

namespace process {

namespace {

namespace fs = std::filesystem;

// How long, and in which steps, terminate() waits for an ended process.
const int kEndWaitMs = 2000;
const int kEndPollMs = 10;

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

// Gone, or a zombie: it has exited and closed what it held.
bool has_ended(Id id) {
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto end_of_name = line.rfind(')');
    if (end_of_name == std::string::npos || end_of_name + 2 >= line.size()) return true;
    const char state = line[end_of_name + 2];
    return state == 'Z' || state == 'X';
}

}  // namespace

Id current_id() {
    return getpid();
}

std::string executable_name() {
    return exe_file_name("/proc/self/exe");
}

std::vector<Id> find_by_name(const std::string& name) {
    std::vector<Id> ids;
    // Processes whose executable cannot be read have no name either.
    if (name.empty()) return ids;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const auto id = process_id(it->path().filename().string());
        // Processes that end during the scan, or that this user may not
        // look at, are not copies to end.
        if (!id || real_uid(*id) != getuid()) continue;
        if (exe_file_name(it->path() / "exe") == name) ids.push_back(*id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool terminate(Id id, std::string* error) {
    // 0 and negative ids name process groups, and -1 every process.
    if (id <= 0 || static_cast<pid_t>(id) != id) {
        *error = "invalid process id " + std::to_string(id);
        return false;
    }
    const auto uid = real_uid(id);
    if (!uid) {
        *error = std::strerror(ESRCH);
        return false;
    }
    // Root could end anything; the rule stays within the user's own copies.
    if (*uid != getuid()) {
        *error = "process " + std::to_string(id) + " belongs to another user";
        return false;
    }
    if (kill(static_cast<pid_t>(id), SIGKILL) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    // The signal takes effect after kill() returns.
    for (int waited = 0; waited < kEndWaitMs && !has_ended(id); waited += kEndPollMs) {
        usleep(kEndPollMs * 1000);
    }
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
