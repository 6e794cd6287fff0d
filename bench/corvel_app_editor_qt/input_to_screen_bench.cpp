// From the input event to the screen, on the real editor window (the shell started around an
// editor host as the program starts it, offscreen, 1600 x 1000), with synthetic QTest input on
// photo-like pictures (ramps, noise and hard edges), each road once on a plain picture and once
// on one that carries an embedded sRGB profile, as camera JPEGs do; Levels and opacity once more
// on one with a Display P3 profile, as phones write, and on one with a 1998 RGB one, as cameras
// set to it write. The canvas's own record
// (LUMARA_INPUT_LATENCY) gives each event's time from its arrival to the end of the paint that
// first shows a change it caused (first) and to the last paint that changed the screen for it
// (settled); in the same iteration, a bare update() and paint of the same canvas (bare). Each
// reports p50, p99 and max, and the inputs each measurement sends with how many the record
// answered and how many changed nothing (a key's release, a click's release on a tab: no figure).
// For a brush move, first is the first change along the stroke and settled the last paint that
// changed the stroke on screen before the screen was quiet. Each
// brush row runs once more with every dab laid at full size on the spot, as the baseline of the
// big brush shown at the canvas's level first, and gives the press's first change beside.
// The brush rows press once the tab is at rest (its layers reduced to the level shown on the
// workers, as a user who chose the brush finds them); the middle-layer row once more pressed
// at once after the brush is chosen, before they are, which paints that stroke at full size.
//
// The Levels rows (as a layer and on the pixels) and the opacity row run once more under a
// generated load (two busy processes a core, at the ordinary OS priority, as other builds on the
// machine), beside the unloaded rows in the same run: work the window waits for goes ahead of
// background work, so the loaded figures should grow about in proportion to the share of the
// processors left, not by whole seconds.
//
// Roads: Levels, one step of "Darkest input" (ctrl+L, shift+Right) on 24 MP, as its own layer
// (the sheet's default) and on the pixels; the layer's opacity
// one step of its panel slider (Left) on 24 MP, once more with the layer's reductions let go
// before each step (as an undo or a redo finds them), made on the workers or, the baseline, by the
// frame that first draws the step. A step over the pixels shown before (the
// opacity, Levels as its own layer) settles at the level the view shows and gets its full-size
// tiles behind: whole is until those are on screen, and a baseline row of each runs with the
// first look provisional until the full-size tiles settle it, as before; a 3041 px and a 325 px
// brush on 8000 x 6000, a zigzag whose every pointer move lays about six dabs, with the eraser too,
// and the big brush on the middle one of three layers, on a photo with a Display P3 profile and
// on one under a Levels layer (pictures whose shown levels are reduced from their seen colours); a
// click back on the tab of a 13.7 MP photo shown before; Escape out of a Levels preview on 13.7 MP,
// settled and while the preview's tiles of a three-layer picture still render; the Blur sheet's
// radius one step on 24 MP, from 4 px and near 100 px, with the time until the view shows the step
// whole, its first look counting (whole view shown), and until its full-resolution result is on
// screen (whole), and the same for the first step right after the sheet opens; a transform angle
// typed into the options bar (Enter) on 6.6 MP, and Apply clicked while its full-resolution warp is
// still to come; the view turned by 22.5 degrees and straightened again on 13.7 MP.
// With LUMARA_BENCH_LEVELS_SIDE set, Levels once more at fit on square pictures of those sides,
// beside the baselines with the reduced picture put together from each of its tiles every step
// and with the first look worked at level 4 at most; and the first step right after the picture
// opened, before its layer's reductions are made, beside the baseline whose first look waits
// for them.
// The Blur, transform and turned-view roads are in input_to_screen_tools_bench.cpp, the window
// and the figures all rows share in input_to_screen_window.h.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "input_to_screen_window.h"
#include "raster/heap_settings.h"
#include "raster/tile_pool.h"
#include "records/adjust/adjustment.h"
#include "shell/preferences.h"
#include "support/rgb_profile_bytes.h"

