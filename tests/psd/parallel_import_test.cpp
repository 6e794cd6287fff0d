// Layers decoded side by side on the worker pool: the document one worker makes is the document
// eight make, sample for sample, and both hold exactly the samples the file stores, for every
// plane form, depth and PSB; a damaged plane gives the same answer with any worker count.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <mutex>

#include "common/pool.h"
#include "psd/import.h"
#include "psd_builder.h"
#include "support/temp_folder.h"

namespace parallel_import_test {

using namespace psd_test;

namespace {

std::shared_ptr<raster::TilePool> pool() {
    static auto p = raster::TilePool::create(raster::TilePool::unlimited);
    return p;
}

// The stored sample of layer `l`, channel `c` at (x, y), as an 8-bit value never 0 (a pixel of
// alpha 0 would let the tile store drop its colour).
std::uint8_t sample8(int l, int c, std::uint32_t x, std::uint32_t y) {
    return std::uint8_t(1 + (x * 7 + y * 3 + unsigned(c) * 50 + unsigned(l) * 11) % 254);
}

// The row's samples big-endian at `bps` bytes: 16-bit spreads the byte over both, 32-bit is a
// float in [0, 1].
Bytes row_bytes(int l, int c, std::uint32_t w, std::uint32_t y, unsigned bps) {
    Out o;
    for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint8_t v = sample8(l, c, x, y);
        if (bps == 1)
            o.u8(v);
        else if (bps == 2)
            o.u16(unsigned(v) * 257u + (x & 1));
        else
            o.f32(float(v) / 255.0f + float(x % 3) * 1e-4f);
    }
    return o.b;
}

float expected(int l, int c, std::uint32_t x, std::uint32_t y, unsigned bps) {
    const std::uint8_t v = sample8(l, c, x, y);
    if (bps == 1) return float(v) * (1.0f / 255.0f);
    if (bps == 2) return float(unsigned(v) * 257u + (x & 1)) * (1.0f / 65535.0f);
    return float(v) / 255.0f + float(x % 3) * 1e-4f;
}

Bytes zlib(const Bytes& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    Bytes out(n);
    compress(out.data(), &n, raw.data(), uLong(raw.size()));
    out.resize(n);
    return out;
}

// PackBits: runs of three or more equal bytes repeat, the rest are literals of up to 128.
Bytes pack_row(const Bytes& r) {
    Bytes out;
    std::size_t i = 0;
    while (i < r.size()) {
        std::size_t run = 1;
        while (i + run < r.size() && run < 128 && r[i + run] == r[i]) ++run;
        if (run >= 3) {
            out.push_back(std::uint8_t(257 - run));
            out.push_back(r[i]);
            i += run;
            continue;
        }
        std::size_t lit = 0;
        while (i + lit < r.size() && lit < 128 &&
               !(i + lit + 2 < r.size() && r[i + lit] == r[i + lit + 1] &&
                 r[i + lit] == r[i + lit + 2]))
            ++lit;
        out.push_back(std::uint8_t(lit - 1));
        out.insert(out.end(), r.begin() + std::ptrdiff_t(i), r.begin() + std::ptrdiff_t(i + lit));
        i += lit;
    }
    return out;
}

// The prediction step of zip with prediction, undone by the reader.
Bytes predict_row(const Bytes& r, unsigned bps) {
    Bytes out = r;
    if (bps == 1) {
        for (std::size_t k = r.size(); k-- > 1;) out[k] = std::uint8_t(r[k] - r[k - 1]);
    } else if (bps == 2) {
        for (std::size_t k = r.size() / 2; k-- > 1;) {
            const unsigned v =
                unsigned(r[2 * k] << 8 | r[2 * k + 1]) - unsigned(r[2 * k - 2] << 8 | r[2 * k - 1]);
            out[2 * k] = std::uint8_t(v >> 8);
            out[2 * k + 1] = std::uint8_t(v);
        }
    } else {
        const std::size_t w = r.size() / 4;
        Bytes planes(r.size());
        for (std::size_t k = 0; k < w; ++k)
            for (int b = 0; b < 4; ++b) planes[std::size_t(b) * w + k] = r[4 * k + std::size_t(b)];
        out = planes;
        for (std::size_t k = planes.size(); k-- > 1;)
            out[k] = std::uint8_t(planes[k] - planes[k - 1]);
    }
    return out;
}

Bytes plane(int l, int c, std::uint32_t w, std::uint32_t h, unsigned bps, std::uint16_t code,
            bool psb) {
    Out o;
    o.u16(code);
    if (code == 0) {
        for (std::uint32_t y = 0; y < h; ++y) o.bytes(row_bytes(l, c, w, y, bps));
    } else if (code == 1) {
        Out table;
        Bytes rows;
        for (std::uint32_t y = 0; y < h; ++y) {
            const Bytes p = pack_row(row_bytes(l, c, w, y, bps));
            psb ? table.u32(std::uint32_t(p.size())) : table.u16(unsigned(p.size()));
            rows.insert(rows.end(), p.begin(), p.end());
        }
        o.bytes(table.b);
        o.bytes(rows);
    } else {
        Bytes all;
        for (std::uint32_t y = 0; y < h; ++y) {
            Bytes r = row_bytes(l, c, w, y, bps);
            if (code == 3) r = predict_row(r, bps);
            all.insert(all.end(), r.begin(), r.end());
        }
        o.bytes(zlib(all));
    }
    return o.b;
}

struct Placed {
    std::int32_t left, top;
    std::uint32_t w, h;
};

// Layers taller than a tile row and off the tile grid, some reaching above the canvas, each
// with its own plane form; the odd ones carry a mask of their own rectangle.
File layered(std::uint16_t depth, bool psb, std::uint16_t form_offset) {
    File f;
    f.version = psb ? 2 : 1;
    f.depth = depth;
    f.width = 700;
    f.height = 900;
    f.channels = 4;
    f.has_layer_section = true;
    const unsigned bps = depth / 8;
    const Placed places[] = {{0, 0, 700, 900},   {-30, -300, 130, 700}, {77, 260, 300, 520},
                             {500, 11, 1, 600},  {3, 511, 420, 258},    {250, -5, 64, 900},
                             {600, 700, 90, 90}, {10, 100, 500, 257}};
    int l = 0;
    for (const Placed& p : places) {
        Record r;
        r.name = "L" + std::to_string(l);
        r.left = p.left;
        r.top = p.top;
        r.right = p.left + std::int32_t(p.w);
        r.bottom = p.top + std::int32_t(p.h);
        const std::uint16_t code = std::uint16_t((l + form_offset) % 4);
        const std::int16_t ids[4] = {0, 1, 2, -1};
        for (int c = 0; c < 4; ++c)
            r.channels.push_back({ids[c], plane(l, c, p.w, p.h, bps, code, psb)});
        if (l % 2 == 1) {
            Out m;
            m.u32(std::uint32_t(r.top));
            m.u32(std::uint32_t(r.left));
            m.u32(std::uint32_t(r.bottom));
            m.u32(std::uint32_t(r.right));
            m.u8(255);
            m.u8(0);
            m.u16(0);
            r.mask = m.b;
            r.channels.push_back({-2, plane(l, 3 + l, p.w, p.h, bps, code, psb)});
        }
        f.layers.push_back(std::move(r));
        ++l;
    }
    f.image_data = {0, 0};
    return f;
}

psd::ReadResult<raster::Document> import_with(const Bytes& b, std::size_t workers) {
    common::set_worker_count(workers);
    auto doc = psd::import_psd_document(b, raster::DecodeLimits::opening(), pool());
    common::set_worker_count(0);
    return doc;
}

}  // namespace

