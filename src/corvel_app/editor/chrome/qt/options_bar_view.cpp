/*
 * Turns the option records of the current tool into the row of controls above the canvas and keeps
 * the two in step. A refresh asks the frame model for fresh records and for what changed in them.
 * If the set of controls or the tool changed, the row is put together again with every control
 * that still fits carried over; otherwise the changed records are written into the controls that
 * stand. A second set of controls, the copies, is built when the base bar asks for it and follows
 * the same records. User input goes the other way, through bindings that act on the editor, and
 * most of them run after the event that caused them. The records, the controls and the last
 * applied records are parallel lists, so one index must mean the same control in all three.
 */
#include "corvel_app/editor/chrome/qt/options_bar_view.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "common/log.h"
#include "common/qt/qstring.h"
#include "corvel_app/editor/chrome/frame_model.h"
#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "shell/qt/commands.h"
#include "ui/components/appearance.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/menu.h"
#include "ui/components/overflow_row.h"
#include "ui/components/popover.h"
#include "ui/components/segmented.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/widgets/icon_button.h"

namespace corvel_app::editor::chrome::qt {

namespace {

using ui::components::Button;
using ui::components::ButtonSize;
using ui::components::ButtonVariant;
using ui::components::SegmentedControl;
using ui::components::SegmentOption;
using widgets::qt::NumFieldView;

using common::qt::qs;

// Looks the palette up at every call, so a repaint after the palette changes picks up the new
// colours without anything being stored here. The entry is used as an index with no range check.
QColor colour(int entry) {
    return ui::to_qcolor(ui::current_ui_palette()[entry]);
}

// What a built control stands for: a copy is refreshed only from a record of its own kind and id.
QString option_key(const OptionControl& c) {
    // A kind of value 3 with the id "size" gives "3:size". The key is stored on the widget as a
    // property, and refresh() compares it before it writes into a copy.
    return QString::number(int(c.kind)) + QLatin1Char(':') + qs(c.id);
}

// Which built control may stand for a record of another row: the same kind and id, and the
// same of what the control took when it was built (a field's range and decimals go into its
// binding, a button's command and look into the button).
std::string reuse_key(const OptionControl& c) {
    // The kind becomes a letter, so kind 0 is 'a' and kind 2 is 'c', and the id follows. A record
    // field that build() reads but update_control() does not write has to be part of this key, or
    // a reused control would keep the old setting.
    std::string key(1, char('a' + int(c.kind)));
    key += c.id;
    switch (c.kind) {
        case OptionKind::number: {
            char buf[96];
            // Seventeen significant digits tell any two different doubles apart, so a range that
            // differs only slightly still gets a new field. A range of 1 to 500 with no decimals
            // adds "|1|500|0".
            std::snprintf(buf, sizeof buf, "|%.17g|%.17g|%u", c.min, c.max, c.decimals);
            key += buf;
            break;
        }
        case OptionKind::button:
            key += '|' + c.command + '|' + char('0' + int(c.variant));
            break;
        case OptionKind::icon_button:
            key += '|' + c.icon + '|' + c.command;
            break;
        default:
            break;
    }
    return key;
}

// The title decides: without one there is no tip at all, even if a description is set.
std::optional<ui::Tip> tip_of(const OptionControl& c) {
    if (!c.tip_title) return std::nullopt;
    return ui::Tip{*c.tip_title, c.tip_description, std::nullopt, std::nullopt};
}

// A bordered trigger with its value and a chevron: the mix mode and the font family.
class OptionTrigger : public QWidget {
  public:
    // The text width counts only up to max_text, 200 pixels for the mix mode and 140 for the font
    // family. A longer name is cut with an ellipsis when painted, so one long font name cannot
    // push the rest of the row aside.
    OptionTrigger(const QString& id, int max_text, QWidget* parent = nullptr)
        : QWidget(parent), max_text_(max_text) {
        setObjectName(id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(ui::ui_font(ui::type_styles::small));
    }
    void set_text(const QString& t) {
        if (t == text_) return;
        text_ = t;
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    void set_on_click(std::function<void()> f) { on_click_ = std::move(f); }
    // The parts are left padding, text, slack, gap, chevron and right padding. A text 60 pixels
    // wide asks for 100; paintEvent() then takes 38 off and has 62 for the text, the 60 it needs
    // and the 2 of slack. The two sums have to be changed together.
    QSize sizeHint() const override {
        const int tw = std::min(fontMetrics().horizontalAdvance(text_), max_text_);
        // Two pixels of slack, so a text that fits is never cut by rounding.
        return QSize(10 + tw + 2 + 6 + 12 + 10, 28);
    }
    // The minimum equals the preferred size, so a layout does not squeeze the trigger; the cap on
    // the text is what limits its width.
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour(ui::pal::strong_border), 1));
        p.setBrush(underMouse() ? QBrush(colour(ui::pal::hover_overlay)) : Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const int room = width() - 10 - 6 - 12 - 10;  // the slack stays in the room
        p.setPen(colour(ui::pal::primary_text));
        p.drawText(QRect(10, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text_, Qt::ElideRight, room));
        p.drawPixmap(QPoint(width() - 10 - 12, (height() - 12) / 2),
                     ui::icon_pixmap(QStringLiteral("icons/chevron-down.svg"),
                                     colour(ui::pal::secondary_text), 12, devicePixelRatioF()));
    }
    // A plain widget ignores a press, which would then travel on to the bar behind it. Accepting
    // it ends it here.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Letting go outside the trigger cancels the click, as with ordinary buttons.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && on_click_)
            on_click_();
    }
    // The hover fill depends on underMouse(), which does not cause a repaint by itself, so
    // entering and leaving each ask for one.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

