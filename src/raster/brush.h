#pragma once
// Brush strokes: pointer samples become evenly spaced dabs that raise a per-stroke coverage
// mask (or, when smudging, move colour in a working copy). Main thread only.
#include <array>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "raster/blend_mode.h"
#include "raster/document.h"
#include "raster/tiled_image.h"

namespace raster {

struct BrushSample {
    double x = 0, y = 0;
    float pressure = 1.0f;
};

struct PressurePoint {
    float x = 0, y = 0;
};
using PressureCurve = std::vector<PressurePoint>;  // ascending x

struct BrushPaint {
    std::vector<float> colour;  // one per colour channel; missing ones count as 0
};
struct BrushErase {};
struct BrushClone {
    std::int32_t dx = 0, dy = 0;  // target (x, y) takes source (x + dx, y + dy)
    TiledImage source;
};
struct BrushHeal {
    std::int32_t dx = 0, dy = 0;
    TiledImage source;
};
struct BrushSmudge {
    float strength = 0.5f;
};
// In this order: Paint, Erase, Clone, Heal, Smudge.
using BrushMode = std::variant<BrushPaint, BrushErase, BrushClone, BrushHeal, BrushSmudge>;

// What the stroke's dabs are, as the tool sets them at its start: one record, so that whatever
// takes a stroke's settings over (the placer below) takes every one, a new one too.
struct BrushSettings {
    std::optional<PressureCurve> size_curve, opacity_curve, flow_curve;
    float min_size = 0;
    float size = 10, hardness = 1, spacing = 0.25f, angle = 0, roundness = 1, flow = 1, opacity = 1,
          smoothing = 0;
    BlendMode blend_mode = BlendMode::normal;
};

// How far the dabs have come along the pointer's path: the last sample, the smoothed position
// and the distance carried towards the next dab.
struct BrushPlacing {
    bool has_last = false;
    PointF last_position;
    float last_pressure = 0;
    bool smoothed_valid = false;
    PointF smoothed_position;
    double carried_distance = 0;
};

struct BrushStroke : BrushSettings, BrushPlacing {
    BrushMode mode;
    std::optional<std::vector<float>> carried_colour;
    TiledImage snapshot;
    std::optional<TiledImage> working_copy;
    std::optional<TiledImage> selection;
    std::map<TileKey, std::vector<float>> mask_tiles;  // 65,536 values each
    // Per mask tile and row, a value every mask value of the row is known to have reached
    // (0 until then): a dab whose opacity is no more than that leaves the row as it is, for
    // the mask only rises. Kept by the dabs.
    std::map<TileKey, std::array<float, tile_size>> mask_row_floors;
    // Per mask tile, the tile a render of this stroke last made there when it holds, whole,
    // what the snapshot and the mask give, and the rect where the mask changed since. A render
    // that finds that very tile in its target and no change under its rect has nothing to do
    // there. Kept by the renders; a mask change widens `changed`.
    struct RenderedTile {
        TileRef tile;
        Rect changed;
    };
    mutable std::map<TileKey, RenderedTile> rendered_tiles;
    Rect pending_rect, stroke_rect;
    // Dabs placed so far and the last of them, for the tools' cursor and for tests.
    std::uint64_t dabs_placed = 0;
    BrushSample last_dab;

    // The mask value at (x, y); 0 where no dab reached.
    float mask_at(std::int32_t x, std::int32_t y) const;
};

float eval_pressure_curve(std::span<const PressurePoint> points, float x);

// The pixel rect a dab at (x, y) can touch with diameter `size`: the rotated soft ellipse's
// extent, ceil(r + soft / 2) along each axis, not the circle around its long axis.
Rect brush_dab_rect(const BrushStroke& stroke, double x, double y, float size);

// Adds one dab.
void paint_brush_dab(BrushStroke& stroke, const BrushSample& dab);
// Places the dabs up to this sample; returns pending_rect.
Rect brush_stroke_advance(BrushStroke& stroke, const BrushSample& sample);

// The two halves of brush_stroke_advance, for a stroke whose dabs are placed as the pointer
// moves and laid into the mask later, many moves at once: where the dabs up to this sample go
// (the stroke's spacing and smoothing move on, nothing else changes)...
std::vector<BrushSample> brush_stroke_place(BrushStroke& stroke, const BrushSample& sample);
// ...and the mask raised under placed dabs, in their order, in one pass over their tiles (not
// for smudging, whose dabs move colour one by one). Placing and raising the same dabs gives the
// mask, rects and counts that brush_stroke_advance gives, however the dabs are grouped.
void brush_stroke_raise(BrushStroke& stroke, std::span<const BrushSample> dabs);
// A stroke that only places: the settings and the spacing state of `stroke`, none of its
// pictures or mask.
BrushStroke brush_stroke_placer(const BrushStroke& stroke);

// What a dab of the stroke is at this pressure: its diameter, flow and opacity.
struct DabMeasure {
    float size = 0, flow = 0, opacity = 0;
};
DabMeasure brush_dab_measure(const BrushStroke& stroke, float pressure);

// The coverage of a dab of this stroke at pixel (px, py); exposed for tests.
float brush_dab_coverage(const BrushStroke& stroke, double x, double y, float size, std::int32_t px,
                         std::int32_t py);

}  // namespace raster
