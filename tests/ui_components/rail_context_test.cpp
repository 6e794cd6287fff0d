// The tool rail and the context bar as views: buttons by id, what a click, a right click and
// the keys ask for, the two widths, and the order in which a narrowing bar gives up its hint
// and its controls.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>

#include "support/widgets_test_app.h"
#include "ui/components/appearance.h"
#include "ui/components/context_bar.h"
#include "ui/components/fit_label.h"
#include "ui/components/overflow_row.h"
#include "ui/components/popover.h"
#include "ui/components/tool_rail.h"
#include "ui/components/tooltip.h"

namespace {

using ui::components::ContextBar;
using ui::components::ToolRail;
using ui::components::ToolRailEntry;
using ui::components::ToolRailItem;

ToolRailEntry entry(const char* id, const char* label, char key) {
    ToolRailEntry e;
    e.id = id;
    e.label = [l = QString::fromLatin1(label)] { return l; };
    e.tooltip = [] { return QStringLiteral("Does a thing."); };
    e.shortcut = key;
    e.alias = [] { return std::optional<std::string>(); };
    e.icon = QStringLiteral("icons/square.svg");
    return e;
}

std::vector<ToolRailItem> items() {
    ToolRailEntry brush = entry("brush", "Brush", 'B');
    brush.alternates = {entry("pencil", "Pencil", 'B')};
    return {entry("move", "Move", 'V'), std::nullopt, brush, entry("eraser", "Eraser", 'E')};
}

struct Rail {
    bool app = (test_app(), true);
    QWidget window;
    ToolRail* rail = new ToolRail(QStringLiteral("rail"), &window);
    std::vector<std::string> asked;
    Rail() {
        rail->set_items(items());
        rail->set_active("move");
        rail->set_on_select([this](const std::string& id) {
            asked.push_back(id);
            // The caller decides; here it takes every request.
            rail->set_active(id);
        });
        window.resize(200, 600);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget* button(const char* id) { return window.findChild<QWidget*>(QLatin1String(id)); }
};

std::optional<ui::Tip> tip_of(QWidget* w) {
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), w->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(w, &help);
    auto* view = dynamic_cast<ui::components::TipView*>(ui::components::shown_tip());
    if (!view) return std::nullopt;
    ui::Tip tip = view->tip();
    view->close();
    return tip;
}

TEST(ToolRailView, ClicksAndKeysAskTheCaller) {
    Rail r;
    auto* field = new QLineEdit(&r.window);
    field->move(100, 0);
    field->show();
    field->setFocus();
    QWidget* brush = r.button("rail-brush");
    ASSERT_TRUE(brush);
    QTest::mouseClick(brush, Qt::LeftButton);
    EXPECT_EQ(r.asked, std::vector<std::string>{"brush"});
    EXPECT_TRUE(field->hasFocus()) << "a click leaves the keyboard where it was";
    EXPECT_TRUE(brush->property("selected").toBool());

    r.rail->setFocus();
    QTest::keyClick(r.rail, Qt::Key_Down);
    QTest::keyClick(r.rail, Qt::Key_Down);  // the last group: nothing more
    QTest::keyClick(r.rail, Qt::Key_Home);
    EXPECT_EQ(r.asked, (std::vector<std::string>{"brush", "eraser", "move"}));
    EXPECT_EQ(r.rail->focusPolicy(), Qt::TabFocus);
}

TEST(ToolRailView, TheGroupMenuOpensOnRightClickAndClosesBeforeItSelects) {
    Rail r;
    QWidget* brush = r.button("rail-brush");
    QContextMenuEvent none(QContextMenuEvent::Mouse, QPoint(4, 4), QPoint(4, 4));
    QApplication::sendEvent(r.button("rail-move"), &none);
    EXPECT_FALSE(r.window.findChild<ui::components::Popover*>(QStringLiteral("rail-move-flyout")));

    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(4, 4), QPoint(4, 4));
    QApplication::sendEvent(brush, &menu);
    auto* flyout = brush->findChild<ui::components::Popover*>(QStringLiteral("rail-brush-flyout"));
    ASSERT_TRUE(flyout);
    EXPECT_TRUE(flyout->is_open());
    EXPECT_TRUE(r.asked.empty()) << "opening the menu selects nothing";
    bool open_when_asked = true;
    r.rail->set_on_select([&](const std::string& id) {
        open_when_asked = flyout->is_open();
        r.asked.push_back(id);
        r.rail->set_active(id);
    });
    QWidget* pencil = flyout->findChild<QWidget*>(QStringLiteral("pencil"));
    ASSERT_TRUE(pencil);
    QTest::mouseClick(pencil, Qt::LeftButton);
    EXPECT_EQ(r.asked, std::vector<std::string>{"pencil"});
    EXPECT_FALSE(open_when_asked);

