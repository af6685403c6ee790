#pragma once
// Which Windows the program runs on. Qt-free: the Windows backend reads the
// registry, every other system gets the record with both flags false.

#include <optional>
#include <string>

struct WindowsSystemInfo {
    bool is_windows_11 = false;
    bool is_windows_10 = false;
    std::optional<std::string> product_name;     // UTF-8
    std::optional<int> build_number;
    std::optional<std::string> display_version;  // absent on builds without "DisplayVersion"
};

WindowsSystemInfo get_windows_system_info();

// Sets both flags from build_number; an absent build number leaves both false.
void classify_windows_build(WindowsSystemInfo& info);
