/*
 * Builds the controls of a text layer once, hidden, and then moves data two ways between them and
 * the active layer. A refresh copies the layer's spec into the controls and remembers the layer in
 * layer_id_; the controls' callbacks send changes to the handlers for that id and do nothing while
 * it is unset. Typed text also goes to the panels view part, so a later refresh that still finds
 * it there for the same layer leaves the box and its cursor alone.
 */
#include "corvel_app/editor/panels/qt/text_panel.h"
#include "corvel_app/editor/handlers/text_handlers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/sliders.h"
#include "corvel_app/editor/panels/qt/text_label.h"
#include "corvel_app/editor/panels/qt/view_helpers.h"
#include "corvel_app/editor/tasks/text_style_update.h"
#include "l10n/text_panel_texts.h"
#include "ui/chrome/title_bar.h"
#include "ui/color/custom_color.h"
#include "ui/components/section.h"
#include "ui/components/slider.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::panels::qt {
namespace {

// In lines of text: a single line still gets room for 2, while 12 lines get the height of 8 and
// scroll.
constexpr int min_box_lines = 2, max_box_lines = 8;

}  // namespace

TextPanel::TextPanel(PanelParts parts, QWidget* parent)
    : PanelView(std::move(parts), QStringLiteral("text-properties"), parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    section_ = new ui::components::Section(QStringLiteral("text"), this);
    section_->set_title([] { return qs(l10n::text_panel().section_text); });
    col->addWidget(section_);

    box_ = new QPlainTextEdit(section_);
    box_->setObjectName(QStringLiteral("text-input"));
    box_->setFont(ui::ui_font(ui::type_styles::body));
    box_->setTabChangesFocus(true);
    box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box_->setAccessibleName(qs(l10n::text_panel().section_text));
    // Programmatic fills block this signal, so only the user's typing makes "Edit text".
    QObject::connect(box_, &QPlainTextEdit::textChanged, this, [this] {
        fit_box_height();
        if (!layer_id_) return;
        with_parts([this](PanelParts& p) {
            std::string text = box_->toPlainText().toStdString();
            // The call after this one moves the string away, so the view part has to read it
            // first.
            p.panels.type_into_text_input(*layer_id_, text);
            handlers::edit_layer_text(p.documents, *layer_id_, std::move(text));
        });
    });
    section_->add_child(box_);

    auto* row = new QWidget(section_);
    auto* rl = row_layout(row, 0, 8);
    auto* label = new TextLabel([] { return qs(l10n::text_panel().colour); }, row);
    label->setFont(ui::ui_font(ui::type_styles::small));
    rl->addWidget(label);
    colour_ = new ui::color::CustomColor(QStringLiteral("text-colour"), row);
    colour_->set_on_change([this](ui::Rgb c) {
        if (!layer_id_) return;
        with_parts([this, c](PanelParts& p) {
            handlers::set_text_colour(p.documents, *layer_id_, c.r, c.g, c.b);
        });
    });
    rl->addWidget(colour_);
    rl->addStretch(1);
    section_->add_child(row);

    // Made from an empty spec and no document, so only the fixed parts of a row, such as its id,
    // label and step, are used here; refresh brings the values.
    const std::vector<TextSliderRow> rows = text_slider_rows({}, nullptr);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TextSliderRow& r = rows[i];
        // The row's texts are looked up each time, in the language of the moment.
        const auto now = [i] {
            const std::vector<TextSliderRow> fresh = text_slider_rows({}, nullptr);
            return i < fresh.size() ? fresh[i] : TextSliderRow{};
        };
        auto* sl = new_slider(
            section_, qs(r.id), [now] { return qs(now().label); }, qs(r.unit), r.minimum, r.maximum,
            r.reset, r.step, unsigned(r.decimals));
        if (!r.hint.empty())
            sl->set_tip([now] {
                const TextSliderRow row = now();
                return ui::Tip{std::string(row.label), std::string(row.hint), {}, {}};
            });
        // Copied out because r points into a vector that ends with the constructor, while the
        // callback lives on with the slider.
        const TextField field = r.field;
        sl->set_on_change([this, field](double v) {
            if (!layer_id_) return;
            with_parts([this, field, v](PanelParts& p) {
                switch (field) {
                    case TextField::size:
                        return handlers::set_text_size(p.documents, *layer_id_, v);
                    case TextField::tracking:
                        return handlers::set_text_tracking(p.documents, *layer_id_, v);
                    case TextField::leading:
                        return handlers::set_text_leading(p.documents, *layer_id_, v);
                    case TextField::box_width:
                        return handlers::set_text_box_width(p.documents, *layer_id_, v);
                }
            });
        });
        sliders_[std::size_t(field)] = sl;
        if (r.advanced)
            section_->add_advanced_child(sl);
        else
            section_->add_child(sl);
    }
    fit_box_height();
    hide();
}

