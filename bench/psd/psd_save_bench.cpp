// Saving a photo-like 100-layer 4000 x 3000 PSD (the open bench's file, opened as the program
// opens it) over a file on the disk, as File ▸ Save does: the whole save, and the final flush the
// user waits on after the last byte is written. Baseline in the same run, each round in turn with
// ours: the former road, the writer's 8 KiB stream over the same atomic replacement with no
// writeback started before the flush.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "psd/writer_document.h"
#include "psd/writer_sink.h"
#include "support/layered_psd.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The open bench's photo-like file, opened from the disk with every tile in memory.
const raster::Document& photo_document() {
    static const raster::Document doc = [] {
        const fs::path path = fs::temp_directory_path() / "lumara-bench-save-source.psd";
        {
            const psd_test::Bytes file = bench_support::make_file(4000, 3000, 100, 1200, 900, false,
                                                                  bench_support::Planes::photo);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        }
        auto opened = corvel_app::file_tasks::read_document_file(
            path, raster::TilePool::create(raster::TilePool::unlimited));
        fs::remove(path);
        return opened ? std::move(opened->document) : raster::Document{};
    }();
    return doc;
}

struct SaveRun {
    double written_s = 0, flushed_s = 0;
    std::uint64_t bytes = 0;
    bool ok = false;
    double total() const { return written_s + flushed_s; }
};

// One save over `target` through the atomic replacement and the given sink's road: written
// (encoded and handed to the system) and then committed (flushed, renamed, the folder flushed).
template <class Road>
SaveRun save_once(const raster::Document& doc, const fs::path& target, Road road) {
    SaveRun run;
    auto file = common::FileReplacement::begin(target, common::ReplacementOptions{});
    if (!file) return run;
    const auto t0 = Clock::now();
    const std::optional<std::uint64_t> bytes = road(doc, *file);
    run.written_s = seconds_since(t0);
    if (!bytes) return run;
    const auto t1 = Clock::now();
    run.ok = file->commit().ok();
    run.flushed_s = seconds_since(t1);
    run.bytes = *bytes;
    return run;
}

std::optional<std::uint64_t> through_writeback(const raster::Document& doc,
                                               common::FileReplacement& file) {
    psd::PsdReplacementSink sink(file);
    if (!psd::write_psd_document(doc, sink).ok() || !sink.flush().ok()) return std::nullopt;
    return sink.pos();
}

std::optional<std::uint64_t> through_stream(const raster::Document& doc,
                                            common::FileReplacement& file) {
    auto stream = file.stream();
    if (!stream) return std::nullopt;
    psd::PsdFileSink sink(*stream);
    if (!psd::write_psd_document(doc, sink).ok() || !sink.flush().ok()) return std::nullopt;
    return sink.pos();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The disk's own pace for the same bytes, made beforehand: written whole and flushed.
SaveRun disk_floor(const std::vector<std::uint8_t>& bytes, const fs::path& target) {
    SaveRun run;
    auto file = common::FileReplacement::begin(target, common::ReplacementOptions{});
    if (!file) return run;
    const auto t0 = Clock::now();
    if (!file->write({reinterpret_cast<const char*>(bytes.data()), bytes.size()})) return run;
    run.written_s = seconds_since(t0);
    const auto t1 = Clock::now();
    run.ok = file->commit().ok();
    run.flushed_s = seconds_since(t1);
    run.bytes = bytes.size();
    return run;
}

// Rounds of ours and the baseline in turn, so that both meet the same disk and load; the
// program's own save (save_document_file) is timed whole beside them, and the disk's pace for
// the file's bytes is the floor of all three.
void BM_SavePhoto100LayerPsd(benchmark::State& state) {
    const raster::Document& doc = photo_document();
    if (doc.layers.empty()) {
        state.SkipWithError("the photo-like file did not open");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / "lumara-bench-save";
    fs::create_directories(folder);
    const fs::path target = folder / "photo.psd";
    std::vector<double> ours_total, ours_flush, base_total, base_flush, program_total, floor;
    std::uint64_t bytes = 0;
    std::vector<std::uint8_t> file_bytes;
    {
        psd::PsdMemorySink memory;
        if (psd::write_psd_document(doc, memory).ok()) file_bytes = memory.take();
    }
    for (auto _ : state) {
        // Each round in another order, so that none of the roads always follows the same one.
        for (int round = 0; round < 6; ++round) {
            SaveRun base, ours, disk;
            bool program_ok = true;
            for (int k = 0; k < 4; ++k) {
                switch ((k + round) % 4) {
                    case 0:
                        disk = disk_floor(file_bytes, target);
                        break;
                    case 1:
                        base = save_once(doc, target, through_stream);
                        break;
                    case 2:
                        ours = save_once(doc, target, through_writeback);
                        break;
                    default: {
                        const auto t0 = Clock::now();
                        program_ok = !corvel_app::file_tasks::save_document_file(
                                          doc.shallow_clone(), target, false)
                                          .failure;
                        program_total.push_back(seconds_since(t0));
                    }
                }
            }
            if (!base.ok || !ours.ok || !disk.ok || !program_ok) {
                state.SkipWithError("a save failed");
                break;
            }
            floor.push_back(disk.total());
            bytes = ours.bytes;
            ours_total.push_back(ours.total());
            ours_flush.push_back(ours.flushed_s);
            base_total.push_back(base.total());
            base_flush.push_back(base.flushed_s);
        }
    }
    fs::remove_all(folder);
    state.counters["disk_floor_ms"] = median(floor) * 1000;
    state.counters["ours_ms"] = median(ours_total) * 1000;
    state.counters["ours_flush_ms"] = median(ours_flush) * 1000;
    state.counters["program_save_ms"] = median(program_total) * 1000;
    state.counters["base_ms"] = median(base_total) * 1000;
    state.counters["base_flush_ms"] = median(base_flush) * 1000;
    state.counters["vs_base"] = median(base_total) / std::max(median(ours_total), 1e-9);
    state.counters["flush_vs_base"] = median(base_flush) / std::max(median(ours_flush), 1e-9);
    state.counters["file_MB"] = double(bytes) / 1e6;
}

}  // namespace

BENCHMARK(BM_SavePhoto100LayerPsd)->Unit(benchmark::kMillisecond)->Iterations(1);
