// Processes on this machine: copies of a probe program of the test under a
// name of this run, children that take signals, and the test process itself.
// Only processes the test started are ever signalled.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "lib/process.h"
#include "scoped.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

class Pipe {
public:
    Pipe() { REQUIRE(pipe2(ends_, O_CLOEXEC) == 0); }
    ~Pipe() {
        close_end(ends_[0]);
        close_end(ends_[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int read_end() const { return ends_[0]; }
    int write_end() const { return ends_[1]; }
    void close_write() { close_end(ends_[1]); }

    // True when a byte arrived; false when every writer closed the pipe
    // first, or nothing came for a generous while.
    bool wait_byte() {
        pollfd fd = {ends_[0], POLLIN, 0};
        char byte;
        return poll(&fd, 1, 10000) == 1 && read(ends_[0], &byte, 1) == 1;
    }
    // All that was written, once every writer closed the pipe.
    std::string read_all() {
        std::string text;
        pollfd fd = {ends_[0], POLLIN, 0};
        char buffer[256];
        ssize_t got = 0;
        while (poll(&fd, 1, 10000) == 1 && (got = read(ends_[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    static void close_end(int& fd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    int ends_[2] = {-1, -1};
};

// In a child: puts each descriptor at its place, open across exec, whatever
// the numbers were before.
void remap(const std::vector<std::pair<int, int>>& from_to) {
    std::vector<int> copies;
    for (const auto& [from, to] : from_to) copies.push_back(fcntl(from, F_DUPFD_CLOEXEC, 100));
    for (std::size_t i = 0; i < from_to.size(); ++i) dup2(copies[i], from_to[i].second);
}

// The processes the test started; those still running at the end are
// killed and every one is reaped. Until reaped an id cannot go to another
// process, so a signal to one of these never hits a stranger.
class Children {
public:
    Children() = default;
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
    ~Children() {
        for (const pid_t pid : unreaped_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Runs `body` in a new process that ends when the body returns.
    pid_t start(const std::function<void()>& body) {
        const pid_t pid = fork();
        REQUIRE(pid >= 0);
        if (pid == 0) {
            body();
            _exit(127);
        }
        unreaped_.push_back(pid);
        return pid;
    }

    // The wait status once `pid` has ended; nullopt when it still runs
    // after a generous while.
    std::optional<int> wait_end(pid_t pid) {
        for (const auto deadline = std::chrono::steady_clock::now() + 10s;;) {
            if (const auto status = reap(pid)) return status;
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
    }
    bool running(pid_t pid) { return !reap(pid); }

private:
    std::optional<int> reap(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
        unreaped_.erase(std::find(unreaped_.begin(), unreaped_.end(), pid));
        return status;
    }

    std::vector<pid_t> unreaped_;
};

bool killed_by(const std::optional<int>& status, int signal) {
    return status && WIFSIGNALED(*status) && WTERMSIG(*status) == signal;
}

bool exited_with(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// The probe program copied into a folder anyone may read, under a name no
// other process on the machine has, not even the same test in another
// build folder.
struct Probe {
    Probe() {
        REQUIRE_FALSE(dir.path().empty());
        const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(dir.path(), readable);
        fs::copy_file(TW_COPY_PROBE, path);
        fs::permissions(path, readable);
    }

    // Starts a copy, as the user "nobody" when `as_nobody`, and waits until
    // it runs after applying the rule, or has ended itself.
    pid_t start(Children& children, bool as_nobody) {
        Pipe ready;
        const pid_t pid = children.start([&] {
            remap({{input.read_end(), 0},
                   {output.write_end(), 1},
                   {output.write_end(), 2},
                   {ready.write_end(), 3}});
            if (as_nobody &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                return;
            }
            execl(path.c_str(), path.c_str(), nullptr);
        });
        ready.close_write();
        ready.wait_byte();
        return pid;
    }

    TempDir dir;
    const std::string name = "tw-copy-probe-" + std::to_string(getpid());
    const fs::path path = dir.path() / name;
    Pipe input;   // the copies stay until it closes
    Pipe output;  // what any copy printed
};

}  // namespace

TEST_CASE("the running program's id and executable name") {
    CHECK(process::current_id() == getpid());
    CHECK(process::executable_name() == "test_process");
    const auto ids = process::find_by_name("test_process");
    CHECK(std::find(ids.begin(), ids.end(), process::current_id()) != ids.end());
    CHECK(std::is_sorted(ids.begin(), ids.end()));
    CHECK(process::find_by_name("").empty());
}

TEST_CASE("of copies started one after another only the highest id stays, silently") {
    Probe probe;
    Children children;
    std::optional<pid_t> stranger;
    if (getuid() == 0) {
        stranger = probe.start(children, true);
        REQUIRE(children.running(*stranger));
    } else {
        MESSAGE("not root: no copy of another user to leave alone");
    }

    std::vector<pid_t> alive;
    for (int copy = 1; copy <= 3; ++copy) {
        CAPTURE(copy);
        alive.push_back(probe.start(children, false));
        const pid_t highest = *std::max_element(alive.begin(), alive.end());
        for (const pid_t pid : alive) {
            if (pid != highest) CHECK(killed_by(children.wait_end(pid), SIGKILL));
        }
        alive = {highest};
        CHECK(children.running(highest));
        CHECK(process::find_by_name(probe.name) == std::vector<process::Id>{highest});
    }

    if (stranger) {
        CHECK(children.running(*stranger));
        std::string error;
        CHECK_FALSE(process::terminate(*stranger, &error));
        CHECK(error.find("another user") != std::string::npos);
        CHECK(children.running(*stranger));
    }

    probe.input.close_write();
    CHECK(exited_with(children.wait_end(alive.front()), 0));
    if (stranger) CHECK(exited_with(children.wait_end(*stranger), 0));
    probe.output.close_write();
    CHECK(probe.output.read_all() == "");
}

TEST_CASE("terminate refuses an id that names no process") {
    std::ifstream limit("/proc/sys/kernel/pid_max");
    process::Id pid_max = 0;
    REQUIRE(static_cast<bool>(limit >> pid_max));  // ids stay below it
    std::string error;
    CHECK_FALSE(process::terminate(pid_max, &error));
    CHECK_FALSE(error.empty());
}

TEST_CASE("an interrupt ends the process with \"Exiting...\" while a guard lives") {
    struct Case {
        const char* name;
        int made;
        int destroyed;
        bool exits;
    };
    const Case cases[] = {
        {"guarded", 1, 0, true},
        {"guard gone", 1, 1, false},
        {"inner of two guards gone", 2, 1, true},
        {"both of two guards gone", 2, 2, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Children children;
        Pipe output, ready;
        const pid_t pid = children.start([&] {
            remap({{output.write_end(), 1}});
            signal(SIGINT, SIG_DFL);
            std::optional<process::ExitOnInterrupt> guards[2];
            for (int i = 0; i < c.made; ++i) guards[i].emplace();
            for (int i = c.made - 1; i >= c.made - c.destroyed; --i) guards[i].reset();
            const char byte = 1;
            if (write(ready.write_end(), &byte, 1) != 1) return;
            for (;;) pause();
        });
        ready.close_write();
        output.close_write();
        REQUIRE(ready.wait_byte());
        kill(pid, SIGINT);
        const auto status = children.wait_end(pid);
        if (c.exits) {
            CHECK(exited_with(status, 0));
            CHECK(output.read_all() == "Exiting...\n");
        } else {
            CHECK(killed_by(status, SIGINT));
            CHECK(output.read_all() == "");
        }
    }
}

TEST_CASE("a request to end makes the descriptor readable") {
    const int fd = process::termination_requests();
    REQUIRE(fd >= 0);
    CHECK(process::termination_requests() == fd);
    CHECK((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    CHECK((fcntl(fd, F_GETFL) & O_NONBLOCK) != 0);

    pollfd readable = {fd, POLLIN, 0};
    CHECK(poll(&readable, 1, 0) == 0);
    for (const int signal : {SIGTERM, SIGINT}) {
        CAPTURE(signal);
        kill(getpid(), signal);
        REQUIRE(poll(&readable, 1, 10000) == 1);
        char drained[16];
        CHECK(read(fd, drained, sizeof drained) >= 1);
        CHECK(poll(&readable, 1, 0) == 0);
    }
}
