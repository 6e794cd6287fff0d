#include "corvel_app/editor/sheets/style_sheet.h"

#include <cmath>

#include "l10n/adjust_row_texts.h"
#include "l10n/l10n.h"
#include "l10n/live_texts.h"
#include "l10n/sheet_texts.h"

namespace corvel_app::editor::sheets {

std::string_view style_effect_id(ops::StyleEffect which) {
    constexpr std::string_view ids[ops::style_effect_count] = {
        "fx-shadow", "fx-inner", "fx-glow", "fx-bevel", "fx-outline", "fx-colour", "fx-gradient"};
    return ids[std::size_t(which)];
}

std::string_view style_effect_name(ops::StyleEffect which) {
    const auto& t = l10n::live();
    const std::string_view names[ops::style_effect_count] = {
        t.drop_shadow, t.inner_shadow, t.outer_glow,   t.raised_edge,
        t.outline,     t.colour_over,  t.gradient_over};
    return names[std::size_t(which)];
}

std::string_view style_value_label(std::string_view id) {
    const auto& t = l10n::sheets();
    if (id == "opacity") return t.style_opacity;
    if (id == "angle") return t.style_angle;
    if (id == "distance") return t.style_distance;
    if (id == "depth") return t.style_depth;
    if (id == "width") return t.style_width;
    return t.style_size;
}

StyleSheet::StyleSheet(std::weak_ptr<Editor> editor) : Sheet(std::move(editor)), preview_(*this) {}

std::string StyleSheet::title() const {
    return std::string(l10n::sheets().style_title);
}

void StyleSheet::toggle(ops::StyleEffect which) {
    ops::toggle_style_effect(effects_, which);
    refresh_preview();
    changed();
}

void StyleSheet::set_value(ops::StyleEffect which, std::size_t index, double value) {
    if (!std::isfinite(value)) return;
    ops::set_style_value(effects_, which, index, float(value));
    refresh_preview();
    changed();
}

void StyleSheet::set_colour(ops::StyleEffect which, ops::Rgb colour, bool second) {
    ops::set_style_colour(effects_, which, colour, second);
    refresh_preview();
    changed();
}

tasks::StepOperation StyleSheet::operation() const {
    return std::make_shared<const tasks::StepFunction>(
        [effects = effects_](
            raster::Document& d,
            const tasks::StepContext& context) -> ops::EditResult<tasks::StepOutcome> {
            LUMARA_TRY(ops::apply_layer_style_effects(effects, d, context.active_layer));
            return tasks::StepOutcome{};
        });
}

void StyleSheet::refresh_preview() {
    if (auto e = editor()) preview_.request(*e, operation());
}

void StyleSheet::confirm(Editor& editor) {
    std::optional<TakenPreview> taken = preview_.take_current();
    Editor::Tab* tab = editor.current_tab();
    tasks::StepJobs* jobs = sheet_step_jobs(editor);
    tasks::StepJobHost* host = sheet_step_host(editor);
    if (!tab || !jobs || !host) return;
    const std::string label = title();
    if (taken && taken->tab_id == tab->id &&
        host->finish_step_job(label, std::move(taken->result), taken->change_count, tab->id) !=
            tasks::FinishAnswer::stale)
        return;
    editor.clear_preview_override();
    editor.show_toast(
        timed_toast(l10n::fill_placeholders(l10n::adjust_rows().applying_step, {{"step", label}})));
    jobs->launch(tab->id, label, operation());
}

}  // namespace corvel_app::editor::sheets
