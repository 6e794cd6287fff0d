// The covered picture of a big stroke's live tiles: the picture as the stroke's full coverage
// would leave it, drawn from the layers reduced to the level the canvas shows, and the choice of
// how a stroke is shown first on the canvas.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "common/pool.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/paint_stroke_covered.h"
#include "corvel_app/editor/refresh.h"
#include "raster/colour_mode.h"
#include "raster/composite.h"

namespace corvel_app::editor {

namespace {

// Dabs from this size on are shown at the canvas's level before their full-size pixels are made.
constexpr float shown_first_size = 64;
// How often a stroke begun before the reductions it covers were made looks for them again.
constexpr int most_reduction_looks = 3;

// How long a press waits for the reductions it asks for: nearly done (a picture just opened),
// they spare the stroke its full-size moves.
constexpr std::chrono::milliseconds press_waits_for_reductions{50};

// The reductions made ahead and for strokes (below).
std::uint64_t reductions_finished();
void reduce_for_stroke(CanvasShowState& show, std::uint32_t tab,
                       std::shared_ptr<const raster::Document> doc);
// True once no reduction is pending, false when `most` passed first.
bool reductions_done_within(std::chrono::milliseconds most);

// The screen's bytes (B, G, R) of the paint on the topmost layer of the picture, as the view
// would show them; none when the view shows it otherwise (another colour mode, a channel shown
// alone, a transform that fails).
std::optional<std::array<std::uint8_t, 3>> paint_on_screen(const StrokeShowing& e,
                                                           std::uint32_t tab_id,
                                                           const raster::Document& doc,
                                                           const std::vector<float>& colour) {
    if (doc.mode != raster::ColourMode::rgb || colour.size() < 3 || e.view.viewed_channel)
        return std::nullopt;
    std::array<float, 3> shown{colour[0], colour[1], colour[2]};
    const auto cache = e.show.view_caches.find(tab_id);
    if (cache == e.show.view_caches.end() || !cache->second) return std::nullopt;
    const raster::ViewRenderOptions options = canvas_render_options(e.show.settings, std::nullopt);
    if (const std::optional<raster::ColourTransform> t =
            raster::display_transform(*cache->second, doc.profile, doc.mode, options)) {
        const std::array<float, 3> in = shown;
        if (!raster::convert_colour_mode(shown, in, *t).ok()) return std::nullopt;
    }
    std::array<std::uint8_t, 3> bgr{};
    for (int c = 0; c < 3; ++c)
        bgr[std::size_t(2 - c)] =
            std::uint8_t(std::clamp(shown[std::size_t(c)] * 255.0f + 0.5f, 0.0f, 255.0f));
    return bgr;
}

// Whether paint on this layer shows as the paint laid over the picture: the topmost layer of
// the picture, seen, normal and whole.
bool paints_over_all(const raster::Document& doc, std::uint32_t id) {
    if (doc.layers.empty()) return false;
    const raster::Layer& l = doc.layers.back();
    return l.id == id && l.visible && !l.clipped && l.blend == raster::BlendMode::normal &&
           l.opacity >= 0.999f && l.fill_opacity >= 0.999f && !l.mask && !l.vector_mask &&
           l.content_image();
}

// Whether a layer above the painted one lays itself over what lies below it as an affine
// function of that: hidden, or of normal blend and no adjustment, a group only of such layers.
// A clipped one too: it mixes its base's content towards its own colour by its alpha.
bool lays_over_linearly(const raster::Layer& l) {
    if (!l.visible) return true;
    if (std::holds_alternative<raster::AdjustmentContent>(l.kind) ||
        std::holds_alternative<raster::KeptAdjustmentContent>(l.kind))
        return false;
    if (const raster::LayerList* children = l.children()) {
        if (l.blend != raster::BlendMode::normal && l.blend != raster::BlendMode::pass_through)
            return false;
        return std::all_of(children->begin(), children->end(), lays_over_linearly);
    }
    return l.blend == raster::BlendMode::normal;
}

// Whether the picture is an affine function of the premultiplied pixels (and the mask) of the
// layer at `path`: it is seen, the groups it is in lay their content over what is below them
// as normal or pass-through ones do, and so does every layer above it on the way up.
bool shown_linearly(const raster::Document& doc, const raster::LayerPath& path) {
    const raster::LayerList* list = &doc.layers;
    for (std::size_t depth = 0; depth < path.size(); ++depth) {
        if (path[depth] >= list->size()) return false;
        for (std::size_t i = path[depth] + 1; i < list->size(); ++i)
            if (!lays_over_linearly((*list)[i])) return false;
        const raster::Layer& l = (*list)[path[depth]];
        if (!l.visible) return false;
        if (depth + 1 == path.size()) break;
        if (l.blend != raster::BlendMode::normal && l.blend != raster::BlendMode::pass_through)
            return false;
        list = l.children();
        if (!list) return false;
    }
    return true;
}

// The document with the painted layer as the stroke's full coverage would leave it everywhere:
// erased (an empty image in place of its pixels), filled with the paint (a solid fill with its
// mask, opacity and clipping), or its mask filled with the paint's value. The picture mixes
// towards it by the coverage when the picture is affine in what the stroke changes (the
// compositor's every blend but dissolve is affine in a layer's alpha and mask, and normal blend
// in its colour too). None where that does not hold, or for another kind of stroke.
std::optional<raster::Document> covered_document(const raster::Document& doc,
                                                 const BrushStroke& s) {
    const raster::BrushStroke& b = s.engine;
    const auto* paint = std::get_if<raster::BrushPaint>(&b.mode);
    const bool erase = std::holds_alternative<raster::BrushErase>(b.mode);
    if (!paint && !erase) return std::nullopt;
    const std::optional<raster::LayerPath> path = raster::find_layer_path(doc.layers, s.layer_id);
    if (!path || !shown_linearly(doc, *path)) return std::nullopt;
    raster::Document out = doc.shallow_clone();
    raster::Layer* l = out.layer_by_id_mut(s.layer_id);
    if (!l || l->blend == raster::BlendMode::dissolve || l->locks.transparency) return std::nullopt;
    if (s.into_mask) {
        if (!paint || !l->mask || paint->colour.empty()) return std::nullopt;
        const raster::TiledImage& m = l->mask->image;
        l->mask->image = raster::TiledImage(m.pool(), m.mode(), m.depth(), m.extra_channels(),
                                            std::clamp(paint->colour[0], 0.0f, 1.0f));
        return out;
    }
    raster::TiledImage* img = l->content_image();
    if (!img || !std::holds_alternative<raster::PixelContent>(l->kind)) return std::nullopt;
    if (erase) {
        // Without alpha the eraser leaves the layer as it is.
        if (img->extra_channels() != 1) return std::nullopt;
        *img =
            raster::TiledImage(img->pool(), img->mode(), img->depth(), img->extra_channels(), 0.0f);
        return out;
    }
    if (l->blend != raster::BlendMode::normal) return std::nullopt;
    l->kind =
        raster::FillContent{std::make_shared<const raster::Fill>(raster::SolidFill{paint->colour})};
    return out;
}

// Where the stroke may reach at each shown pixel: the selection as the alpha of a layer filled
// whole and masked by it.
raster::Document limit_document(const raster::Document& doc, const raster::TiledImage& selection) {
    raster::Document out = doc.shallow_clone();
    out.profile = nullptr;
    raster::Layer l = raster::Layer::make(
        1, "limit",
        raster::FillContent{std::make_shared<const raster::Fill>(
            raster::SolidFill{std::vector<float>(raster::colour_channels(doc.mode), 1.0f)})});
    l.mask = raster::Mask{selection, 1.0f, true, true};
    out.layers = {std::move(l)};
    return out;
}

// Calls `f` with each image of the seen layers that raster::reduced_document reduces, in one
// order for the same tree: masks, pixels and groups' children.
template <class F>
void for_each_reduced(raster::LayerList& list, F& f) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Read as const first: a hidden layer is neither reduced nor copied out of its block.
        if (!std::as_const(list)[i].visible) continue;
        raster::Layer& l = list[i];
        if (l.mask) f(l.mask->image);
        if (raster::LayerList* children = l.children())
            for_each_reduced(*children, f);
        else if (!std::holds_alternative<raster::FillContent>(l.kind))
            if (raster::TiledImage* img = l.content_image()) f(*img);
    }
}

}  // namespace

