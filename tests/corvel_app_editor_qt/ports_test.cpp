// The editor's Qt ports that talk to the desktop: the clipboard carries encoded pictures and
// file lists, and each file dialog answers exactly once, with an empty list when cancelled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <fstream>

#include "corvel_app/editor/qt/ports_qt.h"
#include "shell_qt/qt_app.h"
#include "support/temp_folder.h"

namespace corvel_app::editor::qt {
namespace {

namespace fs = std::filesystem;

TEST(EditorClipboard, PicturesGoAsTheirBytesAndComeBackWithFileLists) {
    test_support::qt_app();
    QtClipboard clipboard;
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3};
    clipboard.put_png(png);
    ClipboardContent back = clipboard.read();
    ASSERT_TRUE(back.picture);
    EXPECT_EQ(*back.picture, png);
    EXPECT_TRUE(back.files.empty());

    // Another program's pixels arrive as a PNG file's bytes; file lists keep local files only.
    auto* data = new QMimeData();
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    data->setImageData(red);
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/pictures/a.png")),
                   QUrl(QStringLiteral("https://example.org/b.png"))});
    QApplication::clipboard()->setMimeData(data);
    back = clipboard.read();
    ASSERT_TRUE(back.picture);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(back.picture->data(), int(back.picture->size())));
    EXPECT_EQ(decoded.size(), QSize(3, 2));
    EXPECT_EQ(decoded.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(back.files, (std::vector<fs::path>{"/pictures/a.png"}));

    QApplication::clipboard()->clear();
    back = clipboard.read();
    EXPECT_FALSE(back.picture);
    EXPECT_TRUE(back.files.empty());
}

QFileDialog* open_dialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

TEST(EditorFileDialogs, AnswerOnceWithTheChoiceOrNothing) {
    test_support::qt_app();
    test_support::TempFolder t;
    std::ofstream(t.path / "a.png") << "x";
    QWidget window;
    window.show();
    QtFileDialogs dialogs([&] { return &window; });
    std::vector<std::vector<fs::path>> answers;
    auto record = [&](std::vector<fs::path> p) { answers.push_back(std::move(p)); };

    dialogs.choose_file_to_save({"Save As", t.path, "Untitled.psd", {"psd", "psb"}}, record);
    QFileDialog* d = open_dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectName(), QStringLiteral("editor-file-dialog"));
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(fs::path(d->directory().absolutePath().toStdString()), t.path);
    EXPECT_TRUE(answers.empty());  // asynchronous: nothing until the user answers
    d->reject();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].empty());

    dialogs.choose_files_to_open({"Open", t.path, "", {"png"}}, true, record);
    d = open_dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    d->selectFile(QString::fromStdString((t.path / "a.png").string()));
    static_cast<QDialog*>(d)->accept();  // as the dialog's Open button does
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], (std::vector<fs::path>{t.path / "a.png"}));
}

}  // namespace
}  // namespace corvel_app::editor::qt