namespace {

// The allocator limits the program's main sets.
[[maybe_unused]] const bool heap_limits_set = raster::keep_working_blocks_in_heap();

using namespace input_bench;
using namespace corvel_app::editor;

// The sheet opens as its own layer; `on_pixels` turns that off first ("As its own layer"), so
// each step works the pixels themselves: a first look at the shown level, then the full preview.
// The window the integration script gets on its 1600 x 1000 X screen.
constexpr QSize script_window{1440, 900};

// Until the full-size tiles behind a picture settled at the level shown are on screen.
std::function<bool()> full_size_shown(Window& w) {
    return [&w] {
        const auto& source = w.editor().canvas_show().last_source;
        return source && !source->settles_at_shown_level();
    };
}

void levels_step(benchmark::State& state, bool profile, bool on_pixels, bool loaded = false,
                 QSize size = {1600, 1000}, bool at_level = true, std::uint32_t side = 0,
                 bool whole_reduced = true,
                 std::uint32_t deepest_look = raster::deepest_reduced_level, bool cut = true,
                 bool shared = true) {
    // A big picture's tiles live within the memory setting's default, as the program's own
    // do: what lies past it waits in the scratch file.
    Window w(side ? photo(side, side, profile,
                          raster::TilePool::create(raster::TilePool::budget_from_memory_gb(
                              shell::Preferences{}.memory_gb)))
                  : photo(6000, 4000, profile),
             size);
    ShowRoads roads;
    // With `cut` false the baseline: the full-size tiles behind each first look reduce the
    // picture's full-size tiles again, every step (the tab's view tiles are made anew for it).
    roads.behind_cut_from_looks = cut;
    // With `shared` false the baseline: until a first look keeps its reduced picture whole, the
    // full-size tiles behind it reduce the picture's tiles apart from the look's own reduction.
    roads.behind_shares_tile_reductions = shared;
    // With `deepest_look` below the level shown the baseline: the first look is worked on a
    // finer level, which grows with the picture.
    roads.deepest_look_level = deepest_look;
    // With `at_level` false the baseline: the first look stays provisional until the full-size
    // tiles come.
    roads.settle_at_shown_level = at_level;
    w.editor().canvas_refresh().set_roads(roads);
    if (!cut || !shared) {
        w.editor().refresh_canvas(std::nullopt);
        w.settle();
    }
    // With `whole_reduced` false the baseline: each first look puts the reduced picture together
    // from the kept reductions of every tile of the picture.
    if (const Editor::Tab* tab = w.editor().current_tab())
        w.editor().canvas_refresh().reductions_of(tab->id)->keep_whole_images(whole_reduced);
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    QWidget* target = open_levels(w);
    if (!target) return state.SkipWithError("Levels did not open");
    if (on_pixels) {
        QWidget* as_layer = find_anywhere("as-layer");
        if (!as_layer) return state.SkipWithError("no \"As its own layer\" check");
        QTest::mouseClick(as_layer, Qt::LeftButton);
        w.settle();
    }
    target->setFocus();
    w.settle();
    // A big picture's first step reduces its layers and its settled screen may come later than
    // a measurement waits: it is taken once before, until its full-size tiles are on screen, so
    // that the rows time steps at rest, and only their first changes (and whole) are waited for.
    const auto step = [&] { QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier); };
    if (side) {
        step();
        const auto done = full_size_shown(w);
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(4);
        while (!done() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        w.settle();
    }
    const auto load = load_for(loaded);
    Stats s;
    for (auto _ : state)
        if (!w.measure(step, s, side != 0, full_size_shown(w)))
            return state.SkipWithError("a step was never shown");
    report_load(state, load);
    char big[256];
    char finer[64] = "";
    if (deepest_look < raster::deepest_reduced_level)
        std::snprintf(finer, sizeof finer, ", first look worked at level %u at most (baseline)",
                      deepest_look);
    std::snprintf(big, sizeof big, "Levels step, %u x %u, shown at level %u%s%s%s%s", side, side,
                  w.editor().canvas_refresh().first_look_level(),
                  whole_reduced ? "" : ", reduced picture put together tile by tile (baseline)",
                  finer, cut ? "" : ", full size behind reduced anew (baseline)",
                  shared ? "" : ", full size behind reduced apart from the look (baseline)");
    s.report(state,
             side        ? big
             : on_pixels ? (profile  ? "Levels step on the pixels, 24 MP with sRGB profile"
                            : loaded ? "Levels step on the pixels, 24 MP, under load"
                                     : "Levels step on the pixels, 24 MP")
             : size == script_window ? "Levels step, 24 MP with sRGB profile, 1440 x 900"
             : !at_level ? "Levels step, 24 MP, settled by the full-size tiles (baseline)"
             : profile   ? "Levels step, 24 MP with sRGB profile"
             : loaded    ? "Levels step, 24 MP, under load"
                         : "Levels step, 24 MP",
             "a shift+Right key click on the \"Darkest input\" track a step");
    QTest::keyClick(target, Qt::Key_Escape);
}

// The first Levels step on a big picture right after it opened, at fit: each iteration opens the
// picture in a tab of its own (the tiles of one picture made once), waits until the view shows
// it whole but not for its layer's reductions, opens Levels and steps at once. With the Move
// tool no stroke to come has them made ahead; with the brush, the tool the program starts with,
// the workers make them from the open on, and the step comes while they do or after.
// first is that step's first change, drawn from the view's own level tiles of the layer where
// the reductions are not all made; whole is until its full-size tiles are on screen. With
// `from_view_tiles` false the baseline: the first look waits for the workers' reductions of
// the whole picture, as before. Besides: how many steps found the reductions to the level shown
// all kept already, and how many had their first look drawn from the view's tiles.
void levels_step_after_open(benchmark::State& state, std::uint32_t side, bool from_view_tiles,
                            Tool tool) {
    const raster::Document picture =
        photo(side, side, false,
              raster::TilePool::create(
                  raster::TilePool::budget_from_memory_gb(shell::Preferences{}.memory_gb)));
    // Opened on a small picture, which each iteration closes for the big one.
    Window w(photo(64, 64, false));
    ShowRoads roads;
    roads.first_looks_from_view_tiles = from_view_tiles;
    w.editor().canvas_refresh().set_roads(roads);
    w.editor().canvas_tools().select_tool(tool);
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    // A gigapixel picture's view at fit and its full-size tiles behind a step take minutes.
    constexpr double limit_ms = 10 * 60e3;
    Stats s;
    int stood_in = 0, found_kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.editor().close_document_tab(0);
        w.editor().add_document_tab(picture.shallow_clone(), std::string("photo"), std::nullopt);
        const Editor::Tab* tab = w.editor().current_tab();
        if (!tab || w.editor().tabs.size() != 1) return state.SkipWithError("no picture open");
        // The inputs before (the tab closed, the window's own) are not this row's to wait for.
        w.probe()->clear();
        if (!w.settle(limit_ms / 1e3)) return state.SkipWithError("the picture was never shown");
        QWidget* target = open_levels(w);
        if (!target) return state.SkipWithError("Levels did not open");
        target->setFocus();
        found_kept +=
            raster::reductions_kept(tab->document(), w.editor().canvas_refresh().first_look_level(),
                                    *w.editor().canvas_refresh().reductions_of(tab->id));
        state.ResumeTiming();
        w.probe()->clear();
        QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier);
        const Clock::time_point t = Clock::now();
        const auto& shown = w.editor().canvas_show().last_source;
        stood_in += shown && shown->looks_stood_in();
        while (w.probe()->samples().empty() && ms_since(t) < limit_ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (w.probe()->samples().empty()) return state.SkipWithError("the step was never shown");
        s.first.push_back(w.probe()->samples().front().first_ms);
        const auto done = full_size_shown(w);
        const auto& c = w.area()->canvas();
        while (!(done() && c.last_frame_complete() && c.pending.empty()) && ms_since(t) < limit_ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        s.whole.push_back(ms_since(t));
        w.count_inputs(s);
        s.bare.push_back(w.bare());
        state.PauseTiming();
        QTest::keyClick(target, Qt::Key_Escape);
        w.probe()->clear();
        w.settle();
        state.ResumeTiming();
    }
    report_load(state, nullptr);
    state.counters["stood_in"] = stood_in;
    state.counters["found_kept"] = found_kept;
    char road[240];
    std::snprintf(road, sizeof road,
                  "first Levels step right after open, %u x %u, at fit, %s%s (%d of %zu found "
                  "the reductions kept, %d drawn from the view's tiles)",
                  side, side, tool == Tool::brush ? "the brush" : "the Move tool",
                  from_view_tiles ? ""
                                  : ", waiting for the reductions of the whole picture "
                                    "(baseline)",
                  found_kept, s.first.size(), stood_in);
    s.report(state, road, "a shift+Right key click on the \"Darkest input\" track a step");
}

// A phone's photo: its embedded Display P3 profile is converted to the screen's sRGB on every
// view tile; with `adobe`, a camera's 1998 RGB one. Levels as its own layer (`levels`) or the
// opacity, as the rows above.
void wide_gamut_step(benchmark::State& state, bool levels, bool adobe = false) {
    raster::Document d = bench_support::noisy_document(6000, 4000, 1, 7, "Background");
    d.profile = adobe ? test_support::parsed_rgb_profile(test_support::adobe_primaries, false, true)
                      : test_support::parsed_rgb_profile(test_support::p3_primaries);
    if (!d.profile) return state.SkipWithError("no wide-gamut profile");
    Window w(std::move(d), {1600, 1000});
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    QWidget* target = nullptr;
    if (levels) {
        target = open_levels(w);
    } else if (QWidget* slider = find_anywhere("layer-opacity"); slider && slider->isVisible()) {
        target = track_of(slider);
    }
    if (!target) return state.SkipWithError("no control to step");
    target->setFocus();
    w.settle();
    Stats s;
    for (auto _ : state)
        if (!w.measure(
                [&] {
                    if (levels)
                        QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier);
                    else
                        QTest::keyClick(target, Qt::Key_Left);
                },
                s, false, full_size_shown(w)))
            return state.SkipWithError("a step was never shown");
    s.report(state,
             levels  ? (adobe ? "Levels step, 24 MP with 1998 RGB profile"
                              : "Levels step, 24 MP with Display P3 profile")
             : adobe ? "layer opacity step, 24 MP with 1998 RGB profile"
                     : "layer opacity step, 24 MP with Display P3 profile",
             levels ? "a shift+Right key click on the \"Darkest input\" track a step"
                    : "a Left key click on the opacity slider's track a step");
    if (levels) QTest::keyClick(target, Qt::Key_Escape);
}

