// Layer records as the writer builds them from a document: order, shared fields, masks, vector
// masks, the block of each kind and the lost-tile refusals.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "every_kind.h"
#include "psd/import.h"
#include "psd/writer_descriptor.h"
#include "psd/writer_document.h"
#include "psd/writer_records.h"
#include "raster/composite.h"
#include "raster/fill_render.h"
#include "records/layer_extra.h"
#include "support/temp_folder.h"

namespace records_test {

namespace {

using Row = std::vector<std::uint8_t>;
using K = raster::PathElement::Kind;

// The static pool is made on the first call and shared by the tests in this file, so images built
// in different tests can share tiles. It has no memory limit; the test that needs a small budget
// and a read fault makes its own pool, because changing this one would reach the other tests.
std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

raster::Document empty_doc(std::uint32_t w = 64, std::uint32_t h = 32) {
    raster::Document doc;
    doc.pool = pool();
    doc.width = w;
    doc.height = h;
    return doc;
}

// The rectangle is x0, y0, x1, y1, so the default {1, 2, 5, 6} is 4 by 4 pixels of opaque white.
// An empty rectangle skips the write and leaves the image without content, which is how the tests
// get a layer with no pixel data.
raster::Layer pixel_layer(std::uint32_t id, std::string name, raster::Rect r = {1, 2, 5, 6}) {
    auto img = raster::TiledImage::new_layer_image(pool(), raster::ColourMode::rgb,
                                                   raster::SampleDepth::u8);
    if (!r.empty())
        img.write_buffer(r.x0, r.y0, raster::FloatBuffer::filled(r.width(), r.height(), 4, 1.0f));
    return raster::Layer::make(id, std::move(name), raster::PixelContent{img});
}

// The children are given bottom first, the order in which their records are expected.
raster::Layer group(std::uint32_t id, std::string name, raster::LayerList kids, bool open = true) {
    return raster::Layer::make(id, std::move(name), raster::GroupContent{std::move(kids), open});
}

std::string key_text(const std::array<char, 4>& k) {
    return std::string(k.begin(), k.end());
}

// The pointer looks into the record's own block list, so it is good only while that record lives.
// Calls made on a temporary record must use the result within the same expression. A missing key
// gives nullptr, and of two blocks with one key the first is found.
const psd::PsdWriteBlock* find_block(const psd::PsdLayerRecord& rec, const char* key) {
    for (const auto& b : rec.blocks)
        if (key_text(b.key) == key) return &b;
    return nullptr;
}

// Reads four bytes, highest first. The at() calls throw on a short buffer, and the casts to
// unsigned keep a first byte of 0x80 or more from shifting into the sign bit of an int.
std::uint32_t be32(const Row& b, std::size_t at) {
    return std::uint32_t(b.at(at)) << 24 | std::uint32_t(b.at(at + 1)) << 16 |
           std::uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}

TEST(PsdRecords, OrderOfRecordsAndGroupMarkers) {
    raster::Document doc = empty_doc();
    EXPECT_TRUE(psd::build_psd_layer_records(doc).records.empty());

    doc.layers.push_back(pixel_layer(1, "A"));
    // A group takes two records: its end marker goes before its children and its own record after
    // them. G1 therefore gives marker, B, then G2's marker, C, G2, and last G1. Three pixel layers
    // and three groups make 3 + 2 * 3 = 9 records, and the empty group still has both of its own.
    doc.layers.push_back(
        group(5, "G1", {pixel_layer(2, "B"), group(4, "G2", {pixel_layer(3, "C")})}, false));
    doc.layers.push_back(group(6, "Empty", {}));
    const auto rp = psd::build_psd_layer_records(doc);
    const std::vector<std::string> names = {
        "A", "</Layer group>", "B", "</Layer group>", "C", "G2", "G1", "</Layer group>", "Empty"};
    // The three lists run in parallel, one entry per record, and the loop below indexes them
    // together, so unequal lengths must end the test here.
    ASSERT_EQ(rp.records.size(), names.size());
    ASSERT_EQ(rp.pixels.size(), names.size());
    ASSERT_EQ(rp.masks.size(), names.size());
    const psd::PsdSection sections[] = {
        psd::PsdSection::none,         psd::PsdSection::group_end, psd::PsdSection::none,
        psd::PsdSection::group_end,    psd::PsdSection::none,      psd::PsdSection::open_group,
        psd::PsdSection::closed_group, psd::PsdSection::group_end, psd::PsdSection::open_group};
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& r = rp.records[i];
        EXPECT_EQ(r.name, names[i]);
        EXPECT_EQ(r.section, sections[i]);
        // A pixel plane exactly when the record has pixel data, over the record's rectangle.
        ASSERT_EQ(rp.pixels[i].has_value(), r.has_pixel_data);
        if (r.has_pixel_data) {
            EXPECT_EQ(rp.pixels[i]->rect, (raster::Rect{1, 2, 5, 6}));
            // The record names its edges top, left, bottom, right while raster::Rect holds x0, y0,
            // x1, y1: y0 = 2 becomes top and x1 = 5 becomes right.
            EXPECT_EQ(r.rect.top, 2);
            EXPECT_EQ(r.rect.right, 5);
        }
        // An end marker stands for no layer of the document, so it has no id and keeps neutral
        // values: normal blend, visible, full opacity, no blocks and no mask.
        if (r.section == psd::PsdSection::group_end) {
            EXPECT_FALSE(r.layer_id);
            EXPECT_EQ(key_text(r.blend), "norm");
            EXPECT_TRUE(r.blocks.empty());
            EXPECT_TRUE(r.visible);
            EXPECT_EQ(r.opacity, 255);
            EXPECT_FALSE(r.mask);
        } else {
            ASSERT_TRUE(r.layer_id);
        }
        if (r.section == psd::PsdSection::open_group ||
            r.section == psd::PsdSection::closed_group) {
            // The test never sets a blend mode on its groups, so "pass" is what a new group gets,
            // open or closed.
            EXPECT_EQ(key_text(r.blend), "pass");
            EXPECT_FALSE(r.has_pixel_data);
        }
    }
    // Ids come from the layers and not from record positions: record 4 is C with id 3, and record
    // 6 is G1 with id 5.
    EXPECT_EQ(*rp.records[4].layer_id, 3u);
    EXPECT_EQ(*rp.records[6].layer_id, 5u);

