#pragma once
// Which taskbar the ticker shows on: the primary one (as always), the one of
// a numbered monitor, or every taskbar. Stored in the user data file as
// `[display] taskbar = primary | all | N`; anything else reads as primary.

#include <QString>

struct ShowOn {
    enum class Kind { primary, monitor, all };
    Kind kind = Kind::primary;
    int monitor = 0;  // from 1, monitors ordered left to right, top to bottom
    bool operator==(const ShowOn& o) const { return kind == o.kind && monitor == o.monitor; }
    bool operator!=(const ShowOn& o) const { return !(*this == o); }

    static ShowOn parse(const QString& text);
    QString text() const;
};
