#pragma once
// What the canvas shows and how it learns of a change. Every change of the picture reaches the
// screen through CanvasRefresh::refresh_canvas: it picks the shown document (preview, quick mask
// overlay or the active tab's step), invalidates the view tiles the change touched, hands the tile
// canvas a fresh picture source with the display settings of the moment, and announces the change
// on the editor's change signal (editor/change_signal.h), on which the canvas area repaints.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "canvas/view/tile_canvas.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/quick_mask.h"
#include "raster/view_level.h"
#include "raster/view_render.h"

namespace corvel_app::editor {

// Colour as hue, saturation, lightness (0..1 each).
struct Hsl {
    double h = 0, s = 0, l = 0;
    friend bool operator==(const Hsl&, const Hsl&) = default;
};
// Channel by channel, truncated to 0..255.
std::array<std::uint8_t, 3> hsl_to_rgb8(const Hsl& c);

// The settings of the moment, kept up to date by the canvas area.
struct DisplaySettings {
    bool dark = false;
    bool smooth_zoom = false;
    Hsl backdrop{240.0 / 360, 0.08, 230.0 / 255};  // the palette's canvas backdrop
    friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

raster::ViewRenderOptions canvas_render_options(const DisplaySettings& settings,
                                                std::optional<unsigned> viewed_channel);

// The shown document as the canvas's tile source: a copy sharing the document's tiles (or a
// share of a document nobody changes any more, such as a move's preview), the settings, a share
// of the tab's view cache and the render generation.
class CanvasSource final : public canvas::view::TileSource {
  public:
    CanvasSource(raster::Document document, raster::ViewRenderOptions options,
                 std::shared_ptr<raster::ViewCache> cache, std::uint64_t generation);
    CanvasSource(std::shared_ptr<const raster::Document> document,
                 raster::ViewRenderOptions options, std::shared_ptr<raster::ViewCache> cache,
                 std::uint64_t generation);
    std::optional<canvas::view::TileBuffer> render_tile(
        const canvas::view::TileRequest& request,
        const std::function<bool()>& cancelled) const override;
    bool ready(const canvas::view::TileRequest& request) const override;
    // First looks drawn from the document reduced to `level` (reductions kept in `kept`). With
    // `workers`, a picture whose reductions are not all kept is reduced there rather than by the
    // frame's thread: until it is, the frame keeps the tiles it shows, and the render threads'
    // tiles at the level wait for it; unless `stand_in` (given only when they are not all
    // kept) holds whole every image the reduced picture reads (the view's own level tiles of
    // them, view_stand_in), when the first look is drawn from that at once and the workers'
    // reductions are only kept for the next.
    void give_first_looks(std::uint32_t level, std::shared_ptr<raster::LevelReductions> kept,
                          ExecutorPort* workers = nullptr,
                          std::shared_ptr<raster::LevelReductions> stand_in = nullptr);
    // With first looks given: every tile at their level or coarser is the first look itself,
    // drawn on the spot and never provisional, so the frame that shows a change over the pixels
    // shown before (an opacity, a blend, a hidden layer) is complete without any work at full
    // size; finer tiles, or a picture the level cannot show, take the full-size road.
    // full_size_behind gives the picture's full-size tiles to replace them.
    void settle_at_shown_level();
    // Whether its tiles are drawn at the shown level: settled there, and the picture reduced or
    // still being reduced on the workers.
    bool settles_at_shown_level() const;
    // The same picture, view tiles and options under `generation`, drawn at full size as work
    // nobody waits for: its renders take no turn and their parallel work yields the workers
    // to the window's.
    std::shared_ptr<const CanvasSource> full_size_behind(std::uint64_t generation) const;
    bool prepare_first_look() const override;
    std::optional<canvas::view::TileBuffer> first_look(
        const canvas::view::TileRequest& request) const override;
    const raster::Document& document() const { return *document_; }
    std::uint64_t generation() const { return generation_; }
    // The view tiles it draws into and the settings it draws with.
    raster::ViewCache& view_cache() const { return *cache_; }
    const raster::ViewRenderOptions& options() const { return options_; }
    // Whether its first looks were drawn from a stand-in (give_first_looks).
    bool looks_stood_in() const;
    // Off: the baseline, the window's thread waits for a level tile a render thread is making,
    // as the render threads do; on, it makes the tile itself.
    void make_rather_than_wait(bool on) { window_makes_ = on; }

