// Paint strokes: what each painting tool paints, where, and the one step its release makes.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "common/luma.h"
#include "common/pool.h"
#include "corvel_app/actions/image_operations.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/paint_stroke_covered.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/masks.h"
#include "corvel_app/ops/stroke_start.h"
#include "corvel_app/ops_live/fill_surroundings.h"
#include "l10n/canvas_tool_texts.h"
#include "l10n/edit_texts.h"
#include "raster/colour_mode.h"
#include "raster/composite.h"
#include "raster/fill.h"
#include "raster/flood_fill.h"
#include "raster/morphology.h"
#include "raster/selection_shapes.h"
#include "raster/stroke_render.h"
#include "raster/tile_filters.h"
#include "raster/tile_sampler.h"
#include "shell/learn/lesson_events.h"

namespace corvel_app::editor {

namespace {

// These four kinds get their look from settings, not painted pixels, so begin_stroke sends a
// mask-capable tool on such a layer to the layer's mask instead.
bool is_settings_layer(const raster::Layer& l) {
    return std::holds_alternative<raster::GroupContent>(l.kind) ||
           std::holds_alternative<raster::AdjustmentContent>(l.kind) ||
           std::holds_alternative<raster::FillContent>(l.kind) ||
           std::holds_alternative<raster::KeptAdjustmentContent>(l.kind);
}

// A colour with one or two channels is read as grey from its first channel, and an empty one
// counts as black. With three or more, the first three are weighted as red, green and blue.
float luminance(const std::vector<float>& c) {
    if (c.empty()) return 0;
    if (c.size() < 3) return c[0];
    return common::rec709_luma(c[0], c[1], c[2]);
}

std::array<float, 3> triple(RgbColour c) {
    return {c.r, c.g, c.b};
}

// Rounds down rather than towards zero, so -0.5 becomes -1 and a point just left of the picture is
// not taken for column 0. The clamp comes before the cast because converting a double outside the
// int64 range is undefined; NaN is caught first because clamp lets it through.
std::int32_t floor_i32(double v) {
    if (std::isnan(v)) return 0;
    return raster::sat_i32(std::int64_t(std::clamp(std::floor(v), -9.0e18, 9.0e18)));
}

// The label and dab settings every tool shares; the tool-specific source comes after.
struct ToolSetup {
    l10n::Text label;
    float hardness, spacing, flow, opacity;
    raster::BlendMode blend = raster::BlendMode::normal;
};

// Starts from the user's brush settings, lets the tool's kind of dab replace some, and then lets a
// strength tool replace flow and opacity once more. The order matters: the later block wins.
ToolSetup tool_setup(const tools::ToolSettings& settings, Tool tool) {
    const auto& t = l10n::canvas_tools();
    const tools::ToolTraits& row = tools::traits(tool);
    ToolSetup s{row.stroke.step ? t.*row.stroke.step : t.step_paint, settings.brush_hardness, 0.12f,
                settings.brush_flow, settings.brush_opacity};
    switch (row.stroke.dabs) {
        case tools::Dabs::spots:
            s.flow = 1, s.opacity = 0.6f;
            break;
        case tools::Dabs::hard:
            s.hardness = 1, s.spacing = 0.05f;
            break;
        case tools::Dabs::options:
            break;
    }
    if (row.is(tools::kind::strength)) {
        // Strength is a percentage. At 50 the opacity is 0.5 and the flow 0.25; at 5 the flow
        // would be 0.025 and is held at 0.05, while the opacity may still fall to 0.
        const float strength = std::clamp(settings.brush_strength, 0.0f, 100.0f) / 100;
        s.opacity = strength;
        s.flow = std::max(strength / 2, 0.05f);
    }
    if (row.is(tools::kind::blends)) s.blend = raster::BlendMode(settings.brush_blend_mode);
    return s;
}

// Fills in only what comes from the settings. The caller must still set the mode, the selection
// and the snapshot before the first dab is laid.
raster::BrushStroke engine_stroke(const tools::ToolSettings& settings, const ToolSetup& s) {
    raster::BrushStroke b;
    b.size_curve = raster::PressureCurve{{0, 0}, {1, 1}};
    b.min_size = 0.05f;
    // A brush is never less than one pixel across, whatever the setting holds.
    b.size = std::max(settings.brush_size, 1.0f);
    b.hardness = s.hardness;
    b.spacing = s.spacing;
    b.flow = s.flow;
    b.opacity = s.opacity;
    b.smoothing = std::clamp(settings.brush_smoothing, 0.0f, 1.0f);
    b.blend_mode = s.blend;
    return b;
}

// Answers true only when the layer surely hides what lies beneath it in `r`. A mask, clipping,
// another blend mode or reduced opacity rules the layer out at once, even if it would happen to
// cover this rectangle.
bool covers(const raster::Document& d, const raster::Layer& l, const IntRect& r) {
    if (!l.visible || l.clipped || l.blend != raster::BlendMode::normal || l.opacity < 0.999f ||
        l.fill_opacity < 0.999f || l.mask || l.vector_mask)
        return false;
    raster::TiledImage pixels;
    if (const raster::TiledImage* img = l.content_image()) {
        pixels = *img;
    } else if (std::holds_alternative<raster::FillContent>(l.kind)) {
        // A fill layer stores no pixels, so it is composited alone in a clone that keeps the
        // document's size and mode, and the result is tested like a pixel layer.
        raster::Document one = d.shallow_clone();
        one.layers = {l};
        pixels = raster::composite_all(one);
    } else {
        return false;
    }
    // With no extra channel there is no transparency to test, so the layer counts as covering
    // without its pixels being read.
    if (pixels.extra_channels() == 0) return true;
    const raster::FloatBuffer b = pixels.read_rect(r);
    const unsigned n = pixels.samples_per_pixel();
    // Looks at the last sample of each pixel: with four samples per pixel these are indices 3, 7,
    // 11 and so on. One value under 0.999 is enough to say no.
    for (std::size_t i = n - 1; i < b.data.size(); i += n)
        if (b.data[i] < 0.999f) return false;
    return true;
}

}  // namespace

// True when the layer itself or a group around it is switched off. An id that is not in the
// document gives false, the same answer as a visible layer.
bool hidden_on_path(const raster::Document& d, std::uint32_t id) {
    const std::optional<raster::LayerPath> path = raster::find_layer_path(d.layers, id);
    if (!path) return false;
    const raster::LayerList* list = &d.layers;
    for (std::size_t i = 0; i < path->size(); ++i) {
        // The path holds one index per level: for {2, 0} this tests the third top-level layer,
        // then steps into its children and tests the first of them.
        const raster::Layer& l = (*list)[(*path)[i]];
        if (!l.visible) return true;
        if (const auto* c = l.children()) list = c;
    }
    return false;
}

// Returns the first match in the order given, so the caller decides what "nearest" means by how it
// sorts `above`. The pointer is one of the caller's own, and null means that none covers the
// rectangle.
const raster::Layer* find_covering_layer_above(const raster::Document& doc, const IntRect& rect,
                                               std::span<const raster::Layer* const> above) {
    for (const raster::Layer* l : above)
        if (covers(doc, *l, rect)) return l;
    return nullptr;
}

namespace {

// Where the background eraser may erase: what is like the colour under its first dab, within the
// selection when there is one.
raster::TiledImage background_eraser_limit(const raster::TiledImage& store, raster::ColourMode mode,
                                           PicturePoint at, float tolerance, const IntRect& picture,
                                           const std::optional<Selection>& selection) {
    raster::TileSampler sampler(store, 4, false);
    std::vector<float> px(store.samples_per_pixel());
    sampler.fetch(floor_i32(at.x), floor_i32(at.y), px);
    // Only the colour channels are compared, so a difference in transparency alone does not put a
    // pixel outside the limit.
    const std::size_t n = std::min<std::size_t>(raster::colour_channels(mode), px.size());
    // The tolerance setting runs to 255 and is turned into a percentage here: 51 becomes 20.
    raster::TiledImage limit =
        raster::select_by_colour(store, px, n, tolerance / 255 * 100, picture);
    if (selection)
        limit = raster::combine_selection(*selection, limit, raster::SelectionOp::intersect);
    return limit;
}

// What a stroke that paints from the layer's own pixels clones from: the layer worked over whole.
raster::TiledImage stroke_source(tools::StrokePaint paint, const raster::TiledImage& store,
                                 const std::vector<float>& colour, raster::ColourMode mode,
                                 const tools::ToolSettings& settings) {
    using Paint = tools::StrokePaint;
    if (paint == Paint::replace_colour)
        return ops::prepare_colour_replace_result(store, colour, mode);
    if (paint == Paint::soften || paint == Paint::sharpen) {
        // The filter works in place, so it is given a copy; `store` still belongs to the layer
        // being painted.
        raster::TiledImage src = store;
        apply_tile_filter(src, nullptr,
                          paint == Paint::soften ? raster::gaussian_filter(3)
                                                 : raster::unsharp_filter(150, 1.5f, 0));
        return src;
    }
    // Whatever is neither lighten nor darken ends up as colour strength, so a new paint kind
    // routed to this function needs its own branch above.
    const ops::ToneBrush brush = paint == Paint::lighten  ? ops::ToneBrush::lighten
                                 : paint == Paint::darken ? ops::ToneBrush::darken
                                                          : ops::ToneBrush::colour_strength;
    return ops::prepare_tone_brush_result(store, settings.sponge_mode == 0, settings.tone_range,
                                          mode, brush);
}

// Set by finish_strokes_behind and read at each release. While it is false, release_stroke
// finishes on the calling thread.
std::atomic<bool> strokes_finished_behind{true};

StrokeShowing showing_of(CanvasToolsServices& s, const DocumentTab& tab) {
    return {s.show, s.views.of(tab.id), s.preview.document().has_value()};
}

}  // namespace

// Full pressure stands in when there is no hook, no reading or a reading that is not finite, so a
// mouse paints at the brush's full settings. The finite test is needed because clamp would pass
// NaN on.
float CanvasTools::pen_pressure() const {
    if (!s_.hooks.latest_pen_pressure) return 1.0f;
    const std::optional<float> p = s_.hooks.latest_pen_pressure();
    return p && std::isfinite(*p) ? std::clamp(*p, 0.0f, 1.0f) : 1.0f;
}

// Null means no stroke began; except when no tab is open, the user has been told why. Everything
// is prepared in a clone, and an added mask or marking layer reaches the tab's history only if
// commit_stroke commits that clone. The order is fixed: choose mask or pixels, choose the paint,
// resolve the target, take the snapshot, then lay the first dab.
std::unique_ptr<BrushStroke> CanvasTools::begin_stroke(PicturePoint at, bool alt) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return nullptr;
    const auto& t = l10n::canvas_tools();
    if (!tab->active_layer) {
        refuse_tool(s_.editing, l10n::edit().choose_layer_first);
        return nullptr;
    }
    const std::uint32_t id = *tab->active_layer;
    raster::Document working = tab->document().shallow_clone();
    const raster::Document history = history_source(tab->id).shallow_clone();
    const raster::Layer* layer = raster::find_layer_by_id(working, id);
    if (!layer) {
        refuse_tool(s_.editing, l10n::edit().choose_layer_first);
        return nullptr;
    }
    const ToolSetup setup = tool_setup(tool_settings_, tool_state_.tool());
    raster::BrushStroke b = engine_stroke(tool_settings_, setup);
    const std::vector<float> colour =
        actions::mode_colours(working, triple(tool_state_.main_colour()),
                              triple(tool_state_.second_colour()))
            .main;
    bool into_mask = s_.host->mask_editing();
    if (!into_mask && tool_is(tool_state_.tool(), tools::kind::masks) &&
        is_settings_layer(*layer)) {
        // A settings layer without a mask gets one that reveals everything, so the layer looks the
        // same until the stroke changes it. The mask becomes part of the stroke's own step.
        if (!layer->mask) {
            if (auto r = ops::add_layer_mask(working, id, ops::RevealAll{}); !r) {
                refuse_tool(s_.editing, ops::edit_refusal_text(r.error()));
                return nullptr;
            }
            // `layer` points into `working`, which has just been edited, so it is looked up again
            // before its mask or pixels are used.
            layer = raster::find_layer_by_id(working, id);
        }
        into_mask = true;
    }
    const raster::TiledImage* store = layer->content_image();
    const IntRect picture{0, 0, std::int32_t(working.width), std::int32_t(working.height)};
    std::uint32_t target_id = id;
    bool spot = false;
    bool merged = false;
    using Paint = tools::StrokePaint;
    const tools::StrokeTraits& paints = tools::traits(tool_state_.tool()).stroke;
    switch (paints.paint) {
        case Paint::spot_mark: {
            // The spot tool paints only marks, on a temporary layer of their own. commit_stroke
            // uses where they lie as the area to fill and throws this working document away, so
            // the colour set below never enters the picture.
            raster::Layer mark =
                raster::Layer::make(0, "heal",
                                    raster::PixelContent{raster::TiledImage::new_layer_image(
                                        working.pool, working.mode, working.depth)});
            target_id = ops::insert_layer(working, id, std::move(mark));
            b.mode = raster::BrushPaint{{1.0f, 0.25f, 0.45f}};
            spot = true;
            break;
        }
        case Paint::clone: {
            const std::optional<tools::ToolState::Pixel> clone_source = tool_state_.clone_source();
            if (!clone_source) {
                s_.editing.notice({std::string(t.clone_hint), false, {}, {}});
                return nullptr;
            }
            std::pair<std::int32_t, std::int32_t> off;
            // With alignment on, a later stroke keeps the offset of an earlier one, so the source
            // moves along with the brush across strokes. Otherwise the press starts again at the
            // chosen source point.
            if (tool_settings_.clone_aligned && tool_state_.clone_offset())
                off = *tool_state_.clone_offset();
            else
                off = {raster::sat_add(clone_source->first, -floor_i32(at.x)),
                       raster::sat_add(clone_source->second, -floor_i32(at.y))};
            tool_state_.set_clone_offset(off);
            // Remembers that the source may be the merged picture, because lay_stroke_end then has
            // to look for lost pixels in the shown layers instead of in the source image. A layer
            // without pixels counts as merged too.
            merged = tool_settings_.sample_all_layers || !store;
            b.mode = raster::BrushClone{
                off.first, off.second,
                ops::layer_pixels_or_merged(working, id, tool_settings_.sample_all_layers)};
            break;
        }
        case Paint::erase:
            // A mask has no transparency to remove, so erasing there paints 0, which hides the
            // layer.
            if (into_mask)
                b.mode = raster::BrushPaint{{0.0f}};
            else
                b.mode = raster::BrushErase{};
            break;
        case Paint::paint_back: {
            // The layer is matched by id in the history document. If it did not exist then, or had
            // no pixels, the whole picture of that time is used. The zero offset puts each pixel
            // back where it was.
            const raster::Layer* old = raster::find_layer_by_id(history, id);
            raster::TiledImage src = old && old->content_image() ? *old->content_image()
                                                                 : raster::composite_all(history);
            b.mode = raster::BrushClone{0, 0, std::move(src)};
            break;
        }
        case Paint::smudge:
            b.mode =
                raster::BrushSmudge{std::clamp(tool_settings_.brush_strength, 0.0f, 100.0f) / 100};
            break;
        case Paint::replace_colour:
        case Paint::soften:
        case Paint::sharpen:
        case Paint::lighten:
        case Paint::darken:
        case Paint::colour_strength: {
            // These tools reveal a worked-over copy of the layer's own pixels, so a layer without
            // any is refused. The copy is made once, at the press, so going over a spot again
            // within the stroke does not apply the effect to its own result.
            if (!store) {
                refuse_tool(s_.editing, l10n::edit().drawn_from_settings);
                return nullptr;
            }
            b.mode = raster::BrushClone{
                0, 0, stroke_source(paints.paint, *store, colour, working.mode, tool_settings_)};
            break;
        }
        case Paint::colour:
            // Into a mask, the colour's lightness (Alt: white).
            if (into_mask && tool_is(tool_state_.tool(), tools::kind::masks))
                b.mode =
                    raster::BrushPaint{{alt ? 1.0f : std::clamp(luminance(colour), 0.0f, 1.0f)}};
            else
                b.mode = raster::BrushPaint{colour};
            break;
    }
    // The spot marks always go to the pixels of their own layer, even while a mask is being
    // edited.
    auto target = ops::paint_target(working, target_id, into_mask && !spot);
    if (!target) {
        refuse_tool(s_.editing, ops::edit_refusal_text(target.error()));
        return nullptr;
    }
    // The limit already includes the tab's selection, which is why the plain selection is only the
    // other branch. Its reference colour is read once, at the press, and does not follow the
    // brush.
    if (paints.like_first_colour && store && !into_mask)
        b.selection = background_eraser_limit(*store, working.mode, at, tool_settings_.tolerance,
                                              picture, tab->selection);
    else if (tab->selection)
        b.selection = *tab->selection;
    // Copied before the first dab, so it holds the target as it was without the stroke. Smudging
    // gets a second copy to work in, leaving the snapshot unchanged.
    b.snapshot = **target;
    if (paints.paint == Paint::smudge) b.working_copy = **target;

