#include "lib/hotkey.h"

#include <algorithm>
#include <utility>

namespace hotkey {

namespace {

const std::pair<const char*, Modifier> kModifiers[] = {
    {"control", control}, {"shift", shift}, {"alt", alt}, {"super", super}};

const std::pair<const char*, Key> kKeys[] = {
    {"up", Key::up}, {"down", Key::down}, {"left", Key::left}, {"right", Key::right},
    {"delete", Key::del}};

// The one code point of a UTF-8 text, or nullopt.
std::optional<char32_t> single_code_point(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3
                               : lead >> 3 == 0x1E                ? 4
                                                                  : 0;
    if (length == 0 || text.size() != length) return std::nullopt;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (byte(i) >> 6 != 0x2) return std::nullopt;
        code = code << 6 | (byte(i) & 0x3F);
    }
    return code;
}

char32_t lower(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

bool is_blank_or_control(char32_t c) {
    return c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0xA0);
}

}  // namespace

std::optional<Combination> parse(const Tokens& tokens, std::string* error) {
    const auto fail = [&](const std::string& why) {
        *error = why;
        return std::nullopt;
    };
    if (tokens.empty()) return fail("no keys");
    Combination combination;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const auto modifier =
            std::find_if(std::begin(kModifiers), std::end(kModifiers),
                         [&](const auto& m) { return tokens[i] == m.first; });
        if (modifier == std::end(kModifiers)) {
            return fail("\"" + tokens[i] + "\" is not a modifier, and only the last key may be another key");
        }
        if (combination.modifiers & modifier->second) return fail("\"" + tokens[i] + "\" given twice");
        combination.modifiers |= modifier->second;
    }
    const std::string& last = tokens.back();
    const auto key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                  [&](const auto& k) { return last == k.first; });
    if (key != std::end(kKeys)) {
        combination.key = key->second;
        return combination;
    }
    const auto character = single_code_point(last);
    if (!character || is_blank_or_control(*character)) {
        return fail("\"" + last + "\" is not a key");
    }
    combination.key = Key::character;
    combination.character = lower(*character);
    return combination;
}

HotkeySet::HotkeySet(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

HotkeySet::~HotkeySet() {
    release_all();
}

bool HotkeySet::add(const Tokens& tokens, Callback callback, std::string* error) {
    const auto combination = parse(tokens, error);
    if (!combination) return false;
    // Some systems let one program take a key twice; one press would then
    // run two actions.
    if (std::find(held_.begin(), held_.end(), *combination) != held_.end()) {
        *error = "already taken by another action";
        return false;
    }
    if (!backend_->grab(*combination, std::move(callback), error)) return false;
    held_.push_back(*combination);
    return true;
}

void HotkeySet::release_all() {
    backend_->release_all();
    held_.clear();
}

}  // namespace hotkey
