// The widget gallery: one window with every component of the widget library in the light or
// the dark palette, for screenshots and for driving the colour control from outside.
//
//   ui_gallery [--dark] [--layout FILE]
//
// With --layout the gallery keeps FILE up to date with one line per visible named widget,
// "id x y width height" in screen pixels, so a script knows where to click; every colour the
// custom colour control applies is printed as "applied #RRGGBB".
#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "common/qt/qstring.h"
#include "corvel_app/editor/widgets/qt/form_rows.h"
#include "corvel_app/editor/widgets/qt/num_field_view.h"
#include "l10n/color_texts.h"
#include "l10n/ui_texts.h"
#include "shell/qt/app_assets.h"
#include "shell/qt/recent_colors_store.h"
#include "ui/color/color_picker.h"
#include "ui/color/custom_color.h"
#include "ui/components/button.h"
#include "ui/components/fit_label.h"
#include "ui/components/focus_ring.h"
#include "ui/components/section.h"
#include "ui/components/segmented.h"
#include "ui/components/slider.h"
#include "ui/components/swatch_grid.h"
#include "ui/components/text_measure.h"
#include "ui/components/theme.h"
#include "ui/components/tooltip.h"
#include "ui/core/recent_colors.h"
#include "ui/widgets/icon_button.h"

using namespace ui;
using namespace ui::components;
namespace ew = corvel_app::editor::widgets::qt;

namespace {

using common::qt::qs;

// Wraps a constant in the callable form the components take for their texts. The UTF-8 is decoded
// once here and the closure owns the resulting QString, so it does not depend on the pointer
// afterwards.
std::function<QString()> fixed(const char* text) {
    return [t = QString::fromUtf8(text)] { return t; };
}

// The window's surface in the current palette.
class Surface : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // The palette is read at every paint, so the background follows whichever theme is current at
    // that moment.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), to_qcolor(current_ui_palette()[pal::panel_background]));
    }
};

// Unlike the window surface, a heading copies its colour from the palette when it is built. The
// theme must therefore be applied before the columns are created, or headings keep the colour of
// the earlier palette.
QLabel* heading(const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text));
    l->setFont(ui_font(type_styles::section));
    // This is a copy of the label's palette, so the change takes effect only through setPalette
    // below.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, to_qcolor(current_ui_palette()[pal::primary_text]));
    l->setPalette(p);
    return l;
}

// Takes widgets without a parent; the layout installed on the new row makes the row their parent,
// so they are deleted with it. The row itself is returned without a parent, and the caller has to
// put it into a layout.
QWidget* row_of(std::initializer_list<QWidget*> widgets) {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget* c : widgets) row->addWidget(c);
    // The stretch takes the spare width, which keeps the widgets together at the left.
    row->addStretch(1);
    return w;
}

Button* button(const char* id, const char* label, ButtonVariant v, ButtonSize s) {
    auto* b = new Button(QString::fromLatin1(id), v, s);
    b->set_label(fixed(label));
    return b;
}

widgets::IconButton* icon_button(const char* id, const char* icon, const char* tip) {
    // The icon name is put into the asset path: "search" becomes "icons/search.svg". These paths
    // rely on main having registered the assets first.
    auto* b = new widgets::IconButton(
        QString::fromLatin1(id), QStringLiteral("icons/%1.svg").arg(QString::fromLatin1(icon)));
    b->set_tooltip_text(fixed(tip));
    return b;
}

