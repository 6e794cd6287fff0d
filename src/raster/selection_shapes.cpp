/*
 * Turns shapes into selection masks and merges masks, one tile at a time. Rectangles, ellipses,
 * lassos and paths are all reduced to polygons and meet in mask_from_paths, which clips them to
 * the canvas and stores just the tiles that have some coverage. Inverting and combining then work
 * on such sparse masks, where a tile that is absent reads as the mask's default.
 */
#include "raster/selection_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster/masked_tiles.h"

namespace raster {

namespace {

// Clamping to this keeps the casts to 64-bit integers defined, and the box built from the results
// fits 32 bits.
constexpr double coord_limit = 1e8;

// Points that are not finite are skipped, so one bad point does not spoil the box of the others.
// With no usable point the result is a default Rect.
Rect bounds_of(std::span<const Polygon> polygons) {
    bool any = false;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Polygon& poly : polygons)
        for (const PointF& p : poly) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            const double x = std::clamp(p.x, -coord_limit, coord_limit);
            const double y = std::clamp(p.y, -coord_limit, coord_limit);
            // The box is half-open and the + 1 keeps it from being empty: x = 2.0 gives 2 to 3,
            // and x = 2.3 gives 2 to 4.
            const std::int64_t a = std::int64_t(std::floor(x)), b = std::int64_t(std::ceil(x)) + 1;
            const std::int64_t c = std::int64_t(std::floor(y)), d = std::int64_t(std::ceil(y)) + 1;
            if (!any) {
                x0 = a, x1 = b, y0 = c, y1 = d;
                any = true;
            } else {
                x0 = std::min(x0, a), x1 = std::max(x1, b);
                y0 = std::min(y0, c), y1 = std::max(y1, d);
            }
        }
    if (!any) return {};
    return {sat_i32(x0), sat_i32(y0), sat_i32(x1), sat_i32(y1)};
}

// Tile-sized pieces are combined per tile; both masks read their own default where absent.
Rect stored_tile_bounds(const TiledImage& img) {
    bool any = false;
    Rect r;
    for (const auto& [key, tile] : img.tiles()) {
        const Rect t = key.rect();
        // The first tile sets the box outright. A union that began with the default Rect would
        // stretch the box to the origin.
        if (!any) {
            r = t;
            any = true;
        } else {
            r = {std::min(r.x0, t.x0), std::min(r.y0, t.y0), std::max(r.x1, t.x1),
                 std::max(r.y1, t.y1)};
        }
    }
    return r;
}

}  // namespace

TiledImage mask_from_paths(std::span<const Polygon> polygons, bool anti_alias,
                           const std::shared_ptr<TilePool>& pool, const Rect& canvas) {
    TiledImage mask = TiledImage::new_mask(pool);
    const Rect bounds = bounds_of(polygons).intersect(canvas);
    if (bounds.empty()) return mask;
    for (const TileKey key : TiledImage::tiles_in_rect(bounds)) {
        const Rect part = key.rect().intersect(bounds);
        // Coverage is computed for the clipped part only, so the buffer's first sample belongs at
        // (part.x0, part.y0), where write_buffer puts it.
        FloatBuffer cov = rasterize_polygons(polygons, false, part);
        bool any = false;
        for (float& v : cov.data) {
            // The threshold comes before the test for `any`, so a tile whose coverage is below 0.5
            // throughout is not stored when anti-aliasing is off.
            if (!anti_alias) v = v >= 0.5f ? 1.0f : 0.0f;
            any = any || v > 0.0f;
        }
        if (any) mask.write_buffer(part.x0, part.y0, cov);
    }
    return mask;
}

TiledImage mask_from_rect(double x0, double y0, double x1, double y1, bool anti_alias,
                          const std::shared_ptr<TilePool>& pool, const Rect& canvas) {
    // The corners may come in either order: swapping x0 and x1 only reverses the winding, and the
    // nonzero rule fills both windings alike.
    const Polygon poly{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return mask_from_paths(std::span<const Polygon>(&poly, 1), anti_alias, pool, canvas);
}

std::vector<PathElement> ellipse_path(double cx, double cy, double rx, double ry) {
    // A cubic arc of angle phi strays about 2.7e-4 r (phi / (pi/2))^6 from its circle; enough
    // arcs keep that within 0.05 pixel for the larger radius.
    const double r = std::max(std::abs(rx), std::abs(ry));
    double n = 4.0;
    if (std::isfinite(r) && r > 0)
        n = std::max(4.0, std::ceil(4.0 * std::pow(2.7e-4 * r / 0.05, 1.0 / 6.0)));
    // Bounds the size of the path and keeps the cast to int in range for huge radii.
    n = std::min(n, 4096.0);
    const int arcs = int(n);
    const double phi = 2.0 * std::numbers::pi / arcs;
    // The control point distance as a fraction of the tangent vector; for four arcs it is about
    // 0.5523.
    const double k = 4.0 / 3.0 * std::tan(phi / 4.0);
    auto at = [&](double a) { return PointF{cx + rx * std::cos(a), cy + ry * std::sin(a)}; };
    // The derivative of `at` by the angle. It already carries rx and ry, so the same k serves both
    // axes.
    auto tangent = [&](double a) { return PointF{-rx * std::sin(a), ry * std::cos(a)}; };
    std::vector<PathElement> path;
    path.reserve(std::size_t(arcs) + 2);
    PathElement m;
    m.kind = PathElement::Kind::move;
    m.pts[0] = at(0);
    path.push_back(m);
    for (int i = 0; i < arcs; ++i) {
        const double a0 = phi * i, a1 = phi * (i + 1);
        const PointF p0 = at(a0), p1 = at(a1), t0 = tangent(a0), t1 = tangent(a1);
        PathElement c;
        c.kind = PathElement::Kind::cubic;
        c.pts[0] = {p0.x + k * t0.x, p0.y + k * t0.y};
        c.pts[1] = {p1.x - k * t1.x, p1.y - k * t1.y};
        // The last arc ends on the exact starting point, as the cosine and sine of a rounded 2 pi
        // could miss it slightly.
        c.pts[2] = i + 1 == arcs ? at(0) : p1;
        path.push_back(c);
    }
    PathElement close;
    close.kind = PathElement::Kind::close;
    path.push_back(close);
    return path;
}

TiledImage mask_from_ellipse(double x0, double y0, double x1, double y1, bool anti_alias,
                             const std::shared_ptr<TilePool>& pool, const Rect& canvas) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The absolute values let the rectangle's corners come in any order.
    const double rx = std::abs(x1 - x0) / 2, ry = std::abs(y1 - y0) / 2;
    // A flat or non-finite rectangle selects nothing and gives an empty mask before any path is
    // built.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) ||
        rx == 0 || ry == 0)
        return TiledImage::new_mask(pool);
    const std::vector<PathElement> path = ellipse_path(cx, cy, rx, ry);
    const std::vector<Polygon> polys = flatten_path(path);
    return mask_from_paths(polys, anti_alias, pool, canvas);
}