// Lines times line spacing, plus the frame and the document margin at top and bottom: 3 lines of
// 16 px with a frame of 1 and a margin of 4 give 48 + 2 + 8 = 58 px. Code that fills the box with
// its signals blocked has to call this itself, as the textChanged handler does not run then.
void TextPanel::fit_box_height() {
    const int lines = std::clamp(box_->document()->lineCount(), min_box_lines, max_box_lines);
    const QFontMetrics fm(box_->font());
    const int frame = 2 * box_->frameWidth() + int(2 * box_->document()->documentMargin());
    box_->setFixedHeight(lines * fm.lineSpacing() + frame);
}

void TextPanel::paintEvent(QPaintEvent*) {
    // Where the controls stand, for scripts that drive the real window with a pointer.
    if (const QRect at(mapTo(window(), QPoint(0, 0)), size()); at != traced_) {
        // Remembered so that a repaint at the same place and size traces nothing. The place is
        // relative to the window, so moving the whole window is no change.
        traced_ = at;
        ui::chrome::trace_layout(this, {"text-input", "text-size"});
        // The layer list above moves with the panel's own place (tabs, controls, rows).
        ui::chrome::trace_layout(window(), {"layers"});
    }
}

void TextPanel::refresh(const raster::Layer* layer) {
    // Held until the function returns. If the lock fails, the spec stays empty and the early
    // return comes before any part is used.
    const auto keep = parts_.alive.lock();
    const std::optional<records::TextSpec> spec =
        keep && layer ? layer_text_spec(*layer) : std::nullopt;
    setVisible(spec.has_value());
    if (!spec) {
        layer_id_.reset();
        return;
    }
    layer_id_ = layer->id;
    // The box is the source of the text while it lives; a dropped box (a history move, another
    // layer) is made again from the layer's text.
    PanelsViewPart& panels = parts_.panels;
    if (!panels.text_input() || panels.text_input()->layer_id != layer->id) {
        panels.start_text_input({layer->id, spec->text});
        const QSignalBlocker quiet(box_);
        box_->setPlainText(qs(spec->text));
        fit_box_height();
    }
    if (const corvel_app::panels_view::TextBoxFocus focus = panels.take_text_box_focus();
        focus != corvel_app::panels_view::TextBoxFocus::none) {
        // Has to follow the fill above, since setPlainText puts the cursor back at the start and
        // drops the selection.
        QTextCursor at = box_->textCursor();
        if (focus == corvel_app::panels_view::TextBoxFocus::select_all)
            at.select(QTextCursor::Document);
        else
            at.movePosition(QTextCursor::End);
        box_->setTextCursor(at);
        box_->setFocus(Qt::OtherFocusReason);
    }
    const auto bytes = text_colour_bytes(*spec);
    colour_->set_color(ui::Rgb{bytes[0], bytes[1], bytes[2]});
    DocumentTab* tab = parts_.documents.current_tab();
    for (const TextSliderRow& r : text_slider_rows(*spec, tab ? &tab->document() : nullptr)) {
        ui::components::Slider* sl = sliders_[std::size_t(r.field)];
        // A slider in the user's hand keeps its own value; a refresh in mid drag would otherwise
        // move it under the pointer.
        if (sl->track()->dragging()) continue;
        // The range goes first, so that a value above the old maximum meets the new one. Only a
        // changed maximum sets it again.
        if (sl->max() != r.maximum) sl->set_range(r.minimum, r.maximum, r.reset, r.step);
        sl->set_value(r.value);
    }
    section_->set_advanced(parts_.preferences.current_preferences().shell_fields.advanced);
}

void schedule_text_style_update(const PanelParts& parts, QObject* context) {
    // The order matters: the request is taken only while the parts are alive, and once taken it
    // leads to one timer.
    if (parts.alive.expired() || !tasks::take_text_style_request(parts.tool_options)) return;
    // The options are captured by reference, so they may be touched only under the lock. If
    // context is destroyed first, the timer never fires.
    QTimer::singleShot(0, context, [&options = parts.tool_options, alive = parts.alive] {
        if (auto keep = alive.lock()) tasks::apply_text_style_update(options);
    });
}

}  // namespace corvel_app::editor::panels::qt
