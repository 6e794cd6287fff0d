// The folder run over a temporary folder: which entries are pictures, the order, numbered names
// for collisions, nothing replaced, the same folder refused, and the report of skipped pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "corvel_app/actions/folder_run.h"
#include "l10n/actions_texts.h"
#include "support/temp_folder.h"

namespace folder_run_test {

using namespace corvel_app::actions;
namespace fs = std::filesystem;

namespace {

using TempFolder = test_support::TempFolder;

using test_support::read_file;
using test_support::write_file;

// Opens files that start with "PIC" (a width follows); "PIC0" opens as a picture without layers.
struct FakeIo : FolderRunServices {
    // Names are added in the order of the calls and before the content is checked, so a file that
    // then fails to open is still listed. Nothing clears the list between runs that share one
    // FakeIo.
    std::vector<std::string> opened;
    bool encode_fails_for_wide = false;
    common::Result<raster::Document> open_document(const fs::path& file) override {
        opened.push_back(file.filename().string());
        std::string text = read_file(file);
        if (!text.starts_with("PIC")) return common::err("not a picture");
        raster::Document d;
        // The digits after the three-letter mark are the width: "PIC10" gives 10. std::stoul
        // throws when no digit follows, so a test file that starts with the mark must also carry a
        // number.
        d.width = std::uint32_t(std::stoul(text.substr(3)));
        d.height = 1;
        // Width 0 leaves the layer list empty, which gives the run a picture that opens well but
        // has no active layer for a later step to work on.
        if (d.width > 0)
            d.layers.push_back(
                raster::Layer::make(1, "Background", raster::LayerKind(raster::PixelContent{})));
        d.next_layer_id = 2;
        return d;
    }
    Colours black_and_white(const raster::Document&) override { return {{0, 0, 0}, {1, 1, 1}}; }
    common::Result<std::string> encode(const raster::Document& doc) override {
        if (encode_fails_for_wide && doc.width >= 1000) return common::err("too wide");
        // The text carries the size the document has after its steps, so reading a result file
        // back shows whether the resize reached the encoder.
        return "ENCODED " + std::to_string(doc.width) + "x" + std::to_string(doc.height);
    }
    std::string_view extension() const override { return "png"; }
};

// Doubles the width on resize; refuses filters on pictures without layers, as replay does.
struct SizeOps : StepOperations {
    std::uint32_t insert_layer(raster::Document& d, std::optional<std::uint32_t>,
                               raster::Layer l) override {
        l.id = d.next_layer_id++;
        d.layers.push_back(std::move(l));
        return d.layers.back().id;
    }
    EditStatus apply_adjustment_to_layer(raster::Document&, std::uint32_t,
                                         const records::Adjustment&) override {
        return common::ok();
    }
    EditStatus check_paint_target(raster::Document&, std::uint32_t) override {
        return common::ok();
    }
    void apply_local_adjustment(raster::Document&, std::uint32_t, const Local&) override {}
    EditStatus apply_filter_to_layer(raster::Document&, std::uint32_t, const AnyFilter&,
                                     const Colours&) override {
        return common::ok();
    }
    std::vector<records::Adjustment> compute_auto_adjustment(const raster::Document&,
                                                             AutoHow) override {
        return {};
    }
    EditStatus resize_image(raster::Document& d, std::uint32_t w, std::uint32_t h,
                            ResizeMethod) override {
        // The requested size is taken as it stands and no pixels are touched. That is enough here,
        // because encode looks only at width and height.
        d.width = w;
        d.height = h;
        return common::ok();
    }
    void turn(raster::Document&, TurnHow) override {}
    EditStatus rotate_by_degrees(raster::Document&, double) override { return common::ok(); }
    bool convert_to_grey(raster::Document&) override { return true; }
    std::uint32_t flatten(raster::Document& d) override {
        // Layers are left as they are; 0 stands for "no layer", and otherwise the topmost one's id
        // is returned.
        return d.layers.empty() ? 0 : d.layers.back().id;
    }
};

}  // namespace

TEST(FolderRun, PictureNames) {
    struct Case {
        const char* name;
        bool picture;
    } cases[] = {{"Photo.JPG", true},
                 {"scan.Tiff", true},
                 {"x.HEIF", true},
                 {"a.psb", true},
                 {"b.tga", true},
                 {"c.exr", true},
                 {"d.hdr", true},
                 {"e.webp", true},
                 {"notes.txt", false},
                 {"README", false},
                 {".png", false},
                 {"..", false},
                 {"archive.png.zip", false},
                 {"trailing.", false},
                 {"x.jpeg", true},
                 {"x.JpEg", true},
                 {"x.pngx", false},
                 {"x.\xC3\xA9", false}};
    // The table fixes three rules: letter case is ignored, only the part after the last dot counts
    // ("archive.png.zip" is no picture), and something must stand before that dot (".png" is
    // none). The last entry has an extension made of two bytes outside ASCII, which must be turned
    // down like any other unknown one.
    for (const Case& c : cases) EXPECT_EQ(is_picture_name(c.name), c.picture) << c.name;
}

TEST(FolderRun, WritesResultsNumbersCollisionsAndReportsWhatItSkipped) {
    // The report is compared word for word further down, so the language has to be set before it
    // is built.
    l10n::set_ui_language(0);
    TempFolder src, out;
    write_file(src.path / "a.png", "PIC10");
    write_file(src.path / "B.jpg", "PIC20");
    write_file(src.path / "c.psd", "PIC30");
    write_file(src.path / "damaged.png", "garbage");
    write_file(src.path / "empty.tif", "PIC0");
    // The content would open as a picture, so only the name can keep this file out of the run.
    write_file(src.path / "notes.txt", "PIC1");
    // A folder with a picture's name passes the name check, gets as far as open_document and fails
    // there, so it ends up in the report instead of being passed over silently.
    fs::create_directory(src.path / "x.png");
    // Both "a.png" and "a (2).png" are taken beforehand, which forces the search for a free name
    // past its first numbered try to "a (3).png".
    write_file(out.path / "a.png", "keep me");
    write_file(out.path / "a (2).png", "keep me too");

    FakeIo io;
    SizeOps ops;
    // The resize needs no layer but the filter does. So empty.tif gets through the first step and
    // is refused at the second, although SizeOps itself accepts every filter.
    FolderRunInput in{{step::ImageSize{100, 50}, step::Filter{{0, {}}}}, src.path, out.path};
    FolderRunResult r = batch_task(in, io, ops);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.done, 3u);
    // Byte order of the names: upper case before lower case.
    EXPECT_EQ(io.opened, (std::vector<std::string>{"B.jpg", "a.png", "c.psd", "damaged.png",
                                                   "empty.tif", "x.png"}));
    EXPECT_EQ(read_file(out.path / "a.png"), "keep me");
    EXPECT_EQ(read_file(out.path / "a (2).png"), "keep me too");
    EXPECT_EQ(read_file(out.path / "a (3).png"), "ENCODED 100x50");
    EXPECT_EQ(read_file(out.path / "B.png"), "ENCODED 100x50");
    EXPECT_EQ(read_file(out.path / "c.png"), "ENCODED 100x50");
    EXPECT_EQ(read_file(src.path / "a.png"), "PIC10");  // originals untouched
    // The five files are the two placed there beforehand plus one result each for a.png, B.jpg and
    // c.psd. A name with a leading dot would be a temporary file that was not cleared away.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(out.path)) {
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "temporary left behind";
        ++files;
    }
    EXPECT_EQ(files, 5u);

    // ASSERT rather than EXPECT, because the lines below index the list and must not run when it
    // is shorter.
    ASSERT_EQ(r.skipped.size(), 3u);
    EXPECT_EQ(r.skipped[0].name, "damaged.png");
    EXPECT_EQ(r.skipped[0].why, SkippedPicture::Why::not_opened);
    EXPECT_EQ(r.skipped[1].name, "empty.tif");
    EXPECT_EQ(r.skipped[1].why, SkippedPicture::Why::refused);
    EXPECT_EQ(r.skipped[1].refusal, EditRefusal::choose_layer_first);
    EXPECT_EQ(r.skipped[2].name, "x.png");
    EXPECT_EQ(r.skipped[2].why, SkippedPicture::Why::not_opened);

    auto refusal = [](EditRefusal) -> std::string_view { return "Choose a layer first."; };
    EXPECT_EQ(folder_run_report(r, refusal),
              "Pictures done: 3.\nSkipped:\ndamaged.png: it could not be opened\n"
              "empty.tif: a step could not be applied (Choose a layer first.)\n"
              "x.png: it could not be opened");

    // A second run over the same folders adds numbered results beside the first ones.
    FolderRunResult again = batch_task(in, io, ops);
    // The names taken now include the first run's results, so a.png moves on to "a (4).png" and
    // B.jpg, whose "B.png" exists by now, to "B (2).png".
    EXPECT_EQ(again.done, 3u);
    EXPECT_TRUE(fs::exists(out.path / "a (4).png"));
    EXPECT_TRUE(fs::exists(out.path / "B (2).png"));
}

