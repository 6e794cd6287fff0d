// The layer commands against their baselines in the same run: New layer on a document of 1,000
// layers beside one of 10, at the top level and inside a group (the layer count should barely
// matter: nothing but the tree is touched), and Merge Visible and Copy Merged of a 24-megapixel
// picture of 100 layers beside one composite of the same picture (both are one composite and some
// bookkeeping).
#include <benchmark/benchmark.h>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/editor.h"
#include "raster/composite.h"
#include "raster/tile_pool.h"

namespace {

using corvel_app::editor::Editor;
using corvel_app::editor::EditorServices;
namespace commands = corvel_app::editor::commands;

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(std::uint64_t(16) << 30);
    return p;
}

// `layers` layers sharing one painted image of width x height (copy on write keeps the memory
// of one), each half opaque so every one of them counts in the composite.
raster::Document document(std::uint32_t width, std::uint32_t height, int layers) {
    raster::Document d;
    d.pool = pool();
    d.width = width;
    d.height = height;
    auto image = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                     raster::SampleDepth::u8);
    for (std::uint32_t y = 0; y < height; y += 256)
        image.write_buffer(0, std::int32_t(y),
                           raster::FloatBuffer::filled(width, std::min(256u, height - y), 4, 0.5f));
    for (int i = 0; i < layers; ++i) {
        auto layer = raster::Layer::make(d.next_layer_id++, "Layer", raster::PixelContent{image});
        layer.opacity = 0.5f;
        d.layers.push_back(std::move(layer));
    }
    return d;
}

struct NullClipboard : corvel_app::editor::ClipboardPort {
    void put_png(std::vector<std::uint8_t>) override {}
    corvel_app::editor::ClipboardContent read() const override { return {}; }
};

struct Rig {
    NullClipboard clipboard;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.clipboard = &clipboard;
        return Editor::create(s);
    }();
    Editor::Tab* tab = nullptr;
    explicit Rig(raster::Document d) {
        const std::uint32_t top = d.layers.back().id;
        editor->add_document_tab(std::move(d), std::string("bench"), std::nullopt);
        tab = editor->current_tab();
        tab->active_layer = top;
    }
    void run(std::string_view name) {
        for (const auto& [n, h] : commands::command_handlers())
            if (n == name)
                return h(*editor,
                         corvel_app::editor::commands::Command{std::string(name), std::nullopt});
    }
};

// New layer, then Undo, so the history stays one step long.
void BM_NewLayer(benchmark::State& state) {
    Rig r(document(256, 256, int(state.range(0))));
    for (auto _ : state) {
        r.run(commands::names::NewLayer);
        r.editor->undo_redo(true, r.editor->now());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewLayer)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same with the active layer the top one of a group that holds all the others, beneath one
// more layer: the new layer goes into the group, so its path and the group record are written.
void BM_NewLayerInGroup(benchmark::State& state) {
    raster::Document d = document(256, 256, int(state.range(0)));
    raster::GroupContent group;
    group.children = std::move(d.layers);
    d.layers = raster::LayerList{};
    const std::uint32_t top = group.children.back().id;
    d.layers.push_back(
        raster::Layer::make(d.next_layer_id++, "Group", raster::LayerKind(std::move(group))));
    d.layers.push_back(raster::Layer::make(d.next_layer_id++, "Above", raster::PixelContent{}));
    Rig r(std::move(d));
    r.tab->active_layer = top;
    for (auto _ : state) {
        r.run(commands::names::NewLayer);
        r.editor->undo_redo(true, r.editor->now());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewLayerInGroup)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

constexpr std::uint32_t big_w = 6000, big_h = 4000;

void BM_CompositeBaseline(benchmark::State& state) {
    const raster::Document d = document(big_w, big_h, 100);
    for (auto _ : state) benchmark::DoNotOptimize(raster::composite_all(d));
    state.SetItemsProcessed(state.iterations() * std::int64_t(big_w) * big_h);
}
BENCHMARK(BM_CompositeBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MergeVisible(benchmark::State& state) {
    Rig r(document(big_w, big_h, 100));
    for (auto _ : state) {
        r.run(commands::names::MergeVisible);
        r.editor->undo_redo(true, r.editor->now());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(big_w) * big_h);
}
BENCHMARK(BM_MergeVisible)->Unit(benchmark::kMillisecond)->Iterations(2);

// Without the PNG encoding (the program's encoder lives above the editor): the composite and
// the clipboard's pixels.
void BM_CopyMerged(benchmark::State& state) {
    Rig r(document(big_w, big_h, 100));
    int pictures = 0;
    r.editor->set_clipboard_encoder([&](const raster::Document&) {
        ++pictures;
        return std::optional<std::vector<std::uint8_t>>();
    });
    for (auto _ : state) r.run(commands::names::CopyMerged);
    state.SetItemsProcessed(state.iterations() * std::int64_t(big_w) * big_h);
    state.counters["pictures"] = pictures;
}
BENCHMARK(BM_CopyMerged)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
