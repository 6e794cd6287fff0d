// The first-run welcome on the start screen against a small host and recorded preference
// effects: which ids it shows, what Start, Skip and Escape store, the tour after a simple start.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "l10n/l10n.h"
#include "shell/home/qt/start_screen.h"
#include "shell/home/qt/welcome_sheet.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"
#include "shell/qt/preferences_value.h"
#include "support/widgets_test_app.h"
#include "ui/components/segmented.h"
#include "ui/components/sheet_frame.h"
#include "ui/components/theme.h"
#include "ui/components/tour.h"

namespace {

using shell::home::qt::StartScreen;

// Plays both host roles: document_host() returns this same object, so the one registration in
// SetUp also supplies the document side. Its answers are empty or inert apart from one task card
// and the opening text, which a test sets itself.
struct Host final : shell::qt::ShellHost, shell::qt::DocumentHost {
    void request_quit() override {}
    bool has_recent_files() const override { return false; }
    void clear_recent_files() override {}
    std::vector<shell::qt::ExtraSettingsPage> extra_settings_pages() const override { return {}; }
    shell::qt::DocumentHost* document_host() override { return this; }
    std::vector<QWidget*> render_extra_settings_page(const std::string&, QWidget*) override {
        return {};
    }
    std::string craft_word() const override { return "photo editing"; }
    std::vector<std::string> openable_extensions() const override { return {}; }
    std::vector<shell::qt::RecentEntry> recent_files() const override { return {}; }
    void remove_recent_file(const std::string&) override {}
    void open_paths(const std::vector<std::string>&, QWidget*) override {}
    bool is_openable_path(const std::string&) const override { return false; }
    std::vector<shell::qt::StartEntry> task_cards() const override {
        return {{{"t", "Task", "does", "", "icons/image.svg"}, {}}};
    }
    std::optional<std::string> opening_text() const override { return opening; }
    // Unset means no file is being opened. Changing it on a live screen tells nobody, so a test
    // follows the change with notify_host_changed.
    std::optional<std::string> opening;
};

// Sets up the process-wide host, effects and preferences that a StartScreen reads, then records
// what the screen sends back. Preferences, host and opening text have to be in place before make()
// if the first build is to see them.
class WelcomeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        // The language effect below really changes the process-wide language, so the value found
        // here is put back in TearDown.
        saved_language_ = l10n::ui_language();
        shell::qt::CommandDispatcher::instance().install();
        host_ = std::make_shared<Host>();
        shell::qt::register_shell_host(host_);
        shell::qt::PreferenceEffects fx;
        // A fixed answer keeps the "Same as system (English)" label independent of the machine
        // running the test.
        fx.detect_system_language = [] { return 0; };
        // Applies the language as well as recording it, because a test reads the translated title
        // afterwards. The appearance and mode effects only record.
        fx.set_ui_language = [this](std::uint8_t l) {
            languages_.push_back(l);
            l10n::set_ui_language(l);
        };
        fx.set_appearance_mode = [this](std::uint8_t m) { appearances_.push_back(m); };
        fx.set_interface_mode = [this](bool advanced) { modes_.push_back(advanced); };
        // settle() pumps events without waiting for any set time, so an animation could still be
        // under way when a test looks at the widgets.
        fx.system_animations_off = [] { return true; };
        fx.redraw_all_windows = [] {};
        shell::qt::set_preference_effects(fx);
        store({});
    }
    void TearDown() override {
        // The screen goes first, while the host it was built against is still registered.
        screen_.reset();
        shell::qt::register_shell_host(nullptr);
        l10n::set_ui_language(saved_language_);
    }
    // Replaces the registered preferences with a fresh record holding p, whose callback appends to
    // saved_. Tests call it before make(), so that the new screen starts from these values.
    void store(shell::ShellPreferences p) {
        shell::qt::register_preferences(
            std::make_shared<shell::qt::RecordValue<shell::ShellPreferences>>(
                std::move(p), [this](const shell::ShellPreferences& s) { saved_.push_back(s); }));
    }
    // The assignment constructs the new screen before the old one is destroyed. A test that wants
    // a second screen therefore resets screen_ first, so that two never exist together.
    StartScreen& make() {
        screen_ = std::make_unique<StartScreen>();
        screen_->resize(1200, 800);
        screen_->show();
        settle();
        return *screen_;
    }
    // Handling one event can post another, hence several rounds. Deferred deletes need the
    // explicit send, because processEvents() outside a running event loop leaves them queued;
    // without it a widget passed to deleteLater() would still be found.
    void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T = QWidget>
    T* find(const char* id) {
        return screen_->findChild<T*>(QString::fromLatin1(id));
    }
    // A missing widget counts as not shown. isVisibleTo() asks about visibility relative to the
    // screen, so the screen's own state does not matter.
    bool shown(const char* id) {
        QWidget* w = find(id);
        return w && w->isVisibleTo(screen_.get());
    }
    // Reads the current preferences through the shell's own accessor, whereas saved_ holds the
    // history of stores.
    shell::ShellPreferences held() { return shell::home::qt::held_shell_fields(); }

    std::uint8_t saved_language_ = 0;
    std::shared_ptr<Host> host_;
    std::unique_ptr<StartScreen> screen_;
    // Arguments in call order. Each test gets a new fixture object, so these start empty and can
    // be compared as whole lists.
    std::vector<std::uint8_t> languages_, appearances_;
    std::vector<bool> modes_;
    std::vector<shell::ShellPreferences> saved_;
};

