// The folder run over real picture files: a PNG, a JPEG, a PSD, a file that is no picture and a
// sub-folder named x.png, read through the document reader, replayed through the image
// operations and written as PNG; the results are decoded again to check their sizes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "corvel_app/actions/folder_run.h"
#include "corvel_app/actions/image_operations.h"
#include "corvel_app/ops/refusal.h"
#include "l10n/l10n.h"
#include "picture_io/decode.h"
#include "picture_io/export.h"
#include "picture_io/open/open.h"
#include "picture_io/picture_kind.h"
#include "raster/composite.h"
#include "support/temp_folder.h"

namespace folder_run_pictures_test {

using namespace corvel_app::actions;
namespace fs = std::filesystem;

namespace {

using TempFolder = test_support::TempFolder;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> read_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}
// The temporary stream closes at the end of the statement, so the file is complete when the
// function returns. An existing file is overwritten.
void write_bytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

raster::FlatPicture rgb_picture(std::uint32_t w, std::uint32_t h) {
    raster::FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = raster::ColourMode::rgb;
    // Three samples per pixel. The cast comes first so that the product is worked out in size_t,
    // not in 32 bits.
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * 3);
    auto& s = p.samples.u8();
    // A varied pattern that stays within 0 to 250, so the cast to a byte loses nothing: sample 7
    // is 259 % 251 = 8.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::uint8_t(i * 37 % 251);
    return p;
}

std::vector<std::uint8_t> encoded(std::uint32_t w, std::uint32_t h, picture_io::PictureKind kind) {
    auto b = picture_io::encode_export_picture(rgb_picture(w, h), kind, {});
    // EXPECT marks the failure and lets the helper go on, so the next line must not read a value
    // from a failed result.
    EXPECT_TRUE(b.ok());
    return b.ok() ? *b : std::vector<std::uint8_t>{};
}

// A PSD without layer records: header, empty sections, raw RGB planes.
std::vector<std::uint8_t> psd_file(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> b{'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    auto u32 = [&](std::uint32_t v) {
        // Highest byte first, as PSD stores its numbers: 30 goes out as 0, 0, 0, 30.
        for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
    };
    // PSD puts the height before the width, the reverse of this function's parameters.
    u32(h);
    u32(w);
    b.insert(b.end(), {0, 8, 0, 3});
    // Three zero lengths, one for each of the empty sections between header and image data.
    u32(0);
    u32(0);
    u32(0);
    // Compression 0: the samples follow unpacked.
    b.insert(b.end(), {0, 0});
    // One whole plane after another, not pixel by pixel. The planes hold 0 to 49, 80 to 129 and
    // 160 to 209, so each value fits a byte and the channels stay distinct.
    for (int c = 0; c < 3; ++c)
        for (std::uint32_t i = 0; i < w * h; ++i) b.push_back(std::uint8_t(c * 80 + i % 50));
    return b;
}

// The document reader and a PNG encoding of the composite, as the run's services.
struct FileIo : FolderRunServices {
    common::Result<raster::Document> open_document(const fs::path& file) override {
        std::error_code ec;
        // The error code keeps a failed query from throwing. A folder such as x.png is refused
        // here, before its bytes are read, and the run then lists it as skipped.
        if (fs::is_directory(file, ec)) return common::err("a folder");
        auto bytes = read_bytes(file);
        // The kind from the bytes alone, as the run's own reader finds it.
        auto doc = picture_io::open::decode_picture_bytes(
            bytes, "", raster::TilePool::create(raster::TilePool::unlimited));
        if (!doc.ok()) return common::err(picture_io::debug_name(doc.error()));
        return std::move(*doc);
    }
    Colours black_and_white(const raster::Document& doc) override {
        return mode_colours(doc, {0, 0, 0}, {1, 1, 1});
    }
    common::Result<std::string> encode(const raster::Document& doc) override {
        raster::TiledImage all = raster::composite_all(doc);
        // Takes the document's size as it is now, so a resized or turned picture is written at its
        // new size.
        auto flat = all.export_samples({0, 0, std::int32_t(doc.width), std::int32_t(doc.height)});
        auto b = picture_io::encode_export_picture(flat, picture_io::PictureKind::png, {});
        if (!b.ok()) return common::err("not encoded");
        return std::string(b->begin(), b->end());
    }
    // Given without the dot, while the results are named like b.png.
    std::string_view extension() const override { return "png"; }
};

}  // namespace

