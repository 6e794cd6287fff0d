#pragma once
// The histogram of the merged picture and the four automatic corrections made from it.
#include <cstdint>
#include <vector>

#include "raster/document.h"
#include "raster/histogram.h"
#include "records/adjust/adjustment.h"

namespace corvel_app::ops {

enum class AutoCorrection : std::uint8_t { tone = 0, contrast = 1, colour = 2, improve = 3 };

raster::Histograms compute_histogram(const raster::Document& doc);
// Sums the histograms of the stored tiles of a straight image with alpha.
raster::Histograms histogram_of_image(const raster::TiledImage& image, raster::ColourMode mode);

// Levels of one or all channels. A clipped range narrower than one step (a flat or white
// picture) gives the identity record instead of a zero input range.
std::vector<records::LevelsChannel> safe_auto_levels(const raster::Histograms& h, bool per_channel,
                                                     double clip);

std::vector<records::Adjustment> compute_auto_adjustment(const raster::Document& doc,
                                                         AutoCorrection how);
std::vector<records::Adjustment> auto_adjustment_from_histogram(const raster::Histograms& h,
                                                                AutoCorrection how);

}  // namespace corvel_app::ops
