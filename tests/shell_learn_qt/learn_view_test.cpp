// The Learn panel's views over a real panel: ids, search, article, neighbours, keys, and one
// panel shared by two views.
#include "shell/learn/qt/learn_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <fstream>

#include "l10n/l10n.h"
#include "shell/app_record.h"
#include "shell/json_store.h"
#include "shell/learn/qt/rich_text.h"
#include "support/temp_folder.h"
#include "support/widgets_test_app.h"

namespace {

using shell::learn::LearnPanel;
using shell::learn::qt::LearnView;

// Each test builds its own LearnPanel and LearnView on top of this fixture, which supplies the
// application, the app record, a fixed UI language and a temporary folder. The tests look widgets
// up by object name, act on them or on the panel, let events run, then check both the widget tree
// and the panel's state.
class LearnViewTest : public ::testing::Test {
  protected:
    // The application has to exist before the first widget is made. The current language is saved
    // before it is set to 0, because the tests compare visible English labels such as "0 of 4
    // read"; TearDown puts the saved one back so later tests in the process are not affected.
    void SetUp() override {
        test_app();
        shell::set_app(shell::lumara_app_record());
        saved_ = l10n::ui_language();
        l10n::set_ui_language(0);
    }
    void TearDown() override { l10n::set_ui_language(saved_); }
    // Searches all descendants by object name and by class W. The result is null when the name is
    // absent or the widget is of another class, so EXPECT_FALSE(find(...)) checks absence, and a
    // call through the result needs the widget to be there.
    template <class W = QWidget>
    static W* find(QWidget& root, const char* id) {
        return root.findChild<W*>(QString::fromLatin1(id));
    }
    // Runs the events that are pending, so that changes a view makes in response to a click or a
    // panel change are in place before the next lookup. Tests that only assign panel.width call
    // view.refresh() themselves.
    static void settle() { QCoreApplication::processEvents(); }

