// Systems without a hotkey facility the program knows (no X11): there is
// nothing to register with.
#include "lib/hotkey.h"

namespace hotkey {

std::unique_ptr<Backend> make_backend() {
    return nullptr;
}

}  // namespace hotkey
