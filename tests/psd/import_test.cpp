// Import of crafted files: the layer tree, ids, kinds, masks and the document fields.
#include <gtest/gtest.h>

#include <cmath>

#include "psd/import.h"
#include "psd_builder.h"
#include "records/adjust/adjustment.h"

namespace import_test {

using namespace psd_test;

namespace {

// Returns the same pool on each call: the static is created at the first one and keeps its own
// reference, so the pool outlives the documents whose tiles the tests put in it.
std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// Runs the importer with the shared pool. Tests that look for a refusal pass preview limits or an
// edited copy of the opening ones; the others take the default.
psd::ReadResult<raster::Document> import(
    const Bytes& b, const raster::DecodeLimits& lim = raster::DecodeLimits::opening()) {
    return psd::import_psd_document(b, lim, pool());
}

// Marks the lower end of a group. Records run from the bottom layer up, so a divider comes before
// the group's children and the matching folder() record after them: divider, a, folder gives a
// group holding a.
Record divider() {
    Record r;
    r.name = "</Layer group>";
    r.blocks.push_back({"lsct", section_block(3)});
    return r;
}
// The record that closes a group and gives it its name. Type 1 is an open folder and type 2 a
// closed one. `blend` goes into the section block, apart from the record's own blend key, and
// stays out of the block when null.
Record folder(const std::string& name, std::uint32_t type = 1, const char* blend = nullptr) {
    Record r;
    r.name = name;
    r.blocks.push_back({"lsct", section_block(type, blend)});
    return r;
}

}  // namespace

// Ids are given as layers are finished, so a group is numbered after its children: bottom 1, a 2,
// b 3, inner 4, outer 5, which leaves 6 as the next free id.
TEST(PsdImport, GroupsNestAndIdsRunChildrenFirst) {
    File f;
    f.width = 8;
    f.height = 4;
    f.layers = {rgba_layer("bottom", 0, 0, 2, 2, 1, 2, 3, 255),
                divider(),
                rgba_layer("a", 0, 0, 1, 1, 0, 0, 0, 255),
                divider(),
                rgba_layer("b", 0, 0, 1, 1, 0, 0, 0, 255),
                folder("inner", 2, "pass"),
                folder("outer", 1)};
    // Index 6 is the outer folder, whose section block carries no blend key, so multiply can come
    // only from the record itself. The inner folder is the other case: its mode is taken from the
    // "pass" in its block.
    f.layers[6].blend = "mul ";
    auto doc = import(build(f));
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    ASSERT_EQ(doc->layers.size(), 2u);
    EXPECT_EQ(doc->layers[0].name, "bottom");
    EXPECT_EQ(doc->layers[0].id, 1u);
    const raster::Layer& outer = doc->layers[1];
    EXPECT_EQ(outer.name, "outer");
    EXPECT_EQ(outer.blend, raster::BlendMode::multiply);
    ASSERT_TRUE(outer.is_group());
    const auto& kids = *outer.children();
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0].name, "a");
    EXPECT_EQ(kids[0].id, 2u);
    EXPECT_EQ(kids[1].name, "inner");
    EXPECT_EQ(kids[1].blend, raster::BlendMode::pass_through);
    // Section type 2 makes the group closed, although its children are imported just the same.
    EXPECT_FALSE(std::get<raster::GroupContent>(kids[1].kind).open);
    EXPECT_EQ((*kids[1].children())[0].id, 3u);
    EXPECT_EQ(kids[1].id, 4u);
    EXPECT_EQ(outer.id, 5u);
    EXPECT_EQ(doc->next_layer_id, 6u);
}

