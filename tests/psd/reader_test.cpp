// The file frame and the layer section: crafted files, each damaged in one field, must give the
// exact message; valid edge values must read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "psd/reader.h"
#include "psd_builder.h"

namespace reader_test {

using namespace psd_test;
using psd::ReadError;

namespace {

// Tests copy these limits and tighten one field, so that the changed value alone decides the
// refusal.
const raster::DecodeLimits opening = raster::DecodeLimits::opening();

psd::ReadResult<psd::PsdFile> read(const Bytes& b, const raster::DecodeLimits& lim = opening) {
    return psd::read_psd_header(b, lim);
}

// A success becomes "<ok>", so a file that reads when it should not shows up as a plain text
// mismatch, and error() is not asked of a good result.
std::string message(const Bytes& b, const raster::DecodeLimits& lim = opening) {
    auto r = read(b, lim);
    return r.ok() ? std::string("<ok>") : r.error().message;
}

// Overwrites in place, high byte first, so the file keeps its size and later offsets stay valid.
// The index is unchecked: at + 1 must lie inside b.
void put_u16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = std::uint8_t(v >> 8);
    b[at + 1] = std::uint8_t(v);
}
void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    put_u16(b, at, v >> 16);
    put_u16(b, at + 2, v & 0xFFFF);
}

// The layer covers the default 4 x 2 canvas exactly, so each of its four channels holds 2 code
// bytes and 8 samples, 10 bytes in all.
File one_layer_file() {
    File f;
    f.layers.push_back(rgba_layer("A", 0, 0, 4, 2, 10, 20, 30, 255));
    return f;
}

}  // namespace

// The cases damage a default file without layers. The header has the version at offset 4, channels
// at 12, height at 14, width at 18, depth at 22 and mode at 24. Colour mode data and resources are
// empty, so the three section lengths follow directly at 26, 30 and 34; content in either section
// would move the later ones.
TEST(PsdHeader, DamagedAndRefusedHeadersGiveTheirMessages) {
    const Bytes good = build(File{});
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
        // Unsupported modes and depths are expected with an empty message, so the kind is what
        // separates them from damage.
        ReadError::Kind kind;
    };
    // Works on a fresh copy for each case, so that no damage carries over into the next one.
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    File psb;
    psb.version = 2;
    std::vector<Case> cases = {
        {"three bytes", Bytes{'8', 'B', 'P'}, "the file ends early", ReadError::Kind::damaged},
        {"signature", with([](Bytes& b) { b[3] = 'X'; }), "not a PSD file",
         ReadError::Kind::damaged},
        {"version 3", with([](Bytes& b) { put_u16(b, 4, 3); }), "unknown PSD version",
         ReadError::Kind::damaged},
        {"20 bytes", Bytes(good.begin(), good.begin() + 20), "the file ends early",
         ReadError::Kind::damaged},
        {"width 30001", with([](Bytes& b) { put_u32(b, 18, 30001); }), "impossible canvas size",
         ReadError::Kind::damaged},
        {"height 0", with([](Bytes& b) { put_u32(b, 14, 0); }), "impossible canvas size",
         ReadError::Kind::damaged},
        {"size before channels", with([](Bytes& b) {
             // Both fields are wrong here, and the expected message shows that the size is judged
             // before the channel count.
             put_u32(b, 14, 0);
             put_u16(b, 12, 0);
         }),
         "impossible canvas size", ReadError::Kind::damaged},
        {"channels 0", with([](Bytes& b) { put_u16(b, 12, 0); }), "impossible channel count",
         ReadError::Kind::damaged},
        {"channels 57", with([](Bytes& b) { put_u16(b, 12, 57); }), "impossible channel count",
         ReadError::Kind::damaged},
        {"indexed", with([](Bytes& b) { put_u16(b, 24, 2); }), "", ReadError::Kind::unsupported},
        {"bitmap", with([](Bytes& b) { put_u16(b, 24, 0); }), "", ReadError::Kind::unsupported},
        {"depth 1", with([](Bytes& b) { put_u16(b, 22, 1); }), "", ReadError::Kind::unsupported},
        {"multichannel", with([](Bytes& b) { put_u16(b, 24, 7); }), "",
         ReadError::Kind::unsupported},
        {"bitmap at depth 1", with([](Bytes& b) {
             // Mode, depth and channel count agree with each other in this header, so the refusal
             // is for lack of support and not for damage.
             put_u16(b, 24, 0);
             put_u16(b, 22, 1);
             put_u16(b, 12, 1);
         }),
         "", ReadError::Kind::unsupported},
        {"colour mode data past the end", with([](Bytes& b) { put_u32(b, 26, 1000); }),
         "the file ends early", ReadError::Kind::damaged},
        {"resources past the end", with([](Bytes& b) { put_u32(b, 30, 0xFFFFFFF0u); }),
         "the file ends early", ReadError::Kind::damaged},
        {"layer section past the end", with([](Bytes& b) { put_u32(b, 34, 0x7FFFFFFF); }),
         "the file ends early", ReadError::Kind::damaged},
    };
    for (const auto& c : cases) {
        auto r = read(c.bytes);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().message, c.message) << c.what;
        EXPECT_EQ(r.error().kind, c.kind) << c.what;
    }
    // 56 is the highest channel count that reads, next to the refused 57. The file still carries
    // image data for 3 channels, so this step does not compare the image data's size with the
    // header.
    EXPECT_TRUE(read(with([](Bytes& b) { put_u16(b, 12, 56); })).ok());
}