void opacity_step(benchmark::State& state, bool profile, bool loaded = false,
                  QSize size = {1600, 1000}, bool at_level = true) {
    Window w(photo(6000, 4000, profile), size);
    // With `at_level` false the baseline: the first look stays provisional until the full-size
    // tiles come.
    ShowRoads roads;
    roads.settle_at_shown_level = at_level;
    w.editor().canvas_refresh().set_roads(roads);
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    QWidget* slider = find_anywhere("layer-opacity");
    if (!slider || !slider->isVisible()) return state.SkipWithError("no opacity slider shown");
    QWidget* target = track_of(slider);
    if (!target) return state.SkipWithError("the opacity slider has no track");
    target->setFocus();
    QApplication::processEvents();
    const auto load = load_for(loaded);
    Stats s;
    for (auto _ : state)
        if (!w.measure([&] { QTest::keyClick(target, Qt::Key_Left); }, s, false,
                       full_size_shown(w)))
            return state.SkipWithError("a step was never shown");
    report_load(state, load);
    s.report(state,
             size == script_window ? "layer opacity step, 24 MP, 1440 x 900"
             : !at_level           ? "layer opacity step, 24 MP, settled by the full-size tiles "
                                     "(baseline)"
             : profile             ? "layer opacity step, 24 MP with sRGB profile"
             : loaded              ? "layer opacity step, 24 MP, under load"
                                   : "layer opacity step, 24 MP",
             "a Left key click on the opacity slider's track a step");
}

