#include "ticker/placement_win11.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

Win11Placement::Win11Placement(Context context, std::function<QRect()> screen_geometry)
    : Placement(std::move(context)), screen_geometry_(std::move(screen_geometry)) {
    connect(qApp, &QGuiApplication::screenAdded, this, &Win11Placement::on_screen_changed);
    connect(qApp, &QGuiApplication::screenRemoved, this, &Win11Placement::on_screen_changed);
}

// No docking: the window floats where the notification area begins.
void Win11Placement::start() {
    set_click_through();
    if (const auto probe = c_.desktop.sections_width()) sections_width = probe->width;
    sections = c_.desktop.taskbar_sections();
    screen_rect = screen_geometry_();
    move_window_later(500);
}

// Its right edge meets the notification area, its bottom 3 pixels below
// the screen's. Without the notification area (the shell restarts) it sits
// at the bottom right of the free area, as a floating ticker does.
QPoint Win11Placement::target_pos() const {
    const QWidget& ticker = c_.ticker;
    if (main_spot) return floating_on(*main_spot, ticker.size()).topLeft();
    if (!sections_width) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return QPoint(area.right() + 1 - ticker.width(), area.bottom() + 1 - ticker.height());
    }
    const QRect screen = screen_geometry_();
    // A taskbar on another edge than the bottom.
    if (sections) {
        const Spot spot = primary_spot();
        const QRect bar = logical(sections->taskbar, spot.screen);
        if (bar.width() < bar.height() || bar.center().y() < screen.center().y()) {
            return floating_on(spot, ticker.size()).topLeft();
        }
    }
    // The probe counts physical pixels, Qt device-independent ones.
    const int area_width = qRound(*sections_width / ticker.devicePixelRatioF());
    return QPoint(screen.x() + screen.width() - area_width - ticker.width(),
                  screen.y() + screen.height() - ticker.height() + 3);
}

void Win11Placement::move_window() {
    screen_rect = screen_geometry_();
    c_.ticker.move(target_pos());
}

// A wider notification area, a screen of another size (a new resolution,
// another primary screen) or text of another width places it again within
// one tick.
void Win11Placement::follow() {
    if (c_.ticker.isMinimized()) return;
    if (!main_spot) {
        if (const auto probe = c_.desktop.sections_width()) sections_width = probe->width;
        // The taskbar may have gone to another edge.
        if (const auto taskbar = c_.desktop.taskbar_sections()) sections = taskbar;
    }
    const Spot spot = main_spot.value_or(primary_spot());
    // Shown again, it has the size its text asks for now.
    hide_with_taskbar(spot.taskbar && slid_away(*spot.taskbar, spot.screen));
    if (c_.ticker.pos() != target_pos() || screen_geometry_() != screen_rect) move_window();
}

// Wider text grows the window rightwards over the notification area: it
// goes back at once, not on the next tick, and its copies take the new size.
void Win11Placement::resized() {
    if (c_.ticker.isVisible() && c_.ticker.pos() != target_pos()) c_.ticker.move(target_pos());
    mirror_copies();
}

Spot Win11Placement::primary_spot() const {
    return Spot{Screen{screen_geometry_(), {}, c_.ticker.devicePixelRatioF(), true}, sections,
                true};
}

// An auto-hidden taskbar: the ticker hides and shows with it.
void Win11Placement::hide_with_taskbar(bool away) {
    if (away && c_.ticker.isVisible()) {
        hidden_with_taskbar = true;
        c_.ticker.hide();
    } else if (!away && hidden_with_taskbar) {
        hidden_with_taskbar = false;
        c_.ticker.show();
    }
}

// The scale may have changed while neither the screen's logical size nor
// the area's width did.
void Win11Placement::place_again() {
    screen_rect = QRect();
    follow();
}

void Win11Placement::on_screen_changed() {
    move_window_later(500);
}

void Win11Placement::set_click_through() {
    c_.desktop.set_click_through(c_.ticker.winId());
}

void Win11Placement::timer_set_topmost(int interval) {
    timer_topmost = std::make_unique<QTimer>();
    connect(timer_topmost.get(), &QTimer::timeout, this, &Win11Placement::set_topmost);
    timer_topmost->start(interval);
}

// Clicking the taskbar brings it to the front; the next tick puts the
// ticker back above it.
void Win11Placement::set_topmost() {
    c_.desktop.keep_topmost(c_.ticker.winId());
}

// The second pair of lines widens the window once it is laid out.
void Win11Placement::futures_applied() {
    move_window_later(1000);
}

void Win11Placement::close() {
    timer_topmost->stop();
    Placement::close();
}

void Win11Placement::move_window_later(int msecs) {
    QTimer::singleShot(msecs, this, [this] { move_window(); });
}

bool Win11Placement::shown_by_user() const {
    return (c_.ticker.isVisible() || hidden_with_taskbar) && !c_.ticker.isMinimized();
}
