#pragma once
// Draws a brush stroke into its target from the stroke's snapshot and coverage mask, and
// finishes it (with the colour correction of heal strokes).
#include <optional>

#include "common/result.h"
#include "raster/brush.h"
#include "raster/raster_ops_error.h"

namespace raster {

// Per pixel of `rect`, one value per colour channel of the target: added to cloned colour.
struct HealCorrection {
    FloatBuffer buffer;
    Rect rect;
};

// Recomputes the pixels of `rect` in every tile that holds stroke data, from the snapshot and the
// stroke's mask; the rest of those tiles is kept as the target holds it, which is the snapshot
// with the stroke's earlier dabs (a mask value only changes inside the rect of the dab that
// changed it). In a tile this stroke drew whole that the target still holds, only the part of
// `rect` where mask values changed since is drawn, for the rest already is what it would be. A
// clone or heal source with fewer colour channels than the target is refused (source_channels) and
// nothing changes.
common::Status<RasterOpError> render_brush_dabs(TiledImage& target, const BrushStroke& stroke,
                                                const Rect& rect,
                                                const HealCorrection* correction = nullptr);

// Draws the whole stroke and returns its rect; the stroke is consumed. too_large when the
// heal correction's area would exceed the working-memory limit.
common::Result<Rect, RasterOpError> finish_brush_stroke(TiledImage& target, BrushStroke&& stroke);

}  // namespace raster
