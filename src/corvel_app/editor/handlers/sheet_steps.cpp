#include "corvel_app/editor/handlers/sheet_steps.h"

#include "corvel_app/ops/colour_convert.h"

namespace corvel_app::editor::handlers {

tasks::StepOperation filter_step_operation(ops::filters::AnyFilter filter,
                                           ops::filters::FilterColours colours, bool edit_mask) {
    return std::make_shared<const tasks::StepFunction>(
        [filter = std::move(filter), colours = std::move(colours), edit_mask](
            raster::Document& d,
            const tasks::StepContext& context) -> ops::EditResult<tasks::StepOutcome> {
            if (!context.active_layer) return common::err(ops::EditRefusal::choose_layer_first);
            const Selection* selection = context.selection ? &*context.selection : nullptr;
            LUMARA_TRY(ops::filters::apply_filter_to_layer(d, *context.active_layer, edit_mask,
                                                           selection, filter, colours));
            return tasks::StepOutcome{};
        });
}

ops::filters::FilterColours filter_colours(const Editor& e, const raster::Document& doc) {
    return {ops::rgb_to_mode_colour(doc.profile, doc.mode,
                                    {e.main_colour.r, e.main_colour.g, e.main_colour.b}),
            ops::rgb_to_mode_colour(doc.profile, doc.mode,
                                    {e.second_colour.r, e.second_colour.g, e.second_colour.b})};
}

}  // namespace corvel_app::editor::handlers
