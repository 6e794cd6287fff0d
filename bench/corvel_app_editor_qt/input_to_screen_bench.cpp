// From the input event to the screen, on the real editor window (the shell started around an
// editor host as the program starts it, offscreen, 1600 x 1000), with synthetic QTest input on
// photo-like pictures (ramps, noise and hard edges), each road once on a plain picture and once
// on one that carries an embedded sRGB profile, as camera JPEGs do. The canvas's own record
// (LUMARA_INPUT_LATENCY) gives each event's time from its arrival to the end of the paint that
// first shows its change (first) and to the first complete paint after it (settled); in the same
// iteration, a bare update() and paint of the same canvas (bare). Each reports p50, p99 and max.
// For a brush move, first is the first change along the stroke and settled the frame in which
// the stroke has reached the pointer (the dab under the newest pointer position shown). Each
// brush row runs once more with every dab laid at full size on the spot, as the baseline of the
// big brush shown at the canvas's level first.
//
// The Levels rows (as a layer and on the pixels) and the opacity row run once more under a
// generated load (two busy processes a core, at the ordinary OS priority, as other builds on the
// machine), beside the unloaded rows in the same run: work the window waits for goes ahead of
// background work, so the loaded figures should grow about in proportion to the share of the
// processors left, not by whole seconds.
//
// Roads: Levels, one step of "Darkest input" (ctrl+L, shift+Right) on 24 MP, as its own layer
// (the sheet's default) and on the pixels; the layer's opacity
// one step of its panel slider (Left) on 24 MP; a 3041 px and a 325 px brush on 8000 x 6000, a
// zigzag whose every pointer move lays about six dabs; a click back on the tab of a 13.7 MP photo
// shown before; Escape out of a Levels preview on 13.7 MP; the Blur sheet's radius one step on
// 24 MP, from 4 px and near 100 px, with the time until the view shows the step whole, its first
// look counting (whole view shown), and until its full-resolution result is on screen (whole),
// and the same for the first step right after the sheet opens; a transform angle typed into the
// options bar (Enter) on 6.6 MP, and Apply clicked while its full-resolution warp is still to
// come; the view turned by 22.5 degrees and straightened again on 13.7 MP.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "canvas/qt/input_latency.h"
#include "colour/profile.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/crop_transform.h"
#include "corvel_app/editor/paint_stroke.h"
#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/sheets/filter_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "corvel_app/editor/transform_preview.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"
#include "support/busy_load.h"
#include "support/editor_window.h"
#include "support/noisy_document.h"
#include "support/qt_app.h"
#include "ui/components/slider.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace corvel_app::editor;
using canvas::qt::InputLatency;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The program's folders go to a scratch home, made once, so nothing of the user's is read or
// written; the canvas records every event.
QApplication& app() {
    static bool prepared = [] {
        static std::string home =
            (std::filesystem::temp_directory_path() / ("input-bench-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            setenv(v, (home + "/" + v).c_str(), 1);
        setenv("LUMARA_INPUT_LATENCY", "1", 1);
        return true;
    }();
    (void)prepared;
    return bench_support::qt_app("input-bench");
}

// The sRGB profile a file embeds: another copy than the program's own, as a camera writes it.
colour::SharedProfile embedded_srgb() {
    std::ifstream in(std::string(LUMARA_SOURCE_DIR) + "/fuzz/corpus/icc_profile/srgb",
                     std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto parsed = colour::parse_icc_profile(bytes);
    return parsed.ok() ? parsed.value() : nullptr;
}

raster::Document photo(std::uint32_t w, std::uint32_t h, bool profile) {
    raster::Document d = bench_support::noisy_document(w, h, 1, 7, "Background");
    if (profile) d.profile = embedded_srgb();
    return d;
}

// A control by its element id in any of the program's windows (a sheet is a window of its own).
QWidget* find_anywhere(const char* id) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (auto* w = top->findChild<QWidget*>(QString::fromLatin1(id))) return w;
    return nullptr;
}

// The track of a slider, which takes its arrow keys (the classes carry no meta-object of their
// own, so findChild cannot tell them apart).
QWidget* track_of(QWidget* slider) {
    for (QWidget* w : slider->findChildren<QWidget*>())
        if (dynamic_cast<ui::components::SliderTrack*>(w)) return w;
    return nullptr;
}

struct Stats {
    std::vector<double> first, settled, bare;
    std::vector<double> whole;  // to the screen showing the full result (previews only)
    // To the paint that shows the view whole, a first look counting (previews only).
    std::vector<double> view;
    static double at(std::vector<double> v, double q) {
        if (v.empty()) return -1;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
    }
    void report(benchmark::State& state, const char* road) const {
        auto put = [&](const char* name, const std::vector<double>& v) {
            state.counters[std::string(name) + "_p50"] = at(v, 0.5);
            state.counters[std::string(name) + "_p99"] = at(v, 0.99);
            state.counters[std::string(name) + "_max"] = at(v, 1.0);
        };
        put("first", first);
        put("settled", settled);
        put("bare", bare);
        if (!whole.empty()) put("whole", whole);
        if (!view.empty()) put("view", view);
        char settled_text[96] = "";
        if (!settled.empty())
            std::snprintf(settled_text, sizeof settled_text,
                          "; settled p50 %.1f p99 %.1f max %.1f ms", at(settled, 0.5),
                          at(settled, 0.99), at(settled, 1));
        char whole_text[96] = "";
        if (!whole.empty())
            std::snprintf(whole_text, sizeof whole_text, "; whole p50 %.1f p99 %.1f max %.1f ms",
                          at(whole, 0.5), at(whole, 0.99), at(whole, 1));
        char view_text[96] = "";
        if (!view.empty())
            std::snprintf(view_text, sizeof view_text,
                          "; whole view shown p50 %.1f p99 %.1f max %.1f ms", at(view, 0.5),
                          at(view, 0.99), at(view, 1));
        std::printf(
            "%s: first change p50 %.1f p99 %.1f max %.1f ms%s%s%s; bare update()+paint p50 %.1f "
            "p99 %.1f max %.1f ms (%zu events)\n",
            road, at(first, 0.5), at(first, 0.99), at(first, 1), view_text, settled_text,
            whole_text, at(bare, 0.5), at(bare, 0.99), at(bare, 1), first.size());
        std::fflush(stdout);
    }
};

struct Window : bench_support::EditorWindow {
    explicit Window(raster::Document doc, QSize size = {1600, 1000}) : EditorWindow(app(), size) {
        editor().add_document_tab(std::move(doc), std::string("photo"), std::nullopt);
        settle();
    }
    InputLatency* probe() { return area() ? area()->input_latency() : nullptr; }
    bool idle() {
        const auto& c = area()->canvas();
        return c.last_frame_complete() && c.pending.empty() && probe()->waiting() == 0;
    }
    // Runs the event loop until the canvas is complete and nothing waits, or `limit_s` passed.
    bool settle(double limit_s = 60) {
        const Clock::time_point t = Clock::now();
        int quiet = 0;
        while (ms_since(t) < limit_s * 1e3) {
            QTest::qWait(5);
            area()->update();
            quiet = idle() ? quiet + 1 : 0;
            if (quiet >= 4) return true;
        }
        return false;
    }
    // The event loop until the canvas paints once more.
    bool painted_after(std::uint64_t paints, double limit_s = 10) {
        const Clock::time_point t = Clock::now();
        while (area()->paint_count() == paints && ms_since(t) < limit_s * 1e3)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return area()->paint_count() > paints;
    }
    double bare() {
        const std::uint64_t paints = area()->paint_count();
        const Clock::time_point t = Clock::now();
        area()->update();
        painted_after(paints);
        return ms_since(t);
    }
    // Sends one input and waits for its sample (first change and, unless `first_only`, settled).
    // With `finished`, also the time until it holds and the canvas is complete (whole).
    // With `finished`, also the time to the paint that shows the change on the whole view (view).
    bool measure(const std::function<void()>& send, Stats& s, bool first_only = false,
                 const std::function<bool()>& finished = nullptr) {
        probe()->clear();
        const std::uint64_t before = area()->canvas().content_generation;
        bool viewed = !finished;
        Clock::time_point t;
        // The canvas takes its tiles in a paint and draws them in the same one.
        const auto watch_view = [&] {
            if (viewed || !shows_newer_whole(area()->canvas(), before)) return;
            s.view.push_back(ms_since(t));
            viewed = true;
        };
        send();
        t = Clock::now();
        while (ms_since(t) < 30'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            watch_view();
            const auto& got = probe()->samples();
            if (!got.empty() && (first_only || got.front().settled_ms >= 0)) {
                s.first.push_back(got.front().first_ms);
                if (got.front().settled_ms >= 0) s.settled.push_back(got.front().settled_ms);
                if (finished) {
                    while (!(finished() && area()->canvas().last_frame_complete() &&
                             area()->canvas().pending.empty()) &&
                           ms_since(t) < 30'000) {
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                        watch_view();
                    }
                    s.whole.push_back(ms_since(t));
                }
                if (!first_only) settle();
                s.bare.push_back(bare());
                return true;
            }
        }
        return false;
    }
};

// ctrl+L opens Levels; the track of its "Darkest input", which takes the arrow keys, or null.
QWidget* open_levels(Window& w) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : w.window.data(), Qt::Key_L, Qt::ControlModifier);
    QWidget* darkest = nullptr;
    for (int i = 0; i < 500 && !darkest; ++i) {
        QTest::qWait(10);
        darkest = find_anywhere("adj-sheet-0");
    }
    return darkest ? track_of(darkest) : nullptr;
}

