// From the input event to the screen on the real editor window, as input_to_screen_bench.cpp
// says, for the roads of the sheets and the view: the Blur sheet's radius one step on 24 MP, from
// 4 px and near 100 px and right after the sheet opens; a transform angle typed into the options
// bar (Enter) on 6.6 MP, and Apply while its full-resolution warp is still to come; the view
// turned by 22.5 degrees and straightened again on 13.7 MP; a ctrl+wheel zoom on 24 MP while
// the view fills in.
#include <benchmark/benchmark.h>

#include <QWheelEvent>

#include "input_to_screen_window.h"

namespace {

using namespace input_bench;
using namespace corvel_app::editor;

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
    if (!w.editor().canvas_tools().begin_free_transform())
        return state.SkipWithError("no free transform");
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
            if (!settled_at && w.editor().canvas_tools().transform_preview_settled())
                settled_at = now;
            if (settled_at && now > settled_at && w.area()->canvas().last_frame_complete())
                full_ms = ms_since(t0);
        }
        const auto& got = w.probe()->samples();
        if (full_ms < 0 || got.empty()) return state.SkipWithError("an angle was never shown");
        s.first.push_back(got.front().first_ms);
        frame.push_back(frame_ms);
        s.settled.push_back(full_ms);
        w.settle();
        w.count_inputs(s);
        s.bare.push_back(w.bare());
    }
    s.report(state,
             profile ? "typed transform angle, 6.6 MP with sRGB profile"
                     : "typed transform angle, 6.6 MP",
             "ctrl+A and the angle's digits unmeasured (the record emptied), then a Return key "
             "click");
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
        if (!e.canvas_tools().begin_free_transform())
            return state.SkipWithError("no free transform");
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
    s.report(state, profile ? "turned view, 13.7 MP with sRGB profile" : "turned view, 13.7 MP",
             "no input: the view commands called, timed by the paints (not the record)");
}

// Zooming in with ctrl and the wheel on 24 MP of three layers (photo-like, the upper two at 80 %
// and half opacity), from fit, half as large again with each turn of six notches, each to a
// level of tiles not shown before: the zoom is at once, and while the view fills in, the tiles
// of the level shown before stand in, drawn larger. First and settled from the canvas's record;
// beside them the turns of the event loop that painted the canvas while it was not complete,
// the longest and the middle one: what a hand on the wheel waits for while the view fills in.
void zoom_fill_in(benchmark::State& state) {
    // Three layers, so that a tile of a level not shown before composites its picture anew.
    Window w(three_layers(6000, 4000));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    qt::CanvasArea* a = w.area();
    const QPointF at(a->width() / 2.0, a->height() / 2.0);
    Stats s;
    std::vector<double> filling;
    for (auto _ : state) {
        w.probe()->clear();
        std::uint64_t seen = a->paint_count();
        QWheelEvent turn(at, a->mapToGlobal(at), QPoint(), QPoint(0, 720), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(a, &turn);
        const Clock::time_point t0 = Clock::now();
        while (ms_since(t0) < 30'000) {
            const Clock::time_point loop = Clock::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (a->paint_count() != seen && !a->canvas().last_frame_complete())
                filling.push_back(ms_since(loop));
            seen = a->paint_count();
            const auto& got = w.probe()->samples();
            if (!got.empty() && got.front().settled_ms >= 0) break;
        }
        const auto& got = w.probe()->samples();
        if (got.empty() || got.front().settled_ms < 0)
            return state.SkipWithError("the zoomed view was never whole");
        s.first.push_back(got.front().first_ms);
        s.settled.push_back(got.front().settled_ms);
        w.settle();
        w.count_inputs(s);
        s.bare.push_back(w.bare());
    }
    report_load(state, nullptr);
    report_extra(state, "filling", filling, "turns that painted the canvas while it filled in");
    s.report(state, "ctrl+wheel zoom in from fit, 24 MP of three layers",
             "one ctrl+wheel turn of six notches a step");
}

// The Blur sheet's radius one step (Right, or near the top of its range Left and Right in turn)
// on 24 MP from `radius`: the first look at the shown level comes first, the full result of
// the blur behind it (whole: the sheet's preview done and the canvas complete).
void blur_step(benchmark::State& state, bool profile, double radius) {
    Window w(photo(6000, 4000, profile));
    if (!w.probe()) return state.SkipWithError("the canvas keeps no record");
    w.editor().sheets_host().open_filter_sheet(0);
    QWidget* slider = nullptr;
    for (int i = 0; i < 500 && !slider; ++i) {
        QTest::qWait(10);
        slider = find_anywhere("filter-0");
    }
    QWidget* target = slider ? track_of(slider) : nullptr;
    auto sheet =
        std::dynamic_pointer_cast<sheets::FilterSheet>(w.editor().sheets_host().shown_sheet());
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
    s.report(state, road,
             high ? "a Left or Right key click in turn on the radius track a step"
                  : "a Right key click on the radius track a step");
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
        w.editor().sheets_host().open_filter_sheet(0);
        QWidget* slider = nullptr;
        for (int i = 0; i < 500 && !slider; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            slider = find_anywhere("filter-0");
        }
        QWidget* target = slider ? track_of(slider) : nullptr;
        auto sheet =
            std::dynamic_pointer_cast<sheets::FilterSheet>(w.editor().sheets_host().shown_sheet());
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
    s.report(state, "Blur radius step right after the sheet opens, 24 MP",
             "a Right key click on the radius track as the opening preview shows");
}

BENCHMARK_CAPTURE(blur_step, plain, false, 4.0)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(blur_step, srgb_profile, true, 4.0)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(blur_step, radius100, false, 100.0)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(blur_first_step)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_CAPTURE(typed_angle, plain, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(typed_angle, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(typed_angle_apply, plain, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(turned_view, plain, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(turned_view, srgb_profile, true)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(zoom_fill_in)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
