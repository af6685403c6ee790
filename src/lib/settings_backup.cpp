#include "lib/settings_backup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "lib/config.h"
#include "lib/ini.h"
#include "lib/stdout_log.h"

namespace {

const char kBackupName[] = "last_user_data.ini";
const char kDamagedName[] = "last_user_data.damaged.ini";

QString& backup_dir_override() {
    static QString dir;
    return dir;
}

// Set while copies fail, so that a full or locked folder is told once, not
// at every save.
bool& backup_failing() {
    static bool failing = false;
    return failing;
}

QString app_data_dir() {
#ifdef Q_OS_WIN
    const QString root = qEnvironmentVariable("APPDATA");
#else
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    return root.isEmpty() ? QString() : QDir(root).filePath("Tidewick");
}

bool copy_file(const QString& from, const QString& to, QString* error) {
    const auto bytes = read_ini_bytes(from, error);
    if (!bytes) return false;
    if (!QDir().mkpath(QFileInfo(to).path())) {
        *error = QFileInfo(to).path() + ": 无法创建文件夹";
        return false;
    }
    return write_file_atomically(to, *bytes, error);
}

// The copy's bytes when the program can read them as its own file.
std::optional<QByteArray> usable_copy(const QString& copy, QString* error) {
    auto bytes = read_ini_bytes(copy, error);
    if (bytes && !Ini::parse(*bytes, error)) return std::nullopt;
    return bytes;
}

// The first-start file's save would replace a damaged copy, which may hold
// settings the user can still mend by hand.
QString set_aside(const QString& copy) {
    const QString kept = QFileInfo(copy).dir().filePath(kDamagedName);
    QFile::remove(kept);
    return QFile::rename(copy, kept) ? kept : QString();
}

}  // namespace

QString backup_path() {
    const QString dir = backup_dir_override().isEmpty() ? app_data_dir() : backup_dir_override();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(kBackupName);
}

void set_backup_dir(const QString& dir) {
    backup_dir_override() = dir;
    backup_failing() = false;
}

void keep_backup(const QString& path) {
    const QString copy = backup_path();
    QString error = "没有应用数据文件夹";
    const bool ok = !copy.isEmpty() && copy_file(path, copy, &error);
    if (!ok && !backup_failing()) print_line("无法保存设置副本 " + copy + ": " + error);
    backup_failing() = !ok;
}

bool ensure_user_data_file_or_restore(const QString& path, const RestoreAsker& asker) {
    const QFileInfo copy(backup_path());
    if (QFileInfo::exists(path) || !copy.isFile() || !can_create_files_in(QFileInfo(path).path()) ||
        !asker.use_copy(copy.lastModified().date())) {
        return ensure_user_data_file(path);
    }
    QString error;
    if (const auto bytes = usable_copy(copy.filePath(), &error)) {
        if (write_file_atomically(path, *bytes, &error)) {
            print_line("已沿用上次使用的设置: " + copy.filePath());
            return false;
        }
        print_line("无法保存配置文件: " + error);
        return ensure_user_data_file(path);
    }
    const QString kept = set_aside(copy.filePath());
    QString message = "上次使用的设置 " + copy.filePath() + " 无法使用：" + error + "。";
    if (!kept.isEmpty()) message += "原文件已改名为 " + kept + "。";
    message += "本次使用默认设置。";
    print_line(message);
    asker.refused(message);
    return ensure_user_data_file(path);
}
