// The program's look on the toolkit's own widgets: prompts with the program's buttons centred on
// their window, menus with one highlighted row and a dimmed key column, styled push buttons,
// floating scrollbars and the file dialog's size. The floating cards are floating_cards_test.cpp.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>

#include "l10n/l10n.h"
#include "look_rig.h"
#include "support/widgets_test_app.h"
#include "ui/components/assets.h"
#include "ui/components/button.h"
#include "ui/components/compositing.h"
#include "ui/components/file_dialog.h"
#include "ui/components/program_style.h"
#include "ui/components/prompt_box.h"
#include "ui/components/swatch_grid.h"
#include "ui/components/theme.h"

namespace {

using namespace ui::components;
using look_rig::entry;
using look_rig::themed;

// WCAG 2 contrast of two opaque colours, from the formula (not the palette's own code).
double contrast_of(const QColor& a, const QColor& b) {
    // Relative luminance weights the linear channels so that they add up to 1: white gives 0.2126
    // + 0.7152 + 0.0722 = 1, black 0. Alpha is not looked at, so both colours must be opaque.
    auto lum = [](const QColor& c) {
        // Undoes the sRGB curve for a channel in 0..1, with a straight piece near black. A channel
        // of 0.5 takes the power branch: (0.555 / 1.055) to the power 2.4 is about 0.21.
        auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. Black against white gives 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The darkest pixel of `img` inside `r` by its luminance (light mode: the text's colour).
int darkest(const QImage& img, const QRect& r) {
    // Starts at the brightest grey, so an empty rectangle reports 255, "no ink". QRect's right()
    // and bottom() are the last pixels inside, hence the <= in both loops. The rectangle must lie
    // within the image.
    int best = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) best = std::min(best, qGray(img.pixel(x, y)));
    return best;
}

// Renders a real menu and reads pixels back: first the row fill and the ink of label and keys in
// the top menu, then the hand-over of the highlight to a submenu. The checks build on each other,
// since each step moves the active action from where the last one left it.
TEST(MenuStyle, OneRowHighlightedAndTheKeysDimmerThanTheLabels) {
    themed();
    // Set by a free function and not on the menu, so it outlives the menu; the call with nullopt
    // at the end takes the override back for the tests that follow.
    set_window_compositing_for_tests(false);
    QMenu menu;
    // QMenu splits an action's text at the tab: "Open" is the label, "Ctrl+O" goes to the key
    // column, without a real shortcut being registered.
    QAction* open = menu.addAction(QStringLiteral("Open\tCtrl+O"));
    menu.addSeparator();
    QMenu* recent = menu.addMenu(QStringLiteral("Recent"));
    QAction* first = recent->addAction(QStringLiteral("first.png"));
    recent->addAction(QStringLiteral("second.png"));
    // popup() returns at once where exec() would block; the events are then run so that the menu
    // is laid out and shown before its rows are measured.
    menu.popup(QPoint(100, 100));
    QApplication::processEvents();
    const QRect open_row = menu.actionGeometry(open);
    const QRect recent_row = menu.actionGeometry(recent->menuAction());
    EXPECT_EQ(open_row.height(), 28);
    EXPECT_EQ(menu.actionGeometry(menu.actions().at(1)).height(), 9) << "the separator";

    // Samples 3 px in from the row's left end at half height, ahead of the label, so text cannot
    // be mistaken for fill. Each call grabs the menu afresh and so sees the current highlight.
    // Widget coordinates serve as pixel positions, which holds at a device pixel ratio of 1.
    auto row_fill = [&](QMenu& m, const QRect& row) {
        return m.grab().toImage().pixelColor(row.left() + 3, row.center().y());
    };
    const QColor surface = entry(ui::pal::raised_surface);
    // Under the pointer (or the keys) a row is filled, and only that row.
    menu.setActiveAction(open);
    // The active row is set in code, not by a mouse move, so the result does not depend on where
    // the pointer happens to be.
    QApplication::processEvents();
    EXPECT_NE(row_fill(menu, open_row), surface);
    EXPECT_EQ(row_fill(menu, recent_row), surface);
    // The key column is drawn lighter than the label (light mode: a higher grey).
    const QImage shot = menu.grab().toImage();
    // The label strip starts 32 px in, past the slot at the row's left, and leaves out 4 px above
    // and below, so a row of 28 px is searched over 20. The key strip runs from 70 to 25 px before
    // the right end.
    const int label_ink =
        darkest(shot, QRect(open_row.left() + 32, open_row.top() + 4, 40, open_row.height() - 8));
    const int key_ink =
        darkest(shot, QRect(open_row.right() - 70, open_row.top() + 4, 46, open_row.height() - 8));
    // A lower grey is darker ink, so "less than" means the label is the stronger of the two.
    EXPECT_LT(label_ink, key_ink) << "labels " << label_ink << ", keys " << key_ink;
    // An empty key strip would be lighter than the label too and pass the comparison above; the
    // bound of 200 makes sure that something was drawn there.
    EXPECT_LT(key_ink, 200) << "the keys are there";

    // Opened and worked in, a submenu holds the one highlight; its parent row gives it up.
    menu.setActiveAction(recent->menuAction());
    // The submenu is opened by hand beside its row, so the test need not wait for the delay of a
    // hovering pointer. The parent row was made active just before, which makes its return to the
    // plain surface a real change.
    recent->popup(menu.mapToGlobal(recent_row.topRight()));
    QApplication::processEvents();
    // Only now does the submenu have a row of its own to highlight; the parent's fill is read
    // after this step.
    recent->setActiveAction(first);
    QApplication::processEvents();
    EXPECT_EQ(row_fill(menu, recent_row), surface) << "the parent row";
    EXPECT_NE(row_fill(*recent, recent->actionGeometry(first)), surface) << "the row worked in";
    recent->close();
    menu.close();
    set_window_compositing_for_tests(std::nullopt);
}

// A row's label paints whole whatever row is the menu's widest: its left part (the slot and the
// label) is pixel for pixel the same as in a menu that a much longer row makes wider.
TEST(MenuStyle, TheWidestRowsLabelIsNotCutBeforeItsKey) {
    themed();
    set_window_compositing_for_tests(false);
    const QString label = QStringLiteral("Letzten Filter wiederholen");
    struct Case {
        const char* what;
        QStringList before;  // rows above the widest one
    };
    const Case cases[] = {
        {"the first row", {}},
        {"the first row with a key, under rows without one", {QStringLiteral("Blur")}},
        {"a row under another with a key", {QStringLiteral("Blur\tCtrl+B")}},
    };
    for (const Case& c : cases) {
        // Builds the menu anew for each picture and cuts out the left part of the same row. With
        // `wide` empty the row under test stays the widest; otherwise one more row is added below
        // it, so its own position from the top does not move.
        auto row_image = [&](const QString& wide) {
            QMenu menu;
            for (const QString& t : c.before) menu.addAction(t);
            QAction* row = menu.addAction(label + QStringLiteral("\tCtrl+Alt+F"));
            menu.addMenu(QStringLiteral("Pixel und Punkte"));
            if (!wide.isEmpty()) menu.addAction(wide);
            menu.popup(QPoint(100, 100));
            QApplication::processEvents();
            const QRect r = menu.actionGeometry(row);
            // The width kept is the slot of 8 + 16 + 8 px, the label's advance rounded up, and 2
            // px to spare: a label of 150.3 px gives 32 + 151 + 2 = 185. It ends before the key,
            // whose place does shift with the menu's width.
            const int until = 8 + 16 + 8 +
                              int(std::ceil(QFontMetricsF(menu.font()).horizontalAdvance(label))) +
                              2;
            const QImage img =
                menu.grab().toImage().copy(QRect(r.left(), r.top(), until, r.height()));
            menu.close();
            return img;
        };
        const QImage as_it_stands = row_image({});
        const QImage roomy =
            row_image(QStringLiteral("A row far wider than any other row of this menu"));
        // QImage compares size as well as pixels. Both crops have the same width because it comes
        // from the label and the font alone, so a difference means that the row was drawn
        // differently.
        EXPECT_EQ(as_it_stands, roomy) << c.what;
    }
    set_window_compositing_for_tests(std::nullopt);
}

TEST(ButtonStyle, VariantsFillAsTheProgramsButtonsAndPlainButtonsStayAsTheyAre) {
    themed();
    // An empty variant stands for a button that was never given one: button_variant() must then
    // report nothing, and there is no fill to compare.
    struct Case {
        std::optional<ButtonVariant> variant;
        std::optional<int> fill;
    };
    const Case cases[] = {{ButtonVariant::Primary, ui::pal::accent},
                          {ButtonVariant::Secondary, ui::pal::raised_surface},
                          {ButtonVariant::Danger, ui::pal::danger},
                          {std::nullopt, std::nullopt}};
    QWidget holder;
    auto* col = new QVBoxLayout(&holder);
    for (const Case& c : cases) {
        auto* b = new QPushButton(QStringLiteral("Save"), &holder);
        if (c.variant) set_button_variant(b, *c.variant);
        col->addWidget(b);
        // After the first pass the window is already visible and show() changes nothing. The
        // layout shows a button added to a visible parent through a queued call, so the events
        // must run before the button is grabbed.
        holder.show();
        QApplication::processEvents();
        EXPECT_EQ(button_variant(b), c.variant);
        if (!c.fill) continue;
        EXPECT_GE(b->sizeHint().height(), 32);
        // At 6 px from the left and half height the sample lies past the border and before the
        // centred "Save", so it reads the fill alone. The button is neither hovered nor pressed,
        // which could tint it.
        const QColor at = b->grab().toImage().pixelColor(6, b->height() / 2);
        EXPECT_EQ(at, entry(*c.fill));
    }
}

TEST(ButtonIcon, AChoosersChevronStandsAfterItsValue) {
    themed();
    // Serves one square from memory, so the test needs no icon files; other paths get nullopt. The
    // square fills its whole view box, which makes its painted width the icon's width, and
    // `currentColor` lets it take the text colour that the scan looks for.
    ui::set_asset_source([](const QString& p) -> std::optional<QByteArray> {
        if (p != QLatin1String("icons/test-square.svg")) return std::nullopt;
        return QByteArray(
            "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'>"
            "<rect width='24' height='24' fill='currentColor'/></svg>");
    });
    for (bool trailing : {false, true}) {
        Button b(QStringLiteral("chooser"), ButtonVariant::Secondary, ButtonSize::Small);
        b.set_label([] { return QStringLiteral("Same as system"); });
        b.set_icon_path(QStringLiteral("icons/test-square.svg"));
        b.set_icon_trailing(trailing);
        b.resize(b.sizeHint());
        b.show();
        QApplication::processEvents();
        // A row above the label's capitals crosses the icon alone.
        const QImage shot = b.grab().toImage();
        const QColor ink = entry(ui::pal::primary_text);
        // Records the first and last column in the text colour. Ink from columns 12 to 27 gives 27
        // - 12 + 1 = 16, the icon's width; label ink caught on the same row would stretch the span
        // and fail the check. Without any match `first` stays -1 and the assertion stops before
        // the places are compared.
        int first = -1, last = -1;
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, b.height() / 2 - 7) == ink) {
                if (first < 0) first = x;
                last = x;
            }
        ASSERT_GE(first, 0) << trailing;
        EXPECT_EQ(last - first + 1, 16) << trailing;
        if (trailing)
            EXPECT_GT(first, b.width() * 3 / 4) << "after the value";
        else
            EXPECT_LT(last, b.width() / 4) << "before the label";
    }
    // The asset source is shared by the whole process, so the stand-alone square is taken out
    // again for later tests.
    ui::set_asset_source({});
}

// One prompt to lay out. `answers` counts the buttons, given in the order accept, reject,
// destructive; an empty `detail` skips the checks of the text column.
struct PromptCase {
    const char* what;
    const char* message;
    const char* detail;
    int answers;
};

TEST(PromptBox, TheDefaultAnswerIsFilledTheTextColumnIsWideAndTheBoxIsCentred) {
    themed();
    const PromptCase cases[] = {
        {"revert", "Revert to the saved version?",
         "Every change since the last save is lost. The history of this picture starts again "
         "from the saved file.",
         2},
        {"save changes", "Save the changes to “Poster.lumara” before closing?",
         "Your changes are lost if you don't save them.", 3},
        {"short", "Replace it?", "", 2},
        {"long", "The model could not be downloaded",
         "The download stopped before the model was complete. Check the connection and the free "
         "disk space, then try again; what was downloaded so far is kept and the download goes "
         "on from there.",
         1},
    };
    // Offscreen, the screen is 800 × 600: both windows stand whole on it.
    for (const QRect window_at : {QRect(20, 30, 760, 540), QRect(100, 80, 600, 420)}) {
        // Each prompt gets a window of its own, so no case inherits focus or modality from the one
        // before. The two window places tell centring on the window apart from centring on the
        // screen.
        for (const PromptCase& c : cases) {
            QWidget window;
            window.setGeometry(window_at);
            window.show();
            PromptBox* box = make_prompt(&window, PromptKind::warning);
            box->setText(QString::fromUtf8(c.message));
            box->setInformativeText(QString::fromUtf8(c.detail));
            std::vector<QPushButton*> buttons;
            for (int i = 0; i < c.answers; ++i) {
                // The roles differ on purpose: the button row may sort them by role, while
                // `buttons` keeps the order of adding, so index 0 stays the default answer
                // wherever it stands on screen.
                const auto role = i == 0   ? QMessageBox::AcceptRole
                                  : i == 1 ? QMessageBox::RejectRole
                                           : QMessageBox::DestructiveRole;
                // Labels as long as the German ones ("Nicht speichern").
                buttons.push_back(
                    box->addButton(QStringLiteral("Longer answer number %1").arg(i), role));
            }
            box->setDefaultButton(buttons.front());
            // With a single answer there is no buttons[1] to name.
            if (c.answers > 1) box->setEscapeButton(buttons[1]);
            // open() makes the box window-modal and returns, so the test can go on to measure it;
            // exec() would wait for an answer.
            box->open();
            QApplication::processEvents();
            ASSERT_TRUE(box->isVisible()) << c.what;
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            // Centred on its window.
            const QPoint off = box->frameGeometry().center() - window.frameGeometry().center();
            // QRect::center() rounds to whole pixels: a window 760 wide at x = 20 ends at 779 and
            // has its centre at 399, not 399.5. One pixel either way allows for this when one
            // width is even and the other odd.
            EXPECT_LE(std::abs(off.x()), 1) << c.what;
            EXPECT_LE(std::abs(off.y()), 1) << c.what;
            // The default answer filled, the others quiet.
            for (std::size_t i = 0; i < buttons.size(); ++i)
                EXPECT_EQ(button_variant(buttons[i]),
                          i == 0 ? ButtonVariant::Primary : ButtonVariant::Secondary)
                    << c.what << " " << i;
            // Every answer whole: no button narrower than its label asks for.
            for (QPushButton* b : buttons) {
                // The size hint already reflects the button's style and label, so this holds for
                // whatever font the machine has, without fixed pixel numbers.
                EXPECT_GE(b->width(), b->sizeHint().width()) << c.what << " " << b->width();
                EXPECT_GE(b->height(), b->sizeHint().height()) << c.what << " " << b->height();
            }
            // The program's surface, not the toolkit's grey.
            EXPECT_EQ(box->palette().color(QPalette::Window), entry(ui::pal::raised_surface));
            // No narrow column: the detail runs at least the column's least width, and a
            // detail that fits on one line at the widest stays on one line.
            if (*c.detail) {
                // QMessageBox has no accessor for this label, so it is found by the object name Qt
                // gives it. Should Qt rename it, the assertion below fails rather than the checks
                // being skipped.
                auto* detail =
                    box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
                ASSERT_TRUE(detail) << c.what;
                EXPECT_GE(detail->width(), PromptBox::min_text_width) << c.what;
                const int one_line = detail->fontMetrics().horizontalAdvance(detail->text());
                // Whole division drops the few pixels of padding: a height of 20 with a line
                // spacing of 17 counts as one line. The upper bound for longer texts follows from
                // the least width: a text 2.5 times as long as that may take at most 3 lines.
                const int lines = detail->height() / detail->fontMetrics().lineSpacing();
                if (one_line <= PromptBox::max_text_width)
                    EXPECT_EQ(lines, 1) << c.what;
                else
                    EXPECT_LE(lines, one_line / PromptBox::min_text_width + 1) << c.what;
            }
            // Closes the prompt first, then deletes it while its window still exists; the window
            // leaves scope at the end of the pass.
            box->done(0);
            delete box;
        }
    }
}

// The download question: answers in one role, in the order given, under a message and a
// detail of two lines (German). The box grows to hold them: no answer is squeezed lower than
// its label asks for, and the row stands inside the box.
TEST(PromptBox, AnswersInOneRoleUnderATwoLineDetailKeepTheirHeight) {
    themed();
    QWidget window;
    window.setGeometry(20, 30, 760, 540);
    window.show();
    PromptBox* box = make_prompt(&window, PromptKind::download);
    box->setText(QStringLiteral("Den Motivfinder herunterladen?"));
    box->setInformativeText(
        QStringLiteral("222 MB, einmalig. Danach arbeitet es offline auf diesem Computer, und "
                       "nichts, was Sie öffnen, verlässt ihn."));
    // Both answers carry ActionRole, so roles cannot tell the main answer from the other one; the
    // explicit default decides which is filled.
    QPushButton* get = box->addButton(QStringLiteral("Herunterladen"), QMessageBox::ActionRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::ActionRole);
    box->setDefaultButton(get);
    // QMessageBox can work out an escape button from a reject role or from a lone button. Two
    // action answers offer neither, so it has to be named.
    box->setEscapeButton(cancel);
    box->open();
    QApplication::processEvents();
    for (QPushButton* b : {get, cancel}) {
        EXPECT_GE(b->height(), b->sizeHint().height()) << b->text().toStdString();
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        // A button's own geometry is relative to its parent, which need not be the box. mapTo()
        // brings its corner into the box's coordinates, so the containment check also catches a
        // row pushed past the bottom edge.
        const QRect in_box(b->mapTo(box, QPoint(0, 0)), b->size());
        EXPECT_TRUE(box->rect().contains(in_box)) << b->text().toStdString();
    }
    auto* detail = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(detail);
    // The point at y = height is the first row below the label, so equality means the two just
    // touch and is allowed.
    EXPECT_LE(detail->mapTo(box, QPoint(0, detail->height())).y(), get->mapTo(box, QPoint()).y())
        << "the detail ends above the answers";
    EXPECT_EQ(button_variant(get), ButtonVariant::Primary);
    EXPECT_EQ(button_variant(cancel), ButtonVariant::Secondary);
    // Its edge keeps 3:1 against its own surface, so a white box shows on a white window.
    const QImage shot = box->grab().toImage();
    const QColor surface = entry(ui::pal::raised_surface);
    // Takes the outermost pixel in the middle of each side; the last column and row are at width -
    // 1 and height - 1. The corners are left out.
    for (const QPoint at :
         {QPoint(0, box->height() / 2), QPoint(box->width() / 2, 0),
          QPoint(box->width() - 1, box->height() / 2), QPoint(box->width() / 2, box->height() - 1)})
        EXPECT_GE(contrast_of(shot.pixelColor(at), surface), 3.0) << at.x() << "," << at.y();
    // Three pixels in, the surface must have begun, so the contrast is reached by a thin edge and
    // not by a darker box.
    EXPECT_EQ(shot.pixelColor(3, box->height() / 2), surface);
    box->done(0);
    delete box;
}

// A message that fits the column on one line stays on one line: the column is measured as
// the label lays out its line, not a pixel short of it (the replace question in four
// languages, each under the widest column).
TEST(PromptBox, AMessageThatFitsTheColumnStaysOnOneLine) {
    themed();
    QWidget window;
    window.setGeometry(20, 30, 760, 540);
    window.show();
    for (const char* message : {"“taken-en-light-1280x720.psd” already exists. Replace it?",
                                "„taken-hu-light-1600x1000.psd” már létezik. Lecseréli?",
                                "„taken-sk-dark-1600x1000.psd“ už existuje. Nahradiť?",
                                "„taken-de-light-1280x720.psd“ ist bereits vorhanden. Ersetzen?"}) {
        PromptBox* box = make_prompt(&window, PromptKind::warning);
        box->setText(QString::fromUtf8(message));
        box->addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
        // Here the reject answer is the default, the usual choice for a question about replacing a
        // file.
        box->setDefaultButton(box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole));
        box->open();
        QApplication::processEvents();
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_TRUE(label);
        const QFontMetricsF fm(label->font());
        // Text widths depend on the fonts of the machine. A message that is wider than the column
        // there may wrap, so its line count is not checked.
        if (fm.horizontalAdvance(label->text()) <= PromptBox::max_text_width) {
            // Asks the label how tall its text is at the width it really got. With a spacing of 17
            // one line needs about 17 and two need 34, so anything below 34 is one line.
            EXPECT_LT(label->heightForWidth(label->width()), 2 * fm.lineSpacing()) << message;
            // Rounds up because a widget has whole pixels: an advance of 412.3 needs 413, and 412
            // would push the last word onto a second line.
            EXPECT_GE(label->width(), std::ceil(fm.horizontalAdvance(label->text()))) << message;
        }
        box->done(0);
        delete box;
    }
}

