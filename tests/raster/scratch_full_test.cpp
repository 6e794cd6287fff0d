// A scratch file that cannot grow while the pool is over its budget: work that makes tiles stops
// with scratch_full and leaves the picture as it was, the eviction stops compressing tiles it
// cannot write, and the next try works once there is room again. Each case uses a small picture
// and a budget of a few tiles, so even a pool that spins ends in seconds.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "raster/document.h"
#include "raster/resample.h"
#include "raster/tile_pool.h"
#include "raster/tiled_image.h"
#include "temp_folder.h"

namespace scratch_full_test {

using namespace raster;
using raster_test::TempFolder;

namespace {

constexpr std::int32_t kSide = 1024, kGrown = 1536;       // 16 tiles, then 36
constexpr std::uint64_t kBudget = 16ULL * 256 * 256 * 4;  // the 16 tiles of the picture
constexpr std::uint32_t kNever = 1'000'000;               // faults that outlast any test

// Opaque RGB noise, which does not compress: every tile evicted needs its full size on disk.
Document noise_picture(const std::shared_ptr<TilePool>& pool) {
    Document d;
    d.pool = pool;
    d.width = d.height = std::uint32_t(kSide);
    TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
    FloatBuffer b = FloatBuffer::filled(kSide, kSide, 4, 1.0f);
    std::uint32_t v = 77;
    for (std::size_t i = 0; i < b.data.size(); ++i) {
        if (i % 4 == 3) continue;
        v = v * 1664525u + 1013904223u;
        b.data[i] = float(v >> 24) / 255.0f;
    }
    img.write_buffer(0, 0, b);
    d.layers.push_back(Layer::make(d.next_layer_id++, "Background", PixelContent{img}));
    return d;
}

std::uint64_t fingerprint(const Document& d) {
    const TiledImage& img = std::get<PixelContent>(d.layers.front().kind).image;
    std::uint64_t h = 1469598103934665603ULL;
    for (std::int32_t y = 0; y < std::int32_t(d.height); y += 256) {
        const FloatBuffer rows = img.read_rect({0, y, std::int32_t(d.width), y + 256});
        for (float f : rows.data) h = (h ^ std::uint64_t(f * 65535.0f)) * 1099511628211ULL;
    }
    return h;
}

std::uint64_t resized_fingerprint() {
    Document d = noise_picture(TilePool::create(TilePool::unlimited));
    EXPECT_TRUE(resize_document_image(d, kGrown, kGrown, ResampleFilter::bicubic).ok());
    return fingerprint(d);
}

// The resize refused with scratch_full and the picture untouched; then, after `make_room`, the
// same resize made in full and the pool back within its budget.
void stops_then_works(const std::shared_ptr<TilePool>& pool, const std::filesystem::path& folder,
                      const std::function<void()>& make_room) {
    Document doc = noise_picture(pool);
    const std::uint64_t before = fingerprint(doc);
    auto failed = resize_document_image(doc, kGrown, kGrown, ResampleFilter::bicubic);
    ASSERT_FALSE(failed.ok()) << "the resize ran to its end on a full scratch file";
    EXPECT_EQ(failed.error(), RasterOpError::scratch_full);
    EXPECT_EQ(doc.width, std::uint32_t(kSide));
    EXPECT_EQ(fingerprint(doc), before);
    EXPECT_EQ(pool->lost_tiles(), 0u);
    EXPECT_EQ(pool->scratch_folder(), folder);

    make_room();
    auto again = resize_document_image(doc, kGrown, kGrown, ResampleFilter::bicubic);
    ASSERT_TRUE(again.ok()) << "the next try, with room, is refused";
    EXPECT_EQ(doc.width, std::uint32_t(kGrown));
    EXPECT_EQ(fingerprint(doc), resized_fingerprint());
    EXPECT_FALSE(pool->scratch_full());
    EXPECT_GT(pool->tiles_written(), 0u);
    EXPECT_LE(pool->resident_bytes(), kBudget);
    EXPECT_EQ(pool->lost_tiles(), 0u);
}

// A folder on a tmpfs of `bytes` while it lives; not mounted where this user may not mount.
struct SmallDisk {
    TempFolder dir;
    bool mounted = false;
    explicit SmallDisk(std::uint64_t bytes) {
        mounted = ::geteuid() == 0 && ::mount("tmpfs", dir.path.c_str(), "tmpfs", 0,
                                              ("size=" + std::to_string(bytes)).c_str()) == 0;
    }
    bool grow(std::uint64_t bytes) {
        return ::mount("tmpfs", dir.path.c_str(), "tmpfs", MS_REMOUNT,
                       ("size=" + std::to_string(bytes)).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(dir.path.c_str(), MNT_DETACH);
    }
};

}  // namespace

TEST(ScratchFull, InjectedFailuresStopTheResizeUntilThereIsRoom) {
    enum class Fails : std::uint8_t { write, create };
    for (Fails fails : {Fails::write, Fails::create}) {
        SCOPED_TRACE(fails == Fails::write ? "write" : "create");
        TempFolder dir;
        auto pool = TilePool::create(kBudget, dir.path);
        std::atomic<std::uint32_t>& faults =
            fails == Fails::write ? pool->faults().write : pool->faults().create;
        faults = kNever;
        stops_then_works(pool, dir.path, [&] { faults = 0; });
    }
}

// What a failed write costs afterwards: passes while the pool stays over budget try again only
// now and then, and never compress a tile whose write already failed.
TEST(ScratchFull, AFailedWriteIsNotRetriedAtEveryPass) {
    TempFolder dir;
    auto pool = TilePool::create(kBudget, dir.path);
    pool->faults().write = kNever;
    Document doc = noise_picture(pool);
    std::vector<TileRef> more;
    SampleBuffer tile(SampleDepth::u8, 256 * 256 * 4);
    for (std::uint32_t i = 0; i < 4; ++i) {
        tile.u8()[i] = std::uint8_t(i + 1);
        more.push_back(Tile::make(pool, tile));
    }
    ASSERT_GT(pool->resident_bytes(), kBudget);
    EXPECT_TRUE(pool->scratch_full());
    for (int i = 0; i < 50; ++i) {
        pool->evict_tiles_to_scratch();
        (void)more[std::size_t(i) % more.size()]->load();
    }
    const std::uint32_t tried = kNever - pool->faults().write.load();
    EXPECT_GE(tried, 1u);
    EXPECT_LE(tried, 3u) << "every pass compressed and wrote the tiles again";
    EXPECT_EQ(pool->first_failure(), "the scratch file could not be written");
    // Back within the budget, the pool forgets the trouble; the next pass over it tries at once.
    more.clear();
    pool->faults().write = 0;
    EXPECT_FALSE(pool->scratch_full());
    more.push_back(Tile::make(pool, tile));
    EXPECT_LE(pool->resident_bytes(), kBudget);
    EXPECT_GT(pool->tiles_written(), 0u);
}

TEST(ScratchFull, AFullDiskStopsTheResizeUntilThereIsRoom) {
    // Room for three of the picture's tiles.
    SmallDisk disk(3 * 256 * 256 * 4 + 4096);
    if (!disk.mounted) GTEST_SKIP() << "a tmpfs cannot be mounted here";
    auto pool = TilePool::create(kBudget, disk.dir.path);
    stops_then_works(pool, disk.dir.path, [&] { ASSERT_TRUE(disk.grow(64ULL << 20)); });
    EXPECT_EQ(pool->first_failure(), "the scratch file could not be written");
}

}  // namespace scratch_full_test