  private:
    std::shared_ptr<const raster::Document> document_;
    raster::ViewRenderOptions options_;
    std::shared_ptr<raster::ViewCache> cache_;
    std::uint64_t generation_;
    struct FirstLook;
    std::shared_ptr<FirstLook> first_look_;
    bool at_shown_level_ = false;
    bool behind_ = false;
    // The window's thread, which makes the source and draws its frames.
    std::thread::id window_thread_ = std::this_thread::get_id();
    bool window_makes_ = true;
    // A scope that is on when the calling thread is the window's.
    bool on_window_thread() const;
    // Whether `request` is drawn from the first look's picture (settle_at_shown_level). A
    // picture still reduced on the workers is waited for while `cancelled` says no; without it,
    // it is not.
    bool drawn_at_shown_level(const canvas::view::TileRequest& request,
                              const std::function<bool()>* cancelled = nullptr) const;
};

// A sheet's first look on the canvas: the sheet's change worked on the picture reduced to the
// level the view shows (raster::reduced_document), every tile of it provisional, so that no
// frame of it counts as complete until the preview's own picture replaces it.
class FirstLookSource final : public canvas::view::TileSource {
  public:
    FirstLookSource(std::shared_ptr<const raster::Document> reduced, std::uint32_t level,
                    raster::ViewRenderOptions options, std::uint64_t generation);
    std::optional<canvas::view::TileBuffer> render_tile(
        const canvas::view::TileRequest& request,
        const std::function<bool()>& cancelled) const override;
    bool ready(const canvas::view::TileRequest&) const override { return true; }
    bool provisional() const override { return true; }

