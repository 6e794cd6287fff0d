// The editor as it is made and kept up: its start values, the tile budget from the
// preferences and the observer that follows them, the recorded actions it loads, its autosave
// timer and the ants' step, the weak slot that finds it and the plain commit road.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "common/log.h"
#include "corvel_app/actions/steps.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/refresh.h"
#include "corvel_app/editor/selection_outline.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "shell/recent_files.h"
#include "support/canvas_refresh_testing.h"
#include "support/editor_fakes.h"
#include "support/temp_folder.h"

namespace corvel_app::editor {
namespace construction_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
// The number has to be 64 bits wide: 64 * GiB is 2 to the power of 36, which does not fit in 32.
constexpr std::uint64_t GiB = std::uint64_t(1) << 30;

// Every effect the editor has on the world, in the order it happened.
struct Journal {
    // The canvas, the preferences and the service callbacks write to one shared list, so a test
    // can check the order between them and not just that they were called.
    std::vector<std::string> events;
};

struct FakeCanvas : CanvasPort {
    Journal* journal;
    // Keeps the rectangles themselves, while the journal notes just part or whole. No rectangle
    // means the whole canvas.
    std::vector<std::optional<IntRect>> refreshed;
    explicit FakeCanvas(Journal* j) : journal(j) {}
    void refresh(std::optional<IntRect> r) override {
        refreshed.push_back(r);
        journal->events.push_back(r ? "refresh part" : "refresh whole");
    }
    std::any view_state() const override { return {}; }
    void restore_view_state(const std::any&) override {}
    void drop_drawn_tiles() override {}
};

struct FakePreferences : PreferencesPort {
    Journal* journal;
    shell::Preferences record;
    // Held weakly: the subscription handed to the editor is the lasting owner, so an observer ends
    // when the editor drops it.
    std::vector<std::weak_ptr<std::function<void()>>> observers;
    explicit FakePreferences(Journal* j) : journal(j) {}
    shell::Preferences read() const override {
        // Noted even though the method is const, as the journal lies outside this object. A test
        // can thus see when the editor takes a new copy.
        journal->events.push_back("read");
        return record;
    }
    Subscription observe(std::function<void()> changed) override {
        auto s = std::make_shared<std::function<void()>>(std::move(changed));
        observers.push_back(s);
        return s;
    }
    // The shell's change step: the new record is held, then the observers hear of it.
    void change(const std::function<void(shell::Preferences&)>& edit) {
        // The record must change first, because the observer is given no values and has to read
        // them back.
        edit(record);
        // lock gives nothing for an observer that has gone, and otherwise keeps the function alive
        // while it runs.
        for (auto& o : observers)
            if (auto f = o.lock()) (*f)();
    }
};

// No time passes here: a started timer is written down, and its tick runs when a test calls it.
struct FakeTimers : TimerPort {
    struct Timer {
        std::chrono::milliseconds period;
        std::function<void()> tick;
        // Expires when the last copy of the handle is dropped, which is how a test sees that the
        // timer was let go.
        std::weak_ptr<void> alive;
    };
    std::vector<Timer> started;
    TimerHandle start_repeating(std::chrono::milliseconds period,
                                std::function<void()> tick) override {
        // The number means nothing; the handle is a token whose lifetime is what counts.
        auto handle = std::make_shared<int>(0);
        started.push_back({period, std::move(tick), handle});
        return handle;
    }
    // Gives the first timer with this period, or null. The pointer goes into the list of started
    // timers, so starting another one may leave it dangling.
    Timer* with_period(std::chrono::milliseconds p) {
        for (auto& t : started)
            if (t.period == p) return &t;
        return nullptr;
    }
};

using test_support::FakeToasts;

struct Fixture {
    // Declared first, because the canvas and the preferences are given its address and members are
    // built in this order.
    Journal journal;
    FakeCanvas canvas{&journal};
    FakePreferences preferences{&journal};
    FakeTimers timers;
    FakeToasts toasts;
    bool animations_off = false;
    int autosave_checks = 0;

