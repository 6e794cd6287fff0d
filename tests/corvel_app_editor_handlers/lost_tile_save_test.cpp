// A tile lost to the scratch file stays refused by the save through whatever the editor makes
// from it: a filter, a stroke, a move, a mirror, a copy of the layer, a merge or a flatten. Only
// undoing to a step from before the loss, or deleting the layer, lets the save through, and a
// layer that never read the loss is never named.
#include <functional>

#include "canvas_rig.h"
#include "corvel_app/editor/commands/commands_state.h"
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "files_rig.h"
#include "raster/tile_pool.h"
#include "support/canvas_tools_testing.h"
#include "support/lost_tile.h"
#include "support/temp_folder.h"

namespace corvel_app::editor::test {
namespace lost_tile_save_test {
namespace {

namespace names = commands::names;

constexpr std::int32_t side = 512;
constexpr std::uint32_t background = 1, paint = 2;

using ops_test::noise_image;

struct LossRig : ExecutorRig {
    test_support::TempFolder scratch;
    std::shared_ptr<raster::TilePool> pool = raster::TilePool::create(1ULL << 34, scratch.path);

    // Opens Background (noise over the picture) under an empty Paint (and, `with_top`, an empty
    // Top above it), then paints Paint in a step of its own and loses Paint's first tile to the
    // scratch file.
    void open_and_lose(bool with_top = false) {
        raster::Document d;
        d.pool = pool;
        d.width = d.height = side;
        d.mode = raster::ColourMode::rgb;
        d.depth = raster::SampleDepth::u8;
        d.layers.push_back(
            raster::Layer::make(background, "Background",
                                raster::PixelContent{noise_image(pool, {0, 0, side, side}, 1)}));
        d.layers.push_back(
            raster::Layer::make(paint, "Paint",
                                raster::PixelContent{raster::TiledImage::new_layer_image(
                                    pool, raster::ColourMode::rgb, raster::SampleDepth::u8)}));
        d.next_layer_id = 3;
        if (with_top)
            d.layers.push_back(
                raster::Layer::make(d.next_layer_id++, "Top",
                                    raster::PixelContent{raster::TiledImage::new_layer_image(
                                        pool, raster::ColourMode::rgb, raster::SampleDepth::u8)}));
        layer = paint;
        add(std::move(d), paint);
        raster::Document painted = tab().document().shallow_clone();
        *painted.layer_by_id_mut(paint)->content_image() = noise_image(pool, {0, 0, 400, 400}, 2);
        editor->commit_document("Paint", std::move(painted), {paint, std::nullopt}, std::nullopt);
        test_support::lose_to_scratch(*pool, painted_image().tile({0, 0}));
    }
    const raster::TiledImage& painted_image() {
        return *raster::find_layer_by_id(tab().document(), paint)->content_image();
    }

    void run(std::string_view name) {
        for (const auto& [n, h] : commands::command_handlers())
            if (n == name) {
                h(*editor, commands::Command{std::string(name), std::nullopt});
                executor.drain();
                return;
            }
        FAIL() << "no handler for " << name;
    }
    void select(std::uint32_t id) { tab().active_layer = id; }
    void blur() {
        editor->commands_keeping().set_last_filter(actions::AnyFilter{0, {6}});
        run(names::RepeatFilter);
    }
    void stroke(Tool tool) {
        CanvasToolsTesting::tool_state(*editor).set_tool(tool);
        CanvasToolsTesting::tool_settings(*editor).brush_hardness = 1;
        CanvasToolsTesting::tool_settings(*editor).brush_size = 60;
        drag({{20, 100}, {120, 110}, {240, 120}});
        executor.drain();
    }
    void move_by_drag() {
        CanvasToolsTesting::tool_state(*editor).set_tool(Tool::move);
        drag({{200, 200}, {230, 215}, {260, 230}});
        executor.drain();
    }
    void undo(int times) {
        for (int i = 0; i < times; ++i) editor->undo_redo(true, clock.at);
        executor.drain();
    }
    void redo() {
        editor->undo_redo(false, clock.at);
        executor.drain();
    }

