/*
 * Turns the settings in effects_ into a background preview after each change and into a step when
 * confirm runs. The free functions are lookup tables; a value's index means its place in
 * ops::style_values, and set_value clamps with the same ranges the sliders show. A change edits
 * effects_, requests a preview and then calls changed(). Preview and Apply both take their work
 * from operation(), so confirm can hand over a finished preview or launch the same work again.
 */
#include "corvel_app/editor/sheets/style_sheet.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/editor/sheets/open_sheet.h"
#include "l10n/adjust_row_texts.h"
#include "l10n/l10n.h"
#include "l10n/live_texts.h"
#include "l10n/sheet_body_texts.h"
#include "l10n/sheet_texts.h"

namespace corvel_app::editor::sheets {

std::string_view style_effect_id(ops::StyleEffect which) {
    // Indexed by the enum's number, so the entries must keep the order of StyleEffect; a reordered
    // enum would give switches the wrong ids without a compile error.
    constexpr std::string_view ids[ops::style_effect_count] = {
        "fx-shadow", "fx-inner", "fx-glow", "fx-bevel", "fx-outline", "fx-colour", "fx-gradient"};
    return ids[std::size_t(which)];
}

std::string_view style_effect_name(ops::StyleEffect which) {
    const auto& t = l10n::live();
    // Filled on each call rather than kept static, so the names follow the texts live() gives at
    // that moment.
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
    // The fallback for "size", and equally for an id not listed above.
    return t.style_size;
}

std::string_view style_value_label(ops::StyleEffect which, std::size_t index) {
    const auto values = ops::style_values(which);
    if (index >= values.size()) return {};
    const bool shadow =
        which == ops::StyleEffect::drop_shadow || which == ops::StyleEffect::inner_shadow;
    // A glow's "size" stops here, while a drop shadow's goes on to the general lookup and gets
    // style_size.
    if (values[index].id == "size" && !shadow) return l10n::sheet_bodies().effect_size;
    return style_value_label(values[index].id);
}

float style_reset_value(ops::StyleEffect which, std::size_t index) {
    ops::StyleEffects fresh;
    // Toggling a fresh set turns the effect on with its starting values and leaves the sheet's own
    // effects_ alone.
    ops::toggle_style_effect(fresh, which);
    // Every starting value is whole on its slider; 0.6 × 100 is not quite 60 in floats.
    return std::round(ops::style_value(fresh, which, index).value_or(0.0f));
}

StyleRange style_slider_range(ops::StyleEffect which, std::size_t index) {
    // In `style_values` order for each effect.
    static constexpr StyleRange shadow[] = {{0, 100}, {-180, 180}, {0, 300}, {0, 250}};
    static constexpr StyleRange inner[] = {{0, 100}, {-180, 180}, {0, 100}, {0, 100}};
    static constexpr StyleRange glow[] = {{0, 100}, {1, 250}};
    static constexpr StyleRange edge[] = {{1, 100}, {0, 100}, {-180, 180}};
    static constexpr StyleRange outline[] = {{1, 100}};
    static constexpr StyleRange over[] = {{0, 100}};
    static constexpr StyleRange gradient[] = {{-180, 180}, {0, 100}};
    // In the effects' own order.
    static constexpr std::span<const StyleRange> by_effect[ops::style_effect_count] = {
        shadow, inner, glow, edge, outline, over, gradient};
    const std::size_t at = std::size_t(which);
    // Both lookups are bounded: an outline has one value, so index 1 gives 0 to 0. The spans view
    // static arrays and can outlive the call.
    const std::span<const StyleRange> ranges =
        at < std::size(by_effect) ? by_effect[at] : std::span<const StyleRange>{};
    return index < ranges.size() ? ranges[index] : StyleRange{};
}

std::span<const std::size_t> style_slider_order(ops::StyleEffect which) {
    // The first slider shows value 1 (the angle), the second value 0 (the opacity). The entries
    // remain indexes into style_values, so pass them, not the slider's position, to set_value and
    // the range lookup.
    static constexpr std::size_t inner[] = {1, 0, 2, 3};
    static constexpr std::size_t in_order[] = {0, 1, 2, 3};
    if (which == ops::StyleEffect::inner_shadow) return inner;
    // A glow has two values and gets {0, 1}; the minimum keeps first() within the four entries.
    return std::span<const std::size_t>(in_order).first(
        std::min(ops::style_values(which).size(), std::size(in_order)));
}

std::span<const ops::StyleEffect> style_section_order() {
    using E = ops::StyleEffect;
    // Outline stands before raised edge here, unlike in the enum, so a section's position must not
    // be used as a StyleEffect number.
    static constexpr E order[] = {E::drop_shadow, E::inner_shadow, E::outer_glow,   E::outline,
                                  E::raised_edge, E::colour_over,  E::gradient_over};
    return order;
}

std::span<const StyleColourControl> style_colour_controls(ops::StyleEffect which) {
    static constexpr StyleColourControl shadow[] = {{"fx-shadow-colour"}};
    static constexpr StyleColourControl inner[] = {{"fx-inner-colour"}};
    static constexpr StyleColourControl glow[] = {{"fx-glow-colour"}};
    static constexpr StyleColourControl outline[] = {{"fx-outline-colour"}};
    static constexpr StyleColourControl over[] = {{"fx-colour-colour"}};
    static constexpr StyleColourControl gradient[] = {{"fx-gradient-a", false},
                                                      {"fx-gradient-b", true}};
    // In the effects' own order; a raised edge has no colour.
    static constexpr std::span<const StyleColourControl> by_effect[ops::style_effect_count] = {
        shadow, inner, glow, {}, outline, over, gradient};
    const std::size_t at = std::size_t(which);
    return at < std::size(by_effect) ? by_effect[at] : std::span<const StyleColourControl>{};
}

StyleSheet::StyleSheet(std::weak_ptr<SheetsHost> host) : Sheet(std::move(host)), preview_(*this) {}

std::string StyleSheet::title() const {
    return std::string(l10n::sheets().style_title);
}

void StyleSheet::toggle(ops::StyleEffect which) {
    ops::toggle_style_effect(effects_, which);
    // The preview is requested before changed(), so a view that draws in answer reads working()
    // and note() for the new request.
    refresh_preview();
    changed();
}

void StyleSheet::set_value(ops::StyleEffect which, std::size_t index, double value) {
    // A NaN would slip through std::clamp, since its comparisons are all false. Infinities are
    // dropped too instead of landing on an end of the range.
    if (!std::isfinite(value)) return;
    const StyleRange r = style_slider_range(which, index);
    // With a drop shadow's distance (index 2, 0 to 300), 450 becomes 300.
    ops::set_style_value(effects_, which, index, std::clamp(float(value), r.minimum, r.maximum));
    refresh_preview();
    changed();
}

void StyleSheet::set_colour(ops::StyleEffect which, ops::Rgb colour, bool second) {
    ops::set_style_colour(effects_, which, colour, second);
    refresh_preview();
    changed();
}

std::optional<ui::Rgb> StyleSheet::colour(ops::StyleEffect which, bool second) const {
    const ops::Rgb* c = nullptr;
    const ops::StyleEffects& e = effects_;
    // The effect's one colour while it is on; a gradient has two.
    const auto one = [second](const auto& effect) -> const ops::Rgb* {
        // Asking a one-colour effect for its second colour gives null, which ends as nullopt just
        // like an effect that is off.
        return effect && !second ? &effect->colour : nullptr;
    };
    switch (which) {
        case ops::StyleEffect::drop_shadow:
            c = one(e.drop_shadow);
            break;
        case ops::StyleEffect::inner_shadow:
            c = one(e.inner_shadow);
            break;
        case ops::StyleEffect::outer_glow:
            c = one(e.outer_glow);
            break;
        case ops::StyleEffect::outline:
            c = one(e.outline);
            break;
        case ops::StyleEffect::colour_over:
            c = one(e.colour_over);
            break;
        case ops::StyleEffect::gradient_over:
            if (e.gradient_over) c = second ? &e.gradient_over->b : &e.gradient_over->a;
            break;
        case ops::StyleEffect::raised_edge:
            break;
    }
    if (!c) return std::nullopt;
    auto byte = [](float v) {
        // A NaN counts as 0, as the clamp below would otherwise pass it on.
        return std::uint8_t(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255));
    };
    return ui::Rgb{byte((*c)[0]), byte((*c)[1]), byte((*c)[2])};
}

