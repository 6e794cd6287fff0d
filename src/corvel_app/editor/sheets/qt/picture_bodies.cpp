// The picture sheets' bodies. Rows that are picked by a click ("new-size-k", "range-k",
// "load-source-k", "command-k", "font-k") are flat push buttons painted from the palette.
#include "corvel_app/editor/sheets/qt/picture_bodies.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "common/log.h"
#include "common/qt/qstring.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/sliders.h"
#include "corvel_app/editor/sheets/export_sheet.h"
#include "corvel_app/editor/sheets/list_sheets.h"
#include "corvel_app/editor/sheets/new_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/picture_sheets.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app/editor/sheets/selection_sheets.h"
#include "corvel_app/editor/tool_options_editing.h"
#include "corvel_app/editor/widgets/qt/form_rows.h"
#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "l10n/editor_texts.h"
#include "l10n/menu_texts.h"
#include "l10n/picture_sheet_texts.h"
#include "l10n/ui_texts.h"
#include "shell/qt/commands.h"
#include "ui/color/custom_color.h"
#include "ui/components/button.h"
#include "ui/components/fit_label.h"
#include "ui/components/focus_ring.h"
#include "ui/components/program_style.h"
#include "ui/components/segmented.h"
#include "ui/components/slider.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/themed_text.h"
#include "ui/components/tooltip.h"
#include "ui/core/palette.h"

namespace corvel_app::editor::sheets::qt {

namespace {

using common::qt::qs;

// Builds the bodies of the picture, selection, palette, font and shortcut sheets and connects
// their commands to the host. In the bodies with changing state, the constructor wires the
// controls to the sheet's setters and refresh() shows the sheet's state again; the shortcut list
// is built once. Clickable rows are made by one helper and painted by another, which must be
// called again when the selection changes. The palette looks up the widget for its command before
// the sheet closes, then dispatches to it. install_picture_sheet_commands() registers the bodies
// and routes the commands to the openers.
QString palette_css(int slot) {
    // The form #AARRGGBB keeps the alpha, which translucent palette colours need in a style sheet:
    // half-transparent red is written #80ff0000.
    return ui::to_qcolor(ui::current_ui_palette()[slot]).name(QColor::HexArgb);
}

// What every picked row is: flat, a hand under the pointer, reached by Tab, rounded by `radius`.
void make_pick_row(QPushButton* b, const QString& id, int radius) {
    b->setObjectName(id);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    // Stored on the button because paint_row() replaces the whole style sheet at each call and
    // reads the radius back from here. Without it the radius would come out as 0.
    b->setProperty("radius", radius);
}

// A row picked by a click: `selected` paints the selected-item background (or, for the preset
// cards, the accent border).
QPushButton* pick_row(const QString& id, const QString& label, QWidget* parent, int radius) {
    // The row has no colours yet; the caller paints it with paint_row(), directly or from its
    // refresh().
    auto* b = new QPushButton(label, parent);
    make_pick_row(b, id, radius);
    return b;
}

// A size card: its name over the pixel size. It asks for the width of its whole name but takes
// less, its name then cut with "…" (whole in its tip), so that four cards a row fit the sheet in
// every language.
class SizeCard final : public QPushButton {
  public:
    SizeCard(const QString& id, QString name, QString size, QWidget* parent)
        : QPushButton(parent), name_(std::move(name)), size_(std::move(size)) {
        make_pick_row(this, id, 8);
        // Preferred lets a layout squeeze the card below its size hint, down to minimumSizeHint();
        // the height is fixed by the hint.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The whole name in the program's tip, only while the card cuts it.
        ui::components::set_tip(
            this,
            [this] {
                return ui::Tip{name_.toStdString(), {}, {}, {}};
            },
            [this] { return cut_; });
        // Sets the first text, which the button does not have before this call.
        fit();
    }
    // From the whole name, not the shown text, so that cutting it never moves the layout.
    QSize sizeHint() const override {
        const QFontMetrics fm = fontMetrics();
        // The wider of the two lines counts. A name of 90 px over a size of 70 px asks for 90 + 22
        // = 112 px, and the card can shrink to 70 + 22 = 92 px.
        const int text = std::max(fm.horizontalAdvance(name_), fm.horizontalAdvance(size_));
        return {text + padding, QPushButton::sizeHint().height()};
    }
    // The pixel size is never cut; only the name gives way.
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(size_) + padding, sizeHint().height()};
    }

