/*
 * Tests reading the preview picture out of a packed project file. ZipBuilder gathers entries and
 * turns them into the bytes of a ZIP archive, and read_packed_preview_bytes answers with an error,
 * an empty optional or the content of thumbnail.png. The refusal cases cover the form of the
 * mimetype entry, the limits and an entry that misstates its size. Cut archives and a stored
 * corpus then feed the reader broken input.
 */
#include "corvel_app/document/packed.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include "support/corpus.h"

using namespace corvel_app::document;

namespace {

// A minimal ZIP writer for fixtures: stored or raw-deflate entries, no ZIP64.
struct ZipBuilder {
    struct Item {
        std::string name;
        std::vector<std::uint8_t> data;
        bool deflate;
        std::uint64_t claimed_unpacked;  // what the directory says
    };
    std::vector<Item> items;

    // A negative claim means the true size of the text. Any other value goes into the headers as
    // it stands, so 50 bytes can claim to be 60.
    void add(std::string name, std::string text, bool deflate = false, long claim = -1) {
        std::vector<std::uint8_t> d(text.begin(), text.end());
        items.push_back({std::move(name), d, deflate, claim < 0 ? d.size() : std::uint64_t(claim)});
    }

    static void put16(std::vector<std::uint8_t>& o, unsigned v) {
        o.push_back(v & 255);
        o.push_back(v >> 8 & 255);
    }
    // Low half first, and low byte first in put16, as ZIP requires: 0x04034b50 comes out as the
    // bytes 50 4b 03 04.
    static void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
        put16(o, v & 0xFFFF);
        put16(o, v >> 16);
    }

    // Local headers and payloads go straight to out while the matching directory records gather in
    // cd, which is appended after the last entry. The end record then gives the directory's size
    // and offset.
    std::vector<std::uint8_t> build() const {
        std::vector<std::uint8_t> out, cd;
        for (const auto& it : items) {
            std::vector<std::uint8_t> payload = it.data;
            if (it.deflate) {
                z_stream z{};
                // Negative window bits give raw deflate without the zlib header and checksum,
                // which is what method 8 in a ZIP entry holds.
                deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
                // deflateBound gives room for the worst case, so the single Z_FINISH call can
                // complete. The buffer is then cut to total_out.
                payload.resize(deflateBound(&z, uLong(it.data.size())));
                z.next_in = const_cast<Bytef*>(it.data.data());
                z.avail_in = uInt(it.data.size());
                z.next_out = payload.data();
                z.avail_out = uInt(payload.size());
                deflate(&z, Z_FINISH);
                payload.resize(z.total_out);
                deflateEnd(&z);
            }
            // Taken before the local header is added, because the directory record must point at
            // the start of that header.
            std::uint32_t offset = std::uint32_t(out.size());
            put32(out, 0x04034b50);
            put16(out, 20);
            put16(out, 0);
            put16(out, it.deflate ? 8 : 0);
            put16(out, 0);
            put16(out, 0);
            // The CRC-32 stays zero here and in the directory, so a reader that compared it would
            // turn down even the good archives.
            put32(out, 0);
            put32(out, std::uint32_t(payload.size()));
            put32(out, std::uint32_t(it.claimed_unpacked));
            put16(out, unsigned(it.name.size()));
            put16(out, 0);
            out.insert(out.end(), it.name.begin(), it.name.end());
            out.insert(out.end(), payload.begin(), payload.end());
            put32(cd, 0x02014b50);
            put16(cd, 20);
            put16(cd, 20);
            put16(cd, 0);
            put16(cd, it.deflate ? 8 : 0);
            put16(cd, 0);
            put16(cd, 0);
            put32(cd, 0);
            put32(cd, std::uint32_t(payload.size()));
            put32(cd, std::uint32_t(it.claimed_unpacked));
            put16(cd, unsigned(it.name.size()));
            put16(cd, 0);
            put16(cd, 0);
            put16(cd, 0);
            put16(cd, 0);
            put32(cd, 0);
            put32(cd, offset);
            cd.insert(cd.end(), it.name.begin(), it.name.end());
        }
        std::uint32_t cd_offset = std::uint32_t(out.size());
        out.insert(out.end(), cd.begin(), cd.end());
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, unsigned(items.size()));
        put16(out, unsigned(items.size()));
        put32(out, std::uint32_t(cd.size()));
        put32(out, cd_offset);
        put16(out, 0);
        return out;
    }
};

const std::string kMime = "application/x-suite-project+zip";

}  // namespace

