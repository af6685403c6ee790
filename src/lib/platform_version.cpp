#include "lib/platform_version.h"

void classify_windows_build(WindowsSystemInfo& info) {
    const int build = info.build_number.value_or(0);
    info.is_windows_11 = build >= 22000;
    info.is_windows_10 = build >= 10240 && build < 22000;
}
