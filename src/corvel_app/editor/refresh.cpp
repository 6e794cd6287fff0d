#include "corvel_app/editor/refresh.h"

#include "common/pool.h"
#include "corvel_app/editor/paint_stroke.h"
#include "tools/tool_table.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace corvel_app::editor {

std::shared_ptr<CanvasShowState> make_canvas_show_state() {
    return std::make_shared<CanvasShowState>();
}

std::array<std::uint8_t, 3> hsl_to_rgb8(const Hsl& c) {
    const double C = (1 - std::abs(2 * c.l - 1)) * c.s;
    double X = (1 - std::abs(std::fmod(6 * c.h, 2.0) - 1)) * C;
    if (std::isnan(X)) X = 0;  // a hue that is not a number leaves a grey
    const double m = c.l - C / 2;
    const double sf = std::floor(6 * c.h);
    const int sector = std::isnan(sf) ? 0 : int(std::clamp(sf, -1.0, 7.0));
    double r, g, b;
    switch (sector) {
        case 0:
            r = C, g = X, b = 0;
            break;
        case 1:
            r = X, g = C, b = 0;
            break;
        case 2:
            r = 0, g = C, b = X;
            break;
        case 3:
            r = 0, g = X, b = C;
            break;
        case 4:
            r = X, g = 0, b = C;
            break;
        case 5:
            r = C, g = 0, b = X;
            break;
        case 6:
            r = C, g = X, b = 0;
            break;
        default:
            r = C, g = 0, b = X;
            break;
    }
    auto ch = [&](double v) {
        double x = std::clamp(std::clamp(v + m, 0.0, 1.0) * 255, 0.0, 255.0);
        if (std::isnan(x)) x = 0;
        return std::uint8_t(x);
    };
    return {ch(r), ch(g), ch(b)};
}

raster::ViewRenderOptions canvas_render_options(const DisplaySettings& s,
                                                std::optional<unsigned> viewed_channel) {
    raster::ViewRenderOptions o;
    o.channel = viewed_channel;
    o.background = raster::ViewRenderOptions::Background::checkerboard;
    if (s.dark)
        o.colours = {{{58, 58, 63}, {44, 44, 48}}};
    else
        o.colours = {{{255, 255, 255}, {230, 230, 234}}};
    o.square = 8;
    const auto rgb = hsl_to_rgb8(s.backdrop);
    o.outside = {rgb[2], rgb[1], rgb[0], 255};  // blue, green, red, alpha
    o.bpc = true;
    o.intent = raster::RenderingIntent::relative_colorimetric;
    o.smooth = s.smooth_zoom;
    return o;
}

CanvasRefresh::CanvasRefresh(CanvasShowState& show, ChangeSignal& changes,
                             const ShownTabReading& shown, const PerTab<TabView>& views,
                             const EditorServices& ports, Reads reads)
    : show_(show), changes_(changes), shown_(shown), views_(views), ports_(ports), reads_(reads) {}

namespace {

// The level the view shows `doc` at, as deep as the picture and the show state let a first look
// be worked; the canvas's level grows with the picture, so the first look's size does not.
std::uint32_t shown_look_level(const CanvasShowState& show, const raster::Document& doc) {
    return std::min({show.canvas->shown_mip_level(), raster::top_view_level(doc),
                     show.roads.deepest_look_level, raster::deepest_reduced_level});
}

}  // namespace

std::uint32_t CanvasRefresh::first_look_level() const {
    return editor::first_look_level(show_, shown_.shown_tab());
}

std::uint32_t first_look_level(const CanvasShowState& show, const DocumentTab* shown) {
    if (!shown || !show.canvas || !show.canvas->has_pool()) return 0;
    return shown_look_level(show, shown->document());
}

std::shared_ptr<raster::LevelReductions> tab_reductions(CanvasShowState& show, std::uint32_t tab) {
    std::shared_ptr<raster::LevelReductions>& kept = show.reductions[tab];
    if (!kept) kept = std::make_shared<raster::LevelReductions>();
    return kept;
}