    // A layer whose samples all equal the default carries no pixel data.
    raster::Document blank = empty_doc();
    blank.layers.push_back(pixel_layer(1, "blank", {}));
    const auto b = psd::build_psd_layer_records(blank);
    ASSERT_EQ(b.records.size(), 1u);
    EXPECT_FALSE(b.records[0].has_pixel_data);
    EXPECT_EQ(b.records[0].rect.bottom, 0);
    EXPECT_FALSE(b.pixels[0]);
}

TEST(PsdRecords, SharedFields) {
    // One input is used for both opacity and fill opacity, since both become a byte by the same
    // rule.
    struct Case {
        float opacity;
        std::uint8_t want;
    };
    // Values are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so
    // 64. Values outside 0 to 1 are clamped, and a NaN becomes 255, so a broken opacity leaves the
    // layer visible.
    const Case cases[] = {{0.5f, 128}, {1.2f, 255}, {-0.3f, 0},
                          {1.0f, 255}, {0.25f, 64}, {std::numeric_limits<float>::quiet_NaN(), 255}};
    for (const auto& c : cases) {
        auto L = pixel_layer(1, "x");
        L.opacity = c.opacity;
        L.fill_opacity = c.opacity;
        const auto rec = psd::make_psd_layer_record(L, 10, 10);
        EXPECT_EQ(rec.opacity, c.want) << c.opacity;
        EXPECT_EQ(rec.fill_opacity, c.want) << c.opacity;
    }

    auto L = pixel_layer(9, "Locked ü");
    L.blend = raster::BlendMode::exclusion;
    L.clipped = true;
    L.visible = false;
    // With no lock set the block is left out altogether, not written as zero.
    EXPECT_EQ(find_block(psd::make_psd_layer_record(L, 10, 10), "lspf"), nullptr);
    // Each lock is one bit of a 32-bit big-endian value. Transparency and position together give 1
    // + 4 = 5, the last byte expected below.
    L.locks.transparency = L.locks.position = true;
    L.kept_blocks.push_back({{'q', 'v', 'l', 'x'}, std::make_shared<const Row>(Row{'{', '}'})});
    // A kept block without bytes is still written, with empty data, so the number and order of
    // kept blocks do not change.
    L.kept_blocks.push_back({{'z', 'z', 'z', 'z'}, nullptr});
    // A vector mask with an empty path still gets its block; being present is what counts.
    L.vector_mask = raster::VectorMask{};
    auto rec = psd::make_psd_layer_record(L, 10, 10);
    EXPECT_EQ(rec.name, "Locked ü");
    EXPECT_EQ(*rec.layer_id, 9u);
    EXPECT_EQ(key_text(rec.blend), "smud");
    EXPECT_EQ(rec.clipping, 1);
    EXPECT_FALSE(rec.visible);
    // Vector mask, locks, then the kept blocks in their order.
    ASSERT_EQ(rec.blocks.size(), 4u);
    EXPECT_EQ(key_text(rec.blocks[0].key), "vmsk");
    EXPECT_EQ(key_text(rec.blocks[1].key), "lspf");
    EXPECT_EQ(rec.blocks[1].data, (Row{0, 0, 0, 5}));
    EXPECT_EQ(key_text(rec.blocks[2].key), "qvlx");
    EXPECT_EQ(rec.blocks[2].data, (Row{'{', '}'}));
    EXPECT_TRUE(rec.blocks[3].data.empty());
    // The other pair of locks: one sets bit 1 and the other the top bit, which gives 0x80000002.
    L.locks = {false, true, false, true};
    EXPECT_EQ(find_block(psd::make_psd_layer_record(L, 10, 10), "lspf")->data,
              (Row{0x80, 0, 0, 2}));

    // A mode with no entry of its own must still give a valid four-character key, here "lum ",
    // whose trailing space is part of the key.
    L.blend = raster::BlendMode(200);  // beyond the table
    EXPECT_EQ(key_text(psd::make_psd_layer_record(L, 10, 10).blend), "lum ");
}

TEST(PsdRecords, MaskRectangleIsWhereTheMaskDiffersFromItsDefault) {
    auto L = pixel_layer(1, "m");
    // The same record is passed to several calls below, so each call has to replace the mask left
    // by the one before.
    psd::PsdLayerRecord rec;
    // A layer without a mask yields no plane and leaves the record's mask unset. That differs from
    // an empty mask, which is set and has a zero rectangle.
    EXPECT_FALSE(psd::psd_mask_plane(L, rec));
    EXPECT_FALSE(rec.mask);

    // No tile stored: a mask of rectangle 0 and no plane.
    L.mask = raster::Mask::create(pool(), true);
    EXPECT_FALSE(psd::psd_mask_plane(L, rec));
    // The mask was created with a default of white, so its record must exist even without a plane:
    // the default colour of 255 says what the mask is outside its rectangle.
    ASSERT_TRUE(rec.mask);
    EXPECT_EQ(rec.mask->rect.left, 0);
    EXPECT_EQ(rec.mask->rect.right, 0);
    EXPECT_EQ(rec.mask->default_colour, 255);
    EXPECT_FALSE(rec.mask->disabled);
    EXPECT_EQ(rec.mask->density, 255);

    // Content written and then painted back to the default stores nothing: an empty mask.
    L.mask->image.write_buffer(20, 30, raster::FloatBuffer::filled(5, 5, 1, 0.5f));
    L.mask->image.write_buffer(20, 30, raster::FloatBuffer::filled(5, 5, 1, 1.0f));
    EXPECT_FALSE(psd::psd_mask_plane(L, rec));
    EXPECT_EQ(rec.mask->rect.right, 0);

    struct Case {
        const char* what;
        std::int32_t x, y;
        std::size_t w, h;
        psd::PsdWriteRect want;  // top, left, bottom, right
    };
    // The masks default to white and are filled with 0, so each written pixel differs and the
    // wanted rectangle is exactly the written one. In the last case x runs from -40 to -40 + 50 =
    // 10 and y from -3 to -3 + 9 = 6.
    const std::vector<Case> cases = {
        {"one dark pixel inside a tile", 300, 10, 1, 1, {10, 300, 11, 301}},
        // 150 × 100 is stored as 512 × 256 of tiles; only its own rectangle is written.
        {"150 by 100 across a tile edge", 200, 20, 150, 100, {20, 200, 120, 350}},
        {"negative corner", -40, -3, 50, 9, {-3, -40, 6, 10}},
    };
    for (const Case& c : cases) {
        raster::Layer m = pixel_layer(3, "c");
        m.mask = raster::Mask::create(pool(), true);
        m.mask->image.write_buffer(c.x, c.y, raster::FloatBuffer::filled(c.w, c.h, 1, 0.0f));
        // A disabled mask still gets its plane and rectangle; only the flag in the record tells
        // that it is off.
        m.mask->enabled = false;
        m.mask->density = 0.6f;
        psd::PsdLayerRecord r;
        auto plane = psd::psd_mask_plane(m, r);
        ASSERT_TRUE(plane) << c.what;
        EXPECT_EQ(plane->rect, (raster::Rect{c.want.left, c.want.top, c.want.right, c.want.bottom}))
            << c.what;
        // The plane refers to the mask's own tiles instead of a cropped copy, so the rectangle
        // alone limits what is written.
        EXPECT_TRUE(plane->image.shares_tiles_with(m.mask->image)) << c.what;
        EXPECT_EQ(r.mask->rect.left, c.want.left) << c.what;
        EXPECT_EQ(r.mask->rect.top, c.want.top) << c.what;
        EXPECT_EQ(r.mask->rect.right, c.want.right) << c.what;
        EXPECT_EQ(r.mask->rect.bottom, c.want.bottom) << c.what;
        EXPECT_TRUE(r.mask->disabled) << c.what;
        // 0.6 * 255 = 153.
        EXPECT_EQ(r.mask->density, 153) << c.what;
    }

    // Near the 32-bit limit; a default below one half is black.
    raster::Layer far = pixel_layer(2, "far");
    far.mask = raster::Mask::create(pool(), false);
    // The tile that holds this pixel starts at 2147483392 and ends at 2147483648, one more than a
    // signed 32-bit number can hold. Finding the rectangle must not overflow on that tile edge,
    // though the pixel's own right edge, 2147483601, still fits.
    far.mask->image.write_buffer(2147483600, 0, raster::FloatBuffer::filled(1, 1, 1, 1.0f));
    psd::PsdLayerRecord frec;
    ASSERT_TRUE(psd::psd_mask_plane(far, frec));
    EXPECT_EQ(frec.mask->rect.left, 2147483600);
    EXPECT_EQ(frec.mask->rect.right, 2147483601);
    EXPECT_EQ(frec.mask->default_colour, 0);
}

// The mask density and its disabled flag in the record bytes: parameters in place of the padding,
// so the mask data stays 20 bytes, and our reader takes them back.
TEST(PsdRecords, MaskDensityInTheRecordAndBack) {
    raster::Document doc = empty_doc(300, 20);
    auto L = pixel_layer(1, "dense");
    L.mask = raster::Mask::create(pool(), true);
    L.mask->image.write_buffer(3, 4, raster::FloatBuffer::filled(2, 2, 1, 0.2f));
    // A density that is a whole number of 255ths survives the trip through one byte, which allows
    // the exact comparison after the import.
    L.mask->density = 153 / 255.0f;
    auto M = pixel_layer(2, "full");
    M.mask = raster::Mask::create(pool(), false);
    // This second mask is disabled but has full density, so the flag and the density can be
    // checked apart from each other.
    M.mask->enabled = false;
    doc.layers = {L, M};
    psd::PsdMemorySink sink;
    ASSERT_TRUE(psd::write_psd_document(doc, sink).ok());
    auto file = psd::read_psd_header(sink.bytes(), raster::DecodeLimits::opening());
    ASSERT_TRUE(file.ok()) << file.error().message;
    ASSERT_EQ(file->layers.size(), 2u);
    ASSERT_TRUE(file->layers[0].mask);
    // Flag 0x10 says that mask parameters follow, here the density. The second mask has only flag
    // 2, disabled, because a density of 1 is not written.
    EXPECT_EQ(file->layers[0].mask->flags, 0x10);
    EXPECT_EQ(file->layers[0].mask->density, 153);
    EXPECT_FALSE(file->layers[0].real_mask);
    EXPECT_EQ(file->layers[1].mask->flags, 2);
    // The header reader reports a density that is not in the file as unset; the import below turns
    // that into 1.0.
    EXPECT_FALSE(file->layers[1].mask->density);

    auto back = psd::import_psd_document(sink.bytes(), raster::DecodeLimits::opening(), pool());
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back->layers[0].mask->density, 153 / 255.0f);
    EXPECT_TRUE(back->layers[0].mask->enabled);
    EXPECT_EQ(back->layers[1].mask->density, 1.0f);
    EXPECT_FALSE(back->layers[1].mask->enabled);
}

