#include "settings/missing_keys.h"

#include "lib/config.h"
#include "lib/user_data_defaults.h"

namespace {

// The first-start text is the one record of every key's default.
const Ini& first_start() {
    static const Ini ini = [] {
        QString error;
        return Ini::parse(first_start_text().toUtf8(), &error).value();
    }();
    return ini;
}

}  // namespace

QString first_start_value(const QString& section, const QString& key) {
    return first_start().value_or(section, key, QString());
}

bool complete_keys(const QString& path, const Ini& ini, const QString& section,
                   const QStringList& keys) {
    if (!ini.has_section(section)) return false;
    KeyValues missing;
    for (const QString& key : keys) {
        if (!ini.has_key(section, key)) {
            missing.append({key, first_start_value(section, key)});
        }
    }
    return !missing.isEmpty() && save_keys(path, section, missing);
}