    // The alternate stands in the group's place, under the group's id, as its anchor says.
    EXPECT_EQ(brush->property("shown-tool").toString(), QStringLiteral("pencil"));
    EXPECT_EQ(brush->property("tour-anchor").toString(), QStringLiteral("tool: pencil"));
    r.rail->setFocus();
    QTest::keyClick(r.rail, Qt::Key_Down);  // an alternate is active: the keys do nothing
    EXPECT_EQ(r.asked.size(), 1u);
    r.rail->set_active("eraser");
    EXPECT_EQ(brush->property("shown-tool").toString(), QStringLiteral("brush"));
}

TEST(ToolRailView, WidthsTipsAndRebuilds) {
    Rail r;
    ui::Appearance::instance().advanced().set(false);
    r.rail->set_compact(std::nullopt);
    EXPECT_EQ(r.rail->width(), 72);
    r.rail->set_compact(true);
    EXPECT_EQ(r.rail->width(), 52);
    EXPECT_EQ(r.button("rail-move")->size(), QSize(40, 40));
    r.rail->set_compact(false);
    EXPECT_EQ(r.button("rail-move")->width(), 64);

    const auto group = tip_of(r.button("rail-brush"));
    const auto single = tip_of(r.button("rail-move"));
    ASSERT_TRUE(group && single);
    EXPECT_EQ(group->description, "Does a thing. Right-click for more tools like this");
    EXPECT_EQ(single->description, "Does a thing.");
    EXPECT_EQ(single->shortcut, "v");

    // The same groups with new texts re-text the buttons without building them again.
    const int builds = r.rail->builds();
    r.rail->set_items(items());
    EXPECT_EQ(r.rail->builds(), builds);
    r.rail->set_items({entry("move", "Move", 'V')});
    EXPECT_EQ(r.rail->builds(), builds + 1);
    EXPECT_FALSE(r.button("rail-brush"));
}

// A control that wants a fixed width.
class Block : public QWidget {
  public:
    Block(const char* id, int w) : w_(w) {
        setObjectName(QLatin1String(id));
        setMinimumSize(w, 24);
    }
    QSize sizeHint() const override { return QSize(w_, 24); }

  private:
    int w_;
};
QWidget* block(const char* id, int w) {
    return new Block(id, w);
}

