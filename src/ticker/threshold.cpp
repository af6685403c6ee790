#include "ticker/threshold.h"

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

QVector<int> replaced_slots(const QStringList& before, const QStringList& after) {
    QVector<int> places;
    for (int i = 0; i < before.size(); ++i) {
        // Stocks are asked for in upper case or lower: the case is no change.
        if (!before[i].isEmpty() && before[i].compare(after.value(i), Qt::CaseInsensitive) != 0) {
            places << i;
        }
    }
    return places;
}