// The left column: buttons, icon buttons, choices, labels and a section.
QWidget* controls_column() {
    // The column is returned without a parent and owns everything added to its layout; main hands
    // it to the window.
    auto* col_w = new QWidget;
    auto* col = new QVBoxLayout(col_w);
    col->setSpacing(10);

    col->addWidget(heading("Buttons"));
    col->addWidget(
        row_of({button("btn-primary", "Export", ButtonVariant::Primary, ButtonSize::Medium),
                button("btn-secondary", "Cancel", ButtonVariant::Secondary, ButtonSize::Medium),
                button("btn-ghost", "Skip", ButtonVariant::Ghost, ButtonSize::Medium),
                button("btn-danger", "Delete", ButtonVariant::Danger, ButtonSize::Medium)}));
    auto* with_icon = button("btn-icon", "New layer", ButtonVariant::Secondary, ButtonSize::Small);
    with_icon->set_icon_path(QStringLiteral("icons/plus.svg"));
    auto* large = button("btn-large", "Open picture", ButtonVariant::Primary, ButtonSize::Large);
    large->set_shortcut(std::string("ctrl-o"));
    auto* disabled =
        button("btn-disabled", "Unavailable", ButtonVariant::Secondary, ButtonSize::Medium);
    disabled->setEnabled(false);
    col->addWidget(row_of({with_icon, large, disabled}));

    col->addWidget(heading("Icon buttons"));
    auto* on = icon_button("icon-help", "circle-question-mark", "Help");
    on->set_selected(true);
    auto* off = icon_button("icon-lock", "lock", "Lock");
    off->setEnabled(false);
    col->addWidget(
        row_of({icon_button("icon-search", "search", "Search"),
                icon_button("icon-flip", "flip-horizontal-2", "Flip horizontal"), on, off}));

    col->addWidget(heading("Segmented control"));
    auto* seg = new SegmentedControl(QStringLiteral("seg-align"));
    seg->set_options(
        {{fixed("Left"), std::nullopt, QStringLiteral("icons/text-align-start.svg")},
         {fixed("Centre"), std::nullopt, QStringLiteral("icons/text-align-center.svg")},
         {fixed("Right"), std::nullopt, QStringLiteral("icons/text-align-end.svg")}});
    seg->set_selected(1);
    // The handler writes the picked index back into the control. The captured pointer is the
    // control that was given the callback, so no other object has to stay alive for it.
    seg->set_on_change([seg](std::size_t i) { seg->set_selected(i); });
    auto* compact = new SegmentedControl(QStringLiteral("seg-unit"));
    compact->set_options({{fixed("px"), std::nullopt, {}},
                          {fixed("%"), std::nullopt, {}},
                          {fixed("cm"), std::nullopt, {}}});
    compact->set_compact(true);
    compact->set_on_change([compact](std::size_t i) { compact->set_selected(i); });
    col->addWidget(row_of({seg, compact}));

    col->addWidget(heading("Fitted labels"));
    auto* fit_wide = new FitLabel(QStringLiteral("fit-wide"));
    fit_wide->set_text(QStringLiteral("Background copy"));
    auto* fit_cut = new FitLabel(QStringLiteral("fit-cut"));
    fit_cut->set_text(QStringLiteral("A layer name far too long for its place"));
    // The fixed width is what makes this text too long for its place, in contrast to the short
    // label beside it.
    fit_cut->setFixedWidth(150);
    auto* keys = new Kbd(QStringLiteral("Ctrl+Shift+S"));
    col->addWidget(row_of({fit_wide, fit_cut, keys}));

    auto* section = new Section(QStringLiteral("section-adjust"));
    section->set_title(fixed("Brightness and contrast"));
    section->set_description(fixed("Lightens or darkens the whole layer"));
    // The callback does nothing, so a reset leaves both sliders at their values.
    section->set_on_reset([] {});
    auto* amount = new Slider(QStringLiteral("slider-brightness"));
    // This label is looked up in the text table on each call, so it follows the interface
    // language, while the labels made with fixed stay as written.
    amount->set_label([] { return qs(l10n::color().brightness); });
    amount->set_range(-100, 100, 0, 1);
    amount->set_value(24);
    amount->set_track_style(TrackStyle::BlueToYellow);
    amount->set_on_change([amount](double v) { amount->set_value(v); });
    auto* opacity = new Slider(QStringLiteral("slider-opacity"));
    opacity->set_label(fixed("Opacity"));
    opacity->set_unit(QStringLiteral("%"));
    opacity->set_range(0, 100, 100, 1);
    opacity->set_value(65);
    opacity->set_on_change([opacity](double v) { opacity->set_value(v); });
    section->add_child(amount);
    section->add_child(opacity);
    col->addWidget(section);
    // Spare height goes below the last widget instead of being spread between the rows.
    col->addStretch(1);
    return col_w;
}

