#include "raster/transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "common/pool.h"
#include "raster/tile_sampler.h"

namespace raster {

namespace {

bool is_float_depth(SampleDepth d) {
    return d == SampleDepth::f16 || d == SampleDepth::f32;
}

TiledImage empty_like(const TiledImage& s) {
    return TiledImage(s.pool(), s.mode(), s.depth(), s.extra_channels(), s.default_value());
}

// Builds the listed tiles on the worker pool and stores them in list order.
template <class F>
void build_tiles(TiledImage& out, const std::vector<TileKey>& keys, F&& make) {
    std::vector<std::vector<float>> made(keys.size());
    common::parallel_for(keys.size(), [&](std::size_t i) { made[i] = make(keys[i]); });
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!made[i].empty()) out.put_tile(keys[i].col, keys[i].row, made[i]);
}

}  // namespace

void divide_resampled_alpha(std::span<float> s, unsigned n, SampleDepth depth) {
    // Alpha that the depth stores as 0 (a far kernel tap's rounding noise) gets colour 0, or
    // noise divided by noise would give a transparent pixel a colour.
    for (std::size_t p = 0; p + n <= s.size(); p += n) {
        const float a = quantise(depth, s[p + n - 1]) > 0 ? s[p + n - 1] : 0.0f;
        const float inv = a > 0 ? 1.0f / a : 0.0f;
        for (unsigned c = 0; c + 1 < n; ++c) s[p + c] = a > 0 ? s[p + c] * inv : 0.0f;
    }
}

