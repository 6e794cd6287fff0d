// The numeric entry sheet's body: number fields ("size-w", "size-h", "rotate-deg",
// "modify-amount", "stroke-width", "guide-at", "num-x", "num-y", "num-w", "num-h", "num-r"), the
// proportions button "keep", the anchor grid "anchor-0" to "anchor-8" and the choice rows
// ("resample", "new-area", "rotate-dir", "stroke-pos", "guide-dir").
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/qstring.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/sheets/num_sheet.h"
#include "corvel_app/editor/sheets/qt/sheet_bodies.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app/editor/widgets/qt/form_rows.h"
#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "l10n/sheet_body_texts.h"
#include "l10n/sheet_texts.h"
#include "ui/components/program_style.h"
#include "ui/components/segmented.h"
#include "ui/components/theme.h"
#include "ui/widgets/icon_button.h"

namespace corvel_app::editor::sheets::qt {

namespace {

using widgets::qt::NumFieldView;

using common::qt::qs;

// One body serves all the numeric commands: the constructor's switch on the command picks the
// rows, and the add_ helpers build them, wire them to the sheet and remember the controls. A field
// is tied to the sheet by its index in values(), a choice by its segment's place, an anchor cell
// by column and row. refresh() then writes the sheet's state into whichever controls were made.
// Rows appear in the order of the helper calls, which need not be the order of the indices.
struct FieldSpec {
    const char* id;
    std::string_view label;
    const char* unit;
    unsigned decimals;
};

// The order of the segments is their meaning: the sheet gets the place of the picked one, so the
// first is choice 0. Reordering the texts without the sheet would swap the results.
struct ChoiceSpec {
    const char* id;
    std::string_view label;
    std::vector<std::string_view> segments;
};

// Controls that a command does not use are never made, so their lists stay empty and keep_ stays
// null. The sheet is held by reference and must outlive the handlers.
class NumBody final : public SheetBody {
  public:
    NumBody(NumSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("num-sheet"));
        col_ = panels::qt::column_layout(this, 0, 10);
        const auto& t = l10n::sheets();
        switch (sheet.command()) {
            case NumCommand::image_size:
            case NumCommand::canvas_size: {
                // The size note is read once; refresh() does not touch it.
                auto* note = new QLabel(QString::fromStdString(sheet.size_note()), this);
                note->setObjectName(QStringLiteral("size-now"));
                style_note(note);
                col_->addWidget(note);
                // Width is value 0 and height value 1 for both size commands. The transform
                // further down has width and height at 2 and 3, after its two offsets.
                add_field(0, {"size-w", t.num_width, "px", 0});
                add_field(1, {"size-h", t.num_height, "px", 0});
                add_keep();
                // The two size commands differ in their last rows: scaling needs a method, while a
                // changed canvas needs the place of the old picture and a filling for the new
                // area.
                if (sheet.command() == NumCommand::image_size) {
                    add_choice({"resample",
                                t.num_method,
                                {t.num_smooth_method, t.num_sharper, t.num_pixel_art}});
                } else {
                    add_anchor_grid();
                    add_choice({"new-area", t.num_new_area, {t.num_see_through, t.fill_second}});
                }
                break;
            }
            case NumCommand::rotate_arbitrary:
                // The angle and its direction are separate: the field writes value 0, the choice
                // row the sheet's choice.
                add_field(0, {"rotate-deg", t.num_angle, "°", 1});
                add_choice({"rotate-dir", t.num_direction, {t.num_clockwise, t.num_counter}});
                break;
            case NumCommand::stroke: {
                const auto& b = l10n::sheet_bodies();
                add_field(0, {"stroke-width", t.num_width, "px", 0});
                add_choice({"stroke-pos",
                            t.num_position,
                            {b.stroke_inside, b.stroke_centre, b.stroke_outside}});
                break;
            }
            case NumCommand::numeric_transform: {
                const auto& b = l10n::sheet_bodies();
                add_field(0, {"num-x", b.move_right, "px", 0});
                add_field(1, {"num-y", b.move_down, "px", 0});
                add_field(2, {"num-w", t.num_width, "%", 1});
                add_field(3, {"num-h", t.num_height, "%", 1});
                // Added between height and angle, so that the button stands under the two fields
                // it links.
                add_keep();
                add_field(4, {"num-r", t.num_angle, "°", 1});
                break;
            }
            case NumCommand::new_guide:
                // The choice row stands above the field here, yet the field is still value 0, as
                // choices are not counted among the values.
                add_choice({"guide-dir", t.num_direction, {t.num_vertical, t.num_horizontal}});
                add_field(0, {"guide-at", t.num_position, "px", 0});
                break;
            // A command without a case of its own gets a single amount in pixels with one decimal.
            // A new command that needs other rows needs its own case, or it lands here.
            default:
                add_field(0, {"modify-amount", t.num_by, "px", 1});
                break;
        }
        // The fields have no value until this call; it must follow the switch, which makes the
        // controls.
        refresh();
    }

