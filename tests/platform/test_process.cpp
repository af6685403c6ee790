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
#include <memory>
#include <string>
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

using Args = std::vector<std::string>;

// A copy of the probe on its way: ready once it applied the rule and runs,
// or when it ended itself.
struct Launch {
    pid_t pid;
    std::shared_ptr<Pipe> ready;
    std::shared_ptr<Pipe> go;  // for "wait": the byte that lets it apply the rule
    void let_go() {
        const char byte = 1;
        REQUIRE(write(go->write_end(), &byte, 1) == 1);
    }
    bool wait_ready() { return ready->wait_byte(); }
};

// The probe program copied into a folder anyone may read, under a name no
// other process on the machine has, not even the same test in another
// build folder. A second folder can hold another file of the same name.
struct Probe {
    explicit Probe(const fs::path& program = TW_COPY_PROBE) { install(dir, program); }

    fs::path install(const TempDir& folder, const fs::path& program) {
        REQUIRE_FALSE(folder.path().empty());
        const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(folder.path(), readable);
        const fs::path copy = folder.path() / name;
        fs::copy_file(program, copy);
        fs::permissions(copy, readable);
        return copy;
    }

    // Starts `program` (the probe by default), as the user "nobody" when
    // `as_nobody`.
    Launch launch(Children& children, const Args& args = {}, bool as_nobody = false,
                  const fs::path& program = {}) {
        Launch started{0, std::make_shared<Pipe>(), std::make_shared<Pipe>()};
        const fs::path file = program.empty() ? path : program;
        std::vector<std::string> argv_text = {file.string()};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        started.pid = children.start([&] {
            remap({{input.read_end(), 0},
                   {output.write_end(), 1},
                   {output.write_end(), 2},
                   {started.ready->write_end(), 3},
                   {started.go->read_end(), 4}});
            if (as_nobody &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                return;
            }
            std::vector<char*> argv;
            for (auto& arg : argv_text) argv.push_back(&arg[0]);
            argv.push_back(nullptr);
            execv(file.c_str(), argv.data());
        });
        started.ready->close_write();
        return started;
    }

    // Starts a copy and waits until it runs after applying the rule, or has
    // ended itself.
    pid_t start(Children& children, const Args& args = {}, bool as_nobody = false) {
        Launch started = launch(children, args, as_nobody);
        started.wait_ready();
        return started.pid;
    }

    std::string printed() {
        output.close_write();
        return output.read_all();
    }

    TempDir dir;
    const std::string name = "tw-copy-probe-" + std::to_string(getpid());
    const fs::path path = dir.path() / name;
    Pipe input;   // the copies stay until it closes
    Pipe output;  // what any copy printed
};

std::vector<process::Id> ids(const std::vector<process::Copy>& copies) {
    std::vector<process::Id> result;
    for (const auto& copy : copies) result.push_back(copy.id());
    return result;
}

}  // namespace

TEST_CASE("the running program's id and executable name") {
    CHECK(process::current_id() == getpid());
    CHECK(process::executable_name() == "test_process");
    const auto copies = ids(process::find_copies("test_process"));
    CHECK(std::find(copies.begin(), copies.end(), process::current_id()) != copies.end());
    CHECK(std::is_sorted(copies.begin(), copies.end()));
    CHECK(process::find_copies("").empty());
}

TEST_CASE("of copies started one after another only the highest id stays; the others close") {
    Probe probe;
    Children children;
    std::optional<pid_t> stranger;
    if (getuid() == 0) {
        stranger = probe.start(children, {}, true);
        REQUIRE(children.running(*stranger));
    } else {
        MESSAGE("not root: no copy of another user to leave alone");
    }

    std::vector<pid_t> alive;
    int closed = 0;
    for (int copy = 1; copy <= 3; ++copy) {
        CAPTURE(copy);
        alive.push_back(probe.start(children));
        const pid_t highest = *std::max_element(alive.begin(), alive.end());
        for (const pid_t pid : alive) {
            if (pid == highest) continue;
            CHECK(exited_with(children.wait_end(pid), 0));  // through its close path
            ++closed;
        }
        alive = {highest};
        CHECK(children.running(highest));
    }
    if (stranger) CHECK(children.running(*stranger));

    probe.input.close_write();
    CHECK(exited_with(children.wait_end(alive.front()), 0));
    if (stranger) CHECK(exited_with(children.wait_end(*stranger), 0));
    std::string expected;
    for (int i = 0; i < closed; ++i) expected += "Close End\n";
    CHECK(probe.printed() == expected);
}

