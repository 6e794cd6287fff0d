// The Layer menu's mask commands: add one (showing all, hiding all, or from the selection),
// burn it into the layer's pixels, delete it, and link it to the layer's moves.
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/ops/masks.h"
#include "l10n/command_extra_texts.h"
#include "l10n/layer_edit_texts.h"
#include "l10n/menu_texts.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor::commands {

namespace {

using raster::Document;

enum class Source { reveal, hide, selection };

void add_mask(DocumentEditing& e, Source source) {
    DocumentTab* tab = e.current_tab();
    if (!tab || !tab->active_layer) return;
    const std::string label(l10n::layer_edit().mask);
    Document doc = tab->document().shallow_clone();
    const bool from_selection = source == Source::selection && tab->selection;
    ops::MaskSource from = ops::RevealAll{};
    if (source == Source::hide) from = ops::HideAll{};
    if (from_selection) from = *tab->selection;
    if (auto r = ops::add_layer_mask(doc, *tab->active_layer, std::move(from)); !r)
        return show_refusal(e, r.error());
    // The selection has become the mask: the picture is deselected, and Undo brings it back.
    std::optional<Selection> after = from_selection ? std::nullopt : tab->selection;
    e.commit_document(label, std::move(doc), {tab->active_layer, std::move(after)}, std::nullopt);
}

void apply_mask(DocumentEditing& e) {
    DocumentTab* tab = e.current_tab();
    if (!tab || !tab->active_layer) return;
    const std::string label(l10n::menu().apply_mask);
    Document doc = tab->document().shallow_clone();
    if (auto r = ops::apply_layer_mask(doc, *tab->active_layer); !r)
        return show_refusal(e, r.error());
    e.commit_document(label, std::move(doc), {tab->active_layer, tab->selection}, std::nullopt);
}

// Changes the active layer's mask on a copy of the picture and commits it as `label`, redrawing
// `changed`; without a layer or a mask it says so. The layer's lock is not asked: the mask is
// not the layer's pixels.
template <class Change>
void edit_active_mask(DocumentEditing& e, l10n::Text label, std::optional<IntRect> changed,
                      Change change) {
    DocumentTab* tab = e.current_tab();
    if (!tab || !tab->active_layer) return;
    Document doc = tab->document().shallow_clone();
    raster::Layer* layer = doc.layer_by_id_mut(*tab->active_layer);
    if (!layer) return sticky_refusal(e, ops::edit_refusal_text(EditRefusal::choose_layer_first));
    if (!layer->mask)
        return sticky_refusal(e, ops::edit_refusal_text(EditRefusal::nothing_to_change));
    change(*layer);
    e.commit_document(std::string(label), std::move(doc), {tab->active_layer, tab->selection},
                      changed);
}

void delete_mask(DocumentEditing& e) {
    edit_active_mask(e, l10n::menu().delete_mask, std::nullopt,
                     [](raster::Layer& layer) { layer.mask.reset(); });
}

}  // namespace

void toggle_mask_link(DocumentEditing& e) {
    // The pixels do not change: nothing needs drawing again.
    edit_active_mask(e, l10n::command_extra().link_mask, IntRect{0, 0, 1, 1},
                     [](raster::Layer& layer) { layer.mask->linked = !layer.mask->linked; });
}

void add_mask_handlers(std::vector<std::pair<std::string_view, Handler>>& t) {
    t.emplace_back(names::AddMask, [](const CommandContext& c, const Command&) {
        add_mask(c.documents, Source::reveal);
    });
    t.emplace_back(names::AddMaskHidden, [](const CommandContext& c, const Command&) {
        add_mask(c.documents, Source::hide);
    });
    t.emplace_back(names::AddMaskFromSelection, [](const CommandContext& c, const Command&) {
        add_mask(c.documents, Source::selection);
        // A guide that asks for a mask counts the attempt, even without a layer to mask.
        shell::learn::report_lesson_event("mask");
    });
    t.emplace_back(names::ApplyMask,
                   [](const CommandContext& c, const Command&) { apply_mask(c.documents); });
    t.emplace_back(names::DeleteMask,
                   [](const CommandContext& c, const Command&) { delete_mask(c.documents); });
}

}  // namespace corvel_app::editor::commands
