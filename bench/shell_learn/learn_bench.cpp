// The Learn tab's first paint (thirteen cover decodes, the whole list laid out and drawn) and
// one keystroke of its search (filter, rebuild, repaint), each beside a bare list of the same
// rows built from plain labels in the same run. Goal: each at most 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/app_record.h"
#include "shell/learn/guides.h"
#include "shell/learn/panel.h"
#include "shell/learn/qt/learn_view.h"
#include "support/qt_app.h"

namespace {

using Clock = std::chrono::steady_clock;

// The width the start screen gives its Learn tab in a 1200 px window: two columns, four cards.
constexpr float learn_tab_width = 872;

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

QApplication& app() {
    static QApplication* a = [] {
        auto* made = &bench_support::qt_app("learn-bench");
        shell::set_app(shell::lumara_app_record());
        return made;
    }();
    return *a;
}

// The baseline: one title and one summary label per guide in a column, drawn once.
double bare_list_ms(const std::vector<shell::learn::LearnGuide>& guides, QImage& into) {
    const auto t0 = Clock::now();
    QWidget root;
    auto* col = new QVBoxLayout(&root);
    for (const auto& g : guides) {
        col->addWidget(new QLabel(QString::fromStdString(g.title), &root));
        col->addWidget(new QLabel(QString::fromStdString(g.summary), &root));
    }
    root.resize(into.size());
    root.render(&into);
    return ms(t0, Clock::now());
}

void BM_LearnTabFirstPaint(benchmark::State& state) {
    app();
    const auto guides = shell::learn::guide_catalogue();
    QImage ours_img(880, 1400, QImage::Format_ARGB32_Premultiplied);
    QImage base_img(880, 1400, QImage::Format_ARGB32_Premultiplied);
    double ours = 0, base = 0, built = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        shell::learn::LearnPanel panel;  // a fresh panel decodes all thirteen covers again
        panel.width = learn_tab_width;
        shell::learn::qt::LearnView view(panel, true);
        view.resize(ours_img.size());
        built += ms(t0, Clock::now());
        view.render(&ours_img);
        ours += ms(t0, Clock::now());
        base += bare_list_ms(guides, base_img);
        benchmark::DoNotOptimize(ours_img.constBits());
        benchmark::DoNotOptimize(base_img.constBits());
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["built_ms"] = built / n;
    state.counters["bare_ms"] = base / n;
    std::printf(
        "Learn tab first paint: %.2f ms (%.2f ms of it decoding and building); bare list of "
        "labels: %.2f ms (goal <= 16 ms)\n",
        ours / n, built / n, base / n);
}
BENCHMARK(BM_LearnTabFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LearnSearchKeystroke(benchmark::State& state) {
    app();
    const auto guides = shell::learn::guide_catalogue();
    shell::learn::LearnPanel panel;
    panel.width = learn_tab_width;
    shell::learn::qt::LearnView view(panel, true);
    QImage ours_img(880, 1400, QImage::Format_ARGB32_Premultiplied);
    QImage base_img(880, 1400, QImage::Format_ARGB32_Premultiplied);
    view.resize(ours_img.size());
    view.render(&ours_img);  // covers decoded once, as after the first paint
    const char* queries[] = {"c", "cr", "cro", "crop", "cro", "cr"};
    double ours = 0, base = 0;
    int i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        panel.set_search_text(queries[i++ % 6]);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view.render(&ours_img);
        ours += ms(t0, Clock::now());
        base += bare_list_ms(guides, base_img);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["bare_ms"] = base / n;
    std::printf("Learn search keystroke: %.2f ms; bare list of labels: %.2f ms (goal <= 16 ms)\n",
                ours / n, base / n);
}
BENCHMARK(BM_LearnSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