// No default is set here, and the accept answer is added second, so neither the caller nor the
// order of adding can be what picks the filled button: it has to come from the role.
TEST(PromptBox, ATwoAnswerBoxWithoutADefaultFillsItsAcceptAnswer) {
    themed();
    QWidget window;
    window.setGeometry(50, 60, 700, 500);
    window.show();
    PromptBox* box = make_prompt(&window, PromptKind::info);
    box->setText(QStringLiteral("Done"));
    QPushButton* later = box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    QPushButton* now = box->addButton(QStringLiteral("Now"), QMessageBox::AcceptRole);
    box->open();
    QApplication::processEvents();
    EXPECT_EQ(button_variant(now), ButtonVariant::Primary);
    EXPECT_EQ(button_variant(later), ButtonVariant::Secondary);
    box->done(0);
    delete box;
}

// Two areas with the same tall page are shown side by side, one marked and one not. The unmarked
// one is the control: it proves that a normal bar takes width here, so the full width of the
// marked one means something.
TEST(OverlayScrollbars, TheBarFloatsOverTheContentWithoutArrows) {
    themed();
    QScrollArea area;
    area.resize(400, 300);
    auto* tall = new QWidget;
    tall->setMinimumSize(300, 2000);
    area.setWidget(tall);
    area.setWidgetResizable(true);
    QScrollArea plain;
    plain.resize(400, 300);
    auto* tall2 = new QWidget;
    tall2->setMinimumSize(300, 2000);
    plain.setWidget(tall2);
    use_overlay_scrollbars(&area);
    area.show();
    plain.show();
    QApplication::processEvents();
    QScrollBar* bar = area.verticalScrollBar();
    // The extent is asked of the bar's own style with the bar passed in, since a style can answer
    // differently for each widget.
    EXPECT_EQ(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar),
              overlay_scrollbar_width);
    // The frame is drawn on both sides and so comes off twice; nothing else may be missing from
    // the width.
    EXPECT_EQ(area.viewport()->width(), area.width() - 2 * area.frameWidth())
        << "the page keeps its whole width";
    EXPECT_LT(plain.viewport()->width(), plain.width() - 2 * plain.frameWidth())
        << "an unmarked area keeps the toolkit's bar beside its content";
    // The sub-control rectangles are asked for directly, on a bar of a fixed 300 px, with the
    // range and page step that the real bar got from its content. The position is the bar's
    // current value, so the handle is measured where it stands.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.pageStep = bar->pageStep();
    opt.sliderPosition = bar->value();
    opt.rect = QRect(0, 0, overlay_scrollbar_width, 300);
    // An empty rectangle for the "add line" part means no arrow takes up room in the groove.
    EXPECT_TRUE(bar->style()
                    ->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, bar)
                    .isEmpty());
    const QRect handle =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    // A handle in proportion is about 300 × 300 / 2000 = 45 px long, between the least length of
    // 32 that can still be grabbed and a third of the bar.
    EXPECT_GE(handle.height(), 32);
    EXPECT_LT(handle.height(), 300 / 3) << "a page of 300 in 2000";
}

