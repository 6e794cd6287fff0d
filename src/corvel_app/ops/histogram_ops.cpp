#include "corvel_app/ops/histogram_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include "common/luma.h"

#include "corvel_app/ops/tile_ops.h"
#include "raster/composite.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvel_app::ops {

using raster::Histograms;

namespace {

using Bins = Histograms::Bins;

// The bin of one float sample; the same rule as raster::histogram_bin, inlined because the
// counting loops call it once per pixel. The rounded value is positive there, so truncating
// is the floor, without a call into the maths library.
inline std::size_t bin_of(float v) {
    if (!(v > 0)) return 0;  // also NaN
    return std::size_t(int(std::min(v, 1.0f) * 255 + 0.5f));
}

// Per stored integer sample: the bin of its value as the float path reads it.
template <class S>
struct SampleTables {
    static constexpr std::size_t size = std::size_t(std::numeric_limits<S>::max()) + 1;
    std::vector<std::uint8_t> bin = std::vector<std::uint8_t>(size);
    // Whether every sample is its own bin (8-bit samples), so that counting needs no table.
    bool identity = true;
    SampleTables() {
        for (std::size_t s = 0; s < size; ++s) {
            bin[s] = std::uint8_t(bin_of(sizeof(S) == 1 ? raster::u8_to_float(std::uint8_t(s))
                                                        : raster::u16_to_float(std::uint16_t(s))));
            identity = identity && bin[s] == s;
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

// One tile's counts in four lanes, pixel i counting in lane i % 4: neighbouring pixels of a
// photo often fall into the same bin, and four lanes let those increments overlap instead of
// each waiting for the one before. Slot 4 is the luminosity; a tile's 65,536 pixels fit the
// 32-bit counters.
struct LaneCounts {
    std::array<std::array<std::array<std::uint32_t, 256>, 4>, 5> bins;
    void clear() {
        for (auto& slot : bins)
            for (auto& lane : slot) lane.fill(0);
    }
    void add_to(Counts& out) const {
        for (std::size_t c = 0; c <= out.channels.size() && c < 5; ++c) {
            Bins& to = c == out.channels.size() ? out.luminosity : out.channels[c];
            const auto& from = bins[c == out.channels.size() ? 4 : c];
            for (std::size_t b = 0; b < 256; ++b)
                to[b] += std::uint64_t(from[0][b]) + from[1][b] + from[2][b] + from[3][b];
        }
    }
};

// The luminosity bins of `n` weighted pixels, blended from the same floats the float path
// reads. A loop of its own, without table reads or counting, so the compiler can run it on
// several pixels at once; the counting loop then only reads the bins back.
// 8-bit red and green weighted and added, for every pair: the first half of the blend,
// exactly as the float path sums it, read in one go.
struct RedGreenTable {
    std::vector<float> sum = std::vector<float>(65536);
    RedGreenTable() {
        for (std::size_t r = 0; r < 256; ++r)
            for (std::size_t g = 0; g < 256; ++g)
                sum[r * 256 + g] = common::blend_luma(raster::u8_to_float(std::uint8_t(r)),
                                                      raster::u8_to_float(std::uint8_t(g)), 0.0f);
    }
};

#if defined(__SSE2__)
// The luminosity bins of four 8-bit colour-with-alpha pixels, one byte each in the order of the
// pixels, each step the same single-precision operation the scalar blend makes, so every bin
// comes out the same.
struct LumaBins4 {
    const __m128i low = _mm_set1_epi32(0xff);
    const __m128 to_unit = _mm_set1_ps(1.0f / 255.0f);
    const __m128 wr = _mm_set1_ps(0.3f), wg = _mm_set1_ps(0.59f), wb = _mm_set1_ps(0.11f);
    const __m128 one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);

    __m128 channel(__m128i px, int shift) const {
        return _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, shift), low)), to_unit);
    }
    std::uint32_t operator()(const std::uint8_t* s) const {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128 v =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(wr, channel(px, 0)), _mm_mul_ps(wg, channel(px, 8))),
                       _mm_mul_ps(wb, channel(px, 16)));
        __m128i bins = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_min_ps(v, one), scale), half));
        bins = _mm_packs_epi32(bins, bins);
        bins = _mm_packus_epi16(bins, bins);
        return std::uint32_t(_mm_cvtsi128_si32(bins));
    }
};
#endif