// A tab's layer images reduced to a level, each beside the image it was reduced from: the
// layers a stroke leaves alone are the same in the covered picture of the next press, and
// assembling their reduced tiles again, a copy of every one of them, held each press of a big
// brush on a big picture for 10-15 ms.
class ReducedImages {
  public:
    // reduced_document(doc, level, kept), with every image that shares its tiles with one
    // reduced here before taken as it was reduced then; this call's images are kept for the
    // next.
    std::optional<raster::Document> reduce(const raster::Document& doc, std::uint32_t level,
                                           raster::LevelReductions* kept) {
        std::vector<Pair> before;
        {
            std::lock_guard g(lock_);
            if (level_ == level) before = pairs_;
        }
        raster::Document bare = doc.shallow_clone();
        std::vector<Pair> now;
        std::vector<bool> taken;
        auto look_up = [&](raster::TiledImage& img) {
            const auto hit = std::find_if(before.begin(), before.end(),
                                          [&](const Pair& p) { return same_image(p.source, img); });
            now.push_back({img, hit == before.end() ? raster::TiledImage{} : hit->reduced});
            taken.push_back(hit != before.end());
            // Nothing to reduce in its place: its reduction goes back in below.
            if (taken.back())
                img = raster::TiledImage(img.pool(), img.mode(), img.depth(), img.extra_channels(),
                                         img.default_value());
        };
        for_each_reduced(bare.layers, look_up);
        std::optional<raster::Document> out = raster::reduced_document(bare, level, kept);
        if (!out) return out;
        std::size_t i = 0;
        auto put_back = [&](raster::TiledImage& img) {
            if (i >= now.size()) return;
            if (taken[i])
                img = now[i].reduced;
            else
                now[i].reduced = img;
            ++i;
        };
        for_each_reduced(out->layers, put_back);
        std::lock_guard g(lock_);
        level_ = level;
        pairs_ = std::move(now);
        return out;
    }

