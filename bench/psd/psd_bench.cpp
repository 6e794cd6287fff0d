// Opening large layered files: a 100-layer 4000 x 3000 PSD and a 2-layer 16000 x 12000 PSB,
// each with a tile budget below the document's size, so that tiles must move to the scratch
// file. Baselines: the same open on one worker, a memcpy of the decoded bytes, and ag-psd
// reading the same file in node; without a budget, GIMP 2.10's peak memory loading the same file
// where it is installed (and on half the layers, which shows what it holds for them), for layers
// with a varying transparency and for opaque ones. Our peaks come from an open in a process of
// its own, as GIMP's do. CPU busy is process CPU time over wall time.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/pool.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "psd/import.h"
#include "support/gimp_batch.h"
#include "support/layered_psd.h"
#include "support/resident.h"

namespace {

using bench_support::make_file;
using bench_support::Planes;
using psd_test::Bytes;

using bench_support::peak_resident_kib;
using bench_support::reset_peak_resident;
using bench_support::resident_kib;
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct OpenRun {
    double seconds = 0, cpu_seconds = 0;
    std::uint64_t peak_extra_kib = 0;
    std::uint64_t tile_bytes = 0;
    std::string error;
};

// The program's open of a file, as the importer's answer.
psd::ReadResult<raster::Document> read_from_file(const std::string& path,
                                                 std::shared_ptr<raster::TilePool> pool) {
    auto opened = corvel_app::file_tasks::read_document_file(path, std::move(pool));
    if (!opened) return common::err(psd::ReadError::damaged("the file did not open"));
    return std::move(opened->document);
}

// The path the photo-like files are opened from, written once per file.
std::string on_disk(const Bytes& file, const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return path;
}

// One open of the file in a fresh pool: wall and process CPU time, and the peak resident memory
// above what the process held before.
// With `path` (the same file on disk), the open is the program's: read_document_file reads the
// file and gives its pages back as the layers decode.
OpenRun open_once(const Bytes& file, std::uint64_t budget, const std::string& path = {}) {
    OpenRun run;
    auto pool = raster::TilePool::create(budget);
    // Memory an earlier open freed but the allocator kept would be reused unseen: give it back
    // first, so that each open's peak counts all it holds.
    malloc_trim(0);
    reset_peak_resident();
    const std::uint64_t before = resident_kib();
    const double cpu0 = process_cpu_seconds();
    auto t0 = std::chrono::steady_clock::now();
    {
        auto doc = path.empty()
                       ? psd::import_psd_document(file, raster::DecodeLimits::opening(), pool)
                       : read_from_file(path, pool);
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        run.cpu_seconds = process_cpu_seconds() - cpu0;
        const std::uint64_t peak = peak_resident_kib();
        run.peak_extra_kib = peak > before ? peak - before : 0;
        if (!doc.ok()) {
            run.error = doc.error().message;
        } else {
            std::function<void(const raster::LayerList&)> count = [&](const auto& list) {
                for (const raster::Layer& L : list) {
                    if (L.children()) count(*L.children());
                    if (const raster::TiledImage* img = L.content_image())
                        for (const auto& [key, tile] : img->tiles())
                            run.tile_bytes += tile->size_bytes();
                }
            };
            count(doc->layers);
        }
        benchmark::DoNotOptimize(doc);
    }
    return run;
}

// The baseline road of the photo-like files: the file read whole into memory and imported with
// all of it held, measured as open_once measures.
OpenRun open_whole_file(const std::string& path, std::uint64_t budget) {
    OpenRun run;
    auto pool = raster::TilePool::create(budget);
    malloc_trim(0);
    reset_peak_resident();
    const std::uint64_t before = resident_kib();
    auto t0 = std::chrono::steady_clock::now();
    {
        std::ifstream in(path, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
        auto doc = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool);
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const std::uint64_t peak = peak_resident_kib();
        run.peak_extra_kib = peak > before ? peak - before : 0;
        if (!doc.ok()) run.error = doc.error().message;
    }
    return run;
}

// One open in a process of its own, for the peaks: memory an earlier open freed stays resident
// in the allocator's per-thread arenas (malloc_trim does not give back their tops) and a later
// open reuses it unseen, so that in one process the second case's peak read 138 MiB for 309 MiB
// of tiles. The child is this program, asked by the environment to run `fresh_open` alone.
struct FreshCase {
    std::uint32_t W, H, lw, lh;
    int layers;
    bool psb;
    Planes kind;
    std::uint64_t budget;
    // For the photo-like files, the baseline road: the whole file read, then imported while
    // every byte of it stays (what the program's open did before it gave pages back).
    bool whole_file = false;
};
constexpr const char* fresh_variable = "LUMARA_PSD_BENCH_FRESH";

std::optional<FreshCase> fresh_case_from_environment() {
    const char* v = std::getenv(fresh_variable);
    if (!v) return std::nullopt;
    FreshCase c{};
    int psb = 0, kind = 0, whole = 0;
    unsigned long long budget = 0;
    if (std::sscanf(v, "%u %u %u %u %d %d %d %llu %d", &c.W, &c.H, &c.lw, &c.lh, &c.layers, &psb,
                    &kind, &budget, &whole) != 9)
        return std::nullopt;
    c.whole_file = whole != 0;
    c.psb = psb != 0;
    c.kind = Planes(kind);
    c.budget = budget;
    return c;
}

void BM_FreshOpen(benchmark::State& state) {
    const auto c = fresh_case_from_environment();
    if (!c) return state.SkipWithError("no case");
    Bytes file = make_file(c->W, c->H, c->layers, c->lw, c->lh, c->psb, c->kind);
    // Photo-like files open from disk, as the program opens them, with no copy held here.
    std::string path;
    if (c->kind == Planes::photo) {
        path = on_disk(file, "lumara-bench-fresh-photo.psd");
        Bytes().swap(file);
    }
    OpenRun run;
    for (auto _ : state)
        run = c->whole_file ? open_whole_file(path, c->budget) : open_once(file, c->budget, path);
    if (!path.empty()) std::filesystem::remove(path);
    std::printf("FRESH %.6f %.6f %llu %llu %s\n", run.seconds, run.cpu_seconds,
                static_cast<unsigned long long>(run.peak_extra_kib),
                static_cast<unsigned long long>(run.tile_bytes),
                run.error.empty() ? "ok" : "failed");
    std::fflush(stdout);
}
// Registered only in the child, so that an ordinary run does not list it.
[[maybe_unused]] const bool fresh_registered = [] {
    if (std::getenv(fresh_variable))
        benchmark::RegisterBenchmark("fresh_open", BM_FreshOpen)->Iterations(1);
    return true;
}();

// The open of `c` in a child process; none when the child fails.
std::optional<OpenRun> fresh_open(const FreshCase& c) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    char spec[160];
    std::snprintf(spec, sizeof spec, "%u %u %u %u %d %d %d %llu %d", c.W, c.H, c.lw, c.lh, c.layers,
                  c.psb ? 1 : 0, int(c.kind), static_cast<unsigned long long>(c.budget),
                  c.whole_file ? 1 : 0);
    const std::string cmd = std::string(fresh_variable) + "='" + spec + "' '" + self.string() +
                            "' --benchmark_filter='^fresh_open/' 2>/dev/null";
    std::optional<OpenRun> out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p)) {
            OpenRun r;
            unsigned long long peak = 0, tiles = 0;
            char status[16] = {};
            if (std::sscanf(line, "FRESH %lf %lf %llu %llu %15s", &r.seconds, &r.cpu_seconds, &peak,
                            &tiles, status) == 5 &&
                std::strcmp(status, "ok") == 0) {
                r.peak_extra_kib = peak;
                r.tile_bytes = tiles;
                out = r;
            }
        }
        if (pclose(p) != 0) out.reset();
    }
    return out;
}

