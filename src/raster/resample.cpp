#include "raster/resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "common/pool.h"
#include "raster/transform.h"

namespace raster {

namespace {

std::int32_t sat_from_double(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(v);
}

std::int32_t range_end(const TapList& t) {
    std::int64_t e = t.start;
    for (const auto& en : t.entries)
        e = std::max<std::int64_t>(
            e, std::int64_t(t.start) + en.offset + std::int64_t(en.weights.size()));
    return sat_i32(e);
}

}  // namespace

double resample_support(ResampleFilter f) {
    switch (f) {
        case ResampleFilter::nearest:
            return 0.5;
        case ResampleFilter::bilinear:
            return 1.0;
        case ResampleFilter::bicubic:
            return 2.0;
        case ResampleFilter::lanczos3:
            return 3.0;
    }
    return 1.0;
}

double resample_kernel(ResampleFilter f, double x) {
    const double ax = std::abs(x);
    switch (f) {
        case ResampleFilter::nearest:
            return ax < 0.5 ? 1.0 : 0.0;
        case ResampleFilter::bilinear:
            return std::max(1.0 - ax, 0.0);
        case ResampleFilter::bicubic:
            if (ax < 1) return 1.5 * ax * ax * ax - 2.5 * ax * ax + 1;
            if (ax < 2) return -0.5 * ax * ax * ax + 2.5 * ax * ax - 4 * ax + 2;
            return 0;
        case ResampleFilter::lanczos3: {
            if (ax < 1e-9) return 1;
            if (ax >= 3) return 0;
            const double px = std::numbers::pi * x;
            return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
        }
    }
    return 0;
}

TapList filter_weights(std::int32_t first, std::int32_t end, double s, ResampleFilter filter,
                       std::int32_t lo, std::int32_t hi) {
    TapList out;
    if (end <= first || !(s > 0)) return out;
    const double m = std::min(s, 1.0), R = resample_support(filter) / m;
    std::vector<std::int32_t> starts;
    out.entries.resize(std::size_t(std::int64_t(end) - first));
    for (std::int64_t i = first; i < end; ++i) {
        const double c = (double(i) + 0.5) / s;
        const std::int32_t a = sat_from_double(std::floor(c - R));
        const std::int32_t b = sat_from_double(std::ceil(c + R));
        auto& e = out.entries[std::size_t(i - first)];
        starts.push_back(lo < hi ? std::clamp(a, lo, std::int32_t(hi - 1)) : a);
        if (a >= b) continue;
        e.weights.resize(std::size_t(std::int64_t(b) - a));
        std::vector<double> w(e.weights.size());
        double sum = 0;
        const double fc = std::floor(c);
        for (std::int64_t t = a; t < b; ++t) {
            double v;
            if (filter == ResampleFilter::nearest)
                v = double(t) == fc ? 1.0 : 0.0;
            else
                v = resample_kernel(filter, m * (double(t) + 0.5 - c));
            w[std::size_t(t - a)] = v;
            sum += v;
        }
        const double div = std::abs(sum) < 1e-12 ? 1.0 : sum;
        if (lo < hi && (a < lo || b > hi)) {
            // Taps beyond the range read its border sample: fold them into the border tap.
            const std::int64_t a2 = std::clamp<std::int64_t>(a, lo, std::int64_t(hi) - 1);
            const std::int64_t b2 = std::clamp<std::int64_t>(b, std::int64_t(lo) + 1, hi);
            std::vector<double> f(std::size_t(b2 - a2), 0.0);
            for (std::int64_t t = a; t < b; ++t)
                f[std::size_t(std::clamp<std::int64_t>(t, a2, b2 - 1) - a2)] +=
                    w[std::size_t(t - a)];
            e.weights.resize(f.size());
            for (std::size_t k = 0; k < f.size(); ++k) e.weights[k] = float(f[k] / div);
            starts.back() = std::int32_t(a2);
            continue;
        }
        for (std::size_t k = 0; k < w.size(); ++k) e.weights[k] = float(w[k] / div);
    }
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    for (std::int32_t a : starts) lowest = std::min<std::int64_t>(lowest, a);
    out.start = sat_i32(lowest);
    for (std::size_t i = 0; i < out.entries.size(); ++i)
        out.entries[i].offset = sat_i32(std::int64_t(starts[i]) - out.start);
    return out;
}

TapList filter_weights(std::int32_t first, std::int32_t end, double s, ResampleFilter filter) {
    return filter_weights(first, end, s, filter, 0, 0);
}

common::Result<TiledImage, RasterOpError> resample_image(const TiledImage& src, double sx,
                                                         double sy, ResampleFilter filter,
                                                         const std::optional<Rect>& clip) {
    TiledImage out(src.pool(), src.mode(), src.depth(), src.extra_channels(), src.default_value());
    const Rect sb = stored_tiles_rect(src);
    if (sb.empty() || !(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        return out;
    Rect db{sat_from_double(std::floor(sb.x0 * sx)), sat_from_double(std::floor(sb.y0 * sy)),
            sat_from_double(std::ceil(sb.x1 * sx)), sat_from_double(std::ceil(sb.y1 * sy))};
    Rect sclip;
    if (clip) {
        if (clip->empty()) return out;
        sclip = {
            sat_from_double(std::round(clip->x0 * sx)), sat_from_double(std::round(clip->y0 * sy)),
            sat_from_double(std::round(clip->x1 * sx)), sat_from_double(std::round(clip->y1 * sy))};
        db = db.intersect(sclip);
        if (db.empty()) return out;
    }
    const std::vector<TileKey> keys = TiledImage::tiles_in_rect(db);
    // Output pixels farther than the filter's reach from `db` see only the source's default;
    // they are not computed, so that a small output never reads a tile's worth of source.
    auto reach = [&](double s) {
        return std::int64_t(std::ceil(std::min(resample_support(filter) * std::max(s, 1.0), 1e9))) +
               2;
    };
    const std::int64_t mx = reach(sx), my = reach(sy);
    Rect live{sat_i32(std::int64_t(db.x0) - mx), sat_i32(std::int64_t(db.y0) - my),
              sat_i32(std::int64_t(db.x1) + mx), sat_i32(std::int64_t(db.y1) + my)};
    if (clip) live = live.intersect(sclip);
    const unsigned n = src.samples_per_pixel();
    const bool has_extra = src.extra_channels() > 0, one_alpha = src.extra_channels() == 1;
    const bool flt = src.depth() == SampleDepth::f16 || src.depth() == SampleDepth::f32;
    // At most one tile per worker is in flight, and never more tiles than there are.
    const std::uint64_t per_worker =
        working_memory_limit(src.pool().get()) /
        std::max<std::size_t>(std::min<std::size_t>(common::worker_count(), keys.size()), 1);
    std::atomic<bool> refused{false};
    std::vector<std::vector<float>> made(keys.size());
    common::parallel_for(keys.size(), [&](std::size_t ti) {
        if (refused.load(std::memory_order_relaxed)) return;
        const TileKey key = keys[ti];
        const Rect tr = key.rect();
        const Rect used = tr.intersect(live);
        const std::size_t uw = used.width(), uh = used.height();
        const TapList ax = clip ? filter_weights(used.x0, used.x1, sx, filter, clip->x0, clip->x1)
                                : filter_weights(used.x0, used.x1, sx, filter);
        const TapList ay = clip ? filter_weights(used.y0, used.y1, sy, filter, clip->y0, clip->y1)
                                : filter_weights(used.y0, used.y1, sy, filter);
        const Rect range{ax.start, ay.start, range_end(ax), range_end(ay)};
        std::uint64_t taps = 0;
        for (const auto& e : ax.entries) taps += e.weights.size();
        for (const auto& e : ay.entries) taps += e.weights.size();
        const std::uint64_t rw = range.width(), rh = range.height();
        const std::uint64_t bytes =
            (rw * rh * n + std::uint64_t(uw) * rh * n + tile_pixels * n + taps) * 4;
        if (bytes > per_worker) {
            refused = true;
            return;
        }
        FloatBuffer in = FloatBuffer::filled(rw, rh, n, src.default_value());
        if (!clip || clip->contains(range)) {
            read_tiles_into_buffer(src, range, in);
        } else {
            // Clamp to edge: the nearest column or row inside the clip stands in for the rest.
            auto cl = [](std::int64_t v, std::int32_t lo, std::int32_t hi) {
                return std::int32_t(std::clamp<std::int64_t>(v, lo, std::int64_t(hi) - 1));
            };
            const Rect q{cl(range.x0, clip->x0, clip->x1), cl(range.y0, clip->y0, clip->y1),
                         cl(std::int64_t(range.x1) - 1, clip->x0, clip->x1) + 1,
                         cl(std::int64_t(range.y1) - 1, clip->y0, clip->y1) + 1};
            FloatBuffer part = FloatBuffer::filled(q.width(), q.height(), n, src.default_value());
            read_tiles_into_buffer(src, q, part);
            for (std::uint64_t y = 0; y < rh; ++y) {
                const std::size_t py = std::size_t(
                    cl(std::int64_t(range.y0) + std::int64_t(y), clip->y0, clip->y1) - q.y0);
                for (std::uint64_t x = 0; x < rw; ++x) {
                    const std::size_t px = std::size_t(
                        cl(std::int64_t(range.x0) + std::int64_t(x), clip->x0, clip->x1) - q.x0);
                    std::copy_n(part.pixel(px, py), n, in.pixel(std::size_t(x), std::size_t(y)));
                }
            }
        }
        if (one_alpha && n > 1) premultiply(in, n - 1);
        // Horizontal pass over every row of the range, then the vertical pass.
        FloatBuffer mid = FloatBuffer::filled(uw, rh, n, 0.0f);
        for (std::uint64_t y = 0; y < rh; ++y)
            for (std::size_t x = 0; x < uw; ++x) {
                const auto& e = ax.entries[std::size_t(x)];
                float* o = mid.pixel(std::size_t(x), std::size_t(y));
                const float* s = in.pixel(std::size_t(e.offset), std::size_t(y));
                for (std::size_t k = 0; k < e.weights.size(); ++k)
                    for (unsigned c = 0; c < n; ++c) o[c] += e.weights[k] * s[k * n + c];
            }
        std::vector<float> tile(tile_pixels * n, 0.0f);
        const std::size_t ux = std::size_t(used.x0 - tr.x0), uy = std::size_t(used.y0 - tr.y0);
        for (std::size_t y = 0; y < uh; ++y) {
            const auto& e = ay.entries[y];
            float* o = tile.data() + ((uy + y) * tile_size + ux) * n;
            for (std::size_t k = 0; k < e.weights.size(); ++k) {
                const float wk = e.weights[k];
                const float* s = mid.pixel(0, std::size_t(e.offset) + k);
                for (std::size_t i = 0; i < uw * n; ++i) o[i] += wk * s[i];
            }
        }
        clamp_resampled_samples(tile, n, has_extra, flt);
        if (n > 1 && has_extra) divide_resampled_alpha(tile, n, src.depth());
        if (used != tr)
            for (int y = 0; y < tile_size; ++y)
                for (int x = 0; x < tile_size; ++x) {
                    const std::int64_t px = std::int64_t(tr.x0) + x, py = std::int64_t(tr.y0) + y;
                    if (px >= used.x0 && px < used.x1 && py >= used.y0 && py < used.y1) continue;
                    std::fill_n(tile.data() + (std::size_t(y) * tile_size + std::size_t(x)) * n, n,
                                src.default_value());
                }
        made[ti] = std::move(tile);
    });
    if (refused) return common::err(RasterOpError::too_large);
    for (std::size_t i = 0; i < keys.size(); ++i) out.put_tile(keys[i].col, keys[i].row, made[i]);
    return out;
}

common::Status<RasterOpError> resize_document_image(Document& doc, std::uint32_t w, std::uint32_t h,
                                                    ResampleFilter filter) {
    if (w == 0 || h == 0) return common::ok();
    const double sx = double(w) / std::max<std::uint32_t>(doc.width, 1);
    const double sy = double(h) / std::max<std::uint32_t>(doc.height, 1);
    const Rect clip{0, 0, sat_i32(doc.width), sat_i32(doc.height)};
    // Built on a copy so a refusal leaves the document as it was.
    std::vector<Layer> layers = doc.layers;
    bool refused = false;
    visit_layer_stores(
        layers,
        [&](const TiledImage& s) {
            if (refused) return s;
            auto r = resample_image(s, sx, sy, filter, clip);
            if (!r) {
                refused = true;
                return s;
            }
            return std::move(r).value();
        },
        [&](VectorMask& vm) {
            for (PathElement& e : vm.path)
                for (PointF& p : e.pts) p = {p.x * sx, p.y * sy};
        });
    if (refused) return common::err(RasterOpError::too_large);
    doc.layers = std::move(layers);
    if (w != doc.width || h != doc.height) doc.drop_geometry_resources();
    doc.width = w;
    doc.height = h;
    return common::ok();
}

}  // namespace raster
