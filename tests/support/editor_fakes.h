#pragma once
// The editor's ports as the tests stand them in: a canvas with no screen (or one that counts its
// refreshes and drops), toasts and prompts kept for the test to read and answer, a clock the test
// sets, the hub's document editing as a record of what a handler committed and announced, and
// the preferences' road as a record the test reads.
#include <algorithm>
#include <any>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvel_app/editor/canvas_viewing.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/history_browsing.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/preferences_editing.h"
#include "corvel_app/panels_view/panels_view.h"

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
    std::vector<std::uint64_t> closed;  // the ids taken away
    std::uint64_t show(corvel_app::editor::ToastRequest t) override {
        shown.push_back(std::move(t));
        return shown.size();
    }
    void close(std::uint64_t id) override { closed.push_back(id); }
    // The text on screen: the newest toast unless it was taken away; empty when none is.
    std::string on_screen() const {
        if (shown.empty() || std::find(closed.begin(), closed.end(), shown.size()) != closed.end())
            return {};
        return shown.back().text;
    }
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

// The hub's document editing without a hub: one optional tab, whose history takes the commits as
// the editor's would, and every commit, merged commit, announcement, toast, canvas refresh,
// recorded step and guide step kept in order for the test to read. The clock stands at `t` until
// the test moves it.
struct FakeDocumentEditing : corvel_app::editor::DocumentEditing {
    struct Commit {
        std::string label;
        std::optional<std::uint64_t> key;  // set for a merged commit
        std::optional<corvel_app::editor::IntRect> changed;
        corvel_app::editor::LayerAndSelection after;
        bool layer_control = false;  // merged through commit_layer_control
    };
    std::optional<corvel_app::editor::DocumentTab> tab;
    std::vector<Commit> commits;
    std::vector<corvel_app::editor::Change> announced;
    std::vector<corvel_app::editor::ToastRequest> notices;
    std::vector<std::optional<corvel_app::editor::IntRect>> canvas_refreshes;
    int previews_dropped = 0;
    // None: no recording runs, and the steps go nowhere.
    std::optional<std::vector<corvel_app::actions::Step>> recording;
    std::vector<std::string> guide_steps;
    corvel_app::editor::Instant t{};

    corvel_app::editor::DocumentTab* current_tab() override { return tab ? &*tab : nullptr; }
    void commit_document(std::string label, raster::Document document,
                         corvel_app::editor::LayerAndSelection after,
                         std::optional<corvel_app::editor::IntRect> changed) override {
        if (!tab) return;
        commits.push_back({label, std::nullopt, changed, after});
        corvel_app::editor::LayerAndSelection before{tab->active_layer, tab->selection};
        tab->active_layer = after.active_layer;
        tab->selection = after.selection;
        tab->coalesce_time.reset();
        tab->push_step(std::move(label), std::move(document), std::move(before), std::move(after));
        tab->note_change(changed, t);
    }
    void commit_coalesced(std::uint64_t key, std::string label,
                          raster::Document document) override {
        if (!tab) return;
        commits.push_back({label, key, std::nullopt, {tab->active_layer, tab->selection}});
        tab->commit_coalesced_step(key, std::move(label), std::move(document), std::nullopt, t);
    }
    void commit_layer_control(std::uint64_t key, std::string label,
                              raster::Document document) override {
        if (!tab) return;
        commits.push_back({label, key, std::nullopt, {tab->active_layer, tab->selection}, true});
        tab->commit_coalesced_step(key, std::move(label), std::move(document), std::nullopt, t);
    }
    void drop_preview() override { ++previews_dropped; }
    void refresh_canvas(std::optional<corvel_app::editor::IntRect> changed) override {
        canvas_refreshes.push_back(changed);
    }
    void announce(const corvel_app::editor::Change& change) override {
        announced.push_back(change);
    }
    void notice(corvel_app::editor::ToastRequest toast) override {
        notices.push_back(std::move(toast));
    }
    // A notice of work in progress joins `notices`; its end counts in `notices_ended`.
    int notices_ended = 0;
    std::function<void()> progress_notice(std::string text) override {
        notices.push_back({std::move(text), false, {}, {}});
        return [this] { ++notices_ended; };
    }
    void add_to_recording(corvel_app::actions::Step step) override {
        if (recording) recording->push_back(std::move(step));
    }
    void guide_step_done(std::string_view step) override { guide_steps.emplace_back(step); }
    corvel_app::editor::Instant now() const override { return t; }
};

// ---- the hub's history, recorded actions and canvas view without a hub ----

// The shown tab's history without a hub: one optional tab, a gesture the test switches on, and
// every dropping of the tools' previews and every announcement counted in order.
struct FakeHistoryBrowsing : corvel_app::editor::HistoryBrowsing {
    std::optional<corvel_app::editor::DocumentTab> tab;
    bool gesture = false;
    int previews_dropped = 0;
    int history_changes = 0;
    int source_changes = 0;
    corvel_app::editor::Instant t{};

    corvel_app::editor::DocumentTab* current_tab() override { return tab ? &*tab : nullptr; }
    bool gesture_running() const override { return gesture; }
    void drop_tool_previews() override { ++previews_dropped; }
    void history_changed() override { ++history_changes; }
    void take_history_source() override { ++source_changes; }
    corvel_app::editor::Instant now() const override { return t; }
};

// The hub's preferences road without a hub: `stored` stands for the window's record, which every
// change reads afresh, and `writes` counts the changes; every section fold is kept in order.
struct FakePreferencesEditing : corvel_app::editor::PreferencesEditing {
    shell::Preferences stored;
    int writes = 0;

    const shell::Preferences& current_preferences() const override { return stored; }
    void change_preferences(const std::function<void(shell::Preferences&)>& change) override {
        change(stored);
        ++writes;
    }
    // As the preferences part: the fold goes through the road above.
    void toggle_panel_section_fold(std::uint32_t mask, bool open) override {
        change_preferences([mask, open](shell::Preferences& p) {
            p.folded = corvel_app::panels_view::folded_after_toggle(p.folded, mask, open);
        });
    }
};

// The canvas view without a hub: an optional tab, the test's tile canvas (none: no canvas area)
// and panels' view part (on a signal and preferences of its own), and every announcement kept.
struct FakeCanvasViewing : corvel_app::editor::CanvasViewing {
    std::optional<corvel_app::editor::DocumentTab> tab;
    canvas::view::TileCanvas* canvas = nullptr;
    corvel_app::editor::ChangeSignal panels_changes;
    FakePreferencesEditing panels_preferences;
    corvel_app::editor::PanelsViewPart panels{panels_changes, panels_preferences};
    std::vector<corvel_app::editor::Change> announced;

    corvel_app::editor::DocumentTab* current_tab() override { return tab ? &*tab : nullptr; }
    canvas::view::TileCanvas* tile_canvas() override { return canvas; }
    const corvel_app::editor::PanelsViewPart& panels_view_part() const override { return panels; }
    // As the canvas view part: the move reaches the canvas and is announced as the view.
    void move_canvas_view(const std::function<void(canvas::view::TileCanvas&)>& move) override {
        if (!canvas) return;
        move(*canvas);
        announced.push_back(
            corvel_app::editor::Change{corvel_app::editor::ChangeKind::view, std::nullopt});
    }
};

}  // namespace test_support