TEST(PsdRecords, VectorMaskKnots) {
    // A close after a last point that repeats the first anchor folds the two into one knot.
    const std::vector<raster::PathElement> square = {
        {K::move, {{{10, 10}}}}, {K::line, {{{20, 10}}}},
        {K::line, {{{20, 20}}}}, {K::cubic, {{{15, 25}, {8, 14}, {10, 10}}}},
        {K::close, {}},
    };
    // The closing cubic ends on the first anchor (10, 10). Its second control (8, 14) therefore
    // becomes the before-control of the first knot, and its first control (15, 25) the
    // after-control of (20, 20). Without the folding there would be four knots, two of them at the
    // same place.
    auto subs = psd::psd_vector_subpaths(square);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_TRUE(subs[0].closed);
    ASSERT_EQ(subs[0].knots.size(), 3u);
    EXPECT_EQ(subs[0].knots[0].before, (raster::PointF{8, 14}));
    EXPECT_EQ(subs[0].knots[2].after, (raster::PointF{15, 25}));

    // Drawing before the first move is dropped; a quadratic becomes its cubic controls; the
    // elements after a close go on in the same subpath.
    const std::vector<raster::PathElement> open = {
        {K::line, {{{1, 1}}}}, {K::move, {{{0, 0}}}}, {K::quad, {{{3, 6}, {6, 0}}}},
        {K::close, {}},        {K::line, {{{9, 9}}}}, {K::move, {{{4, 4}}}},
    };
    // The quadratic from (0, 0) over (3, 6) to (6, 0) gets controls two thirds of the way from
    // each end to its control point: (2, 4) and (4, 4). The close does not fold here, since (6, 0)
    // is not the first anchor, and the line to (9, 9) adds the third knot. The last move alone
    // makes an open subpath of one knot.
    subs = psd::psd_vector_subpaths(open);
    ASSERT_EQ(subs.size(), 2u);
    ASSERT_EQ(subs[0].knots.size(), 3u);
    EXPECT_TRUE(subs[0].closed);
    EXPECT_EQ(subs[0].knots[0].after, (raster::PointF{2, 4}));
    EXPECT_EQ(subs[0].knots[1].before, (raster::PointF{4, 4}));
    EXPECT_EQ(subs[0].knots[2].anchor, (raster::PointF{9, 9}));
    EXPECT_FALSE(subs[1].closed);

    raster::VectorMask vm;
    vm.path = square;
    vm.fill_rule = raster::FillRule::even_odd;
    vm.inverted = true;
    vm.enabled = false;
    const Row b = psd::encode_vector_mask(vm, 40, 0);
    // After 8 bytes of version and flags come records of 26 bytes: two leading ones, one for the
    // subpath and three for its knots. They start at bytes 8, 34, 60 and 86, the offsets used
    // below.
    ASSERT_EQ(b.size(), 8u + 26 * (2 + 1 + 3));
    EXPECT_EQ(be32(b, 0), 3u);
    // The flags add up from inverted, 1, and disabled, 4.
    EXPECT_EQ(be32(b, 4), 5u);
    EXPECT_EQ(Row(b.begin() + 8, b.begin() + 12), (Row{0, 6, 0, 1}));  // fill rule: even-odd
    // The first two bytes of a record are its selector; 8 is the second leading record, the
    // initial fill.
    EXPECT_EQ(Row(b.begin() + 34, b.begin() + 36), (Row{0, 8}));
    EXPECT_EQ(Row(b.begin() + 60, b.begin() + 64), (Row{0, 0, 0, 3}));  // closed, three knots
    // Selector 1 marks a knot of a closed subpath.
    EXPECT_EQ(Row(b.begin() + 86, b.begin() + 88), (Row{0, 1}));
    // Before-control y of the first knot: 14 / 1 (a height of 0 counts as 1); its x: 8 / 40
    // of 2^24; then the anchor.
    EXPECT_EQ(be32(b, 88), 14u << 24);
    EXPECT_EQ(be32(b, 96), 10u << 24);
    // 8 / 40 = 0.2, and 0.2 * 16777216 rounds to 3355443.
    EXPECT_EQ(be32(b, 92), std::uint32_t(std::lround(8.0 / 40 * (1 << 24))));
    vm.fill_rule = raster::FillRule::nonzero;
    vm.path.clear();
    // An empty path leaves the two leading records, 2 * 26 = 52 bytes. Byte 11 is the low byte of
    // the fill rule, which is 0 for nonzero.
    EXPECT_EQ(psd::encode_vector_mask(vm, 40, 40).size(), 8u + 52);
    EXPECT_EQ(psd::encode_vector_mask(vm, 40, 40)[11], 0);

    // Coordinates with no fixed-point form must still give defined bytes, as converting NaN or a
    // huge double to an integer is undefined in C++. The subpath is open, so its selectors are 3
    // and 4 in place of 0 and 1.
    const psd::PsdSubpath nan_knot{{{{std::nan(""), -1e30}, {0, 0}, {0, 0}, true}}, false};
    const Row n =
        psd::encode_vector_mask({nan_knot}, false, false, raster::FillRule::nonzero, 4, 4);
    EXPECT_EQ(Row(n.begin() + 60, n.begin() + 62), (Row{0, 3}));
    EXPECT_EQ(Row(n.begin() + 86, n.begin() + 88), (Row{0, 4}));
    // The lowest value the signed format can hold, -128 canvas heights.
    EXPECT_EQ(be32(n, 88), 0x80000000u);  // y far below: clamped
    EXPECT_EQ(be32(n, 92), 0u);           // x not a number
}

