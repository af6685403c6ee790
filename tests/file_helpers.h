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

inline QByteArray fixture(const char* name) {
    return read_bytes(QString(TW_TEST_DATA_DIR "/") + name);
}
