// POSIX: SIGPIPE ignored, and a write only when poll() says the output can
// take it. A line is far below PIPE_BUF, so a pipe with room takes it whole
// without blocking.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "lib/stdout_write.h"

void ignore_broken_pipes() {
    signal(SIGPIPE, SIG_IGN);
}

bool write_at_once(const char* bytes, std::size_t size) {
    pollfd output = {STDOUT_FILENO, POLLOUT, 0};
    if (poll(&output, 1, 0) != 1 || output.revents != POLLOUT) return false;
    ssize_t written = 0;
    do {
        written = write(STDOUT_FILENO, bytes, size);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(size);
}