// Sections that don't pair up must neither fail the import nor lose layers. A folder without a
// divider becomes an empty group, a divider without a folder leaves its layers at the level they
// are on, and a file with no real layers falls back to its merged picture.
TEST(PsdImport, UnmatchedSectionsAndTheBackground) {
    File lone;
    lone.layers = {rgba_layer("x", 0, 0, 1, 1, 0, 0, 0, 255), folder("empty")};
    auto d1 = import(build(lone));
    ASSERT_TRUE(d1.ok());
    ASSERT_EQ(d1->layers.size(), 2u);
    // The folder found no open divider, so it may not take x, which lies below it, as its child.
    EXPECT_TRUE(d1->layers[1].children()->empty());

    File open_divider;
    open_divider.layers = {rgba_layer("x", 0, 0, 1, 1, 0, 0, 0, 255), divider(),
                           rgba_layer("y", 0, 0, 1, 1, 0, 0, 0, 255)};
    auto d2 = import(build(open_divider));
    ASSERT_TRUE(d2.ok());
    ASSERT_EQ(d2->layers.size(), 2u);
    EXPECT_EQ(d2->layers[1].name, "y");

    File only_dividers;
    only_dividers.width = 2;
    only_dividers.height = 1;
    only_dividers.layers = {divider()};
    // Two bytes of compression (0, raw) and then whole planes: red 10, 20, green 30, 40, blue 50,
    // 60. The first pixel is therefore 10, 30, 50.
    only_dividers.image_data = {0, 0, 10, 20, 30, 40, 50, 60};
    auto d3 = import(build(only_dividers));
    ASSERT_TRUE(d3.ok()) << d3.error().message;
    ASSERT_EQ(d3->layers.size(), 1u);
    EXPECT_EQ(d3->layers[0].name, "Background");
    EXPECT_EQ(d3->layers[0].blend, raster::BlendMode::normal);
    raster::FloatBuffer px = d3->layers[0].content_image()->read_rect({0, 0, 2, 1});
    EXPECT_NEAR(px.data[0], 10 / 255.0f, 1e-6);
    // Four floats per pixel, so index 4 is the red of the second pixel. Index 3 below is the alpha
    // of the first, which is one because the picture has colour planes alone.
    EXPECT_NEAR(px.data[4], 20 / 255.0f, 1e-6);
    EXPECT_EQ(px.data[3], 1.0f);
    EXPECT_EQ(d3->next_layer_id, 2u);
}

// The limit on depth comes from the DecodeLimits passed in: 64 levels when opening and 16 for a
// preview. Each is tried at the last depth allowed and at one more.
TEST(PsdImport, GroupNestingLimit) {
    // Puts all dividers first and all folders last around one layer, so each folder closes the
    // innermost section still open and the depth reached equals `depth`.
    auto nested = [](int depth) {
        File f;
        for (int i = 0; i < depth; ++i) f.layers.push_back(divider());
        f.layers.push_back(rgba_layer("core", 0, 0, 1, 1, 0, 0, 0, 255));
        for (int i = 0; i < depth; ++i) f.layers.push_back(folder("g" + std::to_string(i)));
        return build(f);
    };
    EXPECT_TRUE(import(nested(64)).ok());
    auto deep = import(nested(65));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error(), psd::ReadError::limit("groups are nested too deeply"));
    EXPECT_TRUE(import(nested(16), raster::DecodeLimits::preview()).ok());
    EXPECT_FALSE(import(nested(17), raster::DecodeLimits::preview()).ok());
}

// One record sets each simple field to something other than its default, and the same record shows
// which tagged blocks are consumed and which are carried along unread.
TEST(PsdImport, RecordFieldsBecomeLayerFields) {
    File f;
    Record r = rgba_layer("r", 0, 0, 2, 2, 0, 0, 0, 255);
    r.blend = "smud";
    r.opacity = 128;
    // Bit 1 of the flags means hidden, so the value 2 must give visible == false.
    r.flags = 2;
    r.clipping = 1;
    // Big-endian 0x80000004, with bits 2 and 31 set. They turn into the last two lock fields,
    // while the first two stay false.
    r.blocks.push_back({"lspf", {0x80, 0, 0, 4}});
    // The fill opacity is the first byte alone: 51 / 255 = 0.2. It is separate from the record's
    // opacity of 128.
    r.blocks.push_back({"iOpa", {51, 0, 0, 0}});
    r.blocks.push_back({"qvlx", {'{', '}'}});
    r.blocks.push_back({"lyid", {0, 0, 0, 9}});
    r.blocks.push_back({"Patt", {1}});
    f.layers = {r};
    // Keys are four bytes, trailing space included. "idiv" is colour burn and "div " is colour
    // dodge, a pair that is easy to swap; a key the table doesn't know gives normal.
    const std::vector<std::pair<std::string, raster::BlendMode>> keys = {
        {"idiv", raster::BlendMode::color_burn},
        {"div ", raster::BlendMode::color_dodge},
        {"xxxx", raster::BlendMode::normal},
        {"lum ", raster::BlendMode::luminosity}};
    auto doc = import(build(f));
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    const raster::Layer& L = doc->layers[0];
    EXPECT_EQ(L.blend, raster::BlendMode::exclusion);
    EXPECT_FLOAT_EQ(L.opacity, 128 / 255.0f);
    EXPECT_FLOAT_EQ(L.fill_opacity, 0.2f);
    EXPECT_FALSE(L.visible);
    EXPECT_TRUE(L.clipped);
    EXPECT_EQ(L.locks, (raster::LayerLocks{false, false, true, true}));
    // Blocks that were turned into fields (lspf, iOpa) and the lyid block are gone; the two the
    // importer doesn't interpret stay, in file order and with their bytes unchanged.
    ASSERT_EQ(L.kept_blocks.size(), 2u);
    EXPECT_EQ(L.kept_blocks[0].key, psd::key_of("qvlx"));
    EXPECT_EQ(*L.kept_blocks[0].bytes, (std::vector<std::uint8_t>{'{', '}'}));
    EXPECT_EQ(L.kept_blocks[1].key, psd::key_of("Patt"));
    for (const auto& [key, mode] : keys)
        EXPECT_EQ(psd::blend_mode_from_key({key[0], key[1], key[2], key[3]}), mode);
    // Goes through each mode to its key and back. Two modes sharing a key would fail, since one
    // key can lead back to only one of them.
    for (int m = 0; m < raster::blend_mode_count; ++m)
        EXPECT_EQ(psd::blend_mode_from_key(psd::blend_mode_key(raster::BlendMode(m))),
                  raster::BlendMode(m));
}

