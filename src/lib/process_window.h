#pragma once
// Linux: the ticker's mark on the X display the program uses, and which
// processes own a window that carries it (mark_ticker_window is declared
// in process.h). One backend file per kind of display.

#include <set>

#include "lib/process.h"

namespace process {

// The ids in the _NET_WM_PID of windows whose role is kTickerMark; empty
// without an X display.
std::set<Id> ticker_window_owners();

}  // namespace process
