// The X11 hotkey backend on the real display of the test run: keys pressed
// with xdotool, and a second X client of the test's own that competes for
// a combination.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

// After doctest, whose names Xlib's macros (None, Bool) would replace.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/hotkey.h"
#include "scoped.h"

namespace {

using namespace std::chrono_literals;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A connection held for the whole run: an X server that loses its last
// client resets itself and refuses connections meanwhile.
Display* run_display() {
    static const DisplayPtr display = [] {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        Display* opened = XOpenDisplay(nullptr);
        while (!opened && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            opened = XOpenDisplay(nullptr);
        }
        return DisplayPtr(opened);
    }();
    return display.get();
}

bool have_display() {
    if (!getenv("DISPLAY")) {
        MESSAGE("skipped: no X display (run under xvfb-run)");
        return false;
    }
    REQUIRE(run_display());
    return true;
}

void xdotool(const std::string& commands) {
    REQUIRE(std::system(("xdotool " + commands).c_str()) == 0);
}

void press(const std::string& keys) {
    xdotool("key " + keys);
}

// The presses of each action, and the threads they arrived on.
class Presses {
public:
    hotkey::Callback counter(const std::string& action) {
        return [this, action] {
            std::lock_guard<std::mutex> lock(mutex_);
            ++counts_[action];
            threads_.insert(std::this_thread::get_id());
            changed_.notify_all();
        };
    }
    bool wait_for(const std::string& action, int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return counts_[action] >= count; });
    }
    int count(const std::string& action) {
        std::lock_guard<std::mutex> lock(mutex_);
        return counts_[action];
    }
    bool arrived_on_this_thread() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_.count(std::this_thread::get_id()) > 0;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> counts_;
    std::set<std::thread::id> threads_;
};

// A set on the real backend with a marker combination, Ctrl+Right: once
// the marker's press has arrived, every key pressed before it has been
// handled, so a missing or doubled press shows without waiting blindly.
class Keyboard {
public:
    Keyboard() { REQUIRE_MESSAGE(add({"control", "right"}, "marker"), error); }

    bool add(const hotkey::Tokens& tokens, const std::string& action) {
        error.clear();
        return set.add(tokens, presses.counter(action), &error);
    }
    // Runs xdotool's commands, then presses the marker and waits for it.
    void run_and_settle(const std::string& commands) {
        xdotool(commands);
        press("ctrl+Right");
        REQUIRE(presses.wait_for("marker", ++markers_));
    }
    void release_all() {
        set.release_all();
        REQUIRE_MESSAGE(add({"control", "right"}, "marker"), error);
    }

    Presses presses;
    hotkey::HotkeySet set;
    std::string error;

private:
    int markers_ = 0;
};

bool lock_on(Display* display, KeySym lock) {
    XkbStateRec state;
    XkbGetState(display, XkbUseCoreKbd, &state);
    return state.locked_mods & XkbKeysymToModifiers(display, lock);
}

const std::pair<KeySym, const char*> kLocks[] = {{XK_Num_Lock, "Num_Lock"},
                                                 {XK_Caps_Lock, "Caps_Lock"}};

// Switches both locks off now and again at the end, however the test ends.
class LocksOff {
public:
    explicit LocksOff(Display* display) : display_(display) { switch_off(); }
    ~LocksOff() { switch_off(); }
    LocksOff(const LocksOff&) = delete;
    LocksOff& operator=(const LocksOff&) = delete;

private:
    void switch_off() {
        for (const auto& [keysym, name] : kLocks) {
            if (lock_on(display_, keysym)) {
                std::system((std::string("xdotool key ") + name).c_str());
            }
        }
    }
    Display* display_;
};

// Errors of the test's own X client, which Xlib would otherwise treat as fatal.
int g_x_error = Success;
int record_x_error(Display*, XErrorEvent* event) {
    g_x_error = event->error_code;
    return 0;
}

}  // namespace

TEST_CASE("a grabbed combination runs its callback once per press, whatever the locks") {
    if (!have_display()) return;
    Display* display = run_display();
    const LocksOff restore(display);

    Keyboard keyboard;
    REQUIRE(keyboard.add({"control", "left"}, "left"));
    keyboard.run_and_settle("key ctrl+Left");
    CHECK(keyboard.presses.count("left") == 1);
    CHECK_FALSE(keyboard.presses.arrived_on_this_thread());

    const std::vector<std::vector<KeySym>> lock_sets = {
        {XK_Num_Lock}, {XK_Caps_Lock}, {XK_Num_Lock, XK_Caps_Lock}};
    int expected = 1;
    for (const auto& locks : lock_sets) {
        for (const auto& [keysym, name] : kLocks) {
            const bool wanted = std::find(locks.begin(), locks.end(), keysym) != locks.end();
            if (wanted != lock_on(display, keysym)) press(name);
            CAPTURE(name);
            REQUIRE(lock_on(display, keysym) == wanted);
        }
        keyboard.run_and_settle("key ctrl+Left");
        CHECK(keyboard.presses.count("left") == ++expected);
    }
}

