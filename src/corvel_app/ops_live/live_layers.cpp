/*
 * Keeps text and shape layers editable by storing each spec in the layer's record beside the
 * pixels rendered from it. Adding a layer renders the spec, builds a layer with both and inserts
 * it; rendering again replaces pixels and spec together through one shared helper that checks the
 * layer first. A change of the canvas works in two steps: the specs and guides are moved and
 * scaled, which leaves the pixels alone, and rendering all live layers then brings the pixels in
 * line.
 */
#include "corvel_app/ops_live/live_layers.h"

#include <cmath>
#include <limits>

#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/curves.h"
#include "corvel_app/ops_live/render.h"
#include "l10n/live_texts.h"
#include "raster/decode_limits.h"
#include "raster/svg_path.h"
#include "records/doc_extra.h"

namespace corvel_app::ops {

using raster::TiledImage;

namespace {

// The longest side a picture may have, which a rendered text may not pass either.
constexpr std::uint32_t max_text_side = raster::DecodeLimits::opening().max_width;

raster::Layer new_live_layer(std::string name, raster::LayerKind kind, records::LayerExtra extra) {
    raster::Layer layer = raster::Layer::make(0, std::move(name), std::move(kind));
    records::write_layer_extra(layer, extra);
    return layer;
}

// Rewrites the path text in place; text that does not parse is left as it was and gives false.
// Callers pass either a pure shift (scale 1) or a pure scale (shift 0), so they do not depend on
// which of the two is applied first.
bool scale_svg(std::string& svg, double sx, double sy, double dx, double dy) {
    auto p = raster::parse_svg_path(svg);
    if (!p) return false;
    map_path(*p, sx, sy, dx, dy);
    svg = raster::path_to_svg(*p);
    return true;
}

}  // namespace

std::string text_layer_name(const std::string& text) {
    std::string first = text.substr(0, text.find('\n'));
    // The size is smaller only when a line break was found, so a carriage return is dropped only
    // as part of a Windows line end: "Hi\r\nyou" gives "Hi".
    if (first.size() < text.size() && !first.empty() && first.back() == '\r') first.pop_back();
    records::truncate_chars(first, 40);
    // Tested after the cut and on the first line only, so a text that starts with an empty line
    // gets the default name even if later lines have words.
    const bool blank = first.find_first_not_of(" \t\r\f\v") == std::string::npos;
    return blank ? std::string(l10n::live().text_layer) : first;
}

EditResult<std::uint32_t> add_text_layer(raster::Document& doc, std::optional<std::uint32_t> anchor,
                                         const records::TextSpec& spec) {
    // Rendered before a layer is built, so a refusal leaves the document without a new layer.
    auto image = render_text_layer_checked(doc, spec, max_text_side);
    if (!image.ok()) return common::err(image.error());
    records::LayerExtra extra;
    extra.text = spec;
    raster::Layer layer = new_live_layer(
        text_layer_name(spec.text),
        raster::TextContent{std::move(image).value(), spec.text, nullptr}, std::move(extra));
    return insert_layer(doc, anchor, std::move(layer));
}

std::uint32_t add_shape_layer(raster::Document& doc, std::optional<std::uint32_t> anchor,
                              const records::ShapeSpec& spec) {
    records::LayerExtra extra;
    extra.shape = spec;
    raster::Layer layer = new_live_layer(std::string(l10n::live().shape_layer),
                                         raster::PixelContent{render_shape_layer_pixels(doc, spec)},
                                         std::move(extra));
    return insert_layer(doc, anchor, std::move(layer));
}

namespace {
// Runs `apply` at most once and only after both checks, so callers may move their image and spec
// into it. The record is read first and written back whole, which keeps its other entries; a layer
// without a readable record starts from an empty one.
template <class Apply>
EditStatus rerender(raster::Document& doc, std::uint32_t id, Apply&& apply) {
    raster::Layer* layer = doc.layer_by_id_mut(id);
    if (!layer) return common::err(EditRefusal::choose_layer_first);
    if (layer->locks.all) return common::err(EditRefusal::layer_locked);
    records::LayerExtra extra =
        records::read_layer_extra(layer->kept_blocks).value_or(records::LayerExtra{});
    apply(*layer, extra);
    records::write_layer_extra(*layer, extra);
    return common::ok();
}
}  // namespace

EditStatus rerender_text_layer(raster::Document& doc, std::uint32_t id, records::TextSpec spec) {
    auto image = render_text_layer_checked(doc, spec, max_text_side);
    if (!image.ok()) return common::err(image.error());
    return rerender(doc, id, [&](raster::Layer& layer, records::LayerExtra& extra) {
        // The text is copied out of the spec before the next line moves the spec away; the two
        // lines must keep this order.
        layer.kind = raster::TextContent{std::move(image).value(), spec.text, nullptr};
        extra.text = std::move(spec);
    });
}

EditStatus rerender_shape_layer(raster::Document& doc, std::uint32_t id, records::ShapeSpec spec) {
    TiledImage image = render_shape_layer_pixels(doc, spec);
    return rerender(doc, id, [&](raster::Layer& layer, records::LayerExtra& extra) {
        layer.kind = raster::PixelContent{std::move(image)};
        extra.shape = std::move(spec);
    });
}

void rerender_live_layers(raster::Document& doc) {
    std::vector<std::uint32_t> ids;
    raster::append_layer_ids(doc.layers, ids);
    for (std::uint32_t id : ids) {
        const raster::Layer* layer = raster::find_layer_by_id(doc, id);
        if (!layer) continue;
        auto extra = records::read_layer_extra(layer->kept_blocks);
        if (!extra) continue;
        // Text wins when a record holds both specs. A refusal, such as for a locked layer, is
        // dropped so that the remaining layers are still rendered.
        if (extra->text)
            (void)rerender_text_layer(doc, id, *extra->text);
        else if (extra->shape)
            (void)rerender_shape_layer(doc, id, *extra->shape);
    }
}

void offset_shape_spec(records::ShapeSpec& spec, double dx, double dy) {
    spec.x0 += dx, spec.y0 += dy, spec.x1 += dx, spec.y1 += dy;
    // The path has its own picture coordinates, so it must move along with the corners.
    if (spec.path) scale_svg(*spec.path, 1, 1, dx, dy);
}

void transform_vector_layers(raster::Document& doc, double ox, double oy, double sx, double sy) {
    // Font size, corner radius and stroke width are single numbers for both axes, so they take the
    // smaller factor: with scales 2 and 3, size 12 becomes 24.
    const double k = std::isnan(sy) ? sx : std::min(sx, sy);
    std::vector<std::uint32_t> ids;
    raster::append_layer_ids(doc.layers, ids);
    for (std::uint32_t id : ids) {
        raster::Layer* layer = doc.layer_by_id_mut(id);
        if (!layer) continue;
        auto extra = records::read_layer_extra(layer->kept_blocks);
        if (!extra) continue;
        if (extra->text) {
            records::TextSpec& t = *extra->text;
            // The offset is added before scaling: x 10 with offset 5 and scale 2 becomes 30. The
            // shape below gets the same result by shifting first and scaling after.
            t.x = (t.x + ox) * sx;
            t.y = (t.y + oy) * sy;
            t.size = float(double(t.size) * k);
            if (t.width) *t.width *= sx;
        }
        if (extra->shape) {
            records::ShapeSpec& s = *extra->shape;
            offset_shape_spec(s, ox, oy);
            s.x0 *= sx, s.x1 *= sx, s.y0 *= sy, s.y1 *= sy;
            s.radius *= k;
            s.stroke_width *= k;
            if (s.path) scale_svg(*s.path, sx, sy, 0, 0);
        }
        records::write_layer_extra(*layer, extra);
    }
    records::DocExtra guides = records::doc_extra(doc);
    for (records::Guide& g : guides.guides) g.at = g.vertical ? (g.at + ox) * sx : (g.at + oy) * sy;
    records::store_doc_extra(doc, guides);
}

}  // namespace corvel_app::ops