TEST_F(WelcomeTest, StandsInTheSheetFrameWithItsScrimAndShadow) {
    // Set before the screen is built, so that the widgets are drawn with the same palette the
    // expected colour is read from.
    ui::apply_theme(false);
    make();
    QWidget* card = find("welcome-sheet");
    ASSERT_TRUE(card);
    EXPECT_TRUE(ui::components::is_sheet_card(card));
    QWidget* welcome = find("welcome");
    ASSERT_TRUE(welcome);
    // The grab is of the whole welcome, since the scrim and the shadow lie outside the card. The
    // card's geometry is used directly as image coordinates, which needs the card's parent to
    // share the welcome's origin and one image pixel per widget unit.
    const QImage shot = welcome->grab().toImage();
    const QRect c = card->geometry();
    const QColor surface = ui::to_qcolor(ui::current_ui_palette()[ui::pal::raised_surface]);
    // The card's surface, its cut corner showing the scrim, the shadow darker below than above.
    EXPECT_EQ(shot.pixelColor(c.center().x(), c.top() + 4), surface);
    EXPECT_NE(shot.pixelColor(c.topLeft() + QPoint(1, 1)), surface) << "a round corner";
    // qGray runs from 0 for black to 255 for white, so the darker shadow is the smaller number.
    // Samples are taken 3 rows above the card and 8 rows below its last row.
    const int above = qGray(shot.pixel(c.center().x(), c.top() - 3));
    const int below = qGray(shot.pixel(c.center().x(), c.bottom() + 8));
    EXPECT_LT(below, above) << "the shadow falls below the card";
}

TEST_F(WelcomeTest, ShowsItsControlsUntilWelcomedAndNeverWithoutAHost) {
    make();
    for (const char* id : {"welcome", "welcome-skip", "new", "pro", "welcome-language",
                           "welcome-appearance", "welcome-start"})
        EXPECT_TRUE(shown(id)) << id;
    // The default preferences are not advanced, so the simple choice starts out checked.
    EXPECT_TRUE(find<QAbstractButton>("new")->isChecked());
    EXPECT_EQ(find<QToolButton>("welcome-language")->text(), "Same as system (English)");

    screen_.reset();
    shell::ShellPreferences done;
    done.welcomed = true;
    store(done);
    make();
    EXPECT_FALSE(find("welcome"));

    screen_.reset();
    // Back to preferences that would show the welcome, so that only the absent host can account
    // for it staying away.
    store({});
    shell::qt::register_shell_host(nullptr);
    make();
    EXPECT_FALSE(find("welcome"));
}

