// The file dialogs' icons at the end of the application: a dialog still open as the application
// ends leaves no icon drawing behind, and the drawings go while the application is still there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "ui/components/file_dialog.h"

namespace ui::components {
namespace {

std::size_t g_held_at_the_end = ~std::size_t(0);
bool g_application_there = false;

// Registered before any dialog, so that it runs after the dialogs' own post routine.
void look_at_the_end() {
    g_held_at_the_end = file_dialog_icons_held();
    g_application_there = QCoreApplication::instance() != nullptr;
}

// Exit code 0 when the application ended with no drawing held, once it was still there and once
// it was gone; 3 when drawings were still held as it ended, 4 when they outlived it, 5 when the
// dialog never asked for icons.
[[noreturn]] void end_the_application_with_a_dialog_open() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "file-dialog-exit";
    char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    qAddPostRoutine(look_at_the_end);
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("inner"));
    for (const char* file : {"a.png", "b.jpg", "notes.txt"}) {
        QFile f(QDir(folder.path()).filePath(QString::fromLatin1(file)));
        if (!f.open(QIODevice::WriteOnly)) std::_Exit(6);
    }
    // Never closed nor deleted by the test: the application ends it.
    QFileDialog* d = make_file_dialog(nullptr, QStringLiteral("open-dialog"));
    d->setDirectory(folder.path());
    d->open();
    if (!QTest::qWaitFor([] { return file_dialog_icons_held() >= 2; }, 10000)) std::_Exit(5);
    delete app;
    if (g_held_at_the_end != 0 || !g_application_there) std::_Exit(3);
    // No exit handlers: what the test looks at is the application's own end.
    std::_Exit(file_dialog_icons_held() == 0 ? 0 : 4);
}

TEST(FileDialogAtExit, AnOpenDialogsIconsGoWhileTheApplicationIsStillThere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(end_the_application_with_a_dialog_open(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ui::components
