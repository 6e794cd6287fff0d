/*
 * Checks a layered picture document: the layer tree, canvas resizing, copying, picture metadata
 * and the texts of write errors. Many cases start from the same small tree built by the sample
 * helper, change it through the document's methods, then compare it as lists of ids or names, or
 * as text. Tile images draw on a shared pool, so a copy can hold the same tiles until one side
 * writes, and the pool's byte count shows whether anything was duplicated. The later cases follow
 * the same rule for metadata blocks and for the layer records themselves.
 */
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "raster/document.h"

namespace document_test {

using namespace raster;

namespace {

Layer pixel(std::shared_ptr<TilePool> pool, std::uint32_t id, std::string name) {
    // The image starts without any samples. A case that needs content bounds or tiles has to write
    // a buffer of four channels first.
    return Layer::make(
        id, std::move(name),
        PixelContent{TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8)});
}

// Takes the children by value and moves them in, so a caller must finish building the inner list
// before wrapping it, as the sample tree does from the inside out.
Layer group(std::uint32_t id, std::string name, raster::LayerList children) {
    return Layer::make(id, std::move(name), GroupContent{std::move(children), true});
}

// Walks into groups, a group's own id coming before those of its children, so one flat list pins
// down both membership and order of the whole tree.
std::vector<std::uint32_t> ids(const raster::LayerList& layers) {
    std::vector<std::uint32_t> out;
    append_layer_ids(layers, out);
    return out;
}

// Looks at the given list only and does not descend. To check the inside of a group, pass that
// group's children.
std::vector<std::string> names(const raster::LayerList& layers) {
    std::vector<std::string> out;
    for (const auto& l : layers) out.push_back(l.name);
    return out;
}

// [1 A, 2 G[3 B, 4 H[5 C]], 6 D]
Document sample(std::shared_ptr<TilePool> pool) {
    Document d;
    d.pool = pool;
    d.width = 100;
    d.height = 80;
    raster::LayerList inner;
    inner.push_back(pixel(pool, 5, "C"));
    raster::LayerList outer;
    outer.push_back(pixel(pool, 3, "B"));
    outer.push_back(group(4, "H", std::move(inner)));
    d.layers.push_back(pixel(pool, 1, "A"));
    d.layers.push_back(group(2, "G", std::move(outer)));
    d.layers.push_back(pixel(pool, 6, "D"));
    // One above the highest id in use. The row that inserts a layer under this id relies on it
    // being free.
    d.next_layer_id = 7;
    return d;
}

}  // namespace

TEST(LayerTree, NewLayerDefaults) {
    // A group gets pass-through blending from the factory, while a pixel layer gets normal
    // blending; the helpers set neither.
    Layer g = group(1, "G", {});
    EXPECT_EQ(g.blend, BlendMode::pass_through);
    Layer p = pixel(TilePool::create(TilePool::unlimited), 2, "P");
    EXPECT_EQ(p.blend, BlendMode::normal);
    EXPECT_TRUE(p.visible);
    EXPECT_FALSE(p.clipped);
    EXPECT_EQ(p.opacity, 1.0f);
    EXPECT_EQ(p.fill_opacity, 1.0f);
    EXPECT_EQ(p.locks, LayerLocks{});
    EXPECT_FALSE(p.mask || p.vector_mask);
    // Pixel content is the first alternative of the layer's kind, so its index is 0.
    EXPECT_EQ(p.kind.index(), 0u);
}