    // Hands out plain pointers to the members and callbacks that capture this, so the fixture must
    // stay in place and outlive the editor. The tests declare it before the editor, and it is
    // therefore destroyed after it.
    EditorServices services() {
        EditorServices s;
        s.canvas = &canvas;
        s.preferences = &preferences;
        s.timers = &timers;
        s.toasts = &toasts;
        s.redraw = [this] { journal.events.push_back("redraw"); };
        s.rebuild_menus = [this] { journal.events.push_back("menus"); };
        s.autosave_check = [this] { ++autosave_checks; };
        // Looked up at the time of the call, so a test can switch animations off after the editor
        // has been made.
        s.animations_off = [this] { return animations_off; };
        return s;
    }
    std::shared_ptr<Editor> make(EditorStart start = {}) {
        return Editor::create(services(), std::move(start));
    }
};

// Opens a 64 by 64 picture with an opaque red patch of 8 by 8, for the tests that need a current
// tab.
void add_picture(Editor& e) {
    raster::Document d = ops_test::document(64, 64);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 0, 0, 1}));
    e.add_document_tab(std::move(d), std::string("a"), std::nullopt);
}

TEST(EditorConstruction, ANewEditorStartsEmptyWithTheBrushInBlackOnWhite) {
    Fixture f;
    auto e = f.make();
    // The list, the active id and the lookup must agree that no picture is open.
    EXPECT_TRUE(e->tabs.empty());
    EXPECT_FALSE(e->active_tab);
    EXPECT_FALSE(e->current_tab());
    EXPECT_EQ(e->next_tab_id, 1u);
    EXPECT_EQ(e->tool_state().tool(), Tool::brush);
    EXPECT_EQ(e->tool_settings().brush_size, 30.0f);
    EXPECT_EQ(e->tool_settings().brush_hardness, 0.8f);
    EXPECT_EQ(e->tool_state().main_colour(), (RgbColour{0, 0, 0}));
    EXPECT_EQ(e->tool_state().second_colour(), (RgbColour{1, 1, 1}));
    EXPECT_EQ(e->canvas_show().ants_phase, 0u);
    EXPECT_EQ(e->panels_view_part().side_panel_tab(), 1);
    EXPECT_TRUE(e->actions_part().actions().empty());
    EXPECT_FALSE(e->actions_part().recording());
    EXPECT_TRUE(f.toasts.shown.empty());
}

TEST(EditorConstruction, CurrentEditorFindsTheNewestUntilItIsReleased) {
    Fixture f;
    auto first = f.make();
    EXPECT_EQ(current_editor(), first);
    auto second = f.make();
    EXPECT_EQ(current_editor(), second);
    // The first editor is still alive here, yet the slot does not go back to it. The pointers
    // returned in the checks above were temporaries, so this drops the last owner of the second
    // editor.
    second.reset();
    // The slot is weak: a released editor is not kept alive, and nothing falls back.
    EXPECT_EQ(current_editor(), nullptr);
    first.reset();
    EXPECT_EQ(current_editor(), nullptr);
}

// The budget is memory_gb in GiB, held between 1 and 64: 0 gives 1, 3 stays 3, and 200 gives 64.
TEST(EditorConstruction, TileBudgetFollowsMemoryGbAtTheStartAndAfterEveryChange) {
    struct Case {
        std::uint32_t memory_gb;
        std::uint64_t budget;
    };
    const Case cases[] = {{0, 1 * GiB},   {1, 1 * GiB},    {3, 3 * GiB},
                          {64, 64 * GiB}, {128, 64 * GiB}, {200, 64 * GiB}};
    for (const Case& c : cases) {
        Fixture f;
        f.preferences.record.memory_gb = c.memory_gb;
        auto e = f.make();
        EXPECT_EQ(e->tile_pool->budget(), c.budget) << c.memory_gb;
        // Goes to 3 and then back to the value of the case, so the limits are tested in the
        // observer too and not just when the editor is made.
        f.preferences.change([](shell::Preferences& p) { p.memory_gb = 3; });
        EXPECT_EQ(e->tile_pool->budget(), 3 * GiB);
        f.preferences.change([&](shell::Preferences& p) { p.memory_gb = c.memory_gb; });
        EXPECT_EQ(e->tile_pool->budget(), c.budget) << c.memory_gb;
    }
    // Without any preferences the record's default of 3 GiB holds.
    EditorServices bare;
    // No port or callback is set, so the editor must manage without them while it is made. The
    // temporary lives to the end of the statement, long enough for its budget to be read.
    EXPECT_EQ(Editor::create(bare)->tile_pool->budget(), 3 * GiB);
}

