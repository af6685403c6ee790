#pragma once
// A copy of the user data file outside the program's folder, refreshed by
// every save, so that a new version unzipped into a folder of its own can
// offer the user's settings back on its first start.

#include <QDate>
#include <QString>
#include <functional>

// <app data>/Tidewick/last_user_data.ini: under %APPDATA% on Windows (Qt's
// generic locations are the local, not the roaming, folder), under the XDG
// data home elsewhere. Empty when the system names no such folder.
QString backup_path();
// Tests keep the copy in a folder of their own; empty means the user's.
void set_backup_dir(const QString& dir);

// Copies the user data file just saved at `path`. A failure is printed,
// once until a copy succeeds again, and never undoes the save.
void keep_backup(const QString& path);

// The questions of a first start that finds a copy; boxes in the program,
// scripted answers in tests.
struct RestoreAsker {
    // Whether to use the copy last saved on `saved`.
    std::function<bool(const QDate& saved)> use_copy;
    // The copy cannot be used; the message names it and why.
    std::function<void(const QString& message)> refused;
};

// ensure_user_data_file, except that where no file is at `path` but a copy
// is, the user may take the copy instead of the defaults. Only asked where
// the answer can be written, so a folder is asked at most once. A damaged
// copy is refused and renamed aside, kept for the user. True when the
// first-start file was written.
bool ensure_user_data_file_or_restore(const QString& path, const RestoreAsker& asker);
