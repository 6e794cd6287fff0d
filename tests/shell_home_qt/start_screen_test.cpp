// The start screen against a fake host: navigation, cards, keys, recent files, search, drops.
#include "shell/home/qt/start_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "common/qt/qstring.h"
#include "l10n/home_texts.h"
#include "l10n/l10n.h"
#include "l10n/start_task_texts.h"
#include "shell/app_record.h"
#include "shell/home/guides.h"
#include "shell/home/samples.h"
#include "shell/learn/guides.h"
#include "shell/learn/panel.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"
#include "support/temp_folder.h"
#include "support/widgets_test_app.h"
#include "ui/components/layout_report.h"
#include "ui/components/theme.h"
#include "ui/components/toast_view.h"

namespace {

using common::qt::qs;
using shell::home::qt::StartScreen;

// Runs a real StartScreen against a host whose lists are plain fields. A test sets a field, builds
// or refreshes the screen, lets events settle and then looks widgets up by object name. One object
// plays both host roles, and what the screen asks for comes back in ran, opened and previews_read.
// Recent files are checked in the background, so their cards need wait_for, not just settle. The
// layout tests paint the screen with grab and then read the report the cards fill while drawing.
struct FakeHost final : shell::qt::ShellHost, shell::qt::DocumentHost {
    // ShellHost
    void request_quit() override {}
    bool has_recent_files() const override { return !recent.empty(); }
    void clear_recent_files() override { recent.clear(); }
    std::vector<shell::qt::ExtraSettingsPage> extra_settings_pages() const override { return {}; }
    shell::qt::DocumentHost* document_host() override { return this; }
    std::vector<QWidget*> render_extra_settings_page(const std::string&, QWidget*) override {
        return {};
    }
    // DocumentHost
    std::string craft_word() const override { return "photo editing"; }
    std::vector<std::string> openable_extensions() const override { return {}; }
    std::vector<shell::qt::RecentEntry> recent_files() const override {
        std::vector<shell::qt::RecentEntry> out;
        for (const auto& p : recent) out.push_back({p, false});
        return out;
    }
    void remove_recent_file(const std::string& path) override { std::erase(recent, path); }
    void open_paths(const std::vector<std::string>& paths, QWidget*) override {
        opened.push_back(paths);
    }
    // Compares the ending with its case. The drop test relies on .txt being refused here.
    bool is_openable_path(const std::string& path) const override {
        return path.ends_with(".png") || path.ends_with(".jpg");
    }
    // Builds the cards anew on each call, so a change of tasks or task_words shows after a refresh
    // or in a new screen.
    std::vector<shell::qt::StartEntry> task_cards() const override {
        std::vector<shell::qt::StartEntry> out;
        for (int i = 0; i < tasks; ++i) {
            const std::string key = "t" + std::to_string(i);
            // Cards past the end of task_words fall back to made-up words: with four entries and
            // eight tasks, t4 to t7 read "Task t4" to "Task t7".
            const bool worded = std::size_t(i) < task_words.size();
            out.push_back({{key, worded ? task_words[std::size_t(i)].first : "Task " + key,
                            worded ? task_words[std::size_t(i)].second : "does " + key, "",
                            "icons/image.svg"},
                           [this, key](QWidget*) { ran.push_back(key); }});
        }
        return out;
    }
    std::vector<shell::qt::StartEntry> new_picture_presets() const override {
        std::vector<shell::qt::StartEntry> out;
        // The short names all begin with "Size", which gives the search test eight hits for
        // "size". The layout tests set real_sizes to get the translated names.
        if (!real_sizes) {
            for (const char* key :
                 {"instagram", "story", "youtube", "banner", "full-hd", "4k", "a4", "square"}) {
                out.push_back({{key, std::string("Size ") + key, "1 × 1 px", "", "icons/image.svg"},
                               [this, k = std::string(key)](QWidget*) { ran.push_back(k); }});
            }
            return out;
        }
        const auto& t = l10n::home();
        const std::pair<const char*, l10n::Text> sizes[] = {{"instagram", t.preset_instagram},
                                                            {"story", t.preset_story},
                                                            {"youtube", t.preset_youtube},
                                                            {"banner", t.preset_banner},
                                                            {"full-hd", t.preset_full_hd},
                                                            {"4k", t.preset_4k},
                                                            {"a4", t.preset_a4},
                                                            {"square", t.preset_square}};
        // Each action keeps its key as a string of its own, because it runs long after this local
        // table is gone.
        for (const auto& [key, name] : sizes) {
            // The application's names in the UI language, with its longest size line.
            out.push_back({{key, std::string(name), "3840 × 2160 px", "", "icons/image.svg"},
                           [this, k = std::string(key)](QWidget*) { ran.push_back(k); }});
        }
        return out;
    }
    // The action behind the ninth preset card, "custom", which is not in the list of presets.
    std::optional<shell::qt::HostAction> new_picture_action() const override {
        return shell::qt::HostAction([this](QWidget*) { ran.push_back("custom"); });
    }
    std::vector<shell::qt::StartEntry> templates() const override {
        if (!with_templates) return {};
        return {{{"poster", "Poster", "A poster", "", "icons/image.svg"}, {}}};
    }
    std::vector<shell::home::SamplePicture> sample_pictures() const override { return samples; }
    std::vector<std::string> guides() const override {
        std::vector<std::string> ids;
        // Takes the ids from the real catalogue, so a guide opened by such an id exists.
        if (with_guides)
            for (const shell::learn::LearnGuide& g : shell::learn::guide_catalogue())
                ids.push_back(g.id);
        return ids;
    }
    // Previews are read on the screen's own threads: the paths read are kept under a lock.
    shell::qt::PreviewLoader preview_loader() const override {
        // Notes the path and then answers that there are no bytes, so a test can count reads
        // without a picture being decoded. The function holds a pointer to the host, which must
        // outlive the screen's reads.
        return [this](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
            const std::lock_guard lock(previews_mutex);
            previews_read.push_back(path);
            return std::nullopt;
        };
    }
    std::optional<std::string> opening_text() const override { return opening; }
    std::size_t previews_read_count() const {
        const std::lock_guard lock(previews_mutex);
        return previews_read.size();
    }

