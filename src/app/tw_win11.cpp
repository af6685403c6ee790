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
    win11().timer_set_topmost(500);
}

std::unique_ptr<Placement> Win11FloatingTidewickApp::make_placement(Placement::Context context) {
    return std::make_unique<Win11Placement>(std::move(context), screen_geometry);
}