TEST(PsdParallelImport, AnyWorkerCountGivesTheStoredSamples) {
    for (std::uint16_t depth : {8, 16, 32})
        for (bool psb : {false, true})
            for (std::uint16_t offset : {0, 2}) {
                SCOPED_TRACE(std::to_string(depth) + " bits" + (psb ? ", PSB" : "") +
                             ", first form " + std::to_string(offset));
                const File f = layered(depth, psb, offset);
                const Bytes bytes = build(f);
                auto one = import_with(bytes, 1);
                auto eight = import_with(bytes, 8);
                ASSERT_TRUE(one.ok()) << one.error().message;
                ASSERT_TRUE(eight.ok()) << eight.error().message;
                ASSERT_EQ(one->layers.size(), f.layers.size());
                ASSERT_EQ(eight->layers.size(), f.layers.size());
                const unsigned bps = depth / 8;
                for (std::size_t l = 0; l < f.layers.size(); ++l) {
                    const Record& r = f.layers[l];
                    const raster::Rect rect{r.left, r.top, r.right, r.bottom};
                    const raster::FloatBuffer a = one->layers[l].content_image()->read_rect(rect);
                    const raster::FloatBuffer b = eight->layers[l].content_image()->read_rect(rect);
                    ASSERT_EQ(a.data, b.data) << "layer " << l;
                    // Every band and the last row, on a grid quick under the sanitizer.
                    std::vector<std::uint32_t> ys;
                    for (std::uint32_t y = 0; y < rect.height(); y += 7) ys.push_back(y);
                    ys.push_back(rect.height() - 1);
                    for (std::uint32_t y : ys)
                        for (std::uint32_t x = 0; x < rect.width(); x += 5)
                            for (int c = 0; c < 4; ++c)
                                ASSERT_EQ(a.pixel(x, y)[c], expected(int(l), c, x, y, bps))
                                    << "layer " << l << " at " << x << "," << y << " channel " << c;
                    ASSERT_EQ(bool(one->layers[l].mask), l % 2 == 1);
                    if (!one->layers[l].mask) continue;
                    const raster::FloatBuffer ma = one->layers[l].mask->image.read_rect(rect);
                    const raster::FloatBuffer mb = eight->layers[l].mask->image.read_rect(rect);
                    ASSERT_EQ(ma.data, mb.data) << "mask " << l;
                    // Masks are 8-bit: the stored sample, rounded to a byte.
                    for (std::uint32_t y = 0; y < rect.height(); y += 37)
                        for (std::uint32_t x = 0; x < rect.width(); x += 13)
                            ASSERT_NEAR(ma.pixel(x, y)[0], expected(int(l), 3 + int(l), x, y, bps),
                                        0.5f / 255 + 1e-6f)
                                << "mask " << l << " at " << x << "," << y;
                }
            }
}

