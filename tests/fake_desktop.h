#pragma once
// A desktop of the test's own: a Windows 10 taskbar whose rebar has the
// rectangle a test sets (or no taskbar), and a Windows 11 notification area
// of the width a test sets. It records what the ticker asked of it.

#include <memory>
#include <optional>
#include <utility>

#include "core/desktop.h"

class FakeDesktop : public Desktop {
public:
    struct State {
        bool taskbar = false;  // the three taskbar windows exist
        taskbar::Rect rebar{0, 0, 800, 40};
        bool docking_works = true;
        int docking_tries = 0;
        int taskbar_searches = 0;
        std::optional<taskbar::Rect> strip_restored;  // with this rebar
        std::optional<window_rect::SectionsWidth> sections;
        int click_through = 0;
        int topmost_checks = 0;
    };

    explicit FakeDesktop(std::shared_ptr<State> state) : state_(std::move(state)) {}

    taskbar::Dock find_dock() override {
        ++state_->taskbar_searches;
        return state_->taskbar ? taskbar::Dock{1, 2, 3} : taskbar::Dock{};
    }
    bool is_window(taskbar::Handle) override { return state_->taskbar; }
    std::optional<taskbar::Rect> window_rect(taskbar::Handle) override {
        if (!state_->taskbar) return std::nullopt;
        return state_->rebar;
    }
    bool dock_ticker(const taskbar::Dock&, taskbar::Handle, const taskbar::DockLayout&) override {
        ++state_->docking_tries;
        return state_->docking_works;
    }
    void undock(taskbar::Handle) override {}
    bool restore_strip(const taskbar::Dock&, const taskbar::Rect& rebar) override {
        state_->strip_restored = rebar;
        return true;
    }
    std::optional<window_rect::SectionsWidth> sections_width() override { return state_->sections; }
    bool set_click_through(taskbar::Handle) override {
        ++state_->click_through;
        return true;
    }
    bool keep_topmost(taskbar::Handle) override {
        ++state_->topmost_checks;
        return false;
    }

private:
    std::shared_ptr<State> state_;
};
