// The editor's Qt ports that talk to the desktop: the clipboard carries encoded pictures and
// file lists; a toast request reaches the window's toast with its duration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <fstream>

#include "corvel_app/editor/qt/ports_qt.h"
#include "shell_qt/qt_app.h"
#include "support/temp_folder.h"
#include "ui/components/toast_view.h"

namespace corvel_app::editor::qt {
namespace ports_test {
namespace {

namespace fs = std::filesystem;

// Drives the clipboard and toast ports against the application's real clipboard and toast list.
// The clipboard test goes round through the port first, then places data as another program would
// and reads that back, and last reads an emptied clipboard. The toast test swaps the timer for a
// recorder, so durations are compared without waiting.
TEST(EditorClipboard, PicturesGoAsTheirBytesAndComeBackWithFileLists) {
    test_support::qt_app();
    QtClipboard clipboard;
    // The signature is followed by three stray bytes, so this is no picture that could be decoded.
    // Getting it back equal shows that the port passes the bytes on without encoding them again.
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
    // The clipboard takes ownership of the data here, so the test does not delete it.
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

TEST(EditorToasts, TheRequestsDurationTimesTheWindowsToast) {
    test_support::qt_app();
    std::vector<std::chrono::milliseconds> scheduled;
    // The recorder notes each duration and drops the callback, so no toast times out during the
    // test. It refers to a local vector, which is why the scheduler is reset before the test ends.
    ui::components::set_toast_scheduler(
        [&](std::chrono::milliseconds d, std::function<void()>) { scheduled.push_back(d); });
    QtToasts toasts;
    toasts.show(timed_toast("Exported a.png."));
    toasts.show(timed_toast("Applying Blur\u2026", std::chrono::seconds(3)));
    toasts.show(ToastRequest{"The export failed: no room", true, {}, {}});
    ASSERT_TRUE(ui::components::toasts().current());
    EXPECT_TRUE(ui::components::toasts().current()->sticky);
    // Three toasts give two entries: 8 seconds when no duration is named, the 3 seconds asked for,
    // and nothing for the sticky one.
    EXPECT_EQ(scheduled, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(8),
                                                                 std::chrono::seconds(3)}));
    ui::components::dismiss_toast();
    ui::components::set_toast_scheduler({});
}

}  // namespace
}  // namespace ports_test
}  // namespace corvel_app::editor::qt
