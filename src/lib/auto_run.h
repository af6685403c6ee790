#pragma once
// Start with the user's session: a value under the current user's Run key
// on Windows, an XDG autostart entry elsewhere. Qt-free, so the Windows
// backend cross-compiles and is tested under Wine. Texts are UTF-8.

#include <string>

// Full path of the running executable; empty when the system does not say.
std::string get_exe_path();

// True exactly when the session starts this executable under `app_name`:
// the entry holds get_exe_path(), bare or wrapped in double quotes (the
// form used for a path with blanks). Any other text, in letter case too, or
// no entry at all gives false.
bool is_auto_start_enabled(const std::string& app_name);

// Makes the session start `exe_path` under `app_name`, replacing any entry
// of that name; the path is written in double quotes when it holds a blank.
// False with *error when the entry cannot be written.
bool set_auto_start(const std::string& app_name, const std::string& exe_path, std::string* error);

// Removes the entry `app_name`, whatever it holds; a missing entry is no
// error. False with *error when it cannot be removed.
bool disable_auto_start(const std::string& app_name, std::string* error);
