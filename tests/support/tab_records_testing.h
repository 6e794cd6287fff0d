#pragma once
// Tests only: the parts' records of each tab, writable, for a test that must plant a state no
// operation of the owner makes on its own (a view fitted without a frame, a channel or a path
// chosen without a word to the views, a mask edited without the brush it brings). The program
// writes each only through its owner's operations, and its modules cannot include this folder.
#include "corvel_app/editor/canvas_view_part.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/editor/per_tab.h"
#include "corvel_app/editor/selection_paths_part.h"
#include "corvel_app/editor/tab_parts.h"

namespace corvel_app::editor {

struct TabRecordsTesting {
    static PerTab<TabView>& views(CanvasViewPart& part) { return part.tab_views_; }
    static PerTab<LayerRowsView>& layer_rows(LayerQueuePart& part) { return part.rows_; }
    static PerTab<ChannelsPathsChoice>& choices(SelectionPathsPart& part) { return part.choices_; }
};

}  // namespace corvel_app::editor