TEST_F(WelcomeTest, WaitsWhileAFileOpensSoItsOpeningStaysInSight) {
    // A file named on the command line: its "Opening…" is what the user is waiting for.
    host_->opening = "Opening big.png…";
    make();
    EXPECT_FALSE(find("welcome"));
    // The read failed or the start screen is what shows again: the welcome follows.
    host_->opening.reset();
    shell::qt::notify_host_changed(shell::qt::HostChange::state);
    settle();
    EXPECT_TRUE(shown("welcome"));
    // The other direction: a welcome already on display is taken away when an opening begins.
    host_->opening = "Opening next.png…";
    shell::qt::notify_host_changed(shell::qt::HostChange::state);
    settle();
    EXPECT_FALSE(find("welcome"));
}

TEST_F(WelcomeTest, ASimpleStartStoresWelcomedAndSimpleAndStartsTheFourStepTour) {
    make();
    // Text left in the search field makes the later check for an empty field prove that Start
    // cleared it.
    find<QLineEdit>("start-search")->setText("crop");
    find<QAbstractButton>("pro")->click();
    EXPECT_TRUE(find<QAbstractButton>("pro")->isChecked());
    find<QAbstractButton>("new")->click();  // changed back before Start
    find<QAbstractButton>("welcome-start")->click();
    settle();
    EXPECT_TRUE(held().welcomed);
    // Choosing "pro" and then "new" must leave only the last choice, so what counts is the state
    // when Start is pressed.
    EXPECT_FALSE(held().advanced);
    EXPECT_FALSE(saved_.empty());
    EXPECT_FALSE(find("welcome"));
    EXPECT_EQ(screen_->tab(), 0);
    EXPECT_TRUE(find<QLineEdit>("start-search")->text().isEmpty());
    auto* tour = screen_->tour();
    ASSERT_TRUE(tour);
    EXPECT_TRUE(tour->state().running());
    EXPECT_EQ(tour->state().steps().size(), 4u);
    EXPECT_EQ(tour->state().steps()[0].title, "Start with a task");
    EXPECT_EQ(tour->state().steps()[0].anchor, "start-tasks");
}

TEST_F(WelcomeTest, AnAdvancedStartStoresTheModeAndStartsNoTour) {
    make();
    find<QAbstractButton>("pro")->click();
    find<QAbstractButton>("welcome-start")->click();
    settle();
    EXPECT_TRUE(held().welcomed);
    EXPECT_TRUE(held().advanced);
    // Comparing the whole list also proves that the mode effect ran exactly once.
    EXPECT_EQ(modes_, std::vector<bool>{true});
    EXPECT_FALSE(screen_->tour()->state().running());
}

TEST_F(WelcomeTest, SkipAndEscapeStoreOnlyWelcomed) {
    // Round 0 presses the Skip button and round 1 presses Escape; both must leave the same result.
    for (int way = 0; way < 2; ++way) {
        shell::ShellPreferences before;
        before.advanced = true;  // a mode stored earlier stays
        store(before);
        make();
        // Picks the mode opposite to the stored one. If leaving the welcome stored the choice,
        // advanced would turn false and the check below would fail.
        find<QAbstractButton>("new")->click();
        if (way == 0) {
            find<QAbstractButton>("welcome-skip")->click();
        } else {
            // The key goes to a control inside the sheet, so Escape has to work from there and not
            // only on the sheet itself.
            QWidget* card = find("new");
            card->setFocus();
            QTest::keyClick(card, Qt::Key_Escape);
        }
        settle();
        EXPECT_TRUE(held().welcomed) << way;
        EXPECT_TRUE(held().advanced) << way;
        EXPECT_FALSE(find("welcome")) << way;
        EXPECT_FALSE(screen_->tour()->state().running()) << way;
        screen_.reset();
    }
}