// Covers a pixel mask smaller than its layer, an inverted vector mask, and a mask whose rectangle
// is empty.
TEST(PsdImport, MasksAndVectorMasks) {
    File f;
    f.width = 100;
    f.height = 50;
    Record r = rgba_layer("m", 0, 0, 4, 4, 0, 0, 0, 255);
    Out m;
    for (int v : {1, 1, 3, 3}) m.u32(std::uint32_t(v));  // top, left, bottom, right
    // The value outside the rectangle is 255, and flag bit 1 on the next line disables the mask.
    // Its pixels must be imported all the same, so that it can be enabled later.
    m.u8(255);
    m.u8(2);
    m.u16(0);
    r.mask = m.b;
    // Channel -2 is the mask's plane, two by two as its rectangle says: (1,1) is 0, (2,1) is 128,
    // (1,2) is 255 and (2,2) is 64.
    r.channels.push_back({-2, raw_plane({0, 128, 255, 64})});
    Out vm;
    // The vector mask block starts with a version and a flags word; path records of 26 bytes each
    // follow, a two-byte selector and 24 bytes of data.
    vm.u32(3);
    vm.u32(1);  // inverted
    // Writes one knot. Points are stored y first, as fractions of the canvas in 8.24 fixed point.
    // The same point goes in three times, so both handles lie on the anchor and the segments are
    // straight although they are read as cubics.
    auto rec = [&](unsigned sel, double x, double y) {
        vm.u16(sel);
        for (int p = 0; p < 3; ++p) {
            vm.u32(std::uint32_t(std::int32_t(std::lround(y * (1 << 24)))));
            vm.u32(std::uint32_t(std::int32_t(std::lround(x * (1 << 24)))));
        }
    };
    vm.u16(0);
    // Pads the record that opens the subpath to its full 24 data bytes. Without them the knots
    // after it would be read out of step.
    vm.b.insert(vm.b.end(), 24, 0);
    rec(1, 0.1, 0.2);
    rec(2, 0.5, 0.2);
    rec(1, 0.5, 0.8);
    r.blocks.push_back({"vmsk", vm.b});
    // A mask with no area still counts: its default of 0 applies everywhere and hides the layer.
    // Dropping the mask because its rectangle is empty would make the layer visible.
    Record off = rgba_layer("hide", 0, 0, 1, 1, 0, 0, 0, 255);
    Out m0;
    for (int v : {0, 0, 0, 0}) m0.u32(std::uint32_t(v));
    m0.u8(0);
    m0.u8(0);
    m0.u16(0);
    off.mask = m0.b;
    f.layers = {r, off};
    auto doc = import(build(f));
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    const raster::Layer& L = doc->layers[0];
    ASSERT_TRUE(L.mask);
    EXPECT_FALSE(L.mask->enabled);
    raster::FloatBuffer mb = L.mask->image.read_rect({0, 0, 4, 4});
    EXPECT_EQ(mb.data[0], 1.0f);  // outside the mask rectangle: its default
    // The mask has one channel and four columns were read, so pixel (x, y) is at y * 4 + x; (1,1)
    // is the first pixel inside the rectangle.
    EXPECT_EQ(mb.data[1 * 4 + 1], 0.0f);
    EXPECT_NEAR(mb.data[1 * 4 + 2], 128 / 255.0f, 1e-6);
    EXPECT_NEAR(mb.data[2 * 4 + 2], 64 / 255.0f, 1e-6);
    ASSERT_TRUE(L.vector_mask);
    EXPECT_TRUE(L.vector_mask->inverted);
    using K = raster::PathElement::Kind;
    // One move, a cubic for each of the three knots, the last leading back to the first, and a
    // close.
    ASSERT_EQ(L.vector_mask->path.size(), 5u);
    EXPECT_EQ(L.vector_mask->path[0].kind, K::move);
    // Fractions are scaled by the canvas: 0.1 of 100 gives x = 10 and 0.2 of 50 gives y = 10.
    // Rounding to 24 fractional bits moves a point by far less than the tolerance.
    EXPECT_NEAR(L.vector_mask->path[0].pts[0].x, 10, 1e-5);
    EXPECT_NEAR(L.vector_mask->path[0].pts[0].y, 10, 1e-5);
    EXPECT_EQ(L.vector_mask->path[3].kind, K::cubic);
    EXPECT_EQ(L.vector_mask->path[4].kind, K::close);
    ASSERT_TRUE(doc->layers[1].mask);
    EXPECT_EQ(doc->layers[1].mask->image.read_rect({0, 0, 1, 1}).data[0], 0.0f);
}

