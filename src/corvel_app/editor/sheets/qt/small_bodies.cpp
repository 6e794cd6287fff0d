// The colour, fill and layer style sheets' bodies: the colour sheet's switch "colour-which", its
// swatch and texts, the picker "colour-any", the grid "colour-swatches" and "colour-done"; the
// fill sheet's segments "fill-content", its hint and the slider "fill-opacity"; the style
// sheet's effect switches, colour chips and sliders.
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "common/qt/qstring.h"
#include "corvel_app/editor/panels/qt/box_layouts.h"
#include "corvel_app/editor/panels/qt/sliders.h"
#include "corvel_app/editor/sheets/colour_sheet.h"
#include "corvel_app/editor/sheets/fill_sheet.h"
#include "corvel_app/editor/sheets/open_sheet.h"
#include "corvel_app/editor/sheets/qt/sheet_bodies.h"
#include "corvel_app/editor/sheets/qt/sheet_host.h"
#include "corvel_app/editor/sheets/style_sheet.h"
#include "l10n/sheet_texts.h"
#include "ui/color/custom_color.h"
#include "ui/components/program_style.h"
#include "ui/components/segmented.h"
#include "ui/components/slider.h"
#include "ui/components/swatch_grid.h"
#include "ui/components/theme.h"

namespace corvel_app::editor::sheets::qt {

namespace {

using common::qt::qs;

QColor qcolour(ui::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// The edited colour as a rounded square with the swatches' edge, so white shows on the white
// sheet and black on the dark one.
class ColourChip final : public QWidget {
  public:
    explicit ColourChip(QWidget* parent) : QWidget(parent) {}
    void set_colour(const QColor& c) {
        // refresh() hands over the colour after each change of the sheet, so an equal colour
        // returns here without a repaint. The colour starts as an invalid QColor, which equals no
        // real one, so the first call gets through.
        if (c == colour_) return;
        colour_ = c;
        update();
    }
    QColor colour() const { return colour_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ui::to_qcolor(ui::current_ui_palette()[ui::pal::swatch_edge]), 1));
        p.setBrush(colour_);
        // A 1 px pen is centred on the path, so the rectangle moves in by half a pixel. On the 40
        // px chip the path runs from 0.5 to 39.5 and the stroke fills the outermost pixel; without
        // the inset half of it would be cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

  private:
    QColor colour_;
};

// The controls here don't talk to one another: a handler passes the user's choice to the sheet,
// and refresh() reads the sheet back into the switch, the chip, the texts, the picker and the
// grid. The sheet is held by reference, so the body must not outlive it.
class ColourBody final : public SheetBody {
  public:
    ColourBody(ColorSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("colour-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 12);
        which_ = new ui::components::SegmentedControl(QStringLiteral("colour-which"), this);
        const auto& t = l10n::sheets();
        which_->set_options({{[] { return qs(l10n::sheets().fill_main); }, std::nullopt, {}},
                             {[] { return qs(l10n::sheets().fill_second); }, std::nullopt, {}}});
        // Segment 0 stands for the main colour and segment 1 for the second; refresh() maps them
        // back the same way, so the two places must change together.
        which_->set_on_change([this](std::size_t i) { sheet_.set_edits_main(i == 0); });
        col->addWidget(which_);
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        chip_ = new ColourChip(this);
        chip_->setObjectName(QStringLiteral("colour-current"));
        chip_->setFixedSize(40, 40);
        row->addWidget(chip_);
        auto* texts = new QVBoxLayout();
        hex_ = new QLabel(this);
        hex_->setObjectName(QStringLiteral("colour-hex"));
        QFont hf = hex_->font();
        hf.setPixelSize(13);
        hex_->setFont(hf);
        rgb_ = new QLabel(this);
        rgb_->setObjectName(QStringLiteral("colour-rgb"));
        style_note(rgb_);
        texts->addWidget(hex_);
        texts->addWidget(rgb_);
        row->addLayout(texts, 1);
        col->addLayout(row);
        any_ = new ui::color::CustomColor(QStringLiteral("colour-any"), this);
        any_->set_on_change([this](ui::Rgb c) { sheet_.set_colour(c); });
        col->addWidget(any_);
        grid_ = new ui::components::SwatchGrid(QStringLiteral("colour-swatches"), 8, this);
        grid_->set_on_select([this](std::size_t i) { sheet_.choose_swatch(i); });
        col->addWidget(grid_);
        // This word is read once, at building, while the switch's labels are functions that look
        // theirs up when called. A new language reaches the button through a rebuilt body.
        auto* done = new QPushButton(qs(t.done), this);
        done->setObjectName(QStringLiteral("colour-done"));
        // The sheet's one way out, so its confirm: the program's filled button.
        ui::components::set_button_variant(done, ui::components::ButtonVariant::Primary);
        connect(done, &QPushButton::clicked, this, [this] {
            // The host may already be gone, in which case the click does nothing.
            if (auto h = sheet_.host()) h->close_sheet();
        });
        col->addWidget(done, 0, Qt::AlignRight);
        // Must come last, because refresh() dereferences the controls created above.
        refresh();
    }

    void refresh() override {
        which_->set_selected(sheet_.edits_main() ? 0 : 1);
        const ui::Rgb c = sheet_.current();
        chip_->set_colour(qcolour(c));
        hex_->setText(QString::fromStdString(sheet_.hex_text()));
        rgb_->setText(QString::fromStdString(sheet_.rgb_text()));
        any_->set_color(c);
        std::vector<ui::components::Swatch> swatches;
        for (const ui::Rgb& s : sheet_.swatches()) {
            // The swatch's name is its upper-case hex form, so 255, 128, 0 reads "#FF8000". The
            // lambda below copies the string, since it is kept after this loop's variable is gone.
            const QString name = qcolour(s).name(QColor::HexRgb).toUpper();
            swatches.push_back({qcolour(s), [name] { return name; }});
        }
        // The list goes in before the selection, so that the selected index refers to the new
        // swatches.
        grid_->set_swatches(std::move(swatches));
        // Only the swatch equal to the colour is marked, so the grid's keys start from it.
        grid_->set_selected(sheet_.selected_swatch());
    }

  private:
    ColorSheet& sheet_;
    ui::components::SegmentedControl* which_ = nullptr;
    ColourChip* chip_ = nullptr;
    QLabel *hex_ = nullptr, *rgb_ = nullptr;
    ui::color::CustomColor* any_ = nullptr;
    ui::components::SwatchGrid* grid_ = nullptr;
};

// The segments' indices are the sheet's content numbers, used unchanged for the labels, for
// set_content() and for content() in refresh(). A new content kind therefore needs its label at
// the same index.
class FillBody final : public SheetBody {
  public:
    FillBody(FillSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("fill-sheet"));
        auto* col = panels::qt::column_layout(this, 0, 10);
        content_ = new ui::components::SegmentedControl(QStringLiteral("fill-content"), this);
        std::vector<ui::components::SegmentOption> options;
        for (unsigned i = 0; i < FillSheet::content_count; ++i)
            options.push_back(
                {[i] { return QString::fromStdString(FillSheet::content_labels()[i]); },
                 std::nullopt,
                 {}});
        content_->set_options(std::move(options));
        content_->set_on_change([this](std::size_t i) { sheet_.set_content(unsigned(i)); });
        col->addWidget(content_);
        hint_ = new QLabel(this);
        hint_->setObjectName(QStringLiteral("fill-hint"));
        style_note(hint_);
        col->addWidget(hint_);
        opacity_ = panels::qt::new_slider(
            this, QStringLiteral("fill-opacity"), [] { return qs(l10n::sheets().opacity); },
            QStringLiteral("%"), 1, 100, 100);
        // The value is set before the handler is attached, so filling in the starting opacity
        // can't come back to the sheet as a user's change.
        opacity_->set_value(sheet.opacity());
        opacity_->set_on_change([this](double v) { sheet_.set_opacity(v); });
        col->addWidget(opacity_);
        refresh();
    }

