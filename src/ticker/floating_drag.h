#pragma once
// Moves a window with the left mouse button, its child labels included, and
// tells where it was left. Where the desktop tells the window's place in the
// screen's pixels, the window moves in those, so it lands exactly where the
// pointer took it at any scale.

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

#include "ticker/desktop.h"

class QMouseEvent;
class QWidget;

class FloatingDrag : public QObject {
public:
    // `may_drag` is asked at each press (a docked window stays put);
    // `left_at` runs once the button is released after a move, with the
    // place in the screen's pixels where the window was moved there (a
    // window manager may not have moved it yet when asked).
    using LeftAt = std::function<void(std::optional<own_window::Point>)>;
    FloatingDrag(QWidget* window, Desktop& desktop, std::function<bool()> may_drag, LeftAt left_at);

    bool dragging() const { return grab_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the pointer and the window were at the press: in the screen's
    // pixels when `exact`, else in Qt's.
    struct Grab {
        QPoint pointer;
        QPoint window;
        bool exact;
    };
    void follow(const QMouseEvent& event);

    QWidget* window_;
    Desktop& desktop_;
    std::function<bool()> may_drag_;
    LeftAt left_at_;
    std::optional<Grab> grab_;
    bool moved_ = false;
    std::optional<own_window::Point> moved_to_;
};