  private:
    QString text_;
    int max_text_;
    std::function<void()> on_click_;
};

// The wrapper of a number field: it never shrinks and asks for the width the field fixed for
// itself, not the line edit's wider preference.
class FieldWrap : public QWidget {
  public:
    explicit FieldWrap(NumFieldView* field) : field_(field) {
        field->setParent(this);
        setObjectName(field->objectName() + QStringLiteral("-wrap"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    NumFieldView* field() const { return field_; }
    QSize sizeHint() const override {
        // Equal minimum and maximum widths mean that the field has fixed its own width. Until it
        // has, its size hint stands in.
        const int w = field_->minimumWidth() == field_->maximumWidth() ? field_->minimumWidth()
                                                                       : field_->sizeHint().width();
        return QSize(w, field_->sizeHint().height());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void resizeEvent(QResizeEvent*) override { field_->setGeometry(rect()); }
    bool event(QEvent* e) override {
        // The wrapper places its child by hand and has no layout, so Qt sends it a LayoutRequest
        // when the field's size hint changes. Passing that on as its own geometry change lets the
        // row around it make room.
        if (e->type() == QEvent::LayoutRequest) updateGeometry();
        return QWidget::event(e);
    }

  private:
    NumFieldView* field_;
};

// "Painting the mask": state only.
class MaskChip : public QWidget {
  public:
    explicit MaskChip(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("mask-chip"));
        setFont(ui::ui_font(ui::type_styles::small));
    }
    void set_text(const QString& t) {
        text_ = t;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        // The text is drawn centred, so the 16 extra pixels leave 8 at each side, inside the
        // rounded ends.
        return QSize(fontMetrics().horizontalAdvance(text_) + 16, 20);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour(ui::pal::info_tint));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(colour(ui::pal::info));
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

  private:
    QString text_;
};

// A control's write runs after the event that made it: the write redraws the bar, which may
// build its row anew and so delete the control whose handler is still running; and a field
// that commits while the window is being torn down writes nothing.
std::function<void()> after_event(QObject* context, std::function<void()> f) {
    // The context is guarded twice. The pointer is tested when the handler fires, since the
    // handler may outlive the bar, and the timer is bound to the same object, so a write already
    // waiting is dropped if the bar goes before the event loop reaches it.
    QPointer<QObject> ctx(context);
    return [ctx, f = std::move(f)] {
        if (ctx) QTimer::singleShot(0, ctx, f);
    };
}
// The same delay for a handler with an argument. The value is copied into the waiting call, so
// what is written is the value at the time of the event, whatever the control holds later.
template <class A>
std::function<void(A)> after_event(QObject* context, std::function<void(A)> f) {
    QPointer<QObject> ctx(context);
    return [ctx, f = std::move(f)](A a) {
        if (ctx) QTimer::singleShot(0, ctx, [f, a] { f(a); });
    };
}

}  // namespace

// A pill that shows a check mark while it is on. A click does not change its state: it only calls
// the handler, and the chip turns when a refresh brings the new value back through set_on(), so it
// shows what the editor holds.
ToggleChip::ToggleChip(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFont(ui::ui_font(ui::type_styles::small));
    setFixedHeight(26);
}

void ToggleChip::set_label(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void ToggleChip::set_on(bool on) {
    if (on == on_) return;
    on_ = on;
    // The check mark and its gap take 18 pixels only while the chip is on, so switching changes
    // the width and the layout has to hear of it.
    updateGeometry();
    update();
}

QSize ToggleChip::sizeHint() const {
    // The label's advance rounded up, so a label that fits is never cut.
    const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_))) + 1;
    // A label 40.2 pixels wide counts as 42, so the chip asks for 62 when off and 80 when on.
    // Painting takes the same paddings off again and gets 42 back in both states.
    return QSize(10 + (on_ ? 12 + 6 : 0) + text + 10, 26);
}

QSize ToggleChip::minimumSizeHint() const {
    // The label is left out here, which lets a tight row shrink the chip down to its paddings and
    // check mark; the label is then cut with an ellipsis.
    return QSize(20 + (on_ ? 18 : 0), 26);
}

void ToggleChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour(on_ ? ui::pal::accent_tint : ui::pal::sunken_fill));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QColor text = colour(on_ ? ui::pal::primary_text : ui::pal::secondary_text);
    int x = 10;
    if (on_) {
        p.drawPixmap(
            QPoint(x, (height() - 12) / 2),
            ui::icon_pixmap(QStringLiteral("icons/check.svg"), text, 12, devicePixelRatioF()));
        x += 18;
    }
    p.setPen(text);
    const int room = std::max(0, width() - x - 10);
    p.drawText(QRect(x, 0, room + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, room + 1));
}

