#include "corvel_app/editor/history.h"

#include <algorithm>
#include <unordered_map>

namespace corvel_app::editor {
namespace {

using raster::Layer;
using raster::TiledImage;

void index_layers(const raster::LayerList& layers,
                  std::unordered_map<std::uint32_t, const Layer*>& out) {
    for (const Layer& l : layers) {
        out.emplace(l.id, &l);
        if (const auto* children = l.children()) index_layers(*children, out);
    }
}

std::uint64_t tile_bytes(const TiledImage& image) {
    return std::uint64_t(raster::tile_pixels) * image.samples_per_pixel() *
           raster::bytes_per_sample(image.depth());
}

// Tiles of `image` that `previous` does not hold as the very same tile at the same place.
std::uint64_t unshared_tiles(const TiledImage& image, const TiledImage* previous) {
    if (!previous) return image.expected_tile_count();
    if (image.shares_tiles_with(*previous)) return 0;
    if (image.has_pending_shift()) {
        // Moved by whole tiles: it hands out its source's own tiles under other keys, so a move
        // of the layer the step before holds stores nothing new. Counting them all would let a
        // few moves of a big layer fill the history's budget and push older steps out.
        // A chain of moves keeps the first source, so the step before may be a move of it too.
        const auto from = image.shifted_from();
        const auto previous_from = previous->shifted_from();
        const TiledImage& previous_tiles = previous_from ? previous_from->source : *previous;
        if (from && from->dx % raster::tile_size == 0 && from->dy % raster::tile_size == 0 &&
            from->source.shares_tiles_with(previous_tiles))
            return 0;
        // Moved by part of a tile: its tiles are made when read, none shared; counted unmade.
        return image.expected_tile_count();
    }
    const auto& before = previous->tiles();
    std::uint64_t n = 0;
    for (const auto& [key, tile] : image.tiles()) {
        auto it = before.find(key);
        if (it == before.end() || it->second != tile) ++n;
    }
    return n;
}

std::uint64_t image_cost(const TiledImage& image, const TiledImage* previous) {
    return unshared_tiles(image, previous) * tile_bytes(image);
}

// The layers of the state before, found by id. Most edits leave the lists in the same order,
// so each layer is first looked for at the next place of its old list, and a new layer by its
// id (one the state before had not handed out yet); only a layer moved elsewhere builds the
// index of the whole old tree, once.
class PreviousLayers {
  public:
    explicit PreviousLayers(const raster::Document& before)
        : roots_(before.layers), next_id_(before.next_layer_id) {}
    const raster::LayerList& roots() const { return roots_; }

    const Layer* find(const Layer& l, const raster::LayerList* list, std::size_t& at) {
        if (list && at < list->size() && (*list)[at].id == l.id) return &(*list)[at++];
        if (l.id >= next_id_) return nullptr;
        if (!indexed_) {
            index_layers(roots_, index_);
            indexed_ = true;
        }
        auto it = index_.find(l.id);
        return it == index_.end() ? nullptr : it->second;
    }

  private:
    const raster::LayerList& roots_;
    std::uint32_t next_id_;
    bool indexed_ = false;
    std::unordered_map<std::uint32_t, const Layer*> index_;
};

// `old_list`: the list of the state before that `layers` most likely mirrors (none: no guess).
std::uint64_t layers_cost(const raster::LayerList& layers, const raster::LayerList* old_list,
                          PreviousLayers& previous) {
    std::uint64_t sum = 0;
    std::size_t at = 0;
    const std::size_t n = layers.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The very records of the state before at the places looked at first cost nothing,
        // children and all; the handles tell without reading the records, and a block of
        // handles both share tells without reading the handles.
        if (old_list && at < old_list->size())
            if (const std::size_t run = layers.shared_run(i, *old_list, at)) {
                at += run;
                i += run - 1;
                continue;
            }
        const Layer& l = layers[i];
        const Layer* old = previous.find(l, old_list, at);
        if (old == &l) continue;
        if (const TiledImage* image = l.content_image())
            sum += image_cost(*image, old ? old->content_image() : nullptr);
        if (l.mask)
            sum += image_cost(l.mask->image, old && old->mask ? &old->mask->image : nullptr);
        if (const auto* children = l.children())
            sum += layers_cost(*children, old ? old->children() : nullptr, previous);
    }
    return sum;
}

void join(std::optional<IntRect>& dirty, const std::optional<IntRect>& changed) {
    if (!dirty) return;  // already the whole picture
    if (!changed) {
        dirty.reset();
        return;
    }
    dirty = dirty->united(*changed);
}

}  // namespace

std::uint64_t history_step_cost(const raster::Document& document, const HistoryStep* previous) {
    if (!previous) return 0;
    std::uint64_t cost = 1024;
    for (const auto& r : document.kept_resources)
        if (r.bytes) cost += r.bytes->size();
    PreviousLayers before(previous->document);
    return cost + layers_cost(document.layers, &before.roots(), before);
}

void discard_history_steps(std::vector<HistoryStep> steps) {
    steps.clear();
}

bool selects_nothing(const Selection& selection) {
    return selection.tile_count() == 0 && selection.default_value() == 0.0f;
}