TEST(PackedPreview, FindsThePreviewOrNone) {
    ZipBuilder z;
    z.add("mimetype", kMime);
    z.add("manifest.json", "{}", true);
    z.add("thumbnail.png", std::string(5000, 'p'), true);
    auto r = read_packed_preview_bytes(z.build());
    ASSERT_TRUE(r.ok()) << r.error().message();
    // ok() says the archive could be read and has_value() says it holds a thumbnail. A missing one
    // is not an error, as the second archive shows.
    ASSERT_TRUE(r->has_value());
    EXPECT_EQ((*r)->size(), 5000u);

    ZipBuilder none;
    none.add("mimetype", kMime);
    auto n = read_packed_preview_bytes(none.build());
    ASSERT_TRUE(n.ok());
    EXPECT_FALSE(n->has_value());
}

TEST(PackedPreview, Refusals) {
    struct Case {
        const char* name;
        ZipBuilder zip;
        // In order: the number of entries, the unpacked bytes of the preview, and how many times
        // its packed size it may unpack to.
        PackedLimits limits;
        std::string error;
    };
    auto with = [](std::function<void(ZipBuilder&)> f) {
        ZipBuilder z;
        f(z);
        return z;
    };
    std::vector<Case> cases;
    cases.push_back({"mimetype compressed",
                     with([](ZipBuilder& z) { z.add("mimetype", kMime, true); }),
                     {},
                     "not a project file"});
    cases.push_back({"mimetype not first",
                     with([](ZipBuilder& z) {
                         z.add("a.txt", "x");
                         z.add("mimetype", kMime);
                     }),
                     {},
                     "not a project file"});
    cases.push_back({"mimetype without +zip",
                     with([](ZipBuilder& z) { z.add("mimetype", "application/x-suite-project"); }),
                     {},
                     "not a project file"});
    cases.push_back({"mimetype too long",
                     with([](ZipBuilder& z) {
                         // With its start and ending this makes 144 bytes, while the accepted
                         // kMime has 31.
                         z.add("mimetype", "application/x-suite-" + std::string(120, 'a') + "+zip");
                     }),
                     {},
                     "not a project file"});
    cases.push_back({"too many entries",
                     with([](ZipBuilder& z) {
                         z.add("mimetype", kMime);
                         z.add("b", "");
                         z.add("c", "");
                     }),
                     {2, 1 << 20, 1000},
                     "over a limit: 3 entries"});
    cases.push_back({"preview too large",
                     with([](ZipBuilder& z) {
                         z.add("mimetype", kMime);
                         z.add("thumbnail.png", std::string(101, 'x'));
                     }),
                     {10, 100, 1000},
                     "over a limit: thumbnail.png unpacks to 101 bytes"});
    cases.push_back({"packed too tightly",
                     with([](ZipBuilder& z) {
                         z.add("mimetype", kMime);
                         // Two mebibytes stay under the size limit of 16, but zeros deflate to
                         // about 2 KB, near 1000 to 1 and far past the ratio of 100.
                         z.add("thumbnail.png", std::string(2 << 20, 0), true);
                     }),
                     {10, 16 << 20, 100},
                     ""});
    cases.push_back({"size lies",
                     with([](ZipBuilder& z) {
                         z.add("mimetype", kMime);
                         z.add("thumbnail.png", std::string(50, 'x'), true, 60);
                     }),
                     {},
                     "damaged: thumbnail.png is not the size it claims"});
    for (auto& c : cases) {
        auto r = read_packed_preview_bytes(c.zip.build(), c.limits);
        ASSERT_FALSE(r.ok()) << c.name;
        // An empty error marks the ratio case, where the first 33 characters of the message are
        // compared and the rest is left open.
        if (!c.error.empty())
            EXPECT_EQ(r.error().message(), c.error) << c.name;
        else
            EXPECT_EQ(r.error().message().substr(0, 33), "over a limit: thumbnail.png is pa")
                << c.name;
    }
}

TEST(PackedPreview, TruncatedArchivesNeverCrash) {
    ZipBuilder z;
    z.add("mimetype", kMime);
    z.add("thumbnail.png", std::string(3000, 'q'), true);
    auto full = z.build();
    // n stays below the full size, so each cut loses at least part of the end record and has to be
    // refused. The first round tries an empty input.
    for (std::size_t n = 0; n < full.size(); n += 7) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + long(n));
        EXPECT_FALSE(read_packed_preview_bytes(cut).ok()) << n;
    }
}

TEST(PackedPreview, FuzzCorpusReplays) {
    test_support::replay_corpus("packed_preview", [](const std::uint8_t* d, std::size_t n) {
        (void)read_packed_preview_bytes({d, n});
    });
}
