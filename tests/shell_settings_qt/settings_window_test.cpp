/*
 * Drives the settings window with simulated clicks and keys, then checks what it shows, what lands
 * in the preferences file and which calls reach its helpers. Fixture registers the host, held
 * preferences and services, opens the window, and finds controls by object name. Fakes stand in
 * for the editor host, the model store, the update host and the assistant configs, and record or
 * steer what the pages do. Host, services, session, language and theme are set through free
 * functions and outlast a test body, so the tests put back or clear what they changed. The HEIC
 * toast test needs no window.
 */
#include "shell/settings/qt/settings_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "common/json.h"
#include "corvel_app/editor/chrome/settings_pages.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "l10n/l10n.h"
#include "shell/app_record.h"
#include "shell/json_store.h"
#include "shell/keymap/keymap.h"
#include "shell/qt/commands.h"
#include "shell/qt/hosts.h"
#include "shell/qt/main_window.h"
#include "shell/qt/preferences_value.h"
#include "shell/qt/update_host.h"
#include "shell/settings/qt/codec_toast.h"
#include "shell/update/update_check.h"
#include "support/temp_folder.h"
#include "support/widgets_test_app.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/layout_report.h"
#include "ui/components/segmented.h"
#include "ui/components/theme.h"

namespace {

using namespace shell::settings;
namespace sq = shell::settings::qt;

// Plays two roles in one object: the shell's host and, while editor is true, the document host it
// hands out. Tests flip its public fields while it is registered, so the window meets the new
// state the next time it asks.
class FakeHost final : public shell::qt::ShellHost, public shell::qt::DocumentHost {
  public:
    bool editor = true;
    bool recents = false;
    // Counts the calls, so a test can tell one clear from none or two.
    int clears = 0;
    void request_quit() override {}
    bool has_recent_files() const override { return recents; }
    // Drops the recents as well as counting, so a page that asks again afterwards finds nothing
    // left to clear and can disable its button.
    void clear_recent_files() override {
        ++clears;
        recents = false;
    }
    // Hands on the editor's own page list instead of made-up pages, so the side list and the
    // Canvas and Performance cases run against the pages the editor really offers. With editor
    // false there are none.
    std::vector<shell::qt::ExtraSettingsPage> extra_settings_pages() const override {
        if (!editor) return {};
        std::vector<shell::qt::ExtraSettingsPage> out;
        for (auto& p : corvel_app::editor::chrome::editor_settings_pages())
            out.push_back({p.key, p.title, p.icon});
        return out;
    }
    // The returned pointer is this same object, not a new one, so it is valid only as long as the
    // host itself. Null means that no editor is present.
    DocumentHost* document_host() override { return editor ? this : nullptr; }
    // Builds the widgets through the editor's own renderer, so clicks on those pages exercise real
    // controls. The empty list matches extra_settings_pages, which offers no page in that state.
    std::vector<QWidget*> render_extra_settings_page(const std::string& id,
                                                     QWidget* parent) override {
        return editor ? corvel_app::editor::qt::render_editor_settings_page(id, parent)
                      : std::vector<QWidget*>{};
    }
    std::string craft_word() const override { return "edit"; }
    std::vector<std::string> openable_extensions() const override { return {}; }
    std::vector<shell::qt::RecentEntry> recent_files() const override { return {}; }
    void remove_recent_file(const std::string&) override {}
    void open_paths(const std::vector<std::string>&, QWidget*) override {}
    bool is_openable_path(const std::string&) const override { return false; }
};

// One settings window per test, on held preferences whose saves land in a folder of its own.
struct Fixture {
    // Must stay ahead of queue: members are initialised in the order they are declared, and the
    // queue's initialiser reads dir.path.
    test_support::TempFolder dir{"lumara-settings"};
    std::shared_ptr<shell::StoreQueue> queue = std::make_shared<shell::StoreQueue>(dir.path);
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();