    auto stroke = std::make_unique<BrushStroke>();
    stroke->engine = std::move(b);
    stroke->working = std::move(working);
    stroke->label = std::string(setup.label);
    stroke->layer_id = target_id;
    stroke->into_mask = into_mask && !spot;
    stroke->spot_mark = spot;
    stroke->samples_merged = merged;
    // Made before the first dab, so that the press shows it on the canvas's level as the moves
    // do: its full-size pixels, a big dab's millions, are made behind as well.
    std::optional<std::uint64_t> awaited;
    stroke->shown_first = shown_first_for(showing_of(s_, *tab), *tab, *stroke, at, &awaited);
    // Pressed before the workers reduced the picture: the moves after they have are shown first.
    if (awaited) await_reductions(*stroke, *awaited);
    // The tiles around the press, the press's own first: the press takes those the workers
    // have begun and makes the others beside them, and the workers go on with the tiles the
    // moves reach next.
    if (stroke->shown_first) start_covered_ahead(*stroke->shown_first);
    advance_stroke(*stroke, {at.x, at.y, pen_pressure()});
    return stroke;
}

// Starts a stroke that paints the selection, as the mask of the overlay's layer. The overlay is
// brought up to date first, since both the document and the layer id are taken from it. A null
// result means nothing was begun.
std::unique_ptr<BrushStroke> CanvasTools::quick_mask_stroke_start(PicturePoint at, bool alt) {
    s_.host->update_quick_mask_overlay();
    if (!s_.show.quick_mask_overlay) return nullptr;
    if (!tool_is(tool_state_.tool(), tools::kind::masks)) {
        s_.editing.notice({std::string(l10n::canvas_tools().quick_mask_hint), false, {}, {}});
        return nullptr;
    }
    const QuickMaskOverlay& overlay = *s_.show.quick_mask_overlay;
    const raster::Document& shown = overlay.document;
    // The value is the opposite of the colour's lightness: black gives 1 and white gives 0. The
    // eraser keeps 0, and Alt flips the result, so a lightness of 0.3 gives 0.7, or 0.3 with Alt.
    float value = 0;
    if (tools::traits(tool_state_.tool()).stroke.paint != tools::StrokePaint::erase) {
        const std::vector<float> colour =
            actions::mode_colours(shown, triple(tool_state_.main_colour()),
                                  triple(tool_state_.second_colour()))
                .main;
        value = 1 - std::clamp(luminance(colour), 0.0f, 1.0f);
    }
    if (alt) value = 1 - value;
    raster::Document working = shown.shallow_clone();
    raster::Layer* layer = working.layer_by_id_mut(overlay.layer_id);
    if (!layer || layer->locks.all || !layer->mask) return nullptr;
    ToolSetup setup = tool_setup(tool_settings_, tool_state_.tool());
    raster::BrushStroke b = engine_stroke(tool_settings_, setup);
    b.mode = raster::BrushPaint{{value}};
    b.snapshot = layer->mask->image;
    auto stroke = std::make_unique<BrushStroke>();
    stroke->engine = std::move(b);
    stroke->working = std::move(working);
    stroke->label = std::string(l10n::canvas_tools().step_paint_selection);
    stroke->layer_id = overlay.layer_id;
    stroke->into_mask = true;
    stroke->quick_mask = true;
    // The press counts as full pressure whatever the pen reports. The dab goes straight to the
    // engine because this stroke has no shown_first to place it through.
    raster::brush_stroke_advance(stroke->engine, {at.x, at.y, 1.0f});
    refresh_stroke_area(*stroke);
    return stroke;
}

