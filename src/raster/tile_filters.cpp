#include "raster/tile_filters.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "common/luma.h"
#include "common/pool.h"
#include "raster/kernels.h"
#include "raster/sample_buffer.h"

namespace raster {

namespace {

constexpr float deg = 0.017453292f;

float clampf(float v, float lo, float hi) {
    return v == v ? std::clamp(v, lo, hi) : lo;
}

std::int32_t ceil_sat(double v) {
    if (!(v == v)) return 0;
    return sat_i32(std::int64_t(std::min(std::ceil(v), 2147483647.0)));
}

bool grows(TileFilterKind k) {
    return k == TileFilterKind::gaussian || k == TileFilterKind::box ||
           k == TileFilterKind::motion || k == TileFilterKind::median ||
           k == TileFilterKind::mosaic;
}

// Noise: a hash of the absolute pixel position, so any tiling gives the same grain.
float uniform(std::uint32_t s, std::uint32_t h) {
    std::uint32_t z = (s * 0xC2B2AE3Du) ^ h;
    z ^= z >> 15;
    z *= 0x2C1B3C6Du;
    z ^= z >> 12;
    z *= 0x297A2D39u;
    return float((z >> 8) ^ (z >> 23)) * (1.0f / 16777216.0f);
}

// The bilinear value at integer pixel (x, y) plus the offset (ox, oy). The fraction comes from
// the offset alone, so a pixel's value does not depend on where its tile starts (sample
// positions formed as x + ox would round differently across the tile).
void sample_offset(const FloatBuffer& b, std::int64_t x, std::int64_t y, float ox, float oy,
                   std::span<float> out) {
    const float fox = std::floor(ox), foy = std::floor(oy);
    const float fx = ox - fox, fy = oy - foy;
    const std::int64_t W = std::int64_t(b.width) - 1, H = std::int64_t(b.height) - 1;
    const std::int64_t x0 = std::clamp<std::int64_t>(x + std::int64_t(fox), 0, W);
    const std::int64_t y0 = std::clamp<std::int64_t>(y + std::int64_t(foy), 0, H);
    const std::int64_t x1 = std::clamp<std::int64_t>(x + std::int64_t(fox) + 1, 0, W);
    const std::int64_t y1 = std::clamp<std::int64_t>(y + std::int64_t(foy) + 1, 0, H);
    const float* p00 = b.pixel(std::size_t(x0), std::size_t(y0));
    const float* p10 = b.pixel(std::size_t(x1), std::size_t(y0));
    const float* p01 = b.pixel(std::size_t(x0), std::size_t(y1));
    const float* p11 = b.pixel(std::size_t(x1), std::size_t(y1));
    for (std::size_t c = 0; c < b.channels; ++c) {
        const float top = p00[c] + (p10[c] - p00[c]) * fx;
        const float bottom = p01[c] + (p11[c] - p01[c]) * fx;
        out[c] = top + (bottom - top) * fy;
    }
}

// The value a median in bin m stands for: the middle of the bin, except that the end bins give
// the ends themselves, so that a flat transparent, black, opaque or white neighbourhood keeps
// its value (and a transparent one stays equal to an absent tile). No bin qualifying (m =
// 1024) cannot happen with a full window and counts as the lowest.
float median_value(std::int64_t m) {
    if (m <= 0 || m >= 1024) return 0.0f;
    if (m == 1023) return 1.0f;
    return (float(m) + 0.5f) / 1024.0f;
}

// Colours times alpha, as premultiply does, at the blurs' vector width where the pixel has four.
void premultiply_work(FloatBuffer& b) {
    const std::size_t n = b.channels;
    if (n == 4) return premultiply_rgba(b.data.data(), b.data.size() / 4);
    premultiply(b, unsigned(n - 1));
}

// The colours divided by alpha again (times its reciprocal, as the scalar road does), 0 where
// the alpha is not above 0.
void unpremultiply_result(FloatBuffer& out) {
    const std::size_t n = out.channels;
    if (n == 4) return unpremultiply_rgba(out.data.data(), out.data.size() / 4);
    for (std::size_t p = 0; p + n <= out.data.size(); p += n) {
        const float al = out.data[p + n - 1];
        const float inv = al > 0 ? 1.0f / al : 0.0f;
        for (std::size_t c = 0; c + 1 < n; ++c)
            out.data[p + c] = al > 0 ? out.data[p + c] * inv : 0.0f;
    }
}

struct Work {
    FloatBuffer buf;      // premultiplied working buffer (tile plus apron)
    std::int32_t ox, oy;  // absolute position of buf's pixel (0, 0)
    std::int32_t a;       // apron
    Rect held;            // beyond it the buffer repeats the edge pixels
};

// Motion blur: the mean of samples along the angle, the distance long.
void motion_kernel(const TileFilter& f, const Work& w, FloatBuffer& out) {
    const FloatBuffer& b = w.buf;
    const std::size_t n = b.channels, A = std::size_t(w.a);
    const float th = f.first_f() * deg, d = clampf(f.second_f(), 0, 1000);
    const int steps = std::max(int(std::ceil(d)), 1);
    const float cs = std::cos(th), sn = std::sin(th);
    std::vector<float> acc(n), smp(n);
    for (int y = 0; y < tile_size; ++y)
        for (int x = 0; x < tile_size; ++x) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            const std::int64_t px = x + std::int64_t(A), py = y + std::int64_t(A);
            for (int i = 0; i <= steps; ++i) {
                const float t = (float(i) / float(steps) - 0.5f) * d;
                sample_offset(b, px, py, cs * t, -sn * t, smp);
                for (std::size_t c = 0; c < n; ++c) acc[c] += smp[c];
            }
            float* o = out.pixel(std::size_t(x), std::size_t(y));
            for (std::size_t c = 0; c < n; ++c) o[c] = acc[c] / float(steps + 1);
        }
}

// Unsharp mask and high pass against the tile's Gaussian blur (colour only).
void sharpen_kernel(const TileFilter& f, const Work& w, FloatBuffer& out) {
    const FloatBuffer& b = w.buf;
    const std::size_t n = b.channels, A = std::size_t(w.a);
    if (n == 1) return;
    const bool hp = f.kind == TileFilterKind::high_pass;
    const FloatBuffer blurred = gaussian_blur_window(
        b, clampf(hp ? f.first_f() : f.second_f(), 0, 1000), A, A, tile_size, tile_size);
    const float k = std::min(std::max(f.first_f(), 0.0f), 1000.0f) / 100.0f;
    const float t = std::min(std::max(f.third, 0.0f), 255.0f) / 255.0f;
    for (int y = 0; y < tile_size; ++y)
        for (int x = 0; x < tile_size; ++x) {
            float* o = out.pixel(std::size_t(x), std::size_t(y));
            const float* bl = blurred.pixel(std::size_t(x), std::size_t(y));
            const float al = o[n - 1];
            for (std::size_t c = 0; c + 1 < n; ++c) {
                const float ov = o[c], bv = bl[c];
                if (hp)
                    o[c] = std::clamp(ov - bv + al * 0.5f, 0.0f, std::max(al, 0.0f));
                else if (std::max(al, 0.000001f) * t <= std::abs(ov - bv))
                    o[c] = std::clamp(ov + (ov - bv) * k, 0.0f, std::max(al, ov));
            }
        }
}

// Noise added to the colour channels, by position, so any tiling gives the same grain.
void noise_kernel(const TileFilter& f, const Work& w, FloatBuffer& out) {
    const FloatBuffer& b = w.buf;
    const std::size_t n = b.channels, A = std::size_t(w.a);
    if (n == 1) return;
    const float amount = clampf(f.first_f(), 0, 400) / 100.0f * 0.5f;
    const std::uint32_t seed = f.second;
    for (int y = 0; y < tile_size; ++y)
        for (int x = 0; x < tile_size; ++x) {
            float* o = out.pixel(std::size_t(x), std::size_t(y));
            const float al = o[n - 1];
            if (!(al > 0)) continue;
            const std::uint32_t ax = std::uint32_t(w.ox + std::int32_t(A) + x);
            const std::uint32_t ay = std::uint32_t(w.oy + std::int32_t(A) + y);
            const std::uint32_t h = (ay * 0x85EBCA77u) ^ (ax * 0x9E3779B1u);
            for (std::size_t c = 0; c + 1 < n; ++c) {
                const std::uint32_t s = seed + (f.monochrome ? 0u : 7919u * std::uint32_t(c));
                if (f.gaussian) {
                    const float u1 = std::max(uniform(s, h), 0.0000001f);
                    const float u2 = uniform(s ^ 0xA5A55A5Au, h);
                    const float nv = std::sqrt(-2.0f * std::log(u1)) *
                                     std::cos(2.0f * std::numbers::pi_v<float> * u2);
                    o[c] = std::clamp(o[c] + nv * amount * 0.5f * al, 0.0f, al);
                } else {
                    o[c] = std::clamp(o[c] + (2.0f * uniform(s, h) - 1.0f) * amount * al, 0.0f, al);
                }
            }
        }
}

// The median of each channel over the square window, by a sliding histogram.
void median_kernel(const TileFilter& f, const Work& w, FloatBuffer& out) {
    const FloatBuffer& b = w.buf;
    const std::size_t n = b.channels, A = std::size_t(w.a);
    const std::int64_t r = std::min<std::uint32_t>(f.first, 64);
    if (r == 0) return;
    const std::int64_t W = std::int64_t(b.width), H = std::int64_t(b.height);
    const std::int64_t need = ((2 * r + 1) * (2 * r + 1)) / 2;
    std::vector<std::int32_t> hist(1024);
    auto bin = [](float v) {
        return std::min(int(std::clamp(v == v ? v : 0.0f, 0.0f, 1.0f) * 1023.999f), 1023);
    };
    auto at = [&](std::int64_t x, std::int64_t y, std::size_t c) {
        x = std::clamp<std::int64_t>(x, 0, W - 1);
        y = std::clamp<std::int64_t>(y, 0, H - 1);
        return b.data[(std::size_t(y) * b.width + std::size_t(x)) * n + c];
    };
    for (std::size_t c = 0; c < n; ++c)
        for (int y = 0; y < tile_size; ++y) {
            const std::int64_t by = std::int64_t(y) + std::int64_t(A);
            const std::int64_t bx0 = std::int64_t(A);
            std::fill(hist.begin(), hist.end(), 0);
            for (std::int64_t yy = by - r; yy <= by + r; ++yy)
                for (std::int64_t xx = bx0 - r; xx <= bx0 + r; ++xx)
                    ++hist[std::size_t(bin(at(xx, yy, c)))];
            // The median bin m with `below` samples in the bins under it, moved as the
            // window slides instead of counting from bin 0 for every pixel.
            std::int64_t m = 0, below = 0;
            for (int x = 0; x < tile_size; ++x) {
                const std::int64_t bx = bx0 + x;
                while (m > 0 && below > need) below -= hist[std::size_t(--m)];
                while (m < 1024 && below + hist[std::size_t(m)] <= need)
                    below += hist[std::size_t(m++)];
                const float value = median_value(m);
                out.pixel(std::size_t(x), std::size_t(y))[c] = value;
                for (std::int64_t yy = by - r; yy <= by + r; ++yy) {
                    const int out_bin = bin(at(bx - r, yy, c)), in_bin = bin(at(bx + r + 1, yy, c));
                    --hist[std::size_t(out_bin)];
                    if (out_bin < m) --below;
                    ++hist[std::size_t(in_bin)];
                    if (in_bin < m) ++below;
                }
            }
        }
    if (n > 1)
        for (std::size_t p = 0; p < tile_pixels; ++p) {
            float* o = out.data.data() + p * n;
            for (std::size_t c = 0; c + 1 < n; ++c) o[c] = std::min(o[c], o[n - 1]);
        }
}

// Emboss: the luma slope along the angle, as grey over the alpha.
void emboss_kernel(const TileFilter& f, const Work& w, FloatBuffer& out) {
    const FloatBuffer& b = w.buf;
    const std::size_t n = b.channels, A = std::size_t(w.a);
    if (n == 1) return;
    auto alpha_of = [n](const float* p) { return n > 1 ? p[n - 1] : 1.0f; };
    const float th = f.first_f() * deg;
    const float h = float(std::min<std::uint32_t>(f.second, 100));
    const float k = clampf(f.third, 0, 500) / 100.0f;
    const float ddx = std::cos(th) * h, ddy = -std::sin(th) * h;
    std::vector<float> s1(n), s2(n);
    auto lum = [n](const std::vector<float>& s) {
        return n > 3 ? common::blend_luma(s[0], s[1], s[2]) : s[0];
    };
    for (int y = 0; y < tile_size; ++y)
        for (int x = 0; x < tile_size; ++x) {
            const std::int64_t px = x + std::int64_t(A), py = y + std::int64_t(A);
            sample_offset(b, px, py, ddx, ddy, s1);
            sample_offset(b, px, py, -ddx, -ddy, s2);
            float* o = out.pixel(std::size_t(x), std::size_t(y));
            const float v = std::clamp((lum(s1) / std::max(s1[n - 1], 0.000001f) -
                                        lum(s2) / std::max(s2[n - 1], 0.000001f)) *
                                               k +
                                           0.5f,
                                       0.0f, 1.0f) *
                            alpha_of(o);
            for (std::size_t c = 0; c + 1 < n; ++c) o[c] = v;
        }
}

// Mosaic: the mean of each cell of the grid, the grid fixed to the picture.
void mosaic_kernel(const TileFilter& f, const Work& w, FloatBuffer& out) {
    const FloatBuffer& b = w.buf;
    const std::size_t n = b.channels, A = std::size_t(w.a);
    const std::int64_t g = f.first == 0 ? 1 : std::min<std::uint32_t>(f.first, 4096);
    if (g == 1) return;
    auto fdiv = [](std::int64_t a, std::int64_t d) { return a >= 0 ? a / d : -((-a + d - 1) / d); };
    const std::int64_t ax0 = std::int64_t(w.ox) + std::int64_t(A);
    const std::int64_t ay0 = std::int64_t(w.oy) + std::int64_t(A);
    // A cell cut by a held edge averages its own pixels, not the repeated edge.
    const std::int64_t bx0 = std::max<std::int64_t>(w.ox, w.held.x0),
                       by0 = std::max<std::int64_t>(w.oy, w.held.y0);
    const std::int64_t bx1 = std::min<std::int64_t>(w.ox + std::int64_t(b.width), w.held.x1),
                       by1 = std::min<std::int64_t>(w.oy + std::int64_t(b.height), w.held.y1);
    std::vector<double> acc(n);
    for (std::int64_t cy = fdiv(ay0, g); cy * g < ay0 + tile_size; ++cy)
        for (std::int64_t cx = fdiv(ax0, g); cx * g < ax0 + tile_size; ++cx) {
            const std::int64_t x0 = std::max(cx * g, bx0), x1 = std::min(cx * g + g, bx1);
            const std::int64_t y0 = std::max(cy * g, by0), y1 = std::min(cy * g + g, by1);
            std::fill(acc.begin(), acc.end(), 0.0);
            if (x1 <= x0 || y1 <= y0) continue;  // beyond the held edges: kept
            for (std::int64_t y = y0; y < y1; ++y)
                for (std::int64_t x = x0; x < x1; ++x) {
                    const float* p = b.pixel(std::size_t(x - w.ox), std::size_t(y - w.oy));
                    for (std::size_t c = 0; c < n; ++c) acc[c] += p[c];
                }
            const double cnt = double((x1 - x0) * (y1 - y0));
            const std::int64_t ox0 = std::max(cx * g, ax0),
                               ox1 = std::min(cx * g + g, ax0 + tile_size);
            const std::int64_t oy0 = std::max(cy * g, ay0),
                               oy1 = std::min(cy * g + g, ay0 + tile_size);
            for (std::int64_t y = oy0; y < oy1; ++y)
                for (std::int64_t x = ox0; x < ox1; ++x) {
                    float* o = out.pixel(std::size_t(x - ax0), std::size_t(y - ay0));
                    for (std::size_t c = 0; c < n; ++c) o[c] = float(acc[c] / cnt);
                }
        }
}

// Writes the filtered central 256 x 256 into `out` (premultiplied).
void run_kernel(const TileFilter& f, Work& w, FloatBuffer& out) {
    FloatBuffer& b = w.buf;
    const std::size_t A = std::size_t(w.a);
    // The blurs work out only the pixels the tile depends on.
    if (f.kind == TileFilterKind::gaussian) {
        out = gaussian_blur_window(b, clampf(f.first_f(), 0, 1000), A, A, tile_size, tile_size);
        return;
    }
    if (f.kind == TileFilterKind::box) {
        out =
            box_blur_window(b, std::min<std::uint32_t>(f.first, 1000), A, A, tile_size, tile_size);
        return;
    }
    out = crop_buffer(b, A, A, tile_size, tile_size);
    switch (f.kind) {
        case TileFilterKind::gaussian:
        case TileFilterKind::box:
            break;
        case TileFilterKind::motion:
            motion_kernel(f, w, out);
            break;
        case TileFilterKind::unsharp:
        case TileFilterKind::high_pass:
            sharpen_kernel(f, w, out);
            break;
        case TileFilterKind::noise:
            noise_kernel(f, w, out);
            break;
        case TileFilterKind::median:
            median_kernel(f, w, out);
            break;
        case TileFilterKind::emboss:
            emboss_kernel(f, w, out);
            break;
        case TileFilterKind::mosaic:
            mosaic_kernel(f, w, out);
            break;
    }
}

// Whether the samples read back as the default once stored at the image's depth. An alpha
// that rounds to nothing in 8 or 16 bits leaves a transparent tile, which must not be kept:
// the next run would filter a ring of tiles around it, and the one after a wider ring.
bool stores_as_default(const TiledImage& image, std::span<const float> s) {
    const SampleDepth depth = image.depth();
    const unsigned spp = image.samples_per_pixel();
    const float def = image.default_value();
    if (def != 0.0f || image.extra_channels() == 0) {
        const float d = quantise(depth, def);
        for (float v : s)
            if (!(std::fabs(quantise(depth, v) - d) <= default_tolerance)) return false;
        return true;
    }
    for (std::size_t i = spp - 1; i < s.size(); i += spp)
        if (!(quantise(depth, s[i]) <= default_tolerance)) return false;
    return true;
}

// The tile the image would store for one tile of samples, made on the calling worker; none
// when it reads as the default.
TileRef stored_tile(const TiledImage& image, std::span<const float> samples) {
    if (stores_as_default(image, samples)) return nullptr;
    TiledImage one(image.pool(), image.mode(), image.depth(), image.extra_channels(),
                   image.default_value());
    one.put_tile(0, 0, samples);
    return one.tile({0, 0});
}

// Whether the rect reaches beyond `held` on some side.
bool crosses(const Rect& r, const Rect& held) {
    return r.x0 < held.x0 || r.y0 < held.y0 || r.x1 > held.x1 || r.y1 > held.y1;
}

// The premultiplied working buffer of `T` with `a` pixels of apron around it, the edges
// beyond `held` continued. `T` meets `held` (the region lies inside it), so every pixel beyond
// has a nearest one inside the buffer.
Work read_work(const TiledImage& image, const Rect& T, std::int32_t a, const Rect& held) {
    const unsigned n = image.samples_per_pixel();
    const std::size_t bw = std::size_t(T.width()) + 2 * std::size_t(a),
                      bh = std::size_t(T.height()) + 2 * std::size_t(a);
    Work w{{}, sat_add(T.x0, -a), sat_add(T.y0, -a), a, held};
    const Rect read{w.ox, w.oy, sat_add(T.x1, a), sat_add(T.y1, a)};
    // The read writes every sample of a buffer of its own size; one cut by the 32-bit ends of
    // the plane keeps the default beyond them.
    if (read.width() == bw && read.height() == bh)
        w.buf = FloatBuffer{take_samples(bw * bh * n), bw, bh, n};
    else
        w.buf = FloatBuffer::filled(bw, bh, n, image.default_value());
    read_tiles_into_buffer(w.buf, image, read);
    if (crosses(read, held)) continue_edges(w.buf, w.ox, w.oy, held);
    if (n > 1) premultiply_work(w.buf);
    return w;
}

// One tile's samples out of its kernel's premultiplied result: the colours divided by alpha
// again, the plane kept beyond `held`, and the old samples mixed in by the selection.
void finish_tile(const TiledImage& image, const TiledImage* selection, const Rect& held,
                 const Rect& T, FloatBuffer& out) {
    const unsigned n = image.samples_per_pixel();
    if (n > 1) unpremultiply_result(out);
    if (crosses(T, held)) {
        // Beyond the held edges the plane stays as it was.
        FloatBuffer orig = FloatBuffer::filled(tile_size, tile_size, n, image.default_value());
        read_tiles_into_buffer(orig, image, T);
        const Rect in = T.intersect(held);
        for (std::int64_t y = 0; y < tile_size; ++y)
            for (std::int64_t x = 0; x < tile_size; ++x) {
                const std::int64_t ax = T.x0 + x, ay = T.y0 + y;
                if (ax >= in.x0 && ax < in.x1 && ay >= in.y0 && ay < in.y1) continue;
                const std::size_t p = (std::size_t(y) * tile_size + std::size_t(x)) * n;
                std::copy_n(orig.data.data() + p, n, out.data.data() + p);
            }
    }
    if (selection) {
        FloatBuffer orig = FloatBuffer::filled(tile_size, tile_size, n, image.default_value());
        read_tiles_into_buffer(orig, image, T);
        FloatBuffer sel = FloatBuffer::filled(tile_size, tile_size, selection->samples_per_pixel(),
                                              selection->default_value());
        read_tiles_into_buffer(sel, *selection, T);
        for (std::size_t p = 0; p < tile_pixels; ++p) {
            const float m = sel.data[p * sel.channels];
            for (unsigned c = 0; c < n; ++c) {
                const float u = orig.data[p * n + c];
                out.data[p * n + c] = u + (out.data[p * n + c] - u) * m;
            }
        }
    }
}

// Whether work that reads `read` (an apron within the held edges, which the edges beyond it
// repeat) reads only zeros: no tile is stored there and the plane's default is zero. Every kind
// but the emboss makes zeros of zeros, so such a tile stays absent without being worked, as its
// worked zeros would leave it: a layer whose content lies in a few places then works only the
// tiles within the filter's reach of it.
bool reads_only_zeros(const TiledImage& image, const Rect& read) {
    if (image.default_value() != 0.0f) return false;
    for (const TileKey& k : TiledImage::tiles_in_rect(read))
        if (image.tile(k)) return false;
    return true;
}

// The apron from which bands pay.
constexpr std::int32_t band_apron = 128;

// The tiles a band's task works across and down. Every band works its apron again (the rows and
// columns its passes read beyond its tiles, as wide as the blur's reach on each side), so larger
// bands cost fewer CPU-seconds, and fewer bands keep fewer workers busy. The shape is the one
// with the least time of the whole run on the pool as it stands (rounds of bands, each a
// band's work) plus the CPU time of the run spread over every worker (what it costs when the
// cores are shared). At most two tiles across: the column passes hold 2r + 2 rows of the band's
// width, and bands four tiles across raised a 24 MP run's peak by 130 MB for little gain over
// taller ones.
struct BandShape {
    std::int32_t cols = 2, rows = 4;
};

// The bands along one axis of tiles [t0, t1] cut every `size` tiles from tile 0: their count,
// the sum of their lengths in pixels with the reach, and the longest.
struct BandCut {
    double count = 0, sum = 0, longest = 0;
};

BandCut cut_axis(std::int32_t t0, std::int32_t t1, std::int32_t size, std::int64_t reach) {
    BandCut c;
    const auto floor_div = [size](std::int32_t t) { return t / size - (t % size < 0); };
    for (std::int64_t b = floor_div(t0); b <= floor_div(t1); ++b) {
        const std::int64_t from = std::max<std::int64_t>(b * size, t0);
        const std::int64_t to = std::min<std::int64_t>(b * size + size - 1, t1);
        const double length = double(to - from + 1) * tile_size + double(reach);
        c.count += 1, c.sum += length, c.longest = std::max(c.longest, length);
    }
    return c;
}

BandShape band_shape(const std::vector<TileKey>& keys, std::int64_t reach) {
    std::int32_t c0 = keys.front().col, c1 = c0, r0 = keys.front().row, r1 = r0;
    for (const TileKey& k : keys) {
        c0 = std::min(c0, k.col), c1 = std::max(c1, k.col);
        r0 = std::min(r0, k.row), r1 = std::max(r1, k.row);
    }
    const double workers = double(std::max<std::size_t>(common::worker_count(), 1));
    BandShape best;
    double best_score = 0;
    bool any = false;
    for (const std::int32_t cols : {1, 2}) {
        const BandCut across = cut_axis(c0, c1, cols, reach);
        for (const std::int32_t rows : {1, 2, 3, 4, 6, 8, 12, 16, 24, 32}) {
            const BandCut down = cut_axis(r0, r1, rows, reach);
            const double bands = across.count * down.count;
            const double score = std::ceil(bands / workers) * across.longest * down.longest +
                                 across.sum * down.sum / workers;
            if (!any || score < best_score) best = {cols, rows}, best_score = score;
            any = true;
        }
    }
    return best;
}

// A blur whose apron dwarfs a tile works bands of tiles streamed from the top, a row at a time
// (BoxRowStream): the apron read and converted once for a band instead of once for each tile,
// and the passes' rows kept in the cache instead of buffers of tens of MB. A tile's pixels
// depend only on the plane within its own apron, which the band's rows hold as the tile's own
// buffer would, and the blurs' sums are exact wherever their window starts while the samples stay
// within the box sums' range, as 8 and 16 bits always do: the tiles are the very ones worked
// alone.
bool works_in_bands(const TileFilter& f, const TiledImage& image, std::int32_t apron) {
    return (f.kind == TileFilterKind::gaussian || f.kind == TileFilterKind::box) &&
           apron >= band_apron && image.depth() != SampleDepth::f32;
}

// The box radii of a wide blur, none when its reach would pass its apron.
std::vector<unsigned> band_radii(const TileFilter& f, std::int32_t apron) {
    std::vector<unsigned> radii;
    if (f.kind == TileFilterKind::gaussian) {
        radii.resize(3);
        gaussian_box_radii(clampf(f.first_f(), 0, 1000), radii.data());
    } else {
        radii.push_back(std::min<std::uint32_t>(f.first, 1000));
    }
    std::int64_t reach = 0;
    for (unsigned r : radii) reach += r;
    if (reach > apron) radii.clear();
    return radii;
}

// One band's rows of the result, laid straight into the tiles of a tile row, which are handed on
// once their last row is in.
struct BandOut {
    const std::vector<TileKey>* keys;
    const std::vector<std::size_t>* mine;  // the band's tiles, as indices into keys
    const std::function<void(std::size_t, FloatBuffer&)>* finish;
    Rect band;                       // the band's tiles, a whole number of them
    std::size_t first_t;             // the stream row of the band's first row
    std::size_t channels;            // samples a pixel
    std::vector<FloatBuffer> tiles;  // the tile row's tiles, from the band's left
};

void band_row(void* context, std::size_t t, const float* samples) {
    BandOut& o = *static_cast<BandOut*>(context);
    if (t < o.first_t || t >= o.first_t + o.band.height()) return;
    const std::size_t y = t - o.first_t, in_row = y % std::size_t(tile_size);
    const std::size_t n = o.channels, span = std::size_t(tile_size) * n;
    for (std::size_t c = 0; c < o.tiles.size(); ++c) {
        FloatBuffer& tile = o.tiles[c];
        // Of no particular value: every row is laid in before the tile is handed on.
        if (in_row == 0)
            tile = FloatBuffer{take_samples(tile_pixels * n), std::size_t(tile_size),
                               std::size_t(tile_size), n};
        std::copy_n(samples + c * span, span, tile.pixel(0, in_row));
    }
    if (in_row + 1 != std::size_t(tile_size)) return;
    const std::int64_t row_y0 = std::int64_t(o.band.y0) + std::int64_t(y - in_row);
    for (const std::size_t i : *o.mine) {
        const Rect T = (*o.keys)[i].rect();
        if (T.y0 != row_y0) continue;
        (*o.finish)(i, o.tiles[std::size_t(T.x0 - o.band.x0) / std::size_t(tile_size)]);
    }
    for (FloatBuffer& tile : o.tiles) give_back_samples(std::move(tile.data));
}

// The rows of `image` [y0, y1) over columns [x0, x1), premultiplied and fed to the stream, the
// edges beyond `held` continued: a row beyond it is its nearest row inside. A band takes tens
// of milliseconds, so a stop is heeded between its batches of rows too (the tiles not handed
// on yet keep their samples).
void feed_band(const TiledImage& image, const Rect& held, std::int32_t x0, std::int32_t x1,
               std::int64_t y0, std::int64_t y1, const std::stop_token& stop, BoxRowStream& stream,
               BandOut& out) {
    const unsigned n = image.samples_per_pixel();
    constexpr std::int64_t batch = 32;
    const auto inside = [&](std::int64_t y) {
        return std::clamp<std::int64_t>(y, held.y0, std::int64_t(held.y1) - 1);
    };
    const std::size_t bw = std::size_t(std::int64_t(x1) - x0);
    for (std::int64_t b0 = y0; b0 < y1 && !stop.stop_requested(); b0 += batch) {
        const std::int64_t b1 = std::min(y1, b0 + batch);
        const std::int64_t r0 = inside(b0), r1 = inside(b1 - 1) + 1;
        const Rect read{x0, std::int32_t(r0), x1, std::int32_t(r1)};
        FloatBuffer buf{take_samples(bw * std::size_t(r1 - r0) * n), bw, std::size_t(r1 - r0), n};
        read_tiles_into_buffer(buf, image, read);
        if (crosses(read, held)) continue_edges(buf, x0, r0, held);
        if (n > 1) premultiply_work(buf);
        for (std::int64_t y = b0; y < b1; ++y)
            stream.push(buf.pixel(0, std::size_t(inside(y) - r0)), band_row, &out);
        give_back_samples(std::move(buf.data));
    }
}

// The bands' tiles of `keys`, each finished by `finish(i, samples)`. A band near the 32-bit
// ends of the plane, where its apron would be cut, holds no real content and is left alone.
void run_in_bands(const TiledImage& image, std::span<const unsigned> radii, std::int32_t A,
                  const Rect& held, const TileRunLimits& limits, const std::vector<TileKey>& keys,
                  const std::function<void(std::size_t, FloatBuffer&)>& finish,
                  const std::function<void(std::size_t)>& absent, SampleStock& stock) {
    std::int64_t reach = 0;
    for (const unsigned r : radii) reach += r;
    const BandShape shape = band_shape(keys, reach);
    std::map<TileKey, std::vector<std::size_t>> bands;
    for (std::size_t i = 0; i < keys.size(); ++i)
        bands[{keys[i].col / shape.cols - (keys[i].col % shape.cols < 0),
               keys[i].row / shape.rows - (keys[i].row % shape.rows < 0)}]
            .push_back(i);
    std::vector<std::vector<std::size_t>> list;
    for (auto& [k, v] : bands) list.push_back(std::move(v));
    common::parallel_for(list.size(), [&](std::size_t b) {
        if (limits.stop.stop_requested()) return;
        // The stream's rings outgrow what an idle worker keeps; the next band takes them again.
        const SampleStockScope scope(stock);
        // The band is the rect of its tiles.
        Rect band = keys[list[b].front()].rect();
        for (const std::size_t i : list[b]) {
            const Rect t = keys[i].rect();
            band = {std::min(band.x0, t.x0), std::min(band.y0, t.y0), std::max(band.x1, t.x1),
                    std::max(band.y1, t.y1)};
        }
        if (std::int64_t(band.x0) - A < INT32_MIN || std::int64_t(band.y0) - A < INT32_MIN ||
            std::int64_t(band.x1) + A > INT32_MAX || std::int64_t(band.y1) + A > INT32_MAX)
            return;
        const Rect reach{band.x0 - A, band.y0 - A, band.x1 + A, band.y1 + A};
        if (reads_only_zeros(image, reach.intersect(held))) {
            for (const std::size_t i : list[b]) absent(i);
            return;
        }
        const std::size_t a = std::size_t(A), w = band.width(), n = image.samples_per_pixel();
        BoxRowStream stream(radii, w + 2 * a, n, a, w);
        BandOut out{&keys, &list[b], &finish, band, a, n, std::vector<FloatBuffer>(w / tile_size)};
        feed_band(image, held, band.x0 - A, band.x1 + A, std::int64_t(band.y0) - A,
                  std::int64_t(band.y1) + A, limits.stop, stream, out);
        for (FloatBuffer& tile : out.tiles) give_back_samples(std::move(tile.data));
    });
}

}  // namespace