// A vector mask made by the reader's own shape (move, cubics, closing cubic, close) comes back
// unchanged, fill rule, inversion and disabled flag included.
TEST(PsdRecords, VectorMaskRoundTrip) {
    // Both sides are powers of two and each coordinate below is a multiple of 1/8, so dividing by
    // the canvas size and scaling by 2^24 loses nothing. That is why the masks can be compared
    // with == at the end; with other sizes the round trip could be off by a rounding.
    raster::Document doc = empty_doc(256, 128);
    auto L = pixel_layer(1, "v");
    raster::VectorMask vm;
    vm.path = {{K::move, {{{10.5, 20.25}}}},
               {K::cubic, {{{30, 20.25}, {40.125, 60}, {50, 64}}}},
               {K::cubic, {{{60, 70}, {-5, 127.5}, {3, 100}}}},
               {K::cubic, {{{1, 90}, {10.5, 30}, {10.5, 20.25}}}},
               {K::close, {}},
               {K::move, {{{200, 5}}}},
               {K::cubic, {{{210, 5}, {255.75, 6}, {256, 6}}}}};
    for (auto rule : {raster::FillRule::nonzero, raster::FillRule::even_odd})
        for (bool inverted : {false, true}) {
            vm.fill_rule = rule;
            vm.inverted = inverted;
            // Enabled is tied to the inversion, so four rounds cover both values of each flag.
            vm.enabled = !inverted;
            L.vector_mask = vm;
            doc.layers = {L};
            psd::PsdMemorySink sink;
            ASSERT_TRUE(psd::write_psd_document(doc, sink).ok());
            auto back =
                psd::import_psd_document(sink.bytes(), raster::DecodeLimits::opening(), pool());
            ASSERT_TRUE(back.ok());
            ASSERT_TRUE(back->layers[0].vector_mask);
            EXPECT_EQ(*back->layers[0].vector_mask, vm);
        }
}

