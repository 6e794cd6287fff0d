#pragma once
// A paint stroke shown at the canvas's own level before its full-size pixels are made: each
// dab raises a coverage mask of the live tile it falls on, one value per shown pixel, and the
// live tile holds the paint's colour under that coverage, so that drawn over the cached tiles
// of the picture it shows the paint laid on the shown level's own pixels. For a round dab of
// normal paint on the topmost layer, which is what the caller checks; the full-size stroke
// replaces it once its tiles are drawn.
#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "canvas/view/tile_canvas.h"

namespace canvas::view {

// A round dab in picture pixels: coverage 1 up to radius - soft / 2, 0 from radius + soft / 2,
// a smooth step between; it raises the mask M by coverage x flow towards opacity.
struct OverlayDab {
    double x = 0, y = 0, radius = 0, soft = 1;
    float flow = 1, opacity = 1;
};

class StrokeOverlay {
  public:
    // The paint's colour as the screen shows it: B, G, R, one byte each.
    explicit StrokeOverlay(std::array<std::uint8_t, 3> paint_bgr) : paint_(paint_bgr) {}

    // Lays the dabs into the canvas's live tiles at its current level and renders those they
    // touch. False when the canvas could not give every touched tile a live tile: then what it
    // shows of the stroke is not whole, and the caller drops the live tiles.
    bool add(TileCanvas& canvas, std::span<const OverlayDab> dabs);

    // The picture box the dabs reach.
    static Box reach(std::span<const OverlayDab> dabs);

  private:
    struct Mask {
        std::vector<float> values;        // one per pixel of the live tile
        std::vector<std::uint8_t> bytes;  // the live tile's pixels they give
    };
    std::optional<TileBuffer> render(const TileRequest& request);
    Mask& mask_of(const TileKey& key);

    std::array<std::uint8_t, 3> paint_;
    std::mutex masks_lock_;
    std::unordered_map<TileKey, Mask, TileKeyHash> masks_;
    std::vector<OverlayDab> adding_;
};

}  // namespace canvas::view
