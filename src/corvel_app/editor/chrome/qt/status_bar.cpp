// The window's status bar: the zoom chip, the document's size and mode, the pointer and the
// colour under it in advanced mode, the active layer and the latest message.
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "corvel_app/editor/chrome/frame_model.h"
#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/chrome/qt/frame_parts.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "l10n/chrome_texts.h"
#include "l10n/l10n.h"
#include "shell/qt/commands.h"
#include "ui/components/appearance.h"
#include "ui/components/band_fill.h"
#include "ui/components/fit_label.h"
#include "ui/components/overflow_row.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/text_format.h"

namespace corvel_app::editor::chrome::qt {

namespace {

namespace names = commands::names;

// The zoom chip: a pill with the zoom in per cent; a click fits the picture or shows it at
// 100 %, by the chip's rule.
class ZoomChip : public QLabel {
  public:
    // The zoom is fixed for the chip's lifetime: status_items makes a new chip at each refresh, so
    // the text shown and the value a click is judged by come from the same number.
    ZoomChip(double zoom, QWidget* parent) : QLabel(parent), zoom_(zoom) {
        setObjectName(QStringLiteral("zoom-chip"));
        setText(qs(zoom_text(zoom)));
        setFont(ui::ui_font(ui::type_styles::small));
        setContentsMargins(8, 0, 8, 0);
        setFixedHeight(22);
        setCursor(Qt::PointingHandCursor);
        ui::components::set_tip(this, [] {
            const auto& t = l10n::chrome();
            return ui::Tip{std::string(t.zoom), std::string(t.zoom_description), {}, {}};
        });
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        {
            // The inner block ends this painter before QLabel::paintEvent opens its own, because
            // Qt allows one active painter per widget at a time. The pill has to come first so
            // that the text lands on top of it.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(ui::to_qcolor(ui::current_ui_palette()[ui::pal::sunken_fill]));
            // Translucent, and round at both ends: a pill of many spans.
            ui::components::draw_rounded_rect_on_this_thread(p, QRectF(rect()), height() / 2.0,
                                                             height() / 2.0);
        }
        QLabel::paintEvent(e);
    }
    // Acts on release, so dragging off the chip before letting go cancels the click. The stored
    // zoom then decides between the FitScreen and ActualSize commands.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        const bool fit = zoom_chip_action(zoom_) == ZoomChipAction::fit_on_screen;
        shell::qt::CommandDispatcher::instance().dispatch(
            shell::keymap::command(fit ? names::FitScreen : names::ActualSize), this);
    }

  private:
    double zoom_;
};

QLabel* status_text(const char* id, const std::string& text, QWidget* parent) {
    auto* l = new QLabel(qs(text), parent);
    l->setObjectName(QLatin1String(id));
    l->setFont(ui::ui_font(ui::type_styles::small));
    return l;
}

class Swatch : public QWidget {
  public:
    Swatch(Rgb8 c, QWidget* parent) : QWidget(parent), colour_(c.r, c.g, c.b) {
        setObjectName(QStringLiteral("status-swatch"));
        setFixedSize(10, 10);
    }
    QColor colour() const { return colour_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }

  private:
    QColor colour_;
};

}  // namespace

namespace {

// The colour under the pointer: a 10 px swatch beside its numbers.
QWidget* colour_item(const StatusItem& item) {
    // Made without a parent, so whoever receives the box must give it one or delete it; the swatch
    // and the text belong to the box. item.swatch is dereferenced unchecked below, so callers test
    // it first, as status_items does.
    auto* box = new QWidget;
    box->setObjectName(QString::fromStdString(item.id));
    auto* h = panels::qt::row_layout(box, 0, 6);
    auto* swatch = new Swatch(*item.swatch, box);
    h->addWidget(swatch);
    h->addWidget(status_text("status-colour-text", item.text, box));
    return box;
}

}  // namespace

