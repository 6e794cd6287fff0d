// The road the user takes to export a 24 MP photo as a JPEG at quality 90: the document opened
// from a camera-like JPEG file, then the export task as the program runs it (encode, then the
// atomic write of the file), beside libvips copying the same file to a JPEG at quality 90 (what
// `vips copy in.jpg out.jpg[Q=90]` does: decode, then encode with vips' own defaults), beside
// libvips' save of the decoded pixels from memory (the encoder alone) with our encoding alone,
// beside the road before (every tile merged), and beside the whole file encoded first and then
// written (the task writes it while encoding): the fastest of five interleaved runs each.
// Rows without and with an embedded sRGB profile, as every camera JPEG carries, and one beside a
// busy process per core; LUMARA_BENCH_JPEG names a photo of one's own to take instead (the first
// row alone). Goal: the export at most 1.2 x the copy.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "colour/profile.h"
#include "common/files.h"
#include "corvel_app/file_tasks/export_tasks.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "picture_io/export.h"
#include "support/busy_load.h"
#include "vips_side.h"

namespace {

constexpr int W = 6000, H = 4000;

std::filesystem::path scratch() {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("lumara-jpeg-file-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A photo-like JPEG at quality 95, as a camera writes it, with or without the sRGB profile.
std::filesystem::path camera_file(bool with_profile) {
    const std::vector<std::uint8_t> rgba = bench_support::noisy_rgba8(W, H, 3, false);
    raster::FlatPicture pic;
    pic.width = W;
    pic.height = H;
    pic.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(W) * H * 3);
    std::uint8_t* rgb = pic.samples.u8().data();
    for (std::size_t i = 0; i < std::size_t(W) * H; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    picture_io::EncodeOptions o;
    o.quality = 95;
    if (with_profile) o.metadata.icc = colour::srgb_profile()->icc_bytes();
    auto bytes = picture_io::encode_export_picture(pic, picture_io::PictureKind::jpeg, o);
    if (!bytes) std::abort();
    const auto path = scratch() / (with_profile ? "camera-srgb.jpg" : "camera.jpg");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    return path;
}

void jpeg_file_export(benchmark::State& state, bool with_profile, bool loaded) {
    vips_side::start();
    vips_side::set_both_threads(0);
    // LUMARA_BENCH_JPEG names another photo to take instead (the profiled row then skipped).
    const char* given = std::getenv("LUMARA_BENCH_JPEG");
    if (given && *given && (with_profile || loaded)) {
        state.SkipWithError("LUMARA_BENCH_JPEG given: one row only");
        return;
    }
    const std::filesystem::path in = given && *given ? given : camera_file(with_profile);
    const std::filesystem::path ours_out = scratch() / "ours.jpg",
                                vips_out = scratch() / "vips.jpg";
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    double open_s = 0;
    std::optional<corvel_app::file_tasks::OpenedDocument> opened;
    open_s = vips_side::seconds_of(
        [&] { opened.emplace(std::move(*corvel_app::file_tasks::read_document_file(in, pool))); });
    corvel_app::encode::ExportSettings s;
    s.format = picture_io::ExportFormat::jpeg;
    s.quality = 90;
    std::uint64_t ours_size = 0;
    const auto ours = [&] {
        auto written = corvel_app::file_tasks::quick_export_task(opened->document.shallow_clone(),
                                                                 ours_out, s);
        ours_size = written ? *written : 0;
    };
    const auto vips_copy = [&] {
        vips::VImage::new_from_file(in.c_str())
            .write_to_file((vips_out.string() + "[Q=90]").c_str());
    };
    const vips::VImage decoded = vips::VImage::new_from_file(in.c_str()).copy_memory();
    const auto vips_save = [&] {
        VipsBlob* blob = decoded.jpegsave_buffer(vips::VImage::option()->set("Q", 90));
        vips_area_unref(VIPS_AREA(blob));
    };
    // The road every tile took before an opened photo's were taken straight from its samples:
    // the same photo with an empty hidden layer above it, so each tile is merged.
    raster::Document merged_doc = opened->document.shallow_clone();
    raster::Layer hidden =
        raster::Layer::make(merged_doc.next_layer_id++, "hidden",
                            raster::PixelContent{raster::TiledImage::new_layer_image(
                                merged_doc.pool, merged_doc.mode, merged_doc.depth)});
    hidden.visible = false;
    merged_doc.layers.push_back(std::move(hidden));
    const auto merged = [&] {
        auto written =
            corvel_app::file_tasks::quick_export_task(merged_doc.shallow_clone(), ours_out, s);
        benchmark::DoNotOptimize(written);
    };
    // The encoding alone, without the file's write: where the rest of the task's time goes.
    const auto encode_only = [&] {
        auto bytes = corvel_app::encode::encode_document_file(opened->document, s);
        benchmark::DoNotOptimize(bytes);
    };
    // The file's write alone, as the task writes it (atomically, flushed to disk).
    const auto encoded = corvel_app::encode::encode_document_file(opened->document, s);
    const auto write_only = [&] {
        auto file = common::FileReplacement::begin(ours_out, common::ReplacementOptions{});
        if (!file) return;
        (void)file->write({reinterpret_cast<const char*>(encoded->data()), encoded->size()});
        (void)file->commit();
    };
    // The file written once the whole of it is encoded, as the task wrote it before it wrote
    // while encoding: the encoder's bytes held, then written and flushed.
    const auto whole_then_written = [&] {
        auto bytes = corvel_app::encode::encode_document_file(opened->document, s);
        auto file = common::FileReplacement::begin(ours_out, common::ReplacementOptions{});
        if (!bytes || !file) return;
        (void)file->write({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
        (void)file->commit();
    };
    vips_side::Pair copy, save, before, streamed;
    {
        std::optional<bench_support::BusyLoad> load;
        if (loaded) load.emplace(1);
        for (auto _ : state) {
            copy = vips_side::interleaved(5, ours, vips_copy);
            save = vips_side::interleaved(5, encode_only, vips_save);
            before = vips_side::interleaved(5, merged, write_only);
            streamed = vips_side::interleaved(5, ours, whole_then_written);
        }
        state.counters["load"] = bench_support::load_average();
    }
    vips_side::count_pair(state, copy, "vips_copy");  // goal: a ratio of at most 1.2
    state.counters["vips_save_ms"] = save.vips * 1e3;
    state.counters["vs_vips_save"] = copy.ours / save.vips;
    state.counters["encode_ms"] = save.ours * 1e3;
    state.counters["encode_vs_vips_save"] = save.ours / save.vips;
    state.counters["merged_ms"] = before.ours * 1e3;
    state.counters["write_ms"] = before.vips * 1e3;
    state.counters["streamed_ms"] = streamed.ours * 1e3;
    state.counters["whole_then_written_ms"] = streamed.vips * 1e3;
    state.counters["streamed_vs_whole"] = streamed.ours / streamed.vips;
    state.counters["merged_ratio"] = before.ours / copy.vips;
    state.counters["merged_cpu_busy"] = before.ours_cpu / before.ours;
    state.counters["open_ms"] = open_s * 1e3;
    state.counters["open_and_export_ratio"] = (open_s + copy.ours) / copy.vips;
    state.counters["ours_mb"] = double(ours_size) / 1e6;
    state.counters["vips_mb"] = double(std::filesystem::file_size(vips_out)) / 1e6;
    std::filesystem::remove_all(scratch());
}

void BM_JpegFileExport24MP(benchmark::State& state) {
    jpeg_file_export(state, false, false);
}
void BM_JpegFileExport24MPWithSrgbProfile(benchmark::State& state) {
    jpeg_file_export(state, true, false);
}
// Beside one busy process per core, as another program's build.
void BM_JpegFileExport24MPUnderLoad(benchmark::State& state) {
    jpeg_file_export(state, false, true);
}
BENCHMARK(BM_JpegFileExport24MP)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_JpegFileExport24MPWithSrgbProfile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_JpegFileExport24MPUnderLoad)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
