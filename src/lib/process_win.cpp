// Windows: processes from a Toolhelp32 snapshot, each owner read from its token.
#include <windows.h>
// Toolhelp32 needs the types of windows.h first.
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lib/auto_run.h"
#include "lib/process.h"
#include "lib/win_text.h"

namespace process {

namespace {

// How long terminate() waits for an ended process to be gone.
const DWORD kEndWaitMs = 2000;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
// For handles that are null on failure; a snapshot is checked for
// INVALID_HANDLE_VALUE before it is wrapped.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The TOKEN_USER of the process behind `process`, with its SID; empty when
// the token cannot be read.
std::vector<BYTE> token_user(HANDLE process) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
    const UniqueHandle token(raw);
    DWORD bytes = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &bytes);
    std::vector<BYTE> user(bytes);
    if (bytes == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), bytes, &bytes)) {
        return {};
    }
    return user;
}

bool same_user(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    return !a.empty() && !b.empty() &&
           EqualSid(reinterpret_cast<const TOKEN_USER*>(a.data())->User.Sid,
                    reinterpret_cast<const TOKEN_USER*>(b.data())->User.Sid);
}

bool of_current_user(HANDLE process) {
    static const std::vector<BYTE> me = token_user(GetCurrentProcess());
    return same_user(token_user(process), me);
}

bool fail(std::string* error, Id id, const std::string& why) {
    *error = "process " + std::to_string(id) + ": " + why;
    return false;
}

BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    std::fputs("Exiting...\n", stdout);
    std::fflush(stdout);
    // This runs on a thread of its own; exit() would run the static
    // destructors under the feet of the main thread.
    ExitProcess(0);
}

}  // namespace

Id current_id() {
    return GetCurrentProcessId();
}

std::string executable_name() {
    const std::string path = get_exe_path();
    return path.substr(path.find_last_of("\\/") + 1);
}

std::vector<Id> find_by_name(const std::string& name) {
    const std::wstring wanted = to_wide(name);
    std::vector<Id> ids;
    HANDLE raw = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (wanted.empty() || raw == INVALID_HANDLE_VALUE) return ids;
    const UniqueHandle snapshot(raw);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (wanted != entry.szExeFile) continue;
        const UniqueHandle process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (process && of_current_user(process.get())) ids.push_back(entry.th32ProcessID);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool terminate(Id id, std::string* error) {
    // Cut to 32 bits, an id out of range could name another process.
    if (id < 0 || id > MAXDWORD) return fail(error, id, "no such process");
    const UniqueHandle process(
        OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                    static_cast<DWORD>(id)));
    if (!process) return fail(error, id, error_text(GetLastError()));
    // A handle still held elsewhere keeps an ended process openable.
    if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
        return fail(error, id, "it has ended already");
    }
    if (!of_current_user(process.get())) return fail(error, id, "it belongs to another user");
    if (!TerminateProcess(process.get(), 1)) return fail(error, id, error_text(GetLastError()));
    // Termination completes after the call returns.
    WaitForSingleObject(process.get(), kEndWaitMs);
    return true;
}

ExitOnInterrupt::ExitOnInterrupt() {
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

ExitOnInterrupt::~ExitOnInterrupt() {
    SetConsoleCtrlHandler(on_console_event, FALSE);
}

int termination_requests() {
    return -1;
}

}  // namespace process
