// One user action, one announcement: the change signal's hold joins what the parts announce
// along one road, and the roads that run through several parts (an open, a slider's repeated
// commit) reach the views once, saying what changed.
#include <gtest/gtest.h>

#include "files_rig.h"

namespace corvel_app::editor {
namespace announcements_test {
namespace {

using namespace files_rig;

struct Heard {
    std::vector<Change> changes;
    ChangeSignal::Token token;
    explicit Heard(ChangeSignal& s)
        : token(s.subscribe([this](const Change& c) { changes.push_back(c); })) {}
};

TEST(ChangeSignalHold, ChangesUnderAHoldReachTheListenersOnceJoined) {
    using R = raster::Rect;
    struct Case {
        const char* name;
        std::vector<Change> announced;
        std::optional<Change> heard;
    };
    const std::vector<Case> cases{
        {"nothing kept, nothing heard", {}, std::nullopt},
        {"kinds add up",
         {{ChangeKind::tool, {}}, {ChangeKind::colours, {}}},
         Change{ChangeKind::tool | ChangeKind::colours, {}}},
        {"two regions of the picture: the box holding both",
         {{ChangeKind::picture, R{0, 0, 10, 10}}, {ChangeKind::picture, R{20, 5, 30, 8}}},
         Change{ChangeKind::picture, R{0, 0, 30, 10}}},
        {"a region and the whole picture: the whole picture",
         {{ChangeKind::picture, R{0, 0, 10, 10}}, {ChangeKind::picture | ChangeKind::tabs, {}}},
         Change{ChangeKind::picture | ChangeKind::tabs, {}}},
        {"a change without the picture keeps the picture's region",
         {{ChangeKind::status, {}}, {ChangeKind::picture, R{1, 2, 3, 4}}},
         Change{ChangeKind::picture | ChangeKind::status, R{1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeSignal s;
        Heard heard(s);
        {
            ChangeSignal::Hold outer = s.hold();
            {
                // A hold inside a hold joins the outer one.
                ChangeSignal::Hold inner = s.hold();
                for (const Change& a : c.announced) s.announce(a);
            }
            EXPECT_TRUE(heard.changes.empty());
        }
        if (c.heard) {
            ASSERT_EQ(heard.changes.size(), 1u);
            EXPECT_EQ(heard.changes[0], *c.heard);
        } else {
            EXPECT_TRUE(heard.changes.empty());
        }
        // Without a hold every change goes out at once again.
        s.announce(ChangeKind::overlay);
        EXPECT_EQ(heard.changes.back(), (Change{ChangeKind::overlay, {}}));
    }
}

TEST(EditorAnnouncements, AnOpenReachesTheViewsOnceWhenItsTabShows) {
    Fixture f;
    const auto path = f.picture("a.png");
    Heard heard(f.editor->changes());
    f.editor->files_part().open_document_file(path);
    // "Opening…" shows while the file is read.
    ASSERT_EQ(heard.changes.size(), 1u);
    heard.changes.clear();
    f.executor.drain();
    ASSERT_TRUE(f.editor->current_tab());
    ASSERT_EQ(heard.changes.size(), 1u);
    EXPECT_TRUE(heard.changes[0].kinds.has(ChangeKind::picture));
    EXPECT_TRUE(heard.changes[0].kinds.has(ChangeKind::tabs));

    // A file that cannot be read: its notice and the status line's end, once.
    const auto broken = f.dir.path / "broken.png";
    write_file(broken, std::string("\x01\x02\x03"));
    f.editor->files_part().open_document_file(broken);
    heard.changes.clear();
    f.executor.drain();
    EXPECT_EQ(heard.changes.size(), 1u);
}

TEST(EditorAnnouncements, ARepeatedCommitOfOneControlIsAnnouncedOnce) {
    Fixture f;
    f.editor->add_document_tab(small_document(), std::string("a"), std::nullopt);
    Heard heard(f.editor->changes());
    for (int i = 0; i < 3; ++i) {
        raster::Document d = f.editor->current_tab()->document().shallow_clone();
        d.resolution += 1;
        heard.changes.clear();
        f.editor->commit_coalesced(7, "Opacity", std::move(d));
        ASSERT_EQ(heard.changes.size(), 1u) << "commit " << i;
        EXPECT_TRUE(heard.changes[0].kinds.has(ChangeKind::picture));
        EXPECT_TRUE(heard.changes[0].kinds.has(ChangeKind::history));
    }
}

}  // namespace
}  // namespace announcements_test
}  // namespace corvel_app::editor
