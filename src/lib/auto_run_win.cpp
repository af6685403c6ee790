// Windows: the value `app_name` under HKCU's Run key.
#include <windows.h>

#include <optional>
#include <string>

#include "lib/auto_run.h"
#include "lib/win_text.h"

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

enum class Open { existing, or_create };

// The Run key, opened for one operation and closed at scope end.
class RunKey {
public:
    RunKey(REGSAM access, Open how) {
        status_ = how == Open::or_create
                      ? RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, access, nullptr,
                                        &key_, nullptr)
                      : RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, access, &key_);
        if (status_ != ERROR_SUCCESS) key_ = nullptr;
    }
    ~RunKey() {
        if (key_) RegCloseKey(key_);
    }
    RunKey(const RunKey&) = delete;
    RunKey& operator=(const RunKey&) = delete;

    HKEY get() const { return key_; }
    LONG status() const { return status_; }

private:
    HKEY key_ = nullptr;
    LONG status_ = ERROR_SUCCESS;
};

bool fail(std::string* error, const std::string& what, LONG status) {
    *error = what + ": " + error_text(static_cast<DWORD>(status));
    return false;
}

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
    const RunKey key(KEY_QUERY_VALUE, Open::existing);
    if (!key.get()) return std::nullopt;
    std::wstring data;
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    LONG status = ERROR_MORE_DATA;
    // The value can grow between the size query and the read; ask again then.
    while (status == ERROR_MORE_DATA) {
        data.resize(bytes / sizeof(wchar_t) + 1);
        bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(&data[0]), &bytes);
    }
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

bool set_auto_start(const std::string& app_name, const std::string& exe_path, std::string* error) {
    const std::wstring name = to_wide(app_name);
    std::wstring path = to_wide(exe_path);
    // An empty name would write the key's default value instead.
    if (name.empty() || path.empty()) {
        *error = "the auto-start name and path must be non-empty UTF-8";
        return false;
    }
    // Unquoted, "C:\Program Files\x.exe" could start "C:\Program.exe".
    if (path.find(L' ') != std::wstring::npos) path = L"\"" + path + L"\"";
    const RunKey key(KEY_SET_VALUE, Open::or_create);
    if (!key.get()) return fail(error, "cannot open the Run key", key.status());
    const DWORD bytes = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
    const LONG status = RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(path.c_str()), bytes);
    if (status != ERROR_SUCCESS) return fail(error, "cannot write the Run value", status);
    return true;
}

bool disable_auto_start(const std::string& app_name, std::string* error) {
    const std::wstring name = to_wide(app_name);
    if (name.empty()) {
        *error = "the auto-start name must be non-empty UTF-8";
        return false;
    }
    const RunKey key(KEY_SET_VALUE, Open::existing);
    if (key.status() == ERROR_FILE_NOT_FOUND) return true;
    if (!key.get()) return fail(error, "cannot open the Run key", key.status());
    const LONG status = RegDeleteValueW(key.get(), name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        return fail(error, "cannot delete the Run value", status);
    }
    return true;
}