    bool real_sizes = false;  // the application's names of the sizes instead of "Size …"
    // Eight is the most the Home page shows before it offers "See all", so the default fills the
    // grid without that button.
    int tasks = 8;
    std::vector<std::pair<std::string, std::string>> task_words;  // title and description
    bool with_templates = false;
    bool with_guides = false;
    std::vector<shell::home::SamplePicture> samples;
    std::vector<std::string> recent;
    // Mutable because the actions are made in const methods and so reach the host through a const
    // pointer.
    mutable std::vector<std::string> ran;
    std::vector<std::vector<std::string>> opened;
    std::optional<std::string> opening;
    // Mutable so that the const counting method and the const loader can both lock it.
    mutable std::mutex previews_mutex;
    mutable std::vector<std::string> previews_read;
};

// Owns the host and the screen of one test. The host is ready after SetUp, but the screen is not
// built until make(), so a test can fill the host's lists first and have them read at the start.
class StartScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is made, so this comes before
        // anything else.
        test_app();
        shell::qt::CommandDispatcher::instance().install();
        host = std::make_shared<FakeHost>();
        shell::qt::register_shell_host(host);
    }
    void TearDown() override {
        // The screen goes first, because its cards hold actions that point into the host. The
        // registered host and the active guide live outside the fixture and are cleared so that
        // the next test does not find them.
        screen.reset();
        shell::qt::register_shell_host(nullptr);
        shell::home::guide_progress().set_active_guide(std::nullopt);
    }
    // Calling this again replaces the earlier screen, so a reference or widget pointer kept from
    // before is no longer valid.
    StartScreen& make() {
        screen = std::make_unique<StartScreen>();
        screen->resize(1200, 800);
        screen->show();
        settle();
        return *screen;
    }
    // Waits for the background checks to come back.
    bool wait_for(const std::function<bool()>& done) {
        // Gives up after 200 rounds of at least 10 ms, about two seconds. The condition is asked
        // once more at the end, so a change in the last round still counts.
        for (int i = 0; i < 200 && !done(); ++i) {
            QTest::qWait(10);
            settle();
        }
        return done();
    }
    void settle() {
        // Handling one event may post another, as a rebuild followed by a layout does, hence
        // several rounds. processEvents leaves out deleteLater, so those deletions are sent
        // separately; otherwise find could still return a card that was replaced.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T = QWidget>
    T* find(const QString& id) {
        // Searches the whole tree below the screen and gives null when nothing has the name or the
        // type. A test can so tell a widget that was never built from one that is hidden.
        return screen->findChild<T*>(id);
    }
    bool shown(const QString& id) {
        QWidget* w = find(id);
        // Asks whether the widget would show if the screen did, so it can be true for a screen
        // that is itself still hidden. The test of held-back previews depends on that.
        return w && w->isVisibleTo(screen.get());
    }
    std::shared_ptr<FakeHost> host;
    std::unique_ptr<StartScreen> screen;
};