double agpsd_ms(const Bytes& file, const char* name) {
    namespace fs = std::filesystem;
    fs::path modules = fs::path(LUMARA_SOURCE_DIR) / ".deps" / "node-psd" / "node_modules";
    if (!fs::is_directory(modules / "ag-psd")) return -1;
    fs::path tmp = fs::temp_directory_path() / name;
    std::ofstream(tmp, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::string cmd = "node --max-old-space-size=8192 '" +
                      (fs::path(LUMARA_SOURCE_DIR) / "bench/psd/agpsd_read.js").string() + "' '" +
                      modules.string() + "' '" + tmp.string() + "' 2>/dev/null";
    double ms = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &ms) != 1) ms = -1;
        pclose(p);
    }
    fs::remove(tmp);
    return ms;
}

// GIMP's peak while its PSD plug-in loads `file`, beyond what GIMP held just before the
// plug-in started, or none without GIMP. Not beyond an idle start's peak: GIMP's start peaks
// at 300-360 MiB for a moment and then holds 80, so that peak taken off a load's hides most of
// what the load holds (and all of it for a small file).
std::optional<double> gimp_load_peak_mib(const Bytes& file, const char* name) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const auto loaded =
        bench_support::best_gimp_batch(bench_support::gimp_load_script(path), 1, "file-psd");
    std::filesystem::remove(path);
    if (!loaded || loaded->loader_growth_mib() < 0) return std::nullopt;
    return loaded->loader_growth_mib();
}

