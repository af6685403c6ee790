/*
 * Drives hotkey::HotkeySet with keyboard input sent through SendInput and checks which callbacks
 * run. press sends strokes through type, Presses supplies a callback that counts, and the test
 * thread polls those counts with wait_for, since the callbacks run on another thread. To show that
 * something did not fire, a test presses a further combination afterwards, waits for that one and
 * only then reads the first count. The input enters the desktop's own stream, so other typing
 * during a run can disturb the results.
 */
#include "lib/hotkey.h"

#include <doctest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

using hotkey::HotkeySet;
using hotkey::Tokens;

struct Stroke {
    WORD key;
    bool up;
};

// Types the strokes as one batch of keyboard input, as a user would.
void type(std::initializer_list<Stroke> strokes) {
    std::vector<INPUT> inputs;
    for (const Stroke& stroke : strokes) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = stroke.key;
        // The virtual key decides which key is meant, because KEYEVENTF_SCANCODE is not set; the
        // scan code only completes the event.
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(stroke.key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = stroke.up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    const UINT count = static_cast<UINT>(inputs.size());
    // A smaller result means that some events were not inserted. Stopping here is clearer than a
    // later ten-second wait for a press that never arrived.
    REQUIRE(SendInput(count, inputs.data(), sizeof(INPUT)) == count);
}

// Presses `key` with `modifiers` held, and releases all.
void press(std::initializer_list<WORD> modifiers, WORD key) {
    // Ctrl+Shift+Up becomes Ctrl down, Shift down, Up down, Up up, Ctrl up, Shift up. A modifier
    // left down would change what the next press means.
    for (WORD m : modifiers) type({{m, false}});
    type({{key, false}, {key, true}});
    for (WORD m : modifiers) type({{m, true}});
}

// The presses one combination received, and the thread of the last.
struct Presses {
    std::atomic<int> count{0};
    std::atomic<DWORD> thread{0};
    // The lambda keeps a pointer to this object, so the object must still exist whenever the
    // callback runs.
    hotkey::Callback callback() {
        return [this] {
            // Stored before the count goes up, so a test that has seen the new count also sees the
            // thread that made it.
            thread = GetCurrentThreadId();
            ++count;
        };
    }
};

std::string joined(const Tokens& tokens) {
    std::string text;
    for (const std::string& token : tokens) text += (text.empty() ? "" : "+") + token;
    return text;
}

// Tests the condition before the deadline, so one that already holds returns at once. After ten
// seconds it gives false, which the callers turn into a failure with REQUIRE.
bool wait_for(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

TEST_CASE("a hotkey fires once per press, on the backend's thread, until released") {
    HotkeySet set;
    Presses up;
    Presses down;
    std::string error;
    REQUIRE(set.add({"control", "up"}, up.callback(), &error));
    // Input arrives in order: once Ctrl+Down has fired, every Ctrl+Up before it has too.
    REQUIRE(set.add({"control", "down"}, down.callback(), &error));

    press({VK_CONTROL}, VK_UP);
    press({VK_CONTROL}, VK_DOWN);
    REQUIRE(wait_for([&] { return down.count == 1; }));
    CHECK(up.count.load() == 1);
    CHECK(up.thread != 0);
    CHECK(up.thread != GetCurrentThreadId());

    // The same set must accept new hotkeys after a release. Only Ctrl+Down is added again, so its
    // count goes from 1 to 2 while the count for Ctrl+Up has to stay at 1.
    set.release_all();
    REQUIRE(set.add({"control", "down"}, down.callback(), &error));
    press({VK_CONTROL}, VK_UP);
    press({VK_CONTROL}, VK_DOWN);
    REQUIRE(wait_for([&] { return down.count == 2; }));
    CHECK(up.count.load() == 1);
}

TEST_CASE("tokens map to the keys and modifiers a user presses") {
    // The last two members are the keys really pressed. "!" is expected to fire on Ctrl+1 without
    // Shift, which presumes a keyboard layout where "!" and "1" share a key.
    struct Case {
        Tokens tokens;
        std::initializer_list<WORD> modifiers;
        WORD key;
    };
    // A character names its key whatever shift state typing it needs.
    const Case cases[] = {
        {{"alt", "shift", "left"}, {VK_MENU, VK_SHIFT}, VK_LEFT},
        {{"super", "right"}, {VK_LWIN}, VK_RIGHT},
        {{"control", "alt", "delete"}, {VK_CONTROL, VK_MENU}, VK_DELETE},
        {{"control", "q"}, {VK_CONTROL}, 'Q'},
        {{"control", "Q"}, {VK_CONTROL}, 'Q'},
        {{"control", "!"}, {VK_CONTROL}, '1'},
        {{"shift", "super", ","}, {VK_SHIFT, VK_LWIN}, VK_OEM_COMMA},
    };
    for (const Case& c : cases) {
        CAPTURE(joined(c.tokens));
        // "q" and "Q" stand for one combination, so the second of them can be added only if the
        // previous set gave its hotkeys up when it was destroyed.
        HotkeySet set;
        Presses combination;
        Presses marker;
        std::string error;
        REQUIRE(set.add(c.tokens, combination.callback(), &error));
        REQUIRE(set.add({"control", "shift", "up"}, marker.callback(), &error));

        // The key without its modifiers is no hotkey.
        press({}, c.key);
        // Both presses precede the marker, so the count is final once the marker has fired; 2
        // would mean that the bare key fired as well.
        press(c.modifiers, c.key);
        press({VK_CONTROL, VK_SHIFT}, VK_UP);
        REQUIRE(wait_for([&] { return marker.count == 1; }));
        CHECK(combination.count.load() == 1);
    }
}

TEST_CASE("a combination that is taken or no combination is refused, and the others still work") {
    HotkeySet first;
    HotkeySet second;
    Presses mine;
    Presses theirs;
    Presses other;
    std::string error;
    REQUIRE(first.add({"control", "up"}, mine.callback(), &error));

    CHECK_FALSE(first.add({"control", "up"}, theirs.callback(), &error));
    CHECK_FALSE(error.empty());
    // Another backend is another thread, and the system itself says no.
    error.clear();
    // The error was emptied first, as the message from the previous refusal would otherwise
    // satisfy the next check.
    CHECK_FALSE(second.add({"control", "up"}, theirs.callback(), &error));
    CHECK_FALSE(error.empty());

    // In turn: no token, a modifier without a key, a key before its modifier, and two last tokens
    // that are not accepted as keys.
    const Tokens refused[] = {
        {}, {"control"}, {"up", "control"}, {"control", "f1"}, {"control", u8"中"}};
    for (const Tokens& tokens : refused) {
        CAPTURE(joined(tokens));
        error.clear();
        CHECK_FALSE(second.add(tokens, theirs.callback(), &error));
        CHECK_FALSE(error.empty());
    }

    REQUIRE(second.add({"control", "down"}, other.callback(), &error));
    press({VK_CONTROL}, VK_UP);
    press({VK_CONTROL}, VK_DOWN);
    // One press of Ctrl+Up must reach the first set although the same combination was refused
    // twice since, and Ctrl+Down must reach the set that did the refusing.
    REQUIRE(wait_for([&] { return other.count == 1 && mine.count == 1; }));
    CHECK(theirs.count.load() == 0);
}
