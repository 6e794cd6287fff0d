// The document's JSON form, building: the records read from JSON, checked, become layers and
// images.
#include "records/document_json.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "colour/profile.h"
#include "common/utf8.h"
#include "raster/svg_path.h"
#include "records/adjust/adjustment.h"
#include "records/document_json_parts.h"
#include "records/json_map.h"

namespace records {

// The detail namespace brings the JSON map helpers and the raster names with it.
using namespace document_json_detail;

namespace {

// NaN and the infinities become 1, because std::clamp hands a NaN straight back. Finite values are
// held to 0..1, so 1.5 gives 1 and -0.2 gives 0.
float clamp01_or_one(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
// The result is never zero or negative: a scale of 0 or -3 becomes 0.01, and 250 becomes 100. A
// value that is not finite falls back to 1, which means no scaling.
float scale_fix(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.01f, 100.0f) : 1.0f;
}

// Exactly four bytes are taken as they stand, whatever they hold. This cannot clash with the
// decoded form below, since four code points with at least one above U+007F take five to eight
// bytes.
std::optional<std::array<char, 4>> key_bytes(std::string_view text) {
    std::array<char, 4> key{};
    if (text.size() == 4) {
        std::copy(text.begin(), text.end(), key.begin());
        return key;
    }
    // Four code points up to U+00FF stand for four bytes.
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        // A fifth code point is refused before it could be written past the end of the array.
        if (n == 4) return std::nullopt;
        if (c < 0x80) {
            key[n++] = char(c);
            i += 1;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // Joins the low bits of a two-byte UTF-8 pair into one byte: for C3 A9, (0x03 << 6) |
            // 0x29 gives 0xE9. Only the lead bytes C2 and C3 get here, so the value stays within
            // 0x80 to 0xFF.
            key[n++] = char(((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    // Text with fewer than four code points, the empty text included, is not a key.
    if (n != 4) return std::nullopt;
    return key;
}

// Makes a colour exactly as long as the mode needs: extra values are dropped, and missing or
// non-finite ones stay 0. With three channels, {0.5, NaN} gives {0.5, 0, 0}. Finite values are not
// clamped.
std::vector<float> fit_colour(const std::vector<float>& values, unsigned channels) {
    std::vector<float> out(channels, 0.0f);
    for (unsigned i = 0; i < channels && i < values.size(); ++i)
        if (std::isfinite(values[i])) out[i] = values[i];
    return out;
}

// Turns an id that the chunk set does not hold into an error, so a layer is never built with a
// block silently left out.
R<raster::SharedBytes> shared_chunk(const BuildContext& ctx, const ChunkId& id) {
    auto c = find_chunk(ctx.chunks, id);
    if (!c) return err(std::string("a chunk is missing"));
    return *c;
}

R<std::array<char, 4>> block_key(std::string_view text) {
    auto k = key_bytes(text);
    if (!k) return err("bad block key " + quoted(text));
    return *k;
}

// Checks the list sizes, and for curves the points, of the three adjustments named here; every
// other adjustment passes. It must run before the adjustment goes into a layer, as build_layer
// does no other check on it.
bool adjustment_holds_together(const Adjustment& a) {
    if (auto* l = std::get_if<adjust::Levels>(&a.variant()))
        return !l->channels.empty() && l->channels.size() <= 8;
    if (auto* c = std::get_if<adjust::Curves>(&a.variant())) {
        // One to eight curves, each with 2 to 256 points whose coordinates are finite. The order
        // of the points is not checked.
        if (c->curves.empty() || c->curves.size() > 8) return false;
        for (const auto& curve : c->curves) {
            if (curve.size() < 2 || curve.size() > 256) return false;
            for (const auto& p : curve)
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        }
        return true;
    }
    if (auto* g = std::get_if<adjust::GradientMap>(&a.variant()))
        return !g->stops.empty() && g->stops.size() <= 256;
    return true;
}

}  // namespace

// Turns a record into an image in steps that go from cheap to costly: names, format, default and
// tile count come first, then each tile. The first problem ends the work and the half-built image
// is dropped.
R<TiledImage> document_json_detail::build_image(const BuildContext& ctx, const ImageRec& rec,
                                                const Expected& expected) {
    auto mode = parse_colour_mode(rec.mode);
    if (!mode) return err(mode.error());
    auto depth = parse_sample_depth(rec.depth);
    if (!depth) return err(depth.error());
    // The pixels are never converted, so a record whose format differs from what its place calls
    // for is an error. Patterns pass a default Expected, whose `any` flag skips this test.
    if (!expected.any &&
        (rec.alpha != expected.alpha || *mode != expected.mode || *depth != expected.depth))
        return err(std::string("an image has the wrong format"));
    // This has to come before the clamp below, which would let a NaN through.
    if (!std::isfinite(rec.def)) return err(std::string("an image has no default"));
    if (rec.tiles.size() > ctx.max_tiles) return err(std::string("an image has too many tiles"));
    TiledImage img(ctx.pool, *mode, *depth, rec.alpha ? 1 : 0, std::clamp(rec.def, 0.0f, 1.0f));
    // The exact byte length of one tile. With three colour channels, alpha and two-byte samples,
    // each pixel takes (3 + 1) * 2 = 8 bytes, times tile_pixels.
    const std::size_t samples =
        raster::tile_pixels * (raster::colour_channels(*mode) + (rec.alpha ? 1 : 0));
    const std::size_t bytes = samples * raster::bytes_per_sample(*depth);
    auto& map = img.tiles_mut();
    for (const auto& [col, row, id] : rec.tiles) {
        // Widened to 64 bits first, since the absolute value of INT32_MIN does not fit in 32 bits.
        if (std::abs(std::int64_t(col)) > kTileReach || std::abs(std::int64_t(row)) > kTileReach)
            return err(std::string("a tile lies too far out"));
        auto chunk = find_chunk(ctx.chunks, id);
        if (!chunk) return err(std::string("a tile is missing"));
        // The buffer below is read for `bytes` bytes, so a shorter chunk must be stopped here; a
        // longer one is refused as well.
        if ((*chunk)->size() != bytes) return err(std::string("a tile has the wrong size"));
        auto sb = raster::SampleBuffer::from_le_bytes(*depth, (*chunk)->data(), bytes, samples);
        // Float tiles can carry NaN or infinity, which become 0 one sample at a time, and the rest
        // of the tile is kept.
        if (*depth == SampleDepth::f32)
            for (float& f : sb.f32())
                if (!std::isfinite(f)) f = 0;
        // A half float with all five exponent bits set is an infinity or a NaN: 0x7E00 is zeroed,
        // while 0x3C00, which is 1.0, stays.
        if (*depth == SampleDepth::f16)
            for (auto& h : sb.f16())
                if ((h & 0x7C00) == 0x7C00) h = 0;
        // If two triples name the same column and row, the later one replaces the earlier.
        map[raster::TileKey{col, row}] = raster::Tile::make(ctx.pool, std::move(sb));
    }
    return img;
}

// Builds one layer and, for a group, its children by calling itself. The count in `ctx` runs
// across the whole tree, while `nesting` is 0 for a top layer and grows by one per group, so depth
// 64 is the last one allowed.
R<Layer> document_json_detail::build_layer(BuildContext& ctx, const LayerRec& rec, ColourMode mode,
                                           SampleDepth depth, std::uint64_t nesting) {
    if (++ctx.layers > kMaxLayers) return err(std::string("too many layers"));
    if (nesting > kMaxNesting) return err(std::string("groups nest too deep"));
    const unsigned channels = raster::colour_channels(mode);
    // Layer pixels must have alpha and share the document's mode and depth.
    const Expected layer_format{false, true, mode, depth};
    raster::LayerKind kind;
    // The case numbers are positions in the reader's kKindNames, so the two must change together.
    switch (rec.kind) {
        case 0:
            kind = raster::PixelContent{LUMARA_TRY(build_image(ctx, rec.image, layer_format))};
            break;
        case 1: {
            raster::GroupContent g;
            g.open = rec.open;
            g.children.reserve(rec.children.size());
            // The order of the children is kept, and an error in any child fails the whole group.
            for (const auto& c : rec.children)
                g.children.push_back(LUMARA_TRY(build_layer(ctx, c, mode, depth, nesting + 1)));
            kind = std::move(g);
            break;
        }
        case 2: {
            // The pointer is set for this kind, since the reader demands the "adjustment" key.
            if (!adjustment_holds_together(*rec.adjustment))
                return err(std::string("an adjustment does not hold together"));
            kind = raster::AdjustmentContent{rec.adjustment, std::uint8_t(rec.adjustment->index())};
            break;
        }
        case 3: {
            const FillRec& f = rec.fill;
            raster::Fill fill;
            if (f.variant == 0) {
                fill = raster::SolidFill{fit_colour(f.color, channels)};
            } else if (f.variant == 1) {
                const GradientRec& g = f.gradient;
                // At least one colour stop is needed, but the list of opacity stops may be empty.
                if (g.stops.empty() || g.stops.size() > 256 || g.opacity.size() > 256)
                    return err(std::string("a gradient has no stops or too many"));
                raster::Gradient out;
                // The record holds the position first, while the raster stop takes the colour
                // first; the opacity stops below keep the position in front.
                for (const auto& [pos, colour] : g.stops)
                    out.stops.push_back({fit_colour(colour, channels), clamp01_or_one(pos)});
                for (const auto& [pos, op] : g.opacity)
                    out.opacity.push_back({clamp01_or_one(pos), clamp01_or_one(op)});
                out.angle = std::isfinite(g.angle) ? g.angle : 0.0f;
                out.scale = scale_fix(g.scale);
                // The offset is taken as a pair: if either half is not finite, both keep the
                // gradient's own defaults.
                if (std::isfinite(g.ox) && std::isfinite(g.oy)) {
                    out.offset_x = g.ox;
                    out.offset_y = g.oy;
                }
                out.kind = g.kind;
                out.reverse = g.reverse;
                fill = std::move(out);
            } else {
                if (f.width == 0 || f.width > 8192 || f.height == 0 || f.height > 8192)
                    return err(std::string("a pattern has a bad size"));
                raster::PatternFill p{LUMARA_TRY(build_image(ctx, f.pattern, Expected{})), f.width,
                                      f.height, scale_fix(f.scale)};
                fill = std::move(p);
            }
            kind = raster::FillContent{std::make_shared<const raster::Fill>(std::move(fill))};
            break;
        }
        case 4: {
            raster::TextContent t{LUMARA_TRY(build_image(ctx, rec.image, layer_format)), rec.text,
                                  nullptr};
            // Without a data chunk the pointer stays null, and the text layer is still valid.
            if (rec.data) t.kept_tysh = LUMARA_TRY(shared_chunk(ctx, *rec.data));
            kind = std::move(t);
            break;
        }
        case 5: {
            raster::SmartContent s{LUMARA_TRY(build_image(ctx, rec.image, layer_format)), {}};
            if (rec.source.embedded)
                s.source = raster::SmartContent::Embedded{
                    rec.source.name, LUMARA_TRY(shared_chunk(ctx, rec.source.bytes))};
            else
                s.source = raster::SmartContent::Linked{rec.source.path};
            kind = std::move(s);
            break;
        }
        // Kind 6, the kept adjustment. Dereferencing `data` is sound here because the reader
        // requires that key for this kind and takes no null for it.
        default: {
            auto key = LUMARA_TRY(block_key(rec.key));
            kind = raster::KeptAdjustmentContent{key, LUMARA_TRY(shared_chunk(ctx, *rec.data))};
            break;
        }
    }
    Layer layer = Layer::make(rec.id, rec.name, std::move(kind));
    layer.visible = rec.visible;
    layer.clipped = rec.clipped;
    layer.blend = rec.blend;
    layer.locks = rec.locks;
    layer.opacity = clamp01_or_one(rec.opacity);
    layer.fill_opacity = clamp01_or_one(rec.fill_opacity);
    // A mask is always gray, 8 bits deep and without alpha, whatever the document's own mode and
    // depth.
    if (rec.mask) {
        raster::Mask m{
            LUMARA_TRY(build_image(ctx, rec.mask->image,
                                   Expected{false, false, ColourMode::gray, SampleDepth::u8})),
            clamp01_or_one(rec.mask->density), rec.mask->enabled, rec.mask->linked};
        layer.mask = std::move(m);
    }
    if (rec.vector_mask) {
        // Checked before parsing, so the path parser never gets a longer text.
        if (rec.vector_mask->path.size() > kMaxVectorPath)
            return err(std::string("a vector mask is too long"));
        auto path = raster::parse_svg_path(rec.vector_mask->path);
        if (!path) return err(std::string("a vector mask does not read"));
        layer.vector_mask = raster::VectorMask{std::move(*path), rec.vector_mask->rule,
                                               rec.vector_mask->enabled, rec.vector_mask->invert};
    }
    // The blocks keep their order, and a key may occur more than once.
    for (const auto& [key, id] : rec.kept) {
        auto k = LUMARA_TRY(block_key(key));
        layer.kept_blocks.push_back({k, LUMARA_TRY(shared_chunk(ctx, id))});
    }
    return layer;
}

}  // namespace records
