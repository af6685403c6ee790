#include "lib/stdout_log.h"

#include <QString>
#include <cstdio>

void print_line(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}
