// Start-up duties: one copy of the program at a time, and restore on launch
// (the stock display, the futures display and the price monitor start as the
// user left them, without opening the settings).

#include <cstdlib>

#include "app/tw.h"
#include "lib/config.h"
#include "lib/process.h"
#include "lib/stdout_log.h"
#include "lib/user_data_defaults.h"
#include "settings/base/base.h"
#include "settings/futures/futures.h"
#include "settings/missing_keys.h"
#include "settings/setting.h"

namespace {

const QStringList kSettingKeys = {"system", "polling", "futures", "monitor"};

// A market's stored settings, checked by its page as an apply would be
// (except that a code the check refuses is told and left out); nullopt after
// the page told the user why not. Keys the file lacks, and a mode that is no
// whole number, read as on the first start.
std::optional<SymbolSettings> stored_settings(const Ini& ini, const QString& section,
                                              SymbolPage& page) {
    const auto value = [&](const char* key) {
        return ini.value(section, key).value_or(first_start_value(section, key));
    };
    const auto codes = page.stored_codes(
        {value("symbol"), value("symbol_2"), value("symbol_3"), value("symbol_4")});
    if (!codes) return std::nullopt;
    bool whole = false;
    int mode = value("mode").trimmed().toInt(&whole);
    if (!whole) mode = first_start_value(section, "mode").toInt();
    return SymbolSettings{*codes, SymbolPage::interval_from_text(value("interval").trimmed()),
                          mode};
}

}  // namespace

void TidewickApp::start_run(const QString& name) {
    // Ctrl+C in the console while the rule runs ends the program quietly.
    const process::ExitOnInterrupt interrupt;
    const process::RuleOutcome outcome =
        process::end_other_copies(name.isEmpty() ? process::executable_name() : name.toStdString());
    if (outcome.error) {
        print_line("Error ending existing process:" + QString::fromStdString(*outcome.error));
    }
    if (outcome.newer_copy_runs) {
        print_line("已有更新的副本在运行，本副本退出");
        // Nothing is set up yet that would need closing.
        std::_Exit(0);
    }
}

void TidewickApp::init_auto_run() {
    if (!config.has_section("setting")) {
        // Files of older versions; an unreadable file stays as it is.
        if (const auto completed = complete_section(user_data_path, "setting", setting_block())) {
            config = *completed;
        }
    } else if (complete_keys(user_data_path, config, "setting", kSettingKeys)) {
        config = read_user_data(user_data_path).value_or(config);
    }
    run_status_polling = is_true(config.value_or("setting", "polling", ""));
    run_status_futures = is_true(config.value_or("setting", "futures", ""));
    run_status_monitor = is_true(config.value_or("setting", "monitor", ""));
    if (!(run_status_polling || run_status_futures || run_status_monitor)) return;

    // Built now and kept: the tray's entry shows this same dialog later.
    tray_menu->create_setting();
    tray_menu->keeps_dialog = true;
    const bool stocks = run_status_polling && auto_run_polling();
    if (run_status_futures) auto_run_futures();
    // The monitor watches the stock list: without restored stocks it has
    // nothing to watch.
    if (stocks && run_status_monitor) auto_run_monitor();
}

bool TidewickApp::auto_run_polling() {
    const auto settings = stored_settings(config, "base", *tray_menu->setting->ui_base);
    if (settings) set_base(*settings);
    return settings.has_value();
}

bool TidewickApp::auto_run_futures() {
    const auto settings = stored_settings(config, "futures", *tray_menu->setting->ui_futures);
    if (settings) set_futures(*settings);
    return settings.has_value();
}
