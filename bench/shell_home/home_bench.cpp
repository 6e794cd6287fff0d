// The start screen's costs: a refresh with the program's full lists beside an empty refresh,
// and the largest allocation that previews of mixed recent files make beside what decoding
// each picture whole would take.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "picture_io/export.h"
#include "shell/home/previews.h"
#include "shell/home/qt/start_screen.h"
#include "shell/qt/hosts.h"
#include "support/largest_allocation.h"
#include "support/qt_app.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

QApplication& app() {
    return bench_support::qt_app("home-bench");
}

// Makes an RGB picture, flat grey or noisy, and returns it encoded as the given kind. A failed
// encoding gives an empty vector rather than an error.
std::vector<std::uint8_t> encoded(std::uint32_t w, std::uint32_t h, picture_io::PictureKind kind,
                                  bool noise) {
    raster::FlatPicture p;
    p.width = w;
    p.height = h;
    p.mode = raster::ColourMode::rgb;
    p.samples = raster::SampleBuffer(raster::SampleDepth::u8, std::size_t(w) * h * 3);
    std::uint32_t x = 12345;
    for (auto& v : p.samples.u8()) {
        // A linear congruential generator that wraps at 32 bits. The noise takes the top byte
        // because the low bits of such a generator repeat after short periods. The fixed start
        // value makes the bytes the same in each run.
        x = x * 1103515245u + 12345u;
        v = noise ? std::uint8_t(x >> 24) : 128;
    }
    auto bytes = picture_io::encode_export_picture(p, kind, {});
    return bytes.ok() ? std::move(bytes).value() : std::vector<std::uint8_t>{};
}

// Plays both host roles for the start screen, with document_host() returning the object itself.
// The benchmark steers it between refreshes through its fields: full switches the cards, presets,
// samples and new-picture action on or off together, while recent has to be emptied separately.
struct BenchHost final : shell::qt::ShellHost, shell::qt::DocumentHost {
    void request_quit() override {}
    bool has_recent_files() const override { return !recent.empty(); }
    void clear_recent_files() override {}
    std::vector<shell::qt::ExtraSettingsPage> extra_settings_pages() const override { return {}; }
    shell::qt::DocumentHost* document_host() override { return this; }
    std::vector<QWidget*> render_extra_settings_page(const std::string&, QWidget*) override {
        return {};
    }
    std::string craft_word() const override { return ""; }
    std::vector<std::string> openable_extensions() const override { return {}; }
    std::vector<shell::qt::RecentEntry> recent_files() const override {
        std::vector<shell::qt::RecentEntry> out;
        for (const auto& p : recent) out.push_back({p, false});
        return out;
    }
    void remove_recent_file(const std::string&) override {}
    void open_paths(const std::vector<std::string>&, QWidget*) override {}
    bool is_openable_path(const std::string&) const override { return true; }
    std::vector<shell::qt::StartEntry> task_cards() const override {
        std::vector<shell::qt::StartEntry> out;
        if (!full) return out;
        for (int i = 0; i < 8; ++i) {
            out.push_back({{"t" + std::to_string(i), "Task title " + std::to_string(i),
                            "A description of one line.", "words to search", "icons/image.svg"},
                           {}});
        }
        return out;
    }
    std::vector<shell::qt::StartEntry> new_picture_presets() const override {
        std::vector<shell::qt::StartEntry> out;
        if (!full) return out;
        for (int i = 0; i < 8; ++i) {
            out.push_back({{"p" + std::to_string(i), "Preset " + std::to_string(i),
                            "1080 × 1080 px", "", "icons/image.svg"},
                           {}});
        }
        return out;
    }
    // The action does nothing when run; it is there so that the screen has one more entry to show
    // beside the eight presets.
    std::optional<shell::qt::HostAction> new_picture_action() const override {
        if (!full) return std::nullopt;
        return shell::qt::HostAction([](QWidget*) {});
    }
    std::vector<shell::home::SamplePicture> sample_pictures() const override {
        std::vector<shell::home::SamplePicture> out;
        if (!full) return out;
        for (int i = 0; i < 7; ++i) {
            // The size is only label text; the bytes in sample come from a 64 x 40 picture.
            out.push_back({"s" + std::to_string(i),
                           "Sample",
                           "A sample",
                           "640 × 400",
                           "s.png",
                           sample,
                           {},
                           {}});
        }
        return out;
    }
    bool full = true;
    std::vector<std::string> recent;
    std::vector<std::uint8_t> sample;
};

