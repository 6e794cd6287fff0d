/*
 * Edits the layers of a document: inserting, deleting, clipping, moving, warping, turning,
 * rasterizing and flattening them. Callers name a layer by its id, which is turned into an index
 * path or a pointer on every call, so no position in the list has to be remembered between edits.
 * An edit that cannot be done returns an EditRefusal, and the two text functions turn that into
 * words for the user. The move changes the document directly, while the warp and the turn work on
 * a clone that replaces the document only on success. New ids come from the document's
 * next_layer_id counter.
 */
#include "corvel_app/ops/layer_tree.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "corvel_app/ops/tile_ops.h"
#include "l10n/edit_texts.h"
#include "raster/composite.h"
#include "raster/decode_limits.h"
#include "raster/fill_render.h"
#include "raster/svg_path.h"
#include "raster/transform.h"
#include "records/layer_extra.h"

namespace corvel_app::ops {

using raster::Layer;
using raster::LayerPath;

std::string_view edit_refusal_text(EditRefusal r) {
    const l10n::EditTexts& t = l10n::edit();
    switch (r) {
        case EditRefusal::layer_locked:
            return t.layer_locked;
        case EditRefusal::drawn_from_settings:
            return t.drawn_from_settings;
        case EditRefusal::group_has_no_pixels:
            return t.group_has_no_pixels;
        case EditRefusal::adjustment_layer:
            return t.adjustment_layer;
        case EditRefusal::select_area_first:
            return t.select_area_first;
        case EditRefusal::last_layer:
            return t.last_layer;
        case EditRefusal::no_layer_below:
            return t.no_layer_below;
        case EditRefusal::choose_layer_first:
            return t.choose_layer_first;
        case EditRefusal::nothing_to_change:
            return t.nothing_to_change;
        case EditRefusal::too_large:
            return t.too_large;
        case EditRefusal::colour_pictures_only:
            return t.colour_pictures_only;
        case EditRefusal::scratch_full:
            return t.scratch_full;
    }
    // Reached only by a value that matches none of the cases, so a text is returned even then.
    return t.nothing_to_change;
}

// Only scratch_full with a pool at hand names the folder; a null pool falls back to the fixed
// text.
std::string edit_refusal_message(EditRefusal r, const raster::TilePool* pool) {
    if (r == EditRefusal::scratch_full && pool)
        return l10n::fill_placeholders(l10n::edit().scratch_full_in,
                                       {{"folder", pool->scratch_folder().string()}});
    return std::string(edit_refusal_text(r));
}

namespace {

// The last index of a path is the position inside the returned list and is not followed. For the
// path {2, 0, 3} the loop enters the children of layer 2, then those of its child 0, and returns
// that list. The path must be fresh and not empty, because the indexes and the children pointers
// are used unchecked.
raster::LayerList& list_of(raster::LayerList& top, const LayerPath& path) {
    raster::LayerList* list = &top;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) list = (*list)[path[i]].children();
    return *list;
}

// The answer comes from the layer's kept blocks and not from its kind: a shape is stored as a
// pixel layer with a shape record beside it.
bool has_shape(const Layer& l) {
    const auto extra = records::read_layer_extra(l.kept_blocks);
    return extra && extra->shape;
}

bool is_adjustment(const Layer& l) {
    return std::holds_alternative<raster::AdjustmentContent>(l.kind) ||
           std::holds_alternative<raster::KeptAdjustmentContent>(l.kind);
}

}  // namespace

// The id already in `layer` is overwritten with a new one, which is returned. The layer goes
// directly after the anchor in the anchor's own list, so an anchor at index 1 inside a group puts
// it at index 2 of that group. With no anchor, or one that is not found, it goes to the end of the
// top list.
std::uint32_t insert_layer(raster::Document& doc, std::optional<std::uint32_t> anchor,
                           raster::Layer layer) {
    const std::uint32_t id = doc.next_layer_id++;
    layer.id = id;
    if (anchor) {
        if (auto path = raster::find_layer_path(doc.layers, *anchor)) {
            raster::LayerList& list = list_of(doc.layers, *path);
            const std::size_t at = std::min(path->back() + 1, list.size());
            list.insert(list.begin() + std::ptrdiff_t(at), std::move(layer));
            return id;
        }
    }
    doc.layers.push_back(std::move(layer));
    return id;
}

