// The taskbar the ticker shows on: the primary one, a chosen monitor's, or
// every taskbar, one copy of the ticker on each but the primary.

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

#include "ticker/ticker_copy.h"
#include "app/tw.h"

std::vector<Screen> TidewickApp::qt_screens() {
    std::vector<Screen> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.push_back({screen->geometry(), screen->availableGeometry(),
                           screen->devicePixelRatio(), screen == primary});
    }
    return screens;
}

void TidewickApp::follow_taskbars() {
    const ShowOn show_on = ShowOn::parse(config.value_or("display", "taskbar", ""));
    // The primary taskbar alone asks nothing of the system.
    if (show_on.kind == ShowOn::Kind::primary && !main_spot && copies.empty()) return;
    const Chosen chosen = choose(show_on, spots_of(screens(), desktop->taskbars()));
    main_spot = chosen.ticker;
    copy_spots = chosen.copies;
    copies.resize(copy_spots.size());
    for (std::size_t i = 0; i < copy_spots.size(); ++i) {
        const bool over_taskbar = copy_spots[i].taskbar.has_value();
        if (copies[i] && copies[i]->over_taskbar() == over_taskbar) continue;
        copies[i] = std::make_unique<TickerCopy>(over_taskbar);
        if (over_taskbar) desktop->set_click_through(copies[i]->winId());
    }
    mirror_copies();
}

void TidewickApp::mirror_copies() {
    if (copies.empty()) return;
    // Docked, the ticker is as high as the rebar: a copy floats at the
    // size its lines need.
    const QSize size = docked() ? floating_size() : this->size();
    for (const auto& copy : copies) {
        copy->mirror(*gridLayout, palette());
        copy->setFixedSize(size);
    }
    place_copies();
}

void TidewickApp::place_copies() {
    // Hidden or minimized by the user, the ticker takes its copies along.
    const bool shown = shown_by_user();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        TickerCopy& copy = *copies[i];
        const Spot& spot = copy_spots[i];
        const QRect target = floating_on(spot, copy.size());
        if (copy.geometry() != target) copy.setGeometry(target);
        const bool away = spot.taskbar && slid_away(*spot.taskbar, spot.screen);
        copy.setVisible(shown && !away);
        // A tool, not a task, as the ticker is: asked once shown, again after
        // each hiding.
        if (!copy.isVisible()) {
            copy.kept_off_taskbars = false;
        } else if (!copy.kept_off_taskbars) {
            copy.kept_off_taskbars = desktop->keep_off_taskbars(copy.winId());
        }
        if (copy.isVisible() && spot.taskbar) desktop->keep_topmost(copy.winId());
    }
}