using every_kind::tysh_block;

TEST(PsdRecords, ContentBlocksByKind) {
    raster::Document doc = empty_doc();
    auto img = raster::TiledImage::new_layer_image(pool(), raster::ColourMode::rgb,
                                                   raster::SampleDepth::u8);
    img.write_buffer(0, 0, raster::FloatBuffer::filled(3, 3, 4, 1.0f));
    // The kept block separates its lines with \r where the layer's text has \n. The two must count
    // as equal for the first layer, or its block would be thrown away though nothing was edited.
    const auto tysh = std::make_shared<const Row>(tysh_block("Two\rlines"));
    auto text = [&](std::uint32_t id, std::string t, raster::SharedBytes kept) {
        return raster::Layer::make(id, "t", raster::TextContent{img, std::move(t), kept});
    };
    auto smart =
        [&](std::uint32_t id,
            std::variant<raster::SmartContent::Embedded, raster::SmartContent::Linked> src) {
            raster::SmartContent s;
            s.image = img;
            s.source = std::move(src);
            return raster::Layer::make(id, "s", std::move(s));
        };
    // Embedded bytes count as a placed-layer block only if they begin with this tag. Layers 6 and
    // 7 test the refusals: three bytes are too short for the tag, and the other four differ in the
    // first letter.
    const Row sold = {'s', 'o', 'L', 'D', 0, 0, 0, 4};
    doc.layers = {
        text(1, "Two\nlines", tysh),
        text(2, "Two lines", tysh),
        text(3, "Plain ü", nullptr),
        smart(4, raster::SmartContent::Embedded{"e", std::make_shared<const Row>(sold)}),
        smart(5, raster::SmartContent::Linked{"/tmp/x.png"}),
        smart(6,
              raster::SmartContent::Embedded{"e", std::make_shared<const Row>(Row{'s', 'o', 'L'})}),
        smart(7, raster::SmartContent::Embedded{"e", std::make_shared<const Row>(
                                                         Row{'x', 'o', 'L', 'D'})}),
        raster::Layer::make(8, "k",
                            raster::KeptAdjustmentContent{
                                {'s', 'e', 'l', 'c'}, std::make_shared<const Row>(Row{1, 2, 3})}),
    };
    const auto rp = psd::build_psd_layer_records(doc);
    ASSERT_EQ(rp.records.size(), 8u);
    // Joins the block keys of one record, so a single comparison checks number, order and names;
    // no blocks gives an empty string.
    auto keys = [&](std::size_t i) {
        std::string s;
        for (const auto& b : rp.records[i].blocks) s += key_text(b.key) + ";";
        return s;
    };
    // Kept text bytes go out unchanged while their text still equals the layer's. For layer 2 the
    // text differs, so the stale block is dropped and the plain text is written under "qvtx".
    EXPECT_EQ(keys(0), "TySh;");
    EXPECT_EQ(rp.records[0].blocks[0].data, *tysh);
    EXPECT_EQ(keys(1), "qvtx;");
    EXPECT_EQ(rp.records[1].blocks[0].data, (Row{'T', 'w', 'o', ' ', 'l', 'i', 'n', 'e', 's'}));
    EXPECT_EQ(keys(2), "qvtx;");
    // "Plain ü" has seven characters but eight bytes in UTF-8.
    EXPECT_EQ(rp.records[2].blocks[0].data.size(), 8u);
    EXPECT_EQ(keys(3), "SoLd;");
    EXPECT_EQ(rp.records[3].blocks[0].data, sold);
    // A linked source and embedded bytes without the tag write no block at all; those layers are
    // left with their pixels.
    EXPECT_EQ(keys(4), "");
    EXPECT_EQ(keys(5), "");
    EXPECT_EQ(keys(6), "");
    EXPECT_EQ(keys(7), "selc;");
    EXPECT_EQ(rp.records[7].blocks[0].data, (Row{1, 2, 3}));
    // Text and smart layers write their stored picture as it is, sharing its tiles. Only the kept
    // adjustment, record 7, has no pixels, and as nothing had to be computed the rendered list
    // stays empty.
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_TRUE(rp.records[i].has_pixel_data) << i;
        ASSERT_TRUE(rp.pixels[i]) << i;
        EXPECT_TRUE(rp.pixels[i]->image.shares_tiles_with(img)) << i;
    }
    EXPECT_FALSE(rp.records[7].has_pixel_data);
    EXPECT_TRUE(rp.rendered.empty());
}

