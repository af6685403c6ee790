#pragma once
// Small conversions that let QtTest compare and print what the test server
// recorded.

#include <QString>
#include <QStringList>
#include <string>

#include "test_server.h"

inline QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// "Name: value" per header, in the order and spelling received.
inline QStringList header_lines(const tw_test::Request& request) {
    QStringList lines;
    for (const auto& [name, value] : request.headers) lines << q(name + ": " + value);
    return lines;
}

// Runs `call` and returns the text of the exception it throws, or a null
// QString when it throws none.
template <typename Call>
QString error_of(Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
