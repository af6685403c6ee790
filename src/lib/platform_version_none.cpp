// Not Windows: both flags false and nothing else known.
#include "lib/platform_version.h"

WindowsSystemInfo get_windows_system_info() { return {}; }
