// The tool options bar against plain Qt: building the row on a tool switch against building as
// many QLabels, a value refresh against QLabel::setText of the same values (bare, and with a
// paint of what moved), and the overflow row's hidden set over a width sweep against summing the
// widths.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "corvel_app/editor/chrome/options_bar.h"
#include "corvel_app/editor/chrome/qt/options_bar_view.h"
#include "corvel_app/editor/editor.h"
#include "support/qt_app.h"
#include "ui/core/overflow_rules.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace corvel_app::editor;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Qt needs its application object before the first widget is made, so each benchmark that makes
// widgets calls this first.
QApplication& app() {
    return bench_support::qt_app("options-bar-bench");
}

// Every tool in turn, each switch building the row anew.
void BM_RebuildOnToolSwitch(benchmark::State& state) {
    app();
    auto editor = Editor::create({});
    QWidget window;
    // This shared pointer points at the canvas tools but shares ownership of the editor, so
    // whoever holds it keeps the whole editor alive, not just the part it uses.
    auto* bar = new chrome::qt::OptionsBarView(
        std::shared_ptr<CanvasTools>(editor, &editor->canvas_tools()), &window);
    bar->resize(1600, 44);
    window.show();
    double ours = 0, base = 0, worst = 0;
    std::uint8_t tool = 0;
    for (auto _ : state) {
        // The step comes before the first use, so the run starts with tool 1 and reaches tool 0
        // when the count wraps.
        tool = std::uint8_t((tool + 1) % tool_count);
        // Storing the tool happens before the clock starts; only the refresh that follows from it
        // is counted.
        editor->canvas_tools().store_active_tool(Tool(tool));
        auto t0 = Clock::now();
        bar->refresh();
        auto t1 = Clock::now();
        {
            // The holder lives in its own block so that destroying it and its labels falls before
            // t2. The baseline therefore pays for building and for tearing down, as a row replaced
            // on a switch would.
            QWidget holder;
            // The records are read after the refresh, so the number of labels follows the row of
            // the tool just chosen.
            for (const auto& r : bar->records()) {
                auto* l =
                    new QLabel(QString::fromStdString(r.label.empty() ? r.id : r.label), &holder);
                // Sizing a label to its text makes it measure that text, which a label that is
                // never shown would otherwise put off.
                l->adjustSize();
            }
        }
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
        // The mean hides a single slow tool, so the longest refresh is kept as well.
        worst = std::max(worst, seconds(t0, t1));
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = ours / base;
    std::printf(
        "options bar rebuilt on a tool switch: ours %.3f ms, as many QLabels %.3f ms, ratio %.2f "
        "(goal: at most 3); slowest tool %.3f ms (goal: under 16 ms)\n",
        ours / n * 1e3, base / n * 1e3, ours / base, worst * 1e3);
}
BENCHMARK(BM_RebuildOnToolSwitch)->Unit(benchmark::kMicrosecond)->Iterations(360);

// The brush's bar with new values at every refresh: nothing is built.
void BM_ValueRefresh(benchmark::State& state) {
    app();
    auto editor = Editor::create({});
    // The brush is chosen before the view is made, and the tool stays the same for the whole run,
    // so only values differ between refreshes.
    editor->canvas_tools().store_active_tool(Tool::brush);
    QWidget window;
    auto* bar = new chrome::qt::OptionsBarView(
        std::shared_ptr<CanvasTools>(editor, &editor->canvas_tools()), &window);
    bar->resize(1600, 44);
    window.show();
    QWidget holder;
    std::vector<QLabel*> labels;
    // The labels are made once, outside the timed part, so the baseline measures changing text and
    // not construction.
    for (std::size_t i = 0; i < bar->records().size(); ++i) labels.push_back(new QLabel(&holder));
    double ours = 0, base = 0;
    int step = 0;
    for (auto _ : state) {
        ++step;
        // Both values differ from those of the step before, so no refresh finds them unchanged.
        // Step 1 gives size 2 and opacity 0.02; step 99 gives size 100 and wraps the opacity to
        // 0.01. The opacity stays between 0.01 and 0.99.
        editor->canvas_tools().change_tool_settings([step](tools::ToolSettings& s) {
            s.brush_size = float(1 + step % 4000);
            s.brush_opacity = float(1 + step % 99) / 100;
        });
        auto t0 = Clock::now();
        bar->refresh();
        auto t1 = Clock::now();
        const auto& recs = bar->records();
        // The label count was fixed before the loop, so the second bound guards against a row that
        // has become shorter.
        for (std::size_t i = 0; i < labels.size() && i < recs.size(); ++i)
            labels[i]->setText(QString::number(recs[i].value + step, 'f', 1));
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = ours / base;
    std::printf(
        "options bar value refresh: ours %.1f us, QLabel::setText of its values %.1f us, ratio "
        "%.2f (goal: at most 2)\n",
        ours / n * 1e6, base / n * 1e6, ours / base);
}
BENCHMARK(BM_ValueRefresh)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The same refresh followed by a paint of the two boxes whose numbers moved, against setText
// followed by a paint of two labels: an unfocused box lays its number out when painted, as a
// label does, so the text layout the refresh skips shows up here.
void BM_ValueRefreshPainted(benchmark::State& state) {
    app();
    auto editor = Editor::create({});
    editor->canvas_tools().store_active_tool(Tool::brush);
    QWidget window;
    auto* bar = new chrome::qt::OptionsBarView(
        std::shared_ptr<CanvasTools>(editor, &editor->canvas_tools()), &window);
    bar->resize(1600, 44);
    window.show();
    // The boxes are looked up by object name, and findChild gives null when no line edit below the
    // bar has that name.
    auto* size = bar->findChild<QLineEdit*>(QStringLiteral("size"));
    auto* opacity = bar->findChild<QLineEdit*>(QStringLiteral("opacity"));
    if (!size || !opacity) {
        // SkipWithError only marks the run as failed and does not leave the function. The return
        // keeps the null pointers from being used below.
        state.SkipWithError("the brush bar has no size or opacity box");
        return;
    }
    QWidget holder;
    std::vector<QLabel*> labels;
    for (std::size_t i = 0; i < bar->records().size(); ++i) {
        labels.push_back(new QLabel(&holder));
        // Every label takes the size of the size box, so that both sides paint areas of a similar
        // extent.
        labels.back()->resize(size->size());
    }
    // The larger width and the larger height of the two boxes are taken separately, so boxes of 60
    // x 24 and 50 x 28 would get a 60 x 28 image that holds either one.
    QImage canvas(size->size().expandedTo(opacity->size()), QImage::Format_ARGB32_Premultiplied);
    double ours = 0, base = 0;
    int step = 0;
    for (auto _ : state) {
        ++step;
        editor->canvas_tools().change_tool_settings([step](tools::ToolSettings& s) {
            s.brush_size = float(1 + step % 4000);
            s.brush_opacity = float(1 + step % 99) / 100;
        });
        auto t0 = Clock::now();
        bar->refresh();
        // render paints at once into the image instead of waiting for the event loop, which is
        // what brings the paint inside the timed stretch. Each call draws over the one before at
        // the same corner.
        size->render(&canvas);
        opacity->render(&canvas);
        auto t1 = Clock::now();
        const auto& recs = bar->records();
        for (std::size_t i = 0; i < labels.size() && i < recs.size(); ++i)
            labels[i]->setText(QString::number(recs[i].value + step, 'f', 1));
        // All labels got new text, but only two are painted, to match the two boxes on the other
        // side.
        labels[0]->render(&canvas);
        labels[1]->render(&canvas);
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = ours / base;
    std::printf(
        "options bar value refresh with a paint of the two moved boxes: ours %.1f us, "
        "QLabel::setText and a paint of two labels %.1f us, ratio %.2f\n",
        ours / n * 1e6, base / n * 1e6, ours / base);
}
BENCHMARK(BM_ValueRefreshPainted)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// A 50-item row narrowed from 3000 px to nothing in 1 px steps.
void BM_HiddenSetOverAWidthSweep(benchmark::State& state) {
    ui::OverflowRules rules;
    rules.gap = 12;
    rules.hide_from_end = true;
    for (int i = 0; i < 50; ++i) {
        // Widths run from 40 to 129 and no two are equal, since 37 and 90 share no factor; item 3
        // gets 40 + 111 % 90 = 61. Together they come to at least 3225 before any gap, so the row
        // is too wide at every step of the sweep.
        rules.widths.push_back(float(40 + (i * 37) % 90));
        rules.hideable.push_back(true);
    }
    double ours = 0, base = 0;
    std::size_t sink = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Both ends count, which makes 3001 widths; the printed times are divided by that number.
        for (int w = 3000; w >= 0; --w) {
            rules.available = float(w);
            sink += std::size_t(ui::overflow_layout(rules).more_button());
        }
        auto t1 = Clock::now();
        for (int w = 3000; w >= 0; --w) {
            // The sum does not depend on w but is taken again for each width, to set one sum
            // against one layout. The vector of flags is also built each time and counts towards
            // the baseline.
            const float total =
                ui::overflow_total_width(rules.widths, std::vector<bool>(50, false), rules.gap);
            sink += std::size_t(total > float(w));
        }
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    // Without this use of the sink the compiler could drop the loops that fill it.
    benchmark::DoNotOptimize(sink);
    const double n = double(state.iterations());
    state.counters["ratio"] = ours / base;
    std::printf(
        "hidden set of a 50-item row, 3001 widths: ours %.1f us per width, one width sum %.2f us "
        "per width, ratio %.1f\n",
        ours / n / 3001 * 1e6, base / n / 3001 * 1e6, ours / base);
}
BENCHMARK(BM_HiddenSetOverAWidthSweep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