    // The layers the save names, or "saves" when it goes through. Every layer's whole map is
    // read first, as the file's writer and the thumbnails read it: a moved layer then makes its
    // moved tiles and lets go of the tiles it was moved from.
    std::string refusal() {
        for (std::uint32_t id : {background, paint, 3u, 4u})
            if (const raster::Layer* l = raster::find_layer_by_id(tab().document(), id);
                l && l->content_image())
                l->content_image()->tile_count();
        auto r = raster::list_layers_with_lost_tiles(tab().document());
        if (r.ok()) return "saves";
        std::string out;
        for (const std::string& n : r.error().layers) out += (out.empty() ? "" : ", ") + n;
        return out;
    }
};

TEST(LostTileSave, WhatIsMadeFromALostTileKeepsRefusingTheSaveUntilTheLossIsUndoneOrDeleted) {
    struct Case {
        const char* name;
        std::function<void(LossRig&)> script;
        const char* refused;  // the layers the save names, or "saves"
    };
    const Case cases[] = {
        {"the loss alone", [](LossRig&) {}, "Paint"},
        {"a blur over it", [](LossRig& r) { r.blur(); }, "Paint"},
        {"a brush stroke over it", [](LossRig& r) { r.stroke(Tool::brush); }, "Paint"},
        {"an eraser stroke over it", [](LossRig& r) { r.stroke(Tool::eraser); }, "Paint"},
        {"the layer moved", [](LossRig& r) { r.move_by_drag(); }, "Paint"},
        {"the layer mirrored", [](LossRig& r) { r.run(names::FlipLayerH); }, "Paint"},
        {"the picture turned",
         [](LossRig& r) {
             turn_picture(*r.editor, r.editor->command_roads(), 0);
             r.executor.drain();
         },
         "Paint"},
        {"a blurred layer duplicated, the blurred one deleted",
         [](LossRig& r) {
             r.blur();
             r.run(names::DuplicateLayer);
             r.select(paint);
             r.run(names::DeleteLayer);
         },
         "Paint copy"},
        {"merged down", [](LossRig& r) { r.run(names::MergeDown); }, "Background"},
        {"flattened", [](LossRig& r) { r.run(names::Flatten); }, "Background"},
        {"merged visible", [](LossRig& r) { r.run(names::MergeVisible); }, "Paint"},
        // The step before the loss's own step never held it; the redone steps still do.
        {"the blur and the paint undone",
         [](LossRig& r) {
             r.blur();
             r.undo(2);
         },
         "saves"},
        {"the blur undone alone",
         [](LossRig& r) {
             r.blur();
             r.undo(1);
         },
         "Paint"},
        {"undone, then redone",
         [](LossRig& r) {
             r.blur();
             r.undo(2);
             r.redo();
             r.redo();
         },
         "Paint"},
        {"the blurred layer deleted",
         [](LossRig& r) {
             r.blur();
             r.run(names::DeleteLayer);
         },
         "saves"},
        // A layer that never read the lost tile is not named.
        {"another layer blurred",
         [](LossRig& r) {
             r.select(background);
             r.blur();
         },
         "Paint"},
        {"another layer blurred, the lost one deleted",
         [](LossRig& r) {
             r.run(names::DeleteLayer);
             r.select(background);
             r.blur();
         },
         "saves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LossRig r;
        r.open_and_lose();
        c.script(r);
        EXPECT_EQ(r.refusal(), c.refused);
    }
}

// A stroke that samples pixels keeps the loss of what it sampled: a clone from a lost tile of
// another layer (or of the picture of every layer) makes the painted layer refuse the save too;
// one that samples away from the loss, or its own sound pixels, does not. Smudge and Remove spots
// sample the painted layer alone.
TEST(LostTileSave, AStrokeSamplingALostTileCarriesTheLossToThePaintedLayer) {
    constexpr std::uint32_t top = 3;
    struct Case {
        const char* name;
        Tool tool;
        std::uint32_t onto;
        bool all_layers;
        std::pair<std::int32_t, std::int32_t> source;  // the clone source; the press is (20, 100)
        const char* refused;
    };
    const std::pair<std::int32_t, std::int32_t> over_loss{40, 120}, away{300, 300};
    const Case cases[] = {
        {"cloned from every layer over the loss", Tool::clone, top, true, over_loss, "Paint, Top"},
        {"cloned from every layer away from it", Tool::clone, top, true, away, "Paint"},
        {"cloned onto the layer below from every layer", Tool::clone, background, true, over_loss,
         "Background, Paint"},
        {"cloned from the layer's own pixels", Tool::clone, background, false, over_loss, "Paint"},
        {"cloned within the lost layer", Tool::clone, paint, false, away, "Paint"},
        {"smudged on another layer over the loss", Tool::smudge, top, false, over_loss, "Paint"},
        {"smudged over the loss", Tool::smudge, paint, false, over_loss, "Paint"},
        {"spots removed on another layer", Tool::remove_spots, background, false, over_loss,
         "Paint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LossRig r;
        r.open_and_lose(true);
        r.select(c.onto);
        CanvasToolsTesting::tool_settings(*r.editor).sample_all_layers = c.all_layers;
        CanvasToolsTesting::tool_state(*r.editor).set_clone_source(
            {c.source.first, c.source.second});
        r.stroke(c.tool);
        EXPECT_EQ(r.refusal(), c.refused);
        if (std::string_view(c.refused) != "Paint") {
            // Undone, the painted layer is as it was before the stroke.
            r.undo(1);
            EXPECT_EQ(r.refusal(), "Paint");
        }
    }
}

// A fill shaped by a lost tile's zeros keeps the loss: the Fill and Erase similar colour tools
// grow their region from the picture of every layer (which cannot place a loss) or from the
// layer, and a selection grown over the loss leaves it on whatever it edits. A region grown from
// sound pixels, or away from the loss, leaves the edited layer as clean as it was.
TEST(LostTileSave, AFillShapedByALostTileCarriesTheLossToTheLayerItChanges) {
    constexpr std::uint32_t top = 3;
    struct Case {
        const char* name;
        Tool tool;
        std::uint32_t sampled;  // the active layer at the click
        bool all_layers;
        std::pair<double, double> at;
        std::uint32_t edited;  // 0: the tool's own change; else the selection edited on this layer
        bool blurred;          // the edit: a blur, else Delete
        const char* refused;
    };
    const std::pair<double, double> over_loss{40, 120}, away{450, 450};
    const Case cases[] = {
        {"filled from every layer over the loss", Tool::fill, top, true, over_loss, 0, false,
         "Paint, Top"},
        {"filled from its own sound pixels", Tool::fill, top, false, over_loss, 0, false, "Paint"},
        {"similar colour erased from every layer", Tool::erase_similar, background, true, over_loss,
         0, false, "Background, Paint"},
        {"selected over the loss, deleted from another layer", Tool::similar_select, paint, false,
         over_loss, background, false, "Background, Paint"},
        {"selected away from the loss, deleted from another layer", Tool::similar_select, paint,
         false, away, background, false, "Paint"},
        {"selected by painting over the loss, deleted from another layer", Tool::paint_select,
         paint, false, over_loss, background, false, "Background, Paint"},
        {"selected by painting away from it, deleted from another layer", Tool::paint_select, paint,
         false, away, background, false, "Paint"},
        {"selected over the loss, another layer blurred inside it", Tool::similar_select, paint,
         false, over_loss, background, true, "Background, Paint"},
        {"selected away from the loss, another layer blurred inside it", Tool::similar_select,
         paint, false, away, background, true, "Paint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LossRig r;
        r.open_and_lose(true);
        r.select(c.sampled);
        CanvasToolsTesting::tool_settings(*r.editor).sample_all_layers = c.all_layers;
        CanvasToolsTesting::tool_state(*r.editor).set_tool(c.tool);
        r.press(c.at.first, c.at.second);
        r.move(c.at.first + 4, c.at.second + 2);
        r.release();
        r.executor.drain();
        if (c.edited) {
            ASSERT_TRUE(r.tab().selection);
            r.select(c.edited);
            if (c.blurred)
                r.blur();
            else
                r.run(names::Delete);
        }
        EXPECT_EQ(r.refusal(), c.refused);
        if (std::string_view(c.refused) != "Paint") {
            r.undo(1);
            EXPECT_EQ(r.refusal(), "Paint");
        }
    }
}

// The save says which layer lost pixels, once for each try, and writes nothing; a whole tile
// written over the lost one does not hide it.
TEST(LostTileSave, TheSaveSaysOnceWhichLayerLostPixelsAndWritesNothing) {
    files_rig::Fixture f;
    test_support::TempFolder scratch;
    const auto pool = raster::TilePool::create(1ULL << 34, scratch.path);
    raster::Document d;
    d.pool = pool;
    d.width = d.height = 300;
    d.mode = raster::ColourMode::rgb;
    d.depth = raster::SampleDepth::u8;
    d.layers.push_back(raster::Layer::make(
        1, "Paint", raster::PixelContent{noise_image(pool, {0, 0, 300, 300}, 3)}));
    d.next_layer_id = 2;
    raster::TiledImage& image = *d.layers.back().content_image();
    pool->set_budget(1);
    pool->faults().read = 1;
    image.tile({0, 0})->load();
    ASSERT_TRUE(image.tile({0, 0})->lost());
    pool->set_budget(1ULL << 34);
    image.write_buffer(0, 0, raster::FloatBuffer::filled(256, 256, 4, 1.0f));
    f.editor->add_document_tab(std::move(d), std::string("photo"), std::nullopt);
    Editor::Tab& tab = *f.editor->current_tab();
    f.edit(tab);
    const std::string said =
        "The picture could not be saved: some pixels of “Paint” could not be read back from the "
        "scratch file. Undo to a step from before they were lost, or delete the layer, to save the "
        "picture.";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        f.editor->files_part().save_document(tab.id, true);
        f.dialogs.answer_save(f.dir.path / "photo.psd");
        f.executor.drain();
        EXPECT_EQ(f.notice_texts(), std::vector<std::string>(std::size_t(attempt), said));
        EXPECT_FALSE(std::filesystem::exists(f.dir.path / "photo.psd"));
        EXPECT_TRUE(f.editor->current_tab()->has_unsaved_changes());
    }
}

}  // namespace
}  // namespace lost_tile_save_test
}  // namespace corvel_app::editor::test
