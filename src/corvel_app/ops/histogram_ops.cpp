#include "corvel_app/ops/histogram_ops.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/ops/tile_ops.h"
#include "raster/composite.h"

namespace corvel_app::ops {

using raster::Histograms;

raster::Histograms histogram_of_image(const raster::TiledImage& image, raster::ColourMode mode) {
    Histograms sum;
    sum.channels.assign(raster::colour_channels(mode), Histograms::Bins{});
    const std::vector<TileKey> keys = image.tile_coords();
    run_in_batches<Histograms>(
        keys.size(),
        [&](std::size_t i) { return raster::histogram_of_buffer(read_tile(image, keys[i]), mode); },
        [&](std::size_t, Histograms&& h) {
            for (std::size_t c = 0; c < sum.channels.size() && c < h.channels.size(); ++c)
                for (int b = 0; b < 256; ++b) sum.channels[c][b] += h.channels[c][b];
            for (int b = 0; b < 256; ++b) sum.luminosity[b] += h.luminosity[b];
        });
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
