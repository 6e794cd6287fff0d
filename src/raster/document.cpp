/*
 * Keeps a document's layer tree, with the edits and searches made on it. A LayerList holds handles
 * to layers in blocks, and lists share blocks and layers until one of them writes: own() and
 * replace() first copy what another list holds. Beside each handle lies a record of the ids and
 * count beneath it; own() marks it stale, lookups then read the layer itself, and refresh_index()
 * renews the records. Document methods find a layer by id through const access, then walk its path
 * with the writing one. The last functions search the same tree for lost tiles.
 */
#include "raster/document.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace raster {

void VectorMask::translate(double dx, double dy) {
    // All points of an element move, also those its kind does not read, so no switch on the kind
    // is needed.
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
    // is_group() is asked of the new layer, so kind has to be set before this line.
    l.blend = l.is_group() ? BlendMode::pass_through : BlendMode::normal;
    return l;
}

// Null for a layer that is not a group, which callers use as the test for one; an empty group
// still gives a list.
LayerList* Layer::children() {
    auto* g = std::get_if<GroupContent>(&kind);
    return g ? &g->children : nullptr;
}
const LayerList* Layer::children() const {
    auto* g = std::get_if<GroupContent>(&kind);
    return g ? &g->children : nullptr;
}

// The stored pixels of a pixel, text or smart layer; null for the other kinds, whose callers skip
// them.
TiledImage* Layer::content_image() {
    if (auto* p = std::get_if<PixelContent>(&kind)) return &p->image;
    if (auto* t = std::get_if<TextContent>(&kind)) return &t->image;
    if (auto* s = std::get_if<SmartContent>(&kind)) return &s->image;
    return nullptr;
}
const TiledImage* Layer::content_image() const {
    // The other overload only looks the image up and writes nothing, so casting const away here
    // changes no state.
    return const_cast<Layer*>(this)->content_image();
}

// Looks at this layer's own content, mask and pattern, not at its children; the tree walks below
// do the descending.
bool Layer::holds_lost_tile() const {
    if (const TiledImage* img = content_image(); img && img->has_lost_tile()) return true;
    if (mask && mask->image.has_lost_tile()) return true;
    if (auto* f = std::get_if<FillContent>(&kind); f && f->fill)
        if (auto* pat = std::get_if<PatternFill>(f->fill.get()); pat && pat->image.has_lost_tile())
            return true;
    return false;
}

// ---- LayerList -------------------------------------------------------------------------------

namespace {

// A copy of a block another list shares, for this one to write: only its used handles are
// copied (a block is mostly the handles of the top of a small list).
template <typename Block>
std::shared_ptr<Block> copy_of(const Block& b) {
    auto c = std::make_shared<Block>();
    std::copy(b.handles.begin(), b.handles.begin() + b.size, c->handles.begin());
    c->info = b.info;
    c->size = b.size;
    c->known = b.known;
    c->lowest = b.lowest;
    c->highest = b.highest;
    c->count = b.count;
    return c;
}

}  // namespace

LayerList::LayerList(std::vector<Layer> layers) {
    std::vector<Entry> added;
    added.reserve(layers.size());
    for (Layer& l : layers) added.push_back(make_entry(std::move(l)));
    replace(0, 0, std::move(added));
}

// Shrinking drops the layers from n up; growing appends default layers, each with a record of its
// own.
void LayerList::resize(std::size_t n) {
    const std::size_t old = size();
    if (n <= old) {
        replace(n, old, {});
        return;
    }
    std::vector<Entry> added;
    added.reserve(n - old);
    while (old + added.size() < n) added.push_back(make_entry(Layer()));
    replace(old, old, std::move(added));
}

const Layer& LayerList::at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("layer index out of range");
    return (*this)[i];
}
Layer& LayerList::at(std::size_t i) {
    if (i >= size()) throw std::out_of_range("layer index out of range");
    return (*this)[i];
}

void LayerList::push_back(Layer layer) {
    const std::size_t n = size();
    std::vector<Entry> added;
    added.push_back(make_entry(std::move(layer)));
    replace(n, n, std::move(added));
}