TEST(EditorConstruction, APreferenceChangeRebuildsMenusRereadsAndRedrawsTheWholeCanvasInOrder) {
    Fixture f;
    auto e = f.make();
    add_picture(*e);
    // Drops what was written while the editor was made and the picture opened, so that the exact
    // list below belongs to the change alone. A second read or refresh would then fail the
    // comparison.
    f.journal.events.clear();
    f.preferences.change([](shell::Preferences& p) { p.grid_size = 20; });
    EXPECT_EQ(f.journal.events,
              (std::vector<std::string>{"menus", "read", "refresh whole", "redraw"}));
    EXPECT_EQ(e->preferences.grid_size, 20u);

    // The observer holds the editor weakly and goes with it.
    std::weak_ptr<Editor> weak = e;
    // This is the last owner, so the editor is destroyed and its subscription with it. The next
    // change must reach nobody and leave the journal empty.
    e.reset();
    EXPECT_TRUE(weak.expired());
    f.journal.events.clear();
    f.preferences.change([](shell::Preferences& p) { p.grid_size = 30; });
    EXPECT_TRUE(f.journal.events.empty());
    EXPECT_TRUE(f.preferences.observers[0].expired());
}

TEST(EditorConstruction, TheAutosaveTimerTicksEverySecondAndTheAntsStepOnlyWithASelection) {
    Fixture f;
    auto e = f.make();
    // The marching ants are the canvas area's timer now, running only while it draws an
    // outline: the editor starts the autosave check alone.
    ASSERT_EQ(f.timers.started.size(), 1u);
    FakeTimers::Timer* autosave = f.timers.with_period(1000ms);
    ASSERT_TRUE(autosave);
    EXPECT_FALSE(f.timers.with_period(ants_period));
    EXPECT_EQ(ants_period, 140ms);
    // Run by hand with no picture open: two ticks must still give two checks, as the timer does
    // not look for a tab first.
    autosave->tick();
    autosave->tick();
    EXPECT_EQ(f.autosave_checks, 2);

    // The dashes move only while the shown tab has a selection and animations are on.
    EXPECT_FALSE(e->canvas_refresh().advance_ants_phase());
    EXPECT_EQ(e->canvas_show().ants_phase, 0u);
    add_picture(*e);
    EXPECT_FALSE(e->canvas_refresh().advance_ants_phase());
    EXPECT_EQ(e->canvas_show().ants_phase, 0u);
    e->current_tab()->selection = ops_test::selection_with({0, 0, 10, 10}, 1.0f);
    // Emptied once the picture is open, so the check after the step can show that the step itself
    // asked for no refresh and no redraw.
    f.journal.events.clear();
    EXPECT_TRUE(e->canvas_refresh().advance_ants_phase());
    EXPECT_EQ(e->canvas_show().ants_phase, 1u);
    // A step of the dashes repaints the outline, not the whole window.
    EXPECT_TRUE(f.journal.events.empty());
    // The selection is still there, so this switch alone must stop the step, and the phase stays
    // at 1.
    f.animations_off = true;
    EXPECT_FALSE(e->canvas_refresh().advance_ants_phase());
    EXPECT_EQ(e->canvas_show().ants_phase, 1u);
    f.animations_off = false;
    // The largest 32-bit value, so one more step wraps to 0. Modulo 8 it is 7, and 0 follows 7 in
    // the drawn pattern, so the dashes do not jump.
    CanvasRefreshTesting::show(e->canvas_refresh()).ants_phase = 0xFFFFFFFFu;
    EXPECT_TRUE(e->canvas_refresh().advance_ants_phase());
    EXPECT_EQ(e->canvas_show().ants_phase, 0u);  // wraps; only the phase modulo 8 is drawn

    std::function<void()> late_tick = autosave->tick;
    // Destroying the editor must drop its timer handle, which the expired token shows. The tick
    // may not own the editor, or it would live on, and must cope with its absence, as the call
    // below comes after its end.
    e.reset();
    EXPECT_TRUE(f.timers.started[0].alive.expired());
    late_tick();  // a tick already on its way when the editor went does nothing
    EXPECT_EQ(f.autosave_checks, 2);
}

