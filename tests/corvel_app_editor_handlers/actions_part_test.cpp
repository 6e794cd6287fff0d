// The recorded actions part on its own, over a store in a folder of its own and no editor: what
// it reads when built, how a recording becomes a named action, renames and deletes that touch
// only actions that exist and are saved, a failed write and a file set aside said as such, and
// each change announced once.
#include "corvel_app/editor/actions_part.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "corvel_app/actions/image_operations.h"
#include "l10n/actions_texts.h"
#include "l10n/inspector_texts.h"
#include "support/editor_fakes.h"
#include "support/temp_folder.h"

namespace corvel_app::editor {
namespace actions_part_test {
namespace {

namespace fs = std::filesystem;
using test_support::FakeToasts;
using test_support::TempFolder;

// A part over `folder` (the rig's own unless told), with the actions `saved` written there first,
// its toasts and every change it announced kept in order.
struct PartRig {
    // Declared first so that it is destroyed last, after the part that stores its file there.
    TempFolder dir{"lumara-actions"};
    ChangeSignal changes;
    FakeToasts toasts;
    std::vector<Change> heard;
    ChangeSignal::Token token = changes.subscribe([this](const Change& c) { heard.push_back(c); });
    // Optional because the constructor has to write the saved actions before the part exists, as a
    // part reads its store when it is built.
    std::optional<ActionsPart> part;

