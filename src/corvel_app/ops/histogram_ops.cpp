#include "corvel_app/ops/histogram_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>

#include "common/luma.h"

#include "corvel_app/ops/tile_ops.h"
#include "raster/composite.h"

namespace corvel_app::ops {

using raster::Histograms;

namespace {

using Bins = Histograms::Bins;

// The bin of one float sample; the same rule as raster::histogram_bin, inlined because the
// counting loops call it once per pixel. The rounded value is positive there, so truncating
// is the floor, without a call into the maths library.
inline std::size_t bin_of(float v) {
    if (!(v > 0)) return 0;  // also NaN
    return std::size_t(std::min(v, 1.0f) * 255 + 0.5f);
}

// Per stored integer sample: its value as the float path reads it and that value's bin.
template <class S>
struct SampleTables {
    static constexpr std::size_t size = std::size_t(std::numeric_limits<S>::max()) + 1;
    std::vector<float> value = std::vector<float>(size);
    std::vector<std::uint8_t> bin = std::vector<std::uint8_t>(size);
    SampleTables() {
        for (std::size_t s = 0; s < size; ++s) {
            value[s] = sizeof(S) == 1 ? raster::u8_to_float(std::uint8_t(s))
                                      : raster::u16_to_float(std::uint16_t(s));
            bin[s] = std::uint8_t(bin_of(value[s]));
        }
    }
};

template <class S>
const SampleTables<S>& tables() {
    static const SampleTables<S> t;
    return t;
}

// How a tile's pixels are laid out: `spp` samples each, the first `cc` colour, then alpha when
// `alpha`; the luminosity weighs the first three samples when `weighted`.
struct Layout {
    unsigned spp = 0, cc = 0;
    bool alpha = false, weighted = false;
};

// The counts one worker gathers over its tiles, summed into the result once it is done.
struct Counts {
    std::vector<Bins> channels;
    Bins luminosity{};
    explicit Counts(unsigned cc) : channels(cc, Bins{}) {}
    void add_to(Histograms& sum) const {
        for (std::size_t c = 0; c < channels.size(); ++c)
            for (std::size_t b = 0; b < 256; ++b) sum.channels[c][b] += channels[c][b];
        for (std::size_t b = 0; b < 256; ++b) sum.luminosity[b] += luminosity[b];
    }
};

// Integer samples counted where they are stored: the float path's value and bin of every
// possible sample come from a table, and the luminosity is blended from the same floats. The
// channel count is a template argument where it is a common one, so the inner loop unrolls.
template <unsigned CC, class S>
void count_integer_n(const S* s, std::size_t pixels, const Layout& l, Counts& out) {
    const SampleTables<S>& t = tables<S>();
    const float* value = t.value.data();
    const std::uint8_t* bin = t.bin.data();
    const unsigned cc = CC ? CC : l.cc, spp = l.spp;
    std::array<std::uint64_t*, 4> ch{};
    for (unsigned c = 0; c < cc && c < 4; ++c) ch[c] = out.channels[c].data();
    std::uint64_t* lum = out.luminosity.data();
    const bool alpha = l.alpha, weighted = l.weighted;
    for (std::size_t i = 0; i < pixels; ++i, s += spp) {
        if (alpha && s[cc] == 0) continue;
        if constexpr (CC != 0) {
            for (unsigned c = 0; c < CC; ++c) ++ch[c][bin[s[c]]];
        } else {
            for (unsigned c = 0; c < cc; ++c) ++out.channels[c][bin[s[c]]];
        }
        if (weighted)
            ++lum[bin_of(common::blend_luma(value[s[0]], value[s[1]], value[s[2]]))];
        else
            ++lum[bin[s[0]]];
    }
}

template <class S>
void count_integer(const S* s, std::size_t pixels, const Layout& l, Counts& out) {
    switch (l.cc) {
        case 1:
            return count_integer_n<1>(s, pixels, l, out);
        case 3:
            return count_integer_n<3>(s, pixels, l, out);
        case 4:
            return count_integer_n<4>(s, pixels, l, out);
        default:
            return count_integer_n<0>(s, pixels, l, out);
    }
}

void count_floats(const float* p, std::size_t pixels, const Layout& l, Counts& out) {
    for (std::size_t i = 0; i < pixels; ++i, p += l.spp) {
        if (l.alpha && !(p[l.cc] > 0)) continue;
        for (unsigned c = 0; c < l.cc; ++c) ++out.channels[c][bin_of(p[c])];
        ++out.luminosity[bin_of(l.weighted ? common::blend_luma(p[0], p[1], p[2]) : p[0])];
    }
}

// One stored tile. Whole squares at 8, 16 or 32 bits are read as they are stored; half floats,
// short blocks and tiles cut by the coordinate limit go through a float copy of the tile.
void count_tile(const raster::TiledImage& image, TileKey key, const Layout& l, Counts& out) {
    const raster::TileRef tile = image.tile(key);
    if (!tile) return;
    const Rect r = key.rect();
    const std::size_t pixels = raster::tile_pixels;
    if (r.width() == std::uint32_t(raster::tile_size) &&
        r.height() == std::uint32_t(raster::tile_size)) {
        const auto samples = tile->load();
        if (samples->size() == pixels * l.spp) {
            switch (samples->depth()) {
                case raster::SampleDepth::u8:
                    return count_integer(samples->u8().data(), pixels, l, out);
                case raster::SampleDepth::u16:
                    return count_integer(samples->u16().data(), pixels, l, out);
                case raster::SampleDepth::f32:
                    return count_floats(samples->f32().data(), pixels, l, out);
                case raster::SampleDepth::f16:
                    break;
            }
        }
    }
    const FloatBuffer b = read_tile(image, key);
    count_floats(b.data.data(), b.width * b.height, l, out);
}

}  // namespace

raster::Histograms histogram_of_image(const raster::TiledImage& image, raster::ColourMode mode) {
    const unsigned cc = raster::colour_channels(mode);
    Histograms sum;
    sum.channels.assign(cc, Bins{});
    Layout layout;
    layout.spp = image.samples_per_pixel();
    if (layout.spp < cc) return sum;
    layout.cc = cc;
    layout.alpha = layout.spp > cc;
    layout.weighted =
        (mode == raster::ColourMode::rgb || mode == raster::ColourMode::cmyk) && cc >= 3;
    const std::vector<TileKey> keys = image.tile_coords();
    std::mutex sum_lock;
    // A batch at a time, so that tiles read back from the scratch file go out again between
    // batches instead of all staying resident.
    const std::size_t batch = tile_batch_size();
    for (std::size_t first = 0; first < keys.size(); first += batch) {
        const std::size_t n = std::min(batch, keys.size() - first);
        common::parallel_for_chunks(n, [&](std::size_t b, std::size_t e) {
            Counts counts(cc);
            for (std::size_t i = b; i < e; ++i) count_tile(image, keys[first + i], layout, counts);
            std::lock_guard g(sum_lock);
            counts.add_to(sum);
        });
        if (n > 4 && image.pool()) image.pool()->evict_tiles_to_scratch();
    }
    return sum;
}

raster::Histograms compute_histogram(const raster::Document& doc) {
    return histogram_of_image(raster::composite_all(doc), doc.mode);
}

// Whether the clipped part of one histogram spans at least one step.
static bool has_spread(const Histograms::Bins& h, double clip) {
    std::uint64_t n = 0;
    for (auto v : h) n += v;
    if (n == 0) return true;  // the (0, 1) points of an empty histogram
    const auto s = std::uint64_t(double(n) * clip);
    int black = 255, top = 255;
    std::uint64_t acc = 0;
    for (int b = 0; b < 256; ++b)
        if ((acc += h[b]) > s) {
            black = b;
            break;
        }
    acc = 0;
    for (int t = 255; t >= 0; --t)
        if ((acc += h[t]) > s) {
            top = t;
            break;
        }
    return top > black;
}

std::vector<records::LevelsChannel> safe_auto_levels(const Histograms& h, bool per_channel,
                                                     double clip) {
    std::vector<records::LevelsChannel> out =
        raster::auto_levels_from_histogram(h, per_channel, clip);
    if (!per_channel) {
        if (!out.empty() && !has_spread(h.luminosity, clip)) out[0] = {};
        return out;
    }
    for (std::size_t c = 0; c < h.channels.size() && c + 1 < out.size(); ++c)
        if (!has_spread(h.channels[c], clip)) out[c + 1] = {};
    return out;
}

static int median_bin(const Histograms::Bins& h) {
    std::uint64_t n = 0;
    for (auto v : h) n += v;
    std::uint64_t acc = 0;
    for (int m = 0; m < 256; ++m)
        if (2 * (acc += h[m]) >= n) return m;
    return 255;
}

std::vector<records::Adjustment> auto_adjustment_from_histogram(const Histograms& h,
                                                                AutoCorrection how) {
    std::vector<records::Adjustment> out;
    switch (how) {
        case AutoCorrection::tone:
            out.push_back(records::adjust::Levels{safe_auto_levels(h, true, 0.001)});
            break;
        case AutoCorrection::contrast:
            out.push_back(records::adjust::Levels{safe_auto_levels(h, false, 0.002)});
            break;
        case AutoCorrection::colour: {
            auto levels = safe_auto_levels(h, true, 0.005);
            std::vector<double> med;
            for (const auto& ch : h.channels) med.push_back(median_bin(ch) / 255.0);
            double mean = 0;
            for (double m : med) mean += m;
            if (!med.empty()) mean /= double(med.size());
            if (mean > 0.02)
                for (std::size_t i = 0; i < med.size() && i + 1 < levels.size(); ++i) {
                    if (!(med[i] > 0.02)) continue;
                    double gamma = 1;
                    if (med[i] != mean) {
                        const double ratio = std::log(mean) / std::log(med[i]);
                        gamma = std::clamp(1.0 / std::clamp(ratio, 0.5, 2.0), 0.5, 2.0);
                    }
                    levels[i + 1].gamma = float(gamma);
                }
            out.push_back(records::adjust::Levels{std::move(levels)});
            break;
        }
        case AutoCorrection::improve:
            out.push_back(records::adjust::Levels{safe_auto_levels(h, false, 0.003)});
            out.push_back(records::adjust::Vibrance{18, 0});
            break;
    }
    return out;
}

std::vector<records::Adjustment> compute_auto_adjustment(const raster::Document& doc,
                                                         AutoCorrection how) {
    return auto_adjustment_from_histogram(compute_histogram(doc), how);
}

}  // namespace corvel_app::ops