    void refresh() override {
        const auto& v = sheet_.values();
        // A field whose index lies past the sheet's values shows 0 instead of reading beyond the
        // end.
        for (auto& [i, f] : fields_) f->set_value(i < v.size() ? v[i] : 0.0);
        // The sheet has one choice number, so a command can have one choice row at most; a second
        // would show and set the same number.
        for (auto* c : choices_) c->set_selected(sheet_.choice());
        if (keep_) {
            keep_->set_selected(sheet_.linked());
            keep_->set_icon_path(sheet_.linked() ? QStringLiteral("icons/link.svg")
                                                 : QStringLiteral("icons/unlink.svg"));
            keep_->setAccessibleName(QString::fromStdString(sheet_.keep_tip()));
        }
        for (int k = 0; k < int(anchors_.size()); ++k) {
            // Cells are numbered row by row: cell 5 is column 5 % 3 = 2 and row 5 / 3 = 1, the
            // right end of the middle row.
            const bool on = k % 3 == sheet_.anchor_col() && k / 3 == sheet_.anchor_row();
            // setChecked() does not emit clicked, so showing the anchor does not call set_anchor()
            // again.
            anchors_[std::size_t(k)]->setChecked(on);
        }
    }

  private:
    void add_field(std::size_t index, FieldSpec spec) {
        auto* f = new NumFieldView(QString::fromLatin1(spec.id), this);
        // The unit is read as UTF-8 because of the degree sign; the ids are plain ASCII, for which
        // Latin-1 will do.
        f->set_unit(QString::fromUtf8(spec.unit));
        f->set_decimals(spec.decimals);
        // The handler captures the index, not the field, and so writes to the same value that
        // refresh() reads.
        f->set_on_change([this, index](double v) { sheet_.set_value(index, v); });
        const QString label = qs(spec.label);
        col_->addWidget(widgets::qt::sheet_form_row_1([label] { return label; }, f, this));
        fields_.push_back({index, f});
    }

    // The proportions toggle, on a line of its own: the program's icon button, a chain while
    // the proportions are kept and a broken one while they are free, its tip saying which.
    void add_keep() {
        keep_ = new ui::widgets::IconButton(QStringLiteral("keep"),
                                            QStringLiteral("icons/link.svg"), this);
        // Tab reaches it and Space turns it over; a click leaves the focus in the fields.
        keep_->setFocusPolicy(Qt::TabFocus);
        // The tip asks the sheet when it is shown, so it needs no update when the link is toggled;
        // the accessible name does, and refresh() sets it.
        keep_->set_tip([this] {
            return ui::Tip{sheet_.keep_tip(), std::nullopt, std::nullopt, std::nullopt};
        });
        keep_->set_on_click([this] { sheet_.toggle_linked(); });
        col_->addWidget(keep_, 0, Qt::AlignLeft);
    }

    void add_choice(ChoiceSpec spec) {
        auto* c = new ui::components::SegmentedControl(QString::fromLatin1(spec.id), this);
        std::vector<ui::components::SegmentOption> options;
        for (std::string_view s : spec.segments) {
            const QString label = qs(s);
            // The label is captured by value, since the option's text function is used after this
            // loop has ended.
            options.push_back({[label] { return label; }, std::nullopt, {}});
        }
        c->set_options(std::move(options));
        c->set_on_change([this](std::size_t i) { sheet_.set_choice(unsigned(i)); });
        const QString label = qs(spec.label);
        col_->addWidget(widgets::qt::sheet_form_row_2([label] { return label; }, c, this));
        choices_.push_back(c);
    }

    void add_anchor_grid() {
        auto* grid_holder = new QWidget(this);
        grid_holder->setObjectName(QStringLiteral("anchor"));
        // Three cells of 28 px and two gaps of 4 px take 92 px, which leaves 4 px to spare. A
        // larger cell needs a larger width here.
        grid_holder->setFixedWidth(96);
        auto* grid = new QGridLayout(grid_holder);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(4);
        for (int k = 0; k < 9; ++k) {
            auto* cell = new QPushButton(grid_holder);
            cell->setObjectName(QStringLiteral("anchor-%1").arg(k));
            // No button group ties the nine cells together: a click flips its own cell alone, and
            // refresh() checks the sheet's anchor and unchecks the others.
            cell->setCheckable(true);
            cell->setFixedSize(28, 28);
            // The kept cell is filled with the accent colour, the others plain.
            cell->setStyleSheet(
                QStringLiteral("QPushButton { border-radius: 4px; border: 1px solid palette(mid); "
                               "background: palette(button); }"
                               "QPushButton:checked { background: palette(highlight); "
                               "border-color: palette(highlight); }"));
            // set_anchor() takes the column first, while addWidget() below takes the row first.
            // Cell 7 is column 1 and row 2 for both.
            connect(cell, &QPushButton::clicked, this,
                    [this, k] { sheet_.set_anchor(std::uint8_t(k % 3), std::uint8_t(k / 3)); });
            grid->addWidget(cell, k / 3, k % 3);
            anchors_.push_back(cell);
        }
        const QString label = qs(l10n::sheets().num_keep_at);
        col_->addWidget(
            widgets::qt::sheet_form_row_3([label] { return label; }, grid_holder, this));
    }

    NumSheet& sheet_;
    QVBoxLayout* col_ = nullptr;
    std::vector<std::pair<std::size_t, NumFieldView*>> fields_;
    std::vector<ui::components::SegmentedControl*> choices_;
    std::vector<QPushButton*> anchors_;
    // Null unless the command has proportions to keep, which here are the two size commands and
    // the transform.
    ui::widgets::IconButton* keep_ = nullptr;
};

}  // namespace

// Has no guard against a second call; register_editor_sheet_bodies() calls it behind its own flag.
void register_num_sheet_body() {
    add_body<NumBody, NumSheet>(SheetKind::numeric);
}

}  // namespace corvel_app::editor::sheets::qt