LayerList::iterator LayerList::insert(const_iterator pos, Layer layer) {
    const std::size_t at = std::size_t(pos.i_);
    std::vector<Entry> added;
    added.push_back(make_entry(std::move(layer)));
    replace(at, at, std::move(added));
    // replace() may have rebuilt the blocks, so the iterator is made again from the index.
    return begin() + std::ptrdiff_t(at);
}

LayerList::iterator LayerList::erase(const_iterator first, const_iterator last) {
    replace(std::size_t(first.i_), std::size_t(last.i_), {});
    // The index of the first removed layer now names the one that followed the range, or the end.
    return begin() + first.i_;
}

LayerList::Entry LayerList::make_entry(Layer layer) {
    Entry e{std::make_shared<Layer>(std::move(layer)), {}};
    // Read from the slot, because `layer` has been moved from by now.
    e.info = info_of(*e.slot);
    return e;
}

// Sums up a layer and everything beneath it: a group with id 7 over plain layers 3 and 12 gives
// count 3, lowest 3, highest 12.
LayerList::Info LayerList::info_of(const Layer& layer) {
    Info in{layer.id, 1, layer.id, layer.id};
    if (const LayerList* ch = layer.children()) {
        const TreeSummary s = ch->summary();
        // Clamped rather than cut to 32 bits, since a count that wrapped to 0 would read as a
        // stale record.
        in.count = std::uint32_t(
            std::min<std::size_t>(s.count + 1, std::numeric_limits<std::uint32_t>::max()));
        in.lowest = std::min(in.lowest, s.lowest_id);
        in.highest = std::max(in.highest, s.highest_id);
    }
    return in;
}

// Recomputes the block's totals from its records. One stale record leaves the block unknown with
// partial totals, so readers must test `known` before using them.
void LayerList::settle(Block& b) {
    b.known = true;
    b.count = 0;
    b.lowest = std::numeric_limits<std::uint32_t>::max();
    b.highest = 0;
    for (std::uint32_t k = 0; k < b.size; ++k) {
        const Info& in = b.info[k];
        if (in.count == 0) {
            b.known = false;
            return;
        }
        b.count += in.count;
        b.lowest = std::min(b.lowest, in.lowest);
        b.highest = std::max(b.highest, in.highest);
    }
}

// Gives layer i for writing, after making first the block and then the layer this list's alone.
// The two are tested apart, since a private block can still hold handles to shared layers.
Layer& LayerList::own(std::size_t i) {
    BlockRef& ref = blocks_[i / block_size];
    if (ref.use_count() != 1) ref = copy_of(*ref);
    // The other holders' reads of the block and the record happen before this list writes them.
    std::atomic_thread_fence(std::memory_order_acquire);
    Block& b = *ref;
    const std::size_t k = i % block_size;
    // The writer may change the id or the children: the lookups read the record from now on.
    b.info[k].count = 0;
    b.known = false;
    Slot& s = b.handles[k];
    // Without this copy a write would show in every list that holds the same layer.
    if (s.use_count() != 1) s = std::make_shared<Layer>(*s);
    std::atomic_thread_fence(std::memory_order_acquire);
    return *s;
}

