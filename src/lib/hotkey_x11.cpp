// X11: keys grabbed on the root window by a thread with its own display
// connection, so presses arrive whatever the GUI toolkit does with its own.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/hotkey.h"

namespace hotkey {

namespace {

// Xlib has one error handler for the whole process, and the GUI toolkit may
// have set its own. While a trap lives, errors of its connection are kept
// for sync(); errors of other connections go to the handler set before.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : lock_(mutex()) {
        display_ = display;
        previous_ = XSetErrorHandler(on_error);
    }
    ~ErrorTrap() {
        XSetErrorHandler(previous_);
        display_ = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server's answer to every request so far; the first
    // error code among them, or Success.
    int sync() {
        XSync(display_, False);
        return std::exchange(error_, Success);
    }

private:
    static int on_error(Display* display, XErrorEvent* event) {
        if (display != display_) return previous_ ? previous_(display, event) : 0;
        if (error_ == Success) error_ = event->error_code;
        return 0;
    }
    static std::mutex& mutex() {
        static std::mutex trapping;
        return trapping;
    }

    inline static std::atomic<Display*> display_{nullptr};
    inline static std::atomic<XErrorHandler> previous_{nullptr};
    inline static int error_ = Success;  // written on the trapping thread only
    std::lock_guard<std::mutex> lock_;
};

// How often, and after which pause, a combination held by another client
// is tried again.
const int kBusyRetries = 5;
const std::chrono::milliseconds kBusyPause(40);

const std::pair<Key, KeySym> kKeySyms[] = {{Key::up, XK_Up},
                                           {Key::down, XK_Down},
                                           {Key::left, XK_Left},
                                           {Key::right, XK_Right},
                                           {Key::del, XK_Delete}};

struct ModifierKey {
    Modifier modifier;
    KeySym keysym;      // found in the modifier mapping, or NoSymbol
    unsigned fallback;  // the usual bit when the mapping has no such key
};
const ModifierKey kModifierKeys[] = {{control, NoSymbol, ControlMask},
                                     {shift, NoSymbol, ShiftMask},
                                     {alt, XK_Alt_L, Mod1Mask},
                                     {super, XK_Super_L, Mod4Mask}};

constexpr unsigned kModifierBits =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

KeySym keysym_of(const Combination& combination) {
    if (combination.key == Key::character) {
        // Latin-1 characters are their own keysym; the rest of Unicode has
        // its block at 0x01000000.
        const char32_t c = combination.character;
        return c < 0x100 ? c : 0x01000000 + c;
    }
    return std::find_if(std::begin(kKeySyms), std::end(kKeySyms),
                        [&](const auto& k) { return k.first == combination.key; })
        ->second;
}

unsigned x_modifiers(Display* display, unsigned modifiers) {
    unsigned mask = 0;
    for (const ModifierKey& m : kModifierKeys) {
        if (!(modifiers & m.modifier)) continue;
        const unsigned found = m.keysym == NoSymbol ? 0 : XkbKeysymToModifiers(display, m.keysym);
        mask |= found ? found : m.fallback;
    }
    return mask;
}

struct Grab {
    KeyCode code;
    unsigned modifiers;  // X modifier bits
    unsigned locks;      // CapsLock and NumLock bits, grabbed in every state
    Callback on_press;
    bool held = false;

    // Calls `f` with the modifiers of each lock state.
    template <typename F>
    void for_each_state(F f) const {
        for (unsigned extra = locks;; extra = (extra - 1) & locks) {
            f(modifiers | extra);
            if (extra == 0) break;
        }
    }
};

class X11Backend : public Backend {
public:
    explicit X11Backend(Display* display) : display_(display) {
        if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
            unavailable_ = "无法启动快捷键线程（错误 " + std::to_string(errno) + "）";
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        }
        // Held keys then repeat as presses alone, which grabbed keys ignore
        // until their release.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display_, True, &supported);
        thread_ = std::thread([this] { loop(); });
    }

    ~X11Backend() override {
        if (!thread_.joinable()) return;
        call([this] {
            ungrab_all();
            stopping_ = true;
        });
        thread_.join();
        XCloseDisplay(display_);
        close(wake_[0]);
        close(wake_[1]);
    }

    bool grab(const Combination& combination, Callback on_press, std::string* error) override {
        if (!thread_.joinable()) {
            *error = unavailable_;
            return false;
        }
        return call([&] { return grab_now(combination, std::move(on_press), error); });
    }