// The blocks of a record decide what kind of layer it becomes. The values here are partly out of
// range, to pin down how each is clamped, wrapped or ignored.
TEST(PsdImport, LayerKindsFromBlocks) {
    // Builds a qvaj payload: the head bytes, of which the first is the version and the second
    // selects the adjustment, then the values as floats.
    auto qvaj = [](std::vector<std::uint8_t> head, std::vector<float> values) {
        Out o;
        o.bytes(head);
        for (float v : values) o.f32(v);
        return o.b;
    };
    File f;
    auto with = [](const char* name, std::vector<Block> blocks) {
        Record r;
        r.name = name;
        r.blocks = std::move(blocks);
        return r;
    };
    f.layers = {
        with("selective", {{"qvaj", qvaj({1, 1, 12}, {150, -150, 0, 20})}}),
        with("replace", {{"qvaj", qvaj({1, 2}, {-30, 1, 0, 0, 0})}}),
        with("shadows", {{"qvaj", qvaj({1, 3}, {120, -5})}}),
        with("v2 ignored", {{"qvaj", qvaj({2, 3}, {1, 1})}, {"thrs", {0, 128}}}),
        with("kept", {{"selc", {0, 1, 2}}}),
        with("text", {{"qvtx", {'h', 'i', 0, 0}}}),
        with("smart", {{"SoLd", {1, 2, 3}}}),
        with("levels", {{"levl",
                         [] {
                             // A version word and 35 values of 16 bits, seven groups of five. Five
                             // channels are expected from them at the end of the test.
                             Out o;
                             o.u16(2);
                             for (int i = 0; i < 7 * 5; ++i) o.u16(100);
                             return o.b;
                         }()}}),
    };
    auto doc = import(build(f));
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    // Returns a copy of layer i's adjustment. A layer of another kind makes std::get throw, which
    // fails the test at once.
    auto adj = [&](std::size_t i) {
        return *std::get<raster::AdjustmentContent>(doc->layers[i].kind).adjustment;
    };
    auto sel = std::get<records::adjust::SelectiveColor>(adj(0));
    // The family 12 is clamped to 8, and the values 150 and -150 to 100 and -100; 0 and 20 pass
    // unchanged.
    EXPECT_EQ(sel.family, 8);
    EXPECT_EQ(sel.cmyk, (records::Quad{100, -100, 0, 20}));
    auto rep = std::get<records::adjust::ReplaceColor>(adj(1));
    // Hue is an angle and wraps, -30 becoming 330. Tolerance has a floor instead: the values
    // supplied after the hue are 1 or 0, and 5 comes out.
    EXPECT_EQ(rep.hue, 330);
    EXPECT_EQ(rep.tolerance, 5);
    auto sh = std::get<records::adjust::ShadowsHighlights>(adj(2));
    // Both values are held to 0 to 100, so 120 ends at 100 and -5 at 0.
    EXPECT_EQ(sh.shadows, 100);
    EXPECT_EQ(sh.highlights, 0);
    // The qvaj block in this record has version 2 and is passed over, so the thrs block after it
    // decides the kind: 128 of 255.
    EXPECT_FLOAT_EQ(std::get<records::adjust::Threshold>(adj(3)).level, 128 / 255.0f);
    const auto& kept = std::get<raster::KeptAdjustmentContent>(doc->layers[4].kind);
    EXPECT_EQ(*kept.bytes, (std::vector<std::uint8_t>{0, 1, 2}));
    // The bytes are held by the layer's kind, and must not appear a second time among the kept
    // blocks.
    EXPECT_TRUE(doc->layers[4].kept_blocks.empty());
    // The zero bytes at the end of the block are not part of the text.
    EXPECT_EQ(std::get<raster::TextContent>(doc->layers[5].kind).text, "hi");
    EXPECT_TRUE(doc->layers[5].kept_blocks.empty());
    // The block's three bytes hold no usable name, so the embedded source is called what the layer
    // is called.
    EXPECT_EQ(std::get<raster::SmartContent::Embedded>(
                  std::get<raster::SmartContent>(doc->layers[6].kind).source)
                  .name,
              "smart");
    EXPECT_EQ(std::get<records::adjust::Levels>(adj(7)).channels.size(), 5u);
}

