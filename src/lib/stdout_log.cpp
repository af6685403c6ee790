#include "lib/stdout_log.h"

#include <mutex>

namespace {

std::mutex g_output;
std::size_t g_dropped = 0;   // since start
std::size_t g_unreported = 0;  // since the last line that went through

}  // namespace

QString printable_line(const QString& text) {
    int keep = text.size();
    if (keep > kMaxLineChars) {
        keep = kMaxLineChars;
        // Never half a character.
        if (text.at(keep - 1).isHighSurrogate()) --keep;
    }
    QString line = text.left(keep);
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control) c = ' ';
    }
    if (keep < text.size()) line += QString("…（截去 %1 个字符）").arg(text.size() - keep);
    return line;
}

void print_line(const QString& text) {
    const std::lock_guard<std::mutex> lock(g_output);
    QByteArray bytes;
    if (g_unreported > 0) {
        bytes = QString("（标准输出忙，此前丢弃了 %1 行）\n").arg(g_unreported).toUtf8();
    }
    bytes += printable_line(text).toUtf8() + '\n';
    if (write_at_once(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        g_unreported = 0;
    } else {
        ++g_unreported;
        ++g_dropped;
    }
}

std::size_t dropped_lines() {
    const std::lock_guard<std::mutex> lock(g_output);
    return g_dropped;
}
