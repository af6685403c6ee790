#pragma once
// The places a ticker can show on: one per monitor, with the taskbar lying
// on it where the system has one, and where a floating ticker sits there.
// Qt's screens count in device-independent pixels from the screen's own
// top-left corner, the taskbars in physical pixels.

#include <QRect>
#include <optional>
#include <vector>

#include "lib/window_rect.h"
#include "ticker/show_on.h"

struct Screen {
    QRect geometry;
    QRect available;  // without the panels' room
    qreal ratio = 1;  // physical pixels per device-independent one
    bool primary = false;
};

struct Spot {
    Screen screen;
    std::optional<window_rect::Sections> taskbar;  // absent: none on this monitor
    bool primary = false;  // the primary taskbar's, or the primary screen where none is seen
    bool operator==(const Spot& o) const;
};

// The screens as Qt sees them.
std::vector<Screen> qt_screens();

// Monitors ordered left to right, top to bottom, each with the taskbar
// whose middle lies on it.
std::vector<Spot> spots_of(std::vector<Screen> screens,
                           const std::vector<window_rect::Taskbar>& taskbars);

// Where the ticker itself goes (absent: the primary taskbar, as always) and
// where copies of it go. A monitor without a taskbar, or one that is gone,
// leaves the ticker on the primary taskbar. Where no taskbar is seen at
// all (a desktop without one), the screens stand in for them.
struct Chosen {
    std::optional<Spot> ticker;
    std::vector<Spot> copies;
};
Chosen choose(const ShowOn& show_on, const std::vector<Spot>& spots);

// A window of `size` floating on a spot: beside the taskbar's notification
// (or clock) area, anchored to the screen's edge so it stays put while an
// auto-hidden taskbar slides; without a taskbar, at the bottom right of the
// screen's free area.
QRect floating_on(const Spot& spot, const QSize& size);

// A taskbar in device-independent pixels of its screen.
QRect logical(const taskbar::Rect& rect, const Screen& screen);

// An auto-hidden taskbar that slid away leaves a sliver of itself on the
// screen.
bool slid_away(const window_rect::Sections& sections, const Screen& screen);