// Document fields come from the header and from known resources; the other resources are carried
// along.
TEST(PsdImport, DocumentFieldsAndKeptResources) {
    File f;
    f.mode = 1;
    f.channels = 1;
    // Each resource gets its id's low byte as data, except 1005. That one holds the resolution as
    // 16.16 fixed point: 0x0096 and a zero fraction are 150.
    for (std::uint16_t id : {1005, 1028, 1039, 1058, 1059, 1060, 4077, 1036, 4078, 4077})
        resource(f.resources, id,
                 id == 1005 ? Bytes{0, 0x96, 0, 0, 0, 1, 0, 1, 0, 0x96, 0, 0, 0, 1, 0, 1}
                            : Bytes{std::uint8_t(id)});
    f.layers = {rgba_layer("g", 0, 0, 1, 1, 0, 0, 0, 255)};
    auto doc = import(build(f));
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    EXPECT_EQ(doc->mode, raster::ColourMode::gray);
    EXPECT_EQ(doc->depth, raster::SampleDepth::u8);
    EXPECT_EQ(doc->resolution, 150.0);
    EXPECT_FALSE(doc->metadata.icc);  // not a profile
    EXPECT_FALSE(doc->profile);
    // Order and duplicates are preserved: 4077 appears twice because the file has it twice. The
    // six resources listed before it are not kept, even where, as with the profile, their data was
    // unusable.
    ASSERT_EQ(doc->kept_resources.size(), 4u);
    EXPECT_EQ(doc->kept_resources[0].id, 4077);
    EXPECT_EQ(doc->kept_resources[1].id, 1036);
    EXPECT_EQ(doc->kept_resources[2].id, 4078);
    EXPECT_EQ(doc->kept_resources[3].id, 4077);

    // Header modes and depths with what they must become. Mode 8 (duotone) opens as gray, and 32
    // bits become floats.
    struct ModeCase {
        std::uint16_t mode, channels, depth;
        raster::ColourMode want;
        raster::SampleDepth depth_want;
    };
    for (const auto& c :
         std::vector<ModeCase>{{8, 1, 8, raster::ColourMode::gray, raster::SampleDepth::u8},
                               {4, 4, 8, raster::ColourMode::cmyk, raster::SampleDepth::u8},
                               {9, 3, 32, raster::ColourMode::lab, raster::SampleDepth::f32},
                               {3, 3, 16, raster::ColourMode::rgb, raster::SampleDepth::u16}}) {
        File g;
        g.mode = c.mode;
        g.channels = c.channels;
        g.depth = c.depth;
        // With no layers the document is made from the merged picture, so the mode and depth can
        // come only from the header.
        g.has_layer_section = false;
        auto d = import(build(g));
        ASSERT_TRUE(d.ok()) << d.error().message;
        EXPECT_EQ(d->mode, c.want);
        EXPECT_EQ(d->depth, c.depth_want);
        // No resolution resource was written, so the default of 72 applies.
        EXPECT_EQ(d->resolution, 72.0);
    }
    // A wrong signature means another format, not a broken file, and must be reported as
    // unsupported.
    EXPECT_EQ(import(Bytes{'G', 'I', 'F', '8', '9', 'a'}).error().kind,
              psd::ReadError::Kind::unsupported);
}

