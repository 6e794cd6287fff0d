// The first look of a change over the pixels shown before, when the layers' reductions it reads
// were not kept: the frame's thread shrinks nothing, the workers do, and the screen ends on the
// full-size picture; right after the open the view's own level tiles stand in for them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app_ops/fixtures.h"
#include "records/adjust/adjustment.h"
#include "support/manual_executor.h"

namespace corvel_app::editor {
namespace first_look_reductions_test {
namespace {

// A picture (a 1024 x 768 photo of noise unless told) on a canvas of `side` x 3/4 `side` at
// `zoom` (400 x 300 at a quarter unless told) whose render pool and whose editor's workers run
// their jobs when the test says.
struct Rig {
    tasks::ManualExecutor workers;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.executor = &workers;
        return Editor::create(s);
    }();
    canvas::view::TileCanvas canvas;
    std::vector<std::function<void()>> posted;
    std::uint64_t ms = 0;
    std::uint32_t id = 0;

    explicit Rig(raster::Document picture = ops_test::noisy_photo(1024, 768), double zoom = 0.25,
                 std::uint32_t side = 400) {
        editor->canvas_refresh().attach_canvas(canvas);
        canvas.use_pool([this](std::function<void()> j) { posted.push_back(std::move(j)); }, 4);
        canvas.maker = std::make_shared<canvas::view::BufferImageMaker>();
        *canvas.bounds = canvas::view::CanvasBounds{0, 0, float(side), float(side / 4 * 3)};
        canvas.view.view_width = side;
        canvas.view.view_height = side / 4 * 3;
        canvas.view.transform = {0, 0, zoom, 0};
        editor->add_document_tab(std::move(picture), std::string("a"), std::nullopt);
        id = tab().id;
    }
    ~Rig() { editor->canvas_refresh().detach_canvas(canvas); }
    Editor::Tab& tab() { return editor->tabs[0]; }
    const CanvasShowState& show() const { return editor->canvas_show(); }
    std::uint64_t reductions_made() { return editor->canvas_refresh().reductions_of(id)->made(); }
    void frame() {
        ++ms;
        canvas.prepare_frame(1,
                             canvas::view::MonoTime{ms / 1000, std::uint32_t(ms % 1000) * 1000000});
    }
    // Frames, each followed by the render pool's jobs, until one is complete.
    bool until_complete() {
        for (int i = 0; i < 40; ++i) {
            frame();
            if (canvas.last_frame_complete()) return true;
            std::vector<std::function<void()>> jobs = std::move(posted);
            posted.clear();
            for (auto& j : jobs) j();
        }
        return false;
    }
    // Settled as the program settles: the workers' jobs, the frames, the full-size tiles behind.
    bool settle() {
        workers.drain();
        if (!until_complete()) return false;
        if (editor->canvas_refresh().finish_at_full_size()) return until_complete();
        return true;
    }
    void commit(const std::function<void(raster::Document&)>& change,
                std::optional<IntRect> changed = std::nullopt) {
        raster::Document d = tab().document().shallow_clone();
        change(d);
        tab().push_step("edit", std::move(d), {tab().active_layer, tab().selection},
                        {tab().active_layer, tab().selection});
        tab().note_change(changed, {});
        editor->refresh_canvas(changed);
    }
    void undo_redo(bool undo) {
        editor->undo_redo(undo, {});
        editor->refresh_canvas(std::nullopt);  // what the canvas port's refresh does
    }
    // Every visible tile of the frame's level holds a picture, current or not.
    bool view_covered() {
        const std::int32_t level = canvas.frame_level();
        const auto range = canvas.visible_tile_range(level);
        if (!range) return false;
        for (std::int32_t row = range->row0; row <= range->row1; ++row)
            for (std::int32_t col = range->col0; col <= range->col1; ++col) {
                const auto it = canvas.cache.find({0, level, col, row});
                if (it == canvas.cache.end() || !it->second.image) return false;
            }
        return true;
    }
    // The visible tiles as a full-size render of the tab's picture from scratch draws them.
    void expect_full_size_bytes(const char* what) {
        const CanvasSource fresh(
            tab().document().shallow_clone(), canvas_render_options(show().settings, std::nullopt),
            std::make_shared<raster::ViewCache>(raster::ViewCache::tab_budget), 1);
        const std::int32_t level = canvas.frame_level();
        const auto range = canvas.visible_tile_range(level);
        ASSERT_TRUE(range) << what;
        for (std::int32_t row = range->row0; row <= range->row1; ++row)
            for (std::int32_t col = range->col0; col <= range->col1; ++col) {
                const canvas::view::TileKey key{0, level, col, row};
                const canvas::view::TileRequest r{canvas::view::tile_matrix(key, 256), key, 0, 256,
                                                  0};
                EXPECT_EQ(show().last_source->render_tile(r, {})->bytes,
                          fresh.render_tile(r, {})->bytes)
                    << what << " tile " << col << ", " << row;
            }
    }
};

void small_stroke(raster::Document& d) {
    d.layers[0].content_image()->write_buffer(40, 40, raster::FloatBuffer::filled(8, 8, 4, 0.2f));
}
void filter(raster::Document& d) {
    raster::FloatBuffer b = raster::FloatBuffer::filled(1024, 768, 4, 1.0f);
    for (std::size_t i = 0; i < b.data.size(); ++i)
        if (i % 4 != 3) b.data[i] = float((i * 2654435761u) % 251) / 250.0f;
    d.layers[0].content_image()->write_buffer(0, 0, b);
}

// A change over the pixels shown before whose layers' reductions were never made: the first
// opacity step after the open, an undo or redo of a small stroke, a filter's redo. The refresh
// and the frame after it shrink nothing; that frame keeps the tiles shown before (the full-size
// tiles of the view stay asked for on the render threads, which wait for the reduction instead
// of compositing at full size); the workers make the reductions, the next frame is whole at the
// shown level, and the full-size tiles behind it are the very bytes of a render from scratch.
TEST(FirstLookReductions, ReductionsNotKeptAreMadeOnTheWorkersWhileTheFrameKeepsItsTiles) {
    struct NoReductionsAhead {
        NoReductionsAhead() { reduce_layers_ahead(false); }
        ~NoReductionsAhead() { reduce_layers_ahead(true); }
    } no_reductions_ahead;
    struct Case {
        const char* name;
        std::function<void(Rig&)> before, change;
    };
    const auto opacity = [](float o) {
        return [o](Rig& r) { r.commit([o](raster::Document& d) { d.layers[0].opacity = o; }); };
    };
    const auto stroke = [](Rig& r) {
        r.commit(small_stroke, IntRect{40, 40, 48, 48});
        ASSERT_TRUE(r.settle());
    };
    const auto filtered = [](Rig& r) {
        r.commit(filter);
        ASSERT_TRUE(r.settle());
    };
    const auto undo = [](Rig& r) { r.undo_redo(true); };
    const auto redo = [](Rig& r) { r.undo_redo(false); };
    // Without the view's tiles standing in for them: the first step after the open has them
    // stand in (TheFirstLookAfterTheOpenIsDrawnFromTheViewsTiles below).
    const auto without_stand_in = [](Rig& r) {
        ShowRoads roads;
        roads.first_looks_from_view_tiles = false;
        r.editor->canvas_refresh().set_roads(roads);
    };
    const Case cases[] = {
        {"the first opacity step", without_stand_in, opacity(0.5f)},
        {"a small stroke undone", stroke, undo},
        {"a small stroke redone",
         [&](Rig& r) {
             stroke(r);
             undo(r);
             ASSERT_TRUE(r.settle());
         },
         redo},
        {"a filter undone", filtered, undo},
        {"a filter redone",
         [&](Rig& r) {
             filtered(r);
             undo(r);
             ASSERT_TRUE(r.settle());
         },
         redo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.editor->refresh_canvas(std::nullopt);
        ASSERT_TRUE(r.settle());
        c.before(r);
        r.workers.drain();
        const std::uint64_t made = r.reductions_made();
        const std::uint64_t shown = r.canvas.content_generation;
        c.change(r);
        ASSERT_GT(r.canvas.content_generation, shown);
        ASSERT_TRUE(r.show().last_source->settles_at_shown_level());
        r.frame();
        EXPECT_EQ(r.reductions_made(), made) << "shrunk on the frame's thread";
        EXPECT_FALSE(r.canvas.last_frame_complete());
        EXPECT_TRUE(r.view_covered()) << "the tiles shown before stay until replaced";
        ASSERT_FALSE(r.workers.back.empty()) << "the reduction waits for the workers";
        while (!r.workers.back.empty()) r.workers.run_background();
        EXPECT_GT(r.reductions_made(), made);
        ASSERT_TRUE(r.until_complete());
        EXPECT_TRUE(r.show().last_source->settles_at_shown_level()) << "shown at its level";
        EXPECT_TRUE(r.editor->canvas_refresh().finish_at_full_size());
        ASSERT_TRUE(r.until_complete());
        r.expect_full_size_bytes(c.name);

        // Now kept: the next step over the same pixels puts them together on the spot.
        const std::uint64_t kept = r.reductions_made();
        opacity(0.4f)(r);
        r.frame();
        EXPECT_TRUE(r.canvas.last_frame_complete()) << "whole in its first frame";
        EXPECT_EQ(r.reductions_made(), kept);
    }
}

// The first change over the pixels shown before right after the open (an opacity step, a Levels
// layer as its sheet's preview adds it), before the layer's reductions are made, the workers
// never getting to them: the first look is put together from the view's own level tiles of the
// photo, so the frame after the change is whole at once, the very bytes of the first look the
// reductions give, with nothing shrunk on the frame's thread; the full-size tiles behind it are
// those of a render from scratch. The workers' reductions, made later, are kept for the next
// change, which then reads them rather than the view's tiles. The baseline switch keeps the
// frame waiting for the workers.
TEST(FirstLookReductions, TheFirstLookAfterTheOpenIsDrawnFromTheViewsTiles) {
    struct NoReductionsAhead {
        NoReductionsAhead() { reduce_layers_ahead(false); }
        ~NoReductionsAhead() { reduce_layers_ahead(true); }
    } no_reductions_ahead;
    const auto levels_layer = [](raster::Document& d) {
        records::adjust::Levels l;
        l.channels = {{0.2f, 1, 1, 0, 1}};
        raster::AdjustmentContent c;
        c.kind = std::uint8_t(records::AdjustmentKind::levels);
        c.adjustment = std::make_shared<const records::Adjustment>(l);
        d.layers.push_back(raster::Layer::make(d.next_layer_id++, "levels", c));
    };
    struct Case {
        const char* name;
        std::function<void(raster::Document&)> change;
        bool from_view_tiles;
    };
    const Case cases[] = {
        {"an opacity step", [](raster::Document& d) { d.layers[0].opacity = 0.5f; }, true},
        {"a Levels layer", levels_layer, true},
        {"a Levels layer, the baseline", levels_layer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        ShowRoads roads;
        roads.first_looks_from_view_tiles = c.from_view_tiles;
        r.editor->canvas_refresh().set_roads(roads);
        r.editor->refresh_canvas(std::nullopt);
        ASSERT_TRUE(r.settle());
        ASSERT_EQ(r.reductions_made(), 0u);
        r.commit(c.change);
        const std::shared_ptr<const CanvasSource> look = r.show().last_source;
        ASSERT_TRUE(look->settles_at_shown_level());
        EXPECT_EQ(look->looks_stood_in(), c.from_view_tiles);
        r.frame();
        EXPECT_EQ(r.reductions_made(), 0u) << "shrunk on the frame's thread";
        ASSERT_FALSE(r.workers.back.empty()) << "the reductions are left to the workers";
        if (!c.from_view_tiles) {
            EXPECT_FALSE(r.canvas.last_frame_complete()) << "the baseline waits for them";
            continue;
        }
        EXPECT_TRUE(r.canvas.last_frame_complete()) << "whole in its first frame";

        // The first look the reductions themselves give, tile by tile.
        const std::uint32_t level = r.editor->canvas_refresh().first_look_level();
        CanvasSource exact(r.tab().document().shallow_clone(), look->options(),
                           std::make_shared<raster::ViewCache>(raster::ViewCache::tab_budget),
                           look->generation());
        exact.give_first_looks(level, std::make_shared<raster::LevelReductions>());
        ASSERT_TRUE(exact.prepare_first_look());
        const auto range = r.canvas.visible_tile_range(r.canvas.frame_level());
        ASSERT_TRUE(range);
        for (std::int32_t row = range->row0; row <= range->row1; ++row)
            for (std::int32_t col = range->col0; col <= range->col1; ++col) {
                const canvas::view::TileKey key{0, r.canvas.frame_level(), col, row};
                const canvas::view::TileRequest q{canvas::view::tile_matrix(key, 256), key, 0, 256,
                                                  0};
                EXPECT_EQ(look->first_look(q)->bytes, exact.first_look(q)->bytes)
                    << "tile " << col << ", " << row;
            }

        EXPECT_TRUE(r.editor->canvas_refresh().finish_at_full_size());
        ASSERT_TRUE(r.until_complete());
        r.expect_full_size_bytes(c.name);

        // The workers' reductions come later and are kept for the next change.
        r.workers.drain();
        EXPECT_GT(r.reductions_made(), 0u);
        r.commit([](raster::Document& d) { d.layers[0].opacity = 0.4f; });
        EXPECT_FALSE(r.show().last_source->looks_stood_in()) << "the reductions kept";
        EXPECT_FALSE(r.show().view_stand_ins.count(r.id)) << "let go once they are kept";
        r.frame();
        EXPECT_TRUE(r.canvas.last_frame_complete());
    }
}

// A picture far bigger than the view: its first look is worked at the level the view shows,
// whose size is the view's however big the picture (the gigapixel at fit shows level 5), never
// at a finer one whose size grows with the picture; a picture zoomed out further than its top
// level is looked at on that top level.
TEST(FirstLookReductions, AHugePictureIsLookedAtOnTheLevelTheViewShows) {
    struct Case {
        const char* name;
        std::uint32_t side;
        double zoom;
        std::uint32_t level;
    };
    const Case cases[] = {
        {"8192 square at 1/32", 8192, 1.0 / 32, 5},
        {"8192 square at 1/64, past its top level", 8192, 1.0 / 64, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sparse: a corner of noise, as many tiles as a small photo.
        raster::Document d =
            ops_test::document(c.side, c.side, raster::ColourMode::rgb, raster::SampleDepth::u8);
        ops_test::add_pixel_layer(d, ops_test::noise_image(d.pool, {0, 0, 1024, 1024}, 7));
        // A small view: the full-size tiles the settled picture gets behind stay few.
        Rig r(std::move(d), c.zoom, 32);
        r.editor->refresh_canvas(std::nullopt);
        ASSERT_TRUE(r.settle());
        EXPECT_EQ(r.editor->canvas_refresh().first_look_level(), c.level);
        r.commit([](raster::Document& p) { p.layers[0].opacity = 0.5f; });
        ASSERT_TRUE(r.show().last_source->settles_at_shown_level());
        r.workers.drain();
        ASSERT_TRUE(r.until_complete());
        EXPECT_TRUE(r.show().last_source->settles_at_shown_level()) << "shown at its level";
        const raster::TileRef corner = r.tab().document().layers[0].content_image()->tile({0, 0});
        ASSERT_TRUE(corner);
        EXPECT_TRUE(r.editor->canvas_refresh().reductions_of(r.id)->holds(corner, c.level, 4))
            << "the first look read the layer reduced to the level shown";
    }
}

}  // namespace
}  // namespace first_look_reductions_test
}  // namespace corvel_app::editor
