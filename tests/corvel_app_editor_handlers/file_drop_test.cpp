// Dropped files routed by their extension: opened, placed, or refused one by one.
#include "corvel_app/editor/commands/file_drop.h"
#include "canvas_rig.h"
#include "support/file_tasks_fakes.h"

namespace corvel_app::editor::test {
namespace file_drop_test {
namespace {

namespace fs = std::filesystem;

// Whether a picture is open decides only for the plain image types: PNG and JPEG files are placed
// into it, while PSD and PSB files open on their own.
TEST(FileDrop, EachFileOpensIsPlacedOrIsRefusedByItsExtension) {
    struct Case {
        bool picture_open;
        std::vector<fs::path> dropped;
        std::vector<std::string> calls;
        std::size_t refusals;
    };
    // Nothing in the last row has an extension the editor takes. std::filesystem gives ".png" an
    // empty extension, "x.png.." the extension "." and "y.psd.zip" the extension ".zip".
    const Case cases[] = {
        {true,
         {"/p/a.PNG", "/p/b.psd", "/p/c.txt", "/p/d.Jpeg", "/p/e.PSB"},
         {"place a.PNG", "open b.psd", "place d.Jpeg", "open e.PSB"},
         1},
        {false, {"/p/a.png", "/p/b.tif"}, {"open a.png", "open b.tif"}, 0},
        {true, {"/p/.png", "/p/noext", "/p/x.png..", "", "/p/y.psd.zip"}, {}, 5},
    };
    for (const Case& c : cases) {
        CanvasRig r;
        test_support::RecordingFileTasks tasks;
        r.editor->files_part().change_file_services([&](FileServices& s) { s.tasks = &tasks; });
        if (c.picture_open) r.white(10, 10);
        files_dropped(*r.editor, r.editor->files_part(), c.dropped);
        EXPECT_EQ(tasks.calls, c.calls);
        // A refusal does not end the drop: in the first row c.txt is refused third, and the two
        // files after it still reach the tasks.
        EXPECT_EQ(r.toasts.shown.size(), c.refusals);
        for (const ToastRequest& t : r.toasts.shown) {
            EXPECT_EQ(t.text, "This kind of file cannot be opened here.");
            EXPECT_TRUE(t.sticky);
        }
    }
}

}  // namespace
}  // namespace file_drop_test
}  // namespace corvel_app::editor::test