  protected:
    void resizeEvent(QResizeEvent* e) override {
        QPushButton::resizeEvent(e);
        // The room for the name depends on the width, so the cut is worked out again after each
        // resize.
        fit();
    }
    void changeEvent(QEvent* e) override {
        QPushButton::changeEvent(e);
        // A new font or style changes the text's measured width while the card's own width may
        // stay the same, so no resize event can be relied on.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) fit();
    }

  private:
    void fit() {
        // The 22 px are the padding of 10 px and the border of 1 px that paint_row() sets on both
        // sides, so the two must change together. A card 100 px wide leaves 78 px for the name;
        // one narrower than the padding leaves 0, never a negative width.
        const int room = std::max(0, width() - padding);
        const QString shown = fontMetrics().elidedText(name_, Qt::ElideRight, room);
        const QString text = shown + QStringLiteral("\n") + size_;
        // Only a changed text is set, since a new text asks for a new layout, which can resize the
        // card and lead back here.
        if (text != this->text()) setText(text);
        // Read by the tip's condition, which shows the whole name only while this is true.
        cut_ = shown != name_;
    }
    // The style's padding (10 px a side) and border.
    static constexpr int padding = 22;
    QString name_, size_;
    bool cut_ = false;
};

// With `border` a selected row gets an accent edge and no fill, without it a tinted fill and no
// visible edge. The unselected looks are a divider edge and nothing at all.
void paint_row(QPushButton* b, bool selected, bool border) {
    using namespace ui::pal;
    const QString bg =
        selected && !border ? palette_css(accent_tint) : QStringLiteral("transparent");
    const QString edge = border ? (selected ? palette_css(accent) : palette_css(divider))
                                : QStringLiteral("transparent");
    // The border is 1 px wide even when transparent, so selecting a row does not shift its text.
    // The arg() calls fill the lowest numbers still open, so their order must follow %1 to %5.
    // Colours go in as fixed text: a changed palette shows at the next call.
    b->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:%3px;"
                       "padding:6px 10px;text-align:left;color:%4}"
                       "QPushButton:hover{background:%5}")
            .arg(bg, edge)
            .arg(b->property("radius").toInt())
            .arg(palette_css(primary_text), palette_css(hover_overlay)));
}

QLabel* note(QWidget* parent, const QString& id) {
    auto* l = new QLabel(parent);
    l->setObjectName(id);
    style_note(l);
    return l;
}

std::function<QString()> text_of(l10n::Text l10n::PictureSheetTexts::*slot) {
    // The returned function looks the text up at each call, so a control that keeps it can follow
    // a change of the texts. Where it is called on the spot, as for a plain QLabel, the text is
    // fixed from then on.
    return [slot] { return qs(l10n::picture_sheets().*slot); };
}

// At trace level, where the controls a script clicks stand on the screen, once laid out:
// "control <id> x y w h" in global pixels.
void trace_controls(QWidget* body, std::initializer_list<const char*> ids) {
    QPointer<QWidget> guard(body);
    // The names are copied because the array behind an initializer_list ends with the caller's
    // statement, long before the timer fires.
    std::vector<std::string> names(ids.begin(), ids.end());
    // With the body as the timer's context, Qt drops the call if the body is destroyed within the
    // 150 ms.
    QTimer::singleShot(150, body, [guard, names] {
        if (!guard) return;
        for (const std::string& id : names) {
            // "slider/value": a part of a control.
            const auto slash = id.find('/');
            // The first part is searched in the whole window, as the buttons of the sheet's frame
            // are outside the body. For "export-quality/value" this finds the slider, and the next
            // step finds "value" inside it; without a slash substr() returns the whole id.
            auto* w =
                guard->window()->findChild<QWidget*>(QString::fromStdString(id.substr(0, slash)));
            if (w && slash != std::string::npos)
                w = w->findChild<QWidget*>(QString::fromStdString(id.substr(slash + 1)));
            // A control that is absent or hidden gives no line, so the missing matte row of a
            // format is not an error.
            if (!w || !w->isVisible()) continue;
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            common::log_trace("corvel_app::editor::sheets",
                              "control " + id + " " + std::to_string(at.x()) + " " +
                                  std::to_string(at.y()) + " " + std::to_string(w->width()) + " " +
                                  std::to_string(w->height()));
        }
    });
}

// ---- Export ----

