#pragma once
// An alert threshold as the user types it and the file stores it.

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

struct Threshold {
    bool valid = true;            // false: the text is not a number
    std::optional<double> value;  // absent for an empty text
};

// Blank: no threshold. Otherwise, blanks around it ignored, a decimal number
// with an optional sign, decimal point and exponent ("12", "-3", ".5",
// "1e3"); nothing else, neither "inf" nor "0x10".
Threshold read_threshold(const QString& text);

// Thresholds belong to a place in the stock list, not to a code: the places
// whose code `after` replaces (a place emptied too), by index. A place
// filled for the first time keeps what was set for it.
QVector<int> replaced_slots(const QStringList& before, const QStringList& after);
