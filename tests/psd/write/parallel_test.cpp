// The channel encoders run on the worker pool in batches; the file must not depend on the number
// of workers, on how planes are cut into bands, or on which encoder path a plane takes.
#include <cstdio>
#include <random>
#include <tuple>

#include <gtest/gtest.h>

#include "common/pool.h"
#include "psd/writer_channel.h"
#include "psd/writer_document.h"
#include "raster/sample_buffer.h"
#include "sink_bytes.h"

namespace parallel_test {

namespace {

using Row = std::vector<std::uint8_t>;

// The PackBits rule one byte at a time: a run wherever two bytes are equal, a literal until
// three equal bytes, 128 bytes or the end of the row.
Row reference_rle(const Row& row) {
    Row out;
    const std::size_t n = row.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 2) {
            out.push_back(std::uint8_t(1 - int(run)));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        const std::size_t start = i;
        while (i < n && i - start < 128) {
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            ++i;
        }
        out.push_back(std::uint8_t(i - start - 1));
        out.insert(out.end(), row.begin() + std::ptrdiff_t(start), row.begin() + std::ptrdiff_t(i));
    }
    return out;
}

TEST(PsdRleWords, SameBytesAsTheByteAtATimeRule) {
    std::mt19937 rng(11);
    for (int t = 0; t < 3000; ++t) {
        // Runs and literals of every length around the 8-byte steps and the 128-byte limit.
        Row row;
        const std::size_t n = rng() % 400;
        while (row.size() < n) {
            const std::size_t len = 1 + rng() % (rng() % 4 == 0 ? 140 : 12);
            if (rng() % 2) {
                row.insert(row.end(), len, std::uint8_t(rng() % 3));
            } else {
                for (std::size_t k = 0; k < len; ++k) row.push_back(std::uint8_t(rng() % 5));
            }
        }
        row.resize(n);
        Row got;
        psd::encode_psd_rle_row(row, got);
        ASSERT_EQ(got, reference_rle(row)) << "case " << t << ", " << n << " bytes";
    }
}

// Tiles at the file's depth are copied into the file without the trip through float; the trip
// must give every stored value back for that to be the same file.
TEST(PsdSamples, StoredValuesSurviveTheFloatTrip) {
    for (auto [depth, bps, count] : {std::tuple{raster::SampleDepth::u8, 1u, 256u},
                                     std::tuple{raster::SampleDepth::u16, 2u, 65536u}}) {
        raster::SampleBuffer s(depth, count);
        for (unsigned v = 0; v < count; ++v) s.set_f32(v, float(v) / float(count - 1));
        std::vector<float> f(count);
        ASSERT_EQ(s.read_f32(0, f.data(), count), count);
        Row got(count * bps);
        psd::put_psd_samples(f, bps, got.data());
        for (unsigned v = 0; v < count; ++v) {
            const unsigned stored =
                bps == 1 ? s.raw_bytes()[v]
                         : unsigned(s.raw_bytes()[2 * v]) | unsigned(s.raw_bytes()[2 * v + 1]) << 8;
            const unsigned file = bps == 1 ? got[v] : unsigned(got[2 * v]) << 8 | got[2 * v + 1];
            ASSERT_EQ(stored, v);
            ASSERT_EQ(file, stored);
        }
    }
}

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

raster::TiledImage pattern(raster::ColourMode mode, raster::SampleDepth d, raster::Rect r,
                           unsigned seed) {
    auto img = raster::TiledImage::new_layer_image(pool(), mode, d);
    const unsigned n = raster::colour_channels(mode) + 1;
    auto buf = raster::FloatBuffer::filled(r.width(), r.height(), n, 0.0f);
    std::mt19937 rng(seed);
    for (std::size_t y = 0; y < buf.height; ++y)
        for (std::size_t x = 0; x < buf.width; ++x)
            for (unsigned c = 0; c < n; ++c) {
                unsigned k = unsigned(x / (1 + seed % 4) + y / 2 + c * 50) % 256;
                if ((y / 9 + c) % 3 == 0) k = rng() % 256;  // noise: literals
                if ((x / 40) % 3 == 1) k = 200;             // flat: runs
                buf.pixel(x, y)[c] = float(k) / 255.0f;
            }
    img.write_buffer(r.x0, r.y0, buf);
    return img;
}

// Layers off the tile grid, taller than a tile band, partly off the canvas, with masks.
raster::Document document(raster::ColourMode mode, raster::SampleDepth d, std::uint32_t w,
                          std::uint32_t h) {
    raster::Document doc;
    doc.pool = pool();
    doc.width = w;
    doc.height = h;
    doc.mode = mode;
    doc.depth = d;
    for (unsigned i = 0; i < 5; ++i) {
        const std::int32_t x0 = std::int32_t(i * 37) - 11, y0 = std::int32_t(i * 71) - 5;
        const raster::Rect r{x0, y0, x0 + std::int32_t(w / 2 + i * 23),
                             y0 + std::int32_t(h / 2 + i * 67)};
        auto layer = raster::Layer::make(i + 1, "Layer " + std::to_string(i),
                                         raster::PixelContent{pattern(mode, d, r, i)});
        if (i % 2 == 1) {
            raster::Mask m = raster::Mask::create(pool(), true);
            auto mb = raster::FloatBuffer::filled(r.width() / 2, 300, 1, 0.25f);
            for (std::size_t k = 0; k < mb.data.size(); k += 7) mb.data[k] = 0.75f;
            m.image.write_buffer(r.x0 + 3, r.y0 + 20, mb);
            layer.mask = std::move(m);
        }
        doc.layers.push_back(std::move(layer));
    }
    doc.next_layer_id = 6;
    return doc;
}

const auto write = psd_test::memory_sink_bytes;
const auto write_file = psd_test::file_sink_bytes;

struct Workers {
    explicit Workers(std::size_t n) { common::set_worker_count(n); }
    ~Workers() { common::set_worker_count(0); }
};

TEST(PsdParallelEncoding, SameBytesAsOneWorkerWhateverTheBudget) {
    psd::PsdEncodeBudget tiny;  // a batch per band, bands of a few rows, every path taken
    tiny.batch_bytes = 1;
    tiny.band_bytes = 3000;
    tiny.grouped_plane_bytes = 0;
    tiny.held_zip_bytes = 20000;
    psd::PsdEncodeBudget small;  // small planes grouped, batches of several bands
    small.batch_bytes = 200000;
    small.band_bytes = 40000;
    small.grouped_plane_bytes = 400000;
    small.held_zip_bytes = 1 << 20;

    using M = raster::ColourMode;
    using D = raster::SampleDepth;
    struct Case {
        M mode;
        D depth;
        std::uint32_t w, h;
    } cases[] = {
        {M::rgb, D::u8, 500, 700},
        {M::cmyk, D::u16, 300, 600},
        {M::rgb, D::f32, 260, 520},
        {M::gray, D::u8, 30010, 40},  // PSB
    };
    for (const Case& c : cases) {
        const raster::Document doc = document(c.mode, c.depth, c.w, c.h);
        Row one;
        {
            Workers w(1);
            one = write(doc, {});
        }
        ASSERT_GT(one.size(), std::size_t(c.w) * c.h / 4);
        Workers w(8);
        EXPECT_TRUE(write(doc, {}) == one) << c.w << " x " << c.h;
        EXPECT_TRUE(write(doc, small) == one) << c.w << " x " << c.h;
        EXPECT_TRUE(write(doc, tiny) == one) << c.w << " x " << c.h;
        EXPECT_TRUE(write_file(doc, tiny) == one) << c.w << " x " << c.h;
    }
}

// A refusal in the middle of the layers still comes out in file order, with every worker busy.
TEST(PsdParallelEncoding, FirstRefusalInFileOrder) {
    struct Limit {
        Limit() { psd::set_psd_length_limit_for_tests(50000); }
        ~Limit() { psd::set_psd_length_limit_for_tests(0xFFFFFFFFull); }
    };
    const raster::Document doc =
        document(raster::ColourMode::rgb, raster::SampleDepth::u8, 500, 700);
    Row one, many;
    {
        Limit l;
        Workers w(1);
        one = write(doc, {});
    }
    {
        Limit l;
        Workers w(8);
        psd::PsdEncodeBudget tiny;
        tiny.batch_bytes = 1;
        tiny.band_bytes = 5000;
        many = write(doc, tiny);
    }
    // Too large for PSD at this limit: both become the same PSB.
    ASSERT_GE(one.size(), 6u);
    EXPECT_EQ(one[5], 2);
    EXPECT_TRUE(many == one);
}

}  // namespace
}  // namespace parallel_test