void ToggleChip::mousePressEvent(QMouseEvent* e) {
    e->accept();
    // Remembered so that a release counts only if the left button also went down on this chip. Any
    // other button clears it.
    pressed_ = e->button() == Qt::LeftButton;
}

void ToggleChip::mouseReleaseEvent(QMouseEvent* e) {
    if (pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) &&
        on_click_)
        on_click_();
    // This writes to the chip after the handler has returned, so a handler must not delete the
    // chip directly. The bar's own handlers go through after_event(), which keeps to that.
    pressed_ = false;
}

OptionsBarView::OptionsBarView(std::weak_ptr<CanvasTools> editor, QWidget* parent)
    : ContextBar(parent), editor_(std::move(editor)) {
    setProperty("tour-anchor", QStringLiteral("context"));
    QPointer<OptionsBarView> self(this);
    // The base bar gets a way to ask for a second full set of controls. The list of earlier copies
    // is emptied first, so refresh() writes only to the newest set, and the flag is up just for
    // this call so that build_all() records what it makes. The guarded pointer yields an empty set
    // once the view is gone.
    set_rebuild([self] {
        if (!self) return std::vector<QWidget*>{};
        self->copies_.clear();
        self->building_copies_ = true;
        auto all = self->build_all();
        self->building_copies_ = false;
        return all;
    });
    refresh();
}

std::vector<QWidget*> OptionsBarView::build_all() {
    std::vector<QWidget*> out;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        QWidget* w = build(i);
        w->setProperty("option-key", option_key(records_[i]));
        // A null previous record means that nothing has been written yet, so every value is handed
        // on. The record is then stored with the copy as the base for later comparisons.
        update_control(w, records_[i], nullptr);
        if (building_copies_) copies_.push_back({w, i, records_[i]});
        out.push_back(w);
    }
    return out;
}