void continue_edges(FloatBuffer& b, std::int64_t x0, std::int64_t y0, const Rect& held) {
    const std::int64_t w = std::int64_t(b.width), h = std::int64_t(b.height);
    // The held part of the buffer, in buffer coordinates.
    const std::int64_t hx0 = std::clamp<std::int64_t>(held.x0 - x0, 0, w);
    const std::int64_t hx1 = std::clamp<std::int64_t>(held.x1 - x0, 0, w);
    const std::int64_t hy0 = std::clamp<std::int64_t>(held.y0 - y0, 0, h);
    const std::int64_t hy1 = std::clamp<std::int64_t>(held.y1 - y0, 0, h);
    if (hx0 >= hx1 || hy0 >= hy1) return;
    const std::size_t n = b.channels;
    if (hx0 > 0 || hx1 < w)
        for (std::int64_t y = hy0; y < hy1; ++y) {
            float* row = b.pixel(0, std::size_t(y));
            const float* left = row + std::size_t(hx0) * n;
            const float* right = row + std::size_t(hx1 - 1) * n;
            for (std::int64_t x = 0; x < hx0; ++x) std::copy_n(left, n, row + std::size_t(x) * n);
            for (std::int64_t x = hx1; x < w; ++x) std::copy_n(right, n, row + std::size_t(x) * n);
        }
    const std::size_t stride = b.row_stride();
    for (std::int64_t y = 0; y < hy0; ++y)
        std::copy_n(b.pixel(0, std::size_t(hy0)), stride, b.pixel(0, std::size_t(y)));
    for (std::int64_t y = hy1; y < h; ++y)
        std::copy_n(b.pixel(0, std::size_t(hy1 - 1)), stride, b.pixel(0, std::size_t(y)));
}