TEST_F(WelcomeTest, LanguageAndAppearanceApplyAtOnceAndTheSheetRedraws) {
    make();
    auto* dark = find<ui::components::SegmentedControl>("welcome-appearance");
    ASSERT_TRUE(dark);
    // Index 2 is the dark segment: the effect receives 2 and the held preference becomes
    // AppearanceMode::dark.
    QTest::mouseClick(dark->segment(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(appearances_, std::vector<std::uint8_t>{2});
    EXPECT_EQ(held().appearance, shell::AppearanceMode::dark);

    // Looked up only after the appearance change has settled, because the redraw may have replaced
    // the sheet's widgets.
    QMenu* menu = find<QToolButton>("welcome-language")->menu();
    ASSERT_TRUE(menu);
    menu->findChild<QAction*>("welcome-language-1")->trigger();  // Deutsch
    settle();
    EXPECT_EQ(held().language, std::optional<std::uint8_t>(1));
    EXPECT_EQ(find<QLabel>("welcome-title")->text(), "Willkommen bei Orvane Lumara");
    // Counted after the first choice has been stored, so a further store for the same language
    // would show as a difference.
    const std::size_t stores = saved_.size();
    find<QToolButton>("welcome-language")
        ->menu()
        ->findChild<QAction*>("welcome-language-1")
        ->trigger();
    settle();
    EXPECT_EQ(saved_.size(), stores);  // the same language again stores nothing
    EXPECT_TRUE(shown("welcome"));
}

}  // namespace

namespace {

// Dragged files from outside light the accent border; anything else, a leave or a drop put it out.
TEST_F(WelcomeTest, FilesDraggedInFromOutsideLightTheBorderUntilTheyLeaveOrDrop) {
    shell::ShellPreferences done;
    done.welcomed = true;
    store(done);
    make();
    // Sends the event straight to the screen and reports whether it was accepted. The event does
    // not own its mime data, so the data must outlive the delivery and is deleted here afterwards.
    auto drag = [&](const QList<QUrl>& urls) {
        auto* data = new QMimeData;
        data->setUrls(urls);
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(screen_.get(), &enter);
        delete data;
        return enter.isAccepted();
    };
    // The highlight may exist while hidden, so its presence alone is not enough.
    auto lit = [&] {
        QWidget* h = find("start-drop-highlight");
        return h && h->isVisible();
    };
    // A web address is not a local file, so the drag is refused and the border stays dark.
    EXPECT_FALSE(drag({QUrl(QStringLiteral("https://example.org/a.png"))}));
    EXPECT_FALSE(lit());
    EXPECT_TRUE(drag({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))}));
    EXPECT_TRUE(lit());
    EXPECT_EQ(find("start-drop-highlight")->geometry(), screen_->rect());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(screen_.get(), &leave);
    EXPECT_FALSE(lit());

    // Lit once more, so that the drop below starts from a lit border and has something to put out.
    EXPECT_TRUE(drag({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))}));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(screen_.get(), &drop);
    EXPECT_FALSE(lit());
    // Clicks still reach what lies under the border.
    EXPECT_TRUE(find("start-drop-highlight")->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace

namespace {

// The welcome takes the keys as it shows: Escape skips it wherever the focus was put, and Tab
// walks its own controls only, each showing its ring while it has the keys.
TEST_F(WelcomeTest, EscapeSkipsItAndTabWalksItsControlsWithARing) {
    make();
    screen_->activateWindow();
    // QApplication::focusWidget() is null unless one of the application's windows is active, and
    // the key presses below are sent to that widget.
    QApplication::setActiveWindow(screen_.get());
    settle();
    QWidget* sheet = find("welcome");
    ASSERT_TRUE(sheet);
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f == sheet || sheet->isAncestorOf(f)) << f->objectName().toStdString();

    std::vector<QString> walked;
    // Six controls take the keys, so the seventh Tab shows the wrap from "welcome-start" back to
    // "welcome-skip".
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now);
        ASSERT_TRUE(find("welcome-sheet")->isAncestorOf(now)) << now->objectName().toStdString();
        walked.push_back(now->objectName());
    }
    const std::vector<QString> order = {
        "welcome-skip",       "new",           "pro",         "welcome-language",
        "welcome-appearance", "welcome-start", "welcome-skip"};
    EXPECT_EQ(walked, order) << "once round, then back to the first";
    // The circle closes backwards too: from the first control, Backtab lands on the last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), find("welcome-start"));

    // The ring: a focused control draws differently from itself without the focus.
    for (const char* id : {"new", "welcome-skip"}) {
        QWidget* w = find(id);
        // Ends because the walk above found both ids on the circle. From "welcome-start" it takes
        // two Tabs to reach "new"; the Tab after the grab moves on to "pro", and four more reach
        // "welcome-skip".
        while (QApplication::focusWidget() != w) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
        }
        // The same widget is drawn twice, with the focus and after a Tab has moved it on, so a
        // difference comes from the focus.
        const QImage ringed = w->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        EXPECT_NE(ringed, w->grab().toImage()) << id;
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(held().welcomed);
    EXPECT_FALSE(find("welcome"));
}

