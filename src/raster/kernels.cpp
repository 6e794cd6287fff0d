#include "raster/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace raster {

FloatBuffer crop_buffer(const FloatBuffer& src, std::size_t x, std::size_t y, std::size_t width,
                        std::size_t height) {
    if (x > src.width || y > src.height || width > src.width - x || height > src.height - y)
        std::abort();
    FloatBuffer out = FloatBuffer::filled(width, height, src.channels, 0.0f);
    if (width == 0) return out;
    for (std::size_t row = 0; row < height; ++row)
        std::copy_n(src.pixel(x, y + row), width * src.channels, out.pixel(0, row));
    return out;
}

FloatBuffer transpose_buffer(const FloatBuffer& b) {
    FloatBuffer t = FloatBuffer::filled(b.height, b.width, b.channels, 0.0f);
    const std::size_t ch = b.channels;
    // In blocks, so that both sides stay in cache.
    constexpr std::size_t blk = 32;
    for (std::size_t y0 = 0; y0 < b.height; y0 += blk)
        for (std::size_t x0 = 0; x0 < b.width; x0 += blk) {
            const std::size_t y1 = std::min(b.height, y0 + blk), x1 = std::min(b.width, x0 + blk);
            for (std::size_t y = y0; y < y1; ++y)
                for (std::size_t x = x0; x < x1; ++x) {
                    const float* s = b.pixel(x, y);
                    float* d = t.pixel(y, x);
                    for (std::size_t c = 0; c < ch; ++c) d[c] = s[c];
                }
        }
    return t;
}

void convolve_rows(FloatBuffer& b, std::span<const float> kernel) {
    const std::size_t w = b.width, ch = b.channels, k = kernel.size();
    if (k == 0) {
        std::fill(b.data.begin(), b.data.end(), 0.0f);
        return;
    }
    if (w == 0) return;
    const std::int64_t half = std::int64_t(k / 2);
    std::vector<float> row(w * ch);
    for (std::size_t y = 0; y < b.height; ++y) {
        float* out = b.pixel(0, y);
        std::copy_n(out, w * ch, row.data());
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t c = 0; c < ch; ++c) {
                float sum = 0;
                for (std::size_t i = 0; i < k; ++i) {
                    const std::int64_t sx = std::clamp<std::int64_t>(
                        std::int64_t(x) + std::int64_t(i) - half, 0, std::int64_t(w) - 1);
                    sum += kernel[i] * row[std::size_t(sx) * ch + c];
                }
                out[x * ch + c] = sum;
            }
    }
}

namespace {

// 2^40 steps per unit: far finer than a float near 1, and 2^22 units of headroom.
constexpr double fixed_one = 1099511627776.0;
constexpr float fixed_limit = 4194304.0f;

inline std::int64_t to_fixed(float v) {
    if (!(v == v)) return 0;
    v = std::clamp(v, -fixed_limit, fixed_limit);
    return std::int64_t(double(v) * fixed_one);
}

}  // namespace

void box_blur_rows(FloatBuffer& b, unsigned r) {
    const std::size_t w = b.width, ch = b.channels;
    if (w == 0 || ch == 0) return;
    std::vector<std::int64_t> row(w * ch);
    const double scale = 1.0 / (double(2 * std::uint64_t(r) + 1) * fixed_one);
    auto at = [&](std::int64_t x, std::size_t c) {
        x = std::clamp<std::int64_t>(x, 0, std::int64_t(w) - 1);
        return row[std::size_t(x) * ch + c];
    };
    for (std::size_t y = 0; y < b.height; ++y) {
        float* out = b.pixel(0, y);
        for (std::size_t i = 0; i < w * ch; ++i) row[i] = to_fixed(out[i]);
        for (std::size_t c = 0; c < ch; ++c) {
            __int128 sum = 0;
            const std::int64_t rr = std::int64_t(r);
            // Left of the row the first pixel repeats.
            sum += __int128(at(0, c)) * (rr + 1);
            for (std::int64_t j = 1; j <= rr; ++j) sum += at(j, c);
            for (std::size_t x = 0; x < w; ++x) {
                out[x * ch + c] = float(double(sum) * scale);
                sum += __int128(at(std::int64_t(x) + rr + 1, c)) - at(std::int64_t(x) - rr, c);
            }
        }
    }
}

void box_blur_buffer(FloatBuffer& b, unsigned r) {
    if (r == 0) return;
    box_blur_rows(b, r);
    FloatBuffer t = transpose_buffer(b);
    box_blur_rows(t, r);
    b = transpose_buffer(t);
}

void gaussian_box_radii(float sigma, unsigned radii[3]) {
    const double s2 = double(sigma) * double(sigma);
    const double ideal = std::sqrt(12.0 * s2 / 3.0 + 1.0);
    long wl = long(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const long wu = wl + 2;
    const double mf = (12.0 * s2 - 3.0 * double(wl) * double(wl) - 12.0 * double(wl) - 9.0) /
                      (-4.0 * double(wl) - 4.0);
    const long m = long(std::round(mf));
    for (long i = 0; i < 3; ++i) {
        const long width = i < m ? wl : wu;
        radii[i] = unsigned(std::max(0L, (width - 1) / 2));
    }
}

void gaussian_blur_buffer(FloatBuffer& b, float sigma) {
    if (!(sigma >= 0.3f)) return;
    if (sigma <= 8.0f) {
        const int radius = int(std::ceil(3.0f * sigma));
        std::vector<float> k(std::size_t(2 * radius + 1));
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            k[std::size_t(i + radius)] = std::exp(-float(i * i) / (2.0f * sigma * sigma));
            sum += k[std::size_t(i + radius)];
        }
        for (float& v : k) v /= sum;
        convolve_rows(b, k);
        FloatBuffer t = transpose_buffer(b);
        convolve_rows(t, k);
        b = transpose_buffer(t);
        return;
    }
    if (!std::isfinite(sigma)) return;
    unsigned radii[3];
    gaussian_box_radii(sigma, radii);
    for (unsigned r : radii) box_blur_buffer(b, r);
}

void sample_bilinear(const FloatBuffer& b, float x, float y, std::span<float> out) {
    const std::size_t ch = b.channels;
    if (b.width == 0 || b.height == 0) {
        std::fill_n(out.begin(), std::min(out.size(), ch), 0.0f);
        return;
    }
    if (!(x == x)) x = 0;
    if (!(y == y)) y = 0;
    x = std::clamp(x, 0.0f, float(b.width - 1));
    y = std::clamp(y, 0.0f, float(b.height - 1));
    const std::size_t x0 = std::size_t(x), y0 = std::size_t(y);
    const std::size_t x1 = std::min(x0 + 1, b.width - 1), y1 = std::min(y0 + 1, b.height - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    const float *p00 = b.pixel(x0, y0), *p10 = b.pixel(x1, y0), *p01 = b.pixel(x0, y1),
                *p11 = b.pixel(x1, y1);
    for (std::size_t c = 0; c < ch && c < out.size(); ++c) {
        const float top = p00[c] + (p10[c] - p00[c]) * fx;
        const float bottom = p01[c] + (p11[c] - p01[c]) * fx;
        out[c] = top + (bottom - top) * fy;
    }
}

}  // namespace raster
