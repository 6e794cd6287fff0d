#pragma once
// The bodies of the export, new-picture, select-by-colour, load-selection, palette, shortcut
// and font sheets, and the commands that open them.
#include <QWidget>
#include <memory>

#include "corvel_app/editor/editor.h"

namespace corvel_app::editor::sheets::qt {

// Registers the bodies (once; later calls do nothing).
void register_picture_sheet_bodies();
// Routes Export, New Document, Select by Colour, Load Selection, the command palette and the
// shortcut card to their openers on `view`.
void install_picture_sheet_commands(QWidget* view, std::weak_ptr<SheetsHost> host);

}  // namespace corvel_app::editor::sheets::qt
