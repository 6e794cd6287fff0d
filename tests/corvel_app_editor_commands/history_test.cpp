/*
 * Pins down the undo history of a document tab: what a step costs in bytes, how a push, an undo or
 * a jump moves through the steps, and when changes join into one step. The tests clone the tab's
 * current document, edit the clone and push it, so a step owns just the tiles and layer records
 * that its edit made anew. From that sharing follow the costs, and from the costs the budget that
 * forgets old steps. The later tests cover the marks that travel with the history: saved step,
 * dirty rectangle, counters, active layer and selection. Times are passed in, so nothing here
 * waits.
 */
#include "corvel_app/editor/history.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

#include "corvel_app_ops/fixtures.h"

namespace corvel_app::editor {
namespace history_test {
namespace {

using namespace std::chrono_literals;
using ops_test::add_pixel_layer;
using ops_test::image_with;

// Intervals are built by adding to this fixed time, which keeps gaps such as 500 ms or 700 ms
// exact however slowly the tests run.
const Instant t0 = Instant{} + 1000s;
// One f32 RGBA tile: 256 × 256 pixels × 4 channels × 4 bytes.
constexpr std::uint64_t rgba_f32_tile = 65536ull * 4 * 4;

// The red square of 512 × 512 pixels fills tiles (0, 0) to (1, 1), four in all, and leaves the
// rest of the 1024 × 1024 canvas without tiles. with_tile_changed relies on row 3 being free.
raster::Document one_layer_document() {
    raster::Document d = ops_test::document(1024, 1024);
    add_pixel_layer(d, image_with(raster::ColourMode::rgb, {0, 0, 512, 512}, {1, 0, 0, 1}));
    return d;
}

// A clone of the tab's current document whose first layer has one more changed tile at
// (`col`, 3).
raster::Document with_tile_changed(const DocumentTab& tab, int col) {
    // The clone shares its tiles with the tab until it is written to, so the write below leaves
    // the tab's own document as it was.
    raster::Document d = tab.document().shallow_clone();
    // Tiles are 256 pixels wide and high, so x = col * 256 and y = 768 is the corner of tile (col,
    // 3). One pixel is enough: the step then pays for the whole tile, 1,048,576 bytes. On the
    // 1024-pixel canvas, col 0 to 3 lies inside the picture.
    d.layers[0].content_image()->write_buffer(col * 256, 768,
                                              raster::FloatBuffer::filled(1, 1, 4, 0.5f));
    return d;
}

// Costs are measured against the step before. 1024 bytes is the fixed part that a step costs even
// when it shares all its tiles.
TEST(HistoryStepCost, CountsOnlyTheTilesAStepDoesNotShare) {
    DocumentTab tab(one_layer_document(), "Opened");
    const HistoryStep& first = tab.current_history_step();
    // The opening step has no step before it to differ from, and is charged nothing, not even the
    // fixed part.
    EXPECT_EQ(first.cost, 0u);

    raster::Document same = tab.document().shallow_clone();
    EXPECT_EQ(history_step_cost(same, &first), 1024u);
    // One tile written: 1024 + 1,048,576 = 1,049,600 bytes. The four red tiles are still shared
    // and add nothing.
    EXPECT_EQ(history_step_cost(with_tile_changed(tab, 0), &first), 1024u + rgba_f32_tile);

    // A layer the previous step lacks counts every tile it holds; so does a new mask.
    raster::Document added = tab.document().shallow_clone();
    // 300 pixels across reach over the tile border at 256 and 10 rows stay within one tile row, so
    // this layer holds two tiles.
    add_pixel_layer(added, image_with(raster::ColourMode::rgb, {0, 0, 300, 10}, {0, 1, 0, 1}));
    added.layers[0].mask = raster::Mask::create(added.pool, true);
    // One written pixel makes one mask tile. The mask has a single channel of one byte, so the
    // tile costs 65,536 bytes although the document itself is in f32.
    added.layers[0].mask->image.write_buffer(0, 0, raster::FloatBuffer::filled(1, 1, 1, 0.5f));
    const std::uint64_t gray_u8_tile = 65536;
    // 1024 + 2 × 1,048,576 + 65,536 = 2,163,712 bytes. The old layer's pixels stay shared although
    // the layer has gained a mask.
    EXPECT_EQ(history_step_cost(added, &first), 1024u + 2 * rgba_f32_tile + gray_u8_tile);

    // Kept image resources count by their byte length.
    raster::Document kept = tab.document().shallow_clone();
    // Resources are charged by the byte and not rounded up to tiles: 1024 + 77 = 1101.
    kept.kept_resources.push_back(
        {1000, std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(77))});
    EXPECT_EQ(history_step_cost(kept, &first), 1024u + 77u);
}

// A move by whole tiles hands out the very tiles the step before holds, so it costs none of
// them, also as the second move of a chain; a move by part of a tile makes every tile anew.
TEST(HistoryStepCost, AMoveByWholeTilesStoresNothingNew) {
    // A second offset of {0, 0} means that there is no second move. A tile count of 0 asks for the
    // exact fixed cost, while a higher one is a lower bound: moved by 37, the square covers x from
    // 37 to 548 and so touches three tile columns instead of two.
    struct Case {
        const char* what;
        std::array<std::int32_t, 2> first, second;
        std::uint64_t tiles;
    };
    const Case cases[] = {
        {"whole tiles", {256, 0}, {0, 0}, 0},
        {"whole tiles, back and up", {-512, -256}, {0, 0}, 0},
        {"whole tiles twice", {256, 0}, {0, 512}, 0},
        {"part of a tile", {37, 0}, {0, 0}, 4},
        {"part of a tile twice", {37, 0}, {0, 5}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentTab t(one_layer_document(), "Opened");  // 2 × 2 tiles of red
        // Works on the tab's document as it is at the time of the call, so after a push the next
        // move starts from the moved picture and not from the opened one.
        auto move = [&](std::array<std::int32_t, 2> d) {
            raster::Document m = t.document().shallow_clone();
            raster::TiledImage& img = *m.layers[0].content_image();
            img = img.offset_copy(d[0], d[1]);
            return m;
        };
        raster::Document once = move(c.first);
        std::uint64_t cost = 0;
        if (c.second == std::array<std::int32_t, 2>{0, 0}) {
            cost = history_step_cost(once, &t.current_history_step());
        } else {
            // The first move has to become the current step before the second is measured. Against
            // the opening step the test would see one combined move and not the second link of a
            // chain.
            t.push_step("Move", std::move(once), {}, {});
            cost = history_step_cost(move(c.second), &t.current_history_step());
        }
        // Moved by part of a tile, the layer holds at least its four tiles once they are made.
        if (c.tiles == 0)
            EXPECT_EQ(cost, 1024u);
        else
            EXPECT_GE(cost, 1024u + c.tiles * rgba_f32_tile);
    }
}

// The reference: every layer looked up by id in the whole tree before, tile by tile.
std::uint64_t reference_cost(const raster::Document& now, const raster::Document& before) {
    // Points into `before`, which must outlive the map. Looking layers up by id finds a layer
    // again even when an edit put it into another group or at another place.
    std::map<std::uint32_t, const raster::Layer*> old;
    std::vector<std::uint32_t> ids;
    raster::append_layer_ids(before.layers, ids);
    for (std::uint32_t id : ids) old[id] = raster::find_layer_by_id(before, id);
    // Compares tiles under the same key only. A layer moved by whole tiles has its tiles under new
    // keys and would be charged here, while history_step_cost charges nothing for them, so the
    // edits compared with this reference must not contain such a move.
    auto unshared = [](const raster::TiledImage& img, const raster::TiledImage* prev) {
        std::uint64_t n = 0;
        for (const auto& [key, tile] : img.tiles()) {
            const auto* b = prev ? &prev->tiles() : nullptr;
            // Without a previous image the iterator is only a placeholder of the right type. The
            // test below checks `!b` first, so the placeholder is never compared or read.
            auto it = b ? b->find(key) : decltype(img.tiles().end()){};
            if (!b || it == b->end() || it->second != tile) ++n;
        }
        // 65,536 pixels in a tile, times channels, times bytes per sample. An f32 RGBA tile gives
        // 65,536 × 4 × 4 and a one-byte mask tile 65,536.
        return n * 65536 * img.samples_per_pixel() * raster::bytes_per_sample(img.depth());
    };
    std::uint64_t sum = 1024;
    // Resources are added in full without a look at `before`, and an entry without bytes counts as
    // 0.
    for (const auto& r : now.kept_resources) sum += r.bytes ? r.bytes->size() : 0;
    ids.clear();
    raster::append_layer_ids(now.layers, ids);
    for (std::uint32_t id : ids) {
        const raster::Layer* l = raster::find_layer_by_id(now, id);
        // Asking first keeps operator[] from adding an empty entry for a layer that is new. With
        // no old layer, both its pixels and its mask are charged in full.
        const raster::Layer* o = old.contains(id) ? old[id] : nullptr;
        if (l->content_image())
            sum += unshared(*l->content_image(), o ? o->content_image() : nullptr);
        if (l->mask) sum += unshared(l->mask->image, o && o->mask ? &o->mask->image : nullptr);
    }
    return sum;
}

// Each edit is costed twice, by history_step_cost against the tab's step and by the slow
// reference. The edits shift layers, change their parent or replace their contents, which is where
// a comparison by position alone would go wrong.
TEST(HistoryStepCost, AgreesWithLookingEveryLayerUpWhateverTheEditMoved) {
    // Bottom to top: A, G (B, C), D, each with tiles of its own.
    raster::Document base = ops_test::document(1024, 1024);
    // 300 × 300 pixels cross the tile border at 256 in both directions, so each picture has four
    // tiles. Two calls with the same value still make separate tiles.
    auto pixels = [&](float v) {
        return image_with(raster::ColourMode::rgb, {0, 0, 300, 300}, {v, 0, 0, 1});
    };
    add_pixel_layer(base, pixels(0.1f), "A");
    raster::GroupContent g;
    for (const char* n : {"B", "C"})
        g.children.push_back(
            raster::Layer::make(base.next_layer_id++, n, raster::PixelContent{pixels(0.3f)}));
    base.layers.push_back(
        raster::Layer::make(base.next_layer_id++, "G", raster::LayerKind(std::move(g))));
    add_pixel_layer(base, pixels(0.9f), "D");
    struct Row {
        const char* what;
        std::function<void(raster::Document&)> edit;
    };
    const Row rows[] = {
        {"nothing", [](raster::Document&) {}},
        {"a new layer on top", [&](raster::Document& d) { add_pixel_layer(d, pixels(0.5f), "E"); }},
        {"a new layer at the bottom",
         [&](raster::Document& d) {
             d.layers.insert(
                 d.layers.begin(),
                 raster::Layer::make(d.next_layer_id++, "E", raster::PixelContent{pixels(0.5f)}));
         }},
        {"the top layer moved into the group",
         [](raster::Document& d) {
             // Copied before the pop, which would otherwise destroy it. The copy keeps its id and
             // shares its tiles, so the move into the group costs no tiles. With D gone, index 1
             // is still G.
             raster::Layer top = d.layers.back();
             d.layers.pop_back();
             d.layers[1].children()->insert(d.layers[1].children()->begin(), std::move(top));
         }},
        {"two layers swapped", [](raster::Document& d) { std::swap(d.layers[0], d.layers[2]); }},
        {"a child deleted",
         [](raster::Document& d) {
             // Removing a layer adds no tiles: the expected cost is the fixed 1024 bytes, even
             // though C has moved into B's place.
             d.layers[1].children()->erase(d.layers[1].children()->begin());
         }},
        {"a child repainted and given a mask",
         [](raster::Document& d) {
             raster::Layer& c = (*d.layers[1].children())[1];
             // Changes one of C's four tiles. With the mask tile made below, the step comes to
             // 1024 + 1,048,576 + 65,536 = 1,115,136 bytes.
             c.content_image()->write_buffer(0, 0, raster::FloatBuffer::filled(1, 1, 4, 0.5f));
             c.mask = raster::Mask::create(d.pool, true);
             // Pixel (600, 600) lies in mask tile (2, 2), away from the painted tile. One new mask
             // tile is charged whatever its place.
             c.mask->image.write_buffer(600, 600, raster::FloatBuffer::filled(1, 1, 1, 0.5f));
         }},
        {"a layer replaced under its old id",
         [&](raster::Document& d) { *d.layers[0].content_image() = pixels(0.2f); }},
    };
    // The tab gets a clone of `base`, so both hold the same tiles. That is why the cost against
    // the tab's step may be compared with a reference taken against `base`.
    DocumentTab tab(base.shallow_clone(), "Opened");
    for (const Row& row : rows) {
        raster::Document d = base.shallow_clone();
        row.edit(d);
        EXPECT_EQ(history_step_cost(d, &tab.current_history_step()), reference_cost(d, base))
            << row.what;
    }
}

// The same on a hundred layers, more than the lists keep in one block of handles: whole blocks
// shared with the step before are skipped, and what the edit shifted or changed is still counted.
TEST(HistoryStepCost, AgreesWithLookingEveryLayerUpOnAHundredLayers) {
    // Each tenth entry, at index 5, 15 and so on to 95, is a group of 40 children; the other 90
    // are pixel layers. The edits below pick their targets by index, so a change to this pattern
    // must keep 45 and 85 groups and 10, 60 and 99 pixel layers.
    raster::Document base = ops_test::document(1024, 1024);
    auto pixels = [&](float v) {
        return image_with(raster::ColourMode::rgb, {0, 0, 300, 300}, {v, 0, 0, 1});
    };
    for (int i = 0; i < 100; ++i) {
        if (i % 10 != 5) {
            add_pixel_layer(base, pixels(float(i) / 100), "L");
            continue;
        }
        raster::GroupContent g;
        for (int c = 0; c < 40; ++c)
            g.children.push_back(
                raster::Layer::make(base.next_layer_id++, "C", raster::PixelContent{pixels(0.3f)}));
        base.layers.push_back(
            raster::Layer::make(base.next_layer_id++, "G", raster::LayerKind(std::move(g))));
    }
    // Writes one pixel in tile (0, 0), so a repaint costs one tile and leaves the layer's other
    // three shared.
    auto paint = [](raster::Layer& l) {
        l.content_image()->write_buffer(0, 0, raster::FloatBuffer::filled(1, 1, 4, 0.5f));
    };
    struct Row {
        const char* what;
        std::function<void(raster::Document&)> edit;
    };
    const Row rows[] = {
        {"nothing", [](raster::Document&) {}},
        {"a new layer on top", [&](raster::Document& d) { add_pixel_layer(d, pixels(0.5f), "E"); }},
        {"a new layer at the 40th place",
         [&](raster::Document& d) {
             d.layers.insert(
                 d.layers.begin() + 40,
                 raster::Layer::make(d.next_layer_id++, "E", raster::PixelContent{pixels(0.5f)}));
         }},
        {"the 32nd layer deleted",
         [](raster::Document& d) { d.layers.erase(d.layers.begin() + 32); }},
        {"the 61st repainted", [&](raster::Document& d) { paint(d.layers[60]); }},
        {"the 11th moved up 70 places",
         [](raster::Document& d) { d.move_layer(d.layers[10].id, 70); }},
        {"a child of the 86th repainted",
         [&](raster::Document& d) { paint((*d.layers[85].children())[35]); }},
        {"the top layer moved into a group",
         [](raster::Document& d) {
             // Taking the top layer off first does not shift index 45, because it stood above that
             // group. Within the group, the children from place 33 on move up by one.
             raster::Layer top = d.layers.back();
             d.layers.pop_back();
             d.layers[45].children()->insert(d.layers[45].children()->begin() + 33, std::move(top));
         }},
        {"the first 40 swapped pairwise",
         [](raster::Document& d) {
             // Swaps (0, 1), (2, 3) and so on up to (38, 39). Some pairs, such as (4, 5), exchange
             // a pixel layer with a group. No pixels change, so the cost stays at the fixed part.
             for (std::size_t i = 0; i + 1 < 40; i += 2) std::swap(d.layers[i], d.layers[i + 1]);
         }},
    };
    DocumentTab tab(base.shallow_clone(), "Opened");
    for (const Row& row : rows) {
        raster::Document d = base.shallow_clone();
        row.edit(d);
        // Must be worked out here, since `d` is moved into the tab's step further down.
        const std::uint64_t want = reference_cost(d, base);
        EXPECT_EQ(history_step_cost(d, &tab.current_history_step()), want) << row.what;
        // As a step of the tab: its lookups brought up to date first, the same cost.
        DocumentTab t(base.shallow_clone(), "Opened");
        // push_step works out the cost itself and stores it in the step. A fresh tab for each row
        // makes the edit step 1, directly after the opening step.
        t.push_step("edit", std::move(d), {}, {});
        EXPECT_EQ(t.steps[1].cost, want) << row.what;
    }
}

// Every step shares the records it did not change with the step before; no edit of one step's
// clone may reach another step, and undo and redo must give back each step's very tree and pixels.
TEST(History, StepsSharingLayerRecordsNeverChangeEachOther) {
    // Turns a document into text: id, name, visibility and the samples of the first 2 × 2 pixels,
    // walked through the whole tree. Two documents that differ in one of these give different
    // texts, which makes a change leaking from one step into another visible.
    auto describe = [](const raster::Document& d) {
        std::string out;
        // Held in a std::function so that the lambda can call itself by name for the children of a
        // group.
        std::function<void(const raster::LayerList&)> walk = [&](const raster::LayerList& list) {
            for (const raster::Layer& l : list) {
                out += std::to_string(l.id) + l.name + (l.visible ? "+" : "-");
                if (const auto* img = l.content_image())
                    for (float v : img->read_rect({0, 0, 2, 2}).data) out += std::to_string(v);
                if (const auto* ch = l.children()) {
                    // The brackets keep nesting apart from mere order: a layer inside a group and
                    // the same layer beside it give different texts.
                    out += "[";
                    walk(*ch);
                    out += "]";
                }
                out += ";";
            }
        };
        walk(d.layers);
        return out;
    };
    // A, G (B, H (C)), D.
    raster::Document base = ops_test::document(512, 512);
    add_pixel_layer(base, image_with(raster::ColourMode::rgb, {0, 0, 2, 2}, {0.1f, 0, 0, 1}), "A");
    raster::GroupContent inner;
    // Ids follow the order in which the layers are made, not their place in the tree: A 1, C 2, B
    // 3, H 4, G 5, D 6. The edits address layers by these numbers.
    inner.children.push_back(raster::Layer::make(
        base.next_layer_id++, "C",
        raster::PixelContent{image_with(raster::ColourMode::rgb, {0, 0, 2, 2}, {0, 0.5f, 0, 1})}));
    raster::GroupContent outer;
    outer.children.push_back(raster::Layer::make(
        base.next_layer_id++, "B",
        raster::PixelContent{image_with(raster::ColourMode::rgb, {0, 0, 2, 2}, {0, 0, 0.7f, 1})}));
    outer.children.push_back(
        raster::Layer::make(base.next_layer_id++, "H", raster::LayerKind(std::move(inner))));
    base.layers.push_back(
        raster::Layer::make(base.next_layer_id++, "G", raster::LayerKind(std::move(outer))));
    add_pixel_layer(base, image_with(raster::ColourMode::rgb, {0, 0, 2, 2}, {1, 1, 1, 1}), "D");

    // Run one after the other, each on the result of the one before, so edit n makes step n. The
    // cost checks further down count on the rename being step 1 and the hiding step 4. C sits two
    // groups deep, so changing it must also renew the records of H and G without touching the
    // older steps' copies.
    const std::function<void(raster::Document&)> edits[] = {
        [](raster::Document& d) { d.layer_by_id_mut(2)->name = "C renamed"; },
        [](raster::Document& d) {
            d.layer_by_id_mut(2)->content_image()->write_buffer(
                0, 0, raster::FloatBuffer::filled(1, 1, 4, 0.25f));
        },
        [](raster::Document& d) {
            d.insert_layer_at(true, 4, 1,
                              raster::Layer::make(d.next_layer_id++, "E",
                                                  raster::PixelContent{image_with(
                                                      raster::ColourMode::rgb, {0, 0, 1, 1},
                                                      {0.3f, 0.3f, 0.3f, 1})}));
        },
        [](raster::Document& d) { d.layer_by_id_mut(3)->visible = false; },
        [](raster::Document& d) { d.move_layer(1, 2); },
        [](raster::Document& d) { d.remove_layer(4); },
    };
    DocumentTab tab(base.shallow_clone(), "Opened");
    // seen[i] is the text of step i. It starts with the opening step and grows by one entry with
    // each push, so an index into the steps is also one into this list.
    std::vector<std::string> seen{describe(tab.document())};
    for (const auto& edit : edits) {
        raster::Document next = tab.document().shallow_clone();
        edit(next);
        // The same state is passed as before and after, so undo and redo change nothing but the
        // document.
        const LayerAndSelection same{tab.active_layer, tab.selection};
        tab.push_step("edit", std::move(next), same, same);
        seen.push_back(describe(tab.document()));
        // Makes sure that the edit had an effect the text can show. If two neighbouring texts were
        // equal, the comparisons below could not tell one step from the other.
        EXPECT_NE(seen.back(), seen[seen.size() - 2]) << "edit " << seen.size() - 1;
    }
    // A rename or a visibility change shares every tile: the step costs its fixed part only.
    EXPECT_EQ(tab.steps[1].cost, 1024u);
    EXPECT_EQ(tab.steps[4].cost, 1024u);
    // Read again after all the edits: an edit that wrote through a shared record would show up
    // here in an older step.
    for (std::size_t i = 0; i < tab.steps.size(); ++i)
        EXPECT_EQ(describe(tab.steps[i].document), seen[i]) << "step " << i;
    while (tab.undo_step()) EXPECT_EQ(describe(tab.document()), seen[tab.current_step]);
    // The loop above stops when undo_step returns false, which must happen at the opening step and
    // no earlier.
    EXPECT_EQ(tab.current_step, 0u);
    while (tab.redo_step()) EXPECT_EQ(describe(tab.document()), seen[tab.current_step]);
    EXPECT_EQ(tab.current_step, seen.size() - 1);
    // The first step is still the document it was opened as.
    EXPECT_EQ(describe(tab.steps[0].document), describe(base));
}

TEST(History, PushAfterUndoDropsTheRedoStepsAndASavedStepAmongThem) {
    DocumentTab tab(one_layer_document(), "Opened");
    for (int i = 0; i < 3; ++i) tab.push_step("Paint", with_tile_changed(tab, i), {}, {});
    // Marks the last of the three paint steps as the one on disk. Undo and redo leave this mark
    // alone; only a push that drops the step clears it.
    tab.saved_step = 3;
    ASSERT_TRUE(tab.undo_step());
    ASSERT_TRUE(tab.undo_step());
    EXPECT_EQ(tab.current_step, 1u);

    // Undone to 1 and redone to 3: at the saved step again.
    ASSERT_TRUE(tab.redo_step());
    ASSERT_TRUE(tab.redo_step());
    EXPECT_FALSE(tab.redo_step());
    EXPECT_EQ(tab.saved_step, tab.current_step);

    tab.undo_step();
    tab.undo_step();
    // Pushed from step 1, this drops steps 2 and 3 and becomes the new step 2, leaving three steps
    // with the opening one.
    tab.push_step("Fill", with_tile_changed(tab, 3), {}, {});
    EXPECT_EQ(tab.steps.size(), 3u);
    EXPECT_EQ(tab.current_step, 2u);
    EXPECT_EQ(tab.steps.back().label, "Fill");
    // The mark pointed at step 3, which is gone. Kept as a number, it would name a different
    // picture as saved as soon as another push made a new step 3.
    EXPECT_FALSE(tab.saved_step);
}

TEST(History, TheBudgetForgetsTheOldestStepsButNeverTheCurrentOne) {
    // What one paint step costs, 1,049,600 bytes. The budgets below are given in multiples of it.
    const std::uint64_t step = 1024 + rgba_f32_tile;
    // After three pushes against a budget of two steps, the opening step is gone and three paint
    // steps remain. That fits the budget only if the oldest step left goes uncharged. A new tab
    // counts as saved at step 0, so the mark survives in the first row and is lost with the
    // opening step in the others.
    struct Row {
        const char* what;
        std::uint64_t budget;
        int pushes;
        std::size_t steps, current, dropped;
        std::optional<std::size_t> saved;
    } rows[] = {
        {"two steps fit a budget of two", 2 * step, 2, 3, 2, 0, 0},
        {"the third push drops the oldest", 2 * step, 3, 3, 2, 1, std::nullopt},
        {"a budget below one step keeps the current step alone", step - 1, 3, 1, 0, 3,
         std::nullopt},
    };
    for (const Row& r : rows) {
        DocumentTab tab(one_layer_document(), "Opened");
        // Set before the pushes, because each push enforces the budget at once.
        tab.history_budget = r.budget;
        for (int i = 0; i < r.pushes; ++i)
            tab.push_step("Paint", with_tile_changed(tab, i), {}, {});
        EXPECT_EQ(tab.steps.size(), r.steps) << r.what;
        EXPECT_EQ(tab.current_step, r.current) << r.what;
        EXPECT_EQ(tab.dropped_steps, r.dropped) << r.what;
        EXPECT_EQ(tab.saved_step, r.saved) << r.what;
    }

    // A saved step that survives the drop moves down with it.
    DocumentTab tab(one_layer_document(), "Opened");
    tab.history_budget = 2 * step;
    tab.push_step("Paint", with_tile_changed(tab, 0), {}, {});
    // Set to the first paint step between the pushes. The third push then drops the opening step,
    // and all indices go down by one: the mark from 1 to 0 and the current step from 3 to 2.
    tab.saved_step = 1;
    tab.push_step("Paint", with_tile_changed(tab, 1), {}, {});
    tab.push_step("Paint", with_tile_changed(tab, 2), {}, {});
    EXPECT_EQ(tab.saved_step, 0u);
    EXPECT_EQ(tab.current_step, 2u);

    // Undone to the oldest step, the redo steps stay however much they cost.
    DocumentTab big(one_layer_document(), "Opened");
    big.push_step("Paint", with_tile_changed(big, 0), {}, {});
    big.undo_step();
    // Lowered only after the undo. With a budget of 0 at the time of the push, the opening step
    // would have been dropped and there would be nothing to undo to.
    big.history_budget = 0;
    big.enforce_history_budget();
    // The current step is the oldest, so nothing lies before it to forget. The step that can be
    // redone stays although it exceeds the budget.
    EXPECT_EQ(big.steps.size(), 2u);
}

// A rectangle without a value stands for the whole picture, and an empty one for no change yet.
// Joining {0, 0, 10, 10} with {5, -5, 20, 8} takes the smaller starts and larger ends: {0, -5, 20,
// 10}. {5, 5, 5, 9} has no width, so it must not stretch the result.
TEST(History, NoteChangeJoinsRectanglesAndKeepsAnActiveLayerThatExists) {
    struct Row {
        const char* what;
        std::optional<IntRect> start, changed, result;
    } rows[] = {
        {"empty takes the change", IntRect{}, IntRect{1, 2, 3, 4}, IntRect{1, 2, 3, 4}},
        {"union", IntRect{0, 0, 10, 10}, IntRect{5, -5, 20, 8}, IntRect{0, -5, 20, 10}},
        {"an empty change keeps it", IntRect{0, 0, 10, 10}, IntRect{5, 5, 5, 9},
         IntRect{0, 0, 10, 10}},
        {"none makes it the whole picture", IntRect{0, 0, 10, 10}, std::nullopt, std::nullopt},
        {"the whole picture is never narrowed", std::nullopt, IntRect{0, 0, 1, 1}, std::nullopt},
    };
    for (const Row& r : rows) {
        DocumentTab tab(one_layer_document(), "Opened");
        tab.dirty_rect = r.start;
        tab.note_change(r.changed, t0);
        if (r.result) {
            ASSERT_TRUE(tab.dirty_rect) << r.what;
            EXPECT_EQ(tab.dirty_rect->x0, r.result->x0) << r.what;
            EXPECT_EQ(tab.dirty_rect->y0, r.result->y0) << r.what;
            EXPECT_EQ(tab.dirty_rect->x1, r.result->x1) << r.what;
            EXPECT_EQ(tab.dirty_rect->y1, r.result->y1) << r.what;
        } else {
            EXPECT_FALSE(tab.dirty_rect) << r.what;
        }
        // Both counters stand at 1 in a new tab, so one noted change brings them to 2, even when
        // the noted rectangle was empty.
        EXPECT_EQ(tab.change_count, 2u);
        EXPECT_EQ(tab.edit_count, 2u);
    }

    DocumentTab tab(one_layer_document(), "Opened");
    raster::Document two = tab.document().shallow_clone();
    const std::uint32_t top =
        add_pixel_layer(two, image_with(raster::ColourMode::rgb, {}, {0, 0, 0, 1}));
    tab.push_step("New Layer", std::move(two), {}, {});
    // No layer has this id. Noting a change then picks the top layer as the active one instead of
    // keeping an id that leads nowhere.
    tab.active_layer = 999;  // deleted meanwhile
    tab.note_change(std::nullopt, t0);
    EXPECT_EQ(tab.active_layer, top);
    EXPECT_EQ(tab.first_change_time, t0);
    // A later change moves the last time only. The first stays at the start of the run of changes.
    tab.note_change(std::nullopt, t0 + 1s);
    EXPECT_EQ(tab.first_change_time, t0);
    EXPECT_EQ(tab.last_change_time, t0 + 1s);

    raster::Document empty = tab.document().shallow_clone();
    empty.layers.clear();
    tab.push_step("Delete Layer", std::move(empty), {}, {});
    tab.note_change(std::nullopt, t0);
    // With no layers left there is nothing to fall back to, so the active layer becomes empty.
    EXPECT_FALSE(tab.active_layer);
}

TEST(History, GoToStepMovesAndRestoresTheStateOfTheLastMove) {
    DocumentTab tab(one_layer_document(), "Opened");
    // Steps 1, 2 and 3 get 0, 1 and 2 as the active layer before, and 10, 11 and 12 as the one
    // after. Since all six differ, the layer found after a jump tells which step and which side
    // was restored.
    for (std::uint32_t i = 0; i < 3; ++i)
        tab.push_step("Paint", with_tile_changed(tab, int(i)), {LayerAndSelection{i, {}}},
                      {LayerAndSelection{i + 10, {}}});
    const auto edits = tab.edit_count;
    // The tab is already at step 3: the jump reports false and counts no edit.
    EXPECT_FALSE(tab.go_to_step(3, t0));
    EXPECT_EQ(tab.edit_count, edits);

    EXPECT_TRUE(tab.go_to_step(1, t0));
    EXPECT_EQ(tab.current_step, 1u);
    EXPECT_EQ(tab.active_layer, 1u);  // `before` of step 2, the last one undone
    EXPECT_FALSE(tab.dirty_rect);
    // Going back over two steps counts as a single edit. The dirty rectangle has no value, so the
    // whole picture is redrawn.
    EXPECT_EQ(tab.edit_count, edits + 1);

    // A target beyond the end is brought down to the last step instead of being refused.
    EXPECT_TRUE(tab.go_to_step(99, t0));
    EXPECT_EQ(tab.current_step, 3u);
}

TEST(CoalescedCommits, RepeatsOfOneKeyWithin600MsMakeOneStep) {
    const auto opacity_a = coalescing_key(1, 1), opacity_b = coalescing_key(1, 2);
    // Built as 10000 × base + id, both keys would be 20001, and changes of two different kinds
    // would join.
    EXPECT_NE(coalescing_key(1, 10001), coalescing_key(2, 1));  // never a sum of base and id
    struct Change {
        std::uint64_t key;
        std::chrono::milliseconds at;
    };
    // The step counts include the opening step, so 2 means that all the changes joined. In the
    // long drag, the third change comes 1000 ms after the first but 500 ms after the second, and
    // the gap to the latest one decides. A time before the last one joins as well.
    struct Row {
        const char* what;
        std::vector<Change> changes;
        std::size_t steps;
    } rows[] = {
        {"0.5 s apart", {{opacity_a, 0ms}, {opacity_a, 500ms}}, 2},
        {"0.7 s apart", {{opacity_a, 0ms}, {opacity_a, 700ms}}, 3},
        {"two layers", {{opacity_a, 0ms}, {opacity_b, 100ms}}, 3},
        {"a long drag renews the time",
         {{opacity_a, 0ms}, {opacity_a, 500ms}, {opacity_a, 1000ms}},
         2},
        {"a clock running back", {{opacity_a, 500ms}, {opacity_a, 0ms}}, 2},
    };
    for (const Row& r : rows) {
        DocumentTab tab(one_layer_document(), "Opened");
        int col = 0;
        // Each change writes a tile of its own, so the commits differ from one another and are
        // joined by key and time, not because the picture stayed the same.
        for (const Change& c : r.changes)
            tab.commit_coalesced_step(c.key, "Opacity", with_tile_changed(tab, col++), IntRect{},
                                      t0 + c.at);
        EXPECT_EQ(tab.steps.size(), r.steps) << r.what;
        // The first change must make a new step and not overwrite the opening one, or there would
        // be no way back to the opened picture.
        EXPECT_EQ(tab.steps.front().label, "Opened") << r.what;
    }

    // An ordinary commit between two repeats, or an Undo, starts a new step.
    DocumentTab tab(one_layer_document(), "Opened");
    tab.commit_coalesced_step(opacity_a, "Opacity", with_tile_changed(tab, 0), {}, t0);
    // push_step is called directly here, so the reset is done by hand. By key and time alone, the
    // commit 100 ms later would match the first one.
    tab.coalesce_time.reset();  // what every ordinary commit does
    tab.push_step("Move", with_tile_changed(tab, 1), {}, {});
    tab.commit_coalesced_step(opacity_a, "Opacity", with_tile_changed(tab, 2), {}, t0 + 100ms);
    EXPECT_EQ(tab.steps.size(), 4u);
    // Back to step 2, the move. The next commit has the right key and time but must replace the
    // step that could be redone, which again gives four steps.
    tab.undo_step();
    tab.commit_coalesced_step(opacity_a, "Opacity", with_tile_changed(tab, 3), {}, t0 + 200ms);
    EXPECT_EQ(tab.steps.size(), 4u);
    EXPECT_EQ(tab.current_step, 3u);
    // Had the commit joined the step it was made on, the move would have been overwritten and its
    // label lost.
    EXPECT_EQ(tab.steps[2].label, "Move");
}

TEST(SelectionCommits, DeselectKeepsTheSelectionForReselectAndCountsNoEdit) {
    DocumentTab tab(one_layer_document(), "Opened");
    tab.replace_selection("Deselect", std::nullopt, t0);
    EXPECT_EQ(tab.steps.size(), 1u);  // nothing to deselect

    const Selection box = ops_test::selection_with({0, 0, 10, 10}, 1.0f);
    tab.replace_selection("Select", box, t0);
    EXPECT_EQ(tab.steps.size(), 2u);
    // A selection is a step that can be undone and raises change_count from 1 to 2, but it leaves
    // edit_count alone because the picture stays the same.
    EXPECT_EQ(tab.edit_count, 1u);
    EXPECT_EQ(tab.change_count, 2u);

    tab.replace_selection("Deselect", std::nullopt, t0);
    // The whole mask reads 1 through its default value without any stored tile, so an empty tile
    // list must not be taken for an empty selection.
    const Selection all = Selection::new_mask_filled(ops_test::pool(), 1.0f);
    tab.replace_selection("Select All", all, t0);
    ASSERT_TRUE(tab.selection);
    EXPECT_FALSE(selects_nothing(*tab.selection));  // stores no tile, yet selects everything
    ASSERT_TRUE(tab.previous_selection);
    // Selecting all from no selection leaves the remembered one alone, so reselecting would still
    // bring back the box and not the empty state in between.
    EXPECT_TRUE(tab.previous_selection->shares_tiles_with(box));
    EXPECT_FALSE(tab.steps.back().before.selection);

    // A selection that stores nothing and reads 0 is a deselect.
    tab.replace_selection("Select", Selection::new_selection(ops_test::pool()), t0);
    EXPECT_FALSE(tab.selection);
    // The implicit deselect remembers what it removed, here the selection of everything,
    // recognised by its default value of 1.
    EXPECT_EQ(tab.previous_selection->default_value(), 1.0f);
    EXPECT_EQ(tab.edit_count, 1u);
}

}  // namespace
}  // namespace history_test
}  // namespace corvel_app::editor
