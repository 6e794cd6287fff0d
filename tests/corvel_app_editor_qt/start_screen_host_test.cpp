// The editor's answers to the start screen: lessons start their checklist and picture, presets
// make pictures of their size and resolution.
#include <gtest/gtest.h>

#include <set>

#include <QApplication>

#include "corvel_app/editor/chrome/qt/guide_checklist.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/start_screen.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/preferences.h"
#include "corvel_app_ops/fixtures.h"
#include "picture_io/export.h"
#include "shell/home/guides.h"
#include "shell/home/previews.h"
#include "shell/learn/lesson_events.h"
#include "shell/qt/hosts.h"
#include "shell_qt/qt_app.h"
#include "support/temp_folder.h"

namespace corvel_app::editor::qt {
namespace start_screen_host_test {
namespace {

// Each test gets its own EditorHost, and through editor() the editor that host owns. The running
// guide lives outside the host, so it is the one piece of state here that has to be cleared by
// hand between tests. editor() dereferences the host, so a test that resets the host must not call
// it afterwards.
struct HostFixture : ::testing::Test {
    void SetUp() override { test_support::qt_app(); }
    // A guide outlives the host that started it, so without this a lesson begun in one test would
    // still be running in the next.
    void TearDown() override { shell::home::guide_progress().set_active_guide(std::nullopt); }
    std::shared_ptr<EditorHost> host = std::make_shared<EditorHost>(std::nullopt);
    Editor& editor() { return *host->editor(); }
};

TEST_F(HostFixture, TheSocialPostLessonMakesItsSquarePictureWithTheMoveToolAndFourSteps) {
    auto tasks = host->task_cards();
    ASSERT_EQ(tasks.size(), 8u);
    EXPECT_EQ(tasks[2].entry.key, "social-post");
    // The checks follow with no event loop turn between, so the card's action has to start the
    // guide and add the tab before it returns.
    tasks[2].action(nullptr);
    const shell::RunningGuide* g = shell::home::guide_progress().running();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->key, "social-post");
    ASSERT_EQ(g->steps.size(), 4u);
    EXPECT_EQ(g->steps[0].name, "place");
    EXPECT_TRUE(g->done.empty());
    ASSERT_FALSE(editor().tabs.empty());
    const auto& tab = editor().tabs.back();
    EXPECT_EQ(tab.record.name, "Make a social post.psd");
    // The tab carries the number of the card it came from: 2 here, the same as the card's place in
    // the list.
    EXPECT_EQ(tab.record.guide_task, std::uint8_t(2));
    EXPECT_EQ(tab.document().width, 1080u);
    EXPECT_EQ(tab.document().height, 1080u);
    EXPECT_EQ(editor().tool_state().tool(), Tool::move);
}

// The start screen and the opening indicator look again when the tabs or the text of a read
// under way change, and not on the status bar's other news (the pointer's place on every move).
TEST_F(HostFixture, TheShellLooksAgainForTheTabsAndAnOpeningNotForThePointer) {
    // Counts state changes only; other kinds of host change pass the observer without being
    // counted.
    int heard = 0;
    const int id = shell::qt::observe_host([&heard](shell::qt::HostChange c) {
        if (c == shell::qt::HostChange::state) ++heard;
    });
    struct Case {
        const char* what;
        std::function<void(Editor&)> change;
        bool heard;
    };
    // The cases run in order on one editor and build on each other: the opening text set by the
    // fourth is still there for the fifth, which announces the status without changing it, and the
    // sixth takes it away.
    const Case cases[] = {
        {"the pointer's place",
         [](Editor& e) { e.announce(ChangeKind::overlay | ChangeKind::status); }, false},
        {"the ants' step", [](Editor& e) { e.announce(ChangeKind::ants); }, false},
        {"a tool chosen", [](Editor& e) { e.canvas_tools().store_active_tool(Tool::eraser); },
         false},
        {"a read under way", [](Editor& e) { e.files_part().set_opening_status("Opening a.png"); },
         true},
        {"the status again, the read's text the same",
         [](Editor& e) { e.announce(ChangeKind::status); }, false},
        {"the read's end", [](Editor& e) { e.files_part().set_opening_status(std::nullopt); },
         true},
        {"a new tab",
         [](Editor& e) {
             e.add_document_tab(ops_test::document(8, 8), std::string("a"), std::nullopt);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard = 0;
        c.change(editor());
        // Only whether the observer heard anything matters, so a change that is reported twice
        // still passes.
        EXPECT_EQ(heard > 0, c.heard);
    }
    // The observer writes to a local variable by reference, so it must be gone before the test
    // returns. The loop above uses only EXPECT checks, which do not leave the test early.
    shell::qt::stop_observing_host(id);
}

TEST_F(HostFixture, WithGuidesOffOnlyThePictureOpens) {
    apply_preference_switch([](shell::Preferences& p, bool on) { p.shell_fields.show_guides = on; },
                            false);
    // Reads the switch back: where the preference was not kept, guides are still on and the checks
    // below would test nothing, so the test is skipped.
    if (read_shell_preferences().shell_fields.show_guides) GTEST_SKIP() << "no held preferences";
    host->task_cards()[7].action(nullptr);
    EXPECT_FALSE(shell::home::guide_progress().running());
    EXPECT_EQ(editor().tabs.back().record.name, "Make a collage.psd");
    EXPECT_EQ(editor().tabs.back().document().width, 1600u);
    // Turns guides on again, since the preference is not part of the fixture and later tests read
    // it.
    apply_preference_switch([](shell::Preferences& p, bool on) { p.shell_fields.show_guides = on; },
                            true);
}

TEST_F(HostFixture, PresetsMakePicturesOfTheirSizeAndResolution) {
    auto presets = host->new_picture_presets();
    ASSERT_EQ(presets.size(), 8u);
    // The A4 sizes follow from the paper: 210 mm / 25.4 x 300 gives 2480.3, so 2480 pixels, and
    // 297 mm / 25.4 x 300 gives 3507.9, so 3508.
    struct Case {
        std::size_t index;
        const char* name;
        std::uint32_t w, h;
        double ppi;
    } cases[] = {{0, "Instagram post.psd", 1080, 1080, 72},
                 {1, "Story or reel.psd", 1080, 1920, 72},
                 {6, "A4 print (300 ppi).psd", 2480, 3508, 300}};
    for (const Case& c : cases) {
        presets[c.index].action(nullptr);
        // Looked up again on each pass, as every preset adds a tab and the newest stands last.
        const auto& tab = editor().tabs.back();
        EXPECT_EQ(tab.record.name, c.name);
        EXPECT_EQ(tab.document().width, c.w);
        EXPECT_EQ(tab.document().height, c.h);
        EXPECT_EQ(tab.document().resolution, c.ppi);
        // A preset belongs to no lesson, so its tab has no task number, unlike a tab made by a
        // lesson's card.
        EXPECT_FALSE(tab.record.guide_task);
        ASSERT_EQ(tab.document().layers.size(), 1u);
    }
    EXPECT_EQ(presets[0].entry.description, "1080 \u00d7 1080 px");
    EXPECT_TRUE(host->new_picture_action());
}

// The start screen may keep its cards after the window's editor went: a lesson's card then only
// starts its checklist, and a preset makes nothing.
TEST_F(HostFixture, CardsKeptPastTheEditorDoNothing) {
    auto tasks = host->task_cards();
    auto presets = host->new_picture_presets();
    // A weak pointer, so that the test itself does not keep the editor alive.
    const std::weak_ptr<Editor> alive = host->editor();
    host.reset();
    // The cards are still held here, so this also shows that none of their actions owns the
    // editor; a single shared pointer captured in one would fail it.
    ASSERT_TRUE(alive.expired());
    tasks[2].action(nullptr);
    const shell::RunningGuide* g = shell::home::guide_progress().running();
    // Whether the checklist starts depends on the preference, so the guide is checked only where
    // guides are on.
    if (read_shell_preferences().shell_fields.show_guides) {
        ASSERT_TRUE(g);
        EXPECT_EQ(g->key, "social-post");
    }
    presets[0].action(nullptr);
    EXPECT_TRUE(alive.expired());
}

TEST_F(HostFixture, SevenSamplesWhoseThumbnailsDecodeAndTheirNamesAreDistinct) {
    auto samples = host->sample_pictures();
    ASSERT_EQ(samples.size(), 7u);
    EXPECT_EQ(samples[0].file_name, "Portrait.jpg");
    EXPECT_EQ(samples[6].file_name, "River days poster.psd");
    // A set drops repeats, so seven keys at the end mean that no two samples share one.
    std::set<std::string> keys;
    for (const auto& s : samples) {
        keys.insert(s.key);
        EXPECT_FALSE(s.contents.empty()) << s.key;
        EXPECT_TRUE(
            shell::home::decode_preview_bytes(s.thumbnail.empty() ? s.contents : s.thumbnail))
            << s.key;
    }
    EXPECT_EQ(keys.size(), 7u);
    EXPECT_EQ(samples[0].size_text, "640 \u00d7 400 px");
}

TEST_F(HostFixture, RecentPreviewsComeFromTheFilesPreviewForEveryKindTheEditorOpens) {
    test_support::TempFolder dir;
    raster::FlatPicture p;
    p.width = 64;
    p.height = 32;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(64) * 32 * 3);
    // Samples lie as red, green, blue in turn, so steps of 3 from 0 set only the red ones. The
    // check of rgba[0] below reads that red back from the first pixel.
    for (std::size_t i = 0; i < p.samples.u8().size(); i += 3) p.samples.u8()[i] = 200;
    struct Case {
        const char* name;
        picture_io::PictureKind kind;
    };
    const shell::qt::PreviewLoader load = host->preview_loader();
    for (const Case& c : {Case{"a.png", picture_io::PictureKind::png},
                          Case{"b.tif", picture_io::PictureKind::tiff}}) {
        SCOPED_TRACE(c.name);
        auto bytes = picture_io::encode_export_picture(p, c.kind, {});
        ASSERT_TRUE(bytes.ok());
        const auto path = dir.path / c.name;
        test_support::write_file(path, std::string(bytes->begin(), bytes->end()));
        const auto loaded = load(path.string());
        ASSERT_TRUE(loaded);
        const shell::home::SharedPreview preview = shell::home::decode_preview_bytes(*loaded);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->width, 64u);
        EXPECT_EQ(preview->height, 32u);
        EXPECT_EQ(preview->rgba[0], 200);
    }
    // A path with no file gives an empty result, not an error the caller must catch.
    EXPECT_FALSE(load((dir.path / "none.png").string()));

    // A TIFF past 16 MiB is rendered small rather than handed over whole (or not at all).
    // (16-bit samples: past 16 MiB while within the preview's 4 million pixels.)
    raster::FlatPicture big;
    // 1900 x 1900 is 3,610,000 pixels, under the 4 million limit, and at 3 samples of 2 bytes it
    // makes 21,660,000 bytes, over 16 MiB (16,777,216). With 8-bit samples it would be only
    // 10,830,000.
    big.width = 1900;
    big.height = 1900;
    big.mode = raster::ColourMode::rgb;
    big.samples = raster::SampleBuffer(raster::SampleDepth::u16, std::size_t(1900) * 1900 * 3);
    // Noise that is the same on every run and hardly compresses, so the file stays large however
    // it is encoded. The unsigned product wraps by design and the upper 16 bits are kept: the
    // first seed becomes 1015568748, which gives the sample 15496.
    std::uint32_t seed = 1;
    for (auto& v : big.samples.u16())
        v = std::uint16_t((seed = seed * 1664525u + 1013904223u) >> 16);
    auto bytes = picture_io::encode_export_picture(big, picture_io::PictureKind::tiff, {});
    ASSERT_TRUE(bytes.ok());
    // Guards the test's own premise: a smaller file would not reach the case meant here.
    ASSERT_GT(bytes->size(), std::size_t(16) << 20);
    test_support::write_file(dir.path / "big.tif", std::string(bytes->begin(), bytes->end()));
    const auto loaded = load((dir.path / "big.tif").string());
    ASSERT_TRUE(loaded);
    EXPECT_LT(loaded->size(), std::size_t(4) << 20);
    const shell::home::SharedPreview preview = shell::home::decode_preview_bytes(*loaded);
    ASSERT_TRUE(preview);
    // Both sides shrink alike, from 1900 to 480, so the square stays square.
    EXPECT_EQ(preview->width, 480u);
    EXPECT_EQ(preview->height, 480u);
}

}  // namespace
}  // namespace start_screen_host_test
}  // namespace corvel_app::editor::qt

