// The Properties panel in the real window at its default width, in every language: each control
// lies inside the panel's visible width, each value shows, each note reads whole and a label cut
// with "…" names itself in a tip; an editable text's properties come before its mask; the
// program's controls answer a tooltip request with the program's tip; and the tab strip's
// not-saved dot follows the file, not the quit prompt.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include "corvel_app/editor/chrome/qt/editor_frame.h"
#include "corvel_app/editor/panels/qt/check_row.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/editor_view.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app_editor_qt/editor_window.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "l10n/properties_texts.h"
#include "l10n/ui_texts.h"
#include "records/layer_extra.h"
#include "shell/qt/main_window.h"
#include "support/tip_probe.h"
#include "ui/components/button.h"
#include "ui/components/fit_label.h"
#include "ui/components/layout_report.h"
#include "ui/components/tooltip.h"

namespace corvel_app::editor::qt {
namespace panel_fit_test {
namespace {

// Checks the panels of a real editor window by building small documents, making one layer active
// at a time and inspecting the widgets that appear. The layer builders feed the tests, Window owns
// the host and the window, and fit_faults walks a panel and returns its findings as text, so that
// one run can report them all. A document is finished before it is moved into a tab; from then on
// its layers are reached by the ids kept from building. Widgets are looked up after the view has
// refreshed and settled.
raster::Layer pixel(std::uint32_t id) {
    return raster::Layer::make(
        id, "Layer " + std::to_string(id),
        raster::PixelContent{raster::TiledImage::new_layer_image(
            ops_test::pool(), raster::ColourMode::rgb, raster::SampleDepth::u8)});
}
// The id 0 is a placeholder: callers go on with the id that insert_layer returns.
raster::Layer fill(raster::Fill f) {
    return raster::Layer::make(
        0, "Fill", raster::FillContent{std::make_shared<const raster::Fill>(std::move(f))});
}
// The kinds share one box, from 2 to 20 both ways, and one pure red fill, which the tip test later
// expects to read as "#FF0000".
std::uint32_t shape(raster::Document& d, records::ShapeKind kind) {
    records::ShapeSpec spec;
    spec.kind = kind;
    spec.x0 = 2, spec.y0 = 2, spec.x1 = 20, spec.y1 = 20;
    spec.fill = records::Rgb{1, 0, 0};
    return ops::add_shape_layer(d, std::nullopt, spec);
}

// The host is declared before the window because the constructor hands it to start_editor_window.
// The destructor's body runs before the members are destroyed, so the window is deleted while this
// object still holds the host.
struct Window {
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    QPointer<shell::qt::MainWindow> window;

    Window() { window = start_editor_window(host, QSize(1280, 720)); }
    ~Window() { delete window.data(); }