    std::uint8_t saved_ = 0;
    // Must stay above data_: members are initialised in declaration order and data_ is built from
    // tmp_.path. Joining the path creates no folder, so a test that writes has to create it first.
    test_support::TempFolder tmp_;
    std::filesystem::path data_ = tmp_.path / "data";
};

TEST_F(LearnViewTest, TheListShowsEveryGuideAndASearchWithoutMatchesShowsTheEmptyState) {
    LearnPanel panel;
    // The second argument chooses the layout: false is the one beside the editor, true the Learn
    // tab.
    LearnView view(panel, false);
    view.resize(400, 700);
    EXPECT_TRUE(find(view, "learn-list"));
    for (const char* id : {"open", "tools", "crop", "text"}) EXPECT_TRUE(find(view, id)) << id;
    EXPECT_EQ(find<QLabel>(view, "learn-progress")->text(), "0 of 4 read");
    EXPECT_FALSE(find(view, "learn-empty"));

    // setText emits textChanged but not textEdited, so the search has to follow the former for
    // this to act like typing.
    find<QLineEdit>(view, "learn-search")->setText("zebra");
    settle();
    EXPECT_TRUE(find(view, "learn-empty"));
    EXPECT_FALSE(find(view, "crop"));
    EXPECT_FALSE(find(view, "learn-progress"));  // no group headers either

    // The spaces around the word must not count. The guide "tools" stays beside "crop" although
    // its id does not hold the word, while "open" drops out.
    find<QLineEdit>(view, "learn-search")->setText("  crop ");
    settle();
    EXPECT_TRUE(find(view, "crop"));
    EXPECT_TRUE(find(view, "tools"));
    EXPECT_FALSE(find(view, "open"));

    find<QLineEdit>(view, "learn-search")->setText("   ");  // spaces only: the whole list
    settle();
    EXPECT_TRUE(find(view, "open"));
    // The panel keeps the text exactly as entered; blanks are disregarded when the list is
    // filtered, not when the text is stored.
    EXPECT_EQ(panel.search_text(), "   ");
}

TEST_F(LearnViewTest, ARowOpensItsArticleWithItsNeighboursAndBackReturnsToTheList) {
    LearnPanel panel;
    LearnView view(panel, false);
    bool shown = false;
    std::string shown_id;
    // Records the call in locals, so the test can check that the button hands over the open guide
    // and leaves the panel on it.
    view.set_show_me([&](const shell::learn::LearnGuide& g) {
        shown = true;
        shown_id = g.id;
    });
    find<QAbstractButton>(view, "crop")->click();
    settle();
    EXPECT_EQ(panel.open_guide_id(), "crop");
    EXPECT_TRUE(find(view, "learn-article"));
    EXPECT_EQ(find<QLabel>(view, "learn-title")->text(), "Crop and straighten");
    // The place counts from one through the whole catalogue, not within the group: four "Start
    // here" guides come first, so the first guide of the next group is 4 + 1 = 5.
    EXPECT_EQ(find<QLabel>(view, "learn-place")->text(), "Guide 5 of 13");
    EXPECT_TRUE(find(view, "learn-previous"));
    find<QAbstractButton>(view, "learn-show-me")->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(shown_id, "crop");
    EXPECT_EQ(panel.open_guide_id(), "crop");  // Show me changes nothing in the panel

    // Moving on through a neighbour card must mark the new guide as read, just as opening it from
    // its row does.
    find<QAbstractButton>(view, "learn-next")->click();
    settle();
    EXPECT_EQ(panel.open_guide_id(), "brighten");
    EXPECT_TRUE(panel.is_read("brighten"));

    find<QAbstractButton>(view, "learn-back")->click();
    settle();
    // The id is optional and holds no value while the list is showing.
    EXPECT_FALSE(panel.open_guide_id());
    EXPECT_TRUE(find(view, "learn-list"));
    EXPECT_TRUE(find(view, "crop")->findChild<QWidget*>("learn-read"));  // marked read
}

TEST_F(LearnViewTest, TheFirstAndLastGuidesHaveOneNeighbourAndTheGridHasTwoColumnsFrom420) {
    LearnPanel panel;
    LearnView view(panel, false);
    // Opened through the panel rather than by a click: the view has to follow changes it did not
    // start itself. "open" is the first guide of the catalogue and "text" the last.
    panel.open_guide("open");
    settle();
    EXPECT_FALSE(find(view, "learn-previous"));
    EXPECT_TRUE(find(view, "learn-next"));
    panel.open_guide("text");
    settle();
    EXPECT_TRUE(find(view, "learn-previous"));
    EXPECT_FALSE(find(view, "learn-next"));

    // The breakpoint is inclusive. At 420.0 the second cell is row 0, column 1; at 419.9 there is
    // one column and the same cell moves to row 1, column 0.
    struct Case {
        float width;
        int next_row, next_column;
    } cases[] = {{420.0f, 0, 1}, {419.9f, 1, 0}};
    for (const Case& c : cases) {
        // No refresh() follows here, so opening the guide must bring the new width in, even on the
        // second pass, when "open" is already the open guide.
        panel.width = c.width;
        panel.open_guide("open");  // the next card stays in the second cell
        settle();
        QWidget* next = find(view, "learn-next");
        ASSERT_TRUE(next);
        auto* grid = qobject_cast<QGridLayout*>(next->parentWidget()->layout());
        ASSERT_TRUE(grid);
        // Starting from -1 makes a card that is not in the grid fail the comparisons below, since
        // getItemPosition leaves its outputs alone for an invalid index.
        int row = -1, column = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(next), &row, &column, &rs, &cs);
        EXPECT_EQ(row, c.next_row) << c.width;
        EXPECT_EQ(column, c.next_column) << c.width;
    }
}

// Where `id` stands in the grid that holds it: (row, column), or (-1, -1).
std::pair<int, int> cell_of(QWidget& root, const char* id) {
    QWidget* w = root.findChild<QWidget*>(QString::fromLatin1(id));
    // Looks at the layout of the direct parent only, so a widget nested one level deeper, or laid
    // out by something other than a grid, gives (-1, -1).
    auto* grid = w ? qobject_cast<QGridLayout*>(w->parentWidget()->layout()) : nullptr;
    if (!grid || grid->indexOf(w) < 0) return {-1, -1};
    int row = -1, column = -1, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(w), &row, &column, &rs, &cs);
    return {row, column};
}

