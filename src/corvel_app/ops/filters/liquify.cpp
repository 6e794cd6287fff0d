/*
 * Warps a layer's pixels through a coarse grid of displacements. The mesh is made for one picture
 * size with all nodes at zero, its nodes are then moved from outside, and moved_rect tells which
 * pixels those nodes can affect. apply_liquify takes such a mesh, copies the layer's plane and
 * goes through the tiles under the rectangle, letting warp_region_by_displacement compute each
 * part from the copy before it is written to the live plane. Each output pixel blends the
 * displacements of the four nodes around it, then blends the four source pixels around the place
 * this points to.
 */
#include "corvel_app/ops/filters/liquify.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/ops/filters/lattice.h"
#include "corvel_app/ops/filters/sampler.h"
#include "corvel_app/ops/layer_tree.h"

namespace corvel_app::ops::filters {
namespace {

// The same spacing stands as a literal 6 in create, moved_rect and the sampling loop, so all of
// them have to change together.
constexpr std::int64_t cell = 6;
// Above this many pixels the source is read through a tile cache instead of one buffer.
constexpr std::uint64_t max_source_pixels = std::uint64_t(1) << 22;

// Division truncates towards zero, which already rounds a negative a up: 13 over 6 gives 18 / 6 =
// 3, and -13 over 6 gives -2. Both helpers need a positive b.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) {
    return a >= 0 ? (a + b - 1) / b : a / b;
}
// A negative a is negated, rounded up and negated back, so -1 over 6 gives -1 where plain division
// would give 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

std::optional<LiquifyMesh> LiquifyMesh::create(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t cols = (std::uint64_t(width) + 5) / 6 + 2;
    const std::uint64_t rows = (std::uint64_t(height) + 5) / 6 + 2;
    // Tested before anything is allocated; the product of two 32-bit sizes divided by 6 cannot
    // overflow 64 bits.
    if (cols * rows > max_nodes) return std::nullopt;
    LiquifyMesh m;
    m.cols = cols;
    m.rows = rows;
    m.width = width;
    m.height = height;
    m.nodes.assign(cols * rows, Node{});
    return m;
}

raster::Rect LiquifyMesh::moved_rect() const {
    std::uint64_t c0 = cols, c1 = 0, r0 = rows, r1 = 0;
    bool any = false;
    for (std::uint64_t j = 0; j < rows; ++j)
        for (std::uint64_t i = 0; i < cols; ++i) {
            const Node& n = at(i, j);
            if (n.dx != 0 || n.dy != 0) {  // NaN counts as moved
                any = true;
                c0 = std::min(c0, i);
                c1 = std::max(c1, i);
                r0 = std::min(r0, j);
                r1 = std::max(r1, j);
            }
        }
    if (!any) return {};
    const std::int64_t W = width, H = height;
    // A node influences the cells on both sides of it, hence one node further each way. If only
    // node (3, 2) moved in a large picture, the result is x 12 to 24 and y 6 to 18, ends excluded.
    return {std::int32_t(std::min<std::int64_t>(6 * std::int64_t(c0 > 0 ? c0 - 1 : 0), INT32_MAX)),
            std::int32_t(std::min<std::int64_t>(6 * std::int64_t(r0 > 0 ? r0 - 1 : 0), INT32_MAX)),
            std::int32_t(std::min<std::int64_t>(std::min<std::int64_t>(6 * std::int64_t(c1 + 1), W),
                                                INT32_MAX)),
            std::int32_t(std::min<std::int64_t>(std::min<std::int64_t>(6 * std::int64_t(r1 + 1), H),
                                                INT32_MAX))};
}

raster::FloatBuffer warp_region_by_displacement(const raster::TiledImage& plane,
                                                const LiquifyMesh& mesh, const raster::Rect& rect) {
    const unsigned c = plane.samples_per_pixel();
    raster::FloatBuffer out = raster::FloatBuffer::filled(rect.width(), rect.height(), c, 0.0f);
    if (rect.empty() || mesh.cols == 0 || mesh.rows == 0 ||
        mesh.nodes.size() < mesh.cols * mesh.rows)
        return out;
    const std::int64_t l = rect.x0, t = rect.y0, r = rect.x1, b = rect.y1;
    const std::int64_t cols = std::int64_t(mesh.cols), rows = std::int64_t(mesh.rows);
    const float limit = float(std::max(mesh.width, mesh.height)) + 4.0f;
    // Both the margin and the sampling loop read nodes through this, so a displacement the margin
    // did not allow for cannot turn up later.
    auto disp = [&](float v) { return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.0f; };

    // Margin: the largest displacement among the nodes that reach the rectangle.
    float m = 0.0f;
    // Covers every node the loop below can blend. For x from 10 to 20 this is nodes 1 to 5, while
    // the last pixel, 19, lies at 19.5 / 6 = 3.25 and uses nodes 3 and 4.
    const std::int64_t i_lo = std::max<std::int64_t>(floor_div(l, cell), 0);
    const std::int64_t i_hi = std::min<std::int64_t>(ceil_div(r, cell) + 1, cols - 1);
    const std::int64_t j_lo = std::max<std::int64_t>(floor_div(t, cell), 0);
    const std::int64_t j_hi = std::min<std::int64_t>(ceil_div(b, cell) + 1, rows - 1);
    for (std::int64_t j = j_lo; j <= j_hi; ++j)
        for (std::int64_t i = i_lo; i <= i_hi; ++i) {
            const auto& n = mesh.at(std::uint64_t(i), std::uint64_t(j));
            m = std::max({m, std::fabs(disp(n.dx)), std::fabs(disp(n.dy))});
        }
    // Blending nodes does not exceed the largest of them, and the extra 2 leaves room for the
    // right and lower neighbours of the bilinear read. A largest displacement of 3.4 gives a
    // margin of 6.
    const std::int64_t u = std::int64_t(std::ceil(m)) + 2;

    const std::int64_t Wc = std::min<std::int64_t>(mesh.width, INT32_MAX);
    const std::int64_t Hc = std::min<std::int64_t>(mesh.height, INT32_MAX);
    raster::Rect src{std::int32_t(std::max<std::int64_t>(l - u, 0)),
                     std::int32_t(std::max<std::int64_t>(t - u, 0)),
                     std::int32_t(std::min<std::int64_t>(r + u, Wc)),
                     std::int32_t(std::min<std::int64_t>(b + u, Hc))};
    if (src.empty()) src = {};
    const std::int64_t Sw = src.width(), Sh = src.height();
    const bool whole = std::uint64_t(Sw) * std::uint64_t(Sh) <= max_source_pixels;
    raster::FloatBuffer S;
    if (whole) {
        S = raster::FloatBuffer::filled(std::size_t(Sw), std::size_t(Sh), c, plane.default_value());
        raster::read_tiles_into_buffer(S, plane, src);
    }
    std::optional<LruTileSampler> sampler;
    if (!whole) sampler.emplace(plane, 32, false);
    std::vector<float> fallback(c, plane.default_value());
    // Takes coordinates relative to src; the tile path adds the origin back. With an empty source
    // each read gives the plane's default value.
    auto pix = [&](std::int64_t x, std::int64_t y) -> const float* {
        if (Sw == 0 || Sh == 0) return fallback.data();
        if (whole) return S.data.data() + (std::size_t(y) * std::size_t(Sw) + std::size_t(x)) * c;
        return sampler->pixel(std::int32_t(src.x0 + x), std::int32_t(src.y0 + y));
    };

    std::vector<float> p00(c), p10(c), p01(c), p11(c);
    for (std::int64_t y = t; y < b; ++y)
        for (std::int64_t x = l; x < r; ++x) {
            // The mesh is sampled at the pixel's centre: x = 13 gives 13.5 / 6 = 2.25, a quarter
            // of the way from node 2 to node 3. As the clamp keeps this at 0 or above, the integer
            // conversion below is a floor.
            const double gy = std::clamp((double(y) + 0.5) / 6.0, 0.0, double(rows - 1));
            const double gx = std::clamp((double(x) + 0.5) / 6.0, 0.0, double(cols - 1));
            const std::int64_t j0 = std::int64_t(gy), i0 = std::int64_t(gx);
            const std::int64_t j1 = std::min(j0 + 1, rows - 1), i1 = std::min(i0 + 1, cols - 1);
            const float fy = float(gy - double(j0)), fx = float(gx - double(i0));
            auto lerp_node = [&](auto get) {
                const float n00 = get(i0, j0), n10 = get(i1, j0), n01 = get(i0, j1),
                            n11 = get(i1, j1);
                const float top = n00 + (n10 - n00) * fx, bottom = n01 + (n11 - n01) * fx;
                return top + (bottom - top) * fy;
            };
            const float dx = lerp_node([&](std::int64_t i, std::int64_t j) {
                return disp(mesh.at(std::uint64_t(i), std::uint64_t(j)).dx);
            });
            const float dy = lerp_node([&](std::int64_t i, std::int64_t j) {
                return disp(mesh.at(std::uint64_t(i), std::uint64_t(j)).dy);
            });
            // No half pixel is added here, so a zero displacement lands exactly on the pixel and
            // returns it unblended. With x = 100, dx = 2.25 and src.x0 = 90, sx is 12.25: three
            // quarters of column 12 and one quarter of column 13.
            const double sx = double(x) + double(dx) - src.x0;
            const double sy = double(y) + double(dy) - src.y0;
            const std::int64_t X = floor_to_i64(sx), Y = floor_to_i64(sy);
            const float ax = float(sx - double(X)), ay = float(sy - double(Y));
            // Reads past the picture repeat its edge pixels. The inner max keeps the bounds in
            // order when the source is empty, since std::clamp requires low <= high.
            const std::int64_t X0 =
                std::clamp<std::int64_t>(X, 0, std::max<std::int64_t>(Sw - 1, 0));
            const std::int64_t X1 =
                std::clamp<std::int64_t>(X + 1, 0, std::max<std::int64_t>(Sw - 1, 0));
            const std::int64_t Y0 =
                std::clamp<std::int64_t>(Y, 0, std::max<std::int64_t>(Sh - 1, 0));
            const std::int64_t Y1 =
                std::clamp<std::int64_t>(Y + 1, 0, std::max<std::int64_t>(Sh - 1, 0));
            // Copied out, so no pointer from pix has to stay valid across the next call to it.
            std::copy_n(pix(X0, Y0), c, p00.data());
            std::copy_n(pix(X1, Y0), c, p10.data());
            std::copy_n(pix(X0, Y1), c, p01.data());
            std::copy_n(pix(X1, Y1), c, p11.data());
            float* o = out.pixel(std::size_t(x - l), std::size_t(y - t));
            for (unsigned k = 0; k < c; ++k) {
                const float top = p00[k] + (p10[k] - p00[k]) * ax;
                const float bottom = p01[k] + (p11[k] - p01[k]) * ax;
                o[k] = top + (bottom - top) * ay;
            }
        }
    return out;
}

common::Result<raster::Rect, EditRefusal> apply_liquify(raster::Document& doc,
                                                        std::uint32_t layer_id,
                                                        const LiquifyMesh& mesh,
                                                        const raster::Rect& rect) {
    auto target = paint_target(doc, layer_id, false);
    if (!target.ok()) return common::err(target.error());
    if (mesh.width != doc.width || mesh.height != doc.height)
        return common::err(EditRefusal::nothing_to_change);
    raster::TiledImage& plane = **target;
    const raster::Rect picture{0, 0, std::int32_t(std::min<std::uint32_t>(doc.width, INT32_MAX)),
                               std::int32_t(std::min<std::uint32_t>(doc.height, INT32_MAX))};
    const raster::Rect area = rect.intersect(picture);
    // Nothing to write is a success with an empty rectangle, not a refusal.
    if (area.empty()) return raster::Rect{};
    // Must be taken before the first write: a part whose displacements point into a neighbouring
    // tile would otherwise read pixels that are already warped.
    const raster::TiledImage unwarped = plane;
    // Working by parts bounds each output buffer to one tile, and each part's margin depends only
    // on the nodes near it, so a strong move in one corner does not widen the reads elsewhere.
    for (const raster::TileKey& key : raster::TiledImage::tiles_in_rect(area)) {
        const raster::Rect part = key.rect().intersect(area);
        if (part.empty()) continue;
        plane.write_buffer(part.x0, part.y0, warp_region_by_displacement(unwarped, mesh, part));
    }
    return area;
}

}  // namespace corvel_app::ops::filters
