// Windows: the version values under HKLM's "Windows NT\CurrentVersion" key.
#include <windows.h>

#include <charconv>
#include <cwchar>
#include <string>

#include "lib/platform_version.h"
#include "lib/win_text.h"

namespace {

class VersionKey {
public:
    VersionKey() {
        // The 64-bit view, so that a 32-bit build reads what Windows itself reports.
        const LONG status =
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                          KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key_);
        if (status != ERROR_SUCCESS) key_ = nullptr;
    }
    ~VersionKey() {
        if (key_) RegCloseKey(key_);
    }
    VersionKey(const VersionKey&) = delete;
    VersionKey& operator=(const VersionKey&) = delete;

    // A REG_SZ value as UTF-8; absent when missing, of another type or unreadable.
    std::optional<std::string> text(const wchar_t* name) const {
        if (!key_) return std::nullopt;
        std::wstring buffer;
        DWORD bytes = 0;
        LONG status = ERROR_MORE_DATA;
        // The value can grow between the size query and the read; ask again then.
        while (status == ERROR_MORE_DATA) {
            buffer.resize(bytes / sizeof(wchar_t) + 1);
            bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
            status = RegGetValueW(key_, nullptr, name, RRF_RT_REG_SZ, nullptr, &buffer[0], &bytes);
        }
        if (status != ERROR_SUCCESS) return std::nullopt;
        buffer.resize(std::wcslen(buffer.c_str()));
        return to_utf8(buffer);
    }

private:
    HKEY key_ = nullptr;
};

std::optional<int> whole_number(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const char* first = text->data();
    const char* last = first + text->size();
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

WindowsSystemInfo get_windows_system_info() {
    const VersionKey key;
    WindowsSystemInfo info;
    info.product_name = key.text(L"ProductName");
    info.build_number = whole_number(key.text(L"CurrentBuildNumber"));
    info.display_version = key.text(L"DisplayVersion");
    classify_windows_build(info);
    return info;
}
