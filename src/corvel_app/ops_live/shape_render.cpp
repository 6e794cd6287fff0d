/*
 * Turns a shape spec into pixels. The spec first becomes an outline, either its own path or one
 * built from its corner points, with a flag telling whether it can be filled. Rendering then
 * paints the fill and after it the stroke, each time taking the bounds, limiting them to a pixel
 * rect near the canvas, computing coverage for that rect and laying the colour through it. The
 * image starts transparent and is returned as it stands when there is nothing to paint.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "corvel_app/ops_live/colour.h"
#include "corvel_app/ops_live/curves.h"
#include "corvel_app/ops_live/render.h"
#include "raster/coverage.h"
#include "raster/fill_render.h"
#include "raster/selection_shapes.h"
#include "raster/svg_path.h"

namespace corvel_app::ops {

using raster::PathElement;
using raster::Rect;
using raster::TiledImage;
using Kind = PathElement::Kind;

namespace {
constexpr double live_tolerance = 0.1;

// Converting NaN or an out-of-range double to an integer is undefined, so NaN becomes 0 and the
// rest is clamped before the cast.
std::int32_t to_i32(double v) {
    if (std::isnan(v)) return 0;
    return std::int32_t(std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                                   double(std::numeric_limits<std::int32_t>::max())));
}

// A NaN coordinate takes the opposite corner's value, so the shape has no extent on that axis. Two
// NaNs stay NaN.
double pick(double a, double other) {
    return std::isnan(a) ? other : a;
}

PathElement element(Kind k, double x, double y) {
    PathElement e;
    e.kind = k;
    e.pts[0] = {x, y};
    return e;
}
}  // namespace

Rect live_pixel_rect(const raster::Document& doc, double x0, double y0, double x1, double y1,
                     double margin) {
    const double W = std::min<double>(doc.width, 2147483647.0),
                 H = std::min<double>(doc.height, 2147483647.0);
    // Rounds outwards so that partly covered pixels are kept: 10.4 to 20.2 with margin 1 gives 9
    // to 22. A shape wholly past the limit comes out with its left beyond its right, so callers
    // test for an empty rect.
    return Rect{to_i32(std::max(std::floor(x0 - margin), -4096.0)),
                to_i32(std::max(std::floor(y0 - margin), -4096.0)),
                to_i32(std::min(std::ceil(x1 + margin), W + 4096.0)),
                to_i32(std::min(std::ceil(y1 + margin), H + 4096.0))};
}

void fill_with_coverage(TiledImage& image, const Rect& rect, const std::vector<float>& colour,
                        const raster::FloatBuffer& coverage) {
    if (rect.empty()) return;
    raster::fill_rect_with_colour(image, &coverage.data, rect, colour);
}

ShapeOutline shape_outline(const records::ShapeSpec& spec) {
    ShapeOutline out;
    if (spec.path) {
        // A path that parses overrides the kind and the corners. One that does not parse falls
        // through to the outline built from them.
        if (auto p = raster::parse_svg_path(*spec.path)) {
            out.path = std::move(*p);
            out.closed = true;
            return out;
        }
    }
    const double x0 = pick(spec.x0, spec.x1), x1 = pick(spec.x1, spec.x0);
    const double y0 = pick(spec.y0, spec.y1), y1 = pick(spec.y1, spec.y0);
    const double left = std::min(x0, x1), right = std::max(x0, x1);
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double rx = (right - left) / 2, ry = (bottom - top) / 2;
    out.closed = true;
    switch (spec.kind) {
        case records::ShapeKind::rect:
            out.path = {element(Kind::move, left, top), element(Kind::line, right, top),
                        element(Kind::line, right, bottom), element(Kind::line, left, bottom),
                        element(Kind::close, 0, 0)};
            break;
        case records::ShapeKind::round_rect:
            // The radius is held to half the shorter side, so that opposite corners cannot
            // overlap: a 40 by 20 box with radius 15 gets 10.
            out.path = rounded_rect_path(left, top, right, bottom, std::min({spec.radius, rx, ry}),
                                         live_tolerance);
            break;
        case records::ShapeKind::ellipse:
            out.path = raster::ellipse_path(cx, cy, rx, ry);
            break;
        case records::ShapeKind::polygon: {
            const std::uint32_t n = std::clamp<std::uint32_t>(spec.sides, 3, 100);
            for (std::uint32_t i = 0; i < n; ++i) {
                // Starts a quarter turn back, which puts the first corner at the top centre since
                // y grows downwards. Four sides give top, right, bottom and left, on the ellipse
                // that fits the box.
                const double t = double(i) * 2 * std::numbers::pi / n - std::numbers::pi / 2;
                out.path.push_back(element(i ? Kind::line : Kind::move, cx + rx * std::cos(t),
                                           cy + ry * std::sin(t)));
            }
            out.path.push_back(element(Kind::close, 0, 0));
            break;
        }
        case records::ShapeKind::line:
            // Uses the points as given rather than the sorted box, which would lose the direction
            // of the line's slope.
            out.path = {element(Kind::move, spec.x0, spec.y0),
                        element(Kind::line, spec.x1, spec.y1)};
            out.closed = spec.path.has_value();
            break;
    }
    return out;
}

TiledImage render_shape_layer_pixels(const raster::Document& doc, const records::ShapeSpec& spec) {
    TiledImage image = TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
    const ShapeOutline outline = shape_outline(spec);
    auto with_alpha = [&](const records::Rgb& rgb) {
        std::vector<float> c = live_mode_colour(doc, rgb);
        c.push_back(1.0f);
        return c;
    };

    // Filled before the stroke is drawn, so the stroke lies over the edge of the fill.
    if (outline.closed && spec.fill) {
        if (const auto b = path_bounds(outline.path)) {
            const Rect rect = live_pixel_rect(doc, b->x0, b->y0, b->x1, b->y1, 1);
            if (!rect.empty())
                fill_with_coverage(image, rect, with_alpha(*spec.fill),
                                   raster::path_coverage(outline.path, rect));
        }
    }

    std::optional<records::Rgb> colour;
    double width = 0;
    if (outline.closed) {
        if (spec.stroke && spec.stroke_width > 0) colour = spec.stroke, width = spec.stroke_width;
    } else {
        // An open line has no area to fill, so without a stroke colour it borrows the fill's, and
        // without a positive width it gets 4.
        colour = spec.stroke ? spec.stroke : spec.fill;
        width = spec.stroke_width > 0 ? spec.stroke_width : 4;
    }
    if (!colour) return image;
    StrokeStyle style;
    style.width = width;
    style.tolerance = live_tolerance;
    // The pattern grows with the stroke: width 4 gives lengths 12 and 8.
    if (spec.dashed) style.dashes = {3 * width, 2 * width};
    const std::vector<raster::Polygon> polys = stroke_outline(outline.path, style);
    // Measured on the stroke's own polygons, since the stroke reaches beyond the path it follows.
    const auto b = polygons_bounds(polys);
    if (!b) return image;
    const Rect rect = live_pixel_rect(doc, b->x0, b->y0, b->x1, b->y1, 1);
    if (rect.empty()) return image;
    fill_with_coverage(image, rect, with_alpha(*colour),
                       raster::rasterize_polygons(polys, false, rect));
    return image;
}

}  // namespace corvel_app::ops