// Puts `added` in place of the layers from first up to, not including, last; insertion, removal
// and resizing all come here. It expects first <= last <= size(). Each block but the last must
// stay full, because layer i is looked up in block i / block_size.
void LayerList::replace(std::size_t first, std::size_t last, std::vector<Entry> added) {
    const std::size_t n = size();
    // The index where the block of `first` begins: with blocks of 8, first 13 gives 8. Appending
    // to a full last block gives from == n, so the fast way is passed over and the existing blocks
    // stay as they are.
    const std::size_t from = first / block_size * block_size;
    // A change within the last block that leaves it no fuller than a block is made in that
    // block (copied first when another list shares it), as most edits near the top are.
    if (!blocks_.empty() && from / block_size + 1 == blocks_.size() &&
        n - (last - first) + added.size() - from <= block_size) {
        BlockRef& ref = blocks_.back();
        if (ref.use_count() != 1) ref = copy_of(*ref);
        std::atomic_thread_fence(std::memory_order_acquire);
        Block& b = *ref;
        // From here positions count within the block: f and l bound the part replaced, and grown
        // is the size afterwards.
        const std::size_t f = first - from, l = last - from, size = b.size;
        const std::size_t grown = size - (l - f) + added.size();
        // Moves what follows the replaced part to its new place. With size 5, f 1, l 2 and three
        // added, entries 2 to 4 go to 4 to 6; the last must move first, or entry 2 would overwrite
        // entry 4. A closing gap needs the opposite order.
        auto shift = [&](auto& array) {
            if (added.size() > l - f)
                std::move_backward(array.begin() + std::ptrdiff_t(l),
                                   array.begin() + std::ptrdiff_t(size),
                                   array.begin() + std::ptrdiff_t(grown));
            else
                std::move(array.begin() + std::ptrdiff_t(l), array.begin() + std::ptrdiff_t(size),
                          array.begin() + std::ptrdiff_t(f + added.size()));
        };
        shift(b.handles);
        shift(b.info);
        // Removing the topmost layer moves nothing, so its handle would stay past the end and keep
        // the layer alive.
        for (std::size_t k = grown; k < size; ++k) b.handles[k].reset();
        for (std::size_t k = 0; k < added.size(); ++k) {
            b.handles[f + k] = std::move(added[k].slot);
            b.info[f + k] = added[k].info;
        }
        b.size = std::uint32_t(grown);
        // An emptied block is dropped, so an empty list has no blocks.
        if (grown == 0)
            blocks_.pop_back();
        else
            settle(b);
        return;
    }
    // Otherwise the blocks from the one holding `first` on are made again; those before it
    // stay shared.
    std::vector<Entry> tail;
    tail.reserve(first - from + added.size() + (n - last));
    for (std::size_t i = from; i < first; ++i) tail.push_back(entry(std::ptrdiff_t(i)));
    for (Entry& e : added) tail.push_back(std::move(e));
    for (std::size_t i = last; i < n; ++i) tail.push_back(entry(std::ptrdiff_t(i)));
    // The tail already holds its own handles, so letting the old blocks go here frees none of the
    // layers that remain.
    blocks_.resize(from / block_size);
    // Packs the tail into full blocks with the rest in the last one; an empty tail makes none.
    for (std::size_t k = 0; k < tail.size(); k += block_size) {
        auto b = std::make_shared<Block>();
        const std::size_t m = std::min(block_size, tail.size() - k);
        for (std::size_t j = 0; j < m; ++j) {
            b->handles[j] = std::move(tail[k + j].slot);
            b->info[j] = tail[k + j].info;
        }
        b->size = std::uint32_t(m);
        settle(*b);
        blocks_.push_back(std::move(b));
    }
}

// Counts how many layers from i here and from j in `other` are the very same records. Equal layers
// held in separate records end the run.
std::size_t LayerList::shared_run(std::size_t i, const LayerList& other, std::size_t j) const {
    const std::size_t a = size(), b = other.size();
    std::size_t run = 0;
    while (i < a && j < b) {
        // The same block at a block start on both sides settles all its layers with one
        // comparison; when i and j lie differently within their blocks, the handles are compared
        // singly.
        if (i % block_size == 0 && j % block_size == 0 &&
            blocks_[i / block_size] == other.blocks_[j / block_size]) {
            const std::size_t s = blocks_[i / block_size]->size;
            run += s;
            i += s;
            j += s;
            continue;
        }
        if (slot(i) != other.slot(j)) break;
        ++run;
        ++i;
        ++j;
    }
    return run;
}

// Totals for the whole tree, nested layers included. Stale records are worked out afresh but not
// stored, so this const call leaves the list as it was.
LayerList::TreeSummary LayerList::summary() const {
    TreeSummary s;
    auto add = [&s](std::size_t count, std::uint32_t lowest, std::uint32_t highest) {
        s.count += count;
        s.lowest_id = std::min(s.lowest_id, lowest);
        s.highest_id = std::max(s.highest_id, highest);
    };
    for (const BlockRef& ref : blocks_) {
        const Block& b = *ref;
        if (b.known) {
            add(b.count, b.lowest, b.highest);
            continue;
        }
        for (std::uint32_t k = 0; k < b.size; ++k) {
            const Info in = b.info[k].count ? b.info[k] : info_of(*b.handles[k]);
            add(in.count, in.lowest, in.highest);
        }
    }
    return s;
}