EditStatus delete_layer(raster::Document& doc, std::uint32_t id) {
    if (raster::layer_count(doc.layers) < 2) return common::err(EditRefusal::last_layer);
    // A single top-level layer may be a group holding others, so the count above can pass although
    // removing it would empty the document.
    if (doc.layers.size() == 1 && doc.layers[0].id == id)
        return common::err(EditRefusal::last_layer);
    if (!doc.remove_layer(id)) return common::err(EditRefusal::choose_layer_first);
    return common::ok();
}

EditStatus toggle_clipping(raster::Document& doc, std::uint32_t id) {
    const auto path = raster::find_layer_path(doc.layers, id);
    if (!path) return common::err(EditRefusal::choose_layer_first);
    Layer* l = raster::layer_at_path(doc.layers, *path);
    // Index 0 has nothing beneath it in its own list to clip to. A layer there that is already
    // clipped may still be released.
    if (path->back() == 0 && !l->clipped) return common::err(EditRefusal::no_layer_below);
    l->clipped = !l->clipped;
    return common::ok();
}

// An unknown id gives the top list. The result refers into the document, so it must not be kept
// across an edit of the layers.
const raster::LayerList& sibling_layers(const raster::Document& doc, std::uint32_t id) {
    const auto path = raster::find_layer_path(doc.layers, id);
    if (!path) return doc.layers;
    const raster::LayerList* list = &doc.layers;
    for (std::size_t i = 0; i + 1 < path->size(); ++i) list = (*list)[(*path)[i]].children();
    return *list;
}

// A path with one index is a top-level layer and has no parent; otherwise the path without its
// last index leads to the group.
std::optional<std::uint32_t> parent_group_id(const raster::Document& doc, std::uint32_t id) {
    const auto path = raster::find_layer_path(doc.layers, id);
    if (!path || path->size() < 2) return std::nullopt;
    const LayerPath parent(path->begin(), path->end() - 1);
    return raster::layer_at_path(doc.layers, parent)->id;
}

std::vector<std::uint32_t> collect_layer_ids(const raster::LayerList& layers) {
    std::vector<std::uint32_t> out;
    raster::append_layer_ids(layers, out);
    return out;
}

// Falls back to the merged picture when the id is unknown or the layer has no image of its own.
raster::TiledImage layer_pixels_or_merged(const raster::Document& doc, std::uint32_t id,
                                          bool all_layers) {
    if (!all_layers)
        if (const Layer* l = raster::find_layer_by_id(doc, id))
            if (const raster::TiledImage* img = l->content_image()) return *img;
    return raster::composite_all(doc);
}

// The order of the tests matters: the full lock stops everything, while the pixel lock is tested
// after the mask branch and so does not stop painting on a mask. The returned pointer belongs to
// the layer and lasts only as long as that layer's content stays in place.
EditResult<raster::TiledImage*> paint_target(raster::Document& doc, std::uint32_t id,
                                             bool edit_mask) {
    Layer* l = doc.layer_by_id_mut(id);
    if (!l) return common::err(EditRefusal::choose_layer_first);
    if (l->locks.all) return common::err(EditRefusal::layer_locked);
    if (edit_mask) {
        if (!l->mask) return common::err(EditRefusal::nothing_to_change);
        return &l->mask->image;
    }
    if (l->locks.pixels) return common::err(EditRefusal::layer_locked);
    if (auto* p = std::get_if<raster::PixelContent>(&l->kind)) {
        // Painted pixels would disagree with the shape record, so the layer has to go through
        // rasterize_layer first.
        if (has_shape(*l)) return common::err(EditRefusal::drawn_from_settings);
        return &p->image;
    }
    if (l->is_group()) return common::err(EditRefusal::group_has_no_pixels);
    if (is_adjustment(*l)) return common::err(EditRefusal::adjustment_layer);
    return common::err(EditRefusal::drawn_from_settings);
}

