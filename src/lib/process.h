#pragma once
// The running copies of a program, and how the process ends. Qt-free: the
// Windows backend uses a Toolhelp32 snapshot and TerminateProcess, the Linux
// backend /proc and signals. Only processes of the current user are ever
// listed or ended, even where the rights would allow more.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace process {

using Id = std::int64_t;

Id current_id();

// File name of the running program's executable, without its folder
// ("Tidewick.exe"); a renamed copy answers its own name.
std::string executable_name();

// Ids of the running processes of the current user whose executable's file
// name is exactly `name`, in ascending order.
std::vector<Id> find_by_name(const std::string& name);

// Ends the process at once; it gets no chance to clean up. Returns once it
// has gone (at most a couple of seconds), so what it held, such as its
// hotkeys, is free. False with *error when it cannot be ended (it has ended
// already, no rights).
bool terminate(Id id, std::string* error);

// The single-instance rule: of the copies named `name`, all but the one with
// the highest id are ended, in ascending order, the calling process
// included when it is not the highest (it then ends itself there, leaving
// the copies after it running). Prints nothing. Stops at the first copy that
// cannot be ended and returns why.
std::optional<std::string> end_other_copies(const std::string& name);

// While one lives, an interrupt from the console (Ctrl+C) prints
// "Exiting..." on standard output and ends the process with exit status 0.
class ExitOnInterrupt {
public:
    ExitOnInterrupt();
    ~ExitOnInterrupt();  // the previous handling comes back
    ExitOnInterrupt(const ExitOnInterrupt&) = delete;
    ExitOnInterrupt& operator=(const ExitOnInterrupt&) = delete;
};

// After start-up, a request to end (SIGTERM at logout, SIGINT from Ctrl+C):
// the returned descriptor becomes readable once one arrived, so an event
// loop can close the program through its usual path. Installs the handling
// on first call. -1 on systems without such requests (Windows).
int termination_requests();

}  // namespace process
