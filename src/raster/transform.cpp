/*
 * Turns, warps and crops tiled images, and whole documents made of them. Quarter turns, half turns
 * and mirrors copy pixels by integer coordinates, so they resample nothing. A projective warp
 * reads a flat, premultiplied copy of the source: the source's corners are mapped forward to find
 * which destination tiles to build, then each destination pixel is pulled back through the inverse
 * matrix and blended from four samples. The document operations run one function over the layer
 * images and another over the vector masks, so that both move together.
 */
#include "raster/transform.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

#include "raster/tile_sampler.h"
#include "raster/transform_internal.h"

namespace raster {

namespace {

TiledImage empty_like(const TiledImage& s) {
    return TiledImage(s.pool(), s.mode(), s.depth(), s.extra_channels(), s.default_value());
}

}  // namespace
using warp_detail::build_tiles;
using warp_detail::invert;
using warp_detail::map_point;
using warp_detail::warp_bounds;

// Bisection over the integers works because floats from 0 up sort in the same order as their bit
// patterns. `lo` stands for a value stored as 0 and `hi` for one stored above 0; about 30 halvings
// bring them next to each other.
float least_stored_alpha(SampleDepth depth) {
    // quantise rises with its argument: the least bit pattern above 0 it keeps above 0.
    std::uint32_t lo = 0, hi = 0x3f800000u;  // the bit patterns of 0 and 1, in order
    while (lo + 1 < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        (quantise(depth, std::bit_cast<float>(mid)) > 0 ? hi : lo) = mid;
    }
    return std::bit_cast<float>(hi);
}

void divide_resampled_alpha(std::span<float> s, unsigned n, SampleDepth depth) {
    // Alpha that the depth stores as 0 (a far kernel tap's rounding noise) gets colour 0, or
    // noise divided by noise would give a transparent pixel a colour.
    const float least = least_stored_alpha(depth);
    for (std::size_t p = 0; p + n <= s.size(); p += n) {
        const float a = s[p + n - 1] >= least ? s[p + n - 1] : 0.0f;
        const float inv = a > 0 ? 1.0f / a : 0.0f;
        for (unsigned c = 0; c + 1 < n; ++c) s[p + c] = a > 0 ? s[p + c] * inv : 0.0f;
    }
}

// Brings resampled values back into the range an integer depth can hold; float depths keep their
// overshoot. With alpha the samples are taken as premultiplied, so a colour may not exceed its
// alpha: colour 0.7 at alpha 0.5 becomes 0.5.
void clamp_resampled_samples(std::span<float> s, unsigned n, bool has_alpha, bool is_float) {
    if (is_float || n == 0) return;
    for (std::size_t p = 0; p + n <= s.size(); p += n) {
        if (has_alpha) {
            float& a = s[p + n - 1];
            // Alpha is clamped first because it is the upper limit for the colours, and std::clamp
            // needs a limit no lower than 0.
            a = std::clamp(a, 0.0f, 1.0f);
            for (unsigned c = 0; c + 1 < n; ++c) s[p + c] = std::clamp(s[p + c], 0.0f, a);
        } else {
            for (unsigned c = 0; c < n; ++c) s[p + c] = std::clamp(s[p + c], 0.0f, 1.0f);
        }
    }
}

// W and H are the canvas size before the turn. The stored tiles' rect is mapped forward to choose
// the destination tiles, then each of their pixels looks up its source by the inverse mapping.
TiledImage turn_image(const TiledImage& src, TurnKind kind, std::int32_t W, std::int32_t H) {
    TiledImage out = empty_like(src);
    const Rect sb = stored_tiles_rect(src);
    if (sb.empty()) return out;
    const std::int64_t x0 = sb.x0, y0 = sb.y0, x1 = sb.x1, y1 = sb.y1;
    std::int64_t d[4] = {};
    switch (kind) {
        case TurnKind::cw:
            // Rects are half open, so a flipped axis swaps its ends: with H = 100, rows 10 to 30
            // become columns 70 to 90.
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
    build_tiles(out, TiledImage::tiles_in_rect(db), [&](TileKey key, std::vector<float>& buf) {
        TileSampler sampler(src, 16, false);
        const Rect tr = key.rect();
        for (int y = 0; y < tile_size; ++y)
            for (int x = 0; x < tile_size; ++x) {
                const std::int64_t dx = std::int64_t(tr.x0) + x, dy = std::int64_t(tr.y0) + y;
                std::int64_t sx = 0, sy = 0;
                switch (kind) {
                    case TurnKind::cw:
                        // Pixel indices need the extra -1 that the rect edges above do not: with H
                        // = 100, column 70 reads row 29 and column 89 reads row 10.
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
        return true;
    });
    out.carry_loss_from(src);
    return out;
}

namespace warp_detail {

// The adjugate divided by the determinant, for a matrix stored row by row. The limit on the
// determinant is absolute: scaling both axes by 1e-8 gives 1e-16 and counts as singular.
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

// The box around the mapped corners of `sb`. Corners that cannot be mapped or land beyond 1e7 are
// left out; with none left the rect is empty, which is not an error.
common::Result<Rect, RasterOpError> warp_bounds(const Matrix3& m, const Rect& sb) {
    bool any = false;
    std::int64_t bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    const double cx[2] = {double(sb.x0), double(sb.x1)}, cy[2] = {double(sb.y0), double(sb.y1)};
    for (double yy : cy)
        for (double xx : cx) {
            bool ok = false;
            const PointF p = map_point(m, xx, yy, ok);
            // Written as negated comparisons so that NaN is rejected too. The limit also keeps the
            // integer conversions and the area product below from overflowing.
            if (!ok || !(std::abs(p.x) <= 1e7) || !(std::abs(p.y) <= 1e7)) continue;
            // One more pixel is kept on the far side: corners at 2.3 and 7.6 give the range 2 to
            // 9.
            const std::int64_t a = std::int64_t(std::floor(p.x)),
                               b = std::int64_t(std::ceil(p.x)) + 1;
            const std::int64_t c = std::int64_t(std::floor(p.y)),
                               d = std::int64_t(std::ceil(p.y)) + 1;
            // The first usable corner sets the box; starting from the zeros would stretch it to
            // the origin.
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

}  // namespace warp_detail

FlatSource flat_source(const TiledImage& src) {
    FlatSource f;
    f.bounds = src.content_bounds();
    if (f.bounds.empty()) return f;
    f.samples = src.read_rect(f.bounds);
    // Colours are premultiplied before any blending, so that the colour of transparent pixels does
    // not bleed into the edges.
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
    // Moves from pixel centres to sample indices within the flat picture: with bounds starting at
    // 10, source place 12.5 is exactly sample 2.
    const double ox = double(fs.bounds.x0) + 0.5, oy = double(fs.bounds.y0) + 0.5;
    // Stands in for a tap outside the picture; its 8 entries are why warp_flat turns away pixels
    // of more samples.
    const float zero[8] = {};
    for (int x = 0; x < tile_size; ++x, X += k[0], Y += k[3], Z += k[6], o += n) {
        // A pixel with no positive depth has no source place. Skipped pixels keep what the buffer
        // already held.
        if (!(Z > 1e-12)) continue;
        const double sx = X / Z - ox, sy = Y / Z - oy;
        if (!(sx > -1 && sy > -1 && sx < W && sy < H)) continue;
        const double fx0 = std::floor(sx), fy0 = std::floor(sy);
        const std::int64_t ix = std::int64_t(fx0), iy = std::int64_t(fy0);
        const float fx = float(sx - fx0), fy = float(sy - fy0);
        // Places up to one sample outside still blend with zero, which softens the border: at sx =
        // -0.25, ix is -1 and fx 0.75, so the pixel gets 0.75 of the first column.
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

// `fs` must have as many channels as `like`. An empty source, a mismatch or a singular matrix
// gives an empty image; the error is kept for bounds that are too large. A stop request is looked
// at once a tile and is not reported as an error.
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
    build_tiles(out, TiledImage::tiles_in_rect(db), [&](TileKey key, std::vector<float>& buf) {
        if (stop.stop_requested()) return false;
        const Rect tr = key.rect();
        for (int y = 0; y < tile_size; ++y)
            warp_flat_row(fs, *inverse, double(tr.x0) + 0.5, double(tr.y0) + y + 0.5,
                          buf.data() + std::size_t(y) * tile_size * n, n);
        // Must come after the blending, which works on premultiplied samples; the threshold
        // follows the depth the result is stored in.
        if (fs.premultiplied) divide_resampled_alpha(buf, n, like.depth());
        return true;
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
        // From u = (m0 x + m1 y + m2) / (m6 x + m7 y + 1), multiplied out so that the unknowns
        // stand on the left and u alone on the right.
        const double row0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        const double row1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        std::copy_n(row0, 9, r0);
        std::copy_n(row1, 9, r1);
    }
    // Gauss-Jordan elimination: each column is cleared above the pivot as well as below, so the
    // matrix ends up diagonal and needs no back substitution. Taking the largest pivot limits
    // rounding error.
    for (int i = 0; i < 8; ++i) {
        int best = i;
        for (int r = i + 1; r < 8; ++r)
            if (std::abs(a[r][i]) >= std::abs(a[best][i])) best = r;
        if (best != i)
            for (int c = 0; c < 9; ++c) std::swap(a[i][c], a[best][c]);
        const double piv = a[i][i];
        // The same point pair given twice repeats its rows and ends here; NaN does too.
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
                        // Path points are continuous coordinates, not pixel indices, so the flips
                        // use h and w without the -1.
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
    // Swapped only now, since the mappings above are all in terms of the old size.
    if (kind == TurnKind::cw || kind == TurnKind::ccw) std::swap(doc.width, doc.height);
    doc.drop_geometry_resources();
}

// Moves the content so that the rect's corner becomes the origin: a rect from (10, 20) to (110,
// 70) shifts it by (-10, -20) and leaves a 100 x 50 canvas. An empty rect changes nothing.
void crop_canvas(Document& doc, const Rect& rect, bool delete_outside) {
    if (rect.empty()) return;
    // Negated in 64 bits because the least 32-bit value has no positive counterpart.
    const std::int32_t dx = sat_i32(-std::int64_t(rect.x0)), dy = sat_i32(-std::int64_t(rect.y0));
    visit_layer_stores(
        doc.layers, [&](const TiledImage& s) { return s.offset_copy(dx, dy); },
        [&](VectorMask& vm) { vm.translate(dx, dy); });
    // Has to compare with the old size, so it runs before the new one is set.
    if (dx || dy || std::uint32_t(rect.width()) != doc.width ||
        std::uint32_t(rect.height()) != doc.height)
        doc.drop_geometry_resources();
    doc.width = rect.width();
    doc.height = rect.height();
    if (delete_outside) {
        // The layers have already moved, so the canvas to keep starts at 0, 0. Vector masks keep
        // their whole paths.
        const Rect canvas{0, 0, sat_i32(doc.width), sat_i32(doc.height)};
        visit_layer_stores(
            doc.layers, [&](const TiledImage& s) { return clear_outside_rect(s, canvas); },
            [](VectorMask&) {});
    }
}

}  // namespace raster