// The load a loaded row runs under, started once its window is ready; none for an unloaded row.
std::unique_ptr<bench_support::BusyLoad> load_for(bool loaded) {
    return loaded ? std::make_unique<bench_support::BusyLoad>() : nullptr;
}

// What a row ran beside: the load average as the row ends and the machine's cores.
void report_load(benchmark::State& state, const std::unique_ptr<bench_support::BusyLoad>& load) {
    state.counters["busy_processes"] = load ? double(load->processes()) : 0;
    state.counters["load"] = bench_support::load_average();
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

// The sheet opens as its own layer; `on_pixels` turns that off first ("As its own layer"), so
// each step works the pixels themselves: a first look at the shown level, then the full preview.
// The window the integration script gets on its 1600 x 1000 X screen.
constexpr QSize script_window{1440, 900};

void levels_step(benchmark::State& state, bool profile, bool on_pixels, bool loaded = false,
                 QSize size = {1600, 1000}) {
    Window w(photo(6000, 4000, profile), size);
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
    const auto load = load_for(loaded);
    Stats s;
    for (auto _ : state)
        if (!w.measure([&] { QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier); }, s))
            return state.SkipWithError("a step was never shown");
    report_load(state, load);
    s.report(state, on_pixels ? (profile  ? "Levels step on the pixels, 24 MP with sRGB profile"
                                 : loaded ? "Levels step on the pixels, 24 MP, under load"
                                          : "Levels step on the pixels, 24 MP")
                    : size == script_window ? "Levels step, 24 MP with sRGB profile, 1440 x 900"
                    : profile               ? "Levels step, 24 MP with sRGB profile"
                    : loaded                ? "Levels step, 24 MP, under load"
                                            : "Levels step, 24 MP");
    QTest::keyClick(target, Qt::Key_Escape);
}

