// The editor's file dialogs on Qt: each opens without blocking, starts where it is told, and
// answers exactly once however it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include "corvel_app/editor/qt/file_dialogs.h"
#include "shell_qt/qt_app.h"
#include "support/temp_folder.h"

namespace corvel_app::editor::qt {
namespace {

namespace fs = std::filesystem;

QFileDialog* shown(const char* id) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->objectName() == id && d->isVisible())
            return d;
    return nullptr;
}

TEST(QtFileDialogs, SaveStartsInTheFolderWithTheSuggestedName) {
    test_support::qt_app();
    test_support::TempFolder dir;
    QtFileDialogs dialogs([] { return nullptr; });
    std::vector<std::optional<fs::path>> answers;
    dialogs.choose_save_path(dir.path, "photo.psd", "psd",
                             [&](std::optional<fs::path> p) { answers.push_back(p); });
    QFileDialog* d = shown("save-dialog");
    ASSERT_TRUE(d);  // open() returned at once, the dialog is up
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(d->defaultSuffix(), "psd");
    EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite));  // the editor asks
    EXPECT_EQ(fs::path(d->directory().absolutePath().toStdString()), dir.path);
    QMetaObject::invokeMethod(d, "accept");
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], dir.path / "photo.psd");

    dialogs.choose_save_path(dir.path, "photo.psd", "psd",
                             [&](std::optional<fs::path> p) { answers.push_back(p); });
    ASSERT_TRUE(shown("save-dialog"));
    shown("save-dialog")->reject();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1]);
}

TEST(QtFileDialogs, OpenTakesSeveralExistingFilesAndCancelGivesNone) {
    test_support::qt_app();
    QtFileDialogs dialogs([] { return nullptr; });
    int calls = 0;
    std::vector<fs::path> got{"not answered"};
    dialogs.choose_files_to_open([&](std::vector<fs::path> p) {
        ++calls;
        got = std::move(p);
    });
    QFileDialog* d = shown("open-dialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    d->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.empty());

    std::optional<fs::path> folder{"not answered"};
    dialogs.choose_folder("Choose the folder with the pictures",
                          [&](std::optional<fs::path> p) { folder = p; });
    d = shown("folder-dialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(d->windowTitle(), "Choose the folder with the pictures");
    d->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(folder);
}

}  // namespace
}  // namespace corvel_app::editor::qt