// The pixels of one tile row, a multiple of four: the four-at-a-time road has no pixels left
// over, so no loop behind it runs on from where it stopped (gcc cannot bound such a loop and
// warns that `i * SPP` would wrap after 2^62 rounds).
constexpr std::size_t tile_row = std::size_t(raster::tile_size);
static_assert(tile_row % 4 == 0);

#if defined(__SSE2__)
constexpr bool have_sse2 = true;
#else
constexpr bool have_sse2 = false;
#endif

template <unsigned SPP, class S>
void weighted_bins(const S* s, std::array<std::uint8_t, tile_row>& out) {
    const auto finish = [](float v) {
        // Never negative nor NaN here, so the zero test of bin_of is not needed: 0 rounds to 0.
        return std::uint8_t(int((v < 1.0f ? v : 1.0f) * 255 + 0.5f));
    };
    if constexpr (have_sse2 && sizeof(S) == 1 && SPP == 4) {
#if defined(__SSE2__)
        const LumaBins4 luma;
        for (std::size_t i = 0; i < tile_row; i += 4) {
            const std::uint32_t four = luma(s + i * SPP);
            std::memcpy(out.data() + i, &four, 4);
        }
#endif
    } else if constexpr (sizeof(S) == 1) {
        static const RedGreenTable table;
        const float* rg = table.sum.data();
        for (std::size_t i = 0; i < tile_row; ++i) {
            const S* p = s + i * SPP;
            // Blue's term alone is (0 + 0) + w * b, the same product the blend adds last.
            out[i] = finish(rg[std::size_t(p[0]) * 256 + p[1]] +
                            common::blend_luma(0.0f, 0.0f, raster::u8_to_float(p[2])));
        }
    } else {
        for (std::size_t i = 0; i < tile_row; ++i) {
            const S* p = s + i * SPP;
            out[i] =
                finish(common::blend_luma(raster::u16_to_float(p[0]), raster::u16_to_float(p[1]),
                                          raster::u16_to_float(p[2])));
        }
    }
}

// Integer samples counted where they are stored: the bin of every possible sample comes from
// a table of the float path's bins.
template <unsigned CC, unsigned SPP, bool Direct, class S>
void count_integer_rows(const S* s, const Layout& l, LaneCounts& lanes) {
    const std::uint8_t* bin = tables<S>().bin.data();
    const auto bin_of_sample = [bin](S v) { return Direct ? std::size_t(v) : bin[v]; };
    constexpr bool alpha = SPP > CC;
    const bool weighted = l.weighted;
    auto& b = lanes.bins;
    constexpr std::size_t row = tile_row;
    std::array<std::uint8_t, row> luma;
    for (std::size_t y = 0; y < row; ++y, s += row * SPP) {
        if (weighted) weighted_bins<SPP>(s, luma);
        // Four pixels a step, each with its lane fixed, so every count's address is a table
        // plus a constant.
        const auto count = [&]<std::size_t lane>(const S* p, std::size_t x) {
            if (alpha && p[CC] == 0) return;
            for (unsigned c = 0; c < CC; ++c) ++b[c][lane][bin_of_sample(p[c])];
            ++b[4][lane][weighted ? luma[x] : bin_of_sample(p[0])];
        };
        for (std::size_t x = 0; x < row; x += 4) {
            const S* p = s + x * SPP;
            count.template operator()<0>(p, x);
            count.template operator()<1>(p + SPP, x + 1);
            count.template operator()<2>(p + 2 * SPP, x + 2);
            count.template operator()<3>(p + 3 * SPP, x + 3);
        }
    }
}