class ExportBody final : public SheetBody {
  public:
    // The sheet's settings are the state; the controls report to it and refresh() reads it back.
    // The sheet is held by reference and must outlive the handlers set here.
    ExportBody(ExportSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("export-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        format_ = new ui::components::SegmentedControl(QStringLiteral("export-format"), this);
        std::vector<ui::components::SegmentOption> options;
        // Segments follow the sheet's list of formats, so a segment's place is the index that
        // choose_format() takes and format_index() returns.
        for (auto f : sheet.formats())
            options.push_back({[f] { return qs(export_format_label(f)); }, std::nullopt, {}});
        format_->set_options(std::move(options));
        format_->set_compact(true);
        format_->set_on_change([this](std::size_t i) { sheet_.choose_format(i); });
        // Eight formats need the sheet's whole width: the label stands above them.
        auto* format_label = new QLabel(text_of(&l10n::PictureSheetTexts::format)(), this);
        format_label->setObjectName(QStringLiteral("export-format-label"));
        col->addWidget(format_label);
        format_->set_full_width(true);
        col->addWidget(format_);
        description_ = note(this, QStringLiteral("export-description"));
        col->addWidget(description_);
        // Quality runs from 10 to 100 and resets to 85.
        quality_ = panels::qt::new_slider(this, QStringLiteral("export-quality"),
                                          text_of(&l10n::PictureSheetTexts::quality), QString(), 10,
                                          100, 85);
        // The value is set before the handler, so opening the sheet does not report an edit; the
        // scale below follows the same order.
        quality_->set_value(sheet.settings.quality);
        quality_->set_on_change([this](double v) { sheet_.set_quality(v); });
        col->addWidget(quality_);
        scale_ = panels::qt::new_slider(this, QStringLiteral("export-scale"),
                                        text_of(&l10n::PictureSheetTexts::size),
                                        QStringLiteral("%"), 5, 400, 100);
        // The sheet stores a fraction and the slider shows percent: a scale of 0.5 is shown as 50,
        // within 5 to 400. The handler passes percent and leaves the conversion to the sheet.
        scale_->set_value(double(sheet.settings.scale) * 100.0);
        scale_->set_on_change([this](double v) { sheet_.set_scale_percent(v); });
        col->addWidget(scale_);
        matte_ = new ui::color::CustomColor(QStringLiteral("export-matte"), this);
        matte_->set_blank(false);
        matte_->set_on_change([this](ui::Rgb c) { sheet_.set_matte(c.r, c.g, c.b); });
        matte_row_ =
            widgets::qt::sheet_form_row_3(text_of(&l10n::PictureSheetTexts::matte), matte_, this);
        matte_row_->setObjectName(QStringLiteral("export-matte-row"));
        col->addWidget(matte_row_);
        size_ = new QLabel(this);
        size_->setObjectName(QStringLiteral("export-size"));
        QFont f = size_->font();
        f.setPixelSize(13);
        size_->setFont(f);
        col->addWidget(size_);
        refresh();
    }

    void refresh() override {
        format_->set_selected(sheet_.format_index());
        // The sliders show the sheet's values (a typed value is rounded there).
        if (quality_->value() != sheet_.settings.quality)
            quality_->set_value(sheet_.settings.quality);
        // Compared in percent, the slider's unit, and written only on a difference, so that a
        // slider already showing the value is left alone.
        if (const double percent = double(sheet_.settings.scale) * 100.0;
            scale_->value() != percent)
            scale_->set_value(percent);
        description_->setText(qs(export_format_description(sheet_.settings.format)));
        // The format decides which controls apply. The others are hidden, not reset, so their
        // settings are still there when a format that uses them is picked again.
        const ExportControls c = export_controls(sheet_.settings.format);
        quality_->setVisible(c.quality);
        matte_row_->setVisible(c.matte);
        const auto& m = sheet_.settings.background;
        // Turns a colour part from 0 to 1 into a byte: 0.5 gives 127.5, which rounds to 128, and
        // 1.2 is first limited to 1 and gives 255. The limits are written as long to match what
        // lround() returns, since std::clamp() needs a single type.
        const auto byte = [](float v) {
            return std::uint8_t(
                std::clamp(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f), 0L, 255L));
        };
        matte_->set_color({byte(m[0]), byte(m[1]), byte(m[2])});
        const auto line = sheet_.size_line();
        // Without a size line the label is hidden and its old text stays in it unseen.
        size_->setVisible(line.has_value());
        if (line) size_->setText(qs(*line));
        // The Xvfb script compares the file with the last estimate the sheet showed.
        if (sheet_.estimate() && sheet_.estimate() != logged_) {
            // Remembered so that repeated refreshes with the same estimate log it once.
            logged_ = sheet_.estimate();
            common::log_trace("corvel_app::editor::sheets",
                              "export estimate " + std::to_string(*logged_));
        }
        // Asked for at each refresh, because showing or hiding a row moves the controls below it.
        trace_controls(this,
                       {"export-format", "export-quality/value", "export-scale/value",
                        "export-quality/track", "export-scale/track", "sheet-ok", "sheet-frame"});
    }

