/*
 * Turns the active layer into plain values the properties view can show: the sections it gets,
 * whether each is open, and what the shape, fill and mask sections display. Colours pass through
 * swatch_colour, fill colours after conversion from the document's mode, so odd floats never reach
 * the 8-bit channels. The functions keep no state; only LayerExtraCache does, and its user looks
 * up the shown layers with get and then calls sweep to drop the rest.
 */
#include "corvel_app/editor/panels/properties.h"

#include <algorithm>
#include <cmath>

#include "corvel_app/ops/colour_convert.h"

namespace corvel_app::editor::panels {
namespace {

// The bit is part of the stored mask's meaning, so changing one would apply old stored folds to
// another section.
struct FoldKey {
    std::string_view key;
    unsigned bit;
};
// The sections whose folding outlives the panel, each with its bit in `folded`.
constexpr std::array<FoldKey, 7> fold_keys{{{"document", 0},
                                            {"text", 1},
                                            {"adjustment", 2},
                                            {"fill", 3},
                                            {"shape", 4},
                                            {"mask", 5},
                                            {"actions", 6}}};

// A colour without components shows as black instead of going to the conversion.
Rgb8 shown(const raster::Document& doc, const std::vector<float>& values) {
    if (values.empty()) return {0, 0, 0};
    return swatch_colour(ops::mode_colour_to_rgb(doc.profile, doc.mode, values));
}

}  // namespace

// The return after the switch serves a value outside the enumeration; the switch has no default,
// so a compiler can warn when a new section has no case.
std::string_view property_section_key(PropertySection section) {
    switch (section) {
        case PropertySection::shape:
            return "shape";
        case PropertySection::adjustment:
            return "adjustment";
        case PropertySection::fill:
            return "fill";
        case PropertySection::text:
            return "text";
        case PropertySection::text_fixed:
            return "text-fixed";
        case PropertySection::mask:
            return "mask";
    }
    return "mask";
}

// The else-if chain yields at most one content section before the mask. An adjustment or fill
// layer whose content pointer is empty gets the mask section alone, and text without a parsed text
// description gets the fixed variant.
std::vector<PropertySection> property_sections(const raster::Layer& layer,
                                               const records::LayerExtra* extra) {
    std::vector<PropertySection> out;
    if (std::holds_alternative<raster::PixelContent>(layer.kind) && extra && extra->shape)
        out.push_back(PropertySection::shape);
    else if (const auto* a = std::get_if<raster::AdjustmentContent>(&layer.kind);
             a && a->adjustment)
        out.push_back(PropertySection::adjustment);
    else if (const auto* f = std::get_if<raster::FillContent>(&layer.kind); f && f->fill)
        out.push_back(PropertySection::fill);
    else if (std::holds_alternative<raster::TextContent>(layer.kind))
        out.push_back(extra && extra->text ? PropertySection::text : PropertySection::text_fixed);
    out.push_back(PropertySection::mask);
    return out;
}

std::optional<std::uint32_t> section_fold_mask(std::string_view key) {
    for (const FoldKey& k : fold_keys)
        if (k.key == key) return std::uint32_t(1) << k.bit;
    return std::nullopt;
}

// A set bit means folded, so a mask of 0 opens every remembered section. With 8, "fill" (bit 3) is
// folded and "mask" (bit 5) is open; "text-fixed" has no bit and gives none.
std::optional<bool> section_open(std::uint32_t folded, std::string_view key) {
    const auto mask = section_fold_mask(key);
    if (!mask) return std::nullopt;
    return (folded & *mask) == 0;
}

Rgb8 swatch_colour(const std::array<float, 3>& rgb) {
    Rgb8 out{};
    for (std::size_t i = 0; i < 3; ++i) {
        const float c = std::isfinite(rgb[i]) ? std::clamp(rgb[i], 0.0f, 1.0f) : 0.0f;
        out[i] = std::uint8_t(std::lround(c * 255.0f));
    }
    return out;
}

// The kind is capped at 4 to stay a valid option index. Sides and radius are set only for the kind
// that uses them, so the view can tell by their presence which field applies.
ShapeView shape_view(const records::ShapeSpec& spec) {
    ShapeView v;
    v.kind = std::min<std::size_t>(std::size_t(spec.kind), 4);
    v.fill_on = spec.fill.has_value();
    v.stroke_on = spec.stroke.has_value();
    if (spec.fill) v.fill = swatch_colour(*spec.fill);
    if (spec.stroke) v.stroke = swatch_colour(*spec.stroke);
    v.stroke_width = spec.stroke_width;
    if (spec.kind == records::ShapeKind::polygon) v.sides = double(spec.sides);
    if (spec.kind == records::ShapeKind::round_rect) v.radius = spec.radius;
    return v;
}

std::optional<FillView> fill_view(const raster::Document& doc, const raster::Layer& layer) {
    const auto* content = std::get_if<raster::FillContent>(&layer.kind);
    if (!content || !content->fill) return std::nullopt;
    FillView v;
    if (const auto* s = std::get_if<raster::SolidFill>(content->fill.get())) {
        v.kind = FillKind::solid;
        v.colour = shown(doc, s->color);
    } else if (const auto* g = std::get_if<raster::Gradient>(content->fill.get())) {
        v.kind = FillKind::gradient;
        // A gradient without stops keeps the black to white defaults, as front and back need at
        // least one stop.
        if (!g->stops.empty()) {
            v.first = shown(doc, g->stops.front().color);
            v.last = shown(doc, g->stops.back().color);
        }
        v.angle = std::isfinite(g->angle) ? g->angle : 90.0;
        v.gradient_option = g->kind == raster::GradientKind::reflected ? 2
                            : g->kind == raster::GradientKind::radial  ? 1
                                                                       : 0;
    } else if (const auto* p = std::get_if<raster::PatternFill>(content->fill.get())) {
        v.kind = FillKind::pattern;
        // The stored scale is a factor: 0.256 shows as 26 percent.
        v.scale_percent = std::isfinite(p->scale) ? std::round(double(p->scale) * 100.0) : 100.0;
    }
    return v;
}

// The inverse of the option chosen in fill_view; the two must change together. Any option other
// than 1 and 2 means linear, just as any other kind shows as option 0 there.
raster::GradientKind gradient_kind_of_option(std::size_t option) {
    switch (option) {
        case 1:
            return raster::GradientKind::radial;
        case 2:
            return raster::GradientKind::reflected;
        default:
            return raster::GradientKind::linear;
    }
}

MaskView mask_view(const raster::Layer& layer, bool mask_painting) {
    MaskView v;
    v.has_mask = layer.mask.has_value();
    v.enabled = layer.mask && layer.mask->enabled;
    v.painting = mask_painting;
    return v;
}

// Compares the shared bytes' pointer, not their content. A new entry holds no bytes and so differs
// from any real block, which makes the first lookup parse. A failed parse is kept as well, so
// unreadable bytes are not tried again on each refresh. The returned pointer ends when the entry
// is dropped or parsed anew.
const records::LayerExtra* LayerExtraCache::get(const raster::Layer& layer) {
    const raster::SharedBytes* bytes = nullptr;
    for (const raster::KeptBlock& b : layer.kept_blocks)
        if (b.key == records::kLayerExtraKey) {
            bytes = &b.bytes;
            break;
        }
    // The layer no longer has a description, so an entry left from before must go too.
    if (!bytes || !*bytes) {
        entries_.erase(layer.id);
        return nullptr;
    }
    Entry& e = entries_[layer.id];
    if (e.bytes != *bytes) {
        e.bytes = *bytes;
        e.extra = records::parse_layer_extra(**bytes);
        ++parses_;
    }
    e.seen = true;
    return e.extra ? &*e.extra : nullptr;
}

// Entries looked up since the last sweep survive, and their flag is cleared for the next round: an
// entry read once stays through the first sweep and goes at the second.
void LayerExtraCache::sweep() {
    std::erase_if(entries_, [](const auto& kv) { return !kv.second.seen; });
    for (auto& [id, e] : entries_) e.seen = false;
}

}  // namespace corvel_app::editor::panels