std::shared_ptr<raster::LevelReductions> view_stand_in(CanvasShowState& show, std::uint32_t tab,
                                                       const raster::Document& doc,
                                                       std::uint32_t level) {
    if (raster::reductions_kept(doc, level, *tab_reductions(show, tab))) {
        show.view_stand_ins.erase(tab);
        return nullptr;
    }
    std::shared_ptr<raster::LevelReductions>& kept = show.view_stand_ins[tab];
    if (kept && raster::reductions_kept(doc, level, *kept)) return kept;
    // The level tiles the last source of the tab drew show its picture, as every change since
    // made stale those it touched.
    const CanvasSource* drawn = show.last_source_tab == tab ? show.last_source.get() : nullptr;
    // Room for the reduced layer whole, which is about the view's size: at fit on a big screen
    // more than a default budget keeps whole, never more than the view's tiles hold.
    const std::uint64_t side = std::uint64_t(raster::tile_size) << level;
    const std::uint64_t tiles = ((std::uint64_t(doc.width) + side - 1) / side) *
                                ((std::uint64_t(doc.height) + side - 1) / side);
    auto made = std::make_shared<raster::LevelReductions>(std::clamp<std::uint64_t>(
        4 * tiles * raster::view_tile_bytes, raster::LevelReductions::default_budget,
        4 * raster::ViewCache::tab_budget));
    if (!drawn ||
        !raster::keep_view_reduction(drawn->view_cache(), drawn->document(), level,
                                     drawn->options(), *made) ||
        !raster::reductions_kept(doc, level, *made)) {
        if (!kept) show.view_stand_ins.erase(tab);
        return nullptr;
    }
    kept = std::move(made);
    return kept;
}

void CanvasRefresh::show_first_look(raster::Document reduced, std::uint32_t level) {
    const DocumentTab* tab = shown_.shown_tab();
    if (!tab) return;
    editor::show_first_look(show_, changes_, *tab, views_.of(tab->id).viewed_channel,
                            std::move(reduced), level);
}

void show_first_look(CanvasShowState& show, ChangeSignal& changes, const DocumentTab& tab,
                     std::optional<unsigned> channel, raster::Document reduced,
                     std::uint32_t level) {
    if (!show.canvas || level == 0) return;
    const std::uint64_t g = ++show.render_generation;
    const raster::Document& doc = tab.document();
    auto source = std::make_shared<const FirstLookSource>(
        std::make_shared<const raster::Document>(std::move(reduced)), level,
        canvas_render_options(show.settings, channel), g);
    show.sheet_look = CanvasShowState::SheetLook{tab.id, tab.change_count};
    show.canvas->set_source({0, 0, double(doc.width), double(doc.height)}, std::move(source), g,
                            std::nullopt);
    changes.announce(ChangeKind::picture, std::nullopt);
}

void CanvasRefresh::drop_first_look() {
    show_.sheet_look.reset();
}

namespace {

// Every tile of the view at the frame's level holds the canvas's current picture; with
// `settled`, not a first look either.
bool view_tiles_current(const canvas::view::TileCanvas& c, bool settled) {
    const std::int32_t level = c.frame_level();
    const auto range = c.visible_tile_range(level);
    if (!range) return true;
    for (std::int32_t row = range->row0; row <= range->row1; ++row)
        for (std::int32_t col = range->col0; col <= range->col1; ++col) {
            const auto it = c.cache.find({c.view.transform.rotation, level, col, row});
            if (it == c.cache.end() || it->second.generation != c.content_generation ||
                (settled && it->second.provisional))
                return false;
        }
    return true;
}

}  // namespace

bool shows_newer_whole(const canvas::view::TileCanvas& c, std::uint64_t before) {
    if (c.content_generation == before || !c.pending.empty()) return false;
    return view_tiles_current(c, false);
}

