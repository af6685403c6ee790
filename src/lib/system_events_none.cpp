// Other systems report screen and scale changes through Qt's screens.
#include "lib/system_events.h"

namespace system_events {

std::unique_ptr<Watch> watch(Handler) {
    return nullptr;
}

std::optional<Event> event_of(const void*) {
    return std::nullopt;
}

}  // namespace system_events
