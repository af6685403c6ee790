#include "core/tw_win11.h"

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

namespace {

QRect logical(const taskbar::Rect& r, qreal ratio) {
    return QRect(QPoint(qRound(r.left / ratio), qRound(r.top / ratio)),
                 QPoint(qRound(r.right / ratio) - 1, qRound(r.bottom / ratio) - 1));
}

bool vertical(const QRect& bar) {
    return bar.width() < bar.height();
}

// A taskbar on the top edge: the ticker's right edge meets the area, its
// top 3 pixels above the screen's. On the left or right edge: its bottom
// meets the area, centred on the taskbar's width from the screen's edge.
// Anchored to the screen, it stays put while an auto-hidden taskbar slides.
// Absent for the bottom edge.
std::optional<QPoint> beside_area_on_edge(const window_rect::Sections& sections,
                                          const QRect& screen, const QSize& size, qreal ratio) {
    const QRect bar = logical(sections.taskbar, ratio);
    const QRect area = logical(sections.area, ratio);
    if (vertical(bar)) {
        const bool left = bar.center().x() < screen.center().x();
        const int from = left ? screen.left() : screen.right() + 1 - bar.width();
        const int x = from + (bar.width() - size.width()) / 2;
        return QPoint(qBound(screen.left(), x, screen.right() + 1 - size.width()),
                      area.top() - size.height());
    }
    if (bar.center().y() > screen.center().y()) return std::nullopt;
    return QPoint(area.left() - size.width(), screen.top() - 3);
}

// An auto-hidden taskbar leaves a sliver of itself on the screen.
bool slid_away(const window_rect::Sections& sections, const QRect& screen, qreal ratio) {
    const QRect bar = logical(sections.taskbar, ratio);
    const QRect seen = bar & screen;
    return vertical(bar) ? seen.width() * 2 < bar.width() : seen.height() * 2 < bar.height();
}

}  // namespace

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
void Win11FloatingTidewickApp::move_window() {
    screen_rect = screen_geometry();
    if (!sections_width) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        move(area.right() + 1 - width(), area.bottom() + 1 - height());
        return;
    }
    // The probe counts physical pixels, Qt device-independent ones.
    if (sections) {
        if (const auto at = beside_area_on_edge(*sections, screen_rect, size(), devicePixelRatioF())) {
            move(*at);
            return;
        }
    }
    const int area_width = qRound(*sections_width / devicePixelRatioF());
    move(screen_rect.x() + screen_rect.width() - area_width - width(),
         screen_rect.y() + screen_rect.height() - height() + 3);
}

// A wider notification area, or a screen of another size (a new resolution,
// another primary screen), places it again within one tick.
void Win11FloatingTidewickApp::get_taskbar_size() {
    if (isMinimized()) return;
    const auto probe = desktop->sections_width();
    bool area_moved = probe && probe->width != sections_width;
    if (area_moved) sections_width = probe->width;
    // The taskbar may have gone to another edge.
    const auto taskbar = desktop->taskbar_sections();
    if (taskbar && taskbar != sections) {
        sections = taskbar;
        area_moved = true;
    }
    if (area_moved || screen_geometry() != screen_rect) move_window();
    // An auto-hidden taskbar: the ticker hides and shows with it.
    const bool away = sections && slid_away(*sections, screen_geometry(), devicePixelRatioF());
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
