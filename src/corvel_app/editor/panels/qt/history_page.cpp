/*
 * Builds the history rows and the cards of recorded actions, and sends their clicks on to the
 * editor's parts. Nothing is updated in place: refresh() writes what each of the two lists shows
 * into a string key, and a list whose key differs from the last one is cleared and built again
 * from the editor's state. Widgets therefore carry plain indices into the steps and actions, which
 * hold until the next rebuild. Clicks that change the editor go through later(), so a rebuild they
 * cause does not destroy a widget that is still handling its own mouse event.
 */
#include "corvel_app/editor/panels/qt/history_page.h"
#include "corvel_app/editor/handlers/history_handlers.h"
#include "corvel_app/editor/handlers/properties_handlers.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "corvel_app/editor/panels/properties.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/flow_layout.h"
#include "corvel_app/editor/panels/qt/rename_field.h"
#include "corvel_app/editor/panels/qt/view_helpers.h"
#include "corvel_app/editor/panels/step_labels.h"
#include "l10n/inspector_texts.h"
#include "picture_io/heic.h"
#include "ui/components/button.h"
#include "ui/components/section.h"
#include "ui/components/segmented.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/themed_text.h"
#include "ui/components/tooltip.h"
#include "ui/core/text_format.h"
#include "ui/widgets/icon_button.h"

namespace corvel_app::editor::panels::qt {
namespace {

// One history step: 32 px, the label cut with an ellipsis; the current row on the selected
// background, undone rows in the faint text.
class HistoryRow : public QWidget {
  public:
    enum class Look { done, current, undone };
    HistoryRow(std::size_t index, QString label, Look look, QWidget* parent)
        : QWidget(parent), label_(std::move(label)), look_(look) {
        setObjectName(QStringLiteral("history-%1").arg(index));
        setFixedHeight(32);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() check
        // in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
        setFont(ui::ui_font(ui::type_styles::body));
        row_ = row_layout(this, {10, 0, 6, 0}, 8);
        // The stretch comes first, so buttons added later gather at the right edge. The label is
        // no widget: paintEvent draws it in the space left over.
        row_->addStretch(1);
    }
    void add_button(QWidget* w) { row_->addWidget(w); }
    void set_on_click(std::function<void()> f) { on_click_ = std::move(f); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPainterPath path = rounded_box(p, *this);
        if (look_ == Look::current) p.fillPath(path, role(ui::pal::accent_tint));
        if (underMouse()) p.fillPath(path, role(ui::pal::hover_overlay));
        p.setPen(role(look_ == Look::undone    ? ui::pal::faint_text
                      : look_ == Look::current ? ui::pal::primary_text
                                               : ui::pal::secondary_text));
        // Finds where the label must end: 6 px from the right edge, or 8 px before the leftmost
        // visible button. In a row 240 px wide with a button starting at 200, right becomes 192
        // and the text, which starts at 10, gets 182 px. The stretch item has no widget and is
        // passed over.
        int right = width() - 6;
        for (int i = 0; i < row_->count(); ++i)
            if (QWidget* w = row_->itemAt(i)->widget(); w && w->isVisible())
                right = std::min(right, w->geometry().left() - 8);
        // The lower bound of 0 keeps the rectangle valid when the buttons leave no room for text.
        const QRect text(10, 0, std::max(0, right - 10), height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(label_, Qt::ElideRight, text.width()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on the release and only inside the row, so a press can be called off by dragging
        // away before letting go.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && on_click_)
            on_click_();
    }

  private:
    QString label_;
    Look look_;
    QHBoxLayout* row_;
    std::function<void()> on_click_;
};

// The action's name: a double click starts renaming it.
class ActionName : public QLabel {
  public:
    ActionName(std::size_t index, const QString& name, std::function<void()> rename,
               QWidget* parent)
        : QLabel(name, parent), rename_(std::move(rename)) {
        setObjectName(QStringLiteral("action-name-%1").arg(index));
        setFont(ui::ui_font(ui::type_styles::body));
        setCursor(Qt::PointingHandCursor);
        ui::components::set_tip(this, [] {
            return ui::Tip{std::string(l10n::inspector().rename_tip), {}, {}, {}};
        });
    }

  protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rename_) rename_();
    }

