#include "core/threshold.h"

#include <QRegularExpression>

Threshold read_threshold(const QString& text) {
    static const QRegularExpression number(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    if (!number.match(trimmed).hasMatch()) return {false, std::nullopt};
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Digits the regular expression allows can still overflow to inf.
    if (!ok || !qIsFinite(value)) return {false, std::nullopt};
    return {true, value};
}
