// Where the floating ticker goes: where the user left it on a screen that is
// still there, else beside a panel's system tray, else at the bottom right
// of the primary screen's work area.

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "app/tw.h"
#include "lib/config.h"
#include "lib/stdout_log.h"

namespace {

const QString kPlace = "place";
// No screen's key has a "-": a screen named "screen" (Xvfb's) has its own.
const QString kLastScreen = "last-screen";

// A screen's name as an INI key: letters, digits and "_" only.
QString screen_key(const QScreen* screen) {
    QString key = screen->name();
    for (QChar& c : key) {
        if (!c.isLetterOrNumber() && c != '_') c = '_';
    }
    return key.isEmpty() ? "primary" : key;
}

QScreen* screen_named(const QString& key) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen_key(screen) == key) return screen;
    }
    return nullptr;
}

// Inside the screen, whatever its size has become since.
QRect kept_on(const QRect& placed, const QRect& screen) {
    const int x = qBound(screen.left(), placed.x(), screen.right() + 1 - placed.width());
    const int y = qBound(screen.top(), placed.y(), screen.bottom() + 1 - placed.height());
    return QRect(QPoint(x, y), placed.size());
}

// Offsets are Qt's pixels from the screen's corner, with the decimals that
// keep a screen pixel exact at a scale such as 125 % ("603.2,288").
QString offset_text(double offset) {
    QString text = QString::number(offset, 'f', 3);
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    return text;
}

std::optional<QPointF> stored_offset(const QString& text) {
    const QStringList xy = text.split(',');
    bool x_ok = false;
    bool y_ok = false;
    const double x = xy.value(0).trimmed().toDouble(&x_ok);
    const double y = xy.value(1).trimmed().toDouble(&y_ok);
    // Beyond any screen is kept on one anyway; NaN and infinities are no place.
    constexpr double kFar = 1e6;
    if (xy.size() != 2 || !x_ok || !y_ok || !(std::abs(x) <= kFar) || !(std::abs(y) <= kFar)) {
        return std::nullopt;
    }
    return QPointF(x, y);
}

}  // namespace

std::optional<TidewickApp::FloatingPlace> TidewickApp::left_place(const QSize& size,
                                                                  const QRect& on) const {
    // The screen it was last left on, else the primary one.
    const QString last = config.value_or(kPlace, kLastScreen, "");
    const auto candidates =
        on.isNull() ? std::vector<QScreen*>{screen_named(last), QGuiApplication::primaryScreen()}
                    : std::vector<QScreen*>{QGuiApplication::screenAt(on.center())};
    for (QScreen* screen : candidates) {
        if (!screen) continue;
        const auto offset = stored_offset(config.value_or(kPlace, screen_key(screen), ""));
        if (!offset) continue;
        const QRect geometry = screen->geometry();
        const QRect wanted((QPointF(geometry.topLeft()) + *offset).toPoint(), size);
        FloatingPlace place{kept_on(wanted, geometry), std::nullopt};
        // Qt keeps each screen's corner where the screen's own pixels have it.
        if (place.rect == wanted) {
            const qreal ratio = screen->devicePixelRatio();
            place.exact = own_window::Point{geometry.x() + qRound(offset->x() * ratio),
                                            geometry.y() + qRound(offset->y() * ratio)};
        }
        return place;
    }
    return std::nullopt;
}

// Left of the tray, within its height where the ticker fits, as beside a
// vertical panel's tray; a panel lower than the ticker would have it half
// over the panel, which covers it once clicked: it sits wholly above the
// panel then (below one at the top of the screen).
std::optional<QRect> TidewickApp::beside_tray(const QSize& size) const {
    const auto tray = desktop->tray_rect();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!tray || !primary) return std::nullopt;
    // The tray counts in device pixels.
    const qreal ratio = primary->devicePixelRatio();
    const QRect rect(qRound(tray->left / ratio), qRound(tray->top / ratio),
                     qRound(tray->width() / ratio), qRound(tray->height() / ratio));
    const QRect screen = primary->geometry();
    if (!screen.contains(rect.center())) return std::nullopt;
    const QRect area = primary->availableGeometry();
    int y = rect.center().y() - size.height() / 2;
    if (size.height() > rect.height()) {
        y = rect.center().y() > screen.center().y()
                ? std::min(rect.top(), area.bottom() + 1) - size.height()
                : std::max(rect.bottom() + 1, area.top());
    }
    return kept_on(QRect(QPoint(rect.left() - size.width(), y), size), screen);
}

void TidewickApp::remember_place(std::optional<own_window::Point> exact) {
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QPoint corner = screen->geometry().topLeft();
    QPointF at = pos() - corner;
    if (exact) {
        at = QPointF(exact->x - corner.x(), exact->y - corner.y()) / screen->devicePixelRatio();
    }
    const KeyValues values = {
        {kLastScreen, screen_key(screen)},
        {screen_key(screen), offset_text(at.x()) + "," + offset_text(at.y())}};
    // Unsaved, the place still holds for this run.
    if (!save_keys(user_data_path, kPlace, values)) print_line("Place: not saved");
    for (const auto& [key, value] : values) config.set(kPlace, key, value);
}

void TidewickApp::watch_screens() {
    const auto changed = [this] { system_changed(); };
    const auto watch = [this, changed](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, changed);
        connect(screen, &QScreen::availableGeometryChanged, this, changed);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, changed](QScreen* screen) {
        watch(screen);
        changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, changed);
}