namespace {
// Finds the image by id on each call instead of keeping a pointer, since moving or editing the
// working document could leave one stale. Null means there is nothing to draw on, and callers must
// check for it.
raster::TiledImage* stroke_target(BrushStroke& s) {
    if (s.quick_mask) {
        raster::Layer* l = s.working.layer_by_id_mut(s.layer_id);
        return l && l->mask ? &l->mask->image : nullptr;
    }
    if (auto t = ops::paint_target(s.working, s.layer_id, s.into_mask)) return *t;
    raster::Layer* l = s.working.layer_by_id_mut(s.layer_id);
    return l ? l->content_image() : nullptr;
}
}  // namespace

void CanvasTools::refresh_stroke_area(BrushStroke& s) {
    // The area is taken and cleared before drawing, so the next call draws only what later dabs
    // add. The document is shown even when the area is empty.
    const IntRect pending = s.engine.pending_rect;
    s.engine.pending_rect = {};
    if (raster::TiledImage* target = stroke_target(s)) {
        if (!pending.empty()) (void)raster::render_brush_dabs(*target, s.engine, pending);
    }
    s_.host->show_working_document(s.working, pending);
}

namespace {

// The full-size mask and pixels under placed dabs, in one pass over their tiles.
void lay_full_size(BrushStroke& s, std::span<const raster::BrushSample> dabs) {
    // Does the engine's share of refresh_stroke_area without telling the host, which lets it run
    // on a worker thread. Raising the dabs together merges their areas, so overlapping dabs cost
    // one rendering.
    raster::brush_stroke_raise(s.engine, dabs);
    const IntRect pending = s.engine.pending_rect;
    s.engine.pending_rect = {};
    if (raster::TiledImage* target = stroke_target(s))
        if (!pending.empty()) (void)raster::render_brush_dabs(*target, s.engine, pending);
}

// Hands the dabs to the work behind: it takes every dab waiting at once, one pass for them all,
// and goes on with those placed meanwhile until none waits.
void work_behind(BrushStroke& s, std::span<const raster::BrushSample> dabs) {
    ShownFirst& f = *s.shown_first;
    {
        // `busy` changes only under this lock, and the worker clears it in the same locked section
        // in which it finds the list empty. A dab added here is therefore either seen by the
        // running worker or starts a new one; none is left behind between the two.
        std::lock_guard g(f.waiting_lock);
        f.waiting.insert(f.waiting.end(), dabs.begin(), dabs.end());
        if (f.busy) return;
        f.busy = true;
    }
    // The previous task has already given up its turn, so this only waits for it to return, and
    // passes on an exception if it threw one.
    if (f.behind.valid()) f.behind.get();
    // The task holds a reference to the stroke, so the stroke must not be moved or destroyed until
    // join_stroke_work has run.
    f.behind = std::async(std::launch::async, [&s] {
        // Full-size finishing: the workers serve the shown level's tiles and the window first.
        const common::PriorityScope behind(common::Priority::background);
        ShownFirst& sf = *s.shown_first;
        for (;;) {
            std::vector<raster::BrushSample> next;
            {
                // The lock covers only the swap. Rendering happens outside it, so new dabs can be
                // queued while a pass is running.
                std::lock_guard g(sf.waiting_lock);
                if (sf.waiting.empty()) {
                    sf.busy = false;
                    return;
                }
                next.swap(sf.waiting);
            }
            lay_full_size(s, next);
        }
    });
}

IntRect covering(const canvas::view::Box& b) {
    // Right and bottom are exclusive, hence the added 1: a box from 10.2 to 20.7 becomes 10 to 21.
    return {floor_i32(b.left), floor_i32(b.top), raster::sat_add(floor_i32(b.right), 1),
            raster::sat_add(floor_i32(b.bottom), 1)};
}

}  // namespace