void open_file(benchmark::State& state, std::uint32_t W, std::uint32_t H, int layers,
               std::uint32_t lw, std::uint32_t lh, bool psb, const char* name, bool swap = true,
               Planes kind = Planes::runs) {
    const Bytes file = make_file(W, H, layers, lw, lh, psb, kind);
    const std::uint64_t decoded = std::uint64_t(layers) * lw * lh * 4;
    // Below the document's size: the import must swap tiles out, not fail.
    const std::uint64_t budget = swap ? decoded / 4 : raster::TilePool::unlimited;
    const std::string path = kind == Planes::photo ? on_disk(file, name) : std::string();
    OpenRun ours;
    for (auto _ : state) {
        ours = open_once(file, budget, path);
        if (!ours.error.empty()) state.SkipWithError(ours.error.c_str());
    }
    // The peak of the same open in a process of its own (the time stays this process's).
    if (const auto fresh = fresh_open({W, H, lw, lh, layers, psb, kind, budget}))
        ours.peak_extra_kib = fresh->peak_extra_kib;
    if (kind == Planes::photo)
        if (const auto whole = fresh_open({W, H, lw, lh, layers, psb, kind, budget, true})) {
            state.counters["whole_file_peak_extra_MiB"] = double(whole->peak_extra_kib) / 1024;
            state.counters["whole_file_ms"] = whole->seconds * 1000;
        }
    // Baselines in the same run: the same open on one worker, and copying the decoded bytes.
    common::set_worker_count(1);
    const OpenRun single = open_once(file, budget, path);
    if (!path.empty()) std::filesystem::remove(path);
    common::set_worker_count(0);
    std::vector<std::uint8_t> a(std::min<std::uint64_t>(decoded, 1ull << 30), 1), b(a.size());
    auto t0 = std::chrono::steady_clock::now();
    for (std::uint64_t done = 0; done < decoded; done += a.size())
        std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    double memcpy_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double mib = 1024.0;
    state.counters["ours_ms"] = ours.seconds * 1000;
    state.counters["one_worker_ms"] = single.seconds * 1000;
    state.counters["speedup"] = single.seconds / ours.seconds;
    state.counters["cpu_busy"] = ours.cpu_seconds / ours.seconds;
    state.counters["one_worker_cpu_busy"] = single.cpu_seconds / single.seconds;
    state.counters["MB/s"] = double(decoded) / ours.seconds / 1e6;
    state.counters["memcpy_MB/s"] = double(decoded) / memcpy_s / 1e6;
    state.counters["decoded_MiB"] = double(decoded) / (1 << 20);
    state.counters["file_MB"] = double(file.size()) / 1e6;
    // What the tiles hold: a layer's edge tiles keep only their part of the square.
    state.counters["tiles_MiB"] = double(ours.tile_bytes) / (1 << 20);
    state.counters["peak_extra_MiB"] = double(ours.peak_extra_kib) / mib;
    // What the open holds beside its tiles at its peak: band buffers, tables, the allocator's.
    state.counters["above_tiles_MiB"] =
        (double(ours.peak_extra_kib) * 1024 - double(ours.tile_bytes)) / (1 << 20);
    state.counters["peak_vs_decoded"] = double(ours.peak_extra_kib) * 1024 / double(decoded);
    state.counters["one_worker_peak_extra_MiB"] = double(single.peak_extra_kib) / mib;
    state.counters["budget_MiB"] = swap ? double(budget) / (1 << 20) : -1;
    std::printf(
        "%s: peak %.2f x the decoded size (goal: at most 1.25), CPU busy x%.1f (goal: at "
        "least 8; one worker x%.1f), %.0f ms\n",
        name, double(ours.peak_extra_kib) * 1024 / double(decoded), ours.cpu_seconds / ours.seconds,
        single.cpu_seconds / single.seconds, ours.seconds * 1000);
    const double ag = swap ? agpsd_ms(file, name) : -1;
    state.counters["agpsd_ms"] = ag;
    // Without a budget, beside GIMP 2.10's peak for the same file where it is installed: what its
    // batch mode holds while its PSD plug-in loads the file, beyond what it held just before.
    // The same file with half the layers too: twice what the peak grows by from half to all
    // the layers, whatever its plug-in's start costs. Read it with care for GIMP: with half the
    // layers its peak falls in the plug-in (363 MiB while the core holds 52), with all of them
    // in the core (555 MiB), so the difference is not what it holds per layer.
    if (!swap && bench_support::gimp_console()) {
        // -1 without a measure.
        const double all = gimp_load_peak_mib(file, name).value_or(-1);
        const double half =
            all < 0 ? -1
                    : gimp_load_peak_mib(make_file(W, H, layers / 2, lw, lh, psb, kind), name)
                          .value_or(-1);
        // Ours the same way, for a like measure.
        OpenRun ours_half;
        if (const auto fresh = fresh_open({W, H, lw, lh, layers / 2, psb, kind, budget}))
            ours_half = *fresh;
        else
            ours_half = open_once(make_file(W, H, layers / 2, lw, lh, psb, kind), budget);
        state.counters["layers_MiB"] =
            2 * (double(ours.peak_extra_kib) - double(ours_half.peak_extra_kib)) / mib;
        if (all >= 0 && half >= 0) {
            const double ours_layers =
                2 * (double(ours.peak_extra_kib) - double(ours_half.peak_extra_kib)) / mib;
            state.counters["gimp_peak_extra_MiB"] = all;
            state.counters["gimp_peak_vs_decoded"] = all * (1 << 20) / double(decoded);
            state.counters["gimp_over_ours_peak"] = all / (double(ours.peak_extra_kib) / mib);
            state.counters["gimp_half_layers_peak_extra_MiB"] = half;
            state.counters["gimp_layers_MiB"] = 2 * (all - half);
            state.counters["gimp_over_ours_layers"] = 2 * (all - half) / ours_layers;
            std::printf(
                "%s: peak ours %.0f MiB (%.2f x decoded), GIMP %.0f MiB (%.2f x); per layer "
                "(twice half to all) ours %.0f MiB, GIMP %.0f MiB (goal: ours below GIMP in "
                "both)\n",
                name, double(ours.peak_extra_kib) / mib,
                double(ours.peak_extra_kib) * 1024 / double(decoded), all,
                all * (1 << 20) / double(decoded), ours_layers, 2 * (all - half));
        }
    }
}