EditStatus rasterize_layer(raster::Document& doc, std::uint32_t id) {
    Layer* l = doc.layer_by_id_mut(id);
    if (!l) return common::err(EditRefusal::choose_layer_first);
    if (l->locks.all) return common::err(EditRefusal::layer_locked);
    if (l->is_group()) return common::err(EditRefusal::group_has_no_pixels);
    if (is_adjustment(*l)) return common::err(EditRefusal::adjustment_layer);
    raster::TiledImage store;
    if (auto* f = std::get_if<raster::FillContent>(&l->kind)) {
        store = raster::TiledImage::new_layer_image(doc.pool, doc.mode, doc.depth);
        const unsigned n = raster::colour_channels(doc.mode);
        const Rect canvas = picture_rect(doc);
        // Stands in for a fill layer that carries no fill; it is static because `fill` below is a
        // reference.
        static const raster::Fill empty_fill = raster::SolidFill{};
        const raster::Fill& fill = f->fill ? *f->fill : empty_fill;
        for (const TileKey& k : TiledImage::tiles_in_rect(canvas)) {
            // Tiles at the right and bottom edges can reach past the canvas, so each is cut to it
            // and pixels are rendered only inside the picture.
            const Rect r = k.rect().intersect(canvas);
            store.write_buffer(r.x0, r.y0,
                               raster::render_gradient_fill(fill, r, n, doc.width, doc.height));
        }
    } else {
        // The image is copied out before `kind` is replaced below, since that assignment destroys
        // the content holding it.
        store = *l->content_image();  // pixel, text or smart
    }
    l->kind = raster::PixelContent{std::move(store)};
    // A shape record left behind would keep has_shape true, and paint_target would go on refusing
    // the layer.
    records::write_layer_extra(*l, std::nullopt);
    return common::ok();
}

// Moves one layer without entering its children; offset_layer calls it for each id it gathered.
// Whatever is moved here must also be counted by add_moved_extent.
static void offset_one(Layer& l, std::int32_t dx, std::int32_t dy) {
    if (auto extra = records::read_layer_extra(l.kept_blocks)) {
        if (extra->text) {
            extra->text->x += dx;
            extra->text->y += dy;
        }
        if (auto& s = extra->shape) {
            s->x0 += dx, s->x1 += dx, s->y0 += dy, s->y1 += dy;
            if (s->path)
                if (auto path = raster::parse_svg_path(*s->path)) {
                    raster::VectorMask vm;
                    vm.path = std::move(*path);
                    vm.translate(dx, dy);
                    s->path = raster::path_to_svg(vm.path);
                }
        }
        records::write_layer_extra(l, extra);
    }
    if (raster::TiledImage* img = l.content_image()) *img = img->offset_copy(dx, dy);
    if (auto* f = std::get_if<raster::FillContent>(&l.kind); f && f->fill) {
        // The fill is shared and const, so a changed copy gets a new pointer and other holders of
        // the old fill do not see the move.
        raster::Fill moved = *f->fill;
        if (auto* g = std::get_if<raster::Gradient>(&moved)) {
            g->offset_x += float(dx);
            g->offset_y += float(dy);
        }
        f->fill = std::make_shared<const raster::Fill>(std::move(moved));
    }
    // An unlinked mask stays where it is, while the vector mask below always moves.
    if (l.mask && l.mask->linked) l.mask->image = l.mask->image.offset_copy(dx, dy);
    if (l.vector_mask) l.vector_mask->translate(dx, dy);
}

// The locks tested are those of the named layer. For a group the ids of its contents are moved,
// and the group's own id is not among them.
EditStatus offset_layer(raster::Document& doc, std::uint32_t id, std::int32_t dx, std::int32_t dy) {
    if (dx == 0 && dy == 0) return common::ok();
    Layer* l = doc.layer_by_id_mut(id);
    if (!l) return common::err(EditRefusal::choose_layer_first);
    if (l->locks.all || l->locks.position) return common::err(EditRefusal::layer_locked);
    std::vector<std::uint32_t> ids;
    if (const auto* c = l->children())
        ids = collect_layer_ids(*c);
    else
        ids.push_back(id);
    for (std::uint32_t each : ids)
        if (Layer* m = doc.layer_by_id_mut(each)) offset_one(*m, dx, dy);
    return common::ok();
}

