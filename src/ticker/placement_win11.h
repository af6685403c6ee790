#pragma once
// The Windows 11 ticker's placement: its taskbar has no rebar to join, so
// the ticker floats over it, transparent and click-through, just left of the
// notification area, keeps itself above the taskbar, and hides and shows
// with an auto-hidden one.

#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "ticker/placement.h"

class Win11Placement : public Placement {
    Q_OBJECT
public:
    // `screen_geometry`: the primary screen's; tests set their own.
    Win11Placement(Context context, std::function<QRect()> screen_geometry);

    void start() override;
    void move_window() override;
    void follow() override;
    void place_again() override;
    void resized() override;
    void futures_applied() override;
    void close() override;
    // Hidden with an auto-hidden taskbar, it still counts as shown.
    bool shown_by_user() const override;

    void set_click_through();
    void timer_set_topmost(int interval = 100);
    void set_topmost();
    void on_screen_changed();

    // The notification area's width; absent while the probe finds none.
    std::optional<int> sections_width;
    // The taskbar and its notification area, for a taskbar on another edge
    // than the bottom; absent while the probe finds none.
    std::optional<window_rect::Sections> sections;
    bool hidden_with_taskbar = false;  // an auto-hidden taskbar slid away
    QRect screen_rect;                 // the primary screen when the window was last placed
    std::unique_ptr<QTimer> timer_topmost;

private:
    void move_window_later(int msecs);
    // The primary taskbar as a place to float on.
    Spot primary_spot() const;
    // Where the window goes at its present size.
    QPoint target_pos() const;
    void hide_with_taskbar(bool away);

    std::function<QRect()> screen_geometry_;
};
