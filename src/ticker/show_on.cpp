#include "ticker/show_on.h"

ShowOn ShowOn::parse(const QString& text) {
    const QString value = text.trimmed();
    if (value.compare("all", Qt::CaseInsensitive) == 0) return {Kind::all, 0};
    bool number = false;
    const int monitor = value.toInt(&number);
    if (number && monitor >= 1) return {Kind::monitor, monitor};
    return {};
}

QString ShowOn::text() const {
    switch (kind) {
        case Kind::monitor:
            return QString::number(monitor);
        case Kind::all:
            return "all";
        case Kind::primary:
            break;
    }
    return "primary";
}
