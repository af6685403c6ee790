#pragma once
// What the ticker tells on demand: what it calls each code, the details on
// hover (every code's quote, each market's source, last answer and state)
// as the ticker's and the tray icon's tooltips, and the hint of a first
// start where there is no system tray.

#include <QObject>
#include <QString>
#include <functional>

#include "lib/ini.h"
#include "ticker/gate_clock.h"
#include "ticker/holiday_calendar.h"
#include "ticker/market.h"

class QSystemTrayIcon;
class QWidget;

class Details : public QObject {
    Q_OBJECT
public:
    // `tray` gives the ticker's tray icon, where it still has one.
    using TrayIcon = std::function<QSystemTrayIcon*()>;
    Details(QWidget& ticker, TrayIcon tray, const Market& stocks, const Market& futures,
            const Ini& config, const GateClock& clock, HolidayCalendar& calendar);

    // The user's alias, else the name the service gave, else the code.
    QString alias_of(const QString& code) const;
    // Every code's quote and each market's source, last answer and state,
    // rich text for the tooltip, plain lines otherwise.
    QString details_text(bool rich);
    // The tray icon's tooltip: what fits of each market's percents.
    QString tray_summary() const;
    // The tooltips, rebuilt when what they show changed; none while the
    // details are switched off.
    void refresh_details();
    // Shown this long after start-up, when this start made the file.
    void hint_first_start(bool first_start);
    void show_first_start_hint();
    // An alias may have changed.
    void forget_shown() { details_shown_.clear(); }

private:
    QWidget& ticker_;
    TrayIcon tray_;
    const Market& stocks_;
    const Market& futures_;
    const Ini& config_;
    const GateClock& clock_;
    HolidayCalendar& calendar_;
    QString details_shown_;  // what the tooltips were built from
};
