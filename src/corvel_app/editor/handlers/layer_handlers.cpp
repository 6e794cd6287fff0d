// The layers panel's row and control handlers: one step, one refusal, or a view change.
#include "corvel_app/editor/handlers/layer_handlers.h"

#include <cmath>

#include "corvel_app/editor/editor.h"
#include "corvel_app/ops/colour_convert.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/edit_texts.h"
#include "l10n/layers_panel_texts.h"
#include "l10n/ui_texts.h"
#include "records/layer_extra.h"

namespace corvel_app::editor::handlers {
namespace {

// The controls whose repeats merge, each in its own key space beside the layer id, so that
// one layer's opacity never merges with another layer's fill.
enum Control : std::uint32_t {
    opacity_control = 1,
    fill_control = 2,
    gradient_angle_control = 5,
    pattern_scale_control = 6,
    // Settings 1 to 3 give the controls 61 to 63, so a change of the radius never merges with one
    // of the stroke width.
    shape_control = 60,  // plus the setting index
};

constexpr std::size_t layer_name_limit = 200;

// Runs `change` on the found layer of a copy of the shown step and hands the copy to `commit`;
// `change` may refuse with a text, and then nothing is committed.
template <class Change, class Commit>
void edit_found_layer(DocumentEditing& e, std::uint32_t id, Change change, Commit commit) {
    // The three ways out without a commit differ: no tab ends quietly, while a missing layer and a
    // refusal by `change` each show a sticky toast.
    DocumentTab* tab = e.current_tab();
    if (!tab) return;
    // The work happens on this clone, so a refusal halfway through leaves the shown step
    // untouched.
    raster::Document doc = tab->document().shallow_clone();
    raster::Layer* layer = doc.layer_by_id_mut(id);
    if (!layer) return sticky_refusal(e, l10n::edit().choose_layer_first);
    if (std::optional<std::string_view> refusal = change(doc, *layer))
        return sticky_refusal(e, *refusal);
    commit(*tab, std::move(doc));
}

// The change committed as `label`.
template <class Change>
void edit_layer(DocumentEditing& e, std::uint32_t id, std::string_view label, Change change,
                std::optional<IntRect> changed = std::nullopt) {
    // The active layer and the selection are carried over unchanged; `changed` passes on the area
    // the step touched, when the caller knows it.
    edit_found_layer(e, id, change, [&](DocumentTab& tab, raster::Document doc) {
        e.commit_document(std::string(label), std::move(doc), {tab.active_layer, tab.selection},
                          changed);
    });
}

// The same, merged with the same control's changes of this layer in the last 0.6 s.
template <class Change>
void edit_layer_coalesced(DocumentEditing& e, std::uint32_t id, std::uint32_t control,
                          std::string_view label, Change change) {
    edit_found_layer(e, id, change, [&](DocumentTab&, raster::Document doc) {
        // The key joins control and layer id: dragging the opacity of layer 7 gives another key
        // than its fill opacity or the opacity of layer 8.
        e.commit_coalesced(coalescing_key(control, id), std::string(label), std::move(doc));
    });
}

using Maybe = std::optional<std::string_view>;

// Turns a percentage into 0 to 1: 50 gives 0.5, 150 gives 1 and -5 gives 0. NaN passes through
// std::clamp unchanged, so values that are not finite are caught first and count as fully opaque.
float unit(float percent) {
    return std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) / 100.0f : 1.0f;
}

// Fills store their colour in the document's own mode and profile, so the panel's 8-bit RGB is
// scaled (255 becomes 1.0) and converted here before it is stored.
std::vector<float> mode_colour(const raster::Document& doc, std::uint8_t r, std::uint8_t g,
                               std::uint8_t b) {
    return ops::rgb_to_mode_colour(doc.profile, doc.mode,
                                   {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f});
}

// Null when the layer is no fill layer, has an empty fill pointer or holds another kind of fill.
// The result points into the layer's fill, so it must not be used after set_fill has replaced
// that.
template <class F>
const F* fill_of(const raster::Layer& l) {
    const auto* c = std::get_if<raster::FillContent>(&l.kind);
    return c && c->fill ? std::get_if<F>(c->fill.get()) : nullptr;
}
// Replaces the layer's whole content, whatever its kind was, so callers first make sure that the
// layer holds the fill they mean to change.
void set_fill(raster::Layer& l, raster::Fill fill) {
    l.kind = raster::FillContent{std::make_shared<const raster::Fill>(std::move(fill))};
}
// Puts in a copy of the layer's fill of kind F that `change` edited; a layer without such a
// fill, or a change that declines (false), leaves the layer as it is. Fills are shared between
// steps, so they are never edited in place.
template <class F, class Change>
Maybe change_fill(raster::Layer& l, Change change) {
    const F* fill = fill_of<F>(l);
    if (!fill) return std::nullopt;
    F changed = *fill;
    if (change(changed)) set_fill(l, std::move(changed));
    return std::nullopt;
}

// Searches the group's children at every depth but does not count the group itself, and answers
// false for a layer without children.
bool contains(const raster::Layer& group, std::uint32_t id) {
    if (const auto* children = group.children())
        for (const raster::Layer& c : *children)
            if (c.id == id || contains(c, id)) return true;
    return false;
}

}  // namespace