TEST(PsdParallelImport, TheFirstDamageInFileOrderIsTheAnswer) {
    // Damage in several layers' later bands: the earliest in file order is reported, however
    // many workers decode the bands side by side.
    File f = layered(8, false, 2);
    auto truncate_plane = [&](std::size_t l, std::size_t keep) {
        Bytes& d = f.layers[l].channels[0].data;
        d.resize(std::min(d.size(), keep));
    };
    truncate_plane(2, 300 * 400 + 2);  // raw: ends in its second band
    truncate_plane(5, 30);             // zip with prediction: ends in its first row
    truncate_plane(7, 10);             // PackBits: its row table is cut, found before any row
    const Bytes bytes = build(f);
    for (std::size_t workers : {1, 3, 8}) {
        auto doc = import_with(bytes, workers);
        ASSERT_FALSE(doc.ok()) << workers;
        EXPECT_EQ(doc.error(), psd::ReadError::damaged("short raw channel")) << workers;
    }
}

TEST(PsdParallelImport, WideLayersOfManyBandsOpenOnEveryWorkerCount) {
    // Bands wide enough that making their tiles runs parallel work of its own, many bands per
    // layer: a worker waiting on its band's tiles may pick up another band of the same layer.
    // Every open finishes with the stored samples, also in a pool whose budget holds a tenth of
    // the layers, where workers move tiles to the scratch file side by side as they decode.
    File f;
    f.depth = 8;
    f.width = 1400;
    f.height = 2100;
    f.channels = 4;
    f.has_layer_section = true;
    for (int l = 0; l < 3; ++l) {
        Record r;
        r.name = "W" + std::to_string(l);
        r.left = -7 * l;
        r.top = 5 * l;
        r.right = r.left + 1400;
        r.bottom = r.top + 2050;
        const std::int16_t ids[4] = {0, 1, 2, -1};
        for (int c = 0; c < 4; ++c)
            r.channels.push_back({ids[c], plane(l, c, 1400, 2050, 1, std::uint16_t(l % 2), false)});
        f.layers.push_back(std::move(r));
    }
    f.image_data = {0, 0};
    const Bytes bytes = build(f);
    test_support::TempFolder dir("lumara-psd-parallel");
    const std::uint64_t budget = 3ull * 1400 * 2050 * 4 / 10;
    for (std::size_t workers : {8, 3, 8, 15})
        for (bool tight : {false, true}) {
            SCOPED_TRACE(std::to_string(workers) + " workers" + (tight ? ", tight budget" : ""));
            auto tight_pool = raster::TilePool::create(budget, dir.path);
            common::set_worker_count(workers);
            auto doc = psd::import_psd_document(bytes, raster::DecodeLimits::opening(),
                                                tight ? tight_pool : pool());
            common::set_worker_count(0);
            ASSERT_TRUE(doc.ok()) << doc.error().message;
            if (tight) {
                EXPECT_GT(tight_pool->tiles_written(), 0u);
                tight_pool->evict_tiles_to_scratch();
                EXPECT_LE(tight_pool->resident_bytes(), budget);
            }
            for (std::size_t l = 0; l < f.layers.size(); ++l) {
                const Record& r = f.layers[l];
                const raster::FloatBuffer a =
                    doc->layers[l].content_image()->read_rect({r.left, r.top, r.right, r.bottom});
                for (std::uint32_t y = 0; y < a.height; y += 97)
                    for (std::uint32_t x = 0; x < a.width; x += 89)
                        for (int c = 0; c < 4; ++c)
                            ASSERT_EQ(a.pixel(x, y)[c], expected(int(l), c, x, y, 1))
                                << "layer " << l << " at " << x << "," << y;
            }
            EXPECT_EQ(tight_pool->lost_tiles(), 0u);
        }
}