// First a width of 30001, refused above in a version 1 file, must pass in version 2. Then files
// that are valid by format must be refused by the limits the caller hands in.
TEST(PsdHeader, CanvasMeetsTheFormatRangeThenTheCallersLimits) {
    File f;
    f.version = 2;
    f.width = 30001;
    f.height = 1;
    f.channels = 1;
    f.mode = 1;
    auto r = read(build(f));
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(r->header.psb);

    File wide;
    // 5000 is within the format's range, so the refusal comes from the preview limits.
    wide.width = 5000;
    wide.height = 10;
    EXPECT_EQ(message(build(wide), raster::DecodeLimits::preview()),
              "one side is longer than allowed");
    raster::DecodeLimits lim = opening;
    // The default canvas has 4 * 2 = 8 pixels, one more than this allows.
    lim.max_pixels = 7;
    EXPECT_EQ(message(build(File{}), lim), "more pixels than allowed");
    lim = opening;
    // Even at one byte per pixel the 8 pixels need more than 7 bytes. The pixel limit is back at
    // its opening value, so it cannot answer first.
    lim.max_decoded_bytes = 7;
    auto e = read(build(File{}), lim);
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error(), ReadError::limit("decoded pixels exceed the memory limit"));
}

// The file gets a resource, a layer and a global block, so that cuts also fall inside filled
// sections and not just between empty ones.
TEST(PsdHeader, EveryTruncationBeforeTheImageDataEndsEarly) {
    File f = one_layer_file();
    resource(f.resources, 1005, Bytes(16, 0));
    f.globals.push_back({"Patt", Bytes(8, 1)});
    const Bytes whole = build(f);
    auto full = read(whole);
    ASSERT_TRUE(full.ok());
    // The image data runs to the end of the file, so its size taken from the whole gives the
    // offset where it starts.
    const std::size_t image_start = whole.size() - full->image_data.size();
    // n is the number of bytes kept: 0 tests an empty file, and the last cut stops one byte short
    // of the image data.
    for (std::size_t n = 0; n < image_start; ++n) {
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        auto r = read(cut);
        ASSERT_FALSE(r.ok()) << n;
        EXPECT_EQ(r.error().message, "the file ends early") << n;
    }
}

