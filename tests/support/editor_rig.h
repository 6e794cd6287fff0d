#pragma once
// An editor on the fake ports, for the tests that drive it as its menus and panels do: a canvas
// with no screen, the toasts kept and, when asked, a manual executor; a picture opened as a tab
// with the layer the test names active, and a command run by its name.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/editor.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"

namespace test_support {

template <class Canvas = NullCanvas>
struct EditorRigOf {
    Canvas canvas;
    FakeToasts toasts;
    // The editor's executor only when the rig is made with one; otherwise its work runs at once.
    corvel_app::editor::tasks::ManualExecutor executor;
    std::shared_ptr<corvel_app::editor::Editor> editor;

    // `more` holds the ports a test adds (a clipboard, a clock); the canvas, the toasts and,
    // with `with_executor`, the executor are the rig's own.
    explicit EditorRigOf(bool with_executor = false, corvel_app::editor::EditorServices more = {}) {
        more.canvas = &canvas;
        more.toasts = &toasts;
        if (with_executor) more.executor = &executor;
        editor = corvel_app::editor::Editor::create(more);
    }
    EditorRigOf(const EditorRigOf&) = delete;
    EditorRigOf& operator=(const EditorRigOf&) = delete;

    // What the editor announced while `act` ran, in order.
    std::vector<corvel_app::editor::Change> heard_during(const std::function<void()>& act) {
        std::vector<corvel_app::editor::Change> heard;
        const corvel_app::editor::ChangeSignal::Token token = editor->changes().subscribe(
            [&](const corvel_app::editor::Change& change) { heard.push_back(change); });
        act();
        return heard;
    }
    // Opens `d` as a new tab with layer `active` active (none: no layer).
    corvel_app::editor::Editor::Tab& open(raster::Document d, std::optional<std::uint32_t> active) {
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        corvel_app::editor::Editor::Tab& tab = *editor->current_tab();
        tab.active_layer = active;
        return tab;
    }
    // Opens `d` as a new tab with its top layer active (none when it has no layer).
    corvel_app::editor::Editor::Tab& open_top(raster::Document d) {
        const std::optional<std::uint32_t> top =
            d.layers.empty() ? std::nullopt : std::optional<std::uint32_t>(d.layers.back().id);
        return open(std::move(d), top);
    }

    // Runs the command of that name as its menu item would; a name no handler serves fails the
    // test.
    void run(std::string_view name, std::optional<std::uint64_t> data = std::nullopt) {
        for (const auto& [n, h] : corvel_app::editor::commands::command_handlers())
            if (n == name)
                return h(*editor, corvel_app::editor::commands::Command{std::string(name), data});
        FAIL() << "no handler for " << name;
    }
};

using EditorRig = EditorRigOf<>;

}  // namespace test_support
