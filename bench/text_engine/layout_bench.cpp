// Layout of a 10,000-character mixed-script paragraph at 300 px: the first run on a new font
// context (empty caches), a run with warm caches and one at a size never laid out, beside
// HarfBuzz alone shaping the same text with one font (the bare library on the same input). Also the
// making of a font context, beside fontconfig alone loading its configuration and listing the same
// fonts.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <chrono>
#include <string>

#include "text_engine/layout.h"
#include "text_engine/shaped_text_cache.h"
#include "text_engine/unicode.h"

using namespace text_engine;

namespace {

std::string mixed_text() {
    const char* words[] = {"layout",
                           "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
                           "typesetting",
                           "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                           "\xE6\xBC\xA2\xE5\xAD\x97\xE6\x96\x87",
                           "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                           "\xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7",
                           "paragraph",
                           "\xF0\x9F\x98\x80",
                           "composition",
                           "1234",
                           "\xE3\x81\x8B\xE3\x81\xAA"};
    std::string t;
    std::size_t chars = 0;
    for (std::size_t i = 0; chars < 10000; ++i) {
        const std::string w = words[i % std::size(words)];
        t += w;
        t += ' ';
        chars += utf8_to_chars(w).size() + 1;
    }
    return t;
}

const std::string& text() {
    static const std::string t = mixed_text();
    return t;
}

Paragraph paragraph() {
    Paragraph p;
    p.text = text();
    p.align = 0;
    p.hyphenate = 1;
    TextStyle st;
    st.family = "DejaVu Sans";
    st.size = 12;
    p.spans.push_back({st, p.text.size()});
    return p;
}

LayoutFrame frame() {
    LayoutFrame f;
    f.shape = RectShape{0, 0, 300, 0};
    f.unbounded = 1;
    return f;
}

double g_baseline_ms = 0;

void report(benchmark::State& state, double ms_per_iter) {
    state.counters["ms"] = ms_per_iter;
    if (g_baseline_ms > 0) state.counters["x_hb_shape"] = ms_per_iter / g_baseline_ms;
}

void BM_BareHarfBuzzShape(benchmark::State& state) {
    FontContextLease ctx;
    FontRef f = resolve_font(*ctx, FontKey{"DejaVu Sans", 400, 100, 0});
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        hb_buffer_t* b = hb_buffer_create();
        hb_buffer_add_utf8(b, text().data(), int(text().size()), 0, -1);
        hb_buffer_guess_segment_properties(b);
        hb_shape(f->hb_font, b, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(b));
        hb_buffer_destroy(b);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
    }
    g_baseline_ms = total / double(state.iterations());
    report(state, g_baseline_ms);
}

// One layout of `p`, in milliseconds.
double timed_layout(const Paragraph& p, FontContext& ctx) {
    const auto t0 = std::chrono::steady_clock::now();
    TextLayout t = layout_text({p}, frame(), ctx, {}, {});
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(t.lines.size());
    return ms;
}

void BM_LayoutFirstRun(benchmark::State& state) {
    const Paragraph p = paragraph();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ctx = open_system_fonts();
        clear_shaped_text_cache();
        state.ResumeTiming();
        total += timed_layout(p, *ctx);
        state.PauseTiming();
        ctx.reset();
        state.ResumeTiming();
    }
    report(state, total / double(state.iterations()));
}

void BM_LayoutCachedRun(benchmark::State& state) {
    const Paragraph p = paragraph();
    FontContextLease ctx;
    (void)timed_layout(p, *ctx);
    double total = 0;
    for (auto _ : state) total += timed_layout(p, *ctx);
    report(state, total / double(state.iterations()));
}

// A layout at a size never laid out, as a dragged size field asks for one: the runs shaped at
// the size before serve it, or (shared = 0) everything is shaped again.
void BM_LayoutNewSize(benchmark::State& state) {
    const bool shared = state.range(0) != 0;
    Paragraph p = paragraph();
    FontContextLease ctx;
    (void)timed_layout(p, *ctx);
    double total = 0;
    int k = 0;
    for (auto _ : state) {
        p.spans[0].style.size = 12.0f + 0.01f * float(++k);
        if (!shared) {
            state.PauseTiming();
            clear_shaped_text_cache();
            state.ResumeTiming();
        }
        total += timed_layout(p, *ctx);
    }
    report(state, total / double(state.iterations()));
}

double g_fontconfig_ms = 0;

void BM_FontconfigListOnly(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        FcConfig* cfg = FcInitLoadConfigAndFonts();
        FcPattern* pat = FcPatternCreate();
        FcObjectSet* os =
            FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_WIDTH, FC_SLANT,
                             FC_VARIABLE, FC_CHARSET, FC_FONTFORMAT, nullptr);
        FcFontSet* fs = FcFontList(cfg, pat, os);
        benchmark::DoNotOptimize(fs ? fs->nfont : 0);
        if (fs) FcFontSetDestroy(fs);
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
        FcConfigDestroy(cfg);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
    }
    g_fontconfig_ms = total / double(state.iterations());
    state.counters["ms"] = g_fontconfig_ms;
}

// The first context of a process also opens every listed face once to check that it can be
// read; later contexts reuse those answers.
void BM_OpenSystemFonts(benchmark::State& state) {
    static double first_ms = -1;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto ctx = open_system_fonts();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (first_ms < 0) first_ms = ms;
        total += ms;
        benchmark::DoNotOptimize(ctx->collection.families().size());
    }
    const double per_iter = total / double(state.iterations());
    state.counters["ms"] = per_iter;
    state.counters["first_ms"] = first_ms;
    if (g_fontconfig_ms > 0) state.counters["x_fontconfig"] = per_iter / g_fontconfig_ms;
}

}  // namespace

BENCHMARK(BM_FontconfigListOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSystemFonts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareHarfBuzzShape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayoutCachedRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutNewSize)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(0);
