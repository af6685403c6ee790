#include "lib/auto_run.h"

#include <doctest.h>
#include <windows.h>

#include <cwctype>
#include <string>

#include "reg_command.h"

namespace {

const std::wstring kRunKey = L"\"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\"";

// reg.exe takes \" inside a quoted argument as a literal quote.
void set_run_value(const std::wstring& name, const std::wstring& data,
                   const std::wstring& type = L"REG_SZ") {
    std::wstring escaped;
    for (wchar_t c : data) escaped += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
    REQUIRE(reg(L"add " + kRunKey + L" /v \"" + name + L"\" /t " + type + L" /d \"" + escaped +
                L"\" /f"));
}

void delete_run_value(const std::wstring& name) {
    reg(L"delete " + kRunKey + L" /v \"" + name + L"\" /f");  // already absent is fine
}

std::wstring exe_path() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    REQUIRE(length > 0);
    REQUIRE(length < MAX_PATH);
    return std::wstring(path, length);
}

std::string utf8(const std::wstring& wide) {
    const int size = static_cast<int>(wide.size());
    std::string text(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                                                  nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, &text[0], static_cast<int>(text.size()),
                        nullptr, nullptr);
    return text;
}

// Leaves no value of the test behind in the prefix.
class RunValue {
public:
    explicit RunValue(std::wstring name) : name_(std::move(name)) { delete_run_value(name_); }
    RunValue(const RunValue&) = delete;
    RunValue& operator=(const RunValue&) = delete;
    ~RunValue() { delete_run_value(name_); }

private:
    std::wstring name_;
};

}  // namespace

TEST_CASE("the executable's path is the module's full path in UTF-8") {
    CHECK(get_exe_path() == utf8(exe_path()));
}

TEST_CASE("auto start is enabled exactly when the Run value holds this executable") {
    const RunValue cleanup(L"Tidewick");
    const std::wstring exe = exe_path();
    std::wstring upper = exe;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    REQUIRE(upper != exe);

    struct Case {
        const char* name;
        std::wstring data;
        std::wstring type;
        bool enabled;
    };
    const Case cases[] = {
        {"bare path", exe, L"REG_SZ", true},
        {"quoted path", L"\"" + exe + L"\"", L"REG_SZ", true},
        {"other case", upper, L"REG_SZ", false},
        {"other path", L"C:\\Program Files\\Tidewick\\Tidewick.exe", L"REG_SZ", false},
        {"quoted with an argument", L"\"" + exe + L"\" --x", L"REG_SZ", false},
        {"quote on one side", L"\"" + exe, L"REG_SZ", false},
        {"empty", L"", L"REG_SZ", false},
        {"not REG_SZ", exe, L"REG_EXPAND_SZ", false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        set_run_value(L"Tidewick", c.data, c.type);
        CHECK(is_auto_start_enabled("Tidewick") == c.enabled);
    }

    delete_run_value(L"Tidewick");
    CHECK_FALSE(is_auto_start_enabled("Tidewick"));
}

TEST_CASE("the value name is UTF-8 and must match the whole name") {
    const RunValue cleanup(L"Tidewick 测试");
    set_run_value(L"Tidewick 测试", exe_path());
    CHECK(is_auto_start_enabled(u8"Tidewick 测试"));
    CHECK_FALSE(is_auto_start_enabled("Tidewick"));
    CHECK_FALSE(is_auto_start_enabled(""));
    CHECK_FALSE(is_auto_start_enabled("\xff\xfe"));
}

TEST_CASE(
    "set_auto_start writes the path, quoted when it holds a blank, and disabling removes it") {
    const RunValue cleanup(L"Tidewick");
    const std::wstring query = L"query " + kRunKey + L" /v Tidewick";
    struct Case {
        const char* path;
        const char* stored;
    };
    for (const Case& c : {Case{"C:\\Program Files\\Tidewick\\Tidewick.exe",
                               "\"C:\\Program Files\\Tidewick\\Tidewick.exe\""},
                          Case{"C:\\Tidewick\\Tidewick.exe", "C:\\Tidewick\\Tidewick.exe"}}) {
        CAPTURE(c.path);
        std::string error;
        CHECK(set_auto_start("Tidewick", c.path, &error));
        std::string shown;
        REQUIRE(reg(query, &shown));
        CHECK(shown.find(std::string("REG_SZ    ") + c.stored + "\r\n") != std::string::npos);
    }

    std::string error;
    CHECK(disable_auto_start("Tidewick", &error));
    CHECK_FALSE(reg(query));
    CHECK(disable_auto_start("Tidewick", &error));
    CHECK(error.empty());
}

TEST_CASE("auto start set to this executable reads as enabled") {
    const RunValue cleanup(L"Tidewick");
    std::string error;
    REQUIRE(set_auto_start("Tidewick", get_exe_path(), &error));
    CHECK(is_auto_start_enabled("Tidewick"));
    REQUIRE(disable_auto_start("Tidewick", &error));
    CHECK_FALSE(is_auto_start_enabled("Tidewick"));
}

TEST_CASE("auto start refuses an empty or broken name or path and writes nothing") {
    const RunValue cleanup(L"Tidewick");
    struct Case {
        const char* name;
        const char* path;
    };
    for (const Case& c : {Case{"", "C:\\Tidewick.exe"}, Case{"Tidewick", ""},
                          Case{"\xff\xfe", "C:\\Tidewick.exe"}, Case{"Tidewick", "C:\\\xff.exe"}}) {
        CAPTURE(c.name);
        CAPTURE(c.path);
        std::string error;
        CHECK_FALSE(set_auto_start(c.name, c.path, &error));
        CHECK_FALSE(error.empty());
    }
    CHECK_FALSE(reg(L"query " + kRunKey + L" /v Tidewick"));
    // An empty name would have written the key's default value.
    CHECK(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"",
                       RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND);
    std::string error;
    CHECK_FALSE(disable_auto_start("", &error));
    CHECK_FALSE(error.empty());
}
