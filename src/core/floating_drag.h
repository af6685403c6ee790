#pragma once
// Moves a window with the left mouse button, its child labels included, and
// tells where it was left.

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QWidget;

class FloatingDrag : public QObject {
public:
    // `may_drag` is asked at each press (a docked window stays put);
    // `left_at` runs once the button is released after a move.
    FloatingDrag(QWidget* window, std::function<bool()> may_drag, std::function<void()> left_at);

    bool dragging() const { return grab_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<bool()> may_drag_;
    std::function<void()> left_at_;
    std::optional<QPoint> grab_;  // the pointer's offset from the window's corner
    bool moved_ = false;
};
