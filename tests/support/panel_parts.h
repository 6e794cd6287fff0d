#pragma once
// The parts the inspector and its panels are built with, lent by a test's editor as the window
// lends them: every part is the editor's own, and `alive` expires with it.
#include <memory>

#include "corvel_app/editor/qt/editor_view.h"

namespace test_support {

inline corvel_app::editor::panels::qt::PanelParts panel_parts(
    const std::shared_ptr<corvel_app::editor::Editor>& editor) {
    return corvel_app::editor::qt::panel_parts_of(editor);
}

inline corvel_app::editor::panels::qt::InspectorParts inspector_parts(
    const std::shared_ptr<corvel_app::editor::Editor>& editor) {
    return corvel_app::editor::qt::inspector_parts_of(editor);
}

}  // namespace test_support
