// A program for the process test: applies the single-instance rule to its
// own name, says so on descriptor 3, and stays until its standard input
// closes (so it never outlives the test).
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "lib/process.h"

int main() {
    if (const auto error = process::end_other_copies(process::executable_name())) {
        std::printf("%s\n", error->c_str());
        return 1;
    }
    const char ready = 1;
    [[maybe_unused]] const ssize_t written = write(3, &ready, 1);
    for (char byte;;) {
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR)) return 0;
    }
}
