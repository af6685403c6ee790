// Windows: RegisterHotKey on a thread of the backend's own. Its message loop
// receives WM_HOTKEY and runs the caller's requests, since a hotkey
// registered without a window belongs to the thread that registered it.
#include <windows.h>

#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "lib/hotkey.h"
#include "lib/win_text.h"

namespace hotkey {

namespace {

// A request of the caller's thread; lParam points to a Task.
const UINT kRunTask = WM_APP;

struct Task {
    std::function<void()> work;
    std::promise<void> done;
};

const std::pair<Modifier, UINT> kModifierFlags[] = {
    {control, MOD_CONTROL}, {shift, MOD_SHIFT}, {alt, MOD_ALT}, {super, MOD_WIN}};

const std::pair<Key, UINT> kKeyCodes[] = {{Key::up, VK_UP},
                                          {Key::down, VK_DOWN},
                                          {Key::left, VK_LEFT},
                                          {Key::right, VK_RIGHT},
                                          {Key::del, VK_DELETE}};

std::string utf8(char32_t character) {
    if (character < 0x10000) return to_utf8(std::wstring(1, static_cast<wchar_t>(character)));
    const char32_t offset = character - 0x10000;
    return to_utf8({static_cast<wchar_t>(0xD800 + (offset >> 10)),
                    static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))});
}

// The virtual key of the combination's key, or 0 with *error.
UINT virtual_key(const Combination& combination, std::string* error) {
    for (const auto& [key, code] : kKeyCodes) {
        if (combination.key == key) return code;
    }
    // The shift state VkKeyScanW asks for is dropped: the combination names
    // its modifiers itself.
    const SHORT scan = combination.character < 0x10000
                           ? VkKeyScanW(static_cast<wchar_t>(combination.character))
                           : -1;
    if (LOBYTE(scan) == 0xFF) {
        *error = "当前键盘布局中没有能输入“" + utf8(combination.character) + "”的键";
        return 0;
    }
    return LOBYTE(scan);
}

// Why RegisterHotKey said no, for the user; the system's own words may be
// in another language than the program's.
std::string refusal(DWORD code) {
    if (code == ERROR_HOTKEY_ALREADY_REGISTERED) return "已被其他程序占用";
    return "系统拒绝注册（错误 " + std::to_string(code) + "）";
}

class WindowsBackend : public Backend {
public:
    WindowsBackend() {
        std::promise<DWORD> started;
        std::future<DWORD> thread_id = started.get_future();
        thread_ = std::thread([this, started = std::move(started)]() mutable { loop(started); });
        thread_id_ = thread_id.get();
    }

    ~WindowsBackend() override {
        release_all();
        PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        thread_.join();
    }

    bool grab(const Combination& combination, Callback on_press, std::string* error) override {
        bool registered = false;
        const bool ran = run([&] {
            const UINT key = virtual_key(combination, error);
            if (key == 0) return;
            UINT modifiers = MOD_NOREPEAT;
            for (const auto& [modifier, flag] : kModifierFlags) {
                if (combination.modifiers & modifier) modifiers |= flag;
            }
            if (!RegisterHotKey(nullptr, next_id_, modifiers, key)) {
                *error = refusal(GetLastError());
                return;
            }
            callbacks_[next_id_++] = std::move(on_press);
            registered = true;
        });
        if (!ran) {
            *error = "快捷键线程无法接收请求（错误 " + std::to_string(GetLastError()) + "）";
        }
        return registered;
    }

    void release_all() override {
        run([this] {
            for (const auto& entry : callbacks_) UnregisterHotKey(nullptr, entry.first);
            callbacks_.clear();
            next_id_ = 1;
        });
    }

private:
    // Runs `work` on the backend's thread and waits for it; false when it
    // could not be handed over.
    bool run(std::function<void()> work) {
        // A callback that changes the hotkeys would otherwise wait for itself.
        if (GetCurrentThreadId() == thread_id_) {
            work();
            return true;
        }
        Task task{std::move(work), {}};
        std::future<void> done = task.done.get_future();
        if (!PostThreadMessageW(thread_id_, kRunTask, 0, reinterpret_cast<LPARAM>(&task))) {
            return false;
        }
        done.wait();
        return true;
    }

    void loop(std::promise<DWORD>& started) {
        MSG message;
        // The thread has no message queue until it first asks for a message;
        // requests posted before that would be lost.
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        started.set_value(GetCurrentThreadId());
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.hwnd == nullptr && message.message == kRunTask) {
                Task* task = reinterpret_cast<Task*>(message.lParam);
                task->work();
                task->done.set_value();
            } else if (message.hwnd == nullptr && message.message == WM_HOTKEY) {
                const auto callback = callbacks_.find(static_cast<int>(message.wParam));
                if (callback != callbacks_.end()) callback->second();
            } else {
                DispatchMessageW(&message);
            }
        }
    }

    std::thread thread_;
    DWORD thread_id_ = 0;
    // Used on the backend's thread only.
    std::map<int, Callback> callbacks_;
    int next_id_ = 1;
};

}  // namespace

std::unique_ptr<Backend> make_backend() {
    return std::make_unique<WindowsBackend>();
}

}  // namespace hotkey
