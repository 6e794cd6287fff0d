// Reading a picture file into a new tab's content, and the refusals the user sees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corvel_app/file_tasks/file_tasks.h"
#include "corvel_app_file_tasks/support.h"
#include "picture_io/export.h"
#include "support/oracle.h"

namespace {

using namespace tasks_test;
using corvel_app::file_tasks::read_document_file;
using picture_io::PictureOpenError;
using test_support::TempFolder;
using test_support::write_file;
using Kind = picture_io::PictureOpenError::Kind;

std::string png_bytes(std::uint32_t w, std::uint32_t h) {
    raster::FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * 3);
    auto& s = p.samples.u8();
    // The samples step through the values 0 to 250 and start again after 251 samples: the eighth
    // is 7 * 37 = 259, which gives 8.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::uint8_t(i * 37 % 251);
    auto b = picture_io::encode_export_picture(p, picture_io::PictureKind::png, {});
    EXPECT_TRUE(b.ok());
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

TEST(ReadDocumentFile, AFlatPictureBecomesATabThatMustBeSavedAs) {
    TempFolder dir;
    // The name has an inner dot and an extension in capitals: the extension must be recognised all
    // the same, and the tab's name must keep the whole of it.
    const fs::path file = dir.path / "Holiday.2024.PNG";
    write_file(file, png_bytes(21, 13));
    auto r = read_document_file(file, pool());
    ASSERT_TRUE(r.ok()) << picture_io::debug_name(r.error());
    EXPECT_EQ(r->name, "Holiday.2024.PNG");
    EXPECT_EQ(r->path, file);
    EXPECT_TRUE(r->save_as_required);
    EXPECT_EQ(r->document.width, 21u);
    EXPECT_EQ(r->document.height, 13u);
    // ASSERT, because the next line reads the first layer.
    ASSERT_EQ(r->document.layers.size(), 1u);
    EXPECT_EQ(r->active_layer, r->document.layers[0].id);
}

TEST(ReadDocumentFile, Refusals) {
    TempFolder dir;
    write_file(dir.path / "notes.txt", "hello");
    // The content is a sound PNG, so the refusal expected below comes from the name alone.
    write_file(dir.path / "png", png_bytes(2, 2));  // no extension at all
    // The eight bytes are the real PNG signature, so the file is taken for a PNG and fails later
    // as damaged. text.jpg has no known signature and is unsupported, despite its extension.
    write_file(dir.path / "broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
    write_file(dir.path / "text.jpg", "not a picture at all");
    fs::create_directory(dir.path / "folder.png");
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. A reader that simply opened the path would never return.
    ASSERT_EQ(::mkfifo((dir.path / "pipe.png").c_str(), 0600), 0);
    struct Case {
        const char* name;
        Kind kind;
        // System errors are spelled with strerror, as their wording differs between platforms. An
        // empty detail is also compared, so a refusal that needs no detail must not bring one.
        std::string detail;
    } cases[] = {
        {"notes.txt", Kind::unsupported, ""},
        {"png", Kind::unsupported, ""},
        {"missing.png", Kind::unreadable, std::strerror(ENOENT)},
        {"folder.png", Kind::unreadable, std::strerror(EISDIR)},
        {"pipe.png", Kind::unreadable, "not a regular file"},  // and it does not hang
        {"broken.png", Kind::damaged, ""},
        {"text.jpg", Kind::unsupported, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = read_document_file(dir.path / c.name, pool());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind) << picture_io::debug_name(r.error());
        EXPECT_EQ(r.error().detail, c.detail);
    }
}

// The limit is on the length alone: a sparse file one byte over 4 GiB is refused before
// anything is read.
TEST(ReadDocumentFile, AFileOverFourGibibytesIsTooLarge) {
    TempFolder dir;
    const fs::path big = dir.path / "big.psd";
    // The name and the first four bytes are those of a PSD, so neither gives a reason to refuse
    // the file as unsupported before its length counts.
    write_file(big, "8BPS");
    LUMARA_SKIP_ON_MACHINE(
        ::truncate(big.c_str(), off_t(corvel_app::file_tasks::max_openable_file_bytes + 1)) != 0,
        "no sparse file of that size here");
    auto r = read_document_file(big, pool());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, Kind::too_large);
}

}  // namespace
