#pragma once
// The Windows 11 ticker: its taskbar has no rebar to join, so the ticker
// floats over it, transparent and click-through, just left of the
// notification area, and keeps itself above the taskbar.

#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/tw.h"

class Win11FloatingTidewickApp : public TidewickApp {
    Q_OBJECT
    friend class TidewickApp;  // built through TidewickApp::create

public:
    ~Win11FloatingTidewickApp() override;

    void init_ui() override;
    void move_window() override;
    void get_taskbar_size() override;
    void init_action() override;
    void on_screen_changed();
    void set_click_through();
    void timer_set_topmost(int interval = 100);
    void set_topmost();
    void set_futures(const SymbolSettings& settings) override;

    // The notification area's width; absent while the probe finds none.
    std::optional<int> sections_width;
    // The taskbar and its notification area, for a taskbar on another edge
    // than the bottom; absent while the probe finds none.
    std::optional<window_rect::Sections> sections;
    bool hidden_with_taskbar = false;  // an auto-hidden taskbar slid away
    QRect screen_rect;  // the primary screen when the window was last placed
    std::unique_ptr<QTimer> timer_topmost;
    // The primary screen's geometry; tests set it.
    std::function<QRect()> screen_geometry;

protected:
    Win11FloatingTidewickApp();
    void set_up() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Hidden with an auto-hidden taskbar, it still counts as shown.
    bool shown_by_user() const override;

private:
    void move_window_later(int msecs);
    // The primary taskbar as a place to float on.
    Spot primary_spot() const;
    // Where the window goes at its present size.
    QPoint target_pos() const;
    void hide_with_taskbar(bool away);
    void place_again() override;
};
