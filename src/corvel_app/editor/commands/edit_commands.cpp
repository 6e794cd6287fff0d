// The Edit menu: clipboard, delete, fill from the surroundings and the layer mirrors.
#include <limits>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/tile_ops.h"
#include "l10n/command_texts.h"
#include "l10n/draw_tool_texts.h"
#include "l10n/menu_texts.h"
#include "picture_io/open/open.h"
#include "tools/tool_table.h"

namespace corvel_app::editor::commands {

namespace {

// The active tab and layer, or none.
std::pair<DocumentTab*, std::uint32_t> active(DocumentEditing& e) {
    DocumentTab* tab = e.current_tab();
    // Callers test only the tab: whenever it is null the id is a plain 0 and must not be used. A
    // tab without an active layer counts as no tab, so commands built on this stop silently in
    // both cases.
    if (!tab || !tab->active_layer) return {nullptr, 0};
    return {tab, *tab->active_layer};
}

// Mirrors the active layer about the middle of the canvas, not about its own middle, so a layer
// near the left edge ends up near the right one. The work is done on a clone, which leaves the
// shown document untouched when the transform is refused.
void mirror(DocumentEditing& e, bool across) {
    auto [tab, id] = active(e);
    if (!tab) return;
    const std::string label(l10n::command_texts().mirror_layer);
    const double w = tab->document().width, h = tab->document().height;
    // Across maps x to w - x, down maps y to h - y. With w = 100 a point at x = 30 lands at 70,
    // and a second flip takes it back to 30.
    const ops::Matrix3 m = across ? ops::Matrix3{-1, 0, w, 0, 1, 0, 0, 0, 1}
                                  : ops::Matrix3{1, 0, 0, 0, -1, h, 0, 0, 1};
    raster::Document doc = tab->document().shallow_clone();
    if (auto r = ops::transform_layer(doc, id, m); !r) return show_refusal(e, r.error());
    e.commit_document(label, std::move(doc), {tab->active_layer, tab->selection}, std::nullopt);
}

// Takes a picture on the clipboard before any copied files. The picture becomes a layer when a tab
// is shown, otherwise a new document; files are each placed in turn. With neither, the user is
// told there is no picture, while an editor without a clipboard does nothing at all.
void paste(CommandRoads& e) {
    if (!e.clipboard()) return;
    ClipboardContent content = e.clipboard()->read();
    const auto& t = l10n::command_texts();
    auto nothing = [&] {
        e.notice(ToastRequest{std::string(t.no_clipboard_picture), true, {}, {}});
    };
    if (content.picture) {
        if (e.current_tab()) {
            e.files_part().place_picture(
                std::make_shared<const std::vector<std::uint8_t>>(*content.picture),
                std::string(t.pasted));
            return;
        }
        // With no tab to place into, the bytes are decoded here, so a failure has to be reported
        // here too, before any document is added.
        auto doc =
            picture_io::open::decode_picture_bytes(*content.picture, "png", e.picture_tiles());
        if (!doc) {
            e.notice(ToastRequest{open_failure_text(doc.error()), true, {}, {}});
            return;
        }
        e.add_new_picture(std::move(doc).value(), std::string(t.pasted) + ".psd");
        return;
    }
    if (content.files.empty()) return nothing();
    for (const auto& path : content.files) e.files_part().place_picture_file(path);
}

// The path tools' Delete: the chosen points of the path, else the path they work on. False
// when it is not theirs to handle.
bool delete_on_path(CommandRoads& e, CanvasTools& tools, SelectionPathsPart& paths) {
    const tools::PathPoints does = tools::traits(e.active_tool()).path_points;
    const bool point_tools = does == tools::PathPoints::edit || does == tools::PathPoints::remove;
    // Chosen points go first, and only for tools that edit or remove points. With none chosen,
    // control falls through to the whole path below.
    if (point_tools && !tools.held().selected_anchors.empty()) {
        const std::vector<canvas::path_fit::Subpath> subs = paths.current_subpaths();
        const std::vector<raster::PathElement> curve = canvas::path_fit::subpaths_to_bezpath(subs);
        // A copy, not a reference into the held state: the next call empties the chosen points,
        // and the deletion still needs them. They are cleared before the commit because they refer
        // to points of the curve as it was before the deletion.
        const std::vector<PathAnchorRef> chosen = tools.held().selected_anchors;
        tools.choose_anchors({});
        paths.commit_path_edit(std::string(l10n::draw_tools().step_delete_point),
                               canvas::path_fit::delete_path_anchors(curve, chosen));
        return true;
    }
    // Returning false hands Delete back to the pixel and layer handling, so a path tool without a
    // chosen path still deletes pixels or the layer.
    if (!tool_is(e.active_tool(), tools::kind::paths) || !e.current_tab() || !paths.path_chosen())
        return false;
    paths.delete_path();
    return true;
}

// Whole canvas when the layer has no pixels of its own to frame.
void free_transform(const CommandContext& c) {
    auto [tab, id] = active(c.documents);
    if (!tab) return;
    const raster::Layer* layer = raster::find_layer_by_id(tab->document(), id);
    // The call does work as well as answer: true means a frame was begun from the layer itself,
    // and nothing is left to do. Only on false does the canvas-sized frame below get built.
    if (!layer || c.roads.begin_layer_transform()) return;
    // Canvas sides are unsigned, so a side above 2147483647 is cut to that value to keep the
    // frame's corners within signed 32-bit coordinates.
    constexpr std::uint32_t most = std::numeric_limits<std::int32_t>::max();
    const double w = std::min(tab->document().width, most),
                 h = std::min(tab->document().height, most);
    if (w <= 0 || h <= 0) return;
    TransformState t;
    t.source_min = {0, 0};
    t.source_max = {w, h};
    // Corners run from the top left by way of top right and bottom right to bottom left. They
    // equal the source rectangle, so the frame opens without changing anything.
    t.quad = {{{0, 0}, {w, 0}, {w, h}, {0, h}}};
    t.layer_id = id;
    c.canvas_tools.open_transform(t);
}

// Clears the selected pixels (or the mask while it is edited), else deletes the active layer.
void delete_command(const CommandContext& c) {
    // Paths come first, so Delete with a path tool never reaches the pixels or the layer while
    // there are points or a path to remove.
    if (delete_on_path(c.roads, c.canvas_tools, c.selection)) return;
    DocumentEditing& e = c.documents;
    auto [tab, id] = active(e);
    if (!tab) return;
    raster::Document doc = tab->document().shallow_clone();
    if (tab->selection) {
        const std::string label(l10n::command_texts().delete_pixels);
        auto r = ops::clear_selected_pixels(doc, id, c.roads.mask_editing(), &*tab->selection);
        if (!r) return show_refusal(e, r.error());
        // An empty changed area means nothing was cleared; the clone is dropped and history gains
        // no step.
        if (r.value().empty()) return;
        // A selection that misses the layer's pixels leaves nothing changed: no step.
        const raster::Layer* layer = raster::find_layer_by_id(tab->document(), id);
        const raster::TiledImage* own = layer ? layer->content_image() : nullptr;
        // The bounds come from the document still on show, before the clearing done on the clone.
        // A layer spanning x 0 to 50 and a selection spanning 60 to 80 do not meet, so the command
        // ends here. While the mask is edited the layer's pixels say nothing about the change, so
        // this test is skipped.
        if (!c.roads.mask_editing() && own && own->extra_channels() > 0 &&
            own->content_bounds().intersect(tab->selection->content_bounds()).empty())
            return;
        e.commit_document(label, std::move(doc), {tab->active_layer, tab->selection}, r.value());
        return;
    }
    const std::string label(l10n::menu().delete_layer);
    if (auto r = ops::delete_layer(doc, id); !r) return show_refusal(e, r.error());
    e.commit_document(label, std::move(doc), {tab->active_layer, tab->selection}, std::nullopt);
}

}  // namespace

void add_edit_handlers(std::vector<std::pair<std::string_view, Handler>>& t) {
    using C = const CommandContext&;
    // Of the two flags, the first is set only by Cut and the second only by Copy Merged.
    t.emplace_back(names::Cut, [](C c, const Command&) { c.roads.copy_to_clipboard(true, false); });
    t.emplace_back(names::Copy,
                   [](C c, const Command&) { c.roads.copy_to_clipboard(false, false); });
    t.emplace_back(names::CopyMerged,
                   [](C c, const Command&) { c.roads.copy_to_clipboard(false, true); });
    t.emplace_back(names::Paste, [](C c, const Command&) { paste(c.roads); });
    t.emplace_back(names::ContentAwareFill, [](C c, const Command&) {
        c.roads.fill_selected_area(fill_from_surroundings_source, 1.0f);
    });
    t.emplace_back(names::FlipLayerH, [](C c, const Command&) { mirror(c.documents, true); });
    t.emplace_back(names::FlipLayerV, [](C c, const Command&) { mirror(c.documents, false); });
    t.emplace_back(names::Delete, [](C c, const Command&) { delete_command(c); });
    t.emplace_back(names::FreeTransform, [](C c, const Command&) { free_transform(c); });
}

}  // namespace corvel_app::editor::commands