// Makes an empty control for one record and wires its handlers; the values come from
// update_control(), which callers run next. The widget class chosen for a kind here must match the
// cast made for that kind there, as those casts are unchecked.
QWidget* OptionsBarView::build(std::size_t index) {
    const OptionControl& c = records_[index];
    const QString id = qs(c.id);
    switch (c.kind) {
        case OptionKind::title: {
            auto* l = new QLabel;
            l->setObjectName(QStringLiteral("options-title"));
            l->setFont(ui::ui_font(ui::type_styles::title));
            l->setWordWrap(false);
            return l;
        }
        case OptionKind::separator:
            return options_bar_separator();
        case OptionKind::caption:
            return options_bar_caption(qs(c.label));
        case OptionKind::number: {
            auto* f = new NumFieldView(id);
            f->set_decimals(c.decimals);
            // The range is baked into the binding and is not handed on by later updates, which is
            // why reuse_key() includes it.
            f->set_on_change(
                after_event<double>(this, tasks::number_binding(editor_, c.id, c.min, c.max)));
            // Escape leaves the field for the canvas, where the tool letters work again.
            QPointer<NumFieldView> field(f);
            f->set_on_escape([field] {
                // Focus moves only if this field's input still has it, so an Escape that arrives
                // late does not pull the keys away from another widget.
                if (field && field->input()->hasFocus()) shell::qt::focus_home_now(field);
            });
            return new FieldWrap(f);
        }
        case OptionKind::segments: {
            auto* s = new SegmentedControl(id);
            s->set_compact(true);
            s->set_on_change(after_event<std::size_t>(this, tasks::segment_binding(editor_, c.id)));
            return s;
        }
        case OptionKind::toggle: {
            auto* chip = new ToggleChip(id);
            chip->set_on_click(after_event(this, tasks::toggle_binding(editor_, c.id)));
            return chip;
        }
        case OptionKind::button: {
            const auto variant = c.variant == OptionVariant::primary ? ButtonVariant::Primary
                                 : c.variant == OptionVariant::ghost ? ButtonVariant::Ghost
                                                                     : ButtonVariant::Secondary;
            auto* b = new Button(id, variant, ButtonSize::Small);
            // A button of the bar ends the work with its fields (Cancel, Apply, Crop, Start
            // over): the More panel it may stand in closes, the keys go back to the canvas
            // first, and a number typed but not entered is taken in before the button acts,
            // after this event.
            QPointer<OptionsBarView> self(this);
            if (!c.command.empty()) {
                const std::string cmd = c.command;
                b->set_on_click([self, cmd] {
                    // The order matters. end_work() moves the focus, a field that commits because
                    // of it queues its write, and the command is queued behind that write, so it
                    // sees the new number.
                    if (self) self->end_work();
                    // Bound to the application and not to the bar, so the command still runs if
                    // the bar is deleted in between.
                    QTimer::singleShot(0, qApp, [cmd] {
                        shell::qt::CommandDispatcher::instance().dispatch(
                            shell::keymap::command(cmd));
                    });
                });
            } else {
                auto act = after_event(this, tasks::action_binding(editor_, c.id));
                b->set_on_click([self, act] {
                    if (self) self->end_work();
                    act();
                });
            }
            return b;
        }
        case OptionKind::icon_button: {
            auto* b = new ui::widgets::IconButton(id, qs(c.icon));
            b->set_action(shell::keymap::command(c.command));
            return b;
        }
        case OptionKind::blend_menu: {
            auto* t = new OptionTrigger(id, 200);
            QPointer<OptionTrigger> trigger(t);
            std::weak_ptr<CanvasTools> weak = editor_;
            t->set_on_click([trigger, weak] {
                if (!trigger) return;
                auto* pop = trigger->findChild<ui::components::Popover*>(
                    QStringLiteral("brush-blend-menu"), Qt::FindDirectChildrenOnly);
                // The popover is a child of its trigger, so it is found again at the next opening
                // and goes away with the trigger. Only its content is made anew each time, from
                // the names as they are then.
                if (!pop)
                    pop = new ui::components::Popover(QStringLiteral("brush-blend-menu"), trigger);
                QPointer<ui::components::Popover> p(pop);
                std::vector<ui::MenuEntry> entries;
                const auto names = blend_menu_names();
                for (std::size_t m = 0; m < names.size(); ++m) {
                    // Modes count from 1 while the names count from 0: the first name is mode 1
                    // and its entry is "brush-blend-1". The entries hold the editor weakly, so a
                    // choice made after it is gone does nothing.
                    const auto mode = std::uint8_t(m + 1);
                    entries.push_back(ui::dismiss_then(
                        ui::MenuEntry::item("brush-blend-" + std::to_string(mode), names[m],
                                            [weak, mode] {
                                                if (auto ed = weak.lock())
                                                    tasks::choose_blend_mode(*ed, mode);
                                            }),
                        [p] {
                            if (p) p->hide();
                        }));
                }
                pop->set_content(new ui::components::Menu(std::move(entries)));
                pop->request_open();
            });
            return t;
        }
        case OptionKind::font_trigger: {
            auto* t = new OptionTrigger(id, 140);
            t->set_on_click(after_event(this, tasks::action_binding(editor_, c.id)));
            return t;
        }
        case OptionKind::mask_chip:
            return new MaskChip;
    }
    // Reached only for a kind outside the cases above. Callers set a property on the result
    // without a test, so it must not be null.
    return new QWidget;
}