// Searches depth first, appending one index per level to `path`; on failure `path` is left as it
// came. If an id occurs twice, the first in this order is found.
bool LayerList::find_id(std::uint32_t id, std::vector<std::size_t>& path) const {
    for (std::size_t bi = 0; bi < blocks_.size(); ++bi) {
        const Block& b = *blocks_[bi];
        // The range can only rule a block out: with ids 3 and 12 in it, a search for 7 still has
        // to look inside.
        if (b.known && (id < b.lowest || id > b.highest)) continue;
        for (std::uint32_t k = 0; k < b.size; ++k) {
            const Info& in = b.info[k];
            const std::size_t index = bi * block_size + k;
            if (in.count) {
                if (in.id == id) {
                    path.push_back(index);
                    return true;
                }
                // Nothing under it, or not this id.
                if (in.count == 1 || id < in.lowest || id > in.highest) continue;
            } else if (b.handles[k]->id == id) {
                path.push_back(index);
                return true;
            }
            const LayerList* children = std::as_const(*b.handles[k]).children();
            if (!children) continue;
            // The index goes on before the descent so that deeper ones follow it, and comes off
            // again when the group does not hold the id.
            path.push_back(index);
            if (children->find_id(id, path)) return true;
            path.pop_back();
        }
    }
    return false;
}

// Renews the stale records, so that later searches can skip whole blocks by id range again.
void LayerList::refresh_index() {
    for (BlockRef& ref : blocks_) {
        if (ref->known) continue;
        // Copying the block adds a holder to each of its handles, so while the other list keeps
        // the old block, the groups in it count as shared below.
        if (ref.use_count() != 1) ref = copy_of(*ref);
        std::atomic_thread_fence(std::memory_order_acquire);
        Block& b = *ref;
        for (std::uint32_t k = 0; k < b.size; ++k) {
            if (b.info[k].count) continue;
            // A group this list alone holds is brought up to date too; a shared one is read
            // as it is.
            if (b.handles[k].use_count() == 1)
                if (LayerList* children = b.handles[k]->children()) children->refresh_index();
            b.info[k] = info_of(*b.handles[k]);
        }
        // Each record is fresh by now, so this marks the block known.
        settle(b);
    }
}

namespace {

// The list holding the layer at `path` (everything but the last index).
LayerList* parent_list(LayerList& layers, const LayerPath& path) {
    LayerList* list = &layers;
    // For path {2, 0, 5} this enters layer 2, then its child 0, and returns the list that 5
    // indexes. The path must be a valid one, as no step is checked.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) list = (*list)[path[i]].children();
    return list;
}

}  // namespace

std::optional<LayerPath> find_layer_path(const LayerList& layers, std::uint32_t id) {
    LayerPath p;
    if (layers.find_id(id, p)) return p;
    return std::nullopt;
}

// Null when an index is out of range, when the path goes below a layer that is not a group, or
// when the path is empty.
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
    // Checked by reading first, so a bad path copies nothing and the loop below needs no tests.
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

// A group's id comes before those of its children.
void append_layer_ids(const LayerList& layers, std::vector<std::uint32_t>& out) {
    for (const auto& l : layers) {
        out.push_back(l.id);
        if (const auto* ch = l.children()) append_layer_ids(*ch, out);
    }
}

std::size_t layer_count(const LayerList& layers) {
    return layers.summary().count;
}

std::uint32_t max_layer_id(const LayerList& layers, std::uint32_t running) {
    const LayerList::TreeSummary s = layers.summary();
    // An empty tree has no highest id to offer, so `running` is returned as it came.
    return s.count ? std::max(running, s.highest_id) : running;
}

// Adds 91 for each shadows/highlights layer in the tree, hidden ones too: two of them over a
// running value of 0 give 182. The sum stops at the largest value instead of wrapping.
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

// Numbers each group before its children and leaves `counter` at the next free id: from 10, a
// group with two plain layers takes 10, 11 and 12, and counter ends at 13.
void renumber_layer_ids(LayerList& layers, std::uint32_t& counter) {
    for (auto& l : layers) {
        l.id = counter++;
        if (auto* ch = l.children()) renumber_layer_ids(*ch, counter);
    }
}

