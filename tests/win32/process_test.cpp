/*
 * Starts real child processes, mostly Tidewick.exe from the tests' own folder, and checks which of
 * them process::find_copies lists and how copies get closed. A test hands a child the name of an
 * Event, waits until the child sets it, and only then inspects the process; exit status and the
 * text in an OutputFile show afterwards how it ended. The helper classes own their handles and
 * files for one scope, so declaration order matters: a CopiedProgram must precede the Child that
 * runs it, to be deleted after that child has ended. Event and output names contain this process's
 * id, which keeps parallel runs apart.
 */
#include "lib/process.h"

#include <doctest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using process::Id;

const DWORD kPatience = 10000;  // ms

// Keeps the path up to and including the last backslash: C:\out\tests.exe and Tidewick.exe give
// C:\out\Tidewick.exe. The argument may itself contain a folder, as CopiedProgram's path does.
std::wstring beside_tests(const std::wstring& file) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    REQUIRE(length > 0);
    // A path that does not fit is cut and reported with the full buffer size, so a length equal to
    // MAX_PATH means an incomplete path.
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
        // TRUE makes the handle inheritable; without it a child could not write to the file.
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
    // Opens a second handle, which starts reading at the beginning. It has to share writing,
    // because handle_ is still open for that. The size is taken once, so call this after the child
    // has ended to get all its output.
    std::string text() const {
        const HANDLE file =
            CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        REQUIRE(file != INVALID_HANDLE_VALUE);
        std::string text(GetFileSize(file, nullptr), '\0');
        DWORD read = 0;
        // An empty file skips the read; read then stays 0 and the result is an empty string.
        const bool ok = text.empty() ||
                        ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
        // Closed before the check, since a failing REQUIRE leaves the function at once.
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
        // Widens char by char, which is right for ASCII only. A space inside the argument
        // separates words, so one string can carry an event name and a mode such as "stubborn".
        if (!argument.empty()) command += L" " + std::wstring(argument.begin(), argument.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (output) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            // STARTF_USESTDHANDLES replaces all three standard handles, so the input has to be
            // passed on as well.
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            startup.hStdOutput = output;
            startup.hStdError = output;
        }
        // CreateProcessW may write to the command line, hence the mutable string. Handles are
        // inherited only when there is an output, and then the child receives every inheritable
        // handle of this process, not just that one.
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
    // Waits up to kPatience for the end; it is not a glance at the current state.
    bool ended() const { return WaitForSingleObject(info_.hProcess, kPatience) == WAIT_OBJECT_0; }
    void end() {
        // Fails without effect if the process is already gone. Termination is asynchronous, so the
        // wait that follows is what makes the program file free to delete.
        TerminateProcess(info_.hProcess, 0);
        ended();
    }

private:
    // The open process handle keeps the exit status readable and the id from being reused after
    // the child has ended.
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

// Comparing the result with a list of one id demands that copy and no other.
std::vector<Id> ids(const std::vector<process::Copy>& copies) {
    std::vector<Id> result;
    for (const auto& copy : copies) result.push_back(copy.id());
    return result;
}

// A copy of a test program in a folder of its own beside the tests,
// removed at scope end.
class CopiedProgram {
public:
    CopiedProgram(const std::wstring& program, const std::wstring& folder, const std::wstring& name)
        : folder_(beside_tests(folder)), path_(folder + L"\\" + name) {
        // The result is ignored because the folder may remain from an earlier run; a file left in
        // it is overwritten by the copy.
        CreateDirectoryW(folder_.c_str(), nullptr);
        REQUIRE(CopyFileW(beside_tests(program).c_str(), beside_tests(path_).c_str(), FALSE));
    }
    CopiedProgram(const CopiedProgram&) = delete;
    CopiedProgram& operator=(const CopiedProgram&) = delete;
    ~CopiedProgram() {
        DeleteFileW(beside_tests(path_).c_str());
        // Only an empty folder can be removed, so the file has to go first.
        RemoveDirectoryW(folder_.c_str());
    }
    // Relative to the tests' folder, as Child takes it.
    const std::wstring& path() const { return path_; }

private:
    std::wstring folder_;
    std::wstring path_;
};

}  // namespace

