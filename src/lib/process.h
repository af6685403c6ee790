#pragma once
// The running copies of a program, and how the process ends. Qt-free: the
// Windows backend uses a Toolhelp32 snapshot and process handles, the Linux
// backend /proc and pidfds. Only processes of the current user are ever
// listed or ended, even where the rights would allow more.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace process {

using Id = std::int64_t;
using Handle = std::uintptr_t;  // a native window handle

Id current_id();

// File name of the running program's executable, without its folder
// ("Tidewick.exe"); a renamed copy answers its own name.
std::string executable_name();

// What marks the ticker's window: its window role on X11, a window
// property on Windows.
inline constexpr char kTickerMark[] = "tidewick-ticker";
// Marks `window`, a window of this process that exists on the display; a
// window of another process is left alone.
void mark_ticker_window(Handle window);

// A running copy of this program: a process of the current user whose
// executable has the name looked for (in any letter case on Windows) and
// that is this program: its executable is the same file as this one's, or
// it owns a window marked as the ticker's. Anything else of that name is
// no copy. The copy is held open from listing to ending (a pidfd, a process
// handle), so its id can never come to name another process.
class Copy {
public:
    Copy(Id id, std::intptr_t handle) : id_(id), handle_(handle) {}
    Copy(Copy&& other) noexcept;
    Copy& operator=(Copy&& other) noexcept;
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    ~Copy();

    Id id() const { return id_; }
    std::intptr_t handle() const { return handle_; }

private:
    Id id_;
    std::intptr_t handle_;  // -1 or 0: none
};

// The copies named `name`, this process among them when it is one, in
// ascending order of id.
std::vector<Copy> find_copies(const std::string& name);

// How long a copy asked to close has before it is ended by force, and how
// long after that it may take to be gone.
inline constexpr std::chrono::milliseconds kCloseWait{2000};
inline constexpr std::chrono::milliseconds kGoneWait{2000};

// Asks the copy to close (SIGTERM; WM_CLOSE to its ticker window on
// Windows), which its ticker takes as a quit, and ends it by force when it
// is still there after `close_wait`. Returns once it has gone, so what it
// held, such as its hotkeys, is free. False with *error when it cannot be
// ended (it has ended already, no rights).
bool end_copy(const Copy& copy, std::string* error,
              std::chrono::milliseconds close_wait = kCloseWait);

// What the single-instance rule did.
struct RuleOutcome {
    // Why it stopped at a copy that could not be ended.
    std::optional<std::string> error;
    // A copy with a higher id than this process runs: this one is to end.
    bool newer_copy_runs = false;
};

// The single-instance rule: of the copies named `name`, all but the one
// with the highest id end, in ascending order. When this process is not
// the highest, the rule stops at its own place and says so, leaving the
// copies after it running: the caller then ends. Prints nothing. Stops at
// the first copy that cannot be ended.
RuleOutcome end_other_copies(const std::string& name);

// While one lives, an interrupt from the console (Ctrl+C) prints
// "Exiting..." on standard output and ends the process with exit status 0.
class ExitOnInterrupt {
public:
    ExitOnInterrupt();
    ~ExitOnInterrupt();  // the previous handling comes back
    ExitOnInterrupt(const ExitOnInterrupt&) = delete;
    ExitOnInterrupt& operator=(const ExitOnInterrupt&) = delete;
};

// After start-up, a request to end (SIGTERM at logout or from another
// copy's single-instance rule, SIGINT from Ctrl+C): the returned descriptor
// becomes readable once one arrived, so an event loop can close the program
// through its usual path. Installs the handling on first call. -1 on
// systems without such requests (Windows).
int termination_requests();

}  // namespace process
