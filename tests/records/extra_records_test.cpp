/*
 * Checks the readers and writers of three extra records carried with a layered picture: a layer's
 * JSON record in its kept blocks, a document's JSON record in its kept resources, and a binary
 * list of saved channels. Tests feed literal bytes to a parser and look at the typed result, or
 * write a record into a Layer or Document and read it back. Such an object keeps its state between
 * writes, so the steps of one test build on each other and their order matters. The last test
 * replays a corpus through all three readers and looks at no result.
 */
#include <gtest/gtest.h>

#include "records/doc_extra.h"
#include "records/layer_extra.h"
#include "records/saved_channels.h"
#include "support/corpus.h"

using namespace records;
using raster::KeptBlock;

namespace {
// Taking a view keeps a NUL byte that sits inside a std::string, which the trailing NUL check
// needs; a plain literal would end at its first NUL.
std::vector<std::uint8_t> b(std::string_view s) {
    return {s.begin(), s.end()};
}
std::optional<LayerExtra> parse(std::string_view s) {
    return parse_layer_extra(b(s));
}
// Holds the inner object only, so every use wraps it in an outer object under the key "text".
const std::string kText = R"({"text":"t","font":"","size":10,"color":[0,0,0],"x":0,"y":0})";
}  // namespace

// Member order and number form are both fixed: 148 comes out as 148.0, and no width key appears,
// whereas an absent shape fill is written as null.
TEST(LayerExtra, WritesTheSamplePosterRecordByteForByte) {
    TextSpec t = default_text_spec();
    t.text = "River Days";
    t.size = 148;
    t.color = {1, 1, 1};
    t.bold = true;
    t.x = 74;
    t.y = 920;
    LayerExtra e;
    e.text = t;
    EXPECT_EQ(
        layer_extra_json(e),
        R"({"text":{"text":"River Days","font":"","size":148.0,"color":[1.0,1.0,1.0],"bold":true,"italic":false,)"
        R"("align":"left","x":74.0,"y":920.0,"tracking":0.0,"leading":0.0}})");
}

TEST(LayerExtra, NumberForm) {
    struct Case {
        double d;
        const char* text;
    };
    // Doubles stay in plain digits up to 1e15 and turn to an exponent at 1e16. On the small side
    // 0.00001 is still plain while 1.5e-7 is not.
    const Case doubles[] = {{148, "148.0"},       {0, "0.0"},         {1e6, "1000000.0"},
                            {1e16, "1e+16"},      {1.5e-7, "1.5e-7"}, {1e15, "1000000000000000.0"},
                            {0.00001, "0.00001"}, {-2.5, "-2.5"},     {123.456, "123.456"}};
    for (const auto& c : doubles) EXPECT_EQ(format_record_number(c.d), c.text) << c.d;
    // Floats are formatted as floats: widened to double first, 0.92f would show extra digits.
    // Their switch to an exponent also comes earlier, between 1e12 and 1e13.
    EXPECT_EQ(format_record_number(0.92f), "0.92");
    EXPECT_EQ(format_record_number(1e13f), "1e+13");
    EXPECT_EQ(format_record_number(1e12f), "1000000000000.0");
    EXPECT_EQ(format_record_number(-0.0), "-0.0");
}