TEST_F(WelcomeTest, EscapeSkipsItWithTheFocusLeftOnTheScreen) {
    make();
    // Puts the focus on the screen itself, outside the welcome, so the key does not start from one
    // of its controls.
    screen_->setFocus();
    QTest::keyClick(screen_.get(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(held().welcomed);
    EXPECT_FALSE(find("welcome"));
}

// Behind an open picture the welcome is not rebuilt on every change of the window (a step of a
// layer's opacity takes widgets out of it): it is rebuilt once the start screen shows again.
TEST_F(WelcomeTest, AHiddenWelcomeIsRebuiltWhenTheScreenShowsAgainNotOnEveryChange) {
    QWidget window;
    window.resize(1200, 800);
    // The window owns this screen and screen_ stays null, so find(), shown() and make()'s result
    // are no use here; lookups go through the local pointer.
    auto* screen = new StartScreen(&window);
    screen->resize(1200, 800);
    window.show();
    settle();
    // A QPointer turns null when its object is destroyed, which is how this test tells a rebuilt
    // welcome from an untouched one.
    const QPointer<QLabel> title = screen->findChild<QLabel*>(QStringLiteral("welcome-title"));
    ASSERT_TRUE(title);
    auto rebuild_asked = [&] {
        delete new QWidget(&window);  // a child of the window gone: the welcome looks again
        settle();
    };
    rebuild_asked();
    ASSERT_FALSE(title) << "shown, the welcome is rebuilt at once";
    // The label of the rebuilt welcome, followed from here on because the first one is gone.
    const QPointer<QLabel> shown_title =
        screen->findChild<QLabel*>(QStringLiteral("welcome-title"));
    screen->hide();
    // Two changes while hidden, neither of which may touch the label.
    rebuild_asked();
    rebuild_asked();
    EXPECT_TRUE(shown_title) << "hidden, it is left as it is";
    screen->show();
    settle();
    EXPECT_FALSE(shown_title) << "shown again, it is rebuilt";
    QWidget* welcome = screen->findChild<QWidget*>(QStringLiteral("welcome"));
    ASSERT_TRUE(welcome);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("welcome-title")));
}

// A question the window asks first (work to recover) stands alone: the welcome waits for its
// answer, the question's buttons answer, and then the welcome comes.
TEST_F(WelcomeTest, AQuestionOfTheWindowComesFirstAndTheWelcomeFollowsItsAnswer) {
    QWidget window;
    window.resize(1200, 800);
    auto* screen = new StartScreen(&window);
    screen->resize(1200, 800);
    window.show();
    settle();
    ASSERT_TRUE(screen->findChild<QWidget*>(QStringLiteral("welcome")));
    auto* box = new QMessageBox(&window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* later = box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    int answered = 0;
    QObject::connect(box, &QMessageBox::buttonClicked, [&](QAbstractButton*) { ++answered; });
    // open() returns at once, unlike exec(), so the test can go on to look at the screen and press
    // the button while the question is up.
    box->open();
    settle();
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("welcome")))
        << "the welcome waits while the question is open";
    QTest::mouseClick(later, Qt::LeftButton);
    settle();
    // The box deletes itself on close, and settle() delivers deferred deletes last. A second round
    // handles whatever that deletion sets off, such as the welcome coming back.
    settle();
    EXPECT_EQ(answered, 1);
    // Stepping aside for the question must not count as having been welcomed, or the welcome would
    // not return.
    EXPECT_FALSE(held().welcomed);
    QWidget* welcome = screen->findChild<QWidget*>(QStringLiteral("welcome"));
    ASSERT_TRUE(welcome);
    EXPECT_TRUE(welcome->isVisible());
}

}  // namespace