TiledImage mask_from_polygon(std::span<const PointF> points, bool anti_alias,
                             const std::shared_ptr<TilePool>& pool, const Rect& canvas) {
    const Polygon poly(points.begin(), points.end());
    return mask_from_paths(std::span<const Polygon>(&poly, 1), anti_alias, pool, canvas);
}

TiledImage mask_from_path(std::span<const PathElement> path, const std::shared_ptr<TilePool>& pool,
                          const Rect& canvas) {
    // The polygons are rasterised together, not as one mask each, so that opposite windings can
    // cancel and leave a hole.
    const std::vector<Polygon> polys = flatten_path(path);
    return mask_from_paths(polys, true, pool, canvas);
}

TiledImage invert_mask_in_rect(const TiledImage& mask, const Rect& rect) {
    TiledImage out(mask.pool(), mask.mode(), mask.depth(), mask.extra_channels(), 0.0f);
    const unsigned spp = mask.samples_per_pixel();
    for (const TileKey key : TiledImage::tiles_in_rect(rect)) {
        const Rect tr = key.rect();
        // Reads the whole tile even where the mask stores none; there the default is inverted, so
        // a default of 0 becomes 1 inside `rect`.
        FloatBuffer buf = mask.read_rect(tr);
        const Rect in = tr.intersect(rect);
        for (int y = 0; y < tile_size; ++y)
            for (int x = 0; x < tile_size; ++x) {
                // put_tile replaces a full tile, so pixels beyond `rect` must be zeroed here. With
                // `rect` spanning x 10 to 20, columns 10 to 19 are inverted and the rest of the
                // row becomes 0.
                const bool inside = tr.x0 + x >= in.x0 && tr.x0 + x < in.x1 && tr.y0 + y >= in.y0 &&
                                    tr.y0 + y < in.y1;
                float* p = buf.pixel(std::size_t(x), std::size_t(y));
                for (unsigned c = 0; c < spp; ++c) p[c] = inside ? 1.0f - p[c] : 0.0f;
            }
        out.put_tile(key.col, key.row, buf.data);
    }
    out.carry_loss_from(mask);
    return out;
}

TiledImage combine_selection(const TiledImage& base, const TiledImage& added, SelectionOp op) {
    if (op == SelectionOp::replace) return added;
    // Tiles outside `work` are not visited and keep what this copy of `base` holds.
    TiledImage out = base;
    Rect work = stored_tile_bounds(base);
    // Intersect needs only the tiles `base` stores: where its default of 0 applies, the product is
    // 0 whatever `added` holds. The other operations also visit the tiles of `added`.
    if (op != SelectionOp::intersect) {
        const Rect b = stored_tile_bounds(added);
        // An empty box is left out of the union, since its coordinates would stretch the result.
        if (work.empty())
            work = b;
        else if (!b.empty())
            work = {std::min(work.x0, b.x0), std::min(work.y0, b.y0), std::max(work.x1, b.x1),
                    std::max(work.y1, b.y1)};
    }
    if (work.empty()) return out;
    const unsigned spp = base.samples_per_pixel();
    // One value of `added` applies to all samples of the pixel. With a = 0.8 and b = 0.25, add
    // gives 0.85, subtract 0.6 and intersect 0.2. Inputs in 0 to 1 give results in that range, so
    // nothing is clamped.
    rewrite_tiles_by_mask(base, added, work, out, [&](float* a, float bv) {
        for (unsigned c = 0; c < spp; ++c) {
            float& av = a[c];
            switch (op) {
                case SelectionOp::add:
                    av = av + bv - av * bv;
                    break;
                case SelectionOp::subtract:
                    av = av * (1.0f - bv);
                    break;
                // Intersect ends up here, as replace has already returned.
                default:
                    av = av * bv;
                    break;
            }
        }
    });
    out.carry_loss_from(added);
    return out;
}

}  // namespace raster
