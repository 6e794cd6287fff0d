#pragma once
// The canvas's pointer gesture in progress: one variant per kind of drag, each with the press
// point and what the drag needs. The points are picture coordinates and live in the editor, so
// nothing in the document changes until the release commits.
#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "canvas/view/stroke_overlay.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/ops/filters/liquify.h"
#include "corvel_app/ops/refusal.h"
#include "raster/brush.h"
#include "raster/document.h"

namespace corvel_app::editor {

// The modifier keys of an input event; `super` is the fourth key (the Windows key elsewhere).
struct Modifiers {
    bool ctrl = false, alt = false, shift = false, super = false;
};

struct PicturePoint {
    double x = 0, y = 0;
    friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

// A stroke the canvas shows at its own level first: the moves place dabs here and lay them on
// the canvas's live tiles, while the full-size mask and pixels of every dab placed since the
// last such work are made behind, one pass for them all. On its end the work behind is waited
// for and the live tiles are dropped unless the stroke sealed them. The live tiles hold the
// paint's colour (paint over the whole picture) or the picture as full coverage would change
// it, drawn from the shown level's reduced layers (canvas/view/stroke_overlay.h).
struct ShownFirst {
    ShownFirst(raster::BrushStroke placer, std::array<std::uint8_t, 3> paint_bgr,
               canvas::view::TileCanvas* const* canvas)
        : placer(std::move(placer)), overlay(paint_bgr), canvas(canvas) {}
    ShownFirst(raster::BrushStroke placer, canvas::view::CoveredRenderer covered,
               canvas::view::TileCanvas* const* canvas)
        : placer(std::move(placer)), overlay(std::move(covered)), canvas(canvas) {}
    ShownFirst(const ShownFirst&) = delete;
    ShownFirst& operator=(const ShownFirst&) = delete;
    ~ShownFirst();

    raster::BrushStroke placer;  // where the dabs go; the engine only raises its mask
    canvas::view::StrokeOverlay overlay;
    canvas::view::TileCanvas* const* canvas;   // the editor's slot for the canvas
    std::mutex waiting_lock;                   // for `waiting` and `busy`
    std::vector<raster::BrushSample> waiting;  // placed, not yet in the full-size mask
    bool busy = false;                         // the work behind runs, and takes what waits
    std::future<void> behind;                  // the full-size work under way
    bool shown = true;  // false once the live tiles could not hold the stroke
    bool sealed = false;
    // The covered pictures of the tiles around the press, made on the workers from the press
    // on; stopped once the live tiles no longer show the stroke. None for paint over all.
    std::shared_ptr<canvas::view::CoveredAhead> ahead;
};

// One stroke of a painting tool: the brush engine's state over a working copy of the document.
struct BrushStroke {
    raster::BrushStroke engine;
    raster::Document working;
    std::string label;
    std::uint32_t layer_id = 0;  // Remove spots: the mark layer
    bool into_mask = false;
    bool spot_mark = false;
    bool quick_mask = false;
    // A clone stroke that samples the picture of every shown layer, not its own layer alone.
    bool samples_merged = false;
    // Laid at full size only because the picture's reductions were still being made at the
    // press: the reductions finished by then (paint_stroke_covered.h), and the times it may yet
    // look again for the shown level once the workers are done.
    std::uint64_t reductions_seen = 0;
    int reduction_looks = 0;
    // Last, so that it goes first: its work behind uses the engine and the working document.
    std::unique_ptr<ShownFirst> shown_first;
};

// A released stroke shown first whose full-size end is made behind: the live tiles go on showing
// it until that end is handed back to the UI thread, which commits the stroke's step. Whatever
// must see the step first (another press, undo, a commit, a save, a tab or tool switch) waits for
// the end and commits it on the spot (editor/paint_stroke.h).
struct EndingStroke {
    EndingStroke() = default;
    EndingStroke(const EndingStroke&) = delete;
    EndingStroke& operator=(const EndingStroke&) = delete;
    // Never left with the end still at work on the stroke; the canvas is not touched then, for
    // the editor that showed it is going.
    ~EndingStroke();

