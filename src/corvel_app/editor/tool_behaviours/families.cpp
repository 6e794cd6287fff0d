// Which behaviour each tool family has. A family missing here does not compile (the switch
// names every one).
#include "corvel_app/editor/tool_behaviours/families.h"

namespace corvel_app::editor {

// Makes the behaviour for a tool family and keeps one per family in an array indexed by the
// family's enum value. The constructor fills that array through this switch once, so later lookups
// return the same object and a drag's state lasts from press to release. The other methods find
// the behaviour that holds a drag, or make them all forget theirs.
std::unique_ptr<ToolBehaviour> make_tool_behaviour(tools::Press press) {
    using P = tools::Press;
    switch (press) {
        case P::red_eye:
            return make_red_eye_behaviour();
        case P::pick_colour:
            return make_pick_colour_behaviour();
        case P::fill:
            return make_fill_behaviour();
        case P::erase_similar:
            return make_erase_similar_behaviour();
        case P::wand:
            return make_wand_behaviour();
        case P::text:
            return make_text_behaviour();
        case P::zoom:
            return make_zoom_behaviour();
        case P::polygon:
            return make_polygon_behaviour();
        case P::pen:
            return make_pen_behaviour();
        case P::path_points:
            return make_path_points_behaviour();
        case P::pan:
            return make_pan_behaviour();
        case P::gradient:
            return make_gradient_behaviour();
        case P::shape:
            return make_shape_behaviour();
        case P::patch:
            return make_patch_behaviour();
        case P::stroke:
            return make_stroke_behaviour();
        case P::clone:
            return make_clone_behaviour();
        case P::move_layer:
            return make_move_layer_behaviour();
        case P::marquee:
            return make_marquee_behaviour();
        case P::lasso:
            return make_lasso_behaviour();
        case P::paint_selection:
            return make_paint_selection_behaviour();
        case P::crop:
            return make_crop_behaviour();
    }
    // Reached only by a value that matches no enumerator; the loops below skip such an empty slot.
    return nullptr;
}

ToolBehaviours::ToolBehaviours() {
    // The index is cast straight to a family, so the enumerators must run from 0 without gaps, in
    // step with press_count.
    for (std::size_t i = 0; i < each_.size(); ++i) each_[i] = make_tool_behaviour(tools::Press(i));
}

ToolBehaviour* ToolBehaviours::of(tools::Press press) const {
    return std::size_t(press) < each_.size() ? each_[std::size_t(press)].get() : nullptr;
}

ToolBehaviour* ToolBehaviours::dragging() const {
    // A click behaviour never counts as dragging: the Hand's pan is held by the canvas tools and
    // is not found here.
    for (const auto& b : each_)
        if (b && b->dragging()) return b.get();
    return nullptr;
}

void ToolBehaviours::cancel_all() {
    for (const auto& b : each_)
        if (b) b->cancel();
}

}  // namespace corvel_app::editor
