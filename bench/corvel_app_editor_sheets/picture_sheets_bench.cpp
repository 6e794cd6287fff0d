// The picture sheets' background work beside what it wraps, on a 24-megapixel picture
// (6000 x 4000, RGB, 8 bits, one layer): the export sheet's estimate per format beside a bare
// encode_document_file, with the encodes a 20-step Size drag starts and the drag's peak memory
// beside one encode's (peak resident size above the start, from /proc); the first font sheet
// (enumerate, sort, 200 rows) beside family_names() alone; and a select-by-colour preview
// beside composite_all + colour_range_selection.
#include <benchmark/benchmark.h>

#include <deque>
#include <fstream>
#include <functional>
#include <string>

#include "corvel_app/editor/sheets/export_sheet.h"
#include "corvel_app/editor/sheets/list_sheets.h"
#include "corvel_app/editor/sheets/selection_sheets.h"
#include "corvel_app/encode/encode.h"
#include "corvel_app/ops/masks.h"
#include "raster/composite.h"
#include "support/resident.h"
#include "text_engine/font_context.h"

namespace {

using namespace corvel_app::editor;

constexpr std::uint32_t width = 6000, height = 4000;

raster::Document make_document() {
    raster::Document d;
    d.pool = raster::TilePool::create(raster::TilePool::unlimited);
    d.width = width;
    d.height = height;
    auto img = raster::TiledImage::new_layer_image(d.pool, raster::ColourMode::rgb,
                                                   raster::SampleDepth::u8);
    for (std::uint32_t y0 = 0; y0 < height; y0 += 256) {
        const std::uint32_t rows = std::min<std::uint32_t>(256, height - y0);
        auto buf = raster::FloatBuffer::filled(width, rows, 4, 1.0f);
        for (std::uint32_t y = 0; y < rows; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                for (unsigned c = 0; c < 3; ++c)
                    buf.pixel(x, y)[c] = float((x / 5 + (y0 + y) / 3 + c * 60) % 256) / 255.0f;
        img.write_buffer(0, std::int32_t(y0), buf);
    }
    d.layers.push_back(raster::Layer::make(1, "Photo", raster::PixelContent{std::move(img)}));
    d.next_layer_id = 2;
    return d;
}

// The peak resident size since the last reset, and the size now, in MiB (Linux: writing 5 to
// clear_refs starts the peak again from the present size).
double status_mib(const char* field) {
    return double(bench_support::status_kib(field)) / 1024;
}
// Runs `work` and answers how far the resident size rose above where it started.
template <class Work>
double peak_rise_mib(Work&& work) {
    bench_support::reset_peak_resident();
    const double start = status_mib("VmRSS:");
    work();
    return status_mib("VmHWM:") - start;
}

// Background work waits in a line and runs when asked; UI-thread work runs at once.
struct LineExecutor : ExecutorPort {
    std::deque<std::function<void()>> line;
    void background(std::function<void()> t) override { line.push_back(std::move(t)); }
    void foreground(std::function<void()> t) override { t(); }
    void foreground_after(std::chrono::milliseconds, std::function<void()> t) override { t(); }
    void drain() {
        while (!line.empty()) {
            auto t = std::move(line.front());
            line.pop_front();
            t();
        }
    }
};

struct Rig {
    LineExecutor ex;
    std::shared_ptr<Editor> editor = [this] {
        EditorServices s;
        s.executor = &ex;
        return Editor::create(s);
    }();
    Rig() { editor->add_document_tab(make_document(), std::string("p"), std::nullopt); }
};

Rig& rig() {
    static Rig r;
    return r;
}

constexpr picture_io::ExportFormat formats[] = {
    picture_io::ExportFormat::png,  picture_io::ExportFormat::jpeg, picture_io::ExportFormat::webp,
    picture_io::ExportFormat::tiff, picture_io::ExportFormat::psd,  picture_io::ExportFormat::gif,
    picture_io::ExportFormat::bmp};

void BM_BareEncode(benchmark::State& state) {
    const auto format = formats[state.range(0)];
    const raster::Document& doc = rig().editor->current_tab()->document();
    corvel_app::encode::ExportSettings s;
    s.quality = 85;
    s.format = format;
    for (auto _ : state) {
        auto bytes = corvel_app::encode::encode_document_file(doc, s);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(sheets::export_format_label(format) + " (baseline)");
}

void BM_SheetEstimate(benchmark::State& state) {
    const auto format = formats[state.range(0)];
    Rig& r = rig();
    sheets::ExportSheet sheet(r.editor->sheets_host().weak_from_this(), &r.ex,
                              sheets::export_estimate_encoder(), false);
    sheet.settings.format = format;
    for (auto _ : state) {
        sheet.request_estimate();
        r.ex.drain();
        benchmark::DoNotOptimize(sheet.estimate());
    }
    state.SetLabel(sheets::export_format_label(format));
}

// A drag of the Size slider over 20 steps: the encodes it starts, one at a time (the first,
// the request waiting when it ended, then the newest: 3), not 20 at once.
void BM_SizeDrag20(benchmark::State& state) {
    Rig& r = rig();
    std::size_t encodes = 0;
    auto encoder = sheets::export_estimate_encoder();
    sheets::ExportSheet sheet(
        r.editor->sheets_host().weak_from_this(), &r.ex,
        [&](raster::Document d, ExportOptions o) {
            ++encodes;
            return encoder(std::move(d), o);
        },
        false);
    sheet.settings.format = picture_io::ExportFormat::jpeg;
    for (auto _ : state) {
        encodes = 0;
        sheet.request_estimate();
        for (int step = 0; step < 20; ++step) {
            sheet.set_scale_percent(100 - step);
            if (step == 0 && !r.ex.line.empty()) {
                auto running = std::move(r.ex.line.front());
                r.ex.line.pop_front();
                running();  // the first ends while the rest of the drag waits
            }
        }
        r.ex.drain();
    }
    state.counters["encodes"] = double(encodes);
    // The same drag once more for its peak memory: the encodes run one after another, so it
    // stays that of one encode (BM_OneEncodePeak).
    state.counters["peak_rise_mib"] = peak_rise_mib([&] {
        sheet.request_estimate();
        for (int step = 0; step < 20; ++step) {
            sheet.set_scale_percent(80 + step);
            if (step == 0 && !r.ex.line.empty()) {
                auto running = std::move(r.ex.line.front());
                r.ex.line.pop_front();
                running();
            }
        }
        r.ex.drain();
    });
}

// The baseline of the drag's peak: one bare JPEG encode of the same picture at the largest size
// the drag asks for (99 %, so with the scaled copy an estimate makes too).
void BM_OneEncodePeak(benchmark::State& state) {
    const raster::Document& doc = rig().editor->current_tab()->document();
    corvel_app::encode::ExportSettings s;
    s.quality = 85;
    s.scale = 0.99f;
    s.format = picture_io::ExportFormat::jpeg;
    double rise = 0;
    for (auto _ : state)
        rise = peak_rise_mib([&] {
            auto bytes = corvel_app::encode::encode_document_file(doc, s);
            benchmark::DoNotOptimize(bytes);
        });
    state.counters["peak_rise_mib"] = rise;
    state.SetLabel("JPEG at 99 % (baseline)");
}

void BM_FamilyNames(benchmark::State& state) {
    for (auto _ : state) {
        text_engine::FontContextLease lease;
        auto names = lease->collection.family_names();
        benchmark::DoNotOptimize(names);
    }
    state.SetLabel("baseline");
}

void BM_FirstFontSheet(benchmark::State& state) {
    std::size_t families = 0;
    for (auto _ : state) {
        auto list = sheets::installed_font_families();
        auto rows = sheets::font_rows(list, "");
        families = list.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["families"] = double(families);
}

void BM_ColourRangeBare(benchmark::State& state) {
    const raster::Document& doc = rig().editor->current_tab()->document();
    corvel_app::ops::ColourRangeParams p;
    p.kind = 1;
    p.k = 0.4f;
    for (auto _ : state) {
        const raster::TiledImage composite = raster::composite_all(doc);
        auto sel = corvel_app::ops::colour_range_selection(doc, composite, p);
        benchmark::DoNotOptimize(sel);
    }
    state.SetLabel("baseline");
}

void BM_ColourRangePreview(benchmark::State& state) {
    Rig& r = rig();
    sheets::RangeSheet sheet(r.editor->sheets_host().weak_from_this(), &r.ex);
    sheet.values.range = 1;
    for (auto _ : state) {
        sheet.request_preview();
        r.ex.drain();
        benchmark::DoNotOptimize(sheet.preview());
    }
}

}  // namespace

BENCHMARK(BM_BareEncode)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetEstimate)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneEncodePeak)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SizeDrag20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FamilyNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFontSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourRangeBare)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourRangePreview)->Iterations(2)->Unit(benchmark::kMillisecond);
