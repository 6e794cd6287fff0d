#pragma once
// Paint strokes on the editor: the press starts one (or refuses with a toast), the moves
// advance it, the release commits one step labelled by the tool. The painted-selection drag of
// the selection brush goes the same way.
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/gesture.h"

namespace corvel_app::editor {

struct CanvasShowState;

void begin_stroke(Editor& e, PicturePoint at, bool alt);
void quick_mask_stroke_start(Editor& e, PicturePoint at, bool alt);
// Draws the dabs placed since the last call into the working document and shows it.
void refresh_stroke_area(Editor& e, BrushStroke& stroke);
// The pointer moved on while painting: the dabs up to `sample` are placed and shown.
void advance_stroke(Editor& e, BrushStroke& stroke, const raster::BrushSample& sample);
// Waits for the stroke's full-size work behind and does what is left of it, so that the engine
// and the working document hold every dab placed; before the stroke is moved or finished.
void join_stroke_work(BrushStroke& stroke);
void finish_stroke(Editor& e, BrushStroke stroke);
// The release of a paint stroke. A stroke shown first on the canvas, with an executor to hand
// its end back, answers at once: its live tiles go on showing it while the full-size pass under
// way and the dabs still waiting are laid behind, and the step comes in on the UI thread once
// they are. Any other stroke is finished here and now.
void release_stroke(Editor& e, std::unique_ptr<BrushStroke> stroke);
// A released stroke whose end is still made behind is waited for and its step committed now, so
// that what comes next sees it; nothing when there is none. For every road that reads or changes
// the shown tab's history or picture, or leaves the tab or the tool.
void finish_released_stroke(Editor& e);
// An undo of the shown tab's released stroke while its end is still made behind: the stroke's
// live tiles go at once, so the picture from before it shows in the next frame, and its step,
// once it comes, is undone as it is committed (a redo brings it back). False when there is no
// such stroke, or when its end is done and its step may simply be committed and undone.
bool take_back_released_stroke(Editor& e);
// Whether strokes released from now on finish behind (the default); off, the release waits for
// the full-size end and commits at once, as the benchmarks' baseline does.
void finish_strokes_behind(bool on);
// Makes the tab's kept reductions of `doc` at the level the canvas shows on the workers, at
// background priority once no interactive road is under way, for the covered pictures of the
// big strokes to come (and the first looks of changes of the whole picture). A newer request
// drops an older one's work.
void reduce_ahead(CanvasShowState& show, std::uint32_t tab,
                  std::shared_ptr<const raster::Document> doc);
// Whether reduce_ahead works (the default); off, it does nothing, as a tab never at rest.
void reduce_layers_ahead(bool on);
// Waits until the reductions asked for so far are made or dropped.
void wait_reduced_ahead();

}  // namespace corvel_app::editor
