#include "raster/document.h"

#include <algorithm>
#include <cmath>

namespace raster {

void VectorMask::translate(double dx, double dy) {
    for (auto& e : path)
        for (auto& p : e.pts) {
            p.x += dx;
            p.y += dy;
        }
}

Layer Layer::make(std::uint32_t id, std::string name, LayerKind kind) {
    Layer l;
    l.name = std::move(name);
    l.kind = std::move(kind);
    l.id = id;
    l.blend = l.is_group() ? BlendMode::pass_through : BlendMode::normal;
    return l;
}

LayerList* Layer::children() {
    auto* g = std::get_if<GroupContent>(&kind);
    return g ? &g->children : nullptr;
}
const LayerList* Layer::children() const {
    auto* g = std::get_if<GroupContent>(&kind);
    return g ? &g->children : nullptr;
}

TiledImage* Layer::content_image() {
    if (auto* p = std::get_if<PixelContent>(&kind)) return &p->image;
    if (auto* t = std::get_if<TextContent>(&kind)) return &t->image;
    if (auto* s = std::get_if<SmartContent>(&kind)) return &s->image;
    return nullptr;
}
const TiledImage* Layer::content_image() const {
    return const_cast<Layer*>(this)->content_image();
}

bool Layer::holds_lost_tile() const {
    if (const TiledImage* img = content_image(); img && img->has_lost_tile()) return true;
    if (mask && mask->image.has_lost_tile()) return true;
    if (auto* f = std::get_if<FillContent>(&kind); f && f->fill)
        if (auto* pat = std::get_if<PatternFill>(f->fill.get()); pat && pat->image.has_lost_tile())
            return true;
    return false;
}

namespace {

// Depth first, a group before its children (with duplicate ids from a damaged file, the first
// in that order wins); the index goes on the path only where the search goes down.
bool find_path(const LayerList& layers, std::uint32_t id, LayerPath& path) {
    const std::size_t n = layers.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Layer& l = layers[i];
        if (l.id == id) {
            path.push_back(i);
            return true;
        }
        if (const auto* g = std::get_if<GroupContent>(&l.kind)) {
            path.push_back(i);
            if (find_path(g->children, id, path)) return true;
            path.pop_back();
        }
    }
    return false;
}

// The list holding the layer at `path` (everything but the last index).
LayerList* parent_list(LayerList& layers, const LayerPath& path) {
    LayerList* list = &layers;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) list = (*list)[path[i]].children();
    return list;
}

}  // namespace

std::optional<LayerPath> find_layer_path(const LayerList& layers, std::uint32_t id) {
    LayerPath p;
    if (find_path(layers, id, p)) return p;
    return std::nullopt;
}

const Layer* layer_at_path(const LayerList& layers, const LayerPath& path) {
    const LayerList* list = &layers;
    const Layer* l = nullptr;
    for (std::size_t idx : path) {
        if (!list || idx >= list->size()) return nullptr;
        l = &(*list)[idx];
        list = l->children();
    }
    return l;
}
// Writing through the path copies each record on it that another list shares, so the walk
// itself must be the writing one.
Layer* layer_at_path(LayerList& layers, const LayerPath& path) {
    if (!layer_at_path(std::as_const(layers), path)) return nullptr;
    LayerList* list = &layers;
    Layer* l = nullptr;
    for (std::size_t idx : path) {
        l = &(*list)[idx];
        list = l->children();
    }
    return l;
}

const Layer* find_layer_by_id(const Document& doc, std::uint32_t id) {
    auto p = find_layer_path(doc.layers, id);
    return p ? layer_at_path(doc.layers, *p) : nullptr;
}

Layer* Document::layer_by_id_mut(std::uint32_t id) {
    auto p = find_layer_path(layers, id);
    return p ? layer_at_path(layers, *p) : nullptr;
}

void append_layer_ids(const LayerList& layers, std::vector<std::uint32_t>& out) {
    for (const auto& l : layers) {
        out.push_back(l.id);
        if (const auto* ch = l.children()) append_layer_ids(*ch, out);
    }
}

