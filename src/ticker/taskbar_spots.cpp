#include "ticker/taskbar_spots.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

bool Spot::operator==(const Spot& o) const {
    return screen.geometry == o.screen.geometry && screen.available == o.screen.available &&
           screen.ratio == o.screen.ratio && taskbar == o.taskbar && primary == o.primary;
}

QRect logical(const taskbar::Rect& r, const Screen& screen) {
    const QPoint origin = screen.geometry.topLeft();
    const auto x = [&](int v) { return origin.x() + qRound((v - origin.x()) / screen.ratio); };
    const auto y = [&](int v) { return origin.y() + qRound((v - origin.y()) / screen.ratio); };
    return QRect(QPoint(x(r.left), y(r.top)), QPoint(x(r.right) - 1, y(r.bottom) - 1));
}

namespace {

bool vertical(const QRect& bar) {
    return bar.width() < bar.height();
}

// A screen's rectangle in physical pixels: Qt keeps its top-left corner.
QRect physical(const Screen& screen) {
    return QRect(screen.geometry.topLeft(), screen.geometry.size() * screen.ratio);
}

}  // namespace

std::vector<Spot> spots_of(std::vector<Screen> screens,
                           const std::vector<window_rect::Taskbar>& taskbars) {
    std::stable_sort(screens.begin(), screens.end(), [](const Screen& a, const Screen& b) {
        const QPoint p = a.geometry.topLeft();
        const QPoint q = b.geometry.topLeft();
        return p.x() != q.x() ? p.x() < q.x() : p.y() < q.y();
    });
    std::vector<Spot> spots;
    for (const Screen& screen : screens) {
        Spot spot{screen, std::nullopt, taskbars.empty() && screen.primary};
        for (const window_rect::Taskbar& bar : taskbars) {
            const taskbar::Rect& r = bar.sections.taskbar;
            if (!physical(screen).contains((r.left + r.right) / 2, (r.top + r.bottom) / 2)) {
                continue;
            }
            spot.taskbar = bar.sections;
            spot.primary = bar.primary;
            break;
        }
        spots.push_back(spot);
    }
    return spots;
}

Chosen choose(const ShowOn& show_on, const std::vector<Spot>& spots) {
    const bool any_taskbar = std::any_of(spots.begin(), spots.end(),
                                         [](const Spot& s) { return s.taskbar.has_value(); });
    // Where taskbars are seen, only a monitor with one can show the ticker.
    const auto usable = [&](const Spot& s) { return !s.primary && (s.taskbar || !any_taskbar); };
    Chosen chosen;
    switch (show_on.kind) {
        case ShowOn::Kind::monitor: {
            const auto at = static_cast<std::size_t>(show_on.monitor - 1);
            if (at < spots.size() && usable(spots[at])) chosen.ticker = spots[at];
            break;
        }
        case ShowOn::Kind::all:
            std::copy_if(spots.begin(), spots.end(), std::back_inserter(chosen.copies), usable);
            break;
        case ShowOn::Kind::primary:
            break;
    }
    return chosen;
}

QRect floating_on(const Spot& spot, const QSize& size) {
    const QRect screen = spot.screen.geometry;
    if (!spot.taskbar) {
        const QRect area = spot.screen.available;
        return QRect(QPoint(area.right() + 1 - size.width(), area.bottom() + 1 - size.height()),
                     size);
    }
    const QRect bar = logical(spot.taskbar->taskbar, spot.screen);
    const QRect area = logical(spot.taskbar->area, spot.screen);
    // On the left or right edge: its bottom meets the area, centred on the
    // taskbar's width from the screen's edge.
    if (vertical(bar)) {
        const bool left = bar.center().x() < screen.center().x();
        const int from = left ? screen.left() : screen.right() + 1 - bar.width();
        const int x = from + (bar.width() - size.width()) / 2;
        return QRect(QPoint(qBound(screen.left(), x, screen.right() + 1 - size.width()),
                            area.top() - size.height()),
                     size);
    }
    // Across: its right edge meets the area, 3 pixels past the screen's
    // top or bottom edge.
    const bool top = bar.center().y() < screen.center().y();
    const int y = top ? screen.top() - 3 : screen.bottom() + 1 - size.height() + 3;
    return QRect(QPoint(area.left() - size.width(), y), size);
}

bool slid_away(const window_rect::Sections& sections, const Screen& screen) {
    const QRect bar = logical(sections.taskbar, screen);
    const QRect seen = bar & screen.geometry;
    return vertical(bar) ? seen.width() * 2 < bar.width() : seen.height() * 2 < bar.height();
}

std::vector<Screen> qt_screens() {
    std::vector<Screen> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.push_back({screen->geometry(), screen->availableGeometry(),
                           screen->devicePixelRatio(), screen == primary});
    }
    return screens;
}