    Editor& editor() { return *host->editor(); }
    EditorView* view() { return window->findChild<EditorView*>(QStringLiteral("editor")); }
    // Gives null when no widget of that type has the id, so callers assert on the result before
    // using it.
    template <class W = QWidget>
    W* find(const QString& id) {
        return window->findChild<W*>(id);
    }
    // The order matters: the refresh has to see the new active layer, and the layouts must be done
    // before anything is measured. Look widgets up after this call, since settling also carries
    // out pending deletions.
    void show_layer(std::uint32_t id) {
        editor().set_active_layer(id);
        view()->refresh();
        settle();
    }
    // Until the layouts are done: a wrapped row's height follows the width it gets, which a
    // scroll bar coming or going changes again.
    static void settle() {
        QApplication::processEvents();
        // processEvents leaves deleteLater requests waiting when it is called outside a running
        // event loop. Sending them here keeps replaced widgets from still being found by
        // findChildren.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(30);
    }
};

// The id path of a widget below `root`, for the failure messages.
std::string path_of(const QWidget* w, const QWidget* root) {
    // Walks up from the widget and puts each name in front, skipping parents without one. A
    // "value" inside "shape-width" reads "/shape-width/value"; the root's own name is left out.
    std::string out;
    for (; w && w != root; w = w->parentWidget())
        if (!w->objectName().isEmpty()) out = "/" + w->objectName().toStdString() + out;
    return out.empty() ? "(unnamed)" : out;
}

// What does not show whole in the visible part of the panel, one line each.
std::vector<std::string> fit_faults(const QWidget* root, const QWidget* viewport) {
    // Each visible widget gets the two geometry checks, then the one text check that suits its
    // type. Findings are collected instead of asserted, so the caller can add the language and the
    // layer to each.
    std::vector<std::string> out;
    const auto fault = [&](const QWidget* w, const std::string& what) {
        out.push_back(path_of(w, root) + ": " + what);
    };
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        // Hidden widgets, those in a window of their own and those without width take no room in
        // the panel, so they are not judged.
        if (!w->isVisible() || w->window() != root->window() || w->width() <= 0) continue;
        const QPoint at = w->mapTo(viewport, QPoint(0, 0));
        // Positions are taken in the viewport, where 0 is the visible left edge. In a viewport 304
        // wide, a control at 290 that is 20 wide ends at 310 and is reported. Only the horizontal
        // extent counts here, as the panel may scroll vertically.
        if (at.x() < 0 || at.x() + w->width() > viewport->width())
            fault(w, "runs past the panel (" + std::to_string(at.x()) + " + " +
                         std::to_string(w->width()) + " in " + std::to_string(viewport->width()) +
                         ")");
        // Nor is it clipped by its parent at the top or the bottom (a line that wrapped needs
        // the height for it).
        if (const QWidget* parent = w->parentWidget();
            parent && parent != viewport &&
            (w->y() < 0 || w->geometry().bottom() >= parent->height()))
            fault(w, "clipped by its parent's height (" + std::to_string(w->y()) + " + " +
                         std::to_string(w->height()) + " in " + std::to_string(parent->height()) +
                         ")");
        const QFontMetricsF fm(w->font());
        if (const auto* f = dynamic_cast<const ui::components::FitLabel*>(w)) {
            if (f->text().isEmpty()) continue;
            const QString shown = f->shown_text();
            // A lone "…" has length 1, so a label needs at least one more character to count as
            // readable.
            if (shown.size() < 2) fault(w, "cut to nothing");
            if (f->flags().overflowing) {
                // The tip comes from what the pointer rests on there: the label, or the control
                // it stands in when it takes no pointer events.
                if (auto* scroll = qobject_cast<QScrollArea*>(viewport->parentWidget()))
                    scroll->ensureWidgetVisible(const_cast<QWidget*>(w));
                // childAt looks only inside the window and gives null for a point outside it,
                // which is why the label is scrolled into view first. With nothing under the point
                // there is no tip, and the label is reported. A cut label passes when it ends in
                // "…" and the tip's title is its full text.
                QWidget* top = w->window();
                QWidget* under = top->childAt(w->mapTo(top, w->rect().center()));
                const auto tip = under ? test_support::requested_tip(under) : std::nullopt;
                if (!shown.endsWith(QChar(0x2026)) || !tip || tip->title != f->text().toStdString())
                    fault(w, "cut without \"…\" and a tip: " + shown.toStdString());
            }
        } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
            if (l->text().isEmpty()) continue;
            // A wrapping note is judged by height: the height its text needs at the present width
            // must not exceed the height it has. A single line is judged by width, with half a
            // pixel allowed for fractional font metrics.
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height())
                    fault(w, "note not whole: " + l->text().toStdString());
            } else if (fm.horizontalAdvance(l->text()) > l->contentsRect().width() + 0.5) {
                fault(w, "label cut without \"…\": " + l->text().toStdString());
            }
        } else if (const auto* c = dynamic_cast<const panels::qt::CheckRow*>(w)) {
            const QFontMetricsF small(ui::ui_font(ui::type_styles::small));
            // The label is measured against the row's width less 40 pixels: in a row 200 wide, a
            // label of up to 160.5 passes without a tip. A longer one must offer its full text as
            // the tip's title.
            if (small.horizontalAdvance(c->label()) > w->width() - 40 + 0.5) {
                const auto tip = test_support::requested_tip(const_cast<QWidget*>(w));
                if (!tip || tip->title != c->label().toStdString())
                    fault(w, "check row cut without its tip: " + c->label().toStdString());
            }
        } else if (dynamic_cast<const ui::components::Button*>(w)) {
            if (w->width() < w->sizeHint().width()) fault(w, "cut short");
        }
    }
    // A slider's value field shows its number whole.
    for (const QWidget* v : root->findChildren<QWidget*>(QStringLiteral("value")))
        if (v->isVisible() && v->width() < v->sizeHint().width())
            fault(v, "value cut: " + std::to_string(v->width()) + " of " +
                         std::to_string(v->sizeHint().width()));
    return out;
}