TEST(LayerExtra, ReadingBringsValuesIntoRange) {
    // Appends the key after a complete text object, so naming a member that is already there
    // produces a repeated key.
    auto text_with = [](std::string_view key, std::string_view value) {
        std::string t = R"({"text":{"text":"t","font":"","size":10,"color":[0,0,0],"x":0,"y":0,")" +
                        std::string(key) + "\":" + std::string(value) + "}}";
        return parse(t);
    };
    EXPECT_FALSE(text_with("size", "0").has_value()) << "a repeated key is refused";
    EXPECT_EQ(parse(R"({"text":{"text":"t","font":"","size":0,"color":[0,0,0],"x":0,"y":0}})")
                  ->text->size,
              1.0f);
    EXPECT_EQ(parse(R"({"text":{"text":"t","font":"","size":5000,"color":[0,0,0],"x":0,"y":0}})")
                  ->text->size,
              2000.0f);
    // 1e39 is beyond the float range and reads as 48, not as the upper bound. 1e30 below still
    // fits a float, so it is cut to 2000 like any large size.
    EXPECT_EQ(parse(R"({"text":{"text":"t","font":"","size":1e39,"color":[0,0,0],"x":0,"y":0}})")
                  ->text->size,
              48.0f);
    EXPECT_EQ(parse(R"({"text":{"text":"t","font":"","size":1e30,"color":[0,0,0],"x":0,"y":0}})")
                  ->text->size,
              2000.0f);
    // A width that is too small is dropped, not raised to a minimum, while one that is too large
    // is cut to 1e6.
    EXPECT_FALSE(text_with("width", "0.5")->text->width.has_value());
    EXPECT_EQ(*text_with("width", "2e6")->text->width, 1e6);
    auto shape = [](std::string_view rest) {
        return parse(R"({"shape":{"kind":"polygon","x0":0,"y0":0,"x1":1,"y1":1)" +
                     std::string(rest) + "}}");
    };
    // Whole numbers are pulled into 3..100 and an absent count reads as 6. A fraction form such as
    // 6.0 or a negative count refuses the entire record instead.
    EXPECT_EQ(shape(R"(,"sides":2)")->shape->sides, 3u);
    EXPECT_EQ(shape(R"(,"sides":1000)")->shape->sides, 100u);
    EXPECT_EQ(shape("")->shape->sides, 6u);
    EXPECT_FALSE(shape(R"(,"sides":6.0)").has_value());
    EXPECT_FALSE(shape(R"(,"sides":-1)").has_value());
    EXPECT_EQ(shape(R"(,"radius":-5)")->shape->radius, 0.0);
    EXPECT_EQ(shape(R"(,"stroke_width":5000)")->shape->stroke_width, 1000.0);
    // The length is 256 * 1024 + 1. Only the overlong path is lost; the shape around it still
    // reads.
    EXPECT_FALSE(shape(R"(,"path":")" + std::string(262145, 'M') + "\"")->shape->path.has_value());
    EXPECT_FALSE(shape(R"(,"fill":[1,2])").has_value());
    EXPECT_FALSE(shape(R"(,"fill":null)")->shape->fill.has_value());
}