    // Sets up everything the window reads before it is opened: application, language, preferences,
    // host, services and no AI session. The start record is what the controls show first; it is
    // held in memory and reaches the file only when a change is saved.
    explicit Fixture(shell::Preferences start = {}) {
        test_app();
        l10n::set_ui_language(0);
        // Only two of these effects do real work: the language one passes the choice on to l10n,
        // and the last redraws the windows. The others do nothing or return a fixed value, so
        // changing a preference here leaves the theme and the rest alone.
        shell::qt::set_preference_effects({[] { return 1; },
                                           [](std::uint8_t i) { l10n::set_ui_language(i); },
                                           [](std::uint8_t) {}, [](bool) {}, [] { return false; },
                                           [] { shell::qt::redraw_all_windows(); }});
        // The save function takes its own shared pointer instead of reaching through the fixture,
        // because the registered preferences are not replaced in the destructor and may hold that
        // function after the fixture is gone.
        auto q = queue;
        shell::qt::register_preferences(
            std::make_shared<shell::qt::RecordValue<shell::Preferences>>(
                start, [q](const shell::Preferences& p) { shell::save_preferences_task(p, *q); }));
        shell::qt::register_shell_host(host);
        // Starts from a fresh object, so nothing a former test added is carried over. Tests that
        // need models, updates or assistant configs read these services back, fill in one field
        // and set them again.
        sq::SettingsServices s;
        s.update_check_offered = [] { return true; };
        s.temporary_place = [] { return false; };
        s.open_url = [this](const std::string& u) { opened.push_back(u); };
        sq::set_settings_services(std::move(s));
        shell::ai::set_current_session(nullptr);
    }
    // The order matters: the window goes first, while the host and queue it may use still exist
    // (deleting a null window does nothing). The flush comes last so that waiting saves are
    // written before dir, destroyed after this body, goes away.
    ~Fixture() {
        delete sq::settings_window();
        shell::ai::set_current_session(nullptr);
        shell::qt::register_shell_host(std::make_shared<shell::qt::NullShellHost>());
        queue->flush();
    }
    // May be called again while a window is open; it then returns that same window. Events are run
    // once so the window is laid out and shown before a test looks at it.
    QWidget* open() {
        sq::open_settings_window();
        QCoreApplication::processEvents();
        return sq::settings_window();
    }
    // Searches the window's descendants by object name and type, and gives null when there is no
    // window, no such name or a different type. Tests call it again after a change instead of
    // keeping the pointer, since a page may have been rebuilt meanwhile.
    template <class W = QWidget>
    W* find(const QString& id) {
        QWidget* w = sq::settings_window();
        return w ? w->findChild<W*>(id) : nullptr;
    }
    // Runs the events several times because handling one round can queue more work, such as a
    // redraw that follows a changed value.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Switches pages as a user does, by clicking the side list entry named after the page key. The
    // ASSERT leaves only this helper: with a missing entry the failure is recorded, but the
    // calling test goes on with the page it had.
    void go(const QString& page) {
        auto* entry = find<QAbstractButton>("settings-" + page);
        ASSERT_TRUE(entry) << page.toStdString();
        QTest::mouseClick(entry, Qt::LeftButton);
        settle();
    }
    QString heading() {
        auto* h = find<QLabel>("settings-heading");
        return h ? h->text() : QString();
    }
    // Flushes first because saves are queued and the file could otherwise still hold the former
    // record. A missing or malformed file gives a default Json value, not an error, so callers
    // check is_object before relying on it.
    common::Json stored() {
        queue->flush();
        std::ifstream in(dir.path / "preferences.json");
        std::stringstream text;
        text << in.rdbuf();
        auto j = common::parse_json_strict(text.str());
        return j.ok() ? j.value() : common::Json();
    }
    std::vector<std::string> opened;
};

// Clicks the button and then looks among the top-level widgets, since an open menu is a window of
// its own and not found through Fixture::find. The visibility check passes over a closed menu of
// the same name. The cast relies on the name alone. Callers close the menu they get; null means no
// button or no menu.
QMenu* open_menu(Fixture& f, const QString& id) {
    auto* b = f.find<QAbstractButton>(id);
    if (!b) return nullptr;
    QTest::mouseClick(b, Qt::LeftButton);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "dropdown-menu:" + id && w->isVisible())
            return static_cast<QMenu*>(w);
    return nullptr;
}

TEST(SettingsWindow, OneWindowThatKeepsItsPageAndClosesAloneOnCtrlW) {
    Fixture f;
    auto& d = shell::qt::CommandDispatcher::instance();
    // Ctrl+W is handled by the command dispatcher, so the global keys and the dispatcher must be
    // in place before the key is sent at the end of this test.
    d.keymap().add_all(shell::keymap::global_keys());
    d.install();
    // A second window that has to survive, which shows that Ctrl+W closes the settings window
    // alone and not the program.
    QWidget main_window;
    main_window.show();

    QWidget* w = f.open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), QSize(760, 540));
    EXPECT_EQ(w->minimumSize(), QSize(480, 400));
    EXPECT_EQ(w->windowTitle(), "Settings");
    f.go("Appearance");
    EXPECT_EQ(f.heading(), "Appearance");
    EXPECT_EQ(f.open(), w);  // the same window, its page kept
    EXPECT_EQ(f.heading(), "Appearance");

    // "AI Connect Settings…" brings it to the AI Connect page.
    shell::ai::set_current_session(std::make_shared<shell::ai::Session>());
    // The session set just before is needed first: without one the side list has no AI Connect
    // entry to go to.
    sq::show_settings_window({PageKind::AiConnect, {}});
    f.settle();
    EXPECT_EQ(sq::settings_window(), w);
    EXPECT_TRUE(f.find("settings-AiConnect"));
    EXPECT_EQ(f.heading(), "AI Connect");

    // A language change retitles the window, its title bar, the heading and every entry.
    l10n::set_ui_language(1);
    // The language was set directly and not through the preference, so the redraw that the
    // preference effect would bring has to be asked for here.
    shell::qt::redraw_all_windows();
    f.settle();
    EXPECT_EQ(w->windowTitle(), "Einstellungen");
    EXPECT_EQ(f.find<QLabel>("settings-title")->text(), "Einstellungen");
    EXPECT_EQ(f.find("settings-General")->accessibleName(), "Allgemein");
    EXPECT_EQ(f.find("settings-Canvas")->accessibleName(), "Arbeitsfläche");
    l10n::set_ui_language(0);

    // QPointer turns null when the widget is destroyed, which tells closing with deletion from
    // mere hiding. The wait below runs the event loop, as the deletion may come after the key
    // press has returned.
    QPointer<QWidget> alive(w);
    QApplication::setActiveWindow(w);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!alive);
    EXPECT_TRUE(main_window.isVisible());
    // A new window starts again on General.
    f.open();
    EXPECT_EQ(f.heading(), "General");
}

