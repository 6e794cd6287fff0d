// Exports of a snapshot: the size estimate, the quick export and a folder run through the
// program's own reader and export encoding.
#include <gtest/gtest.h>

#include "corvel_app/actions/image_operations.h"
#include "corvel_app/file_tasks/export_tasks.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "corvel_app_file_tasks/support.h"
#include "picture_io/decode.h"
#include "picture_io/picture_kind.h"
#include "support/failing_disk_hooks.h"

namespace {

using namespace tasks_test;
using corvel_app::file_tasks::export_size_task;
using corvel_app::file_tasks::quick_export_task;
using picture_io::ExportFormat;
using test_support::read_file;
using test_support::TempFolder;
using test_support::write_file;

corvel_app::encode::ExportSettings settings(picture_io::ExportFormat f, float scale = 1.0f) {
    corvel_app::encode::ExportSettings s;
    s.format = f;
    s.scale = scale;
    return s;
}

std::string encoded(const raster::Document& doc, const corvel_app::encode::ExportSettings& s) {
    auto b = corvel_app::encode::encode_document_file(doc, s);
    EXPECT_TRUE(b.ok()) << b.error();
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

std::string encoded_error(const raster::Document& doc,
                          const corvel_app::encode::ExportSettings& s) {
    auto b = corvel_app::encode::encode_document_file(doc, s);
    EXPECT_FALSE(b.ok());
    return b.ok() ? std::string() : b.error();
}

struct Decoded {
    picture_io::PictureKind kind;
    std::uint32_t width = 0, height = 0;
};
Decoded decode(const std::string& bytes) {
    std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size());
    const auto kind = picture_io::sniff_picture_kind(b);
    auto d = picture_io::decode_flat_picture(b, kind, raster::DecodeLimits::opening());
    EXPECT_TRUE(d.ok());
    return d.ok() ? Decoded{kind, d->picture.width, d->picture.height} : Decoded{kind};
}

// More pixels than any export may hold: refused before compositing, so no pixels are needed.
raster::Document too_large_document() {
    raster::Document doc;
    doc.pool = pool();
    doc.width = 40000;
    doc.height = 30000;
    doc.layers.push_back(raster::Layer::make(
        1, "empty",
        raster::PixelContent{raster::TiledImage::new_layer_image(pool(), doc.mode, doc.depth)}));
    doc.next_layer_id = 2;
    return doc;
}

TEST(QuickExport, WritesTheEncodedBytesOverTheTarget) {
    TempFolder dir;
    const raster::Document doc = sample_document(120, 80);
    const fs::path target = dir.path / "photo.png";
    write_file(target, "former");
    const auto s = settings(picture_io::ExportFormat::png, 0.5f);
    auto n = quick_export_task(doc.shallow_clone(), target, s);
    ASSERT_TRUE(n.ok()) << n.error().text;
    const std::string on_disk = read_file(target);
    EXPECT_EQ(*n, on_disk.size());
    EXPECT_EQ(on_disk, encoded(doc, s));
    const Decoded d = decode(on_disk);
    EXPECT_EQ(d.kind, picture_io::PictureKind::png);
    EXPECT_EQ(d.width, 60u);
    EXPECT_EQ(d.height, 40u);
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"photo.png"}));
    EXPECT_FALSE(fs::exists(dir.path / "photo.bak.png"));  // an export keeps no backup

    auto size = export_size_task(doc.shallow_clone(), s);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, on_disk.size());
}

TEST(QuickExport, AnEncodingFailureTouchesNoFile) {
    TempFolder dir;
    const fs::path existing = dir.path / "old.png", fresh = dir.path / "new.png";
    write_file(existing, "former");
    for (const fs::path& target : {existing, fresh}) {
        SCOPED_TRACE(target.filename().string());
        auto n = quick_export_task(too_large_document(), target,
                                   settings(picture_io::ExportFormat::png));
        ASSERT_FALSE(n.ok());
        EXPECT_FALSE(n.error().file);
        EXPECT_EQ(n.error().text,
                  encoded_error(too_large_document(), settings(picture_io::ExportFormat::png)));
    }
    EXPECT_EQ(read_file(existing), "former");
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"old.png"}));
    EXPECT_FALSE(export_size_task(too_large_document(), settings(picture_io::ExportFormat::png)));
}

TEST(QuickExport, WriteRefusalsLeaveTheTarget) {
    TempFolder dir;
    const fs::path locked = dir.path / "locked.jpg";
    write_file(locked, "former");
    fs::permissions(locked, fs::perms::owner_read);
    fs::create_directory(dir.path / "folder.jpg");
    auto a =
        quick_export_task(sample_document(8, 8), locked, settings(picture_io::ExportFormat::jpeg));
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error().text, "the file is read-only");
    ASSERT_TRUE(a.error().file);
    EXPECT_EQ(a.error().file->kind, common::FileFailure::Kind::read_only);
    auto b = quick_export_task(sample_document(8, 8), dir.path / "folder.jpg",
                               settings(picture_io::ExportFormat::jpeg));
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error().text, "the target is a folder");
    ASSERT_TRUE(b.error().file);
    EXPECT_EQ(b.error().file->kind, common::FileFailure::Kind::is_folder);
    EXPECT_EQ(read_file(locked), "former");
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"locked.jpg", "folder.jpg"}));
}