std::size_t layer_count(const LayerList& layers) {
    std::size_t n = layers.size();
    for (const auto& l : layers)
        if (const auto* g = std::get_if<GroupContent>(&l.kind)) n += layer_count(g->children);
    return n;
}

std::uint32_t max_layer_id(const LayerList& layers, std::uint32_t running) {
    for (const auto& l : layers) {
        running = std::max(running, l.id);
        if (const auto* ch = l.children()) running = max_layer_id(*ch, running);
    }
    return running;
}

std::uint32_t adjustment_render_margin(const LayerList& layers, std::uint32_t running) {
    constexpr std::uint32_t margin = 91;
    for (const auto& l : layers) {
        if (auto* a = std::get_if<AdjustmentContent>(&l.kind);
            a && a->kind == AdjustmentContent::shadows_highlights_kind)
            running = running > std::numeric_limits<std::uint32_t>::max() - margin
                          ? std::numeric_limits<std::uint32_t>::max()
                          : running + margin;
        if (const auto* ch = l.children()) running = adjustment_render_margin(*ch, running);
    }
    // Callers grow signed 32-bit rects by this margin.
    return std::min<std::uint32_t>(running, std::numeric_limits<std::int32_t>::max());
}

void renumber_layer_ids(LayerList& layers, std::uint32_t& counter) {
    for (auto& l : layers) {
        l.id = counter++;
        if (auto* ch = l.children()) renumber_layer_ids(*ch, counter);
    }
}

void Document::refresh_next_layer_id() {
    const std::uint32_t m = max_layer_id(layers, 0);
    const std::uint32_t after = m == std::numeric_limits<std::uint32_t>::max() ? m : m + 1;
    next_layer_id = std::max(next_layer_id, after);
}

bool Document::move_layer(std::uint32_t id, std::int64_t delta) {
    auto path = find_layer_path(layers, id);
    if (!path) return false;
    LayerList& list = *parent_list(layers, *path);
    const std::int64_t old = std::int64_t(path->back());
    const std::int64_t count = std::int64_t(list.size());
    std::int64_t target;
    if (__builtin_add_overflow(old, delta, &target)) target = delta < 0 ? 0 : count - 1;
    target = std::clamp<std::int64_t>(target, 0, count - 1);
    if (target == old) return false;
    Layer l = std::move(list[std::size_t(old)]);
    list.erase(list.begin() + old);
    list.insert(list.begin() + target, std::move(l));
    return true;
}

bool Document::insert_layer_at(bool into_group, std::uint32_t group_id, std::size_t index,
                               Layer layer) {
    LayerList* list = &layers;
    if (into_group) {
        Layer* g = layer_by_id_mut(group_id);
        if (!g || !g->children()) return false;
        list = g->children();
    }
    list->insert(list->begin() + std::ptrdiff_t(std::min(index, list->size())), std::move(layer));
    return true;
}

std::optional<Layer> Document::remove_layer(std::uint32_t id) {
    auto path = find_layer_path(layers, id);
    if (!path) return std::nullopt;
    LayerList& list = *parent_list(layers, *path);
    Layer l = std::move(list[path->back()]);
    list.erase(list.begin() + std::ptrdiff_t(path->back()));
    return l;
}

void visit_layer_stores(LayerList& layers, const StoreOp& store, const VectorMaskOp& vector_mask) {
    for (auto& l : layers) {
        if (TiledImage* img = l.content_image()) *img = store(*img);
        if (l.mask) l.mask->image = store(l.mask->image);
        if (l.vector_mask && vector_mask) vector_mask(*l.vector_mask);
        if (auto* ch = l.children()) visit_layer_stores(*ch, store, vector_mask);
    }
}

