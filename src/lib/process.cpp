#include "lib/process.h"

namespace process {

RuleOutcome end_other_copies(const std::string& name) {
    const std::vector<Copy> copies = find_copies(name);
    // The last copy survives; this process, when it comes before it, ends.
    for (std::size_t i = 0; i + 1 < copies.size(); ++i) {
        if (copies[i].id() == current_id()) return {std::nullopt, true};
        std::string error;
        if (!end_copy(copies[i], &error)) return {error, false};
    }
    return {};
}

}  // namespace process
