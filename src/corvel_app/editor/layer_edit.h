#pragma once
// Layer edits made in one go, outside any tool gesture: the tree operations that merge, flatten
// and move selected pixels, the listing of the layer tree, and the small layer changes the
// panels queue for the editor to apply after the next frame (the queue itself lives in
// editor/tasks/layer_ops.cpp). Qt-free; the editor's own operations are declared in editor.h.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "corvel_app/editor/history.h"
#include "corvel_app/ops/refusal.h"
#include "raster/document.h"
#include "records/adjust/adjustment.h"

namespace corvel_app::editor {

using ops::EditRefusal;

// What the selected area is filled with: 0 the main colour, 1 the second colour, 2 black,
// 3 white, 5 from its surroundings; every other value is grey.
using FillSource = std::uint8_t;
inline constexpr FillSource fill_from_surroundings_source = 5;

// 0 tone, 1 contrast, 2 colour, 3 improve; the same numbers as ops::AutoCorrection.
using AutoCorrection = std::uint8_t;

// Merges the layer into the one just below it in its own list; a group is flattened first.
// Returns the merged layer's id. A refusal after the flattening leaves the flattened group in
// `doc`: callers work on a copy.
ops::EditResult<std::uint32_t> merge_layer_down(raster::Document& doc, std::uint32_t id);
// Replaces the group by a pixel layer holding the composite of its children; the layer keeps its
// id, name, opacity, visibility and mask, and a pass-through blend becomes normal (a pixel layer
// has nothing to pass through).
ops::EditResult<std::uint32_t> flatten_group_layer(raster::Document& doc, std::uint32_t id);
// Lifts the selected pixels of the layer and lays them down moved by (dx, dy); the selection
// stays where it was. A layer without alpha lifts opaque pixels weighted by the selection.
// Returns 255 when the pixels moved, else the refusal's number.
std::uint8_t move_selected_pixels(raster::Document& doc, std::uint32_t id,
                                  const Selection& selection, std::int32_t dx, std::int32_t dy);

// The clipboard's picture of the rectangle of `source` (a layer's pixels or a composite):
// `rect` read at (0, 0), weighted by the selection when there is one. An image without alpha
// gives opaque pixels with the selection as their alpha.
raster::FloatBuffer clipboard_pixels(const raster::TiledImage& source, const IntRect& rect,
                                     const Selection* selection);
// The one-layer document the clipboard's PNG is encoded from: the picture's mode, depth and
// profile (so CMYK and Lab convert to RGB through their own profile), resolution 72.
raster::Document clipboard_document(const raster::Document& picture, const IntRect& rect,
                                    raster::FloatBuffer pixels);

// A copy of a fill layer's payload; the pattern's picture is shared.
std::shared_ptr<const raster::Fill> clone_layer_payload(const raster::Fill& fill);

// (layer id, depth) rows from the top layer down; a group's children follow its row at
// depth + 1 when the group is open.
void layer_rows_with_depth(const raster::LayerList& layers, std::uint32_t depth,
                           std::vector<std::pair<std::uint32_t, std::uint32_t>>& rows);

// ---- the queued layer changes ----

namespace layer_op {
struct ToggleClip {};
struct TogglePaintLock {};
struct TogglePositionLock {};
struct ToggleMaskEditing {};
struct ToggleMask {};
struct MaskToSelection {};
struct ToggleAdjustmentSetting {
    std::uint32_t layer_id = 0;
    std::uint64_t setting = 0;
    records::Adjustment adjustment;  // as the panel showed it
    bool direct = false;             // one of the direct corrections that share the record
};
struct SetGradientStyle {
    std::uint8_t style = 0;  // a raster::GradientKind
    std::uint32_t layer_id = 0;
};
struct SetShapeKind {
    std::uint8_t kind = 0;  // a records::ShapeKind
    std::uint32_t layer_id = 0;
};
struct SetShapeColour {
    std::uint32_t layer_id = 0;
    std::uint64_t slot = 0;                      // 0 the fill, any other the outline
    std::optional<std::array<float, 3>> colour;  // none: switch it on or off
};
}  // namespace layer_op

// The tag is the variant's index.
using LayerOp =
    std::variant<layer_op::ToggleClip, layer_op::TogglePaintLock, layer_op::TogglePositionLock,
                 layer_op::ToggleMaskEditing, layer_op::ToggleMask, layer_op::MaskToSelection,
                 layer_op::ToggleAdjustmentSetting, layer_op::SetGradientStyle,
                 layer_op::SetShapeKind, layer_op::SetShapeColour>;

// The rows of an adjustment as the adjustment panel's model numbers them: their current values,
// and a copy with one row set (clamped to the row's range). Filled by the panels' model.
struct AdjustmentRows {
    std::function<std::vector<float>(const records::Adjustment&)> values;
    std::function<records::Adjustment(const records::Adjustment&, std::size_t, float)> set;
};

}  // namespace corvel_app::editor
