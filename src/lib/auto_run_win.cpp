// Windows: the value `app_name` under HKCU's Run key.
#include <windows.h>

#include <optional>
#include <string>

#include "lib/auto_run.h"
#include "lib/win_text.h"

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring exe_path() {
    // Paths may be longer than MAX_PATH; a full buffer means the path was cut.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], size);
        if (length == 0) return {};
        if (length < size) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The REG_SZ data of a Run value without its terminating null; absent when
// the key or the value is missing or the value is of another type.
std::optional<std::wstring> run_value(const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring data;
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    LONG status = ERROR_MORE_DATA;
    // The value can grow between the size query and the read; ask again then.
    while (status == ERROR_MORE_DATA) {
        data.resize(bytes / sizeof(wchar_t) + 1);
        bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(&data[0]), &bytes);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    // Measured by the size read, not by the first null, so data with a
    // null inside never passes for a shorter path.
    data.resize(bytes / sizeof(wchar_t));
    while (!data.empty() && data.back() == L'\0') data.pop_back();
    return data;
}

}  // namespace

std::string get_exe_path() {
    return to_utf8(exe_path());
}

bool is_auto_start_enabled(const std::string& app_name) {
    const std::wstring name = to_wide(app_name);
    const std::wstring exe = exe_path();
    if (name.empty() || exe.empty()) return false;
    const auto data = run_value(name);
    return data && (*data == exe || *data == L"\"" + exe + L"\"");
}
