// The hub's side of the roles the commands, the panels and the AI tools reach it through. Each
// mutator makes its change and announces it once, saying what changed, so no caller has to
// remember which views to bring up to date.
#include "corvel_app/editor/editor.h"

#include "corvel_app/editor/files.h"
#include "corvel_app/editor/fill_tools.h"
#include "corvel_app/editor/liquify.h"
#include "corvel_app/editor/refresh.h"

namespace corvel_app::editor {

void Editor::dismiss_preview() {
    preview_part_.document.reset();
    refresh_canvas(std::nullopt);
}

std::pair<std::vector<float>, std::vector<float>> Editor::shown_mode_colours() const {
    return canvas_tools_part_->mode_colours();
}

}  // namespace corvel_app::editor
