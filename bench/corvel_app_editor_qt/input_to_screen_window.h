#pragma once
// What the input-to-screen benchmarks share: the real editor window started offscreen with the
// canvas keeping its record, the photo-like pictures with and without an embedded sRGB profile,
// the controls found by their element ids, the figures of a row (first, settled, whole, bare),
// the inputs it sends and what the record made of them, and what the row ran beside (the load
// and the cores).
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

namespace input_bench {

using Clock = std::chrono::steady_clock;
using namespace corvel_app::editor;
using canvas::qt::InputLatency;

inline double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The program's folders go to a scratch home, made once, so nothing of the user's is read or
// written; the canvas records every event.
inline QApplication& app() {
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
inline colour::SharedProfile embedded_srgb() {
    std::ifstream in(std::string(LUMARA_SOURCE_DIR) + "/fuzz/corpus/icc_profile/srgb",
                     std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto parsed = colour::parse_icc_profile(bytes);
    return parsed.ok() ? parsed.value() : nullptr;
}

inline raster::Document photo(std::uint32_t w, std::uint32_t h, bool profile,
                              std::shared_ptr<raster::TilePool> pool = nullptr) {
    raster::Document d = bench_support::noisy_document(w, h, 1, 7, "Background", std::move(pool));
    if (profile) d.profile = embedded_srgb();
    return d;
}

// Three photo-like layers, the upper two at 80 % and half opacity: every tile of it composites
// its picture anew, where a lone photo's tiles are its own bytes.
inline raster::Document three_layers(std::uint32_t w, std::uint32_t h) {
    raster::Document d = bench_support::noisy_document(w, h, 3, 7, "Layer");
    d.layers[1].opacity = 0.8f;
    d.layers[2].opacity = 0.5f;
    return d;
}

// A control by its element id in any of the program's windows (a sheet is a window of its own).
inline QWidget* find_anywhere(const char* id) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (auto* w = top->findChild<QWidget*>(QString::fromLatin1(id))) return w;
    return nullptr;
}

// The track of a slider, which takes its arrow keys (the classes carry no meta-object of their
// own, so findChild cannot tell them apart).
inline QWidget* track_of(QWidget* slider) {
    for (QWidget* w : slider->findChildren<QWidget*>())
        if (dynamic_cast<ui::components::SliderTrack*>(w)) return w;
    return nullptr;
}

struct Stats {
    std::vector<double> first, settled, bare;
    std::vector<double> whole;  // to the screen showing the full result (previews only)
    // To the paint that shows the view whole, a first look counting (previews only).
    std::vector<double> view;
    // The inputs the record answered, and those that changed nothing (which have no figures).
    std::size_t answered = 0, unchanged = 0;
    static double at(std::vector<double> v, double q) {
        if (v.empty()) return -1;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
    }
    // `sends`: the inputs each measurement sends, as the record sees them.
    void report(benchmark::State& state, const char* road, const char* sends) const {
        auto put = [&](const char* name, const std::vector<double>& v) {
            state.counters[std::string(name) + "_p50"] = at(v, 0.5);
            state.counters[std::string(name) + "_p99"] = at(v, 0.99);
            state.counters[std::string(name) + "_max"] = at(v, 1.0);
        };
        put("first", first);
        put("settled", settled);
        put("bare", bare);
        state.counters["answered"] = double(answered);
        state.counters["unchanged"] = double(unchanged);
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
        std::printf("  sends %s: %zu answered, %zu changed nothing\n", sends, answered, unchanged);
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
        return c.last_frame_complete() && c.pending.empty() && probe()->unsettled() == 0;
    }
    // What the record made of the inputs sent since it was emptied: the answered ones, and those
    // that changed nothing (the newest among them while nothing changed after it).
    void count_inputs(Stats& s) {
        s.answered += probe()->samples().size();
        s.unchanged += probe()->unchanged() + probe()->waiting() - probe()->unsettled();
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
    // With `finished`, also the time until it first holds with the canvas complete, once the
    // change has begun to show (whole), and the time to the paint that shows the change on the
    // whole view (view). Whole is watched as the events come, not after the record settles the
    // input: that waits out the record's quiet time, which no user sees.
    bool measure(const std::function<void()>& send, Stats& s, bool first_only = false,
                 const std::function<bool()>& finished = nullptr) {
        probe()->clear();
        const std::uint64_t before = area()->canvas().content_generation;
        bool viewed = !finished, held = !finished;
        Clock::time_point t;
        // The canvas takes its tiles in a paint and draws them in the same one.
        const auto watch_view = [&] {
            if (viewed || !shows_newer_whole(area()->canvas(), before)) return;
            s.view.push_back(ms_since(t));
            viewed = true;
        };
        // Asked only once the input's first change showed: before it, `finished` may still hold
        // for the step before.
        const auto watch_whole = [&] {
            if (held || !(finished() && area()->canvas().last_frame_complete() &&
                          area()->canvas().pending.empty()))
                return;
            s.whole.push_back(ms_since(t));
            held = true;
        };
        send();
        t = Clock::now();
        while (ms_since(t) < 30'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            watch_view();
            const auto& got = probe()->samples();
            if (!got.empty()) watch_whole();
            if (!got.empty() && (first_only || got.front().settled_ms >= 0)) {
                s.first.push_back(got.front().first_ms);
                if (got.front().settled_ms >= 0) s.settled.push_back(got.front().settled_ms);
                while (!held && ms_since(t) < 30'000) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                    watch_view();
                    watch_whole();
                }
                if (!held) s.whole.push_back(ms_since(t));
                if (!first_only) settle();
                count_inputs(s);
                s.bare.push_back(bare());
                return true;
            }
        }
        return false;
    }
};

// ctrl+L opens Levels; the track of its "Darkest input", which takes the arrow keys, or null.
inline QWidget* open_levels(Window& w) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : w.window.data(), Qt::Key_L, Qt::ControlModifier);
    QWidget* darkest = nullptr;
    for (int i = 0; i < 500 && !darkest; ++i) {
        QTest::qWait(10);
        darkest = find_anywhere("adj-sheet-0");
    }
    return darkest ? track_of(darkest) : nullptr;
}

// The brush of `size` chosen on the window's picture; the pointer's step for six dabs a move
// (the brush lays one every 12 % of its size) and where its strokes start.
struct BrushRoad {
    int step = 2;
    QPoint start;
    // The `i`th move's point: across and back in a zigzag over the middle half of the canvas.
    QPoint zigzag(const QWidget& canvas, int i) const {
        const int span = std::max(1, canvas.width() / 2 / step);
        const int k = i % (2 * span), x = k < span ? k : 2 * span - k;
        return {start.x() + x * step, start.y() + ((i / 2) % 2 ? step / 2 : 0)};
    }
};
inline BrushRoad choose_brush(Window& w, float size, Tool tool = Tool::brush) {
    w.editor().canvas_tools().select_tool(tool);
    w.editor().canvas_tools().change_tool_settings(
        [size](tools::ToolSettings& s) { s.brush_size = size; });
    qt::CanvasArea* a = w.area();
    const double zoom = a->canvas().view.transform.zoom;
    return {std::max(2, int(6 * 0.12 * size * zoom + 0.5)),
            QPoint(a->width() / 4, a->height() / 3)};
}

// The document tabs shown in the tab strip, left to right.
inline std::vector<QWidget*> document_tabs() {
    std::vector<QWidget*> tabs;
    if (QWidget* strip = find_anywhere("doc-tabs"))
        for (QWidget* c : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisible() && c->findChild<QWidget*>(QStringLiteral("close")))
                tabs.push_back(c);
    std::sort(tabs.begin(), tabs.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return tabs;
}

// The load a loaded row runs under, started once its window is ready; none for an unloaded row.
inline std::unique_ptr<bench_support::BusyLoad> load_for(bool loaded) {
    return loaded ? std::make_unique<bench_support::BusyLoad>() : nullptr;
}

// What a row ran beside: the load average as the row ends and the machine's cores.
inline void report_load(benchmark::State& state,
                        const std::unique_ptr<bench_support::BusyLoad>& load) {
    state.counters["busy_processes"] = load ? double(load->processes()) : 0;
    state.counters["load"] = bench_support::load_average();
    state.counters["cores"] = double(common::usable_cores());
}

// The percentiles of `v` as counters name_p50, name_p99 and name_max, and a line.
inline void report_extra(benchmark::State& state, const char* name, const std::vector<double>& v,
                         const char* what) {
    state.counters[std::string(name) + "_p50"] = Stats::at(v, 0.5);
    state.counters[std::string(name) + "_p99"] = Stats::at(v, 0.99);
    state.counters[std::string(name) + "_max"] = Stats::at(v, 1.0);
    std::printf("  %s: p50 %.1f p99 %.1f max %.1f ms\n", what, Stats::at(v, 0.5),
                Stats::at(v, 0.99), Stats::at(v, 1.0));
    std::fflush(stdout);
}

}  // namespace input_bench
