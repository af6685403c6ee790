#include "ticker/holiday_calendar.h"

#include "lib/stdout_log.h"

const session::Calendar& HolidayCalendar::get() {
    if (calendar_) return *calendar_;
    calendar_.emplace();
    // A bad year is left out, and said so; the others still count.
    for (const QString& key : config_.keys("holidays")) {
        bool is_year = false;
        const int year = key.trimmed().toInt(&is_year);
        std::string error = "not a year";
        if (!is_year || !calendar_->add_year(
                            year, config_.value_or("holidays", key, "").toStdString(), &error)) {
            print_line("Holidays " + key + ": " + QString::fromStdString(error));
        }
    }
    return *calendar_;
}