TEST(PsdImport, ChannelPlanesGoIntoTilesBandByBand) {
    // A 16-bit layer from (-3, -300) to (2, 10): bands from -300 to -256, then 256 rows.
    File f;
    f.depth = 16;
    f.width = 4;
    f.height = 10;
    Record r;
    r.name = "tall";
    // Most of the layer lies outside the 4 by 10 canvas. Those pixels must survive the import, not
    // be cropped away.
    r.left = -3;
    r.top = -300;
    r.right = 2;
    r.bottom = 10;
    const std::size_t n = 5 * 310;
    Bytes red, green;
    for (std::size_t i = 0; i < n; ++i) {
        // Each red sample is its own index, high byte first. The largest, 1549, fits in 16 bits,
        // so no value repeats and a row put in the wrong place shows up.
        red.push_back(std::uint8_t(i >> 8));
        red.push_back(std::uint8_t(i));
        green.push_back(0xFF);
        green.push_back(0xFF);
    }
    r.channels = {{0, raw_plane(red)}, {1, raw_plane(green)}, {2, {0}}};  // blue absent: 1 byte
    f.layers = {r};
    auto doc = import(build(f));
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    raster::FloatBuffer px = doc->layers[0].content_image()->read_rect({-3, -300, 2, 10});
    // 97 shares no factor with the width of 5, so the samples checked move through all the
    // columns.
    for (std::size_t i = 0; i < n; i += 97) {
        EXPECT_FLOAT_EQ(px.data[i * 4 + 0], float(i) / 65535.0f) << i;
        EXPECT_EQ(px.data[i * 4 + 1], 1.0f);
        EXPECT_EQ(px.data[i * 4 + 2], 0.0f);
        EXPECT_EQ(px.data[i * 4 + 3], 1.0f);  // no transparency plane: opaque
    }
    raster::DecodeLimits lim = raster::DecodeLimits::opening();
    // The canvas is only 10 high; it is the layer, 310 high, that breaks the limit. Layer
    // rectangles are thus checked as well as the header's size.
    lim.max_height = 309;
    Bytes b = build(f);
    auto fails = import(b, lim);
    ASSERT_FALSE(fails.ok());
    EXPECT_EQ(fails.error().message, "one side is longer than allowed");
    // Damaged plane data ends the import with the decoder's message.
    f.layers[0].channels[0].data = {0, 1, 0};
    // Compression 1 is RLE, which opens with a table of row lengths: 310 rows of two bytes each,
    // where just one byte is left.
    EXPECT_EQ(import(build(f)).error().message, "short RLE table");
}

// Fill colours are converted to the sample scale of the document's mode, 0 to 1, with as many
// values as the mode has colour channels.
TEST(PsdImport, FillColoursInTheDocumentsMode) {
    psd::PsdColour lab{psd::PsdColour::Space::lab, {50, 0, 0, 0}};
    auto in_lab = psd::psd_colour_to_mode(lab, raster::ColourMode::lab);
    ASSERT_EQ(in_lab.size(), 3u);
    EXPECT_FLOAT_EQ(in_lab[0], 0.5f);
    // Lab's a and b are signed, so zero lies at 128 of 255 and not at zero.
    EXPECT_FLOAT_EQ(in_lab[1], 128 / 255.0f);
    psd::PsdColour red{psd::PsdColour::Space::rgb, {1, 0, 0, 0}};
    auto cmyk = psd::psd_colour_to_mode(red, raster::ColourMode::cmyk);
    ASSERT_EQ(cmyk.size(), 4u);
    EXPECT_LT(cmyk[1], 0.3f);  // much magenta ink (stored inverted)
    EXPECT_GT(cmyk[0], 0.7f);  // little cyan
    // The gray value in the file is an amount of ink, so 0.25 of ink is a brightness of 0.75.
    psd::PsdColour ink{psd::PsdColour::Space::gray, {0.25, 0, 0, 0}};
    EXPECT_EQ(psd::psd_colour_to_mode(ink, raster::ColourMode::gray), (std::vector<float>{0.75f}));
}

// The flat reader has its own error type. Limits, damage and unsupported input must each keep
// their class when a reader error is turned into it.
TEST(PsdImport, MergedPictureRoadKeepsTheErrorClasses) {
    File f;
    f.width = 2;
    f.height = 1;
    f.has_layer_section = false;
    f.image_data = {0, 0, 1, 2, 3, 4, 5, 6};
    resource(f.resources, 1060, {'x'});
    auto ok = psd::read_psd_merged_picture(build(f), raster::DecodeLimits::opening());
    ASSERT_TRUE(ok.ok());
    // The file stores planes (1, 2 then 3, 4 then 5, 6), the picture interleaved pixels: 1, 3, 5
    // and then 2, 4, 6.
    EXPECT_EQ(ok->picture.samples.u8(), (std::vector<std::uint8_t>{1, 3, 5, 2, 4, 6}));
    EXPECT_EQ(ok->metadata.xmp, (std::vector<std::uint8_t>{'x'}));
    File wide;
    wide.width = 5000;
    EXPECT_EQ(psd::read_psd_merged_picture(build(wide), raster::DecodeLimits::preview()).error(),
              raster::ImageWriteError::too_large("one side is longer than allowed"));
    EXPECT_EQ(
        psd::read_psd_merged_picture(Bytes{'8', 'B'}, raster::DecodeLimits::preview()).error(),
        raster::ImageWriteError::damaged("the file ends early"));
    // Bitmap, indexed and multichannel files are refused as unsupported, never as damage, both
    // as a flat picture and as a document.
    for (std::uint16_t mode : {0, 2, 7}) {
        File refused;
        refused.mode = mode;
        // Bitmap files have one bit per sample, so the depth follows the mode; the refusal should
        // be for the mode, not for a depth that contradicts it.
        refused.depth = mode == 0 ? 1 : 8;
        refused.channels = 1;
        refused.layers.push_back(rgba_layer("A", 0, 0, 4, 2, 1, 2, 3, 255));
        const Bytes b = build(refused);
        auto flat = psd::read_psd_merged_picture(b, raster::DecodeLimits::preview());
        ASSERT_FALSE(flat.ok()) << mode;
        EXPECT_EQ(flat.error().kind, raster::ImageWriteError::Kind::unsupported) << mode;
        auto doc = import(b);
        ASSERT_FALSE(doc.ok()) << mode;
        EXPECT_EQ(doc.error().kind, psd::ReadError::Kind::unsupported) << mode;
    }
}