TEST(SettingsWindow, ItsOwnTitleBarMovesItAndItsCloseButtonClosesOnlyIt) {
    Fixture f;
    QWidget main_window;
    main_window.show();
    QWidget* w = f.open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    auto* bar = f.find<ui::chrome::TitleBar>("settings-title-bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->height(), 40);
    EXPECT_EQ(bar->y(), 0);
    for (const char* id : {"minimize", "maximize", "close"})
        EXPECT_TRUE(f.find<QAbstractButton>(id)) << id;
    EXPECT_TRUE(bar->drag_area()->isAncestorOf(f.find("settings-title")));

    // A press on the free part of the bar moves the window; a press on the title does too.
    QTest::mousePress(bar->drag_area(), Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseRelease(bar->drag_area(), Qt::LeftButton, {}, QPoint(300, 20));
    // Read before the double clicks below, whose own presses might count as further moves.
    EXPECT_EQ(bar->drag_area()->moves_started(), 1);
    // A double click maximises and restores.
    QTest::mouseDClick(bar->drag_area(), Qt::LeftButton, {}, QPoint(300, 20));
    // The change of window state can arrive later than the click, so it is waited for and not read
    // at once.
    QTRY_VERIFY(w->isMaximized());
    QTest::mouseDClick(bar->drag_area(), Qt::LeftButton, {}, QPoint(300, 20));
    QTRY_VERIFY(!w->isMaximized());

    QPointer<QWidget> alive(w);
    QTest::mouseClick(f.find<QAbstractButton>("close"), Qt::LeftButton);
    QTRY_VERIFY(!alive);
    EXPECT_TRUE(main_window.isVisible());
}

// Pokes one control at a time and compares the stored record before and after. The list of changed
// keys must equal the one expected key, so a control that saves nothing fails just as one that
// touches a second key does.
TEST(SettingsWindow, EachControlChangesExactlyOneStoredKey) {
    shell::Preferences start;
    // Begins as true so that replay-tour, which is expected to change this key, has something to
    // change.
    start.shell_fields.welcomed = true;
    Fixture f(start);
    f.open();
    enum class Poke { Click, Choose, Segment };
    struct Case {
        QString page, id;
        Poke poke;
        int option;  // the menu item or segment
        std::string key;
    };
    // The order carries meaning: each case starts from the record the former one left. Appearance
    // 2 comes before appearance 1, so both clicks move the value. Choosing a language early is
    // harmless, since controls are found by object name and not by their text.
    const Case cases[] = {
        {"General", "language", Poke::Choose, 3, "language"},
        {"General", "on-launch", Poke::Choose, 1, "on_launch"},
        {"General", "recent-limit", Poke::Choose, 1, "recent_limit"},
        {"General", "setting-mode", Poke::Segment, 1, "advanced"},
        {"General", "show-guides", Poke::Click, 0, "show_guides"},
        {"General", "replay-tour", Poke::Click, 0, "welcomed"},
        {"Appearance", "appearance-2", Poke::Click, 0, "appearance"},
        {"Appearance", "appearance-1", Poke::Click, 0, "appearance"},
        {"Appearance", "reduce-motion", Poke::Click, 0, "reduce_motion"},
        {"About", "check-updates-auto", Poke::Click, 0, "check_updates"},
        {"Canvas", "brush-outline", Poke::Click, 0, "brush_outline"},
        {"Canvas", "pixel-grid", Poke::Click, 0, "pixel_grid"},
        {"Canvas", "smooth-zoom", Poke::Click, 0, "smooth_zoom"},
        {"Canvas", "grid-size", Poke::Choose, 0, "grid_size"},
        {"Canvas", "hints", Poke::Click, 0, "hints"},
        {"Canvas", "backup", Poke::Click, 0, "backup_on_save"},
        {"Performance", "memory", Poke::Choose, 0, "memory_gb"},
    };
    // The first write stores the whole record; from then on each write is compared with it.
    f.go("General");
    QTest::mouseClick(f.find<QAbstractButton>("show-guides"), Qt::LeftButton);
    f.settle();
    // The second click takes the switch back to where it began, so the file now exists and still
    // holds the starting values.
    QTest::mouseClick(f.find<QAbstractButton>("show-guides"), Qt::LeftButton);
    f.settle();
    common::Json before = f.stored();
    ASSERT_TRUE(before.is_object());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        f.go(c.page);
        if (c.poke == Poke::Choose) {
            QMenu* m = open_menu(f, c.id);
            ASSERT_TRUE(m);
            // The option counts the menu's actions from 0, so 3 for the language picks the fourth
            // one.
            m->actions().at(c.option)->trigger();
            m->close();
        } else if (c.poke == Poke::Segment) {
            auto* seg = f.find<ui::components::SegmentedControl>(c.id);
            ASSERT_TRUE(seg);
            QTest::mousePress(seg->segment(std::size_t(c.option)), Qt::LeftButton);
            QTest::mouseRelease(seg->segment(std::size_t(c.option)), Qt::LeftButton);
        } else {
            auto* b = f.find<QAbstractButton>(c.id);
            ASSERT_TRUE(b);
            QTest::mouseClick(b, Qt::LeftButton);
        }
        f.settle();
        const common::Json after = f.stored();
        std::vector<std::string> changed;
        // A key counts as changed when it is new or its value differs. After the grid-size case,
        // for example, only grid_size may differ, which gives a list of that one name.
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()) || before[it.key()] != it.value())
                changed.push_back(it.key());
        EXPECT_EQ(changed, std::vector<std::string>{c.key});
        // Moves the baseline on. Without this the appearance-1 case would be compared with the
        // start and would also list language, on_launch and the other keys changed before it.
        before = after;
    }
    // The language case went through the real language effect, so English has to be set again for
    // the tests that compare English text.
    l10n::set_ui_language(0);
}

