/*
 * A filter, its colours and its limits are captured by value in a step function, which can
 * therefore run later without reading the tool state. The layer and selection come from the step's
 * context when it runs, while the colours are converted beforehand for one document.
 */
#include "corvel_app/editor/tasks/filter_step.h"

#include "corvel_app/ops/colour_convert.h"

namespace corvel_app::editor::tasks {

StepOperation filter_step_operation(ops::filters::AnyFilter filter,
                                    ops::filters::FilterColours colours, bool edit_mask,
                                    raster::TileRunLimits limits) {
    return std::make_shared<const StepFunction>(
        [filter = std::move(filter), colours = std::move(colours), edit_mask,
         limits = std::move(limits)](raster::Document& d,
                                     const StepContext& context) -> ops::EditResult<StepOutcome> {
            if (!context.active_layer) return common::err(ops::EditRefusal::choose_layer_first);
            // The engine takes a pointer, null when the context has no selection; it points into
            // the context and is used only during this call.
            const Selection* selection = context.selection ? &*context.selection : nullptr;
            LUMARA_TRY(ops::filters::apply_filter_to_layer(d, *context.active_layer, edit_mask,
                                                           selection, filter, colours, limits));
            return StepOutcome{};
        });
}

ops::filters::FilterColours filter_colours(const tools::ToolState& tools,
                                           const raster::Document& doc) {
    const tools::RgbColour main = tools.main_colour();
    const tools::RgbColour second = tools.second_colour();
    // Both depend on the document's profile and mode, so colours made for one picture do not fit
    // another in a different mode.
    return {ops::rgb_to_mode_colour(doc.profile, doc.mode, {main.r, main.g, main.b}),
            ops::rgb_to_mode_colour(doc.profile, doc.mode, {second.r, second.g, second.b})};
}

}  // namespace corvel_app::editor::tasks