TEST_CASE("a copy that does not close is ended by force, and only after the wait") {
    Probe probe;
    Children children;
    const pid_t stubborn = probe.start(children, {"stubborn"});
    const auto asked = std::chrono::steady_clock::now();
    const pid_t newer = probe.start(children);
    CHECK(killed_by(children.wait_end(stubborn), SIGKILL));
    CHECK(std::chrono::steady_clock::now() - asked >= process::kCloseWait);
    CHECK(children.running(newer));
    probe.input.close_write();
    CHECK(exited_with(children.wait_end(newer), 0));
}

// A same-named program in another folder, running before the probe and
// started just before the probe applies the rule: neither is ended, and the
// probe never ends itself for them.
TEST_CASE("a process of the name that is not this program is no copy") {
    Probe probe;
    Children children;
    TempDir elsewhere;
    const fs::path sleeper = probe.install(elsewhere, "/bin/sleep");
    const pid_t before = probe.launch(children, {"600"}, false, sleeper).pid;
    const pid_t older = probe.start(children);
    REQUIRE(children.running(older));

    Launch newer = probe.launch(children, {"wait"});
    const pid_t after = probe.launch(children, {"600"}, false, sleeper).pid;
    REQUIRE(after > newer.pid);  // the "newest copy" were it one
    newer.let_go();
    REQUIRE(newer.wait_ready());
    CHECK(exited_with(children.wait_end(older), 0));
    CHECK(children.running(newer.pid));
    CHECK(children.running(before));
    CHECK(children.running(after));
    probe.input.close_write();
    CHECK(exited_with(children.wait_end(newer.pid), 0));
    CHECK(probe.printed() == "Close End\n");
}

TEST_CASE("a copy of another file counts when it shows the ticker's window") {
    if (!getenv("DISPLAY")) {
        MESSAGE("no X display: no window to show");
        return;
    }
    Probe probe;
    Children children;
    TempDir elsewhere;
    const fs::path other_file = probe.install(elsewhere, TW_COPY_PROBE);
    Launch windowless = probe.launch(children, {}, false, other_file);
    REQUIRE(windowless.wait_ready());
    Launch with_window = probe.launch(children, {"window"}, false, other_file);
    REQUIRE(with_window.wait_ready());  // it ended the first: the same file
    CHECK(exited_with(children.wait_end(windowless.pid), 0));

    const pid_t newer = probe.start(children);
    CHECK(exited_with(children.wait_end(with_window.pid), 0));
    probe.input.close_write();
    CHECK(exited_with(children.wait_end(newer), 0));
}

// Held through what the listing opened, a copy that has gone and been
// reaped is never signalled again, even when its id comes to another
// process.
TEST_CASE("a listed copy that has gone since cannot be ended") {
    Children children;
    Pipe hold;
    const pid_t child = children.start([&] {
        hold.close_write();
        char byte;
        [[maybe_unused]] const ssize_t got = read(hold.read_end(), &byte, 1);
    });
    auto copies = process::find_copies(process::executable_name());
    const auto listed = std::find_if(copies.begin(), copies.end(),
                                     [&](const process::Copy& c) { return c.id() == child; });
    REQUIRE(listed != copies.end());
    hold.close_write();
    REQUIRE(exited_with(children.wait_end(child), 127));
    std::string error;
    CHECK_FALSE(process::end_copy(*listed, &error));
    CHECK(error.find(std::to_string(child)) != std::string::npos);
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
