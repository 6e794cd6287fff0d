// The Adjust tab's histogram: its numbers, and which histogram the shown tab may show — keyed
// by the tab and its picture counter, so a tab switch never shows the other picture's and
// always computes again, even though every tab's counter starts at 1.
#include <gtest/gtest.h>

#include "corvel_app/editor/panels/histogram_view_rules.h"
#include "corvel_app_ops/fixtures.h"
#include "support/manual_executor.h"

namespace corvel_app::editor::panels {
namespace {

TEST(HistogramStats, AverageAndCountComeFromTheBrightness) {
    const struct {
        std::vector<std::pair<int, std::uint64_t>> bins;
        std::string average, pixels;
    } cases[] = {
        {{}, "Average 0", "0 pixels"},  // fully transparent: nothing counted
        {{{255, 4096}}, "Average 255", "4096 pixels"},
        {{{0, 1}, {255, 1}}, "Average 128", "2 pixels"},  // 127.5 rounds away from zero
        {{{10, 3}, {20, 1}}, "Average 13", "4 pixels"},
        {{{100, 5'000'000'000}}, "Average 100", "5000000000 pixels"},
    };
    for (const auto& c : cases) {
        raster::Histograms h;
        for (auto [bin, n] : c.bins) h.luminosity[std::size_t(bin)] = n;
        const HistogramStats s = histogram_stats(h);
        EXPECT_EQ(histogram_average_text(s), c.average);
        EXPECT_EQ(histogram_pixels_text(s), c.pixels);
    }
}

struct Rig {
    tasks::ManualExecutor executor;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.executor = &executor;
        return Editor::create(s);
    }();
    std::shared_ptr<tasks::HistogramState> state = std::make_shared<tasks::HistogramState>();

    void add_picture(float level) {
        raster::Document d = ops_test::document(4, 4);
        ops_test::add_pixel_layer(d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 4, 4},
                                                          {level, level, level, 1}));
        editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    }
    void request() { tasks::refresh_histogram(editor->shown_tab_reading(), state, executor); }
    std::string shown_average() {
        auto h = shown_histogram(tasks::current_histogram_key(editor->shown_tab_reading()), *state);
        return h ? histogram_average_text(histogram_stats(*h)) : "empty";
    }
};

TEST(HistogramShown, ATabSwitchShowsTheEmptyBoxThenTheNewPicture) {
    Rig r;
    r.add_picture(0);  // tab 1, black
    r.add_picture(1);  // tab 2, white; both counters at 1
    r.editor->activate_document_tab(0);
    EXPECT_EQ(r.shown_average(), "empty");  // nothing computed yet
    r.request();
    r.executor.drain();
    EXPECT_EQ(r.shown_average(), "Average 0");
    r.editor->activate_document_tab(1);
    EXPECT_EQ(r.shown_average(), "empty");  // the black picture's never shows here
    r.request();
    ASSERT_EQ(r.executor.back.size(), 1u);  // same counter, another tab: computed again
    r.executor.drain();
    EXPECT_EQ(r.shown_average(), "Average 255");
    r.request();
    EXPECT_TRUE(r.executor.back.empty());  // once per picture
}

TEST(HistogramShown, AChangeDuringAJobKeepsTheOldCurvesThenComputesOnceMore) {
    Rig r;
    r.add_picture(0);
    r.request();
    r.executor.drain();
    Editor::Tab& tab = *r.editor->current_tab();
    // Another job starts for the first change; a second change arrives while it runs.
    raster::Document grey = tab.document().shallow_clone();
    r.editor->commit_document("Grey", std::move(grey), {tab.active_layer, tab.selection},
                              std::nullopt);
    r.request();
    ASSERT_EQ(r.executor.back.size(), 1u);
    r.editor->commit_document("Again", tab.document().shallow_clone(),
                              {tab.active_layer, tab.selection}, std::nullopt);
    r.request();
    EXPECT_EQ(r.executor.back.size(), 1u);      // one job at a time
    EXPECT_EQ(r.shown_average(), "Average 0");  // the older curves stay meanwhile
    r.executor.drain();
    r.request();
    EXPECT_EQ(r.executor.back.size(), 1u);  // the change that came during the job
    r.executor.drain();
    ASSERT_TRUE(r.state->key.has_value());
    EXPECT_EQ(r.state->key->edit_count, tab.edit_count);
}

}  // namespace
}  // namespace corvel_app::editor::panels