  private:
    std::function<void()> rename_;
};

// Holds a control that may stand `room` px into the padding on either side (its focus-ring
// room, and for the format row some of the section's padding, so six segments keep their
// names in the narrowest panel): the holder is that much narrower than the control.
class Bleed : public QWidget {
  public:
    Bleed(QWidget* child, int room, QWidget* parent) : QWidget(parent), child_(child), room_(room) {
        // The holder takes over the child as its Qt parent, so the two are destroyed together and
        // the child's position is relative to the holder.
        child_->setParent(this);
    }
    QSize sizeHint() const override { return shrunk(child_->sizeHint()); }
    QSize minimumSizeHint() const override { return shrunk(child_->minimumSizeHint()); }

  protected:
    void resizeEvent(QResizeEvent*) override {
        // No layout manages the child, so it is placed here, regaining the width that shrunk()
        // took off. With a room of 4 and a holder 200 px wide, the child stands at x -4 and is 208
        // px wide.
        child_->setGeometry(-room_, 0, width() + 2 * room_, height());
    }

  private:
    // Takes the room off both sides and stops at 0, since a negative width would make the QSize
    // invalid.
    QSize shrunk(QSize s) const { return {std::max(0, s.width() - 2 * room_), s.height()}; }
    QWidget* child_;
    int room_;
};

// The label is handed over as a function rather than as text, so callers read the l10n table
// inside it instead of fixing one language's words. The parent owns the returned button.
ui::components::Button* small_button(const QString& id, ui::components::ButtonVariant v,
                                     std::function<QString()> label, QWidget* parent) {
    auto* b = new ui::components::Button(id, v, ui::components::ButtonSize::Small, parent);
    b->set_label(std::move(label));
    return b;
}

}  // namespace

HistoryPage::HistoryPage(HistoryPageParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)) {
    setObjectName(QStringLiteral("history-tab"));
    auto* col = column_layout(this, 0, 0);
    // The rows live in a widget and a column of their own, so clearing them leaves the Actions
    // section below untouched.
    rows_ = new QWidget(this);
    rows_->setObjectName(QStringLiteral("history-list"));
    rows_column_ = column_layout(rows_, 8, 2);
    col->addWidget(rows_);
    actions_ = new ui::components::Section(QStringLiteral("actions"), this);
    actions_->set_title([] { return qs(l10n::inspector().actions_title); });
    actions_body_ = new QWidget(actions_);
    actions_column_ = column_layout(actions_body_, {0, 0, 0, 4}, 8);  // the section pads its body
    actions_->add_child(actions_body_);
    // Folding is remembered in the preferences, so the section opens as it was left, also after
    // a restart. The change waits for the click to finish: applying preferences re-texts every
    // widget of the application, which must not run inside the header's mouse event.
    if (const auto mask = section_fold_mask("actions"))
        actions_->set_on_toggle([this, m = *mask](bool open) {
            later([this, m, open] { parts_.preferences.toggle_panel_section_fold(m, open); });
        });
    col->addWidget(actions_);
    // Takes up the spare height, so that short content stays at the top.
    col->addStretch(1);
    // Must come last, as it uses the widgets made above. Both stored keys are still empty here and
    // a computed key never is, so this first call builds both lists.
    refresh();
}