TEST(ContextBarView, TheHintGivesWayBeforeAnyControl) {
    test_app();
    QWidget window;
    auto* bar = new ContextBar(&window);
    int copies = 0;
    auto make = [] {
        return std::vector<QWidget*>{block("a", 100), block("b", 100), block("c", 100)};
    };
    bar->set_controls(make());
    bar->set_rebuild([&] {
        ++copies;
        return std::vector<QWidget*>{block("a", 100), block("b", 100), block("c", 100)};
    });
    bar->set_hint(
        QStringLiteral("Drag to paint. Hold Shift to draw straight lines between clicks."));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* hint = bar->hint_label();
    auto* row = bar->row();
    struct Step {
        int width;
        bool hint_cut, hint_hidden;
        int lines;  // the lines the hint's text takes at its width
        std::vector<bool> hidden;
    } steps[] = {
        {1200, false, false, 1, {false, false, false}},
        // 24 px of padding, three controls and their gaps take 348 px; the hint area the rest.
        // Short of one line the hint wraps into a second, and is cut only when two are not
        // enough.
        {680, false, false, 2, {false, false, false}},
        {600, false, false, 2, {false, false, false}},
        {520, true, false, 3, {false, false, false}},
        {450, true, true, 1, {false, false, false}},
        {380, true, true, 1, {false, false, false}},
        {300, true, true, 1, {false, false, true}},
        {200, true, true, 1, {false, true, true}},
        {1200, false, false, 1, {false, false, false}},  // widening brings all back
    };
    const QFontMetricsF fm(hint->font());
    for (const auto& s : steps) {
        bar->resize(s.width, 44);
        QApplication::processEvents();
        EXPECT_EQ(bar->height(), 44);
        EXPECT_EQ(hint->flags().overflowing, s.hint_cut) << s.width << " " << hint->width();
        EXPECT_EQ(hint->flags().hidden, s.hint_hidden) << s.width;
        EXPECT_EQ(hint->lines_needed(), s.lines) << s.width << " " << hint->width();
        EXPECT_EQ(row->hidden(), s.hidden) << s.width;
        // Whole or cut, every drawn line fits the label's width, and the lines fit the bar.
        const QStringList shown = hint->shown_text().split(QLatin1Char('\n'));
        EXPECT_LE(shown.size(), 2) << s.width;
        for (const QString& line : shown)
            EXPECT_LE(fm.horizontalAdvance(line), hint->width() + 0.5) << s.width;
        EXPECT_LE(hint->mapTo(bar, QPoint(0, hint->height())).y(), 44) << s.width;
        EXPECT_GE(hint->mapTo(bar, QPoint(0, 0)).y(), 0) << s.width;
        // Wrapped whole, the lines hold every word of the text, in order.
        if (!s.hint_cut && !s.hint_hidden) {
            EXPECT_EQ(shown.join(QLatin1Char(' ')), hint->text()) << s.width;
        }
        if (s.hint_cut && !s.hint_hidden) {
            EXPECT_TRUE(shown.last().endsWith(QChar(0x2026))) << s.width;
            EXPECT_TRUE(hint->tip_active()) << s.width;
        }
    }
    // Without a hint the controls stay packed at the left.
    bar->set_hint(std::nullopt);
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("a"))->mapTo(bar, QPoint(0, 0)).x(), 12);

    bar->resize(300, 44);
    QApplication::processEvents();
    row->open_more();
    ASSERT_TRUE(row->popover());
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(row->popover()->findChild<QWidget*>(QStringLiteral("c")));
    EXPECT_FALSE(row->popover()->findChild<QWidget*>(QStringLiteral("a")));
    row->close_more();
}

// Once a control has stepped back the hint has gone, even where the room beside the More
// button would hold it: a wide control that does not fit leaves that room to no hint.
TEST(ContextBarView, NoHintShowsWhileAControlIsInTheMorePanel) {
    test_app();
    QWidget window;
    auto* bar = new ContextBar(&window);
    bar->set_controls({block("a", 100), block("wide", 300)});
    bar->set_rebuild([] { return std::vector<QWidget*>{block("a", 100), block("wide", 300)}; });
    bar->set_hint(QStringLiteral("Paint with the main colour."));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Step {
        int width;
        std::vector<bool> hidden;
        bool hint_shown;
    } steps[] = {
        {1000, {false, false}, true},
        // 24 px of padding, 100 + 12 + 28 for the first control and the More button: the
        // hint area would still have some 170 px.
        {360, {false, true}, false},
        {1000, {false, false}, true},
    };
    for (const Step& s : steps) {
        bar->resize(s.width, 44);
        QApplication::processEvents();
        EXPECT_EQ(bar->row()->hidden(), s.hidden) << s.width;
        EXPECT_EQ(!bar->hint_label()->shown_text().isEmpty(), s.hint_shown)
            << s.width << ": the hint shows \"" << bar->hint_label()->shown_text().toStdString()
            << "\" in " << bar->hint_label()->width() << " px";
    }
}

}  // namespace