// The opacity step of a picture whose layers' reductions are not kept, as after an undo or a
// redo to a step never reduced: before each step the tab's kept reductions are let go (and none
// are made ahead). They are made on the workers while the frame keeps the tiles it shows, or
// with `on_workers` false, the baseline, by the frame that first draws the step.
void opacity_step_unreduced(benchmark::State& state, bool on_workers) {
    reduce_layers_ahead(false);
    Window w(photo(6000, 4000, false));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    ShowRoads roads;
    roads.first_looks_on_workers = on_workers;
    // An undo or a redo goes to other pixels than the view's tiles show: nothing stands in.
    roads.first_looks_from_view_tiles = false;
    w.editor().canvas_refresh().set_roads(roads);
    QWidget* slider = find_anywhere("layer-opacity");
    QWidget* target = slider && slider->isVisible() ? track_of(slider) : nullptr;
    if (!target) return state.SkipWithError("no opacity slider shown");
    target->setFocus();
    QApplication::processEvents();
    Stats s;
    for (auto _ : state) {
        state.PauseTiming();
        w.editor().canvas_refresh().forget_reductions();
        state.ResumeTiming();
        if (!w.measure([&] { QTest::keyClick(target, Qt::Key_Left); }, s, false,
                       full_size_shown(w)))
            return state.SkipWithError("a step was never shown");
    }
    report_load(state, nullptr);
    s.report(state,
             on_workers ? "layer opacity step, 24 MP, its reductions not kept"
                        : "layer opacity step, 24 MP, its reductions not kept, reduced "
                          "by the frame (baseline)",
             "a Left key click on the opacity slider's track a step");
    reduce_layers_ahead(true);
}