TEST_F(LearnViewTest, TheLearnTabTakesColumnsAndNumberedCardsAtItsBreakpoints) {
    LearnPanel panel;  // marks in memory only
    LearnView view(panel, true);
    view.resize(1100, 900);
    using Cell = std::pair<int, int>;
    // Cells follow from the index and the column count. "save" has index 3: one column gives (3,
    // 0), two give (1, 1), three give (1, 0) and four give (0, 3). "brighten" has index 1, so it
    // moves from (1, 0) to (0, 1) when the groups get a second column at 612. The small picture
    // does not simply follow the width: it is used at 330, not at 415.9, again from 612 where two
    // columns share the space, and no more from 692.
    struct Case {
        float width;
        Cell save;      // the fourth "Start here" guide
        bool cards;     // the set drawn as numbered cards
        Cell brighten;  // the second guide of the first group
        bool narrow;    // the groups' rows with the small picture
    } cases[] = {
        // clang-format off
        {415.9f,  {3, 0}, false, {1, 0}, false},
        {416.0f,  {1, 1}, true,  {1, 0}, false},
        {611.9f,  {1, 1}, true,  {1, 0}, false},
        {612.0f,  {1, 1}, true,  {0, 1}, true},
        {632.0f,  {1, 0}, true,  {0, 1}, true},
        {691.9f,  {1, 0}, true,  {0, 1}, true},
        {692.0f,  {1, 0}, true,  {0, 1}, false},
        {848.0f,  {0, 3}, true,  {0, 1}, false},
        {330.0f,  {3, 0}, false, {1, 0}, true},
        // clang-format on
    };
    // The last row drops from 848 to 330 in one step, so the same view must also go back from four
    // columns to one.
    for (const Case& c : cases) {
        panel.width = c.width;
        // refresh() lays the page out before it returns; the lookups below run without settle().
        view.refresh();
        EXPECT_EQ(cell_of(view, "save"), c.save) << c.width;
        EXPECT_EQ(cell_of(view, "open"), Cell(0, 0)) << c.width;
        EXPECT_EQ(cell_of(view, "brighten"), c.brighten) << c.width;
        EXPECT_EQ(cell_of(view, "crop"), Cell(0, 0)) << c.width;
        QWidget* save = find(view, "save");
        ASSERT_TRUE(save);
        // Looked up inside the card, because other cards carry a badge with the same object name.
        auto* badge = save->findChild<QLabel*>("learn-badge");
        EXPECT_EQ(badge != nullptr, c.cards) << c.width;
        if (badge) {
            EXPECT_EQ(badge->text(), "4");
        }
        // A property that was not set also reads as false, so only the rows that expect true prove
        // that it is set.
        EXPECT_EQ(find(view, "brighten")->property("narrow").toBool(), c.narrow) << c.width;
        EXPECT_FALSE(find(view, "learn-search")) << "the start screen has the search field";
    }

    // A read guide's card trades its number for the check, and its meta line has no mark.
    panel.width = 1000;
    // Opening is what marks a guide as read; closing it again brings back the list with its cards.
    panel.open_guide("tools");
    panel.close_guide();
    settle();
    QWidget* tools = find(view, "tools");
    ASSERT_TRUE(tools && tools->findChild<QLabel*>("learn-badge"));
    EXPECT_TRUE(tools->findChild<QLabel*>("learn-badge")->property("read").toBool());
    EXPECT_TRUE(tools->findChild<QLabel*>("learn-badge")->text().isEmpty());
    EXPECT_FALSE(tools->findChild<QWidget*>("learn-read"));
    EXPECT_EQ(find<QLabel>(view, "learn-progress")->text(), "1 of 4 read");
    // Results take the groups' columns.
    panel.set_search_text("crop");
    settle();
    // "crop" stands before "tools" here although "tools" comes earlier in the catalogue, so
    // results are not in catalogue order.
    EXPECT_EQ(cell_of(view, "crop"), Cell(0, 0));
    EXPECT_EQ(cell_of(view, "tools"), Cell(0, 1));
    // One unit under the 612 breakpoint the results fall back to one column, which moves the
    // second result from (0, 1) to (1, 0).
    panel.width = 611;
    view.refresh();
    EXPECT_EQ(cell_of(view, "tools"), Cell(1, 0));
}

