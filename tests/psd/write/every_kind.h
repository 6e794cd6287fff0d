/*
 * Builds one fixed test document for a given colour mode and sample depth. The small helpers make
 * pixels, masks, paths, fills and adjustments from plain arithmetic or constants, so equal
 * arguments give equal content. document() then assembles them bottom up: child layers are
 * gathered in lists, the lists are moved into groups, and the groups join the top level. All
 * images draw on one shared tile pool, and one counter numbers the layers in the order they are
 * made.
 */
#pragma once
// A document holding every layer kind the writer knows, with values PSD stores exactly (pixel
// samples on the depth's grid, opacities in 255ths, stop positions in 4096ths, path points in
// 2^-16 pixels), so that writing and reading it back must give it again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "psd/descriptor.h"
#include "psd/writer_descriptor.h"
#include "raster/document.h"
#include "records/adjust/adjustment.h"
#include "records/layer_extra.h"

namespace every_kind {

using Row = std::vector<std::uint8_t>;
using K = raster::PathElement::Kind;
namespace ra = records::adjust;

// The function-local static makes one pool on the first call and hands the same one to every later
// caller. Since this is an inline function, that holds across all source files that include the
// header.
inline std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// PSD stores path points as fractions of the canvas with 24 fractional bits, so a width of 256
// gives steps of 256 / 2^24 = 2^-16 pixel, and a height of 128 gives steps half as large. With
// sizes that are not powers of two the points in vector_mask() would be rounded.
inline constexpr std::uint32_t width = 256, height = 128;

// Maps a counter to a sample value that the depth can hold exactly; k wraps, so large counters are
// fine.
inline float level(raster::SampleDepth d, unsigned k) {
    if (d == raster::SampleDepth::u8) return float(k % 256) / 255.0f;
    // The + 3 makes the low byte differ from the high byte: k = 1 gives 260, or 0x0104. A path
    // that squeezed 16-bit samples through 8 bits would therefore change the value.
    if (d == raster::SampleDepth::u16) return float((k * 257 + 3) % 65536) / 65535.0f;
    // Float samples sit on no integer grid, and k % 1000 from 997 up gives values just above 1, so
    // clamping or rounding on the way would show.
    return float(k % 1000) / 997.0f + 0.000123f;
}

// Colour and alpha on the depth's grid; alpha above one half, so the rect is the content.
inline raster::TiledImage pixels(raster::ColourMode mode, raster::SampleDepth d, raster::Rect r,
                                 unsigned seed) {
    // The buffer starts at 0,0 whatever the rect is; only write_buffer places it at r.x0, r.y0.
    // One channel is added to the colour channels for alpha, which comes last.
    auto img = raster::TiledImage::new_layer_image(pool(), mode, d);
    const unsigned n = raster::colour_channels(mode) + 1;
    auto buf = raster::FloatBuffer::filled(r.width(), r.height(), n, 0.0f);
    for (std::size_t y = 0; y < buf.height; ++y)
        for (std::size_t x = 0; x < buf.width; ++x)
            for (unsigned c = 0; c < n; ++c) {
                // The steps differ for x, y and channel, so swapped axes or channels give other
                // samples, and the seed sets layers apart. With seed 1, x = 2, y = 1 and c = 0, k
                // is 13 + 6 + 7 = 26, which is 26/255 at 8 bits.
                const unsigned k = unsigned(seed * 13 + x * 3 + y * 7 + c * 11);
                buf.pixel(x, y)[c] = c + 1 == n ? level(d, 128 + k % 128) : level(d, k);
            }
    img.write_buffer(r.x0, r.y0, buf);
    return img;
}

// Takes the row by value and moves it into a shared constant buffer, so layers can share the bytes
// but not alter them.
inline raster::SharedBytes bytes(Row b) {
    return std::make_shared<const Row>(std::move(b));
}

// The smallest "TySh" block our reader takes: versions, transform, and a descriptor with "Txt ".
inline Row tysh_block(const std::string& text) {
    // Numbers in the block are big-endian: these two bytes are version 1.
    Row b = {0, 1};
    // The transform is six 8-byte numbers, 48 bytes in all, left at zero here.
    b.insert(b.end(), 48, 0);
    // Text version 50 in two bytes, then descriptor version 16 in four. The descriptor has to
    // follow directly.
    b.insert(b.end(), {0, 50, 0, 0, 0, 16});
    psd::Descriptor d;
    d.class_id = "TxLr";
    d.items.emplace_back("Txt ", psd::DescriptorValue{text});
    psd::write_descriptor_object(b, d);
    return b;
}

// One value in 255ths for each colour channel, without alpha. Seed 1 gives 37, 98 and 159 for the
// first three channels; the modulo keeps larger seeds in range.
inline std::vector<float> colour(raster::ColourMode mode, unsigned seed) {
    std::vector<float> c;
    for (unsigned i = 0; i < raster::colour_channels(mode); ++i)
        c.push_back(float((seed * 37 + i * 61) % 256) / 255.0f);
    return c;
}

// Every adjustment kind, each setting on the grid its PSD block stores.
inline std::vector<records::Adjustment> all_adjustments() {
    // The list is written by hand, so a new adjustment kind is covered only once it is added here.
    // document() turns each entry into one layer, in this order.
    std::vector<records::Adjustment> out;
    ra::Levels lv;
    // Input and output points are in 255ths. The empty entries hold default settings, which have
    // to survive next to changed ones.
    lv.channels = {{10 / 255.0f, 240 / 255.0f, 1.25f, 5 / 255.0f, 250 / 255.0f},
                   {0, 1, 0.5f, 0, 1},
                   {},
                   {3 / 255.0f, 1, 1, 0, 1},
                   {}};
    out.push_back(lv);
    ra::Curves cv;
    // The two curves differ in length, and the second one falls from 1 to 0, so neither a fixed
    // point count nor a rising curve can be assumed.
    cv.curves = {{{0, 0}, {64 / 255.0f, 80 / 255.0f}, {1, 1}}, {{0, 1}, {1, 0}}};
    out.push_back(cv);
    out.push_back(ra::BrightnessContrast{40, -20, false});
    ra::HueSaturation hs{-25, 40, -10, false, {}};
    out.push_back(hs);
    out.push_back(ra::Vibrance{30, -15});
    out.push_back(ra::ColorBalance{{10, -5, 0}, {0, 20, -30}, {1, 2, 3}, true});
    out.push_back(ra::BlackWhite{{40, 60, 40, 60, 20, 80}, records::Triple{1, 0.6f, 0.2f}});
    out.push_back(ra::Exposure{0.75f, -0.0125f, 1.1f});
    out.push_back(ra::Invert{});
    out.push_back(ra::Threshold{100 / 255.0f});
    out.push_back(ra::Posterize{6});
    ra::GradientMap gm;
    // Position 0.25 is 1024/4096, and the colours are multiples of 0.2, that is of 51/255, so both
    // lie on their grids.
    gm.stops = {{0, {0, 0.2f, 0.4f}}, {0.25f, {1, 0.6f, 0.8f}}, {1, {1, 1, 1}}};
    gm.reverse = true;
    out.push_back(gm);
    out.push_back(ra::PhotoFilter{{0.2f, 0.4f, 1}, 0.25f, true});
    ra::ChannelMixer mx;
    mx.rows = {{{{100, 20, -10, 5}}, {{0, 100, 0, 0}}, {{-30, 0, 130, -2}}}};
    out.push_back(mx);
    out.push_back(ra::SelectiveColor{2, {10.5f, -20, 30, -40.25f}});
    out.push_back(ra::ReplaceColor{120.5f, 40, -30, 10, -5});
    out.push_back(ra::ShadowsHighlights{35, 20});
    return out;
}

// The kind stored beside the adjustment is the index of the variant's active alternative; the two
// must agree, as the test compares both. The adjustment is copied, so the caller's value may go
// away.
inline raster::Layer adjustment_layer(std::uint32_t id, const records::Adjustment& a) {
    return raster::Layer::make(
        id, std::string(records::adjustment_kind_name(records::kind_of(a))),
        raster::AdjustmentContent{std::make_shared<const records::Adjustment>(a),
                                  std::uint8_t(a.index())});
}

inline raster::Layer fill_layer(std::uint32_t id, std::string name, raster::Fill f) {
    return raster::Layer::make(
        id, std::move(name),
        raster::FillContent{std::make_shared<const raster::Fill>(std::move(f))});
}

// Paints the rect with one value over a fresh mask. An empty rect writes nothing, and value is
// then ignored.
inline raster::Mask mask_with(bool reveal, float density, bool enabled, raster::Rect paint,
                              float value) {
    raster::Mask m = raster::Mask::create(pool(), reveal);
    if (!paint.empty())
        m.image.write_buffer(paint.x0, paint.y0,
                             raster::FloatBuffer::filled(paint.width(), paint.height(), 1, value));
    m.density = density;
    m.enabled = enabled;
    return m;
}

// Written as the reader gives paths back: a move, cubics, and a closing cubic before a close.
inline raster::VectorMask vector_mask(raster::FillRule rule, bool inverted, bool enabled) {
    // The coordinates are binary fractions such as 10.5 and 40.125, exact in 2^-16 steps. Some
    // control points lie off the canvas, such as x = -5. The first subpath's last cubic ends at
    // its start point, 10.5, 20.25, before the close; the second subpath stays open.
    raster::VectorMask vm;
    vm.path = {{K::move, {{{10.5, 20.25}}}},
               {K::cubic, {{{30, 20.25}, {40.125, 60}, {50, 64}}}},
               {K::cubic, {{{60, 70}, {-5, 127.5}, {3, 100}}}},
               {K::cubic, {{{1, 90}, {10.5, 30}, {10.5, 20.25}}}},
               {K::close, {}},
               {K::move, {{{200, 5}}}},
               {K::cubic, {{{210, 5}, {255.75, 6}, {256, 6}}}}};
    vm.fill_rule = rule;
    vm.inverted = inverted;
    vm.enabled = enabled;
    return vm;
}

// Stores a text description in the layer's kept blocks, separate from the text in its content.
// Both callers pass the same string to both places.
inline void set_extra_text(raster::Layer& L, const std::string& text) {
    records::LayerExtra extra;
    extra.text = records::default_text_spec();
    extra.text->text = text;
    extra.text->font = "Sans";
    extra.text->x = 12.5;
    write_layer_extra(L, extra);
}

inline raster::Document document(raster::ColourMode mode, raster::SampleDepth d) {
    raster::Document doc;
    doc.pool = pool();
    doc.width = width;
    doc.height = height;
    doc.mode = mode;
    doc.depth = d;
    doc.resolution = 150;
    doc.metadata.xmp = Row{'<', 'x', '/', '>'};
    doc.metadata.iptc = Row{0x1C, 2, 0, 0, 0};
    // All four payloads have odd lengths (7, 5, 1 and 5 bytes). PSD pads resource data to an even
    // size, so a pad byte taken for data would show. The ids are not in rising order, and the test
    // expects the order to stay.
    doc.kept_resources = {{4077, bytes({'{', '"', 'g', '"', ':', '1', '}'})},
                          {4078, bytes({1, 0, 0, 0, 9})},
                          {10000, bytes({0})},
                          {1050, bytes({0, 0, 0, 6, 1})}};
    const raster::Rect canvas{0, 0, std::int32_t(width), std::int32_t(height)};
    std::uint32_t id = 1;
    // The counter is captured by reference, so layers made through this lambda and those made
    // directly share one sequence.
    auto pixel = [&](std::string name, raster::Rect r, unsigned seed) {
        return raster::Layer::make(id++, std::move(name),
                                   raster::PixelContent{pixels(mode, d, r, seed)});
    };

    raster::Layer bg = pixel("Background", canvas, 1);
    bg.locks.transparency = bg.locks.position = true;
    doc.layers.push_back(bg);
    doc.layers.push_back(adjustment_layer(id++, ra::SelectiveColor{0, {-50, 10, 0, 20}}));

    // An open group of content layers, masks and vector masks.
    raster::LayerList open;
    // The type block says the same as the layer, with the line break as \r where the layer has \n,
    // so it counts as matching and is expected back.
    auto kept =
        raster::Layer::make(id++, "Text kept",
                            raster::TextContent{pixels(mode, d, {4, 4, 60, 30}, 2), "Two\nlines",
                                                bytes(tysh_block("Two\rlines"))});
    set_extra_text(kept, "Two\nlines");
    open.push_back(kept);
    // Here the type block still says "Before" while the layer says "Edited ü", so the test expects
    // it to be dropped. The ü also takes the text beyond ASCII.
    auto edited = raster::Layer::make(id++, "Text edited",
                                      raster::TextContent{pixels(mode, d, {8, 40, 90, 70}, 3),
                                                          "Edited ü", bytes(tysh_block("Before"))});
    set_extra_text(edited, "Edited ü");
    open.push_back(edited);
    auto shape = pixel("Shape", {100, 10, 180, 90}, 4);
    {
        records::LayerExtra extra;
        extra.shape = records::ShapeSpec{};
        extra.shape->kind = records::ShapeKind::ellipse;
        extra.shape->x0 = 100;
        extra.shape->x1 = 180;
        extra.shape->y1 = 90;
        extra.shape->fill = records::Rgb{1, 0, 0.5f};
        write_layer_extra(shape, extra);
    }
    shape.vector_mask = vector_mask(raster::FillRule::nonzero, false, true);
    open.push_back(shape);
    raster::SmartContent smart;
    smart.image = pixels(mode, d, {30, 60, 200, 100}, 5);
    smart.source =
        raster::SmartContent::Embedded{"Smart", bytes({'s', 'o', 'L', 'D', 0, 0, 0, 4, 9, 8})};
    open.push_back(raster::Layer::make(id++, "Smart", std::move(smart)));
    auto masked = pixel("Masked", {0, 0, 256, 128}, 6);
    // The painted rect runs to x = 300, past the 256-pixel canvas, to check that mask pixels
    // outside the canvas are kept.
    masked.mask = mask_with(true, 153 / 255.0f, true, {20, 30, 300, 60}, 40 / 255.0f);
    masked.opacity = 200 / 255.0f;
    masked.fill_opacity = 100 / 255.0f;
    masked.blend = raster::BlendMode::overlay;
    open.push_back(masked);
    // The smallest pixel content, a single pixel, with a disabled mask that has no painted pixels
    // and a disabled, inverted vector mask: switched-off parts have to survive too.
    auto hidden = pixel("Hidden", {50, 50, 51, 51}, 7);
    hidden.visible = false;
    hidden.clipped = true;
    hidden.mask = mask_with(true, 1, false, {}, 0);
    hidden.vector_mask = vector_mask(raster::FillRule::even_odd, true, false);
    hidden.locks.all = true;
    open.push_back(hidden);
    open.push_back(adjustment_layer(id++, ra::ReplaceColor{10, 30, 45, 0, 0}));
    auto g_open = raster::Layer::make(id++, "Open", raster::GroupContent{std::move(open), true});
    g_open.blend = raster::BlendMode::normal;
    g_open.opacity = 220 / 255.0f;
    // The reverse of the other masks: it is created with reveal off and painted with 1 in a
    // corner.
    g_open.mask = mask_with(false, 128 / 255.0f, true, {0, 0, 10, 10}, 1);
    doc.layers.push_back(g_open);

    // A closed group of fills and every adjustment kind.
    raster::LayerList closed;
    closed.push_back(fill_layer(id++, "Solid", raster::SolidFill{colour(mode, 1)}));
    raster::Gradient g;
    g.stops = {{colour(mode, 2), 0}, {colour(mode, 3), 0.25f}, {colour(mode, 4), 1}};
    g.opacity = {{0, 1}, {0.5f, 0.5f}, {1, 0.25f}};
    g.angle = 30;
    g.scale = 80;
    // 32 is an eighth of the width and -16 an eighth of the height, so both are exact as fractions
    // of the canvas.
    g.offset_x = 32;  // pixels from the canvas centre
    g.offset_y = -16;
    g.reverse = true;
    g.kind = raster::GradientKind::radial;
    auto grad = fill_layer(id++, "Gradient", g);
    grad.mask = mask_with(true, 1, true, {0, 0, 4, 4}, 0);
    closed.push_back(grad);
    for (const auto& a : all_adjustments()) {
        closed.push_back(adjustment_layer(id++, a));
        // Two fills are already in the list, so the first adjustment makes the size 3: it is
        // clipped and gets opacity 27/255. Every third entry is clipped, and each opacity differs
        // from its neighbours'.
        if (closed.size() % 3 == 0) closed.back().clipped = true;
        closed.back().opacity = float(closed.size() * 9 % 256) / 255.0f;
    }
    // Has to come back as raw bytes under the same key, not as a decoded adjustment.
    closed.push_back(raster::Layer::make(
        id++, "Kept", raster::KeptAdjustmentContent{{'s', 'e', 'l', 'c'}, bytes({0, 1, 7, 7})}));
    auto g_closed =
        raster::Layer::make(id++, "Closed", raster::GroupContent{std::move(closed), false});
    g_closed.blend = raster::BlendMode::multiply;
    doc.layers.push_back(g_closed);
    doc.layers.push_back(raster::Layer::make(id++, "Empty", raster::GroupContent{}));

    // A pattern fill is not expected back as a fill: the test looks for a pixel layer showing the
    // 3 by 2 tile rendered over the canvas.
    raster::PatternFill pat;
    pat.image = pixels(mode, d, {0, 0, 3, 2}, 8);
    pat.width = 3;
    pat.height = 2;
    doc.layers.push_back(fill_layer(id++, "Pattern", pat));
    raster::SmartContent linked;
    linked.image = pixels(mode, d, {200, 100, 256, 128}, 9);
    linked.source = raster::SmartContent::Linked{"/pictures/linked.png"};
    doc.layers.push_back(raster::Layer::make(id++, "Linked", std::move(linked)));
    auto sh = adjustment_layer(id++, ra::ShadowsHighlights{50, 10});
    // The zero rect covers x from 0 to 128 over the full height, the left half of the canvas.
    sh.mask = mask_with(true, 1, true, {0, 0, 128, 128}, 0);
    doc.layers.push_back(sh);
    // Must stay after the last id++, so that the next id is one no layer has.
    doc.next_layer_id = id;
    return doc;
}

}  // namespace every_kind