std::int32_t anchor_offset(float anchor, std::uint32_t new_size, std::uint32_t old_size) {
    double a = double(anchor);
    if (std::isnan(a)) return 0;
    a = std::clamp(a, 0.0, 1.0);
    const double v =
        std::round(a * (double(new_size) - double(old_size)));  // halves away from zero
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (v <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(v);
}

void Document::resize_canvas(std::uint32_t new_width, std::uint32_t new_height, float anchor_x,
                             float anchor_y) {
    const std::int32_t dx = anchor_offset(anchor_x, new_width, width);
    const std::int32_t dy = anchor_offset(anchor_y, new_height, height);
    visit_layer_stores(
        layers, [&](const TiledImage& img) { return img.offset_copy(dx, dy); },
        [&](VectorMask& vm) { vm.translate(dx, dy); });
    if (dx || dy || new_width != width || new_height != height) drop_geometry_resources();
    width = new_width;
    height = new_height;
}

bool is_geometry_resource(std::uint16_t id) {
    switch (id) {
        case 1025:  // work path
        case 1032:  // grid and guides
        case 1033:  // thumbnails
        case 1036:
        case 1050:  // slices
        case 1080:  // count information
        case 1088:  // path selection state
        case 2999:  // clipping path name (names a path that is dropped)
        case 3000:  // origin path information
            return true;
        default:
            return id >= 2000 && id <= 2997;  // saved paths
    }
}

void Document::drop_geometry_resources() {
    std::erase_if(kept_resources,
                  [](const ImageResource& r) { return is_geometry_resource(r.id); });
}

FloatBuffer Document::blank_rect_buffer(const Rect& rect) const {
    return FloatBuffer::filled(rect.width(), rect.height(), colour_channels(mode) + 1, 0.0f);
}

Document Document::shallow_clone() const {
    Document d;
    d.metadata = metadata;
    d.layers = layers;                  // layer records shared until one of the two writes one
    d.kept_resources = kept_resources;  // immutable bytes: sharing them is copying them
    d.pool = pool;
    d.profile = profile;
    d.resolution = resolution;
    d.width = width;
    d.height = height;
    d.next_layer_id = next_layer_id;
    d.mode = mode;
    d.depth = depth;
    return d;
}

TiledImage clear_outside_rect(const TiledImage& store, const Rect& rect) {
    TiledImage out = store;
    const unsigned spp = store.samples_per_pixel();
    const float def = store.default_value();
    for (const TileKey& key : store.tile_coords()) {
        const Rect tr = key.rect();
        if (rect.contains(tr)) continue;
        const Rect part = tr.intersect(rect);
        if (part.empty()) {
            TileRef old;
            auto& m = out.tiles_mut();
            auto it = m.find(key);
            old = std::move(it->second);
            m.erase(it);
            continue;
        }
        FloatBuffer buf = FloatBuffer::filled(tile_size, tile_size, spp, def);
        read_tiles_into_buffer(buf, store, tr);
        for (int y = 0; y < tile_size; ++y)
            for (int x = 0; x < tile_size; ++x) {
                const std::int64_t px = std::int64_t(tr.x0) + x, py = std::int64_t(tr.y0) + y;
                if (px >= part.x0 && px < part.x1 && py >= part.y0 && py < part.y1) continue;
                float* p = buf.pixel(std::size_t(x), std::size_t(y));
                std::fill(p, p + spp, def);
            }
        out.put_tile(key.col, key.row, buf.data);
    }
    return out;
}

namespace {

void collect_lost(const LayerList& layers, std::vector<std::string>& names) {
    for (const auto& l : layers) {
        if (l.holds_lost_tile()) names.push_back(l.name);
        if (const auto* ch = l.children()) collect_lost(*ch, names);
    }
}

}  // namespace

common::Status<ImageWriteError> list_layers_with_lost_tiles(const Document& doc) {
    // The pool's count covers every document and history step; a document is refused only
    // for the lost tiles it holds itself.
    if (doc.pool && doc.pool->lost_tiles() == 0) return common::ok();
    std::vector<std::string> names;
    collect_lost(doc.layers, names);
    if (names.empty()) return common::ok();
    return common::err(ImageWriteError::lost_pixels(std::move(names)));
}

}  // namespace raster
