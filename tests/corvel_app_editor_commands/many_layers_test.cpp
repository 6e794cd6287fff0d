// Layer commands on a document of a hundred layers, more than the layer lists keep in one block:
// each commits a step that shares what it did not change, and undo and redo give back every
// step's very tree and picture.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app_ops/fixtures.h"
#include "raster/composite.h"

namespace corvel_app::editor {
namespace many_layers_test {
namespace {

using raster::Layer;
namespace names = commands::names;

// Plays one long editing session on a single tab: each table row picks an active layer, runs one
// named command through the handler table and must add exactly one step. After each row the tree,
// written out as text, and the composited pixels go onto two lists whose indices match the step
// indices. The closing loops hold every stored step against those lists, then undo to the start
// and redo to the end. The rows build on one another, so a layer that a row names has to survive
// the rows before it.
struct NullClipboard : ClipboardPort {
    void put_png(std::vector<std::uint8_t>) override {}
    ClipboardContent read() const override { return {}; }
};

// Bottom to top: 100 layers, every tenth a group of three. A few of them (the ones the commands
// below touch and every sixteenth) hold half-opaque pixels of distinct colours; the rest are empty,
// which keeps the composites quick.
raster::Document hundred_layers() {
    raster::Document d = ops_test::document(64, 64);
    auto pixels = [&](int i) {
        const bool painted = i % 16 == 0 || i == 2 || i == 48 || i == 49 || i == 89 || i == 57;
        if (!painted) return raster::TiledImage::new_layer_image(d.pool, d.mode, d.depth);
        const float v = float(i % 17) / 16.0f;
        // For i = 89 this is columns 9 to 32 and rows 17 to 39 in (0.25, 0.75, 1) at half alpha.
        // Because the layers are half opaque and overlap, a change in their order shows in the
        // picture.
        return ops_test::image_with(raster::ColourMode::rgb, {i % 40, i % 24, 24 + i % 40, 40},
                                    {v, 1 - v, float(i % 3) / 2.0f, 0.5f});
    };
    for (int i = 0; i < 100; ++i) {
        if (i % 10 != 5) {
            ops_test::add_pixel_layer(d, pixels(i), ("L" + std::to_string(i)).c_str());
            continue;
        }
        raster::GroupContent g;
        // The children take their ids before their group does. C0 to C2 recur in every group, so
        // only the ids tell them apart.
        for (int c = 0; c < 3; ++c)
            g.children.push_back(Layer::make(d.next_layer_id++, "C" + std::to_string(c),
                                             raster::PixelContent{pixels(i + c)}));
        d.layers.push_back(Layer::make(d.next_layer_id++, "G" + std::to_string(i),
                                       raster::LayerKind(std::move(g))));
    }
    return d;
}

std::string describe(const raster::LayerList& layers) {
    std::string out;
    for (const Layer& l : layers) {
        // A visible group 9 named G5 with one hidden child 6 named C0 reads "9G5+[6C0-;];". Pixels
        // are not part of the text; the pictures cover those.
        out += std::to_string(l.id) + l.name + (l.visible ? "+" : "-");
        if (const auto* ch = l.children()) out += "[" + describe(*ch) + "]";
        out += ";";
    }
    return out;
}

TEST(ManyLayers, CommandsUndoAndRedoGiveBackEveryTreeAndPicture) {
    // Declared before the editor, so it is destroyed after it: the services carry only its
    // address.
    NullClipboard clipboard;
    EditorServices services;
    services.clipboard = &clipboard;
    auto editor = Editor::create(services);
    editor->add_document_tab(hundred_layers(), std::string("p"), std::nullopt);
    Editor::Tab& tab = *editor->current_tab();
    auto run = [&](std::string_view name) {
        for (const auto& [n, h] : commands::command_handlers())
            if (n == name) return h(*editor, commands::Command{std::string(name), std::nullopt});
        // FAIL returns void, so this lambda compiles only while the handlers return void as well.
        FAIL() << name;
    };
    // The layer named `name`, anywhere in the tree, becomes the active one.
    std::function<std::optional<std::uint32_t>(const raster::LayerList&, const std::string&)>
        named = [&](const raster::LayerList& list, const std::string& name) {
            // Depth first from the bottom, and the first match wins: "C1" is the child in G5, not
            // one of its namesakes higher up.
            for (const Layer& l : list) {
                if (l.name == name) return std::optional<std::uint32_t>(l.id);
                if (const auto* ch = l.children())
                    if (auto id = named(*ch, name)) return id;
            }
            return std::optional<std::uint32_t>();
        };
    auto activate = [&](const char* name) {
        tab.active_layer = named(tab.document().layers, name);
        // A failed ASSERT leaves only this lambda, so the row would still go on to run its
        // command.
        ASSERT_TRUE(tab.active_layer) << name;
    };
    auto activate_top = [&] { tab.active_layer = tab.document().layers.back().id; };
    struct Row {
        const char* what;
        std::function<void()> act;
        std::string_view command;
    };
    const Row rows[] = {
        {"new layer on top", activate_top, names::NewLayer},
        {"new layer above the 40th", [&] { activate("L39"); }, names::NewLayer},
        {"new layer inside a group", [&] { activate("C1"); }, names::NewLayer},
        {"the 3rd duplicated", [&] { activate("L2"); }, names::DuplicateLayer},
        {"the 70th deleted", [&] { activate("L69"); }, names::DeleteLayer},
        {"the lowest brought forward", [&] { activate("L0"); }, names::BringForward},
        {"the 90th sent to the back", [&] { activate("L89"); }, names::SendToBack},
        {"the 33rd grouped", [&] { activate("L32"); }, names::GroupLayers},
        {"the 50th merged down", [&] { activate("L49"); }, names::MergeDown},
        {"new layer on top again", activate_top, names::NewLayer},
    };
    auto picture = [&] {
        return raster::composite_all(tab.document()).read_rect({0, 0, 64, 64}).data;
    };
    // Entry 0 belongs to the step that opening the tab left, which keeps trees[i] and pictures[i]
    // in line with tab.steps[i].
    std::vector<std::string> trees{describe(tab.document().layers)};
    std::vector<std::vector<float>> pictures{picture()};
    for (const Row& row : rows) {
        row.act();
        const std::size_t steps = tab.steps.size();
        run(row.command);
        ASSERT_EQ(tab.steps.size(), steps + 1) << row.what;
        trees.push_back(describe(tab.document().layers));
        pictures.push_back(picture());
        // Only the tree has to differ. Deleting L69, which is empty, changes no pixel.
        EXPECT_NE(trees.back(), trees[trees.size() - 2]) << row.what;
        // Every id of the tree is found where it is.
        std::vector<std::uint32_t> ids;
        raster::append_layer_ids(tab.document().layers, ids);
        EXPECT_EQ(raster::layer_count(tab.document().layers), ids.size()) << row.what;
        for (std::uint32_t id : ids) {
            const Layer* l = raster::find_layer_by_id(tab.document(), id);
            ASSERT_TRUE(l) << row.what << ", id " << id;
            EXPECT_EQ(l->id, id) << row.what;
        }
    }
    // Checked before any undo: the steps share layers, so a command that wrote into a shared one
    // would show here as an older step with a changed tree.
    for (std::size_t i = 0; i < tab.steps.size(); ++i)
        EXPECT_EQ(describe(tab.steps[i].document.layers), trees[i]) << "step " << i;
    // Undo moves current_step and keeps the later steps, so tab.steps.size() still bounds the redo
    // loop below.
    for (std::size_t i = tab.steps.size() - 1; i > 0; --i) {
        editor->undo_redo(true, editor->now());
        ASSERT_EQ(tab.current_step, i - 1);
        EXPECT_EQ(describe(tab.document().layers), trees[i - 1]) << "undo to " << i - 1;
        EXPECT_EQ(picture(), pictures[i - 1]) << "undo to " << i - 1;
    }
    for (std::size_t i = 1; i < tab.steps.size(); ++i) {
        editor->undo_redo(false, editor->now());
        EXPECT_EQ(describe(tab.document().layers), trees[i]) << "redo to " << i;
        EXPECT_EQ(picture(), pictures[i]) << "redo to " << i;
    }
}

}  // namespace
}  // namespace many_layers_test
}  // namespace corvel_app::editor