TEST_F(StartScreenTest, NavigationItemsFollowTheHostLists) {
    make();
    EXPECT_TRUE(shown("nav-Home"));
    EXPECT_TRUE(shown("nav-settings"));
    // With empty host lists these items are not built at all, which is why the test looks for null
    // and not for a hidden widget.
    EXPECT_FALSE(find("nav-Templates"));
    EXPECT_FALSE(find("nav-Samples"));
    EXPECT_FALSE(find("nav-Learn"));
    EXPECT_EQ(find<QLineEdit>("start-search")->placeholderText(),
              QString::fromUtf8(l10n::home().search_everything.data()));

    host->with_templates = true;
    host->samples = {{"portrait", "Portrait", "", "", "Portrait.jpg", {}, {}, {}}};
    // Setting the fields tells the screen nothing; refresh makes it read the host's lists again.
    screen->refresh();
    settle();
    EXPECT_TRUE(shown("nav-Templates"));
    ASSERT_TRUE(shown("nav-Samples"));
    QTest::mouseClick(find("nav-Samples"), Qt::LeftButton);
    settle();
    // Tab 2 is Samples and tab 0 is Home, as the Ctrl+K test shows. The search field belongs to
    // Home and is hidden here.
    EXPECT_EQ(screen->tab(), 2);
    EXPECT_TRUE(shown("sample-portrait"));
    EXPECT_FALSE(find<QLineEdit>("start-search")->isVisibleTo(screen.get()));
}

TEST_F(StartScreenTest, NinePresetCardsWithCustomLastAndTheirActions) {
    make();
    const char* keys[] = {"instagram", "story", "youtube", "banner", "full-hd",
                          "4k",        "a4",    "square",  "custom"};
    for (const char* k : keys) EXPECT_TRUE(shown(QString("preset-") + k)) << k;
    QTest::mouseClick(find("preset-custom"), Qt::LeftButton);
    QTest::mouseClick(find("preset-a4"), Qt::LeftButton);
    // The order in ran is the order of the clicks, which shows that each card runs its own action.
    EXPECT_EQ(host->ran, (std::vector<std::string>{"custom", "a4"}));
    // More than eight tasks offer "See all", which shows the rest.
    EXPECT_FALSE(find("see-all"));
    // Ten tasks are t0 to t9. Home stops after t7, so t8 is not built until "See all" is clicked.
    host->tasks = 10;
    screen->refresh();
    settle();
    EXPECT_TRUE(shown("task-t7"));
    EXPECT_FALSE(find("task-t8"));
    QTest::mouseClick(find("see-all"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(shown("task-t9"));
}

TEST_F(StartScreenTest, EnterAndSpaceActUnlessAModifierIsHeld) {
    make();
    QWidget* card = find("task-t2");
    ASSERT_TRUE(card);
    card->setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool acts;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true},    {Qt::Key_Space, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true}, {Qt::Key_Return, Qt::ShiftModifier, false},
        {Qt::Key_Space, Qt::ShiftModifier, false}, {Qt::Key_Return, Qt::AltModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so one entry means this key acted and none means it did not.
        host->ran.clear();
        QTest::keyClick(card, c.key, c.mods);
        EXPECT_EQ(host->ran.size(), c.acts ? 1u : 0u) << c.key << " " << int(c.mods);
    }
}

TEST_F(StartScreenTest, CtrlKFromSamplesGoesHomeAndTheEscapeLadder) {
    // Without a sample there is no Samples item to start from.
    host->samples = {{"portrait", "Portrait", "", "", "Portrait.jpg", {}, {}, {}}};
    make();
    screen->activateWindow();
    QTest::mouseClick(find("nav-Samples"), Qt::LeftButton);
    settle();
    // Keys go to the focused widget, so the focus has to be inside the screen for its Ctrl+K
    // binding to be reached.
    find("nav-Samples")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    settle();
    EXPECT_EQ(screen->tab(), 0);
    auto* search = find<QLineEdit>("start-search");
    EXPECT_EQ(QApplication::focusWidget(), search);

    // Sets up the ladder: with both a query and an active guide, the first Escape empties the
    // query, the second ends the guide and the third finds nothing left to do here.
    shell::home::guide_progress().set_active_guide(shell::RunningGuide{{}, "cut-out", "Cut", {}});
    QTest::keyClicks(search, "post");
    settle();
    EXPECT_FALSE(find("start-home"));  // the results replace the Home body
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(shell::home::guide_progress().active_guide_key());  // the guide stays
    // The third Escape goes on to the window around the screen, to its own binding there.
    QWidget outer;
    shell::qt::set_key_context(&outer, "OuterWindow");
    auto& d = shell::qt::CommandDispatcher::instance();
    // The binding goes into the keymap of the shared dispatcher. It is tied to the context name
    // given to this one window, so it does not answer an Escape elsewhere.
    d.keymap().add(shell::keymap::make_binding("escape", {"test::OuterEscape", {}}, "OuterWindow"));
    int outer_escapes = 0;
    d.on_widget(&outer, "test::OuterEscape",
                [&](const shell::keymap::Command&) { ++outer_escapes; });
    screen->setParent(&outer);
    // Changing a widget's parent hides it, so it has to be shown again before it can take the
    // focus.
    screen->show();
    outer.show();
    QApplication::setActiveWindow(&outer);
    search->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), search);
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_FALSE(shell::home::guide_progress().active_guide_key());
    EXPECT_EQ(outer_escapes, 0) << "the second Escape ended the guide";
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(outer_escapes, 1);
    // False says the screen had nothing to end, which is what lets the key go on to the outer
    // window.
    EXPECT_FALSE(screen->escape());
    // Takes the screen back before outer is destroyed. As its child it would be deleted there, and
    // then a second time by the fixture's unique_ptr.
    screen->setParent(nullptr);
}