// After this the calling thread alone uses the engine and the target, which is needed before
// raising dabs, finishing or moving the stroke. Calling it a second time does nothing, as the
// future is spent and the list empty.
void join_stroke_work(BrushStroke& s) {
    if (!s.shown_first) return;
    ShownFirst& f = *s.shown_first;
    // The work behind ends only once nothing waits; the dabs it never saw are laid here.
    if (f.behind.valid()) f.behind.get();
    std::vector<raster::BrushSample> dabs;
    {
        std::lock_guard g(f.waiting_lock);
        dabs.swap(f.waiting);
        f.busy = false;
    }
    if (!dabs.empty()) lay_full_size(s, dabs);
}

ShownFirst::~ShownFirst() {
    // The task behind uses the stroke that owns this object, so it has to end first. Live tiles
    // are then removed unless commit_stroke sealed them, in which case they stay until the view
    // has drawn the committed picture.
    if (behind.valid()) behind.wait();
    if (!sealed && shown && canvas && *canvas) (*canvas)->drop_live_tiles();
}

// A stroke takes one of two roads. Without shown_first, dabs are rendered at full size and shown
// right away. With it, they go to the canvas's live overlay at once and to the full-size pixels
// behind. A stroke may join the second road once reductions are ready, and leave it when the
// overlay cannot take more.
void CanvasTools::advance_stroke(BrushStroke& s, const raster::BrushSample& sample) {
    if (!s.shown_first && s.reduction_looks > 0)
        if (const DocumentTab* tab = s_.editing.current_tab())
            s.shown_first =
                shown_first_once_reduced(showing_of(s_, *tab), *tab, s, {sample.x, sample.y});
    if (!s.shown_first) {
        raster::brush_stroke_advance(s.engine, sample);
        refresh_stroke_area(s);
        return;
    }
    ShownFirst& f = *s.shown_first;
    // Dabs are placed by a placer of their own and not by the engine, which the work behind may be
    // using. A short move may place none.
    std::vector<raster::BrushSample> dabs = raster::brush_stroke_place(f.placer, sample);
    if (dabs.empty()) return;
    // The overlay was given up earlier in this stroke. The work behind was joined then and none
    // has been started since, so the engine can be used directly here.
    if (!f.shown) {
        raster::brush_stroke_raise(s.engine, dabs);
        refresh_stroke_area(s);
        return;
    }
    std::vector<canvas::view::OverlayDab> shown;
    shown.reserve(dabs.size());
    for (const raster::BrushSample& d : dabs) {
        const raster::DabMeasure m = raster::brush_dab_measure(s.engine, d.pressure);
        const double r = m.size / 2.0;
        // The width of the soft rim, in picture pixels and never under 1: a 30 pixel dab at
        // hardness 0.8 has a radius of 15 and a rim of about 3.
        const double soft =
            std::max((1.0 - std::clamp(double(s.engine.hardness), 0.0, 1.0)) * r, 1.0);
        shown.push_back({d.x, d.y, r, soft, m.flow, m.opacity});
    }
    canvas::view::TileCanvas* canvas = *f.canvas;
    if (!canvas || !f.overlay.add(*canvas, shown)) {
        // Too much for the live tiles (a stroke across a picture seen close up): the rest of
        // the stroke goes the full-size road, and the canvas shows what that made so far.
        if (canvas) canvas->drop_live_tiles();
        f.shown = false;
        if (f.ahead) f.ahead->stop();
        join_stroke_work(s);
        raster::brush_stroke_raise(s.engine, dabs);
        // The passes behind cleared their areas without showing them, so the whole stroke is
        // marked again, not just the newest dabs. The join above must come first, because a
        // running pass uses the same engine.
        s.engine.pending_rect = s.engine.stroke_rect;
        refresh_stroke_area(s);
        return;
    }
    work_behind(s, dabs);
    s_.changes.announce(ChangeKind::picture, covering(canvas::view::StrokeOverlay::reach(shown)));
}

