// A big photo-like picture (smooth ramps with grain, a hard-edged band across it) written as a
// tiled TIFF and as a PNG, opened as the editor opens a file (read_document_file: the whole file
// read, then decoded into the tile pool) under a memory setting smaller than the picture, put in
// a tab and closed. Each open runs in a child process of its own, so that its peak is its own.
//
// Counters, in MiB: file (the file's size), peak (VmHWM during the open, over the child's start),
// held_kept_file (the baseline in the same run: the same open with the file's bytes held whole
// until the decode ends, as the open did before), bound (the setting x 1.25 + 300 MB),
// rss_before (before the open), rss_after_close (within 5 s after the tab was closed) and
// close_over_before (the difference).
//
// The default picture is 8000 x 8000 under a setting of 128 MiB; LUMARA_BENCH_SIDE sets the
// side and LUMARA_BENCH_MEMORY_GB the setting (32768 and 3 for the gigapixel picture, which
// takes some 6 GB of disk while it runs). The PNG is written at the fastest compression (1.2 GB
// at 32768); LUMARA_BENCH_PNG_LEVEL=0 stores its rows instead (3.2 GB), a file larger than the
// photographs of that size, whose bytes the open holds while it decodes. The files are deleted
// at the end.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "corvel_app/editor/editor.h"
#include "corvel_app/file_tasks/file_bytes.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "picture_io/open/open.h"
#include "support/big_files.h"
#include "support/resident.h"

namespace {

namespace fs = std::filesystem;

std::uint32_t side() {
    const char* s = std::getenv("LUMARA_BENCH_SIDE");
    return s ? std::uint32_t(std::strtoul(s, nullptr, 10)) : 8000;
}
std::uint64_t budget() {
    if (const char* g = std::getenv("LUMARA_BENCH_MEMORY_GB"))
        return raster::TilePool::budget_from_memory_gb(std::strtoull(g, nullptr, 10));
    return std::uint64_t(128) << 20;
}

fs::path folder() {
    static const fs::path f = [] {
        const char* t = std::getenv("TMPDIR");
        fs::path p = fs::path(t ? t : "/tmp") / ("lumara-open-close-" + std::to_string(::getpid()));
        return p;
    }();
    fs::create_directories(f);  // again after the last picture took it
    return f;
}

fs::path tiled_tiff() {
    const fs::path p = folder() / "big.tif";
    if (!fs::exists(p)) bench_support::write_big_tiled_tiff(p, side());
    return p;
}

fs::path png_file() {
    const fs::path p = folder() / "big.png";
    const char* level = std::getenv("LUMARA_BENCH_PNG_LEVEL");
    if (!fs::exists(p)) bench_support::write_big_png(p, side(), level ? std::atoi(level) : 1);
    return p;
}

double mib(std::uint64_t kib) {
    return double(kib) / 1024.0;
}

struct Figures {
    double peak = 0, rss_before = 0, rss_after = 0;
    bool ok = false;
};

// In a child: the open as the editor reads a file and, with `keep_file`, the same decode with
// the file's bytes held whole until it ends; then the tab's close.
Figures in_child(const fs::path& path, bool keep_file) {
    return bench_support::in_child<Figures>([&] {
        Figures f;
        auto pool = raster::TilePool::create(budget(), folder());
        malloc_trim(0);
        f.rss_before = mib(bench_support::resident_kib());
        bench_support::reset_peak_resident();
        std::optional<raster::Document> doc;
        if (!keep_file) {
            auto read = corvel_app::file_tasks::read_document_file(path, pool);
            if (read) doc = std::move(read->document);
        } else {
            std::ifstream in(path, std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            auto read = picture_io::open::decode_picture_bytes(
                bytes, path.extension().string().substr(1), pool);
            if (read) doc = std::move(*read);
        }
        f.peak = mib(bench_support::peak_resident_kib());
        if (doc) {
            auto editor = corvel_app::editor::Editor::create({});
            editor->add_document_tab(std::move(*doc), std::string("big"), std::nullopt);
            doc.reset();
            editor->close_document_tab(0);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            f.rss_after = mib(bench_support::resident_kib());
            while (std::chrono::steady_clock::now() < until && f.rss_after > f.rss_before + 150) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                f.rss_after = mib(bench_support::resident_kib());
            }
            f.ok = true;
        }
        return f;
    });
}

void run(benchmark::State& state, const fs::path& path) {
    Figures now, old;
    for (auto _ : state) {
        now = in_child(path, false);
        old = in_child(path, true);
    }
    const double file = double(fs::file_size(path)) / (1 << 20);
    // Each picture goes once measured, and the folder with the last.
    std::error_code ec;
    fs::remove(path, ec);
    if (fs::is_empty(folder(), ec)) fs::remove(folder(), ec);
    if (!now.ok || !old.ok) return state.SkipWithError("the picture did not open");
    state.counters["file"] = file;
    state.counters["peak"] = now.peak - now.rss_before;
    state.counters["held_kept_file"] = old.peak - old.rss_before;
    state.counters["bound"] = double(budget()) * 1.25 / (1 << 20) + 300.0 * 1e6 / (1 << 20);
    state.counters["rss_before"] = now.rss_before;
    state.counters["rss_after_close"] = now.rss_after;
    state.counters["close_over_before"] = now.rss_after - now.rss_before;
}

void BM_OpenCloseTiledTiff(benchmark::State& state) {
    run(state, tiled_tiff());
}
void BM_OpenClosePng(benchmark::State& state) {
    run(state, png_file());
}
BENCHMARK(BM_OpenCloseTiledTiff)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OpenClosePng)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
