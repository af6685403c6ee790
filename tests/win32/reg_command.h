#pragma once
// The tests change and read the registry the way a user or installer would:
// with reg.exe.

#include <windows.h>

#include <string>

// Runs reg.exe; true when it exits with status 0. What it prints goes to
// *output when given, and is discarded otherwise.
inline bool reg(const std::wstring& arguments, std::string* output = nullptr) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);
    HANDLE read_end = nullptr;
    HANDLE write_end = nul;
    if (output && CreatePipe(&read_end, &write_end, &inheritable, 0)) {
        SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = write_end;
    startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    std::wstring command = L"reg.exe " + arguments;
    const bool started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    CloseHandle(nul);
    if (write_end != nul) CloseHandle(write_end);
    // Read until reg.exe closes its end, so a long answer never fills the pipe.
    if (read_end) {
        char buffer[4096];
        DWORD read = 0;
        while (started && ReadFile(read_end, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            output->append(buffer, read);
        }
        CloseHandle(read_end);
    }
    if (!started) return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status == 0;
}