#if defined(__SSE2__)
// 8-bit colour with alpha, the layout of nearly every picture: four pixels from one load, their
// luminosity bins blended together as weighted_bins does and counted straight away, each
// pixel's samples taken from one 32-bit word.
void count_rgba8(const std::uint8_t* s, LaneCounts& lanes) {
    auto& b = lanes.bins;
    const LumaBins4 luma;
    const auto count = [&]<std::size_t lane>(std::uint32_t v, std::uint32_t luma) {
        if ((v >> 24) == 0) return;
        ++b[0][lane][v & 255];
        ++b[1][lane][(v >> 8) & 255];
        ++b[2][lane][(v >> 16) & 255];
        ++b[4][lane][luma];
    };
    for (std::size_t i = 0; i < raster::tile_pixels; i += 4, s += 16) {
        const std::uint32_t l = luma(s);
        std::uint32_t w[4];
        std::memcpy(w, s, sizeof w);
        count.template operator()<0>(w[0], l & 255);
        count.template operator()<1>(w[1], (l >> 8) & 255);
        count.template operator()<2>(w[2], (l >> 16) & 255);
        count.template operator()<3>(w[3], l >> 24);
    }
}
#endif

template <unsigned CC, unsigned SPP, class S>
void count_integer_n(const S* s, const Layout& l, LaneCounts& lanes) {
#if defined(__SSE2__)
    if constexpr (sizeof(S) == 1 && CC == 3 && SPP == 4)
        if (l.weighted && tables<S>().identity) return count_rgba8(s, lanes);
#endif
    if constexpr (sizeof(S) == 1)
        if (tables<S>().identity) return count_integer_rows<CC, SPP, true>(s, l, lanes);
    count_integer_rows<CC, SPP, false>(s, l, lanes);
}

// False for a layout without its own loop (extra channels beside alpha).
template <class S>
bool count_integer(const S* s, const Layout& l, LaneCounts& lanes, Counts& out) {
    lanes.clear();
    // The layouts pictures come in: grey, colour and CMYK, each with or without alpha.
    using Loop = void (*)(const S*, const Layout&, LaneCounts&);
    struct Shaped {
        unsigned cc, spp;
        Loop loop;
    };
    static constexpr Shaped loops[] = {
        {1, 1, count_integer_n<1, 1, S>}, {1, 2, count_integer_n<1, 2, S>},
        {3, 3, count_integer_n<3, 3, S>}, {3, 4, count_integer_n<3, 4, S>},
        {4, 4, count_integer_n<4, 4, S>}, {4, 5, count_integer_n<4, 5, S>},
    };
    const Shaped* found = nullptr;
    for (const Shaped& shaped : loops)
        if (shaped.cc == l.cc && shaped.spp == l.spp) found = &shaped;
    if (!found) return false;
    found->loop(s, l, lanes);
    lanes.add_to(out);
    return true;
}

void count_floats(const float* p, std::size_t pixels, const Layout& l, Counts& out) {
    for (std::size_t i = 0; i < pixels; ++i, p += l.spp) {
        if (l.alpha && !(p[l.cc] > 0)) continue;
        for (unsigned c = 0; c < l.cc; ++c) ++out.channels[c][bin_of(p[c])];
        ++out.luminosity[bin_of(l.weighted ? common::blend_luma(p[0], p[1], p[2]) : p[0])];
    }
}

