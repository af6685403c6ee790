// Other systems: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<app_name>.desktop (~/.config by default).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "lib/auto_run.h"

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> config_home() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base
    // directory rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && fs::path(xdg).is_absolute()) return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".config";
    return std::nullopt;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

struct Entry {
    std::string exec;
    bool hidden = false;  // the user switched it off: as if there were no entry
};

// The keys of the [Desktop Entry] group that decide whether it runs.
std::optional<Entry> read_entry(const fs::path& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    Entry entry;
    bool in_group = false;
    for (std::string line; std::getline(file, line);) {
        line = trimmed(line);
        if (!line.empty() && line.front() == '[') {
            in_group = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!in_group || equals == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key == "Exec") entry.exec = value;
        if (key == "Hidden") entry.hidden = value == "true";
    }
    return entry;
}

}  // namespace

std::string get_exe_path() {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

bool is_auto_start_enabled(const std::string& app_name) {
    const std::string exe = get_exe_path();
    const auto home = config_home();
    if (app_name.empty() || exe.empty() || !home) return false;
    const auto entry = read_entry(*home / "autostart" / (app_name + ".desktop"));
    return entry && !entry->hidden && (entry->exec == exe || entry->exec == '"' + exe + '"');
}