// The right column: the sheet rows, the colour controls, the swatches and an empty state.
QWidget* sheet_column() {
    // Built like the left column: an owning widget without a parent, whose controls write each
    // reported change back to themselves.
    auto* col_w = new QWidget;
    auto* col = new QVBoxLayout(col_w);
    col->setSpacing(10);

    col->addWidget(heading("Sheet rows"));
    auto* width = new ew::NumFieldView(QStringLiteral("num-width"));
    width->set_value(1920);
    width->set_unit(QStringLiteral("px"));
    width->set_on_change([width](double v) { width->set_value(v); });
    // The row builders take the label as a callable and the control as a widget; the three
    // variants are shown with different kinds of control.
    col->addWidget(ew::sheet_form_row_1([] { return qs(l10n::ui().width); }, width));
    auto* unit = new SegmentedControl(QStringLiteral("row-unit"));
    unit->set_options({{fixed("Pixels"), std::nullopt, {}}, {fixed("Percent"), std::nullopt, {}}});
    unit->set_full_width(true);
    unit->set_on_change([unit](std::size_t i) { unit->set_selected(i); });
    col->addWidget(ew::sheet_form_row_2(fixed("Unit"), unit));
    auto* name = new QLineEdit(QStringLiteral("Untitled"));
    name->setObjectName(QStringLiteral("row-name"));
    col->addWidget(ew::sheet_form_row_3(fixed("A name long enough to wrap"), name));

    col->addWidget(heading("Colour"));
    auto* fill = new color::CustomColor(QStringLiteral("gallery-fill"));
    fill->set_color(Rgb{0x2F, 0x6F, 0xD0});
    // Set after the initial colour, so the starting value is not reported through this handler.
    // Applying the colour 2F 6F D0 prints "applied #2F6FD0".
    fill->set_on_change([fill](Rgb c) {
        fill->set_color(c);
        std::printf("applied #%s\n", hex_upper(c).c_str());
        // Standard output is usually fully buffered when it goes to a pipe. Without the flush, a
        // script waiting for the line might not see it until much later.
        std::fflush(stdout);
    });
    auto* blank = new color::CustomColor(QStringLiteral("gallery-blank"));
    blank->set_blank(true);
    // The first applied colour ends the blank state, then becomes the shown colour. This handler
    // prints nothing, so the "applied" lines come from the fill control alone.
    blank->set_on_change([blank](Rgb c) {
        blank->set_blank(false);
        blank->set_color(c);
    });
    col->addWidget(ew::sheet_form_row_3(fixed("Fill"), fill));
    col->addWidget(ew::sheet_form_row_3(fixed("Stroke"), blank));

    auto* grid = new SwatchGrid(QStringLiteral("swatches"), 8);
    std::vector<Swatch> swatches;
    // The last entry is half transparent, with alpha 128, so the grid also shows a colour that is
    // not opaque.
    const QColor colours[] = {Qt::black,
                              Qt::white,
                              QColor(0xE0, 0x40, 0x40),
                              QColor(0xF0, 0xA0, 0x30),
                              QColor(0xF0, 0xE0, 0x50),
                              QColor(0x50, 0xC0, 0x70),
                              QColor(0x40, 0x90, 0xE0),
                              QColor(0x90, 0x60, 0xD0),
                              QColor(0x80, 0x80, 0x80, 128)};
    // Each closure holds its own copy of the colour, because the array is gone once this function
    // returns. QColor::name gives "#rrggbb" without alpha, so the half-transparent grey is named
    // "#808080".
    for (const QColor& c : colours) swatches.push_back({c, [c] { return c.name(); }});
    grid->set_swatches(std::move(swatches));
    // Indexes count from zero: this selects the red, E0 40 40.
    grid->set_selected(2);
    grid->set_on_select([grid](std::size_t i) { grid->set_selected(i); });
    col->addWidget(row_of({grid}));

    auto* empty =
        new EmptyState(QStringLiteral("empty-layers"), QStringLiteral("icons/layers.svg"));
    empty->set_texts(fixed("No layers yet"), fixed("Open a picture or add a layer to start."));
    empty->set_action(fixed("Add layer"), [] {});
    col->addWidget(empty);
    col->addStretch(1);
    return col_w;
}