// A JPEG goes to the file piece by piece as the encoder makes it, not as one block once it is
// done: every write is one piece (the last shorter), and the file is the encoder's bytes, whose
// length the size estimate gives.
TEST(QuickExport, AJpegReachesTheFileInPiecesAsItIsEncoded) {
    TempFolder dir;
    const raster::Document doc = sample_document(1200, 900);
    const fs::path target = dir.path / "photo.jpg";
    const auto s = settings(picture_io::ExportFormat::jpeg);
    constexpr std::size_t piece = 64 * 1024;
    test_support::FailingDisk disk(dir.path);
    auto n = quick_export_task(doc.shallow_clone(), target, s, piece);
    ASSERT_TRUE(n.ok()) << n.error().text;
    const std::string on_disk = read_file(target);
    EXPECT_EQ(on_disk, encoded(doc, s));
    EXPECT_EQ(*n, on_disk.size());
    const std::vector<std::uint64_t> writes = disk.writes();
    ASSERT_EQ(writes.size(), (on_disk.size() + piece - 1) / piece);
    for (std::size_t i = 0; i + 1 < writes.size(); ++i) EXPECT_EQ(writes[i], piece);
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"photo.jpg"}));
    // The estimate counts the same pieces.
    EXPECT_EQ(export_size_task(doc.shallow_clone(), s), on_disk.size());
}

// A disk that fills up while the file is written, a flush the disk refuses, and an encoding
// stopped by a tile lost after the file's first pieces were written: the target keeps its old
// content, a new one is never made, and no temporary is left. The disk's reason is the file's.
TEST(QuickExport, AFullDiskAFailedFlushOrAStoppedEncodingLeaveTheTargetAndNoTemporary) {
    struct Case {
        const char* name;
        picture_io::ExportFormat format;
        bool existing;
        std::uint64_t room;
        bool broken_flush, lost_tile;
        int errnum;  // of the file's failure; 0: the encoder's
    } cases[] = {
        {"disk full mid-JPEG", ExportFormat::jpeg, true, 100'000, false, false, ENOSPC},
        {"disk full, new file", ExportFormat::jpeg, false, 100'000, false, false, ENOSPC},
        {"disk full mid-PNG", ExportFormat::png, true, 100'000, false, false, ENOSPC},
        {"failed flush", ExportFormat::jpeg, true, ~0ull, true, false, EIO},
        {"stopped by a lost tile", ExportFormat::jpeg, true, ~0ull, false, true, 0},
        {"stopped, new file", ExportFormat::jpeg, false, ~0ull, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir, scratch;
        const fs::path target = dir.path / (c.format == ExportFormat::png ? "a.png" : "a.jpg");
        if (c.existing) write_file(target, "former");
        raster::Document doc = sample_document(1200, 900);
        if (c.lost_tile) {
            // The picture's only tile goes to the scratch file and cannot be read back.
            auto p = raster::TilePool::create(1, scratch.path);
            doc = raster::Document{};
            doc.pool = p;
            doc.width = doc.height = 300;
            auto fill = std::make_shared<const raster::Fill>(raster::SolidFill{{0.2f, 0.4f, 0.6f}});
            doc.layers.push_back(raster::Layer::make(1, "Fill", raster::FillContent{fill}));
            p->faults().read = 1;
        }
        {
            test_support::FailingDisk disk(dir.path);
            disk.set_room(c.room);
            if (c.broken_flush) disk.break_flush();
            // With a lost tile, pieces shorter than the JPEG's opening markers, so that the file
            // has begun before the first band is asked for.
            auto n = quick_export_task(std::move(doc), target, settings(c.format),
                                       c.lost_tile ? 16 : 4096);
            ASSERT_FALSE(n.ok());
            if (c.errnum != 0) {
                ASSERT_TRUE(n.error().file);
                EXPECT_EQ(n.error().file->kind, common::FileFailure::Kind::system);
                EXPECT_EQ(n.error().file->errnum, c.errnum) << n.error().text;
            } else {
                EXPECT_FALSE(n.error().file);
                EXPECT_EQ(n.error().text,
                          "some pixels could not be read back from the scratch file (an earlier "
                          "edit)");
                EXPECT_FALSE(disk.writes().empty()) << "the file had begun";
            }
        }
        EXPECT_EQ(names_in(dir.path),
                  c.existing ? std::set<std::string>{target.filename()} : std::set<std::string>{});
        if (c.existing) {
            EXPECT_EQ(read_file(target), "former");
        }
    }
}

// A PNG, a PSD written by the save task, a damaged picture and a text file; results as JPEG.
TEST(FolderRunServices, ReadsAndEncodesLikeTheEditor) {
    TempFolder src, out;
    ASSERT_FALSE(corvel_app::file_tasks::save_document_task(sample_document(90, 60),
                                                            src.path / "b.psd", false));
    raster::Document small = sample_document(40, 30);
    write_file(src.path / "a.png", encoded(small, settings(picture_io::ExportFormat::png)));
    write_file(src.path / "broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
    write_file(src.path / "notes.txt", "hello");
    write_file(out.path / "a.jpg", "former");

    corvel_app::file_tasks::DocumentFolderRunServices io(pool(),
                                                         settings(picture_io::ExportFormat::jpeg));
    EXPECT_EQ(io.extension(), "jpg");
    corvel_app::actions::ImageOperations ops;
    corvel_app::actions::FolderRunInput in{
        {corvel_app::actions::step::ImageSize{20, 10}}, src.path, out.path};
    const auto r = corvel_app::actions::batch_task(in, io, ops);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.done, 2u);
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].name, "broken.png");
    EXPECT_EQ(read_file(out.path / "a.jpg"), "former");
    for (const char* name : {"a (2).jpg", "b.jpg"}) {
        SCOPED_TRACE(name);
        const Decoded d = decode(read_file(out.path / name));
        EXPECT_EQ(d.kind, picture_io::PictureKind::jpeg);
        EXPECT_EQ(d.width, 20u);
        EXPECT_EQ(d.height, 10u);
    }
    EXPECT_EQ(names_in(out.path), (std::set<std::string>{"a.jpg", "a (2).jpg", "b.jpg"}));
}

}  // namespace
