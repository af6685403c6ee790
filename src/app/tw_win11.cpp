#include "app/tw_win11.h"

#include <QGuiApplication>
#include <QScreen>

Win11FloatingTidewickApp::Win11FloatingTidewickApp()
    : screen_geometry([] { return QGuiApplication::primaryScreen()->geometry(); }) {}

Win11FloatingTidewickApp::~Win11FloatingTidewickApp() = default;

void Win11FloatingTidewickApp::set_up() {
    TidewickApp::set_up();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_set_topmost(500);
}


// No docking: the window floats where the notification area begins.
void Win11FloatingTidewickApp::init_ui() {
    set_click_through();
    set_label_fonts();
    if (const auto probe = desktop->sections_width()) sections_width = probe->width;
    sections = desktop->taskbar_sections();
    screen_rect = screen_geometry();
    move_window_later(500);
    apply_user_data();
}

// Its right edge meets the notification area, its bottom 3 pixels below
// the screen's. Without the notification area (the shell restarts) it sits
// at the bottom right of the free area, as a floating ticker does.
QPoint Win11FloatingTidewickApp::target_pos() const {
    if (main_spot) return floating_on(*main_spot, size()).topLeft();
    if (!sections_width) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return QPoint(area.right() + 1 - width(), area.bottom() + 1 - height());
    }
    const QRect screen = screen_geometry();
    // A taskbar on another edge than the bottom.
    if (sections) {
        const Spot spot = primary_spot();
        const QRect bar = logical(sections->taskbar, spot.screen);
        if (bar.width() < bar.height() || bar.center().y() < screen.center().y()) {
            return floating_on(spot, size()).topLeft();
        }
    }
    // The probe counts physical pixels, Qt device-independent ones.
    const int area_width = qRound(*sections_width / devicePixelRatioF());
    return QPoint(screen.x() + screen.width() - area_width - width(),
                  screen.y() + screen.height() - height() + 3);
}

void Win11FloatingTidewickApp::move_window() {
    screen_rect = screen_geometry();
    move(target_pos());
}

// A wider notification area, a screen of another size (a new resolution,
// another primary screen) or text of another width places it again within
// one tick.
void Win11FloatingTidewickApp::get_taskbar_size() {
    if (isMinimized()) return;
    if (!main_spot) {
        if (const auto probe = desktop->sections_width()) sections_width = probe->width;
        // The taskbar may have gone to another edge.
        if (const auto taskbar = desktop->taskbar_sections()) sections = taskbar;
    }
    const Spot spot = main_spot.value_or(primary_spot());
    // Shown again, it has the size its text asks for now.
    hide_with_taskbar(spot.taskbar && slid_away(*spot.taskbar, spot.screen));
    if (pos() != target_pos() || screen_geometry() != screen_rect) move_window();
}

// Wider text grows the window rightwards over the notification area: it
// goes back at once, not on the next tick, and its copies take the new size.
void Win11FloatingTidewickApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible() && pos() != target_pos()) move(target_pos());
    mirror_copies();
}

Spot Win11FloatingTidewickApp::primary_spot() const {
    return Spot{Screen{screen_geometry(), {}, devicePixelRatioF(), true}, sections, true};
}

// An auto-hidden taskbar: the ticker hides and shows with it.
void Win11FloatingTidewickApp::hide_with_taskbar(bool away) {
    if (away && isVisible()) {
        hidden_with_taskbar = true;
        hide();
    } else if (!away && hidden_with_taskbar) {
        hidden_with_taskbar = false;
        show();
    }
}

// The scale may have changed while neither the screen's logical size nor
// the area's width did.
void Win11FloatingTidewickApp::place_again() {
    screen_rect = QRect();
    get_taskbar_size();
}

void Win11FloatingTidewickApp::init_action() {
    TidewickApp::init_action();
    connect(qApp, &QGuiApplication::screenAdded, this,
            &Win11FloatingTidewickApp::on_screen_changed);
    connect(qApp, &QGuiApplication::screenRemoved, this,
            &Win11FloatingTidewickApp::on_screen_changed);
}

void Win11FloatingTidewickApp::on_screen_changed() {
    move_window_later(500);
}

void Win11FloatingTidewickApp::set_click_through() {
    desktop->set_click_through(winId());
}

void Win11FloatingTidewickApp::timer_set_topmost(int interval) {
    timer_topmost = std::make_unique<QTimer>();
    connect(timer_topmost.get(), &QTimer::timeout, this, &Win11FloatingTidewickApp::set_topmost);
    timer_topmost->start(interval);
}

// Clicking the taskbar brings it to the front; the next tick puts the
// ticker back above it.
void Win11FloatingTidewickApp::set_topmost() {
    desktop->keep_topmost(winId());
}

// The second pair of lines widens the window once it is laid out.
void Win11FloatingTidewickApp::set_futures(const SymbolSettings& settings) {
    TidewickApp::set_futures(settings);
    move_window_later(1000);
}

void Win11FloatingTidewickApp::closeEvent(QCloseEvent* event) {
    timer_topmost->stop();
    TidewickApp::closeEvent(event);
}

void Win11FloatingTidewickApp::move_window_later(int msecs) {
    QTimer::singleShot(msecs, this, [this] { move_window(); });
}

bool Win11FloatingTidewickApp::shown_by_user() const {
    return (isVisible() || hidden_with_taskbar) && !isMinimized();
}