void Document::refresh_next_layer_id() {
    const std::uint32_t m = max_layer_id(layers, 0);
    // Adding 1 to the largest id would wrap to 0, so that one value is kept.
    const std::uint32_t after = m == std::numeric_limits<std::uint32_t>::max() ? m : m + 1;
    // This never goes down: with 9 as the highest id left and next_layer_id at 15, it stays 15,
    // and ids already passed are not handed out again.
    next_layer_id = std::max(next_layer_id, after);
}

// Moves a layer within its own list, never into or out of a group. Returns false when the id is
// not found or the layer would stay where it is.
bool Document::move_layer(std::uint32_t id, std::int64_t delta) {
    auto path = find_layer_path(layers, id);
    if (!path) return false;
    LayerList& list = *parent_list(layers, *path);
    const std::int64_t old = std::int64_t(path->back());
    const std::int64_t count = std::int64_t(list.size());
    std::int64_t target;
    // A huge delta means "as far as it goes": an overflowing sum becomes the end it was heading
    // for, and the clamp handles the rest.
    if (__builtin_add_overflow(old, delta, &target)) target = delta < 0 ? 0 : count - 1;
    target = std::clamp<std::int64_t>(target, 0, count - 1);
    if (target == old) return false;
    Layer l = std::move(list[std::size_t(old)]);
    list.erase(list.begin() + old);
    // target counts in the list after the removal: moving A by 2 in A B C D leaves B C D, and
    // inserting at 2 gives B C A D.
    list.insert(list.begin() + target, std::move(l));
    return true;
}

// With into_group unset, group_id is ignored and the layer goes in the top list. Returns false,
// and inserts nothing, when the id is not found or is no group.
bool Document::insert_layer_at(bool into_group, std::uint32_t group_id, std::size_t index,
                               Layer layer) {
    LayerList* list = &layers;
    if (into_group) {
        Layer* g = layer_by_id_mut(group_id);
        if (!g || !g->children()) return false;
        list = g->children();
    }
    // An index past the end appends.
    list->insert(list->begin() + std::ptrdiff_t(std::min(index, list->size())), std::move(layer));
    return true;
}

// Takes the layer out of whichever list holds it and hands it over, a group together with its
// children; nothing when the id is not found.
std::optional<Layer> Document::remove_layer(std::uint32_t id) {
    auto path = find_layer_path(layers, id);
    if (!path) return std::nullopt;
    LayerList& list = *parent_list(layers, *path);
    Layer l = std::move(list[path->back()]);
    list.erase(list.begin() + std::ptrdiff_t(path->back()));
    return l;
}

// Replaces each content image and mask image in the tree by what `store` returns for it, hidden
// layers included. The picture of a pattern fill is not passed to it.
void visit_layer_stores(LayerList& layers, const StoreOp& store, const VectorMaskOp& vector_mask) {
    for (auto& l : layers) {
        if (TiledImage* img = l.content_image()) *img = store(*img);
        if (l.mask) l.mask->image = store(l.mask->image);
        // An empty vector_mask operation is allowed and leaves the vector masks alone.
        if (l.vector_mask && vector_mask) vector_mask(*l.vector_mask);
        if (auto* ch = l.children()) visit_layer_stores(*ch, store, vector_mask);
    }
}