// Every visible named widget with its place on screen, replaced whole so a reader never sees
// half a file.
void write_layout(const QString& path) {
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit.
    QSaveFile f(path);
    // A failed open is silent; the next timer tick tries again.
    if (!f.open(QIODevice::WriteOnly)) return;
    QTextStream out(&f);
    // Covers all widgets of the application, including separate windows such as popups. Their
    // order is not fixed, so a reader should look lines up by id.
    for (QWidget* w : QApplication::allWidgets()) {
        const QString id = w->objectName();
        // Names starting with "qt_" are skipped because Qt gives them to its own inner widgets. A
        // widget inside a hidden parent also counts as not visible.
        if (id.isEmpty() || id.startsWith(QStringLiteral("qt_")) || !w->isVisible()) continue;
        // The widget's top left corner is converted to screen coordinates, so nesting does not
        // matter. A window placed at the origin gives "gallery 0 0 1040 760".
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        out << id << ' ' << at.x() << ' ' << at.y() << ' ' << w->width() << ' ' << w->height()
            << '\n';
    }
    // The stream has its own buffer, which must reach the file before the commit; otherwise the
    // end of the list could be missing.
    out.flush();
    f.commit();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool dark = false;
    QString layout_path;
    const QStringList args = QApplication::arguments();
    // Starts at 1 to pass over the program name. Unknown arguments are ignored.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dark")) dark = true;
        // The value is consumed here, so "--layout --dark" names a file "--dark" and leaves the
        // light palette. A final "--layout" without a value is ignored.
        if (args[i] == QLatin1String("--layout") && i + 1 < args.size()) layout_path = args[++i];
    }
    // Has to come before the columns are built, since their widgets refer to icons by asset path.
    shell::qt::register_app_assets();
    track_input_kind();
    // The recent colours of this run only: held in memory, never saved.
    shell::qt::install_recent_colors_store();
    // Pushed after the store is installed and before the colour controls exist, so there are
    // recent colours from the start.
    push_recent_color(Rgb{0xE0, 0x40, 0x40});
    push_recent_color(Rgb{0x50, 0xC0, 0x70});
    // Must precede the columns, because headings copy their colour when created.
    apply_theme(dark);

    // Lives on the stack after the application object, so it is destroyed first, as Qt requires of
    // widgets. Everything in the columns goes with it.
    Surface window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setWindowTitle(QStringLiteral("Widget gallery"));
    auto* columns = new QHBoxLayout(&window);
    columns->setContentsMargins(24, 20, 24, 20);
    columns->setSpacing(32);
    // Equal stretch factors share the width evenly between the two columns.
    columns->addWidget(controls_column(), 1);
    columns->addWidget(sheet_column(), 1);
    window.resize(1040, 760);
    window.move(0, 0);
    window.show();

    // Declared outside the condition so that it lives until the event loop ends. The callback
    // refers to layout_path, which also outlives the loop.
    QTimer layout_timer;
    if (!layout_path.isEmpty()) {
        QObject::connect(&layout_timer, &QTimer::timeout, [&] { write_layout(layout_path); });
        // The file is rewritten about five times a second while the loop runs, and first appears
        // some 200 ms after the start.
        layout_timer.start(200);
    }
    return app.exec();
}