TEST(PsdResources, RecordsLimitsAndMetadata) {
    Bytes res;
    // The value starts with 0x1C, which is 28, and its unit field holds 2, for centimetres: 28 *
    // 2.54 gives the 71.12 per inch expected below.
    resource(res, 1005, {0, 0x1C, 0, 0, 0, 2, 0, 1, 0, 0x1C, 0, 0, 0, 2, 0, 1});
    resource(res, 1039, {1, 2, 3});
    // A second resource with the same id: the profile expected below is {1, 2, 3}, so the first
    // one wins. Both have an odd size, so the records after them are found only if the pad byte is
    // stepped over.
    resource(res, 1039, {9});
    resource(res, 1059, {4, 5});
    resource(res, 1060, {6});
    resource(res, 1028, {7, 7});
    // "MeSa" is accepted as a signature as well as "8BIM", which makes this the seventh entry.
    resource(res, 4000, {8}, "MeSa");
    auto list = psd::read_psd_image_resources(res, 1 << 20);
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->size(), 7u);
    EXPECT_EQ((*list)[6].id, 4000);
    auto meta = psd::read_psd_resolution(*list, 1 << 20);
    ASSERT_TRUE(meta.resolution);
    EXPECT_NEAR(*meta.resolution, 71.12, 1e-9);
    EXPECT_EQ(meta.icc, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(meta.exif, (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(meta.xmp, (std::vector<std::uint8_t>{6}));
    EXPECT_EQ(meta.iptc, (std::vector<std::uint8_t>{7, 7}));
    // The second argument caps the size of a metadata item: the 3-byte profile is left out at a
    // cap of 2, without an error.
    EXPECT_FALSE(psd::read_psd_resolution(*list, 2).icc);

    Bytes per_inch;
    // 0x48 is 72 and the unit field is 1, for inches, so the value comes back unconverted. Both
    // caps are 0 below, yet the 16 bytes of resource 1005 are still kept and used.
    resource(per_inch, 1005, {0, 0x48, 0, 0, 0, 1, 0, 1, 0, 0x48, 0, 0, 0, 1, 0, 1});
    EXPECT_EQ(psd::read_psd_resolution(*psd::read_psd_image_resources(per_inch, 0), 0).resolution,
              72.0);

    // A foreign signature ends the list quietly.
    Bytes foreign = res;
    resource(foreign, 1, {1}, "XXXX");
    // This record is well formed, but the count stays at 7: reading does not resume after the
    // foreign one.
    resource(foreign, 2, {1});
    EXPECT_EQ(psd::read_psd_image_resources(foreign, 1 << 20)->size(), 7u);
}

// Resources above the given size are dropped from the list, except 4077, 4078 and 1005, which stay
// whatever their size here. Raising the threshold to 64 MiB keeps all four, so it is the size and
// not the id that removes 3000.
TEST(PsdResources, SizeThresholdSparesTheProgramsOwnResources) {
    // 2 MiB, twice the 1 MiB threshold used below.
    Bytes big(2 << 20, 0x5A);
    Bytes res;
    resource(res, 3000, big);
    resource(res, 4077, big);
    resource(res, 4078, big);
    resource(res, 1005, Bytes(16, 0));
    auto kept_all = psd::read_psd_image_resources(res, 64 << 20);
    ASSERT_TRUE(kept_all.ok());
    EXPECT_EQ(kept_all->size(), 4u);
    auto small = psd::read_psd_image_resources(res, 1 << 20);
    ASSERT_TRUE(small.ok());
    ASSERT_EQ(small->size(), 3u);
    EXPECT_EQ((*small)[0].id, 4077);
    EXPECT_EQ((*small)[0].data.size(), big.size());
    EXPECT_EQ((*small)[1].id, 4078);
    EXPECT_EQ((*small)[2].id, 1005);
    // Skipped or not, a resource must lie inside its section.
    Bytes cut(res.begin(), res.begin() + 100);
    // The cut leaves the 12 bytes before the data and 88 of the 2 MiB of resource 3000. That
    // resource would be dropped for its size, but its bounds are still checked.
    EXPECT_EQ(psd::read_psd_image_resources(cut, 1 << 20).error().message, "the file ends early");
}

TEST(PsdResources, TenThousandAreAllowed) {
    Bytes res;
    // Empty resources take 12 bytes each, so the list stays small, and a size of 0 is not above
    // the threshold of 0, so each one is counted.
    for (int i = 0; i < 10'000; ++i) resource(res, 2000, {});
    EXPECT_EQ(psd::read_psd_image_resources(res, 0)->size(), 10'000u);
    // The same section with one more entry, 10'001, must fail instead of being cut short.
    resource(res, 2000, {});
    auto r = psd::read_psd_image_resources(res, 0);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), ReadError::limit("too many image resources"));
}

// Trailing zero units are dropped, and a surrogate without its partner turns into U+FFFD while the
// unit after it survives. The pair D83D DE00 is 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, which is
// F0 9F 98 80 in UTF-8.
TEST(PsdUnicode, SurrogatesNulsAndLimit) {
    struct Case {
        std::vector<std::uint16_t> units;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{'A', 0, 0}, "A"},
        {{0, 0}, ""},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{'x', 0xD83D}, "x\xEF\xBF\xBD"},
        {{0xD83D, 'y'}, "\xEF\xBF\xBDy"},
        {{0xDE00, 'z'}, "\xEF\xBF\xBDz"},
        {{0xE9, 0x20AC}, "\xC3\xA9\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        Out o;
        o.u32(std::uint32_t(c.units.size()));
        for (auto u : c.units) o.u16(u);
        psd::PsdReader r(o.b);
        auto t = psd::read_psd_unicode_string(r, 100);
        ASSERT_TRUE(t.ok());
        EXPECT_EQ(*t, c.text);
        // Dropped zero units must be consumed too, or the caller would go on reading in the middle
        // of the string.
        EXPECT_EQ(r.remaining(), 0u);
    }
    Out o;
    // No units follow the count. The limit error, and not an early end, shows that the count is
    // judged before the text is read.
    o.u32(101);
    psd::PsdReader r(o.b);
    EXPECT_EQ(psd::read_psd_unicode_string(r, 100).error(),
              ReadError::limit("a text string is longer than allowed"));
}

// With merged_alpha the builder stores the count as -3; the reader must still return 3 layers and
// report the sign separately.
TEST(PsdLayerRecords, CountsAndMergedAlpha) {
    File f;
    for (int i = 0; i < 3; ++i)
        f.layers.push_back(rgba_layer("L" + std::to_string(i), 0, 0, 2, 1, 1, 2, 3, 4));
    f.merged_alpha = true;
    auto r = read(build(f));
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->layers.size(), 3u);
    EXPECT_TRUE(r->merged_alpha);
    f.merged_alpha = false;
    EXPECT_FALSE(read(build(f))->merged_alpha);
    EXPECT_EQ(r->layers[2].name, "L2");
    ASSERT_EQ(r->layers[0].channels.size(), 4u);
    EXPECT_EQ(r->layers[0].channels[3].id, -1);
    // Two code bytes and 2 * 1 samples.
    EXPECT_EQ(r->layers[0].channels[3].data.size(), 4u);

    psd::PsdHeader hd;
    // One byte is too short for the 2-byte count, and that gives an empty list instead of an
    // error.
    EXPECT_TRUE(psd::read_psd_layer_records(Bytes{0xFF}, hd, opening)->layers.empty());
    raster::DecodeLimits lim = opening;
    lim.max_layers = 2;
    EXPECT_EQ(message(build(f), lim), "more layers than allowed");
    Out many;
    // The sign is removed before the limit is applied: -257 counts as 257 layers. No record
    // follows, so the refusal has to come before the first one is read.
    many.u16(std::uint16_t(-257));
    EXPECT_EQ(psd::read_psd_layer_records(many.b, hd, raster::DecodeLimits::preview()).error(),
              ReadError::limit("more layers than allowed"));
}

