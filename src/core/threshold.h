#pragma once
// An alert threshold as the user types it and the file stores it.

#include <QString>
#include <optional>

struct Threshold {
    bool valid = true;            // false: the text is not a number
    std::optional<double> value;  // absent for an empty text
};

// Blank: no threshold. Otherwise, blanks around it ignored, a decimal number
// with an optional sign, decimal point and exponent ("12", "-3", ".5",
// "1e3"); nothing else, neither "inf" nor "0x10".
Threshold read_threshold(const QString& text);
