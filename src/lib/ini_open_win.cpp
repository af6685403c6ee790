// Windows: the file system holds no FIFOs (pipes live under \\.\pipe\), so a
// file that is not a folder opens as any other.
#include <QFileInfo>

#include "lib/ini.h"

bool open_regular_file(QFile& file, const QString& path, QString* error) {
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        *error = path + ": 不是普通文件，不予读取";
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + ": " + file.errorString();
        return false;
    }
    return true;
}