TEST(FileDialog, QtsOwnDialogOpensAtMostOfItsWindowWithinReadableBounds) {
    struct Case {
        QSize window, dialog;
    };
    // The sizes are four fifths of the window, held between 760 × 480 and 1040 × 700: 1280 × 720
    // gives 1024 × 576, 1600 × 1000 would give 1280 × 800 and is capped, 900 × 560 would give 720
    // × 448 and is raised. The lower bound wins even over a smaller window, as in the last row.
    const Case cases[] = {{{1280, 720}, {1024, 576}},
                          {{1600, 1000}, {1040, 700}},
                          {{2560, 1440}, {1040, 700}},
                          {{900, 560}, {760, 480}},
                          {{600, 400}, {760, 480}}};
    for (const Case& c : cases) EXPECT_EQ(file_dialog_size(c.window), c.dialog) << c.window.width();

    themed();
    QWidget window;
    window.resize(1280, 720);
    window.show();
    QFileDialog* d = make_file_dialog(&window, QStringLiteral("open-dialog"));
    EXPECT_EQ(d->objectName(), QStringLiteral("open-dialog"));
    EXPECT_EQ(d->size(), QSize(1024, 576));
    EXPECT_EQ(d->viewMode(), QFileDialog::Detail);
    EXPECT_TRUE(d->testAttribute(Qt::WA_DeleteOnClose));
    // Qt's own dialog: its answers are the program's buttons, Save filled, also after a change
    // of mode made them again.
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->open();
    QApplication::processEvents();
    auto* row = d->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(row);
    int primary = 0;
    for (QAbstractButton* b : row->buttons()) {
        const auto v = button_variant(b);
        // The assertion comes before the optional is read: a button without a variant ends the
        // test here.
        ASSERT_TRUE(v) << b->text().toStdString();
        // Adds 1 for each filled button, so the check after the loop catches both none and more
        // than one.
        primary += *v == ButtonVariant::Primary;
        EXPECT_TRUE(b->icon().isNull()) << "no stock picture beside the label";
    }
    EXPECT_EQ(primary, 1);
    // The dialog deletes itself on close, so a plain pointer could be left dangling. The QPointer
    // turns null when that happens.
    QPointer<QFileDialog> gone = d;
    d->reject();  // deletes itself once closed
    // Closing only posts the deletion, and no event loop runs here to carry it out, so the event
    // is sent by hand. The delete that follows does nothing if the dialog is already gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete gone.data();
}

