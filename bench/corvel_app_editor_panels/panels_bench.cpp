// The layers panel's costs beside their floors, measured in the same run: a refresh of the panel
// with 1,000 layers in 100 groups beside building its row model alone (the goal: under 16 ms, a
// frame), and the thumbnail job over 500 layers of 24 MP beside reading the same sample rows
// with read_tiles_into_buffer alone (the goal: within twice that).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "corvel_app/editor/panels/layer_rows.h"
#include "corvel_app/editor/panels/qt/layers_panel.h"
#include "corvel_app/editor/tasks/thumbnails.h"
#include "raster/tile_pool.h"
#include "support/panel_parts.h"
#include "support/qt_app.h"

namespace {

using corvel_app::editor::Editor;

// A function-local static, so the pool is made at the first call and both test documents draw on
// the same one. Its size argument is 8 << 30 = 8,589,934,592.
std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(std::uint64_t(8) << 30);
    return p;
}

QApplication& app() {
    return bench_support::qt_app("panels-bench");
}

raster::Layer pixel(std::uint32_t id, const raster::TiledImage& image) {
    return raster::Layer::make(id, "Layer " + std::to_string(id), raster::PixelContent{image});
}

// 100 groups of 10 layers, all sharing one small picture's tiles.
raster::Document many_layers() {
    raster::Document d;
    d.pool = pool();
    d.width = d.height = 512;
    auto image = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                     raster::SampleDepth::u8);
    image.write_buffer(0, 0, raster::FloatBuffer::filled(512, 512, 4, 0.5f));
    for (int g = 0; g < 100; ++g) {
        raster::LayerList children;
        // Nine children and the group that holds them make ten layers, so 100 groups give 1,000.
        // The children take their ids before the group does, so a group's id is higher than those
        // of its children.
        for (int i = 0; i < 9; ++i) children.push_back(pixel(d.next_layer_id++, image));
        d.layers.push_back(raster::Layer::make(d.next_layer_id++, "Group",
                                               raster::GroupContent{std::move(children), true}));
    }
    return d;
}

void BM_RowModel_1000Layers(benchmark::State& state) {
    const raster::Document d = many_layers();
    for (auto _ : state) {
        auto rows = corvel_app::editor::panels::layer_list_rows(d, {});
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_RowModel_1000Layers)->Unit(benchmark::kMillisecond);

void BM_PanelRefresh_1000Layers(benchmark::State& state) {
    // Qt needs its application object before any widget is built, so this call must stay ahead of
    // the panel.
    app();
    auto editor = Editor::create({});
    editor->add_document_tab(many_layers(), std::string("many"), std::nullopt);
    editor->set_active_layer(5);
    corvel_app::editor::panels::qt::LayersPanel panel(test_support::panel_parts(editor));
    panel.resize(304, 800);
    panel.show();
    // The first refresh fills the panel outside the timed loop, so the loop measures refreshing a
    // panel that already has its rows.
    panel.refresh();
    for (auto _ : state) {
        panel.refresh();
        // Runs the events the refresh has posted, so layout and repaint work that Qt puts off
        // counts towards the measured time.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PanelRefresh_1000Layers)->Unit(benchmark::kMillisecond);

// 500 layers of 6000 x 4000 sharing one picture's tiles: what is read is the same as 500
// pictures, what is kept is one.
const raster::Document& big_stack() {
    // Built at the first call and then kept, so the row reading and the thumbnail job work on the
    // same document and neither times its making.
    static const raster::Document d = [] {
        raster::Document doc;
        doc.pool = pool();
        doc.width = 6000;
        doc.height = 4000;
        auto image = raster::TiledImage::new_layer_image(doc.pool, raster::ColourMode::rgb,
                                                         raster::SampleDepth::u8);
        // Bands of 256 rows keep each float buffer small. 4000 rows make 15 full bands, and the
        // last one starts at 3840 with min(256, 160) = 160 rows.
        for (std::uint32_t y = 0; y < doc.height; y += 256)
            image.write_buffer(
                0, std::int32_t(y),
                raster::FloatBuffer::filled(doc.width, std::min(256u, doc.height - y), 4, 0.5f));
        for (int i = 0; i < 500; ++i) doc.layers.push_back(pixel(doc.next_layer_id++, image));
        return doc;
    }();
    return d;
}

void BM_ReadThumbnailRows_500x24MP(benchmark::State& state) {
    const raster::Document& d = big_stack();
    const auto [tw, th] = corvel_app::editor::tasks::thumbnail_size(d.width, d.height);
    const double f = double(std::max(d.width, d.height)) / 56;
    // One row of 6000 x 4 floats, made before the loop and overwritten by each read, so its
    // allocation is not timed.
    raster::FloatBuffer row = raster::FloatBuffer::filled(d.width, 1, 4, 0.0f);
    for (auto _ : state) {
        for (const raster::Layer& l : d.layers)
            for (std::uint32_t r = 0; r < th; ++r) {
                // Takes the row at the middle of each thumbnail row's share of the picture. With f
                // = 6000 / 56, about 107.14, r = 0 gives 53 and r = 1 gives 160; the min holds the
                // result at 3999 or below.
                const auto y = std::int32_t(std::min((r + 0.5) * f, double(d.height - 1)));
                // The image is dereferenced unchecked because big_stack holds pixel layers only.
                // The rectangle ends before y + 1, so it covers exactly one full-width row.
                raster::read_tiles_into_buffer(row, *l.content_image(),
                                               {0, y, std::int32_t(d.width), y + 1});
                benchmark::DoNotOptimize(row.data.data());
            }
    }
    (void)tw;
}
BENCHMARK(BM_ReadThumbnailRows_500x24MP)->Unit(benchmark::kMillisecond);

void BM_ThumbnailJob_500x24MP(benchmark::State& state) {
    const raster::Document& d = big_stack();
    for (auto _ : state) {
        auto map = corvel_app::editor::tasks::render_layer_thumbnails(d);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_ThumbnailJob_500x24MP)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
