/*
 * Holds the container format to its rules: which entry names are accepted and as what, how chunk
 * ids are spelled and ordered, and how a manifest is read and written back. Manifest text goes
 * through parse_container_json and then manifest_from_json; the round trip returns through
 * manifest_to_json and write_json. Refusals are compared by their exact message, so rewording an
 * error means changing the tables here too.
 */
#include "corvel_app/document/container.h"

#include <gtest/gtest.h>

using namespace corvel_app::document;
using K = ContainerEntry::Kind;

namespace {
// 64 lower-case hex digits, the length a chunk name needs. The parentheses matter: braces would
// make a string of two characters.
const std::string kHex(64, 'a');
}

TEST(EntryNames, Classification) {
    struct Case {
        std::string name;
        bool ok;
        K kind;
        // Compared only when ok is false, as kind is only when ok is true; K::Other in a refused
        // row is a filler.
        std::string error;
    };
    // 2 + 198 = 200 characters, the longest name accepted; the row that adds "z" has 201 and is
    // refused.
    const std::string long_ok = "x/" + std::string(198, 'y');
    // A trailing slash makes a folder, even after parts/a.json. In a chunk name everything after
    // the dot behind the digits is the kind, so ".bin.tmp" is refused as kind "bin.tmp"; 16
    // letters are allowed, 17 are not. A well-formed name with no known role is accepted as Other.
    const Case cases[] = {
        {"mimetype", true, K::Mimetype, ""},
        {"manifest.json", true, K::Manifest, ""},
        {"document.json", true, K::Document, ""},
        {"thumbnail.png", true, K::Thumbnail, ""},
        {"parts/layer-1_a.json", true, K::Part, ""},
        {"parts/.json", false, K::Other, "damaged: part name parts/.json"},
        {"parts/Layer.json", false, K::Other, "damaged: part name parts/Layer.json"},
        {"parts/a.json/", true, K::Folder, ""},
        {"chunks/" + kHex + ".bin", true, K::Chunk, ""},
        {"chunks/" + std::string(64, 'A') + ".bin", false, K::Other,
         "damaged: chunk name chunks/" + std::string(64, 'A') + ".bin"},
        {"chunks/" + kHex + ".bin.tmp", false, K::Other, "damaged: bad chunk kind bin.tmp"},
        {"chunks/" + kHex + "." + std::string(16, 'k'), true, K::Chunk, ""},
        {"chunks/" + kHex + "." + std::string(17, 'k'), false, K::Other,
         "damaged: bad chunk kind " + std::string(17, 'k')},
        {"chunks/" + kHex, false, K::Other, "damaged: chunk name chunks/" + kHex},
        {long_ok, true, K::Other, ""},
        {long_ok + "z", false, K::Other, "damaged: entry name " + long_ok + "z"},
        {"", false, K::Other, "damaged: entry name "},
        {"/abs", false, K::Other, "damaged: entry name /abs"},
        {"a//b", false, K::Other, "damaged: entry name a//b"},
        {"a/./b", false, K::Other, "damaged: entry name a/./b"},
        {"a/../b", false, K::Other, "damaged: entry name a/../b"},
        {"has space", false, K::Other, "damaged: entry name has space"},
        {"c:x", false, K::Other, "damaged: entry name c:x"},
        {"dir/", true, K::Folder, ""},
        {"notes.txt", true, K::Other, ""},
    };
    for (const auto& c : cases) {
        auto r = parse_entry_name(c.name);
        // Ends the test on a mismatch, before the lines below read a value or an error that r does
        // not hold.
        ASSERT_EQ(r.ok(), c.ok) << c.name;
        if (c.ok)
            EXPECT_EQ(r->kind, c.kind) << c.name;
        else
            EXPECT_EQ(r.error().message(), c.error);
    }
}

