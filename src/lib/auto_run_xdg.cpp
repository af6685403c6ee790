// Other systems: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<app_name>.desktop (~/.config by default).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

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

// Escapes of a desktop entry string value; "\s" is only ever read.
const std::pair<char, char> kStringEscapes[] = {
    {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};

// An Exec argument holding one of these must be quoted.
bool is_reserved(char c) {
    return c && std::strchr(" \t\n\"'\\><~|&;$*?#`()", c);
}

// Escaped by a backslash inside a quoted argument.
bool is_quote_escaped(char c) {
    return c && std::strchr("\"`$\\", c);
}

// `path` as the one argument of an Exec value: "%" doubled (a single one
// starts a field code), quoted when it holds a reserved character, then
// escaped as a string value.
std::string exec_value(const std::string& path) {
    const bool quote = std::any_of(path.begin(), path.end(), is_reserved);
    std::string argument = quote ? "\"" : "";
    for (const char c : path) {
        if (quote && is_quote_escaped(c)) argument += '\\';
        argument += c;
        if (c == '%') argument += '%';
    }
    if (quote) argument += '"';

    std::string value;
    for (const char c : argument) {
        const auto escape = std::find_if(std::begin(kStringEscapes) + 1, std::end(kStringEscapes),
                                         [c](const auto& e) { return e.second == c; });
        if (escape == std::end(kStringEscapes)) {
            value += c;
        } else {
            value += '\\';
            value += escape->first;
        }
    }
    return value;
}

// The path an Exec value runs, when it is exactly one argument without a
// field code; the reverse of exec_value, and a bare path reads as itself.
std::optional<std::string> exec_path(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            text += value[i];
            continue;
        }
        if (++i == value.size()) return std::nullopt;
        const auto escape = std::find_if(std::begin(kStringEscapes), std::end(kStringEscapes),
                                         [&](const auto& e) { return e.first == value[i]; });
        if (escape == std::end(kStringEscapes)) return std::nullopt;
        text += escape->second;
    }

    std::string argument;
    if (!text.empty() && text.front() == '"') {
        std::size_t i = 1;
        for (; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && (++i == text.size() || !is_quote_escaped(text[i]))) {
                return std::nullopt;
            }
            argument += text[i];
        }
        if (i + 1 != text.size()) return std::nullopt;  // no closing quote, or more after it
    } else if (text.find_first_of(" \t\n\"'") == std::string::npos) {
        argument = text;
    } else {
        return std::nullopt;
    }

    std::string path;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] == '%' && (++i == argument.size() || argument[i] != '%')) {
            return std::nullopt;
        }
        path += argument[i];
    }
    return path;
}

std::string describe(const fs::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

// 0, or the errno of the first step that failed.
int write_all(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        done += static_cast<std::size_t>(written);
    }
    return fchmod(fd, 0644) == 0 && fsync(fd) == 0 ? 0 : errno;
}

// Writes `text` to a new file in the folder of `path` and renames it over
// `path`, so a failure never leaves a partial entry behind.
bool write_atomically(const fs::path& path, const std::string& text, std::string* error) {
    std::string temporary =
        (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        *error = describe(path, errno);
        return false;
    }
    int failure = write_all(fd, text);
    if (close(fd) != 0 && !failure) failure = errno;
    if (!failure && rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
    if (failure) {
        unlink(temporary.c_str());
        *error = describe(path, failure);
        return false;
    }
    return true;
}

// The entry file of `app_name`, or nullopt with *error.
std::optional<fs::path> entry_path(const std::string& app_name, std::string* error) {
    const auto unfit = [](char c) { return c == '/' || static_cast<unsigned char>(c) < 0x20; };
    if (app_name.empty() || std::any_of(app_name.begin(), app_name.end(), unfit)) {
        *error = "\"" + app_name + "\" is not a valid entry name";
        return std::nullopt;
    }
    const auto home = config_home();
    if (!home) {
        *error = "no configuration folder: neither XDG_CONFIG_HOME nor HOME is set";
        return std::nullopt;
    }
    return *home / "autostart" / (app_name + ".desktop");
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
    return entry && !entry->hidden && exec_path(entry->exec) == exe;
}

bool set_auto_start(const std::string& app_name, const std::string& exe_path, std::string* error) {
    const auto path = entry_path(app_name, error);
    if (!path) return false;
    if (exe_path.empty()) {
        *error = "no program to start";
        return false;
    }
    std::error_code made;
    fs::create_directories(path->parent_path(), made);
    if (made) {
        *error = describe(path->parent_path(), made.value());
        return false;
    }
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + app_name +
                             "\nExec=" + exec_value(exe_path) +
                             "\nX-GNOME-Autostart-enabled=true\n";
    return write_atomically(*path, text, error);
}

bool disable_auto_start(const std::string& app_name, std::string* error) {
    const auto path = entry_path(app_name, error);
    if (!path) return false;
    if (unlink(path->c_str()) != 0 && errno != ENOENT) {
        *error = describe(*path, errno);
        return false;
    }
    return true;
}