  private:
    ExportSheet& sheet_;
    ui::components::SegmentedControl* format_ = nullptr;
    QLabel* description_ = nullptr;
    ui::components::Slider* quality_ = nullptr;
    ui::components::Slider* scale_ = nullptr;
    ui::color::CustomColor* matte_ = nullptr;
    QWidget* matte_row_ = nullptr;
    QLabel* size_ = nullptr;
    std::optional<std::uint64_t> logged_;
};

// ---- New picture ----

class NewBody final : public SheetBody {
  public:
    // The sheet holds the size, background and name; picking a card, typing a number and choosing
    // a background go through its setters.
    NewBody(NewSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("new-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("new-name"));
        name_->setPlaceholderText(qs(l10n::editor().untitled));
        // The name goes straight into the sheet's field, with no setter. refresh() never writes it
        // back, so the caret is not disturbed while the user types.
        connect(name_, &QLineEdit::textChanged, this,
                [this](const QString& t) { sheet_.name_text = t.toStdString(); });
        col->addWidget(
            widgets::qt::sheet_form_row_3(text_of(&l10n::PictureSheetTexts::name), name_, this));
        auto* grid = new QGridLayout;
        grid->setSpacing(8);
        const auto presets = new_picture_size_presets();
        for (std::size_t k = 0; k < presets.size(); ++k) {
            auto* b = new SizeCard(QStringLiteral("new-size-%1").arg(k), qs(presets[k].label),
                                   qs(pixel_size_text(presets[k].width, presets[k].height)), this);
            // The card's place in the preset list is its identity, for this click, for the object
            // name and for the highlight in refresh().
            connect(b, &QPushButton::clicked, this, [this, k] { sheet_.choose_preset(k); });
            // Four cards a row: card 5 stands in row 1, column 1, counted from 0.
            grid->addWidget(b, int(k / 4), int(k % 4));
            cards_.push_back(b);
        }
        col->addLayout(grid);
        width_ = new widgets::qt::NumFieldView(QStringLiteral("new-w"), this);
        width_->set_unit(QStringLiteral("px"));
        width_->set_decimals(0);
        width_->set_on_change([this](double v) { sheet_.set_width(v); });
        col->addWidget(
            widgets::qt::sheet_form_row_1(text_of(&l10n::PictureSheetTexts::width), width_, this));
        height_ = new widgets::qt::NumFieldView(QStringLiteral("new-h"), this);
        height_->set_unit(QStringLiteral("px"));
        height_->set_decimals(0);
        height_->set_on_change([this](double v) { sheet_.set_height(v); });
        col->addWidget(widgets::qt::sheet_form_row_1(text_of(&l10n::PictureSheetTexts::height),
                                                     height_, this));
        background_ = new ui::components::SegmentedControl(QStringLiteral("new-bg"), this);
        // The order of the segments is the sheet's background number: white 0, black 1,
        // see-through 2, second colour 3.
        background_->set_options(
            {{text_of(&l10n::PictureSheetTexts::white), std::nullopt, {}},
             {text_of(&l10n::PictureSheetTexts::black), std::nullopt, {}},
             {text_of(&l10n::PictureSheetTexts::see_through), std::nullopt, {}},
             {text_of(&l10n::PictureSheetTexts::second_colour), std::nullopt, {}}});
        background_->set_on_change([this](std::size_t i) { sheet_.set_background(i); });
        col->addWidget(widgets::qt::sheet_form_row_2(text_of(&l10n::PictureSheetTexts::background),
                                                     background_, this));
        // Needed at the end, as the cards get their style and the two size fields their values
        // here.
        refresh();
    }

    void refresh() override {
        // May be empty, and then no card is lit; the test of `lit` must come before it is read.
        const auto lit = sheet_.highlighted_preset();
        for (std::size_t k = 0; k < cards_.size(); ++k) {
            // Cards are painted with a border, so the lit one has an accent edge instead of a
            // fill.
            paint_row(cards_[k], lit && *lit == k, true);
            // The same state as a property that can be read from outside; paint_row() does not use
            // it.
            cards_[k]->setProperty("highlighted", lit && *lit == k);
        }
        width_->set_value(double(sheet_.width));
        height_->set_value(double(sheet_.height));
        background_->set_selected(sheet_.background);
        // Card 6 is traced as a sample of the grid. If there were fewer presets, the trace would
        // just skip it.
        trace_controls(this, {"new-size-6", "new-name", "sheet-ok"});
    }

  private:
    NewSheet& sheet_;
    QLineEdit* name_ = nullptr;
    std::vector<QPushButton*> cards_;
    widgets::qt::NumFieldView* width_ = nullptr;
    widgets::qt::NumFieldView* height_ = nullptr;
    ui::components::SegmentedControl* background_ = nullptr;
};

// ---- Select by colour ----

class RangeBody final : public SheetBody {
  public:
    // The rows for the ranges are made once, in index order, and refresh() moves the highlight
    // between them.
    RangeBody(RangeSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("range-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        auto* grid = new QGridLayout;
        grid->setSpacing(6);
        for (std::uint8_t c = 0; c < colour_range_count; ++c) {
            auto* b =
                pick_row(QStringLiteral("range-%1").arg(c), qs(colour_range_label(c)), this, 14);
            connect(b, &QPushButton::clicked, this, [this, c] { sheet_.choose_range(c); });
            // Five entries a row: range 7 stands in row 1, column 2.
            grid->addWidget(b, c / 5, c % 5);
            entries_.push_back(b);
        }
        col->addLayout(grid);
        hint_ = note(this, QStringLiteral("range-hint"));
        hint_->setText(qs(l10n::picture_sheets().range_hint));
        col->addWidget(hint_);
        // Tolerance runs from 1 to 200 and resets to 40.
        tolerance_ = panels::qt::new_slider(this, QStringLiteral("range-tol"),
                                            text_of(&l10n::PictureSheetTexts::range_slider),
                                            QString(), 1, 200, 40);
        tolerance_->set_value(sheet.values.tolerance);
        tolerance_->set_on_change([this](double v) { sheet_.set_tolerance(v); });
        col->addWidget(tolerance_);
        // A plain button serves as a switch: the sheet keeps the state, and refresh() shows it by
        // the icon.
        invert_ = new ui::components::Button(QStringLiteral("range-invert"),
                                             ui::components::ButtonVariant::Secondary,
                                             ui::components::ButtonSize::Medium, this);
        invert_->set_label([] { return qs(l10n::menu().invert_selection); });
        invert_->set_on_click([this] { sheet_.toggle_invert(); });
        col->addWidget(invert_, 0, Qt::AlignLeft);
        refresh();
    }

    void refresh() override {
        for (std::size_t c = 0; c < entries_.size(); ++c)
            paint_row(entries_[c], sheet_.values.range == c, false);
        // The hint belongs to range 0 alone and is hidden for the others.
        hint_->setVisible(sheet_.values.range == 0);
        if (tolerance_->value() != sheet_.values.tolerance)
            tolerance_->set_value(sheet_.values.tolerance);
        invert_->set_icon_path(sheet_.values.invert ? QStringLiteral("icons/square-check.svg")
                                                    : QStringLiteral("icons/square.svg"));
        // Lets code that finds the button by its id read the state, which is otherwise visible
        // just in the icon.
        invert_->setProperty("checked", sheet_.values.invert);
    }

  private:
    RangeSheet& sheet_;
    std::vector<QPushButton*> entries_;
    QLabel* hint_ = nullptr;
    ui::components::Slider* tolerance_ = nullptr;
    ui::components::Button* invert_ = nullptr;
};

// ---- Load selection ----

class LoadBody final : public SheetBody {
  public:
    // The list of sources is read once, here. A row reports its place in that list, so the sheet
    // must not reorder or shorten it while the body lives.
    LoadBody(LoadSelectionSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("load-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        auto* list = new QVBoxLayout;
        list->setSpacing(2);
        for (std::size_t p = 0; p < sheet.sources.size(); ++p) {
            auto* b = pick_row(QStringLiteral("load-source-%1").arg(p), qs(sheet.sources[p].label),
                               this, 6);
            connect(b, &QPushButton::clicked, this, [this, p] { sheet_.choose_source(p); });
            list->addWidget(b);
            rows_.push_back(b);
        }
        col->addLayout(list);
        how_ = new ui::components::SegmentedControl(QStringLiteral("load-how"), this);
        // The order is the number passed to choose_how() and read from `how`: replace 0, add 1,
        // take away 2, overlap 3.
        how_->set_options({{text_of(&l10n::PictureSheetTexts::how_replace), std::nullopt, {}},
                           {text_of(&l10n::PictureSheetTexts::how_add), std::nullopt, {}},
                           {text_of(&l10n::PictureSheetTexts::how_take_away), std::nullopt, {}},
                           {text_of(&l10n::PictureSheetTexts::how_overlap), std::nullopt, {}}});
        how_->set_on_change([this](std::size_t i) { sheet_.choose_how(i); });
        // Four ways side by side need the sheet's whole width: their heading goes above them.
        how_->set_full_width(true);
        auto* heading = new QLabel(text_of(&l10n::PictureSheetTexts::with_selection)(), this);
        heading->setObjectName(QStringLiteral("load-how-label"));
        heading->setFont(ui::ui_font(ui::type_styles::small));
        ui::components::set_text_role(heading, ui::pal::secondary_text);
        col->addWidget(heading);
        col->addWidget(how_);
        refresh();
    }

    void refresh() override {
        // All rows are painted again, because the one that loses the selection must change as well
        // as the one that gains it.
        for (std::size_t p = 0; p < rows_.size(); ++p)
            paint_row(rows_[p], sheet_.selected == p, false);
        how_->set_selected(sheet_.how);
    }

  private:
    LoadSelectionSheet& sheet_;
    std::vector<QPushButton*> rows_;
    ui::components::SegmentedControl* how_ = nullptr;
};

// ---- Palette and fonts: a search field over a list rebuilt as the text changes ----

// The widget whose command handlers the sheet's window stands over: the editor's view, which
// holds the sheet host. A command raised there after the sheet closed reaches the editor.
QPointer<QWidget> command_anchor(QWidget* body) {
    // The body's window is the sheet's own, and its parent leads to the editor's window. A sheet
    // window without a parent yields an empty pointer.
    QWidget* window = body->window()->parentWidget();
    if (!window) return {};
    // Found by object name, so renaming "sheet-host" would leave the palette's commands without a
    // widget to start from. The view is the host object's direct parent.
    QObject* host = window->window()->findChild<QObject*>(QStringLiteral("sheet-host"));
    return host ? QPointer<QWidget>(qobject_cast<QWidget*>(host->parent())) : QPointer<QWidget>();
}

class PaletteBody final : public SheetBody {
  public:
    // Typing changes the sheet's query, and refresh() rebuilds the rows from it. Enter and a click
    // on a row both end in run_command_from().
    PaletteBody(PaletteSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("palette-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        search_ = new QLineEdit(this);
        search_->setObjectName(QStringLiteral("palette-search"));
        search_->setPlaceholderText(qs(l10n::picture_sheets().palette_placeholder));
        // textEdited fires for the user's typing and not for text set by code, so setting the
        // field from code would not change the query.
        connect(search_, &QLineEdit::textEdited, this,
                [this](const QString& t) { sheet_.set_query(t.toStdString()); });
        connect(search_, &QLineEdit::returnPressed, this, [this] {
            // The anchor must be found before enter(), which closes the sheet on a match:
            // afterwards the body may no longer be in a window to search from. The QPointer turns
            // null if the view goes away in between.
            QPointer<QWidget> anchor = command_anchor(this);
            // Without a match there is no command, and the palette stays open with its text.
            if (auto c = sheet_.enter()) run_command_from(anchor, *c);
        });
        col->addWidget(search_);
        list_ = new QVBoxLayout;
        list_->setSpacing(0);
        col->addLayout(list_);
        none_ = note(this, QStringLiteral("palette-none"));
        none_->setText(qs(l10n::picture_sheets().nothing_matches));
        col->addWidget(none_);
        search_->setFocus();
        refresh();
    }

    // Static on purpose of use: it runs after the sheet has closed, when the body may be gone, so
    // it must not touch a member.
    static void run_command_from(QPointer<QWidget> anchor, const commands::Command& c) {
        shell::qt::CommandDispatcher::instance().dispatch(c, anchor.data());
    }

    void refresh() override {
        const auto rows = sheet_.rows();
        // A rebuild deletes all the row buttons, so it is skipped while the query and the number
        // of rows are unchanged.
        if (shown_ == sheet_.query() && list_->count() == int(rows.size())) return;
        shown_ = sheet_.query();
        // takeAt() hands the item over to the caller, so both the item and its button are deleted
        // here; taking the item alone would leave the button on show. It returns null once the
        // list is empty, which ends the loop.
        while (QLayoutItem* item = list_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto* b = pick_row(QStringLiteral("command-%1").arg(i), qs(rows[i].label), this, 6);
            b->setMinimumHeight(32);
            paint_row(b, false, false);
            // The row passes its index, and run_row() looks it up in the rows of the current
            // query. That is why the buttons must be rebuilt when the query changes.
            connect(b, &QPushButton::clicked, this, [this, i] {
                QPointer<QWidget> anchor = command_anchor(this);
                if (auto c = sheet_.run_row(i)) run_command_from(anchor, *c);
            });
            list_->addWidget(b);
        }
        none_->setVisible(rows.empty());
    }

  private:
    PaletteSheet& sheet_;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QLabel* none_ = nullptr;
    // Starts as a control character, not as text that a user would type, so the first refresh()
    // sees a new query and builds the list.
    std::string shown_ = "\x01";
};

class FontBody final : public SheetBody {
  public:
    // Like the palette, a search field over rebuilt rows, but inside a scroll area of fixed
    // height, and a picked row is applied by the sheet itself.
    FontBody(FontSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("font-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        search_ = new QLineEdit(this);
        search_->setObjectName(QStringLiteral("font-search"));
        search_->setPlaceholderText(qs(l10n::picture_sheets().search_fonts));
        connect(search_, &QLineEdit::textEdited, this,
                [this](const QString& t) { sheet_.set_query(t.toStdString()); });
        col->addWidget(search_);
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("font-list"));
        scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes on to the rows it brings into view
        scroll->setFixedHeight(320);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        ui::components::use_overlay_scrollbars(scroll);
        auto* inner = new QWidget(scroll);
        // The right margin keeps the rows clear of the scroll bar that floats over them, with 4 px
        // between.
        list_ = panels::qt::column_layout(
            inner, {0, 0, ui::components::overlay_scrollbar_width + 4, 0}, 0);
        // The stretch takes the spare height, so a short list of matches stays at the top. It must
        // remain the last item, as refresh() counts on it.
        list_->addStretch(1);
        ui::components::set_see_through_content(scroll, inner);
        inner_ = inner;
        col->addWidget(scroll);
        search_->setFocus();
        refresh();
    }