// Each case changes the description of a good one-layer file before it is built, so the lengths
// around the change stay consistent and the changed field is what the reader objects to. The files
// after the loop hold the nearest values that must still read.
TEST(PsdLayerRecords, DamagedRecordsGiveTheirMessages) {
    struct Case {
        const char* what;
        std::function<void(File&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"57 channels",
         [](File& f) {
             // Keeps the four real channels and adds 53 empty ones, one more in total than the 56
             // accepted below.
             f.layers[0].channels.resize(57, {0, {}});
         },
         "too many channels in a layer"},
        {"8B64 blend signature", [](File& f) { f.layers[0].sig = "8B64"; },
         "bad blend mode signature"},
        {"far left",
         [](File& f) {
             // One pixel past the -300'000 accepted below. The width stays 4 because an empty
             // rectangle is not refused for its position.
             f.layers[0].left = -300'001;
             f.layers[0].right = -299'997;
         },
         "a layer lies far outside the canvas"},
        {"far bottom",
         [](File& f) {
             f.layers[0].top = 300'002;
             f.layers[0].bottom = 300'003;
         },
         "a layer lies far outside the canvas"},
        {"mask data of 10", [](File& f) { f.layers[0].mask = Bytes(10, 0); },
         "the file ends early"},
        {"mask far outside",
         [](File& f) {
             // The four numbers are top, left, bottom and right. With the colour, the flags and 2
             // pad bytes the mask data has 20 bytes, so its length is fine and the one-pixel
             // rectangle is what fails.
             Out m;
             m.u32(0);
             m.u32(std::uint32_t(-400'000));
             m.u32(1);
             m.u32(std::uint32_t(-399'999));
             m.u8(0);
             m.u8(0);
             m.u16(0);
             f.layers[0].mask = m.b;
         },
         "a layer lies far outside the canvas"},
        {"block past its section",
         [](File& f) {
             // The empty message of this case is not compared: the loop damages the built bytes
             // itself and checks a message of its own.
             f.layers[0].blocks.push_back({"abcd", Bytes(4, 0)});
         },
         ""},
        {"top below bottom",
         [](File& f) {
             f.layers[0].top = 5;
             f.layers[0].bottom = 3;
         },
         "a layer's top edge lies below its bottom"},
        {"left right of right",
         [](File& f) {
             f.layers[0].left = 4;
             f.layers[0].right = 0;
         },
         "a layer's left edge lies right of its right"},
        {"4097 blocks",
         [](File& f) {
             // One more than the 4096 accepted at the end of this test.
             for (int i = 0; i < 4097; ++i) f.layers[0].blocks.push_back({"abcd", {}});
         },
         "too many layer blocks"},
    };
    for (const auto& c : cases) {
        File f = one_layer_file();
        c.change(f);
        Bytes b = build(f);
        if (std::string(c.what) == "block past its section") {
            // Raise the stored block length by one: it now ends past the extra data.
            auto at =
                std::search(b.begin(), b.end(), std::begin("8BIMabcd"), std::end("8BIMabcd") - 1);
            ASSERT_NE(at, b.end());
            // Signature and key take 8 bytes, so the 4-byte length lies at 8 to 11 and its low
            // byte is at 11. It changes from 4 to 5, and since this block is the last in its
            // record, one byte is enough to cross the end.
            b[std::size_t(at - b.begin()) + 11] = 5;
            EXPECT_EQ(message(b), "a layer block runs past its section");
            continue;
        }
        EXPECT_EQ(message(b), c.message) << c.what;
    }
    File ok = one_layer_file();
    // Exactly 300'000 to the left still reads, here with a layer that has no channels.
    ok.layers[0].left = -300'000;
    ok.layers[0].right = -299'996;
    ok.layers[0].channels.clear();
    EXPECT_TRUE(read(build(ok)).ok());
    File empty_far = one_layer_file();
    // Equal left and right make the rectangle empty, and then even -9'000'000 is accepted.
    empty_far.layers[0].left = empty_far.layers[0].right = -9'000'000;
    EXPECT_TRUE(read(build(empty_far)).ok());
    File fifty_six = one_layer_file();
    // The 52 added channels share the id 5, so repeated ids are not an error here.
    fifty_six.layers[0].channels.resize(56, {5, {}});
    EXPECT_TRUE(read(build(fifty_six)).ok());
    File blocks = one_layer_file();
    for (int i = 0; i < 4096; ++i) blocks.layers[0].blocks.push_back({"abcd", {}});
    EXPECT_EQ(read(build(blocks))->layers[0].blocks.size(), 4096u);
}

TEST(PsdLayerRecords, LimitsOnLayerRectangles) {
    File f;
    f.width = f.height = 10000;
    f.depth = 16;
    f.layers.push_back(rgba_layer("big", 0, 0, 0, 0, 0, 0, 0, 0));
    // The layer is built empty and enlarged afterwards, so that no planes of 100 million samples
    // are allocated.
    f.layers[0].right = f.layers[0].bottom = 10'000;
    f.layers[0].channels.clear();
    // Two bytes in place of the default zeros, which would be 10'000 * 10'000 * 3 * 2 = 600
    // million bytes.
    f.image_data = {0, 0};
    raster::DecodeLimits lim = opening;
    lim.max_decoded_bytes = 256u << 20;
    EXPECT_EQ(message(build(f), lim), "decoded pixels exceed the memory limit");
    // Room for four 16-bit samples at each of the 100 million pixels: 100'000'000 * 4 * 2. The 256
    // MiB above are about a third of that.
    lim.max_decoded_bytes = 800'000'000;
    EXPECT_TRUE(read(build(f), lim).ok());
    // One less than the width; the memory limit just passed stays in force, so only the side
    // length can refuse the file.
    lim.max_width = 9'999;
    EXPECT_EQ(message(build(f), lim), "one side is longer than allowed");
}

TEST(PsdLayerRecords, MaskDataForms) {
    // Writes top, left, bottom and right as 1, 2, 3, 4, then the colour and the flags. Flag 0x10
    // announces a parameter byte, and zeros fill the rest up to the wanted length.
    auto mask_of = [](std::size_t length, std::uint8_t flags, std::uint8_t params) {
        Out m;
        for (int v : {1, 2, 3, 4}) m.u32(std::uint32_t(v));
        m.u8(255);
        m.u8(flags);
        if (flags & 0x10) m.u8(params);
        while (m.b.size() < length) m.u8(0);
        return m.b;
    };
    struct Case {
        std::size_t length;
        std::uint8_t flags, params;
        bool real;
    };
    // The first mask takes 18 bytes and the real mask another 18, so 36 bytes hold both and 20 do
    // not. With flag 0x10, parameters of 0x03 take 1 + 1 + 8 bytes, which leaves 10 of the 38, too
    // few. Parameters of 0x01 take 1 + 1 and leave exactly 18.
    for (const Case& c : std::vector<Case>{{20, 0, 0, false},
                                           {36, 0, 0, true},
                                           {38, 0x10, 0x03, false},
                                           {38, 0x10, 0x01, true}}) {
        File f = one_layer_file();
        f.layers[0].mask = mask_of(c.length, c.flags, c.params);
        auto r = read(build(f));
        ASSERT_TRUE(r.ok()) << r.error().message;
        const auto& L = r->layers[0];
        ASSERT_TRUE(L.mask);
        EXPECT_EQ(L.mask->top, 1);
        EXPECT_EQ(L.mask->right, 4);
        EXPECT_EQ(L.mask->default_colour, 255);
        EXPECT_EQ(L.real_mask.has_value(), c.real) << c.length << " " << int(c.params);
    }
}

// Names as other programs write them (no zero unit) and as our earlier versions did (one zero
// unit) read the same; only trailing zero units are dropped, never one inside the name.
TEST(PsdLayerRecords, UnicodeNamesReadWithAndWithoutTheirZeroUnit) {
    struct Case {
        const char* what;
        std::vector<unsigned> units;
        const char* name;
    } cases[] = {
        {"bare", {'L', 'a', 'y', 'e', 'r', ' ', '2'}, "Layer 2"},
        {"one zero unit", {'L', 'a', 'y', 'e', 'r', ' ', '2', 0}, "Layer 2"},
        {"two zero units", {'B', 'g', 0, 0}, "Bg"},
        {"bare surrogate pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"surrogate pair and zero", {0xD83D, 0xDE00, 0}, "\xF0\x9F\x98\x80"},
        {"only a zero unit", {0}, ""},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File f = one_layer_file();
        // Differs from each expected name, so a pass proves that the "luni" block was used. That
        // includes the two empty names, which must replace this one as well.
        f.layers[0].name = "pascal";
        Out luni;
        luni.u32(std::uint32_t(c.units.size()));
        for (unsigned u : c.units) luni.u16(u);
        f.layers[0].blocks.push_back({"luni", luni.b});
        auto r = read(build(f));
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(r->layers[0].name, c.name);
    }
}

TEST(PsdLayerRecords, NamesBlocksAndPadding) {
    File f = one_layer_file();
    f.layers[0].name = "abcde";  // 1 + 5 padded to 8
    Out luni;
    // The count includes the zero unit at the end, which the expected name lacks.
    luni.u32(3);
    for (unsigned u : {0x48u, 0xE9u, 0u}) luni.u16(u);
    f.layers[0].blocks.push_back({"luni", luni.b});
    f.layers[0].blocks.push_back({"lyid", {0, 0, 0, 7}});
    auto r = read(build(f));
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->layers[0].name, "H\xC3\xA9");
    // The blocks begin after the padded name, so finding both shows that its 2 pad bytes were
    // skipped.
    EXPECT_EQ(r->layers[0].blocks.size(), 2u);

    // A luni whose count exceeds its bytes leaves the Pascal name; bad UTF-8 is repaired.
    File g = one_layer_file();
    g.layers[0].name = "ok\xFF";
    Out bad;
    bad.u32(9);
    bad.u16('x');
    g.layers[0].blocks.push_back({"luni", bad.b});
    EXPECT_EQ(read(build(g))->layers[0].name, "ok\xEF\xBF\xBD");

    // Zero bytes between blocks are passed over; a byte 01 ends the list.
    Out blocks;
    blocks.key("8BIM");
    blocks.key("aaaa");
    blocks.u32(1);
    blocks.u8(9);
    blocks.u8(0);
    blocks.u8(0);
    blocks.u8(0);
    blocks.key("8BIM");
    blocks.key("bbbb");
    blocks.u32(0);
    blocks.u8(1);
    blocks.key("8BIM");
    blocks.key("cccc");
    blocks.u32(0);
    psd::PsdReader br(blocks.b);
    auto list = psd::read_psd_layer_blocks(br, blocks.b.size(), false, 100);
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].key, psd::key_of("bbbb"));
    // The reader ends at the given end of the section and not at the byte 01, so the caller can go
    // on with what follows the list.
    EXPECT_EQ(br.pos(), blocks.b.size());
    // With a size cap of 0, the single data byte of "aaaa" is already too much.
    psd::PsdReader big(blocks.b);
    EXPECT_EQ(psd::read_psd_layer_blocks(big, blocks.b.size(), false, 0).error(),
              ReadError::limit("a layer block is larger than allowed"));
}

TEST(PsdLayerRecords, PsbLongLengthsAndChannelData) {
    File f = one_layer_file();
    f.version = 2;
    // In PSB this key has an 8-byte length while "luni" keeps 4 bytes. Reading the wrong width
    // here would also lose the block after it.
    f.layers[0].blocks.push_back({"Lr16", Bytes(3, 1), true});
    f.layers[0].blocks.push_back({"luni", Bytes(), false});
    auto r = read(build(f));
    ASSERT_TRUE(r.ok()) << r.error().message;
    ASSERT_EQ(r->layers[0].blocks.size(), 2u);
    EXPECT_EQ(r->layers[0].blocks[0].data.size(), 3u);
    EXPECT_EQ(r->layers[0].channels[0].data.size(), 10u);

    // A channel length past the layer info fails only after every record was read.
    File g = one_layer_file();
    // Cuts the last channel down to its code bytes, so the stored length is 2 and the 102 written
    // below is 100 more.
    g.layers[0].channels[3].data.resize(2);
    Bytes b = build(g);
    // The transparency entry's length (fourth channel entry) raised by 100.
    const std::size_t entry = 26 + 4 + 4 + 4 + 4 + 2 + 16 + 2 + 3 * 6 + 2;
    put_u32(b, entry, 102);
    EXPECT_EQ(message(b), "the file ends early");
}

TEST(PsdLayerRecords, LayersOfDeepFilesComeFromTheirGlobalBlock) {
    // The block "Lr16" holds layers for depth 16. At depth 32 the same block is still listed, but
    // gives no layers and no merged alpha.
    for (std::uint16_t depth : {16, 32}) {
        File f;
        f.depth = depth;
        Bytes info = layer_info({rgba_layer("deep", 0, 0, 1, 1, 0, 0, 0, 0)}, false, true);
        f.globals.push_back({"Lr16", info});
        auto r = read(build(f));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->layers.size(), depth == 16 ? 1u : 0u);
        EXPECT_EQ(r->merged_alpha, depth == 16);
        EXPECT_EQ(r->global_blocks.size(), 1u);
    }
    // Damaged global blocks after valid layers still give the layers.
    File f = one_layer_file();
    f.globals.push_back({"abcd", Bytes(3, 0)});
    Bytes b = build(f);
    auto at = std::search(b.begin(), b.end(), std::begin("8BIMabcd"), std::end("8BIMabcd") - 1);
    // Raises the low byte of the stored length from 3 to 200, past the end of the section. In a
    // layer's own block list this is an error; here the global list comes back empty and the read
    // succeeds.
    b[std::size_t(at - b.begin()) + 11] = 200;
    auto r = read(b);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->layers.size(), 1u);
    EXPECT_TRUE(r->global_blocks.empty());
}