    void refresh() override {
        content_->set_selected(sheet_.content());
        hint_->setText(QString::fromStdString(sheet_.hint()));
        // While the user drags, the slider already shows what it has just sent, so equal values
        // are left alone and the refresh doesn't disturb the control in hand.
        if (opacity_->value() != sheet_.opacity()) opacity_->set_value(sheet_.opacity());
    }

  private:
    FillSheet& sheet_;
    ui::components::SegmentedControl* content_ = nullptr;
    QLabel* hint_ = nullptr;
    ui::components::Slider* opacity_ = nullptr;
};

// One switch per effect ("fx-shadow" …) and, while the effect is on, its colour chips
// ("fx-shadow-colour" …, each opening the colour picker) and sliders ("fx-shadow-opacity" …),
// in a column ("style-body") that scrolls once seven open effects outgrow 560 px.
class StyleBody final : public SheetBody {
  public:
    // Builds the controls of all effects once, including those that are off; refresh() later shows
    // or hides them. Switching an effect therefore creates and destroys no widgets, and the
    // pointers in effects_ stay usable for the body's life.
    StyleBody(StyleSheet& sheet, QWidget* parent) : SheetBody(parent), sheet_(sheet) {
        setObjectName(QStringLiteral("style-sheet"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName(QStringLiteral("style-body"));
        scroll_->setFocusPolicy(Qt::NoFocus);  // Tab goes on to the controls it brings into view
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ui::components::use_overlay_scrollbars(scroll_);
        auto* inside = new QWidget(scroll_);
        auto* col = new QVBoxLayout(inside);
        // The rows end clear of the floating bar.
        col->setContentsMargins(0, 0, ui::components::overlay_scrollbar_width + 4, 0);
        col->setSpacing(8);
        for (const ops::StyleEffect which : style_section_order()) {
            const QString id = qs(style_effect_id(which));
            auto* on = new QCheckBox(qs(style_effect_name(which)), inside);
            on->setObjectName(id);
            // It has to be clicked and not toggled: Qt emits clicked for the user's action but not
            // for setChecked(). With toggled, the setChecked() in refresh() would call toggle() on
            // the sheet again and turn the effect back.
            connect(on, &QCheckBox::clicked, this, [this, which] { sheet_.toggle(which); });
            col->addWidget(on);
            Effect e{which, on, {}, {}};
            for (const StyleColourControl& cc : style_colour_controls(which)) {
                auto* colour = new ui::color::CustomColor(qs(cc.id), inside);
                // An effect can have two colours, and the flag tells the sheet which one is meant.
                // It is copied into the lambda because cc is gone after the loop.
                colour->set_on_change([this, which, second = cc.second](ui::Rgb c) {
                    sheet_.choose_colour(which, c, second);
                });
                col->addWidget(colour);
                e.colours.push_back({colour, cc.second});
            }
            const auto values = ops::style_values(which);
            // Sliders are stored by value index but added to the column in display order, so the
            // vector gets its full size first. refresh() dereferences every entry, so
            // style_slider_order() must name each value index; one left out would stay a null
            // pointer.
            e.sliders.resize(values.size());
            for (const std::size_t i : style_slider_order(which)) {
                const auto& v = values[i];
                const QString label = qs(style_value_label(which, i));
                const StyleRange range = style_slider_range(which, i);
                // The object name joins the effect's id and the value's, so "fx-shadow" and
                // "opacity" give "fx-shadow-opacity". The percent flag decides the unit first,
                // then the id "angle" gives degrees, and the rest are in pixels.
                auto* sl = panels::qt::new_slider(
                    inside, id + QLatin1Char('-') + qs(v.id), [label] { return label; },
                    v.percent         ? QStringLiteral("%")
                    : v.id == "angle" ? QStringLiteral("°")
                                      : QStringLiteral("px"),
                    range.minimum, range.maximum, style_reset_value(which, i));
                // The captured i is the value's index, not the slider's place in the column, so
                // reordering the display doesn't change which value is written.
                sl->set_on_change(
                    [this, which, i](double value) { sheet_.set_value(which, i, value); });
                col->addWidget(sl);
                e.sliders[i] = sl;
            }
            effects_.push_back(std::move(e));
        }
        note_ = new QLabel(inside);
        note_->setObjectName(QStringLiteral("sheet-working"));
        style_note(note_);
        col->addWidget(note_);
        // Takes up spare height at the end, so the rows stay together at the top.
        col->addStretch(1);
        ui::components::set_see_through_content(scroll_, inside);
        outer->addWidget(scroll_);
        refresh();
    }

    // Brings the switches, chips and sliders in line with the sheet, then fits the height. The
    // order matters: the visibility and the note's text decide how tall the column is, so
    // measuring comes last.
    void refresh() override {
        for (auto& e : effects_) {
            const bool on = ops::style_effect_on(sheet_.effects(), e.which);
            e.on->setChecked(on);
            for (auto& [control, second] : e.colours) {
                // Hidden widgets take no room in the layout, so an effect that is off shrinks to
                // its switch.
                control->setVisible(on);
                // When the sheet has no colour to give, the control keeps the one it showed
                // before; the sliders below do the same with a missing value.
                if (auto c = sheet_.colour(e.which, second)) control->set_color(*c);
            }
            for (std::size_t i = 0; i < e.sliders.size(); ++i) {
                e.sliders[i]->setVisible(on);
                if (auto v = ops::style_value(sheet_.effects(), e.which, i);
                    v && e.sliders[i]->value() != *v)
                    e.sliders[i]->set_value(*v);
            }
        }
        note_->setText(QString::fromStdString(sheet_.note()));
        // As tall as the open sections, up to 560 px; beyond that the column scrolls.
        if (QWidget* inside = scroll_->widget()) {
            // The layout is brought up to date before its height is read. Content of 300 px gives
            // a 300 px area, while 900 px gives 560 with the rest reached by scrolling.
            inside->adjustSize();
            scroll_->setFixedHeight(std::min(inside->sizeHint().height(), 560));
        }
    }

  private:
    // One effect's controls, kept so that refresh() can reach them. The widgets belong to their Qt
    // parent, not to this struct. The flag beside a colour control marks the effect's second
    // colour, and a slider's position is its value index.
    struct Effect {
        ops::StyleEffect which;
        QCheckBox* on;
        std::vector<std::pair<ui::color::CustomColor*, bool>> colours;
        std::vector<ui::components::Slider*> sliders;
    };
    StyleSheet& sheet_;
    QScrollArea* scroll_ = nullptr;
    QLabel* note_ = nullptr;
    std::vector<Effect> effects_;
};

}  // namespace

// add_body() casts the sheet to the named model without a check, so each kind must be paired with
// the model class its sheets really have. A wrong pair would compile and then read the wrong
// object.
void register_small_sheet_bodies() {
    add_body<StyleBody, StyleSheet>(SheetKind::layer_style);
    add_body<ColourBody, ColorSheet>(SheetKind::colour);
    add_body<FillBody, FillSheet>(SheetKind::fill);
}

}  // namespace corvel_app::editor::sheets::qt