  private:
    std::shared_ptr<const raster::Document> reduced_;
    std::uint32_t level_;
    raster::ViewRenderOptions options_;
    std::shared_ptr<raster::ViewCache> cache_;
    std::uint64_t generation_;
};

class ReducedImages;  // editor/paint_stroke_covered.cpp
struct CanvasRefreshTesting;

// The roads a change takes to the screen, each on unless a benchmark's baseline turns it off in
// its own editor (CanvasRefresh::set_roads).
struct ShowRoads {
    // settle_at_shown_level: a change over the pixels shown before settles at the level shown,
    // its full-size tiles behind (finish_at_full_size); off, its first looks stay provisional
    // until the full-size tiles come. strokes_first: big strokes begun from now on are shown at
    // the canvas's level first; off, every move lays its dabs at full size on the spot.
    // first_looks_on_workers: a first look's reductions not kept are made on the workers; off,
    // the frame that first draws it makes them. deepest_look_level: the deepest level a first
    // look is worked at; a lower one is the baseline that works a huge picture's first look on
    // a finer level than the view shows, one that grows with the picture.
    // first_looks_from_view_tiles: a first look whose reductions are not kept yet is drawn
    // from the view's level tiles where they show the layer as it stands (view_stand_in); off
    // (the baseline), the frame keeps its tiles until the workers have reduced the picture.
    bool settle_at_shown_level = true;
    bool strokes_first = true;
    bool first_looks_on_workers = true;
    bool first_looks_from_view_tiles = true;
    std::uint32_t deepest_look_level = raster::deepest_reduced_level;
    // behind_cut_from_looks: the full-size tiles behind a first look of an adjusted or
    // colour-managed picture are cut from the reduced pictures the look kept; off (the
    // baseline), they reduce the picture's full-size tiles again (view tiles made from now on:
    // set_roads lets go of those made the other way).
    bool behind_cut_from_looks = true;
    // behind_shares_tile_reductions: until a look kept its reduced picture whole, those tiles
    // take each full-size tile's reduction from the look's and keep theirs for it; off (the
    // baseline), they reduce the full-size tiles apart from the look (view tiles made from now
    // on, as above).
    bool behind_shares_tile_reductions = true;
    // frames_make_rather_than_wait: a frame's tiles drawn on the window's thread make a level
    // tile a render thread is making rather than wait for that thread (raster::
    // MakeRatherThanWait); off, they wait as the render threads do.
    bool frames_make_rather_than_wait = true;
    // How long a picture settled at its level waits for the canvas to show it whole (a hidden
    // or minimised window never does) before its full-size tiles are asked for anyway.
    std::chrono::milliseconds longest_settled_wait{300};
    friend bool operator==(const ShowRoads&, const ShowRoads&) = default;
};

struct CanvasShowState {
    canvas::view::TileCanvas* canvas = nullptr;  // the canvas area's, while it lives
    DisplaySettings settings;
    std::uint64_t render_generation = 1;
    // Each tab's rendered view tiles (256 MiB each), by tab id.
    std::map<std::uint32_t, std::shared_ptr<raster::ViewCache>> view_caches;
    // What a tab's view tiles were last drawn from when that was the tab's own current step: a
    // refresh of the whole picture that finds the tab as it was (no change counted since, the
    // same step, the same channel shown) keeps them, so a tab switched back to or a turned view
    // refills from them instead of drawing the picture again from its full-size pixels.
    struct ViewTilesBasis {
        std::uint64_t change_count = 0;
        std::size_t step = 0, steps = 0;
        const raster::Document* document = nullptr;
        std::optional<unsigned> channel;
        friend bool operator==(const ViewTilesBasis&, const ViewTilesBasis&) = default;
    };
    std::map<std::uint32_t, ViewTilesBasis> view_tiles_basis;
    // A sheet's preview draws into view tiles of its own (64 MiB), by tab id, while the tab's
    // stay as they are; `previewed` names the tabs whose preview was shown last.
    std::map<std::uint32_t, std::shared_ptr<raster::ViewCache>> preview_caches;
    std::set<std::uint32_t> previewed;
    // Each tab's layer tiles reduced to the level shown (64 MiB each), by tab id: the first
    // looks of a change of the whole picture read them instead of the full-size pixels.
    std::map<std::uint32_t, std::shared_ptr<raster::LevelReductions>> reductions;
    // Each tab's layer reduced whole from the view's own level tiles of it, by tab id, standing
    // in for its reductions until they are kept (view_stand_in): a huge picture just opened
    // gets its first look from the view's few tiles at once, not after its workers have
    // reduced every tile of it.
    std::map<std::uint32_t, std::shared_ptr<raster::LevelReductions>> view_stand_ins;
    // Each tab's layer images last reduced whole for a big stroke's covered picture, by tab id.
    std::map<std::uint32_t, std::shared_ptr<ReducedImages>> reduced_images;
    // The tab whose sheet's first look the canvas shows (show_first_look) and its change count
    // then, until the sheet's preview, a change of the tab or the preview's end replaces it.
    struct SheetLook {
        std::uint32_t tab = 0;
        std::uint64_t change_count = 0;
        bool transform = false;  // a free transform's: it goes with the transform and its Apply
    };
    std::optional<SheetLook> sheet_look;
    std::optional<QuickMaskOverlay> quick_mask_overlay;
    // The last picture handed to the canvas.
    std::shared_ptr<const CanvasSource> last_source;
    // Set while a commit hands the history the very document the last source shows (a move's
    // preview): a refresh with nothing shown in between keeps that source and its rendered
    // tiles instead of copying the document and rendering it again.
    bool source_shows_commit = false;
    std::uint32_t last_source_tab = 0;  // the tab whose picture last_source shows
    // Set by an undo or a redo until its refresh: the step it goes to was shown before, its
    // layers' reductions most likely kept (a big stroke's fast road makes them), so its first
    // frame is drawn at the level shown, as a change over the pixels shown before is, rather
    // than from the tiles of the step it left until the full-size tiles come.
    bool back_in_history = false;
    // The selection outline's dashes, one step per tick (editor/selection_outline.h).
    std::uint32_t ants_phase = 0;
    // The roads a change takes to the screen (ShowRoads above).
    ShowRoads roads;
};

// `r` grown by `margin` on every side with saturating arithmetic; an empty rectangle stays.
IntRect grow_changed_rect(const IntRect& r, std::uint32_t margin);

// The level a first look of `shown`, the tab on show (none: the start screen), is drawn at: the
// canvas's mip level, held to the picture's top level and the show state's deepest_look_level; 0
// (none) without a canvas that renders on a pool, or when the picture is shown at full size.
std::uint32_t first_look_level(const CanvasShowState& show, const DocumentTab* shown);
// Takes out of the show state everything it keeps for the closing tab `tab` (view tiles, preview
// tiles, reductions and, when it shows that tab, the picture itself, which the canvas lets go
// too), for the caller to let go of where freeing it does not hold up the window.
std::vector<std::shared_ptr<const void>> take_closed_tab_keeping(CanvasShowState& show,
                                                                 std::uint32_t tab);
// The tab's kept reductions, made at first use.
std::shared_ptr<raster::LevelReductions> tab_reductions(CanvasShowState& show, std::uint32_t tab);
// What stands in for the reductions to `level` of `doc` (the tab's picture about to be shown)
// that the tab does not keep yet: its layer reduced whole from the level tiles the canvas's
// last source of the tab drew (raster::keep_view_reduction), kept in the show state's
// view_stand_ins until the tab's own reductions are all kept. Null when they are, or when
// nothing can stand in for them (the view's tiles do not show the layer as it stands, are not
// all current at the level, or `doc` reads other pixels).
std::shared_ptr<raster::LevelReductions> view_stand_in(CanvasShowState& show, std::uint32_t tab,
                                                       const raster::Document& doc,
                                                       std::uint32_t level);
// Shows `reduced` (the document of `tab`, the tab on show, reduced to `level` with a sheet's
// change worked on it) in `channel` (none: the composite) until the sheet's preview comes or
// the preview ends, announced on `changes`; nothing without a canvas.
void show_first_look(CanvasShowState& show, ChangeSignal& changes, const DocumentTab& tab,
                     std::optional<unsigned> channel, raster::Document reduced,
                     std::uint32_t level);
// Whether the canvas shows a picture newer than generation `before` whole: every tile of the
// view current and nothing pending.
bool shows_newer_whole(const canvas::view::TileCanvas& c, std::uint64_t before);

// What the canvas shows and how it learns of a change: the picture handed over on every refresh
// (the preview, else the quick mask overlay, else the shown tab's step), a sheet's first look,
// the quick mask overlay, the working documents of strokes and moves, and the full-size tiles
// behind a picture settled at its level. Built by the hub with the canvas's show state, the
// change signal, the tab shown, the tabs' views of the canvas (read only), the ports, the tabs, the
// preview, the canvas tools' held state and the active tool; a wait that ends after the editor is
// gone finds the part gone too. UI thread only.
class CanvasRefresh : public std::enable_shared_from_this<CanvasRefresh> {
  public:
    // Everything it is made with outlives it (the hub holds them).
    struct Reads {
        const std::vector<Editor::Tab>& tabs;
        const PreviewPart& preview;
        const CanvasToolsState& tools;
        const tools::ToolState& tool_state;
    };
    CanvasRefresh(CanvasShowState& show, ChangeSignal& changes, const ShownTabReading& shown,
                  const PerTab<TabView>& views, const EditorServices& ports, Reads reads);
    CanvasRefresh(const CanvasRefresh&) = delete;
    CanvasRefresh& operator=(const CanvasRefresh&) = delete;

