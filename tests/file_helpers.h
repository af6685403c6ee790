#pragma once
// Reading and writing the test's files byte for byte, and the fixtures of
// tests/data.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

inline QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A second [base], as a hand edit could leave: the program can neither read
// the file nor write it.
inline void make_unreadable(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write("\r\n[base]\r\nmode = 2\r\n");
}

inline QByteArray fixture(const char* name) {
    return read_bytes(QString(TW_TEST_DATA_DIR "/") + name);
}
