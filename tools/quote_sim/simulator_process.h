#pragma once
// For programs that run the ticker against the quote simulator: start it on
// a free port and point the user data file's endpoints at it.

#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include "lib/config.h"

// The simulator's base URL, or an empty text when it did not start.
inline QString start_quote_simulator(QProcess& simulator, const QString& script) {
    simulator.setProcessChannelMode(QProcess::MergedChannels);
    simulator.start("python3", {script, "--port", "0"});
    QString banner;
    QRegularExpressionMatch port;
    while (!port.hasMatch() && simulator.waitForReadyRead(5000)) {
        banner += simulator.readAll();
        port = QRegularExpression("http://127\\.0\\.0\\.1:(\\d+)").match(banner);
    }
    // Its request log is not needed.
    simulator.setStandardOutputFile(QProcess::nullDevice());
    return port.hasMatch() ? "http://127.0.0.1:" + port.captured(1) : QString();
}

inline void use_quote_simulator(const QString& base) {
    for (const char* key : {"snowball_web", "snowball_api", "sina_hq", "sina_w"}) {
        save_keys(user_data_path(), "endpoints", {{key, base}});
    }
}
