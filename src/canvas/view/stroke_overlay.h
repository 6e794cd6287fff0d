#pragma once
// A paint stroke shown at the canvas's own level before its full-size pixels are made: each
// dab raises a coverage mask of the live tile it falls on, one value per shown pixel, and the
// live tile holds, under that coverage, what a shown pixel becomes where the stroke covers it
// whole, so that drawn over the cached tiles of the picture it shows the stroke laid on the
// shown level's own pixels. For paint of normal blend on the topmost layer that is the paint's
// colour. For the eraser, a layer with others above it, a faded or masked layer or its mask, it
// is the picture with the painted layer turned into what full coverage makes of it (erased,
// filled with the paint, its mask filled with the paint's value), a tile the caller renders at
// the first dab on it: where the shown picture is an affine function of the painted layer's
// pixels, which the caller checks, the stroke's picture is the mix of the two by the coverage.
// A selection's share of each shown pixel limits the coverage as it limits the full-size mask.
// The full-size stroke replaces it once its tiles are drawn.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

// What a live tile's pixels become under full coverage: `bytes` the side x side premultiplied
// pixels (B, G, R, A) of the picture so changed, as the canvas would show them; `limit` one byte
// a pixel, the share of it the stroke may reach (a selection's), or empty for all of it.
struct CoveredTile {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> limit;
};
// Renders a live tile's CoveredTile; none when it cannot, and the stroke is not shown. Called
// from several threads at once.
using CoveredRenderer = std::function<std::optional<CoveredTile>(const TileRequest&)>;

// A stroke's covered tiles made ahead, the tiles around the press in the order given (the
// nearest first), so that the live tiles a move reaches find theirs made instead of making them
// while the move waits. Lanes call work(); the live tiles take(). A tile taken
// while a lane makes it is waited for, not made twice; one no lane has begun is made by its
// taker, and no lane makes it after. The work stops once the last copy of the renderer that
// takes from it goes (renderer()), with the stroke.
class CoveredAhead {
  public:
    CoveredAhead(CoveredRenderer make, std::vector<TileKey> keys, std::uint32_t tile_side);

    // One lane: makes the next tile in order that nobody took or began, until none is left or
    // the work is stopped. Any number of lanes at once.
    void work();
    // The covered tile of `r`: made ahead (and then dropped here), waited for, or made here.
    std::optional<CoveredTile> take(const TileRequest& r);
    void stop();
    // The tiles made ahead, in their order.
    const std::vector<TileKey>& keys() const { return keys_; }

    // The live tiles' renderer taking from `ahead`; the last copy of it to go stops the work.
    static CoveredRenderer renderer(std::shared_ptr<CoveredAhead> ahead);

  private:
    enum class State : std::uint8_t { making, made, taken };
    struct Entry {
        State state = State::making;
        std::optional<CoveredTile> tile;
    };
    CoveredRenderer make_;
    std::vector<TileKey> keys_;
    std::uint32_t side_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex lock_;  // for `tiles_`
    std::condition_variable made_;
    std::unordered_map<TileKey, Entry, TileKeyHash> tiles_;
};

class StrokeOverlay {
  public:
    // The paint's colour as the screen shows it: B, G, R, one byte each.
    explicit StrokeOverlay(std::array<std::uint8_t, 3> paint_bgr) : paint_(paint_bgr) {}
    // What each live tile becomes under full coverage, rendered at its first dab.
    explicit StrokeOverlay(CoveredRenderer covered) : covered_(std::move(covered)) {}

    // Lays the dabs into the canvas's live tiles at its current level and renders those they
    // touch. False when the canvas could not give every touched tile a live tile, or a tile's
    // covered picture could not be rendered: then what it shows of the stroke is not whole, and
    // the caller drops the live tiles.
    bool add(TileCanvas& canvas, std::span<const OverlayDab> dabs);

    // The picture box the dabs reach.
    static Box reach(std::span<const OverlayDab> dabs);

  private:
    struct Mask {
        std::vector<float> values;        // one per pixel of the live tile
        std::vector<std::uint8_t> bytes;  // the live tile's pixels they give
        CoveredTile covered;              // with a CoveredRenderer
    };
    std::optional<TileBuffer> render(const TileRequest& request);
    Mask& mask_of(const TileKey& key);

    std::array<std::uint8_t, 3> paint_{};
    CoveredRenderer covered_;
    std::atomic<bool> failed_{false};  // a covered tile could not be rendered
    std::mutex masks_lock_;
    std::unordered_map<TileKey, Mask, TileKeyHash> masks_;
    std::vector<OverlayDab> adding_;
};

}  // namespace canvas::view
