// Opening a big photo-like picture as the editor opens a file (read_document_file: the whole file
// read, then decoded into the tile pool under the memory setting) beside libvips computing the
// picture's mean from the same file (`vips avg`, the least any reader of every pixel must do), in
// the same run, interleaved, each side's median over the rounds. Pictures: an uncompressed tiled
// TIFF and a PNG at the fastest compression (support/big_files.h).
//
// Counters: ours_s and vips_s (medians, seconds), ratio (ours over vips), file_MiB.
// The default side is 8192 under the default 3 GB setting; LUMARA_BENCH_SIDE sets the side and
// LUMARA_BENCH_MEMORY_GB the setting (32768 and 3 for the gigapixel picture, which needs some 7 GB
// of disk beside the scratch file while it runs). The files are deleted at the end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "corvel_app/file_tasks/file_tasks.h"
#include "support/big_files.h"
#include "vips_side.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::uint32_t side() {
    const char* s = std::getenv("LUMARA_BENCH_SIDE");
    return s ? std::uint32_t(std::strtoul(s, nullptr, 10)) : 8192;
}
std::uint64_t budget() {
    const char* g = std::getenv("LUMARA_BENCH_MEMORY_GB");
    return raster::TilePool::budget_from_memory_gb(g ? std::strtoull(g, nullptr, 10) : 3);
}

fs::path folder() {
    const char* t = std::getenv("TMPDIR");
    const fs::path p =
        fs::path(t ? t : "/tmp") / ("lumara-open-vips-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void run(benchmark::State& state, bool tiff) {
    vips_side::start();
    const fs::path dir = folder();
    const fs::path path = dir / (tiff ? "big.tif" : "big.png");
    if (tiff)
        bench_support::write_big_tiled_tiff(path, side());
    else
        bench_support::write_big_png(path, side());
    std::vector<double> ours, theirs;
    bool opened = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            vips::VImage in = vips::VImage::new_from_file(path.c_str());
            benchmark::DoNotOptimize(in.avg());
        }
        theirs.push_back(seconds_since(t0));
        t0 = Clock::now();
        auto read = corvel_app::file_tasks::read_document_file(
            path, raster::TilePool::create(budget(), dir));
        const double took = seconds_since(t0);
        opened = opened && read.ok();
        ours.push_back(took);
    }
    const double file = double(fs::file_size(path)) / (1 << 20);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!opened) return state.SkipWithError("the picture did not open");
    state.counters["ours_s"] = median(ours);
    state.counters["vips_s"] = median(theirs);
    state.counters["ratio"] = median(ours) / median(theirs);
    state.counters["file_MiB"] = file;
}

void BM_OpenTiledTiff(benchmark::State& state) {
    run(state, true);
}
void BM_OpenPng(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(BM_OpenTiledTiff)->Iterations(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_OpenPng)->Iterations(5)->Unit(benchmark::kSecond);

}  // namespace
