/*
 * Turns SVG text into a premultiplied square QImage of the requested size. render_logo draws the
 * document through icon_render, measures the box of clearly visible pixels in those bytes, and
 * asks logo_lanczos3_weights for one weight list per output column and row, which maps a square
 * around that box onto the whole icon. The two passes and the sharpening work on unclamped floats,
 * and rounding to bytes comes last. The text itself sits in one process-wide string that
 * set_logo_svg fills and logo_svg views.
 */
#include "shell/qt/logo.h"

#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

namespace shell::qt {

common::Result<std::vector<std::uint8_t>> icon_render(QSvgRenderer& svg, std::uint32_t size) {
    // Qt paints at most 32767 px a side, and a buffer of that size is already 4 GiB: larger
    // sizes are refused with the same error as the zero size.
    if (size > max_icon_size || size == 0) return common::err("icon size must not be zero");
    std::vector<std::uint8_t> buf(std::size_t(size) * size * 4, 0);
    const QSizeF doc = svg.viewBoxF().isValid() ? svg.viewBoxF().size() : QSizeF(svg.defaultSize());
    const float w = float(doc.width());
    float h = float(doc.height());
    if (std::isnan(h)) h = w;
    // The longer side sets the scale: a 200 x 100 document at size 1024 gets g = 5.12, is drawn
    // 1024 x 512 and moves down by 256. The shift is applied before the scale, so it counts in
    // output pixels.
    const float g = float(size) / std::max(w, h);
    // The image borrows buf instead of copying it, so the painter writes straight into the
    // returned bytes and has to end before they are handed over.
    QImage img(buf.data(), int(size), int(size), int(size) * 4,
               QImage::Format_RGBA8888_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate((float(size) - w * g) / 2, (float(size) - h * g) / 2);
    p.scale(g, g);
    svg.render(&p, QRectF(0, 0, w, h));
    p.end();
    return buf;
}

std::vector<std::vector<std::pair<std::int64_t, float>>> logo_lanczos3_weights(std::size_t count,
                                                                               float scale,
                                                                               float offset) {
    constexpr float pi = 3.14159265358979323846f;
    // Converting a float outside the int64 range is undefined, so such values are pinned to the
    // limits and NaN becomes 0.
    auto sat = [](float v) -> std::int64_t {
        if (std::isnan(v)) return 0;
        if (v >= 9.2e18f) return std::numeric_limits<std::int64_t>::max();
        if (v <= -9.2e18f) return std::numeric_limits<std::int64_t>::min();
        return std::int64_t(v);
    };
    std::vector<std::vector<std::pair<std::int64_t, float>>> out(count);
    // Shrinking widens the kernel so that source pixels between the output centres count too: at
    // scale 0.25, s is 4 and the reach r is 12 source pixels to each side. Enlarging keeps s at 1.
    const float s = std::max(1.0f / scale, 1.0f);
    const float r = 3.0f * s;
    for (std::size_t i = 0; i < count; ++i) {
        const float c = (float(i) + 0.5f - offset) / scale;
        const std::int64_t lo = sat(std::floor(c - r)), hi = sat(std::ceil(c + r));
        // Candidates stay few: 2*ceil(3s)+1; a huge span means a degenerate scale.
        if (hi < lo || hi - lo > 1 << 20) continue;
        std::vector<std::pair<std::int64_t, float>> all;
        float sum = 0;
        for (std::int64_t k = lo; k <= hi; ++k) {
            const float x = (float(k) + 0.5f - c) / s;
            float L;
            // The formula is 0/0 at x = 0, where its limit is 1. Its outer lobes go negative (x =
            // 1.5 gives about -0.135), so resampled values can leave 0..1.
            if (x == 0)
                L = 1;
            else if (std::fabs(x) >= 3)
                L = 0;
            else
                L = 3 * std::sin(pi * x) * std::sin(pi * x / 3) / ((pi * x) * (pi * x));
            sum += L;
            all.emplace_back(k, L);
        }
        // The list stays empty here, which leaves the output pixel transparent instead of dividing
        // by almost nothing.
        if (std::fabs(sum) < 1.1920929e-7f) continue;
        // This range must match the 1024 px master, because render_logo indexes its buffers with k
        // unchecked. Near a border the kept weights add up to less than 1, as if the source were
        // transparent outside.
        for (const auto& [k, L] : all)
            if (k >= 0 && k <= 1023 && L != 0) out[i].emplace_back(k, L / sum);
    }
    return out;
}

std::vector<float> logo_three_tap_filter(std::size_t n, float w0, float w1, float w2,
                                         const std::vector<float>& src, int dx, int dy) {
    std::vector<float> out(src.size(), 0.0f);
    // n must be positive before clampi runs, as its upper bound is n - 1.
    if (n == 0 || src.size() < n * n * 4) return out;
    auto clampi = [&](std::int64_t v) {
        return std::size_t(std::clamp<std::int64_t>(v, 0, std::int64_t(n) - 1));
    };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            // The subtraction is signed so that row 0 with dy = 1 gives -1, which clamps back to
            // row 0 instead of wrapping.
            const std::size_t a =
                (clampi(std::int64_t(i) - dy) * n + clampi(std::int64_t(j) - dx)) * 4;
            const std::size_t b = (i * n + j) * 4;
            const std::size_t c =
                (clampi(std::int64_t(i) + dy) * n + clampi(std::int64_t(j) + dx)) * 4;
            for (int ch = 0; ch < 4; ++ch)
                out[b + ch] = w0 * src[a + ch] + w1 * src[b + ch] + w2 * src[c + ch];
        }
    return out;
}

common::Result<QImage> render_logo(std::string_view svg_text, int size) {
    if (size < 1 || size > 1024) return common::err("icon size must not be zero");
    QSvgRenderer svg(QByteArray(svg_text.data(), qsizetype(svg_text.size())));
    if (!svg.isValid()) return common::err("the logo is not a valid SVG");
    constexpr std::size_t M = 1024;
    auto master = LUMARA_TRY(icon_render(svg, M));
    // Content box: pixels with alpha of at least 128.
    std::size_t x0 = M, y0 = M, x1 = 0, y1 = 0;
    for (std::size_t y = 0; y < M; ++y)
        for (std::size_t x = 0; x < M; ++x)
            if (master[(y * M + x) * 4 + 3] >= 128) {
                // The upper bounds are exclusive: a single pixel at column 5 gives x0 = 5, x1 = 6
                // and a width of 1.
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    if (x0 >= x1) return common::err("the logo is empty");
    // A square around the box's centre, so the logo keeps its proportions.
    const float side = float(std::max(x1 - x0, y1 - y0));
    const float cx = (x0 + x1) / 2.0f, cy = (y0 + y1) / 2.0f;
    const float scale = float(size) / side;
    // The offset moves the square's near edge to output 0. For a box from 112 to 912 at size 32,
    // scale is 0.04 and offset -4.48, so output pixel 0 is centred on source 124.5, which is 112
    // plus half of a 25 px step.
    const auto wx = logo_lanczos3_weights(std::size_t(size), scale, -(cx - side / 2) * scale);
    const auto wy = logo_lanczos3_weights(std::size_t(size), scale, -(cy - side / 2) * scale);
    // Horizontal pass into size columns x 1024 rows, then vertical.
    const std::size_t n = std::size_t(size);
    std::vector<float> h(M * n * 4, 0.0f);
    for (std::size_t y = 0; y < M; ++y)
        for (std::size_t i = 0; i < n; ++i)
            for (const auto& [k, w] : wx[i])
                for (int ch = 0; ch < 4; ++ch)
                    h[(y * n + i) * 4 + ch] +=
                        w * (master[(y * M + std::size_t(k)) * 4 + ch] / 255.0f);
    std::vector<float> v(n * n * 4, 0.0f);
    for (std::size_t j = 0; j < n; ++j)
        for (const auto& [k, w] : wy[j])
            for (std::size_t i = 0; i < n; ++i)
                for (int ch = 0; ch < 4; ++ch)
                    v[(j * n + i) * 4 + ch] += w * h[(std::size_t(k) * n + i) * 4 + ch];
    if (size <= 32) {
        // A horizontal and a vertical pass together make a 3 x 3 blur with 1/4 at the centre and
        // 1/16 at each corner.
        const auto bx = logo_three_tap_filter(n, 0.25f, 0.5f, 0.25f, v, 1, 0);
        const auto blur = logo_three_tap_filter(n, 0.25f, 0.5f, 0.25f, bx, 0, 1);
        const float k = size <= 20 ? 0.6f : 0.4f;
        // Adds back part of what the blur removed: with k = 0.6, a value of 0.8 over a blur of 0.7
        // becomes 0.86.
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = v[i] + k * (v[i] - blur[i]);
    }
    QImage img(size, size, QImage::Format_RGBA8888_Premultiplied);
    for (std::size_t y = 0; y < n; ++y) {
        uchar* row = img.scanLine(int(y));
        for (std::size_t x = 0; x < n; ++x) {
            // Alpha is clamped first because the colour channels are capped by it below.
            const float a = std::clamp(v[(y * n + x) * 4 + 3], 0.0f, 1.0f);
            for (int ch = 0; ch < 4; ++ch) {
                // Premultiplied colour never exceeds its alpha.
                float c = std::clamp(v[(y * n + x) * 4 + ch], 0.0f, 1.0f);
                if (ch < 3) c = std::min(c, a);
                row[x * 4 + ch] = uchar(std::lround(c * 255.0f));
            }
        }
    }
    return img;
}

namespace {
std::once_flag logo_once;
std::string& logo_slot() {
    static std::string s;
    return s;
}
}  // namespace

// The first call uses up the flag whatever text it brings.
void set_logo_svg(std::string_view svg_text) {
    std::call_once(logo_once, [&] { logo_slot() = std::string(svg_text); });
}
// The view points into the stored string, so take it after set_logo_svg has run; before that the
// text is empty.
std::string_view logo_svg() {
    return logo_slot();
}

}  // namespace shell::qt
