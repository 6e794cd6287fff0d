/*
 * Flattens the document's layer tree into the rows the layers panel lists, and answers what the
 * rows' events ask. layer_list_rows first walks the whole tree with gather, which records facts by
 * layer id, then takes order and depth from panel_row_pairs and joins the two by id. The facts
 * point into the document, so it must not change while the rows are built; the finished rows hold
 * copies.
 */
#include "corvel_app/editor/panels/layer_rows.h"

#include <charconv>
#include <unordered_map>

#include "corvel_app/editor/layer_edit.h"
#include "corvel_app/editor/panels/properties.h"
#include "corvel_app/ops/layer_tree.h"
#include "records/layer_extra.h"

namespace corvel_app::editor::panels {
namespace {

// The cases are positions in the `kind` variant, so reordering its alternatives would change the
// icons without a compile error. `shape` counts only for index 0.
LayerIcon icon_of(const raster::Layer& l, bool shape) {
    switch (l.kind.index()) {
        case 0:
            return shape ? LayerIcon::shapes : LayerIcon::image;
        case 1:
            return LayerIcon::folder;
        case 2:
        case 6:
            return LayerIcon::sliders;
        case 3:
            return LayerIcon::paint_bucket;
        case 4:
            return LayerIcon::type;
        default:
            return LayerIcon::smart;
    }
}

}  // namespace

// Skips folded contents by depth alone, as the flat list has no parent links. With depths A 0, B
// 1, C 2, D 0 and A folded, B and C are deeper than 0 and are left out; D is not, so it ends the
// skip and gets its row.
std::vector<std::pair<std::uint32_t, unsigned>> panel_row_pairs(
    const raster::Document& doc, const std::set<std::uint32_t>& folded) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
    layer_rows_with_depth(doc.layers, 0, all);
    std::vector<std::pair<std::uint32_t, unsigned>> out;
    out.reserve(all.size());
    std::optional<std::uint32_t> folded_depth;  // inside a folded group of this depth
    for (const auto& [id, depth] : all) {
        if (folded_depth && depth > *folded_depth) continue;
        folded_depth.reset();
        out.emplace_back(id, depth);
        if (folded.contains(id)) folded_depth = depth;
    }
    return out;
}

bool is_effect_layer(const raster::Layer& layer) {
    const auto extra = records::read_layer_extra(layer.kept_blocks);
    if (!extra || !extra->other.is_object()) return false;
    const auto e = extra->other.find("effect");
    return e != extra->other.end() && e->is_boolean() && e->get<bool>();
}

// Looks among siblings only, where a higher index is higher in the stack. For a layer at 2 with
// clipped layers at 3 and 4, both are tried, and an unclipped one at 5 ends the run. An id not in
// the list gives false.
bool layer_has_effects(const raster::Document& doc, std::uint32_t id) {
    const raster::LayerList& list = ops::sibling_layers(doc, id);
    std::size_t at = list.size();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) at = i;
    if (at == list.size()) return false;
    for (std::size_t i = at + 1; i < list.size() && list[i].clipped; ++i)
        if (is_effect_layer(list[i])) return true;
    return at > 0 && is_effect_layer(list[at - 1]);
}

namespace {

// What the rows need of every layer, found in one walk of the tree: the layer, whether it is
// an effect layer, and its shape description's presence (each record parsed once).
struct LayerFacts {
    const raster::Layer* layer = nullptr;
    bool has_effects = false;
    bool shape = false;
};

bool marks_effect(const records::LayerExtra* extra) {
    if (!extra || !extra->other.is_object()) return false;
    const auto e = extra->other.find("effect");
    return e != extra->other.end() && e->is_boolean() && e->get<bool>();
}

// Two passes, because a layer's badge depends on the neighbour above it, which the first pass has
// not read yet. Each group's children are a list of their own, so neighbours never count across a
// group's edge.
void gather(const raster::LayerList& list, std::unordered_map<std::uint32_t, LayerFacts>& out,
            LayerExtraCache* extras) {
    std::vector<bool> effect(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::optional<records::LayerExtra> parsed;
        const records::LayerExtra* extra = nullptr;
        // With a cache, `extra` points into it; without one it points at `parsed`, which ends with
        // this turn of the loop. So only booleans are carried out of it.
        if (extras) {
            extra = extras->get(list[i]);
        } else if (!list[i].kept_blocks.empty()) {
            parsed = records::read_layer_extra(list[i].kept_blocks);
            extra = parsed ? &*parsed : nullptr;
        }
        LayerFacts& f = out[list[i].id];
        f.layer = &list[i];
        f.shape = extra && extra->shape;
        effect[i] = marks_effect(extra);
    }
    // The same rule as layer_has_effects, for the whole list at once.
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool has = i > 0 && effect[i - 1];
        for (std::size_t j = i + 1; !has && j < list.size() && list[j].clipped; ++j)
            has = effect[j];
        out[list[i].id].has_effects = has;
        if (const auto* children = list[i].children()) gather(*children, out, extras);
    }
}

}  // namespace

std::vector<LayerPanelRow> layer_list_rows(const raster::Document& doc,
                                           const std::set<std::uint32_t>& folded,
                                           LayerExtraCache* extras) {
    std::unordered_map<std::uint32_t, LayerFacts> facts;
    facts.reserve(doc.layers.size() * 2);
    gather(doc.layers, facts, extras);
    std::vector<LayerPanelRow> rows;
    const auto pairs = panel_row_pairs(doc, folded);
    rows.reserve(pairs.size());
    for (const auto& [id, depth] : pairs) {
        const auto it = facts.find(id);
        if (it == facts.end()) continue;
        const raster::Layer* l = it->second.layer;
        LayerPanelRow r;
        r.id = id;
        r.key = std::to_string(id);
        r.name = l->name;
        // A clipped layer at tree depth 1 shows at 2. Folding was settled on the tree depth
        // before, so this step cannot hide or reveal a row.
        r.depth = depth + (l->clipped ? 1 : 0);
        r.visible = l->visible;
        r.locked = l->locks.all;
        r.has_effects = it->second.has_effects;
        r.has_mask = l->mask.has_value();
        // Left empty for other layers, which keeps "not a group" apart from "open group".
        if (l->is_group()) r.folded = folded.contains(id);
        r.icon = icon_of(*l, it->second.shape);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Only one sign is dropped, so "+12" gives 12 and "++12" gives none. The digit check refuses signs
// and spaces, and from_chars reports 4294967296 as out of range.
std::optional<std::uint32_t> parse_row_id(std::string_view key) {
    if (!key.empty() && key.front() == '+') key.remove_prefix(1);
    if (key.empty()) return std::nullopt;
    for (char c : key)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
    if (ec != std::errc{} || end != key.data() + key.size()) return std::nullopt;
    return v;
}

// Rows run top first, so a smaller target index means up: from 3 to 1 is upward, while a row
// dropped on itself is not.
std::optional<RowMove> row_move(const std::vector<LayerPanelRow>& rows, std::size_t from,
                                std::size_t to) {
    if (from >= rows.size() || to >= rows.size()) return std::nullopt;
    return RowMove{rows[from].id, rows[to].id, to < from};
}

}  // namespace corvel_app::editor::panels
