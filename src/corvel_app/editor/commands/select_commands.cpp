// The Select menu's selection changes.
#include "corvel_app/editor/commands/handlers.h"
#include "l10n/command_texts.h"
#include "l10n/menu_texts.h"
#include "raster/selection_shapes.h"

namespace corvel_app::editor::commands {

namespace {

IntRect picture_of(const Editor::Tab& tab) {
    return {0, 0, std::int32_t(tab.document().width), std::int32_t(tab.document().height)};
}

}  // namespace

void add_select_handlers(std::vector<std::pair<std::string_view, Handler>>& t) {
    t.emplace_back(names::SelectAll, [](Editor& e, const Command&) {
        Editor::Tab* tab = e.current_tab();
        if (!tab || picture_of(*tab).empty()) return;
        const IntRect all = picture_of(*tab);
        Selection s = Selection::new_selection(tab->document().pool);
        s.write_buffer(0, 0, raster::FloatBuffer::filled(all.width(), all.height(), 1, 1.0f));
        commit_selection(e, std::string(l10n::command_texts().select_all), std::move(s));
    });
    t.emplace_back(names::Deselect, [](Editor& e, const Command&) {
        commit_selection(e, std::string(l10n::menu().deselect), std::nullopt);
    });
    t.emplace_back(names::Reselect, [](Editor& e, const Command&) {
        Editor::Tab* tab = e.current_tab();
        if (!tab || !tab->previous_selection) return;
        commit_selection(e, std::string(l10n::command_texts().reselect), *tab->previous_selection);
    });
    t.emplace_back(names::InvertSelection, [](Editor& e, const Command&) {
        Editor::Tab* tab = e.current_tab();
        if (!tab || !tab->selection) return;
        commit_selection(e, std::string(l10n::command_texts().invert_selection),
                         raster::invert_mask_in_rect(*tab->selection, picture_of(*tab)));
    });
}

}  // namespace corvel_app::editor::commands
