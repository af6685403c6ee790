#include "ticker/floating_drag.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace {

QPoint point_of(const own_window::Point& p) {
    return QPoint(p.x, p.y);
}

// Where the event found the pointer, in the screen's pixels: Qt keeps each
// screen's corner where the screen's pixels have it and scales from there.
// Not the pointer now, which has gone on by the time the event is read.
QPoint screen_pixels(const QMouseEvent& event) {
    const QPointF at = event.screenPos();
    const QScreen* screen = QGuiApplication::screenAt(at.toPoint());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QPointF corner = screen->geometry().topLeft();
    return (corner + (at - corner) * screen->devicePixelRatio()).toPoint();
}

}  // namespace

FloatingDrag::FloatingDrag(QWidget* window, Desktop& desktop, std::function<bool()> may_drag,
                           LeftAt left_at)
    : QObject(window),
      window_(window),
      desktop_(desktop),
      may_drag_(std::move(may_drag)),
      left_at_(std::move(left_at)) {
    // The labels pass their presses on to the window, where this sees them.
    window->installEventFilter(this);
}

void FloatingDrag::follow(const QMouseEvent& event) {
    if (grab_->exact) {
        const QPoint to = grab_->window + screen_pixels(event) - grab_->pointer;
        if (to == grab_->window && !moved_) return;
        if (desktop_.move_to(window_->winId(), {to.x(), to.y()})) {
            moved_ = true;
            moved_to_ = own_window::Point{to.x(), to.y()};
        }
        return;
    }
    const QPoint to = grab_->window + event.globalPos() - grab_->pointer;
    if (to != window_->pos()) {
        window_->move(to);
        moved_ = true;
    }
}

bool FloatingDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    // Only the mouse events below are QMouseEvents.
    const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            if (mouse()->button() != Qt::LeftButton || !may_drag_()) return false;
            const auto window = desktop_.top_left(window_->winId());
            grab_ = window ? Grab{screen_pixels(*mouse()), point_of(*window), true}
                           : Grab{mouse()->globalPos(), window_->pos(), false};
            moved_ = false;
            moved_to_.reset();
            return true;
        }
        case QEvent::MouseMove:
            if (!grab_) return false;
            follow(*mouse());
            return true;
        case QEvent::MouseButtonRelease:
            if (!grab_ || mouse()->button() != Qt::LeftButton) return false;
            follow(*mouse());
            grab_.reset();
            if (moved_) left_at_(moved_to_);
            return true;
        default:
            return false;
    }
}
