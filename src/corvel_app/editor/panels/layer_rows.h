#pragma once
// The rows the layers panel lists, built from the shown document: top of the stack first, the
// contents of open groups below them one level deeper, folded groups' contents left out, a
// clipped layer one level deeper than the layer it clips to. Also the rules the rows' events
// need: reading a row's key back as a layer id, the effects badge, and where a dragged row
// lands. Qt-free; the view reads these and calls the editor.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "raster/document.h"

namespace corvel_app::editor::panels {

// What the row's picture box shows when there is no thumbnail image.
enum class LayerIcon : std::uint8_t { image, shapes, folder, sliders, paint_bucket, type, smart };

struct LayerPanelRow {
    std::uint32_t id = 0;
    std::string key;  // the id in decimal
    std::string name;
    unsigned depth = 0;
    bool visible = true;
    bool locked = false;  // the lock of every edit
    bool has_effects = false;
    bool has_mask = false;
    std::optional<bool> folded;  // groups only
    LayerIcon icon = LayerIcon::image;
    friend bool operator==(const LayerPanelRow&, const LayerPanelRow&) = default;
};

// (layer id, depth) top first; a group's contents follow it only while its own open flag is on,
// and not while its id is in `folded`.
std::vector<std::pair<std::uint32_t, unsigned>> panel_row_pairs(
    const raster::Document& doc, const std::set<std::uint32_t>& folded);

class LayerExtraCache;

// The rows of the list "layers". With `extras`, the layers' descriptions are read through it
// (the panel keeps one across refreshes) rather than parsed anew.
std::vector<LayerPanelRow> layer_list_rows(const raster::Document& doc,
                                           const std::set<std::uint32_t>& folded,
                                           LayerExtraCache* extras = nullptr);

// A row key read as a layer id: an optional "+", then decimal digits only, at most 4294967295.
std::optional<std::uint32_t> parse_row_id(std::string_view key);

// Whether the layer carries effects: a clipped run directly above it holds an effect layer, or
// the layer directly below it is one.
bool layer_has_effects(const raster::Document& doc, std::uint32_t id);
// A layer the layer-style sheet added to carry one effect of its neighbour.
bool is_effect_layer(const raster::Layer& layer);

// A row dropped on another: the dragged and target layer ids and whether the drag went up;
// none when either index is past the rows.
struct RowMove {
    std::uint32_t dragged = 0, target = 0;
    bool upward = false;
};
std::optional<RowMove> row_move(const std::vector<LayerPanelRow>& rows, std::size_t from,
                                std::size_t to);

}  // namespace corvel_app::editor::panels
