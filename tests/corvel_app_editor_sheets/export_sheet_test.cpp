// The export sheet's model: the offered formats and controls, the size line, and the estimate
// line (one encode at a time, the newest request waiting, older answers ignored), and an export
// into a folder that may not be written.
#include "corvel_app/editor/sheets/export_sheet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "corvel_app/editor/handlers/task_files.h"
#include "corvel_app/editor/sheets/list_sheets.h"
#include "corvel_app/encode/encode_steps.h"
#include "corvel_app_editor_handlers/canvas_rig.h"
#include "l10n/l10n.h"
#include "support/manual_executor.h"
#include "support/temp_folder.h"

namespace corvel_app::editor::sheets {
namespace export_sheet_test {
namespace {

using picture_io::ExportFormat;

TEST(ExportSheet, FormatsAndTheControlsEachShows) {
    const auto seven = export_format_list(false);
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven[6], ExportFormat::bmp);
    const auto eight = export_format_list(true);
    ASSERT_EQ(eight.size(), 8u);
    EXPECT_EQ(eight[5], ExportFormat::heic);
    EXPECT_EQ(eight[7], ExportFormat::bmp);

    struct Case {
        ExportFormat f;
        bool quality, matte;
    };
    const Case cases[] = {{ExportFormat::jpeg, true, true},   {ExportFormat::heic, true, false},
                          {ExportFormat::bmp, false, true},   {ExportFormat::png, false, false},
                          {ExportFormat::webp, false, false}, {ExportFormat::tiff, false, false},
                          {ExportFormat::psd, false, false},  {ExportFormat::gif, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(export_controls(c.f).quality, c.quality) << int(c.f);
        EXPECT_EQ(export_controls(c.f).matte, c.matte) << int(c.f);
    }
}

TEST(ExportSheet, FileTextsAndQualityRounding) {
    const std::pair<std::uint64_t, const char*> files[] = {{1'048'575, "1024 KB"},
                                                           {1'048'576, "1.0 MB"},
                                                           {100, "1 KB"},
                                                           {0, "1 KB"},
                                                           {2'621'440, "2.5 MB"}};
    for (const auto& [n, text] : files) EXPECT_EQ(export_file_text(n), text) << n;
    EXPECT_EQ(export_quality_from_slider(85.5, 85), 86);
    EXPECT_EQ(export_quality_from_slider(84.49, 85), 84);
    EXPECT_EQ(export_quality_from_slider(300, 85), 255);
    EXPECT_EQ(export_quality_from_slider(std::nan(""), 70), 70);
}

// The line shows what the file will hold, so it agrees with the encoder's own sizing.
TEST(ExportSheet, PixelSizeIsWhatTheEncoderWrites) {
    struct Case {
        std::uint32_t w, h;
        float scale;
        ExportFormat f;
        std::uint32_t ew, eh;
    };
    const Case cases[] = {
        {10, 10, 0.05f, ExportFormat::png, 1, 1},
        {1920, 1080, 1.0f, ExportFormat::jpeg, 1920, 1080},
        {1920, 1080, 0.5f, ExportFormat::psd, 1920, 1080},
        {20000, 100, 4.0f, ExportFormat::tiff, 60000, 400},
        {1001, 1001, 0.5f, ExportFormat::webp, 501, 501},
    };
    for (const Case& c : cases) {
        const auto [w, h] = export_pixel_size(c.w, c.h, c.scale, c.f);
        EXPECT_EQ(w, c.ew) << c.w << " " << c.scale;
        EXPECT_EQ(h, c.eh) << c.h << " " << c.scale;
        const corvel_app::encode::ExportSize e =
            corvel_app::encode::export_size(c.w, c.h, c.scale, c.f);
        EXPECT_EQ(w, e.width);
        EXPECT_EQ(h, e.height);
    }
}

struct Rig {
    test::CanvasRig r;
    tasks::ManualExecutor ex;
    std::vector<ExportOptions> encoded;
    std::optional<std::uint64_t> answer = 1000;
    std::unique_ptr<ExportSheet> sheet;

