/*
 * Shows a picture's histogram from a state object that it shares with the background jobs. A
 * refresh first lets the task start a job if the view is visible, then puts the histogram that
 * fits the shown picture, or nothing, into the box and the labels. When a job ends, its callback
 * runs the same refresh again with the last visibility, so one path serves both editor changes and
 * results. The editor's parts are read only after parts_alive() has been checked.
 */
#include "corvel_app/editor/panels/qt/histogram_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "canvas/qt/paint.h"
#include "common/qt/qstring.h"
#include "corvel_app/editor/panels/histogram_view_rules.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/view_helpers.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/themed_text.h"

namespace corvel_app::editor::panels::qt {
namespace {

using common::qt::qs;

}  // namespace

// The well with the curves: colour pictures in translucent red, green and blue, grey ones in
// the secondary text colour.
class HistogramView::Box : public QWidget {
  public:
    explicit Box(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("histogram-box"));
        setFixedHeight(96);
    }
    void set_histogram(std::shared_ptr<const raster::Histograms> h) {
        // Compares the pointers, not the data: the same object, or null twice, causes no repaint,
        // so each refresh can call this without cost.
        if (h == shown_) return;
        shown_ = std::move(h);
        update();
    }
    const std::shared_ptr<const raster::Histograms>& shown() const { return shown_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!shown_) return;  // the empty box: nothing until a histogram of this picture comes
        QPainter p(this);
        const QPainterPath well = rounded_box(p, *this);
        p.fillPath(well, role(ui::pal::sunken_fill));
        // The clip keeps the curves inside the rounded corners, since they are painted over the
        // full rectangle.
        p.setClipPath(well);
        std::vector<QColor> colours;
        // Three or more channels get the three tints; one or two count as grey and get a single
        // colour.
        if (shown_->channels.size() > 2) {
            for (const ui::Hsla& c :
                 {ui::Hsla{0, 0.8f, 0.55f, 0.55f}, ui::Hsla{0.33f, 0.7f, 0.45f, 0.55f},
                  ui::Hsla{0.6f, 0.8f, 0.55f, 0.55f}})
                colours.push_back(ui::to_qcolor(c));
        } else {
            colours.push_back(role(ui::pal::secondary_text));
        }
        canvas::qt::paint_histogram(p, QRectF(rect()), shown_->channels, colours);
    }

  private:
    std::shared_ptr<const raster::Histograms> shown_;
};

HistogramView::HistogramView(PanelParts parts, QWidget* parent)
    : PanelView(std::move(parts), QStringLiteral("histogram"), parent) {
    auto* col = column_layout(this, 0, 0);
    box_ = new Box(this);
    col->addWidget(box_);
    stats_ = new QWidget(this);
    auto* row = new QHBoxLayout(stats_);
    row->setContentsMargins(0, 4, 0, 0);
    average_ = new QLabel(stats_);
    average_->setObjectName(QStringLiteral("histogram-average"));
    pixels_ = new QLabel(stats_);
    pixels_->setObjectName(QStringLiteral("histogram-pixels"));
    for (QLabel* l : {average_, pixels_}) l->setFont(ui::ui_font(ui::type_styles::small));
    row->addWidget(average_);
    row->addStretch(1);
    row->addWidget(pixels_);
    col->addWidget(stats_);
    stats_->hide();
}

void HistogramView::show_current() {
    auto h = parts_alive() ? shown_histogram(tasks::current_histogram_key(parts_.shown), *state_)
                           : nullptr;
    box_->set_histogram(h);
    stats_->setVisible(h != nullptr);
    if (!h) return;
    const HistogramStats s = histogram_stats(*h);
    average_->setText(qs(histogram_average_text(s)));
    pixels_->setText(qs(histogram_pixels_text(s)));
    for (QLabel* l : {average_, pixels_}) {
        ui::components::set_text_role(l, ui::pal::tertiary_text);
    }
}

void HistogramView::refresh(bool visible) {
    if (!parts_alive()) return;
    // Kept for the job's callback, which has no visibility of its own to pass: if the tab was
    // hidden while the job ran, that refresh asks for no further job.
    visible_ = visible;
    if (visible)
        if (ExecutorPort* executor = parts_.executor) {
            // The job can outlast this view, and the pointer then turns null.
            QPointer<HistogramView> self(this);
            // The result is this view's own: it shows it, and a change that came while the job
            // ran starts the next one once it has ended.
            tasks::refresh_histogram(parts_.shown, state_, *executor, [self] {
                if (!self) return;
                self->refresh(self->visible_);
                if (self && self->landed_) self->landed_();
            });
        }
    // Runs for a hidden view too, so a histogram that no longer fits the shown picture leaves the
    // box.
    show_current();
}

}  // namespace corvel_app::editor::panels::qt
