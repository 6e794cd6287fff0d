// The adjustment, filter and refine edge sheets' bodies: the curve editor of Curves
// ("sheet-curve"), a slider per setting ("adj-sheet-<i>", "filter-<i>"), a check row per switch
// ("adj-sheet-t<i>", "filter-t<i>"), the notes, and "As its own layer".
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

#include "common/qt/qstring.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/check_row.h"
#include "corvel_app/editor/panels/qt/curve_editor.h"
#include "corvel_app/editor/panels/qt/sliders.h"
#include "corvel_app/editor/sheets/adjust_sheet.h"
#include "corvel_app/editor/sheets/filter_sheet.h"
#include "corvel_app/editor/sheets/qt/sheet_bodies.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app/editor/sheets/refine_sheet.h"
#include "l10n/sheet_texts.h"
#include "ui/components/slider.h"
#include "ui/components/tooltip.h"

namespace corvel_app::editor::sheets::qt {

namespace {

using common::qt::qs;

// Builds the bodies of the adjustment, filter and refine edge sheets from the rows or settings
// that their sheet lists. The constructor makes a control per row and wires it to a setter of the
// sheet, with the row's index as the link between them. refresh() goes the other way and copies
// the sheet's values into the controls, so the sheet stays the one owner of the values.
// register_editor_sheet_bodies() ties the three classes to their sheet kinds and registers the
// small and numeric bodies as well.
ui::components::Slider* make_slider(QWidget* parent, const QString& id, QString label,
                                    std::string_view unit, unsigned decimals, double min,
                                    double max, double reset, double value) {
    auto* s = panels::qt::new_slider(
        parent, id, [label] { return label; }, qs(unit), min, max, reset, 1, decimals);
    // The value is set before the caller attaches its change handler, so the starting value is not
    // sent back to the sheet as an edit.
    s->set_value(value);
    return s;
}

using panels::qt::CheckRow;

// The program's check row, as the panels show their switches, never the toolkit's check box.
CheckRow* make_check(QWidget* parent, const QString& id, QString label, bool on,
                     std::function<void()> click) {
    auto* c = new CheckRow(id, parent);
    c->set_label([label] { return label; });
    // Written straight to the field, with no update(), as the row has not been painted yet; later
    // changes go through show_on().
    c->on = on;
    c->on_click = std::move(click);
    return c;
}

// The row's state is a plain field, so a change needs update() to be painted. An equal state
// returns early and costs no repaint.
void show_on(CheckRow* c, bool on) {
    if (c->on == on) return;
    c->on = on;
    c->update();
}

// Mixes sliders and check rows in the order of the sheet's rows. It keeps a plain reference to the
// sheet, which its handlers and refresh() use, so the sheet must live as long as they can run.
class AdjustBody final : public SheetBody {
  public:
    AdjustBody(AdjustSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("adj-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        if (sheet.is_curves()) {
            // The panels' own curve editor: the sheet draws and drags the curve the same way.
            curve_ = new panels::qt::CurveEditor(QStringLiteral("sheet-curve"), this);
            // The points go in before the handler is attached, so showing the curve does not count
            // as an edit of it.
            curve_->set_points(sheet.curve_points());
            curve_->set_on_change([this](const panels::CurvePoints& p) { sheet_.set_curve(p); });
            col->addWidget(curve_);
        }
        const auto rows = sheet.rows();
        for (unsigned i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            // An empty heading means that no group starts at this row.
            if (const std::string h = sheet.heading_before(i); !h.empty()) {
                auto* heading = new QLabel(QString::fromStdString(h), this);
                style_note(heading);
                QFont f = heading->font();
                f.setWeight(QFont::DemiBold);
                heading->setFont(f);
                col->addWidget(heading);
            }
            if (row.toggle) {
                // A switch is stored as a number: above 0.5 is on, so 1 shows as on, while 0 and
                // 0.5 itself show as off.
                auto* c = make_check(this, QStringLiteral("adj-sheet-t%1").arg(i), qs(row.label),
                                     row.value > 0.5f, [this, i] { sheet_.toggle_row(i); });
                // The row's index is kept with the control because two lists share one numbering.
                // Rows of slider, switch, slider leave 0 and 2 in sliders_ and 1 in checks_.
                checks_.push_back({i, c});
                col->addWidget(c);
            } else {
                auto* s = make_slider(this, QStringLiteral("adj-sheet-%1").arg(i), qs(row.label),
                                      row.unit, row.decimals, row.minimum, row.maximum,
                                      row.default_value, row.value);
                s->set_on_change([this, i](double v) { sheet_.set_row(i, v); });
                sliders_.push_back({i, s});
                col->addWidget(s);
            }
        }
        const auto& t = l10n::sheets();
        // Curves may have no rows and still has a setting, its curve, so the note is left out
        // there.
        if (rows.empty() && !sheet.is_curves()) {
            auto* none = new QLabel(qs(t.no_settings), this);
            none->setObjectName(QStringLiteral("adj-sheet-none"));
            style_note(none);
            col->addWidget(none);
        }
        as_layer_ = make_check(this, QStringLiteral("as-layer"), qs(t.as_own_layer),
                               sheet.as_layer(), [this] { sheet_.toggle_as_layer(); });
        // The tip reads its texts when it is asked for, not when the body is built.
        ui::components::set_tip(as_layer_, [] {
            const auto& t = l10n::sheets();
            return ui::Tip{std::string(t.as_own_layer), std::string(t.as_own_layer_tip),
                           std::nullopt, std::nullopt};
        });
        col->addWidget(as_layer_);
        working_ = new QLabel(qs(t.working_preview), this);
        working_->setObjectName(QStringLiteral("sheet-working"));
        style_note(working_);
        col->addWidget(working_);
        // Comes last because refresh() uses as_layer_ and working_ without testing them. It also
        // gives the working label its first visibility.
        refresh();
    }

