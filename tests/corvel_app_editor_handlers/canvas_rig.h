#pragma once
// An editor without a display for replaying canvas gestures: no tile canvas (canvas pixels are
// picture pixels), a clock the test moves, and the toasts kept.
#include <gtest/gtest.h>

#include "corvel_app/editor/commands/canvas_input.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app_ops/fixtures.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::test {

using NullCanvas = test_support::CountingCanvas;

using KeptToasts = test_support::FakeToasts;

struct StepClock : ClockPort {
    Instant at{std::chrono::seconds(100)};
    Instant now() const override { return at; }
    std::int64_t wall_seconds() const override { return 0; }
};

struct CanvasRig {
    NullCanvas canvas;
    KeptToasts toasts;
    StepClock clock;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.canvas = &canvas;
        s.toasts = &toasts;
        s.clock = &clock;
        auto e = Editor::create(s);
        e->preferences.snap = false;
        return e;
    }();
    std::uint32_t layer = 0;

    // A w x h picture whose one layer is opaque white.
    Editor::Tab& white(std::uint32_t w, std::uint32_t h) {
        raster::Document d = ops_test::document(w, h);
        layer = ops_test::add_pixel_layer(
            d, ops_test::image_with(raster::ColourMode::rgb,
                                    {0, 0, std::int32_t(w), std::int32_t(h)}, {1, 1, 1, 1}));
        return add(std::move(d), layer);
    }
    Editor::Tab& add(raster::Document d, std::optional<std::uint32_t> active) {
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        Editor::Tab& tab = *editor->current_tab();
        tab.active_layer = active;
        return tab;
    }
    Editor::Tab& tab() { return *editor->current_tab(); }

    // The hand presses on a tab at rest: what the workers reduce ahead for a stroke is made.
    void press(double x, double y, Modifiers m = {}, unsigned clicks = 1) {
        wait_reduced_ahead();
        canvas_press(*editor, {x, y, clicks, m});
    }
    void move(double x, double y, Modifiers m = {}) {
        editor->canvas_tools().canvas_pointer_move(x, y, m);
    }
    void release(Modifiers m = {}) { editor->canvas_tools().canvas_pointer_up(m); }
    void drag(std::vector<std::pair<double, double>> pts, Modifiers m = {}) {
        press(pts.front().first, pts.front().second, m);
        for (std::size_t i = 1; i < pts.size(); ++i) move(pts[i].first, pts[i].second, m);
        release(m);
    }
    std::vector<float> pixel(std::int32_t x, std::int32_t y, std::uint32_t id = 0) {
        const raster::Layer* l = raster::find_layer_by_id(tab().document(), id ? id : layer);
        return ops_test::pixel(*l->content_image(), x, y);
    }
    float selected(std::int32_t x, std::int32_t y) {
        if (!tab().selection) return 0;
        return ops_test::pixel(*tab().selection, x, y)[0];
    }
    std::string last_label() { return tab().steps.back().label; }
};

// The same with an executor the test drives: background work waits until the test runs it.
struct ExecutorRig : CanvasRig {
    tasks::ManualExecutor executor;
    // The questions asked when the rig is `prompting`; without, none is asked and what needs
    // an answer does nothing.
    test_support::FakePrompt prompt;
    // `port`: a canvas port of the test's own instead of the rig's that draws nothing.
    explicit ExecutorRig(CanvasPort* port = nullptr, bool prompting = false) {
        EditorServices s;
        s.canvas = port ? port : &canvas;
        if (prompting) s.prompt = &prompt;
        s.toasts = &toasts;
        s.clock = &clock;
        s.executor = &executor;
        editor = Editor::create(s);
        editor->preferences.snap = false;
    }
};

}  // namespace corvel_app::editor::test