    void refresh() override {
        // Only a changed query rebuilds the rows; other refreshes leave the buttons and the scroll
        // position alone.
        if (shown_ == sheet_.query()) return;
        shown_ = sheet_.query();
        // Stops at one item, the stretch at the end. Rows are taken from the front, and each one's
        // button is deleted along with its layout item.
        while (list_->count() > 1) {
            QLayoutItem* item = list_->takeAt(0);
            delete item->widget();
            delete item;
        }
        const auto rows = sheet_.rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto* b = pick_row(QStringLiteral("font-%1").arg(i), qs(rows[i]), inner_, 6);
            b->setFixedHeight(32);
            // The row's label is drawn in the family it names, at 15 px whatever the font.
            // paint_row() sets no font, so the style sheet leaves this one in place.
            QFont f(qs(rows[i]));
            f.setPixelSize(15);
            b->setFont(f);
            paint_row(b, false, false);
            // The handler gets its own copy of the name, since `rows` ends with this call; it
            // needs no index into a list that a new query would change.
            const std::string family = rows[i];
            connect(b, &QPushButton::clicked, this, [this, family] { sheet_.choose(family); });
            // Inserted at its own index, which is before the stretch; addWidget() would put it
            // after.
            list_->insertWidget(int(i), b);
        }
    }