    void refresh() override {
        // The rows are asked for anew, and an index past their end is skipped, so a shorter list
        // leaves the extra controls as they were. A slider is written only when its value differs.
        const auto rows = sheet_.rows();
        for (auto& [i, s] : sliders_)
            if (i < rows.size() && s->value() != rows[i].value) s->set_value(rows[i].value);
        for (auto& [i, c] : checks_)
            if (i < rows.size()) show_on(c, rows[i].value > 0.5f);
        show_on(as_layer_, sheet_.as_layer());
        working_->setVisible(sheet_.working());
        // Ignored while the user holds a point: the drag's own list is the newer one.
        if (curve_) curve_->set_points(sheet_.curve_points());
    }

  private:
    AdjustSheet& sheet_;
    std::vector<std::pair<unsigned, ui::components::Slider*>> sliders_;
    std::vector<std::pair<unsigned, CheckRow*>> checks_;
    CheckRow* as_layer_ = nullptr;
    QLabel* working_ = nullptr;
    // Stays null for adjustments other than Curves, so test it before use.
    panels::qt::CurveEditor* curve_ = nullptr;
};

// The same pattern as AdjustBody, except that the values are read one by one from the sheet and a
// single text line, note_, stands for the working label.
class FilterBody final : public SheetBody {
  public:
    FilterBody(FilterSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("filter-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        const auto settings = sheet.settings();
        for (unsigned i = 0; i < settings.size(); ++i) {
            const auto& s = settings[i];
            if (s.toggle) {
                auto* c = make_check(this, QStringLiteral("filter-t%1").arg(i), qs(s.label_text()),
                                     sheet.value(i) > 0.5f, [this, i] { sheet_.toggle(i); });
                // The index is that of the setting, counted over switches and sliders together, as
                // the sheet's value() expects.
                checks_.push_back({i, c});
                col->addWidget(c);
            } else {
                auto* sl = make_slider(this, QStringLiteral("filter-%1").arg(i), qs(s.label_text()),
                                       s.unit, s.decimals, s.minimum, s.maximum, s.default_value,
                                       sheet.value(i));
                sl->set_on_change([this, i](double v) { sheet_.set_value(i, v); });
                sliders_.push_back({i, sl});
                col->addWidget(sl);
            }
        }
        // A filter without settings gets a line that says so instead of an empty body.
        if (settings.empty()) {
            auto* none = new QLabel(qs(l10n::sheets().no_settings), this);
            none->setObjectName(QStringLiteral("filter-none"));
            style_note(none);
            col->addWidget(none);
        }
        // Created empty; refresh() fills it from the sheet's note().
        note_ = new QLabel(this);
        note_->setObjectName(QStringLiteral("sheet-working"));
        style_note(note_);
        col->addWidget(note_);
        refresh();
    }

    void refresh() override {
        // A typed or keyed value reaches the slider only through the sheet.
        for (auto& [i, s] : sliders_)
            if (s->value() != double(sheet_.value(i))) s->set_value(sheet_.value(i));
        // The indices come from the settings read in the constructor, so that list must keep its
        // order and length while the body lives.
        for (auto& [i, c] : checks_) show_on(c, sheet_.value(i) > 0.5f);
        note_->setText(QString::fromStdString(sheet_.note()));
    }

  private:
    FilterSheet& sheet_;
    std::vector<std::pair<unsigned, ui::components::Slider*>> sliders_;
    std::vector<std::pair<unsigned, CheckRow*>> checks_;
    QLabel* note_ = nullptr;
};

// Holds nothing but sliders, so a slider's place in sliders_ is its index in the sheet's values
// and no pairs are needed.
class RefineBody final : public SheetBody {
  public:
    RefineBody(RefineSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("refine-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        const auto sliders = refine_sliders();
        for (unsigned i = 0; i < sliders.size(); ++i) {
            const RefineSlider& r = sliders[i];
            // Sliders here show whole numbers and reset to 0. The start value is read by position,
            // so the sheet's values must run in the order of refine_sliders() and be no shorter.
            auto* s = make_slider(this, QStringLiteral("refine-%1").arg(i), qs(r.label), r.unit, 0,
                                  r.minimum, r.maximum, 0, sheet.values()[i]);
            // The label and tip are copied into strings of their own, since r refers to the
            // constructor's local list, which is gone when the tip is shown.
            s->set_tip([label = std::string(r.label), tip = std::string(r.tip)] {
                return ui::Tip{label, tip, std::nullopt, std::nullopt};
            });
            s->set_on_change([this, i](double v) { sheet_.set_value(i, v); });
            sliders_.push_back(s);
            col->addWidget(s);
        }
    }

    void refresh() override {
        // The slider keeps no value of its own: a typed or keyed one shows once the sheet has it.
        for (unsigned i = 0; i < sliders_.size(); ++i)
            if (sliders_[i]->value() != sheet_.values()[i])
                sliders_[i]->set_value(sheet_.values()[i]);
    }

  private:
    RefineSheet& sheet_;
    std::vector<ui::components::Slider*> sliders_;
};

}  // namespace

// The flag makes a second call return at once, so each kind is registered a single time. The two
// helpers called below rely on that here: register_num_sheet_body(), for one, has no such flag.
void register_editor_sheet_bodies() {
    static bool done = false;
    if (done) return;
    done = true;
    register_small_sheet_bodies();
    register_num_sheet_body();
    add_body<AdjustBody, AdjustSheet>(SheetKind::adjustment);
    add_body<FilterBody, FilterSheet>(SheetKind::filter);
    add_body<RefineBody, RefineSheet>(SheetKind::refine_edge);
}

}  // namespace corvel_app::editor::sheets::qt