void opacity_step(benchmark::State& state, bool profile, bool loaded = false,
                  QSize size = {1600, 1000}) {
    Window w(photo(6000, 4000, profile), size);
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
        if (!w.measure([&] { QTest::keyClick(target, Qt::Key_Left); }, s))
            return state.SkipWithError("a step was never shown");
    report_load(state, load);
    s.report(state, size == script_window ? "layer opacity step, 24 MP, 1440 x 900"
                    : profile             ? "layer opacity step, 24 MP with sRGB profile"
                    : loaded              ? "layer opacity step, 24 MP, under load"
                                          : "layer opacity step, 24 MP");
}

// The brush of `size` chosen on the window's picture; the pointer's step for six dabs a move
// (the brush lays one every 12 % of its size) and where its strokes start.
struct BrushRoad {
    int step = 2;
    QPoint start;
};
BrushRoad choose_brush(Window& w, float size) {
    select_tool(w.editor(), Tool::brush);
    w.editor().tool_settings().brush_size = size;
    qt::CanvasArea* a = w.area();
    const double zoom = a->canvas().view.transform.zoom;
    return {std::max(2, int(6 * 0.12 * size * zoom + 0.5)),
            QPoint(a->width() / 4, a->height() / 3)};
}

void brush_moves(benchmark::State& state, float size, bool profile, bool shown_first = true) {
    show_strokes_first(shown_first);
    Window w(photo(8000, 6000, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    qt::CanvasArea* a = w.area();
    const auto [step, start] = choose_brush(w, size);
    QTest::mousePress(a, Qt::LeftButton, {}, start);
    w.settle();
    Stats s;
    int i = 0;
    for (auto _ : state) {
        ++i;
        // Across and back in a zigzag over the middle half of the canvas.
        const int span = std::max(1, a->width() / 2 / step);
        const int k = i % (2 * span), x = k < span ? k : 2 * span - k;
        const QPoint p(start.x() + x * step, start.y() + ((i / 2) % 2 ? step / 2 : 0));
        if (!w.measure([&] { QTest::mouseMove(a, p); }, s))
            return state.SkipWithError("a move was never shown");
    }
    QTest::mouseRelease(a, Qt::LeftButton, {}, start);
    w.settle();
    char road[96];
    std::snprintf(road, sizeof road, "%.0f px brush move, 8000 x 6000%s%s", double(size),
                  profile ? " with sRGB profile" : "",
                  shown_first ? "" : ", every dab at full size on the spot (baseline)");
    s.report(state, road);
    show_strokes_first(true);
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
    s.report(state, road);
    finish_strokes_behind(true);
}

// Back to a tab shown before, by a click on its tab: 13.7 MP photos, the other tab between.
void tab_switch(benchmark::State& state, bool profile) {
    Window w(photo(4536, 3024, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    w.editor().add_document_tab(photo(4536, 3024, profile), std::string("second"), std::nullopt);
    w.settle();
    QWidget* strip = find_anywhere("doc-tabs");
    std::vector<QWidget*> tabs;
    if (strip)
        for (QWidget* c : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisible() && c->findChild<QWidget*>(QStringLiteral("close")))
                tabs.push_back(c);
    std::sort(tabs.begin(), tabs.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    if (tabs.size() != 2) return state.SkipWithError("the two tabs are not shown");
    Stats s;
    std::size_t next = 0;
    for (auto _ : state) {
        QWidget* tab = tabs[next];
        next = 1 - next;
        if (!w.measure([&] { QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(20, 15)); }, s))
            return state.SkipWithError("a switch was never shown");
    }
    s.report(state, profile ? "back to a 13.7 MP tab with sRGB profile" : "back to a 13.7 MP tab");
}

// The percentiles of `v` as counters name_p50, name_p99 and name_max, and a line.
void report_extra(benchmark::State& state, const char* name, const std::vector<double>& v,
                  const char* what) {
    state.counters[std::string(name) + "_p50"] = Stats::at(v, 0.5);
    state.counters[std::string(name) + "_p99"] = Stats::at(v, 0.99);
    state.counters[std::string(name) + "_max"] = Stats::at(v, 1.0);
    std::printf("  %s: p50 %.1f p99 %.1f max %.1f ms\n", what, Stats::at(v, 0.5),
                Stats::at(v, 0.99), Stats::at(v, 1.0));
    std::fflush(stdout);
}

// The options bar's angle field once it shows (2 s at most); null when it does not.
QLineEdit* angle_field() {
    for (int i = 0; i < 200; ++i) {
        QTest::qWait(10);
        if (QWidget* f = find_anywhere("tangle"))
            return qobject_cast<QLineEdit*>(f) ? qobject_cast<QLineEdit*>(f)
                                               : f->findChild<QLineEdit*>();
    }
    return nullptr;
}

// `angle` typed over the field's text, not yet confirmed, and the record emptied.
void type_angle(Window& w, QLineEdit& box, double angle) {
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, QString::number(angle));
    // The record takes a key event at the place and time of the one before it for the same
    // event passed on (QTest's events carry no time of their own).
    QTest::qWait(5);
    w.probe()->clear();
}

// A free transform's angle typed into the options bar and confirmed with Enter, on 6.6 MP: to
// the first paint (the box turned: frame), to the paint that first shows the turned content
// (first) and to the first complete paint once the full-resolution warp is shown (settled).
void typed_angle(benchmark::State& state, bool profile) {
    Window w(photo(3136, 2104, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    if (!begin_free_transform(w.editor())) return state.SkipWithError("no free transform");
    w.settle();
    QLineEdit* box = angle_field();
    if (!box) return state.SkipWithError("the angle field is not shown");
    Stats s;
    std::vector<double> frame;
    double angle = 0;
    for (auto _ : state) {
        angle += 7.5;
        type_angle(w, *box, angle);
        const std::uint64_t paints = w.area()->paint_count();
        const Clock::time_point t0 = Clock::now();
        QTest::keyClick(box, Qt::Key_Return);
        double frame_ms = -1, full_ms = -1;
        std::uint64_t settled_at = 0;
        while (ms_since(t0) < 60'000 && full_ms < 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const std::uint64_t now = w.area()->paint_count();
            if (frame_ms < 0 && now > paints) frame_ms = ms_since(t0);
            if (!settled_at && transform_preview_settled(w.editor())) settled_at = now;
            if (settled_at && now > settled_at && w.area()->canvas().last_frame_complete())
                full_ms = ms_since(t0);
        }
        const auto& got = w.probe()->samples();
        if (full_ms < 0 || got.empty()) return state.SkipWithError("an angle was never shown");
        s.first.push_back(got.front().first_ms);
        frame.push_back(frame_ms);
        s.settled.push_back(full_ms);
        w.settle();
        s.bare.push_back(w.bare());
    }
    s.report(state, profile ? "typed transform angle, 6.6 MP with sRGB profile"
                            : "typed transform angle, 6.6 MP");
    report_extra(state, "frame", frame, "the box turned (frame)");
}

// Apply right after a typed angle, once its look shows and while the full-resolution warp is
// still to come, on 6.6 MP: Escape out of the angle field, then Enter on the canvas; from Enter
// to the first paint after it (frame: the window answers) and to the first complete paint once
// the step is committed (whole). Each iteration's step is undone before the next.
void typed_angle_apply(benchmark::State& state, bool profile) {
    Window w(photo(3136, 2104, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    Editor& e = w.editor();
    std::vector<double> frame, whole;
    double angle = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!begin_free_transform(e)) return state.SkipWithError("no free transform");
        w.settle();
        QLineEdit* box = angle_field();
        if (!box) return state.SkipWithError("the angle field is not shown");
        angle += 7.5;
        type_angle(w, *box, angle);
        QTest::keyClick(box, Qt::Key_Return);
        // The look on screen, as the user sees it before the click.
        const Clock::time_point looked = Clock::now();
        while (w.probe()->samples().empty() && ms_since(looked) < 30'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const std::size_t step = e.current_tab()->current_step;
        // Escape leaves the field for the canvas, whose Enter applies.
        QTest::keyClick(box, Qt::Key_Escape);
        QTest::qWait(5);  // the canvas takes the focus on its next turn
        QWidget* focus = QApplication::focusWidget();
        state.ResumeTiming();
        const std::uint64_t paints = w.area()->paint_count();
        const Clock::time_point t0 = Clock::now();
        QTest::keyClick(focus ? focus : w.window.data(), Qt::Key_Return);
        double frame_ms = -1, whole_ms = -1;
        std::uint64_t committed_at = 0;
        while (ms_since(t0) < 60'000 && whole_ms < 0) {
            if (frame_ms < 0 && w.area()->paint_count() > paints) frame_ms = ms_since(t0);
            const std::uint64_t now = w.area()->paint_count();
            if (!committed_at && e.current_tab()->current_step > step) committed_at = now;
            if (committed_at && now > committed_at && w.area()->canvas().last_frame_complete())
                whole_ms = ms_since(t0);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (whole_ms < 0) return state.SkipWithError("the applied step was never shown");
        frame.push_back(frame_ms);
        whole.push_back(whole_ms);
        state.PauseTiming();
        e.undo_redo(true, e.now());
        w.settle();
        state.ResumeTiming();
    }
    std::printf("%s:\n", profile ? "Apply during the full warp, 6.6 MP with sRGB profile"
                                 : "Apply during the full warp, 6.6 MP");
    report_extra(state, "frame", frame, "the window answers Enter (frame)");
    report_extra(state, "whole", whole, "the applied step on screen (whole)");
    report_load(state, nullptr);
}

// The view turned by 22.5 degrees (the options bar's turn) to a rotation not shown before, and
// straightened again (View > Straighten View, which turns back in an animation) on a 13.7 MP
// photo at fit: from the command to the first paint that shows the picture whole at the new
// rotation (turn, straighten), and the paints in between that were not whole (partial, all of
// them over the run; goal 0).
void turned_view(benchmark::State& state, bool profile) {
    Window w(photo(4536, 3024, profile));
    auto handler = [](std::string_view name) -> const commands::Handler* {
        for (const auto& [n, h] : commands::command_handlers())
            if (n == name) return &h;
        return nullptr;
    };
    const commands::Handler* turn = handler(commands::names::RotateViewRight);
    const commands::Handler* straighten = handler(commands::names::ResetView);
    if (!turn || !straighten) return state.SkipWithError("no view turn command");
    double partial = 0;
    auto whole_after = [&](const commands::Handler& h, std::string_view name) {
        const std::uint64_t paints = w.area()->paint_count();
        const Clock::time_point t0 = Clock::now();
        h(w.editor(), commands::Command{std::string(name), std::nullopt});
        std::uint64_t seen = paints;
        while (ms_since(t0) < 30'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const std::uint64_t now = w.area()->paint_count();
            if (now == seen) continue;
            seen = now;
            if (w.area()->canvas().last_frame_complete()) return ms_since(t0);
            ++partial;
        }
        return -1.0;
    };
    Stats s;
    int turns = 0;
    for (auto _ : state) {
        // The canvas keeps the tiles of every rotation it has shown: each measured turn goes to
        // a rotation not shown before (one more step of 22.5 degrees than the last).
        for (int k = 0; k < turns; ++k) {
            (*turn)(w.editor(),
                    commands::Command{std::string(commands::names::RotateViewRight), std::nullopt});
            w.settle();
        }
        ++turns;
        const double t = whole_after(*turn, commands::names::RotateViewRight);
        w.settle();
        const double b = whole_after(*straighten, commands::names::ResetView);
        w.settle();
        if (t < 0 || b < 0) return state.SkipWithError("the turned view was never whole");
        s.first.push_back(t);
        s.settled.push_back(b);
        s.bare.push_back(w.bare());
    }
    state.counters["partial"] = partial;
    std::printf(
        "turned view, 13.7 MP%s: turn (first) and straighten (settled) to the whole "
        "picture; %.0f partial paints\n",
        profile ? " with sRGB profile" : "", partial);
    s.report(state, profile ? "turned view, 13.7 MP with sRGB profile" : "turned view, 13.7 MP");
}

// The Blur sheet's radius one step (Right, or near the top of its range Left and Right in turn)
// on 24 MP from `radius`: the first look at the shown level comes first, the full result of
// the blur behind it (whole: the sheet's preview done and the canvas complete).
void blur_step(benchmark::State& state, bool profile, double radius) {
    Window w(photo(6000, 4000, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    sheets::open_filter_sheet(w.editor(), 0);
    QWidget* slider = nullptr;
    for (int i = 0; i < 500 && !slider; ++i) {
        QTest::qWait(10);
        slider = find_anywhere("filter-0");
    }
    QWidget* target = slider ? track_of(slider) : nullptr;
    auto sheet = std::dynamic_pointer_cast<sheets::FilterSheet>(sheets::shown_sheet(w.editor()));
    if (!target || !sheet) return state.SkipWithError("the Blur sheet did not open");
    sheet->set_value(0, radius);
    w.settle();
    const bool high = radius > 50;
    const auto finished = [&] { return !sheet->working(); };
    Stats s;
    int i = 0;
    for (auto _ : state) {
        const Qt::Key k = high && i++ % 2 == 0 ? Qt::Key_Left : Qt::Key_Right;
        if (!w.measure([&] { QTest::keyClick(target, k); }, s, false, finished))
            return state.SkipWithError("a step was never shown");
    }
    char road[96];
    std::snprintf(road, sizeof road, "Blur radius step from %.0f px, 24 MP%s", radius,
                  profile ? " with sRGB profile" : "");
    s.report(state, road);
    QTest::keyClick(target, Qt::Key_Escape);
}

// The Blur sheet's first radius step (Right) right after the sheet opens, on 24 MP at fit: the
// step comes as the opening preview's result reaches the canvas. The sheet is closed (Escape)
// and opened again for each step.
void blur_first_step(benchmark::State& state) {
    Window w(photo(6000, 4000, false));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    Stats s;
    for (auto _ : state) {
        state.PauseTiming();
        sheets::open_filter_sheet(w.editor(), 0);
        QWidget* slider = nullptr;
        for (int i = 0; i < 500 && !slider; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            slider = find_anywhere("filter-0");
        }
        QWidget* target = slider ? track_of(slider) : nullptr;
        auto sheet =
            std::dynamic_pointer_cast<sheets::FilterSheet>(sheets::shown_sheet(w.editor()));
        if (!target || !sheet) return state.SkipWithError("the Blur sheet did not open");
        // The step comes as the opening preview reaches the canvas, as a hand's would.
        for (int i = 0; i < 30'000 && sheet->working(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.ResumeTiming();
        const auto finished = [&] { return !sheet->working(); };
        if (!w.measure([&] { QTest::keyClick(target, Qt::Key_Right); }, s, false, finished))
            return state.SkipWithError("the step was never shown");
        state.PauseTiming();
        QTest::keyClick(target, Qt::Key_Escape);
        w.settle();
        state.ResumeTiming();
    }
    s.report(state, "Blur radius step right after the sheet opens, 24 MP");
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
    s.report(state, profile ? "Escape out of a Levels preview, 13.7 MP with sRGB profile"
                            : "Escape out of a Levels preview, 13.7 MP");
}

BENCHMARK_CAPTURE(levels_step, plain, false, false)->Unit(benchmark::kMillisecond)->Iterations(12);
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
BENCHMARK_CAPTURE(opacity_step, plain_loaded, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(opacity_step, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(12);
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
BENCHMARK_CAPTURE(brush_moves, px325, 325.0f, false)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px325_srgb_profile, 325.0f, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px325_full_size_on_the_spot, 325.0f, false, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_release, px3041, 3041.0f, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(brush_release, px3041_waiting_for_the_end, 3041.0f, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK_CAPTURE(blur_step, plain, false, 4.0)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(blur_step, srgb_profile, true, 4.0)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(blur_step, radius100, false, 100.0)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(blur_first_step)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_CAPTURE(tab_switch, plain, false)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(tab_switch, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(typed_angle, plain, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(typed_angle, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(typed_angle_apply, plain, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(turned_view, plain, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(turned_view, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(escape_preview, plain, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(escape_preview, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
