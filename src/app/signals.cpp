#include "app/signals.h"

BaseSignal::BaseSignal(QObject* parent) : QObject(parent) {
    // Queued delivery copies the payloads through the meta-type system.
    qRegisterMetaType<SymbolSettings>();
    qRegisterMetaType<MonitorSettings>();
    qRegisterMetaType<MonitorAlert>();
}