namespace {
// The step of a running guide the finished stroke of the active tool stands for, if any.
void report_stroke_lesson(Tool tool, bool masked) {
    // A tool whose lesson counts only in a mask reports nothing for a stroke on pixels.
    const tools::StrokeTraits& done = tools::traits(tool).stroke;
    if (!done.lesson.empty() && (masked || !done.lesson_in_mask_only))
        shell::learn::report_lesson_event(done.lesson);
}
}  // namespace

namespace {

// Every dab of the stroke laid at full size and the stroke drawn whole into the working
// document: the stroke's rect. Touches the stroke alone, so it may run behind.
IntRect lay_stroke_end(BrushStroke& s) {
    join_stroke_work(s);
    raster::TiledImage* target = stroke_target(s);
    // An empty rect is also the answer when the target is gone or finishing fails; commit_stroke
    // then makes no step from it.
    if (!target) return {};
    // What a clone stroke sampled, asked after the stroke's reads: a read is what loses a tile.
    std::optional<raster::TiledImage> source;
    IntRect sampled;
    // The source and the sampled area are copied out now because the engine is moved away below. A
    // stroke over columns 130 to 160 with an offset of -30 has read columns 100 to 130.
    if (const auto* c = std::get_if<raster::BrushClone>(&s.engine.mode)) {
        source = c->source;
        const IntRect r = s.engine.stroke_rect;
        sampled = {raster::sat_add(r.x0, c->dx), raster::sat_add(r.y0, c->dy),
                   raster::sat_add(r.x1, c->dx), raster::sat_add(r.y1, c->dy)};
    }
    auto r = raster::finish_brush_stroke(*target, std::move(s.engine));
    if (!r) return {};
    // Pixels cloned from a lost tile's zeros are lost too, wherever the source lay: the painted
    // layer keeps refusing the save as the sampled one does.
    if (source && !sampled.empty() &&
        (s.samples_merged ? raster::shown_layers_read_lost_pixels(s.working, sampled)
                          : source->read_lost_pixels(sampled)))
        target->carry_loss();
    return *r;
}

// The step of a stroke laid whole, on the UI thread.
}  // namespace

