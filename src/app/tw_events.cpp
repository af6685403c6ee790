// The ticker after the system's events: resume, unlock, display and scale
// changes, and a new shell.

#include <QCoreApplication>
#include <QTimer>

#include "app/tw.h"

namespace {

// The program's own windows hear of their scale changes only themselves.
class ScaleFilter : public QAbstractNativeEventFilter {
public:
    explicit ScaleFilter(system_events::Handler handler) : handler_(std::move(handler)) {}
    bool nativeEventFilter(const QByteArray& type, void* message, long*) override {
        // Each message once: posted ones come by the dispatcher too.
        if (type != "windows_generic_MSG") return false;
        if (const auto event = system_events::event_of(message)) handler_(*event);
        return false;
    }

private:
    system_events::Handler handler_;
};

}  // namespace

void TidewickApp::watch_system_events() {
    const auto changed = [this](system_events::Event) { system_changed(); };
    system_watch = desktop->watch_system_events(changed);
    system_filter = std::make_unique<ScaleFilter>(changed);
    QCoreApplication::instance()->installNativeEventFilter(system_filter.get());
}

void TidewickApp::system_changed() {
    if (system_change_due) return;
    system_change_due = true;
    // From the event loop: a screen being removed is still among the screens.
    QTimer::singleShot(0, this, [this] {
        system_change_due = false;
        place_again();
        // Lent to the shortcut key page, they come back when it is done.
        if (!hotkeys_lent) register_shortcut_keys(false);
        // The gates first: the machine may have slept into a session.
        if (time_start->isActive()) {
            start();
            start_futures();
        }
        fetch_at_once(session::Market::stocks);
        fetch_at_once(session::Market::futures);
    });
}

void TidewickApp::place_again() {
    // A new shell may have come within the wait after a failed dock.
    dock_failed.invalidate();
    // Docked, any rebar counts as moved, so the ticker docks at the new scale.
    if (docked()) b = taskbar::Rect{};
    follow_taskbars();
    get_taskbar_size();
}