void BM_Open100LayerPsd(benchmark::State& state) {
    open_file(state, 4000, 3000, 100, 1200, 900, false, "lumara-bench-100.psd");
}
// The same file with room for every tile: the cost of decoding alone.
void BM_Open100LayerPsdInMemory(benchmark::State& state) {
    open_file(state, 4000, 3000, 100, 1200, 900, false, "lumara-bench-100.psd", false);
}
// The same with every layer opaque throughout, of runs and of noise.
void BM_Open100OpaqueLayerPsdInMemory(benchmark::State& state) {
    open_file(state, 4000, 3000, 100, 1200, 900, false, "lumara-bench-100-opaque.psd", false,
              Planes::opaque_runs);
}
void BM_Open100OpaqueNoiseLayerPsdInMemory(benchmark::State& state) {
    open_file(state, 4000, 3000, 100, 1200, 900, false, "lumara-bench-100-noise.psd", false,
              Planes::opaque_noise);
}
// The same with photo-like layers: noise, edges and a varying alpha, in PackBits (a file of
// about 389 MB), within a budget and with room for every tile.
void BM_Open100PhotoLayerPsd(benchmark::State& state) {
    open_file(state, 4000, 3000, 100, 1200, 900, false, "lumara-bench-100-photo.psd", true,
              Planes::photo);
}
void BM_Open100PhotoLayerPsdInMemory(benchmark::State& state) {
    open_file(state, 4000, 3000, 100, 1200, 900, false, "lumara-bench-100-photo.psd", false,
              Planes::photo);
}
// Two large zipped layers: each decoded by one task, its tiles made side by side.
void BM_Open2LayerZipPsdInMemory(benchmark::State& state) {
    open_file(state, 8000, 6000, 2, 8000, 6000, false, "lumara-bench-2-zip.psd", false,
              Planes::zip_runs);
}
void BM_Open2LayerPsb(benchmark::State& state) {
    open_file(state, 16000, 12000, 2, 16000, 12000, true, "lumara-bench-2.psb");
}

}  // namespace

BENCHMARK(BM_Open100LayerPsd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open100LayerPsdInMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open100OpaqueLayerPsdInMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open100OpaqueNoiseLayerPsdInMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open100PhotoLayerPsd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open100PhotoLayerPsdInMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open2LayerZipPsdInMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open2LayerPsb)->Unit(benchmark::kMillisecond)->Iterations(1);