TEST(PsdParallelImport, AWindowOffTheLayerHoldsItsSamplesAndTheDefaultsAround) {
    // A window reaching past the layer on every side, off the tile grid, with a plane the
    // record does not have: inside the layer the stored samples, elsewhere each request's
    // default, on every depth and worker count.
    struct Window {
        std::size_t layer;
        raster::Rect rect;
    };
    const Window windows[] = {
        {1, {-300, -400, 390, 460}},  // reaches past all four sides of a layer above the canvas
        {2, {100, 300, 360, 700}},    // inside, off the grid
        {3, {-20, 0, 540, 30}},       // a one-pixel-wide layer in a wide window
        {6, {512, 768, 768, 1024}},   // exactly one tile, the layer in its corner
    };
    // Defaults every depth holds exactly; the stored samples are never 0 nor 1.
    const std::vector<psd::ChannelRequest> requests = {{0, 1.0f}, {9, 1.0f}, {2, 0.0f}, {-1, 1.0f}};
    const int channel_of[4] = {0, -1, 2, 3};  // the file's channel each request reads
    for (std::uint16_t depth : {8, 16, 32}) {
        const File f = layered(depth, false, 1);
        const Bytes bytes = build(f);
        auto file = psd::read_psd_header(bytes, raster::DecodeLimits::opening());
        ASSERT_TRUE(file.ok()) << file.error().message;
        const unsigned bps = depth / 8;
        const raster::SampleDepth sd = depth == 8    ? raster::SampleDepth::u8
                                       : depth == 16 ? raster::SampleDepth::u16
                                                     : raster::SampleDepth::f32;
        for (const Window& w : windows)
            for (std::size_t workers : {1, 6}) {
                SCOPED_TRACE(std::to_string(depth) + " bits, layer " + std::to_string(w.layer) +
                             ", " + std::to_string(workers) + " workers");
                raster::TiledImage img =
                    raster::TiledImage::new_layer_image(pool(), raster::ColourMode::rgb, sd);
                common::set_worker_count(workers);
                auto st = psd::read_layer_channels(*file, w.layer, requests, w.rect, img);
                common::set_worker_count(0);
                ASSERT_TRUE(st.ok()) << st.error().message;
                const Record& r = f.layers[w.layer];
                const raster::FloatBuffer got = img.read_rect(w.rect);
                for (std::uint32_t y = 0; y < w.rect.height(); ++y)
                    for (std::uint32_t x = 0; x < w.rect.width(); ++x) {
                        const std::int64_t X = w.rect.x0 + std::int64_t(x);
                        const std::int64_t Y = w.rect.y0 + std::int64_t(y);
                        const bool inside =
                            X >= r.left && X < r.right && Y >= r.top && Y < r.bottom;
                        for (int c = 0; c < 4; ++c) {
                            const float want = inside && channel_of[c] >= 0
                                                   ? expected(int(w.layer), channel_of[c],
                                                              std::uint32_t(X - r.left),
                                                              std::uint32_t(Y - r.top), bps)
                                                   : requests[std::size_t(c)].default_value;
                            ASSERT_EQ(got.pixel(x, y)[c], want)
                                << "at " << X << "," << Y << " channel " << c;
                        }
                    }
            }
    }
}