// What a brush row paints: the brush on the photo, the eraser on it, the brush on a layer of
// noise at 80 % between the photo and another at half opacity, or the brush on a photo the
// screen sees bent: through its embedded Display P3 profile, or under a Levels layer.
enum class Painted { photo, eraser, middle, display_p3, under_levels };

raster::Document picture_for(Painted what, bool profile) {
    if (what == Painted::display_p3) {
        raster::Document d = photo(8000, 6000, false);
        d.profile = test_support::parsed_rgb_profile(test_support::p3_primaries);
        return d;
    }
    if (what == Painted::under_levels) {
        raster::Document d = photo(8000, 6000, profile);
        records::adjust::Levels levels;
        levels.channels = {records::LevelsChannel{0.1f, 0.9f, 1.2f, 0.0f, 1.0f}};
        raster::AdjustmentContent a;
        a.kind = std::uint8_t(records::AdjustmentKind::levels);
        a.adjustment = std::make_shared<const records::Adjustment>(levels);
        d.layers.push_back(raster::Layer::make(9, "Levels", a));
        return d;
    }
    if (what != Painted::middle) return photo(8000, 6000, profile);
    raster::Document d = bench_support::noisy_document(8000, 6000, 3, 7, "Layer");
    d.layers[1].opacity = 0.8f;
    d.layers[2].opacity = 0.5f;
    if (profile) d.profile = embedded_srgb();
    return d;
}

void brush_moves(benchmark::State& state, float size, bool profile, bool shown_first = true,
                 Painted what = Painted::photo, bool rested = true) {
    Window w(picture_for(what, profile));
    ShowRoads roads;
    roads.strokes_first = shown_first;
    w.editor().canvas_refresh().set_roads(roads);
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    qt::CanvasArea* a = w.area();
    if (what == Painted::middle || what == Painted::under_levels) {
        Editor::Tab* tab = w.editor().current_tab();
        if (!tab) return state.SkipWithError("no picture");
        tab->active_layer = tab->document().layers[what == Painted::middle ? 1 : 0].id;
    }
    const BrushRoad brush =
        choose_brush(w, size, what == Painted::eraser ? Tool::eraser : Tool::brush);
    const QPoint start = brush.start;
    if (rested) wait_reduced_ahead();
    // The press too: its dab is shown on live tiles whose covered pictures it makes or takes.
    Stats press;
    if (!w.measure([&] { QTest::mousePress(a, Qt::LeftButton, {}, start); }, press))
        return state.SkipWithError("the press was never shown");
    Stats s;
    int i = 0;
    for (auto _ : state) {
        const QPoint p = brush.zigzag(*a, ++i);
        if (!w.measure([&] { QTest::mouseMove(a, p); }, s))
            return state.SkipWithError("a move was never shown");
    }
    QTest::mouseRelease(a, Qt::LeftButton, {}, start);
    w.settle();
    char road[200];
    std::snprintf(road, sizeof road, "%.0f px %s move, 8000 x 6000%s%s", double(size),
                  what == Painted::eraser         ? "eraser"
                  : what == Painted::middle       ? "brush on the middle of three layers"
                  : what == Painted::under_levels ? "brush under a Levels layer"
                                                  : "brush",
                  what == Painted::display_p3 ? " with Display P3 profile"
                  : profile                   ? " with sRGB profile"
                                              : "",
                  !shown_first ? ", every dab at full size on the spot (baseline)"
                  : rested     ? ""
                               : ", pressed before the layers were reduced");
    s.report(state, road, "one drag move a step, about six dabs long, after one button press");
    report_extra(state, "press", press.first, "the press, first change");
}

