#include "corvel_app/editor/tasks/text_style_update.h"

#include "corvel_app/ops/refusal.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/text_panel_texts.h"

namespace corvel_app::editor::tasks {
namespace {

std::optional<records::TextSpec> text_spec_of(const raster::Layer* layer) {
    if (!layer) return std::nullopt;
    auto extra = records::read_layer_extra(layer->kept_blocks);
    if (!extra || !extra->text) return std::nullopt;
    return std::move(extra->text);
}

}  // namespace

bool restyle_text_layer(DocumentEditing& editor, std::uint32_t layer_id,
                        const std::function<void(records::TextSpec&)>& change,
                        std::optional<std::uint32_t> control, std::string label) {
    DocumentTab* tab = editor.current_tab();
    if (!tab) return false;
    raster::Document doc = tab->document().shallow_clone();
    std::optional<records::TextSpec> spec = text_spec_of(doc.layer_by_id_mut(layer_id));
    if (!spec) {
        sticky_refusal(editor, ops::edit_refusal_text(ops::EditRefusal::choose_layer_first));
        return false;
    }
    change(*spec);
    if (auto done = ops::rerender_text_layer(doc, layer_id, std::move(*spec)); !done.ok()) {
        sticky_refusal(editor, ops::edit_refusal_text(done.error()));
        return false;
    }
    if (control) {
        editor.commit_layer_control(coalescing_key(*control, layer_id), std::move(label),
                                    std::move(doc));
    } else {
        editor.commit_document(std::move(label), std::move(doc),
                               {tab->active_layer, tab->selection}, std::nullopt);
        // The next field change starts a step of its own.
        tab->coalesce_time.reset();
    }
    return true;
}

void apply_text_style_update(CanvasTools& options) {
    DocumentEditing& editor = options.document_editing();
    DocumentTab* tab = editor.current_tab();
    if (!tab || !tab->active_layer) return;
    // The options only apply to new text unless a text layer is active.
    if (!text_spec_of(find_layer_by_id(tab->document(), *tab->active_layer))) return;
    const tools::ToolSettings& settings = options.tool_settings();
    const std::string font = settings.text_font;
    const float size = settings.text_size;
    const bool bold = settings.text_bold, italic = settings.text_italic;
    const auto align = records::TextAlign(settings.text_align <= 2 ? settings.text_align : 0);
    restyle_text_layer(
        editor, *tab->active_layer,
        [&](records::TextSpec& s) {
            s.font = font;
            s.size = size;
            s.bold = bold;
            s.italic = italic;
            s.align = align;
        },
        text_control::tool_style, std::string(l10n::text_panel().text_style_step));
    editor.guide_step_done("style");
}

bool take_text_style_request(CanvasTools& editor) {
    if (!editor.held().text_style_pending) return false;
    editor.drop_text_style_request();
    return true;
}

}  // namespace corvel_app::editor::tasks
