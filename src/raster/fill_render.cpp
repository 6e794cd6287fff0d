/*
 * Computes fill layers pixel by pixel, paints a single colour into tiles, and turns a layer's
 * masks into coverage. For a gradient, gradient_parameter maps a document position to t in 0..1,
 * and gradient_colour looks t up in the colour and opacity stops. Fills are evaluated at document
 * coordinates, so neighbouring rects rendered separately join up. The result of
 * layer_mask_coverage has the row-major layout that fill_rect_with_colour takes as its coverage.
 */
#include "raster/fill_render.h"

#include <algorithm>
#include <cmath>

#include "raster/coverage.h"

namespace raster {

namespace {

inline float value_at(const std::vector<float>& v, unsigned i) {
    return i < v.size() ? v[i] : 0.0f;
}

// The number of positions <= t, by bisection.
template <class Stops>
std::size_t count_at_or_below(const Stops& stops, float t) {
    // Bisection needs the stops in ascending order of position. Stops before lo are known to be <=
    // t, those from hi on to be > t.
    std::size_t lo = 0, hi = stops.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (stops[mid].position <= t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Finds the pair of stops j - 1 and j around t and the fraction f between them. There must be at
// least two stops, or the clamp below would have its bounds the wrong way round; gradient_colour
// handles shorter lists itself. Stops at 0, 0.5 and 1 with t = 0.75 give j = 2 and f = 0.5.
template <class Stops>
std::pair<std::size_t, float> bracket(const Stops& stops, float t) {
    std::size_t j = count_at_or_below(stops, t);
    // A t before the first stop or past the last still gets a real pair, and the clamped f then
    // picks the end stop's value.
    j = std::clamp<std::size_t>(j, 1, stops.size() - 1);
    const float p0 = stops[j - 1].position, p1 = stops[j].position;
    // The lower bound on the divisor avoids a division by zero when two stops share a position.
    const float f = std::clamp((t - p0) / std::max(p1 - p0, 0.000001f), 0.0f, 1.0f);
    return {j, f};
}

// Writes n colour values and then the opacity, so `out` needs room for n + 1 floats. Colour and
// opacity stops are separate lists with their own positions, hence the two lookups.
void gradient_colour(const Gradient& g, float t, unsigned n, float* out) {
    const auto& st = g.stops;
    if (st.empty()) {
        std::fill_n(out, n, 0.0f);
    } else if (st.size() == 1) {
        for (unsigned c = 0; c < n; ++c) out[c] = value_at(st[0].color, c);
    } else {
        auto [j, f] = bracket(st, t);
        for (unsigned c = 0; c < n; ++c) {
            const float a = value_at(st[j - 1].color, c), b = value_at(st[j].color, c);
            out[c] = a + (b - a) * f;
        }
    }
    const auto& op = g.opacity;
    if (op.empty()) {
        out[n] = 1;
    } else if (op.size() == 1) {
        out[n] = op[0].opacity;
    } else {
        auto [j, f] = bracket(op, t);
        out[n] = op[j - 1].opacity + (op[j].opacity - op[j - 1].opacity) * f;
    }
}

}  // namespace

float gradient_parameter(const Gradient& g, std::int32_t x, std::int32_t y, std::uint32_t W,
                         std::uint32_t H) {
    const float theta = g.angle * 0.017453292f;
    const float c = std::cos(theta), s = std::sin(theta);
    // L is the document's extent along the gradient direction, scaled by a percentage: 200 x 100
    // pixels at angle 0 give 200, at 90 degrees 100. The lower bounds keep it above zero, since it
    // is divided by below.
    const float L = std::max(std::abs(c * float(W)) + std::abs(s * float(H)), 1.0f) *
                    std::max(g.scale, 1.0f) / 100.0f;
    const float half = L / 2;
    const float cx = float(W) / 2 + g.offset_x, cy = float(H) / 2 + g.offset_y;
    // Adding 0.5 samples at the pixel's centre.
    const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
    // u runs along the gradient and v across it. As y grows downwards, a positive angle turns
    // anticlockwise on screen: at 90 degrees u is -dy, so t rises towards the top.
    const float u = dx * c - dy * s, v = dx * s + dy * c;
    float t = 0;
    switch (g.kind) {
        case GradientKind::linear:
            // The centre is at 0.5. For W = 200, angle 0 and no offset, x = 0 gives -99.5 / 200 +
            // 0.5 = 0.0025.
            t = u / L + 0.5f;
            break;
        case GradientKind::radial:
            t = std::sqrt(dx * dx + dy * dy) / half;
            break;
        case GradientKind::angle: {
            t = std::atan2(-v, u) / 6.2831855f;
            // Brings the negative half of atan2's range into 0..1, so -0.25 becomes 0.75.
            t = t - std::floor(t);
            break;
        }
        case GradientKind::reflected:
            t = std::abs(u) / half;
            break;
        case GradientKind::diamond:
            t = (std::abs(u) + std::abs(v)) / half;
            break;
    }
    // True for NaN alone, which the clamp would let through.
    if (!(t == t)) t = 0;
    t = std::clamp(t, 0.0f, 1.0f);
    // Reversing after the clamp keeps the result within 0..1.
    return g.reverse ? 1 - t : t;
}

FloatBuffer render_gradient_fill(const Fill& fill, const Rect& rect, unsigned n, std::uint32_t W,
                                 std::uint32_t H) {
    // The cap keeps n + 1 within px[5] below; it also sets the channel count of the result.
    n = std::min(n, 4u);
    const std::size_t w = rect.width(), h = rect.height();
    FloatBuffer out = FloatBuffer::filled(w, h, n + 1, 0.0f);
    if (w == 0 || h == 0) return out;
    if (const auto* solid = std::get_if<SolidFill>(&fill)) {
        float px[5];
        for (unsigned c = 0; c < n; ++c) px[c] = value_at(solid->color, c);
        px[n] = 1;
        for (std::size_t i = 0; i < w * h; ++i) std::copy_n(px, n + 1, &out.data[i * (n + 1)]);
    } else if (const auto* g = std::get_if<Gradient>(&fill)) {
        for (std::size_t j = 0; j < h; ++j)
            for (std::size_t i = 0; i < w; ++i) {
                const float t = gradient_parameter(*g, rect.x0 + std::int32_t(i),
                                                   rect.y0 + std::int32_t(j), W, H);
                gradient_colour(*g, t, n, out.pixel(i, j));
            }
    } else if (const auto* p = std::get_if<PatternFill>(&fill)) {
        const std::uint32_t tw = std::max(p->width, 1u), th = std::max(p->height, 1u);
        const FloatBuffer tile =
            p->image.read_rect({0, 0, std::int32_t(std::min<std::uint32_t>(tw, 0x7fffffff)),
                                std::int32_t(std::min<std::uint32_t>(th, 0x7fffffff))});
        const std::size_t pc = tile.channels;
        if (tile.width == 0 || tile.height == 0) return out;
        const double k = std::max(double(p->scale), 0.01);
        // Maps a coordinate into 0..m-1 for repeating. fmod keeps the sign of v, so with m = 8 a v
        // of -1 yields -1 and is moved to 7. NaN becomes 0, and the final min catches a sum that
        // rounds up to m.
        auto wrap = [](double v, std::size_t m) {
            double r = std::fmod(v, double(m));
            if (r < 0) r += double(m);
            if (!(r >= 0)) r = 0;
            return std::min(std::size_t(r), m - 1);
        };
        for (std::size_t j = 0; j < h; ++j) {
            // Dividing by the scale and truncating picks one source pixel without blending: at
            // scale 2, document rows 0 and 1 both read pattern row 0.
            const std::size_t py = wrap(double(rect.y0 + std::int64_t(j)) / k, tile.height);
            for (std::size_t i = 0; i < w; ++i) {
                const std::size_t px = wrap(double(rect.x0 + std::int64_t(i)) / k, tile.width);
                const float* s = tile.pixel(px, py);
                float* d = out.pixel(i, j);
                // A pattern of fewer channels than the document is refused when it is read;
                // should one get here, its missing colour values read as 0.
                for (unsigned c = 0; c < n; ++c) d[c] = c < pc ? s[c] : 0.0f;
                // A channel after the colours is taken as the pattern's alpha; without one the
                // pattern is opaque.
                d[n] = pc > n ? s[n] : 1.0f;
            }
        }
    }
    return out;
}

void fill_rect_with_colour(TiledImage& image, const std::vector<float>* coverage, const Rect& rect,
                           std::span<const float> colour) {
    if (rect.empty()) return;
    const unsigned n = colour_channels(image.mode());
    const unsigned N = image.samples_per_pixel();
    const bool alpha = image.extra_channels() > 0;
    float col[4];
    for (unsigned c = 0; c < n; ++c) col[c] = c < colour.size() ? colour[c] : 0.0f;
    const std::size_t rw = rect.width();
    // A coverage too short for the rect leaves the image untouched, as the loop below indexes it
    // unchecked.
    if (coverage && coverage->size() < std::size_t(rw) * rect.height()) return;
    for (const TileKey key : TiledImage::tiles_in_rect(rect)) {
        const Rect tr = key.rect();
        const Rect part = tr.intersect(rect);
        // put_tile hands over a complete tile, so a tile that is partly painted must start from
        // its old content to keep the rest.
        const bool whole = rect.contains(tr) && !coverage;
        // A tile wholly covered without a coverage does not need its old content.
        FloatBuffer tile =
            whole ? FloatBuffer::filled(tile_size, tile_size, N, 0.0f) : image.read_rect(tr);
        for (std::int32_t y = part.y0; y < part.y1; ++y)
            for (std::int32_t x = part.x0; x < part.x1; ++x) {
                const float o =
                    coverage ? (*coverage)[std::size_t(y - rect.y0) * rw + std::size_t(x - rect.x0)]
                             : 1.0f;
                // Skips NaN as well as 0, and keeps to paint_colour_over's condition that o is
                // above 0.
                if (!(o > 0)) continue;
                paint_colour_over(tile.pixel(std::size_t(x - tr.x0), std::size_t(y - tr.y0)), col,
                                  n, alpha, o);
            }
        image.put_tile(key.col, key.row, tile.data);
    }
}

// A disabled mask counts as absent. When both masks are enabled their coverages are multiplied.
std::optional<std::vector<float>> layer_mask_coverage(const Layer& layer, const Rect& rect) {
    const std::size_t count = std::size_t(rect.width()) * rect.height();
    std::optional<std::vector<float>> out;
    if (layer.mask && layer.mask->enabled) {
        const FloatBuffer m = layer.mask->image.read_rect(rect);
        std::vector<float> v(count);
        const float d = layer.mask->density;
        for (std::size_t i = 0; i < count; ++i) {
            const float x = m.data[i * m.channels];
            // Density limits how much the mask can hide: at d = 0.75 a mask value of 0 still lets
            // 1 - 1 * 0.75 = 0.25 through.
            v[i] = d < 1 ? 1 - (1 - x) * d : x;
        }
        out = std::move(v);
    }
    if (layer.vector_mask && layer.vector_mask->enabled) {
        const auto& vm = *layer.vector_mask;
        const std::vector<Polygon> polys = flatten_path(vm.path);
        const FloatBuffer c = rasterize_polygons(polys, vm.fill_rule == FillRule::even_odd, rect);
        if (!out) {
            out = std::vector<float>(count);
            for (std::size_t i = 0; i < count; ++i)
                (*out)[i] = vm.inverted ? 1 - c.data[i] : c.data[i];
        } else {
            for (std::size_t i = 0; i < count; ++i)
                (*out)[i] *= vm.inverted ? 1 - c.data[i] : c.data[i];
        }
    }
    return out;
}

}  // namespace raster
