#include "lib/taskbar.h"

namespace taskbar {

DockLayout dock_layout(const Rect& rebar, int ticker_width) {
    const int width = rebar.width();
    const int height = rebar.height();
    DockLayout layout;
    layout.strip = {0, 0, width - ticker_width, height};
    // The ticker sits 6 pixels higher than the rebar so its two lines centre
    // on the taskbar buttons' text.
    layout.ticker = {width - ticker_width, -6, ticker_width, height};
    return layout;
}

}  // namespace taskbar
