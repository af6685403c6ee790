// The price monitor: once a second the latest stock quotes are compared
// with the user's thresholds, and each crossing is announced on the hub.

#include "core/threshold.h"
#include "core/tw.h"
#include "lib/config.h"

namespace {

// Absent and 0 both mean "not set": no alert at a price or change of 0.
bool is_set(const std::optional<double>& threshold) {
    return threshold && *threshold != 0;
}

}  // namespace

void TidewickApp::timer_monitor(int interval) {
    time_monitor = new QTimer(this);
    time_monitor->setInterval(interval);
    connect(time_monitor, &QTimer::timeout, this, &TidewickApp::on_monitor_data);
}

void TidewickApp::get_monitor_data(const MonitorSettings& settings) {
    if (settings.enable) {
        if (!time_monitor->isActive()) time_monitor->start();
    } else {
        time_monitor->stop();
    }
    monitor_data = settings.monitor_data;
}

void TidewickApp::on_monitor_data() {
    if (!monitor_data) return;
    for (int position = 0; position < static_cast<int>(monitor_data->size()); ++position) {
        MonitorRule& rule = (*monitor_data)[position];
        if (rule.trigger) continue;
        const QuoteSeries& values = rule.price ? current : percent;
        // No value yet at this position (fewer codes, a failed fetch, no
        // trade yet): the rule stays armed.
        if (position >= static_cast<int>(values.size()) || !values[position]) continue;
        const double value = values[position]->value;
        // Both directions are tested in one tick, each on its own.
        if (is_set(rule.up) && value >= *rule.up) {
            emit base_signal->signal_monitor_msg({position, "UP"});
            rule.trigger = true;
        }
        if (is_set(rule.down) && value <= *rule.down) {
            emit base_signal->signal_monitor_msg({position, "DOWN"});
            rule.trigger = true;
        }
    }
}

std::optional<double> TidewickApp::data_check(const QString& text) {
    return read_threshold(text).value;
}

void TidewickApp::auto_run_monitor() {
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
