#include "corvel_app/editor/chrome/learn_show_me.h"

#include <string>

namespace corvel_app::editor {

void apply_show_me_follow_up(Editor& editor, std::string_view follow_up) {
    struct ToolStep {
        std::string_view name;
        Tool tool;
    };
    static constexpr ToolStep tools[] = {
        {"crop", Tool::crop},
        {"spots", Tool::remove_spots},
        {"repair", Tool::remove_spots},
        {"select", Tool::paint_select},
        {"background", Tool::paint_select},
        {"text", Tool::text},
    };
    for (const ToolStep& t : tools)
        if (t.name == follow_up) {
            editor.select_tool(t.tool);
            editor.refresh_window();
            return;
        }
    struct PanelStep {
        std::string_view name;
        std::uint8_t tab;  // 0 Adjust, 1 Layers
    };
    static constexpr PanelStep panels[] = {
        {"layers", 1}, {"mask", 1}, {"brighten", 0}, {"colour", 0}};
    for (const PanelStep& p : panels)
        if (p.name == follow_up) {
            editor.panels_visible = true;
            editor.side_panel_tab = p.tab;
            editor.refresh_window();
            return;
        }
}

void run_show_me(Editor& editor, const shell::learn::GuideAction& action) {
    std::string follow_up = action.follow_up;
    editor.open_sample(action.sample_key,
                       [follow_up](Editor& e) { apply_show_me_follow_up(e, follow_up); });
}

}  // namespace corvel_app::editor
