#pragma once
// The inspector's own editor operations: its tabs, the edge drag that sizes it, the Learn
// panel and the adjustment buttons that add a layer directly. UI thread only; no Qt.
#include <cstdint>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/preferences_editing.h"
#include "corvel_app/panels_view/panels_view.h"

namespace corvel_app::editor::handlers {

// Shows tab `index` of the inspector; an index past the last tab chooses the last one. The tab
// and the Learn panel are the panels' view state alone, so they take only that and the signal.
void select_inspector_tab(corvel_app::panels_view::PanelsView& view, ChangeSignal& changes,
                          unsigned index);
// The edge drag: the press notes the width, each move stores the new width in the
// preferences (moving left widens the panel), any release ends it. The drag under way is the
// panels' view state; the width is the preferences'.
void panel_resize_start(corvel_app::panels_view::PanelsView& view, PreferencesEditing& preferences,
                        float x);
void panel_resize_move(corvel_app::panels_view::PanelsView& view, PreferencesEditing& preferences,
                       float x);
void panel_resize_end(corvel_app::panels_view::PanelsView& view, ChangeSignal& changes);
void toggle_learn_panel(corvel_app::panels_view::PanelsView& view, ChangeSignal& changes);
// The adjustment of menu entry `choice` (0 to 17) with its starting values as a new layer
// above the active layer, one step named by the entry; recorded while recording.
void add_adjustment_layer(DocumentEditing& editor, std::uint8_t choice);

}  // namespace corvel_app::editor::handlers