TEST_F(LearnViewTest, TheWideArticlePutsThePictureShowMeAndTheGroupBeside) {
    LearnPanel panel;  // marks in memory only
    LearnView view(panel, true);
    view.resize(1100, 900);
    // Exactly the width from which the article has its side column; 759.9 further down is the
    // other side of the same edge.
    panel.width = 760;
    panel.open_guide("brighten");
    settle();
    QWidget* aside = find(view, "learn-aside");
    ASSERT_TRUE(aside);
    EXPECT_TRUE(find(view, "learn-main")->isAncestorOf(find(view, "learn-body")));
    EXPECT_TRUE(find(view, "learn-main")->isAncestorOf(find(view, "learn-nav")));
    EXPECT_TRUE(aside->isAncestorOf(find(view, "learn-show-me")));
    EXPECT_TRUE(aside->isAncestorOf(find(view, "learn-group-list")));
    EXPECT_EQ(find<QLabel>(view, "learn-show-me-hint")->text(),
              "Opens a file to practise on and shows where to begin.");
    // The group's guides in catalogue order, the open one marked; a line opens its guide.
    for (const char* id : {"aside-crop", "aside-brighten", "aside-colour"})
        EXPECT_TRUE(find(view, id)) << id;
    // "open" belongs to "Start here", and the aside lists just the group of the open guide.
    EXPECT_FALSE(find(view, "aside-open"));
    EXPECT_TRUE(find<shell::learn::qt::GuideLink>(view, "aside-brighten")->current);
    EXPECT_FALSE(find<shell::learn::qt::GuideLink>(view, "aside-crop")->current);
    find<QAbstractButton>(view, "aside-colour")->click();
    settle();
    EXPECT_EQ(panel.open_guide_id(), "colour");
    // "brighten" was opened first, so its line now shows as read while "colour" is the open one.
    EXPECT_TRUE(find<shell::learn::qt::GuideLink>(view, "aside-brighten")->read);

    // Just under the breakpoint: one column, the group's list above the neighbours.
    panel.width = 759.9f;
    view.refresh();
    EXPECT_FALSE(find(view, "learn-aside"));
    EXPECT_TRUE(find(view, "learn-group-list"));
    EXPECT_TRUE(find(view, "learn-show-me-hint"));
    // Beside the editor: neither the hint nor the group's list.
    LearnView side(panel, false);
    EXPECT_TRUE(find(side, "learn-show-me"));
    EXPECT_FALSE(find(side, "learn-show-me-hint"));
    EXPECT_FALSE(find(side, "learn-group-list"));
    EXPECT_FALSE(find(side, "learn-aside"));
}

TEST_F(LearnViewTest, EnterOrSpaceOpensAGuideOnlyWithoutModifiers) {
    LearnPanel panel;
    LearnView view(panel, false);
    view.show();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool opens;
    } cases[] = {
        {Qt::Key_Return, Qt::ShiftModifier, false}, {Qt::Key_Space, Qt::ControlModifier, false},
        {Qt::Key_Enter, Qt::AltModifier, false},    {Qt::Key_Space, Qt::MetaModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},         {Qt::Key_Space, Qt::NoModifier, true},
    };
    for (const Case& c : cases) {
        panel.close_guide();
        settle();
        // Looked up again on each pass, since opening and closing a guide may replace the rows and
        // leave an old pointer dangling.
        QWidget* row = find(view, "layers");
        ASSERT_TRUE(row);
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
        // sendEvent delivers straight to the row, whatever has the focus, and returns when the
        // event has been handled.
        QCoreApplication::sendEvent(row, &press);
        settle();
        EXPECT_EQ(panel.open_guide_id().has_value(), c.opens) << c.key << " " << c.mods;
        // An unaccepted key press travels on to the parent widgets, so this also checks that no
        // ancestor of the row takes the refused keys.
        EXPECT_EQ(press.isAccepted(), c.opens) << c.key;
    }
}

