#pragma once
// What the properties of the active layer show under the layers list, as plain values: which
// sections in which order, the sections whose folding the preferences remember, and what the
// shape, fill and mask sections display. Also the parsed layer descriptions the panel reads on
// every refresh, kept while their bytes stay the same. Qt-free; the view reads these and calls
// the editor.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "corvel_app/panels_view/panels_view.h"
#include "raster/document.h"
#include "records/layer_extra.h"

namespace corvel_app::editor::panels {

enum class PropertySection : std::uint8_t { shape, adjustment, fill, text, text_fixed, mask };

// The section's key: "shape", "adjustment", "fill", "text", "text-fixed", "mask".
std::string_view property_section_key(PropertySection section);

// The sections of the layer, top first; `extra` is the layer's parsed description, if any.
// Every layer ends with the mask section.
std::vector<PropertySection> property_sections(const raster::Layer& layer,
                                               const records::LayerExtra* extra);

// The bit a remembered section's fold takes in the preferences' `folded` mask (1 << bit); none
// for keys the preferences do not remember. Keys compare exactly.
std::optional<std::uint32_t> section_fold_mask(std::string_view key);
// Whether the section shows open under the stored mask; none for keys not remembered.
std::optional<bool> section_open(std::uint32_t folded, std::string_view key);
// The mask after a section was opened or folded (corvel_app/panels_view/panels_view.h).
using panels_view::folded_after_toggle;

using Rgb8 = std::array<std::uint8_t, 3>;
// A swatch's channels: each clamped to 0..1, times 255, rounded.
Rgb8 swatch_colour(const std::array<float, 3>& rgb);

struct ShapeView {
    std::size_t kind = 0;  // the "shape-kind-layer" option: the spec's kind
    bool fill_on = false, stroke_on = false;
    Rgb8 fill{128, 128, 128}, stroke{128, 128, 128};  // mid grey while off
    double stroke_width = 0;
    std::optional<double> sides;   // polygons only
    std::optional<double> radius;  // rounded rectangles only
};
ShapeView shape_view(const records::ShapeSpec& spec);

enum class FillKind : std::uint8_t { solid, gradient, pattern };
struct FillView {
    FillKind kind = FillKind::solid;
    Rgb8 colour{0, 0, 0};                      // solid
    Rgb8 first{0, 0, 0}, last{255, 255, 255};  // gradient: the first and last stop
    double angle = 90;
    std::size_t gradient_option = 0;  // "grad-kind": 0 Straight, 1 Round, 2 Mirrored
    double scale_percent = 100;       // pattern
};
// The fill layer's section as shown in RGB, its colours converted from the document's mode;
// none for any other layer.
std::optional<FillView> fill_view(const raster::Document& doc, const raster::Layer& layer);
// The gradient kind an option of "grad-kind" sets: linear, radial, reflected.
raster::GradientKind gradient_kind_of_option(std::size_t option);

struct MaskView {
    bool has_mask = false;
    bool enabled = false;
    bool painting = false;  // the tab paints the mask
};
MaskView mask_view(const raster::Layer& layer, bool mask_painting);

// Parsed layer descriptions by layer id, each kept while the layer's description block is the
// same shared bytes (steps share them, so an unchanged layer is parsed once). `sweep` forgets
// the entries not looked up since the sweep before, so the cache holds only what is shown.
class LayerExtraCache {
  public:
    // The layer's description; null when it has none or it does not read.
    const records::LayerExtra* get(const raster::Layer& layer);
    void sweep();
    std::size_t size() const { return entries_.size(); }
    std::uint64_t parses() const { return parses_; }

  private:
    struct Entry {
        raster::SharedBytes bytes;  // held, so its address cannot be reused while cached
        std::optional<records::LayerExtra> extra;
        bool seen = true;
    };
    std::map<std::uint32_t, Entry> entries_;
    std::uint64_t parses_ = 0;
};

}  // namespace corvel_app::editor::panels