// The start record holds a recent limit of 7 and a grid size of 30, values that the menus do not
// offer. The menus must then leave all items unticked instead of marking a near one.
TEST(SettingsWindow, ChoicesShowTheStoredValueAndTickNothingForAnOddOne) {
    shell::Preferences start;
    start.shell_fields.recent_limit = 7;
    start.grid_size = 30;
    Fixture f(start);
    f.open();
    struct Case {
        QString page, id;
    };
    for (const Case& c : {Case{"General", "recent-limit"}, Case{"Canvas", "grid-size"}}) {
        SCOPED_TRACE(c.id.toStdString());
        f.go(c.page);
        QMenu* m = open_menu(f, c.id);
        ASSERT_TRUE(m);
        for (QAction* a : m->actions()) EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
        m->close();
    }
    // The counterpart: start leaves the memory setting alone, so its default must appear as a
    // ticked item, the third of eight.
    f.go("Performance");
    QMenu* m = open_menu(f, "memory");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->actions().size(), 8);
    EXPECT_EQ(m->actions().at(2)->text(), "3 GB");
    EXPECT_TRUE(m->actions().at(2)->isChecked());
    m->close();
}

TEST(SettingsWindow, ClearRecentIsOfferedOnlyWithRecents) {
    Fixture f;
    f.open();
    EXPECT_FALSE(f.find("clear-recent-list")->isEnabled());
    f.host->recents = true;
    // The host's flag changes without telling the window, so the test leaves General and comes
    // back to have the page ask the host again.
    f.go("Appearance");
    f.go("General");
    ASSERT_TRUE(f.find("clear-recent-list")->isEnabled());
    QTest::mouseClick(f.find<QAbstractButton>("clear-recent-list"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.host->clears, 1);
    // The page must follow its own action: this is read without leaving General, after the fake
    // host has dropped its recents.
    EXPECT_FALSE(f.find("clear-recent-list")->isEnabled());

    // Without an editor: the language alone, no editor pages.
    f.host->editor = false;
    // The window is deleted so that the next one builds its side list and General page from a host
    // without an editor.
    delete sq::settings_window();
    f.open();
    EXPECT_FALSE(f.find("on-launch"));
    EXPECT_FALSE(f.find("setting-mode"));
    EXPECT_FALSE(f.find("settings-Canvas"));
    EXPECT_TRUE(f.find("language"));
}

// A model store held in plain fields. A test sets progress or present and then calls notify, as a
// real store would when a download moves on; the page's own requests only append to calls and
// change no state.
class FakeStore : public ModelStoreView {
  public:
    std::vector<models::Model> cat;
    // Empty means that no download is running. Only the model called subject reports it.
    std::optional<float> progress;
    std::vector<std::string> calls;
    std::map<std::size_t, std::function<void()>> observers;
    // One answer for both models' files: when true, subject and onnx-runtime are both present.
    bool present = false;

    // Makes two models, where subject needs onnx-runtime. That link is what the delete rule on the
    // models page is tested with.
    FakeStore() {
        for (auto [id, needs] :
             {std::pair<std::string, std::optional<std::string>>{"subject", "onnx-runtime"},
              {"onnx-runtime", std::nullopt}}) {
            models::Model m;
            m.id = id;
            m.needs = needs;
            m.files.push_back({id + ".onnx", std::nullopt, 5000000, {}, {}, {}, {}, {}});
            cat.push_back(m);
        }
    }
    std::vector<models::Model> models_in_use() const override { return cat; }
    const std::vector<models::Model>& catalogue() const override { return cat; }
    std::optional<std::filesystem::path> store_dir() const override { return "/m"; }
    std::optional<float> download_progress(std::string_view id) const override {
        return id == "subject" ? progress : std::nullopt;
    }
    std::pair<std::string, std::string> display_title(std::string_view id) const override {
        return {std::string(id), "Finds things."};
    }
    std::string size_text(std::uint64_t) const override { return "5 MB"; }
    bool file_present(const std::filesystem::path&, const models::Model&,
                      const models::ModelFile&) const override {
        return present;
    }
    void start_download(std::string_view id) override {
        calls.push_back("download " + std::string(id));
    }
    void cancel_download(std::string_view id) override {
        calls.push_back("cancel " + std::string(id));
    }
    void delete_model(std::string_view id) override {
        calls.push_back("delete " + std::string(id));
    }
    std::size_t observe(std::function<void()> f) override {
        observers[observers.size() + 1] = std::move(f);
        return observers.size();
    }
    void unobserve(std::size_t id) override { observers.erase(id); }
    // Goes through a copy because an observer may add or remove observers while it runs, and
    // erasing from the map being walked could invalidate the loop's iterator.
    void notify() {
        auto copy = observers;
        for (auto& [id, f] : copy) f();
    }
};

// Finds the description beside a button by the text that FakeStore gives to each model, searching
// from the button's parent. Without the button the result is empty, so a comparison made through
// the cancel button also proves that this button is shown.
QString description_of(Fixture& f, const QString& button_id) {
    QWidget* b = f.find(button_id);
    if (!b) return {};
    for (QLabel* l : b->parentWidget()->findChildren<QLabel*>())
        if (l->text().contains("Finds things.")) return l->text();
    return {};
}

TEST(SettingsWindow, ModelsPageCallsTheStoreAndFollowsItsProgress) {
    FakeStore store;  // outlives the window, which stops observing it as it closes
    Fixture f;
    auto s = sq::settings_services();
    s.models = [&store] { return &store; };
    sq::set_settings_services(s);
    f.open();
    f.go("Models");
    QTest::mouseClick(f.find<QAbstractButton>("model-download-subject"), Qt::LeftButton);
    // A half is not rounded up: 0.425 is 42.5 per cent and must read 42%.
    store.progress = 0.425f;
    // Setting the field alone tells nobody; the page reads the new progress because its observer
    // is called.
    store.notify();
    f.settle();
    EXPECT_EQ(description_of(f, "model-cancel-subject"), "Finds things. Downloading 42%");
    store.progress = 0.5f;
    store.notify();
    f.settle();
    EXPECT_EQ(description_of(f, "model-cancel-subject"), "Finds things. Downloading 50%");
    QTest::mouseClick(f.find<QAbstractButton>("model-cancel-subject"), Qt::LeftButton);
    // Both fields change before the single notify, so the page goes straight from downloading to
    // present without a state between.
    store.progress.reset();
    store.present = true;
    store.notify();
    f.settle();
    // The runtime stays while the subject finder that needs it is present.
    EXPECT_FALSE(f.find("model-delete-onnx-runtime")->isEnabled());
    QTest::mouseClick(f.find<QAbstractButton>("model-delete-subject"), Qt::LeftButton);
    // The exact list also shows that each click made one call, and in this order.
    EXPECT_EQ(store.calls,
              (std::vector<std::string>{"download subject", "cancel subject", "delete subject"}));
    // The function refers to the local store, so it is taken out of the services before the store
    // goes away. The window is closed later by f's destructor, which still runs ahead of the
    // store's because f was declared after it.
    s.models = {};
    sq::set_settings_services(s);
}

TEST(SettingsWindow, FollowsASessionThatAppearsWhileOpen) {
    Fixture f;
    f.open();
    EXPECT_FALSE(f.find("settings-AiConnect"));
    int starts = 0;
    // The first function of the switch starts the session. It counts its calls and reports
    // success, so the test can see that one click starts it once.
    auto session = std::make_shared<shell::ai::Session>(shell::ai::SessionSwitch{[&] {
                                                                                     ++starts;
                                                                                     return true;
                                                                                 },
                                                                                 {}});
    shell::ai::set_current_session(session);
    f.settle();
    f.go("AiConnect");
    QTest::mouseClick(f.find<QAbstractButton>("ai-connect-session"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(starts, 1);
    // Looks the row up on each call, since a status change may rebuild it, and reads its first
    // label. A missing row gives an empty text, which fails the comparison instead of crashing.
    auto status = [&] {
        auto* row = f.find("ai-status");
        return row ? row->findChild<QLabel*>()->text() : QString();
    };
    EXPECT_EQ(status(), "Waiting for an assistant");
    session->client_connected(1, "claude-code");
    f.settle();
    EXPECT_EQ(status(), "Connected: claude-code");
}

// Keeps background work in a list instead of running it, so a test can look at the window while a
// check is under way and then finish the check by calling the stored function itself.
class HeldUpdateHost final : public shell::update::UpdateHost {
  public:
    std::vector<std::function<void()>> work;
    std::vector<std::string> messages;
    void run_in_background(std::function<void()> w) override { work.push_back(std::move(w)); }
    // Runs the task at once, so the result of a check is delivered before work[0]() returns.
    void post_to_main(std::function<void()> t) override { t(); }
    void show_message(std::string m, std::string, std::string) override { messages.push_back(m); }
    std::optional<std::filesystem::path> data_dir() override { return std::nullopt; }
    std::optional<bool> check_updates_preference() override { return std::nullopt; }
};

TEST(SettingsWindow, CheckNowWaitsWhileACheckRunsAndItsMessageOpensOverTheActiveWindow) {
    shell::set_app(shell::lumara_app_record());  // the messages name the program
    Fixture f;
    auto host = std::make_shared<HeldUpdateHost>();
    // The first function supplies a source and the second answers UpToDate without any network.
    // When the answer comes is decided by the host, which holds the work back.
    auto updates = shell::update::Updates::create(
        host,
        [] {
            return std::optional<shell::update::UpdateSource>(
                shell::update::UpdateSource{"https://u", {}, false});
        },
        [](const shell::update::UpdateSource&, std::function<bool()>) {
            return shell::update::UpdateCheckOutcome(shell::update::UpToDate{});
        });
    auto s = sq::settings_services();
    s.updates = [updates] { return updates; };
    sq::set_settings_services(s);
    // Gives the CheckForUpdates command a handler. It captures the shared pointer by value, so it
    // stays valid if the dispatcher keeps it beyond this test.
    shell::qt::CommandDispatcher::instance().on_application(
        shell::keymap::shell_commands::CheckForUpdates,
        [updates](const shell::keymap::Command&) { updates->handle_check_for_updates(); });
    f.open();
    f.go("About");
    auto* check = f.find<QAbstractButton>("check-updates");
    ASSERT_TRUE(check);
    QTest::mouseClick(check, Qt::LeftButton);
    f.settle();
    ASSERT_TRUE(updates->is_checking());
    // Looked up again because the page may be rebuilt when the check starts, which would leave the
    // former pointer dangling.
    check = f.find<QAbstractButton>("check-updates");
    EXPECT_FALSE(check->isEnabled());
    ASSERT_EQ(host->work.size(), 1u);
    // Finishes the held check. From here the button must be usable again and exactly one message
    // must have been given.
    host->work[0]();
    f.settle();
    EXPECT_FALSE(updates->is_checking());
    EXPECT_TRUE(f.find("check-updates")->isEnabled());
    EXPECT_EQ(host->messages.size(), 1u);

    // The Qt host puts its message over the window in front: here the settings window.
    QWidget* w = sq::settings_window();
    // The parent of a message is chosen by which window is active, so the settings window is made
    // active first.
    QApplication::setActiveWindow(w);
    EXPECT_EQ(shell::qt::message_parent(), w);
    shell::qt::QtUpdateHost().show_message("m", "d", "");
    // The box can be found right after the call, so showing the message must not wait for it to be
    // closed.
    auto* box = w->findChild<QMessageBox*>("update-message");
    ASSERT_TRUE(box);
    box->close();
    s.updates = {};
    sq::set_settings_services(s);
}

// Holds a state for each assistant. They start differently, Claude not set up and Codex set up
// elsewhere, so one page shows the buttons for both situations.
class FakeConfigs final : public shell::ai::ClientConfigs {
  public:
    shell::ai::ClientState claude = shell::ai::ClientState::NotSetUp;
    shell::ai::ClientState codex = shell::ai::ClientState::SetUpElsewhere;
    std::optional<shell::ai::ServerEntry> server_entry() override {
        // The path holds an apostrophe on purpose, to test how the copied command quotes it.
        return shell::ai::ServerEntry{"orvane-corvel", "/opt/it's/lumara"};
    }
    shell::ai::ClientState detect(shell::ai::AssistantClient c,
                                  const shell::ai::ServerEntry&) override {
        return c == shell::ai::AssistantClient::ClaudeDesktop ? claude : codex;
    }
    // Changes the state that detect returns, so a page that reads the states again after the click
    // finds this assistant set up.
    common::Status<std::string> set_up(shell::ai::AssistantClient c,
                                       const shell::ai::ServerEntry&) override {
        (c == shell::ai::AssistantClient::ClaudeDesktop ? claude : codex) =
            shell::ai::ClientState::SetUp;
        return common::ok();
    }
    common::Status<std::string> remove(shell::ai::AssistantClient,
                                       const shell::ai::ServerEntry&) override {
        return common::ok();
    }
};

TEST(SettingsWindow, AssistantButtonsByStateAndPlace) {
    Fixture f;
    FakeConfigs configs;
    bool temporary = true;
    auto s = sq::settings_services();
    s.ai_configs = [&configs] { return &configs; };
    // Captured by reference, so the change of temporary further down takes effect without setting
    // the services again.
    s.temporary_place = [&temporary] { return temporary; };
    sq::set_settings_services(s);
    shell::ai::set_current_session(std::make_shared<shell::ai::Session>());
    f.open();
    f.go("AiConnect");
    // From a temporary place only Remove is offered.
    EXPECT_FALSE(f.find("ai-setup-claude-true"));
    EXPECT_FALSE(f.find("ai-setup-codex-true"));
    EXPECT_TRUE(f.find("ai-setup-codex-false"));

    temporary = false;
    // A new window is opened so that the page is built afresh with the place no longer temporary.
    delete sq::settings_window();
    f.open();
    f.go("AiConnect");
    auto* remove = f.find("ai-setup-codex-false");
    auto* update = f.find("ai-setup-codex-true");
    ASSERT_TRUE(remove && update);
    // Remove must stand to the left of update. Both positions are mapped to the window, which
    // makes them comparable whatever their parents are.
    EXPECT_LT(remove->mapTo(sq::settings_window(), QPoint()).x(),
              update->mapTo(sq::settings_window(), QPoint()).x());
    QTest::mouseClick(f.find<QAbstractButton>("ai-setup-claude-true"), Qt::LeftButton);
    f.settle();
    auto* notice = f.find<QLabel>("ai-notice");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), "Done. Restart Claude Desktop to finish.");
    EXPECT_TRUE(f.find("ai-setup-claude-false"));  // read again at once: now set up

    QTest::mouseClick(f.find<QAbstractButton>("ai-copy-settings"), Qt::LeftButton);
    f.settle();
    // A shell has no escape inside single quotes, so the quote is closed, an escaped apostrophe
    // added and the quote opened again: it's becomes 'it'\''s'. The backslash is doubled here only
    // because this is a C++ string.
    EXPECT_NE(QApplication::clipboard()->text().indexOf("-- '/opt/it'\\''s/lumara' --mcp"), -1);
    EXPECT_EQ(f.find<QLabel>("ai-notice")->text(), "Copied");
    s.ai_configs = {};
    sq::set_settings_services(s);
}

TEST(HeicNotice, NamesThePackageAndCopiesItsCommand) {
    test_app();
    struct Case {
        picture_io::HeicDecodeSupport missing;
        int language;
        std::string starts, button, command;
    };
    // Two missing parts give two different packages, and the last case repeats one in another
    // language: the text and button change while the command stays the same.
    const Case cases[] = {
        {picture_io::HeicDecodeSupport::heif, 0,
         "To open HEIC photos, this computer needs the HEIF", "Copy Command",
         "sudo apt install libheif1"},
        {picture_io::HeicDecodeSupport::hevc, 0, "To open HEIC photos, this computer needs an HEVC",
         "Copy Command", "sudo apt install libde265-0"},
        {picture_io::HeicDecodeSupport::hevc, 5,
         "Na otvorenie fotiek HEIC potrebuje tento počítač videodekodér", "Kopírovať príkaz",
         "sudo apt install libde265-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        l10n::set_ui_language(std::uint8_t(c.language));
        auto t = sq::heic_codec_toast(c.missing);
        ASSERT_TRUE(t && t->action);
        EXPECT_TRUE(t->sticky);
        EXPECT_EQ(t->text.substr(0, c.starts.size()), c.starts);
        // The prefix "sudo apt install " is 17 characters long, so the rest is the package name,
        // such as libheif1, which the message itself must mention.
        EXPECT_NE(t->text.find(c.command.substr(17)), std::string::npos);
        EXPECT_EQ(t->action->label, c.button);
        (*t->action->callback)();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.command);
    }
    l10n::set_ui_language(0);
    // With nothing missing there is no toast at all.
    EXPECT_FALSE(sq::heic_codec_toast(picture_io::HeicDecodeSupport::none));
}

}  // namespace

