#include "corvel_app/ops/filters/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "common/pool.h"
#include "corvel_app/ops/filters/kernels.h"
#include "corvel_app/ops/filters/runs.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/tile_ops.h"
#include "raster/tile_filters.h"

namespace corvel_app::ops::filters {
namespace {

using raster::FloatBuffer;
using raster::Rect;
using raster::TiledImage;
using raster::TileKey;

using ops::read_tile;

// Tiles per parallel batch of the passes that are not kernel passes.
std::size_t batch_size() {
    return ops::tile_batch_size();
}

// One kernel pass: every tile of `rect` computed from the unchanged plane, mixed with its old
// samples by the selection, and written back after the last tile is done. Without a selection
// whole tiles are taken, their parts beyond the picture's edges included.
// Beyond `held` the kernels read the nearest pixel inside and the tiles keep their samples.
void kernel_pass(TiledImage& image, const TiledImage* copy, const TiledImage* selection,
                 const Rect& rect, const Rect& held, const TileFn& fn) {
    if (rect.empty()) return;
    const Rect whole{rect.x0 & ~255, rect.y0 & ~255,
                     raster::sat_i32((std::int64_t(rect.x1) + 255) & ~std::int64_t(255)),
                     raster::sat_i32((std::int64_t(rect.y1) + 255) & ~std::int64_t(255))};
    const TileInput in{image, copy, raster::colour_channels(image.mode()),
                       image.samples_per_pixel(), held};
    TiledImage out =
        ops::run_tile_pass(image, whole, selection, false, [&](FloatBuffer& samples, TileKey key) {
            const Rect t = key.rect();
            if (held.contains(t)) return fn(in, key, samples);
            const Rect inside = t.intersect(held);
            if (inside.empty()) return;
            const FloatBuffer old = samples;
            fn(in, key, samples);
            const std::size_t n = samples.channels;
            for (std::int64_t y = t.y0; y < t.y1; ++y)
                for (std::int64_t x = t.x0; x < t.x1; ++x) {
                    if (x >= inside.x0 && x < inside.x1 && y >= inside.y0 && y < inside.y1)
                        continue;
                    const std::size_t p =
                        (std::size_t(y - t.y0) * samples.width + std::size_t(x - t.x0)) * n;
                    std::copy_n(old.data.data() + p, n, samples.data.data() + p);
                }
        });
    image = std::move(out);
}

Rect kernel_rect(const TiledImage* selection, std::uint32_t width, std::uint32_t height) {
    const std::int32_t w = std::int32_t(std::min<std::uint32_t>(width, INT32_MAX));
    const std::int32_t h = std::int32_t(std::min<std::uint32_t>(height, INT32_MAX));
    Rect r{0, 0, w, h};
    if (selection) {
        const Rect b = selection->content_bounds();
        r = {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, w), std::min(b.y1, h)};
    }
    return r;
}

// Ops one after another within the limits: each reads the one before around its tiles, so an
// earlier op also works the tiles the later ones read, and those beyond the limits are put
// back as they were afterwards.
void apply_in_turn(TiledImage& image, const TiledImage* selection, const Rect& held,
                   const raster::TileRunLimits& limits,
                   std::initializer_list<raster::TileFilter> ops) {
    const TiledImage before = image;
    for (auto op = ops.begin(); op != ops.end(); ++op) {
        std::int32_t read = 0;
        for (auto later = op + 1; later != ops.end(); ++later)
            read = raster::sat_add(read, raster::tile_filter_apron(*later));
        const Rect& w = limits.within;
        const Rect wider{raster::sat_add(w.x0, -read), raster::sat_add(w.y0, -read),
                         raster::sat_add(w.x1, read), raster::sat_add(w.y1, read)};
        raster::apply_tile_filter(image, selection, *op, held, {wider, limits.stop});
    }
    if (limits.within == raster::unheld_plane || ops.size() < 2) return;
    for (const TileKey& k : changed_tiles(image, before))
        if (k.rect().intersect(limits.within).empty()) image.set_tile(k, before.tile(k));
}

// A tile-sharing copy with the ops applied to it without selection, whole or within the limits:
// the passes that read it read it only at their own tiles.
TiledImage prefiltered(const TiledImage& image, const Rect& held,
                       const raster::TileRunLimits& limits,
                       std::initializer_list<raster::TileFilter> ops) {
    TiledImage copy = image;
    apply_in_turn(copy, nullptr, held, limits, ops);
    return copy;
}

// The kernel, or nothing once the run is asked to stop (the tile keeps its samples).
TileFn stoppable(std::stop_token stop, const TileFn& kernel) {
    return [stop, &kernel](const TileInput& in, TileKey k, FloatBuffer& o) {
        if (!stop.stop_requested()) kernel(in, k, o);
    };
}

void run_plain(TiledImage& image, const AnyFilter& f, const TiledImage* sel, std::uint32_t width,
               std::uint32_t height, const FilterColours& colours,
               const raster::TileRunLimits& limits) {
    const FilterRunFn kind_run = filter_run(f.kind);
    if (!kind_run) return;
    const FilterRun run{image,
                        sel,
                        FilterValues(filter_setting_specs(f.kind), f.values),
                        double(width),
                        double(height),
                        kernel_rect(sel, width, height),
                        held_edges(image, width, height),
                        colours,
                        limits};
    kind_run(run);
}

// Converts the colour channels of one tile buffer through `t` into a buffer of `target_cc`
// colour channels, copying the extra channels.
bool convert_tile(const raster::ColourTransform& t, const FloatBuffer& src, unsigned src_cc,
                  unsigned target_cc, FloatBuffer& dst) {
    const unsigned extra = unsigned(src.channels) - src_cc;
    std::vector<float> a(raster::tile_pixels * src_cc), b(raster::tile_pixels * target_cc);
    for (std::size_t p = 0; p < raster::tile_pixels; ++p)
        std::copy_n(src.data.data() + p * src.channels, src_cc, a.data() + p * src_cc);
    if (!raster::convert_colour_mode(b, a, t).ok()) return false;
    dst = FloatBuffer::filled(raster::tile_size, raster::tile_size, target_cc + extra, 0.0f);
    for (std::size_t p = 0; p < raster::tile_pixels; ++p) {
        std::copy_n(b.data() + p * target_cc, target_cc, dst.data.data() + p * dst.channels);
        std::copy_n(src.data.data() + p * src.channels + src_cc, extra,
                    dst.data.data() + p * dst.channels + target_cc);
    }
    return true;
}

// Runs an intensity filter on the RGB form of a Lab or CMYK plane; pixels the filter left
// alone keep their stored values exactly (no round trip through RGB).
bool run_via_rgb(TiledImage& image, const AnyFilter& f, const TiledImage* sel, std::uint32_t width,
                 std::uint32_t height, const FilterColours& colours,
                 const raster::SharedProfile& profile, const raster::TileRunLimits& limits) {
    using raster::ColourMode;
    const ColourMode mode = image.mode();
    const auto mode_profile = raster::profile_or_default_for_mode(profile, mode);
    const auto rgb_profile = raster::default_profile_for_mode(ColourMode::rgb);
    auto to = raster::make_colour_transform(mode, mode_profile, ColourMode::rgb, rgb_profile, true,
                                            raster::RenderingIntent::relative_colorimetric);
    auto back = raster::make_colour_transform(ColourMode::rgb, rgb_profile, mode, mode_profile,
                                              true, raster::RenderingIntent::relative_colorimetric);
    if (!to.ok() || !back.ok()) return false;
    const unsigned cc = raster::colour_channels(mode);

    TiledImage rgb(image.pool(), ColourMode::rgb, raster::SampleDepth::f32, image.extra_channels(),
                   image.default_value());
    const std::vector<TileKey> stored = image.tile_coords();
    bool failed = false;
    const std::size_t step = batch_size();
    for (std::size_t b = 0; b < stored.size() && !failed; b += step) {
        const std::size_t e = std::min(b + step, stored.size());
        std::vector<FloatBuffer> out(e - b);
        std::vector<char> okay(e - b, 1);
        common::parallel_for(e - b, [&](std::size_t i) {
            okay[i] = convert_tile(*to, read_tile(image, stored[b + i]), cc, 3, out[i]);
        });
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (!okay[i]) failed = true;
            if (!failed) rgb.put_tile(stored[b + i].col, stored[b + i].row, out[i].data);
        }
    }
    if (failed) return false;

