#include "corvel_app/ops/tile_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "corvel_app/ops/layer_tree.h"
#include "raster/adjust.h"
#include "raster/adjust_u8.h"
#include "raster/morphology.h"

namespace corvel_app::ops {

using raster::colour_channels;
using raster::tile_pixels;
using raster::tile_size;

std::size_t tile_batch_size() {
    return std::clamp<std::size_t>(common::worker_count() * 4, 16, 64);
}

Rect picture_rect(const Document& doc) {
    constexpr std::uint32_t lim = std::numeric_limits<std::int32_t>::max();
    return {0, 0, std::int32_t(std::min(doc.width, lim)), std::int32_t(std::min(doc.height, lim))};
}

Rect coverage_bounds(const TiledImage& coverage, const Rect& everything) {
    if (std::fabs(coverage.default_value()) > 1e-6f) return everything;
    return coverage.content_bounds();
}

static Rect intersect_or_empty(const Rect& a, const Rect& b) {
    const Rect r = a.intersect(b);
    return r.empty() ? Rect{} : r;
}

FloatBuffer read_tile(const TiledImage& image, TileKey key) {
    FloatBuffer buf =
        FloatBuffer::filled(tile_size, tile_size, image.samples_per_pixel(), image.default_value());
    raster::read_tiles_into_buffer(buf, image, key.rect());
    return buf;
}

void blend_by_coverage(const FloatBuffer& old, FloatBuffer& fresh, const float* coverage,
                       bool keep_alpha) {
    const std::size_t c = fresh.channels;
    if (c == 0 || old.channels != c) return;
    const std::size_t n = std::min(old.width * old.height, fresh.width * fresh.height);
    const bool keep = keep_alpha && c > 1;
    float* nw = fresh.data.data();
    const float* od = old.data.data();
    if (coverage) {
        for (std::size_t i = 0; i < n; ++i) {
            float* p = nw + i * c;
            const float* q = od + i * c;
            if (keep) p[c - 1] = q[c - 1];
            const float k = coverage[i];
            if (k == 1.0f) continue;  // the change whole, without a rounding step
            for (std::size_t j = 0; j < c; ++j) p[j] = (p[j] - q[j]) * k + q[j];
        }
    } else if (keep) {
        for (std::size_t i = 0; i < n; ++i) nw[i * c + c - 1] = od[i * c + c - 1];
    }
}

// The coverage of one tile: the plane's samples, or 1 inside `rect` and 0 outside; none when
// the tile lies wholly inside `rect` and there is no plane.
static std::optional<std::vector<float>> tile_coverage(const TiledImage* coverage, const Rect& rect,
                                                       TileKey key) {
    const Rect tr = key.rect();
    if (coverage) return std::move(read_tile(*coverage, key).data);
    if (rect.contains(tr)) return std::nullopt;
    std::vector<float> cov(tile_pixels, 0.0f);
    const Rect in = tr.intersect(rect);
    for (std::int64_t y = in.y0; y < in.y1; ++y)
        for (std::int64_t x = in.x0; x < in.x1; ++x)
            cov[std::size_t(y - tr.y0) * tile_size + std::size_t(x - tr.x0)] = 1.0f;
    return cov;
}

TiledImage run_tile_pass(const TiledImage& target, const Rect& rect, const TiledImage* coverage,
                         bool keep_alpha, const TileChange& change) {
    return run_tile_pass(target, rect, coverage, keep_alpha, change, {});
}

TiledImage run_tile_pass(const TiledImage& target, const Rect& rect, const TiledImage* coverage,
                         bool keep_alpha, const TileChange& change, const TileShortcut& shortcut) {
    TiledImage out = target;  // shares every tile until one is put
    if (rect.empty()) return out;
    const std::vector<TileKey> keys = TiledImage::tiles_in_rect(rect);
    // The tiles the change itself works, by their place in `keys`.
    std::vector<std::size_t> worked;
    if (shortcut) {
        // A shortcut's tile is a handle, small enough to hold for every tile at once: one
        // parallel pass over them all. Batches would add a wait for the slowest worker after
        // each, and on a loaded machine that worker is one the scheduler took away mid-tile.
        std::vector<std::optional<raster::TileRef>> made(keys.size());
        common::parallel_for(keys.size(), [&](std::size_t i) {
            const auto cov = tile_coverage(coverage, rect, keys[i]);
            made[i] = shortcut(keys[i], cov ? cov->data() : nullptr);
        });
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (made[i])
                out.set_tile(keys[i], std::move(*made[i]));
            else
                worked.push_back(i);
    } else {
        worked.resize(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) worked[i] = i;
    }
    // Each worked tile holds its samples as floats until stored: in batches.
    run_in_batches<FloatBuffer>(
        worked.size(),
        [&](std::size_t j) {
            const TileKey key = keys[worked[j]];
            const auto cov = tile_coverage(coverage, rect, key);
            const FloatBuffer old = read_tile(target, key);
            FloatBuffer fresh = old;
            change(fresh, key);
            blend_by_coverage(old, fresh, cov ? cov->data() : nullptr, keep_alpha);
            return fresh;
        },
        [&](std::size_t j, FloatBuffer&& samples) {
            const TileKey key = keys[worked[j]];
            out.put_tile(key.col, key.row, samples.data);
        });
    // Where an edit reaches follows its coverage: one shaped by a lost tile's zeros (a selection
    // or a fill's region) leaves the loss on what it changed.
    if (coverage) out.carry_loss_from(*coverage);
    return out;
}

static bool is_shadows_highlights(const records::Adjustment& a) {
    return records::kind_of(a) == records::AdjustmentKind::shadows_highlights;
}

EditResult<Rect> apply_adjustment_to_layer(Document& doc, std::uint32_t layer_id,
                                           const TiledImage* coverage,
                                           const records::Adjustment& adjustment,
                                           bool view_copies) {
    TiledImage* target = LUMARA_TRY(paint_target(doc, layer_id, false));
    const Rect stored = stored_tiles_rect(*target);
    const Rect rect = coverage ? coverage_bounds(*coverage, stored) : stored;
    if (rect.empty()) return Rect{};
    if (is_shadows_highlights(adjustment)) {
        TiledImage work = *target;
        raster::apply_adjustment_to_image(work, coverage, rect, adjustment, doc.mode);
        if (coverage) work.carry_loss_from(*coverage);
        *target = std::move(work);
        return rect;
    }
    const raster::ColourMode mode = doc.mode;
    // Compiled once for the whole pass; every tile reads it.
    const raster::CompiledAdjustment compiled = raster::compile_adjustment(adjustment, mode);
    const unsigned n = std::min(colour_channels(mode), target->samples_per_pixel());
    // Where the channels stay apart, an 8-bit layer is worked from its bytes through tables.
    const std::optional<raster::ByteTables> tables = raster::byte_tables(compiled, mode, n);
    const TiledImage& source = *target;
    TileShortcut bytes;
    if (tables)
        bytes = [&](TileKey key, const float* weights) {
            return raster::adjust_tile_u8(source, key, *tables, weights, view_copies);
        };
    *target = run_tile_pass(
        source, rect, coverage, false,
        [&](FloatBuffer& b, TileKey) {
            const std::size_t c = b.channels;
            for (std::size_t i = 0; i < b.width * b.height; ++i)
                raster::apply_compiled_adjustment(b.data.data() + i * c, n, compiled, mode);
        },
        bytes);
    return rect;
}

EditResult<Rect> fill_layer_area(Document& doc, std::uint32_t layer_id, bool edit_mask,
                                 const TiledImage* coverage, const std::vector<float>& colour,
                                 float opacity) {
    const Rect pic = picture_rect(doc);
    const Rect rect = coverage ? intersect_or_empty(coverage_bounds(*coverage, pic), pic) : pic;
    if (rect.empty()) return common::err(EditRefusal::select_area_first);
    bool keep_alpha = false;
    if (!edit_mask) {
        const raster::Layer* l = raster::find_layer_by_id(doc, layer_id);
        keep_alpha = l && l->locks.transparency;
    }
    TiledImage* target = LUMARA_TRY(paint_target(doc, layer_id, edit_mask));
    const std::size_t c = target->samples_per_pixel();
    std::vector<float> value;
    if (edit_mask || c == 1) {
        value.push_back(colour.empty() ? 1.0f : colour[0]);
    } else {
        const std::size_t given = std::min(colour.size(), c - 1);
        value.assign(colour.begin(), colour.begin() + std::ptrdiff_t(given));
        value.resize(c - 1, 0.0f);  // a short colour reads 0 in its missing channels
        value.push_back(1.0f);
    }
    const float o = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    *target = run_tile_pass(*target, rect, coverage, keep_alpha, [&](FloatBuffer& b, TileKey) {
        const std::size_t n = b.width * b.height;
        float* d = b.data.data();
        if (c == 1) {
            for (std::size_t i = 0; i < n; ++i) d[i] = (value[0] - d[i]) * o + d[i];
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            float* p = d + i * c;
            const float a = p[c - 1];
            const float a2 = (1.0f - o) * a + o;
            for (std::size_t k = 0; k + 1 < c; ++k)
                p[k] = a2 > 0.0f ? ((1.0f - o) * (p[k] * a) + value[k] * o) / a2 : 0.0f;
            p[c - 1] = a2;
        }
    });
    return rect;
}

TiledImage zero_default_coverage(const TiledImage& coverage, const Rect& rect) {
    if (std::fabs(coverage.default_value()) <= 1e-6f) return coverage;
    TiledImage out = TiledImage::new_selection(coverage.pool());
    for (const TileKey& k : TiledImage::tiles_in_rect(rect))
        out.put_tile(k.col, k.row, read_tile(coverage, k).data);
    out.carry_loss_from(coverage);
    return out;
}

EditResult<Rect> clear_selected_pixels(Document& doc, std::uint32_t layer_id, bool edit_mask,
                                       const TiledImage* coverage) {
    if (!coverage) return common::err(EditRefusal::select_area_first);
    const Rect pic = picture_rect(doc);
    const Rect rect = intersect_or_empty(coverage_bounds(*coverage, pic), pic);
    TiledImage* target = LUMARA_TRY(paint_target(doc, layer_id, edit_mask));
    if (edit_mask) {
        *target = run_tile_pass(*target, rect, coverage, false, [](FloatBuffer& b, TileKey) {
            const std::size_t c = b.channels;
            for (std::size_t i = 0; i < b.width * b.height; ++i) b.data[i * c] = 0.0f;
        });
    } else {
        // The engine's clear reads the coverage's content bounds, so a coverage that selects
        // everything without storing tiles is first spelt out over the stored tiles.
        raster::clear_masked_pixels(*target,
                                    zero_default_coverage(*coverage, stored_tiles_rect(*target)));
    }
    return rect;
}

}  // namespace corvel_app::ops
