// RGB -> CMYK -> RGB of a 24-megapixel RGBA float plane on all cores, beside bare
// cmsDoTransform of the same pixels with the same profiles, chunking and thread count; and the
// time a pixel of a view tile takes through a prepared transform into sRGB, per source profile.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "common/pool.h"
#include "raster/colour_mode.h"
#include "support/noisy_picture.h"
#include "support/rgb_profile_bytes.h"

using namespace raster;
using Clock = std::chrono::steady_clock;

namespace {

// 6000 x 4000 is 24 million pixels, 96 million floats at four channels. Cut 16 rows at a time,
// that is 250 work items of 96,000 pixels each.
constexpr std::size_t kW = 6000, kH = 4000;
constexpr const char* kCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
constexpr std::size_t kRows = 16;  // rows per work item, the same for both sides

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A missing or unreadable file gives an empty vector rather than an exception, so the failure
// first shows when the caller parses the bytes.
std::vector<std::uint8_t> read_file(const char* path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

FloatBuffer photo() {
    FloatBuffer b;
    b.width = kW;
    b.height = kH;
    b.channels = 4;
    b.data = bench_support::noisy_rgba_floats(kW, kH);
    return b;
}

// Row bands of the plane over the worker pool.
template <class F>
void bands(F&& f) {
    // The count is rounded up and the last band cut at kH, so a height that is no multiple of
    // kRows still gets its remaining rows. Calls of `f` may overlap in time, so each may write
    // only what belongs to its own rows.
    common::parallel_for((kH + kRows - 1) / kRows, [&](std::size_t band) {
        std::size_t y0 = band * kRows, y1 = std::min(kH, y0 + kRows);
        f(y0, y1);
    });
}

// Copies rows y0 up to, not including, y1 into a buffer of their own, since the conversion takes a
// whole buffer and not a range. The copy happens inside the timed part of our side.
FloatBuffer rows_of(const FloatBuffer& b, std::size_t y0, std::size_t y1) {
    FloatBuffer r;
    r.width = b.width;
    r.height = y1 - y0;
    r.channels = b.channels;
    r.data.assign(b.pixel(0, y0), b.pixel(0, y0) + r.width * r.height * r.channels);
    return r;
}

void BM_RgbToCmykToRgb(benchmark::State& state) {
    auto bytes = read_file(kCmykProfile);
    auto cmyk = colour::parse_icc_profile(bytes);
    if (!cmyk.ok()) {
        // Leaving here, before any lcms handle is opened, means there is nothing to close on this
        // path.
        state.SkipWithError("no CMYK profile installed (libgs-common)");
        return;
    }
    auto to = make_colour_transform(ColourMode::rgb, colour::srgb_profile(), ColourMode::cmyk,
                                    *cmyk, true, RenderingIntent::relative_colorimetric);
    auto from =
        make_colour_transform(ColourMode::cmyk, *cmyk, ColourMode::rgb, colour::srgb_profile(),
                              true, RenderingIntent::relative_colorimetric);
    // The bare library: the same two profiles, float layouts, intent and flags.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE ink = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    // The bands share one transform handle across threads; with the library's one-pixel cache off,
    // no last colour is kept in it between calls.
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION;
    cmsHTRANSFORM bare_to = cmsCreateTransform(srgb, TYPE_RGBA_FLT, ink, TYPE_CMYK_FLT,
                                               INTENT_RELATIVE_COLORIMETRIC, flags);
    cmsHTRANSFORM bare_from = cmsCreateTransform(ink, TYPE_CMYK_FLT, srgb, TYPE_RGBA_FLT,
                                                 INTENT_RELATIVE_COLORIMETRIC, flags);

    const FloatBuffer plane = photo();
    // Four ink floats a pixel, held between the two bare calls. It is allocated before the clock
    // starts, as is the result plane below.
    std::vector<float> ink_plane(kW * kH * 4);
    // Starting as a copy gives the right size and also the alpha: lcms leaves the extra channel of
    // the output unwritten unless asked to copy it.
    FloatBuffer bare_back = plane;
    // One slot per band, so the threads store results without a lock: the band starting at row 32
    // goes to slot 32 / 16 = 2.
    std::vector<FloatBuffer> ours_back((kH + kRows - 1) / kRows);
    double ours = 0, base = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Both conversions run on one band before the next is taken, and the bare side below keeps
        // the same order, so the two touch memory in a like pattern.
        bands([&](std::size_t y0, std::size_t y1) {
            auto c = convert_buffer_colour_mode(rows_of(plane, y0, y1), ColourMode::rgb, *to);
            auto r = convert_buffer_colour_mode(*c, ColourMode::cmyk, *from);
            ours_back[y0 / kRows] = std::move(*r);
        });
        auto t1 = Clock::now();
        bands([&](std::size_t y0, std::size_t y1) {
            // The count is in pixels, not floats or bytes: 16 x 6000 = 96,000 for a full band,
            // while the offset into the ink plane is in floats, hence the factor 4.
            cmsDoTransform(bare_to, plane.pixel(0, y0), &ink_plane[y0 * kW * 4],
                           cmsUInt32Number((y1 - y0) * kW));
            cmsDoTransform(bare_from, &ink_plane[y0 * kW * 4], bare_back.pixel(0, y0),
                           cmsUInt32Number((y1 - y0) * kW));
        });
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(ours_back.data());
        benchmark::DoNotOptimize(bare_back.data.data());
        ours += seconds(t0, t1);
        base += seconds(t1, t2);
    }
    // Each round trip counts its pixels once, though they are converted twice: three iterations
    // make 72 megapixels.
    const double mp = double(kW * kH) * double(state.iterations()) / 1e6;
    state.counters["ours_MPps"] = mp / ours;
    state.counters["lcms_MPps"] = mp / base;
    // Time over time, so above 1 means ours is slower, the reverse of the two rates above.
    state.counters["ratio"] = ours / base;  // goal: at most 1.3
    std::printf(
        "RGB->CMYK->RGB %zu x %zu on %zu threads: ours %.1f MP/s, bare lcms2 %.1f MP/s, ratio "
        "%.2f\n",
        kW, kH, common::worker_count(), mp / ours, mp / base, ours / base);
    cmsDeleteTransform(bare_to);
    cmsDeleteTransform(bare_from);
    cmsCloseProfile(srgb);
    cmsCloseProfile(ink);
}
BENCHMARK(BM_RgbToCmykToRgb)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// One view tile's colours (256 x 256, three floats a pixel, noise and edges) through a prepared
// transform into sRGB on one thread, the way the canvas converts each colour-managed tile;
// ns_per_px is the thread's CPU time. Each once exact (the files' road) and once for the screen.
// `source`: "srgb" (another copy of sRGB, as cameras embed it), "p3", "adobe", "cmyk" (a
// profile of lookup tables), "generic_cmyk" (the built-in one), "lab".
colour::SharedProfile source_profile(const std::string& source) {
    if (source == "generic_cmyk") return colour::generic_cmyk_profile();
    if (source == "lab") return colour::lab_profile();
    if (source == "p3") return test_support::parsed_rgb_profile(test_support::p3_primaries);
    if (source == "adobe")
        return test_support::parsed_rgb_profile(test_support::adobe_primaries, false, true);
    if (source == "cmyk") {
        auto parsed = colour::parse_icc_profile(read_file(kCmykProfile));
        // Null stands for a profile that could not be read or parsed; the benchmark turns it into
        // a skipped case.
        return parsed.ok() ? *parsed : nullptr;
    }
    // Any name not matched above also ends here, so a misspelt source would be measured as sRGB
    // without an error.
    return test_support::parsed_rgb_profile(test_support::srgb_primaries);
}

// The calling thread's CPU time: the machine is shared, and a preempted run is not slower work.
double thread_seconds() {
    // This clock stands still while the thread waits and does not count other threads, so it fits
    // only work done wholly on the calling thread.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_PixelTransformPerPixel(benchmark::State& state, std::string source, bool screen) {
    const colour::SharedProfile profile = source_profile(source);
    if (!profile) return state.SkipWithError("profile not available");
    auto t = colour::PixelTransform::make(profile, colour::srgb_profile(), true,
                                          RenderingIntent::relative_colorimetric);
    if (!t.ok()) return state.SkipWithError("no transform");
    constexpr std::size_t side = 256, n = side * side;
    // Floats a source pixel takes, such as 4 for CMYK; the output has 3 in every case.
    const std::size_t sc = std::size_t(colour::channel_count(profile->space()));
    const std::vector<float> rgba = bench_support::noisy_rgba_floats(side, side);
    std::vector<float> in(n * sc), out(n * 3);
    // The picture's alpha is left out. A fourth channel wraps round to the first, so a CMYK pixel
    // is filled from samples 0, 1, 2, 0.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < sc; ++c) in[i * sc + c] = rgba[i * 4 + c % 3];
    // Lab input is spread over its own ranges, L from 0 to 100 and a and b from -128 to 127: a
    // sample of 0.5 becomes L 50, or a or b -0.5.
    if (profile->space() == colour::ColourSpace::lab)
        for (std::size_t i = 0; i < in.size(); i += 3) {
            in[i] *= 100.0f;
            in[i + 1] = in[i + 1] * 255.0f - 128.0f;
            in[i + 2] = in[i + 2] * 255.0f - 128.0f;
        }
    // The label tells which road a screen figure belongs to, as not every transform need have a
    // quick one.
    if (screen) state.SetLabel((*t)->has_quick_screen_road() ? "quick road" : "exact road");
    double spent = 0;
    for (auto _ : state) {
        const double t0 = thread_seconds();
        const auto ran = screen ? (*t)->run_for_screen(in.data(), out.data(), n)
                                : (*t)->run(in.data(), out.data(), n);
        // Leaves the loop at the first failure, before its time is added, and no counter is
        // reported.
        if (!ran.ok()) return state.SkipWithError("run failed");
        spent += thread_seconds() - t0;
        benchmark::DoNotOptimize(out.data());
    }
    // Total CPU time over 65,536 pixels a pass: 1 ms per iteration comes to about 15.3 ns a pixel.
    state.counters["ns_per_px"] = spent * 1e9 / (double(n) * double(state.iterations()));
}
// Every source is registered twice, with false for the exact road and true for the screen, so the
// two can be compared within one run.
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, srgb_copy, std::string("srgb"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, srgb_copy_for_screen, std::string("srgb"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, display_p3, std::string("p3"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, display_p3_for_screen, std::string("p3"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, adobe_rgb, std::string("adobe"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, adobe_rgb_for_screen, std::string("adobe"), true)
    ->Unit(benchmark::kMillisecond);
// These two need the installed CMYK file and are skipped without it; the generic_cmyk pair below
// does not read it.
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, cmyk, std::string("cmyk"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, cmyk_for_screen, std::string("cmyk"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, generic_cmyk, std::string("generic_cmyk"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, generic_cmyk_for_screen, std::string("generic_cmyk"),
                  true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, lab, std::string("lab"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PixelTransformPerPixel, lab_for_screen, std::string("lab"), true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