  private:
    FontSheet& sheet_;
    QLineEdit* search_ = nullptr;
    QWidget* inner_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::string shown_ = "\x01";
};

// ---- Keyboard shortcuts ----

class ShortcutBody final : public SheetBody {
  public:
    // The shortcuts do not change while the sheet is open, so everything is built here and the
    // class has no refresh() of its own.
    ShortcutBody(ShortcutSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("shortcut-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("shortcut-list"));
        scroll->setFixedHeight(420);
        // The sheet makes room for the bar beside the list, not under its last column.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The program's thin bar, floating beside the key caps rather than the toolkit's with
        // its arrows.
        ui::components::use_overlay_scrollbars(scroll);
        auto* inner = new QWidget(scroll);
        auto* grid = new QGridLayout(inner);
        // The key caps keep clear of the floating bar.
        grid->setContentsMargins(0, 0, ui::components::overlay_scrollbar_width + 4, 0);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(0);
        const auto rows = shortcut_rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto* cell = new QWidget(inner);
            cell->setObjectName(QStringLiteral("shortcut-%1").arg(i));
            cell->setFixedHeight(28);
            auto* row = new QHBoxLayout(cell);
            row->setContentsMargins(0, 0, 0, 0);
            // A label too long for its column gives way ("…", the whole of it in its tip)
            // before a key cap does.
            auto* label = new ui::components::FitLabel(QStringLiteral("shortcut-label"), cell);
            QFont f = label->font();
            f.setPixelSize(12);
            label->setFont(f);
            label->set_text(qs(rows[i].label));
            label->setMinimumHeight(28);
            // The stretch of 1 gives the label all the width that the key beside it does not need.
            row->addWidget(label, 1);
            // Rows that are not a key to press show their text as a plain note, kept on one line.
            if (rows[i].key_cap) {
                row->addWidget(new ui::components::Kbd(qs(rows[i].key), std::nullopt, cell));
            } else {
                auto* key = new QLabel(qs(rows[i].key), cell);
                style_note(key);
                key->setWordWrap(false);
                row->addWidget(key);
            }
            // Two entries a line, filled from left to right: entry 5 stands in row 2, column 1.
            grid->addWidget(cell, int(i / 2), int(i % 2));
        }
        ui::components::set_see_through_content(scroll, inner);
        // The list is a Tab stop of its own, which the arrow keys scroll.
        ui::components::show_focus_ring(scroll);
        col->addWidget(scroll);
        auto* done = new ui::components::Button(QStringLiteral("shortcuts-done"),
                                                ui::components::ButtonVariant::Primary,
                                                ui::components::ButtonSize::Medium, this);
        done->set_label([] { return qs(l10n::ui().done); });
        // There is nothing to confirm, so this button simply closes the sheet through the host, if
        // the host still exists.
        done->set_on_click([this] {
            if (auto h = sheet_.host()) h->close_sheet();
        });
        col->addWidget(done, 0, Qt::AlignRight);
    }

