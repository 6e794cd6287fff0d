/*
 * Looks a guide's follow-up name up in a fixed table, makes the panel and tool changes of its row
 * and builds the coach mark from it. Opening the sample comes first: the lookup waits in the
 * callback given to the files part. A name with a row leads to `coach`, one without to `other`.
 */
#include "corvel_app/editor/chrome/learn_show_me.h"

#include "l10n/tour_texts.h"

namespace corvel_app::editor {

std::optional<CoachMark> apply_show_me_follow_up(PanelsViewPart& panels, CanvasTools& tools,
                                                 ChangeSignal& changes,
                                                 std::string_view follow_up) {
    using Text = l10n::Text l10n::TourTexts::*;
    // Title and body are pointers to members of the tour texts, so the static table holds no
    // wording and the texts are read from the current language at each call.
    struct Step {
        std::string_view name;
        std::optional<Tool> tool;
        std::optional<std::uint8_t> tab;  // 0 Adjust, 1 Layers
        const char* anchor;
        Text title, body;
    };
    using T = l10n::TourTexts;
    static const Step steps[] = {
        {"tools", {}, {}, "rail", &T::tools_title, &T::tools_body},
        {"layers", {}, 1, "inspector", &T::layers_title, &T::layers_body},
        {"crop", Tool::crop, {}, "tool: crop", &T::crop_title, &T::crop_body},
        {"brighten", {}, 0, "inspector", &T::adjust_title, &T::adjust_body},
        {"colour", {}, 0, "inspector", &T::adjust_title, &T::adjust_body},
        {"spots", Tool::remove_spots, {}, "tool: heal", &T::spots_title, &T::spots_body},
        {"repair", Tool::remove_spots, {}, "tool: heal", &T::spots_title, &T::spots_body},
        {"select", Tool::paint_select, {}, "tool: quick-select", &T::select_title, &T::select_body},
        {"background",
         Tool::paint_select,
         {},
         "tool: quick-select",
         &T::select_title,
         &T::background_body},
        {"mask", {}, 1, "inspector", &T::mask_title, &T::mask_body},
        {"text", Tool::text, {}, "tool: text", &T::text_title, &T::text_body},
    };
    for (const Step& s : steps) {
        if (s.name != follow_up) continue;
        {
            // The panels shown with the tab chosen and the tool: one change for the views.
            const ChangeSignal::Hold hold = changes.hold();
            // Both are optional: the "tools" row sets neither, so it changes nothing and only its
            // coach mark points at the rail.
            if (s.tab) panels.show_panels_at(*s.tab);
            if (s.tool) tools.select_tool(*s.tool);
        }
        const T& t = l10n::tour();
        return CoachMark{s.anchor, std::string(t.*s.title), std::string(t.*s.body)};
    }
    return std::nullopt;
}

void run_show_me(ShowMeParts parts, const shell::learn::GuideAction& action,
                 std::function<void(const CoachMark&)> coach,
                 std::function<void(std::string_view follow_up)> other) {
    // Copied because the callback can run after `action` is gone; capturing `parts` copies just
    // its four references.
    std::string follow_up = action.follow_up;
    // The files part runs `opened` only while it lives, and it goes with the editor.
    parts.files.open_sample(action.sample_key, [parts, follow_up, coach, other] {
        if (std::optional<CoachMark> mark =
                apply_show_me_follow_up(parts.panels, parts.tools, parts.changes, follow_up)) {
            // Without a `coach` the mark is dropped, but the panels and the tool have changed by
            // then.
            if (coach) coach(*mark);
        } else if (other) {
            other(follow_up);
        }
    });
}

}  // namespace corvel_app::editor