TEST(PsdImport, AdjustmentConversions) {
    namespace pa = psd::psd_adjust;
    // Curves are listed by channel, 0 being the composite. Here 0 is absent and is filled in as
    // the identity, channel 1 goes to index 1, and 7 names no channel and is dropped.
    pa::Curves red_only;
    red_only.curves.push_back({1, {{0, 10}, {255, 200}}});
    red_only.curves.push_back({7, {{0, 0}, {255, 255}}});
    auto curves = std::get<records::adjust::Curves>(psd::convert_psd_adjustment(red_only));
    ASSERT_EQ(curves.curves.size(), 2u);
    EXPECT_EQ(curves.curves[0], (std::vector<records::CurvePoint>{{0, 0}, {1, 1}}));
    // Curve points are rescaled from 0 to 255 down to 0 to 1.
    EXPECT_FLOAT_EQ(curves.curves[1][0].y, 10 / 255.0f);

    pa::HueSaturation hue;
    // With these bounds and no shifts the six ranges have no effect, and the conversion leaves
    // them out. The first range wraps through 0, running from 315 by way of 345 and 15 to 45.
    const std::array<std::array<std::int16_t, 4>, 6> bounds{{{315, 345, 15, 45},
                                                             {15, 45, 75, 105},
                                                             {75, 105, 135, 165},
                                                             {135, 165, 195, 225},
                                                             {195, 225, 255, 285},
                                                             {255, 285, 315, 345}}};
    for (int i = 0; i < 6; ++i) hue.ranges[i].bounds = bounds[i];
    hue.master = {5, 6, 7};
    hue.colorization = {100, 50, 0};
    auto plain = std::get<records::adjust::HueSaturation>(psd::convert_psd_adjustment(hue));
    EXPECT_TRUE(plain.ranges.empty());
    EXPECT_EQ(plain.hue, 5);
    // One changed range is enough to bring all six back. Colorize also switches the source of the
    // hue, from the master's 5 to the colorization's 100.
    hue.ranges[2].saturation = 30;
    hue.colorize = true;
    auto ranged = std::get<records::adjust::HueSaturation>(psd::convert_psd_adjustment(hue));
    EXPECT_EQ(ranged.ranges.size(), 6u);
    EXPECT_EQ(ranged.hue, 100);

    pa::ChannelMixer mix;
    // Three colour weights, a fourth that RGB has no use for (33, dropped) and the constant, 5.
    // The two rows not given become the identity.
    mix.rows.push_back({90, 10, 0, 33, 5});
    auto m = std::get<records::adjust::ChannelMixer>(psd::convert_psd_adjustment(mix));
    EXPECT_EQ(m.rows[0], (records::Quad{90, 10, 0, 5}));
    EXPECT_EQ(m.rows[1], (records::Quad{0, 100, 0, 0}));
    EXPECT_EQ(m.rows[2], (records::Quad{0, 0, 100, 0}));

    pa::BlackWhite bw;
    bw.weights = {1, 2, 3, 4, 5, 6};
    bw.tint = std::array<double, 3>{255, 0, 51};
    auto b = std::get<records::adjust::BlackWhite>(psd::convert_psd_adjustment(bw));
    // The tint goes from 0 to 255 down to 0 to 1: 51 / 255 = 0.2.
    EXPECT_EQ(b.tint, (records::Triple{1, 0, 0.2f}));
    EXPECT_EQ(b.weights[5], 6);
}