    std::unique_ptr<BrushStroke> stroke;
    std::uint32_t tab_id = 0;
    std::future<IntRect> end;  // the stroke's rect, once every dab is laid at full size
    // Undone before its end came: its step, once committed, goes straight to the redo side.
    bool undone = false;
};

// A crop frame in picture pixels (left <= right, top <= bottom) and the straighten angle in
// degrees that the crop applies.
struct CropBox {
    double left = 0, top = 0, right = 0, bottom = 0, angle = 0;
    friend bool operator==(const CropBox&, const CropBox&) = default;
};

// A handle of the crop frame or of the free transform's quad: corner i, edge i (from point i
// to point i + 1: top, right, bottom, left), inside, or the turning zone (transform only).
struct Handle {
    enum Kind : std::uint8_t { corner = 0, edge = 1, inside = 2, rotate = 3 };
    Kind kind = inside;
    std::uint8_t index = 0;
    friend bool operator==(const Handle&, const Handle&) = default;
};

// The running free transform: the source rectangle (the layer's content bounds when it
// began) and where its corners are now, top-left, top-right, bottom-right, bottom-left.
// The free transform's preview being made off the UI thread (editor/transform_preview.h).
struct TransformWork;

struct TransformState {
    PicturePoint source_min, source_max;
    std::array<PicturePoint, 4> quad{};
    std::uint32_t layer_id = 0;
    bool perspective = false;
    std::shared_ptr<TransformWork> work;
};

struct TransformDrag {
    Handle handle;
    std::array<PicturePoint, 4> quad{};
    PicturePoint press;
    bool corner_key = false;
};
struct LassoDrag {
    std::vector<PicturePoint> points;
    std::uint8_t mode = 0;
};
// The document the last Move preview showed, and what it was made from: the release commits it
// when nothing changed in between, so a drag by a fraction of a tile moves the pixels once.
struct MovePreview {
    std::uint32_t tab_id = 0;
    std::uint64_t step_serial = 0;
    std::uint32_t layer_id = 0;
    std::int32_t dx = 0, dy = 0;
    bool moves_selection = false;
    // Shared with the canvas source that shows it.
    std::shared_ptr<const raster::Document> document;
};
// Liquify while it runs: the mesh every dab reshapes over the layer's pixels at the start,
// the working copy the renders write into, and the area not yet rendered.
struct LiquifyState {
    bool pointer_down = false;
    PicturePoint last;
    raster::Document working;
    ops::filters::LiquifyMesh mesh;
    raster::TiledImage source;
    std::optional<IntRect> pending;
    std::uint32_t tab_id = 0, layer_id = 0;
    // Names this opening of liquify (and each start over), so a late render is dropped.
    std::uint32_t liquify_id = 0;
    float brush_size = 40, strength = 50;
    bool preview_running = false;
    std::uint8_t mode = 0;  // 0 push, 1 twirl, 2 pinch, 3 bloat, 4 restore
};

// The "Liquify" step's warp of the region of the layer; a layer that is gone or not a pixel
// layer refuses as one drawn from its settings.
ops::EditResult<IntRect> run_liquify_apply(raster::Document& doc, std::uint32_t layer_id,
                                           const ops::filters::LiquifyMesh& mesh,
                                           const IntRect& rect);

struct GuideDrag {
    double position = 0;
    bool vertical = false;
};
struct PenDrag {
    std::size_t index = 0;
};

using PointerGesture = std::variant<TransformDrag, LassoDrag, GuideDrag, PenDrag>;

// The rectangle spanned by a drag as (min x, min y, max x, max y): `square` makes the sides
// the larger distance with the signs of the drag, `from_centre` makes the start its centre.
std::array<double, 4> drag_rect_normalize(PicturePoint start, PicturePoint current, bool square,
                                          bool from_centre);

// How a press's modifiers combine a new shape with the selection: Shift and Alt intersect,
// Shift adds, Alt subtracts, otherwise the options bar's mode.
std::uint8_t press_selection_mode(const Modifiers& m, std::uint8_t options_mode);

// Rounds half away from zero to the 32-bit range; not a number gives 0.
std::int32_t round_offset(double v);

}  // namespace corvel_app::editor