// Selective colour, replace colour and shadows-highlights stand in the file with the picture
// below them adjusted, at the top level and unclipped only.
TEST(PsdRecords, AdjustmentsPsdCannotExpressCarryTheirPicture) {
    raster::Document doc = empty_doc(40, 20);
    const records::Adjustment sel = records::adjust::SelectiveColor{0, {100, 0, 0, 0}};
    // The content holds the variant's index next to the value, and the two must agree, so the
    // helper derives one from the other.
    auto adj = [&](std::uint32_t id, const records::Adjustment& a) {
        return raster::Layer::make(
            id, "adj",
            raster::AdjustmentContent{std::make_shared<const records::Adjustment>(a),
                                      std::uint8_t(a.index())});
    };
    doc.layers.push_back(adj(1, sel));  // nothing below: an empty picture
    auto base = raster::TiledImage::new_layer_image(pool(), raster::ColourMode::rgb,
                                                    raster::SampleDepth::u8);
    auto red = raster::FloatBuffer::filled(30, 20, 4, 1.0f);
    // Clears green and blue in each group of four samples and leaves red and alpha at 1.
    for (std::size_t i = 0; i < red.data.size(); i += 4) red.data[i + 1] = red.data[i + 2] = 0;
    base.write_buffer(0, 0, red);
    doc.layers.push_back(raster::Layer::make(2, "red", raster::PixelContent{base}));
    doc.layers.push_back(adj(3, sel));
    auto clipped = adj(4, sel);
    clipped.clipped = true;
    doc.layers.push_back(clipped);
    doc.layers.push_back(group(6, "g", {adj(5, sel)}));
    auto masked = adj(7, records::adjust::ShadowsHighlights{50, 0});
    masked.mask = raster::Mask::create(pool(), true);
    masked.mask->image.write_buffer(0, 0, raster::FloatBuffer::filled(10, 20, 1, 0.0f));
    doc.layers.push_back(masked);

    const auto rp = psd::build_psd_layer_records(doc);
    ASSERT_EQ(rp.records.size(), 8u);
    // Records are 0 the first adjustment, 1 red, 2 the adjustment above it, 3 the clipped one, 4
    // the group's end marker, 5 the one inside, 6 the group and 7 the masked one. Those with
    // nothing below, clipped or inside a group get no picture, only their "qvaj" block.
    for (std::size_t i : {0u, 3u, 5u}) {
        EXPECT_FALSE(rp.records[i].has_pixel_data) << i;
        EXPECT_EQ(key_text(rp.records[i].blocks.at(0).key), "qvaj") << i;
    }
    EXPECT_EQ(rp.rendered, (std::vector<std::size_t>{2, 7}));
    ASSERT_TRUE(rp.pixels[2]);
    // The canvas is 40 wide but the red layer only 30, so the picture stops where the content
    // below it stops.
    EXPECT_EQ(rp.pixels[2]->rect, (raster::Rect{0, 0, 30, 20}));
    // What the compositor shows over the red layer, as the pixels of the record.
    const auto want = raster::composite_rect(
        [&] {
            raster::Document d = doc.shallow_clone();
            // Keeps the first adjustment, the red layer and the adjustment under test. Layers
            // above must not take part, since the record's picture shows only what lies at or
            // below its own layer. Resizing a clone leaves the document whole.
            d.layers.resize(3);
            return d;
        }(),
        {0, 0, 30, 20});
    const auto got = rp.pixels[2]->image.read_rect({0, 0, 30, 20});
    // Record pixels have 8 bits and the compositor gives floats, so they may differ by half a step
    // of 1/255; 0.51 leaves a little room for float error.
    for (std::size_t i = 0; i < got.data.size(); ++i)
        ASSERT_NEAR(got.data[i], want.data[i], 0.51f / 255) << i;
    EXPECT_LT(got.data[0], 0.9f);  // cyan ink added to the reds
    // The shadows-highlights picture is whole; the record's mask, applied once by the reader,
    // hides its left ten columns (masking the pixels as well would square a soft mask).
    ASSERT_TRUE(rp.pixels[7]);
    EXPECT_EQ(rp.pixels[7]->rect, (raster::Rect{0, 0, 30, 20}));
    const auto shown = rp.pixels[7]->image.read_rect({0, 0, 30, 20});
    EXPECT_GT(shown.pixel(5, 5)[3], 0.99f);
    ASSERT_TRUE(rp.masks[7]);
    EXPECT_LT(rp.masks[7]->image.read_rect({5, 5, 6, 6}).data[0], 0.01f);
}