namespace {

// Adds what offset_one moves of `l` and, for a group, of every layer inside it; false when one
// of them draws past its stores.
bool add_moved_extent(const Layer& l, raster::Rect& extent) {
    // A vector mask or a fill is not bounded by stored tiles, so no extent can be given for it.
    if (l.vector_mask || std::holds_alternative<raster::FillContent>(l.kind)) return false;
    if (const raster::TiledImage* img = l.content_image())
        extent = extent.united(img->stored_extent());
    if (l.mask && l.mask->linked) extent = extent.united(l.mask->image.stored_extent());
    if (const auto* c = l.children())
        for (const Layer& child : *c)
            if (!add_moved_extent(child, extent)) return false;
    return true;
}

}  // namespace

// Tells which area offset_layer would move. No value means an unknown id or a layer whose extent
// cannot be told from its tiles, which is different from an extent that nothing was added to.
std::optional<raster::Rect> offset_layer_extent(const raster::Document& doc, std::uint32_t id) {
    const Layer* l = raster::find_layer_by_id(doc, id);
    if (!l) return std::nullopt;
    raster::Rect extent;
    // A moved group moves what it holds, not its own masks.
    if (const auto* c = l->children()) {
        for (const Layer& child : *c)
            if (!add_moved_extent(child, extent)) return std::nullopt;
    } else if (!add_moved_extent(*l, extent)) {
        return std::nullopt;
    }
    return extent;
}