TEST(LayerTree, LookupsGoThroughGroupsDepthFirst) {
    auto pool = TilePool::create(TilePool::unlimited);
    Document d = sample(pool);
    EXPECT_EQ(ids(d.layers), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    // A path holds one index per level: 1 picks G at the top, 1 picks H inside G, and 0 picks C
    // inside H.
    EXPECT_EQ(find_layer_path(d.layers, 5), (LayerPath{1, 1, 0}));
    EXPECT_EQ(find_layer_path(d.layers, 2), (LayerPath{1}));
    EXPECT_EQ(layer_path_by_id(d.layers, 99), std::nullopt);
    EXPECT_EQ(find_layer_by_id(d, 5)->name, "C");
    EXPECT_EQ(find_layer_by_id(d, 99), nullptr);
    d.layer_by_id_mut(3)->name = "B2";
    EXPECT_EQ(find_layer_by_id(d, 3)->name, "B2");
    EXPECT_EQ(max_layer_id(d.layers), 6u);
    // An empty tree yields 0, so 0 cannot be told apart from a tree whose highest id is 0.
    EXPECT_EQ(max_layer_id({}), 0u);

    // Duplicate ids (a damaged file): the first in depth-first order wins, a group before its
    // children.
    d.layer_by_id_mut(5)->id = 2;
    // Layer C now carries id 2 as well, but G is reached first on the way down, so the lookup
    // still returns G.
    EXPECT_EQ(find_layer_by_id(d, 2)->name, "G");
    d.layer_by_id_mut(6)->id = 3;
    // D at the top level and B2 inside G now share id 3. G comes before D in the list, so its
    // child is met first even though it lies deeper.
    EXPECT_EQ(find_layer_by_id(d, 3)->name, "B2");

    std::uint32_t counter = 10;
    // The counter is taken by reference and left one past the last id given: six layers from 10
    // take 10 to 15 and leave 16. Duplicate ids from the steps above vanish here.
    renumber_layer_ids(d.layers, counter);
    EXPECT_EQ(ids(d.layers), (std::vector<std::uint32_t>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(counter, 16u);
}

TEST(LayerTree, RefreshNextLayerId) {
    auto pool = TilePool::create(TilePool::unlimited);
    Document d = sample(pool);
    // Makes 7 the highest id in the tree, so a next id of 3 is stale and must rise to 7 + 1 = 8.
    d.layer_by_id_mut(6)->id = 7;
    d.next_layer_id = 3;
    d.refresh_next_layer_id();
    EXPECT_EQ(d.next_layer_id, 8u);
    // A value already above every id is kept. The refresh only raises the number, so ids that were
    // handed out and later removed are not given out again.
    d.next_layer_id = 40;
    d.refresh_next_layer_id();
    EXPECT_EQ(d.next_layer_id, 40u);
}

TEST(LayerTree, MoveLayerStaysInItsOwnList) {
    auto pool = TilePool::create(TilePool::unlimited);
    Document d = sample(pool);
    struct Case {
        std::uint32_t id;
        std::int64_t delta;
        bool moved;
        std::vector<std::string> top;
    } cases[] = {
        {6, -5, true, {"D", "A", "G"}},   // index 2 by -5: to index 0
        {6, -1, false, {"D", "A", "G"}},  // the bottom layer down: nothing
        {6, 99, true, {"A", "G", "D"}},        {1, 0, false, {"A", "G", "D"}},
        {42, 1, false, {"A", "G", "D"}},       {1, INT64_MAX, true, {"G", "D", "A"}},
        {1, INT64_MIN, true, {"A", "G", "D"}},
    };
    // The rows run in order on one document, each starting from the order the previous row left,
    // so they can't be reordered or dropped singly. Targets are clamped to the ends of the list:
    // with D at index 0, a delta of 99 lands on index 2. The result is true only when the position
    // really changed, so a zero delta, an unknown id or a layer already at the end gives false.
    for (const auto& c : cases) {
        EXPECT_EQ(d.move_layer(c.id, c.delta), c.moved) << c.id << " " << c.delta;
        EXPECT_EQ(names(d.layers), c.top) << c.id << " " << c.delta;
    }
    // Inside a group, only among its siblings.
    EXPECT_TRUE(d.move_layer(4, -1));
    EXPECT_EQ(names(*d.layer_by_id_mut(2)->children()), (std::vector<std::string>{"H", "B"}));
    // C is the only child of H, so the clamped target is its own place. It does not climb out into
    // G.
    EXPECT_FALSE(d.move_layer(5, 1));
}

TEST(LayerTree, InsertAndRemove) {
    auto pool = TilePool::create(TilePool::unlimited);
    Document d = sample(pool);
    // With the flag false the layer goes to the top level, and the group id 0, which matches no
    // layer, does not matter. Index 99 is clamped to the end of the list.
    EXPECT_TRUE(d.insert_layer_at(false, 0, 99, pixel(pool, 7, "E")));
    EXPECT_EQ(names(d.layers), (std::vector<std::string>{"A", "G", "D", "E"}));
    EXPECT_TRUE(d.insert_layer_at(true, 4, 0, pixel(pool, 8, "F")));
    EXPECT_EQ(names(*d.layer_by_id_mut(4)->children()), (std::vector<std::string>{"F", "C"}));
    EXPECT_FALSE(d.insert_layer_at(true, 1, 0, pixel(pool, 9, "X")));   // not a group
    EXPECT_FALSE(d.insert_layer_at(true, 77, 0, pixel(pool, 9, "X")));  // absent
    // The two refused inserts left no trace: id 9 is absent, and 8 sits before 5 inside H.
    EXPECT_EQ(ids(d.layers), (std::vector<std::uint32_t>{1, 2, 3, 4, 8, 5, 6, 7}));

    // Removing a group hands back the whole subtree, so ids 4, 8 and 5 leave the document
    // together. The later lines dereference the result, hence the assertion that stops the case
    // when it is empty.
    auto removed = d.remove_layer(4);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->name, "H");
    EXPECT_EQ(removed->children()->size(), 2u);
    EXPECT_EQ(ids(d.layers), (std::vector<std::uint32_t>{1, 2, 3, 6, 7}));
    EXPECT_FALSE(d.remove_layer(4));
    EXPECT_EQ(d.remove_layer(1)->name, "A");
    EXPECT_EQ(names(d.layers), (std::vector<std::string>{"G", "D", "E"}));
}

TEST(LayerTree, AdjustmentMarginCountsShadowsHighlightsEverywhere) {
    raster::LayerList layers;
    layers.push_back(Layer::make(
        1, "SH", AdjustmentContent{nullptr, AdjustmentContent::shadows_highlights_kind}));
    // Hidden on purpose: a hidden layer still counts towards the margin, as does the one nested in
    // a group below. The Levels layer carries a different adjustment kind.
    layers.back().visible = false;
    layers.push_back(Layer::make(2, "Levels", AdjustmentContent{nullptr, 1}));
    raster::LayerList inner;
    inner.push_back(Layer::make(
        3, "SH", AdjustmentContent{nullptr, AdjustmentContent::shadows_highlights_kind}));
    layers.push_back(group(4, "G", std::move(inner)));
    EXPECT_EQ(adjustment_render_margin(layers, 0), 182u);
    // The result is capped at INT32_MAX. Adding 182 to 0xFFFFFFF0 in 32 bits would instead wrap
    // round to 166, a far too small margin.
    EXPECT_EQ(adjustment_render_margin(layers, 0xFFFFFFF0u), std::uint32_t(INT32_MAX));
}

// The shift is the change in width times the anchor, with the anchor clamped to 0..1 and the
// product rounded. From width 100 to 301 at anchor 0.5 that is 201 * 0.5 = 100.5, so 101; from 100
// to 99 it is -0.5, so -1. An anchor that is not a number acts as 0. The height stays at 80, so
// nothing moves vertically.
TEST(Document, ResizeCanvasMovesEveryStoreByTheRoundedAnchor) {
    auto pool = TilePool::create(TilePool::unlimited);
    struct Case {
        std::uint32_t new_w;
        float ax;
        std::int32_t dx;
    } cases[] = {
        {301, 0.5f, 101},                                    // 100.5 rounds away from zero
        {301, 1.0f, 201}, {301, 0.0f, 0}, {301, 7.0f, 201},  // clamped to 1
        {301, NAN, 0},    {99, 0.5f, -1},                    // -0.5 rounds away from zero
        {50, 1.0f, -50},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh document, since the resize changes both the width the shift is
        // computed from and the positions of the samples.
        Document d = sample(pool);
        Layer& a = *d.layer_by_id_mut(1);
        // A single sample block at (10, 20) marks the image, and the mask gets the same mark, so
        // one expected offset serves both. The vector path and the nested layer C get marks of
        // their own, which shows that the shift reaches every kind of store and goes down through
        // groups.
        a.content_image()->write_buffer(10, 20, FloatBuffer::filled(1, 1, 4, 1.0f));
        a.mask = Mask::create(pool, false);
        a.mask->image.write_buffer(10, 20, FloatBuffer::filled(1, 1, 1, 1.0f));
        a.vector_mask = VectorMask{{PathElement{PathElement::Kind::move, {PointF{1, 2}}}}};
        Layer& c5 = *d.layer_by_id_mut(5);
        c5.content_image()->write_buffer(0, 0, FloatBuffer::filled(1, 1, 4, 1.0f));
        d.resize_canvas(c.new_w, 80, c.ax, 0.5f);
        EXPECT_EQ(d.width, c.new_w);
        const Layer& a2 = *find_layer_by_id(d, 1);
        EXPECT_EQ(a2.content_image()->content_bounds(), (Rect{10 + c.dx, 20, 11 + c.dx, 21}))
            << c.new_w << " " << c.ax;
        EXPECT_EQ(a2.mask->image.read_rect({10 + c.dx, 20, 11 + c.dx, 21}).data[0], 1.0f);
        EXPECT_EQ(a2.vector_mask->path[0].pts[0], (PointF{1.0 + c.dx, 2}));
        EXPECT_EQ(find_layer_by_id(d, 5)->content_image()->content_bounds(),
                  (Rect{c.dx, 0, c.dx + 1, 1}));
    }
    // Growing by whole tiles moves no samples.
    Document d = sample(pool);
    d.layer_by_id_mut(1)->content_image()->write_buffer(0, 0, FloatBuffer::filled(2, 2, 4, 1.0f));
    // Keeps a handle on the tile before the resize. The canvas then grows by 512 by 256 with the
    // anchor at 1, which is two tiles across and one down, so the very same tile must turn up
    // under key {2, 1}.
    TileRef t = d.layer_by_id_mut(1)->content_image()->tile({0, 0});
    d.resize_canvas(100 + 512, 80 + 256, 1.0f, 1.0f);
    EXPECT_EQ(find_layer_by_id(d, 1)->content_image()->tile({2, 1}), t);
}

TEST(Document, ClearOutsideRect) {
    auto pool = TilePool::create(TilePool::unlimited);
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
    // Covers x from -256 to 768 and y from 0 to 300, so the samples span four tile columns, one of
    // them at a negative coordinate, and two rows.
    img.write_buffer(-256, 0, FloatBuffer::filled(1024, 300, 4, 1.0f));
    TiledImage same = clear_outside_rect(img, {-1000, -1000, 1000, 1000});
    // A rectangle that encloses all content leaves nothing to clear, so the result keeps the
    // source's tiles instead of rewriting them.
    EXPECT_TRUE(same.shares_tiles_with(img));
    TiledImage cut = clear_outside_rect(img, {10, 10, 300, 20});
    EXPECT_EQ(cut.content_bounds(), (Rect{10, 10, 300, 20}));
    // The cut spans x from 10 to 300, crossing the tile edge at 256, while y stays within the
    // first row. Two tiles remain, and those that fell wholly outside are dropped rather than kept
    // as blank ones.
    EXPECT_EQ(cut.tile_coords(), (std::vector<TileKey>{{0, 0}, {1, 0}}));
    EXPECT_EQ(img.content_bounds(), (Rect{-256, 0, 768, 300}));  // the source is untouched
    // An empty rectangle keeps nothing, and the result holds no tiles at all.
    TiledImage none = clear_outside_rect(img, {0, 0, 0, 0});
    EXPECT_EQ(none.tile_count(), 0u);
}

TEST(Document, ShallowCloneSharesStoresAndCopiesRecords) {
    auto pool = TilePool::create(TilePool::unlimited);
    Document d = sample(pool);
    // Fills 600 by 300, which takes 3 by 2 tiles, so that a later write to one corner can be told
    // apart from a copy of the whole image.
    d.layer_by_id_mut(5)->content_image()->write_buffer(0, 0,
                                                        FloatBuffer::filled(600, 300, 4, 0.5f));
    d.metadata.exif = std::vector<std::uint8_t>{1, 2, 3};
    d.kept_resources.push_back(
        {1036, std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{9})});
    d.resolution = 300;
    d.mode = ColourMode::cmyk;
    // Taken after the painting and before the copy, so any growth from here on comes from the copy
    // or from edits to it.
    const std::uint64_t bytes = pool->resident_bytes();
    Document c = d.shallow_clone();
    EXPECT_EQ(pool->resident_bytes(), bytes);  // nothing copied
    EXPECT_EQ(c.pool, d.pool);
    EXPECT_EQ(c.metadata, d.metadata);
    EXPECT_EQ(c.resolution, 300);
    EXPECT_EQ(c.mode, ColourMode::cmyk);
    EXPECT_EQ(c.next_layer_id, 7u);
    ASSERT_EQ(c.kept_resources.size(), 1u);
    // Kept resources and metadata blocks are immutable: the copy holds the same bytes.
    EXPECT_EQ(c.kept_resources[0].bytes, d.kept_resources[0].bytes);
    EXPECT_TRUE(c.metadata.exif.shares_with(d.metadata.exif));
    EXPECT_TRUE(find_layer_by_id(c, 5)->content_image()->shares_tiles_with(
        *find_layer_by_id(d, 5)->content_image()));

    // Changing the copy leaves the original alone.
    c.layer_by_id_mut(5)->content_image()->write_buffer(0, 0, FloatBuffer::filled(1, 1, 4, 1.0f));
    c.layer_by_id_mut(5)->name = "changed";
    c.remove_layer(1);
    EXPECT_EQ(find_layer_by_id(d, 5)->name, "C");
    // The original still reads its old value: 0.5 is stored in 8 bits as 127.5 rounded to 128,
    // hence 128 / 255 and not exactly 0.5.
    EXPECT_EQ(find_layer_by_id(d, 5)->content_image()->read_rect({0, 0, 1, 1}).data[3],
              128.0f / 255);
    EXPECT_EQ(ids(d.layers), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    // Writing one pixel duplicates the whole tile under it, 256 by 256 samples in four channels of
    // one byte. The other five tiles stay shared, and renaming or removing a layer costs the pool
    // nothing.
    EXPECT_EQ(pool->resident_bytes(), bytes + 65536 * 4);  // only the changed tile is new

    // The document was switched to CMYK above, so a blank buffer has five channels, and 3 by 2
    // pixels give 30 zeros.
    FloatBuffer blank = d.blank_rect_buffer({0, 0, 3, 2});
    EXPECT_EQ(blank.channels, 5u);
    EXPECT_EQ(blank.data, std::vector<float>(30, 0.0f));
}

TEST(Document, VisitLayerStoresReachesEveryPlane) {
    auto pool = TilePool::create(TilePool::unlimited);
    Document d = sample(pool);
    // The mask sits on a layer inside G, so the count also proves that the visitor goes into
    // groups.
    d.layer_by_id_mut(3)->mask = Mask::create(pool, true);
    d.layers.push_back(
        Layer::make(9, "T",
                    TextContent{TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8),
                                "hi", nullptr}));
    d.layers.push_back(
        Layer::make(10, "Fill", FillContent{std::make_shared<const Fill>(SolidFill{{1, 0, 0}})}));
    int stores = 0, paths = 0;
    // The mask has an empty path, yet it is still passed to the second callback, because it is
    // present. The fill layer above has no image and adds nothing to either count.
    d.layers[0].vector_mask = VectorMask{};
    visit_layer_stores(
        d.layers,
        [&](const TiledImage& img) {
            // The callback hands an image back for each one it is given; returning the same image
            // leaves the store as it was.
            ++stores;
            return img;
        },
        [&](VectorMask&) { ++paths; });
    EXPECT_EQ(stores, 4 + 1 + 1);  // four pixel layers, one mask, one text image
    EXPECT_EQ(paths, 1);
}

TEST(ImageWriteError, Messages) {
    struct Case {
        ImageWriteError e;
        const char* text;
    } cases[] = {
        {ImageWriteError::unsupported(), "this kind of image is not supported"},
        {ImageWriteError::damaged("bad"), "the image is damaged: bad"},
        {ImageWriteError::too_large("save as PSB"), "the image is too large: save as PSB"},
        {ImageWriteError::write_failed("disk full"), "the image could not be written: disk full"},
        {ImageWriteError::no_codec("HEIC"), "this computer cannot read or write HEIC images"},
        {ImageWriteError::colour_conversion("no"), "colour conversion failed: no"},
        {ImageWriteError::other("plain"), "plain"},
        {ImageWriteError::lost_pixels({"Layer 1", "Background"}),
         "some pixels could not be read back from the scratch file (Layer 1, Background)"},
    };
    // Most kinds put a fixed sentence around the detail they carry. The plain kind returns its
    // text unchanged, and the lost pixels kind joins the layer names with a comma and a space.
    for (const auto& c : cases) EXPECT_EQ(c.e.message(), c.text);
}

// History steps and task snapshots are copies of the document: its metadata blocks (up to
// 64 MiB each) are shared by them, never copied, and a changed copy leaves the others alone.
TEST(PictureMetadataBlocks, CopiesShareTheBytes) {
    raster::Document a;
    a.metadata.exif = std::vector<std::uint8_t>(1 << 20, 7);
    a.metadata.icc = std::vector<std::uint8_t>{1, 2, 3};
    // A plain copy and a shallow clone must behave alike here, so both are taken from the same
    // source and compared with it.
    const raster::Document b = a;
    const raster::Document c = a.shallow_clone();
    EXPECT_TRUE(b.metadata.exif.shares_with(a.metadata.exif));
    EXPECT_TRUE(c.metadata.exif.shares_with(a.metadata.exif));
    EXPECT_TRUE(c.metadata.icc.shares_with(a.metadata.icc));

    raster::Document d = a;
    // Assigning a new block replaces only this copy's hold on the old one. The source keeps its
    // full 1 MiB and its missing XMP block stays missing.
    d.metadata.exif = std::vector<std::uint8_t>{9};
    d.metadata.xmp = std::vector<std::uint8_t>{4};
    EXPECT_EQ(a.metadata.exif->size(), std::size_t(1) << 20);
    EXPECT_EQ(a.metadata.xmp, std::nullopt);
    EXPECT_FALSE(a.metadata == d.metadata);
    // Equal bytes held apart compare equal; an absent block equals only another absent one.
    raster::PictureMetadata e = a.metadata;
    e.exif = std::vector<std::uint8_t>(1 << 20, 7);
    EXPECT_FALSE(e.exif.shares_with(a.metadata.exif));
    EXPECT_TRUE(e == a.metadata);
    // A block of zero bytes is present, while the source has none, so the two records stop being
    // equal although neither holds any IPTC data.
    e.iptc = std::vector<std::uint8_t>{};
    EXPECT_FALSE(e == a.metadata);
}

namespace {

// The tree as text: ids, names, the properties an edit changes and every stored sample.
std::string describe(const raster::LayerList& layers) {
    std::string out;
    for (const Layer& l : layers) {
        out += std::to_string(l.id) + " " + l.name + (l.visible ? "" : " hidden") + " " +
               std::to_string(l.opacity);
        // Samples are read from the 4 by 4 corner at the origin, so a painting edit has to fall
        // there to show in the text. Groups carry no image of their own and go on to the bracketed
        // children below.
        if (const TiledImage* img = l.content_image())
            for (float v : img->read_rect({0, 0, 4, 4}).data) out += " " + std::to_string(v);
        if (const auto* ch = l.children()) out += " [" + describe(*ch) + "]";
        out += "; ";
    }
    return out;
}

}  // namespace

TEST(LayerList, ACopySharesEveryRecordUntilOneOfTheTwoWritesIt) {
    // Each row is one edit and the sharing expected after it. Writing a nested layer makes private
    // records along the path down to it, so an edit anywhere inside G unshares G at the top but
    // leaves A and D shared.
    struct Row {
        const char* what;
        std::function<void(Document&)> edit;
        // Which of the top-level records A, G, D the copy still shares afterwards.
        std::array<bool, 3> shared_top;
    };
    const Row rows[] = {
        {"nothing", [](Document&) {}, {true, true, true}},
        {"a child two groups down renamed",
         [](Document& d) { d.layer_by_id_mut(5)->name = "renamed"; },
         {true, false, true}},
        {"a child two groups down painted",
         [](Document& d) {
             d.layer_by_id_mut(5)->content_image()->write_buffer(0, 0,
                                                                 FloatBuffer::filled(2, 2, 4, 1));
         },
         {true, false, true}},
        {"a layer inserted into the inner group",
         [](Document& d) {
             // Takes the next free id from the document being edited. Both documents the row is
             // run on start at 7, so the inserted layers get the same id and their texts can
             // match.
             d.insert_layer_at(true, 4, 0, pixel(d.pool, d.next_layer_id++, "new"));
         },
         {true, false, true}},
        {"a child removed", [](Document& d) { d.remove_layer(3); }, {true, false, true}},
        {"a child moved", [](Document& d) { d.move_layer(3, 1); }, {true, false, true}},
        {"the top level reordered",
         [](Document& d) { std::swap(d.layers[0], d.layers[2]); },
         {false, true, false}},
        {"every layer hidden through the list's iterators",
         [](Document& d) {
             // Held in a std::function so the lambda can call itself for nested groups.
             std::function<void(raster::LayerList&)> hide = [&](raster::LayerList& list) {
                 // Walking a writable list by reference counts as writing, so every top-level
                 // record the loop passes becomes private to this copy.
                 for (Layer& l : list) {
                     l.visible = false;
                     if (auto* ch = l.children()) hide(*ch);
                 }
             };
             hide(d.layers);
         },
         {false, false, false}},
        {"the first layer's opacity set through layer_at_path",
         [](Document& d) { layer_at_path(d.layers, {0})->opacity = 0.25f; },
         {false, true, true}},
        {"a layer added on top",
         [](Document& d) { d.layers.push_back(pixel(d.pool, 9, "E")); },
         {true, true, true}},
    };
    auto pool = TilePool::create(TilePool::unlimited);
    Document original = sample(pool);
    // Paints C before the baseline text is made, so that a write leaking from a copy into the
    // original would change the text.
    original.layer_by_id_mut(5)->content_image()->write_buffer(0, 0,
                                                               FloatBuffer::filled(4, 4, 4, 0.5f));
    const std::string before = describe(original.layers);
    for (const Row& row : rows) {
        // Every row starts from a new copy of the same untouched original, so the rows are
        // independent and may come in any order.
        Document copy = original.shallow_clone();
        row.edit(copy);
        EXPECT_EQ(describe(original.layers), before) << row.what;
        // Compares equal positions only. After the swap, indices 0 and 2 hold each other's layers
        // and so do not match, while G at index 1 does. A layer added on top lies past these three
        // and disturbs none of them.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(copy.layers.shares_record(i, original.layers, i), row.shared_top[i])
                << row.what << ", record " << i;
        // The same edit on a copy nobody shares gives the same tree.
        Document alone = sample(pool);
        // Repeats the painting done on the original, so both trees start out equal and any
        // difference in the text comes from the edit meeting shared records.
        alone.layer_by_id_mut(5)->content_image()->write_buffer(0, 0,
                                                                FloatBuffer::filled(4, 4, 4, 0.5f));
        row.edit(alone);
        EXPECT_EQ(describe(copy.layers), describe(alone.layers)) << row.what;
    }

    // Reads never copy a record, not even through a list that could write.
    Document copy = original.shallow_clone();
    // The constant reference picks the reading form of the path lookup. The writable form would
    // make the record private, as the opacity row shows for the first layer.
    const LayerList& read = copy.layers;
    EXPECT_EQ(find_layer_by_id(copy, 5)->name, "C");
    EXPECT_EQ(layer_at_path(read, {1, 1, 0})->id, 5u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(copy.layers.shares_record(i, original.layers, i));
    // Erasing by a condition and assigning a range share what they keep.
    copy.layers.erase_if([](const Layer& l) { return l.id == 1; });
    EXPECT_EQ(ids(copy.layers), (std::vector<std::uint32_t>{2, 3, 4, 5, 6}));
    // With A gone every record moves down one place, so G at index 0 must still be the original's
    // record 1.
    EXPECT_TRUE(copy.layers.shares_record(0, original.layers, 1));
    LayerList part;
    // Takes G and D from the original, so D lands at index 1 while it is index 2 in the source.
    // Copying a range of layers shares the records too.
    part.assign(original.layers.begin() + 1, original.layers.end());
    EXPECT_TRUE(part.shares_record(1, original.layers, 2));
    EXPECT_EQ(describe(original.layers), before);
}

}  // namespace document_test