void OptionsBarView::update_control(QWidget* w, const OptionControl& c,
                                    const OptionControl* before) {
    // Only what changed is handed on: a refresh that moves one value touches one control.
    if (before && *before == c) return;
    switch (c.kind) {
        case OptionKind::title:
            static_cast<QLabel*>(w)->setText(qs(c.label));
            break;
        case OptionKind::caption:
            static_cast<QLabel*>(w)->setText(qs(c.label));
            break;
        case OptionKind::number: {
            auto* wrap = static_cast<FieldWrap*>(w);
            NumFieldView* f = wrap->field();
            // Label, unit and sample text can change the field's width, so they are handled
            // together and followed by a new layout. When a value merely goes from 10 to 11, this
            // block is skipped and the row does not move.
            if (!before || before->label != c.label || before->unit != c.unit ||
                before->width_sample != c.width_sample) {
                if (c.label.empty())
                    f->set_label(std::nullopt);
                else
                    f->set_label([t = qs(c.label)] { return t; });
                f->set_unit(c.unit.empty() ? std::nullopt : std::optional<QString>(qs(c.unit)));
                f->set_width_sample(c.width_sample);
                wrap->updateGeometry();
            }
            if (!before || before->value != c.value) f->set_value(c.value);
            break;
        }
        case OptionKind::segments: {
            auto* s = static_cast<SegmentedControl*>(w);
            QString texts;
            for (const auto& seg : c.segments)
                texts += qs(seg.label + "\x1f" + seg.tip_title.value_or("")) + QChar(0x1e);
            if (s->property("texts").toString() != texts || s->count() != c.segments.size()) {
                s->setProperty("texts", texts);
                std::vector<SegmentOption> options;
                for (const auto& seg : c.segments) {
                    SegmentOption o;
                    if (!seg.label.empty()) o.label = [t = qs(seg.label)] { return t; };
                    if (seg.tip_title)
                        o.tip = [tip = ui::Tip{*seg.tip_title, seg.tip_description,
                                               seg.tip_shortcut, std::nullopt}] { return tip; };
                    o.icon = qs(seg.icon);
                    options.push_back(std::move(o));
                }
                s->set_options(std::move(options));
            }
            // Comes after the options, since the index refers to the set just put in.
            s->set_selected(c.selected);
            break;
        }
        case OptionKind::toggle: {
            auto* chip = static_cast<ToggleChip*>(w);
            chip->set_label(qs(c.label));
            chip->set_on(c.on);
            if (const auto tip = tip_of(c))
                ui::components::set_tip(chip, [tip = *tip] { return tip; });
            break;
        }
        case OptionKind::button: {
            auto* b = static_cast<Button*>(w);
            b->set_label([t = qs(c.label)] { return t; });
            if (const auto tip = tip_of(c)) b->set_tip([tip = *tip] { return tip; });
            b->refresh();
            break;
        }
        case OptionKind::icon_button: {
            auto* b = static_cast<ui::widgets::IconButton*>(w);
            b->set_tooltip_text([t = qs(c.tip_title.value_or(""))] { return t; });
            b->refresh();
            break;
        }
        case OptionKind::blend_menu:
        case OptionKind::font_trigger: {
            auto* t = static_cast<OptionTrigger*>(w);
            QString text = qs(c.label);
            // An empty font setting stands for the default font: name the family it resolves to.
            if (text.isEmpty()) text = QFontInfo(QFont()).family();
            t->set_text(text);
            if (const auto tip = tip_of(c))
                ui::components::set_tip(t, [tip = *tip] { return tip; });
            break;
        }
        case OptionKind::mask_chip:
            static_cast<MaskChip*>(w)->set_text(qs(c.label));
            break;
        case OptionKind::separator:
            break;
    }
}

