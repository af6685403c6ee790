#pragma once
// The exchanges' calendar with the later years' closures of the user data
// file's [holidays], built on first use and again once the file changed.

#include <optional>

#include "lib/ini.h"
#include "lib/session_calendar.h"

class HolidayCalendar {
public:
    explicit HolidayCalendar(const Ini& config) : config_(config) {}

    const session::Calendar& get();
    // The file was read again: its holidays may have changed.
    void reset() { calendar_.reset(); }

private:
    const Ini& config_;
    std::optional<session::Calendar> calendar_;
};