    explicit PartRig(const std::vector<actions::Action>& saved = {},
                     std::optional<fs::path> folder = std::nullopt) {
        const fs::path where = folder ? *folder : dir.path;
        // An empty list writes no file at all, which lets a test start from a folder without one
        // or with a file it wrote itself.
        if (!saved.empty()) {
            EXPECT_TRUE(store(where).save(saved).ok());
        }
        part.emplace(ActionsServices{changes, store(where), &toasts});
    }
    // Every store in the rig is made with the same filter rule, so what the part writes is read
    // back under the same conditions.
    static actions::ActionsStore store(const fs::path& folder) {
        return actions::ActionsStore(folder, actions::catalogue_filter_rule());
    }
    // What a new part over the same folder reads: what the file holds now.
    std::vector<std::string> saved_names() const {
        std::vector<std::string> names;
        // Reads the rig's own folder, even when the part was built over another one, so it suits
        // only rigs that were given no folder.
        for (const auto& a : store(dir.path).load()) names.push_back(a.name);
        return names;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const auto& a : part->actions()) names.push_back(a.name);
        return names;
    }
};

// A has two steps, so removing one leaves the action in place. B has one, so removing that step
// must remove the action too.
const std::vector<actions::Action> two_actions{
    {"A", {actions::step::Flatten{}, actions::step::Grayscale{}}},
    {"B", {actions::step::Flatten{}}}};

TEST(ActionsPart, ReadsTheSavedActionsAndSetsAnUnreadableFileAsideAtTheFirstSave) {
    {
        PartRig r(two_actions);
        EXPECT_EQ(r.names(), (std::vector<std::string>{"A", "B"}));
        EXPECT_FALSE(r.part->recording().has_value());
        EXPECT_TRUE(r.heard.empty() && r.toasts.shown.empty()) << "building says nothing";
    }
    TempFolder dir;
    // The folder is prepared before the rig is built over it, because the part loads its file at
    // that moment. The rig gets no actions of its own, which would overwrite this file.
    test_support::write_file(dir.path / "actions.json", "{not json");
    PartRig r({}, dir.path);
    EXPECT_TRUE(r.part->actions().empty());
    // The unreadable file is moved to a new name and its text kept, so saving an empty list over
    // it loses nothing. The save still counts as a success, and the sticky toast tells the user
    // where the old file went.
    ASSERT_TRUE(r.part->save());
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    EXPECT_TRUE(r.toasts.shown[0].sticky);
    EXPECT_EQ(r.toasts.last(), l10n::fill_placeholders(l10n::actions().set_aside,
                                                       {{"name", "actions.unreadable.json"}}));
    EXPECT_EQ(test_support::read_file(dir.path / "actions.unreadable.json"), "{not json");
    // By now a readable file is in place, so there is nothing left to set aside or to report.
    ASSERT_TRUE(r.part->save());
    EXPECT_EQ(r.toasts.shown.size(), 1u) << "said once";
}

TEST(ActionsPart, ARecordingBecomesAnActionNamedFromTheCount) {
    PartRig r;
    r.part->record_step(actions::step::Flatten{});  // not recording: nothing
    EXPECT_FALSE(r.part->recording().has_value());
    EXPECT_TRUE(r.heard.empty());

    r.part->start_recording();
    ASSERT_TRUE(r.part->recording().has_value());
    EXPECT_TRUE(r.part->recording()->empty());
    EXPECT_EQ(r.toasts.last(), std::string(l10n::inspector().recording_started));
    // Stopping a recording without steps ends it and returns null. No action is added and no file
    // is written.
    EXPECT_EQ(r.part->stop_recording(), nullptr);
    EXPECT_FALSE(r.part->recording().has_value());
    EXPECT_TRUE(r.part->actions().empty());
    EXPECT_EQ(r.toasts.last(), std::string(l10n::actions().nothing_recorded));
    EXPECT_FALSE(fs::exists(r.dir.path / "actions.json")) << "nothing to save";

    for (int n = 1; n <= 2; ++n) {
        r.part->start_recording();
        // Round n records n steps, so the step count of each action shows that nothing carries
        // over from the recording before.
        for (int i = 0; i < n; ++i) r.part->record_step(actions::step::Grayscale{});
        EXPECT_EQ(r.part->recording()->size(), std::size_t(n));
        // The returned pointer is read at once, before another call changes the list of actions.
        const actions::Action* added = r.part->stop_recording();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->name, "Action " + std::to_string(n));
        EXPECT_EQ(added->steps.size(), std::size_t(n));
    }
    EXPECT_EQ(r.toasts.last(), "Saved “Action 2”.");
    EXPECT_FALSE(r.toasts.shown.back().sticky);
    // Names come from the count, not from the names in use.
    r.part->remove(0);
    // One action is left after the delete, so the next name is again 1 + 1 = 2. Two actions may
    // share a name, since they are addressed by index.
    r.part->start_recording();
    r.part->record_step(actions::step::Flatten{});
    r.part->stop_recording();
    EXPECT_EQ(r.names(), (std::vector<std::string>{"Action 2", "Action 2"}));
    EXPECT_EQ(r.saved_names(), r.names());
    // Each start, recorded step, stop and delete was heard once, as the Actions list's change.
    EXPECT_EQ(r.heard.size(), 2u + (3 + 4) + 1 + 3);
    for (const Change& c : r.heard) EXPECT_EQ(c.kinds, ChangeKinds(ChangeKind::history));
}

// What a file keeps when loaded is what a recording may hold: the 501st step is refused, said
// once, and a 201st action waits, still recording, until one is deleted.
TEST(ActionsPart, ARecordingKeepsToTheLimitsAFileIsLoadedWith) {
    PartRig r;
    r.part->start_recording();
    // Three steps more than the limit are sent, so a toast for each refusal would show up as three
    // instead of one.
    for (std::size_t i = 0; i < actions::max_steps + 3; ++i)
        r.part->record_step(actions::step::Flatten{});
    EXPECT_EQ(r.part->recording()->size(), actions::max_steps);
    std::size_t told = 0;
    for (const auto& t : r.toasts.shown)
        if (t.text == l10n::actions().step_limit) {
            ++told;
            EXPECT_TRUE(t.sticky);
        }
    EXPECT_EQ(told, 1u);
    // One change for the start and one for each step that was kept.
    EXPECT_EQ(r.heard.size(), 1 + actions::max_steps) << "a refused step changes nothing";
    ASSERT_NE(r.part->stop_recording(), nullptr);
    ASSERT_EQ(r.part->actions().size(), 1u);
    EXPECT_EQ(r.part->actions()[0].steps.size(), actions::max_steps);
    // A new recording may be told again.
    r.part->start_recording();
    // The loop runs one step past the limit. Starting and stopping have shown other toasts since,
    // so finding the limit text last means that the new recording reported it afresh.
    for (std::size_t i = 0; i <= actions::max_steps; ++i)
        r.part->record_step(actions::step::Grayscale{});
    EXPECT_EQ(r.toasts.last(), std::string(l10n::actions().step_limit));

    std::vector<actions::Action> full;
    for (std::size_t i = 0; i < actions::max_actions; ++i)
        full.push_back({"A" + std::to_string(i), {actions::step::Flatten{}}});
    // Filling the list through a saved file also shows that a file holding exactly the limit loads
    // in full.
    PartRig f(full);
    ASSERT_EQ(f.part->actions().size(), actions::max_actions);
    f.part->start_recording();
    f.part->record_step(actions::step::Grayscale{});
    // Null has a second meaning here: the list is full, and unlike an empty recording this one
    // stays open. A caller has to look at recording() to tell the two apart.
    EXPECT_EQ(f.part->stop_recording(), nullptr);
    EXPECT_EQ(f.toasts.last(), std::string(l10n::actions().action_limit));
    EXPECT_TRUE(f.toasts.shown.back().sticky);
    ASSERT_TRUE(f.part->recording().has_value()) << "the steps are not lost";
    EXPECT_EQ(f.part->recording()->size(), 1u);
    // Frees one place, so that the next stop can add the waiting steps as an action.
    f.part->remove(0);
    const actions::Action* added = f.part->stop_recording();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->steps.size(), 1u);
    // One action out and one in brings the file back to the limit, with the new action at the end.
    EXPECT_EQ(f.saved_names().size(), actions::max_actions);
    EXPECT_EQ(f.saved_names().back(), added->name);
}

