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
    const auto fail = [&](const char* why) {
        *error = why;
        return std::nullopt;
    };
    if (tokens.empty() || tokens == Tokens{""}) return fail("没有录入按键");
    const auto modifier_of = [](const std::string& token) {
        return std::find_if(std::begin(kModifiers), std::end(kModifiers),
                            [&](const auto& m) { return token == m.first; });
    };
    Combination combination;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const auto modifier = modifier_of(tokens[i]);
        if (modifier == std::end(kModifiers)) return fail("须先录修饰键，最后录一个按键");
        if (combination.modifiers & modifier->second) return fail("修饰键重复");
        combination.modifiers |= modifier->second;
    }
    const std::string& last = tokens.back();
    const auto key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                  [&](const auto& k) { return last == k.first; });
    if (key != std::end(kKeys)) {
        combination.key = key->second;
        return combination;
    }
    if (modifier_of(last) != std::end(kModifiers)) return fail("修饰键之后缺少按键");
    const auto character = single_code_point(last);
    if (!character || is_blank_or_control(*character)) return fail("无法识别最后一个按键");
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
    if (!backend_) {
        *error = "此桌面不向本程序提供全局快捷键";
        return false;
    }
    // Some systems let one program take a key twice; one press would then
    // run two actions.
    if (std::find(held_.begin(), held_.end(), *combination) != held_.end()) {
        *error = "与另一项快捷键相同";
        return false;
    }
    if (!backend_->grab(*combination, std::move(callback), error)) return false;
    held_.push_back(*combination);
    return true;
}

void HotkeySet::release_all() {
    if (backend_) backend_->release_all();
    held_.clear();
}

}  // namespace hotkey