// One refresh of the Home tab with 20 recent files, 8 tasks, 9 size cards and 7 samples,
// against one with empty lists, in the same run.
void BM_StartScreenRefresh(benchmark::State& state) {
    // Qt needs the application object before any widget is constructed, so this comes before the
    // StartScreen.
    app();
    const fs::path dir = fs::temp_directory_path() / "lumara-home-bench";
    fs::create_directories(dir);
    auto host = std::make_shared<BenchHost>();
    host->sample = encoded(64, 40, picture_io::PictureKind::png, false);
    for (int i = 0; i < 20; ++i) {
        host->recent.push_back((dir / ("recent " + std::to_string(i) + ".png")).string());
        // The file exists but holds one byte, not a PNG. The temporary stream closes at the end of
        // the statement, so the byte is on disk before the screen is made.
        std::ofstream(host->recent.back()) << "x";
    }
    // Registered before the screen is constructed, so that the host is already in place when the
    // screen first asks for its lists.
    shell::qt::register_shell_host(host);
    shell::home::qt::StartScreen screen;
    screen.resize(1200, 800);
    screen.show();
    // Lets the events from showing and laying out the window run before the first timed refresh.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    double full = 0, empty = 0;
    for (auto _ : state) {
        host->full = true;
        auto t0 = Clock::now();
        screen.refresh();
        auto t1 = Clock::now();
        host->full = false;
        // Changing the lists falls between t1 and t2, so neither refresh pays for it. The
        // moved-from vector is cleared explicitly because a move leaves its contents unspecified.
        const auto keep = std::move(host->recent);
        host->recent.clear();
        auto t2 = Clock::now();
        screen.refresh();
        auto t3 = Clock::now();
        host->recent = keep;
        // The loop never returns to the event loop, so objects given to deleteLater() would pile
        // up from one iteration to the next. They are deleted here, after t3, outside both
        // timings.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        full += seconds(t0, t1);
        empty += seconds(t2, t3);
    }
    const double n = double(state.iterations());
    state.counters["full_ms"] = full / n * 1e3;  // goal: at most 4
    state.counters["ratio"] = full / empty;
    std::printf("refresh with full lists %.2f ms, with empty lists %.2f ms, ratio %.2f\n",
                full / n * 1e3, empty / n * 1e3, full / empty);
    shell::qt::register_shell_host(nullptr);
    fs::remove_all(dir);
}
BENCHMARK(BM_StartScreenRefresh)->Unit(benchmark::kMillisecond)->Iterations(50);

// The previews of 20 recent files of three kinds: a 24 MP JPEG, a 16 MiB PNG and what a 100 MB
// PSD hands the loader (nothing: it is over 16 MiB). The largest single allocation while each
// preview is made, beside the picture's own size decoded whole.
void BM_PreviewPeakMemory(benchmark::State& state) {
    // Flat grey keeps the encoded file small although the picture would take 96,000,000 bytes
    // decoded whole.
    const std::vector<std::uint8_t> jpeg =
        encoded(6000, 4000, picture_io::PictureKind::jpeg, false);
    // Noise hardly compresses, so the file stays near its 12,000,000 raw bytes. That is below 16
    // MiB (16,777,216), so the resize adds zeros after the picture and cuts nothing off.
    std::vector<std::uint8_t> png = encoded(2000, 2000, picture_io::PictureKind::png, true);
    png.resize(shell::home::preview_bytes_max, 0);  // padded after its end to exactly 16 MiB
    const std::vector<std::uint8_t> psd(100'000'000 / 1000, 0);  // stands for "no bytes"
    struct Item {
        const std::vector<std::uint8_t>* bytes;
        std::uint64_t whole;  // decoded whole, RGBA 8-bit
    };
    // A whole size of 0 marks the item that is never handed to the decoder; the loop gives it a
    // null preview instead.
    const Item kinds[] = {{&jpeg, 6000ull * 4000 * 4}, {&png, 2000ull * 2000 * 4}, {&psd, 0}};
    std::size_t peak = 0;
    std::uint64_t whole_peak = 0;
    int made = 0;
    for (auto _ : state) {
        // Cleared in each iteration, so the reported peak and count are those of the last one.
        peak = 0;
        made = 0;
        for (int i = 0; i < 20; ++i) {
            // Twenty rounds over three kinds give 7 JPEG, 7 PNG and 6 PSD turns, so at most 14
            // previews are made.
            const Item& it = kinds[i % 3];
            // Reset just before each decode, so the figure is the largest single block asked for
            // while making a preview, not a sum and not the memory in use.
            test_support::reset_largest_allocation();
            shell::home::SharedPreview p =
                it.whole ? shell::home::decode_preview_bytes(*it.bytes) : nullptr;
            made += p ? 1 : 0;
            peak = std::max(peak, test_support::largest_allocation());
            // The JPEG sets this maximum: 96,000,000 bytes, printed as 91.6 MiB.
            whole_peak = std::max(whole_peak, it.whole);
        }
    }
    state.counters["previews"] = made;
    // Without measurement the peak has no meaning, so the counter is left out and only the number
    // of previews is printed.
    if (test_support::allocations_measured()) {
        state.counters["peak_mib"] = double(peak) / (1 << 20);
        std::printf(
            "20 mixed previews (%d made): largest allocation %.1f MiB, decoding whole "
            "%.1f MiB\n",
            made, double(peak) / (1 << 20), double(whole_peak) / (1 << 20));
    } else {
        std::printf(
            "20 mixed previews (%d made); allocations are measured in the sanitizer "
            "build only\n",
            made);
    }
}
BENCHMARK(BM_PreviewPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