// Qt's own dialog speaks the program's language, which the toolkit alone would not without
// its catalogues: its labels and its answers in each mode, in German and in French.
TEST(FileDialog, QtsOwnDialogSpeaksTheProgramsLanguage) {
    themed();
    struct Case {
        int language;
        QFileDialog::AcceptMode mode;
        bool folder;
        const char *accept, *cancel, *name;
    } cases[] = {
        {1, QFileDialog::AcceptSave, false, "Speichern", "Abbrechen", "Dateiname:"},
        {1, QFileDialog::AcceptOpen, false, "Öffnen", "Abbrechen", "Dateiname:"},
        {2, QFileDialog::AcceptOpen, true, "Choisir", "Annuler", "Nom du fichier :"},
        {0, QFileDialog::AcceptSave, false, "Save", "Cancel", "File name:"},
    };
    QWidget window;
    window.resize(1280, 720);
    window.show();
    for (const Case& c : cases) {
        // The language is set before the dialog is made, while the mode is changed after it, so
        // labels that Qt renews on a change of mode are covered as well.
        l10n::set_ui_language(std::uint8_t(c.language));
        QFileDialog* d = make_file_dialog(&window, QStringLiteral("save-dialog"));
        d->setAcceptMode(c.mode);
        // In folder mode the accept answer is a word of its own, "Choisir", and not the one for
        // opening a file.
        if (c.folder) d->setFileMode(QFileDialog::Directory);
        d->open();
        QApplication::processEvents();
        auto* row = d->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(row);
        QStringList answers;
        // Button texts may carry an "&" for the keyboard mnemonic; it is removed so that the words
        // compare whole.
        for (QAbstractButton* b : row->buttons()) answers << b->text().remove(QLatin1Char('&'));
        EXPECT_TRUE(answers.contains(QString::fromUtf8(c.accept)))
            << c.accept << " in " << answers.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(answers.contains(QString::fromUtf8(c.cancel))) << c.cancel;
        EXPECT_EQ(d->labelText(QFileDialog::FileName), QString::fromUtf8(c.name));
        QPointer<QFileDialog> gone = d;
        d->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete gone.data();
    }
    // The language is global, so English is put back for the tests that come after.
    l10n::set_ui_language(0);
}