std::int32_t tile_filter_apron(const TileFilter& f) {
    switch (f.kind) {
        case TileFilterKind::gaussian:
        case TileFilterKind::high_pass:
            return sat_add(ceil_sat(double(clampf(f.first_f(), 0, 1000)) * 3.0), 1);
        case TileFilterKind::unsharp:
            return sat_add(ceil_sat(double(clampf(f.second_f(), 0, 1000)) * 3.0), 1);
        case TileFilterKind::box:
        case TileFilterKind::median:
            return std::int32_t(std::min<std::uint32_t>(f.first, 1000));
        case TileFilterKind::motion:
            return sat_add(ceil_sat(double(clampf(f.second_f(), 0, 1000)) * 0.5), 2);
        case TileFilterKind::noise:
            return 0;
        case TileFilterKind::emboss:
            return std::int32_t(std::min<std::uint32_t>(f.second, 100)) + 1;
        case TileFilterKind::mosaic:
            return f.first == 0 ? 1 : std::int32_t(std::min<std::uint32_t>(f.first, 4096));
    }
    return 0;
}

void apply_tile_filter(TiledImage& image, const TiledImage* selection, const TileFilter& f,
                       const Rect& held, const TileRunLimits& limits) {
    if (image.tile_count() == 0 || unsigned(f.kind) > 8) return;
    const std::int32_t A = tile_filter_apron(f);
    Rect region;
    bool any = false;
    for (const auto& [key, tile] : image.tiles()) {
        const Rect t = key.rect();
        region = any ? Rect{std::min(region.x0, t.x0), std::min(region.y0, t.y0),
                            std::max(region.x1, t.x1), std::max(region.y1, t.y1)}
                     : t;
        any = true;
    }
    if (grows(f.kind))
        region = {sat_add(region.x0, -A), sat_add(region.y0, -A), sat_add(region.x1, A),
                  sat_add(region.y1, A)};
    if (selection) region = region.intersect(selection->content_bounds());
    region = region.intersect(held).intersect(limits.within);
    if (region.empty()) return;
    const std::vector<TileKey> keys = TiledImage::tiles_in_rect(region);
    // Each worker turns its result into a stored tile at once, so no float copy of the layer
    // is held while the rest is computed; only the map is changed afterwards, here.
    std::vector<TileRef> made(keys.size());
    std::vector<char> computed(keys.size(), 0);
    const auto finish = [&](std::size_t i, FloatBuffer& out) {
        finish_tile(image, selection, held, keys[i].rect(), out);
        computed[i] = 1;
        made[i] = stored_tile(image, out.data);
        give_back_samples(std::move(out.data));
    };
    // A wide apron's buffers outgrow what an idle worker keeps; the run keeps them instead.
    SampleStock stock;
    const std::vector<unsigned> radii =
        works_in_bands(f, image, A) ? band_radii(f, A) : std::vector<unsigned>{};
    if (!radii.empty()) {
        run_in_bands(
            image, radii, A, held, limits, keys, finish, [&](std::size_t i) { computed[i] = 1; },
            stock);
    } else {
        common::parallel_for(keys.size(), [&](std::size_t i) {
            if (limits.stop.stop_requested()) return;
            const SampleStockScope scope(stock);
            const Rect T = keys[i].rect();
            // A tile cut by the 32-bit end of the plane holds no real content.
            if (T.width() != std::uint32_t(tile_size) || T.height() != std::uint32_t(tile_size))
                return;
            const Rect wr{sat_add(T.x0, -A), sat_add(T.y0, -A), sat_add(T.x1, A), sat_add(T.y1, A)};
            if (f.kind != TileFilterKind::emboss && reads_only_zeros(image, wr.intersect(held))) {
                computed[i] = 1;
                return;
            }
            // Near the 32-bit ends the apron is cut; such tiles are never real content.
            Work w = read_work(image, T, std::min({A, T.x0 - wr.x0, T.y0 - wr.y0}), held);
            FloatBuffer out;
            run_kernel(f, w, out);
            give_back_samples(std::move(w.buf.data));
            finish(i, out);
        });
    }
    TiledImage::TileMap& map = image.tiles_mut();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!computed[i]) continue;
        if (made[i])
            map[keys[i]] = std::move(made[i]);
        else
            map.erase(keys[i]);
    }
    if (image.pool()) image.pool()->evict_tiles_to_scratch();
}

}  // namespace raster
