// Document -> PSD -> document keeps every layer kind in every colour mode and depth; a second
// round changes no byte.
#include <cstring>

#include <gtest/gtest.h>

#include "every_kind.h"
#include "psd/import.h"
#include "psd/writer_document.h"
#include "raster/fill_render.h"

namespace every_kind_test {

namespace {

using every_kind::Row;

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failed write the
// caller still gets whatever the sink holds.
Row write(const raster::Document& doc) {
    psd::PsdMemorySink sink;
    auto st = psd::write_psd_document(doc, sink);
    EXPECT_TRUE(st.ok()) << (st.ok() ? "" : st.error().message());
    return sink.take();
}

// On failure this returns an empty document, so the caller runs on and stops at its first size
// check instead of reading a missing result. Images go into the same pool as the expected
// document's.
raster::Document read(const Row& bytes) {
    auto r = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), every_kind::pool());
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
    return r.ok() ? std::move(*r) : raster::Document{};
}

// Compares two images over one rect. The channel counts must agree first, because the loop indexes
// both buffers by the size of the first.
void expect_same_samples(const raster::TiledImage& want, const raster::TiledImage& got,
                         raster::Rect r, const std::string& what) {
    ASSERT_EQ(want.samples_per_pixel(), got.samples_per_pixel()) << what;
    EXPECT_EQ(want.depth(), got.depth()) << what;
    const auto a = want.read_rect(r), b = got.read_rect(r);
    // memcmp compares the bits of the floats, so 0 and -0 count as different and equal NaN
    // patterns as the same. Only the first three differences are printed, but bad goes on
    // counting, so the last check reports the total.
    std::size_t bad = 0;
    for (std::size_t i = 0; i < a.data.size(); ++i)
        if (std::memcmp(&a.data[i], &b.data[i], 4) != 0 && bad++ < 3)
            ADD_FAILURE() << what << " sample " << i << ": " << a.data[i] << " vs " << b.data[i];
    EXPECT_EQ(bad, 0u) << what;
}

raster::Rect canvas() {
    return {0, 0, std::int32_t(every_kind::width), std::int32_t(every_kind::height)};
}

// The smallest rect holding both r and the tiles the image stores, or r itself when there are
// none. For the mask painted from x = 20 to 300 it reaches at least x = 300, where the canvas
// alone would end at 256.
raster::Rect with_stored_tiles(raster::Rect r, const raster::TiledImage& img) {
    const raster::Rect t = raster::stored_tiles_rect(img);
    if (t.empty()) return r;
    return {std::min(r.x0, t.x0), std::min(r.y0, t.y0), std::max(r.x1, t.x1), std::max(r.y1, t.y1)};
}

// Joins the blocks into one string, so a single comparison covers keys, bytes and order. A block
// with null bytes reads "key=;", the same as one with empty bytes.
std::string blocks_text(const std::vector<raster::KeptBlock>& blocks) {
    std::string s;
    for (const auto& b : blocks) {
        s += std::string(b.key.begin(), b.key.end()) + "=";
        if (b.bytes) s.append(b.bytes->begin(), b.bytes->end());
        s += ";";
    }
    return s;
}