    explicit Rig(std::uint32_t w = 1920, std::uint32_t h = 1080) {
        r.white(w, h);
        sheet = std::make_unique<ExportSheet>(
            r.editor->sheets_host().weak_from_this(), &ex,
            [this](raster::Document, ExportOptions o) -> std::optional<std::uint64_t> {
                encoded.push_back(o);
                if (!answer) return std::nullopt;
                return *answer + o.quality;
            },
            false);
    }
};

TEST(ExportSheet, SizeLineBeforeAndAfterTheEstimate) {
    Rig g;
    g.sheet->request_estimate();
    // No "about" before a figure that is not there yet, in any language.
    EXPECT_EQ(g.sheet->size_line(), "1920 \u00d7 1080 px, working out the file size\u2026");
    l10n::set_ui_language(std::uint8_t(l10n::Language::de));
    EXPECT_EQ(g.sheet->size_line(),
              "1920 \u00d7 1080 px, Dateigr\u00f6\u00dfe wird berechnet\u2026");
    l10n::set_ui_language(0);
    g.ex.drain();
    EXPECT_EQ(g.sheet->size_line(), "1920 \u00d7 1080 px, about 1 KB");
    EXPECT_EQ(g.encoded.size(), 1u);
    EXPECT_EQ(g.encoded[0].quality, 85);
    EXPECT_EQ(g.encoded[0].format, ExportFormat::png);
    // A new request keeps the old figure until it answers.
    g.sheet->set_scale_percent(50);
    EXPECT_EQ(g.sheet->size_line(), "960 \u00d7 540 px, about 1 KB");
    g.r.editor.reset();
    EXPECT_EQ(g.sheet->size_line(), std::nullopt);
}

TEST(ExportSheet, OneEncodeAtATimeTheNewestWaitingAndOlderAnswersIgnored) {
    Rig g;
    g.sheet->request_estimate();
    for (int q = 20; q <= 60; q += 10) g.sheet->set_quality(q);  // a drag of five steps
    EXPECT_EQ(g.ex.back.size(), 1u);                             // only the first runs
    EXPECT_TRUE(g.sheet->estimate_waiting());
    g.ex.drain();
    // The first and the newest encoded; the three between were replaced while waiting.
    ASSERT_EQ(g.encoded.size(), 2u);
    EXPECT_EQ(g.encoded[1].quality, 60);
    EXPECT_EQ(g.sheet->estimate(), 1060u);
    EXPECT_FALSE(g.sheet->estimate_running());

    // An answer for an older request that lands after a newer request started is dropped.
    g.sheet->set_quality(70);
    g.ex.run_background();
    g.sheet->set_quality(80);  // waits behind the finished-but-unreported job
    g.ex.run_foreground();
    EXPECT_EQ(g.sheet->estimate(), 1060u);
    g.ex.drain();
    EXPECT_EQ(g.sheet->estimate(), 1080u);
}

TEST(ExportSheet, AFailedEstimateSaysSoUntilALaterOneSucceeds) {
    Rig g;
    g.answer.reset();
    g.sheet->request_estimate();
    g.ex.drain();
    EXPECT_EQ(g.sheet->estimate_state(), EstimateState::failed);
    EXPECT_EQ(g.sheet->size_line(), "The size could not be worked out.");
    g.sheet->set_scale_percent(200);
    g.ex.drain();
    EXPECT_EQ(g.sheet->size_line(), "The size could not be worked out.");
    g.answer = 2'097'152 - 85;  // the rig adds the quality
    g.sheet->set_scale_percent(100);
    g.ex.drain();
    EXPECT_EQ(g.sheet->size_line(), "1920 \u00d7 1080 px, about 2.0 MB");
}

TEST(ExportSheet, MatteRestartsOnlyJpegAndClosingDropsTheWaitingRequest) {
    Rig g;
    g.sheet->set_matte(0, 0, 0);  // PNG: no new encode
    EXPECT_TRUE(g.ex.back.empty());
    EXPECT_FLOAT_EQ(g.sheet->settings.background[0], 0.0f);
    g.sheet->choose_format(6);  // BMP
    g.ex.drain();
    const std::size_t after_bmp = g.encoded.size();
    g.sheet->set_matte(255, 0, 0);
    EXPECT_TRUE(g.ex.back.empty());
    g.sheet->choose_format(1);  // JPEG
    g.ex.drain();
    g.sheet->set_matte(0, 255, 0);
    EXPECT_EQ(g.ex.back.size(), 1u);
    g.ex.drain();
    EXPECT_EQ(g.encoded.size(), after_bmp + 2);
    EXPECT_EQ(g.encoded.back().background[1], 1.0f);
    g.sheet->choose_format(99);  // past the segments: nothing
    EXPECT_EQ(g.sheet->settings.format, ExportFormat::jpeg);

    // A running job and one waiting: the sheet closes; only the running one ends, unreported.
    g.sheet->set_quality(50);
    g.sheet->set_quality(40);
    g.sheet.reset();
    const std::size_t before = g.encoded.size();
    g.ex.drain();
    EXPECT_EQ(g.encoded.size(), before + 1);
}

// Answers the save dialog with one path; the other dialogs are never asked here.
struct OnePathDialogs : FileDialogs {
    std::filesystem::path answer;
    int asked = 0;
    void choose_files_to_open(std::function<void(std::vector<std::filesystem::path>)>) override {}
    void choose_save_path(std::optional<std::filesystem::path>, std::string, std::string,
                          std::function<void(std::optional<ChosenSavePath>)> done) override {
        ++asked;
        done(answer);
    }
    void choose_folder(std::string,
                       std::function<void(std::optional<std::filesystem::path>)>) override {}
};

// "Export…" into a folder the user may not write: the sticky failure with its reason, and no
// file left there, not even a temporary one. A user who may write anywhere (root) cannot be
// refused, which access(2) tells; the test then says so and skips.
TEST(ExportSheet, IntoAReadOnlyFolderTheFailureIsToldAndNothingIsWritten) {
    namespace fs = std::filesystem;
    test_support::TempFolder dir;
    const fs::path locked = dir.path / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
    struct Unlock {
        fs::path p;
        ~Unlock() { fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace); }
    } unlock{locked};
    if (::access(locked.c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write into a read-only folder (root?), so nothing refuses";
    test::CanvasRig r;
    r.white(40, 30);
    tasks::ManualExecutor ex;
    handlers::BackgroundFileTasks files{ex, raster::TilePool::create(raster::TilePool::unlimited)};
    OnePathDialogs dialogs;
    dialogs.answer = locked / "copy.jpg";
    std::vector<FileNotice> notices;
    r.editor->files_part().change_file_services([&](FileServices& s) { s.tasks = &files; });
    r.editor->files_part().change_file_services([&](FileServices& s) { s.dialogs = &dialogs; });
    r.editor->files_part().change_file_services([&](FileServices& s) {
        s.notice = [&](FileNotice n) { notices.push_back(std::move(n)); };
    });
    ExportSheet sheet(r.editor->sheets_host().weak_from_this(), &ex, export_estimate_encoder(),
                      false);
    sheet.settings.format = ExportFormat::jpeg;
    sheet.confirm();
    ex.drain();
    EXPECT_EQ(dialogs.asked, 1);
    ASSERT_EQ(notices.size(), 1u);
    const std::string lead = "The export failed: ";
    EXPECT_EQ(notices[0].text.rfind(lead, 0), 0u) << notices[0].text;
    EXPECT_GT(notices[0].text.size(), lead.size()) << "the reason is told";
    EXPECT_TRUE(notices[0].sticky);
    EXPECT_TRUE(fs::is_empty(locked));
}

}  // namespace
}  // namespace export_sheet_test
}  // namespace corvel_app::editor::sheets