TEST_F(StartScreenTest, NineRecentsShowEightAndSeeAllRemovingTheLastShowsTheEmptyState) {
    test_support::TempFolder dir;
    for (int i = 0; i < 9; ++i) {
        host->recent.push_back((dir.path / ("f" + std::to_string(i) + ".png")).string());
        // The files are really written, because a card stays in the list only while the background
        // check finds its file.
        std::ofstream(host->recent.back()) << "x";
    }
    make();
    // Once the eighth card is there, a missing ninth means the limit was applied and not that the
    // checks are still running.
    ASSERT_TRUE(wait_for([&] { return shown("recent7"); }));
    EXPECT_FALSE(find("recent8"));
    ASSERT_TRUE(shown("recent-all"));
    QTest::mouseClick(find("recent-all"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(shown("recent8"));
    QTest::mouseClick(find("recent3"), Qt::LeftButton);
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(host->opened.size(), 1u);
    EXPECT_EQ(host->opened[0], std::vector<std::string>{host->recent[3]});

    // Leaves just f0, which is below the limit, so the "See all" button goes away.
    host->recent.resize(1);
    screen->refresh();
    settle();
    EXPECT_FALSE(find("recent-all"));
    host->remove_recent_file(host->recent[0]);
    screen->refresh();
    settle();
    EXPECT_TRUE(shown("recent-empty"));
    EXPECT_FALSE(find("clear-recent"));
}

// A preview's read can decode a whole layered file: it waits while the screen is hidden or the
// host opens a file (one from the command line), and runs once the screen shows with nothing
// opening.
TEST_F(StartScreenTest, RecentPreviewsWaitWhileHiddenOrWhileAFileOpens) {
    test_support::TempFolder dir;
    host->recent.push_back((dir.path / "layers.png").string());
    std::ofstream(host->recent.back()) << "x";
    struct Case {
        const char* road;
        bool opening;  // else hidden
    };
    // Each case holds the read back for one reason alone: in the first the screen is visible while
    // a file opens, in the second nothing opens but the screen was not shown.
    for (const Case c : {Case{"opening", true}, Case{"hidden", false}}) {
        SCOPED_TRACE(c.road);
        host->previews_read.clear();
        host->opening = c.opening ? std::optional<std::string>("Opening big.psd…") : std::nullopt;
        screen = std::make_unique<StartScreen>();
        screen->resize(1200, 800);
        if (c.opening) screen->show();
        // The file's check comes back and the card is built, its preview held back.
        ASSERT_TRUE(wait_for([&] { return shown("recent0"); }));
        // A read that must not happen can only be given time to happen: 30 rounds of 10 ms, at
        // least 0.3 seconds.
        for (int i = 0; i < 30; ++i) {
            QTest::qWait(10);
            settle();
        }
        EXPECT_EQ(host->previews_read_count(), 0u);
        if (c.opening) {
            // Clearing the field is not seen by the screen; the notice makes it ask the host again
            // and release the waiting read.
            host->opening.reset();
            shell::qt::notify_host_changed(shell::qt::HostChange::state);
        } else {
            screen->show();
        }
        // One file gives one read, so the count must reach exactly 1.
        EXPECT_TRUE(wait_for([&] { return host->previews_read_count() == 1; }));
        screen.reset();
    }
}

TEST_F(StartScreenTest, TheContextMenuOfARecentFileOpensAndRemovesIt) {
    test_support::TempFolder dir;
    const std::string a = (dir.path / "holiday.png").string();
    std::ofstream(a) << "x";
    host->recent = {a};
    make();
    ASSERT_TRUE(wait_for([&] { return shown("recent0"); }));
    QWidget* card = find("recent0");
    // Emits the signal directly, so the test depends neither on where the card lies nor on a real
    // right click. The menu is then found as a child of the card, with the card's index in its
    // name.
    emit card->customContextMenuRequested(QPoint(5, 5));
    auto* menu = card->findChild<QMenu*>(QStringLiteral("context-menu-0"));
    ASSERT_TRUE(menu);
    // The entries are open, show in folder and remove, in that order, and the test triggers them
    // by index. The middle one is checked by its text and not triggered.
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[1]->text(), QString::fromUtf8(l10n::home().show_in_folder.data()));
    menu->actions()[0]->trigger();
    ASSERT_EQ(host->opened.size(), 1u);
    EXPECT_EQ(host->opened[0], std::vector<std::string>{a});
    menu->actions()[2]->trigger();
    EXPECT_TRUE(host->recent.empty());
    // Closed before settle, so that the menu is not open while the card that owns it is replaced.
    menu->close();
    settle();
    EXPECT_TRUE(shown("recent-empty"));
}

TEST_F(StartScreenTest, ADeletedRecentFileLeavesAfterASweepAndComesBackWhenRestored) {
    test_support::TempFolder dir;
    const std::string a = (dir.path / "a.png").string(), b = (dir.path / "b.png").string();
    std::ofstream(a) << "x";
    std::ofstream(b) << "x";
    host->recent = {a, b};
    make();
    ASSERT_TRUE(wait_for([&] { return shown("recent1"); }));
    std::filesystem::remove(a);
    QTest::qWait(2100);  // the sweep runs once more than a whole second has passed
    screen->sweep();
    // Cards are numbered by their place among those shown: with a.png gone, b.png moves up to
    // recent0 and it is recent1 that disappears.
    ASSERT_TRUE(wait_for([&] { return !shown("recent1"); }));
    EXPECT_TRUE(shown("recent0"));
    std::ofstream(a) << "back";
    // The earlier sweep started the pace anew, so this one needs its own wait or it would check
    // nothing.
    QTest::qWait(2100);
    screen->sweep();
    EXPECT_TRUE(wait_for([&] { return shown("recent1"); }));
}

TEST_F(StartScreenTest, SearchListsHitsInGroupsAndNothingFound) {
    // The query "size" matches the folder "Size shots"; the file name a.png does not contain it.
    host->recent = {"/home/ann/Size shots/a.png"};
    make();
    auto* search = find<QLineEdit>("start-search");
    QTest::keyClicks(search, "size");
    settle();
    // Eight presets, then the file found by its folder.
    EXPECT_TRUE(shown("hit0"));
    // Numbering runs on across the groups: the presets are hit0 to hit7, so the file is hit8.
    EXPECT_TRUE(shown("hit8"));
    // Tab walks from the field through the hits in order, and Shift+Tab back.
    screen->activateWindow();
    search->setFocus();
    // Starts in the search field, so each Tab moves one hit further and the loop ends on hit2.
    // Shift+Tab then returns to hit1.
    for (const char* id : {"hit0", "hit1", "hit2"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), find(id)) << id;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), find("hit1"));
    // A hit does what its card would do: hit8 opens the file through the host, and hit0 runs the
    // first preset.
    QTest::mouseClick(find("hit8"), Qt::LeftButton);
    ASSERT_EQ(host->opened.size(), 1u);
    QTest::mouseClick(find("hit0"), Qt::LeftButton);
    EXPECT_EQ(host->ran, std::vector<std::string>{"instagram"});
    search->setText("zebra");
    settle();
    EXPECT_TRUE(shown("search-none"));
    // A navigation item empties the query.
    QTest::mouseClick(find("nav-Home"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(shown("start-home"));
}

const std::uint8_t portrait_bytes[] = {0xff, 0xd8, 0xff, 0xd9};

TEST_F(StartScreenTest, ASampleCardOpensANewCopyEachTimeAndAFailedCopyShowsTheSystemText) {
    // The record is set for the whole process and an earlier test may have done it already, so it
    // is set here only when absent.
    if (!shell::app_is_set()) shell::set_app(shell::lumara_app_record());
    test_support::TempFolder dir;
    // Sends the samples folder into the temporary folder, so the copies do not land among the
    // user's own data. It must be set before the first click.
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    host->samples = {{"portrait", "Portrait", "", "", "Portrait.jpg", portrait_bytes, {}, {}}};
    make();
    QTest::mouseClick(find("nav-Samples"), Qt::LeftButton);
    settle();
    QWidget* card = find("sample-portrait");
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton);
    // Space on the same card copies again instead of reusing the first copy, hence the second name
    // with a 2.
    QTest::keyClick(card, Qt::Key_Space);
    ASSERT_EQ(host->opened.size(), 2u);
    const std::filesystem::path folder = *shell::home::samples_folder_path();
    EXPECT_EQ(host->opened[0], std::vector<std::string>{(folder / "Portrait.jpg").string()});
    EXPECT_EQ(host->opened[1], std::vector<std::string>{(folder / "Portrait 2.jpg").string()});

    std::filesystem::remove_all(folder);
    // A regular file under the folder's name keeps the folder from being created, so the next
    // click fails in the system call.
    std::ofstream(folder.string()) << "a file where the folder goes";
    QTest::mouseClick(card, Qt::LeftButton);
    // Still two: a failed copy must not be handed to the host for opening.
    EXPECT_EQ(host->opened.size(), 2u);
    ASSERT_TRUE(ui::components::toasts().current());
    const std::string text = ui::components::toasts().current()->text;
    EXPECT_TRUE(text.starts_with("The sample could not be copied: ")) << text;
    EXPECT_NE(text.find("os error"), std::string::npos) << text;
    // The folder it points to is removed at the end of this test, so later tests must not inherit
    // the setting.
    unsetenv("XDG_DATA_HOME");
}