void CanvasTools::commit_stroke(BrushStroke s, IntRect bounds) {
    DocumentTab* tab = s_.editing.current_tab();
    if (!tab) return;
    const auto& t = l10n::canvas_tools();
    const raster::Document& doc = s.working;
    const IntRect picture{0, 0, std::int32_t(doc.width), std::int32_t(doc.height)};
    // Marks are not committed themselves. Their coverage, grown by 2 pixels and kept inside the
    // picture, becomes the area to fill in a fresh clone of the tab's document, and that clone is
    // what enters the history.
    if (s.spot_mark) {
        const raster::Layer* mark = raster::find_layer_by_id(s.working, s.layer_id);
        if (s_.ports.canvas) s_.ports.canvas->drop_drawn_tiles();
        if (!mark || !mark->content_image() || !tab->active_layer) {
            s_.editing.refresh_canvas(std::nullopt);
            return;
        }
        raster::TiledImage marks = mark->content_image()->alpha_mask();
        raster::Document filled = tab->document().shallow_clone();
        auto grown = raster::expand_selection(marks, 2, picture);
        if (!grown) {
            s_.editing.refresh_canvas(std::nullopt);
            return;
        }
        auto r = ops::fill_from_surroundings(filled, *tab->active_layer, &*grown);
        if (!r) {
            refuse_tool(s_.editing, ops::edit_refusal_text(r.error()));
            s_.editing.refresh_canvas(std::nullopt);
            return;
        }
        // Nothing was changed, so no history step is made and the canvas goes back to the
        // document.
        if (r->empty()) {
            s_.editing.refresh_canvas(std::nullopt);
            return;
        }
        s_.editing.drop_preview();
        s_.editing.commit_document(s.label, std::move(filled), {tab->active_layer, tab->selection},
                                   *r);
        report_stroke_lesson(tool_state_.tool(), false);
        return;
    }
    // The clamped area only decides which message to give and which layers to test for covering;
    // the commit gets the full bounds. The selection is tested by its bounding rectangle, not by
    // its exact shape.
    IntRect clamped = bounds.intersect(picture);
    std::optional<l10n::Text> outside;
    if (clamped.empty()) {
        outside = t.outside_picture;
    } else if (tab->selection) {
        clamped = clamped.intersect(tab->selection->content_bounds());
        if (clamped.empty()) outside = t.outside_selection;
    }
    if (outside) {
        if (s_.ports.canvas) s_.ports.canvas->drop_drawn_tiles();
        s_.editing.refresh_canvas(std::nullopt);
        s_.editing.notice({std::string(*outside), false, {}, {}});
        return;
    }
    // The messages about hidden or covered layers do not stop the commit. They are worked out
    // before it because `doc` refers to s.working, which the commit moves away.
    std::optional<std::string> notice;
    if (hidden_on_path(doc, s.layer_id)) {
        notice = std::string(t.hidden_layer);
    } else if (std::optional<raster::LayerPath> path =
                   raster::find_layer_path(doc.layers, s.layer_id)) {
        // From the painted layer's own list outwards, the layers above it, nearest first.
        for (std::size_t depth = path->size(); depth-- > 0 && !notice;) {
            // For a path of {2, 1}, the first round looks inside top-level layer 2 at children 2
            // and up, and the next looks at top-level layers 3 and up.
            const raster::LayerList* list = &doc.layers;
            for (std::size_t i = 0; i < depth; ++i) list = (*list)[(*path)[i]].children();
            std::vector<const raster::Layer*> above;
            for (std::size_t i = (*path)[depth] + 1; i < list->size(); ++i)
                above.push_back(&(*list)[i]);
            if (const raster::Layer* c = find_covering_layer_above(doc, clamped, above))
                notice = l10n::fill_placeholders(t.covered_layer, {{"above", c->name}});
        }
    }
    const bool masked = s_.host->mask_editing();
    s_.editing.commit_document(s.label, std::move(s.working), {tab->active_layer, tab->selection},
                               bounds);
    // The stroke's live tiles stay over the picture until the view has drawn the committed one.
    if (s.shown_first && s.shown_first->shown)
        if (canvas::view::TileCanvas* canvas = s_.show.canvas) {
            // This runs after the commit, so the generation is the one the canvas has from then
            // on. The flag must be set too: the stroke is destroyed when this method returns, and
            // its destructor would otherwise drop the tiles at once.
            canvas->seal_live_tiles(canvas->content_generation);
            s.shown_first->sealed = true;
        }
    if (notice) s_.editing.notice({*notice, false, {}, {}});
    report_stroke_lesson(tool_state_.tool(), masked);
}