TEST(PsdRecords, PatternFillRendersItsPixels) {
    // 300 pixels reach past one tile of 256, so the rendered pattern has to go on correctly over a
    // tile edge.
    raster::Document doc = empty_doc(300, 10);
    raster::PatternFill pat;
    pat.image = raster::TiledImage::new_layer_image(pool(), raster::ColourMode::rgb,
                                                    raster::SampleDepth::u8);
    auto cell = raster::FloatBuffer::filled(2, 2, 4, 1.0f);
    // One of the four pixels differs from the rest, so a shifted or mirrored repeat would show.
    cell.pixel(0, 0)[0] = 0;
    pat.image.write_buffer(0, 0, cell);
    pat.width = pat.height = 2;
    const raster::Fill fill = pat;
    doc.layers.push_back(raster::Layer::make(
        1, "pattern", raster::FillContent{std::make_shared<const raster::Fill>(fill)}));
    const auto rp = psd::build_psd_layer_records(doc);
    ASSERT_EQ(rp.records.size(), 1u);
    // The fill has no block of its own here, so its pixels are all that the record carries, and
    // the rendered list names it.
    EXPECT_TRUE(rp.records[0].blocks.empty());
    ASSERT_TRUE(rp.pixels[0]);
    EXPECT_EQ(rp.pixels[0]->rect, (raster::Rect{0, 0, 300, 10}));
    EXPECT_EQ(rp.rendered, (std::vector<std::size_t>{0}));
    // Despite its name this function also draws pattern fills.
    const auto want = raster::render_gradient_fill(fill, {0, 0, 300, 10}, 3, 300, 10);
    const auto got = rp.pixels[0]->image.read_rect({0, 0, 300, 10});
    for (std::size_t i = 0; i < got.data.size(); ++i)
        ASSERT_NEAR(got.data[i], want.data[i], 0.51f / 255) << i;
}

