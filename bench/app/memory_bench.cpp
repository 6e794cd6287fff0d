// The memory setting on the real program: a photo-like RGB picture opened in `lumara` and resized
// with Picture size, as a user does it (memory_road.sh drives the window), at the settings
// "Memory for pictures" 1 GB (16000 x 16000 to 20000 x 20000) and 3 GB (15000 x 15000 to
// 30000 x 30000), whose pictures do not fit in them. The process must stay within the setting
// plus a fixed allowance: peak_MiB (the resident peak from the end of the open through the resize
// and the autosave after it) at most bound_MiB = setting x 1.25 + 300 MiB, and so must
// open_peak_MiB. Beside it in the same run, the baseline: the same road with the setting at 64 GB,
// where every tile stays in memory (unbounded_peak_MiB, unbounded_resize_s). pixels_MiB is what
// the picture's tiles hold before and after the resize, which the unbounded road holds at least.
#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/big_files.h"
#include "support/noisy_picture.h"

namespace {

namespace fs = std::filesystem;

// A `side` x `side` uncompressed 8-bit RGB TIFF of the benchmarks' photo-like picture, written
// a row at a time.
bool write_picture(const fs::path& path, std::uint32_t side) {
    TIFF* t = bench_support::open_rgb8_tiff(path, side, side, "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<std::uint8_t> rgb(std::size_t(side) * 3);
    bool ok = true;
    for (std::uint32_t y = 0; y < side && ok; ++y) {
        const std::vector<std::uint8_t> row = bench_support::noisy_rgba8_rows(side, y, 1, 5);
        for (std::size_t x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c) rgb[x * 3 + std::size_t(c)] = row[x * 4 + std::size_t(c)];
        ok = TIFFWriteScanline(t, rgb.data(), y, 0) >= 0;
    }
    TIFFClose(t);
    return ok;
}

struct Road {
    double opened = 0, open_peak = 0, peak = 0, settled = 0, resize_s = 0;
};

std::optional<Road> road(const fs::path& file, unsigned gb, std::uint32_t width, bool& skipped) {
    const std::string cmd = std::string("bash '") + LUMARA_SOURCE_DIR +
                            "/bench/app/memory_road.sh' '" + LUMARA_EXE + "' " +
                            std::to_string(gb) + " '" + file.string() + "' " +
                            std::to_string(width) + " 40 2>/dev/null";
    std::optional<Road> out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p)) {
            Road r;
            if (std::sscanf(line, "ROAD %lf %lf %lf %lf %lf", &r.opened, &r.open_peak, &r.peak,
                            &r.settled, &r.resize_s) == 5)
                out = r;
            if (std::string(line).rfind("SKIP", 0) == 0) skipped = true;
            if (std::string(line).rfind("FAIL", 0) == 0) std::fputs(line, stderr);
        }
        pclose(p);
    }
    return out;
}

void BM_ResizeWithinSetting(benchmark::State& state) {
    const unsigned gb = unsigned(state.range(0));
    const auto from = std::uint32_t(state.range(1)), to = std::uint32_t(state.range(2));
    const fs::path file =
        fs::temp_directory_path() / ("lumara-memory-bench-" + std::to_string(from) + ".tif");
    // LUMARA_MEMORY_BENCH_KEEP keeps the picture for the next run.
    const bool keep = std::getenv("LUMARA_MEMORY_BENCH_KEEP") != nullptr;
    if (!(keep && fs::exists(file)) && !write_picture(file, from))
        return state.SkipWithError("the picture could not be written");
    Road ours, unbounded;
    bool skipped = false;
    for (auto _ : state) {
        const auto r = road(file, gb, to, skipped);
        const auto u = r ? road(file, 64, to, skipped) : std::nullopt;
        if (!r || !u) {
            fs::remove(file);
            return state.SkipWithError(skipped ? "Xvfb, xdotool or openbox missing"
                                               : "the road failed");
        }
        ours = *r;
        unbounded = *u;
    }
    if (!keep) fs::remove(file);
    const double setting = double(gb) * 1024;
    const double bound = setting * 1.25 + 300;
    // Opaque RGB opens as three samples a pixel; the resized layer holds four.
    const double before = double(from) * from * 3 / 1048576, after = double(to) * to * 4 / 1048576;
    state.counters["setting_MiB"] = setting;
    state.counters["bound_MiB"] = bound;
    state.counters["open_peak_MiB"] = ours.open_peak;
    state.counters["peak_MiB"] = ours.peak;
    state.counters["settled_MiB"] = ours.settled;
    state.counters["peak_over_bound"] = std::max(ours.peak, ours.open_peak) / bound;
    state.counters["resize_s"] = ours.resize_s;
    state.counters["unbounded_peak_MiB"] = unbounded.peak;
    state.counters["unbounded_resize_s"] = unbounded.resize_s;
    state.counters["pixels_MiB"] = before + after;
    std::printf(
        "%u GB, %u to %u: peak %.0f MiB (open %.0f MiB), bound %.0f MiB (goal: at most "
        "the bound); unbounded %.0f MiB; resize %.1f s, unbounded %.1f s\n",
        gb, from, to, ours.peak, ours.open_peak, bound, unbounded.peak, ours.resize_s,
        unbounded.resize_s);
}

}  // namespace

BENCHMARK(BM_ResizeWithinSetting)
    ->Args({1, 16000, 20000})
    ->Args({3, 15000, 30000})
    ->ArgNames({"GB", "from", "to"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