void CanvasTools::finish_stroke(BrushStroke s) {
    // The bounds are taken before the stroke is moved on, since laying the end needs the stroke in
    // place.
    const IntRect bounds = lay_stroke_end(s);
    commit_stroke(std::move(s), bounds);
}

EndingStroke::~EndingStroke() {
    // The task works on the stroke through a bare pointer, so it must end before the stroke goes.
    // Clearing the canvas then keeps the destructor of shown_first from touching live tiles.
    if (end.valid()) end.wait();
    if (stroke && stroke->shown_first) stroke->shown_first->canvas = nullptr;
}

void finish_strokes_behind(bool on) {
    strokes_finished_behind.store(on);
}

void CanvasTools::release_stroke(std::unique_ptr<BrushStroke> stroke) {
    if (!stroke) return;
    ExecutorPort* executor = s_.ports.executor;
    const DocumentTab* tab = s_.editing.current_tab();
    // A quick mask stroke becomes a selection and not a layer change, so the host commits it.
    if (stroke->quick_mask) {
        join_stroke_work(*stroke);
        s_.host->commit_painted_selection(std::move(*stroke));
        return;
    }
    // Finishing behind needs live tiles that keep showing the stroke meanwhile, an executor to
    // come back through and a tab to return to. Without one of these the stroke is finished before
    // this call returns.
    if (!executor || !tab || !stroke->shown_first || !stroke->shown_first->shown ||
        !strokes_finished_behind.load()) {
        join_stroke_work(*stroke);
        finish_stroke(std::move(*stroke));
        return;
    }
    // The stroke keeps its place in memory from here on: its pass under way holds it.
    auto ending = std::make_shared<EndingStroke>();
    ending->tab_id = tab->id;
    ending->stroke = std::move(stroke);
    ending_stroke_ = ending;
    // The callback may run after these tools are gone or after the stroke has been committed
    // another way. The weak pointers let it notice both without keeping either alive.
    std::weak_ptr<const bool> alive = alive_;
    std::weak_ptr<EndingStroke> mine = ending;
    ending->end = std::async(std::launch::async,
                             [s = ending->stroke.get(), executor, alive, mine, tools = this] {
                                 const common::PriorityScope behind(common::Priority::background);
                                 const IntRect bounds = lay_stroke_end(*s);
                                 // Handed back once the UI thread comes to it, unless something
                                 // there committed it first.
                                 executor->foreground([alive, mine, tools] {
                                     // Comparing with the current ending stroke also turns away a
                                     // callback that arrives late, when a newer stroke has taken
                                     // the place.
                                     const std::shared_ptr<EndingStroke> ending = mine.lock();
                                     if (alive.lock() && ending && tools->ending_stroke_ == ending)
                                         tools->finish_released_stroke();
                                 });
                                 return bounds;
                             });
}