void HistoryPage::rebuild_rows(const DocumentTab* tab) {
    // Cleared before the check for a tab, so that closing the last tab leaves an empty list and
    // not the old rows.
    clear_layout(rows_column_);
    if (!tab) return;
    const auto& t = l10n::inspector();
    for (std::size_t i = 0; i < tab->steps.size(); ++i) {
        // The place relative to the current step decides the look: with five steps and
        // current_step 2, rows 0 and 1 are done, 2 is current, and 3 and 4 are undone.
        const auto look = i == tab->current_step  ? HistoryRow::Look::current
                          : i > tab->current_step ? HistoryRow::Look::undone
                                                  : HistoryRow::Look::done;
        auto* row = new HistoryRow(i, qs(tab->steps[i].label), look, rows_);
        // The callback keeps the index, not a reference to the step, because the steps may have
        // changed by the time it runs.
        row->set_on_click(
            [this, i] { later([this, i] { handlers::go_to_history_row(parts_.history, i); }); });
        // Only the current row carries buttons. Moving to another step changes the rows' key, so
        // the rebuild moves them along.
        if (i == tab->current_step) {
            auto* brush = new ui::widgets::IconButton(QStringLiteral("history-brush-%1").arg(i),
                                                      QStringLiteral("icons/paintbrush.svg"), row);
            brush->set_tooltip_text([] { return qs(l10n::inspector().history_brush_tip); });
            brush->set_on_click([this] {
                later(
                    [this] { handlers::set_history_brush_source(parts_.history, parts_.toasts); });
            });
            row->add_button(brush);
            if (i != 0) {
                auto* trash =
                    new ui::widgets::IconButton(QStringLiteral("history-delete-%1").arg(i),
                                                QStringLiteral("icons/trash.svg"), row);
                trash->set_tooltip_text([] { return qs(l10n::inspector().history_delete_tip); });
                trash->set_on_click([this, i] {
                    later([this, i] { handlers::delete_history_steps(parts_.history, i); });
                });
                row->add_button(trash);
            }
        }
        (void)t;
        rows_column_->addWidget(row);
    }
}

void HistoryPage::rebuild_actions(const ActionsPart& actions, const FilesPart& files) {
    clear_layout(actions_column_);
    const auto& t = l10n::inspector();
    auto* intro = new QLabel(qs(actions.actions().empty() ? t.actions_empty : t.actions_intro),
                             actions_body_);
    intro->setObjectName(QStringLiteral("actions-intro"));
    intro->setWordWrap(true);
    intro->setFont(ui::ui_font(ui::type_styles::small));
    ui::components::set_text_role(intro, ui::pal::secondary_text);
    actions_column_->addWidget(intro);
    actions_column_->addWidget(record_row(actions));
    // renaming() is an optional index: when it is empty it equals no i, so every card shows its
    // plain name; otherwise the one card that matches gets the edit field.
    for (std::size_t i = 0; i < actions.actions().size(); ++i)
        actions_column_->addWidget(action_card(actions.actions()[i], i, actions.renaming() == i));
    actions_column_->addWidget(batch_format_row(files));
}

QWidget* HistoryPage::record_row(const ActionsPart& actions) {
    using V = ui::components::ButtonVariant;
    auto* bar = new QWidget(actions_body_);
    auto* rr = new QHBoxLayout(bar);
    rr->setContentsMargins(0, 0, 0, 0);
    if (!actions.recording()) {
        auto* b = small_button(
            QStringLiteral("action-record"), V::Secondary,
            [] { return qs(l10n::inspector().record); }, bar);
        b->set_icon_path(QStringLiteral("icons/circle.svg"));
        b->set_on_click([this] { later([this] { parts_.actions.start_recording(); }); });
        rr->addWidget(b);
    } else {
        // Limits the count to the largest 32-bit value, as a plain cast of a greater size would
        // wrap round to a small number.
        const auto n =
            std::uint32_t(std::min<std::size_t>(actions.recording()->size(), 4294967295u));
        auto* b = small_button(
            QStringLiteral("action-stop"), V::Primary,
            [n] {
                // The words are looked up on each call, but the count n is fixed when the button
                // is built. It stays right because refresh() has the number of recorded steps in
                // its key, so each new step builds a new button.
                const auto& t = l10n::inspector();
                return qs(ui::plural_text({t.stop_one, t.stop_few, t.stop_other}, n));
            },
            bar);
        b->set_on_click([this] { later([this] { parts_.actions.stop_recording(); }); });
        rr->addWidget(b);
    }
    // Keeps the button at its own width on the left instead of letting it fill the row.
    rr->addStretch(1);
    return bar;
}