IntRect grow_changed_rect(const IntRect& r, std::uint32_t margin) {
    if (!(r.x1 > r.x0) || !(r.y1 > r.y0)) return r;
    auto sat = [](std::int64_t v) {
        return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    const std::int64_t m = margin;
    return {sat(r.x0 - m), sat(r.y0 - m), sat(r.x1 + m), sat(r.y1 + m)};
}

void CanvasRefresh::update_quick_mask_overlay() {
    CanvasShowState& show = show_;
    const DocumentTab* tab = shown_.shown_tab();
    if (!tab || !views_.of(tab->id).quick_mask) {
        show.quick_mask_overlay.reset();
        return;
    }
    if (show.quick_mask_overlay && show.quick_mask_overlay->tab_id == tab->id &&
        show.quick_mask_overlay->change_count == tab->change_count)
        return;
    QuickMaskOverlay o = build_quick_mask_overlay(tab->document(), tab->selection);
    o.tab_id = tab->id;
    o.change_count = tab->change_count;
    show.quick_mask_overlay = std::move(o);
}

const raster::Document* CanvasRefresh::shown_document() const {
    if (reads_.preview.document()) return &*reads_.preview.document();
    if (show_.quick_mask_overlay) return &show_.quick_mask_overlay->document;
    if (const DocumentTab* tab = shown_.shown_tab()) return &tab->document();
    return nullptr;
}

void CanvasRefresh::fit_on_screen(std::optional<std::chrono::steady_clock::time_point> start) {
    const raster::Document* doc = shown_document();
    canvas::view::TileCanvas* canvas = show_.canvas;
    if (!doc || !canvas) return;
    std::optional<canvas::view::MonoTime> at;
    if (start) at = canvas::view::mono_time(*start);
    canvas->fit_to_view({0, 0, double(doc->width), double(doc->height)}, 48, at);
    changes_.announce(ChangeKind::view);
}

namespace {

// What a source shows of its tab: the tab's current step, a working copy (a stroke, a move), or
// a sheet's preview.
enum class Shown : std::uint8_t { own_step, working, preview };

// Whether every pixel plane `now` draws (each visible layer's image and mask) is the very plane,
// sharing its tiles, of the same layer in `before`: a change of opacity, blend, visibility or an
// adjustment over the same pixels, whose first look reads reductions kept from before. New
// pixels (a filter's result) would be reduced whole for a first look that costs about as much
// as their full-resolution tiles.
bool same_pixels(const raster::LayerList& now, const raster::Document& before) {
    for (const raster::Layer& l : now) {
        if (!l.visible) continue;
        if (const raster::LayerList* children = l.children()) {
            if (!same_pixels(*children, before)) return false;
            continue;
        }
        const raster::TiledImage* image = l.content_image();
        if (!image && !l.mask) continue;
        const raster::Layer* old = raster::find_layer_by_id(before, l.id);
        if (!old) return false;
        const raster::TiledImage* old_image = old->content_image();
        if (image && !(old_image && image->shares_tiles_with(*old_image))) return false;
        if (l.mask && !(old->mask && l.mask->image.shares_tiles_with(old->mask->image)))
            return false;
    }
    return true;
}

// Hands the canvas a source showing `document`, with the view tiles the change touched (every
// tile when none) to be drawn again. A preview draws into view tiles of its own, so that the
// tab's stay as they were and leaving the preview refills from them. `viewed_channel`: the
// channel the tab shows alone; `workers`: where a first look's reductions not kept are made.
void set_canvas_source(CanvasShowState& show, const DocumentTab& tab,
                       std::optional<unsigned> viewed_channel,
                       std::shared_ptr<const raster::Document> document,
                       std::optional<IntRect> changed, Shown what, ExecutorPort* workers) {
    const raster::Document& doc = *document;
    const bool preview = what == Shown::preview;
    // A change of the whole picture of a tab shown before over the same pixels (a layer's
    // opacity, blend or visibility, an adjustment layer's setting or its preview) draws first
    // at the level shown; the full-resolution tiles follow. Not a picture's first showing, nor
    // new pixels, whose full tiles come about as fast, nor the preview that replaces a sheet's
    // own first look, which shows already.
    const bool shown_before = show.view_caches.count(tab.id) != 0;
    const bool sheet_looked = show.sheet_look && show.sheet_look->tab == tab.id;
    show.sheet_look.reset();
    std::uint32_t look_level = 0;
    const bool returning = std::exchange(show.back_in_history, false);
    const bool pixels_kept = show.last_source && show.last_source_tab == tab.id &&
                             (returning || same_pixels(doc.layers, show.last_source->document()));
    if (!changed && shown_before && !sheet_looked && pixels_kept && show.canvas &&
        show.canvas->has_pool())
        look_level = shown_look_level(show, doc);
    // Read before this change makes the view's tiles stale.
    const bool reduced_on_workers = workers && show.roads.first_looks_on_workers;
    std::shared_ptr<raster::LevelReductions> stand_in;
    if (look_level && reduced_on_workers && show.roads.first_looks_from_view_tiles)
        stand_in = view_stand_in(show, tab.id, doc, look_level);
    std::shared_ptr<raster::ViewCache>& cache =
        preview ? show.preview_caches[tab.id] : show.view_caches[tab.id];
    const bool fresh_cache = !cache;
    bool tiles_kept = false;
    if (!cache) {
        cache = std::make_shared<raster::ViewCache>(preview ? raster::ViewCache::preview_budget
                                                            : raster::ViewCache::tab_budget);
        // The full-size tiles behind a first look cut its reduced pictures rather than reduce
        // the whole picture again.
        if (show.roads.behind_cut_from_looks)
            cache->cut_from(tab_reductions(show, tab.id), show.roads.behind_shares_tile_reductions);
    }
    const std::uint64_t g = ++show.render_generation;
    std::optional<IntRect> grown;
    if (changed) grown = grow_changed_rect(*changed, raster::adjustment_render_margin(doc.layers));
    if (preview) {
        if (grown)
            cache->invalidate_rect(*grown, g);
        else
            cache->invalidate_all(g);
        show.previewed.insert(tab.id);
    } else {
        std::optional<CanvasShowState::ViewTilesBasis> basis;
        if (what == Shown::own_step)
            basis =
                CanvasShowState::ViewTilesBasis{tab.change_count, tab.current_step,
                                                tab.steps.size(), &tab.document(), viewed_channel};
        const auto drawn_from = show.view_tiles_basis.find(tab.id);
        const bool known = !fresh_cache && drawn_from != show.view_tiles_basis.end();
        const bool unchanged = known && basis && drawn_from->second == *basis;
        tiles_kept = unchanged;
        // While a preview was shown the tab's tiles heard of no change: a changed rectangle
        // holds for them only when the tab moved on by that one change since they were drawn.
        bool rect_holds = true;
        if (show.previewed.erase(tab.id)) {
            show.preview_caches.erase(tab.id);
            rect_holds =
                known && basis && drawn_from->second.change_count + 1 == basis->change_count;
        }
        if (grown && rect_holds)
            cache->invalidate_rect(*grown, g);
        else if (!unchanged)
            cache->invalidate_all(g);
        if (basis)
            show.view_tiles_basis[tab.id] = *basis;
        else
            show.view_tiles_basis.erase(tab.id);
    }
    const canvas::view::Box picture{0, 0, double(doc.width), double(doc.height)};
    auto made = std::make_shared<CanvasSource>(
        std::move(document), canvas_render_options(show.settings, viewed_channel), cache, g);
    made->make_rather_than_wait(show.roads.frames_make_rather_than_wait);
    // A picture whose tiles are kept refills from them; its first looks are seldom drawn.
    if (look_level)
        made->give_first_looks(look_level, tab_reductions(show, tab.id),
                               tiles_kept || !reduced_on_workers ? nullptr : workers,
                               std::move(stand_in));
    // The change of a step or a preview over the pixels shown before settles at the level shown,
    // the full-size tiles behind it (finish_at_full_size); a working copy's does not, nor a
    // picture whose tiles are kept (a tab switched back to refills from them).
    if (look_level && what != Shown::working && !tiles_kept && show.roads.settle_at_shown_level)
        made->settle_at_shown_level();
    std::shared_ptr<const CanvasSource> source = std::move(made);
    std::shared_ptr<const CanvasSource> before = std::move(show.last_source);
    show.last_source = source;
    show.last_source_tab = tab.id;
    if (show.canvas) {
        std::optional<canvas::view::Box> box;
        if (grown)
            box = canvas::view::Box{double(grown->x0), double(grown->y0), double(grown->x1),
                                    double(grown->y1)};
        show.canvas->set_source(picture, source, g, box);
    }
    // The picture shown before may hold the last reference to a layer's old tiles (a text layer
    // rendered again on each event of a drag): freeing thousands of tiles hands their memory
    // back to the system, which costs more than the rest of the refresh, so another thread
    // lets go of it instead of the UI thread: a render thread once the tiles are drawn, whose
    // wake-up never waits for a thread woken before to have run (the task queue's may, which
    // on a busy machine is a turn of the scheduler).
    if (before && before.use_count() == 1) {
        std::function<void()> let_go = [old = std::move(before)]() mutable { old.reset(); };
        if (!show.canvas || !show.canvas->post_behind(let_go))
            common::spawn_background(std::move(let_go));
    }
}

// Drops what the canvas keeps for tabs that are closed (view tiles, reductions, preview
// tiles): a closed tab's id never comes back, and they would hold their budgets for good.
void forget_closed_tabs(CanvasShowState& show, const std::vector<Editor::Tab>& tabs) {
    auto open = [&](std::uint32_t id) {
        return std::any_of(tabs.begin(), tabs.end(),
                           [id](const Editor::Tab& t) { return t.id == id; });
    };
    auto prune = [&](auto& by_tab) {
        for (auto it = by_tab.begin(); it != by_tab.end();)
            it = open(it->first) ? std::next(it) : by_tab.erase(it);
    };
    prune(show.view_caches);
    prune(show.view_tiles_basis);
    prune(show.preview_caches);
    prune(show.reductions);
    prune(show.view_stand_ins);
    prune(show.reduced_images);
}

}  // namespace

std::vector<std::shared_ptr<const void>> take_closed_tab_keeping(CanvasShowState& show,
                                                                 std::uint32_t tab) {
    std::vector<std::shared_ptr<const void>> kept;
    auto take = [&](auto& by_tab) {
        const auto it = by_tab.find(tab);
        if (it == by_tab.end()) return;
        kept.push_back(std::move(it->second));
        by_tab.erase(it);
    };
    take(show.view_caches);
    take(show.preview_caches);
    take(show.reductions);
    take(show.view_stand_ins);
    take(show.reduced_images);
    show.view_tiles_basis.erase(tab);
    show.previewed.erase(tab);
    if (show.sheet_look && show.sheet_look->tab == tab) show.sheet_look.reset();
    if (show.last_source && show.last_source_tab == tab) {
        if (show.canvas && show.canvas->source.get() == show.last_source.get()) {
            show.canvas->source.reset();
            show.canvas->drop_all_tiles();
        }
        kept.push_back(std::move(show.last_source));
        show.last_source.reset();
        show.source_shows_commit = false;
    }
    return kept;
}

void CanvasRefresh::show_shared_document(std::shared_ptr<const raster::Document> document,
                                         std::optional<IntRect> changed) {
    const DocumentTab* tab = shown_.shown_tab();
    if (!tab || !document) return;
    if (changed && changed->empty()) return;
    set_canvas_source(show_, *tab, views_.of(tab->id).viewed_channel, std::move(document), changed,
                      Shown::working, ports_.executor);
    changes_.announce(ChangeKind::picture, changed);
}

void CanvasRefresh::show_working_document(const raster::Document& doc,
                                          std::optional<IntRect> changed) {
    if (!shown_.shown_tab() || (changed && changed->empty())) return;
    show_shared_document(std::make_shared<const raster::Document>(doc.shallow_clone()), changed);
}

void CanvasRefresh::finish_at_the_latest() {
    ExecutorPort* exec = ports_.executor;
    if (!exec || !show_.last_source) return;
    exec->foreground_after(show_.roads.longest_settled_wait,
                           [weak = weak_from_this(), settled = std::weak_ptr(show_.last_source)] {
                               const std::shared_ptr<CanvasRefresh> part = weak.lock();
                               const std::shared_ptr<const CanvasSource> source = settled.lock();
                               if (part && source && part->show_.last_source == source)
                                   part->finish_at_full_size(true);
                           });
}

bool CanvasRefresh::finish_at_full_size(bool even_unfinished) {
    CanvasShowState& show = show_;
    const std::shared_ptr<const CanvasSource> shown = show.last_source;
    if (!shown || !shown->settles_at_shown_level() || !show.canvas) return false;
    canvas::view::TileCanvas& c = *show.canvas;
    // Shown whole: the ring and the coarser level it asks for meanwhile are not waited for.
    const bool whole = c.content_generation == shown->generation() && view_tiles_current(c, true);
    if (!whole && !even_unfinished) return false;
    const std::uint64_t g = ++show.render_generation;
    std::shared_ptr<const CanvasSource> full = shown->full_size_behind(g);
    const raster::Document& doc = full->document();
    show.last_source = full;
    c.set_source({0, 0, double(doc.width), double(doc.height)}, std::move(full), g, std::nullopt);
    changes_.announce(ChangeKind::picture, std::nullopt);
    return true;
}

void CanvasRefresh::canvas_shown_whole(std::uint64_t generation) {
    const std::shared_ptr<const CanvasSource>& shown = show_.last_source;
    // The view may have moved since that paint; the full-size tiles are wanted all the same.
    if (shown && shown->generation() == generation) finish_at_full_size(true);
}

void CanvasRefresh::hand_canvas_picture(std::optional<IntRect> changed) {
    CanvasShowState& show = show_;
    update_quick_mask_overlay();
    forget_closed_tabs(show, reads_.tabs);
    const DocumentTab* tab = shown_.shown_tab();
    if (!tab) return;
    // A sheet's first look stays until its preview, a change of the tab or the end of the
    // preview replaces it.
    if (show.sheet_look && show.sheet_look->tab == tab->id &&
        show.sheet_look->change_count == tab->change_count &&
        (!show.sheet_look->transform || reads_.tools.transform || reads_.tools.transform_applying))
        return;
    const raster::Document& doc = *shown_document();
    const bool previewing = reads_.preview.document().has_value();
    // The commit of what the canvas already shows: the source drawn last holds that very
    // picture, so its tiles stay (no refresh came between, or the generation would have moved).
    if (show.source_shows_commit && show.last_source && !previewing && !show.quick_mask_overlay &&
        show.last_source->generation() == show.render_generation && show.last_source_tab == tab->id)
        return;
    // A view-only refresh leaves the tab's journal state alone: "Kept safe" turns to "Edited"
    // only through note_change.
    const Shown what = previewing                ? Shown::preview
                       : show.quick_mask_overlay ? Shown::working
                                                 : Shown::own_step;
    auto shown = std::make_shared<const raster::Document>(doc.shallow_clone());
    // After an open or a change the next big stroke of a painting tool covers this picture
    // reduced to the level shown; with another tool, work still made for an older one stops.
    if (what == Shown::own_step)
        reduce_ahead(show, tab->id,
                     tools::traits(reads_.tool_state.tool()).press == tools::Press::stroke
                         ? shown
                         : nullptr);
    set_canvas_source(show, *tab, views_.of(tab->id).viewed_channel, std::move(shown), changed,
                      what, ports_.executor);
    if (show.last_source && show.last_source->settles_at_shown_level()) finish_at_the_latest();
}

void CanvasRefresh::refresh_canvas(std::optional<IntRect> changed, ChangeKinds also) {
    hand_canvas_picture(changed);
    // A preview without a tab shows nothing that could have changed.
    if (!shown_.shown_tab() && reads_.preview.document()) return;
    changes_.announce(ChangeKinds(ChangeKind::picture) | also, changed);
}

void CanvasRefresh::attach_canvas(canvas::view::TileCanvas& canvas) {
    show_.canvas = &canvas;
}

void CanvasRefresh::detach_canvas(const canvas::view::TileCanvas& canvas) {
    if (show_.canvas == &canvas) show_.canvas = nullptr;
}

bool CanvasRefresh::set_display_settings(const DisplaySettings& settings) {
    if (show_.settings == settings) return false;
    show_.settings = settings;
    if (shown_.shown_tab()) hand_canvas_picture(std::nullopt);
    return true;
}

void CanvasRefresh::drop_quick_mask_overlay() {
    show_.quick_mask_overlay.reset();
}

std::shared_ptr<raster::LevelReductions> CanvasRefresh::reductions_of(std::uint32_t tab) {
    return tab_reductions(show_, tab);
}

void CanvasRefresh::set_roads(const ShowRoads& roads) {
    const ShowRoads& was = show_.roads;
    if (roads.behind_cut_from_looks != was.behind_cut_from_looks ||
        roads.behind_shares_tile_reductions != was.behind_shares_tile_reductions)
        show_.view_caches.clear();
    show_.roads = roads;
}

void CanvasRefresh::forget_reductions() {
    show_.reductions.clear();
}

}  // namespace corvel_app::editor
