#pragma once
// The editor's ports as the tests stand them in: a canvas with no screen (or one that counts its
// refreshes and drops), toasts and prompts kept for the test to read and answer, a clock the test
// sets.
#include <any>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/ports.h"

namespace test_support {

// A canvas with no screen: refreshes and view states go nowhere.
struct NullCanvas : corvel_app::editor::CanvasPort {
    void refresh(std::optional<corvel_app::editor::IntRect>) override {}
    std::any view_state() const override { return {}; }
    void restore_view_state(const std::any&) override {}
    void drop_drawn_tiles() override {}
};

// A canvas with no screen that counts how often it was asked to draw again and to drop the
// tiles it drew.
struct CountingCanvas : NullCanvas {
    int refreshes = 0, drops = 0;
    void refresh(std::optional<corvel_app::editor::IntRect>) override { ++refreshes; }
    void drop_drawn_tiles() override { ++drops; }
};

// Every toast shown, in order.
struct FakeToasts : corvel_app::editor::ToastPort {
    std::vector<corvel_app::editor::ToastRequest> shown;
    void show(corvel_app::editor::ToastRequest t) override { shown.push_back(std::move(t)); }
    // The newest toast's text; empty when none was shown.
    std::string last() const { return shown.empty() ? std::string() : shown.back().text; }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& t : shown) out.push_back(t.text);
        return out;
    }
};

// The questions asked, oldest first, each waiting for the test's answer.
struct FakePrompt : corvel_app::editor::PromptPort {
    using Answer = std::function<void(std::optional<std::size_t>)>;
    struct Asked {
        corvel_app::editor::PromptRequest request;
        Answer answer;
    };
    std::deque<Asked> open;
    void ask(corvel_app::editor::PromptRequest r, Answer a) override {
        open.push_back({std::move(r), std::move(a)});
    }
    // Answers the oldest open question (none: the question was dismissed).
    void answer(std::optional<std::size_t> a) {
        Asked q = std::move(open.front());
        open.pop_front();
        q.answer(a);
    }
};

// A clock that stands at `t` until the test moves it; the wall clock stands at 0.
struct FakeClock : corvel_app::editor::ClockPort {
    corvel_app::editor::Instant t{};
    corvel_app::editor::Instant now() const override { return t; }
    std::int64_t wall_seconds() const override { return 0; }
};

}  // namespace test_support
