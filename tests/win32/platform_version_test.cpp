/*
 * Writes version values into the machine's registry with reg.exe and checks what
 * get_windows_system_info makes of them. Each test first creates a SavedVersionValues, whose
 * destructor restores the values, so that object must come before the first change. The process
 * needs write access to HKLM, and since the key is shared by the whole system, two runs at once
 * would disturb each other.
 */
#include "lib/platform_version.h"

#include <doctest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "reg_command.h"

namespace {

// The inner quotes are part of the text: the path contains a space, and reg.exe would otherwise
// see two arguments.
const std::wstring kVersionKey = L"\"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\"";

void set_value(const std::wstring& name, const std::wstring& data,
               const std::wstring& type = L"REG_SZ") {
    // Quoting the data lets an empty string or a leading space, as in " 22000", reach reg.exe
    // intact. /f overwrites without asking, as nobody is there to answer.
    REQUIRE(
        reg(L"add " + kVersionKey + L" /v " + name + L" /t " + type + L" /d \"" + data + L"\" /f"));
}

void delete_value(const std::wstring& name) {
    reg(L"delete " + kVersionKey + L" /v " + name + L" /f");  // already absent is fine
}

// Puts the version values back byte for byte, whatever the test did to them.
class SavedVersionValues {
public:
    SavedVersionValues() {
        // Asking for the right to write here makes a test without it stop before it changes
        // anything. The handle stays open for the destructor.
        REQUIRE(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                              L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) == ERROR_SUCCESS);
        // A test that changes a further value must have its name added here, or the change
        // outlives the test.
        for (const wchar_t* name : {L"ProductName", L"CurrentBuildNumber", L"DisplayVersion"}) {
            Value value;
            value.name = name;
            DWORD bytes = 0;
            // Without a buffer the call reports just the type and size, and the second call then
            // fetches that many bytes. A failure here counts as absent.
            value.present = RegQueryValueExW(key_, name, nullptr, &value.type, nullptr, &bytes) ==
                            ERROR_SUCCESS;
            value.data.resize(bytes);
            if (value.present)
                REQUIRE(RegQueryValueExW(key_, name, nullptr, &value.type, value.data.data(),
                                         &bytes) == ERROR_SUCCESS);
            saved_.push_back(value);
        }
    }
    SavedVersionValues(const SavedVersionValues&) = delete;
    SavedVersionValues& operator=(const SavedVersionValues&) = delete;
    // Also runs when a failed REQUIRE unwinds the test. A value that was absent at the start is
    // deleted, so one that a test created does not stay behind.
    ~SavedVersionValues() {
        for (const Value& value : saved_) {
            if (value.present)
                RegSetValueExW(key_, value.name.c_str(), 0, value.type, value.data.data(),
                               static_cast<DWORD>(value.data.size()));
            else
                RegDeleteValueW(key_, value.name.c_str());
        }
        RegCloseKey(key_);
    }

private:
    struct Value {
        std::wstring name;
        bool present = false;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    HKEY key_ = nullptr;
    std::vector<Value> saved_;
};

}  // namespace

TEST_CASE("the registry's version values are read and the build picks the Windows flags") {
    const SavedVersionValues saved;
    set_value(L"ProductName", L"Windows 10 专业版");
    set_value(L"DisplayVersion", L"21H2");

    struct Case {
        const wchar_t* build;
        int number;
        bool windows_11, windows_10;
    };
    // Each limit is tested on both sides: 22000 against 21999, and 10240 against 10239. The
    // product name says Windows 10 throughout, so build 22000 shows that the flags follow the
    // number and not the name.
    for (const Case& c :
         {Case{L"22000", 22000, true, false}, Case{L"21999", 21999, false, true},
          Case{L"10240", 10240, false, true}, Case{L"10239", 10239, false, false}}) {
        CAPTURE(c.number);
        set_value(L"CurrentBuildNumber", c.build);
        const WindowsSystemInfo info = get_windows_system_info();
        CHECK(info.build_number == c.number);
        CHECK(info.is_windows_11 == c.windows_11);
        CHECK(info.is_windows_10 == c.windows_10);
        // The registry holds UTF-16; the result is expected in UTF-8.
        CHECK(info.product_name == std::string(u8"Windows 10 专业版"));
        CHECK(info.display_version == std::string("21H2"));
    }
}

TEST_CASE("a missing DisplayVersion is absent and the rest is still read") {
    const SavedVersionValues saved;
    set_value(L"CurrentBuildNumber", L"19045");
    delete_value(L"DisplayVersion");

    const WindowsSystemInfo info = get_windows_system_info();
    CHECK_FALSE(info.display_version);
    CHECK(info.build_number == 19045);
    CHECK(info.is_windows_10);
    CHECK(info.product_name);
}

TEST_CASE("a build number that is not a whole number leaves it absent and both flags false") {
    const SavedVersionValues saved;
    struct Case {
        const wchar_t* data;
        const wchar_t* type;
    };
    // Letters, a trailing letter, a leading space, nothing, a number too large for 32 bits, and
    // good digits under the wrong registry type. Accepting the leading digits of "22000a" would
    // wrongly set the Windows 11 flag.
    for (const Case& c :
         {Case{L"abc", L"REG_SZ"}, Case{L"22000a", L"REG_SZ"}, Case{L" 22000", L"REG_SZ"},
          Case{L"", L"REG_SZ"}, Case{L"99999999999", L"REG_SZ"}, Case{L"22000", L"REG_DWORD"}}) {
        CAPTURE(std::wstring(c.data) + L" " + c.type);
        set_value(L"CurrentBuildNumber", c.data, c.type);
        const WindowsSystemInfo info = get_windows_system_info();
        CHECK_FALSE(info.build_number);
        CHECK_FALSE(info.is_windows_11);
        CHECK_FALSE(info.is_windows_10);
        // One unusable value must not keep the others from being read.
        CHECK(info.product_name);
    }
}
