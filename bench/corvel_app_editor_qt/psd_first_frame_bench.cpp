// A layered PSD from the open to the first frame that shows it, on the real editor window (the
// shell started around an editor host as the program starts it, offscreen, 1600 x 1000): the
// photo-like 100-layer file of bench/psd (4000 x 3000, layers of 1200 x 900 with noise, edges
// and a varying transparency in PackBits: a file of about 389 MB and 412 MiB of pixels) opened as
// a user opens it (the host's open of a path), timed to the first paint of its tab
// (first_paint_ms) and to the first complete frame (picture_ms), with the peak resident memory
// the open added (peak_extra_MiB, malloc's kept memory given back first). Beside it in the same
// run: the program's read of the same file alone, as the open task runs it (read_ms), and a bare
// update() and paint of the same window (bare_ms). The median and the slowest of the runs of each
// (first_paint_ms, picture_ms: the median; *_max_ms: the slowest); the peaks of the first run,
// before any earlier open's memory could hide in the allocator: what the open added
// (peak_extra_MiB) and the whole process's (peak_MiB, the figure to set beside another program's).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/pool.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/qt/canvas_area.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "raster/heap_settings.h"
#include "shell/app_record.h"
#include "shell/qt/main_window.h"
#include "shell/qt/start.h"
#include "support/editor_window.h"
#include "support/layered_psd.h"
#include "support/qt_app.h"
#include "support/resident.h"

namespace {

// The allocator limits the program's main sets.
[[maybe_unused]] const bool heap_limits_set = raster::keep_working_blocks_in_heap();

using Clock = std::chrono::steady_clock;
using namespace corvel_app::editor;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The program's folders go to a scratch home, so nothing of the user's is read or written.
QApplication& app() {
    static bool prepared = [] {
        static std::string home = (std::filesystem::temp_directory_path() /
                                   ("psd-frame-bench-" + std::to_string(getpid())))
                                      .string();
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            setenv(v, (home + "/" + v).c_str(), 1);
        // An opened file goes to the recent files, which name the program as it starts.
        if (!shell::app_is_set()) shell::set_app(shell::lumara_app_record());
        return true;
    }();
    (void)prepared;
    return bench_support::qt_app("psd-frame-bench");
}

struct Window : bench_support::EditorWindow {
    Window() : EditorWindow(app()) { QTest::qWait(50); }
};

struct Open {
    double first_paint = -1, picture = -1;  // ms; -1 when never seen
    double peak_extra_mib = -1, peak_mib = -1;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Opens `path` as the user does and runs the event loop until the canvas has painted the new
// tab once (first paint) and then completely (the picture), at most `limit_s` seconds.
Open open_to_picture(Window& w, const std::string& path, double limit_s = 120) {
    Open o;
    malloc_trim(0);
    bench_support::reset_peak_resident();
    const std::uint64_t before = bench_support::resident_kib();
    const std::size_t tabs_before = w.editor().tabs.size();
    const Clock::time_point t0 = Clock::now();
    w.host->open_paths({path}, w.window);
    std::uint64_t paints_at_tab = 0;
    bool tab_seen = false;
    while (o.picture < 0 && ms_since(t0) < limit_s * 1e3) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        qt::CanvasArea* a = w.area();
        if (!a) continue;
        if (!tab_seen) {
            if (w.editor().tabs.size() == tabs_before) continue;
            tab_seen = true;
            paints_at_tab = a->paint_count();
            continue;
        }
        if (a->paint_count() == paints_at_tab) continue;
        if (o.first_paint < 0) o.first_paint = ms_since(t0);
        if (a->canvas().last_frame_complete() && a->canvas().pending.empty())
            o.picture = ms_since(t0);
        else
            a->update();
    }
    const std::uint64_t peak = bench_support::peak_resident_kib();
    o.peak_extra_mib = peak > before ? double(peak - before) / 1024 : 0;
    o.peak_mib = double(peak) / 1024;
    return o;
}

double bare_paint_ms(Window& w) {
    qt::CanvasArea* a = w.area();
    if (!a) return -1;
    const std::uint64_t paints = a->paint_count();
    const Clock::time_point t = Clock::now();
    a->update();
    while (a->paint_count() == paints && ms_since(t) < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return ms_since(t);
}

// The program's read of the file alone, as the open task runs it, into a fresh pool.
double read_ms(const std::string& path) {
    const Clock::time_point t = Clock::now();
    auto read = corvel_app::file_tasks::read_document_file(
        path, raster::TilePool::create(raster::TilePool::unlimited));
    const double ms = ms_since(t);
    return read ? ms : -1;
}

void BM_Psd100PhotoLayersToFirstFrame(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "lumara-frame-bench-100-photo.psd").string();
    {
        const bench_support::Bytes file = bench_support::make_file(
            4000, 3000, 100, 1200, 900, false, bench_support::Planes::photo);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    Window w;
    std::vector<double> firsts, pictures, reads, bares;
    double peak = -1, peak_whole = -1;
    for (auto _ : state) {
        const Open o = open_to_picture(w, path);
        if (o.picture < 0) {
            state.SkipWithError("the picture was never shown");
            break;
        }
        if (peak < 0) {
            peak = o.peak_extra_mib;
            peak_whole = o.peak_mib;
        }
        firsts.push_back(o.first_paint);
        pictures.push_back(o.picture);
        bares.push_back(bare_paint_ms(w));
        w.editor().close_document_tab(w.editor().tabs.size() - 1);
        QTest::qWait(200);
        malloc_trim(0);
        const double r = read_ms(path);
        if (r < 0) {
            state.SkipWithError("the file did not read");
            break;
        }
        reads.push_back(r);
        malloc_trim(0);
    }
    std::filesystem::remove(path);
    if (pictures.empty()) return;
    const double first = median(firsts), picture = median(pictures), read = median(reads),
                 bare = median(bares);
    const double first_max = *std::max_element(firsts.begin(), firsts.end());
    const double picture_max = *std::max_element(pictures.begin(), pictures.end());
    state.counters["first_paint_ms"] = first;
    state.counters["first_paint_max_ms"] = first_max;
    state.counters["picture_ms"] = picture;
    state.counters["picture_max_ms"] = picture_max;
    state.counters["read_ms"] = read;
    state.counters["bare_ms"] = bare;
    state.counters["picture_over_read"] = picture / read;
    state.counters["peak_extra_MiB"] = peak;
    state.counters["peak_MiB"] = peak_whole;
    state.counters["cores"] = double(common::usable_cores());
    std::printf(
        "100-layer photo-like PSD, median / slowest of %zu: first paint %.0f / %.0f ms, picture "
        "%.0f / %.0f ms (goal: at most 1000), the read alone %.0f ms, bare repaint %.1f ms; peak "
        "+%.0f MiB, the whole process %.0f MiB (GIMP 2.10: 787-846 MiB)\n",
        pictures.size(), first, first_max, picture, picture_max, read, bare, peak, peak_whole);
    std::fflush(stdout);
}
BENCHMARK(BM_Psd100PhotoLayersToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace
