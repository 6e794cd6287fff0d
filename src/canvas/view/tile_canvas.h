#pragma once
// The canvas entity's view operations: mapping between view and picture points, zooming about a
// point, zoom steps through the presets, turning, fitting a rectangle into the view, and the
// picture footprint of a canvas tile. They run on the UI thread, allocate nothing and never
// fail: an unusable input leaves the view as it is.
#include <cstdint>
#include <optional>

#include "canvas/view/view_state.h"

namespace canvas::view {

// One canvas tile: the square (N c, N r) to (N c + N, N r + N) of level space, where level space
// is 2^level * R(rotation) * p for a picture point p.
struct TileKey {
    double rotation = 0;
    std::int32_t level = 0;
    std::int32_t col = 0, row = 0;
    // Rotations compare by bit pattern, so a key always equals itself.
    friend bool operator==(const TileKey& l, const TileKey& r);
};

// Affine of level-space tile coordinates: 2^level * R(rotation) * p - (N c, N r).
Affine tile_matrix(const TileKey& key, std::uint32_t tile_side);

class TileCanvas {
  public:
    static constexpr std::uint32_t default_tile_side = 256;
    // The angle of one Rotate Left or Rotate Right.
    static constexpr double turn_step_angle = pi / 8;

    CanvasViewState view;
    std::uint32_t tile_side = default_tile_side;

    Point view_to_picture_point(double x, double y) const;
    Point picture_to_view_point(double x, double y) const;
    // The picture box around the whole view; larger than what is shown when the view is turned
    // by other than a multiple of pi/2.
    Box visible_picture_rect() const;

    // The transform at the given zoom (clamped to the limits; not finite keeps the current one)
    // that keeps the picture point under (x, y) there. The caller applies it.
    ViewTransform zoom_about_point(double zoom, double x, double y) const;
    // The transform at the given rotation (brought into (-pi, pi]; not finite keeps the current
    // one) that keeps the picture point under (x, y) there. The caller applies it.
    ViewTransform rotate_about_point(double rotation, double x, double y) const;

    // Applies the transform at once without a start time, or when it is the current one;
    // otherwise animates towards it from `start`, about `anchor` or about the view's middle.
    void change_view(const ViewTransform& to, std::optional<MonoTime> start,
                     std::optional<Point> anchor);
    // Next zoom preset in (direction > 0) or out about (x, y); nothing beyond the last preset.
    void zoom_step(int direction, double x, double y, std::optional<MonoTime> start);
    // Turns by one step clockwise (direction > 0) or anticlockwise about (x, y).
    void turn_step(int direction, double x, double y, std::optional<MonoTime> start);
    // Shows the picture box as large as fits with `margin` view pixels free on every side, at
    // the current rotation, centred. The zoom is not snapped to a preset.
    void fit_to_view(const Box& rect, double margin, std::optional<MonoTime> start);

    // True when the tile's picture footprint does not overlap the rectangle; touching edges do
    // not overlap.
    static bool tile_misses_rect(const TileKey& key, std::uint32_t tile_side, const Box& rect);
};

}  // namespace canvas::view
