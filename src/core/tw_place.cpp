// Where the floating ticker goes: where the user left it on a screen that is
// still there, else beside a panel's system tray, else at the bottom right
// of the primary screen's work area.

#include <QGuiApplication>
#include <QScreen>

#include "core/tw.h"
#include "lib/config.h"
#include "lib/stdout_log.h"

namespace {

const QString kPlace = "place";
const QString kLastScreen = "screen";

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

}  // namespace

std::optional<QRect> TidewickApp::left_place(const QSize& size, const QRect& on) const {
    // The screen it was last left on, else the primary one.
    const QString last = config.value_or(kPlace, kLastScreen, "");
    const auto candidates =
        on.isNull() ? std::vector<QScreen*>{screen_named(last), QGuiApplication::primaryScreen()}
                    : std::vector<QScreen*>{QGuiApplication::screenAt(on.center())};
    for (QScreen* screen : candidates) {
        if (!screen) continue;
        const QStringList xy = config.value_or(kPlace, screen_key(screen), "").split(',');
        bool x_ok = false;
        bool y_ok = false;
        const int x = xy.value(0).trimmed().toInt(&x_ok);
        const int y = xy.value(1).trimmed().toInt(&y_ok);
        if (xy.size() != 2 || !x_ok || !y_ok) continue;
        const QRect geometry = screen->geometry();
        return kept_on(QRect(geometry.topLeft() + QPoint(x, y), size), geometry);
    }
    return std::nullopt;
}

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
    const QRect placed(QPoint(rect.left() - size.width(), rect.center().y() - size.height() / 2),
                       size);
    return kept_on(placed, screen);
}

void TidewickApp::remember_place() {
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QPoint at = pos() - screen->geometry().topLeft();
    const KeyValues values = {{kLastScreen, screen_key(screen)},
                              {screen_key(screen), QString("%1,%2").arg(at.x()).arg(at.y())}};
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