void CanvasTools::finish_released_stroke() {
    // Taken out of the member before anything else, so a call that comes back here during the
    // commit finds no stroke and cannot commit it twice.
    const std::shared_ptr<EndingStroke> ending = std::move(ending_stroke_);
    ending_stroke_.reset();
    if (!ending || !ending->end.valid()) return;
    // Waits if the pass is still running. That can happen even from the callback, which is posted
    // just before the task returns its bounds.
    const IntRect bounds = ending->end.get();
    const DocumentTab* tab = s_.editing.current_tab();
    // Every road away from the tab finishes the stroke first; should one not, the stroke
    // cannot go into another picture's history.
    if (!tab || tab->id != ending->tab_id) return;
    // The step is noted so that an early undo removes only what this stroke added: if the commit
    // moves it from 7 to 8 it is undone, but a stroke that fell outside the picture adds no step,
    // and an older one must not be undone for it.
    const std::size_t step = tab->current_step;
    commit_stroke(std::move(*ending->stroke), bounds);
    // Its undo came before its end: the step it made is undone now.
    if (ending->undone && s_.editing.current_tab() == tab && tab->current_step == step + 1)
        s_.host->undo_redo(true, s_.editing.now());
}

// Takes an undo that arrives while the stroke is still being laid. True means it was handled here;
// false leaves everything unchanged, as with no stroke ending, another tab shown or an undo
// already taken.
bool CanvasTools::take_back_released_stroke() {
    const std::shared_ptr<EndingStroke>& ending = ending_stroke_;
    const DocumentTab* tab = s_.editing.current_tab();
    if (!ending || ending->undone || !ending->end.valid() || !tab || tab->id != ending->tab_id)
        return false;
    // A wait of zero only asks whether the pass is done. A finished stroke is not marked, since it
    // can be committed without delay.
    if (ending->end.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return false;
    // The pass is not cancelled. finish_released_stroke still commits the stroke, sees this flag
    // and undoes the step.
    ending->undone = true;
    // Only the live tiles show the stroke: under them the canvas holds the picture from before.
    if (canvas::view::TileCanvas* canvas = s_.show.canvas) canvas->drop_live_tiles();
    s_.changes.announce(ChangeKind::picture | step_change_kinds);
    return true;
}

}  // namespace corvel_app::editor