// "actions.json" in the data folder, as the editor finds it when it is made.
struct ActionsCase {
    const char* what;
    std::string text;
    std::size_t actions;
};

// Writes the given number of actions in the format the editor loads. The first takes the given
// name and number of steps, the others are a1, a2 and so on with one step: 3, 1 and "first" give
// first, a1, a2.
std::string action_list(std::size_t count, std::size_t first_steps, std::string first_name) {
    std::vector<actions::Action> list;
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(
            actions::Action{i == 0 ? first_name : "a" + std::to_string(i),
                            std::vector<actions::Step>(i == 0 ? first_steps : 1,
                                                       actions::Step(actions::step::Flatten{}))});
    return actions::write_actions_text(list);
}

TEST(EditorConstruction, RecordedActionsLoadWithinTheirLimitsAndBadFilesGiveNone) {
    const std::string whole = action_list(3, 1, "first");
    // Broken or wrongly shaped text gives no actions at all, even where part of the list is
    // readable, as in the half file. Too many is no error: 250 are cut to 200.
    const ActionsCase cases[] = {
        {"no file", "", 0},
        {"an object", R"({"name":"x","steps":[]})", 0},
        {"cut off", whole.substr(0, whole.size() / 2), 0},
        {"not JSON", "\x01\x02", 0},
        {"three", whole, 3},
        {"250 actions", action_list(250, 1, "first"), 200},
    };
    for (const ActionsCase& c : cases) {
        test_support::TempFolder t;
        // The label decides whether a file is written, so "no file" must keep this exact text. The
        // stream is a temporary that closes at the end of the statement, so the text is in the
        // file before the editor looks for it.
        if (std::string_view(c.what) != "no file")
            std::ofstream(t.path / "actions.json", std::ios::binary) << c.text;
        Fixture f;
        auto e = f.make({{}, t.path});
        EXPECT_EQ(e->actions_part().actions().size(), c.actions) << c.what;
        EXPECT_TRUE(f.toasts.shown.empty()) << c.what;  // silently
    }
    // No data folder at all: nothing is read.
    Fixture f;
    EXPECT_TRUE(f.make()->actions_part().actions().empty());
}

TEST(EditorConstruction, LoadedActionsAreCutAndTheirFilterValuesFitted) {
    test_support::TempFolder t;
    std::vector<actions::Action> list;
    // Over two limits at once: the name is cut from 120 characters to 100 and the steps from 600
    // to 500, while the action itself is kept.
    list.push_back(
        actions::Action{std::string(120, 'n'),
                        std::vector<actions::Step>(600, actions::Step(actions::step::Flatten{}))});
    // Gaussian blur has one setting, the radius: 0 to 100, default 4.
    list.push_back(
        actions::Action{"blur",
                        {actions::step::Filter{{0, {500}}}, actions::step::Filter{{0, {}}},
                         actions::step::Filter{{0, {-3}}}}});
    std::string text = actions::write_actions_text(list);
    std::ofstream(t.path / "actions.json", std::ios::binary) << text;
    Fixture f;
    auto e = f.make({{}, t.path});
    ASSERT_EQ(e->actions_part().actions().size(), 2u);
    EXPECT_EQ(e->actions_part().actions()[0].name, std::string(100, 'n'));
    EXPECT_EQ(e->actions_part().actions()[0].steps.size(), 500u);
    // Returns all values of the filter in step i, so the comparisons also show that there is
    // exactly one. 500 is held to 100, a missing value becomes the default 4, and -3 rises to 0.
    auto radius = [&](std::size_t i) {
        return std::get<actions::step::Filter>(e->actions_part().actions()[1].steps[i])
            .filter.values;
    };
    EXPECT_EQ(radius(0), std::vector<float>{100});
    EXPECT_EQ(radius(1), std::vector<float>{4});
    EXPECT_EQ(radius(2), std::vector<float>{0});
}