// Also when the older copy was started through another spelling of its
// path: file names on Windows have no letter case.
TEST_CASE("of two copies the newer stays; the older closes through its window") {
    for (const wchar_t* first_name : {L"Tidewick.exe", L"TIDEWICK.EXE"}) {
        CAPTURE(std::string(first_name, first_name + wcslen(first_name)));
        const OutputFile first_output(L"tw-first");
        const OutputFile second_output(L"tw-second");
        const Event first_ready("tw-first-ready");
        const Event second_ready("tw-second-ready");
        Child first(first_name, first_ready.name(), first_output.handle());
        REQUIRE(first_ready.set());
        CHECK(ids(process::find_copies("tidewick.exe")) == std::vector<Id>{first.id()});

        Child second(L"Tidewick.exe", second_ready.name(), second_output.handle());
        const HANDLE both[] = {first.handle(), second.handle()};
        // Returns as soon as either process ends, and the difference is its index: 0 for first, 1
        // for second. A timeout gives 258 and fails the next check.
        const DWORD gone = WaitForMultipleObjects(2, both, FALSE, kPatience) - WAIT_OBJECT_0;
        REQUIRE(gone < 2);
        // Windows does not hand out process ids in order of start, so the second child may have
        // the lower one. The test accepts either outcome as long as the higher id stays.
        Child& ended = gone == 0 ? first : second;
        Child& kept = gone == 0 ? second : first;
        CHECK(kept.id() > ended.id());
        // The second copy ends the first only on its way to being ready.
        if (&kept == &second) REQUIRE(second_ready.set());
        CHECK(ids(process::find_copies("Tidewick.exe")) == std::vector<Id>{kept.id()});
        // Starts at the wrong value, so that a failed query cannot pass for status 0.
        DWORD status = 1;
        CHECK(GetExitCodeProcess(ended.handle(), &status));
        CHECK(status == 0);

        // Ended by force, this copy gets no chance to print, so its file must be empty, whereas
        // the one that closed through its window has reported both steps.
        kept.end();
        const OutputFile& ended_output = &ended == &first ? first_output : second_output;
        const OutputFile& kept_output = &kept == &first ? first_output : second_output;
        CHECK(ended_output.text() == "Close End\r\n");
        CHECK(kept_output.text().empty());
    }
}

TEST_CASE("a copy that does not close is ended by force, and only after the wait") {
    const Event first_ready("tw-stubborn-ready");
    const Event second_ready("tw-newer-ready");
    Child stubborn(L"Tidewick.exe", first_ready.name() + " stubborn");
    REQUIRE(first_ready.set());
    // Taken before the newer copy starts, so the measured time includes its startup and is only
    // checked against a lower limit. The unsigned difference survives a wrap of the counter: from
    // 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD asked = GetTickCount();
    Child newer(L"Tidewick.exe", second_ready.name());
    REQUIRE(stubborn.ended());
    CHECK(GetTickCount() - asked >= process::kCloseWait.count());
    DWORD status = 0;
    CHECK(GetExitCodeProcess(stubborn.handle(), &status));
    CHECK(status == 1);  // ended by force
    REQUIRE(second_ready.set());
}

// A program of the same name that is not this one is no copy; a copy of
// another file is one when it shows the ticker's window.
TEST_CASE("who counts as a copy") {
    // Has the file name of the test program but other contents and another folder. The sleeper is
    // already running when the list is made, and the list must still hold this process alone.
    const CopiedProgram stranger(L"tw_sleeper.exe", L"stranger", L"win32_backend_tests.exe");
    const Child before(stranger.path());
    // The calling process is itself part of the list when the name fits.
    CHECK(ids(process::find_copies("win32_backend_tests.exe")) ==
          std::vector<Id>{process::current_id()});
    CHECK(ids(process::find_copies(process::executable_name())) ==
          std::vector<Id>{process::current_id()});

    const CopiedProgram other_file(L"Tidewick.exe", L"other", L"Tidewick.exe");
    const Event other_ready("tw-other-ready");
    const OutputFile other_output(L"tw-other");
    Child with_window(other_file.path(), other_ready.name(), other_output.handle());
    REQUIRE(other_ready.set());
    CHECK(ids(process::find_copies("Tidewick.exe")) == std::vector<Id>{with_window.id()});

    const Event ready("tw-this-ready");
    Child copy(L"Tidewick.exe", ready.name());
    REQUIRE(ready.set());
    // The copy in the other folder must also be closed by a new start, not merely listed.
    REQUIRE(with_window.ended());
    CHECK(other_output.text() == "Close End\r\n");
    // A wait of 0 only looks: WAIT_TIMEOUT means the stranger is still running after all this.
    CHECK(WaitForSingleObject(before.handle(), 0) == WAIT_TIMEOUT);
}

// The handle opened while listing is the one ended through: a copy that
// has gone since is an error, never the process that has its id now.
TEST_CASE("a listed copy that has gone since cannot be ended") {
    const Event ready("tw-listed-ready");
    Child program(L"Tidewick.exe", ready.name());
    REQUIRE(ready.set());
    // Listed while the program runs, so that ending it next leaves an entry for a process that is
    // gone.
    const auto copies = process::find_copies("Tidewick.exe");
    REQUIRE(ids(copies) == std::vector<Id>{program.id()});
    program.end();
    std::string error;
    CHECK_FALSE(process::end_copy(copies.front(), &error));
    // The message must name the id, so a reader can tell which copy was meant.
    CHECK(error.find(std::to_string(program.id())) != std::string::npos);
}

TEST_CASE("an interrupt from the console prints Exiting... and ends with status 0") {
    const OutputFile output(L"tw-interrupt");
    const Event ready("tw-interrupt-ready");
    const Child program(L"Tidewick.exe", ready.name() + " interrupt", output.handle());
    // The program has to end by itself here. Calling end() would also produce status 0 and hide an
    // interrupt that did nothing.
    REQUIRE(program.ended());
    DWORD status = 1;
    CHECK(GetExitCodeProcess(program.handle(), &status));
    CHECK(status == 0);
    CHECK(output.text() == "Exiting...\r\n");
}
