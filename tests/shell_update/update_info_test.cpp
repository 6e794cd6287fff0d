/*
 * Pins down the readers an update check is built from: version numbers, Base64, the manifest and
 * envelope records, the error texts and the rule for permitted addresses. Each is called directly
 * on text held in memory, so a failure points at one reader. Most cases sit in tables whose rows
 * give an input and the outcome expected of it. The error wording is compared too, in whole or in
 * part, so rewording a message means changing the expectations here.
 */
#include "shell/update/update_info.h"

#include <gtest/gtest.h>

#include "shell/update/download_error.h"
#include "signing.h"

namespace shell::update {
namespace {

// Exactly three parts of one to nine digits are accepted, with no sign, blank, suffix or leading
// zero, though a part may be a lone 0. The limit is on digits and not on value: 1234567890 would
// fit in 32 unsigned bits, yet its tenth digit gets it refused.
TEST(UpdateVersion, GrammarTable) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"1.2.1", true},
        {"0.0.0", true},
        {"999999999.0.0", true},
        {"1.2", false},
        {"1.2.3.4", false},
        {"1.2.3.", false},
        {"01.2.3", false},
        {"+1.2.3", false},
        {"1.2.3-beta", false},
        {"1234567890.0.0", false},
        {"", false},
        {"1..2", false},
        {" 1.2.3", false},
        {"1.2.3 ", false},
        {"1.2.03", false},
        {"1.2.x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_update_version(c.text).has_value(), c.ok) << c.text;
}

// Compared as text, "1.10.0" would come before "1.2.1", because '1' sorts below '2' at the third
// character. Compared part by part, 10 beats 2 and it is the newer one.
TEST(UpdateVersion, ComparesNumbersNotText) {
    // The results are dereferenced unchecked, so each text in this test must be one the grammar
    // accepts.
    const auto own = *parse_update_version("1.2.1");
    EXPECT_GT(*parse_update_version("2.0.0"), own);
    EXPECT_GT(*parse_update_version("1.10.0"), own);
    EXPECT_GT(*parse_update_version("1.2.2"), own);
    EXPECT_LT(*parse_update_version("1.1.9"), own);
    EXPECT_EQ(*parse_update_version("1.2.1"), own);
    // Nine nines is the largest part the grammar lets through, and it must come out whole even in
    // the last place.
    EXPECT_EQ(parse_update_version("999999999.999999999.999999999")->patch, 999999999u);
}

// Padding is required, and the bits it leaves unused must be zero. "QQ==" gives 010000 010000,
// which is the byte 01000001 ('A') and four zero bits; "QR==" ends in 010001, so one spare bit is
// set and it is refused. "QUJ=" fails the same way where "QUI=" passes. Line breaks, blanks and
// the URL alphabet's '-' and '_' are refused as well.
TEST(Base64, StrictFormTable) {
    struct Case {
        const char* text;
        const char* decoded;  // nullptr: refused
    } cases[] = {
        {"", ""},
        {"QQ==", "A"},
        {"QUI=", "AB"},
        {"QUJD", "ABC"},
        {"+/8=", "\xfb\xff"},
        {"QR==", nullptr},
        {"QUJ=", nullptr},
        {"QQ", nullptr},
        {"QQ=", nullptr},
        {"QQ===", nullptr},
        {"QUJD\n", nullptr},
        {"QU JD", nullptr},
        {"-_8=", nullptr},
        {"QQ==QQ==", nullptr},
        {"=QQ=", nullptr},
        {"\xe8UJJ", nullptr},
        {"UJJ\xe8", nullptr},
    };
    for (const Case& c : cases) {
        const auto r = decode_base64(c.text);
        if (!c.decoded) {
            EXPECT_FALSE(r.has_value()) << c.text;
            continue;
        }
        // An assertion and not an expectation, since the next line dereferences the result. The
        // empty text must get this far: it decodes to no bytes, which is different from a refusal.
        ASSERT_TRUE(r.has_value()) << c.text;
        EXPECT_EQ(std::string(r->begin(), r->end()), c.decoded) << c.text;
    }
}

// Lengths 0 to 69 meet each remainder modulo 3, and so each amount of padding, many times over.
TEST(Base64, RoundTripsEveryLength) {
    for (std::size_t n = 0; n < 70; ++n) {
        std::vector<std::uint8_t> bytes(n);
        // The cast keeps the low eight bits, so values wrap and vary with both position and
        // length: for n = 69 and i = 68 the sum is 2585, stored as 25.
        for (std::size_t i = 0; i < n; ++i) bytes[i] = std::uint8_t(i * 37 + n);
        EXPECT_EQ(decode_base64(test_update::base64(bytes)), bytes) << n;
    }
}

TEST(UpdateRecords, ManifestObjectAndArrayFormsReadAlike) {
    const std::string object =
        test_update::manifest_json("1.3.0", {"linux-x64", "a-other"}, ",\"notes\":\"Fixes\"");
    // The array form carries its values by position: format, product, version, notes, files. An
    // asset may likewise be an array of url, sha256 and size, and the two asset forms are mixed
    // here within one manifest.
    const std::string array =
        "[1,\"orvane-corvel\",\"1.3.0\",\"Fixes\",{\"a-other\":[\"https://example.invalid/"
        "a-other.tar\",\"" +
        std::string(64, 'a') +
        "\",1234],\"linux-x64\":{\"url\":\"https://example.invalid/linux-x64.tar\",\"sha256\":\"" +
        std::string(64, 'a') + "\",\"size\":1234}}]";
    for (const std::string& text : {object, array}) {
        auto m = read_update_manifest(text);
        ASSERT_TRUE(m.ok()) << m.error();
        EXPECT_EQ(m->format, 1u);
        EXPECT_EQ(m->product, "orvane-corvel");
        EXPECT_EQ(m->version, "1.3.0");
        EXPECT_EQ(m->notes, "Fixes");
        ASSERT_EQ(m->files.size(), 2u);
        // The helper was handed linux-x64 first, yet a-other is expected at the front in both
        // forms.
        EXPECT_EQ(m->files.begin()->first, "a-other");
        EXPECT_EQ(m->files.at("linux-x64").url, "https://example.invalid/linux-x64.tar");
        EXPECT_EQ(m->files.at("linux-x64").size, 1234u);
    }
}

// A missing notes member and an explicit null both read as no value, and a manifest that names no
// files is still readable.
TEST(UpdateRecords, NotesMayBeAbsentOrNull) {
    for (const char* notes : {"", ",\"notes\":null"}) {
        auto m = read_update_manifest(test_update::manifest_json("1.3.0", {}, notes));
        ASSERT_TRUE(m.ok()) << m.error();
        EXPECT_FALSE(m->notes.has_value());
        EXPECT_TRUE(m->files.empty());
    }
}

// Platform names are keys of a map, where a repeat replaces the earlier entry. The named members
// of a record are stricter: a second `product` or `url` is refused in the table below. The
// differing url and size show that the later asset replaces the earlier one in both fields.
TEST(UpdateRecords, PlatformNamedTwiceKeepsTheLaterAsset) {
    const std::string asset = ",\"sha256\":\"" + std::string(64, 'b') + "\",\"size\":";
    const std::string text =
        "{\"format\":1,\"product\":\"p\",\"version\":\"1.0.0\",\"files\":{"
        "\"linux-x64\":{\"url\":\"https://one\"" +
        asset +
        "1},"
        "\"linux-x64\":{\"url\":\"https://two\"" +
        asset + "2}}}";
    auto m = read_update_manifest(text);
    ASSERT_TRUE(m.ok()) << m.error();
    ASSERT_EQ(m->files.size(), 1u);
    EXPECT_EQ(m->files.at("linux-x64").url, "https://two");
    EXPECT_EQ(m->files.at("linux-x64").size, 2u);
}

TEST(UpdateRecords, RefusalsTable) {
    const std::string h = std::string(64, 'a');
    const std::string files = ",\"files\":{}";
    struct Case {
        const char* name;
        std::string text;
        // A fragment the error must contain, which ties the refusal to the intended cause. The
        // whole number 18446744073709551616 is 2^64, one past the largest 64-bit value, and is
        // reported as floating just like 1.0.
        const char* reason_part;
    } cases[] = {
        {"format as a fraction",
         "{\"format\":1.0,\"product\":\"p\",\"version\":\"1.0.0\"" + files + "}", "floating"},
        {"negative format", "{\"format\":-1,\"product\":\"p\",\"version\":\"1.0.0\"" + files + "}",
         "-1"},
        {"format beyond 32 bits",
         "{\"format\":4294967296,\"product\":\"p\",\"version\":\"1.0.0\"" + files + "}",
         "4294967296"},
        {"notes as a number",
         "{\"format\":1,\"product\":\"p\",\"version\":\"1.0.0\",\"notes\":5" + files + "}",
         "invalid type"},
        {"a member with a capital",
         "{\"Format\":1,\"product\":\"p\",\"version\":\"1.0.0\"" + files + "}",
         "unknown field `Format`"},
        {"a repeated member",
         "{\"format\":1,\"product\":\"p\",\"product\":\"p\",\"version\":\"1.0.0\"" + files + "}",
         "duplicate field `product`"},
        {"a missing member", "{\"format\":1,\"product\":\"p\"" + files + "}",
         "missing field `version`"},
        {"an array one short", "[1,\"p\",\"1.0.0\",{}]", "invalid length 4"},
        {"an asset member repeated",
         "{\"format\":1,\"product\":\"p\",\"version\":\"1.0.0\",\"files\":{\"x\":{\"url\":\"u\","
         "\"url\":\"u\","
         "\"sha256\":\"" +
             h + "\",\"size\":1}}}",
         "duplicate field `url`"},
        {"a negative size",
         "{\"format\":1,\"product\":\"p\",\"version\":\"1.0.0\",\"files\":{\"x\":{\"url\":\"u\","
         "\"sha256\":\"" +
             h + "\",\"size\":-5}}}",
         "-5"},
        {"a size beyond 64 bits",
         "{\"format\":1,\"product\":\"p\",\"version\":\"1.0.0\",\"files\":{\"x\":{\"url\":\"u\","
         "\"sha256\":\"" +
             h + "\",\"size\":18446744073709551616}}}",
         "floating"},
        {"files as an array", "{\"format\":1,\"product\":\"p\",\"version\":\"1.0.0\",\"files\":[]}",
         "invalid type"},
        {"a byte-order mark", "\xEF\xBB\xBF{}", "at line 1 column 1"},
        {"bad UTF-8 in a string",
         "{\"format\":1,\"product\":\"\xC3\x28\",\"version\":\"1.0.0\"" + files + "}",
         "at line 1 column"},
        {"nesting too deep", std::string(5000, '[') + std::string(5000, ']'), "nested too deeply"},
    };
    for (const Case& c : cases) {
        auto m = read_update_manifest(c.text);
        ASSERT_FALSE(m.ok()) << c.name;
        EXPECT_NE(m.error().find(c.reason_part), std::string::npos) << c.name << ": " << m.error();
    }
}

TEST(UpdateRecords, SyntaxErrorsCarryLineAndColumn) {
    auto trailing = read_update_envelope("{\"manifest\":\"\",\"key\":\"\",\"signature\":\"\"} x");
    ASSERT_FALSE(trailing.ok());
    // Columns count from 1: the closing brace is character 39, the blank 40 and the stray x 41.
    // Text after a complete record is therefore an error, located at its first character that is
    // not blank.
    EXPECT_TRUE(trailing.error().ends_with(" at line 1 column 41")) << trailing.error();
    auto second_line = read_update_envelope("{\n  \"manifest\": tru\n}");
    ASSERT_FALSE(second_line.ok());
    EXPECT_NE(second_line.error().find(" at line 2 column "), std::string::npos)
        << second_line.error();
}

// Blanks and line ends around the record are allowed. The manifest member comes back still in
// Base64, so decoding it is left to the caller.
TEST(UpdateRecords, EnvelopeForms) {
    auto object =
        read_update_envelope(" {\"manifest\":\"bQ==\",\"key\":\"k\",\"signature\":\"c2ln\"}\r\n\t");
    ASSERT_TRUE(object.ok()) << object.error();
    EXPECT_EQ(object->manifest, "bQ==");
    auto array = read_update_envelope("[\"bQ==\",\"k\",\"c2ln\"]");
    ASSERT_TRUE(array.ok()) << array.error();
    EXPECT_EQ(array->key, "k");
    EXPECT_EQ(array->signature, "c2ln");
    // In order: an unknown member, a repeated one, a missing one, an array one short, a bare
    // string and a member of the wrong type.
    for (const char* bad : {"{\"manifest\":\"\",\"key\":\"\",\"signature\":\"\",\"extra\":\"\"}",
                            "{\"manifest\":\"\",\"key\":\"\",\"key\":\"\",\"signature\":\"\"}",
                            "{\"manifest\":\"\",\"key\":\"\"}", "[\"\",\"\"]", "\"text\"",
                            "{\"manifest\":1,\"key\":\"\",\"signature\":\"\"}"})
        EXPECT_FALSE(read_update_envelope(bad).ok()) << bad;
}

TEST(UpdateError, DisplayTexts) {
    EXPECT_EQ(UpdateError::http_status(404).display(), "the server answered 404");
    EXPECT_EQ(UpdateError::network("").display(), "network: ");
    EXPECT_EQ(UpdateError::unreadable("too large").display(),
              "the update information is not readable: too large");
    EXPECT_EQ(UpdateError::bad_signature().display(),
              "the update information's signature does not match");
    EXPECT_EQ(UpdateError::file("disk full").display(), "file: disk full");
    EXPECT_EQ(UpdateError::cancelled().display(), "cancelled");
    // The number itself is fixed, so a kind inserted ahead of Cancelled would fail here unless the
    // values are assigned explicitly.
    EXPECT_EQ(static_cast<int>(UpdateErrorKind::Cancelled), 10);
}

TEST(UrlAllowed, Table) {
    struct Case {
        const char* url;
        bool strict, local;
    } cases[] = {
        {"https://example.org/x", true, true},  {"https://", false, false},
        {"HTTPS://example.org/", false, false}, {"http://localhost:8080/x", false, true},
        {"http://localhost/x", false, false},   {"http://127.0.0.1:9/x", false, true},
        {"http://127.0.0.1/x", false, true},    {"http://127.0.0.1", false, false},
        {"http://[::1]:80/", false, false},     {"http://example.org:80/", false, false},
        {" https://example.org", false, false}, {"http://127.0.0.10/", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(url_allowed(false, c.url), c.strict) << c.url;
        EXPECT_EQ(url_allowed(true, c.url), c.local) << c.url;
    }
}

}  // namespace
}  // namespace shell::update