TEST(FolderRun, EncodeFailuresAreSkippedAndNamed) {
    l10n::set_ui_language(0);
    TempFolder src, out;
    write_file(src.path / "wide.png", "PIC5000");
    write_file(src.path / "small.png", "PIC5");
    FakeIo io;
    io.encode_fails_for_wide = true;
    SizeOps ops;
    // With no steps the pictures are only opened and encoded. Width 5000 reaches the fake's limit
    // of 1000 and fails, while width 5 passes, so one failure must not end the run.
    FolderRunResult r = batch_task({{}, src.path, out.path}, io, ops);
    EXPECT_EQ(r.done, 1u);
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].name, "wide.png");
    EXPECT_EQ(r.skipped[0].why, SkippedPicture::Why::not_encoded);
    // A failed encode must not leave an empty or partial file under the result's name.
    EXPECT_FALSE(fs::exists(out.path / "wide.png"));
}

TEST(FolderRun, SameFolderAlsoThroughALinkIsRefused) {
    TempFolder src, other;
    write_file(src.path / "a.png", "PIC1");
    // The link has a different path but leads to the source folder, so comparing path texts would
    // not be enough to notice it.
    fs::create_directory_symlink(src.path, other.path / "link");
    // The folder has to exist for "sub/.." to lead back to the source folder in the third case.
    fs::create_directory(src.path / "sub");
    FakeIo io;
    SizeOps ops;
    struct Case {
        fs::path results;
        bool failed;
        // Reason 0 is the same folder given twice and 1 a folder that could not be opened, as the
        // two report texts at the end of the test show.
        std::uint8_t reason;
    } cases[] = {{src.path, true, 0},
                 {other.path / "link", true, 0},
                 {src.path / "sub" / "..", true, 0},
                 {other.path / "missing", true, 1}};
    for (const Case& c : cases) {
        FolderRunResult r = batch_task({{}, src.path, c.results}, io, ops);
        EXPECT_EQ(r.failed, c.failed) << c.results;
        EXPECT_EQ(r.reason, c.reason) << c.results;
        EXPECT_EQ(r.done, 0u);
    }
    // One FakeIo serves all four cases, so an empty list proves that the folders are checked
    // before any picture is opened.
    EXPECT_TRUE(io.opened.empty());
    // A missing source folder gives the same reason as a missing results folder.
    EXPECT_EQ(batch_task({{}, other.path / "missing", src.path}, io, ops).reason, 1);
    l10n::set_ui_language(0);
    // The report on a run that failed as a whole is a single sentence without refusal wording, so
    // a null callback will do here.
    EXPECT_EQ(folder_run_report(batch_task({{}, src.path, src.path}, io, ops), nullptr),
              "Choose a different folder for the results, so your originals stay as they are.");
    EXPECT_EQ(
        folder_run_report(batch_task({{}, src.path, other.path / "missing"}, io, ops), nullptr),
        "One of the folders could not be opened.");
}

TEST(FolderRun, CreateWithoutReplacing) {
    TempFolder t;
    write_file(t.path / "taken.png", "old");
    auto r = create_file_without_replacing(t.path / "taken.png", "new");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(read_file(t.path / "taken.png"), "old");
    ASSERT_TRUE(create_file_without_replacing(t.path / "fresh.png", "new").ok());
    EXPECT_EQ(read_file(t.path / "fresh.png"), "new");
    std::size_t n = 0;
    // The cast to void only marks e as used; the comma then lets one statement do the counting.
    for (const auto& e : fs::directory_iterator(t.path)) (void)e, ++n;
    EXPECT_EQ(n, 2u);  // no temporary left behind
    // Numbering starts at 2, the unnumbered file counting as the first.
    EXPECT_EQ(free_result_name(t.path, "taken", "png").filename(), "taken (2).png");
    // An empty stem gets no special treatment: the plain name ".png" is free in this folder, so it
    // is returned without a number.
    EXPECT_EQ(free_result_name(t.path, "", "png").filename(), ".png");
}

}  // namespace folder_run_test