// Builds one action's card from top to bottom: a divider, the name or its edit field, a line per
// step, and the buttons. The index i goes into the object names and the callbacks, so a card is
// valid only for the action's present position; removing an action changes the key in refresh()
// and renumbers the cards through a rebuild.
QWidget* HistoryPage::action_card(const actions::Action& a, std::size_t i, bool renaming) {
    using V = ui::components::ButtonVariant;
    auto* card = new QWidget(actions_body_);
    card->setObjectName(QStringLiteral("action-%1").arg(i));
    auto* cl = column_layout(card, {0, 6, 0, 6}, 4);
    auto* line = new QWidget(card);
    line->setFixedHeight(1);
    // A plain QWidget paints no background of its own; with this set, Qt fills it with the
    // palette's Window colour, which is set to the divider colour below.
    line->setAutoFillBackground(true);
    QPalette lp = line->palette();
    lp.setColor(QPalette::Window, role(ui::pal::divider));
    line->setPalette(lp);
    cl->addWidget(line);
    if (renaming) {
        auto* field = new RenameField(
            QStringLiteral("action-rename"), qs(a.name),
            [this, i](QString text) {
                later([this, i, text = text.toStdString()] { parts_.actions.rename(i, text); });
            },
            {}, card);
        cl->addWidget(field);
        // The card joins the page only after this method has returned, so the focus waits for the
        // next turn of the event loop. With the field as the timer's context, the call is dropped
        // if a rebuild deletes the field first.
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    } else {
        cl->addWidget(new ActionName(
            i, qs(a.name), [this, i] { later([this, i] { parts_.actions.begin_rename(i); }); },
            card));
    }
    for (std::size_t j = 0; j < a.steps.size(); ++j) {
        auto* step = new QWidget(card);
        auto* sl = row_layout(step, 0, 4);
        auto* label = new QLabel(qs(step_label(a.steps[j])), step);
        label->setFont(ui::ui_font(ui::type_styles::small));
        // A kept side reads as a sentence, longer than the inspector is wide in most languages.
        label->setWordWrap(true);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, role(ui::pal::secondary_text));
        label->setPalette(p);
        // The label takes all the spare width, which holds the delete button at the right edge and
        // gives long text room to wrap.
        sl->addWidget(label, 1);
        auto* x =
            new ui::widgets::IconButton(QStringLiteral("action-step-delete-%1-%2").arg(i).arg(j),
                                        QStringLiteral("icons/x.svg"), step);
        x->set_tooltip_text([] { return qs(l10n::inspector().delete_step); });
        // Both indices are needed: i picks the action and j the step inside it. They are copied,
        // since the loop variables are gone when the click comes.
        x->set_on_click(
            [this, i, j] { later([this, i, j] { parts_.actions.remove_step(i, j); }); });
        sl->addWidget(x);
        cl->addWidget(step);
    }
    auto* buttons = new QWidget(card);
    // Translated labels differ in length, so the three buttons wrap onto further rows in a narrow
    // panel.
    auto* bl = new FlowLayout(buttons, 6);
    auto* play = small_button(
        QStringLiteral("action-play-%1").arg(i), V::Secondary,
        [] { return qs(l10n::inspector().play); }, buttons);
    // play_action here and run_action_on_folder below are called without a check, so whoever
    // builds the page must set both: calling an empty std::function throws.
    play->set_on_click([this, i] { later([this, i] { parts_.play_action(i); }); });
    auto* batch = small_button(
        QStringLiteral("action-batch-%1").arg(i), V::Secondary,
        [] { return qs(l10n::inspector().run_on_folder); }, buttons);
    batch->set_on_click([this, i] { later([this, i] { parts_.run_action_on_folder(i); }); });
    auto* del = small_button(
        QStringLiteral("action-delete-%1").arg(i), V::Ghost,
        [] { return qs(l10n::inspector().delete_action); }, buttons);
    del->set_on_click([this, i] { later([this, i] { parts_.actions.remove(i); }); });
    for (auto* b : {play, batch, del}) bl->addWidget(b);
    cl->addWidget(buttons);
    return card;
}

