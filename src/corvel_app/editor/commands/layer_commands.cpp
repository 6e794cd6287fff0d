// The Layer menu's commands that add, remove, arrange, merge and convert layers, the automatic
// corrections of the Image menu.
#include <algorithm>
#include <limits>
#include <variant>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/layer_edit_ops.h"
#include "corvel_app/editor/layer_queue_part.h"
#include "corvel_app/ops/layer_tree.h"
#include "l10n/command_extra_texts.h"
#include "l10n/command_texts.h"
#include "l10n/edit_texts.h"
#include "l10n/files_texts.h"
#include "l10n/menu_texts.h"
#include "raster/composite.h"

namespace corvel_app::editor::commands {

namespace {

using raster::Document;
using raster::Layer;

// The id means something only when the bool test holds: active_tab_layer fills both fields or
// leaves both at their defaults, so the test looks at tab alone.
struct Active {
    DocumentTab* tab = nullptr;
    std::uint32_t id = 0;
    explicit operator bool() const { return tab; }
};
Active active_tab_layer(DocumentEditing& e) {
    DocumentTab* tab = e.current_tab();
    if (!tab || !tab->active_layer) return {};
    return {tab, *tab->active_layer};
}

// Commits `doc` with `layer` active (none: the active layer stays).
void commit(DocumentEditing& e, std::string_view label, Document doc,
            std::optional<std::uint32_t> layer = std::nullopt) {
    // Needs an open tab, since the pointer is used unchecked; the callers have tested it before
    // they get here. The selection is carried over as it is, and the last argument names no
    // changed rectangle, because these edits can touch any part of the picture.
    DocumentTab* tab = e.current_tab();
    e.commit_document(std::string(label), std::move(doc),
                      {layer ? layer : tab->active_layer, tab->selection}, std::nullopt);
}

// Id 0 is only provisional. group_layers overwrites it from doc.next_layer_id, while new_layer
// hands the group to ops::insert_layer and makes the id it returns the active one.
Layer empty_group(std::string name) {
    return Layer::make(0, std::move(name), raster::LayerKind(raster::GroupContent{}));
}

// What an edit of a copy of the picture ends in: a step with `active` as the active layer
// (none: the active layer stays), a refusal in a toast, or nothing at all.
struct Commit {
    std::optional<std::uint32_t> active;
};
// Ends the edit without a step and without a toast; group_layers uses it when the layer cannot be
// found or taken out.
struct Leave {};
using Outcome = std::variant<Commit, EditRefusal, Leave>;

// The edits of the active layer: `edit` changes a copy of the picture, given the layer's id.
template <class Edit>
void edit_active(DocumentEditing& e, std::string_view label, Edit edit) {
    // Without a picture or an active layer the command does nothing, not even a toast. Otherwise
    // the edit works on a clone that is moved into the history only for a Commit. On a refusal or
    // Leave the clone is dropped, so an edit may stop halfway, as group_layers can, without the
    // open picture changing.
    auto a = active_tab_layer(e);
    if (!a) return;
    Document doc = a.tab->document().shallow_clone();
    const Outcome out = edit(doc, a.id);
    if (const auto* why = std::get_if<EditRefusal>(&out)) return show_refusal(e, *why);
    if (const auto* done = std::get_if<Commit>(&out))
        commit(e, label, std::move(doc), done->active);
}

// The refusal of an edit that failed, else a step with the active layer kept.
template <class R>
Outcome kept_or_refused(const R& result) {
    // Fits results whose value is of no interest. An edit that makes a new active layer, such as
    // merge_down, has to build its own Commit from the value.
    if (!result) return result.error();
    return Commit{};
}

// Both variants share the insertion at the end; `id` is the active layer, which tells
// ops::insert_layer where the new one belongs.
void new_layer(DocumentEditing& e, bool group) {
    const std::string label(group ? l10n::command_texts().group : l10n::menu().new_layer);
    edit_active(e, label, [group](Document& doc, std::uint32_t id) -> Outcome {
        Layer layer;
        if (group) {
            layer = empty_group(std::string(l10n::command_texts().group));
        } else {
            // The number is the present layer count plus one, so with three layers counted the new
            // one gets 4. It is no running number: delete one of them and the next new layer gets
            // 4 again, so a name does not identify a layer.
            std::string name = l10n::fill_placeholders(
                l10n::files().layer_numbered,
                {{"n", std::to_string(raster::layer_count(doc.layers) + 1)}});
            // The image is made from the document's own pool, mode and depth, so that it matches
            // the layers around it.
            layer = Layer::make(0, std::move(name),
                                raster::PixelContent{raster::TiledImage::new_layer_image(
                                    doc.pool, doc.mode, doc.depth)});
        }
        return Commit{ops::insert_layer(doc, id, std::move(layer))};
    });
}

// Places the copy directly above its source, in the same group, and makes it active.
void duplicate_layer(DocumentEditing& e) {
    edit_active(e, l10n::menu().duplicate_layer, [](Document& doc, std::uint32_t id) -> Outcome {
        const Layer* source = raster::find_layer_by_id(doc, id);
        const auto path = raster::find_layer_path(doc.layers, id);
        if (!source || !path || path->empty()) return EditRefusal::choose_layer_first;
        // The clone still has the source's id. It sits in a list of one because renumber_layer_ids
        // works on lists, and it gets its new id before it joins the picture, where lookups go by
        // id.
        raster::LayerList copy{source->clone()};
        raster::renumber_layer_ids(copy, doc.next_layer_id);
        copy[0].name = duplicate_layer_name(source->name);
        // The path holds one index per level, and the last one is the place within the innermost
        // list. For {2, 0, 1} the loop steps into the children of layers[2] and then of their
        // first entry; the copy then goes in at index 2, just after the source at 1.
        raster::LayerList* list = &doc.layers;
        for (std::size_t i = 0; i + 1 < path->size(); ++i) list = (*list)[(*path)[i]].children();
        // Read before the next line moves the layer out of the list.
        const std::uint32_t made = copy[0].id;
        list->insert(list->begin() + std::ptrdiff_t(path->back() + 1), std::move(copy[0]));
        return Commit{made};
    });
}

void delete_layer(DocumentEditing& e) {
    edit_active(e, l10n::menu().delete_layer, [](Document& doc, std::uint32_t id) {
        return kept_or_refused(ops::delete_layer(doc, id));
    });
}

// Wraps the active layer in a new group that takes over its place, then makes the group active.
void group_layers(DocumentEditing& e) {
    edit_active(e, l10n::command_texts().group, [](Document& doc, std::uint32_t id) -> Outcome {
        const auto path = raster::find_layer_path(doc.layers, id);
        if (!path || path->empty()) return Leave{};
        // Has to be asked before the removal, as the id is no longer in the tree afterwards. No
        // parent means the layer lies at the top level.
        const auto parent = ops::parent_group_id(doc, id);
        std::optional<Layer> taken = doc.remove_layer(id);
        if (!taken) return Leave{};
        Layer group = empty_group(std::string(l10n::command_texts().group));
        // The group goes straight into the list without ops::insert_layer, so its id must be drawn
        // here and the counter moved on.
        group.id = doc.next_layer_id++;
        std::get<raster::GroupContent>(group.kind).children.push_back(std::move(*taken));
        raster::LayerList* list = parent ? doc.layer_by_id_mut(*parent)->children() : &doc.layers;
        const std::uint32_t made = group.id;
        // Taking out the layer moved the later siblings down by one, so its old index is now the
        // gap. From five layers, removing index 4 leaves four, and inserting at 4 appends; min
        // keeps the position within the list.
        list->insert(list->begin() + std::ptrdiff_t(std::min(path->back(), list->size())),
                     std::move(group));
        return Commit{made};
    });
}

// Puts the children where the group was, in their order. [A, G(x, y), B] becomes [A, B] when the
// group is taken out, and inserting at its old index 1 gives [A, x, y, B]. An empty group simply
// disappears.
void ungroup(DocumentEditing& e) {
    edit_active(e, l10n::menu().ungroup, [](Document& doc, std::uint32_t id) -> Outcome {
        const auto path = raster::find_layer_path(doc.layers, id);
        const Layer* layer = raster::find_layer_by_id(doc, id);
        if (!path || path->empty() || !layer) return EditRefusal::choose_layer_first;
        if (!layer->is_group()) return EditRefusal::nothing_to_change;
        const auto parent = ops::parent_group_id(doc, id);
        // The group is moved out whole first, so that its children live on in this local value
        // until they are moved into the parent's list.
        Layer group = *doc.remove_layer(id);
        raster::LayerList* list = parent ? doc.layer_by_id_mut(*parent)->children() : &doc.layers;
        raster::LayerList& children = *group.children();
        list->insert(list->begin() + std::ptrdiff_t(std::min(path->back(), list->size())),
                     std::make_move_iterator(children.begin()),
                     std::make_move_iterator(children.end()));
        return Commit{};
    });
}

// +1 forward, -1 backward; `to_end` moves all the way.
void arrange(DocumentEditing& e, int direction, bool to_end) {
    edit_active(e, l10n::command_texts().arrange,
                [direction, to_end](Document& doc, std::uint32_t id) -> Outcome {
                    // For the way to the end the offset is the number of siblings, which is no
                    // shorter than the longest way within the list: with five counted it is 5 or
                    // -5. When move_layer reports that nothing moved, no empty step is committed.
                    const auto n = std::int64_t(ops::sibling_layers(doc, id).size());
                    if (!doc.move_layer(id, direction * (to_end ? n : 1)))
                        return EditRefusal::nothing_to_change;
                    return Commit{};
                });
}

void merge_down(DocumentEditing& e) {
    edit_active(e, l10n::command_texts().merge_down,
                [](Document& doc, std::uint32_t id) -> Outcome {
                    auto r = merge_layer_down(doc, id);
                    if (!r) return r.error();
                    return Commit{r.value()};
                });
}

// Replaces the visible top-level layers by one pixel layer at the height of the topmost of them;
// hidden top-level layers stay. It does not use edit_active because it needs no active layer.
void merge_visible(DocumentEditing& e) {
    DocumentTab* tab = e.current_tab();
    if (!tab) return;
    const std::string label(l10n::command_texts().merge_visible);
    Document doc = tab->document().shallow_clone();
    std::vector<std::uint32_t> visible;
    // Overwritten at each visible layer, so it ends as the index of the topmost one, whose name
    // the merged layer takes over.
    std::size_t target = 0;
    for (std::size_t i = 0; i < doc.layers.size(); ++i)
        if (doc.layers[i].visible) {
            visible.push_back(doc.layers[i].id);
            target = i;
        }
    if (visible.empty()) return show_refusal(e, EditRefusal::nothing_to_change);
    // The composite must be made while the visible layers are still in the document; after
    // erase_if there would be nothing left to draw.
    Layer merged = Layer::make(doc.next_layer_id++, doc.layers[target].name,
                               raster::PixelContent{raster::composite_all(doc)});
    // The pixels already hold the blended result, so the layer is to be laid down plainly.
    merged.blend = raster::BlendMode::normal;
    // Turns the target into an index of the list after the removal. With visible, hidden, visible,
    // hidden the target is 2 and one visible layer lies below it, so the merged layer goes in at
    // 1, between the two hidden ones.
    std::size_t taken_below = 0;
    for (std::size_t i = 0; i < target; ++i) taken_below += doc.layers[i].visible ? 1 : 0;
    doc.layers.erase_if([](const Layer& l) { return l.visible; });
    target -= taken_below;
    const std::uint32_t id = merged.id;
    doc.layers.insert(doc.layers.begin() + std::ptrdiff_t(std::min(target, doc.layers.size())),
                      std::move(merged));
    commit(e, label, std::move(doc), id);
}

// The one command in this file that adds its own step to the recording. It works on the whole
// picture, so no active layer is needed, and the id returned by ops::flatten becomes the active
// one.
void flatten(DocumentEditing& e) {
    e.add_to_recording(actions::step::Flatten{});
    DocumentTab* tab = e.current_tab();
    if (!tab) return;
    const std::string label(l10n::command_texts().flatten);
    Document doc = tab->document().shallow_clone();
    const std::uint32_t id = ops::flatten(doc);
    commit(e, label, std::move(doc), id);
}

void rasterize(DocumentEditing& e) {
    edit_active(e, l10n::command_texts().turn_into_pixels, [](Document& doc, std::uint32_t id) {
        return kept_or_refused(ops::rasterize_layer(doc, id));
    });
}

// Moves the layer's pixels to the middle of the picture across or down, as the step "Centre"
// (also when they are there already: the user asked for it).
void centre_layer(DocumentEditing& e, bool across) {
    auto a = active_tab_layer(e);
    if (!a) return;
    const Layer* layer = raster::find_layer_by_id(a.tab->document(), a.id);
    if (!layer || !(std::holds_alternative<raster::PixelContent>(layer->kind) ||
                    std::holds_alternative<raster::TextContent>(layer->kind) ||
                    std::holds_alternative<raster::SmartContent>(layer->kind)))
        return;
    // Measured on the open picture, with the clone made only once there is something to move.
    // Kinds other than pixels, text and smart content, and layers without any content, are passed
    // over silently.
    const raster::TiledImage* image = layer->content_image();
    if (!image) return;
    const IntRect b = image->content_bounds();
    if (b.empty()) return;
    const Document& d = a.tab->document();
    // Gives the distance to move, not the new position: a picture 1000 wide with content 200 wide
    // starting at 10 gives 400 - 10 = 390. Content wider than the picture gets a negative target
    // and sticks out on both sides. The sum is done in 64 bits and clamped before it is narrowed,
    // since bounds far outside the picture could overflow 32 bits.
    const auto centred = [](std::int64_t size, std::int64_t start, std::int64_t length) {
        return std::int32_t(std::clamp<std::int64_t>((size - length) / 2 - start,
                                                     std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    const std::int32_t dx = across ? centred(d.width, b.x0, std::int64_t(b.x1) - b.x0) : 0;
    const std::int32_t dy = across ? 0 : centred(d.height, b.y0, std::int64_t(b.y1) - b.y0);
    Document doc = d.shallow_clone();
    if (auto r = ops::offset_layer(doc, a.id, dx, dy); !r) return show_refusal(e, r.error());
    commit(e, l10n::command_extra().centre, std::move(doc));
}

}  // namespace

// Takes off repeated endings first, so a copy of "Sky copy copy" is named from "Sky" and names do
// not grow with each duplication. Only this exact ending counts: "Sky copy 2" is kept whole.
std::string duplicate_layer_name(const std::string& source) {
    std::string base = source;
    constexpr std::string_view suffix = " copy";
    while (base.size() >= suffix.size() && base.ends_with(suffix))
        base.resize(base.size() - suffix.size());
    return l10n::fill_placeholders(l10n::files().name_copy, {{"name", base}});
}

// Appends to the caller's table and leaves earlier entries alone. The keys are views, so the names
// they point to must outlive the table.
void add_layer_handlers(std::vector<std::pair<std::string_view, Handler>>& t) {
    t.emplace_back(names::NewLayer,
                   [](const CommandContext& c, const Command&) { new_layer(c.documents, false); });
    t.emplace_back(names::NewGroup,
                   [](const CommandContext& c, const Command&) { new_layer(c.documents, true); });
    t.emplace_back(names::DuplicateLayer,
                   [](const CommandContext& c, const Command&) { duplicate_layer(c.documents); });
    t.emplace_back(names::DeleteLayer,
                   [](const CommandContext& c, const Command&) { delete_layer(c.documents); });
    t.emplace_back(names::GroupLayers,
                   [](const CommandContext& c, const Command&) { group_layers(c.documents); });
    t.emplace_back(names::Ungroup,
                   [](const CommandContext& c, const Command&) { ungroup(c.documents); });
    // Higher indexes lie further up in the picture, so +1 is forward and -1 backward.
    t.emplace_back(names::BringForward,
                   [](const CommandContext& c, const Command&) { arrange(c.documents, 1, false); });
    t.emplace_back(names::BringToFront,
                   [](const CommandContext& c, const Command&) { arrange(c.documents, 1, true); });
    t.emplace_back(names::SendBackward, [](const CommandContext& c, const Command&) {
        arrange(c.documents, -1, false);
    });
    t.emplace_back(names::SendToBack,
                   [](const CommandContext& c, const Command&) { arrange(c.documents, -1, true); });
    t.emplace_back(names::MergeDown,
                   [](const CommandContext& c, const Command&) { merge_down(c.documents); });
    t.emplace_back(names::MergeVisible,
                   [](const CommandContext& c, const Command&) { merge_visible(c.documents); });
    t.emplace_back(names::Flatten,
                   [](const CommandContext& c, const Command&) { flatten(c.documents); });
    t.emplace_back(names::Rasterize,
                   [](const CommandContext& c, const Command&) { rasterize(c.documents); });
    // The numbers are the kinds that add_fill_layer is called with; name and number must stay
    // paired.
    const std::pair<std::string_view, std::uint8_t> fills[] = {
        {names::NewFillSolid, 0}, {names::NewFillGradient, 1}, {names::NewFillPattern, 2}};
    // The kind is copied into the lambda because the handler is called after this local array is
    // gone.
    for (const auto& [name, kind] : fills)
        t.emplace_back(name, [kind = kind](const CommandContext& c, const Command&) {
            c.roads.add_fill_layer(kind);
        });
    t.emplace_back(names::CenterLayerH, [](const CommandContext& c, const Command&) {
        centre_layer(c.documents, true);
    });
    t.emplace_back(names::CenterLayerV, [](const CommandContext& c, const Command&) {
        centre_layer(c.documents, false);
    });
    // This toggle and the next change nothing here: they put an operation into the layer queue
    // instead of committing a document.
    t.emplace_back(names::ToggleClip, [](const CommandContext& c, const Command&) {
        c.layer_queue.queue_layer_op(layer_op::ToggleClip{});
    });
    t.emplace_back(names::ToggleMaskEdit, [](const CommandContext& c, const Command&) {
        c.layer_queue.queue_layer_op(layer_op::ToggleMaskEditing{});
    });
    const std::pair<std::string_view, AutoCorrection> autos[] = {{names::AutoTone, 0},
                                                                 {names::AutoContrast, 1},
                                                                 {names::AutoColor, 2},
                                                                 {names::AutoImprove, 3}};
    for (const auto& [name, how] : autos)
        t.emplace_back(name, [how = how](const CommandContext& c, const Command&) {
            c.roads.auto_correct(how);
        });
}

}  // namespace corvel_app::editor::commands