  private:
    struct Pair {
        raster::TiledImage source, reduced;
    };
    static bool same_image(const raster::TiledImage& a, const raster::TiledImage& b) {
        return a.shares_tiles_with(b) && a.mode() == b.mode() && a.depth() == b.depth() &&
               a.extra_channels() == b.extra_channels() && a.default_value() == b.default_value();
    }
    std::mutex lock_;  // for what is kept: a press reads it, the workers making it ahead write it
    std::uint32_t level_ = 0;
    std::vector<Pair> pairs_;
};

namespace {

std::shared_ptr<ReducedImages> tab_reduced_images(CanvasShowState& show, std::uint32_t tab) {
    std::shared_ptr<ReducedImages>& kept = show.reduced_images[tab];
    if (!kept) kept = std::make_shared<ReducedImages>();
    return kept;
}

// A document as the canvas shows it at `level`, drawn into a cache of its own: reduced to that
// level first (none when it has no reduction there), or at full size at level 0.
struct ShownAtLevel {
    std::shared_ptr<const raster::Document> doc;
    std::uint32_t level = 0;
    raster::ViewRenderOptions options;
    std::shared_ptr<raster::ViewCache> cache;

    // With `reduced`, the images reduced there before are taken again where they still are.
    static std::optional<ShownAtLevel> make(const raster::Document& doc, std::uint32_t level,
                                            raster::ViewRenderOptions options,
                                            raster::LevelReductions* kept,
                                            ReducedImages* reduced = nullptr) {
        ShownAtLevel out{nullptr, level, std::move(options),
                         std::make_shared<raster::ViewCache>(raster::ViewCache::preview_budget)};
        if (level == 0) {
            out.doc = std::make_shared<const raster::Document>(doc.shallow_clone());
        } else if (std::optional<raster::Document> r =
                       reduced ? reduced->reduce(doc, level, kept)
                               : raster::reduced_document(doc, level, kept)) {
            out.doc = std::make_shared<const raster::Document>(std::move(*r));
        } else {
            return std::nullopt;
        }
        return out;
    }
    std::vector<std::uint8_t> render(const canvas::view::TileRequest& r) const {
        const canvas::view::Affine& m = r.transform;
        const raster::ViewTransform vt{m.a, m.b, m.c, m.d, m.e, m.f};
        const std::uint32_t n = r.tile_side;
        return level ? raster::render_reduced_view(*cache, *doc, level, 1, vt, n, n, options)
                     : raster::render_view_mipmapped(*cache, *doc, 1, vt, n, n, options);
    }
};

// The covered pictures of a stroke's live tiles: the picture with the stroke's full coverage
// and the selection's share of each shown pixel, both at the level the canvas shows.
struct Covering {
    ShownAtLevel look;
    std::optional<ShownAtLevel> limit;