TEST(ChunkIds, TextRoundTripAndOrder) {
    auto a = ChunkId::of(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(ChunkId::parse(a.text()), a);
    EXPECT_FALSE(ChunkId::parse(std::string(63, '0')).has_value());
    // Upper-case digits are refused, so an id cannot be spelled in two ways.
    EXPECT_FALSE(ChunkId::parse(std::string(64, 'F')).has_value());
    auto lo = *ChunkId::parse(std::string(64, '0'));
    // Differs from lo in the last digit only, so the comparison has to reach the end of the id.
    auto hi = *ChunkId::parse(std::string(63, '0') + "1");
    EXPECT_LT(lo, hi);
}

TEST(Manifest, ReadingRules) {
    // Has no outer braces, so that each case can append its own fields before closing the object.
    const std::string base =
        R"("format":"corvel","version":1,"min_reader":1,"app_version":"1.2.1","created":-1,"modified":5)";
    // Either stage may refuse the text; both errors leave through one Result, and the cases need
    // not know which stage it was.
    auto read = [](const std::string& text) -> common::Result<JournalManifest> {
        auto j = parse_container_json(text);
        if (!j) return common::err(j.error());
        return manifest_from_json(*j);
    };
    auto m = read("{" + base + "}");
    ASSERT_TRUE(m.ok()) << m.error();
    // Missing parts and chunks read as empty, while a missing `created` is an error.
    EXPECT_TRUE(m->parts.empty());
    EXPECT_TRUE(m->chunks.empty());
    // Times may be negative; sizes may not, as the -1 below shows.
    EXPECT_EQ(m->created, -1);

    struct Bad {
        std::string text;
        std::string error;
    };
    const Bad bad[] = {
        {R"({"format":"corvel","version":1,"min_reader":1,"app_version":"1","modified":5})",
         "missing field `created`"},
        {"{" + base + R"(,"format":"x"})", "duplicate field `format`"},
        {"{" + base + R"(,"parts":{"a":{"size":-1}}})",
         "invalid type for field `size`: expected an unsigned integer"},
        {"{" + base + R"(,"chunks":{"k":{"kind":"BIN","size":1}}})", "damaged: bad chunk kind BIN"},
        {"{" + base + R"(,"chunks":{"k":{"size":1}}})", "missing field `kind`"},
        {R"({"format":"corvel","version":1.5,"min_reader":1,"app_version":"1","created":0,"modified":0})",
         "invalid type for field `version`: expected an unsigned integer"},
    };
    for (const auto& b : bad) {
        auto r = read(b.text);
        ASSERT_FALSE(r.ok()) << b.text;
        EXPECT_EQ(r.error(), b.error);
    }
}

TEST(Manifest, UnknownKeysSurviveInOrderAfterKnownOnes) {
    // Unknown keys stand at the top level and inside part p, both ahead of known ones.
    auto j =
        parse_container_json(
            R"({"zeta":1,"format":"corvel","version":1,"min_reader":1,"app_version":"1.2.1","created":1,)"
            R"("modified":2,"thumbnail":null,"alpha":[true],"parts":{"p":{"extra":3,"size":2}}})")
            .value();
    auto m = manifest_from_json(j).value();
    // A null thumbnail reads as absent, and the writer then leaves the key out.
    EXPECT_FALSE(m.thumbnail.has_value());
    std::string out = common::write_json(manifest_to_json(m), common::JsonWriter::Layout::compact);
    // Known keys come first in a fixed order, then the unknown ones as they were read: zeta before
    // alpha, and extra after size. chunks is written as {} although the input had none.
    EXPECT_EQ(
        out,
        R"({"format":"corvel","version":1,"min_reader":1,"app_version":"1.2.1","created":1,)"
        R"("modified":2,"parts":{"p":{"size":2,"extra":3}},"chunks":{},"zeta":1,"alpha":[true]})");
}

TEST(JournalErrors, DisplayTexts) {
    EXPECT_EQ(JournalError::not_project_file().message(), "not a project file");
    // The format found comes first, the expected one second.
    EXPECT_EQ(JournalError::wrong_format("suite", "corvel").message(),
              "a project file of suite, not corvel");
    EXPECT_EQ(JournalError::too_new(2).message(), "needs a newer version (format 2)");
    EXPECT_EQ(JournalError::damaged("x").message(), "damaged: x");
    EXPECT_EQ(JournalError::over_limit("y").message(), "over a limit: y");
    EXPECT_EQ(JournalError::upgrade_failed(3, "z").message(), "could not upgrade from format 3: z");
}