// One stored tile, `tile` of `key` (none: absent). Whole squares at 8, 16 or 32 bits are read
// as they are stored; half floats, short blocks and tiles cut by the coordinate limit go through
// a float copy of the tile, read from `image`, which holds `tile` under `key`.
template <class Image>
void count_tile(const raster::TileRef& tile, TileKey key, const Image& image, const Layout& l,
                LaneCounts& lanes, Counts& out) {
    if (!tile) return;
    const Rect r = key.rect();
    const std::size_t pixels = raster::tile_pixels;
    if (r.width() == std::uint32_t(raster::tile_size) &&
        r.height() == std::uint32_t(raster::tile_size)) {
        const auto samples = tile->load();
        if (samples->size() == pixels * l.spp) {
            switch (samples->depth()) {
                case raster::SampleDepth::u8:
                    if (count_integer(samples->u8().data(), l, lanes, out)) return;
                    break;
                case raster::SampleDepth::u16:
                    if (count_integer(samples->u16().data(), l, lanes, out)) return;
                    break;
                case raster::SampleDepth::f32:
                    return count_floats(samples->f32().data(), pixels, l, out);
                case raster::SampleDepth::f16:
                    break;
            }
        }
    }
    const FloatBuffer b = read_tile(image(), key);
    count_floats(b.data.data(), b.width * b.height, l, out);
}

Layout layout_of(unsigned spp, raster::ColourMode mode) {
    const unsigned cc = raster::colour_channels(mode);
    Layout layout;
    layout.spp = spp;
    layout.cc = cc;
    layout.alpha = spp > cc;
    layout.weighted =
        (mode == raster::ColourMode::rgb || mode == raster::ColourMode::cmyk) && cc >= 3;
    return layout;
}

}  // namespace

raster::Histograms histogram_of_image(const raster::TiledImage& image, raster::ColourMode mode) {
    const unsigned cc = raster::colour_channels(mode);
    Histograms sum;
    sum.channels.assign(cc, Bins{});
    if (image.samples_per_pixel() < cc) return sum;
    const Layout layout = layout_of(image.samples_per_pixel(), mode);
    const auto whole_image = [&image]() -> const raster::TiledImage& { return image; };
    const std::vector<TileKey> keys = image.tile_coords();
    std::mutex sum_lock;
    // A batch at a time, so that tiles read back from the scratch file go out again between
    // batches instead of all staying resident.
    const std::size_t batch = tile_batch_size();
    for (std::size_t first = 0; first < keys.size(); first += batch) {
        const std::size_t n = std::min(batch, keys.size() - first);
        common::parallel_for_chunks(n, [&](std::size_t b, std::size_t e) {
            Counts counts(cc);
            auto lanes = std::make_unique<LaneCounts>();
            for (std::size_t i = b; i < e; ++i) {
                const TileKey key = keys[first + i];
                count_tile(image.tile(key), key, whole_image, layout, *lanes, counts);
            }
            std::lock_guard g(sum_lock);
            counts.add_to(sum);
        });
        if (n > 4 && image.pool()) image.pool()->evict_tiles_to_scratch();
    }
    return sum;
}

raster::Histograms compute_histogram(const raster::Document& doc) {
    // Each tile is counted by the worker that composited it, straight from its stored samples
    // while they are still in that core's cache, so the picture is read once and never kept:
    // the same counts as histogram_of_image(composite_all(doc)), in one pass.
    const unsigned cc = raster::colour_channels(doc.mode);
    Histograms sum;
    sum.channels.assign(cc, Bins{});
    const Layout layout = layout_of(cc + 1, doc.mode);
    std::mutex sum_lock;
    raster::composite_each_tile(doc, [&](TileKey key, const raster::TileRef& tile) {
        if (!tile) return;
        // The rare tile read as floats goes through an image of its own holding just it.
        const auto one_tile = [&] {
            raster::TiledImage image(doc.pool, doc.mode, doc.depth, 1, 0.0f);
            image.set_tile(key, tile);
            return image;
        };
        thread_local std::unique_ptr<LaneCounts> lanes;
        if (!lanes) lanes = std::make_unique<LaneCounts>();
        Counts counts(cc);
        count_tile(tile, key, one_tile, layout, *lanes, counts);
        std::lock_guard g(sum_lock);
        counts.add_to(sum);
    });
    return sum;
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