// The matrix is row by row with the shift in m[2] and m[5]; the last row is not read, so it must
// be affine. With {0, -1, 100, 1, 0, 0, 0, 0, 1} the point (10, 20) becomes (80, 10). Both results
// are worked out before `p` is assigned, so the second still uses the old x.
void transform_vector_mask(raster::VectorMask& mask, const Matrix3& m) {
    for (raster::PathElement& e : mask.path)
        for (raster::PointF& p : e.pts)
            p = {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
}

namespace {

EditResult<TiledImage> warp(const TiledImage& img, const Matrix3& m, raster::ResampleFilter f,
                            std::stop_token stop = {}) {
    auto r = raster::warp_image(img, m, f, std::move(stop));
    if (!r) return common::err(EditRefusal::too_large);
    return std::move(r).value();
}

}  // namespace

// Calls itself for the children of a group, each of which is tested for its own locks. A refusal
// can come after some layers have already been warped, so it must be run on a copy, as
// transform_layer does.
static EditStatus transform_in_place(raster::Document& doc, std::uint32_t id, const Matrix3& m,
                                     const std::stop_token& stop) {
    Layer* l = doc.layer_by_id_mut(id);
    if (!l) return common::err(EditRefusal::choose_layer_first);
    if (l->locks.all || l->locks.position) return common::err(EditRefusal::layer_locked);
    if (const auto* c = l->children()) {
        std::vector<std::uint32_t> kids;
        for (const Layer& k : *c) kids.push_back(k.id);
        for (std::uint32_t k : kids) LUMARA_TRY(transform_in_place(doc, k, m, stop));
        // Looked up again after the children were changed, instead of relying on the pointer from
        // before the recursion.
        l = doc.layer_by_id_mut(id);
    } else {
        // Text and shapes become plain pixels first, because their settings would no longer
        // describe the warped result. The image is fetched only afterwards, as rasterizing
        // replaces the content.
        if (std::holds_alternative<raster::TextContent>(l->kind) ||
            (std::holds_alternative<raster::PixelContent>(l->kind) && has_shape(*l)))
            LUMARA_TRY(rasterize_layer(doc, id));
        if (raster::TiledImage* img = l->content_image())
            *img = LUMARA_TRY(warp(*img, m, raster::ResampleFilter::bicubic, stop));
    }
    // The masks follow the pixels so they stay aligned (a group's own linked mask too).
    if (l->mask && l->mask->linked)
        l->mask->image =
            LUMARA_TRY(warp(l->mask->image, m, raster::ResampleFilter::bilinear, stop));
    if (l->vector_mask) transform_vector_mask(*l->vector_mask, m);
    return common::ok();
}

EditStatus transform_layer(raster::Document& doc, std::uint32_t id, const Matrix3& m,
                           std::stop_token stop) {
    // Worked on a copy so that a refusal part way through leaves the document untouched.
    raster::Document work = doc.shallow_clone();
    LUMARA_TRY(transform_in_place(work, id, m, stop));
    doc = std::move(work);
    return common::ok();
}

// Size of the upright box around the turned picture, in whole pixels and at least 1 each way. 400
// by 300 at 30 degrees gives 346.4 + 150 = 496 wide and 200 + 259.8 = 460 high. The absolute
// values make it hold for angles in any quadrant.
std::array<double, 2> rotated_size(std::uint32_t width, std::uint32_t height, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double W = width, H = height;
    return {std::max(std::round(std::fabs(c) * W + std::fabs(s) * H), 1.0),
            std::max(std::round(std::fabs(s) * W + std::fabs(c) * H), 1.0)};
}

EditStatus rotate_by_degrees(raster::Document& doc, double degrees) {
    // An infinite or NaN angle would give NaN sizes, which pass the limit tests below because
    // comparisons with NaN are false.
    if (!std::isfinite(degrees)) return common::err(EditRefusal::nothing_to_change);
    const auto [w2, h2] = rotated_size(doc.width, doc.height, degrees);
    constexpr raster::DecodeLimits lim = raster::DecodeLimits::opening();
    // Tested while still doubles, so the casts to 32 bits further down cannot overflow.
    if (w2 > lim.max_width || h2 > lim.max_height || w2 * h2 > double(lim.max_pixels))
        return common::err(EditRefusal::too_large);
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double W = doc.width, H = doc.height;
    // The shift takes the centre of the old picture to the centre of the new one. For 400 by 300
    // at 90 degrees the new size is 300 by 400, tx is 150 + 150 = 300 and ty is 200 - 200 = 0, so
    // (0, 0) lands on (300, 0) and (0, 300) on (0, 0).
    const double tx = w2 / 2 - c * W / 2 + s * H / 2, ty = h2 / 2 - s * W / 2 - c * H / 2;
    const Matrix3 m = {c, -s, tx, s, c, ty, 0, 0, 1};
    raster::Document work = doc.shallow_clone();
    // The callback has to return an image and has no way to report an error, so the first failure
    // is noted here. Later stores are then handed back unwarped, and the whole clone is dropped.
    bool refused = false;
    raster::visit_layer_stores(
        work.layers,
        [&](const TiledImage& img) {
            if (refused) return img;
            auto r = raster::warp_image(img, m, raster::ResampleFilter::bicubic);
            if (!r) {
                refused = true;
                return img;
            }
            return std::move(r).value();
        },
        [&](raster::VectorMask& vm) { transform_vector_mask(vm, m); });
    if (refused) return common::err(EditRefusal::too_large);
    work.width = std::uint32_t(w2);
    work.height = std::uint32_t(h2);
    work.drop_geometry_resources();
    // Text and shape records hold positions from before the turn, so they are cleared on every
    // layer, those in groups included.
    for (std::uint32_t id : collect_layer_ids(work.layers))
        if (Layer* l = work.layer_by_id_mut(id)) records::write_layer_extra(*l, std::nullopt);
    doc = std::move(work);
    return common::ok();
}

std::uint32_t flatten(raster::Document& doc) {
    // Merged before the list is cleared, since the layers are its source.
    raster::TiledImage merged = raster::composite_all(doc);
    const std::uint32_t id = doc.next_layer_id++;
    Layer l = Layer::make(id, std::string(l10n::edit().background),
                          raster::PixelContent{std::move(merged)});
    doc.layers.clear();
    doc.layers.push_back(std::move(l));
    return id;
}

}  // namespace corvel_app::ops
