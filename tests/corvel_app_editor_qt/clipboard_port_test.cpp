// Paste's view of the clipboard: the picture by a fixed priority whatever order the formats are
// offered in; texts never count.
#include <gtest/gtest.h>

#include <QMimeData>

#include "corvel_app/editor/qt/clipboard_port.h"

namespace corvel_app::editor::qt {
namespace clipboard_port_test {
namespace {

QByteArray bytes(const char* s) {
    return QByteArray(s);
}

TEST(ClipboardContent, PngFirstThenOtherPictureFormatsAndNeverText) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> offered;  // in the order offered
        std::optional<std::string> picture;
    };
    const Case cases[] = {
        {{{"image/bmp", "BM"}, {"image/png", "PNG"}}, "PNG"},
        {{{"text/plain", "hello"}, {"image/jpeg", "JPG"}}, "JPG"},
        {{{"text/plain", "hello"}}, std::nullopt},
        {{{"image/x-unknown", "??"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        QMimeData data;
        for (const auto& [format, content] : c.offered)
            data.setData(QString::fromLatin1(format), bytes(content));
        const ClipboardContent got = clipboard_content(data);
        if (c.picture) {
            ASSERT_TRUE(got.picture);
            EXPECT_EQ(std::string(got.picture->begin(), got.picture->end()), *c.picture);
        } else {
            EXPECT_FALSE(got.picture);
        }
        EXPECT_TRUE(got.files.empty());
    }
}

}  // namespace
}  // namespace clipboard_port_test
}  // namespace corvel_app::editor::qt
