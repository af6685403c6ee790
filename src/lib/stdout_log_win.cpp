// Windows: no SIGPIPE to ignore; a write to a pipe whose reader has gone
// fails instead. A program of the Windows subsystem has no standard output
// unless one was given; then it is written as it is.
#include <windows.h>

#include "lib/stdout_log.h"

void ignore_broken_pipes() {}

bool write_at_once(const char* bytes, std::size_t size) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    return WriteFile(output, bytes, static_cast<DWORD>(size), &written, nullptr) &&
           written == size;
}