  private:
    ShortcutSheet& sheet_;
};

}  // namespace

// The flag makes repeated calls harmless, which install_picture_sheet_commands() relies on, as it
// calls this for each view.
void register_picture_sheet_bodies() {
    static bool done = false;
    if (done) return;
    done = true;
    (void)heic_export_available();  // the probe starts now, in the background
    // A line here binds a sheet kind to the body class that shows it and to the sheet class that
    // body takes; the three must belong together.
    add_body<ExportBody, ExportSheet>(SheetKind::export_picture);
    add_body<NewBody, NewSheet>(SheetKind::new_picture);
    add_body<RangeBody, RangeSheet>(SheetKind::colour_range);
    add_body<LoadBody, LoadSelectionSheet>(SheetKind::load_selection);
    add_body<PaletteBody, PaletteSheet>(SheetKind::palette);
    add_body<ShortcutBody, ShortcutSheet>(SheetKind::shortcuts);
    add_body<FontBody, FontSheet>(SheetKind::font);
}

void install_picture_sheet_commands(QWidget* view, std::weak_ptr<SheetsHost> host) {
    // Comes first, so that the bodies are known before a routed command can open a sheet.
    register_picture_sheet_bodies();
    namespace n = commands::names;
    auto& d = shell::qt::CommandDispatcher::instance();
    // `route` captures by reference, as it is used inside this function alone. The handler it
    // installs lives on, so it holds its own copies of the weak host and the opener.
    const auto route = [&](std::string_view name, void (SheetsHost::*open)()) {
        d.on_widget(view, name, [host, open](const shell::qt::Command&) {
            // Once the host is gone the command does nothing, since the weak pointer does not keep
            // it alive.
            if (auto h = host.lock()) ((*h).*open)();
        });
    };
    route(n::Export, &SheetsHost::open_export_sheet);
    route(n::NewDocument, &SheetsHost::open_new_sheet);
    route(n::ColorRange, &SheetsHost::open_colour_range_sheet);
    route(n::LoadSelection, &SheetsHost::open_load_selection_sheet);
    route(n::CommandPalette, &SheetsHost::open_command_palette);
    route(n::ShowShortcuts, &SheetsHost::open_shortcut_sheet);
    // The options bar's font button opens the font sheet of the host the window shows; its
    // other buttons keep their owners.
    install_tool_bar_buttons(
        [previous = tool_bar_buttons(), host](const ToolBarParts& parts, std::string_view id) {
            // The handler installed before this one was taken first and gets all the other ids, if
            // there was one. The order matters: reading it after the install could return this
            // handler, which would then call itself. "font-family" is never passed on, even when
            // the host is gone.
            if (id != "font-family") {
                if (previous) previous(parts, id);
            } else if (auto h = host.lock())
                h->open_font_sheet();
        });
}

}  // namespace corvel_app::editor::sheets::qt