    void release_all() override {
        if (thread_.joinable()) call([this] { ungrab_all(); });
    }

private:
    // Runs `f` on the backend's thread and waits for its result; a callback
    // that registers runs it at once.
    template <typename F>
    auto call(F f) -> decltype(f()) {
        if (std::this_thread::get_id() == thread_.get_id()) return f();
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            commands_.push_back([&task] { task(); });
        }
        const char wake = 0;
        // A full pipe wakes the thread just as well.
        [[maybe_unused]] const ssize_t written = write(wake_[1], &wake, 1);
        return result.get();
    }

    void loop() {
        const int connection = ConnectionNumber(display_);
        while (!stopping_) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                handle(event);
            }
            pollfd fds[] = {{connection, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            poll(fds, 2, -1);
            char drained[64];
            while (read(wake_[0], drained, sizeof drained) > 0) {
            }
            run_commands();
        }
    }

    void run_commands() {
        std::deque<std::function<void()>> commands;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            commands.swap(commands_);
        }
        for (auto& command : commands) command();
    }

    void handle(XEvent& event) {
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            return;
        }
        if (event.type != KeyPress && event.type != KeyRelease) return;
        const XKeyEvent& key = event.xkey;
        for (Grab& grab : grabs_) {
            if (grab.code != key.keycode) continue;
            if (event.type == KeyRelease) {
                grab.held = false;
            } else if ((key.state & kModifierBits & ~grab.locks) == grab.modifiers && !grab.held) {
                grab.held = true;
                // The callback may release every grab, this one included.
                const Callback on_press = grab.on_press;
                on_press();
                return;
            }
        }
    }

    bool grab_now(const Combination& combination, Callback on_press, std::string* error) {
        const KeySym keysym = keysym_of(combination);
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (code == 0) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X",
                          static_cast<unsigned>(combination.character));
            *error = combination.key == Key::character
                         ? std::string("当前键盘布局中没有能输入 ") + name + " 的键"
                         : "当前键盘布局中没有这个键";
            return false;
        }
        Grab grab{code, x_modifiers(display_, combination.modifiers),
                  LockMask | XkbKeysymToModifiers(display_, XK_Num_Lock), std::move(on_press)};
        // Two characters on one key would otherwise share a grab.
        if (std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) {
                return g.code == grab.code && g.modifiers == grab.modifiers;
            })) {
            *error = "与另一项快捷键相同";
            return false;
        }
        // A program that has just ended (the single-instance rule ends the
        // older copy) holds its keys until the server has seen it go.
        int failure = try_grab(grab);
        for (int retry = 0; failure == BadAccess && retry < kBusyRetries; ++retry) {
            std::this_thread::sleep_for(kBusyPause);
            failure = try_grab(grab);
        }
        if (failure == Success) {
            grabs_.push_back(std::move(grab));
            return true;
        }
        *error = failure == BadAccess ? std::string("已被其他程序占用")
                                      : "系统拒绝注册（X 错误 " + std::to_string(failure) + "）";
        return false;
    }

    // Success, or the X error that refused the grab; then no lock state of
    // it is left grabbed (the other program keeps its own).
    int try_grab(const Grab& grab) {
        const Window root = DefaultRootWindow(display_);
        ErrorTrap trap(display_);
        grab.for_each_state([&](unsigned modifiers) {
            XGrabKey(display_, grab.code, modifiers, root, False, GrabModeAsync, GrabModeAsync);
        });
        const int failure = trap.sync();
        if (failure != Success) {
            grab.for_each_state(
                [&](unsigned modifiers) { XUngrabKey(display_, grab.code, modifiers, root); });
            trap.sync();
        }
        return failure;
    }

    void ungrab_all() {
        const Window root = DefaultRootWindow(display_);
        for (const Grab& grab : grabs_) {
            grab.for_each_state(
                [&](unsigned modifiers) { XUngrabKey(display_, grab.code, modifiers, root); });
        }
        grabs_.clear();
        XSync(display_, False);
    }

    Display* display_;
    std::string unavailable_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    std::deque<std::function<void()>> commands_;
    // The backend's thread alone uses these.
    std::vector<Grab> grabs_;
    bool stopping_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_backend() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    return std::make_unique<X11Backend>(display);
}

}  // namespace hotkey