    // The document the canvas shows: the preview, else the quick mask overlay, else the shown
    // tab's current step; none without a tab.
    const raster::Document* shown_document() const;
    // Hands the canvas a new picture and announces it with `also` in the same change (a preview
    // that starts or stops); `changed` none: the whole picture may have changed.
    void refresh_canvas(std::optional<IntRect> changed, ChangeKinds also = {});
    // Hands the canvas a new picture without announcing it: the canvas port's refresh, and the
    // canvas area's own frame when the display settings moved.
    void hand_canvas_picture(std::optional<IntRect> changed);
    // Fits the shown picture with 48 px to spare, animated from `start` (none: at once).
    void fit_on_screen(std::optional<std::chrono::steady_clock::time_point> start);

    // The level a first look of the shown tab's picture is drawn at (first_look_level above).
    std::uint32_t first_look_level() const;
    // Shows `reduced` (the shown tab's document reduced to `level` with a sheet's change worked
    // on it) until the sheet's preview comes or the preview ends; nothing without a tab or a
    // canvas.
    void show_first_look(raster::Document reduced, std::uint32_t level);
    // Ends the first look: the next refresh hands the canvas its picture again.
    void drop_first_look();
    // Keeps the quick mask overlay in step with the shown tab: dropped without a tab or outside
    // quick mask, rebuilt when the tab or its change counter moved.
    void update_quick_mask_overlay();
    // Move previews and their commits: a document nobody changes any more, shown without a copy
    // (a move's preview, kept for its commit), over `changed`; nothing without a tab.
    void show_shared_document(std::shared_ptr<const raster::Document> document,
                              std::optional<IntRect> changed);
    // Shows a working document on the canvas over `changed` without touching the history.
    void show_working_document(const raster::Document& document, std::optional<IntRect> changed);
    // A picture the canvas shows at its level (CanvasSource::settle_at_shown_level) gets its
    // full-size tiles once the canvas shows it whole, or at once with `even_unfinished`; true
    // when they were handed over.
    bool finish_at_full_size(bool even_unfinished = false);
    // The canvas painted its picture of `generation` whole: a picture settled at its level gets
    // its full-size tiles now, unless a newer one took its place.
    void canvas_shown_whole(std::uint64_t generation);
    // The refresh that showed a picture settled at its level asks for its full-size tiles after
    // the show state's longest_settled_wait, unless the canvas said it showed the picture whole
    // before or a newer picture came.
    void finish_at_the_latest();
    // One tick of the selection outline's dashes (the canvas area's timer, every `ants_period`
    // while it shows an outline, editor/selection_outline.h): only while the shown tab has a
    // selection and animations are on, announced as `ants` alone. True when the dashes moved;
    // the phase is `CanvasShowState::ants_phase`.
    bool advance_ants_phase();

