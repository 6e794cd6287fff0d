/*
 * Replaces a selected area with pixels from a displaced one, matched in colour along the edge. The
 * target, source and selection are read into three buffers of equal size, one offset per channel
 * is derived from them, and the blend is written back. Because the source is read before the
 * write, a source overlapping the area supplies its old pixels. Samples are written only after the
 * last possible refusal.
 */
#include "corvel_app/ops/patch.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/ops/layer_tree.h"

namespace corvel_app::ops {

using raster::sat_add;

std::vector<float> patch_colour_offset(const FloatBuffer& target, const FloatBuffer& source,
                                       const FloatBuffer& mask) {
    const std::size_t c = target.channels, w = target.width, h = target.height;
    std::vector<float> sum(c, 0.0f);
    std::size_t count = 0;
    auto m_at = [&](std::size_t x, std::size_t y) { return mask.data[y * w + x]; };
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const float m = m_at(x, y);
            bool edge = m > 0.0f && m < 1.0f;
            if (!edge && m >= 1.0f) {
                // The border tests must come first: they stop the evaluation before a neighbour
                // outside the buffer is read, where x - 1 would wrap round at column 0.
                edge = x == 0 || y == 0 || x + 1 == w || y + 1 == h || m_at(x - 1, y) <= 0.0f ||
                       m_at(x + 1, y) <= 0.0f || m_at(x, y - 1) <= 0.0f || m_at(x, y + 1) <= 0.0f;
            }
            if (!edge) continue;
            ++count;
            const float* t = target.pixel(x, y);
            const float* s = source.pixel(x, y);
            // A target of 0.6 over a source of 0.5 adds 0.1, the amount the source must later be
            // raised. Alpha is averaged like any other channel.
            for (std::size_t j = 0; j < c; ++j) sum[j] += t[j] - s[j];
        }
    }
    // Without edge pixels the offset stays zero and the source is used unshifted.
    if (count > 0)
        for (float& v : sum) v /= float(count);
    return sum;
}

FloatBuffer patch_blend(const FloatBuffer& target, const FloatBuffer& source,
                        const FloatBuffer& mask, const std::vector<float>& offset) {
    FloatBuffer out = target;
    const std::size_t c = target.channels, n = target.width * target.height;
    for (std::size_t i = 0; i < n; ++i) {
        const float m = mask.data[i];
        // Written as a negation so that a NaN mask value also keeps the target's pixel.
        if (!(m > 0.0f)) continue;
        const float* t = target.data.data() + i * c;
        const float* s = source.data.data() + i * c;
        float* r = out.data.data() + i * c;
        // The shifted source is held to 0..1 before mixing: target 0.2, source 0.5, offset 0.1 and
        // mask 0.5 give 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
        for (std::size_t j = 0; j < c; ++j)
            r[j] = t[j] + m * (std::clamp(s[j] + offset[j], 0.0f, 1.0f) - t[j]);
    }
    return out;
}

static std::int32_t round_away_i32(double v) {
    if (std::isnan(v)) return 0;
    // The clamp keeps the conversion to 64 bits defined for huge or infinite values; the result is
    // then saturated to 32 bits.
    return raster::sat_i32(std::int64_t(std::clamp(std::round(v), -4e18, 4e18)));
}

PatchOffset patch_offset(raster::PointF p, raster::PointF q) {
    return {round_away_i32(p.x - q.x), round_away_i32(p.y - q.y)};
}

EditResult<Rect> patch_area(Document& doc, std::uint32_t layer_id, const TiledImage& selection,
                            std::int32_t dx, std::int32_t dy) {
    const Rect pic = picture_rect(doc);
    // A selection that reads 1 where it stores nothing covers the whole picture.
    const Rect b = coverage_bounds(selection, pic);
    if (b.intersect(pic).empty()) return common::err(EditRefusal::select_area_first);
    // The margin of four pixels brings unselected neighbours into the buffers, so the edge test
    // can see them; at the picture's border it is cut, and a left edge of 2 becomes 0, not -2.
    const Rect r{std::max(sat_add(b.x0, -4), 0), std::max(sat_add(b.y0, -4), 0),
                 std::min(sat_add(b.x1, 4), pic.x1), std::min(sat_add(b.y1, 4), pic.y1)};
    // Checked before the float buffers are allocated, with the product taken in 64 bits so it
    // cannot wrap.
    if (std::uint64_t(r.width()) * r.height() > max_patch_pixels)
        return common::err(EditRefusal::too_large);
    TiledImage* target = LUMARA_TRY(paint_target(doc, layer_id, false));
    const std::size_t c = target->samples_per_pixel();
    const Rect src{sat_add(r.x0, dx), sat_add(r.y0, dy), sat_add(r.x1, dx), sat_add(r.y1, dy)};
    FloatBuffer t = FloatBuffer::filled(r.width(), r.height(), c, target->default_value());
    raster::read_tiles_into_buffer(t, *target, r);
    FloatBuffer s = FloatBuffer::filled(r.width(), r.height(), c, target->default_value());
    // A source pushed against the 32-bit limit is shorter than the area; what it misses reads
    // as the default, like any place outside the stored tiles.
    if (src.width() == r.width() && src.height() == r.height())
        raster::read_tiles_into_buffer(s, *target, src);
    // Places where the selection stores no tile keep its default, which may be 1 as well as 0.
    FloatBuffer m = FloatBuffer::filled(r.width(), r.height(), 1, selection.default_value());
    raster::read_tiles_into_buffer(m, selection, r);
    const std::vector<float> offset = patch_colour_offset(t, s, m);
    // The whole rectangle is written, margin included, but unselected pixels receive the values
    // just read from them.
    target->write_buffer(r.x0, r.y0, patch_blend(t, s, m, offset));
    // The patch's shape and blend follow the selection: one that lost a tile leaves its loss.
    target->carry_loss_from(selection);
    return r;
}

}  // namespace corvel_app::ops
