#include "lib/switches.h"

#include <QSet>

#include "lib/config.h"
#include "lib/stdout_log.h"

const SwitchInfo& switch_info(Switch id) {
    return kSwitches[static_cast<std::size_t>(id)];
}

bool switched_on(const Ini& file, Switch id) {
    const char* key = switch_info(id).key;
    const QString text = file.value_or("display", key, "");
    if (is_true(text)) return true;
    if (!text.isEmpty() && text.compare("false", Qt::CaseInsensitive) != 0) {
        static QSet<QString> told;
        const QString said = QString("%1=%2").arg(key, text);
        if (!told.contains(said)) {
            told.insert(said);
            print_line(QString("Display: %1 = \"%2\" is neither True nor False; read as off")
                           .arg(key, text));
        }
    }
    return false;
}
