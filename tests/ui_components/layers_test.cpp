// The layer list as assistive tools and the eye see it: the accessible tree of the list, its
// rows and their buttons; the colour marker leading a row; the dragged row's floating shadows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>
#include <memory>
#include <vector>

#include "support/widgets_test_app.h"
#include "ui/components/layers.h"
#include "ui/components/theme.h"

namespace {

using ui::components::LayerList;
using ui::components::LayerRow;

// Sets only the key and the name. The other fields keep their defaults, which the tests lean on: a
// row made this way is expected to offer "Hide", so it starts out visible.
LayerRow make_row(std::string key, std::string name) {
    LayerRow r;
    r.key = std::move(key);
    r.name = std::move(name);
    return r;
}

// The role and name are copied out of an interface, so a test can compare them after the tree has
// been walked.
struct Node {
    QAccessible::Role role;
    QString name;
};

// Reads the direct children of a node and checks the links both ways while doing so. A null child
// is reported as a failure and skipped, so the result can be shorter than childCount(); callers
// assert its size before they index into it.
std::vector<Node> children_of(QAccessibleInterface* a) {
    std::vector<Node> out;
    for (int i = 0; i < a->childCount(); ++i) {
        QAccessibleInterface* c = a->child(i);
        EXPECT_NE(c, nullptr);
        if (!c) continue;
        // Going down by index and back up by lookup must agree: the child at 1 has to report index
        // 1 and name this same node as its parent.
        EXPECT_EQ(a->indexOfChild(c), i);
        EXPECT_EQ(c->parent(), a) << c->text(QAccessible::Name).toStdString();
        out.push_back({c->role(), c->text(QAccessible::Name)});
    }
    return out;
}

// Puts a list in a shown window and records the keys that its callbacks receive, in order. The
// window is the list's parent and deletes it, so the list is held by a plain pointer.
class LayerListAccess : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ui::apply_theme(false);
        window = std::make_unique<QWidget>();
        list = new LayerList(QStringLiteral("layers"), window.get());
        list->set_on_select([this](const std::string& k) { selected.push_back(k); });
        list->set_on_toggle_visible([this](const std::string& k) { shown.push_back(k); });
        // Nothing is recorded here because no test in this fixture presses a lock button.
        list->set_on_toggle_lock([](const std::string&) {});
        list->set_on_toggle_fold([this](const std::string& k) { folded.push_back(k); });
        window->resize(320, 300);
        list->resize(320, 300);
        window->show();
    }
    // Qt caches the interface for an object and owns it, so the tests never delete what this
    // returns.
    QAccessibleInterface* list_iface() { return QAccessible::queryAccessibleInterface(list); }

    std::unique_ptr<QWidget> window;
    LayerList* list = nullptr;
    std::vector<std::string> selected, shown, folded;
};

TEST_F(LayerListAccess, TheTreeNamesTheListItsRowsAndTheirButtons) {
    // Giving folded a value, even false, is what makes this row expandable; the second row leaves
    // it alone and is expected not to be. False also means expanded, so both states are checked as
    // true for the group.
    LayerRow group = make_row("7", "Group 1");
    group.folded = false;
    group.has_effects = true;
    LayerRow hidden = make_row("3", "Layer 1");
    hidden.visible = false;
    hidden.locked = true;
    hidden.depth = 1;
    // The second argument is the key of the selected row, not an index: "3" selects the row at
    // index 1.
    list->set_rows({group, hidden}, std::string("3"));

    QAccessibleInterface* a = list_iface();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::List);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("layers"));
    const std::vector<Node> rows = children_of(a);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].role, QAccessible::ListItem);
    EXPECT_EQ(rows[0].name, QStringLiteral("Group 1"));
    EXPECT_EQ(rows[1].name, QStringLiteral("Layer 1"));
    EXPECT_FALSE(a->child(0)->state().selected);
    EXPECT_TRUE(a->child(0)->state().selectable);
    EXPECT_TRUE(a->child(1)->state().selected);
    EXPECT_TRUE(a->child(0)->state().expandable);
    EXPECT_TRUE(a->child(0)->state().expanded);
    EXPECT_FALSE(a->child(1)->state().expandable);

    struct Case {
        int row;
        std::vector<QString> buttons;
    };
    // The order matters: fold, effects, visibility, lock. Names tell what a press would do, so the
    // hidden, locked row offers "Show" and "Unlock". It has neither a fold state nor effects,
    // which leaves it two buttons against the group's four.
    const Case cases[] = {
        {0,
         {QStringLiteral("Fold the group: Group 1"),
          QStringLiteral("Has effects such as a shadow or an outline. Click to change them."),
          QStringLiteral("Hide: Group 1"), QStringLiteral("Lock: Group 1")}},
        {1, {QStringLiteral("Show: Layer 1"), QStringLiteral("Unlock: Layer 1")}},
    };
    for (const Case& c : cases) {
        const std::vector<Node> buttons = children_of(a->child(c.row));
        ASSERT_EQ(buttons.size(), c.buttons.size()) << c.row;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i].role, QAccessible::Button) << c.row;
            EXPECT_EQ(buttons[i].name, c.buttons[i]) << c.row;
        }
    }
}