TEST(PanelFit, EveryControlValueAndNoteShowsAtTheDefaultWidthInEveryLanguage) {
    Window w;
    // The report and the language are settings outside this window, so both are put back at the
    // end for the tests that follow.
    ui::components::set_layout_report_on(true);
    raster::Document d = ops_test::document(64, 48);
    d.layers.push_back(pixel(1));
    // Layer 1 was pushed directly, without the insert calls that hand out ids, so the counter is
    // moved past it by hand.
    d.next_layer_id = 2;
    // The controls are those that must be visible for the layer, not a full list; fit_faults
    // covers whatever else the panel shows. The text in `what` also becomes part of the picture's
    // file name.
    struct Shown {
        const char* what;
        std::uint32_t id;
        std::vector<const char*> controls;
    };
    std::vector<Shown> layers;
    layers.push_back(
        {"a rectangle",
         shape(d, records::ShapeKind::rect),
         {"shape-kind-layer", "shape-fill-on", "shape-fill-colour", "shape-stroke-on",
          "shape-stroke-colour", "shape-width", "no-mask-note", "mask-reveal", "mask-hide"}});
    layers.push_back({"a rounded rectangle",
                      shape(d, records::ShapeKind::round_rect),
                      {"shape-kind-layer", "shape-width", "shape-radius"}});
    layers.push_back({"a polygon", shape(d, records::ShapeKind::polygon), {"shape-sides"}});
    layers.push_back({"a solid fill",
                      ops::insert_layer(d, std::nullopt, fill(raster::SolidFill{{1, 0, 0}})),
                      {"fill-colour", "no-mask-note"}});
    raster::Gradient gradient;
    gradient.stops = {{{1, 0, 0}, 0}, {{0, 0, 1}, 1}};
    layers.push_back({"a gradient fill",
                      ops::insert_layer(d, std::nullopt, fill(gradient)),
                      {"grad-a", "grad-b", "grad-angle", "grad-kind"}});
    layers.push_back(
        {"a pattern fill",
         ops::insert_layer(d, std::nullopt, fill(raster::PatternFill{})),
         {"pattern-checker", "pattern-stripes", "pattern-dots", "pattern-grid", "pattern-scale"}});
    // This layer has a mask, so it is the one that asks for the mask's edit, switch and delete
    // controls, where the rectangle and the solid fill ask for the note and the two buttons that
    // go with having no mask.
    raster::Layer masked = pixel(0);
    masked.mask =
        raster::Mask{raster::TiledImage::new_selection(ops_test::pool()), 1.0f, true, true};
    layers.push_back({"a masked layer",
                      ops::insert_layer(d, std::nullopt, std::move(masked)),
                      {"mask-edit", "mask-on", "mask-select", "mask-apply", "mask-delete"}});
    w.editor().add_document_tab(std::move(d), std::string("fit.psd"), std::nullopt);
    w.view()->refresh();
    Window::settle();

    QWidget* inspector = w.find(QStringLiteral("inspector-view"));
    ASSERT_TRUE(inspector && inspector->isVisible());
    // The fit checks speak for the default width, so a different width is reported before they
    // run.
    EXPECT_EQ(inspector->width(), 304) << "the default panel width";
    auto* scroll = w.find<QAbstractScrollArea>(QStringLiteral("layers-scroll"));
    ASSERT_TRUE(scroll);
    // The viewport, not the whole scroll area, is the measure, so room taken by a vertical scroll
    // bar does not count as visible.
    QWidget* viewport = scroll->viewport();

    for (int language = 0; language < l10n::language_count; ++language) {
        l10n::set_ui_language(std::uint8_t(language));
        // The language is set first and the windows redrawn after it, so the panels are measured
        // with the new texts. Each layer is then shown afresh, and its panel is looked up again
        // instead of being kept from the round before.
        shell::qt::redraw_all_windows();
        const std::string code(l10n::language_code(language));
        for (const Shown& s : layers) {
            w.show_layer(s.id);
            QWidget* panel = w.find(QStringLiteral("properties"));
            ASSERT_TRUE(panel && panel->isVisible()) << s.what;
            for (const char* id : s.controls) {
                QWidget* c = panel->findChild<QWidget*>(QLatin1String(id));
                EXPECT_TRUE(c && c->isVisible()) << code << ", " << s.what << ": no " << id;
            }
            // LUMARA_PANEL_SHOTS=<folder> keeps a picture of each panel to look at.
            if (const QByteArray shots = qgetenv("LUMARA_PANEL_SHOTS"); !shots.isEmpty())
                panel->grab().save(QStringLiteral("%1/panel-%2-%3.png")
                                       .arg(QString::fromLocal8Bit(shots),
                                            QString::fromStdString(code),
                                            QString::fromLatin1(s.what).replace(' ', '-')));
            // One failure per finding lets the run go on through the remaining layers and
            // languages.
            for (const std::string& f : fit_faults(panel, viewport))
                ADD_FAILURE() << code << ", " << s.what << ": " << f;
            // The program's own account agrees: nothing in the panel is cut short unawares.
            const QRect shown(inspector->mapToGlobal(QPoint(0, 0)), inspector->size());
            for (const ui::components::TextFit& f : ui::components::layout_report())
                if (shown.intersects(f.box) && f.cut())
                    ADD_FAILURE() << code << ", " << s.what << ": " << f.id.toStdString() << " "
                                  << f.text.toStdString() << " needs " << f.needed << " of "
                                  << f.given;
            // A layer with a mask has no such note to compare, so the check applies just where the
            // note is visible. It catches a note that fits but is still in another language.
            if (auto* note = panel->findChild<QLabel*>(QStringLiteral("no-mask-note"));
                note && note->isVisible()) {
                EXPECT_EQ(note->text().toStdString(), l10n::properties().no_mask_note) << code;
            }
        }
    }
    l10n::set_ui_language(0);
    shell::qt::redraw_all_windows();
    ui::components::set_layout_report_on(false);
}

