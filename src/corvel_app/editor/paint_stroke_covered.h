#pragma once
// How a paint stroke is shown first on the canvas's live tiles, before its full-size pixels are
// made: as paint over the picture, or as the picture its full coverage would leave, mixed in by
// the coverage (paint_stroke_covered.cpp). For the stroke roads of paint_stroke.cpp.
#include <memory>
#include <optional>

#include "corvel_app/editor/gesture.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/tab_parts.h"

namespace corvel_app::editor {

struct CanvasShowState;

// What a stroke's first look reads of the canvas: how it shows, the painted tab's view there,
// and whether a sheet's preview shows in place of the tab's picture.
struct StrokeShowing {
    CanvasShowState& show;
    const TabView& view;
    bool preview_shown = false;
};

// The painted layer or one of its groups is hidden: the paint cannot be seen.
bool hidden_on_path(const raster::Document& d, std::uint32_t id);
// A big round dab of normal paint or the eraser, with the canvas there and nothing else shown:
// the stroke is shown at the canvas's level first, as paint over the picture when it paints the
// topmost layer whole, as the picture covered by the stroke where the picture is affine in it.
// None for any other stroke, which lays its dabs at full size on the spot. The covered tiles
// made ahead are those around `press`.
// With `awaited`: set, when the stroke would be shown first but for the reductions of the picture
// it covers, to the count of reductions finished before the workers were asked for them.
std::unique_ptr<ShownFirst> shown_first_for(const StrokeShowing& showing, const DocumentTab& tab,
                                            const BrushStroke& s, PicturePoint press,
                                            std::optional<std::uint64_t>* awaited = nullptr);
// The ShownFirst of a stroke begun while the reductions it covers were being made, from `at` on,
// once the workers are done with them (started as a press's is); none before, and none for a
// stroke that did not wait for them. Its dabs laid so far stay in the full-size picture under
// the live tiles.
std::unique_ptr<ShownFirst> shown_first_once_reduced(const StrokeShowing& showing,
                                                     const DocumentTab& tab, BrushStroke& s,
                                                     PicturePoint at);
// Has the stroke look for its ShownFirst again once the reductions finished after `finished`
// are done (shown_first_for's `awaited`).
void await_reductions(BrushStroke& s, std::uint64_t finished);
// Starts making the covered pictures of the tiles around the press on the workers, nearest
// first; nothing for a stroke shown as paint over all.
void start_covered_ahead(const ShownFirst& shown);

}  // namespace corvel_app::editor