namespace corvel_app::editor::qt {
namespace start_screen_host_test {
namespace {

// A photo opened for a guide's task is the guide's "open" step done: the checklist over it
// moves on from "Open a photo" to the next step.
TEST_F(HostFixture, TheChecklistOverAGuidesPhotoHasItsOpenStepDone) {
    // Declared before the checklist and so destroyed after it; the canvas is its child and is
    // deleted along with it.
    QWidget canvas_parent;
    auto* canvas = new QWidget(&canvas_parent);
    const std::shared_ptr<Editor> shared = host->editor();
    shell::learn::lesson_progress().set_active_guide(
        shell::RunningGuide{{{"open", "Open a photo"}, {"spots", "Remove spots"}},
                            "retouch",
                            "Retouch a portrait",
                            {}});
    editor().add_document_tab(ops_test::document(16, 16), "portrait.jpg", std::nullopt);
    // This mark is what ties the picture to a guide, so it must be set before the refresh. The
    // second half clears it, and the same refresh then leaves the step undone.
    editor().tabs.back().record.guide_task = std::uint8_t(1);
    // The tools pointer shares ownership of the whole editor while pointing at its canvas tools,
    // so the tools cannot go while the checklist holds it. The files part is handed over weakly.
    chrome::qt::GuideChecklist checklist(
        shared->files_part().weak_from_this(),
        std::shared_ptr<CanvasTools>(shared, &shared->canvas_tools()), canvas);
    checklist.refresh();
    QApplication::processEvents();
    const shell::RunningGuide* g = shell::learn::lesson_progress().running();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->done.contains("open"));
    ASSERT_TRUE(checklist.card());
    ASSERT_EQ(checklist.card()->items().size(), 2u);
    EXPECT_TRUE(checklist.card()->items()[0].done);
    EXPECT_FALSE(checklist.card()->items()[1].done);

    // A picture opened for no task leaves a fresh guide's steps as they are.
    editor().tabs.back().record.guide_task = std::nullopt;
    // A new guide starts with no steps done; with the old one, "open" would still be marked from
    // the first half.
    shell::learn::lesson_progress().set_active_guide(
        shell::RunningGuide{{{"open", "Open a photo"}}, "retouch", "Retouch a portrait", {}});
    checklist.refresh();
    QApplication::processEvents();
    // The guide is fetched again, as g was taken from the one just replaced.
    EXPECT_FALSE(shell::learn::lesson_progress().running()->done.contains("open"));
    // Cleared through lesson_progress(), where this test set it; TearDown goes through
    // guide_progress().
    shell::learn::lesson_progress().set_active_guide(std::nullopt);
}

}  // namespace
}  // namespace start_screen_host_test
}  // namespace corvel_app::editor::qt