// Gathers what document_info needs. The document and the selection go in as pointers into the
// preview or the tab, so the result is for immediate use and must not be kept past a change to
// either. Without a shown tab neither pointer is set here.
DocumentInfoInput EditorFrame::status_input() const {
    DocumentInfoInput in;
    in.zoom = zoom_ ? zoom_() : 1.0;
    in.advanced = advanced_mode();
    in.pointer = parts_.canvas_tools.held().pointer_position;
    if (const auto* tab = shown_tab()) {
        // A preview's document wins over the tab's, here and for the layer name in refresh_status,
        // so both describe the same picture.
        in.document = parts_.preview.document() ? &*parts_.preview.document() : &tab->document();
        if (tab->selection) {
            in.selection = &*tab->selection;
            in.selection_bounds = selection_bounds_.bounds_of(*tab->selection);
        }
    }
    return in;
}

std::vector<QWidget*> EditorFrame::status_items() const {
    const DocumentInfoInput in = status_input();
    std::vector<QWidget*> out;
    for (const StatusItem& item : document_info(in)) {
        // The chip is recognised by its id before the swatch is looked at, and it takes the zoom
        // as a number because its click rule needs more than the text.
        if (item.id == "zoom-chip")
            out.push_back(new ZoomChip(in.zoom, nullptr));
        else if (item.swatch)
            out.push_back(colour_item(item));
        else
            out.push_back(status_text(item.id.c_str(), item.text, nullptr));
    }
    return out;
}

std::optional<std::string> EditorFrame::status_message() const {
    // A read in progress first, then the editor's latest report, then the window's own.
    if (parts_.files.status_text()) return parts_.files.status_text();
    // The editor's report while its time runs.
    if (auto m = parts_.status.current_status_message()) return m;
    return status_message_text_;
}

// Replaces the row's widgets, then records what they show. schedule_status compares against
// shown_items_ and shown_message_, so both must be updated whenever the bar is.
void EditorFrame::refresh_status() {
    ++refreshes_.status;
    std::vector<ui::components::OverflowItem> items;
    for (QWidget* w : status_items()) items.push_back({w, std::nullopt});
    status_->set_items(std::move(items));
    shown_items_ = document_info(status_input());
    std::optional<std::string> layer;
    if (const auto* tab = shown_tab(); tab && tab->active_layer) {
        const raster::Document& doc =
            parts_.preview.document() ? *parts_.preview.document() : tab->document();
        if (const auto* l = raster::find_layer_by_id(doc, *tab->active_layer);
            l && !l->name.empty())
            layer = l10n::fill_placeholders(l10n::chrome().layer_name, {{"name", l->name}});
    }
    status_layer_->setVisible(layer.has_value());
    status_layer_->set_text(qs(layer.value_or("")));
    shown_message_ = status_message();
    status_message_->setVisible(shown_message_.has_value());
    status_message_->set_text(qs(shown_message_.value_or("")));
    // The editor's report goes when its time is up, with nothing else to wake the bar.
    if (const auto until = parts_.status.status_message_until();
        until && !parts_.files.status_text()) {
        // The cast drops the fraction of a millisecond, so 1 is added below to keep the interval
        // from being shorter than the time left: 1500.7 ms becomes 1500, then 1501. Time already
        // past, say -20 ms, is raised to 1.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*until - parts_.now());
        if (!message_timer_) {
            message_timer_ = new QTimer(this);
            message_timer_->setSingleShot(true);
            connect(message_timer_, &QTimer::timeout, this, [this] { schedule_status(); });
        }
        message_timer_->start(int(std::clamp<long long>(left.count() + 1, 1, 60'000)));
    }
}

// Merges a burst of calls into one check on a later pass of the event loop: ten calls before it
// runs queue a single check.
void EditorFrame::schedule_status() {
    if (status_pending_) return;
    status_pending_ = true;
    QPointer<EditorFrame> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            // Cleared before the comparison, so a call made during the refresh queues another
            // check instead of being dropped.
            self->status_pending_ = false;
            if (!self->shown_tab()) return;
            // The contents are compared before any widget is made: when items and message equal
            // those last shown, the row stays as it is.
            if (document_info(self->status_input()) != self->shown_items_ ||
                self->status_message() != self->shown_message_)
                self->refresh_status();
        },
        Qt::QueuedConnection);
}

}  // namespace corvel_app::editor::chrome::qt