    // What the canvas shows, for reading; only the operations here write it.
    const CanvasShowState& show() const { return show_; }
    // The roads a change takes from now on (ShowRoads): a benchmark's baseline, or a test's, in
    // its own editor. A switch of how the full-size tiles behind a first look are made
    // (behind_cut_from_looks, behind_shares_tile_reductions) lets go of the view tiles made the
    // old way, so that the next refresh makes them anew. Nothing is announced: nothing shown
    // changed yet.
    void set_roads(const ShowRoads& roads);
    // Lets go of every tab's kept reductions, as an undo to a step never reduced finds them: the
    // next first look reduces its picture again.
    void forget_reductions();
    // The canvas area's tile canvas while it lives: attached when the area is made, detached
    // when it goes (nothing when another canvas was attached since). A refresh without one
    // hands nothing over.
    void attach_canvas(canvas::view::TileCanvas& canvas);
    void detach_canvas(const canvas::view::TileCanvas& canvas);
    // The display settings of the moment (the canvas area's, before each frame): when they
    // moved, the shown tab's picture is handed over again with them, unannounced, as the frame
    // that asked paints it already. True when they moved.
    bool set_display_settings(const DisplaySettings& settings);
    // Lets the quick mask overlay go (its tab left quick mask); the next refresh shows the tab.
    void drop_quick_mask_overlay();
    // The shown tab's kept reductions, made at first use (tab_reductions above): the
    // navigator's thumbnail reads them.
    std::shared_ptr<raster::LevelReductions> reductions_of(std::uint32_t tab);

  private:
    friend struct CanvasRefreshTesting;  // tests/support/canvas_refresh_testing.h
    CanvasShowState& show_;
    ChangeSignal& changes_;
    const ShownTabReading& shown_;
    const PerTab<TabView>& views_;  // the canvas view part's: the channel, the quick mask
    const EditorServices& ports_;
    Reads reads_;
};

}  // namespace corvel_app::editor