// Compares the wanted layer w with the layer read back, g, and calls itself for the children of
// groups. Layer ids are not compared. A failed ASSERT leaves only the current call, so the
// siblings are still checked.
void expect_same_layer(const raster::Document& doc, const raster::Layer& w, const raster::Layer& g,
                       const std::string& where) {
    // Grows into a path such as "/Open/Masked", which names the layer in each failure message.
    const std::string at = where + "/" + w.name;
    SCOPED_TRACE(at);
    EXPECT_EQ(g.name, w.name);
    EXPECT_EQ(g.blend, w.blend);
    EXPECT_EQ(g.opacity, w.opacity);
    EXPECT_EQ(g.fill_opacity, w.fill_opacity);
    EXPECT_EQ(g.visible, w.visible);
    EXPECT_EQ(g.clipped, w.clipped);
    EXPECT_EQ(g.locks, w.locks);
    EXPECT_EQ(blocks_text(g.kept_blocks), blocks_text(w.kept_blocks));
    // The text and shape descriptions travel as the kept "qvlx" block.
    const auto we = records::read_layer_extra(w.kept_blocks);
    const auto ge = records::read_layer_extra(g.kept_blocks);
    // Both must be present or both absent, or reading *ge below would be undefined.
    ASSERT_EQ(ge.has_value(), we.has_value());
    if (we) {
        // Comparing the JSON covers the whole description at once and prints both sides when they
        // differ.
        EXPECT_EQ(records::layer_extra_json(*ge), records::layer_extra_json(*we));
    }
    EXPECT_EQ(g.vector_mask, w.vector_mask);
    ASSERT_EQ(g.mask.has_value(), w.mask.has_value());
    if (w.mask) {
        EXPECT_EQ(g.mask->enabled, w.mask->enabled);
        EXPECT_EQ(g.mask->density, w.mask->density);
        EXPECT_EQ(g.mask->linked, w.mask->linked);
        // Checked apart from the samples, since the default also applies beyond the rect compared
        // next.
        EXPECT_EQ(g.mask->image.default_value(), w.mask->image.default_value());
        expect_same_samples(w.mask->image, g.mask->image,
                            with_stored_tiles(canvas(), w.mask->image), at + " mask");
    }

    if (const auto* f = std::get_if<raster::FillContent>(&w.kind);
        f && std::holds_alternative<raster::PatternFill>(*f->fill)) {
        // PSD keeps a pattern fill as the pixels it shows.
        const auto* p = std::get_if<raster::PixelContent>(&g.kind);
        ASSERT_NE(p, nullptr);
        // The rendered pattern goes through an image of the document's own mode and depth, so it
        // is rounded like the stored pixels before the two are compared.
        auto want = raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
        want.write_buffer(
            0, 0,
            raster::render_gradient_fill(*f->fill, canvas(), raster::colour_channels(doc.mode),
                                         doc.width, doc.height));
        expect_same_samples(want, p->image, canvas(), at);
        // Returns before the check that both kinds are equal, which would fail here by design.
        return;
    }
    if (const auto* s = std::get_if<raster::SmartContent>(&w.kind);
        s && std::holds_alternative<raster::SmartContent::Linked>(s->source)) {
        // A linked source has no PSD block: its pixels stay, as a pixel layer.
        const auto* p = std::get_if<raster::PixelContent>(&g.kind);
        ASSERT_NE(p, nullptr);
        expect_same_samples(s->image, p->image, canvas(), at);
        return;
    }
    // Must come before the visit: std::get<T>(g.kind) throws if the layer read back holds another
    // kind.
    ASSERT_EQ(g.kind.index(), w.kind.index());
    // The type of the wanted content picks the branch at compile time. A content type without a
    // branch would be checked by its kind index alone.
    std::visit(
        [&](const auto& wk) {
            using T = std::decay_t<decltype(wk)>;
            const T& gk = std::get<T>(g.kind);
            if constexpr (std::is_same_v<T, raster::PixelContent>) {
                expect_same_samples(wk.image, gk.image, canvas(), at);
            } else if constexpr (std::is_same_v<T, raster::GroupContent>) {
                EXPECT_EQ(gk.open, wk.open);
                ASSERT_EQ(gk.children.size(), wk.children.size());
                // Order counts: children are compared pairwise, and the size check above keeps the
                // index within both lists.
                for (std::size_t i = 0; i < wk.children.size(); ++i)
                    expect_same_layer(doc, wk.children[i], gk.children[i], at);
            } else if constexpr (std::is_same_v<T, raster::AdjustmentContent>) {
                EXPECT_EQ(gk.kind, wk.kind);
                ASSERT_TRUE(gk.adjustment);
                // The settings must match exactly, without tolerance. EXPECT_TRUE leaves the
                // printing to the JSON below, which shows which setting differs.
                EXPECT_TRUE(gk.adjustment->variant() == wk.adjustment->variant())
                    << records::adjustment_to_json(*gk.adjustment).dump() << " vs "
                    << records::adjustment_to_json(*wk.adjustment).dump();
            } else if constexpr (std::is_same_v<T, raster::FillContent>) {
                ASSERT_EQ(gk.fill->index(), wk.fill->index());
                if (const auto* ws = std::get_if<raster::SolidFill>(wk.fill.get())) {
                    EXPECT_EQ(std::get<raster::SolidFill>(*gk.fill).color, ws->color);
                } else {
                    // Pattern fills have returned above, so a fill that is not solid is a gradient
                    // here. The index check lets both std::get calls succeed.
                    const auto& a = std::get<raster::Gradient>(*wk.fill);
                    const auto& b = std::get<raster::Gradient>(*gk.fill);
                    ASSERT_EQ(b.stops.size(), a.stops.size());
                    for (std::size_t i = 0; i < a.stops.size(); ++i) {
                        EXPECT_EQ(b.stops[i].color, a.stops[i].color) << i;
                        EXPECT_EQ(b.stops[i].position, a.stops[i].position) << i;
                    }
                    ASSERT_EQ(b.opacity.size(), a.opacity.size());
                    for (std::size_t i = 0; i < a.opacity.size(); ++i) {
                        EXPECT_EQ(b.opacity[i].position, a.opacity[i].position) << i;
                        EXPECT_EQ(b.opacity[i].opacity, a.opacity[i].opacity) << i;
                    }
                    EXPECT_EQ(b.angle, a.angle);
                    EXPECT_EQ(b.scale, a.scale);
                    // The offsets may differ by the few last-place units EXPECT_FLOAT_EQ allows;
                    // angle, scale and stops must be exact.
                    EXPECT_FLOAT_EQ(b.offset_x, a.offset_x);
                    EXPECT_FLOAT_EQ(b.offset_y, a.offset_y);
                    EXPECT_EQ(b.reverse, a.reverse);
                    EXPECT_EQ(b.kind, a.kind);
                }
            } else if constexpr (std::is_same_v<T, raster::TextContent>) {
                EXPECT_EQ(gk.text, wk.text);
                expect_same_samples(wk.image, gk.image, canvas(), at);
                // Kept type data comes back only while it matched the text.
                const bool matched =
                    wk.kept_tysh && psd::read_type_layer_text(*wk.kept_tysh) == wk.text;
                ASSERT_EQ(bool(gk.kept_tysh), matched);
                if (matched) {
                    EXPECT_EQ(*gk.kept_tysh, *wk.kept_tysh);
                }
            } else if constexpr (std::is_same_v<T, raster::SmartContent>) {
                expect_same_samples(wk.image, gk.image, canvas(), at);
                // Linked sources have returned above, so the wanted source is embedded. If the one
                // read back were not, std::get would throw and the test would fail.
                const auto& we2 = std::get<raster::SmartContent::Embedded>(wk.source);
                const auto& ge2 = std::get<raster::SmartContent::Embedded>(gk.source);
                EXPECT_EQ(ge2.name, we2.name);
                EXPECT_EQ(*ge2.bytes, *we2.bytes);
            } else if constexpr (std::is_same_v<T, raster::KeptAdjustmentContent>) {
                EXPECT_EQ(gk.key, wk.key);
                EXPECT_EQ(*gk.bytes, *wk.bytes);
            }
        },
        w.kind);
}