// Matches new records to standing controls by reuse key. With title, size and hardness before and
// title, opacity and size now, the title and size controls move to their new places and only
// opacity is built. Reuse saves work and keeps a field the user is in alive.
void OptionsBarView::rebuild_row() {
    std::vector<std::string> old_keys;
    for (const auto& c : applied_) old_keys.push_back(reuse_key(c));
    std::vector<bool> taken(controls_.size(), false);
    std::vector<QWidget*> all;
    std::vector<QPointer<QWidget>> controls;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const std::string key = reuse_key(records_[i]);
        QWidget* w = nullptr;
        for (std::size_t j = 0; j < controls_.size() && j < old_keys.size(); ++j)
            if (!taken[j] && controls_[j] && old_keys[j] == key) {
                taken[j] = true;
                w = controls_[j];
                update_control(w, records_[i], &applied_[j]);
                break;
            }
        if (!w) {
            w = build(i);
            w->setProperty("option-key", option_key(records_[i]));
            update_control(w, records_[i], nullptr);
        }
        all.push_back(w);
        controls.emplace_back(w);
    }
    controls_ = std::move(controls);
    // Only now, as the loop above compares against the old records at their old indexes.
    applied_ = records_;
    set_controls(std::move(all));
}

bool OptionsBarView::holds_focus() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    if (isAncestorOf(focus)) return true;
    // The copies can stand in a popup, which is a window of its own, and isAncestorOf() does not
    // look across windows. They are therefore asked one by one.
    for (const auto& copy : copies_)
        if (copy.widget && (copy.widget == focus || copy.widget->isAncestorOf(focus))) return true;
    return false;
}

void OptionsBarView::leave_fields() {
    if (holds_focus()) shell::qt::focus_home_now(this);
}

void OptionsBarView::end_work() {
    // The panel is a popup holding the keys: open, it would keep Undo and the tool letters from
    // the window, and the button's command from the editor.
    const bool in_panel = row()->popover() && row()->popover()->is_open();
    if (in_panel) row()->close_more();
    if (in_panel || holds_focus()) shell::qt::focus_home_now(this);
}

