/*
 * Turns a recorded step into the text of its row by visiting the step's variant with one lambda
 * for each kind. Texts come from the l10n tables at the time of the call, so a label kept by the
 * caller does not follow a later language change. The list of batch formats stands apart from this
 * and uses fixed names.
 */
#include "corvel_app/editor/panels/step_labels.h"

#include <charconv>
#include <cmath>

#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/panels/adjust_settings.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "l10n/actions_texts.h"
#include "l10n/inspector_texts.h"
#include "l10n/menu_texts.h"

namespace corvel_app::editor::panels {
namespace {

// Joins several lambdas into one callable, from which std::visit picks by the type of the step. No
// lambda here takes just any type, so a step kind without its own fails to compile, and all of
// them have to return std::string.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

// The index of the held alternative selects the kind in local_kinds, so that table has to keep the
// order of the variant's alternatives. The row's name is a pointer to a member of the texts,
// applied to the current ones.
std::string local_label(const actions::Local& l) {
    return std::string(l10n::actions().*
                       (records::adjustment_row(actions::local_kinds[l.index()]).name));
}

std::string step_label(const actions::Step& step) {
    const auto& m = l10n::menu();
    return std::visit(
        Overload{
            [](const actions::step::Adjust& s) {
                if (const auto* a = std::get_if<records::Adjustment>(&s.adjust))
                    return std::string(adjustment_display_name(adjustment_name_index(*a)));
                return local_label(std::get<actions::Local>(s.adjust));
            },
            [](const actions::step::Filter& s) {
                return std::string(ops::filters::filter_display_name(s.filter.kind));
            },
            [&m](const actions::step::Auto& s) {
                const std::string_view t[] = {m.auto_tone, m.auto_contrast, m.auto_colour,
                                              m.auto_improve};
                // The array follows the numeric order of how; a value past the end, such as 7,
                // reads as the last entry.
                return std::string(t[std::min<std::size_t>(std::size_t(s.how), 3)]);
            },
            [](const actions::step::ImageSize& s) {
                const auto& t = l10n::inspector();
                // With proportions kept only the side the user gave holds for every picture.
                std::string_view text = t.step_picture_size;
                if (s.keep_proportions)
                    text = *s.keep_proportions == actions::KeptSide::width
                               ? t.step_picture_size_wide
                               : t.step_picture_size_high;
                return l10n::fill_placeholders(text, {{"width", std::to_string(s.width)},
                                                      {"height", std::to_string(s.height)}});
            },
            [&m](const actions::step::Turn& s) {
                const std::string_view t[] = {m.turn_right, m.turn_left, m.turn_180,
                                              m.mirror_picture_h, m.mirror_picture_v};
                return std::string(t[std::min<std::size_t>(std::size_t(s.how), 4)]);
            },
            [](const actions::step::Rotate& s) {
                // Not the locale's decimal mark: the same text in every language.
                // Rounded first, so a tiny negative angle does not read "-0.0".
                double shown = std::round(s.degrees * 10) / 10;
                // For -0.04 the rounding gives -0, which equals 0 and is replaced by a plain 0, so
                // the text is "0.0"; NaN and infinity end there too. An angle of 12.46 becomes
                // 12.5.
                if (shown == 0 || !std::isfinite(shown)) shown = 0;
                char degrees[64];
                const auto end = std::to_chars(degrees, degrees + sizeof degrees, shown,
                                               std::chars_format::fixed, 1);
                return l10n::fill_placeholders(
                    l10n::inspector().step_rotate,
                    {{"degrees", std::string_view(degrees, std::size_t(end.ptr - degrees))}});
            },
            [&m](const actions::step::Grayscale&) { return std::string(m.greyscale); },
            [&m](const actions::step::Flatten&) { return std::string(m.flatten); },
        },
        step);
}

std::vector<BatchFormat> batch_formats(bool heic_available) {
    std::vector<BatchFormat> out{{0, "PNG"}, {1, "JPEG"}, {2, "WebP"}, {3, "TIFF"}, {4, "PSD"}};
    // Added last, so the other formats keep their places with or without it.
    if (heic_available) out.push_back({5, "HEIC"});
    return out;
}

}  // namespace corvel_app::editor::panels