TEST(PsdLayerRecords, NextRecordStartsAtTheEndOfTheExtraData) {
    File f;
    // A default Record has no channel entries, so its extra data length lies at 62 + 12 = 74.
    Record r;
    r.name = "abcdefg";
    r.blocks.push_back({"lyid", {0, 0, 0, 1}});
    f.layers = {r};
    Bytes b = build(f);
    // Extra data of 16 bytes: the mask and blending-range lengths and the 8 bytes of the name;
    // the block after them lies beyond the record and is not read.
    put_u32(b, 74, 16);
    auto file = read(b);
    ASSERT_TRUE(file.ok()) << file.error().message;
    ASSERT_EQ(file->layers.size(), 1u);
    EXPECT_EQ(file->layers[0].name, "abcdefg");
    EXPECT_TRUE(file->layers[0].blocks.empty());
    // The same field, now far larger than what is left of the section. The record's own end is
    // checked before its contents are used.
    put_u32(b, 74, 100000);
    EXPECT_EQ(message(b), "a layer record runs past its section");
}

TEST(PsdLayerRecords, FieldsThatRunPastTheirRecordAreDamage) {
    // The extra data of a record with an empty mask, no blending ranges, a name of `n` bytes
    // and one "luni" block begins at offset 74 + 4 of the file.
    auto file_with = [](const std::string& name) {
        File f = one_layer_file();
        f.layers[0].name = name;
        Out luni;
        luni.u32(1);
        luni.u16('u');
        f.layers[0].blocks.push_back({"luni", luni.b});
        f.layers[0].blocks.push_back({"lyid", {0, 0, 0, 7}});
        return f;
    };
    // The sum is 98: the four channel entries start at 62 and take 24 bytes, then signature, blend
    // key and four single bytes take 12. The extra data starts at 102 with the mask length,
    // followed by the blending ranges length at 106 and the name's length byte at 110.
    constexpr std::size_t extra_len_at = 26 + 4 + 4 + 4 + 4 + 2 + 16 + 2 + 4 * 6 + 12;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        const char* message;
    };
    // In the last case the mask length uses 4 of the 6 bytes, and the 2 left cannot hold the
    // length of the blending ranges, hence that message.
    const std::vector<Case> cases = {
        // A length byte of 255 before a short name would swallow the blocks after it.
        {"name length 255 past the record", [](Bytes& b) { b[extra_len_at + 4 + 8] = 255; },
         "a layer name runs past its record"},
        {"mask length past the record", [](Bytes& b) { put_u32(b, extra_len_at + 4, 4000); },
         "layer mask data runs past its record"},
        {"blending ranges past the record",
         [](Bytes& b) { put_u32(b, extra_len_at + 4 + 4, 4000); },
         "blending ranges run past their record"},
        {"extra data of 6 bytes", [](Bytes& b) { put_u32(b, extra_len_at, 6); },
         "blending ranges run past their record"},
    };
    const Bytes good = build(file_with("ab"));
    // If the builder's layout changes, the test stops here, before the cases damage some other
    // field.
    ASSERT_EQ(good[extra_len_at + 4 + 8], 2u) << "the name's length byte is where the test says";
    for (const auto& c : cases) {
        Bytes b = good;
        c.change(b);
        auto r = read(b);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error().message, c.message) << c.what;
        EXPECT_EQ(r.error().kind, ReadError::Kind::damaged) << c.what;
    }
    // A legal name of 255 bytes fits and keeps the blocks after it.
    auto long_name = read(build(file_with(std::string(255, 'n'))));
    ASSERT_TRUE(long_name.ok()) << long_name.error().message;
    EXPECT_EQ(long_name->layers[0].name, "u");
    EXPECT_EQ(long_name->layers[0].blocks.size(), 2u);
}

}  // namespace reader_test