TEST_CASE("a held combination runs its callback once, and again after its release") {
    if (!have_display()) return;
    Keyboard keyboard;
    REQUIRE(keyboard.add({"control", "left"}, "left"));
    // Long past the server's delay before it repeats a held key.
    keyboard.run_and_settle("key ctrl+Left keydown ctrl+Left sleep 1.5 keyup ctrl+Left");
    CHECK(keyboard.presses.count("left") == 2);
}

TEST_CASE("each modifier and key is grabbed as the keyboard maps it, and only with its modifiers") {
    if (!have_display()) return;
    Keyboard keyboard;
    const std::pair<hotkey::Tokens, const char*> cases[] = {
        {{"control", "a"}, "ctrl+a"},
        {{"alt", "1"}, "alt+1"},
        {{"shift", "alt", "down"}, "shift+alt+Down"},
        {{"super", "delete"}, "super+Delete"},
        {{"control", "shift", "up"}, "ctrl+shift+Up"},
    };
    for (const auto& [tokens, keys] : cases) {
        CAPTURE(keys);
        CHECK(keyboard.add(tokens, keys));
    }
    for (const auto& [tokens, keys] : cases) {
        CAPTURE(keys);
        keyboard.run_and_settle("key " + std::string(keys));
        CHECK(keyboard.presses.count(keys) == 1);
    }

    // Fewer or other modifiers than grabbed: nothing fires.
    keyboard.run_and_settle("key ctrl+Up ctrl+shift+a a super+shift+Delete");
    for (const auto& [tokens, keys] : cases) CHECK(keyboard.presses.count(keys) == 1);

    // U+4E2D has no key on the test display's layout.
    CHECK_FALSE(keyboard.add({"control", "\xE4\xB8\xAD"}, "han"));
    CHECK(keyboard.error.find("U+4E2D") != std::string::npos);
}

TEST_CASE("a combination another X client holds is refused, and the others still work") {
    if (!have_display()) return;
    DisplayPtr other(XOpenDisplay(nullptr));
    REQUIRE(other);
    const XErrorHandler previous = XSetErrorHandler(record_x_error);
    const Window root = DefaultRootWindow(other.get());
    const KeyCode up = XKeysymToKeycode(other.get(), XK_Up);
    g_x_error = Success;
    XGrabKey(other.get(), up, ControlMask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(other.get(), False);
    REQUIRE(g_x_error == Success);

    Keyboard keyboard;
    CHECK_FALSE(keyboard.add({"control", "up"}, "up"));
    CHECK(keyboard.error == "已被其他程序占用");
    REQUIRE(keyboard.add({"control", "left"}, "left"));
    keyboard.run_and_settle("key ctrl+Left");
    CHECK(keyboard.presses.count("left") == 1);

    // The lock states the backend did get were given back.
    const unsigned locks = LockMask | XkbKeysymToModifiers(other.get(), XK_Num_Lock);
    XGrabKey(other.get(), up, ControlMask | locks, root, False, GrabModeAsync, GrabModeAsync);
    XSync(other.get(), False);
    CHECK(g_x_error == Success);
    XSetErrorHandler(previous);

    other.reset();
    CHECK(keyboard.add({"control", "up"}, "up"));
    keyboard.run_and_settle("key ctrl+Up");
    CHECK(keyboard.presses.count("up") == 1);
}

TEST_CASE("after release_all a combination does nothing and can be grabbed again") {
    if (!have_display()) return;
    Keyboard keyboard;
    REQUIRE(keyboard.add({"control", "left"}, "left"));
    keyboard.release_all();
    keyboard.run_and_settle("key ctrl+Left");
    CHECK(keyboard.presses.count("left") == 0);

    CHECK(keyboard.add({"control", "left"}, "left"));
    keyboard.run_and_settle("key ctrl+Left");
    CHECK(keyboard.presses.count("left") == 1);
}

TEST_CASE("without an X display there is no backend") {
    for (const std::optional<std::string>& display :
         {std::optional<std::string>(), std::optional<std::string>(":9999")}) {
        CAPTURE(display.value_or("unset"));
        const ScopedEnv no_display("DISPLAY", display);
        CHECK_FALSE(hotkey::make_backend());
    }
}