    const TiledImage before = rgb;
    run_plain(rgb, f, sel, width, height, colours, limits);

    const std::vector<TileKey> changed = changed_tiles(rgb, before);

    const unsigned n = image.samples_per_pixel(), rn = rgb.samples_per_pixel();
    for (std::size_t b = 0; b < changed.size(); b += step) {
        const std::size_t e = std::min(b + step, changed.size());
        std::vector<FloatBuffer> out(e - b);
        common::parallel_for(e - b, [&](std::size_t i) {
            const TileKey k = changed[b + i];
            FloatBuffer orig = read_tile(image, k);
            const FloatBuffer now = read_tile(rgb, k), was = read_tile(before, k);
            FloatBuffer conv;
            if (convert_tile(*back, now, 3, cc, conv)) {
                for (std::size_t p = 0; p < raster::tile_pixels; ++p)
                    if (std::memcmp(now.data.data() + p * rn, was.data.data() + p * rn,
                                    rn * sizeof(float)) != 0)
                        std::copy_n(conv.data.data() + p * n, n, orig.data.data() + p * n);
            }
            out[i] = std::move(orig);
        });
        for (std::size_t i = 0; i < out.size(); ++i)
            image.put_tile(changed[b + i].col, changed[b + i].row, out[i].data);
    }
    return true;
}

}  // namespace

