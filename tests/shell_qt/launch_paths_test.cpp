// What the start opens: the command line's files, else the last document when the user chose
// it and it is still a file, else nothing (the start screen).
#include <gtest/gtest.h>

#include <fstream>

#include "shell/qt/start.h"
#include "support/temp_folder.h"

namespace launch_paths_test {

namespace {

namespace fs = std::filesystem;
using shell::OnLaunch;

TEST(LaunchPaths, TheCommandLineWinsThenTheLastDocumentWhileItIsAFile) {
    test_support::TempFolder dir;
    const fs::path last = dir.path / "last.png", older = dir.path / "older.png";
    std::ofstream(last) << "x";
    std::ofstream(older) << "x";
    const fs::path gone = dir.path / "gone.png", folder = dir.path / "folder.png";
    fs::create_directory(folder);
    using L = std::vector<std::string>;
    struct Case {
        L command_line;
        OnLaunch on_launch;
        std::vector<fs::path> recent;
        L opened;
    };
    const Case cases[] = {
        {{}, OnLaunch::last_document, {last, older}, {last.string()}},
        {{"/cli/a.png", "/cli/b.jpg"},
         OnLaunch::last_document,
         {last},
         {"/cli/a.png", "/cli/b.jpg"}},
        {{}, OnLaunch::start_screen, {last}, {}},
        {{"/cli/a.png"}, OnLaunch::start_screen, {last}, {"/cli/a.png"}},
        // The newest is gone: the start screen, not an older file the user did not leave open.
        {{}, OnLaunch::last_document, {gone, older}, {}},
        {{}, OnLaunch::last_document, {folder}, {}},
        {{}, OnLaunch::last_document, {}, {}},
        {{}, OnLaunch::last_document, {fs::path()}, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(shell::qt::launch_paths(c.command_line, c.on_launch, c.recent), c.opened) << i;
    }
}

}  // namespace
}  // namespace launch_paths_test