    canvas::view::CoveredTile render(const canvas::view::TileRequest& r) const {
        canvas::view::CoveredTile out;
        out.bytes = look.render(r);
        if (limit) {
            const std::vector<std::uint8_t> bytes = limit->render(r);
            out.limit.resize(bytes.size() / 4);
            for (std::size_t i = 0; i < out.limit.size(); ++i) out.limit[i] = bytes[i * 4 + 3];
        }
        return out;
    }
};

// The live tiles made ahead: those nearest the press within about four of the dab's radii of
// it, which the first moves reach before the ones after them come; a small brush's stroke
// keeps to a few tiles, a big one's takes up to all the live tiles there are.
std::vector<canvas::view::TileKey> keys_ahead(const canvas::view::TileCanvas& canvas,
                                              const raster::BrushStroke& b, PicturePoint press) {
    std::vector<canvas::view::TileKey> keys = canvas.live_keys_near({press.x, press.y});
    const double side = double(canvas.tile_side);
    // The dab's radius in pixels of the frame's level.
    const double radius = std::ldexp(double(std::max(b.size, 1.0f)) / 2, canvas.frame_level());
    const double reach = (4 * radius + side) / side;
    const double wanted = std::ceil(3.14159 * reach * reach);
    if (std::isfinite(wanted) && wanted < double(keys.size()))
        keys.resize(std::max<std::size_t>(4, std::size_t(wanted)));
    return keys;
}

// The live tiles' covered pictures of a stroke the picture shows as an affine function of what
// it changes (covered_document), drawn from the layers reduced to the level the canvas shows
// (their reductions kept by the tab), with the selection's share of each shown pixel; and in
// `ahead` the work that makes those of the tiles around the press beforehand.
std::optional<canvas::view::CoveredRenderer> covered_renderer(
    const StrokeShowing& e, const DocumentTab& tab, const BrushStroke& s, PicturePoint press,
    std::shared_ptr<canvas::view::CoveredAhead>& ahead, std::optional<std::uint64_t>* awaited) {
    const canvas::view::TileCanvas* canvas = e.show.canvas;
    if (e.view.viewed_channel || !canvas) return std::nullopt;
    const raster::Document& doc = s.working;
    if (doc.mode != raster::ColourMode::rgb && doc.mode != raster::ColourMode::gray)
        return std::nullopt;
    std::optional<raster::Document> covered = covered_document(doc, s);
    if (!covered) return std::nullopt;
    const std::uint32_t level = std::min(
        {canvas->shown_mip_level(), raster::top_view_level(doc), raster::deepest_reduced_level});
    const std::shared_ptr<raster::LevelReductions> kept = tab_reductions(e.show, tab.id);
    // Shrinking the other layers here would hold the press for tens of milliseconds on a big
    // picture: without their reductions kept this stroke goes the full-size road until the
    // workers have made them.
    if (level && !raster::reductions_kept(*covered, level, *kept)) {
        const std::uint64_t finished = reductions_finished();
        reduce_for_stroke(e.show, tab.id,
                          std::make_shared<const raster::Document>(covered->shallow_clone()));
        if (!reductions_done_within(press_waits_for_reductions) ||
            !raster::reductions_kept(*covered, level, *kept)) {
            if (awaited) *awaited = finished;
            return std::nullopt;
        }
    }
    std::optional<ShownAtLevel> look =
        ShownAtLevel::make(*covered, level, canvas_render_options(e.show.settings, std::nullopt),
                           kept.get(), tab_reduced_images(e.show, tab.id).get());
    if (!look) return std::nullopt;
    std::optional<ShownAtLevel> limit;
    if (s.engine.selection) {
        raster::ViewRenderOptions bare;
        bare.background = raster::ViewRenderOptions::Background::none;
        limit = ShownAtLevel::make(limit_document(doc, *s.engine.selection), level, bare, nullptr);
        if (!limit) return std::nullopt;
    }
    auto covering = std::make_shared<const Covering>(Covering{std::move(*look), std::move(limit)});
    auto made_ahead = std::make_shared<canvas::view::CoveredAhead>(
        [covering](const canvas::view::TileRequest& r) -> std::optional<canvas::view::CoveredTile> {
            return covering->render(r);
        },
        keys_ahead(*canvas, s.engine, press), canvas->tile_side);
    ahead = made_ahead;
    return canvas::view::CoveredAhead::renderer(std::move(made_ahead));
}

}  // namespace