// What the dialog's file list shows in the columns of the entry `name`: size, kind and date.
QStringList listed(QFileDialog& d, const QString& name) {
    auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree) return {};
    const QAbstractItemModel* m = tree->model();
    // Stays invalid until the entry turns up. The file model reads the folder in the background,
    // so the rows, and later their details, arrive while the wait below runs events.
    QModelIndex row;
    (void)QTest::qWaitFor([&] {
        // The root index is asked for again on each poll, since the view may be given another one
        // while the folder loads.
        for (int r = 0; r < m->rowCount(tree->rootIndex()); ++r)
            if (m->index(r, 0, tree->rootIndex()).data().toString() == name)
                row = m->index(r, 0, tree->rootIndex());
        // A row can appear before its details; the date column being filled is the sign that the
        // entry is complete.
        return row.isValid() && !row.siblingAtColumn(3).data().toString().isEmpty();
    });
    // The outcome of the wait is read here: an entry that never came gives an empty list, which
    // fails the caller's comparison instead of reading an invalid index.
    if (!row.isValid()) return {};
    return {row.siblingAtColumn(1).data().toString(), row.siblingAtColumn(2).data().toString(),
            row.siblingAtColumn(3).data().toString()};
}

// The file list's sizes, kinds and dates speak the program's language, not the system's locale,
// and follow a change of language: the kinds from the program's own table.
TEST(FileDialog, TheFileListsSizesKindsAndDatesSpeakTheProgramsLanguage) {
    themed();
    QTemporaryDir folder;
    const QDir dir(folder.path());
    dir.mkdir(QStringLiteral("inner"));
    // A fixed date and time, with a day above 12 and a single-digit minute, shows the order of day
    // and month and the leading zero in each language.
    const QDateTime when(QDate(2026, 12, 29), QTime(10, 5));
    // The sizes cover the wording for zero bytes and a round 2048 / 1024 = 2.00 KiB. README has no
    // suffix and so must get the plain word for a file.
    const std::pair<const char*, int> files[] = {{"a.jpg", 0}, {"notes.txt", 2048}, {"README", 1}};
    for (const auto& [name, size] : files) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        f.close();
        // The file is written and closed first and then opened again for its date, because a later
        // write would move the modification time; setFileTime() needs an open file.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    struct Case {
        int language;
        const char *jpeg_size, *jpeg_kind, *date, *text_size, *text_kind, *plain, *folder;
    } cases[] = {
        {1, "0 Bytes", "JPEG-Bild", "29.12.26 10:05", "2,00 KiB", "TXT-Datei", "Datei", "Ordner"},
        {2, "0 octets", "Image JPEG", "29/12/2026 10:05", "2,00 Kio", "Fichier TXT", "Fichier",
         "Dossier"},
        {4, "0 bájt", "JPEG-kép", "2026. 12. 29. 10:05", "2,00 KiB", "TXT-fájl", "Fájl", "Mappa"},
        {0, "0 bytes", "JPEG image", "12/29/26 10:05 AM", "2.00 KiB", "TXT file", "File", "Folder"},
    };
    QWidget window;
    window.resize(1280, 720);
    window.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        l10n::set_ui_language(std::uint8_t(c.language));
        QFileDialog* d = make_file_dialog(&window, QStringLiteral("open-dialog"));
        d->setDirectory(folder.path());
        d->open();
        // No events are run after open(): listed() waits for its own entry, so the four calls may
        // come in any order.
        const QStringList jpeg = listed(*d, QStringLiteral("a.jpg"));
        const QStringList text = listed(*d, QStringLiteral("notes.txt"));
        const QStringList plain = listed(*d, QStringLiteral("README"));
        const QStringList inner = listed(*d, QStringLiteral("inner"));
        const auto u = [](const char* s) { return QString::fromUtf8(s); };
        // Joins the three columns into one string, so a failure prints size, kind and date
        // together.
        const auto shown = [](const QStringList& l) {
            return l.join(QStringLiteral(" | ")).toStdString();
        };
        EXPECT_EQ(shown(jpeg), shown({u(c.jpeg_size), u(c.jpeg_kind), u(c.date)}));
        // value() gives an empty string when the list is too short, so a missing entry fails here
        // without an index out of range.
        EXPECT_EQ(text.value(0).toStdString(), c.text_size);
        EXPECT_EQ(text.value(1).toStdString(), c.text_kind);
        EXPECT_EQ(plain.value(1).toStdString(), c.plain);
        EXPECT_EQ(inner.value(1).toStdString(), c.folder);
        QPointer<QFileDialog> gone = d;
        d->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete gone.data();
    }
    l10n::set_ui_language(0);
}

