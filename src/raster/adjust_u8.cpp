/*
 * Replaces the per-pixel float work of an adjustment on 8-bit tiles with table lookups.
 * keeps_channels_apart decides whether an adjustment qualifies, byte_tables runs the compiled
 * adjustment once for each of the 256 byte values, and adjust_tile_u8 sends a stored tile's
 * samples through the finished tables into a new tile. The tables depend on the setting and mode,
 * not on the image, so one set serves all the tiles of a layer. An empty optional from either step
 * tells the caller to take another road.
 */
#include "raster/adjust_u8.h"

#include <algorithm>

#include "raster/stroke_view_copies.h"

namespace raster {

namespace adj = records::adjust;

namespace {

// Up to four colour channels and one alpha.
constexpr unsigned max_samples = 5;

bool table_kind(const records::Adjustment& a) {
    return std::holds_alternative<adj::Levels>(a) || std::holds_alternative<adj::Curves>(a) ||
           std::holds_alternative<adj::Invert>(a) || std::holds_alternative<adj::Posterize>(a);
}

// A channel's value after the mix with its old one, as the float road's selection mixes it.
inline float mixed(float fresh, float old, float k) {
    // The order of operations is part of the result: k = 0 gives back old exactly, while another
    // arrangement could round differently and change the stored byte.
    return (fresh - old) * k + old;
}

// The lookups of one tile: a weight of 1 (or none at all) takes the table's byte, any other the
// table's float mixed with the old value and stored.
void tile_by_tables(const std::uint8_t* in, std::uint8_t* out, unsigned spp, const ByteTables& t,
                    const float* coverage) {
    // The common RGBA tile without a selection needs no weight test per pixel. Alpha goes through
    // table 3, which is an identity because the caller demands fewer table channels than samples.
    if (spp == 4 && !coverage) {
        for (std::size_t i = 0; i < std::size_t(tile_pixels) * 4; i += 4) {
            out[i] = t.byte[0][in[i]];
            out[i + 1] = t.byte[1][in[i + 1]];
            out[i + 2] = t.byte[2][in[i + 2]];
            out[i + 3] = t.byte[3][in[i + 3]];
        }
        return;
    }
    for (std::size_t p = 0; p < std::size_t(tile_pixels); ++p) {
        const std::uint8_t* s = in + p * spp;
        std::uint8_t* d = out + p * spp;
        const float k = coverage ? coverage[p] : 1.0f;
        if (k == 1.0f) {
            for (unsigned c = 0; c < spp; ++c) d[c] = t.byte[c][s[c]];
        } else {
            // The mix starts from the unrounded float, so rounding to a byte happens once. For
            // alpha, fresh equals old, the difference is 0 and the weight has no effect.
            for (unsigned c = 0; c < spp; ++c)
                d[c] = float_to_u8(mixed(t.value[c][s[c]], u8_to_float(s[c]), k));
        }
    }
}

}  // namespace

bool keeps_channels_apart(const records::Adjustment& a, ColourMode mode) {
    if (table_kind(a)) return true;
    // This test has to come before the gray one, which would otherwise accept shadows-highlights
    // on a single channel.
    if (std::holds_alternative<adj::ShadowsHighlights>(a) || mode == ColourMode::lab) return false;
    if (mode == ColourMode::gray) return true;
    if (std::holds_alternative<adj::BrightnessContrast>(a) ||
        std::holds_alternative<adj::Exposure>(a))
        return true;
    const auto* filter = std::get_if<adj::PhotoFilter>(&a);
    return filter && !filter->preserve_luminosity;
}

std::optional<ByteTables> byte_tables(const CompiledAdjustment& c, ColourMode mode, unsigned n) {
    if (!keeps_channels_apart(c.adjustment, mode) || n > 4) return std::nullopt;
    ByteTables t;
    t.channels = n;
    for (unsigned b = 0; b < 256; ++b) {
        float v[max_samples];
        std::fill(std::begin(v), std::end(v), u8_to_float(std::uint8_t(b)));
        // Every channel at once: each one's result depends on its own value alone.
        apply_compiled_adjustment(v, n, c, mode);
        // Entries from n upwards, alpha among them, map each byte to its own value, so the tile
        // loop can treat all samples alike.
        for (unsigned ch = 0; ch < max_samples; ++ch) {
            const float value = ch < n ? v[ch] : u8_to_float(std::uint8_t(b));
            t.value[ch][b] = value;
            t.byte[ch][b] = float_to_u8(value);
        }
    }
    return t;
}

std::optional<TileRef> adjust_tile_u8(const TiledImage& image, TileKey key,
                                      const ByteTables& tables, const float* coverage,
                                      bool view_copies) {
    const unsigned spp = image.samples_per_pixel();
    // Requiring tables.channels < spp keeps the last sample, alpha, outside the adjusted channels:
    // three table channels fit RGBA but not a three-sample image.
    if (image.depth() != SampleDepth::u8 || image.extra_channels() != 1 ||
        image.default_value() != 0.0f || spp > max_samples || tables.channels >= spp)
        return std::nullopt;
    const TileRef tile = image.tile(key);
    if (!tile || tile->depth() != SampleDepth::u8 || tile->lost()) return std::nullopt;
    const std::shared_ptr<const SampleBuffer> samples = tile->load();
    // The loss flag is read again after load(), so a tile that turns out lost while its samples
    // are fetched is refused too.
    if (!samples || tile->lost() || samples->depth() != SampleDepth::u8 ||
        samples->size() != image.tile_sample_count())
        return std::nullopt;
    SampleBuffer made(SampleDepth::u8, image.tile_sample_count());
    const std::uint8_t* in = samples->u8().data();
    std::uint8_t* out = made.u8().data();
    tile_by_tables(in, out, spp, tables, coverage);
    // A layer image stores nothing where every pixel is clear, and knows an opaque tile.
    std::uint8_t any = 0, all = 255;
    const std::size_t count = image.tile_sample_count();
    // Starts at the first alpha and steps by whole pixels. A single 254 among 255s leaves all at
    // 254, so the tile does not count as opaque.
    for (std::size_t i = spp - 1; i < count; i += spp) {
        any |= out[i];
        all &= out[i];
    }
    // This is an optional that holds a null tile, meaning a clear result; it differs from nullopt,
    // which means no result.
    if (!any) return TileRef{};
    const bool opaque = all == 255;
    Tile::Half8 half;
    // The copies are shrunk from out, which points into made, so this must happen before made is
    // moved into the tile.
    if (view_copies && spp == 4 && opaque && image.mode() == ColourMode::rgb) {
        auto h = std::make_shared<std::vector<std::uint8_t>>(stroke_copies_bytes);
        shrink_for_stroke(out, h->data());
        half = std::move(h);
    }
    TileRef result = Tile::make(image.pool(), std::move(made));
    if (spp == 4) result->note_opaque8(opaque);
    if (half) result->keep_half8(std::move(half));
    return result;
}

void drop_view_copies(const TiledImage& image) {
    for (const auto& [key, tile] : image.tiles())
        if (tile) tile->keep_half8(nullptr);
}

}  // namespace raster
