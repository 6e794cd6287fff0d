// Descriptor reading and the layer blocks read through it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "psd/descriptor.h"
#include "psd/layer_data.h"
#include "psd_builder.h"

namespace descriptor_test {

using namespace psd_test;

namespace {

// Adds the pieces a descriptor is made of to the byte writer. Nothing checks the calls against
// each other: counts, keys and values must be written in file order, and a wrong count makes the
// reader take later bytes for items.
struct D : Out {
    // A key of four characters is written with length 0 and any other with its real length: "null"
    // gives 0 and 4 bytes, "useTint" gives 7 and 7 bytes.
    void ukey(const std::string& k) {
        if (k.size() == 4) {
            u32(0);
        } else {
            u32(std::uint32_t(k.size()));
        }
        b.insert(b.end(), k.begin(), k.end());
    }
    // The length counts UTF-16 units and not bytes, and no terminator is added.
    void text(const std::u16string& s) {
        u32(std::uint32_t(s.size()));
        for (char16_t c : s) u16(c);
    }
    // An object starts with an empty name, its class and its item count; exactly n items must
    // follow.
    void object_head(const std::string& cls, std::uint32_t n) {
        text(u"");
        ukey(cls);
        u32(n);
    }
    // Writes only the key and the four-character type. The value must come next, in the layout
    // that type demands.
    void item(const std::string& k, const char* type) {
        ukey(k);
        key(type);
    }
    void dbl(double d) {
        // Copies the bits of the double so that they can be written as a 64-bit integer.
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        u64(u);
    }
};

// Puts the version number 16 in front of the body. It is the one version these tests expect to be
// read; 15 and 17 are refused.
Bytes versioned(const std::function<void(D&)>& body) {
    D d;
    d.u32(16);
    body(d);
    return d.b;
}

// Success gives "<ok>", which no error message equals, so one comparison covers both outcomes.
std::string error_of(const Bytes& b) {
    auto r = psd::read_versioned_descriptor(b);
    return r.ok() ? "<ok>" : r.error().message;
}

}  // namespace

TEST(PsdDescriptor, ValuesOfEveryKindRead) {
    Bytes b = versioned([](D& d) {
        // The 12 must match the items written below, as must the size checked after reading.
        d.object_head("null", 12);
        d.item("dbl ", "doub");
        d.dbl(1.5);
        d.item("unit", "UntF");
        d.key("#Ang");
        d.dbl(30);
        d.item("txt ", "TEXT");
        d.text(u"Hi\0\0");
        d.item("enm ", "enum");
        d.ukey("Type");
        d.ukey("Rdl ");
        d.item("int ", "long");
        // Stored as the two's complement bits of a 32-bit value; the lookup must give -5 and not
        // 4294967291.
        d.u32(std::uint32_t(-5));
        d.item("big ", "comp");
        // 2^40 does not fit 32 bits, so a reader that kept only half of the value would be
        // noticed.
        d.u64(1ull << 40);
        d.item("bool", "bool");
        // Any byte other than 0 should read as true, hence 2 and not 1.
        d.u8(2);
        d.item("cls ", "GlbC");
        d.text(u"C");
        d.ukey("abcd");
        d.item("raw ", "alis");
        d.u32(3);
        d.u8(1);
        d.u8(2);
        d.u8(3);
        // A reference has a count but no length in bytes, so the reader must understand its parts
        // to find where the next item begins.
        d.item("ref ", "obj ");
        d.u32(2);
        d.key("Idnt");
        d.u32(9);
        d.key("prop");
        d.text(u"");
        d.ukey("Lyr ");
        d.ukey("Ordn");
        d.item("ufl ", "UnFl");
        d.key("#Pxl");
        d.u32(2);
        d.dbl(1);
        d.dbl(2);
        d.item("list", "VlLs");
        d.u32(2);
        d.key("long");
        d.u32(1);
        // GlbO holds an object just as Objc does, and it can stand directly in a list.
        d.key("GlbO");
        d.object_head("inner", 0);
    });
    auto r = psd::read_versioned_descriptor(b);
    ASSERT_TRUE(r.ok()) << r.error().message;
    const auto& it = r->items;
    ASSERT_EQ(it.size(), 12u);
    EXPECT_EQ(psd::descriptor_number(it, "dbl "), 1.5);
    EXPECT_EQ(psd::descriptor_number(it, "unit"), 30.0);
    EXPECT_EQ(psd::descriptor_number(it, "int "), -5.0);
    EXPECT_EQ(psd::descriptor_number(it, "big "), double(1ull << 40));
    // A lookup of the wrong kind gives no value; text is not converted to a number.
    EXPECT_EQ(psd::descriptor_number(it, "txt "), std::nullopt);
    EXPECT_EQ(psd::descriptor_text(it, "txt "), "Hi");
    EXPECT_EQ(psd::descriptor_enum(it, "enm ")->value, "Rdl ");
    EXPECT_EQ(psd::descriptor_bool(it, "bool"), true);
    EXPECT_EQ(std::get<psd::RawData>(psd::descriptor_item(it, "raw ")->v).type,
              psd::key_of("alis"));
    // The bytes are kept from the count on: 4 for the count, 8 for Idnt and its number, then the
    // prop key, an empty name and two four-character keys with their zero lengths, 36 in all.
    EXPECT_EQ(std::get<psd::Reference>(psd::descriptor_item(it, "ref ")->v).bytes.size(),
              4u + 8u + 4u + 4u + 8u + 8u);
    EXPECT_EQ(std::get<psd::UnitFloatList>(psd::descriptor_item(it, "ufl ")->v).values.size(), 2u);
    const auto* list = psd::descriptor_list(it, "list");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].object()->class_id, "inner");
}