// One run of the test. twice also asks for the second round, which needs two more writes and one
// more read.
struct Case {
    raster::ColourMode mode;
    raster::SampleDepth depth;
    bool twice = false;
};

class EveryKind : public ::testing::TestWithParam<Case> {};

TEST_P(EveryKind, DocumentToPsdToDocumentIsLossless) {
    const raster::Document doc = every_kind::document(GetParam().mode, GetParam().depth);
    const Row bytes = write(doc);
    const raster::Document got = read(bytes);
    EXPECT_EQ(got.width, doc.width);
    EXPECT_EQ(got.height, doc.height);
    EXPECT_EQ(got.mode, doc.mode);
    EXPECT_EQ(got.depth, doc.depth);
    EXPECT_EQ(got.resolution, doc.resolution);
    EXPECT_EQ(got.metadata.xmp, doc.metadata.xmp);
    EXPECT_EQ(got.metadata.iptc, doc.metadata.iptc);
    // ASSERT rather than EXPECT, because the loop indexes both lists by the size of the first. The
    // same goes for the layers below.
    ASSERT_EQ(got.kept_resources.size(), doc.kept_resources.size());
    for (std::size_t i = 0; i < doc.kept_resources.size(); ++i) {
        EXPECT_EQ(got.kept_resources[i].id, doc.kept_resources[i].id);
        EXPECT_EQ(*got.kept_resources[i].bytes, *doc.kept_resources[i].bytes);
    }
    ASSERT_EQ(got.layers.size(), doc.layers.size());
    for (std::size_t i = 0; i < doc.layers.size(); ++i)
        expect_same_layer(doc, doc.layers[i], got.layers[i], "");

    // What came back writes the same file again, byte for byte (two cases suffice: the cost is
    // in compositing, not in the form).
    if (GetParam().twice) {
        // The stable form is judged from the document read back, not from doc. The first trip
        // turns the pattern and linked layers into pixel layers and drops unmatched type data, so
        // the first file's bytes need not equal the second's.
        const Row again = write(got);
        EXPECT_TRUE(write(read(again)) == again);
    }
}

// Builds names such as "rgb_u8" by using the enum values as indexes, so the tables must follow the
// order of the enums. The & 3 keeps the index inside the four entries.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    static const char* const modes[] = {"gray", "rgb", "cmyk", "lab"};
    static const char* const depths[] = {"u8", "u16", "f16", "f32"};
    return std::string(modes[unsigned(info.param.mode) & 3]) + "_" +
           depths[unsigned(info.param.depth) & 3];
}

// Covers each of the four modes at least once, but not each pairing with a depth. The mode and
// depth pairs must stay distinct, because googletest requires unique names and case_name uses
// nothing else.
INSTANTIATE_TEST_SUITE_P(
    ModesAndDepths, EveryKind,
    ::testing::Values(Case{raster::ColourMode::rgb, raster::SampleDepth::u8, true},
                      Case{raster::ColourMode::rgb, raster::SampleDepth::u16},
                      Case{raster::ColourMode::rgb, raster::SampleDepth::f32},
                      Case{raster::ColourMode::cmyk, raster::SampleDepth::u8},
                      Case{raster::ColourMode::lab, raster::SampleDepth::u16, true},
                      Case{raster::ColourMode::gray, raster::SampleDepth::u8}),
    case_name);

}  // namespace
}  // namespace every_kind_test
