/*
 * Counts pixel values into 256 bins and derives black and white points from the counts.
 * histogram_of_buffer fills the bins, and auto_levels_from_histogram reads them back through
 * record_of and black_white, which walk in from both ends of an array until more than the clipped
 * share has been passed.
 */
#include "raster/histogram.h"
#include "common/luma.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace raster {

int histogram_bin(float v) {
    // The negated test catches NaN before the conversion to int, which would be undefined for it.
    if (!(v > 0)) return 0;  // also NaN
    return int(std::floor(std::min(v, 1.0f) * 255 + 0.5f));
}

Histograms histogram_of_buffer(const FloatBuffer& b, ColourMode mode) {
    const unsigned cc = colour_channels(mode);
    Histograms h;
    h.channels.assign(cc, Histograms::Bins{});
    // A buffer with too few channels gives empty bins instead of reads past a pixel.
    if (b.channels < cc) return h;
    const bool alpha = b.channels > cc;
    const bool weighted = mode == ColourMode::rgb || mode == ColourMode::cmyk;
    for (std::size_t i = 0; i + b.channels <= b.data.size(); i += b.channels) {
        const float* p = &b.data[i];
        if (alpha && !(p[cc] > 0)) continue;
        for (unsigned c = 0; c < cc; ++c) ++h.channels[c][std::size_t(histogram_bin(p[c]))];
        float l = weighted ? common::blend_luma(p[0], p[1], p[2]) : p[0];
        ++h.luminosity[std::size_t(histogram_bin(l))];
    }
    return h;
}

namespace {

// None when the array is empty.
std::optional<std::pair<int, int>> black_white(const Histograms::Bins& bins, double clip) {
    std::uint64_t total = 0;
    for (auto n : bins) total += n;
    if (total == 0) return std::nullopt;
    // s = floor(N * f); a fraction of 1 or more clips everything (black 0, top 255).
    double sf = std::floor(double(total) * clip);
    // With 1000 pixels and a clip of 0.25, s is 250, so black is the first bin where the running
    // count reaches 251.
    std::uint64_t s = sf >= double(total) ? total : (sf > 0 ? std::uint64_t(sf) : 0);
    int black = 0, top = 255;
    std::uint64_t run = 0;
    for (int i = 0; i < 256; ++i)
        if ((run += bins[std::size_t(i)]) > s) {
            black = i;
            break;
        }
    run = 0;
    for (int i = 255; i >= 0; --i)
        if ((run += bins[std::size_t(i)]) > s) {
            top = i;
            break;
        }
    // Keeps white above black: if all pixels are in bin 100, the result is 100 and 101. Only at
    // black 255 do the two coincide.
    return std::pair{black, std::min(std::max(black + 1, top), 255)};
}

records::LevelsChannel record_of(const Histograms::Bins& bins, double clip) {
    records::LevelsChannel c;
    // An empty array leaves the record at its defaults.
    if (auto bw = black_white(bins, clip)) {
        c.in_black = float(bw->first) / 255;
        c.in_white = float(bw->second) / 255;
    }
    return c;
}

}  // namespace

std::vector<records::LevelsChannel> auto_levels_from_histogram(const Histograms& h,
                                                               bool per_channel, double clip) {
    std::vector<records::LevelsChannel> out{records::LevelsChannel{}};
    if (per_channel) {
        // Entry 0 stays a default record here, and the channels follow from index 1.
        for (const auto& bins : h.channels) out.push_back(record_of(bins, clip));
    } else {
        out[0] = record_of(h.luminosity, clip);
    }
    return out;
}

}  // namespace raster
