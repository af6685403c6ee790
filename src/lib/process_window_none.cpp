// Builds without X11: no display, so no window to own.
#include "lib/process_window.h"

namespace process {

void mark_ticker_window(Handle) {}

std::set<Id> ticker_window_owners() {
    return {};
}

}  // namespace process