// A swatch the colour of the sheet stays visible on it: its edge keeps 3:1 against the sheet,
// white on the light sheet and black and near-black on the dark one, while its middle shows
// the colour itself.
TEST(SwatchEdge, ASwatchTheSheetsOwnColourKeepsAVisibleEdge) {
    for (bool dark : {false, true}) {
        test_app();
        // Sets the theme directly, since themed() would switch to light. It comes before `sheet`
        // is read and the card is built, as the palette entries depend on it.
        ui::apply_theme(dark);
        const QColor sheet = entry(ui::pal::raised_surface);
        for (const QColor& colour : {QColor(255, 255, 255), QColor(0, 0, 0), sheet}) {
            QWidget card;
            card.setAutoFillBackground(true);
            QPalette pal = card.palette();
            pal.setColor(QPalette::Window, sheet);
            // The card is painted in the sheet's colour, so the pixels around the swatch are what
            // it is really seen against.
            card.setPalette(pal);
            auto* col = new QVBoxLayout(&card);
            auto* grid = new SwatchGrid(QStringLiteral("swatches"), 4, &card);
            col->addWidget(grid);
            grid->set_swatches({{colour, [] { return QStringLiteral("one"); }},
                                {colour, [] { return QStringLiteral("two"); }}});
            card.resize(200, 80);
            card.show();
            QApplication::processEvents();
            QWidget* cell = grid->findChild<QWidget*>(QStringLiteral("1"));
            ASSERT_TRUE(cell);
            const QImage shot = card.grab().toImage();
            const QPoint at = cell->mapTo(&card, QPoint(0, 0));
            // The inner square spans 4..19 of the 24 px cell: its left edge at half height.
            const QColor edge = shot.pixelColor(at + QPoint(4, 12));
            const QColor middle = shot.pixelColor(at + QPoint(12, 12));
            // Two pixels in is still outside the inner square, so this must be bare sheet; it
            // shows that the edge found at 4 belongs to the square and not to a frame around the
            // cell.
            const QColor outside = shot.pixelColor(at + QPoint(2, 12));
            EXPECT_EQ(outside, sheet) << dark;
            EXPECT_EQ(middle, colour) << dark;
            EXPECT_GE(contrast_of(edge, sheet), 3.0)
                << (dark ? "dark " : "light ") << colour.name().toStdString() << " edge "
                << edge.name().toStdString();
        }
    }
    // Leaves the light theme behind, because the theme is shared by the whole process and the last
    // pass was dark.
    ui::apply_theme(false);
}

}  // namespace