// Neither layer stores tiles, as a solid fill and an adjustment are only parameters. Any tile lost
// during a save must then belong to an image the writer made.
raster::Document lost_doc(const std::shared_ptr<raster::TilePool>& p, bool adjusted) {
    raster::Document d;
    d.pool = p;
    d.width = d.height = 300;
    const raster::Fill solid = raster::SolidFill{{0.2f, 0.4f, 0.6f}};
    d.layers.push_back(raster::Layer::make(
        1, "Colour", raster::FillContent{std::make_shared<const raster::Fill>(solid)}));
    if (adjusted) {
        const records::Adjustment a = records::adjust::ReplaceColor{0, 40, 10, 0, 0};
        d.layers.push_back(raster::Layer::make(
            2, "Replace",
            raster::AdjustmentContent{std::make_shared<const records::Adjustment>(a),
                                      std::uint8_t(a.index())}));
    }
    return d;
}

// Tiles the writer makes for itself can be lost as well: the file is then refused, naming the
// layer whose picture was incomplete, or "an earlier edit" when no layer's was.
TEST(PsdRecords, LostTilesOfTheWritersOwnImages) {
    test_support::TempFolder dir("psdw-own-lost");
    for (bool adjusted : {false, true}) {
        SCOPED_TRACE(adjusted);
        auto p = raster::TilePool::create(64 * 256 * 256 * 4, dir.path);
        const raster::Document doc = lost_doc(p, adjusted);
        // A budget of one byte pushes tiles out to the scratch file, so they have to be read back.
        // Without it they could stay in memory and the read fault would never be met.
        p->set_budget(1);
        // The fault is spent by the first save: the second one below succeeds with the same pool
        // and nothing reset.
        p->faults().read = 1;
        psd::PsdMemorySink sink;
        auto st = psd::write_psd_document(doc, sink);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().kind, raster::ImageWriteError::Kind::lost_pixels);
        const std::string name = adjusted ? "Replace" : "an earlier edit";
        EXPECT_EQ(st.error().layers, (std::vector<std::string>{name}));
        EXPECT_EQ(st.error().message(),
                  "some pixels could not be read back from the scratch file (" + name + ")");
        // The document itself holds no lost tile: the next save goes through.
        psd::PsdMemorySink again;
        EXPECT_TRUE(psd::write_psd_document(doc, again).ok());
    }
}

}  // namespace

namespace {

// A layer's description ("qvlx", kept like other blocks) comes back byte for byte whatever the
// parity of its length, although blocks are stored padded to an even length.
TEST(PsdRecords, LayerExtraSurvivesEitherLength) {
    // The two texts differ by one byte, so the descriptions do too and one of them has an odd
    // length.
    for (const std::string& text : {std::string("a"), std::string("ab")}) {
        raster::Document doc = empty_doc();
        auto L = pixel_layer(1, "described");
        records::LayerExtra extra;
        extra.text = records::default_text_spec();
        extra.text->text = text;
        ASSERT_TRUE(records::write_layer_extra(L, extra));
        // Copied before the save as the reference to compare with; write_layer_extra has put the
        // description in the layer's first kept block.
        const Row json = *L.kept_blocks.at(0).bytes;
        doc.layers = {L};
        psd::PsdMemorySink sink;
        ASSERT_TRUE(psd::write_psd_document(doc, sink).ok());
        auto back = psd::import_psd_document(sink.bytes(), raster::DecodeLimits::opening(), pool());
        ASSERT_TRUE(back.ok());
        ASSERT_EQ(back->layers.size(), 1u);
        const auto& kept = back->layers[0].kept_blocks;
        ASSERT_EQ(kept.size(), 1u);
        // Raw bytes are compared before parsing, because a padding byte left at the end could go
        // unnoticed by the parser.
        EXPECT_EQ(*kept[0].bytes, json) << json.size();
        const auto got = records::read_layer_extra(kept);
        ASSERT_TRUE(got && got->text) << json.size();
        EXPECT_EQ(got->text->text, text);
    }
}

}  // namespace
}  // namespace records_test