DocumentTab::DocumentTab(raster::Document document, std::string label) {
    document.layers.refresh_index();
    steps.push_back(
        HistoryStep{std::move(document), std::move(label), {}, {}, 0, next_step_serial++});
}

std::uint64_t DocumentTab::total_cost() const {
    std::uint64_t sum = 0;
    for (const auto& s : steps) sum += s.cost;
    return sum;
}

void DocumentTab::push_step(std::string label, raster::Document document, LayerAndSelection before,
                            LayerAndSelection after) {
    if (current_step + 1 < steps.size()) {
        std::vector<HistoryStep> redo(std::make_move_iterator(steps.begin() + current_step + 1),
                                      std::make_move_iterator(steps.end()));
        steps.erase(steps.begin() + current_step + 1, steps.end());
        discard_history_steps(std::move(redo));
        if (saved_step && *saved_step > current_step) saved_step.reset();
    }
    // A step is never written again: its lookups may skip every record from now on.
    document.layers.refresh_index();
    const std::uint64_t cost = history_step_cost(document, &steps[current_step]);
    steps.push_back(HistoryStep{std::move(document), std::move(label), std::move(before),
                                std::move(after), cost, next_step_serial++});
    ++current_step;
    enforce_history_budget();
}

void DocumentTab::replace_current_step(raster::Document document, LayerAndSelection after) {
    // Only a step with a predecessor is ever amended; the first step is the opened file.
    if (current_step == 0) std::abort();
    HistoryStep& step = steps[current_step];
    document.layers.refresh_index();
    step.cost = history_step_cost(document, &steps[current_step - 1]);
    step.document = std::move(document);
    step.after = std::move(after);
    step.serial = next_step_serial++;
    if (saved_step == current_step) saved_step.reset();
    enforce_history_budget();
}

void DocumentTab::enforce_history_budget() {
    while (total_cost() > history_budget)
        if (!drop_oldest_step()) break;
}

bool DocumentTab::drop_oldest_step() {
    if (current_step == 0) return false;
    HistoryStep oldest = std::move(steps.front());
    steps.erase(steps.begin());
    --current_step;
    if (saved_step) {
        if (*saved_step == 0)
            saved_step.reset();
        else
            --*saved_step;
    }
    ++dropped_steps;
    // The new first step shares nothing with a predecessor any more.
    steps.front().cost = 0;
    return true;
}

std::optional<LayerAndSelection> DocumentTab::undo_step() {
    coalesce_time.reset();
    if (current_step == 0) return std::nullopt;
    LayerAndSelection state = steps[current_step].before;
    --current_step;
    return state;
}

std::optional<LayerAndSelection> DocumentTab::redo_step() {
    coalesce_time.reset();
    if (current_step + 1 >= steps.size()) return std::nullopt;
    ++current_step;
    return steps[current_step].after;
}

bool DocumentTab::go_to_step(std::size_t index, Instant time) {
    std::optional<LayerAndSelection> last;
    while (current_step > index) last = undo_step();
    while (current_step < index && current_step + 1 < steps.size()) last = redo_step();
    if (!last) return false;
    active_layer = last->active_layer;
    selection = std::move(last->selection);
    dirty_rect.reset();
    note_change(std::nullopt, time);
    return true;
}

void DocumentTab::note_change(std::optional<IntRect> changed, Instant time) {
    ++change_count;
    ++edit_count;
    join(dirty_rect, changed);
    if (!first_change_time) first_change_time = time;
    last_change_time = time;
    const raster::Document& doc = document();
    if (active_layer && raster::find_layer_by_id(doc, *active_layer)) return;
    if (doc.layers.empty())
        active_layer.reset();
    else
        active_layer = doc.layers.back().id;
}

void DocumentTab::commit_coalesced_step(std::uint64_t key, std::string label,
                                        raster::Document document, std::optional<IntRect> changed,
                                        Instant now) {
    const LayerAndSelection pair{active_layer, selection};
    bool coalesces = current_step > 0 && current_step + 1 == steps.size() && coalesce_time &&
                     coalesce_key == key;
    if (coalesces) {
        // A clock that reads earlier than the record counts as no time passed.
        const auto elapsed = now > *coalesce_time ? now - *coalesce_time : Instant::duration{};
        coalesces = elapsed < std::chrono::milliseconds(600);
    }
    if (coalesces)
        replace_current_step(std::move(document), pair);
    else
        push_step(std::move(label), std::move(document), pair, pair);
    coalesce_key = key;
    coalesce_time = now;
    note_change(changed, now);
}

void DocumentTab::replace_selection(std::string label, std::optional<Selection> new_selection,
                                    Instant now) {
    if (new_selection && selects_nothing(*new_selection)) new_selection.reset();
    if (!new_selection) {
        if (!selection) return;
        previous_selection = selection;
    }
    raster::Document clone = document().shallow_clone();
    LayerAndSelection before{active_layer, selection};
    LayerAndSelection after{active_layer, new_selection};
    selection = std::move(new_selection);
    coalesce_time.reset();
    push_step(std::move(label), std::move(clone), std::move(before), std::move(after));
    ++change_count;
    if (!first_change_time) first_change_time = now;
    last_change_time = now;
}

}  // namespace corvel_app::editor
