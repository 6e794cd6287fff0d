// The widget library's costs against what Qt itself pays for the same screen work.
#include <benchmark/benchmark.h>
#include <cmath>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/qt_app.h"
#include "ui/color/color_picker.h"
#include "ui/components/fit_label.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

QApplication& app() {
    return bench_support::qt_app("ui-bench");
}

constexpr int kLabels = 500;

QString text_of(int i) {
    return QStringLiteral("Layer %1 with a name long enough to be cut").arg(i);
}

// A width change refits every label (one shaping each) against Qt setting the same texts.
void BM_RefitFittedLabels(benchmark::State& state) {
    app();
    QWidget fit_root, plain_root;
    std::vector<ui::components::FitLabel*> fit;
    std::vector<QLabel*> plain;
    for (int i = 0; i < kLabels; ++i) {
        auto* f = new ui::components::FitLabel(QStringLiteral("l-%1").arg(i), &fit_root);
        f->set_text(text_of(i));
        f->setGeometry(0, i * 20, 300, 20);
        fit.push_back(f);
        auto* q = new QLabel(&plain_root);
        q->setGeometry(0, i * 20, 300, 20);
        plain.push_back(q);
    }
    fit_root.show();
    plain_root.show();
    double ours = 0, base = 0;
    int round = 0;
    for (auto _ : state) {
        const int w = (round & 1) ? 120 : 300;
        const QString suffix = (round & 1) ? QStringLiteral(" ") : QString();
        ++round;
        auto t0 = Clock::now();
        for (auto* f : fit) f->resize(w, 20);
        auto t1 = Clock::now();
        for (int i = 0; i < kLabels; ++i) plain[std::size_t(i)]->setText(text_of(i) + suffix);
        auto t2 = Clock::now();
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    const double n = double(kLabels) * double(state.iterations());
    state.counters["ratio"] = ours / base;  // goal: at most 2
    std::printf(
        "refit %d fitted labels: ours %.0f labels/s, QLabel::setText %.0f labels/s, "
        "ratio %.2f\n",
        kLabels, n / ours, n / base, ours / base);
}
BENCHMARK(BM_RefitFittedLabels)->Unit(benchmark::kMillisecond)->Iterations(40);

// A widget whose repaint is one fill of its rectangle.
class FillWidget : public QWidget {
  public:
    QColor color;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color);
    }
};

// The picker field's repaint box around its knob.
QRect knob_box(const ui::Hsb& c, QSize size) {
    const double cx = c.saturation * size.width(), cy = (1 - c.brightness) * size.height();
    return QRect(int(std::floor(cx)) - 9, int(std::floor(cy)) - 9, 19, 19);
}

// One frame of a drag in the picker's field (move, then repaint) against filling the rectangle.
void BM_PickerFieldDragRepaint(benchmark::State& state) {
    app();
    ui::color::ColorPicker picker;
    picker.open_with({200, 80, 40});
    picker.resize(picker.sizeHint());
    picker.show();
    QWidget* field = picker.findChild<QWidget*>(QStringLiteral("color-field"));
    const QSize size = field->size();
    QImage ours_img(size, QImage::Format_ARGB32_Premultiplied);
    QImage base_img(size, QImage::Format_ARGB32_Premultiplied);
    // The same fill as a widget's repaint: what any widget of this size pays to be drawn.
    FillWidget filler;
    filler.resize(size);
    QImage filler_img(size, QImage::Format_ARGB32_Premultiplied);
    double ours = 0, base = 0, floor = 0;
    int step = 0;
    for (auto _ : state) {
        const double x = double(step % size.width());
        ++step;
        auto t0 = Clock::now();
        const QRect before = knob_box(picker.model().hsb(), size);
        picker.model().drag_to(x, x / 2,
                               ui::Bounds{0, 0, double(size.width()), double(size.height())});
        // What the picker asks to repaint after a move in the field: the knob's old and new
        // places (the rest of the field stays on screen).
        field->render(&ours_img, QPoint(),
                      QRegion(before.united(knob_box(picker.model().hsb(), size))));
        auto t1 = Clock::now();
        {
            QPainter p(&base_img);
            p.fillRect(QRect(QPoint(0, 0), size), QColor(int(x) % 256, 80, 40));
        }
        auto t2 = Clock::now();
        filler.color = QColor(int(x) % 256, 80, 40);
        filler.render(&filler_img);
        auto t3 = Clock::now();
        benchmark::DoNotOptimize(ours_img.constBits());
        benchmark::DoNotOptimize(base_img.constBits());
        benchmark::DoNotOptimize(filler_img.constBits());
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
        floor += seconds(t2, t3);
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = ours / base;  // goal: at most 3
    state.counters["ratio_to_widget_fill"] = ours / floor;
    std::printf(
        "picker field %dx%d drag frame: ours %.0f frames/s, fillRect %.0f frames/s, "
        "ratio %.2f; a widget repaint that only fills it %.0f frames/s, ratio %.2f\n",
        size.width(), size.height(), n / ours, n / base, ours / base, n / floor, ours / floor);
}
BENCHMARK(BM_PickerFieldDragRepaint)->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace
