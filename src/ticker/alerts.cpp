// The price monitor: once a second the latest stock quotes are compared
// with the user's thresholds, and each crossing is announced on the hub,
// once, or again after the value went back (the "重复提醒" switch).

#include "ticker/alerts.h"

#include <cmath>

#include "lib/config.h"
#include "lib/switches.h"
#include "ticker/threshold.h"

namespace {

// Absent and 0 both mean "not set": no alert at a price or change of 0.
bool is_set(const std::optional<double>& threshold) {
    return threshold && *threshold != 0;
}

// A repeated alert waits until the value has gone back this far (of the
// threshold's size) and this long, so a value that hovers at the threshold
// does not alert on every tick.
constexpr double kRearmBand = 0.005;
constexpr qint64 kRearmSecs = 5 * 60;

// UP fires at or above its threshold, DOWN at or below: `sign` turns both
// into "how far past".
struct Side {
    std::optional<double> MonitorRule::*threshold;
    QDateTime MonitorRule::*fired;
    const char* direction;
    double sign;
};
const Side kSides[] = {{&MonitorRule::up, &MonitorRule::up_fired, "UP", 1},
                       {&MonitorRule::down, &MonitorRule::down_fired, "DOWN", -1}};

}  // namespace

Alerts::Alerts(const Market& stocks, BaseSignal& hub, const Ini& config, const GateClock& clock,
               AliasOf alias_of, QObject* parent)
    : QObject(parent),
      time_monitor(new QTimer(this)),
      stocks_(stocks),
      hub_(hub),
      config_(config),
      clock_(clock),
      alias_of_(std::move(alias_of)) {
    time_monitor->setInterval(1000);
    connect(time_monitor, &QTimer::timeout, this, &Alerts::on_monitor_data);
}

void Alerts::get_monitor_data(const MonitorSettings& settings) {
    if (settings.enable) {
        if (!time_monitor->isActive()) time_monitor->start();
    } else {
        time_monitor->stop();
    }
    monitor_data = settings.monitor_data;
}

void Alerts::on_monitor_data() {
    if (!monitor_data) return;
    const bool repeat = switched_on(config_, Switch::repeat_alerts);
    const QDateTime now = clock_.now();
    const QuoteSeries& current = stocks_.prices;
    const QuoteSeries& percent = stocks_.changes;
    // Repeated alerts go by a live quote only: a price of 0 or an answer
    // older than the fetch interval would alert, or re-arm, on a stale value.
    const bool fresh_answer = stocks_.state.last_answer.isValid() &&
                              stocks_.state.last_answer.msecsTo(now) <= stocks_.quotes->interval();
    const auto live = [&](int position) {
        return fresh_answer && position < static_cast<int>(current.size()) && current[position] &&
               current[position]->value != 0;
    };
    for (int position = 0; position < static_cast<int>(monitor_data->size()); ++position) {
        MonitorRule& rule = (*monitor_data)[position];
        if (rule.trigger) continue;
        const QuoteSeries& values = rule.price ? current : percent;
        // No value yet at this position (fewer codes, a failed fetch, no
        // trade yet): the rule stays armed.
        if (position >= static_cast<int>(values.size()) || !values[position]) continue;
        if (repeat && !live(position)) continue;
        const double value = values[position]->value;
        const QString code = stocks_.codes.value(position);
        // Both directions are tested in one tick, each on its own.
        for (const Side& side : kSides) {
            const std::optional<double>& threshold = rule.*side.threshold;
            if (!is_set(threshold)) continue;
            const double past = side.sign * (value - *threshold);
            QDateTime& fired = rule.*side.fired;
            if (fired.isValid()) {
                const bool back = past <= -kRearmBand * std::abs(*threshold);
                if (!repeat || !back || fired.secsTo(now) < kRearmSecs) continue;
                fired = QDateTime();
            }
            if (past < 0) continue;
            emit hub_.signal_monitor_msg(
                {position, side.direction, code, alias_of_(code), rule.price, value, *threshold});
            if (repeat) {
                fired = now;
            } else {
                rule.trigger = true;
            }
        }
    }
}

std::optional<double> Alerts::data_check(const QString& text) {
    return read_threshold(text).value;
}

void Alerts::auto_run_monitor(const QString& user_data_path) {
    const Ini ini = read_user_data(user_data_path).value_or(Ini());
    const auto value = [&](const QString& key, const QString& fallback) {
        return ini.value_or("monitor", key, fallback);
    };
    MonitorSettings settings;
    for (int n = 1; n <= 4; ++n) {
        const QString prefix = QString("symbol_%1_").arg(n);
        MonitorRule& rule = settings.monitor_data[n - 1];
        rule.up = data_check(value(prefix + "up", ""));
        rule.down = data_check(value(prefix + "down", ""));
        rule.price = is_true(value(prefix + "price", "True"));
    }
    settings.enable = is_true(value("monitor_status", "True"));
    get_monitor_data(settings);
}

void Alerts::codes_replaced(const QStringList& before, const QStringList& after) {
    if (!monitor_data) return;
    for (const int place : replaced_slots(before, after)) {
        MonitorRule& rule = (*monitor_data)[static_cast<std::size_t>(place)];
        rule = MonitorRule{std::nullopt, std::nullopt, rule.price, false};
    }
}