// When a key occurs twice the lookup stops at the first. Here that is a text, so asking for a
// number gives nothing and the 3 in the second item is not found.
TEST(PsdDescriptor, FirstItemDecidesTheLookup) {
    Bytes b = versioned([](D& d) {
        d.object_head("null", 2);
        d.item("Angl", "TEXT");
        d.text(u"x");
        d.item("Angl", "doub");
        d.dbl(3);
    });
    EXPECT_EQ(psd::descriptor_number(psd::read_versioned_descriptor(b)->items, "Angl"),
              std::nullopt);
}

TEST(PsdDescriptor, DamagedDescriptorsGiveTheirMessages) {
    // Builds a root object with the given number of objects below it, each the only item of the
    // one above; the innermost is empty.
    auto nested_objects = [](int levels) {
        return versioned([levels](D& d) {
            d.object_head("null", 1);
            for (int i = 0; i < levels; ++i) {
                d.item("next", "Objc");
                d.object_head("null", i + 1 < levels ? 1 : 0);
            }
        });
    };
    // The same depth test without objects: every list holds one list, down to an empty one, so
    // lists have to count towards the depth as well.
    auto nested_lists = [](int levels) {
        return versioned([levels](D& d) {
            d.object_head("null", 1);
            d.item("list", "VlLs");
            for (int i = 0; i < levels; ++i) {
                d.u32(1);
                d.key("VlLs");
            }
            d.u32(0);
        });
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // Several cases announce a size and supply nothing behind it: 200,001 items, a key of 4097
    // bytes, a text of 0x100001 units. Their own messages show that the number is judged before
    // any data is read; otherwise the file would simply end early.
    const std::vector<Case> cases = {
        {"version 15", Bytes{0, 0, 0, 15}, "unknown descriptor version"},
        {"version 17", Bytes{0, 0, 0, 17}, "unknown descriptor version"},
        {"33 levels", nested_objects(33), "descriptors are nested too deeply"},
        {"list chain", nested_lists(40), "descriptors are nested too deeply"},
        {"budget", versioned([](D& d) { d.object_head("null", 200'001); }),
         "a descriptor holds too many values"},
        {"key 4097", versioned([](D& d) {
             d.text(u"");
             d.u32(4097);
         }),
         "a descriptor key is too long"},
        {"unknown value", versioned([](D& d) {
             // The size of a value follows from its type, so an unknown type cannot be skipped and
             // the whole descriptor fails.
             d.object_head("null", 1);
             d.item("abcd", "abcd");
         }),
         "unknown descriptor value"},
        {"unknown reference", versioned([](D& d) {
             d.object_head("null", 1);
             d.item("r   ", "obj ");
             d.u32(1);
             d.key("zzzz");
         }),
         "unknown reference item"},
        {"long text", versioned([](D& d) { d.u32(0x100001); }),
         "a text string is longer than allowed"},
        {"short", versioned([](D& d) {
             // The double needs 8 bytes and finds 2.
             d.object_head("null", 1);
             d.item("dbl ", "doub");
             d.u16(0);
         }),
         "the file ends early"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes), c.message) << c.what;
    // 32 levels are still allowed, so the limit lies exactly between this and the case of 33.
    EXPECT_EQ(error_of(nested_objects(32)), "<ok>");
    // The block form reports the same failure as no value, without a message.
    EXPECT_FALSE(psd::read_descriptor_block(nested_objects(33)));
    // The longest key allowed, one byte below the refused length, on an object without items.
    Bytes long_key = versioned([](D& d) {
        d.text(u"");
        d.u32(4096);
        d.b.insert(d.b.end(), 4096, 'k');
        d.u32(0);
    });
    EXPECT_EQ(psd::read_versioned_descriptor(long_key)->class_id.size(), 4096u);
    // 200,000 values in all are allowed.
    Bytes full = versioned([](D& d) {
        d.object_head("null", 1);
        d.item("ufl ", "UnFl");
        d.key("#Pxl");
        // The list item counts as one value itself: 1 + 199,999 = 200,000.
        d.u32(199'999);
        for (int i = 0; i < 199'999; ++i) d.dbl(i);
    });
    EXPECT_EQ(error_of(full), "<ok>");
}

namespace {

psd::AdjustmentData adjustment(std::vector<psd::PsdBlock> blocks) {
    return psd::read_psd_adjustment_data(blocks);
}
// The key must have at least four characters, which is why short names carry a space, as in "hue
// ".
psd::PsdBlock block(const char* key, const Bytes& b) {
    return {psd::Key{key[0], key[1], key[2], key[3]}, b};
}

}  // namespace

TEST(PsdAdjustmentBlocks, ChoiceAndKeptBlocks) {
    using A = psd::AdjustmentData::Answer;
    // A block that is no adjustment gives none, which differs from an adjustment that is
    // recognised but not read.
    EXPECT_EQ(adjustment({block("lyid", {0, 0, 0, 1})}).answer, A::none);
    // These are kept under their own key, and the unrelated block in front of them must not decide
    // the answer.
    for (const char* k : {"selc", "clrL", "hue "}) {
        auto a = adjustment({block("lyid", {}), block(k, {1, 2})});
        EXPECT_EQ(a.answer, A::kept);
        EXPECT_EQ(std::string(a.key.data(), 4), k);
    }
    Bytes cged = versioned([](D& d) {
        d.object_head("null", 2);
        d.item("Brgh", "long");
        d.u32(25);
        d.item("Cntr", "doub");
        // Far beyond the range of int, so the contrast must stop at 2147483647 and not overflow in
        // the conversion.
        d.dbl(1e12);
    });
    // With both blocks present CgEd wins: the brightness is its 25 and not the 5 in brit.
    auto both = adjustment({block("brit", {0, 5, 0, 6}), block("CgEd", cged)});
    ASSERT_EQ(both.answer, A::read);
    const auto& bc = std::get<psd::psd_adjust::BrightnessContrast>(*both.adjustment);
    EXPECT_EQ(bc.brightness, 25);
    EXPECT_EQ(bc.contrast, 2147483647);
    EXPECT_FALSE(bc.legacy);
    // A damaged CgEd does not fall back to the readable brit. The layer is kept under the key of
    // the block that failed.
    auto damaged = adjustment({block("brit", {0, 5, 0, 6}), block("CgEd", {0, 0, 0, 16, 1})});
    EXPECT_EQ(damaged.answer, A::kept);
    EXPECT_EQ(damaged.key, psd::key_of("CgEd"));
}

TEST(PsdAdjustmentBlocks, BinaryFormsClampAndDefault) {
    auto read = [](const char* key, const Bytes& b) { return adjustment({block(key, b)}); };
    using A = psd::AdjustmentData::Answer;
    // Thresholds are held to 1..255: 0 becomes 1, and the bytes {1, 44} are 256 + 44 = 300, which
    // becomes 255.
    EXPECT_EQ(std::get<psd::psd_adjust::Threshold>(*read("thrs", {0, 0}).adjustment).level, 1);
    EXPECT_EQ(std::get<psd::psd_adjust::Threshold>(*read("thrs", {1, 44}).adjustment).level, 255);
    // Posterize needs at least two levels, so 1 becomes 2; {3, 232} is 3 × 256 + 232 = 1000 and
    // becomes 255.
    EXPECT_EQ(std::get<psd::psd_adjust::Posterize>(*read("post", {0, 1}).adjustment).levels, 2);
    EXPECT_EQ(std::get<psd::psd_adjust::Posterize>(*read("post", {3, 232}).adjustment).levels, 255);

    // The leading 0 selects the form with points. A point is stored as output and then input,
    // while the reader gives input first.
    auto curves = [](unsigned n, int first) {
        Out o;
        o.u8(0);
        o.u16(1);
        o.u32(1);
        o.u16(n);
        for (unsigned i = 0; i < n; ++i) {
            o.u16(std::uint16_t(i == 0 ? first : 300));
            o.u16(std::uint16_t(i));
        }
        return o.b;
    };
    // A curve needs 2 to 64 points; 1 and 65 are kept unread.
    EXPECT_EQ(read("curv", curves(1, 0)).answer, A::kept);
    EXPECT_EQ(read("curv", curves(65, 0)).answer, A::kept);
    EXPECT_EQ(read("curv", curves(64, 0)).answer, A::read);
    auto c2 = read("curv", curves(2, -5));
    // Outputs are clamped to 0..255: the pair (-5, 0) reads as {0, 0} and (300, 1) as {1, 255}.
    const auto& pts = std::get<psd::psd_adjust::Curves>(*c2.adjustment).curves[0].points;
    EXPECT_EQ(pts[0], (std::array<int, 2>{0, 0}));
    EXPECT_EQ(pts[1], (std::array<int, 2>{1, 255}));
    Out map;
    // A leading 1 selects the other form, a table with an output for each of the 256 inputs.
    map.u8(1);
    map.u16(1);
    map.u32(1);
    for (int i = 0; i < 256; ++i) map.u8(255 - i);
    auto mapped =
        std::get<psd::psd_adjust::Curves>(*read("curv", map.b).adjustment).curves[0].points;
    // The table is reduced to 16 points, 255 / 15 = 17 apart, so point 1 is input 17 with output
    // 255 - 17 = 238.
    ASSERT_EQ(mapped.size(), 16u);
    EXPECT_EQ(mapped[1], (std::array<int, 2>{17, 238}));
    EXPECT_EQ(read("curv", {}).answer, A::kept);

    Out levels;
    levels.u16(2);
    // Thirty records of five values, of which only 29 are taken.
    for (int i = 0; i < 30 * 5; ++i) levels.u16(100);
    EXPECT_EQ(std::get<psd::psd_adjust::Levels>(*read("levl", levels.b).adjustment).records.size(),
              29u);
    // A block that ends after its version still reads, with no records.
    EXPECT_TRUE(
        std::get<psd::psd_adjust::Levels>(*read("levl", {0, 2}).adjustment).records.empty());

    Out hue;
    hue.u16(2);
    hue.u8(0);
    hue.u8(0);
    for (int i = 0; i < 6; ++i) hue.u16(0);
    auto h = std::get<psd::psd_adjust::HueSaturation>(*read("hue2", hue.b).adjustment);
    // The block ends before its ranges, so the first one gets its default, which passes through 0
    // degrees: 315 and 345 lie before it, 15 and 45 after.
    EXPECT_EQ(h.ranges[0].bounds, (std::array<std::int16_t, 4>{315, 345, 15, 45}));
    // Six ranges of 7 values, four bounds and three settings. The last value of range 5 is 5 × 7 +
    // 6 = 41.
    for (int i = 0; i < 42; ++i) hue.u16(std::uint16_t(i));
    h = std::get<psd::psd_adjust::HueSaturation>(*read("hue2", hue.b).adjustment);
    EXPECT_EQ(h.ranges[5].lightness, 41);

    Out exp;
    exp.u16(1);
    exp.f32(INFINITY);
    exp.f32(0.5f);
    exp.f32(NAN);
    auto e = std::get<psd::psd_adjust::Exposure>(*read("expA", exp.b).adjustment);
    // Infinity and NaN are replaced by neutral values, 0 for exposure and 1 for gamma, while the
    // finite offset between them is left alone.
    EXPECT_EQ(e.exposure, 0.0f);
    EXPECT_EQ(e.offset, 0.5f);
    EXPECT_EQ(e.gamma, 1.0f);

    Out phfl;
    phfl.u16(3);
    phfl.u32(0);
    phfl.u32(0);
    phfl.u32(0);
    // A density of 250 is held to 100.
    phfl.u32(250);
    phfl.u8(1);
    auto p = std::get<psd::psd_adjust::PhotoFilter>(*read("phfl", phfl.b).adjustment);
    EXPECT_EQ(p.colour, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(p.density, 100);
    Out phfl_cmyk;
    phfl_cmyk.u16(2);
    // In version 2 this field names the colour space, and a block with space 1 is kept unread.
    phfl_cmyk.u16(1);
    for (int i = 0; i < 4; ++i) phfl_cmyk.u16(0);
    phfl_cmyk.u32(10);
    phfl_cmyk.u8(0);
    EXPECT_EQ(read("phfl", phfl_cmyk.b).answer, A::kept);

    // Writes version, reverse and dither flags, a name of one letter and then the stops, all with
    // the same location, so one argument at a time can be pushed out of range.
    auto grdm = [](unsigned stops, std::uint16_t space, std::uint32_t loc) {
        Out g;
        g.u16(1);
        g.u8(1);
        g.u8(0);
        g.u32(1);
        g.u16('g');
        g.u16(std::uint16_t(stops));
        for (unsigned i = 0; i < stops; ++i) {
            g.u32(loc);
            g.u32(50);
            g.u16(space);
            for (int k = 0; k < 4; ++k) g.u16(65535);
            g.u16(0);
        }
        return g.b;
    };
    EXPECT_EQ(read("grdm", grdm(257, 0, 0)).answer, A::kept);
    EXPECT_EQ(read("grdm", grdm(2, 1, 0)).answer, A::kept);
    // Locations are fractions of 4096, so 5000 is held to 1.0. Components are fractions of 65535
    // and read as 1.0 here.
    auto gm = std::get<psd::psd_adjust::GradientMap>(*read("grdm", grdm(2, 0, 5000)).adjustment);
    EXPECT_TRUE(gm.reverse);
    EXPECT_EQ(gm.stops[1].position, 1.0);
    EXPECT_EQ(gm.stops[1].colour[2], 1.0);
}

TEST(PsdAdjustmentBlocks, BlackWhiteDefaultsAndTint) {
    Bytes bw = versioned([](D& d) {
        d.object_head("null", 3);
        d.item("Rd  ", "long");
        d.u32(10);
        d.item("useTint", "bool");
        d.u8(1);
        d.item("tintColor", "Objc");
        d.object_head("RGBC", 3);
        d.item("Rd  ", "doub");
        d.dbl(255);
        d.item("Grn ", "doub");
        d.dbl(128);
        d.item("Bl  ", "doub");
        d.dbl(0);
    });
    auto a = psd::read_psd_adjustment_data({block("blwh", bw)});
    const auto& v = std::get<psd::psd_adjust::BlackWhite>(*a.adjustment);
    // Only the first weight is in the block; the other five are the defaults.
    EXPECT_EQ(v.weights, (std::array<std::int32_t, 6>{10, 60, 40, 60, 20, 80}));
    ASSERT_TRUE(v.tint);
    // The tint keeps the 0..255 scale of the descriptor, unlike the solid fill below.
    EXPECT_EQ((*v.tint)[1], 128.0);
}

TEST(PsdFillAndTextBlocks, ReadAsTheImportNeedsThem) {
    auto colour = [](D& d) {
        d.object_head("RGBC", 3);
        d.item("Rd  ", "doub");
        d.dbl(255);
        d.item("Grn ", "doub");
        d.dbl(0);
        d.item("Bl  ", "doub");
        d.dbl(51);
    };
    Bytes soco = versioned([&](D& d) {
        d.object_head("null", 1);
        d.item("Clr ", "Objc");
        colour(d);
    });
    auto c = psd::read_solid_fill(soco);
    ASSERT_TRUE(c);
    // Fill colours are scaled to 0..1: 51 / 255 = 0.2.
    EXPECT_EQ(c->c[2], 0.2);
    Bytes gdfl = versioned([&](D& d) {
        d.object_head("null", 2);
        d.item("Type", "enum");
        d.ukey("GrdT");
        d.ukey("Rflc");
        d.item("Grad", "Objc");
        d.object_head("Grdn", 1);
        d.item("Clrs", "VlLs");
        // Of the three entries only the first makes a stop: the second is a number and the third
        // has no colour. Both are passed over without failing the gradient.
        d.u32(3);
        d.key("Objc");
        d.object_head("Clrt", 2);
        d.item("Clr ", "Objc");
        colour(d);
        d.item("Lctn", "long");
        d.u32(2048);
        d.key("long");
        d.u32(1);
        d.key("Objc");
        d.object_head("Clrt", 1);
        d.item("Lctn", "long");
        d.u32(0);
    });
    auto g = psd::read_gradient_fill(gdfl);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->stops.size(), 1u);
    // 2048 / 4096 = 0.5.
    EXPECT_EQ(g->stops[0].position, 0.5);
    // The block has no opacity stops, angle or scale: the first stays absent and the others
    // default to 90 and 100.
    EXPECT_FALSE(g->opacity);
    EXPECT_EQ(g->kind, 3);
    EXPECT_EQ(g->angle, 90.0);
    EXPECT_EQ(g->scale, 100.0);

    auto tysh = [](std::uint32_t version) {
        D d;
        d.u16(1);
        // 48 bytes are the six doubles of the text transform, which must be passed over to reach
        // the text version and the descriptor.
        for (int i = 0; i < 48; ++i) d.u8(0);
        d.u16(50);
        d.u32(version);
        d.object_head("TxLr", 1);
        d.item("Txt ", "TEXT");
        d.text(u"two\rwords");
        return d.b;
    };
    // A carriage return separates lines in the file and becomes a newline.
    EXPECT_EQ(psd::read_type_layer_text(tysh(16)), "two\nwords");
    // The descriptor version is checked here too, and a wrong one gives no text at all.
    EXPECT_EQ(psd::read_type_layer_text(tysh(15)), std::nullopt);

    using K = psd::SectionKind::Kind;
    // Kind 0 marks an ordinary layer, so there is no divider to report.
    EXPECT_FALSE(psd::read_section_divider({block("lsct", section_block(0))}));
    auto div = psd::read_section_divider({block("lsct", section_block(3, "norm"))});
    ASSERT_TRUE(div);
    EXPECT_EQ(div->kind, K::divider);
    EXPECT_EQ(div->blend, psd::key_of("norm"));
    Bytes four = section_block(1);
    // A signature without the blend key that should follow it: the kind is still read and the
    // blend mode is left empty.
    four.insert(four.end(), {'8', 'B', 'I', 'M'});
    // lsct is preferred to lsdk even when it comes second, so the kind is its 1, an open folder,
    // and not 2.
    auto open = psd::read_section_divider({block("lsdk", section_block(2)), block("lsct", four)});
    EXPECT_EQ(open->kind, K::open_folder);
    EXPECT_FALSE(open->blend);
}

}  // namespace descriptor_test
