#pragma once
// System-wide hotkeys. Qt-free: the Windows backend registers with
// RegisterHotKey on a thread that owns a message loop, the X11 backend grabs
// keys on the root window from a thread with its own display connection, and
// other systems have none. Reasons for a refusal are Chinese: the user reads
// them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hotkey {

// A combination as stored: modifier tokens ("control", "shift", "alt",
// "super"), then exactly one key token ("up", "down", "left", "right",
// "delete", or one typed character in UTF-8).
using Tokens = std::vector<std::string>;

enum Modifier : unsigned { control = 1, shift = 2, alt = 4, super = 8 };

enum class Key { up, down, left, right, del, character };

struct Combination {
    unsigned modifiers = 0;  // Modifier bits
    Key key = Key::character;
    // The typed character of Key::character, letters in lower case: "a"
    // and "A" name the same key.
    char32_t character = 0;

    bool operator==(const Combination& o) const {
        return modifiers == o.modifiers && key == o.key && character == o.character;
    }
};

// nullopt with *error when the tokens are not modifiers followed by one key:
// empty, a token outside the vocabulary, a modifier after the key or twice,
// no key or two keys.
std::optional<Combination> parse(const Tokens& tokens, std::string* error);

using Callback = std::function<void()>;

// What a system does. Callbacks run on the backend's own thread.
class Backend {
public:
    virtual ~Backend() = default;
    // Registers one combination system-wide, so it fires whichever program
    // has the keyboard focus, and calls `on_press` once per press (held keys
    // do not repeat). False with *error when the system refuses it (another
    // program holds it, there is no display).
    virtual bool grab(const Combination& combination, Callback on_press, std::string* error) = 0;
    // Releases everything grabbed so far.
    virtual void release_all() = 0;
};

// The backend of the system the program was built for; null where the
// desktop gives programs no global hotkeys (no X display, no X11 at all).
std::unique_ptr<Backend> make_backend();

// The set of hotkeys a program holds.
class HotkeySet {
public:
    explicit HotkeySet(std::unique_ptr<Backend> backend = make_backend());
    ~HotkeySet();  // releases everything
    HotkeySet(const HotkeySet&) = delete;
    HotkeySet& operator=(const HotkeySet&) = delete;

    // False with *error when the tokens are no combination, the set holds
    // the same combination already, or the backend refuses it (or there is
    // none). A refused combination leaves the others working.
    bool add(const Tokens& tokens, Callback callback, std::string* error);
    void release_all();

private:
    std::unique_ptr<Backend> backend_;
    std::vector<Combination> held_;
};

}  // namespace hotkey
