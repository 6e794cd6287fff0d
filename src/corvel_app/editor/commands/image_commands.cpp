// The Image menu's colour, crop and trim commands.
#include <algorithm>
#include <limits>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/picture_geometry.h"
#include "corvel_app/ops_live/live_layers.h"
#include "l10n/command_texts.h"
#include "raster/colour_mode.h"
#include "raster/composite.h"

namespace corvel_app::editor::commands {

namespace {

using raster::Document;

// How far a crop may reach past each edge of the picture.
constexpr std::int64_t crop_growth = 1'048'576;
// The largest picture a crop may make: what opening a file allows.
constexpr std::uint32_t max_side = 300'000;
// Both limits are needed: 50,000 by 50,000 passes the side limit yet makes 2,500,000,000 pixels,
// which is too many.
constexpr std::uint64_t max_pixels = 2'000'000'000;

// Converts the whole document to another mode or depth; an argument left out keeps the document's
// own value. Depth16 on an 8-bit RGB picture therefore asks for RGB at 16 bits. Asking for the
// value the document already has is refused, so it adds no history step.
void change_colours(DocumentEditing& e, std::optional<raster::ColourMode> mode,
                    std::optional<raster::SampleDepth> depth) {
    DocumentTab* tab = e.current_tab();
    if (!tab) return;
    const std::string label(l10n::command_texts().change_colours);
    const Document& doc = tab->document();
    if ((mode && *mode == doc.mode) || (depth && *depth == doc.depth))
        return show_refusal(e, EditRefusal::nothing_to_change);
    const raster::ColourMode target = mode.value_or(doc.mode);
    auto converted = raster::change_mode(doc, target, depth.value_or(doc.depth),
                                         raster::default_profile_for_mode(target));
    if (!converted) return show_refusal(e, EditRefusal::nothing_to_change);
    Document changed = std::move(converted).value();
    // Live layers are rendered again after the conversion and before the commit, so the one step
    // holds both the new colours and the matching renderings.
    ops::rerender_live_layers(changed);
    e.commit_document(label, std::move(changed), {tab->active_layer, tab->selection}, std::nullopt);
}

}  // namespace

void fit_on_screen(CommandRoads& roads) {
    // The current time starts the animation; no time means the view jumps straight to the fit.
    roads.fit_picture_from(roads.animations_off() ? std::nullopt
                                                  : std::optional<Instant>(roads.now()));
}

namespace {

// Crops to the bounding box of the selection, whatever its shape. The box may reach outside the
// picture, in which case the canvas grows.
void crop_to_selection(DocumentEditing& e, CommandRoads& roads) {
    DocumentTab* tab = e.current_tab();
    if (!tab || !tab->selection) return show_refusal(e, EditRefusal::select_area_first);
    const std::string label(l10n::command_texts().crop);
    const Document& doc = tab->document();
    IntRect bounds = tab->selection->content_bounds();
    // Sums are made in 64 bits and clamped here, because a very wide picture plus the growth would
    // not fit the signed 32-bit sides of a rectangle.
    auto cap = [](std::int64_t v) {
        return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    // For a picture 1,000 wide the crop may run from x = -1,048,576 to 1,049,576. A picture with a
    // zero side gets an empty reach, so the crop ends as nothing to change.
    const IntRect reach = doc.width > 0 && doc.height > 0
                              ? IntRect{cap(-crop_growth), cap(-crop_growth),
                                        cap(doc.width + crop_growth), cap(doc.height + crop_growth)}
                              : IntRect{0, 0, std::int32_t(doc.width), std::int32_t(doc.height)};
    bounds = bounds.intersect(reach);
    if (bounds.empty()) {
        show_refusal(e, EditRefusal::nothing_to_change);
        return fit_on_screen(roads);
    }
    // Growing past what a picture may be would leave a document later work cannot hold.
    if (bounds.width() > max_side || bounds.height() > max_side ||
        std::uint64_t(bounds.width()) * bounds.height() > max_pixels)
        return show_refusal(e, EditRefusal::too_large);
    Document changed = doc.shallow_clone();
    cut_picture_canvas(changed, bounds, true);
    // The selection is dropped with the crop, its box now being the whole canvas.
    e.commit_document(label, std::move(changed), {tab->active_layer, std::nullopt}, std::nullopt);
    fit_on_screen(roads);
}

// Cuts the canvas down to the content of all layers composited together, so a layer hanging over
// the edge cannot enlarge it.
void trim(DocumentEditing& e) {
    DocumentTab* tab = e.current_tab();
    if (!tab) return;
    const std::string label(l10n::command_texts().trim);
    const Document& doc = tab->document();
    const IntRect canvas{0, 0, std::int32_t(doc.width), std::int32_t(doc.height)};
    const IntRect r = raster::composite_all(doc).content_bounds().intersect(canvas);
    // Empty means the picture shows nothing to keep; equal to the canvas means there is no blank
    // border to cut. Both are refused, without a history step.
    if (r.empty() || r == canvas) return show_refusal(e, EditRefusal::nothing_to_change);
    Document changed = doc.shallow_clone();
    cut_picture_canvas(changed, r, false);
    e.commit_document(label, std::move(changed), {tab->active_layer, tab->selection}, std::nullopt);
}

}  // namespace

void add_image_handlers(std::vector<std::pair<std::string_view, Handler>>& t) {
    using raster::ColourMode;
    using raster::SampleDepth;
    t.emplace_back(names::ModeRgb, [](const CommandContext& c, const Command&) {
        change_colours(c.documents, ColourMode::rgb, std::nullopt);
    });
    t.emplace_back(names::ModeGray, [](const CommandContext& c, const Command&) {
        c.documents.add_to_recording(actions::step::Grayscale{});
        change_colours(c.documents, ColourMode::gray, std::nullopt);
    });
    t.emplace_back(names::Depth8, [](const CommandContext& c, const Command&) {
        change_colours(c.documents, std::nullopt, SampleDepth::u8);
    });
    t.emplace_back(names::Depth16, [](const CommandContext& c, const Command&) {
        change_colours(c.documents, std::nullopt, SampleDepth::u16);
    });
    t.emplace_back(names::CropToSelection, [](const CommandContext& c, const Command&) {
        crop_to_selection(c.documents, c.roads);
    });
    t.emplace_back(names::Trim, [](const CommandContext& c, const Command&) { trim(c.documents); });
}

}  // namespace corvel_app::editor::commands
