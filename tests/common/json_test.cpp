/*
 * Runs text through parse_json_strict and the typed field readers, and values back out through
 * JsonWriter, write_json and the string quoting. A refusal comes back as a failed result, and
 * several tests compare its message, so parts of the wording are fixed here. Where output can be
 * read again, it is parsed and compared with what went in. The tests share no state and can run in
 * any order.
 */
#include "common/json.h"
#include "common/quote.h"

#include <gtest/gtest.h>

#include <map>

using common::Json;
using common::JsonWriter;
using common::parse_json_strict;

TEST(StrictJson, RefusesWhatALenientParserAccepts) {
    struct Case {
        const char* name;
        std::string text;
        // Looked up with find, so the rest of the message may change freely.
        const char* error_part;
    };
    // The zero-byte row passes its length, 3, because a string built from the bare literal would
    // stop at the \0 and leave the valid text {}.
    const Case cases[] = {
        {"byte order mark", "\xEF\xBB\xBF{}", "byte-order mark"},
        {"duplicate key", R"({"a":1,"a":2})", "duplicate key \"a\""},
        {"nested duplicate key", R"({"x":{"b":1,"b":1}})", "duplicate key \"b\""},
        {"trailing value", "{} {}", "invalid JSON"},
        {"trailing garbage", "[1]x", "invalid JSON"},
        {"empty", "", "invalid JSON"},
        {"comment", "{} // c", "invalid JSON"},
        {"zero byte after the value", std::string("{}\0", 3), "a zero byte"},
    };
    for (const auto& c : cases) {
        auto r = parse_json_strict(c.text);
        // ASSERT ends the test if a text is accepted, before error() is asked of a successful
        // result.
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error().find(c.error_part), std::string::npos) << c.name << ": " << r.error();
    }
}

TEST(StrictJson, AcceptsSurroundingWhiteSpaceAndKeepsKeyOrder) {
    auto r = parse_json_strict(" \n{\"z\":1,\"a\":[true,null],\"m\":\"x\"}\r\n\t ");
    ASSERT_TRUE(r.ok()) << r.error();
    std::vector<std::string> keys;
    for (auto it = r->begin(); it != r->end(); ++it) keys.push_back(it.key());
    // The keys are out of alphabetical order on purpose: an object that sorted them would give a,
    // m, z.
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
}

TEST(StrictJson, DepthIsBoundedWithoutRecursion) {
    // As many closing brackets follow, so depth is all that is wrong with the text. A parser that
    // calls itself once per level could run out of stack here.
    std::string deep(100000, '[');
    auto r = parse_json_strict(deep + std::string(100000, ']'));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "JSON nested too deeply");
    // The limit is inclusive: three nested arrays pass with max_depth 3, four do not.
    auto at_limit = parse_json_strict("[[[]]]", {.max_depth = 3});
    EXPECT_TRUE(at_limit.ok());
    EXPECT_FALSE(parse_json_strict("[[[[]]]]", {.max_depth = 3}).ok());
}

TEST(StrictJson, FieldReadersCheckTypes) {
    auto v = parse_json_strict(R"({"b":true,"n":-3,"u":7,"f":1.5,"s":"x"})").value();
    EXPECT_TRUE(common::json_bool(v, "b").value());
    EXPECT_EQ(common::json_i64(v, "n").value(), -3);
    EXPECT_EQ(common::json_u64(v, "u").value(), 7u);
    // A negative integer is refused, not wrapped round to a huge unsigned value.
    EXPECT_FALSE(common::json_u64(v, "n").ok());
    // An integer is good enough where a floating-point number is asked for.
    EXPECT_EQ(common::json_f64(v, "u").value(), 7.0);
    EXPECT_EQ(common::json_string(v, "b").error(), "b: expected a string");
    // A missing key is a failure, not a quiet false.
    EXPECT_FALSE(common::json_bool(v, "missing").ok());
}

TEST(JsonNumbers, ShortestRoundTripWithFraction) {
    struct Case {
        float f;
        const char* text;
    };
    // Whole numbers keep a ".0", but the exponent form goes without one, as 1e+20 shows.
    const Case cases[] = {{304.0f, "304.0"}, {0.1f, "0.1"},    {-2.5f, "-2.5"},
                          {0.0f, "0.0"},     {1e20f, "1e+20"}, {16777216.0f, "16777216.0"}};
    for (const auto& c : cases) EXPECT_EQ(common::format_f32(c.f), c.text);
    EXPECT_EQ(common::format_f64(0.1), "0.1");
    // 0.3 has no exact float, so the short text must still lead back to the very same value.
    EXPECT_EQ(std::stof(common::format_f32(0.3f)), 0.3f);
}

