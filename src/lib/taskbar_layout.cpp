#include "lib/taskbar.h"

namespace taskbar {

DockLayout dock_layout(const Rect& rebar, int ticker_width, int ticker_height) {
    const int width = rebar.width();
    const int height = rebar.height();
    DockLayout layout;
    // On a taskbar at the screen's side the ticker ends the task list at its
    // bottom, as wide as the bar.
    if (height > width) {
        layout.strip = {0, 0, width, height - ticker_height};
        layout.ticker = {0, height - ticker_height, width, ticker_height};
        return layout;
    }
    layout.strip = {0, 0, width - ticker_width, height};
    // The ticker sits 6 pixels higher than the rebar so its two lines centre
    // on the taskbar buttons' text.
    layout.ticker = {width - ticker_width, -6, ticker_width, height};
    return layout;
}

}  // namespace taskbar
