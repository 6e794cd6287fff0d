// What a PSD save adds to the memory the open document holds: the photo-like 100-layer
// 4000 x 3000 file of the open and save benchmarks, opened as the editor opens it (under the
// default 3 GB memory setting) and saved over a file on the disk as File ▸ Save does. Each save
// runs in a child process of its own, the resident size read just before it and the peak
// (VmHWM, set back to the present size first) right after, so that each peak is its own.
// Baseline in the same run, the rounds in turn with ours: the former road, which composited the
// merged picture whole before writing it and encoded the layers in batches three times as large.
//
// Counters, in MiB: held (VmRSS before the save: the open document), added (VmHWM after the save
// less VmRSS before it, the median of the rounds), base_added (the same for the former road) and
// the worst round of each; save_ms and base_save_ms; file_MB; load_1min (/proc/loadavg at the
// end). LUMARA_BENCH_LAYERS sets the number of layers (100), LUMARA_BENCH_ROUNDS the rounds (6).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "psd/writer_document.h"
#include "psd/writer_sink.h"
#include "raster/heap_settings.h"
#include "support/layered_psd.h"
#include "support/resident.h"

namespace {

namespace fs = std::filesystem;

unsigned layers() {
    const char* s = std::getenv("LUMARA_BENCH_LAYERS");
    return s ? unsigned(std::strtoul(s, nullptr, 10)) : 100;
}
int rounds() {
    const char* s = std::getenv("LUMARA_BENCH_ROUNDS");
    return s ? std::max(1, std::atoi(s)) : 6;
}

fs::path folder() {
    return fs::temp_directory_path() / ("lumara-bench-save-memory-" + std::to_string(::getpid()));
}

double mib(std::uint64_t kib) {
    return double(kib) / 1024.0;
}

struct Figures {
    double held = 0, added = 0, save_ms = 0, file_mb = 0;
    bool ok = false;
};

// The former road: the merged picture composited whole first, then everything written through
// the same sink and atomic replacement as the program's save.
bool former_save(const raster::Document& doc, const fs::path& target) {
    auto file = common::FileReplacement::begin(target, common::ReplacementOptions{});
    if (!file) return false;
    psd::PsdEncodeBudget former;
    former.batch_bytes = std::uint64_t(48) << 20;
    former.whole_composite = true;
    psd::PsdReplacementSink sink(*file);
    if (!psd::write_psd_document(doc, sink, former).ok() || !sink.flush().ok()) return false;
    return file->commit().ok();
}

// In a child: the open, then one save by the chosen road.
Figures in_child(const fs::path& source, const fs::path& target, bool former) {
    return bench_support::in_child<Figures>([&] {
        Figures f;
        // As the program's main sets its allocator, before the first worker starts.
        raster::keep_working_blocks_in_heap();
        auto opened = corvel_app::file_tasks::read_document_file(
            source, raster::TilePool::create(raster::TilePool::budget_from_memory_gb(3), folder()));
        if (!opened) return f;
        const raster::Document doc = std::move(opened->document);
        malloc_trim(0);
        const std::uint64_t before = bench_support::resident_kib();
        bench_support::reset_peak_resident();
        const auto t0 = std::chrono::steady_clock::now();
        f.ok = former
                   ? former_save(doc, target)
                   : !corvel_app::file_tasks::save_document_file(doc.shallow_clone(), target, false)
                          .failure;
        f.save_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        f.added = mib(bench_support::peak_resident_kib()) - mib(before);
        f.held = mib(before);
        std::error_code ec;
        f.file_mb = double(fs::file_size(target, ec)) / 1e6;
        return f;
    });
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_SavePhoto100LayerPsdMemory(benchmark::State& state) {
    fs::create_directories(folder());
    const fs::path source = folder() / "source.psd", target = folder() / "saved.psd";
    {
        const psd_test::Bytes file = bench_support::make_file(4000, 3000, layers(), 1200, 900,
                                                              false, bench_support::Planes::photo);
        std::ofstream(source, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    std::vector<double> ours, base, ours_ms, base_ms, held;
    double file_mb = 0;
    bool ok = true;
    for (auto _ : state) {
        // Each round in the other order, so that neither road always meets the disk first.
        for (int round = 0; round < rounds() && ok; ++round) {
            for (int k = 0; k < 2; ++k) {
                const bool former = (k + round) % 2 == 1;
                const Figures f = in_child(source, target, former);
                ok = ok && f.ok;
                (former ? base : ours).push_back(f.added);
                (former ? base_ms : ours_ms).push_back(f.save_ms);
                held.push_back(f.held);
                if (!former) file_mb = f.file_mb;
            }
        }
    }
    std::error_code ec;
    fs::remove_all(folder(), ec);
    if (!ok) return state.SkipWithError("a save failed");
    std::ifstream load("/proc/loadavg");
    std::string one;
    load >> one;
    state.counters["held"] = median(held);
    state.counters["added"] = median(ours);
    state.counters["added_worst"] = *std::max_element(ours.begin(), ours.end());
    state.counters["base_added"] = median(base);
    state.counters["base_added_worst"] = *std::max_element(base.begin(), base.end());
    state.counters["save_ms"] = median(ours_ms);
    state.counters["base_save_ms"] = median(base_ms);
    state.counters["file_MB"] = file_mb;
    state.counters["load_1min"] = std::atof(one.c_str());
}

}  // namespace

BENCHMARK(BM_SavePhoto100LayerPsdMemory)->Unit(benchmark::kSecond)->Iterations(1);