TEST_F(StartScreenTest, DroppedFilesOpenOnlyWhatTheEditorCanOpen) {
    make();
    // The mixed drop opens the picture and leaves out the text file. When nothing openable
    // remains, as in the second drop, the host is not called and a toast says why.
    screen->open_dropped_paths({"/p/a.png", "/p/notes.txt"});
    ASSERT_EQ(host->opened.size(), 1u);
    EXPECT_EQ(host->opened[0], std::vector<std::string>{"/p/a.png"});
    screen->open_dropped_paths({"/p/notes.txt"});
    EXPECT_EQ(host->opened.size(), 1u);
    ASSERT_TRUE(ui::components::toasts().current());
    EXPECT_EQ(ui::components::toasts().current()->text, l10n::home().cannot_open_kind);
}

}  // namespace

namespace {

// Task cards as long as the languages make them: a title that wraps to two or three lines and a
// two-line description; every card shows both whole at the window widths people use, by the
// cards' own account of what they drew.
TEST_F(StartScreenTest, TaskCardsGrowToTheirWholeTitleAndDescription) {
    // Four of the eight cards get long texts and the rest keep the short ones, so the equal height
    // checked below has to come from the tallest card.
    host->task_words = {
        {"Einen Social-Media-Beitrag erstellen", "Ein quadratischer Beitrag mit Foto und Titel."},
        {"Réaliser une publication pour les réseaux sociaux",
         "Une publication carrée avec une photo et un titre bien visible."},
        {"Közösségimédia-bejegyzés készítése", "Négyzetes bejegyzés fotóval és címmel."},
        {"Crear una publicación para redes sociales",
         "Una publicación cuadrada con una foto y un título."}};
    // Switched on before the first paint, since a text is reported while it is drawn.
    ui::components::set_layout_report_on(true);
    for (int width : {1280, 1600, 980}) {
        screen = std::make_unique<StartScreen>();
        screen->resize(width, 800);
        screen->show();
        settle();
        screen->grab();  // paints every card, which reports its texts
        int cards = 0;
        for (const ui::components::TextFit& f : ui::components::layout_report()) {
            if (!f.id.contains(QStringLiteral("task-t")) || f.slot.isEmpty()) continue;
            if (f.slot != QStringLiteral("title") && f.slot != QStringLiteral("description"))
                continue;
            ++cards;
            EXPECT_FALSE(f.cut()) << width << " " << f.id.toStdString() << " "
                                  << f.slot.toStdString() << ": " << f.needed << " in " << f.given;
        }
        // Eight cards with a title and a description each make 16. Without this count an empty
        // report would pass, as the loop would have nothing to check.
        EXPECT_EQ(cards, 16) << width;
        // One height for the whole grid.
        QList<QWidget*> found;
        for (int i = 0; i < 8; ++i)
            if (auto* c = find(QStringLiteral("task-t%1").arg(i))) found << c;
        ASSERT_EQ(found.size(), 8);
        // Each card is compared with the first, so one card taller than the rest fails whatever
        // row it stands in.
        for (QWidget* c : found) EXPECT_EQ(c->height(), found.front()->height());
    }
    ui::components::set_layout_report_on(false);
}

// The New row keeps the row's five columns at 1280 px in every language (Spanish once fell to
// three): a name too long for one line beside its tile wraps onto a second, never cut, and the
// cards of the row stay one height.
TEST_F(StartScreenTest, TheNewRowHasFiveColumnsAt1280InEveryLanguageWithEveryNameWhole) {
    host->real_sizes = true;
    ui::components::set_layout_report_on(true);
    for (int language = 0; language < l10n::language_count; ++language) {
        // Set before the screen is built, because its texts, and the host's preset names, are
        // fetched then.
        l10n::set_ui_language(std::uint8_t(language));
        const std::string lang(l10n::language_code(language));
        screen = std::make_unique<StartScreen>();
        screen->resize(1280, 720);
        screen->show();
        settle();
        screen->grab();  // paints every card, which reports its texts
        // Collects the distinct left edges. Cards below one another share an edge, so the size of
        // the set is the number of columns: with five columns, the first and the sixth card add
        // one value between them.
        std::set<int> columns;
        // Starts at -1, which no card can have, so the first card sets the height the others must
        // match.
        int height = -1;
        for (const char* key :
             {"instagram", "story", "youtube", "banner", "full-hd", "4k", "a4", "square"}) {
            QWidget* card = find(QStringLiteral("preset-") + QLatin1String(key));
            ASSERT_TRUE(card) << lang << " " << key;
            // Measured from the screen and not from the card's own parent, so that the positions
            // can be compared whatever containers lie between.
            columns.insert(card->mapTo(screen.get(), QPoint(0, 0)).x());
            if (height < 0) height = card->height();
            EXPECT_EQ(card->height(), height) << lang << " " << key;
        }
        EXPECT_EQ(columns.size(), 5u) << lang;
        int titles = 0;
        for (const ui::components::TextFit& f : ui::components::layout_report()) {
            // Matches by the name's start and so takes in the custom card, which the list of keys
            // above leaves out.
            if (!f.id.contains(QStringLiteral("preset-"))) continue;
            ++titles;
            EXPECT_FALSE(f.cut()) << lang << " " << f.id.toStdString() << " "
                                  << f.slot.toStdString() << " \"" << f.text.toStdString()
                                  << "\": " << f.needed << " in " << f.given;
        }
        // Nine cards, custom included, with a name and a size each make 18 reports.
        EXPECT_GE(titles, 18) << lang << ": every card reports its name and size";
    }
    // The language and the report switch hold for the whole process; they are put back for the
    // tests that follow.
    l10n::set_ui_language(0);
    ui::components::set_layout_report_on(false);
}

// Every page of the start screen fits its window from the narrowest the window gets (960 px,
// also what scale 2 leaves of 1920 px) up, in every language: no control reaches past the
// right edge, and a text too long for its room ends in "…" with its whole self in the tip.
TEST_F(StartScreenTest, EveryPageFitsFromTheNarrowestWindowUpInEveryLanguage) {
    test_support::TempFolder dir;
    // The long file name puts the shortening of recent names to the test; the two short ones stand
    // beside it.
    for (const char* name : {"Holiday by the sea, the long afternoon.png", "b.jpg", "c.png"}) {
        std::ofstream(dir.path / name) << "x";
        host->recent.push_back((dir.path / name).string());
    }
    host->real_sizes = true;
    host->with_templates = true;
    host->with_guides = true;
    host->samples = {{"portrait",
                      "Portrait",
                      "A face in soft light",
                      "1200 × 800 px",
                      "Portrait.jpg",
                      {},
                      {},
                      {}},
                     {"street",
                      "Street at night",
                      "Lights and long shadows",
                      "1600 × 1067 px",
                      "Street.jpg",
                      {},
                      {},
                      {}}};
    ui::components::set_layout_report_on(true);
    for (int language = 0; language < l10n::language_count; ++language) {
        l10n::set_ui_language(std::uint8_t(language));
        const auto& t = l10n::start_tasks();
        // Filled again for each language, before the screens of that language are built and read
        // these words.
        host->task_words = {
            {std::string(t.task_cut_out_title), std::string(t.task_cut_out_description)},
            {std::string(t.task_retouch_title), std::string(t.task_retouch_description)},
            {std::string(t.task_social_post_title), std::string(t.task_social_post_description)},
            {std::string(t.task_resize_web_title), std::string(t.task_resize_web_description)},
            {std::string(t.task_combine_title), std::string(t.task_combine_description)},
            {std::string(t.task_add_text_title), std::string(t.task_add_text_description)},
            {std::string(t.task_fix_old_title), std::string(t.task_fix_old_description)},
            {std::string(t.task_collage_title), std::string(t.task_collage_description)}};
        const auto& h = l10n::home();
        const std::string guide = shell::learn::guide_catalogue().front().id;
        // One stop of the walk: the navigation item to press, the text to type after it if any,
        // and whether a guide is opened. Learn therefore appears twice, once as the list and once
        // with a guide open.
        struct Page {
            const char* name;
            l10n::Text nav;
            const char* query;
            bool open_guide;
        };
        const Page pages[] = {{"home", h.nav_home, "", false},
                              {"templates", h.nav_templates, "", false},
                              {"samples", h.nav_samples, "", false},
                              {"learn", h.nav_learn, "", false},
                              {"guide", h.nav_learn, "", true},
                              {"search", h.nav_home, "a", false},
                              {"nothing found", h.nav_home, "zqxj", false}};
        for (int width : {960, 1100, 1280, 1600}) {
            screen = std::make_unique<StartScreen>();
            screen->resize(width, 720);
            screen->show();
            settle();
            for (const Page& page : pages) {
                const std::string where = std::string(l10n::language_code(language)) + " " +
                                          std::to_string(width) + " " + page.name;
                // The object name carries the item's label in the current language, so it is put
                // together from the same text and not written out in English.
                auto* nav = find<QAbstractButton>(QStringLiteral("nav-") + qs(page.nav));
                ASSERT_TRUE(nav) << where;
                // Going to an item also empties the search, so the query typed for one page does
                // not reach the next.
                nav->click();
                settle();
                // The guide is opened through the application's learn panel and not through the
                // screen. It is closed again at the end of the round, so the next page starts
                // without it.
                if (page.open_guide) shell::learn::app_learn_panel().open_guide(guide);
                if (*page.query) find<QLineEdit>("start-search")->setText(page.query);
                settle();
                screen->grab();  // the cards paint and report their texts
                for (QWidget* w : screen->findChildren<QWidget*>()) {
                    // Windows of their own, such as menus, are not laid out inside the screen, and
                    // hidden widgets may hold old positions, so neither is measured.
                    if (w->isWindow() || !w->isVisibleTo(screen.get())) continue;
                    const QRect r(w->mapTo(screen.get(), QPoint(0, 0)), w->size());
                    // QRect::right() is left + width - 1. In a 960 px window the last column is
                    // 959, so a control that touches the edge still passes.
                    EXPECT_TRUE(r.left() >= 0 && r.right() < width)
                        << where << ": " << w->metaObject()->className() << " \""
                        << w->objectName().toStdString() << "\" spans " << r.left() << " to "
                        << r.right();
                }
                for (const ui::components::TextFit& f : ui::components::layout_report()) {
                    // The report may also hold texts drawn in other windows; those are not judged
                    // by this screen's width.
                    if (f.window != QStringLiteral("start-screen")) continue;
                    EXPECT_FALSE(f.cut()) << where << ": " << f.id.toStdString() << " "
                                          << f.slot.toStdString() << " \"" << f.text.toStdString()
                                          << "\" needs " << f.needed << ", has " << f.given;
                }
                if (page.open_guide) shell::learn::app_learn_panel().close_guide();
            }
        }
    }
    screen.reset();
    l10n::set_ui_language(0);
    ui::components::set_layout_report_on(false);
}

// The search field's hint reads at 4.5:1 against the field in both appearances.
TEST_F(StartScreenTest, TheSearchHintIsReadable) {
    for (bool dark : {false, true}) {
        // Applied before the screen is built, so that the field takes its colours from this
        // appearance.
        ui::apply_theme(dark);
        StartScreen& s = make();
        auto* search = s.findChild<QLineEdit*>(QStringLiteral("start-search"));
        ASSERT_TRUE(search);
        // Qt may put off applying the style until a widget is first shown; this makes sure the
        // palette read next is the styled one.
        search->ensurePolished();
        const QColor hint = search->palette().color(QPalette::PlaceholderText);
        const QColor field = ui::theme_color(QStringLiteral("background"));
        // Brings a Qt colour into the form the contrast function takes. Alpha is passed along, so
        // a half-transparent hint is not measured as if it were solid.
        auto hsla = [](const QColor& c) {
            return ui::hsla_from_rgba8({std::uint8_t(c.red()), std::uint8_t(c.green()),
                                        std::uint8_t(c.blue()), std::uint8_t(c.alpha())});
        };
        EXPECT_GE(ui::over_contrast(hsla(hint), hsla(field)), 4.5) << dark;
        screen.reset();
    }
    // Leaves the light appearance set, whichever case ran last.
    ui::apply_theme(false);
}

}  // namespace