namespace {

// In every language each entry of the side list reads whole in the window's first size, the
// models page among them ("Modelle auf dem Gerät", "Modelos en el dispositivo").
TEST(SettingsWindow, TheSideListFitsEveryEntryInEveryLanguage) {
    // Declared before the fixture so that it outlives the window. Supplying a store is what brings
    // the models page into the list.
    FakeStore store;
    Fixture f;
    auto s = sq::settings_services();
    s.models = [&store] { return &store; };
    sq::set_settings_services(s);
    // Has to be on before the entries paint, since they report their text while drawing.
    ui::components::set_layout_report_on(true);
    for (int language = 0; language < l10n::language_count; ++language) {
        l10n::set_ui_language(std::uint8_t(language));
        QWidget* w = f.open();
        ASSERT_TRUE(w);
        w->show();
        f.settle();
        w->grab();  // the entries paint, and report what they drew
        int entries = 0;
        for (const ui::components::TextFit& fit : ui::components::layout_report()) {
            if (!fit.id.contains(QStringLiteral("settings-nav/"))) continue;
            ++entries;
            // An entry fails when its text was cut and also when it was changed to fit. The
            // message gives the width needed and the width given.
            EXPECT_FALSE(fit.cut() || fit.fitted) << language << " " << fit.text.toStdString()
                                                  << ": " << fit.needed << " in " << fit.given;
        }
        // Without this an empty report would pass, as the loop above would then check nothing.
        EXPECT_GE(entries, 5) << language;
        // Each language gets a new window, so the list is measured at the first size and not at
        // one left from the language before.
        delete sq::settings_window();
        f.settle();
    }
    ui::components::set_layout_report_on(false);
    l10n::set_ui_language(0);
    s.models = {};
    sq::set_settings_services(s);
}

// WCAG 2 contrast of two opaque colours, from the formula.
double contrast_of(const QColor& a, const QColor& b) {
    // Relative luminance from 0 for black to 1 for white. The channels come as fractions from redF
    // and its like, so they need no division by 255.
    auto lum = [](const QColor& c) {
        auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    // Taking the larger value on top makes the order of the arguments unimportant. White on black
    // gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Frameless, the window draws its own edge on every side, 3:1 against the window under it, so
// it does not melt into a start screen of its own colour; maximised it has none.
TEST(SettingsWindow, DrawsItsOwnEdgeOverItsContentInEitherAppearance) {
    Fixture f;
    for (const bool dark : {false, true}) {
        ui::apply_theme(dark);
        QWidget* w = f.open();
        ASSERT_TRUE(w);
        w->resize(820, 560);
        w->show();
        f.settle();
        const QImage shot = w->grab().toImage();
        // Read after apply_theme, so it is the background of the appearance under test.
        const QColor under = ui::to_qcolor(ui::current_ui_palette()[ui::pal::window_background]);
        // Indexes of the last column and row, not the size. At a device pixel ratio of 1 the 820
        // by 560 window gives 819 and 559, and W / 2 is 409.
        const int W = shot.width() - 1, H = shot.height() - 1;
        // The middle of each side, the title bar's and the side list's included, and corners.
        for (const QPoint at :
             {QPoint(0, H / 2), QPoint(W / 2, 0), QPoint(W, H / 2), QPoint(W / 2, H), QPoint(0, 20),
              QPoint(W, 20), QPoint(0, 0), QPoint(W, H)})
            EXPECT_GE(contrast_of(shot.pixelColor(at), under), 3.0)
                << (dark ? "dark " : "light ") << at.x() << "," << at.y();
        // The line is one pixel: the content starts right inside it.
        EXPECT_LT(contrast_of(shot.pixelColor(W / 2, H - 2), under), 3.0) << dark;

        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
        f.settle();
        const QImage full = w->grab().toImage();
        // With no edge drawn, the outermost pixel has the same colour as one two pixels further
        // in.
        EXPECT_EQ(full.pixelColor(0, full.height() / 2), full.pixelColor(2, full.height() / 2))
            << dark;
        delete sq::settings_window();
        f.settle();
    }
    ui::apply_theme(false);
}

// Tab goes from the side list into the page's controls: the page's scroller, which brings each
// into view, is no stop of its own (it would show no ring).
TEST(SettingsWindow, TabReachesThePagesControlsWithoutStoppingOnItsScroller) {
    Fixture f;
    QWidget* w = f.open();
    ASSERT_TRUE(w);
    // Tab moves the focus only within an active window, so it is activated before the first key.
    w->activateWindow();
    f.go("General");
    QStringList scrollers;
    int in_page = 0;
    QWidget* body = f.find("settings-body");
    ASSERT_TRUE(body);
    // Sixty steps bound the walk, since Tab may wrap round without end. It stops sooner if the
    // focus is lost or does not move.
    for (int i = 0; i < 60; ++i) {
        QWidget* before = QApplication::focusWidget();
        // The key goes to the widget that has the focus, as a real key press would, or to the
        // window when nothing has it yet.
        QTest::keyClick(before ? before : w, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == before) break;
        if (qobject_cast<QScrollArea*>(now)) scrollers << now->objectName();
        if (body->isAncestorOf(now)) ++in_page;
    }
    EXPECT_TRUE(scrollers.isEmpty()) << scrollers.join(", ").toStdString();
    // Guards the check above: if the focus never left the side list, no scroller would be found
    // and the test would prove nothing.
    EXPECT_GT(in_page, 0) << "Tab never reached the page";
}

}  // namespace