void FilterRun::pass(const TiledImage* copy, const TileFn& kernel) const {
    kernel_pass(image, copy, sel, rect.intersect(limits.within), held,
                stoppable(limits.stop, kernel));
}

void FilterRun::unheld_pass(const TileFn& kernel) const {
    kernel_pass(image, nullptr, sel, rect.intersect(limits.within), raster::unheld_plane,
                stoppable(limits.stop, kernel));
}

void FilterRun::op(const raster::TileFilter& t) const {
    raster::apply_tile_filter(image, sel, t, held, limits);
}

void FilterRun::in_turn(std::initializer_list<raster::TileFilter> ops) const {
    apply_in_turn(image, sel, held, limits, ops);
}

TiledImage FilterRun::prefilter(std::initializer_list<raster::TileFilter> ops) const {
    return prefiltered(image, held, limits, ops);
}

namespace {

// The bounds of the content, found from the outermost tiles inwards: on each side the first
// column or row of stored tiles with any content in it gives that side, so a photo of 384 tiles
// has its 76 edge tiles read rather than every pixel. The same rect as content_bounds().
Rect content_bounds_from_sides(const TiledImage& image) {
    if (image.has_pending_shift()) return image.content_bounds();
    std::map<std::int32_t, std::vector<TileKey>> cols, rows;
    for (const TileKey& k : image.tile_coords()) {
        cols[k.col].push_back(k);
        rows[k.row].push_back(k);
    }
    const auto bounds_of = [&](const std::vector<TileKey>& keys) {
        TiledImage part(image.pool(), image.mode(), image.depth(), image.extra_channels(),
                        image.default_value());
        for (const TileKey& k : keys) part.set_tile(k, image.tile(k));
        return part.content_bounds();
    };
    // The first line from one end whose tiles hold content; none when no tile does.
    const auto first = [&](auto begin, auto end) -> std::optional<Rect> {
        for (auto it = begin; it != end; ++it)
            if (const Rect r = bounds_of(it->second); !r.empty()) return r;
        return std::nullopt;
    };
    const std::optional<Rect> left = first(cols.begin(), cols.end());
    if (!left) return {};
    const Rect right = *first(cols.rbegin(), cols.rend());
    const Rect top = *first(rows.begin(), rows.end());
    const Rect bottom = *first(rows.rbegin(), rows.rend());
    return {left->x0, top.y0, right.x1, bottom.y1};
}

}  // namespace