TEST(LayerExtra, UnreadableBlocksReadAsNone) {
    const std::string text = "{\"text\":" + kText + "}";
    EXPECT_TRUE(parse(" \n" + text + " \r\n").has_value());
    // JSON whitespace around the object is accepted, but a NUL is not whitespace, so a block
    // padded with zeros is refused.
    EXPECT_FALSE(parse(text + std::string(1, '\0')).has_value());
    EXPECT_FALSE(parse(text + "x").has_value());
    EXPECT_FALSE(parse("[]").has_value());
    EXPECT_FALSE(
        parse(R"({"text":{"text":"t","font":"","size":10,"color":[0,0,0],"x":0}})").has_value())
        << "no y";
    EXPECT_FALSE(
        parse(R"({"text":{"text":"t","font":"","size":10,"color":null,"x":0,"y":0}})").has_value());
    EXPECT_FALSE(
        parse(
            R"({"text":{"text":"t","font":"","size":10,"color":[0,0,0],"x":0,"y":0,"align":"Left"}})")
            .has_value());
    EXPECT_FALSE(parse(R"({"shape":{"kind":"circle","x0":0,"y0":0,"x1":0,"y1":0}})").has_value());
    auto empty = parse("{}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // Null stands for an absent text section, yet null for a required member such as color refuses
    // the record.
    EXPECT_FALSE(parse(R"({"text":null})")->text.has_value());
    // Well-formed JSON under an unknown key, refused for its 200 nested arrays alone.
    std::string deep = "{\"x\":" + std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_FALSE(parse(deep).has_value());
}

// Unknown keys move behind the known ones of their own object but keep their order among
// themselves: z was read before text and a after shape, and both end up last, z first. Their
// values keep their form, so 1 does not become 1.0.
TEST(LayerExtra, UnknownKeysSurviveInOrderAtEveryLevel) {
    auto e = parse(
        R"({"z":{"n":[1,2.5]},"text":{"q":1,"text":"t","font":"","size":10,"color":[0,0,0],"x":0,"y":0},)"
        R"("shape":{"kind":"line","x0":0,"y0":0,"x1":1,"y1":1,"m":null},"a":true})");
    ASSERT_TRUE(e);
    e->text->text = "changed";
    EXPECT_EQ(
        layer_extra_json(*e),
        R"({"text":{"text":"changed","font":"","size":10.0,"color":[0.0,0.0,0.0],"bold":false,"italic":false,)"
        R"("align":"left","x":0.0,"y":0.0,"tracking":0.0,"leading":0.0,"q":1},"shape":{"kind":"line","x0":0.0,)"
        R"("y0":0.0,"x1":1.0,"y1":1.0,"radius":0.0,"sides":6,"fill":null,"stroke":null,"stroke_width":0.0,)"
        R"("dashed":false,"m":null},"z":{"n":[1,2.5]},"a":true})");
}

TEST(LayerExtra, BlockHandling) {
    raster::Layer l = raster::Layer::make(1, "L", raster::PixelContent{});
    auto bytes = [](std::string s) {
        return std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end());
    };
    l.kept_blocks.push_back({kLayerExtraKey, bytes("{\"text\":" + kText + "}")});
    l.kept_blocks.push_back({{'a', 'b', 'c', 'd'}, bytes("keep")});
    l.kept_blocks.push_back({kLayerExtraKey, bytes(R"({"effect":true})")});
    // Two blocks carry the key. Finding text in the result shows that the first one was read,
    // since the later one holds only effect.
    auto e = read_layer_extra(l.kept_blocks);
    ASSERT_TRUE(e && e->text);
    LayerExtra effect;
    effect.other["effect"] = true;
    ASSERT_TRUE(write_layer_extra(l, effect));
    // Writing removed both old blocks and appended one new one, so three blocks became two and the
    // foreign block moved to the front.
    ASSERT_EQ(l.kept_blocks.size(), 2u);
    EXPECT_EQ(l.kept_blocks[0].key, (std::array<char, 4>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(std::string(l.kept_blocks[1].bytes->begin(), l.kept_blocks[1].bytes->end()),
              R"({"effect":true})");
    // An empty record is stored as no block at all.
    ASSERT_TRUE(write_layer_extra(l, LayerExtra{}));
    EXPECT_EQ(l.kept_blocks.size(), 1u);

    // Too large: refused, and the description that was there stays.
    ASSERT_TRUE(write_layer_extra(l, effect));
    // The value alone fills the limit, so its key and braces push the record over it.
    LayerExtra huge;
    huge.other["blob"] = std::string(kMaxExtraBytes, 'x');
    EXPECT_FALSE(write_layer_extra(l, huge));
    EXPECT_TRUE(read_layer_extra(l.kept_blocks).has_value());

    // An empty object padded with spaces to exactly the limit still reads; the limit itself is
    // allowed and one byte more is not.
    std::vector<std::uint8_t> at_limit(kMaxExtraBytes, ' ');
    at_limit[0] = '{';
    at_limit[1] = '}';
    EXPECT_TRUE(parse_layer_extra(at_limit).has_value());
    at_limit.push_back(' ');
    EXPECT_FALSE(parse_layer_extra(at_limit).has_value());
}

TEST(TruncateChars, NeverSplitsACharacter) {
    // The literal is split because b is a hex digit and would otherwise be taken into the \x80
    // escape.
    std::string s =
        "a\xF0\x9F\x98\x80"
        "b";
    // The limit counts characters, not bytes: a plus the four-byte character makes 2, so five
    // bytes remain.
    truncate_chars(s, 2);
    EXPECT_EQ(s, "a\xF0\x9F\x98\x80");
    std::string t = "abc";
    truncate_chars(t, 5);
    EXPECT_EQ(t, "abc");
}

TEST(DocExtra, ReadBoundsAndWrite) {
    raster::Document d;
    EXPECT_TRUE(doc_extra(d).empty());
    auto e = parse_doc_extra(
        b(R"({"guides":[{"vertical":true,"at":120},{"vertical":false,"at":5e6,"color":1}],)"
          R"("grid":{"a":[1]},"paths":[{"name":"P","svg":"M0,0 L1,1"}],"work_path":null})"));
    ASSERT_TRUE(e);
    // Positions are cut to 1e6. The unknown color inside a guide is lost on writing, while the
    // unknown top-level grid is kept and moved behind paths.
    EXPECT_EQ(e->guides[1].at, 1e6);
    EXPECT_FALSE(e->work_path.has_value());
    EXPECT_EQ(doc_extra_json(*e),
              R"({"guides":[{"vertical":true,"at":120.0},{"vertical":false,"at":1000000.0}],)"
              R"("paths":[{"name":"P","svg":"M0,0 L1,1"}],"grid":{"a":[1]}})");
    for (const char* bad :
         {"[]", "null", "{},", R"({"guides":[{"vertical":true}]})", R"({"guides":1,"guides":2})"})
        EXPECT_FALSE(parse_doc_extra(b(bad)).has_value()) << bad;

    DocExtra many;
    // The path at index 2 is overlong. Having 499 left of 501 shows that the cap of 500 counts it:
    // dropping it before the cap would have left 500.
    for (int i = 0; i < 501; ++i)
        many.paths.push_back({std::string(250, 'n'), i == 2 ? std::string(262145, 'M') : "M0,0"});
    for (int i = 0; i < 2001; ++i) many.guides.push_back({true, double(i)});
    ASSERT_TRUE(store_doc_extra(d, many));
    auto back = doc_extra(d);
    EXPECT_EQ(back.guides.size(), 2000u);
    EXPECT_EQ(back.paths.size(), 499u);
    EXPECT_EQ(back.paths[0].name.size(), 200u);
    ASSERT_TRUE(store_doc_extra(d, DocExtra{}));
    EXPECT_TRUE(d.kept_resources.empty());

    DocExtra one;
    one.work_path = "M0,0";
    ASSERT_TRUE(store_doc_extra(d, one));
    DocExtra huge;
    huge.work_path = std::string(kMaxExtraBytes + 1, 'M');
    EXPECT_FALSE(store_doc_extra(d, huge));
    EXPECT_EQ(doc_extra(d).work_path, "M0,0") << "the refused edit keeps the old record";
}

TEST(SavedChannels, BlockFormatAndReading) {
    raster::Document d;
    SavedChannel alpha{"Alpha", 2, 3, {9, 8, 7, 6}};
    ASSERT_TRUE(write_saved_channels(d, {alpha}).ok());
    // Four letters, the byte 1, then a two-byte count. The entry follows: a two-byte name length,
    // the name, and four bytes each for 2, 3 and the data length 4, most significant byte first.
    const std::vector<std::uint8_t> expected = {'Z', 'R', 'C', 'H', 1, 0, 1, 0, 5, 'A',
                                                'l', 'p', 'h', 'a', 0, 0, 0, 2, 0, 0,
                                                0,   3,   0,   0,   0, 4, 9, 8, 7, 6};
    ASSERT_EQ(d.kept_resources.size(), 1u);
    EXPECT_EQ(*d.kept_resources[0].bytes, expected);
    EXPECT_EQ(read_saved_channels(d.kept_resources), std::vector<SavedChannel>{alpha});

    auto res = [](std::vector<std::uint8_t> bytes) {
        return std::vector<raster::ImageResource>{
            {kSavedChannelsResource, std::make_shared<const std::vector<std::uint8_t>>(bytes)}};
    };
    auto cut = expected;
    cut[6] = 3;  // count 3, one entry whole and then nothing
    EXPECT_EQ(read_saved_channels(res(cut)).size(), 1u);
    // Any entries behind a changed fifth byte are ignored, even though the rest of the block is
    // intact.
    auto v2 = expected;
    v2[4] = 2;
    EXPECT_TRUE(read_saved_channels(res(v2)).empty());
    EXPECT_TRUE(read_saved_channels(res({'Z', 'R', 'C', 'H', 1, 0, 1})).empty());

    // Writing 57 channels succeeds, but only 56 come back.
    std::vector<SavedChannel> many(57, alpha);
    ASSERT_TRUE(write_saved_channels(d, many).ok());
    EXPECT_EQ(read_saved_channels(d.kept_resources).size(), 56u);
    // 0xFF cannot occur in UTF-8, so it comes back as the three bytes of the replacement character
    // U+FFFD.
    std::string bad_name = "x\xFFy";
    ASSERT_TRUE(write_saved_channels(d, {SavedChannel{bad_name, 1, 1, {}}}).ok());
    EXPECT_EQ(read_saved_channels(d.kept_resources)[0].name, "x\xEF\xBF\xBDy");
    ASSERT_TRUE(write_saved_channels(d, {}).ok());
    EXPECT_TRUE(d.kept_resources.empty());
}

TEST(SavedChannels, LoadingChecksSizeAndInflatedLength) {
    std::vector<std::uint8_t> pixels(12, 200);
    auto c = make_saved_channel("Sel 1", 4, 3, pixels);
    EXPECT_EQ(load_saved_channel(c, 4, 3).value(), pixels);
    // 3 by 4 also holds 12 pixels, so the refusal proves that width and height are compared and
    // not just their product.
    EXPECT_FALSE(load_saved_channel(c, 3, 4).ok());
    // Data that inflates to more than the picture holds is refused, not cut.
    auto big = make_saved_channel("Big", 4, 3, std::vector<std::uint8_t>(1 << 20, 1));
    EXPECT_FALSE(load_saved_channel(big, 4, 3).ok());
    auto garbage = c;
    garbage.data = {1, 2, 3};
    EXPECT_FALSE(load_saved_channel(garbage, 4, 3).ok());
}

TEST(ExtraRecords, FuzzCorpusReplays) {
    test_support::replay_corpus("extra_records", [](const std::uint8_t* d, std::size_t n) {
        // Every input goes to all three readers whatever its format. Results are discarded, so
        // only a crash or a similar abort can fail here.
        std::vector<std::uint8_t> bytes(d, d + n);
        (void)parse_layer_extra(bytes);
        (void)parse_doc_extra(bytes);
        (void)read_saved_channels(
            {{kSavedChannelsResource, std::make_shared<const std::vector<std::uint8_t>>(bytes)}});
    });
}