TEST(PanelFit, AnEditableTextShowsItsTextPropertiesBeforeItsMask) {
    Window w;
    raster::Document d = ops_test::document(200, 80);
    d.layers.push_back(pixel(1));
    d.next_layer_id = 2;
    records::TextSpec spec = records::default_text_spec();
    spec.text = "Hello";
    spec.font = "DejaVu Sans";
    const std::uint32_t text = ops::add_text_layer(d, std::nullopt, spec).value();
    w.editor().add_document_tab(std::move(d), std::string("t.psd"), std::nullopt);
    w.show_layer(text);
    QWidget* text_panel = w.find(QStringLiteral("text-properties"));
    QWidget* text_section =
        text_panel ? text_panel->findChild<QWidget*>(QStringLiteral("text")) : nullptr;
    // The text layer was given no mask, yet the section is expected, because it also offers the
    // buttons that add one.
    QWidget* mask = w.find(QStringLiteral("section-mask"));
    ASSERT_TRUE(text_section && text_section->isVisible());
    ASSERT_TRUE(mask && mask->isVisible());
    // The two sections may have different parents, so their tops are compared in the window's
    // coordinates.
    EXPECT_LT(text_section->mapTo(w.window, QPoint(0, 0)).y(), mask->mapTo(w.window, QPoint()).y())
        << "Text, then Mask";
    // Tab reaches the text box before the mask's buttons, as they stand.
    QWidget* box = text_section->findChild<QWidget*>(QStringLiteral("text-colour"));
    QWidget* reveal = w.find(QStringLiteral("mask-reveal"));
    ASSERT_TRUE(box && reveal);
    bool box_first = false;
    // The focus chain is a ring, so following it long enough would reach the button from anywhere.
    // Stopping at the window, where the ring passes from its end to its start, makes the test fail
    // when the button stands before the text box.
    for (QWidget* f = box->nextInFocusChain(); f && f != box; f = f->nextInFocusChain()) {
        if (f == reveal) {
            box_first = true;
            break;
        }
        if (f == w.window) break;
    }
    EXPECT_TRUE(box_first) << "the focus chain runs through the text before the mask";
}