raster::Rect held_edges(const TiledImage& image, std::uint32_t width, std::uint32_t height) {
    const std::int32_t w = std::int32_t(std::min<std::uint32_t>(width, INT32_MAX));
    const std::int32_t h = std::int32_t(std::min<std::uint32_t>(height, INT32_MAX));
    Rect held = raster::unheld_plane;
    if (w == 0 || h == 0 || image.tile_count() == 0) return held;
    const Rect b = content_bounds_from_sides(image);
    // Content that stays outside the picture has no edge in it to hold.
    if (b.empty() || b.intersect(Rect{0, 0, w, h}).empty()) return held;
    if (b.x0 <= 0) held.x0 = b.x0;
    if (b.y0 <= 0) held.y0 = b.y0;
    if (b.x1 >= w) held.x1 = b.x1;
    if (b.y1 >= h) held.y1 = b.y1;
    return held;
}

std::uint32_t to_u32(float v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0f) return 4294967295u;
    return std::uint32_t(v);
}

void run_filter(TiledImage& image, const AnyFilter& filter, const TiledImage* selection,
                std::uint32_t width, std::uint32_t height, const FilterColours& colours,
                const raster::SharedProfile& profile, const raster::TileRunLimits& limits) {
    const AnyFilter f = clamp_filter_values(filter);
    if (f.kind >= filter_count) return;
    const raster::ColourMode m = image.mode();
    const bool converted =
        filter_needs_rgb(f.kind) &&
        (m == raster::ColourMode::lab || m == raster::ColourMode::cmyk) &&
        run_via_rgb(image, f, selection, width, height, colours, profile, limits);
    if (!converted) run_plain(image, f, selection, width, height, colours, limits);
    // Where the filter reached follows the selection: one that lost a tile leaves its loss.
    if (selection) image.carry_loss_from(*selection);
}

common::Status<EditRefusal> apply_filter_to_layer(raster::Document& doc, std::uint32_t layer_id,
                                                  bool edit_mask,
                                                  const raster::TiledImage* selection,
                                                  const AnyFilter& filter,
                                                  const FilterColours& colours,
                                                  const raster::TileRunLimits& limits) {
    const bool keep_alpha = alpha_locked(doc, layer_id, edit_mask);
    auto target = paint_target(doc, layer_id, edit_mask);
    if (!target.ok()) return common::err(target.error());
    TiledImage& plane = **target;
    if (!keep_alpha || plane.samples_per_pixel() < 2) {
        run_filter(plane, filter, selection, doc.width, doc.height, colours, doc.profile, limits);
        return common::ok();
    }
    const TiledImage before = plane;
    run_filter(plane, filter, selection, doc.width, doc.height, colours, doc.profile, limits);
    restore_alpha(plane, before);
    return common::ok();
}

bool alpha_locked(const raster::Document& doc, std::uint32_t layer_id, bool edit_mask) {
    if (edit_mask) return false;
    const raster::Layer* l = raster::find_layer_by_id(doc, layer_id);
    return l && l->locks.transparency;
}

std::vector<TileKey> changed_tiles(const TiledImage& after, const TiledImage& before) {
    // Every tile that either side stores: a filter that moves content out of a tile (Shift,
    // Twirl) leaves it empty in the result, and its alpha must come back all the same.
    std::set<TileKey> keys;
    for (const TileKey& k : after.tile_coords()) keys.insert(k);
    for (const TileKey& k : before.tile_coords()) keys.insert(k);
    std::vector<TileKey> changed;
    for (const TileKey& k : keys)
        if (after.tile(k) != before.tile(k)) changed.push_back(k);
    return changed;
}

void restore_alpha(TiledImage& after, const TiledImage& before) {
    const unsigned n = after.samples_per_pixel();
    if (n < 2) return;
    const std::vector<TileKey> changed = changed_tiles(after, before);
    const std::size_t step = batch_size();
    for (std::size_t b = 0; b < changed.size(); b += step) {
        const std::size_t e = std::min(b + step, changed.size());
        std::vector<FloatBuffer> out(e - b);
        common::parallel_for(e - b, [&](std::size_t i) {
            FloatBuffer now = read_tile(after, changed[b + i]);
            const FloatBuffer was = read_tile(before, changed[b + i]);
            for (std::size_t p = 0; p < raster::tile_pixels; ++p)
                now.data[p * n + n - 1] = was.data[p * n + n - 1];
            out[i] = std::move(now);
        });
        for (std::size_t i = 0; i < out.size(); ++i)
            after.put_tile(changed[b + i].col, changed[b + i].row, out[i].data);
    }
}

}  // namespace corvel_app::ops::filters