// A layer's tiles keep colour alone where its alpha is opaque throughout the tile, and every
// sample of it, alpha included, where any pixel is less than opaque; either way the pixels read
// back are the file's. The layer crosses whole and edge tiles; the bytes held are compared with
// its covered pixels at the sample sizes each tile must keep.
TEST(PsdImport, OpaqueTilesKeepColourAloneAndOthersTheirAlpha) {
    // The layer spans x from -10 to 520 and y from -6 to 274, so with tiles of 256 it touches four
    // columns and three rows.
    const int left = -10, top = -6, w = 530, h = 280;  // whole tiles (0,0), (1,0); edges around
    struct Case {
        std::uint16_t depth;
        const char* what;
        std::uint32_t alpha;  // every pixel's, at the depth's scale
        // Relative to the layer, not the document: 300, 100 is document pixel 290, 94, in whole
        // tile (1,0), and 5, 270 is -5, 264, in an edge tile.
        int odd_x, odd_y;     // one pixel with `odd_alpha` instead (-1: none)
        std::uint32_t odd_alpha;
        bool alpha_plane;  // without one, the layer is opaque
    };
    const Case cases[] = {
        {8, "opaque", 255, -1, -1, 0, true},
        {16, "opaque", 65535, -1, -1, 0, true},
        {8, "no transparency plane", 0, -1, -1, 0, false},
        {8, "one transparent pixel", 255, 300, 100, 0, true},
        {16, "one transparent pixel", 65535, 300, 100, 0, true},
        {8, "one pixel just below opaque", 255, 5, 270, 254, true},
        {16, "one pixel just below opaque", 65535, 5, 270, 65534, true},
        {8, "half transparent", 128, -1, -1, 0, true},
        {16, "half transparent", 40000, -1, -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.depth) + " bits");
        const unsigned bps = c.depth / 8;
        const std::uint32_t top_value = c.depth == 8 ? 255 : 65535;
        // The slopes and offsets differ by channel, so swapped channels or shifted rows change the
        // values. At 8 bits the values wrap at 256.
        const auto colour = [&](int ch, int x, int y) {
            return std::uint32_t(x * (3 + ch) + y * (7 + 2 * ch) + ch * 50) % (top_value + 1);
        };
        const auto alpha = [&](int x, int y) {
            return x == c.odd_x && y == c.odd_y ? c.odd_alpha : c.alpha;
        };
        const auto put = [&](Bytes& b, std::uint32_t v) {
            if (bps == 2) b.push_back(std::uint8_t(v >> 8));
            b.push_back(std::uint8_t(v));
        };
        File f;
        f.depth = c.depth;
        f.width = 600;
        f.height = 300;
        Record r;
        r.name = "layer";
        r.left = left;
        r.top = top;
        r.right = left + w;
        r.bottom = top + h;
        Bytes planes[4];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                for (int ch = 0; ch < 3; ++ch) put(planes[ch], colour(ch, x, y));
                put(planes[3], alpha(x, y));
            }
        for (int ch = 0; ch < 3; ++ch)
            r.channels.push_back({std::int16_t(ch), raw_plane(planes[ch])});
        if (c.alpha_plane) r.channels.push_back({-1, raw_plane(planes[3])});
        f.layers = {r};
        auto doc = import(build(f));
        ASSERT_TRUE(doc.ok()) << doc.error().message;
        const raster::TiledImage& img = *doc->layers[0].content_image();
        raster::FloatBuffer px = img.read_rect({left, top, left + w, top + h});
        // Pixels are compared with ==, so the importer and read_rect together must arrive at
        // exactly the float this product gives.
        const float scale = 1.0f / float(top_value);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float* p = px.pixel(std::size_t(x), std::size_t(y));
                const std::uint32_t a = c.alpha_plane ? alpha(x, y) : top_value;
                bool same = p[3] == float(a) * scale;
                for (int ch = 0; ch < 3; ++ch)
                    same = same && p[ch] == float(colour(ch, x, y)) * scale;
                // Reports the first three bad pixels only, while `wrong` goes on counting them
                // all.
                if (!same && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
        // Colour alone for every covered pixel, and the alpha too for the pixels of any tile
        // whose part of the layer holds a pixel less than opaque.
        const bool all_opaque = !c.alpha_plane || c.alpha == top_value;
        // At 8 bits this is 530 * 280 * 3 = 445200 bytes.
        std::uint64_t want = std::uint64_t(w) * h * 3 * bps;
        if (!all_opaque) {
            want += std::uint64_t(w) * h * bps;
        } else if (c.odd_x >= 0) {
            const raster::Rect layer{left, top, left + w, top + h};
            const raster::TileKey key = raster::TiledImage::tiles_in_rect(
                {left + c.odd_x, top + c.odd_y, left + c.odd_x + 1, top + c.odd_y + 1})[0];
            // Only the part of the tile under the layer counts. For the pixel at 5, 270 that is 10
            // by 18, which adds 180 bytes at 8 bits and 360 at 16.
            const raster::Rect part = key.rect().intersect(layer);
            want += std::uint64_t(part.width()) * part.height() * bps;
        }
        std::uint64_t held = 0;
        // The sum matches only if edge tiles hold just their covered pixels and not a full 256 by
        // 256.
        for (const auto& [key, tile] : img.tiles()) held += tile->size_bytes();
        EXPECT_EQ(held, want);
    }
}

}  // namespace import_test