void toggle_layer_visible(DocumentEditing& editor, std::uint32_t id) {
    edit_layer(editor, id, l10n::layers_panel().show_hide_layer,
               [](raster::Document&, raster::Layer& l) -> Maybe {
                   l.visible = !l.visible;
                   return std::nullopt;
               });
}

void toggle_layer_lock(DocumentEditing& editor, std::uint32_t id) {
    edit_layer(editor, id, l10n::ui().lock, [](raster::Document&, raster::Layer& l) -> Maybe {
        l.locks.all = !l.locks.all;
        return std::nullopt;
    });
}

void rename_layer(DocumentEditing& editor, std::uint32_t id, std::string name) {
    // Cut before the edit, by characters and not bytes, so the stored name never exceeds the
    // limit.
    records::truncate_chars(name, layer_name_limit);
    // A name changes no pixels, so the step reports an area of a single pixel as changed.
    edit_layer(
        editor, id, l10n::layers_panel().rename_layer,
        [&](raster::Document&, raster::Layer& l) -> Maybe {
            l.name = name;
            return std::nullopt;
        },
        IntRect{0, 0, 1, 1});
}

// Takes the dragged layer out of a clone and puts it back beside the target, in the target's
// group. Only the finished clone is committed, so a refusal at any point leaves the picture as it
// was.
void move_layer(DocumentEditing& editor, std::uint32_t dragged, std::uint32_t target, bool upward) {
    DocumentTab* tab = editor.current_tab();
    if (!tab) return;
    const raster::Layer* moving = find_layer_by_id(tab->document(), dragged);
    // A group dropped into itself would take the target away with it when it is removed, so this
    // is refused before anything is cloned.
    if (dragged == target || (moving && contains(*moving, target)))
        return sticky_refusal(editor, l10n::edit().nothing_to_change);
    raster::Document doc = tab->document().shallow_clone();
    std::optional<raster::Layer> layer = doc.remove_layer(dragged);
    if (!layer) return sticky_refusal(editor, l10n::edit().choose_layer_first);
    // Looked up after the removal, because taking the layer out can shift the target. In the list
    // A, B, C, dragging A upward onto C finds C at 1 and inserts at 2, giving B, C, A; without
    // `upward` it inserts at 1, giving B, A, C.
    const std::optional<raster::LayerPath> path = raster::find_layer_path(doc.layers, target);
    if (!path) return sticky_refusal(editor, l10n::edit().choose_layer_first);
    // No parent means that the target lies at the top level; the flag passed to insert_layer_at
    // tells that apart from a group id.
    const std::optional<std::uint32_t> parent = ops::parent_group_id(doc, target);
    const raster::LayerList& list = ops::sibling_layers(doc, target);
    // The position is worked out before the insertion, while `list` still refers to the siblings
    // without the moved layer.
    const std::size_t at = std::min(path->back() + (upward ? 1 : 0), list.size());
    if (!doc.insert_layer_at(parent.has_value(), parent.value_or(0), at, std::move(*layer)))
        return sticky_refusal(editor, l10n::edit().nothing_to_change);
    editor.commit_document(std::string(l10n::layers_panel().move_layer), std::move(doc),
                           {tab->active_layer, tab->selection}, std::nullopt);
}

void set_layer_opacity_from_panel(DocumentEditing& editor, std::uint32_t id, float percent) {
    edit_layer_coalesced(editor, id, opacity_control, l10n::layers_panel().opacity,
                         [&](raster::Document&, raster::Layer& l) -> Maybe {
                             l.opacity = unit(percent);
                             return std::nullopt;
                         });
}

void set_layer_fill_opacity(DocumentEditing& editor, std::uint32_t id, float percent) {
    edit_layer_coalesced(editor, id, fill_control, l10n::layers_panel().opacity,
                         [&](raster::Document&, raster::Layer& l) -> Maybe {
                             l.fill_opacity = unit(percent);
                             return std::nullopt;
                         });
}

void set_layer_mix_mode(DocumentEditing& editor, std::uint32_t id, raster::BlendMode mode) {
    edit_layer(editor, id, l10n::layers_panel().mix_mode,
               [&](raster::Document&, raster::Layer& l) -> Maybe {
                   // Only a group passes its layers through; any other layer gets Normal.
                   l.blend = mode == raster::BlendMode::pass_through && !l.is_group()
                                 ? raster::BlendMode::normal
                                 : mode;
                   return std::nullopt;
               });
}