TEST(FolderRunPictures, PngJpegPsdAndWhatIsSkipped) {
    // The report's wording is compared below, so the language has to be set first.
    l10n::set_ui_language(0);
    TempFolder src, out;
    write_bytes(src.path / "a.png", encoded(40, 30, picture_io::PictureKind::png));
    // The capital extension checks that letter case does not keep a picture out of the run.
    write_bytes(src.path / "b.JPG", encoded(50, 20, picture_io::PictureKind::jpeg));
    write_bytes(src.path / "c.psd", psd_file(30, 30));
    write_bytes(src.path / "notes.txt", {'h', 'i'});
    // Starts like a PNG but breaks off after seven bytes, so it is tried and fails in the decoder.
    write_bytes(src.path / "broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    fs::create_directory(src.path / "x.png");
    // Takes the name that the first result would get. The old file must survive, and the result
    // goes to "a (2).png" instead.
    write_bytes(out.path / "a.png", {'o', 'l', 'd'});

    FileIo io;
    ImageOperations ops;
    FolderRunInput in{
        {step::ImageSize{20, 10}, step::Filter{{0, {1}}}, step::Turn{TurnHow::clockwise}},
        src.path,
        out.path};
    FolderRunResult r = batch_task(in, io, ops);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.done, 3u);
    EXPECT_EQ(read_bytes(out.path / "a.png"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    for (const char* name : {"a (2).png", "b.png", "c.png"}) {
        auto bytes = read_bytes(out.path / name);
        auto d = picture_io::decode_flat_picture(bytes, picture_io::PictureKind::png,
                                                 raster::DecodeLimits::opening());
        ASSERT_TRUE(d.ok()) << name;
        EXPECT_EQ(d->picture.width, 10u) << name;  // resized to 20 x 10, then turned
        EXPECT_EQ(d->picture.height, 20u) << name;
    }
    // Three done and two skipped leave one of the six entries: notes.txt is passed over without
    // being reported. ASSERT guards the two index reads that follow.
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_EQ(r.skipped[0].name, "broken.png");
    EXPECT_EQ(r.skipped[1].name, "x.png");
    EXPECT_FALSE(fs::exists(out.path / "notes.png"));
    const std::string report = folder_run_report(r, corvel_app::ops::edit_refusal_text);
    EXPECT_NE(report.find("Pictures done: 3."), std::string::npos) << report;
    EXPECT_NE(report.find("broken.png: it could not be opened"), std::string::npos) << report;
    EXPECT_NE(report.find("x.png: it could not be opened"), std::string::npos) << report;
}

// A folder of mixed pictures through the whole run: a width recorded with proportions kept
// gives each picture that width and its own proportions; a size recorded without them gives
// every picture that size.
TEST(FolderRunPictures, AKeptWidthFollowsEachPicturesProportions) {
    struct Picture {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // The size expected when the width is kept: 60 wide, and 60 * height / width high,
        // rounded. The 35 x 25 picture gives 42.86, so 43, and the 20 x 30 one gives 90.
        std::uint32_t kept_w, kept_h;
    };
    const Picture pictures[] = {
        {"a 3x2.png", encoded(30, 20, picture_io::PictureKind::png), 60, 40},
        {"b 4x3.jpg", encoded(40, 30, picture_io::PictureKind::jpeg), 60, 45},
        {"c portrait.png", encoded(20, 30, picture_io::PictureKind::png), 60, 90},
        {"d square.psd", psd_file(25, 25), 60, 60},
        {"e 7x5.png", encoded(35, 25, picture_io::PictureKind::png), 60, 43},
    };
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "proportions kept" : "proportions free");
        // New folders for each pass, so results of the first cannot push the second to names with
        // "(2)".
        TempFolder src, out;
        for (const Picture& p : pictures) write_bytes(src.path / p.name, p.bytes);
        FileIo io;
        ImageOperations ops;
        // The same 60 x 40 is recorded in both passes. With the width kept, the 40 holds just for
        // the 3:2 picture. Without it, each picture is stretched to 60 x 40.
        step::ImageSize size{60, 40, ResizeMethod::bicubic,
                             kept ? std::optional(KeptSide::width) : std::nullopt};
        FolderRunResult r = batch_task({{size}, src.path, out.path}, io, ops);
        ASSERT_FALSE(r.failed);
        EXPECT_EQ(r.done, std::size(pictures));
        EXPECT_TRUE(r.skipped.empty());
        for (const Picture& p : pictures) {
            // The result keeps the stem and changes the extension: "b 4x3.jpg" becomes "b
            // 4x3.png". The stems in the table all differ, so no two results compete for a name.
            const std::string result = fs::path(p.name).stem().string() + ".png";
            auto bytes = read_bytes(out.path / result);
            auto d = picture_io::decode_flat_picture(bytes, picture_io::PictureKind::png,
                                                     raster::DecodeLimits::opening());
            ASSERT_TRUE(d.ok()) << result;
            EXPECT_EQ(d->picture.width, 60u) << result;
            EXPECT_EQ(d->picture.height, kept ? p.kept_h : 40u) << result;
        }
    }
}

}  // namespace folder_run_pictures_test