// The release of a big stroke of six moves. Answer: from the release to the end of the next
// paint of the canvas, asked for at once (the window free again); first: the probe's first
// change after the release (the committed picture's tiles drawn over the stroke's live tiles);
// whole: until the step is in the history and a complete paint has followed it. The baseline row
// waits at the release for the stroke's full-size end and commits there, in the same run.
void brush_release(benchmark::State& state, float size, bool behind) {
    finish_strokes_behind(behind);
    Window w(photo(8000, 6000, false));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    qt::CanvasArea* a = w.area();
    const auto [step, start] = choose_brush(w, size);
    Stats s;
    std::vector<double> answer;
    for (auto _ : state) {
        QTest::mousePress(a, Qt::LeftButton, {}, start);
        w.settle();
        for (int i = 1; i <= 6; ++i) {
            const std::uint64_t paints = a->paint_count();
            QTest::mouseMove(a, QPoint(start.x() + i * step, start.y() + (i % 2) * step / 2));
            w.painted_after(paints);
        }
        w.settle();
        const Editor::Tab* tab = w.editor().current_tab();
        const std::size_t step_before = tab ? tab->current_step : 0;
        w.probe()->clear();
        const std::uint64_t paints = a->paint_count();
        const Clock::time_point t = Clock::now();
        QTest::mouseRelease(a, Qt::LeftButton, {}, start);
        a->update();
        w.painted_after(paints);
        answer.push_back(ms_since(t));
        // The step in, then a complete paint after it.
        std::optional<std::uint64_t> paints_at_step;
        while (ms_since(t) < 30'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            tab = w.editor().current_tab();
            if (!paints_at_step && tab && tab->current_step > step_before)
                paints_at_step = a->paint_count();
            if (paints_at_step && a->paint_count() > *paints_at_step &&
                a->canvas().last_frame_complete() && a->canvas().pending.empty())
                break;
        }
        s.whole.push_back(ms_since(t));
        if (!w.probe()->samples().empty()) s.first.push_back(w.probe()->samples().front().first_ms);
        w.count_inputs(s);
        s.bare.push_back(w.bare());
        // Each stroke starts from the same picture.
        w.editor().undo_redo(true, w.editor().now());
        w.settle();
    }
    state.counters["answer_p50"] = Stats::at(answer, 0.5);
    state.counters["answer_p99"] = Stats::at(answer, 0.99);
    state.counters["answer_max"] = Stats::at(answer, 1.0);
    report_load(state, nullptr);
    char road[112];
    std::snprintf(road, sizeof road,
                  "%.0f px brush release, 8000 x 6000%s (answer p50 %.1f p99 %.1f)", double(size),
                  behind ? "" : ", waiting for the full-size end (baseline)",
                  Stats::at(answer, 0.5), Stats::at(answer, 0.99));
    s.report(state, road,
             "a button press and six drag moves unmeasured, then the release a stroke");
    finish_strokes_behind(true);
}

