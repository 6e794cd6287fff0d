// The commits of finished canvas gestures: each makes exactly one step of the shown tab or,
// refused, shows why and changes nothing.
#include <algorithm>

#include "corvel_app/editor/editor.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/tile_ops.h"
#include "l10n/edit_texts.h"

namespace corvel_app::editor {

namespace {

// A selection that leaves no pixel selected inside the plane counts as none.
std::optional<Selection> kept_selection(Selection s, const IntRect& picture) {
    if (selects_nothing(s) || ops::coverage_bounds(s, picture).empty()) return std::nullopt;
    return s;
}

// Lifts the selected part of the layer's pixels (alpha times the selection), takes it out of
// the layer (alpha times one minus the selection) and lays it back over the layer at the offset.
ops::EditStatus move_selected_area(raster::Document& doc, std::uint32_t layer_id,
                                   const Selection& selection, std::int32_t dx, std::int32_t dy) {
    auto target = ops::paint_target(doc, layer_id, false);
    if (!target) return common::err(target.error());
    raster::TiledImage& img = **target;
    const IntRect everything =
        raster::Rect{0, 0, std::int32_t(doc.width), std::int32_t(doc.height)};
    IntRect from = ops::coverage_bounds(selection, everything);
    if (from.empty()) return common::err(ops::EditRefusal::select_area_first);
    const IntRect to{raster::sat_add(from.x0, dx), raster::sat_add(from.y0, dy),
                     raster::sat_add(from.x1, dx), raster::sat_add(from.y1, dy)};
    const IntRect all{std::min(from.x0, to.x0), std::min(from.y0, to.y0), std::max(from.x1, to.x1),
                      std::max(from.y1, to.y1)};
    if (std::uint64_t(all.width()) * all.height() > (std::uint64_t(1) << 28))
        return common::err(ops::EditRefusal::too_large);
    const raster::FloatBuffer src = img.read_rect(from);
    const raster::FloatBuffer sel = selection.read_rect(from);
    raster::FloatBuffer out = img.read_rect(all);
    const unsigned n = img.samples_per_pixel();
    const bool alpha = img.extra_channels() > 0;
    const std::size_t fw = from.width(), aw = all.width();
    auto at = [&](std::int64_t x, std::int64_t y) {
        return (std::size_t(y - all.y0) * aw + std::size_t(x - all.x0)) * n;
    };
    // Take the lifted part out first, then lay it down at its new place.
    for (std::size_t y = 0; y < from.height(); ++y)
        for (std::size_t x = 0; x < fw; ++x) {
            const float s = std::clamp(sel.data[y * fw + x], 0.0f, 1.0f);
            float* d = &out.data[at(from.x0 + std::int64_t(x), from.y0 + std::int64_t(y))];
            if (alpha) d[n - 1] *= 1 - s;
        }
    for (std::size_t y = 0; y < from.height(); ++y)
        for (std::size_t x = 0; x < fw; ++x) {
            const float s = std::clamp(sel.data[y * fw + x], 0.0f, 1.0f);
            if (s <= 0) continue;
            const float* p = &src.data[(y * fw + x) * n];
            float* d = &out.data[at(std::int64_t(to.x0) + std::int64_t(x),
                                    std::int64_t(to.y0) + std::int64_t(y))];
            if (!alpha) {
                for (unsigned k = 0; k < n; ++k) d[k] += (p[k] - d[k]) * s;
                continue;
            }
            const float as = p[n - 1] * s, ad = d[n - 1];
            const float ao = as + ad * (1 - as);
            for (unsigned k = 0; k + 1 < n; ++k)
                d[k] = ao > 0 ? (p[k] * as + d[k] * ad * (1 - as)) / ao : 0;
            d[n - 1] = ao;
        }
    img.write_buffer(all.x0, all.y0, out);
    return common::ok();
}

}  // namespace

void Editor::commit_move_drag(std::string label, std::optional<Selection> selection,
                              std::int32_t dx, std::int32_t dy, std::uint32_t layer_id,
                              bool moves_selection) {
    Tab* tab = current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    std::optional<Selection> after = tab->selection;
    if (selection && moves_selection) {
        if (auto r = move_selected_area(doc, layer_id, *selection, dx, dy); !r) {
            show_refusal(ops::edit_refusal_text(r.error()));
            return;
        }
        after = kept_selection(selection->offset_copy(dx, dy), shown_picture_rect());
    } else if (auto r = ops::offset_layer(doc, layer_id, dx, dy); !r) {
        show_refusal(ops::edit_refusal_text(r.error()));
        return;
    }
    commit_document(std::move(label), std::move(doc), {tab->active_layer, std::move(after)},
                    std::nullopt);
}

void Editor::preview_move_drag(std::uint32_t layer_id, std::int32_t dx, std::int32_t dy,
                               bool moves_selection) {
    Tab* tab = current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    bool moved = false;
    if (moves_selection && tab->selection)
        moved = bool(move_selected_area(doc, layer_id, *tab->selection, dx, dy));
    else
        moved = bool(ops::offset_layer(doc, layer_id, dx, dy));
    if (moved) show_working_document(doc, std::nullopt);
}

void Editor::set_layer_opacity(std::string label, std::uint32_t layer_id, float opacity) {
    Tab* tab = current_tab();
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    raster::Layer* l = doc.layer_by_id_mut(layer_id);
    if (!l) {
        show_refusal(ops::edit_refusal_text(ops::EditRefusal::choose_layer_first));
        return;
    }
    if (l->locks.all) {
        show_refusal(ops::edit_refusal_text(ops::EditRefusal::layer_locked));
        return;
    }
    l->opacity = std::clamp(opacity, 0.0f, 1.0f);
    commit_document(std::move(label), std::move(doc), {tab->active_layer, tab->selection},
                    std::nullopt);
}

}  // namespace corvel_app::editor