// How far content moves along one axis when the size changes: anchor 0 gives 0, anchor 1 the whole
// difference. At 0.5, going from 100 to 151 gives 25.5, rounded to 26, and going back gives -26.
std::int32_t anchor_offset(float anchor, std::uint32_t new_size, std::uint32_t old_size) {
    double a = double(anchor);
    if (std::isnan(a)) return 0;
    a = std::clamp(a, 0.0, 1.0);
    const double v =
        std::round(a * (double(new_size) - double(old_size)));  // halves away from zero
    if (std::isnan(v)) return 0;
    // Two 32-bit sizes can differ by more than a signed 32-bit value holds, and converting such a
    // number would be undefined.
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
    // Pixels, masks and vector masks get the same offset, so they stay in line with each other.
    visit_layer_stores(
        layers, [&](const TiledImage& img) { return img.offset_copy(dx, dy); },
        [&](VectorMask& vm) { vm.translate(dx, dy); });
    // This compares with the old size, so it must run before width and height are set.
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
            // 2998 lies outside the range and is kept, while 2999 is caught by its case above.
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
    // Starts from a default document, so a field without a line here would keep its default in the
    // clone.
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

// Returns a copy in which the pixels outside rect have the default value: tiles wholly inside stay
// as they are, those wholly outside are removed, and those on the edge are rewritten.
TiledImage clear_outside_rect(const TiledImage& store, const Rect& rect) {
    TiledImage out = store;
    const unsigned spp = store.samples_per_pixel();
    const float def = store.default_value();
    // Walks the keys of `store`, not of `out`, since entries are erased from `out` on the way.
    for (const TileKey& key : store.tile_coords()) {
        const Rect tr = key.rect();
        if (rect.contains(tr)) continue;
        const Rect part = tr.intersect(rect);
        if (part.empty()) {
            // Declared before the lookup and filled before the erase, so the tile is let go only
            // after its map entry is gone.
            TileRef old;
            auto& m = out.tiles_mut();
            auto it = m.find(key);
            old = std::move(it->second);
            m.erase(it);
            continue;
        }
        FloatBuffer buf = store.read_rect(tr);
        for (int y = 0; y < tile_size; ++y)
            for (int x = 0; x < tile_size; ++x) {
                // Widened first, because a tile near the 32-bit limit could overflow when x or y
                // is added.
                const std::int64_t px = std::int64_t(tr.x0) + x, py = std::int64_t(tr.y0) + y;
                // The right and bottom edges are exclusive: a pixel at part.x1 is already outside.
                if (px >= part.x0 && px < part.x1 && py >= part.y0 && py < part.y1) continue;
                float* p = buf.pixel(std::size_t(x), std::size_t(y));
                std::fill(p, p + spp, def);
            }
        out.put_tile(key.col, key.row, buf.data);
    }
    return out;
}

namespace {

// Hidden layers are listed as well, unlike in the two searches below.
void collect_lost(const LayerList& layers, std::vector<std::string>& names) {
    for (const auto& l : layers) {
        if (l.holds_lost_tile()) names.push_back(l.name);
        if (const auto* ch = l.children()) collect_lost(*ch, names);
    }
}

bool shown_hold_lost(const LayerList& layers) {
    for (const auto& l : layers) {
        // Skipping a hidden group skips everything in it, even children that are themselves
        // visible.
        if (!l.visible) continue;
        if (l.holds_lost_tile()) return true;
        if (const auto* ch = l.children(); ch && shown_hold_lost(*ch)) return true;
    }
    return false;
}

// Narrower than shown_hold_lost: a lost tile in an image or mask counts only when reading `rect`
// touches it.
bool shown_read_lost(const LayerList& layers, const Rect& rect) {
    for (const auto& l : layers) {
        if (!l.visible) continue;
        if (const TiledImage* img = l.content_image(); img && img->read_lost_pixels(rect))
            return true;
        if (l.mask && l.mask->image.read_lost_pixels(rect)) return true;
        // A pattern repeats its picture over the whole plane.
        if (auto* f = std::get_if<FillContent>(&l.kind); f && f->fill)
            if (auto* pat = std::get_if<PatternFill>(f->fill.get());
                pat && pat->image.has_lost_tile())
                return true;
        if (const auto* ch = l.children(); ch && shown_read_lost(*ch, rect)) return true;
    }
    return false;
}

}  // namespace

bool shown_layers_read_lost_pixels(const Document& doc, const Rect& rect) {
    // A count of zero for the pool spares the walk; a document without a pool is searched in full.
    if (doc.pool && doc.pool->lost_tiles() == 0) return false;
    return shown_read_lost(doc.layers, rect);
}

bool shown_layers_hold_lost_tile(const Document& doc) {
    if (doc.pool && doc.pool->lost_tiles() == 0) return false;
    return shown_hold_lost(doc.layers);
}

common::Status<ImageWriteError> list_layers_with_lost_tiles(const Document& doc) {
    // The pool's count covers every document and history step; a document is refused only
    // for the lost tiles it holds itself.
    if (doc.pool && doc.pool->lost_tiles() == 0) return common::ok();
    std::vector<std::string> names;
    collect_lost(doc.layers, names);
    if (names.empty()) return common::ok();
    // Each affected layer gives one name, so layers that share a name appear repeatedly.
    return common::err(ImageWriteError::lost_pixels(std::move(names)));
}

}  // namespace raster
