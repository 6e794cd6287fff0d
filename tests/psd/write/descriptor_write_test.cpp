// Descriptors written and read back: every value kind, and the byte forms that must hold.
#include <gtest/gtest.h>

#include "psd/descriptor.h"
#include "psd/writer_descriptor.h"

namespace descriptor_write_test {

namespace {

using Row = std::vector<std::uint8_t>;

// Builds one descriptor holding a value of each kind the test covers, writes it, reads it back and
// checks the values before writing it again to compare bytes. A second test pins exact bytes for
// strings and keys, and shows which parts of a foreign descriptor are normalised on rewriting. The
// val helper only wraps a variant, and takes it by move because nested objects are held by
// unique_ptr.
psd::DescriptorValue val(psd::DescriptorVariant v) {
    return psd::DescriptorValue{std::move(v)};
}

psd::Descriptor every_kind() {
    psd::Descriptor inner{"Inner ☃", "RGBC", {}};
    inner.items.emplace_back("Rd  ", val(12.5));
    psd::Descriptor d{"", "null", {}};
    // The test finds several items by position, such as 5 for longKeyName and 10 for the last
    // list. A new item therefore belongs at the end, with the expected count of 11 raised.
    d.items.emplace_back("Objc", val(std::make_unique<psd::Descriptor>(std::move(inner))));
    psd::DescriptorList list;
    list.push_back(val(std::int32_t(-7)));
    list.push_back(val(psd::DescriptorList{}));
    d.items.emplace_back("Lst ", val(std::move(list)));
    d.items.emplace_back("Angl", val(psd::UnitFloat{psd::key_of("#Ang"), -45.25}));
    // The emoji lies outside the 16-bit range, so it takes two UTF-16 units and the stored count
    // differs from the number of characters.
    d.items.emplace_back("Txt ", val(std::string("a😀b")));
    d.items.emplace_back("Md  ", val(psd::EnumValue{"BlnM", "Mltp"}));
    // This key is not four letters long, so it is stored with its real length, and the number is
    // too large for 32 bits.
    d.items.emplace_back("longKeyName", val(std::int64_t(-1234567890123LL)));
    d.items.emplace_back("bool", val(true));
    d.items.emplace_back("Clss", val(psd::ClassValue{"Class", "Clss"}));
    d.items.emplace_back("tdta", val(psd::RawData{psd::key_of("alis"), {1, 2, 3}}));
    d.items.emplace_back("Ref ", val(psd::Reference{{0, 0, 0, 1, 'I', 'd', 'n', 't', 0, 0, 0, 9}}));
    d.items.emplace_back("Pts ", val(psd::UnitFloatList{psd::key_of("#Pxl"), {1.0, 2.5}}));
    return d;
}

TEST(PsdDescriptorWrite, EveryKindReadsBackAndRewritesIdentically) {
    const Row bytes = psd::write_versioned_descriptor(every_kind());
    auto back = psd::read_versioned_descriptor(bytes);
    ASSERT_TRUE(back.ok()) << back.error().message;
    const auto& it = back->items;
    ASSERT_EQ(it.size(), 11u);
    EXPECT_EQ(back->class_id, "null");
    EXPECT_EQ(back->class_name, "");
    EXPECT_EQ(it[0].second.object()->class_name, "Inner ☃");
    EXPECT_EQ(psd::descriptor_number(it[0].second.object()->items, "Rd  "), 12.5);
    EXPECT_EQ(it[1].second.list()->size(), 2u);
    EXPECT_EQ(psd::descriptor_number(it, "Angl"), -45.25);
    EXPECT_EQ(psd::descriptor_text(it, "Txt "), "a😀b");
    EXPECT_EQ(psd::descriptor_enum(it, "Md  ")->value, "Mltp");
    EXPECT_EQ(it[5].first, "longKeyName");
    EXPECT_EQ(std::get<std::int64_t>(it[5].second.v), -1234567890123LL);
    EXPECT_EQ(psd::descriptor_bool(it, "bool"), true);
    EXPECT_EQ(std::get<psd::RawData>(it[8].second.v).type, psd::key_of("alis"));
    EXPECT_EQ(std::get<psd::UnitFloatList>(it[10].second.v).values,
              (std::vector<double>{1.0, 2.5}));
    // Comparing the rewritten bytes also covers the items without a check of their own, such as
    // the class and the reference.
    EXPECT_EQ(psd::write_versioned_descriptor(*back), bytes);
}

TEST(PsdDescriptorWrite, ByteForms) {
    Row out;
    // The count includes the closing zero unit, so the empty string has count 1 and "A" has count
    // 2.
    psd::write_psd_unicode_string(out, "");
    EXPECT_EQ(out, (Row{0, 0, 0, 1, 0, 0}));
    out.clear();
    psd::write_psd_unicode_string(out, "A");
    EXPECT_EQ(out, (Row{0, 0, 0, 2, 0, 'A', 0, 0}));
    out.clear();
    // A four-letter key is stored with length 0, while one of any other length carries its real
    // length, as "abc" does with 3.
    psd::write_descriptor_key(out, "null");
    EXPECT_EQ(out, (Row{0, 0, 0, 0, 'n', 'u', 'l', 'l'}));
    out.clear();
    psd::write_descriptor_key(out, "abc");
    EXPECT_EQ(out, (Row{0, 0, 0, 3, 'a', 'b', 'c'}));

    // A "GlbO" object holding a bool byte of 2 comes back as "Objc" with the byte 1.
    const Row glbo = {0,   0, 0, 16, 0, 0,   0,   1,   0,   0,   0,   0,   0,   0,   'n', 'u', 'l',
                      'l', 0, 0, 0,  1, 0,   0,   0,   0,   'i', 't', 'e', 'm', 'G', 'l', 'b', 'O',
                      0,   0, 0, 1,  0, 0,   0,   0,   0,   0,   'n', 'u', 'l', 'l', 0,   0,   0,
                      1,   0, 0, 0,  0, 'f', 'l', 'a', 'g', 'b', 'o', 'o', 'l', 2};
    auto d = psd::read_versioned_descriptor(glbo);
    ASSERT_TRUE(d.ok()) << d.error().message;
    Row again = psd::write_versioned_descriptor(*d);
    Row want = glbo;
    // The type code starts at byte 30: 4 for the version, 6 for the empty class name, 8 for the
    // class key, 4 for the item count and 8 for the key "item".
    want[30] = 'O';
    want[31] = 'b';
    want[32] = 'j';
    want[33] = 'c';
    want.back() = 1;
    EXPECT_EQ(again, want);
}

}  // namespace
}  // namespace descriptor_write_test
