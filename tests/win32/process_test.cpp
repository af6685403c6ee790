#include "lib/process.h"

#include <doctest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using process::Id;

const DWORD kPatience = 10000;  // ms

std::wstring beside_tests(const std::wstring& file) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    REQUIRE(length > 0);
    REQUIRE(length < MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + file;
}

// A file that a child writes its standard output to; removed at scope end.
class OutputFile {
public:
    explicit OutputFile(const std::wstring& name) {
        wchar_t folder[MAX_PATH];
        REQUIRE(GetTempPathW(MAX_PATH, folder) > 0);
        path_ = folder + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inheritable, CREATE_ALWAYS, 0, nullptr);
        REQUIRE(handle_ != INVALID_HANDLE_VALUE);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        CloseHandle(handle_);
        DeleteFileW(path_.c_str());
    }

    HANDLE handle() const { return handle_; }
    std::string text() const {
        const HANDLE file =
            CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        REQUIRE(file != INVALID_HANDLE_VALUE);
        std::string text(GetFileSize(file, nullptr), '\0');
        DWORD read = 0;
        const bool ok = text.empty() ||
                        ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
        CloseHandle(file);
        REQUIRE(ok);
        return text.substr(0, read);
    }

private:
    std::wstring path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A program the test started, ended and waited for at scope end.
class Child {
public:
    Child(const std::wstring& program, const std::string& argument = {}, HANDLE output = nullptr,
          DWORD flags = 0) {
        std::wstring command = L"\"" + beside_tests(program) + L"\"";
        if (!argument.empty()) command += L" " + std::wstring(argument.begin(), argument.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (output) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            startup.hStdOutput = output;
            startup.hStdError = output;
        }
        REQUIRE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, output != nullptr, flags,
                               nullptr, nullptr, &startup, &info_));
        CloseHandle(info_.hThread);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        end();
        CloseHandle(info_.hProcess);
    }

    Id id() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }
    bool ended() const { return WaitForSingleObject(info_.hProcess, kPatience) == WAIT_OBJECT_0; }
    void end() {
        TerminateProcess(info_.hProcess, 0);
        ended();
    }

private:
    PROCESS_INFORMATION info_{};
};

// A named event a child sets.
class Event {
public:
    explicit Event(const std::string& name)
        : name_(name + "-" + std::to_string(GetCurrentProcessId())),
          handle_(CreateEventA(nullptr, TRUE, FALSE, name_.c_str())) {
        REQUIRE(handle_ != nullptr);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { CloseHandle(handle_); }

    const std::string& name() const { return name_; }
    bool set() const { return WaitForSingleObject(handle_, kPatience) == WAIT_OBJECT_0; }

private:
    std::string name_;
    HANDLE handle_;
};

}  // namespace

TEST_CASE("of two copies of the program, the one with the higher id stays, and neither prints") {
    const OutputFile first_output(L"tw-first");
    const OutputFile second_output(L"tw-second");
    const Event first_ready("tw-first-ready");
    const Event second_ready("tw-second-ready");
    Child first(L"Tidewick.exe", first_ready.name(), first_output.handle());
    REQUIRE(first_ready.set());
    CHECK(process::find_by_name("Tidewick.exe") == std::vector<Id>{first.id()});

    Child second(L"Tidewick.exe", second_ready.name(), second_output.handle());
    const HANDLE both[] = {first.handle(), second.handle()};
    const DWORD gone = WaitForMultipleObjects(2, both, FALSE, kPatience) - WAIT_OBJECT_0;
    REQUIRE(gone < 2);
    Child& ended = gone == 0 ? first : second;
    Child& kept = gone == 0 ? second : first;
    CHECK(kept.id() > ended.id());
    // The second copy ends the first only on its way to being ready.
    if (&kept == &second) REQUIRE(second_ready.set());
    CHECK(process::find_by_name("Tidewick.exe") == std::vector<Id>{kept.id()});

    kept.end();
    CHECK(first_output.text().empty());
    CHECK(second_output.text().empty());
}

TEST_CASE("find_by_name lists the running copies of exactly that name in ascending order") {
    const Child a(L"tw_sleeper.exe");
    const Child b(L"tw_sleeper.exe");
    const Child c(L"tw_sleeper.exe");
    std::vector<Id> ids{a.id(), b.id(), c.id()};
    std::sort(ids.begin(), ids.end());
    CHECK(process::find_by_name("tw_sleeper.exe") == ids);

    CHECK(process::executable_name() == "win32_backend_tests.exe");
    CHECK(process::find_by_name(process::executable_name()) ==
          std::vector<Id>{process::current_id()});

    for (const char* name : {"tw_sleeper", "sleeper.exe", "tw_sleeper.exe ", "TW_SLEEPER.EXE",
                             "no_such_program.exe", ""}) {
        CAPTURE(name);
        CHECK(process::find_by_name(name).empty());
    }
}

TEST_CASE("terminate ends a process at once, and a process that has ended is an error") {
    Child sleeper(L"tw_sleeper.exe");
    std::string error;
    CHECK(process::terminate(sleeper.id(), &error));
    REQUIRE(sleeper.ended());

    // Its handle, still open here, keeps the ended process around.
    CHECK_FALSE(process::terminate(sleeper.id(), &error));
    CHECK(error.find(std::to_string(sleeper.id())) != std::string::npos);

    for (const Id id : {Id{-1}, Id{0x100000000} + process::current_id()}) {
        CAPTURE(id);
        error.clear();
        CHECK_FALSE(process::terminate(id, &error));
        CHECK_FALSE(error.empty());
    }
}

TEST_CASE("an interrupt from the console prints Exiting... and ends with status 0") {
    const OutputFile output(L"tw-interrupt");
    const Event ready("tw-interrupt-ready");
    const Child program(L"Tidewick.exe", ready.name() + " interrupt", output.handle());
    REQUIRE(program.ended());
    DWORD status = 1;
    CHECK(GetExitCodeProcess(program.handle(), &status));
    CHECK(status == 0);
    CHECK(output.text() == "Exiting...\r\n");
}
