// From the input event to the screen, on the real editor window (the shell started around an
// editor host as the program starts it, offscreen, 1600 x 1000), with synthetic QTest input on
// photo-like pictures (ramps, noise and hard edges), each road once on a plain picture and once
// on one that carries an embedded sRGB profile, as camera JPEGs do. The canvas's own record
// (LUMARA_INPUT_LATENCY) gives each event's time from its arrival to the end of the paint that
// first shows its change (first) and to the first complete paint after it (settled); in the same
// iteration, a bare update() and paint of the same canvas (bare). Each reports p50, p99 and max.
// For a brush move, first is the first change along the stroke and settled the frame in which
// the stroke has reached the pointer.
//
// Roads: Levels, one step of "Darkest input" (ctrl+L, shift+Right) on 24 MP; the layer's opacity
// one step of its panel slider (Left) on 24 MP; a 3041 px and a 325 px brush on 8000 x 6000, a
// zigzag whose every pointer move lays about six dabs; a click back on the tab of a 13.7 MP photo
// shown before; Escape out of a Levels preview on 13.7 MP; the Blur sheet's radius one step on
// 24 MP, from 4 px and near 100 px, with the time until its full-resolution result is on screen
// (whole).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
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
#include <string>
#include <vector>

#include "canvas/qt/input_latency.h"
#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/sheets/filter_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/openers.h"
#include "picture_io/colour/profile.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"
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
picture_io::colour::SharedProfile embedded_srgb() {
    std::ifstream in(std::string(LUMARA_SOURCE_DIR) + "/fuzz/corpus/icc_profile/srgb",
                     std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto parsed = picture_io::colour::parse_icc_profile(bytes);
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
        char settled_text[96] = "";
        if (!settled.empty())
            std::snprintf(settled_text, sizeof settled_text,
                          "; settled p50 %.1f p99 %.1f max %.1f ms", at(settled, 0.5),
                          at(settled, 0.99), at(settled, 1));
        char whole_text[96] = "";
        if (!whole.empty())
            std::snprintf(whole_text, sizeof whole_text, "; whole p50 %.1f p99 %.1f max %.1f ms",
                          at(whole, 0.5), at(whole, 0.99), at(whole, 1));
        std::printf(
            "%s: first change p50 %.1f p99 %.1f max %.1f ms%s%s; bare update()+paint p50 %.1f "
            "p99 %.1f max %.1f ms (%zu events)\n",
            road, at(first, 0.5), at(first, 0.99), at(first, 1), settled_text, whole_text,
            at(bare, 0.5), at(bare, 0.99), at(bare, 1), first.size());
        std::fflush(stdout);
    }
};

struct Window {
    std::shared_ptr<qt::EditorHost> host;
    QPointer<shell::qt::MainWindow> window;

    explicit Window(raster::Document doc) {
        app();
        commands::register_editor_commands();
        host = std::make_shared<qt::EditorHost>(std::nullopt);
        shell::qt::StartOptions o;
        o.display_name = "Orvane Lumara";
        o.host = host;
        o.desktop_bus = QDBusConnection(QStringLiteral("none"));
        o.make_body = [h = host](QWidget* parent) { return h->make_view(parent); };
        window = shell::qt::start_shell(std::move(o));
        window->resize(1600, 1000);
        window->show();
        (void)QTest::qWaitForWindowExposed(window);
        QApplication::setActiveWindow(window);
        editor().add_document_tab(std::move(doc), std::string("photo"), std::nullopt);
        settle();
    }
    ~Window() {
        if (window) {
            // No unsaved-changes question: the bench's changes are thrown away.
            window->hide();
            delete window.data();
        }
        QApplication::processEvents();
    }
    Editor& editor() { return *host->editor(); }
    qt::CanvasArea* area() {
        return window ? window->findChild<qt::CanvasArea*>(QStringLiteral("canvas")) : nullptr;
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
    bool measure(const std::function<void()>& send, Stats& s, bool first_only = false,
                 const std::function<bool()>& finished = nullptr) {
        probe()->clear();
        send();
        const Clock::time_point t = Clock::now();
        while (ms_since(t) < 30'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const auto& got = probe()->samples();
            if (!got.empty() && (first_only || got.front().settled_ms >= 0)) {
                s.first.push_back(got.front().first_ms);
                if (got.front().settled_ms >= 0) s.settled.push_back(got.front().settled_ms);
                if (finished) {
                    while (!(finished() && area()->canvas().last_frame_complete() &&
                             area()->canvas().pending.empty()) &&
                           ms_since(t) < 30'000)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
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

void levels_step(benchmark::State& state, bool profile) {
    Window w(photo(6000, 4000, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    QWidget* target = open_levels(w);
    if (!target) return state.SkipWithError("Levels did not open");
    target->setFocus();
    w.settle();
    Stats s;
    for (auto _ : state)
        if (!w.measure([&] { QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier); }, s))
            return state.SkipWithError("a step was never shown");
    s.report(state, profile ? "Levels step, 24 MP with sRGB profile" : "Levels step, 24 MP");
    QTest::keyClick(target, Qt::Key_Escape);
}

void opacity_step(benchmark::State& state, bool profile) {
    Window w(photo(6000, 4000, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    QWidget* slider = find_anywhere("layer-opacity");
    if (!slider || !slider->isVisible()) return state.SkipWithError("no opacity slider shown");
    QWidget* target = track_of(slider);
    if (!target) return state.SkipWithError("the opacity slider has no track");
    target->setFocus();
    QApplication::processEvents();
    Stats s;
    for (auto _ : state)
        if (!w.measure([&] { QTest::keyClick(target, Qt::Key_Left); }, s))
            return state.SkipWithError("a step was never shown");
    s.report(state,
             profile ? "layer opacity step, 24 MP with sRGB profile" : "layer opacity step, 24 MP");
}

void brush_moves(benchmark::State& state, float size, bool profile) {
    Window w(photo(8000, 6000, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    select_tool(w.editor(), Tool::brush);
    w.editor().tool_settings().brush_size = size;
    qt::CanvasArea* a = w.area();
    const double zoom = a->canvas().view.transform.zoom;
    // Six dabs a move: the brush lays one every 12 % of its size.
    const int step = std::max(2, int(6 * 0.12 * size * zoom + 0.5));
    const QPoint start(a->width() / 4, a->height() / 3);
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
    std::snprintf(road, sizeof road, "%.0f px brush move, 8000 x 6000%s", double(size),
                  profile ? " with sRGB profile" : "");
    s.report(state, road);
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

BENCHMARK_CAPTURE(levels_step, plain, false)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(levels_step, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(opacity_step, plain, false)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(opacity_step, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(brush_moves, px3041, 3041.0f, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px3041_srgb_profile, 3041.0f, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px325, 325.0f, false)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CAPTURE(brush_moves, px325_srgb_profile, 325.0f, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(blur_step, plain, false, 4.0)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(blur_step, srgb_profile, true, 4.0)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(blur_step, radius100, false, 100.0)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(tab_switch, plain, false)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(tab_switch, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(escape_preview, plain, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(escape_preview, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
