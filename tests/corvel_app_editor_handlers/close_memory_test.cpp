// A closed tab gives back what its picture took: the tile pool's resident bytes and the room of
// its scratch file, and everything the canvas kept for the tab (view tiles, reductions, the
// picture it shows).
#include "corvel_app/editor/refresh.h"
#include "files_rig.h"
#include "raster/tile_pool.h"

namespace corvel_app::editor {
namespace close_memory_test {
namespace {

using namespace files_rig;

// The canvas as the window's: each refresh hands it the shown picture.
struct HandingCanvas : test_support::NullCanvas {
    Editor* editor = nullptr;
    void refresh(std::optional<IntRect> changed) override {
        if (editor) editor->canvas_refresh().hand_canvas_picture(changed);
    }
};

struct CloseRig {
    TempFolder dir;
    tasks::ManualExecutor executor;
    // A budget of a few tiles, so that an open picture spills into the scratch file.
    std::shared_ptr<raster::TilePool> pool =
        raster::TilePool::create(std::uint64_t(1) << 20, dir.path);
    handlers::BackgroundFileTasks file_tasks{executor, pool};
    HandingCanvas canvas;
    std::shared_ptr<Editor> editor;

    CloseRig() {
        EditorServices s;
        s.canvas = &canvas;
        s.executor = &executor;
        editor = Editor::create(std::move(s));
        canvas.editor = editor.get();
        editor->files_part().change_file_services([&](FileServices& s) { s.tasks = &file_tasks; });
    }
    ~CloseRig() { canvas.editor = nullptr; }

    void open(const std::string& name, std::uint32_t side) {
        const fs::path p = dir.path / name;
        write_file(p, encoded(picture_io::PictureKind::png, side, side));
        editor->files_part().open_document_file(p);
        executor.drain();
        ASSERT_TRUE(editor->current_tab());
    }
};

// Every tile of the tab's pictures, held weakly.
std::vector<std::weak_ptr<const raster::Tile>> tiles_of(const Editor::Tab& tab) {
    std::vector<std::weak_ptr<const raster::Tile>> out;
    for (const HistoryStep& step : tab.steps)
        for (const raster::Layer& l : step.document.layers)
            if (const raster::TiledImage* image = l.content_image())
                for (const raster::TileKey& k : image->tile_coords()) out.push_back(image->tile(k));
    return out;
}

// The scratch file's bytes that hold tiles.
std::uint64_t scratch_in_use(const raster::TilePool& pool) {
    const raster::TilePool::ScratchStats s = pool.scratch_stats();
    std::uint64_t free = 0;
    for (const auto& [at, length] : s.free_extents) free += length;
    return s.end_offset - free;
}

bool canvas_keeps(const CanvasShowState& show, std::uint32_t tab) {
    return show.view_caches.count(tab) || show.view_tiles_basis.count(tab) ||
           show.preview_caches.count(tab) || show.reductions.count(tab) ||
           show.reduced_images.count(tab) || (show.last_source && show.last_source_tab == tab);
}

TEST(EditorClose, AClosedTabGivesBackItsTilesItsScratchRoomAndWhatTheCanvasKept) {
    struct Case {
        const char* name;
        bool another_tab_stays;
    };
    for (const Case c : {Case{"the only tab", false}, Case{"one of two", true}}) {
        SCOPED_TRACE(c.name);
        CloseRig r;
        if (c.another_tab_stays) r.open("small.png", 64);
        const std::uint64_t resident_before = r.pool->resident_bytes();

        r.open("big.png", 1536);  // 36 tiles of 192 KiB each against a budget of 1 MiB
        const std::uint32_t id = r.editor->current_tab()->id;
        const auto tiles = tiles_of(*r.editor->current_tab());
        ASSERT_GE(tiles.size(), 36u);
        ASSERT_GT(r.pool->tiles_written(), 0u) << "the picture spilled into the scratch file";
        ASSERT_TRUE(canvas_keeps(r.editor->canvas_show(), id));

        r.editor->close_document_tab(*r.editor->active_tab);
        r.executor.drain();

        EXPECT_EQ(r.editor->tabs.size(), c.another_tab_stays ? 1u : 0u);
        EXPECT_EQ(
            std::count_if(tiles.begin(), tiles.end(), [](const auto& t) { return !t.expired(); }),
            0);
        // The other tab's one tile is resident or in the scratch file, nothing else is.
        EXPECT_LE(r.pool->resident_bytes(), resident_before);
        if (!c.another_tab_stays) {
            EXPECT_EQ(r.pool->resident_bytes(), 0u);
            EXPECT_EQ(r.pool->scratch_stats().file_length, 0u);
        } else {
            EXPECT_LE(scratch_in_use(*r.pool), resident_before);
        }
        EXPECT_FALSE(canvas_keeps(r.editor->canvas_show(), id));
    }
}

}  // namespace
}  // namespace close_memory_test
}  // namespace corvel_app::editor