// A big round dab of normal paint or the eraser, with the canvas there and nothing else shown:
// the stroke is shown at the canvas's level first, as paint over the picture when it paints the
// topmost layer whole, as the picture covered by the stroke where the picture is affine in it.
std::unique_ptr<ShownFirst> shown_first_for(const StrokeShowing& e, const DocumentTab& tab,
                                            const BrushStroke& s, PicturePoint press,
                                            std::optional<std::uint64_t>* awaited) {
    const raster::BrushStroke& b = s.engine;
    const auto* paint = std::get_if<raster::BrushPaint>(&b.mode);
    const bool erase = std::holds_alternative<raster::BrushErase>(b.mode);
    if (!e.show.roads.strokes_first || !e.show.canvas || !(paint || erase) || s.spot_mark ||
        s.quick_mask || b.working_copy || b.blend_mode != raster::BlendMode::normal ||
        b.roundness < 1 || b.size < shown_first_size || e.preview_shown ||
        e.show.quick_mask_overlay || hidden_on_path(s.working, s.layer_id))
        return nullptr;
    raster::BrushStroke placer = raster::brush_stroke_placer(b);
    if (paint && !s.into_mask && !b.selection && paints_over_all(s.working, s.layer_id))
        if (const std::optional<std::array<std::uint8_t, 3>> bgr =
                paint_on_screen(e, tab.id, s.working, paint->colour))
            return std::make_unique<ShownFirst>(std::move(placer), *bgr, &e.show.canvas);
    std::shared_ptr<canvas::view::CoveredAhead> ahead;
    std::optional<canvas::view::CoveredRenderer> covered =
        covered_renderer(e, tab, s, press, ahead, awaited);
    if (!covered) return nullptr;
    auto shown =
        std::make_unique<ShownFirst>(std::move(placer), std::move(*covered), &e.show.canvas);
    shown->ahead = std::move(ahead);
    return shown;
}

void start_covered_ahead(const ShownFirst& shown) {
    if (!shown.ahead) return;
    // Each covered tile reads the level tiles of its neighbours too. On the workers a render
    // makes every level tile it misses, so lanes there side by side made the same ones over and
    // over; on threads of their own a render waits for what another lane is making, and each
    // level tile is made once, on the workers.
    for (std::size_t i = 0; i < common::background_thread_count(); ++i)
        common::spawn_background([ahead = shown.ahead] { ahead->work(); });
}