// The bytes an import says it is done with are never read again: scrambled the moment they are
// handed over, while other layers still decode, they change nothing in the document. Together
// they are every plane's data, each byte once, and nothing of the header or the records.
TEST(PsdParallelImport, BytesHandedBackAreNotReadAgain) {
    for (std::uint16_t offset : {0, 1, 2, 3}) {
        SCOPED_TRACE("first form " + std::to_string(offset));
        const File f = layered(8, false, offset);
        Bytes bytes = build(f);
        const auto plain = import_with(bytes, 8);
        ASSERT_TRUE(plain.ok()) << plain.error().message;
        std::vector<bool> handed(bytes.size(), false);
        std::size_t first = bytes.size(), calls = 0, twice = 0;
        std::mutex lock;
        auto scrambled = psd::import_psd_document(
            bytes, raster::DecodeLimits::opening(), pool(), [&](psd::Bytes done) {
                std::lock_guard g(lock);
                ++calls;
                const std::size_t at = std::size_t(done.data() - bytes.data());
                first = std::min(first, at);
                for (std::size_t k = at; k < at + done.size(); ++k) {
                    twice += handed[k];
                    handed[k] = true;
                    bytes[k] ^= 0x5A;
                }
            });
        ASSERT_TRUE(scrambled.ok()) << scrambled.error().message;
        EXPECT_EQ(calls, 4 * f.layers.size() + f.layers.size() / 2);  // colour, alpha, masks
        EXPECT_EQ(twice, 0u);
        EXPECT_GT(first, 26u + 4 + 4);  // past the header and the section lengths
        for (std::size_t l = 0; l < f.layers.size(); ++l) {
            const Record& r = f.layers[l];
            const raster::Rect rect{r.left, r.top, r.right, r.bottom};
            EXPECT_EQ(plain->layers[l].content_image()->read_rect(rect).data,
                      scrambled->layers[l].content_image()->read_rect(rect).data)
                << "layer " << l;
            if (plain->layers[l].mask) {
                EXPECT_EQ(plain->layers[l].mask->image.read_rect(rect).data,
                          scrambled->layers[l].mask->image.read_rect(rect).data)
                    << "mask " << l;
            }
        }
    }
}

}  // namespace parallel_import_test
