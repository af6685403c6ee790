// Systems without a hotkey facility the program knows (no X11): nothing is
// registered, and every registration says so.
#include "lib/hotkey.h"

namespace hotkey {

namespace {

class NoBackend : public Backend {
public:
    bool grab(const Combination&, Callback, std::string* error) override {
        *error = "global hotkeys are not supported on this system";
        return false;
    }
    void release_all() override {}
};

}  // namespace

std::unique_ptr<Backend> make_backend() {
    return std::make_unique<NoBackend>();
}

}  // namespace hotkey