void set_solid_fill_colour(DocumentEditing& editor, std::uint32_t id, std::uint8_t r,
                           std::uint8_t g, std::uint8_t b) {
    edit_layer(editor, id, l10n::layers_panel().change_fill,
               [&](raster::Document& doc, raster::Layer& l) -> Maybe {
                   // Ids come back after undo: a stale id must not replace another layer's
                   // pixels with a colour.
                   if (!fill_of<raster::SolidFill>(l)) return l10n::edit().choose_layer_first;
                   // The colour is converted for this document's mode, so the same RGB may be
                   // stored as other components in another document.
                   set_fill(l, raster::SolidFill{mode_colour(doc, r, g, b)});
                   return std::nullopt;
               });
}

void set_gradient_colour(DocumentEditing& editor, std::uint32_t id, bool last, std::uint8_t r,
                         std::uint8_t g, std::uint8_t b) {
    edit_layer(editor, id, l10n::layers_panel().change_fill,
               [&](raster::Document& doc, raster::Layer& l) -> Maybe {
                   return change_fill<raster::Gradient>(l, [&](raster::Gradient& changed) {
                       // front() and back() need at least one stop, so an empty gradient is left
                       // alone. Only the chosen end stop changes; with a single stop both ends are
                       // that stop.
                       if (changed.stops.empty()) return false;
                       (last ? changed.stops.back() : changed.stops.front()).color =
                           mode_colour(doc, r, g, b);
                       return true;
                   });
               });
}

void set_gradient_angle(DocumentEditing& editor, std::uint32_t id, float degrees) {
    edit_layer_coalesced(editor, id, gradient_angle_control, l10n::layers_panel().change_fill,
                         [&](raster::Document&, raster::Layer& l) -> Maybe {
                             return change_fill<raster::Gradient>(l, [&](raster::Gradient& g) {
                                 // Declining keeps the old angle. The check has to come before the
                                 // clamp, which would let NaN through into the gradient.
                                 if (!std::isfinite(degrees)) return false;
                                 // Angles outside the range stop at its ends and do not wrap: 200
                                 // becomes 180, not -160.
                                 g.angle = std::clamp(degrees, -180.0f, 180.0f);
                                 return true;
                             });
                         });
}

void set_pattern_scale(DocumentEditing& editor, std::uint32_t id, float percent) {
    edit_layer_coalesced(editor, id, pattern_scale_control, l10n::layers_panel().change_fill,
                         [&](raster::Document&, raster::Layer& l) -> Maybe {
                             return change_fill<raster::PatternFill>(
                                 l, [&](raster::PatternFill& p) {
                                     if (!std::isfinite(percent)) return false;
                                     // Stored as a factor: 250 percent becomes 2.5, and 5 percent
                                     // is raised to 10 and becomes 0.1.
                                     p.scale = std::clamp(percent, 10.0f, 1000.0f) / 100.0f;
                                     return true;
                                 });
                         });
}

// Setting 1 is the stroke width, 2 the radius and 3 the number of sides; another number is ignored
// without a toast. The value changes a copy of the layer's shape record, from which the layer is
// then rendered again.
void set_shape_setting(DocumentEditing& editor, std::uint32_t id, unsigned setting, float value) {
    if (setting < 1 || setting > 3) return;
    edit_layer_coalesced(editor, id, shape_control + setting, l10n::layers_panel().change_shape,
                         [&](raster::Document& doc, raster::Layer& l) -> Maybe {
                             // The shape is read from the blocks kept with the layer; a layer
                             // without a readable shape record is refused.
                             const auto extra = records::read_layer_extra(l.kept_blocks);
                             if (!extra || !extra->shape) return l10n::edit().choose_layer_first;
                             records::ShapeSpec spec = *extra->shape;
                             // A value that is not finite counts as 0. Sides are rounded before
                             // the clamp, so 5.6 gives 6 and 30 gives 24, and the conversion to an
                             // unsigned number never sees a negative value.
                             const double v = std::isfinite(value) ? value : 0.0;
                             if (setting == 1)
                                 spec.stroke_width = std::clamp(v, 0.0, 200.0);
                             else if (setting == 2)
                                 spec.radius = std::clamp(v, 0.0, 1000.0);
                             else
                                 spec.sides = std::uint32_t(std::clamp(std::round(v), 0.0, 24.0));
                             // The id is copied out first, because `l` refers into the document
                             // that the call is about to change.
                             const std::uint32_t layer_id = l.id;
                             auto done = ops::rerender_shape_layer(doc, layer_id, spec);
                             // A failed rendering goes back as a refusal text, so the half-changed
                             // clone is dropped and no step is made.
                             if (!done.ok()) return ops::edit_refusal_text(done.error());
                             return std::nullopt;
                         });
}

}  // namespace corvel_app::editor::handlers