namespace {

// The reductions made ahead: the newest request's ticket (an older one stops at its next
// tile), the requests not yet done and those finished (made or stopped) so far.
struct ReducedAhead {
    std::atomic<std::uint64_t> ticket{0};
    std::atomic<bool> on{true};
    std::mutex lock;
    std::condition_variable idle;
    std::size_t pending = 0;
    std::uint64_t finished = 0;
};

ReducedAhead& reduced_ahead() {
    // Never destroyed: a task still running as the process ends may use it.
    static ReducedAhead* const state = new ReducedAhead;
    return *state;
}

std::uint64_t reductions_finished() {
    ReducedAhead& a = reduced_ahead();
    std::lock_guard g(a.lock);
    return a.finished;
}

// Made as reduce_ahead makes them, at the window's priority and at once when `awaited`: a
// stroke under way waits for them.
void request_reductions(CanvasShowState& show, std::uint32_t tab,
                        std::shared_ptr<const raster::Document> doc, bool awaited) {
    ReducedAhead& a = reduced_ahead();
    const std::uint64_t mine = ++a.ticket;
    if (!a.on.load() || !show.canvas || !doc) return;
    const std::uint32_t level =
        std::min({show.canvas->shown_mip_level(), raster::top_view_level(*doc),
                  raster::deepest_reduced_level});
    if (level == 0) return;
    std::shared_ptr<raster::LevelReductions> kept = tab_reductions(show, tab);
    std::shared_ptr<ReducedImages> images = tab_reduced_images(show, tab);
    {
        std::lock_guard g(a.lock);
        ++a.pending;
    }
    common::spawn_background(
        [&a, mine, level, kept = std::move(kept), images = std::move(images),
         doc = std::move(doc)] {
            const auto stopped = [&] { return a.ticket.load() != mine; };
            if (raster::keep_reductions(*doc, level, *kept, stopped) && !stopped())
                (void)images->reduce(*doc, level, kept.get());
            {
                std::lock_guard g(a.lock);
                --a.pending;
                ++a.finished;
            }
            a.idle.notify_all();
        },
        awaited ? common::Priority::interactive : common::Priority::background,
        awaited ? common::Start::at_once : common::Start::after_roads);
}

void reduce_for_stroke(CanvasShowState& show, std::uint32_t tab,
                       std::shared_ptr<const raster::Document> doc) {
    request_reductions(show, tab, std::move(doc), true);
}

bool reductions_done_within(std::chrono::milliseconds most) {
    ReducedAhead& a = reduced_ahead();
    std::unique_lock g(a.lock);
    return a.idle.wait_for(g, most, [&] { return a.pending == 0; });
}

}  // namespace

void reduce_ahead(CanvasShowState& show, std::uint32_t tab,
                  std::shared_ptr<const raster::Document> doc) {
    request_reductions(show, tab, std::move(doc), false);
}

void reduce_layers_ahead(bool on) {
    reduced_ahead().on.store(on);
}

void wait_reduced_ahead() {
    ReducedAhead& a = reduced_ahead();
    std::unique_lock g(a.lock);
    a.idle.wait(g, [&] { return a.pending == 0; });
}

void await_reductions(BrushStroke& s, std::uint64_t finished) {
    s.reductions_seen = finished;
    s.reduction_looks = most_reduction_looks;
}

std::unique_ptr<ShownFirst> shown_first_once_reduced(const StrokeShowing& e, const DocumentTab& tab,
                                                     BrushStroke& s, PicturePoint at) {
    if (s.reduction_looks <= 0) return nullptr;
    {
        ReducedAhead& a = reduced_ahead();
        std::lock_guard g(a.lock);
        if (a.pending != 0 || a.finished == s.reductions_seen) return nullptr;
    }
    // Not made after all (dropped for a newer request, or more than the budget holds): asked
    // for again a few times, then the stroke stays at full size.
    std::optional<std::uint64_t> again;
    std::unique_ptr<ShownFirst> shown = shown_first_for(e, tab, s, at, &again);
    s.reduction_looks = again ? s.reduction_looks - 1 : 0;
    if (again) s.reductions_seen = *again;
    if (shown) {
        s.reduction_looks = 0;
        start_covered_ahead(*shown);
    }
    return shown;
}

}  // namespace corvel_app::editor