// Back to a tab shown before, by a click on its tab: 13.7 MP photos, the other tab between.
void tab_switch(benchmark::State& state, bool profile) {
    Window w(photo(4536, 3024, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    w.editor().add_document_tab(photo(4536, 3024, profile), std::string("second"), std::nullopt);
    w.settle();
    const std::vector<QWidget*> tabs = document_tabs();
    if (tabs.size() != 2) return state.SkipWithError("the two tabs are not shown");
    Stats s;
    std::size_t next = 0;
    for (auto _ : state) {
        QWidget* tab = tabs[next];
        next = 1 - next;
        if (!w.measure([&] { QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(20, 15)); }, s))
            return state.SkipWithError("a switch was never shown");
    }
    s.report(state, profile ? "back to a 13.7 MP tab with sRGB profile" : "back to a 13.7 MP tab",
             "a click (press and release) on the other tab a switch");
}

// Escape out of Levels after one step of its preview: 13.7 MP, the sheet opened again each time.
void escape_preview(benchmark::State& state, bool profile) {
    Window w(photo(4536, 3024, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    Stats s;
    for (auto _ : state) {
        state.PauseTiming();
        QWidget* track = open_levels(w);
        if (!track) return state.SkipWithError("Levels did not open");
        QTest::keyClick(track, Qt::Key_Right, Qt::ShiftModifier);
        w.settle();
        state.ResumeTiming();
        if (!w.measure([&] { QTest::keyClick(track, Qt::Key_Escape); }, s))
            return state.SkipWithError("leaving the preview was never shown");
    }
    s.report(state,
             profile ? "Escape out of a Levels preview, 13.7 MP with sRGB profile"
                     : "Escape out of a Levels preview, 13.7 MP",
             "an Escape key click on the sheet after one unmeasured shift+Right step");
}

// Escape while the preview's own tiles still render: three photo-like layers of 13.7 MP (at
// 80 % and half opacity over the photo), so that each of the preview's tiles composites its
// picture anew; Escape comes as soon as the step's first change is on screen, and the tab's own
// tiles refill while the render threads are busy with the dismissed preview's.
void escape_preview_mid_render(benchmark::State& state) {
    Window w(three_layers(4536, 3024));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    Stats s;
    int busy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QWidget* track = open_levels(w);
        if (!track) return state.SkipWithError("Levels did not open");
        w.probe()->clear();
        QTest::keyClick(track, Qt::Key_Right, Qt::ShiftModifier);
        const Clock::time_point t = Clock::now();
        while (w.probe()->samples().empty() && ms_since(t) < 30'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        busy += !w.area()->canvas().pending.empty();
        state.ResumeTiming();
        if (!w.measure([&] { QTest::keyClick(track, Qt::Key_Escape); }, s))
            return state.SkipWithError("leaving the preview was never shown");
    }
    state.counters["renders_in_flight"] = busy;
    report_load(state, nullptr);
    char road[128];
    std::snprintf(road, sizeof road,
                  "Escape out of a Levels preview while its tiles render, 13.7 MP of three layers "
                  "(%d of %zu with renders in flight)",
                  busy, s.first.size());
    s.report(state, road,
             "an Escape key click as the unmeasured shift+Right step's first change shows");
}

BENCHMARK_CAPTURE(levels_step, plain, false, false)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(levels_step, plain_settled_at_full_size, false, false, false, QSize(1600, 1000),
                  false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(levels_step, srgb_profile, true, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(levels_step, on_pixels, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(levels_step, plain_loaded, false, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(levels_step, on_pixels_srgb_profile, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(levels_step, on_pixels_loaded, false, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(opacity_step, plain, false)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(opacity_step, plain_settled_at_full_size, false, false, QSize(1600, 1000), false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(opacity_step, plain_loaded, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(opacity_step, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(opacity_step_unreduced, on_workers, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(opacity_step_unreduced, by_the_frame, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(wide_gamut_step, levels_display_p3, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(wide_gamut_step, opacity_display_p3, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(wide_gamut_step, levels_1998_rgb, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(wide_gamut_step, opacity_1998_rgb, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
// A Levels step at fit on pictures far bigger than the 24 MP ones, whose first look must come as
// soon: the level it is worked at is the one shown, whose size does not grow with the picture.
// LUMARA_BENCH_LEVELS_SIDE gives the sides, comma-separated (32768 for the gigapixel picture,
// some 4.3 GB of tiles); unset, the rows do not run. Each side runs beside two baselines: the
// reduced picture put together tile by tile, and the first look worked at level 4 at most. The
// rows above step once before they are timed, so their steps find the reductions kept; the
// first step after the open, which finds none, runs beside its baseline as rows of its own.
const bool big_levels_registered = [] {
    const char* sides = std::getenv("LUMARA_BENCH_LEVELS_SIDE");
    if (!sides) return false;
    for (const char* at = sides; *at;) {
        char* end = nullptr;
        const auto side = std::uint32_t(std::strtoul(at, &end, 10));
        if (end == at) break;
        at = *end == ',' ? end + 1 : end;
        if (side == 0) continue;
        struct Row {
            const char* name;
            bool whole;
            std::uint32_t deepest;
            bool cut = true;
            bool shared = true;
        };
        for (const Row& r :
             {Row{"", true, raster::deepest_reduced_level},
              Row{"_tile_by_tile", false, raster::deepest_reduced_level},
              Row{"_at_level_4_at_most", true, 4},
              Row{"_behind_reduced_anew", true, raster::deepest_reduced_level, false},
              Row{"_behind_apart_from_the_look", true, raster::deepest_reduced_level, true,
                  false}}) {
            const std::string name =
                "levels_step/big_picture_" + std::to_string(side) + std::string(r.name);
            benchmark::RegisterBenchmark(name.c_str(), levels_step, false, false, false,
                                         QSize(1600, 1000), true, side, r.whole, r.deepest, r.cut,
                                         r.shared)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(12);
        }
        // The step right after the picture opened, each iteration a picture opened anew: with
        // the Move tool beside its baseline, and with the brush.
        struct Open {
            const char* name;
            bool from_view_tiles;
            Tool tool;
        };
        for (const Open& o : {Open{"_first_after_open", true, Tool::move},
                              Open{"_first_after_open_waiting_for_reductions", false, Tool::move},
                              Open{"_first_after_open_with_the_brush", true, Tool::brush}})
            benchmark::RegisterBenchmark(
                ("levels_step/big_picture_" + std::to_string(side) + o.name).c_str(),
                levels_step_after_open, side, o.from_view_tiles, o.tool)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(side > 20000 ? 3 : 5);
    }
    return true;
}();
// The two roads of the integration script in the window it gets on screen.
BENCHMARK_CAPTURE(levels_step, srgb_profile_script_window, true, false, false, script_window)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(opacity_step, plain_script_window, false, false, script_window)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(brush_moves, px3041, 3041.0f, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px3041_srgb_profile, 3041.0f, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px3041_full_size_on_the_spot, 3041.0f, false, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
// A picture the screen sees bent gets its shown levels reduced from its seen colours, so each
// changed level tile reduces the layers under its changed quarters and composites them again.
BENCHMARK_CAPTURE(brush_moves, px3041_display_p3, 3041.0f, false, true, Painted::display_p3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px3041_under_levels, 3041.0f, false, true, Painted::under_levels)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px3041_display_p3_full_size_on_the_spot, 3041.0f, false, false,
                  Painted::display_p3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px325, 325.0f, false)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px325_srgb_profile, 325.0f, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px325_full_size_on_the_spot, 325.0f, false, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px3041_eraser, 3041.0f, false, true, Painted::eraser)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px3041_eraser_full_size_on_the_spot, 3041.0f, false, false,
                  Painted::eraser)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px3041_middle_layer, 3041.0f, false, true, Painted::middle)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px3041_middle_layer_full_size_on_the_spot, 3041.0f, false, false,
                  Painted::middle)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px3041_middle_layer_pressed_at_once, 3041.0f, false, true,
                  Painted::middle, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px325_eraser, 325.0f, false, true, Painted::eraser)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px325_eraser_full_size_on_the_spot, 325.0f, false, false,
                  Painted::eraser)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_release, px3041, 3041.0f, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(brush_release, px3041_waiting_for_the_end, 3041.0f, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(tab_switch, plain, false)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(tab_switch, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(escape_preview, plain, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(escape_preview, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(escape_preview_mid_render)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
