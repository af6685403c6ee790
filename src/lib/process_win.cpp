// Windows: processes from a Toolhelp32 snapshot, each owner read from its
// token, held and ended through the handle opened while listing.
#include <windows.h>
// Toolhelp32 needs the types of windows.h first.
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/auto_run.h"
#include "lib/process.h"
#include "lib/win_text.h"

namespace process {

namespace {

// The property that marks the ticker's window.
const wchar_t kMark[] = L"tidewick-ticker";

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

// The full path of the process's executable; empty when it cannot be read.
std::wstring image_path(HANDLE process) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, &path[0], &size)) {
            path.resize(size);
            return path;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() > 32768) return {};
        path.resize(path.size() * 2);
    }
}

// The same file on disk, whatever the spelling of its path: the volume and
// the file's index on it, or where those cannot be read the path itself.
bool same_file(const std::wstring& a, const std::wstring& b) {
    if (a.empty() || b.empty()) return false;
    const auto identity = [](const std::wstring& path) -> std::optional<std::wstring> {
        const HANDLE raw = CreateFileW(path.c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
        if (raw == INVALID_HANDLE_VALUE) return std::nullopt;
        const UniqueHandle file(raw);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
        return std::to_wstring(info.dwVolumeSerialNumber) + L":" +
               std::to_wstring(info.nFileIndexHigh) + L":" + std::to_wstring(info.nFileIndexLow);
    };
    const auto ia = identity(a);
    const auto ib = identity(b);
    if (ia && ib) return *ia == *ib;
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

struct WindowSearch {
    DWORD owner;
    std::vector<HWND> found;
};

BOOL CALLBACK collect_marked(HWND window, LPARAM search_pointer) {
    auto* search = reinterpret_cast<WindowSearch*>(search_pointer);
    DWORD owner = 0;
    if (GetPropW(window, kMark) && GetWindowThreadProcessId(window, &owner) &&
        owner == search->owner) {
        search->found.push_back(window);
    }
    return TRUE;
}

// The marked ticker windows of a process: top-level, or docked into the
// taskbar, where the ticker is a child of the rebar.
std::vector<HWND> ticker_windows(DWORD owner) {
    WindowSearch search{owner, {}};
    EnumWindows(collect_marked, reinterpret_cast<LPARAM>(&search));
    if (const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr)) {
        EnumChildWindows(taskbar, collect_marked, reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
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

void mark_ticker_window(Handle window) {
    const HWND hwnd = reinterpret_cast<HWND>(window);
    DWORD owner = 0;
    if (GetWindowThreadProcessId(hwnd, &owner) == 0 || owner != GetCurrentProcessId()) return;
    SetPropW(hwnd, kMark, reinterpret_cast<HANDLE>(1));
}

Copy::Copy(Copy&& other) noexcept : id_(other.id_), handle_(other.handle_) {
    other.handle_ = 0;
}

Copy& Copy::operator=(Copy&& other) noexcept {
    std::swap(id_, other.id_);
    std::swap(handle_, other.handle_);
    return *this;
}

Copy::~Copy() {
    if (handle_ != 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::vector<Copy> find_copies(const std::string& name) {
    const std::wstring wanted = to_wide(name);
    std::vector<Copy> copies;
    HANDLE raw = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (wanted.empty() || raw == INVALID_HANDLE_VALUE) return copies;
    const UniqueHandle snapshot(raw);
    const std::wstring own_image = image_path(GetCurrentProcess());
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        // File names on Windows have no letter case: TIDEWICK.EXE is Tidewick.exe.
        if (CompareStringOrdinal(wanted.c_str(), -1, entry.szExeFile, -1, TRUE) != CSTR_EQUAL) {
            continue;
        }
        // Held from here to the end: while open, its id names no other process.
        const HANDLE process = OpenProcess(
            PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
            entry.th32ProcessID);
        if (!process) continue;
        Copy copy(entry.th32ProcessID, reinterpret_cast<std::intptr_t>(process));
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0 || !of_current_user(process)) continue;
        if (same_file(image_path(process), own_image) ||
            !ticker_windows(entry.th32ProcessID).empty()) {
            copies.push_back(std::move(copy));
        }
    }
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return a.id() < b.id(); });
    return copies;
}

bool end_copy(const Copy& copy, std::string* error, std::chrono::milliseconds close_wait) {
    const HANDLE process = reinterpret_cast<HANDLE>(copy.handle());
    // A handle still held keeps an ended process openable.
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
        return fail(error, copy.id(), "it has ended already");
    }
    // Asked first: its ticker closes as from its menu and gives the taskbar
    // back its room. A copy without a ticker window yet has nothing to ask.
    bool asked = false;
    for (const HWND window : ticker_windows(static_cast<DWORD>(copy.id()))) {
        asked = PostMessageW(window, WM_CLOSE, 0, 0) || asked;
    }
    if (asked && WaitForSingleObject(process, static_cast<DWORD>(close_wait.count())) ==
                     WAIT_OBJECT_0) {
        return true;
    }
    if (!TerminateProcess(process, 1) && WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
        return fail(error, copy.id(), error_text(GetLastError()));
    }
    // Termination completes after the call returns.
    WaitForSingleObject(process, static_cast<DWORD>(kGoneWait.count()));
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
