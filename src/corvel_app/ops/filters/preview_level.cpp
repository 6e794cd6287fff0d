#include "corvel_app/ops/filters/preview_level.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "common/pool.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/tile_ops.h"
#include "raster/stroke_view_copies.h"
#include "raster/tile_pool.h"

namespace corvel_app::ops::filters {
namespace {

using raster::FloatBuffer;
using raster::TiledImage;
using raster::TileKey;
using raster::TileRef;
constexpr int side = raster::tile_size;

// The distance at the level, or none when it loses its meaning there.
std::optional<float> scaled_distance(float v, const FilterSetting& setting, unsigned level) {
    if (v == 0) return 0.0f;
    const float s = std::ldexp(v, -int(level));
    if (setting.decimals == 0) {
        const float r = std::round(s);
        if (r == 0 || std::abs(std::ldexp(r, int(level)) - v) > 0.25f * std::abs(v))
            return std::nullopt;
        if (r < setting.minimum || r > setting.maximum) return std::nullopt;
        return r;
    }
    if (s < setting.minimum || s > setting.maximum) return std::nullopt;
    return s;
}

// The samples of one full tile averaged into the block of `out` at (bx, by), each block of
// 2^level x 2^level pixels one pixel.
void reduce_into(const FloatBuffer& in, unsigned level, bool has_alpha, FloatBuffer& out,
                 std::size_t bx, std::size_t by) {
    const std::size_t n = in.channels, f = std::size_t(1) << level, reduced = side >> level;
    const double count = double(f * f);
    if (n == 0) return;
    // On the stack for the usual planes; one with many extra channels counts on the heap.
    constexpr std::size_t usual_channels = 8;
    double usual[usual_channels];
    std::vector<double> many(n > usual_channels ? n : 0);
    double* sums = n > usual_channels ? many.data() : usual;
    for (std::size_t y = 0; y < reduced; ++y)
        for (std::size_t x = 0; x < reduced; ++x) {
            std::fill_n(sums, n, 0.0);
            for (std::size_t j = 0; j < f; ++j) {
                const float* p = in.pixel(x * f, y * f + j);
                for (std::size_t i = 0; i < f; ++i, p += n) {
                    if (has_alpha) {
                        const double a = p[n - 1];
                        for (std::size_t c = 0; c + 1 < n; ++c) sums[c] += double(p[c]) * a;
                        sums[n - 1] += a;
                    } else {
                        for (std::size_t c = 0; c < n; ++c) sums[c] += p[c];
                    }
                }
            }
            float* o = out.pixel(bx + x, by + y);
            if (has_alpha) {
                const double a = sums[n - 1];
                for (std::size_t c = 0; c + 1 < n; ++c) o[c] = a > 0 ? float(sums[c] / a) : 0.0f;
                o[n - 1] = float(a / count);
            } else {
                for (std::size_t c = 0; c < n; ++c) o[c] = float(sums[c] / count);
            }
        }
}

// The same for a whole tile of 8-bit samples, summed in integers (a block of at most 64 x 64
// pixels of colour times alpha stays within 32 bits).
void reduce_u8_into(const std::uint8_t* in, std::size_t n, unsigned level, bool has_alpha,
                    FloatBuffer& out, std::size_t bx, std::size_t by) {
    const std::size_t f = std::size_t(1) << level, reduced = side >> level;
    const double count = double(f * f);
    if (n == 4 && has_alpha) {
        // Colour and alpha, the usual layer: four sums in 32 bits (64 x 64 pixels of 255 x 255
        // stay below 2^32), the same arithmetic as below.
        for (std::size_t y = 0; y < reduced; ++y)
            for (std::size_t x = 0; x < reduced; ++x) {
                std::uint32_t r = 0, g = 0, b = 0, a = 0;
                for (std::size_t j = 0; j < f; ++j) {
                    const std::uint8_t* p = in + ((y * f + j) * side + x * f) * 4;
                    for (std::size_t i = 0; i < f; ++i, p += 4) {
                        const std::uint32_t pa = p[3];
                        r += p[0] * pa, g += p[1] * pa, b += p[2] * pa, a += pa;
                    }
                }
                float* o = out.pixel(bx + x, by + y);
                const double da = double(a);
                o[0] = a ? float(double(r) / (da * 255.0)) : 0.0f;
                o[1] = a ? float(double(g) / (da * 255.0)) : 0.0f;
                o[2] = a ? float(double(b) / (da * 255.0)) : 0.0f;
                o[3] = float(da / (count * 255.0));
            }
        return;
    }
    constexpr std::size_t usual_channels = 8;
    std::uint64_t usual[usual_channels];
    std::vector<std::uint64_t> many(n > usual_channels ? n : 0);
    std::uint64_t* sums = n > usual_channels ? many.data() : usual;
    for (std::size_t y = 0; y < reduced; ++y)
        for (std::size_t x = 0; x < reduced; ++x) {
            std::fill_n(sums, n, 0);
            for (std::size_t j = 0; j < f; ++j) {
                const std::uint8_t* p = in + ((y * f + j) * side + x * f) * n;
                for (std::size_t i = 0; i < f; ++i, p += n) {
                    if (has_alpha) {
                        const std::uint32_t a = p[n - 1];
                        for (std::size_t c = 0; c + 1 < n; ++c) sums[c] += std::uint32_t(p[c]) * a;
                        sums[n - 1] += a;
                    } else {
                        for (std::size_t c = 0; c < n; ++c) sums[c] += p[c];
                    }
                }
            }
            float* o = out.pixel(bx + x, by + y);
            if (has_alpha) {
                const double a = double(sums[n - 1]);
                for (std::size_t c = 0; c + 1 < n; ++c)
                    o[c] = a > 0 ? float(double(sums[c]) / (a * 255.0)) : 0.0f;
                o[n - 1] = float(a / (count * 255.0));
            } else {
                for (std::size_t c = 0; c < n; ++c) o[c] = float(double(sums[c]) / (count * 255.0));
            }
        }
}

// The samples of a whole stored 8-bit tile, or none (another depth, a part or a lost tile).
std::shared_ptr<const raster::SampleBuffer> whole_u8(const TiledImage& img, TileKey k) {
    if (img.depth() != raster::SampleDepth::u8) return nullptr;
    const TileRef t = img.tile(k);
    if (!t || (t->part() && !t->part()->whole_opaque()) || t->lost()) return nullptr;
    auto samples = t->load();
    if (!samples || samples->depth() != raster::SampleDepth::u8 ||
        samples->size() != img.tile_sample_count() || t->lost())
        return nullptr;
    return samples;
}

// The pixel of `n` bytes at `in` written `count` times from `w` on; four bytes (colour and
// alpha, the usual layer) as one store each.
std::uint8_t* repeat_pixel(std::uint8_t* w, const std::uint8_t* in, std::size_t n,
                           std::size_t count) {
    if (n == 4) {
        for (std::size_t r = 0; r < count; ++r, w += 4) std::memcpy(w, in, 4);
        return w;
    }
    for (std::size_t r = 0; r < count; ++r, w += n) std::memcpy(w, in, n);
    return w;
}

// The full tile under block (i, j) of a reduced 8-bit tile `s`, each reduced pixel spread over
// its 2^level x 2^level pixels: the bytes make_tile would make of them, each reduced row spread
// once and copied to the rows of its block; none when all are zero on a plane whose default is
// zero. An opaque RGB tile with alpha comes with its half-size copy for the view's second level
// (the view's 2 x 2 box of equal pixels is that pixel), made here from the reduced pixels for a
// quarter of what shrinking the full tile would cost the view.
TileRef spread_u8_tile(const TiledImage& plane, const std::uint8_t* s, std::size_t i, std::size_t j,
                       unsigned level) {
    const std::size_t n = plane.samples_per_pixel(), reduced = side >> level;
    raster::SampleBuffer o(raster::SampleDepth::u8, std::size_t(side) * side * n);
    std::uint8_t* d = o.u8().data();
    const std::size_t row_bytes = std::size_t(side) * n, f_rows = std::size_t(1) << level;
    bool any = false,
         opaque = n == 4 && plane.mode() == raster::ColourMode::rgb && plane.extra_channels() == 1;
    for (std::size_t y = 0; y < reduced; ++y) {
        const std::uint8_t* in = s + ((j * reduced + y) * side + i * reduced) * n;
        for (std::size_t b = 0; b < reduced * n; ++b) any |= in[b] != 0;
        for (std::size_t x = 0; opaque && x < reduced; ++x) opaque = in[x * 4 + 3] == 255;
        std::uint8_t* first = d + y * f_rows * row_bytes;
        std::uint8_t* w = first;
        for (std::size_t x = 0; x < reduced; ++x, in += n) w = repeat_pixel(w, in, n, f_rows);
        for (std::size_t r = 1; r < f_rows; ++r)
            std::memcpy(first + r * row_bytes, first, row_bytes);
    }
    if (!any && plane.default_value() == 0.0f) return {};
    TileRef t = raster::Tile::make(plane.pool(), std::move(o));
    if (!opaque || level == 0 || !t) return t;
    constexpr std::size_t half = side / 2;
    auto copy = std::make_shared<std::vector<std::uint8_t>>(raster::stroke_half_bytes);
    const std::size_t per = f_rows / 2;  // half pixels a reduced pixel covers across
    for (std::size_t y = 0; y < half; ++y) {
        const std::uint8_t* in = s + ((j * reduced + y / per) * side + i * reduced) * 4;
        std::uint8_t* w = copy->data() + y * half * 4;
        for (std::size_t x = 0; x < reduced; ++x, in += 4) w = repeat_pixel(w, in, 4, per);
    }
    t->note_opaque8(true);
    t->keep_half8(std::move(copy));
    return t;
}

}  // namespace

std::optional<LevelFilter> filter_at_level(const AnyFilter& filter, unsigned level) {
    const AnyFilter f = clamp_filter_values(filter);
    if (f.kind >= filter_count) return std::nullopt;
    const LevelTraits d = filter_level_traits(f.kind);
    if (!d.works) return std::nullopt;
    const auto settings = filter_setting_specs(f.kind);
    for (unsigned l = std::min(level, deepest_preview_level); l > 0; --l) {
        LevelFilter out{l, f};
        bool kept = true;
        for (const std::int8_t i : d.distances) {
            if (i < 0 || std::size_t(i) >= settings.size()) continue;
            const auto v = scaled_distance(f.values[std::size_t(i)], settings[std::size_t(i)], l);
            if (!v) {
                kept = false;
                break;
            }
            out.filter.values[std::size_t(i)] = *v;
        }
        if (kept) return out;
    }
    return std::nullopt;
}

TiledImage reduce_plane(const TiledImage& plane, unsigned level) {
    level = std::min(level, deepest_preview_level);
    if (level == 0) return plane;
    TiledImage out(plane.pool(), plane.mode(), plane.depth(), plane.extra_channels(),
                   plane.default_value());
    // Each full tile falls inside one reduced tile (256 is a multiple of 2^level) and fills a
    // block of it no other full tile touches, so the full tiles are reduced side by side, each
    // into its block, however few reduced tiles they make.
    std::map<TileKey, std::size_t> index;
    std::vector<TileKey> reduced_keys;
    const std::vector<TileKey> full = plane.tile_coords();
    std::vector<std::size_t> into(full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
        const TileKey k{full[i].col >> level, full[i].row >> level};
        auto [it, fresh] = index.emplace(k, reduced_keys.size());
        if (fresh) reduced_keys.push_back(k);
        into[i] = it->second;
    }
    const unsigned n = plane.samples_per_pixel();
    std::vector<FloatBuffer> blocks(reduced_keys.size());
    common::parallel_for(blocks.size(), [&](std::size_t j) {
        blocks[j] = FloatBuffer::filled(side, side, n, plane.default_value());
    });
    const bool has_alpha = plane.extra_channels() > 0 && n > 1;
    const std::size_t reduced = side >> level;
    const std::int32_t mask = (std::int32_t(1) << level) - 1;
    common::parallel_for(full.size(), [&](std::size_t i) {
        const TileKey k = full[i];
        const std::size_t bx = std::size_t(k.col & mask) * reduced,
                          by = std::size_t(k.row & mask) * reduced;
        if (auto u8 = whole_u8(plane, k))
            reduce_u8_into(u8->u8().data(), n, level, has_alpha, blocks[into[i]], bx, by);
        else
            reduce_into(read_tile(plane, k), level, has_alpha, blocks[into[i]], bx, by);
    });
    std::vector<TileRef> made(blocks.size());
    common::parallel_for(blocks.size(),
                         [&](std::size_t j) { made[j] = out.make_tile(blocks[j].data); });
    for (std::size_t j = 0; j < blocks.size(); ++j) out.set_tile(reduced_keys[j], made[j]);
    return out;
}

void expand_changed_tiles(TiledImage& plane, const TiledImage& before, const TiledImage& after,
                          unsigned level) {
    level = std::min(level, deepest_preview_level);
    const std::vector<TileKey> changed = changed_tiles(after, before);
    const std::int32_t f = std::int32_t(1) << level;
    const std::size_t reduced = side >> level, n = plane.samples_per_pixel();
    // A few reduced tiles at a time: their samples, then the full tiles under them side by side.
    constexpr std::size_t batch = 8;
    for (std::size_t b = 0; b < changed.size(); b += batch) {
        const std::size_t e = std::min(b + batch, changed.size());
        std::vector<FloatBuffer> small(e - b);
        std::vector<std::shared_ptr<const raster::SampleBuffer>> small_u8(e - b);
        const bool bytes = plane.depth() == raster::SampleDepth::u8;
        common::parallel_for(e - b, [&](std::size_t i) {
            if (bytes) small_u8[i] = whole_u8(after, changed[b + i]);
            if (!small_u8[i]) small[i] = read_tile(after, changed[b + i]);
        });
        const std::size_t per = std::size_t(f) * std::size_t(f);
        std::vector<std::pair<TileKey, TileRef>> made((e - b) * per);
        common::parallel_for(made.size(), [&](std::size_t m) {
            const std::size_t i = (m % per) % std::size_t(f), j = (m % per) / std::size_t(f);
            const TileKey k0 = changed[b + m / per];
            const TileKey k{k0.col * f + std::int32_t(i), k0.row * f + std::int32_t(j)};
            if (const auto& u8 = small_u8[m / per]) {
                made[m] = {k, spread_u8_tile(plane, u8->u8().data(), i, j, level)};
                return;
            }
            const FloatBuffer& s = small[m / per];
            FloatBuffer o = FloatBuffer::filled(side, side, n, 0.0f);
            for (std::size_t y = 0; y < std::size_t(side); ++y) {
                const float* row = s.pixel(i * reduced, j * reduced + (y >> level));
                float* d = o.pixel(0, y);
                for (std::size_t x = 0; x < std::size_t(side); ++x, d += n)
                    std::copy_n(row + (x >> level) * n, n, d);
            }
            made[m] = {k, plane.make_tile(o.data)};
        });
        for (auto& [k, t] : made) plane.set_tile(k, std::move(t));
    }
}

raster::Rect rect_at_level(const raster::Rect& rect, unsigned level) {
    // The ends of the 32-bit plane are no pixels: the whole plane stays the whole plane.
    const auto down = [&](std::int32_t v) { return v == INT32_MIN ? v : std::int32_t(v >> level); };
    const auto up = [&](std::int32_t v) {
        const std::int64_t f = std::int64_t(1) << level;
        return v == INT32_MAX ? v : std::int32_t((std::int64_t(v) + f - 1) >> level);
    };
    return {down(rect.x0), down(rect.y0), up(rect.x1), up(rect.y1)};
}

std::optional<LevelFilter> first_look_filter(const AnyFilter& filter, std::uint32_t width,
                                             std::uint32_t height, unsigned shown_level) {
    if (shown_level == 0 || std::uint64_t(width) * height <= first_look_most_pixels)
        return std::nullopt;
    return filter_at_level(filter, shown_level);
}

bool first_look_of_part(std::uint32_t width, std::uint32_t height, const raster::Rect& shown) {
    const std::uint64_t picture = std::uint64_t(width) * height;
    if (picture <= first_look_most_pixels) return false;
    const raster::Rect part =
        shown.intersect({0, 0, raster::sat_i32(width), raster::sat_i32(height)});
    return !part.empty() && 2 * std::uint64_t(part.width()) * part.height() <= picture;
}

ReducedPlanes::ReducedPlanes(Reducer reduce) : reduce_(std::move(reduce)) {
    if (!reduce_) reduce_ = reduce_plane;
}

void ReducedPlanes::reduce_with(Reducer reduce) {
    std::lock_guard g(lock_);
    reduce_ = reduce ? std::move(reduce) : Reducer(reduce_plane);
}

std::size_t ReducedPlanes::reductions() const {
    std::lock_guard g(lock_);
    return std::size_t(made_);
}

TiledImage ReducedPlanes::reduced(const TiledImage& plane, unsigned level) {
    std::promise<TiledImage> making;
    std::shared_future<TiledImage> result;
    std::uint64_t mine = 0;
    Reducer reduce;
    {
        std::lock_guard g(lock_);
        for (const Entry& e : kept_)
            if (e.level == level && e.source.shares_tiles_with(plane)) {
                result = e.reduced;
                break;
            }
        if (!result.valid()) {
            // Kept at once, before it is made, so that a caller coming meanwhile waits for it.
            result = making.get_future().share();
            mine = ++made_;
            constexpr std::size_t most_kept = 4;
            if (kept_.size() >= most_kept) kept_.erase(kept_.begin());
            kept_.push_back({plane, level, mine, result});
            reduce = reduce_;
        }
    }
    if (mine) {
        try {
            making.set_value(reduce(plane, level));
        } catch (...) {
            {
                std::lock_guard g(lock_);
                std::erase_if(kept_, [&](const Entry& e) { return e.id == mine; });
            }
            making.set_exception(std::current_exception());
        }
    }
    return result.get();
}

common::Status<EditRefusal> apply_filter_at_level(raster::Document& doc, std::uint32_t layer_id,
                                                  bool edit_mask,
                                                  const raster::TiledImage* selection,
                                                  const LevelFilter& filter,
                                                  const FilterColours& colours, ReducedPlanes* kept,
                                                  const raster::TileRunLimits& limits) {
    const unsigned level = std::min(filter.level, deepest_preview_level);
    const std::stop_token& stop = limits.stop;
    if (level == 0)
        return apply_filter_to_layer(doc, layer_id, edit_mask, selection, filter.filter, colours,
                                     limits);
    const bool keep_alpha = alpha_locked(doc, layer_id, edit_mask);
    auto target = paint_target(doc, layer_id, edit_mask);
    if (!target.ok()) return common::err(target.error());
    if (stop.stop_requested()) return common::ok();
    TiledImage& plane = **target;
    const auto reduce = [&](const TiledImage& p) {
        return kept ? kept->reduced(p, level) : reduce_plane(p, level);
    };
    const TiledImage before = reduce(plane);
    TiledImage after = before;
    std::optional<TiledImage> reduced_selection;
    if (selection) reduced_selection = reduce(*selection);
    const std::uint64_t f = std::uint64_t(1) << level;
    const auto w = std::uint32_t((std::uint64_t(doc.width) + f - 1) >> level);
    const auto h = std::uint32_t((std::uint64_t(doc.height) + f - 1) >> level);
    // A superseded first look waited for the reduction, or made it for the later ones; the
    // filter and the spreading back over every full tile are its own, and nobody sees them.
    if (stop.stop_requested()) return common::ok();
    run_filter(after, filter.filter, reduced_selection ? &*reduced_selection : nullptr, w, h,
               colours, doc.profile, {rect_at_level(limits.within, level), stop});
    if (stop.stop_requested()) return common::ok();
    if (keep_alpha && after.samples_per_pixel() >= 2) restore_alpha(after, before);
    expand_changed_tiles(plane, before, after, level);
    return common::ok();
}

}  // namespace corvel_app::ops::filters