namespace {

float keys_weight(int tap, float t) {
    switch (tap) {
        case -1:
            return -0.5f * t * t * t + t * t - 0.5f * t;
        case 0:
            return 1.5f * t * t * t - 2.5f * t * t + 1.0f;
        case 1:
            return -1.5f * t * t * t + 2.0f * t * t + 0.5f * t;
        default:
            return 0.5f * t * t * t - 0.5f * t * t;
    }
}

PointF map_point(const Matrix3& m, double x, double y, bool& valid) {
    const double w = m[6] * x + m[7] * y + m[8];
    valid = !(w < 0 || std::abs(w) < 1e-12);
    if (!valid) return {};
    return {(m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w};
}

}  // namespace

void clamp_resampled_samples(std::span<float> s, unsigned n, bool has_alpha, bool is_float) {
    if (is_float || n == 0) return;
    for (std::size_t p = 0; p + n <= s.size(); p += n) {
        if (has_alpha) {
            float& a = s[p + n - 1];
            a = std::clamp(a, 0.0f, 1.0f);
            for (unsigned c = 0; c + 1 < n; ++c) s[p + c] = std::clamp(s[p + c], 0.0f, a);
        } else {
            for (unsigned c = 0; c < n; ++c) s[p + c] = std::clamp(s[p + c], 0.0f, 1.0f);
        }
    }
}

TiledImage turn_image(const TiledImage& src, TurnKind kind, std::int32_t W, std::int32_t H) {
    TiledImage out = empty_like(src);
    const Rect sb = stored_tiles_rect(src);
    if (sb.empty()) return out;
    const std::int64_t x0 = sb.x0, y0 = sb.y0, x1 = sb.x1, y1 = sb.y1;
    std::int64_t d[4] = {};
    switch (kind) {
        case TurnKind::cw:
            d[0] = H - y1, d[1] = x0, d[2] = H - y0, d[3] = x1;
            break;
        case TurnKind::ccw:
            d[0] = y0, d[1] = W - x1, d[2] = y1, d[3] = W - x0;
            break;
        case TurnKind::half:
            d[0] = W - x1, d[1] = H - y1, d[2] = W - x0, d[3] = H - y0;
            break;
        case TurnKind::mirror_x:
            d[0] = W - x1, d[1] = y0, d[2] = W - x0, d[3] = y1;
            break;
        default:
            d[0] = x0, d[1] = H - y1, d[2] = x1, d[3] = H - y0;
            break;
    }
    const Rect db{sat_i32(d[0]), sat_i32(d[1]), sat_i32(d[2]), sat_i32(d[3])};
    const unsigned n = src.samples_per_pixel();
    build_tiles(out, TiledImage::tiles_in_rect(db), [&](TileKey key) {
        TileSampler sampler(src, 16, false);
        std::vector<float> buf(tile_pixels * n);
        const Rect tr = key.rect();
        for (int y = 0; y < tile_size; ++y)
            for (int x = 0; x < tile_size; ++x) {
                const std::int64_t dx = std::int64_t(tr.x0) + x, dy = std::int64_t(tr.y0) + y;
                std::int64_t sx = 0, sy = 0;
                switch (kind) {
                    case TurnKind::cw:
                        sx = dy, sy = H - 1 - dx;
                        break;
                    case TurnKind::ccw:
                        sx = W - 1 - dy, sy = dx;
                        break;
                    case TurnKind::half:
                        sx = W - 1 - dx, sy = H - 1 - dy;
                        break;
                    case TurnKind::mirror_x:
                        sx = W - 1 - dx, sy = dy;
                        break;
                    default:
                        sx = dx, sy = H - 1 - dy;
                        break;
                }
                sampler.fetch(
                    sat_i32(sx), sat_i32(sy),
                    std::span<float>(buf.data() + (std::size_t(y) * tile_size + std::size_t(x)) * n,
                                     n));
            }
        return buf;
    });
    return out;
}

namespace {

std::optional<Matrix3> invert(const Matrix3& m) {
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (!std::isfinite(det) || std::abs(det) < 1e-15) return std::nullopt;
    return Matrix3{(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
                   (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
                   (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
                   (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
                   (m[0] * m[4] - m[1] * m[3]) / det};
}

// The destination of a warp of the source bounds `sb`: the box around its mapped corners with
// a pixel to spare; empty when no corner maps to a finite place.
common::Result<Rect, RasterOpError> warp_bounds(const Matrix3& m, const Rect& sb) {
    bool any = false;
    std::int64_t bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    const double cx[2] = {double(sb.x0), double(sb.x1)}, cy[2] = {double(sb.y0), double(sb.y1)};
    for (double yy : cy)
        for (double xx : cx) {
            bool ok = false;
            const PointF p = map_point(m, xx, yy, ok);
            if (!ok || !(std::abs(p.x) <= 1e7) || !(std::abs(p.y) <= 1e7)) continue;
            const std::int64_t a = std::int64_t(std::floor(p.x)),
                               b = std::int64_t(std::ceil(p.x)) + 1;
            const std::int64_t c = std::int64_t(std::floor(p.y)),
                               d = std::int64_t(std::ceil(p.y)) + 1;
            if (!any)
                bx0 = a, bx1 = b, by0 = c, by1 = d;
            else
                bx0 = std::min(bx0, a), bx1 = std::max(bx1, b), by0 = std::min(by0, c),
                by1 = std::max(by1, d);
            any = true;
        }
    if (!any) return Rect{};
    if (std::uint64_t(bx1 - bx0) * std::uint64_t(by1 - by0) > max_warp_pixels)
        return common::err(RasterOpError::too_large);
    return Rect{sat_i32(bx0), sat_i32(by0), sat_i32(bx1), sat_i32(by1)};
}

}  // namespace

common::Result<TiledImage, RasterOpError> warp_image(const TiledImage& src, const Matrix3& m,
                                                     ResampleFilter filter, std::stop_token stop) {
    TiledImage out = empty_like(src);
    const std::optional<Matrix3> inverse = invert(m);
    if (!inverse) return out;
    const Matrix3& inv = *inverse;
    const Rect sb = src.content_bounds();
    if (sb.empty()) return out;
    const Rect db = LUMARA_TRY(warp_bounds(m, sb));
    if (db.empty()) return out;
    const unsigned n = src.samples_per_pixel();
    const bool has_extra = src.extra_channels() > 0;
    const bool one_alpha = src.extra_channels() == 1;
    const bool flt = is_float_depth(src.depth());
    build_tiles(out, TiledImage::tiles_in_rect(db), [&](TileKey key) {
        if (stop.stop_requested()) return std::vector<float>{};
        TileSampler sampler(src, 32, has_extra);
        std::vector<float> buf(tile_pixels * n, 0.0f);
        std::vector<float> acc(n), tap(n), val(n), top(n), bottom(n);
        const Rect tr = key.rect();
        auto sample = [&](double sx, double sy, float* o) {
            if (filter == ResampleFilter::nearest) {
                sampler.fetch(sat_i32(std::int64_t(std::floor(sx))),
                              sat_i32(std::int64_t(std::floor(sy))), std::span<float>(o, n));
                return;
            }
            const double u = sx - 0.5, v = sy - 0.5;
            const double fu = std::floor(u), fv = std::floor(v);
            const std::int64_t iu = std::int64_t(fu), iv = std::int64_t(fv);
            if (filter == ResampleFilter::bicubic || filter == ResampleFilter::lanczos3) {
                const float tx = float(u - fu), ty = float(v - fv);
                std::fill(o, o + n, 0.0f);
                // The 4 x 4 taps in one stored tile are read straight from it: the same
                // samples in the same order as one fetch each.
                const float* block = nullptr;
                if (iu > -(std::int64_t(1) << 30) && iu < (std::int64_t(1) << 30) &&
                    iv > -(std::int64_t(1) << 30) && iv < (std::int64_t(1) << 30) &&
                    ((iu - 1) >> tile_shift) == ((iu + 2) >> tile_shift) &&
                    ((iv - 1) >> tile_shift) == ((iv + 2) >> tile_shift))
                    block = sampler.tile_samples({std::int32_t((iu - 1) >> tile_shift),
                                                  std::int32_t((iv - 1) >> tile_shift)});
                for (int j = -1; j <= 2; ++j)
                    for (int i = -1; i <= 2; ++i) {
                        const float wgt = keys_weight(i, tx) * keys_weight(j, ty);
                        const float* t = tap.data();
                        if (block)
                            t = block + (std::size_t((iv + j) & 255) * tile_size +
                                         std::size_t((iu + i) & 255)) *
                                            n;
                        else
                            sampler.fetch(sat_i32(iu + i), sat_i32(iv + j), tap);
                        for (unsigned c = 0; c < n; ++c) o[c] += wgt * t[c];
                    }
                if (one_alpha && n > 1) {
                    float& a = o[n - 1];
                    a = std::clamp(a, 0.0f, 1.0f);
                    const float hi = flt ? std::numeric_limits<float>::max() : a;
                    for (unsigned c = 0; c + 1 < n; ++c) o[c] = std::clamp(o[c], 0.0f, hi);
                }
                return;
            }
            const float fx = float(u - fu), fy = float(v - fv);
            std::vector<float>& p00 = val;
            sampler.fetch(sat_i32(iu), sat_i32(iv), p00);
            sampler.fetch(sat_i32(iu + 1), sat_i32(iv), tap);
            for (unsigned c = 0; c < n; ++c) top[c] = p00[c] + (tap[c] - p00[c]) * fx;
            sampler.fetch(sat_i32(iu), sat_i32(iv + 1), p00);
            sampler.fetch(sat_i32(iu + 1), sat_i32(iv + 1), tap);
            for (unsigned c = 0; c < n; ++c) bottom[c] = p00[c] + (tap[c] - p00[c]) * fx;
            for (unsigned c = 0; c < n; ++c) o[c] = top[c] + (bottom[c] - top[c]) * fy;
        };
        std::vector<float> sub(n);
        for (int y = 0; y < tile_size; ++y)
            for (int x = 0; x < tile_size; ++x) {
                const double px = double(tr.x0) + x, py = double(tr.y0) + y;
                bool ok = false;
                const PointF c0 = map_point(inv, px + 0.5, py + 0.5, ok);
                if (!ok) continue;
                int f = 1;
                if (filter != ResampleFilter::nearest) {
                    bool ok1 = false, ok2 = false;
                    const PointF c1 = map_point(inv, px + 1.5, py + 0.5, ok1);
                    const PointF c2 = map_point(inv, px + 0.5, py + 1.5, ok2);
                    if (ok1 && ok2) {
                        const double dist = std::max(std::hypot(c1.x - c0.x, c1.y - c0.y),
                                                     std::hypot(c2.x - c0.x, c2.y - c0.y));
                        f = int(std::clamp(std::ceil(dist), 1.0, 4.0));
                    }
                }
                std::fill(acc.begin(), acc.end(), 0.0f);
                for (int j = 0; j < f; ++j)
                    for (int i = 0; i < f; ++i) {
                        bool oks = false;
                        const PointF s =
                            map_point(inv, px + (i + 0.5) / f, py + (j + 0.5) / f, oks);
                        if (!oks) continue;
                        sample(s.x, s.y, sub.data());
                        for (unsigned c = 0; c < n; ++c) acc[c] += sub[c];
                    }
                float* o = buf.data() + (std::size_t(y) * tile_size + std::size_t(x)) * n;
                const float inv_f2 = 1.0f / float(f * f);
                for (unsigned c = 0; c < n; ++c) o[c] = acc[c] * inv_f2;
            }
        clamp_resampled_samples(buf, n, has_extra, flt);
        if (n > 1 && has_extra) divide_resampled_alpha(buf, n, src.depth());
        return buf;
    });
    return out;
}

FlatSource flat_source(const TiledImage& src) {
    FlatSource f;
    f.bounds = src.content_bounds();
    if (f.bounds.empty()) return f;
    f.samples = src.read_rect(f.bounds);
    if (src.extra_channels() > 0 && src.samples_per_pixel() > 1) {
        premultiply(f.samples, src.samples_per_pixel() - 1);
        f.premultiplied = true;
    }
    return f;
}

namespace {

// One destination row of a quick warp: the source place of each pixel centre steps by the
// inverse matrix's first column, so a row costs no matrix product per pixel; the four taps
// are read straight from the flat picture, zeros outside it.
void warp_flat_row(const FlatSource& fs, const Matrix3& k, double px, double py, float* o,
                   unsigned n) {
    const FloatBuffer& b = fs.samples;
    const double W = double(b.width), H = double(b.height);
    const std::int64_t last_x = std::int64_t(b.width) - 1, last_y = std::int64_t(b.height) - 1;
    double X = k[0] * px + k[1] * py + k[2], Y = k[3] * px + k[4] * py + k[5];
    double Z = k[6] * px + k[7] * py + k[8];
    const double ox = double(fs.bounds.x0) + 0.5, oy = double(fs.bounds.y0) + 0.5;
    const float zero[8] = {};
    for (int x = 0; x < tile_size; ++x, X += k[0], Y += k[3], Z += k[6], o += n) {
        if (!(Z > 1e-12)) continue;
        const double sx = X / Z - ox, sy = Y / Z - oy;
        if (!(sx > -1 && sy > -1 && sx < W && sy < H)) continue;
        const double fx0 = std::floor(sx), fy0 = std::floor(sy);
        const std::int64_t ix = std::int64_t(fx0), iy = std::int64_t(fy0);
        const float fx = float(sx - fx0), fy = float(sy - fy0);
        const bool l = ix >= 0, r = ix < last_x, t = iy >= 0, d = iy < last_y;
        const float* row0 = t ? b.pixel(0, std::size_t(iy)) : nullptr;
        const float* row1 = d ? b.pixel(0, std::size_t(iy + 1)) : nullptr;
        const float* p00 = row0 && l ? row0 + std::size_t(ix) * n : zero;
        const float* p10 = row0 && r ? row0 + std::size_t(ix + 1) * n : zero;
        const float* p01 = row1 && l ? row1 + std::size_t(ix) * n : zero;
        const float* p11 = row1 && r ? row1 + std::size_t(ix + 1) * n : zero;
        for (unsigned c = 0; c < n; ++c) {
            const float top = p00[c] + (p10[c] - p00[c]) * fx;
            const float bottom = p01[c] + (p11[c] - p01[c]) * fx;
            o[c] = top + (bottom - top) * fy;
        }
    }
}

}  // namespace

common::Result<TiledImage, RasterOpError> warp_flat(const TiledImage& like, const FlatSource& fs,
                                                    const Matrix3& m, std::stop_token stop) {
    TiledImage out = empty_like(like);
    const unsigned n = like.samples_per_pixel();
    if (fs.bounds.empty() || n == 0 || n > 8 || fs.samples.channels != n ||
        fs.samples.width * fs.samples.height == 0)
        return out;
    const std::optional<Matrix3> inverse = invert(m);
    if (!inverse) return out;
    const Rect db = LUMARA_TRY(warp_bounds(m, fs.bounds));
    if (db.empty()) return out;
    build_tiles(out, TiledImage::tiles_in_rect(db), [&](TileKey key) {
        if (stop.stop_requested()) return std::vector<float>{};
        std::vector<float> buf(tile_pixels * n, 0.0f);
        const Rect tr = key.rect();
        for (int y = 0; y < tile_size; ++y)
            warp_flat_row(fs, *inverse, double(tr.x0) + 0.5, double(tr.y0) + y + 0.5,
                          buf.data() + std::size_t(y) * tile_size * n, n);
        if (fs.premultiplied) divide_resampled_alpha(buf, n, like.depth());
        return buf;
    });
    return out;
}

std::optional<Matrix3> solve_perspective_transform(std::span<const PointF, 4> from,
                                                   std::span<const PointF, 4> to) {
    double a[8][9];
    for (int i = 0; i < 4; ++i) {
        const double x = from[i].x, y = from[i].y, u = to[i].x, v = to[i].y;
        double* r0 = a[2 * i];
        double* r1 = a[2 * i + 1];
        const double row0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        const double row1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        std::copy_n(row0, 9, r0);
        std::copy_n(row1, 9, r1);
    }
    for (int i = 0; i < 8; ++i) {
        int best = i;
        for (int r = i + 1; r < 8; ++r)
            if (std::abs(a[r][i]) >= std::abs(a[best][i])) best = r;
        if (best != i)
            for (int c = 0; c < 9; ++c) std::swap(a[i][c], a[best][c]);
        const double piv = a[i][i];
        if (!(std::abs(piv) >= 1e-12)) return std::nullopt;
        for (int r = 0; r < 8; ++r) {
            if (r == i) continue;
            const double f = a[r][i] / piv;
            if (f == 0) continue;
            for (int c = i; c < 9; ++c) a[r][c] -= f * a[i][c];
        }
    }
    Matrix3 m{};
    for (int k = 0; k < 8; ++k) m[std::size_t(k)] = a[k][8] / a[k][k];
    m[8] = 1;
    return m;
}

void turn_document(Document& doc, TurnKind kind) {
    const std::int32_t W = sat_i32(doc.width), H = sat_i32(doc.height);
    const double w = doc.width, h = doc.height;
    visit_layer_stores(
        doc.layers, [&](const TiledImage& s) { return turn_image(s, kind, W, H); },
        [&](VectorMask& vm) {
            for (PathElement& e : vm.path)
                for (PointF& p : e.pts) {
                    const PointF q = p;
                    switch (kind) {
                        case TurnKind::cw:
                            p = {h - q.y, q.x};
                            break;
                        case TurnKind::ccw:
                            p = {q.y, w - q.x};
                            break;
                        case TurnKind::half:
                            p = {w - q.x, h - q.y};
                            break;
                        case TurnKind::mirror_x:
                            p = {w - q.x, q.y};
                            break;
                        default:
                            p = {q.x, h - q.y};
                            break;
                    }
                }
        });
    if (kind == TurnKind::cw || kind == TurnKind::ccw) std::swap(doc.width, doc.height);
    doc.drop_geometry_resources();
}

void crop_canvas(Document& doc, const Rect& rect, bool delete_outside) {
    if (rect.empty()) return;
    const std::int32_t dx = sat_i32(-std::int64_t(rect.x0)), dy = sat_i32(-std::int64_t(rect.y0));
    visit_layer_stores(
        doc.layers, [&](const TiledImage& s) { return s.offset_copy(dx, dy); },
        [&](VectorMask& vm) { vm.translate(dx, dy); });
    if (dx || dy || std::uint32_t(rect.width()) != doc.width ||
        std::uint32_t(rect.height()) != doc.height)
        doc.drop_geometry_resources();
    doc.width = rect.width();
    doc.height = rect.height();
    if (delete_outside) {
        const Rect canvas{0, 0, sat_i32(doc.width), sat_i32(doc.height)};
        visit_layer_stores(
            doc.layers, [&](const TiledImage& s) { return clear_outside_rect(s, canvas); },
            [](VectorMask&) {});
    }
}

}  // namespace raster