// A tooltip request on each control, as Qt sends it on a hover: the program's tip shows and
// Qt's own box does not.
TEST(ProgramTips, TheLayerRowsTabsAndSwatchesShowTheProgramsTip) {
    Window w;
    raster::Document d = ops_test::document(64, 48);
    d.layers.push_back(pixel(1));
    // The effect is stored on layer 2, which is clipped to layer 1 beneath it. The cases below
    // look for the effects mark on row 1, so they cover the mark a base layer shows for what is
    // clipped to it.
    raster::Layer fx = pixel(2);
    records::LayerExtra extra;
    extra.other["effect"] = true;
    ASSERT_TRUE(records::write_layer_extra(fx, extra));
    fx.clipped = true;
    d.layers.push_back(std::move(fx));
    d.next_layer_id = 3;
    const std::uint32_t group = ops::insert_layer(
        d, std::nullopt, raster::Layer::make(0, "G", raster::GroupContent{{}, true}));
    const std::uint32_t rect = shape(d, records::ShapeKind::rect);
    w.editor().add_document_tab(std::move(d), std::string("tips.psd"), std::nullopt);
    w.editor().add_document_tab(ops_test::document(32, 32), std::string("b.psd"), std::nullopt);
    // Adding the second document leaves the first one to be activated again, since the rows and
    // the shape in the cases belong to it.
    w.editor().activate_document_tab(0);
    // With the rectangle active, the Properties panel holds the fill swatch that the last case
    // looks for.
    w.show_layer(rect);

    // Joins the id and an optional part: row(1, "effects") gives "layers-1-effects", and row(1)
    // gives "layers-1".
    const auto row = [](std::uint32_t id, const char* part = nullptr) {
        QString name = QStringLiteral("layers-%1").arg(id);
        return part ? name + QStringLiteral("-") + QLatin1String(part) : name;
    };
    // A target is found either by its full id or, with `child` set, by a plain name such as "lock"
    // inside the widget with that id. A case without a description expects the tip to have none,
    // as the two are compared as optionals.
    struct Case {
        QString id;
        const char* child;  // a part of the row named without its row's id
        std::string title;
        std::optional<std::string> description{};
    };
    const l10n::UiTexts& texts = l10n::ui();
    const Case cases[] = {
        {row(1), nullptr, "Layer 1", std::string(texts.rename_hint)},
        {row(group, "fold"), nullptr, std::string(texts.fold_group)},
        {row(1, "effects"), nullptr, std::string(texts.effects_hint)},
        {row(1), "visible", std::string(texts.hide)},
        {row(1), "lock", std::string(texts.lock)},
        {QStringLiteral("doc-tabs-doc-%1").arg(w.editor().tabs[0].id), "close",
         std::string(texts.close_tab), std::string(texts.not_saved)},
        {QStringLiteral("shape-fill-colour"), nullptr, "#FF0000"},
    };
    for (const Case& c : cases) {
        QWidget* target = w.find(c.id);
        ASSERT_TRUE(target) << c.id.toStdString();
        if (c.child) target = target->findChild<QWidget*>(QLatin1String(c.child));
        ASSERT_TRUE(target && target->isVisible()) << c.id.toStdString() << " " << c.child;
        const std::optional<ui::Tip> tip = test_support::requested_tip(target);
        const std::string what = c.id.toStdString() + (c.child ? "/" + std::string(c.child) : "");
        ASSERT_TRUE(tip) << what << ": no program tip";
        EXPECT_EQ(tip->title, c.title) << what;
        EXPECT_EQ(tip->description, c.description) << what;
    }
}

TEST(TabStrip, ANewPictureShowsTheNotSavedDotFromItsFirstStep) {
    Window w;
    w.editor().add_document_tab(ops_test::document(32, 32), std::nullopt, std::nullopt);
    w.editor().add_document_tab(ops_test::document(32, 32), std::string("b"), std::nullopt);
    Editor::Tab& saved = w.editor().tabs[1];
    // Only the path is set; the document and its steps stay as they were. The two tabs therefore
    // differ in whether they have a file, not in any edit.
    saved.record.path = "/pictures/b.psd";  // as a save leaves it
    w.view()->refresh();
    Window::settle();
    // Reads the dot's state from the "not-saved" property on the tab's widget. A missing tab fails
    // the expectation and counts as no dot.
    const auto dot = [&](std::size_t i) {
        QWidget* tab = w.find(QStringLiteral("doc-tabs-doc-%1").arg(w.editor().tabs[i].id));
        EXPECT_TRUE(tab && tab->isVisible());
        return tab && tab->property("not-saved").toBool();
    };
    // Both answers are checked on the same tab: an untouched new picture closes without a question
    // and still shows the dot.
    EXPECT_FALSE(w.editor().tabs[0].has_unsaved_changes()) << "no question when it closes";
    EXPECT_TRUE(dot(0)) << "never saved, at its first step";
    EXPECT_FALSE(dot(1)) << "at its saved step";
}

}  // namespace
}  // namespace panel_fit_test
}  // namespace corvel_app::editor::qt