TEST(EditorConstruction, ThePlainCommitRecordsOneStepAndRedrawsItsRectangle) {
    Fixture f;
    auto e = f.make();
    // Without a tab there is nothing to commit to, and the call must return without touching the
    // canvas.
    e->commit_document("Paint", ops_test::document(8, 8), {}, IntRect{0, 0, 4, 4});
    EXPECT_TRUE(f.canvas.refreshed.empty());  // no tab: nothing

    add_picture(*e);
    Editor::Tab& tab = *e->current_tab();
    const auto layer = tab.active_layer;
    // The coalesce time and the preview are set so that the commit has something to clear; had
    // they been empty from the start, the later checks would pass whatever it did.
    tab.coalesce_time = Instant{};
    e->preview_part().show(ops_test::document(8, 8));
    // Read after the set-up, and the refreshes are cleared for the same reason: what is counted
    // below then comes from the commit alone.
    const auto changes = tab.change_count, edits = tab.edit_count;
    f.canvas.refreshed.clear();
    raster::Document clone = tab.document().shallow_clone();
    Selection sel = ops_test::selection_with({0, 0, 4, 4}, 1.0f);
    // The braces give the state after the step: no active layer, and the new selection. The state
    // before it is not passed in and has to come from the tab.
    e->commit_document("Paint", std::move(clone), {std::nullopt, sel}, IntRect{0, 0, 4, 4});
    ASSERT_EQ(tab.steps.size(), 2u);
    EXPECT_EQ(tab.current_step, 1u);
    EXPECT_EQ(tab.steps[1].label, "Paint");
    // The step must keep the old layer and the missing selection, although the tab has moved on to
    // the new state by now.
    EXPECT_EQ(tab.steps[1].before.active_layer, layer);
    EXPECT_FALSE(tab.steps[1].before.selection);
    EXPECT_TRUE(tab.steps[1].after.selection);
    EXPECT_TRUE(tab.selection);
    // note_change keeps an active layer: none given falls back to the topmost.
    EXPECT_EQ(tab.active_layer, layer);
    EXPECT_FALSE(tab.coalesce_time);
    EXPECT_FALSE(e->preview_part().document());
    EXPECT_EQ(tab.change_count, changes + 1);
    EXPECT_EQ(tab.edit_count, edits + 1);
    // One refresh, for the rectangle passed in and not for the whole canvas.
    ASSERT_EQ(f.canvas.refreshed.size(), 1u);
    EXPECT_EQ(f.canvas.refreshed[0], (IntRect{0, 0, 4, 4}));
    EXPECT_TRUE(tab.has_unsaved_changes());
}

TEST(EditorConstruction, TaskCardsAndTheCraftWordInEveryLanguage) {
    // In the order of the cards: the key at position i belongs to task i, whatever the language.
    const char* keys[] = {"cut-out", "retouch",  "social-post", "resize-web",
                          "combine", "add-text", "fix-old",     "collage"};
    l10n::set_ui_language(0);
    // Taken while English is set, because the texts follow the language at the time of the call.
    // The other languages are compared with this list.
    auto english = start_task_cards();
    // ASSERT and not EXPECT, since the lines below go up to index 7 and would read past the end of
    // a shorter list.
    ASSERT_EQ(english.size(), 8u);
    EXPECT_EQ(craft_word(), "photo editing");
    EXPECT_EQ(english[0].title, "Cut out a subject");
    EXPECT_EQ(english[3].description, "Make a photo smaller and save a light copy.");
    EXPECT_EQ(english[7].search_words, "grid several photos layout");
    // Starts at 0, so English goes through the general checks too; the comparisons with the
    // English texts are skipped for it.
    for (int lang = 0; lang < l10n::language_count; ++lang) {
        l10n::set_ui_language(std::uint8_t(lang));
        auto cards = start_task_cards();
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i].task, i);
            EXPECT_EQ(cards[i].key, keys[i]);  // keys are never translated
            EXPECT_FALSE(cards[i].icon.empty());
            EXPECT_FALSE(cards[i].title.empty() || cards[i].description.empty() ||
                         cards[i].search_words.empty());
            if (lang > 0) {
                EXPECT_NE(cards[i].title, english[i].title) << lang << " " << i;
            }
        }
        if (lang > 0) {
            EXPECT_NE(craft_word(), "photo editing");
        }
    }
    // Put back so that tests later in the same run, which compare English labels, do not see the
    // last language of the loop.
    l10n::set_ui_language(0);
}

}  // namespace
}  // namespace construction_test
}  // namespace corvel_app::editor
