// The commits of finished canvas gestures that move pixels, and their previews: each commit makes
// exactly one step of the shown tab or, refused, shows why and changes nothing.
#include <algorithm>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/notices.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/red_eye.h"
#include "corvel_app/ops/tile_ops.h"
#include "l10n/edit_texts.h"

namespace corvel_app::editor {

namespace {

// A selection that leaves no pixel selected inside the plane counts as none.
std::optional<Selection> kept_selection(Selection s, const IntRect& picture) {
    if (selects_nothing(s) || ops::coverage_bounds(s, picture).empty()) return std::nullopt;
    return s;
}

// The layer editing's move of the selected pixels, as a status.
ops::EditStatus move_selected_area(raster::Document& doc, std::uint32_t layer_id,
                                   const Selection& selection, std::int32_t dx, std::int32_t dy) {
    const std::uint8_t r = move_selected_pixels(doc, layer_id, selection, dx, dy);
    if (r != 255) return common::err(ops::EditRefusal(r));
    return common::ok();
}

// What the canvas must draw again to show `next`, which moves the layer `id` of the picture it
// shows last: where that layer's moved stores lie there and in `next`. None (all of it) when the
// canvas shows something else, the layer draws past its stores or covers much of the view.
std::optional<IntRect> moved_since_shown(const CanvasShowState& show, const DocumentTab& tab,
                                         const raster::Document& next, std::uint32_t id) {
    if (!show.last_source || show.last_source_tab != tab.id || show.quick_mask_overlay ||
        show.last_source->generation() != show.render_generation)
        return std::nullopt;
    // The view cache marks each tile of the rect at every level, so a large layer (more than
    // 2048 x 2048) costs more to mark than to forget the whole view, which it mostly covers.
    const auto small = [](const IntRect& r) {
        constexpr std::uint64_t most_tiles = 64;
        const auto tiles = [](std::uint32_t n) { return (std::uint64_t(n) + 255) / 256 + 1; };
        return tiles(r.width()) * tiles(r.height()) <= most_tiles;
    };
    const auto after = ops::offset_layer_extent(next, id);
    if (!after || !small(*after)) return std::nullopt;
    const auto before = ops::offset_layer_extent(show.last_source->document(), id);
    if (!before) return std::nullopt;
    const IntRect changed = before->united(*after);
    if (!small(changed)) return std::nullopt;
    return changed;
}

}  // namespace

void CanvasTools::commit_move_drag(std::string label, std::optional<Selection> selection,
                                   std::int32_t dx, std::int32_t dy, std::uint32_t layer_id,
                                   bool moves_selection) {
    DocumentTab* tab = s_.editing.current_tab();
    std::optional<MovePreview> preview = std::move(held_.move_preview);
    held_.move_preview.reset();
    if (!tab) return;
    const bool previewed = preview && preview->tab_id == tab->id &&
                           preview->step_serial == tab->steps[tab->current_step].serial &&
                           preview->layer_id == layer_id && preview->dx == dx &&
                           preview->dy == dy &&
                           preview->moves_selection == (selection && moves_selection);
    // The previewed document is the canvas's too: the step takes a copy of it, and the refresh
    // after the commit keeps the canvas's tiles of it.
    raster::Document doc =
        previewed ? preview->document->shallow_clone() : tab->document().shallow_clone();
    const raster::Document* shown = s_.host->shown_document();
    const IntRect picture =
        shown ? IntRect{0, 0, std::int32_t(shown->width), std::int32_t(shown->height)} : IntRect{};
    std::optional<Selection> after = tab->selection;
    if (previewed) {
        if (selection && moves_selection)
            after = kept_selection(selection->offset_copy(dx, dy), picture);
    } else if (selection && moves_selection) {
        if (auto r = move_selected_area(doc, layer_id, *selection, dx, dy); !r) {
            show_refusal(s_.editing, ops::edit_refusal_text(r.error()));
            return;
        }
        after = kept_selection(selection->offset_copy(dx, dy), picture);
    } else if (auto r = ops::offset_layer(doc, layer_id, dx, dy); !r) {
        show_refusal(s_.editing, ops::edit_refusal_text(r.error()));
        return;
    }
    s_.show.source_shows_commit = previewed && s_.show.last_source &&
                                  &s_.show.last_source->document() == preview->document.get();
    s_.editing.commit_document(std::move(label), std::move(doc),
                               {tab->active_layer, std::move(after)}, std::nullopt);
    s_.show.source_shows_commit = false;
}

void CanvasTools::preview_move_drag(std::uint32_t layer_id, std::int32_t dx, std::int32_t dy,
                                    bool moves_selection) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    bool moved = false;
    if (moves_selection && tab->selection)
        moved = bool(move_selected_area(doc, layer_id, *tab->selection, dx, dy));
    else
        moved = bool(ops::offset_layer(doc, layer_id, dx, dy));
    held_.move_preview.reset();
    if (!moved) return;
    auto shown = std::make_shared<const raster::Document>(std::move(doc));
    s_.host->show_shared_document(shown, moved_since_shown(s_.show, *tab, *shown, layer_id));
    held_.move_preview =
        MovePreview{tab->id, tab->steps[tab->current_step].serial,    layer_id,        dx,
                    dy,      moves_selection && bool(tab->selection), std::move(shown)};
}

void CanvasTools::remove_red_eye(std::string label, IntRect box, std::uint32_t layer_id) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    const auto r = ops::remove_red_eye(doc, layer_id, box);
    commit_tool_edit(std::move(label), std::move(doc), r);
}

}  // namespace corvel_app::editor
