#pragma once
// A hotkey backend that registers nothing with the system: it records what
// the ticker registered, refuses the combinations a test names (as if
// another program held them), and presses keys from a thread of its own, as
// the system delivers them.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/hotkey.h"

class FakeHotkeys : public hotkey::Backend {
public:
    struct State {
        std::mutex mutex;
        std::vector<std::pair<hotkey::Combination, hotkey::Callback>> held;
        std::vector<hotkey::Combination> refused;

        std::vector<hotkey::Combination> combinations() {
            std::lock_guard<std::mutex> lock(mutex);
            std::vector<hotkey::Combination> all;
            for (const auto& entry : held) all.push_back(entry.first);
            return all;
        }

        // Presses the combination on another thread; false when nothing
        // holds it.
        bool press(const hotkey::Tokens& tokens) {
            std::string error;
            const auto combination = hotkey::parse(tokens, &error);
            hotkey::Callback callback;
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (const auto& entry : held) {
                    if (combination && entry.first == *combination) callback = entry.second;
                }
            }
            if (!callback) return false;
            std::thread(callback).join();
            return true;
        }
    };

    explicit FakeHotkeys(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool grab(const hotkey::Combination& combination, hotkey::Callback on_press,
              std::string* error) override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        const auto& refused = state_->refused;
        if (std::find(refused.begin(), refused.end(), combination) != refused.end()) {
            *error = "已被其他程序占用";
            return false;
        }
        state_->held.emplace_back(combination, std::move(on_press));
        return true;
    }

    void release_all() override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->held.clear();
    }

private:
    std::shared_ptr<State> state_;
};