void OptionsBarView::refresh() {
    const auto e = editor_.lock();
    if (!e) return;
    update_options_bar(OptionsBarSource::of(*e), ui::Appearance::instance().advanced().value(),
                       records_, changes_);
    // A change of tool rebuilds even if the set of controls looks the same, because tool_ has to
    // follow and the positions are logged again.
    const bool rebuilt = changes_.set_changed || tool_ != e->tool_state().tool();
    if (rebuilt) {
        tool_ = e->tool_state().tool();
        ++builds_;
        building_copies_ = false;
        // A field that goes with the old row takes the keyboard with it: the canvas gets it.
        const bool had_focus = holds_focus();
        rebuild_row();
        // The focus is asked for before the rebuild and acted on after it, and only if no widget
        // has it now. A reused field that kept the keys, or another widget that took them, is left
        // alone.
        if (had_focus && !QApplication::focusWidget()) shell::qt::focus_home_now(this);
        QPointer<OptionsBarView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->trace();
        });
    } else {
        // Only the records this refresh changed reach their controls.
        for (std::size_t i = 0; i < controls_.size() && i < records_.size(); ++i)
            if (changes_.changed[i] && controls_[i]) {
                // The last applied record goes along as the comparison base and is replaced right
                // after, so the next refresh measures against what the control really shows.
                update_control(controls_[i], records_[i], &applied_[i]);
                applied_[i] = records_[i];
            }
    }
    for (auto& copy : copies_)
        if (copy.widget && copy.index < records_.size() &&
            (rebuilt || changes_.changed[copy.index]) &&
            copy.widget->property("option-key") == option_key(records_[copy.index])) {
            // A copy remembers its index from the time it was built, and the row may have changed
            // since. If index 2 was size and is opacity now, the keys differ and the copy is
            // skipped; otherwise the record could be written into a widget of the wrong class.
            update_control(copy.widget, records_[copy.index], &copy.applied);
            copy.applied = records_[copy.index];
        }
    const auto hint =
        context_hint(e->current_preferences().hints, tasks::open_liquify(*e).has_value(),
                     tasks::open_transform(*e).has_value(), e->tool_state().tool());
    // Set only on a real change, so a refresh that leaves the hint alone does not disturb the bar.
    // No hint clears it.
    if (hint != hint_) {
        hint_ = hint;
        set_hint(hint ? std::optional<QString>(qs(*hint)) : std::nullopt);
    }
}

// Writes one line per control with its position in the window and its size, such as "control size
// 120 8 64 28". A control that is not visible is logged too, with " hidden" at the end; one
// without an id is left out.
void OptionsBarView::trace() const {
    const QWidget* top = window();
    if (isVisible()) {
        const QPoint at = mapTo(top, QPoint(0, 0));
        common::log_trace("corvel_app::editor::chrome",
                          "control context " + std::to_string(at.x()) + " " +
                              std::to_string(at.y()) + " " + std::to_string(width()) + " " +
                              std::to_string(height()));
    }
    if (QWidget* more = row()->more_button(); more && more->isVisible()) {
        const QPoint at = more->mapTo(top, QPoint(0, 0));
        common::log_trace("corvel_app::editor::chrome",
                          "control " + more->objectName().toStdString() + " " +
                              std::to_string(at.x()) + " " + std::to_string(at.y()) + " " +
                              std::to_string(more->width()) + " " + std::to_string(more->height()));
    }
    for (std::size_t i = 0; i < controls_.size() && i < records_.size(); ++i) {
        const QWidget* w = controls_[i];
        if (!w || records_[i].id.empty()) continue;
        // A number field is found by its box, which carries the id.
        if (const auto* box = w->findChild<QWidget*>(qs(records_[i].id))) w = box;
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        common::log_trace("corvel_app::editor::chrome",
                          "control " + records_[i].id + " " + std::to_string(at.x()) + " " +
                              std::to_string(at.y()) + " " + std::to_string(w->width()) + " " +
                              std::to_string(w->height()) + (w->isVisible() ? "" : " hidden"));
    }
}

void OptionsBarView::resizeEvent(QResizeEvent* e) {
    ContextBar::resizeEvent(e);
    // Once the row has placed its controls at the new width.
    QPointer<OptionsBarView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->trace();
    });
}

void OptionsBarView::changeEvent(QEvent* e) {
    // The texts come again from the records in the new language; nothing is rebuilt under the
    // walk that delivers the change.
    if (e->type() == QEvent::LanguageChange) {
        // The refresh waits for the event loop and is guarded, as the bar may be gone by then.
        QPointer<OptionsBarView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->refresh();
        });
    }
    ContextBar::changeEvent(e);
}

}  // namespace corvel_app::editor::chrome::qt