TEST_F(LayerListAccess, TheTreeFollowsNewRowsOrderAndSelection) {
    list->set_rows({make_row("1", "Bottom"), make_row("2", "Top")}, std::string("1"));
    QAccessibleInterface* a = list_iface();
    ASSERT_EQ(a->childCount(), 2);
    // Kept to prove that rows are matched by key: the object of key "1" must turn up at index 1
    // after the reorder, not be replaced by a new one.
    QObject* bottom = a->child(0)->object();
    // Reordered, renamed and the selection moved: the tree reads the new rows, same widgets.
    list->set_rows({make_row("2", "Top renamed"), make_row("1", "Bottom")}, std::string("2"));
    const std::vector<Node> rows = children_of(a);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Top renamed"));
    EXPECT_EQ(rows[1].name, QStringLiteral("Bottom"));
    EXPECT_TRUE(a->child(0)->state().selected);
    EXPECT_FALSE(a->child(1)->state().selected);
    EXPECT_EQ(a->child(1)->object(), bottom);
    // The button's name is built from the row's name, so a rename has to reach it too.
    EXPECT_EQ(a->child(0)->child(0)->text(QAccessible::Name), QStringLiteral("Hide: Top renamed"));
    // While a row is renamed its field comes first among the row's parts.
    list->set_on_rename([](const std::string&, const std::string&) {});
    list->begin_rename("1");
    ASSERT_GE(a->child(1)->childCount(), 1);
    EXPECT_EQ(a->child(1)->child(0)->role(), QAccessible::EditableText);
    // The list shrinks to the row whose rename is still open. Its accessible name must still be
    // the row's own, and the index past the end must give null.
    list->set_rows({make_row("1", "Bottom")}, std::nullopt);
    EXPECT_EQ(a->childCount(), 1);
    EXPECT_EQ(a->child(0)->text(QAccessible::Name), QStringLiteral("Bottom"));
    EXPECT_EQ(a->child(1), nullptr);
}

// Needs a platform with an active accessibility bridge (a desktop's AT-SPI); offscreen
// has none, and Qt hands events to no one there.
TEST_F(LayerListAccess, ChangesAreAnnouncedOnlyWhenSomethingChanged) {
    QAccessible::setActive(true);
    if (!QAccessible::isActive()) GTEST_SKIP() << "no accessibility bridge on this platform";
    // The update handler is a plain function pointer, so its lambda cannot capture; the list it
    // writes to has to be static. Static data outlives a run of the test, hence the clear that
    // follows.
    static std::vector<std::pair<QAccessible::Event, QObject*>> events;
    events.clear();
    // The handler is global to the process. The previous one is kept and put back at the end, and
    // the skip above comes before this point so that it has nothing to restore.
    const auto old = QAccessible::installUpdateHandler(
        [](QAccessibleEvent* e) { events.emplace_back(e->type(), e->object()); });
    list->set_rows({make_row("1", "Bottom"), make_row("2", "Top")}, std::string("1"));
    QAccessibleInterface* a = list_iface();
    QObject* bottom = a->child(0)->object();
    QObject* top = a->child(1)->object();
    // Drops the events of the first fill, so that only the coming update is judged.
    events.clear();
    // One call changes the order, one name and the selection together. "Bottom" keeps its name, so
    // it must get a state change but no name change.
    list->set_rows({make_row("2", "Top renamed"), make_row("1", "Bottom")}, std::string("2"));
    // Looks for a pair of type and object anywhere in the record, so neither the order of events
    // nor repeats matter.
    const auto saw = [&](QAccessible::Event type, QObject* o) {
        for (const auto& [t, obj] : events)
            if (t == type && obj == o) return true;
        return false;
    };
    EXPECT_TRUE(saw(QAccessible::ObjectReorder, list));
    EXPECT_TRUE(saw(QAccessible::NameChanged, top));
    EXPECT_TRUE(saw(QAccessible::StateChanged, bottom));
    EXPECT_TRUE(saw(QAccessible::Selection, top));
    EXPECT_FALSE(saw(QAccessible::NameChanged, bottom));
    events.clear();
    // The same rows and selection once more: not a single event may follow.
    list->set_rows({make_row("2", "Top renamed"), make_row("1", "Bottom")}, std::string("2"));
    EXPECT_TRUE(events.empty());
    QAccessible::installUpdateHandler(old);
}

