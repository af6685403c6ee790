#pragma once
// The clock the trading-hours gates, the failover pause and the stamps of
// answers read. Tests set it to a function of the date and time (the
// session calendar then applies) or of the time of day alone (only the hour
// gates do).

#include <QDateTime>
#include <QElapsedTimer>
#include <QTime>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class GateClock {
public:
    struct Reading {
        QTime time;                  // for the hour gates, in the local zone
        std::optional<qint64> secs;  // since the epoch, when the date is known
    };

    template <class Read>
    GateClock& operator=(Read read) {
        if constexpr (std::is_same_v<std::invoke_result_t<Read&>, QTime>) {
            time_ = std::move(read);
            date_time_ = nullptr;
        } else {
            date_time_ = std::move(read);
            time_ = nullptr;
        }
        return *this;
    }

    Reading read() const {
        if (time_) return {time_(), std::nullopt};
        if (date_time_) {
            const QDateTime now = date_time_();
            return {now.time(), now.toSecsSinceEpoch()};
        }
        // The instant from the system clock itself: a local time converted
        // back goes, on Windows, through the C runtime, which reads a TZ
        // variable of its own and can be hours off the taskbar's clock.
        return {QTime::currentTime(), QDateTime::currentSecsSinceEpoch()};
    }
    QTime operator()() const { return read().time; }
    // Now as the user reads it; today's date where the clock reads no date.
    QDateTime now() const {
        if (time_) return QDateTime(QDate::currentDate(), time_());
        return date_time_ ? date_time_() : QDateTime::currentDateTime();
    }
    // Since the epoch, for the session calendar.
    qint64 secs() const { return read().secs.value_or(now().toSecsSinceEpoch()); }
    qint64 msecs() const {
        if (time_ || date_time_) return now().toMSecsSinceEpoch();
        return QDateTime::currentMSecsSinceEpoch();
    }
    // Seconds that only go forward, for pauses: setting the system clock
    // back by a day does not stretch one by a day. A test's clock stands in,
    // or a steady clock of its own.
    qint64 steady_secs() const {
        if (steady_) return steady_();
        if (time_ || date_time_) return now().toSecsSinceEpoch();
        static const QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return started.elapsed() / 1000;
    }

    void set_steady(std::function<qint64()> read) { steady_ = std::move(read); }

private:
    std::function<qint64()> steady_;
    std::function<QDateTime()> date_time_;
    std::function<QTime()> time_;
};