TEST_F(LearnViewTest, OnePanelServesTheHelpPanelAndTheLearnTabAndWritesTheMarksOnce) {
    std::filesystem::create_directories(data_);
    shell::StoreQueue queue(data_);
    // Given a folder and a queue, the panel writes its marks to disk; the default-constructed
    // panels of the other tests keep them in memory. The queue is declared first so that it
    // outlives the panel that points to it.
    LearnPanel panel({data_, &queue});
    LearnView help(panel, false);
    LearnView tab(panel, true);
    find<QLineEdit>(help, "learn-search")->setText("layers");
    settle();
    EXPECT_FALSE(find(tab, "open"));  // the tab follows the same search
    EXPECT_TRUE(find(tab, "layers"));

    // Opened in one view and closed in the other: the open guide is state of the shared panel, so
    // both views must change page together.
    find<QAbstractButton>(tab, "layers")->click();
    settle();
    EXPECT_TRUE(find(help, "learn-article"));
    EXPECT_TRUE(find(tab, "learn-article"));
    find<QAbstractButton>(help, "learn-back")->click();
    settle();
    find<QAbstractButton>(help, "layers")->click();  // already read: nothing more is written
    settle();
    // Writing is queued, so the count and the file can be checked only after the flush.
    queue.flush();
    EXPECT_EQ(queue.writes(), 1u);
    std::ifstream in(data_ / "learned.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared byte for byte: two-space indent, the id listed once, and no newline at the end.
    EXPECT_EQ(text, "[\n  \"layers\"\n]");
}

TEST_F(LearnViewTest, TheStartHereCountFollowsOnlyItsOwnGuides) {
    LearnPanel panel;
    LearnView view(panel, false);
    // Marks a fifth guide as read, one the "Start here" label must leave out: the count stays at 0
    // here, and ends at 4 of 4 although five guides are read.
    panel.open_guide("crop");  // in a group
    panel.close_guide();
    settle();
    EXPECT_EQ(find<QLabel>(view, "learn-progress")->text(), "0 of 4 read");
    // Each guide is opened over the one before without closing it; every opening has to leave its
    // mark.
    for (const char* id : {"open", "tools", "layers", "save"}) panel.open_guide(id);
    panel.close_guide();
    settle();
    EXPECT_EQ(find<QLabel>(view, "learn-progress")->text(), "4 of 4 read");
}

TEST(GuideRichTextRanges, ByteRunsBecomeUtf16RangesOfTheSameCharacters) {
    using shell::learn::ArticleText;
    using shell::learn::TextRun;
    using shell::learn::qt::Utf16Range;
    using K = TextRun::Kind;
    // Input runs are byte offsets as start and end, with the end excluded; the wanted ranges are a
    // start and a length in UTF-16 units. In the row with narrow spaces each space is 3 bytes but
    // one unit, so 3 + 6 + 3 = 12 bytes become 1 + 6 + 1 = 8 units. An empty run stays as an empty
    // range.
    struct Case {
        ArticleText in;
        std::vector<Utf16Range> want;
    } cases[] = {
        {{"plain", {}}, {}},
        {{"ab [c]", {{3, 4, K::Emphasis}}}, {{3, 1, K::Emphasis}}},
        {{"\xc3\xa9t\xc3\xa9 x", {{6, 7, K::Emphasis}}}, {{4, 1, K::Emphasis}}},  // é is 2 bytes
        {{"\xf0\x9f\x99\x82 k", {{5, 6, K::Key}}}, {{3, 1, K::Key}}},  // an emoji is 2 units
        {{"\xe2\x80\xaf"
          "Ctrl+Z\xe2\x80\xaf",
          {{0, 12, K::Key}}},
         {{0, 8, K::Key}}},
        {{"", {{0, 0, K::Emphasis}}}, {{0, 0, K::Emphasis}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::learn::qt::utf16_ranges(c.in), c.want) << c.in.text;
        const QString q = QString::fromUtf8(c.in.text.data(), qsizetype(c.in.text.size()));
        // Checks the table against itself: cutting the QString by the wanted range must give the
        // same characters as cutting the bytes by the run. Range i is paired with run i, so a row
        // needs one range per run, in the same order.
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            const auto& r = c.in.runs[i];
            EXPECT_EQ(q.mid(c.want[i].start, c.want[i].length).toStdString(),
                      c.in.text.substr(r.start, r.end - r.start));
        }
    }
}

TEST_F(LearnViewTest, TheKeystrokeTintCoversBothNarrowSpaces) {
    shell::learn::qt::GuideRichText t("Press {key:secondary-z} and [Undo].",
                                      ui::type_styles::reading, 22, true, nullptr);
    // ASSERT rather than EXPECT, because the lines below index both formats.
    ASSERT_EQ(t.formats().size(), 2);
    const QString key = t.text().mid(t.formats()[0].start, t.formats()[0].length);
    // The key markup is replaced by the readable shortcut, and the format's range takes in the
    // U+202F on each side, so the background extends past the letters.
    EXPECT_EQ(key, QString::fromUtf8("\u202fCtrl+Z\u202f"));
    EXPECT_TRUE(t.formats()[0].format.background().style() != Qt::NoBrush);
    EXPECT_EQ(t.text().mid(t.formats()[1].start, t.formats()[1].length), "Undo");
    EXPECT_EQ(t.formats()[1].format.fontWeight(), 600);
    // With false as the fourth argument the brackets are still removed from the text, but no
    // format is produced.
    shell::learn::qt::GuideRichText heading("[Undo]", ui::type_styles::heading, 20, false, nullptr);
    EXPECT_TRUE(heading.formats().isEmpty());
    EXPECT_EQ(heading.text(), "Undo");
}

}  // namespace
