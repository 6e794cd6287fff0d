/*
 * Edits a document's layers in place and turns pixels into clipboard content. Merging down
 * flattens a group first, then rasterizes the layer below and joins the pair, so the lower layer's
 * id survives. Moving selected pixels works in float buffers: lift, clear the source, then blend
 * over what lies at the destination. Tree edits address layers by id and look them up again after
 * steps that may change the lists. The clipboard functions only read their source.
 */
#include "corvel_app/editor/layer_edit.h"

#include <algorithm>
#include <limits>

#include "corvel_app/ops/layer_tree.h"
#include "raster/composite.h"
#include "raster/morphology.h"
#include "records/layer_extra.h"

namespace corvel_app::editor {

namespace {

using raster::Document;
using raster::FloatBuffer;
using raster::Layer;

// Follows every index of the path but the last: for {2, 0, 1} it enters the children of top[2],
// then those of their entry 0, and returns that list if it has an entry 1. Null means that an
// index is out of range or that a layer on the way has no children. The path must not be empty,
// because its last index is read unconditionally.
raster::LayerList* list_holding(raster::LayerList& top, const raster::LayerPath& path) {
    raster::LayerList* list = &top;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i] >= list->size()) return nullptr;
        list = (*list)[path[i]].children();
        if (!list) return nullptr;
    }
    return path.back() < list->size() ? list : nullptr;
}

