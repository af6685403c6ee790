// POSIX: opened without waiting (a FIFO would wait for a writer in open()),
// then checked through the descriptor itself, so nothing can be swapped in
// between the check and the read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/ini.h"

bool open_regular_file(QFile& file, const QString& path, QString* error) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": " + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *error = path + ": 不是普通文件，不予读取";
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        *error = path + ": " + file.errorString();
        return false;
    }
    return true;
}