TEST_F(LayerListAccess, PressActionsDoWhatAClickDoes) {
    LayerRow group = make_row("7", "Group 1");
    group.folded = true;
    list->set_rows({group, make_row("3", "Layer 1")}, std::nullopt);
    QAccessibleInterface* a = list_iface();
    // The assertion in here returns from the lambda only; the test itself carries on after it.
    const auto press = [](QAccessibleInterface* i) {
        QAccessibleActionInterface* act = i->actionInterface();
        ASSERT_NE(act, nullptr);
        EXPECT_TRUE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
        act->doAction(QAccessibleActionInterface::pressAction());
    };
    press(a->child(1));
    EXPECT_EQ(selected, std::vector<std::string>{"3"});
    QAccessibleInterface* fold = a->child(0)->child(0);
    EXPECT_EQ(fold->text(QAccessible::Name), QStringLiteral("Unfold the group: Group 1"));
    press(fold);
    EXPECT_EQ(folded, std::vector<std::string>{"7"});
    // This row has no fold or effects button, so its first child is the visibility button.
    QAccessibleInterface* eye = a->child(1)->child(0);
    EXPECT_EQ(eye->text(QAccessible::Name), QStringLiteral("Hide: Layer 1"));
    press(eye);
    EXPECT_EQ(shown, std::vector<std::string>{"3"});
    EXPECT_EQ(selected.size(), 1u);  // the buttons do not select their row
}

TEST(LayerRowMarker, APillOfTheMarkerColourLeadsTheRow) {
    test_app();
    ui::apply_theme(false);
    QWidget window;
    auto* list = new LayerList(QStringLiteral("markers"), &window);
    LayerRow marked = make_row("1", "Red");
    // Hue 0 at full saturation and half lightness is pure red, the 255, 0, 0 looked for in the
    // pixels below.
    marked.marker = ui::Hsla{0, 1, 0.5f, 1};
    LayerRow plain = make_row("2", "Plain");
    list->set_rows({marked, plain}, std::nullopt);
    list->resize(300, 100);
    window.resize(300, 100);
    window.show();
    QApplication::processEvents();
    // A row widget's object name is the list's name, a dash and the row's key.
    auto* row_marked = list->findChild<QWidget*>(QStringLiteral("markers-1"));
    auto* row_plain = list->findChild<QWidget*>(QStringLiteral("markers-2"));
    ASSERT_TRUE(row_marked && row_plain);
    const QImage m = row_marked->grab().toImage();
    const QImage p = row_plain->grab().toImage();
    // The background is sampled at x 1, inside the 8 px padding and so left of the marker.
    const QRgb bg = m.pixel(1, 20);
    // 3 px wide from the 8 px padding, 20 px high in the 40 px row; the ends are round.
    EXPECT_EQ(QColor(m.pixel(9, 20)), QColor(255, 0, 0));
    // The marker covers x 8 to 10 and, centred in the row, y 10 to 29, as (40 - 20) / 2 = 10. So y
    // 13 is inside, while y 8 and 32 and x 7 and 12 are just outside.
    EXPECT_EQ(QColor(m.pixel(9, 13)), QColor(255, 0, 0));
    EXPECT_EQ(m.pixel(9, 8), bg);
    EXPECT_EQ(m.pixel(9, 32), bg);
    EXPECT_EQ(m.pixel(12, 20), bg);
    EXPECT_EQ(m.pixel(7, 20), bg);
    EXPECT_NE(m.pixel(8, 10), QColor(255, 0, 0).rgb());  // a rounded end, not a square one
    // The marker takes its width and a gap: the thumbnail box starts 11 px later.
    const auto box_left = [](const QImage& img) {
        // Scans the middle line for the first pixel that is neither the background of column 0 nor
        // the marker's red; -1 means that none was found.
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, 20) != img.pixel(0, 20) &&
                QColor(img.pixel(x, 20)) != QColor(255, 0, 0))
                return x;
        return -1;
    };
    EXPECT_EQ(box_left(p), 8);
    // 8 px of padding, 3 px of marker and 8 px of gap make 19.
    EXPECT_EQ(box_left(m), 19);
}

