// The token lists of hotkeys and the set that registers them, on a backend
// that records what reaches it.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "lib/hotkey.h"

using hotkey::Combination;
using hotkey::Key;
using hotkey::Tokens;

namespace {

struct Recorded {
    std::vector<Combination> grabbed;
    std::vector<hotkey::Callback> callbacks;
    std::vector<Combination> refused;  // the system says no to these
    int releases = 0;
};

class FakeBackend : public hotkey::Backend {
public:
    explicit FakeBackend(std::shared_ptr<Recorded> recorded) : recorded_(std::move(recorded)) {}
    bool grab(const Combination& c, hotkey::Callback on_press, std::string* error) override {
        const auto& refused = recorded_->refused;
        if (std::find(refused.begin(), refused.end(), c) != refused.end()) {
            *error = "已被其他程序占用";
            return false;
        }
        recorded_->grabbed.push_back(c);
        recorded_->callbacks.push_back(std::move(on_press));
        return true;
    }
    void release_all() override {
        ++recorded_->releases;
        recorded_->grabbed.clear();
        recorded_->callbacks.clear();
    }

private:
    std::shared_ptr<Recorded> recorded_;
};

// The user reads the reasons among Chinese text: no English words in them.
bool reads_as_chinese(const std::string& reason) {
    return !reason.empty() && std::none_of(reason.begin(), reason.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

Combination combination(unsigned modifiers, Key key, char32_t character = 0) {
    Combination c;
    c.modifiers = modifiers;
    c.key = key;
    c.character = character;
    return c;
}

}  // namespace

TEST_CASE("token lists that name a combination") {
    using namespace hotkey;
    const std::pair<Tokens, Combination> cases[] = {
        {{"control", "up"}, combination(control, Key::up)},
        {{"super", "shift", "alt", "delete"}, combination(super | shift | alt, Key::del)},
        {{"left"}, combination(0, Key::left)},
        {{"shift", "right"}, combination(shift, Key::right)},
        {{"control", "down"}, combination(control, Key::down)},
        {{"control", "A"}, combination(control, Key::character, U'a')},
        {{"alt", "a"}, combination(alt, Key::character, U'a')},
        {{"control", "7"}, combination(control, Key::character, U'7')},
        {{"control", ";"}, combination(control, Key::character, U';')},
        {{"control", "\xC3\xA9"}, combination(control, Key::character, U'\u00E9')},  // é
        {{"control", "\xE4\xB8\xAD"}, combination(control, Key::character, U'\u4E2D')},
        {{"control", "\xF0\x9F\x98\x80"}, combination(control, Key::character, U'\U0001F600')},
    };
    for (const auto& [tokens, expected] : cases) {
        CAPTURE(tokens.back());
        std::string error;
        const auto parsed = parse(tokens, &error);
        REQUIRE(parsed);
        CHECK(*parsed == expected);
    }
}

TEST_CASE("token lists that name no combination are refused with a reason in Chinese") {
    const Tokens cases[] = {
        {},
        {""},
        {"super"},
        {"control"},
        {"ctrl", "up"},
        {"Control", "up"},
        {"control", "Up"},
        {"up", "control"},
        {"control", "up", "shift"},
        {"control", "control", "up"},
        {"up", "down"},
        {"control", "ab"},
        {"control", ""},
        {"control", " "},
        {"control", "\t"},
        {"control", "\xFF"},
        {"control", "\xC3"},
        {"control", "\xE4\xB8"},
        {"control", "\xC2\xA0"},  // no-break space
    };
    for (const Tokens& tokens : cases) {
        CAPTURE(tokens.size());
        CAPTURE(tokens.empty() ? std::string() : tokens.back());
        std::string error;
        CHECK_FALSE(hotkey::parse(tokens, &error));
        CHECK_MESSAGE(reads_as_chinese(error), error);
    }
}

TEST_CASE("a set hands each new combination to the system once") {
    const auto recorded = std::make_shared<Recorded>();
    int presses = 0;
    {
        hotkey::HotkeySet set(std::make_unique<FakeBackend>(recorded));
        std::string error;
        REQUIRE(set.add(
            {"control", "shift", "up"}, [&] { ++presses; }, &error));
        REQUIRE(set.add(
            {"control", "a"}, [] {}, &error));

        // Each is the same combination as one held already.
        const Tokens same[] = {{"shift", "control", "up"}, {"control", "A"}};
        for (const Tokens& tokens : same) {
            CAPTURE(tokens.back());
            error.clear();
            CHECK_FALSE(set.add(
                tokens, [] {}, &error));
            CHECK_MESSAGE(reads_as_chinese(error), error);
        }
        // Tokens that are no combination never reach the system either.
        CHECK_FALSE(set.add(
            {"up", "control"}, [] {}, &error));
        CHECK(recorded->grabbed.size() == 2);

        recorded->callbacks.front()();
        CHECK(presses == 1);

        set.release_all();
        CHECK(recorded->releases == 1);
        CHECK(set.add(
            {"control", "shift", "up"}, [] {}, &error));
    }
    CHECK(recorded->releases == 2);
    CHECK(recorded->grabbed.empty());
}

TEST_CASE("a combination the system refuses leaves the others registered") {
    using namespace hotkey;
    const auto recorded = std::make_shared<Recorded>();
    recorded->refused = {combination(control, Key::down)};
    HotkeySet set(std::make_unique<FakeBackend>(recorded));
    std::string error;
    CHECK(set.add(
        {"control", "up"}, [] {}, &error));
    CHECK_FALSE(set.add(
        {"control", "down"}, [] {}, &error));
    CHECK(error == "已被其他程序占用");
    CHECK(set.add(
        {"control", "left"}, [] {}, &error));
    CHECK(recorded->grabbed ==
          std::vector<Combination>{combination(control, Key::up), combination(control, Key::left)});

    // Once the other program lets go, the set takes it: a refusal is not held.
    recorded->refused.clear();
    CHECK(set.add(
        {"control", "down"}, [] {}, &error));
}

TEST_CASE("a set without a backend, where the desktop gives none, refuses with a reason") {
    hotkey::HotkeySet set(nullptr);
    std::string error;
    CHECK_FALSE(set.add(
        {"control", "up"}, [] {}, &error));
    CHECK_MESSAGE(reads_as_chinese(error), error);
    set.release_all();
}