TEST(ActionsPart, RenamesAndDeletesTouchOnlyActionsThatExistAndAreSaved) {
    using Act = std::function<void(ActionsPart&)>;
    struct Case {
        const char* what;
        // The rename already under way before the act, by index, or none.
        std::optional<std::size_t> renaming;
        Act act;
        std::vector<std::string> names_after;
        std::optional<std::size_t> renaming_after;
        // Whether the act is heard, and then exactly once. Ending a rename counts as a change even
        // when no name changed.
        bool announced;
    };
    // The list holds indices 0 and 1, so 2 is the first one past the end. A rename is held by
    // index: deleting action 0 would leave a rename of 1 pointing at the wrong place, so it ends,
    // while deleting action 1 does not disturb a rename of 0. Calls with an index out of range
    // leave the names, the file and the rename as they were, except that rename itself always ends
    // the rename.
    const Case cases[] = {
        {"begin a rename",
         std::nullopt,
         [](ActionsPart& p) { p.begin_rename(1); },
         {"A", "B"},
         1,
         true},
        {"begin a rename past the list",
         std::nullopt,
         [](ActionsPart& p) { p.begin_rename(2); },
         {"A", "B"},
         std::nullopt,
         false},
        {"rename",
         0,
         [](ActionsPart& p) { p.rename(0, "  New "); },
         {"New", "B"},
         std::nullopt,
         true},
        {"a rename past the list ends the rename",
         0,
         [](ActionsPart& p) { p.rename(5, "New"); },
         {"A", "B"},
         std::nullopt,
         true},
        {"delete the first action ends a rename of the second",
         1,
         [](ActionsPart& p) { p.remove(0); },
         {"B"},
         std::nullopt,
         true},
        {"delete the second action keeps a rename of the first",
         0,
         [](ActionsPart& p) { p.remove(1); },
         {"A"},
         0,
         true},
        {"delete past the list", 1, [](ActionsPart& p) { p.remove(2); }, {"A", "B"}, 1, false},
        {"the last step of an action takes it along",
         1,
         [](ActionsPart& p) { p.remove_step(1, 0); },
         {"A"},
         std::nullopt,
         true},
        {"a step past the action's",
         1,
         [](ActionsPart& p) { p.remove_step(0, 2); },
         {"A", "B"},
         1,
         false},
        {"a step of an action past the list",
         1,
         [](ActionsPart& p) { p.remove_step(4, 0); },
         {"A", "B"},
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartRig r(two_actions);
        if (c.renaming) r.part->begin_rename(*c.renaming);
        // Beginning a rename is announced too, so it is dropped here to leave only what the act
        // itself causes.
        r.heard.clear();
        c.act(*r.part);
        EXPECT_EQ(r.names(), c.names_after);
        // The file is read afresh, so a change made only in memory would fail here.
        EXPECT_EQ(r.saved_names(), c.names_after);
        EXPECT_EQ(r.part->renaming(), c.renaming_after);
        EXPECT_EQ(r.heard.size(), c.announced ? 1u : 0u);
        EXPECT_TRUE(r.toasts.shown.empty()) << "a save that works says nothing";
    }
    // Deleting a step keeps the others in order.
    PartRig r(two_actions);
    // A held Flatten and then Grayscale, so the second step must now be at index 0.
    r.part->remove_step(0, 0);
    ASSERT_EQ(r.part->actions()[0].steps.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<actions::step::Grayscale>(r.part->actions()[0].steps[0]));
}

TEST(ActionsPart, ARenameTrimsCutsAndKeepsTheOldNameForBlanks) {
    // A blank name keeps the old one but still ends the rename. Trimming covers tabs and wider
    // spaces that take several bytes, not just the plain space, and 150 letters are cut to 100.
    const struct {
        std::string typed, name;
    } cases[] = {
        {"   ", "Old"},
        {"", "Old"},
        {"  New name \t", "New name"},
        {"\xC2\xA0Wide\xE3\x80\x80", "Wide"},
        {std::string(150, 'a'), std::string(100, 'a')},
        {std::string(120, 'a') + "\xC3\xA9", std::string(100, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PartRig r({{"Old", {actions::step::Flatten{}}}});
        r.part->begin_rename(0);
        // Makes sure that a rename was under way, so that its end below is the work of rename().
        ASSERT_EQ(r.part->renaming(), 0u);
        r.part->rename(0, c.typed);
        EXPECT_EQ(r.names(), std::vector<std::string>{c.name});
        EXPECT_EQ(r.saved_names(), std::vector<std::string>{c.name});
        EXPECT_FALSE(r.part->renaming().has_value());
    }
}

TEST(ActionsPart, AFailedWriteSaysWhyInsteadOfSavedAndKeepsTheAction) {
    TempFolder dir;
    const fs::path blocked = dir.path / "not-a-folder";
    // A plain file sits where the store expects a folder, so nothing can be written beneath it.
    test_support::write_file(blocked, "x");
    // Two ways for a save to fail: a folder path that is taken by a file, and no folder at all.
    for (const std::optional<fs::path>& folder :
         {std::optional<fs::path>(blocked), std::optional<fs::path>()}) {
        ChangeSignal changes;
        FakeToasts toasts;
        ActionsPart part(ActionsServices{
            changes, actions::ActionsStore(folder, actions::catalogue_filter_rule()), &toasts});
        part.start_recording();
        part.record_step(actions::step::Flatten{});
        // The action is returned and kept although writing it failed, so null from a stop does not
        // stand for a failed save.
        ASSERT_NE(part.stop_recording(), nullptr);
        ASSERT_EQ(part.actions().size(), 1u) << "kept in memory";
        ASSERT_FALSE(toasts.shown.empty());
        EXPECT_TRUE(toasts.shown.back().sticky);
        EXPECT_TRUE(toasts.last().starts_with("The actions could not be saved: ")) << toasts.last();
        // Looks through every toast, because a success message followed by the failure would still
        // mislead the user.
        for (const auto& t : toasts.shown) EXPECT_EQ(t.text.find("Saved"), std::string::npos);
        EXPECT_FALSE(part.save());
    }
    // The failed save must not have replaced or changed the file that was in its way.
    EXPECT_EQ(test_support::read_file(blocked), "x");
}

TEST(ActionsPart, PlayGetsACopyOfTheStepsAndNothingPastTheList) {
    PartRig r(two_actions);
    auto steps = r.part->steps_to_play(0);
    ASSERT_TRUE(steps.has_value());
    ASSERT_EQ(steps->size(), 2u);
    // Emptying the returned list must not reach the stored action, so playback can go on with its
    // own steps while the list changes.
    steps->clear();
    EXPECT_EQ(r.part->actions()[0].steps.size(), 2u);
    // Index 2 is one past the end and gives no value, which a caller can tell apart from an action
    // with an empty list of steps.
    EXPECT_FALSE(r.part->steps_to_play(2).has_value());
    EXPECT_TRUE(r.heard.empty());
}

}  // namespace
}  // namespace actions_part_test
}  // namespace corvel_app::editor