TEST(JsonWriter, PrettyLayout) {
    JsonWriter w;
    w.begin_object();
    w.key("a").u64(1);
    // The ends mirror the begins: the first end_array closes the inner [1, 2], the second closes
    // the list. Commas and indentation come from the writer alone.
    w.key("list").begin_array().null().begin_array().u64(1).u64(2).end_array().end_array();
    w.key("empty").begin_array().end_array();
    w.key("s").string("q\"\\\n\x01é");
    w.key("f").f32(304.0f);
    w.end_object();
    EXPECT_EQ(w.str(),
              "{\n"
              "  \"a\": 1,\n"
              "  \"list\": [\n"
              "    null,\n"
              "    [\n"
              "      1,\n"
              "      2\n"
              "    ]\n"
              "  ],\n"
              "  \"empty\": [],\n"
              "  \"s\": \"q\\\"\\\\\\n\\u0001é\",\n"
              "  \"f\": 304.0\n"
              "}");
}

TEST(JsonWriter, CompactLayoutRoundTrips) {
    auto v = parse_json_strict(R"({"k":["a\\b",{"x":null}],"n":-1,"t":false})").value();
    std::string s = common::write_json(v, JsonWriter::Layout::compact);
    EXPECT_EQ(s, R"({"k":["a\\b",{"x":null}],"n":-1,"t":false})");
    // Comparing values as well as text shows that the escaped backslash in "a\\b" still means a
    // single one.
    EXPECT_EQ(parse_json_strict(s).value(), v);
}

// Every ASCII text byte survives a trip through the writer's quoting and an independent parser,
// and the two styles differ only where TOML asks: DEL escaped, capital hex digits.
TEST(QuotedStrings, JsonStyleRoundTripsEveryAsciiByteAndTomlEscapesDelete) {
    // Stops below 0x80 because a lone byte from there up is not valid UTF-8, which the parser
    // would reject.
    for (int b = 0; b < 0x80; ++b) {
        // The letters on both sides show that an escape does not swallow its neighbours.
        const std::string s = std::string("a") + char(b) + "z";
        std::string quoted;
        common::append_json_string(quoted, s);
        EXPECT_EQ(nlohmann::json::parse(quoted).get<std::string>(), s) << "byte " << b;
    }
    const struct {
        std::string_view in, json, toml;
    } cases[] = {
        {"plain é", "\"plain é\"", "\"plain é\""},
        {"\x1f", "\"\\u001f\"", "\"\\u001F\""},
        {"\x7f", "\"\x7f\"", "\"\\u007F\""},
        {"\"\\\b\t\n\f\r", "\"\\\"\\\\\\b\\t\\n\\f\\r\"", "\"\\\"\\\\\\b\\t\\n\\f\\r\""},
        {"", "\"\"", "\"\""},
    };
    for (const auto& c : cases) {
        std::string json, toml;
        common::append_quoted_string(json, c.in, common::QuoteStyle::json);
        common::append_quoted_string(toml, c.in, common::QuoteStyle::toml);
        EXPECT_EQ(json, c.json);
        EXPECT_EQ(toml, c.toml);
    }
}

// The debug form writes what a developer reads back: \0 rather than a code, every other control
// and DEL as a braced code without leading zeros.
TEST(QuotedStrings, DebugStyleEscapesNulByNameAndOtherControlsAsBracedCodes) {
    const struct {
        std::string_view in, debug;
    } cases[] = {
        {"plain é", "\"plain é\""},
        {std::string_view("a\0b", 3), "\"a\\0b\""},
        {"\x01\x1b\x1f", "\"\\u{1}\\u{1b}\\u{1f}\""},
        {"\b\f", "\"\\u{8}\\u{c}\""},
        {"\x7f", "\"\\u{7f}\""},
        {"\"\\\t\n\r", "\"\\\"\\\\\\t\\n\\r\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        std::string out;
        common::append_quoted_string(out, c.in, common::QuoteStyle::debug);
        EXPECT_EQ(out, c.debug) << c.in;
    }
}

// The readers' one-letter escapes undo exactly the writer's: every byte the writer spells as a
// backslash and a letter comes back from that letter, and no other letter stands for anything.
TEST(QuotedStrings, OneLetterEscapesReadBackWhatTheWriterWrote) {
    // Maps each escape letter to the byte it stands for, as found in the writer's own output.
    std::map<char, char> written;
    for (int b = 0; b < 256; ++b) {
        std::string quoted;
        common::append_quoted_string(quoted, std::string(1, char(b)), common::QuoteStyle::json);
        if (quoted.size() == 4 && quoted[1] == '\\') written[quoted[2]] = char(b);
    }
    // The seven are the quote, the backslash, b, t, n, f and r.
    EXPECT_EQ(written.size(), 7u);
    for (int l = 0; l < 256; ++l) {
        const char letter = char(l);
        const auto it = written.find(letter);
        // '/' and 'u' belong here too: JSON allows \/, but the writer does not use it, so the
        // lookup must give nothing.
        if (it == written.end())
            EXPECT_EQ(common::unescaped_letter(letter), std::nullopt) << l;
        else
            EXPECT_EQ(common::unescaped_letter(letter), it->second) << l;
    }
}