// Adds in 64 bits and clamps, so 2147483000 + 1000 gives 2147483647 instead of overflowing.
std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    const std::int64_t s = std::int64_t(a) + b;
    return std::int32_t(std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

ops::EditResult<std::uint32_t> flatten_group_layer(Document& doc, std::uint32_t id) {
    Layer* group = doc.layer_by_id_mut(id);
    if (!group) return common::err(EditRefusal::choose_layer_first);
    if (!group->is_group()) return common::err(EditRefusal::nothing_to_change);
    // The children are composited in a temporary document of the same size, mode and depth, so
    // layers outside the group do not contribute.
    Document inside;
    inside.pool = doc.pool;
    inside.width = doc.width;
    inside.height = doc.height;
    inside.mode = doc.mode;
    inside.depth = doc.depth;
    inside.resolution = 72.0;
    for (const Layer& child : *group->children()) inside.layers.push_back(child.clone());
    raster::TiledImage merged = raster::composite_all(inside);
    // Replacing the content drops the children, so the composite must be finished by now.
    group->kind = raster::PixelContent{std::move(merged)};
    if (group->blend == raster::BlendMode::pass_through) group->blend = raster::BlendMode::normal;
    return id;
}

ops::EditResult<std::uint32_t> merge_layer_down(Document& doc, std::uint32_t id) {
    const auto path = raster::find_layer_path(doc.layers, id);
    if (!path || path->empty()) return common::err(EditRefusal::choose_layer_first);
    raster::LayerList* list = list_holding(doc.layers, *path);
    if (!list) return common::err(EditRefusal::choose_layer_first);
    const std::size_t index = path->back();
    // Index 0 is the bottom of its own list; a group's lowest child does not merge with a layer
    // outside the group.
    if (index == 0) return common::err(EditRefusal::no_layer_below);
    const Layer& below = (*list)[index - 1];
    if (below.is_group()) return common::err(EditRefusal::group_has_no_pixels);
    // The id is copied because the reference may not outlive the edits that follow.
    const std::uint32_t below_id = below.id;
    if ((*list)[index].is_group()) {
        LUMARA_TRY(flatten_group_layer(doc, id));
        // Starts over with a fresh path and list; the layer now holds pixels, so this branch is
        // not taken again.
        return merge_layer_down(doc, id);
    }
    LUMARA_TRY(ops::rasterize_layer(doc, below_id));
    if (!raster::merge_layer_pair(doc, id)) return common::err(EditRefusal::no_layer_below);
    Layer* merged = doc.layer_by_id_mut(below_id);
    if (!merged) return common::err(EditRefusal::no_layer_below);
    records::write_layer_extra(*merged, std::nullopt);
    return below_id;
}

std::uint8_t move_selected_pixels(Document& doc, std::uint32_t id, const Selection& selection,
                                  std::int32_t dx, std::int32_t dy) {
    auto target = ops::paint_target(doc, id, false);
    if (!target) return std::uint8_t(target.error());
    raster::TiledImage& image = *target.value();
    // The work is limited to the bounds of the selection's content; an empty rectangle refuses
    // before any pixel changes.
    const IntRect source = selection.content_bounds();
    if (source.empty()) return std::uint8_t(EditRefusal::select_area_first);

    const bool has_alpha = image.extra_channels() > 0;
    const std::size_t spp = image.samples_per_pixel();
    // The lifted pixels: colour and their weight (the alpha times the selection, or the
    // selection alone for an image without alpha, whose last channel is a colour).
    FloatBuffer lifted = image.read_rect(source);
    const FloatBuffer weight = selection.read_rect(source);
    std::vector<float> lift_weight(lifted.width * lifted.height);
    for (std::size_t p = 0; p < lift_weight.size(); ++p) {
        const float s = weight.data[p * weight.channels];
        float* v = lifted.data.data() + p * spp;
        if (has_alpha) {
            // Alpha 0.8 under a selection of 0.5 lifts with weight 0.4; the colour channels stay
            // unweighted.
            v[spp - 1] *= s;
            lift_weight[p] = v[spp - 1];
        } else {
            lift_weight[p] = s;
        }
    }
    // Clearing comes after the lift, which needs the old pixels, and before the destination is
    // read, so where the two rectangles overlap the blend sees the cleared source.
    raster::clear_masked_pixels(image, selection);

    const IntRect moved{saturating_add(source.x0, dx), saturating_add(source.y0, dy),
                        saturating_add(source.x1, dx), saturating_add(source.y1, dy)};
    // A size that differs means saturation squeezed the rectangle at the edge of the coordinate
    // range. The buffers would no longer match pixel for pixel, so nothing is laid down, though
    // the source is already cleared.
    if (moved.width() != source.width() || moved.height() != source.height()) return 255;
    FloatBuffer under = image.read_rect(moved);
    const std::size_t cc = has_alpha ? spp - 1 : spp;
    for (std::size_t p = 0; p < lift_weight.size(); ++p) {
        const float sa = lift_weight[p];
        const float* s = lifted.data.data() + p * spp;
        float* d = under.data.data() + p * spp;
        if (!has_alpha) {
            for (std::size_t c = 0; c < cc; ++c) d[c] = (1 - sa) * d[c] + sa * s[c];
            continue;
        }
        const float da = d[spp - 1];
        // Source-over with unpremultiplied colour. With da 0.5 and sa 0.5, a is 0.75; a
        // destination colour of 1 under a lifted 0 becomes 0.25 / 0.75, about 0.33. The division
        // is skipped where both are fully transparent.
        const float a = da * (1 - sa) + sa;
        for (std::size_t c = 0; c < cc; ++c)
            d[c] = a > 0 ? (d[c] * da * (1 - sa) + s[c] * sa) / a : 0.0f;
        d[spp - 1] = a;
    }
    image.write_buffer(moved.x0, moved.y0, under);
    return 255;
}

FloatBuffer clipboard_pixels(const raster::TiledImage& source, const IntRect& rect,
                             const Selection* selection) {
    FloatBuffer pixels = source.read_rect(rect);
    std::optional<FloatBuffer> weight;
    if (selection) weight = selection->read_rect(rect);
    // With an alpha channel present, the selection scales the last channel and the layout stays as
    // it was.
    if (source.extra_channels() > 0) {
        if (weight)
            for (std::size_t p = 0; p < pixels.width * pixels.height; ++p)
                pixels.data[p * pixels.channels + pixels.channels - 1] *=
                    weight->data[p * weight->channels];
        return pixels;
    }
    // No alpha of its own: every pixel is opaque, and the selection becomes its alpha.
    FloatBuffer out = FloatBuffer::filled(pixels.width, pixels.height, pixels.channels + 1, 1.0f);
    for (std::size_t p = 0; p < pixels.width * pixels.height; ++p) {
        std::copy_n(pixels.data.data() + p * pixels.channels, pixels.channels,
                    out.data.data() + p * out.channels);
        // Without a selection the added channel keeps the 1.0 it was filled with.
        if (weight)
            out.data[p * out.channels + pixels.channels] = weight->data[p * weight->channels];
    }
    return out;
}

Document clipboard_document(const Document& picture, const IntRect& rect, FloatBuffer pixels) {
    Document clip;
    clip.pool = picture.pool;
    clip.width = rect.width();
    clip.height = rect.height();
    clip.mode = picture.mode;
    clip.depth = picture.depth;
    clip.profile = picture.profile;
    clip.resolution = 72.0;
    raster::TiledImage image =
        raster::TiledImage::new_layer_image(picture.pool, picture.mode, picture.depth);
    // The buffer lands at the origin, so the rectangle's position in the picture is not kept.
    image.write_buffer(0, 0, pixels);
    clip.layers.push_back(
        Layer::make(clip.next_layer_id++, "clip", raster::PixelContent{std::move(image)}));
    clip.layers.back().blend = raster::BlendMode::normal;
    return clip;
}

std::shared_ptr<const raster::Fill> clone_layer_payload(const raster::Fill& fill) {
    return std::make_shared<const raster::Fill>(fill);
}

void layer_rows_with_depth(const raster::LayerList& layers, std::uint32_t depth,
                           std::vector<std::pair<std::uint32_t, std::uint32_t>>& rows) {
    // Lists run from bottom to top, hence the reverse walk. Layer 1 below an open group 2 holding
    // 3 and 4 gives (2, 0), (4, 1), (3, 1), (1, 0); a closed group gives just its own row.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        rows.emplace_back(it->id, depth);
        if (const auto* group = std::get_if<raster::GroupContent>(&it->kind); group && group->open)
            layer_rows_with_depth(group->children, depth + 1, rows);
    }
}

}  // namespace corvel_app::editor
