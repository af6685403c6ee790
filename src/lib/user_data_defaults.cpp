#include "lib/user_data_defaults.h"

#include <QStringList>

namespace {

const QString kEol = "\r\n";

QStringList base_lines(const QString& first_code) {
    return {"symbol = " + first_code, "symbol_2=", "symbol_3=", "symbol_4=", "mode = 1",
            "interval = 2000"};
}

QStringList setting_lines() {
    return {"system = False", "polling = False", "futures = False", "monitor = False"};
}

QStringList monitor_lines() {
    QStringList lines = {"title = 快递到咯！", "msg = 您的快递已经送到驿站啦，快抽空签收一下哟~",
                         "timeout = 3", "msg_status = True", "monitor_status = True"};
    for (int n = 1; n <= 4; ++n) {
        const QString prefix = QString("symbol_%1_").arg(n);
        lines << prefix + "up = " << prefix + "down = " << prefix + "price = True";
    }
    return lines;
}

QString section(const QString& name, const QStringList& lines) {
    return ("[" + name + "]" + kEol) + lines.join(kEol);
}

// A line end and an empty line, then the section.
QString block(const QString& name, const QStringList& lines) {
    return kEol + kEol + section(name, lines);
}

}  // namespace

QString first_start_text() {
    const QStringList sections = {
        section("base", base_lines("SZ002594")),
        section("futures", base_lines("AU0")),
        section("setting", setting_lines()),
        section("background_color", {"color = \"#101010\""}),
        section("data_source", {"source = \"SNOWBALL\""}),
        section("shortcut_key", {"open_setting = control+up", "show_data = control+down",
                                 "red_green_switch = control+left", "boss_key = control+right"}),
        section("config", {"background_button = false"}),
        section("update", {"check = gitee"}),
        section("monitor", monitor_lines()),
    };
    return sections.join(kEol + kEol);
}

QString setting_block() { return block("setting", setting_lines()); }
QString config_block() { return block("config", {"background_button = false"}); }
QString futures_block() { return block("futures", base_lines("AU0")); }
// Unlike the others, only a line end: no empty line before the header.
QString monitor_block() { return kEol + section("monitor", monitor_lines()); }
QString update_block() { return block("update", {"check = gitee"}); }
