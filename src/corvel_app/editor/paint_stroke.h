#pragma once
// Paint strokes (the roads themselves are the canvas tools' members, editor/canvas_tools.h):
// the work a stroke does behind, whether released strokes finish behind, and the reductions
// made ahead for the big strokes to come. The painted-selection drag of the selection brush
// goes the same way.
#include <cstdint>
#include <memory>

#include "corvel_app/editor/gesture.h"

namespace corvel_app::editor {

class Editor;
struct CanvasShowState;

// Waits for the stroke's full-size work behind and does what is left of it, so that the engine
// and the working document hold every dab placed; before the stroke is moved or finished.
void join_stroke_work(BrushStroke& stroke);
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
