// What the sheets' cancel and confirm bodies leave behind: a replaced, cleared or cancelled
// preview leaves the canvas at once, and the tiles only it held are freed by the background
// line rather than on the UI thread; a computed selection becomes the tab's as one step.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "corvel_app/editor/sheets/confirm_bodies.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app_editor_sheets/sheet_rig.h"

namespace corvel_app::editor::sheets {
namespace sheet_previews_test {
namespace {

// A picture of its own tile pool, so that the pool's resident bytes tell whether it lives.
raster::Document preview_on(const std::shared_ptr<raster::TilePool>& pool) {
    raster::Document d = ops_test::document(300, 300);
    d.pool = pool;
    auto img =
        raster::TiledImage::new_layer_image(pool, raster::ColourMode::rgb, raster::SampleDepth::u8);
    img.write_buffer(0, 0, raster::FloatBuffer::filled(300, 300, 4, 0.5f));
    d.layers.push_back(raster::Layer::make(9, "Preview", raster::PixelContent{std::move(img)}));
    return d;
}

TEST(SheetPreviews, AnyPreviewThatGoesIsFreedByTheBackgroundLine) {
    using Leave = void (*)(Editor&, const std::shared_ptr<raster::TilePool>&);
    const struct {
        const char* how;
        Leave leave;
    } cases[] = {
        {"replaced by a newer preview",
         [](Editor& e, const std::shared_ptr<raster::TilePool>&) {
             e.sheets_host().set_preview_override(
                 preview_on(raster::TilePool::create(raster::TilePool::unlimited)));
         }},
        {"cleared",
         [](Editor& e, const std::shared_ptr<raster::TilePool>&) {
             e.sheets_host().clear_preview_override();
         }},
        {"cancelled",
         [](Editor& e, const std::shared_ptr<raster::TilePool>&) {
             sheets::cancel_sheet_preview(e.sheets_host().hub());
         }},
        {"sheet closed",
         [](Editor& e, const std::shared_ptr<raster::TilePool>&) {
             e.sheets_host().close_sheet();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SheetRig r;
        r.picture();
        auto pool = raster::TilePool::create(raster::TilePool::unlimited);
        r.editor->sheets_host().set_preview_override(preview_on(pool));
        ASSERT_GT(pool->resident_bytes(), 0u);
        const std::size_t waiting = r.exec.back.size();
        c.leave(*r.editor, pool);
        EXPECT_NE(r.editor->canvas_refresh().shown_document(), nullptr);
        if (std::string(c.how) != "replaced by a newer preview") {
            EXPECT_FALSE(r.editor->preview_part().document()) << "the canvas shows the tab again";
            EXPECT_EQ(r.editor->canvas_refresh().shown_document(),
                      &r.editor->current_tab()->document());
        }
        EXPECT_GT(pool->resident_bytes(), 0u) << "nothing was freed on the UI thread";
        EXPECT_EQ(r.exec.back.size(), waiting + 1);
        r.exec.drain();
        // The canvas's previous picture, which also held the preview, is let go of on the
        // program's background queue rather than the editor's line: give it a moment.
        for (int i = 0; i < 200 && pool->resident_bytes() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(pool->resident_bytes(), 0u);
    }
    // Cancelling with no preview shown leaves nothing to free.
    SheetRig r;
    r.picture();
    sheets::cancel_sheet_preview(r.editor->sheets_host().hub());
    EXPECT_TRUE(r.exec.back.empty());
}

TEST(SheetPreviews, AComputedSelectionReplacesThePreviewedMaskAsOneStep) {
    const struct {
        bool refined;
        const char* label;
    } cases[] = {{false, "Select"}, {true, "Refine edge"}};
    for (const auto& c : cases) {
        SheetRig r;
        Editor::Tab& tab = r.picture();
        r.editor->sheets_host().set_preview_selection(ops_test::selection_with({0, 0, 8, 8}, 0.5f));
        const std::uint64_t serial = r.editor->canvas_tools_part().preview_selection_serial;
        Selection chosen = ops_test::selection_with({0, 0, 4, 4}, 1.0f);
        if (c.refined)
            sheets::apply_refined_selection(r.editor->sheets_host().hub(), chosen);
        else
            sheets::apply_colour_range_selection(r.editor->sheets_host().hub(), chosen);
        EXPECT_FALSE(r.editor->canvas_tools_part().preview_selection);
        EXPECT_GT(r.editor->canvas_tools_part().preview_selection_serial, serial);
        ASSERT_EQ(tab.steps.size(), 2u);
        EXPECT_EQ(tab.steps.back().label, c.label);
        ASSERT_TRUE(tab.selection);
        EXPECT_EQ(ops_test::pixel(*tab.selection, 3, 3)[0], 1.0f);
        EXPECT_EQ(ops_test::pixel(*tab.selection, 5, 5)[0], 0.0f);
        r.editor->undo_redo(true, r.clock.now());
        EXPECT_FALSE(tab.selection) << "one step, undone at once";
    }
}

}  // namespace
}  // namespace sheet_previews_test
}  // namespace corvel_app::editor::sheets