TEST(DragPreview, TheFloatingShadowFallsBelowTheBoxInEitherTheme) {
    test_app();
    struct Case {
        bool dark;
        bool opaque;
    };
    for (const Case c :
         {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        // Names the pass in each failure message, as all four share the same assertions.
        const std::string what =
            std::string(c.dark ? "dark" : "light") + (c.opaque ? " on the panel" : "");
        const ui::UiPalette& pal = ui::ui_palette(c.dark);
        const QColor panel = ui::to_qcolor(pal[ui::pal::panel_background]);
        // Without a colour the shadow stays translucent; with one it is blended onto that colour
        // in the image itself.
        const auto preview = ui::components::drag_row_preview(
            QStringLiteral("Layer 1"), pal, c.opaque ? std::optional<QColor>(panel) : std::nullopt);
        const QImage& img = preview.image;
        const QRect box = preview.box;
        ASSERT_EQ(box.height(), 32) << what;
        EXPECT_TRUE(img.rect().contains(box.adjusted(-1, -1, 1, 1))) << what;
        // Building a QColor from a pixel this way ignores its alpha, so this compares the colour
        // alone.
        EXPECT_EQ(QColor(img.pixel(box.left() + 3, box.center().y())),
                  ui::to_qcolor(pal[ui::pal::raised_surface]))
            << what;
        const int cx = box.center().x();
        // How much darker than the panel, as a share of its lightness, a pixel shows once the
        // preview is over the panel.
        const auto darkness = [&](int x, int y) {
            // fromRgba keeps the alpha, which the blend below needs.
            const QColor px = QColor::fromRgba(img.pixel(x, y));
            const double a = px.alphaF();
            // Blends the pixel over the panel, with red standing in for lightness. Black at alpha
            // 0.1 over a panel red of 0.9 gives 0.81, a darkness of 0.1. An opaque pixel counts as
            // it is, so both kinds of preview share one measure. The panel's red must be above 0,
            // as it is the divisor.
            const double l = px.redF() * a + panel.redF() * (1 - a);
            return (panel.redF() - l) / panel.redF();
        };
        // bottom() is the last row inside the box, so + 4 is the fourth pixel below it, just as
        // top() - 4 is the fourth above.
        const double below = darkness(cx, box.bottom() + 4);
        const double above = darkness(cx, box.top() - 4);
        EXPECT_GT(below, 0.02) << what;
        // The margin demands a clear difference, so a shadow spread evenly around the box would
        // not pass.
        EXPECT_GT(below, above + 0.02) << what;
        // Far from the box nothing is drawn; on the panel, where the shadow shows it is opaque.
        EXPECT_EQ(QColor::fromRgba(img.pixel(0, 0)).alpha(), 0) << what;
        if (c.opaque) {
            EXPECT_EQ(QColor::fromRgba(img.pixel(cx, box.bottom() + 4)).alpha(), 255) << what;
            EXPECT_EQ(QColor::fromRgba(img.pixel(box.left() - 1, box.center().y())).alpha(), 255)
                << what;
        }
        if (!c.dark) {
            // The light theme's shadow sits 4 px low: 12 px above the box it has all but faded,
            // 12 px below it still shows.
            EXPECT_NEAR(darkness(cx, box.top() - 12), 0.0, 0.004) << what;
            // With the 4 px shift this point is 8 px from the shadow's lower edge, while the one
            // above the box is 16 px from its upper edge.
            EXPECT_GT(darkness(cx, box.bottom() + 12), 0.01) << what;
        }
    }
}

}  // namespace
