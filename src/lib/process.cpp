#include "lib/process.h"

namespace process {

std::optional<std::string> end_other_copies(const std::string& name) {
    const std::vector<Id> ids = find_by_name(name);
    // The last id survives; ending this process itself ends the loop too.
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
        std::string error;
        if (!terminate(ids[i], &error)) return error;
    }
    return std::nullopt;
}

}  // namespace process