void StyleSheet::choose_colour(ops::StyleEffect which, ui::Rgb colour, bool second) {
    // Dividing by 255 is undone by the rounding in colour(): 51 becomes 0.2 and reads back as 51.
    set_colour(which, {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f}, second);
}

std::string StyleSheet::note() const {
    return std::string(working() ? l10n::sheets().working_preview
                                 : l10n::sheet_bodies().style_note);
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
    // Once the editor has gone there is no host, and the change stays in effects_ without a
    // preview.
    if (auto h = host()) preview_.request(*h, operation());
}

void StyleSheet::confirm() {
    std::shared_ptr<SheetsHost> sheets = host();
    if (!sheets) return;
    std::optional<TakenPreview> taken = preview_.take_current();
    DocumentTab* tab = sheets->editing().current_tab();
    tasks::StepJobs* jobs = sheets->sheet_step_jobs();
    tasks::StepJobHost* host = sheets->sheet_step_host();
    if (!tab || !jobs || !host) return;
    const std::string label = title();
    // A preview counts only for the tab now shown: one made for tab 3 is passed over when tab 5 is
    // current. Any answer but stale ends Apply here; after stale the result has been moved away,
    // so the operation is run anew below.
    if (taken && taken->tab_id == tab->id &&
        host->finish_step_job(label, std::move(taken->result), taken->change_count, tab->id) !=
            tasks::FinishAnswer::stale)
        return;
    // The previewed picture is taken off the canvas before the job starts.
    sheets->clear_preview_override();
    auto applied = sheets->editing().progress_notice(
        l10n::fill_placeholders(l10n::adjust_rows().applying_step, {{"step", label}}));
    jobs->launch(tab->id, label, operation(), {}, std::move(applied));
}

}  // namespace corvel_app::editor::sheets
