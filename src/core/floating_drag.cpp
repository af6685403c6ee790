#include "core/floating_drag.h"

#include <QMouseEvent>
#include <QWidget>

FloatingDrag::FloatingDrag(QWidget* window, std::function<bool()> may_drag,
                           std::function<void()> left_at)
    : QObject(window),
      window_(window),
      may_drag_(std::move(may_drag)),
      left_at_(std::move(left_at)) {
    // The labels pass their presses on to the window, where this sees them.
    window->installEventFilter(this);
}

bool FloatingDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    // Only the mouse events below are QMouseEvents.
    const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse()->button() != Qt::LeftButton || !may_drag_()) return false;
            grab_ = mouse()->globalPos() - window_->pos();
            moved_ = false;
            return true;
        case QEvent::MouseMove:
            if (!grab_) return false;
            if (mouse()->globalPos() - *grab_ != window_->pos()) {
                window_->move(mouse()->globalPos() - *grab_);
                moved_ = true;
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (!grab_ || mouse()->button() != Qt::LeftButton) return false;
            grab_.reset();
            if (moved_) left_at_();
            return true;
        default:
            return false;
    }
}