QWidget* HistoryPage::batch_format_row(const FilesPart& files) {
    const auto& t = l10n::inspector();
    auto* format_row = new QWidget(actions_body_);
    format_row->setObjectName(QStringLiteral("batch-format-row"));
    auto* fl = new FlowLayout(format_row, 8);
    auto* caption = new QLabel(qs(t.folder_runs_save_as), format_row);
    caption->setFont(ui::ui_font(ui::type_styles::small));
    fl->addWidget(caption);
    auto* formats =
        new ui::components::SegmentedControl(QStringLiteral("batch-format"), format_row);
    // The list depends on whether HEIC can be encoded here, so a segment's number means a format
    // only together with this very list.
    const std::vector<BatchFormat> offered = batch_formats(picture_io::heic_encoding_available());
    std::vector<ui::components::SegmentOption> options;
    // Stays 0 if the files part's format is not among those offered: the first segment is then
    // marked, while the stored format is left as it is.
    std::size_t selected = 0;
    for (std::size_t k = 0; k < offered.size(); ++k) {
        // Each option holds its own copy of the name, because the local list is gone once this
        // method returns.
        options.push_back({[name = qs(offered[k].name)] { return name; }, std::nullopt, {}});
        if (picture_io::ExportFormat(offered[k].format) == files.folder_run_format()) selected = k;
    }
    formats->set_options(std::move(options));
    formats->set_selected(selected);
    formats->set_compact(true);
    // The callback carries a copy of the list, so that it turns the segment's number back into a
    // format by the same order that the options were made in.
    formats->set_on_change([this, offered](std::size_t k) {
        // A number past the end of the list is ignored.
        if (k < offered.size())
            later([this, f = offered[k].format] { handlers::set_batch_format(parts_.files, f); });
    });
    fl->addWidget(new Bleed(formats, ui::components::ring_room, format_row));
    return format_row;
}

void HistoryPage::later(std::function<void()> op) {
    // With the page as context, Qt drops the call if the page is destroyed before the timer fires,
    // so the `this` captured in op is still alive when op runs.
    QTimer::singleShot(0, this, std::move(op));
}

void HistoryPage::refresh() {
    const DocumentTab* tab = parts_.history.current_tab();
    // The language is part of the key because the rows hold finished text that has to be made
    // again when it changes.
    std::string rows_key = std::to_string(l10n::current_index());
    if (tab) {
        // Language 0, tab 7, current step 2 and serials 11, 12 and 13 give "0:7:2:11:12:13". Going
        // back one step turns the 2 into a 1, and the rows are rebuilt with new looks. Without a
        // tab the key is the language alone.
        rows_key += ':' + std::to_string(tab->id) + ':' + std::to_string(tab->current_step);
        for (const HistoryStep& s : tab->steps) rows_key += ':' + std::to_string(s.serial);
    }
    if (rows_key != rows_key_) {
        rows_key_ = std::move(rows_key);
        rebuild_rows(tab);
    }
    actions_->setVisible(tab != nullptr);
    // actions_open_ holds the state last taken from the preferences. It starts empty, which
    // differs from both true and false, so the first refresh applies the stored fold; later ones
    // touch the section only when the preference has changed.
    if (const auto open = section_open(parts_.preferences.current_preferences().folded, "actions");
        open != actions_open_) {
        actions_open_ = open;
        actions_->set_open(open);
    }
    const ActionsPart& actions = parts_.actions;
    // Everything the action list shows must be in this key, or a change to it would not appear.
    // Language 0, format value 1, no recording, and action 0 named "Warm" being renamed, with one
    // step labelled "Crop", give "0|1|-|0|Warm#Crop;". The dash means none, which keeps a
    // recording with 0 steps apart from no recording. Text typed into the rename field is not
    // included, so a refresh during typing does not replace the field.
    std::string key = std::to_string(l10n::current_index()) + '|' +
                      std::to_string(int(parts_.files.folder_run_format())) + '|' +
                      (actions.recording() ? std::to_string(actions.recording()->size()) : "-") +
                      '|' + (actions.renaming() ? std::to_string(*actions.renaming()) : "-");
    for (const actions::Action& a : actions.actions()) {
        key += '|' + a.name + '#';
        for (const actions::Step& s : a.steps) key += step_label(s) + ';';
    }
    if (key != actions_key_) {
        actions_key_ = std::move(key);
        rebuild_actions(actions, parts_.files);
    }
}

}  // namespace corvel_app::editor::panels::qt
