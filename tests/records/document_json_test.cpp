/*
 * Writes documents to JSON with a separate set of binary chunks, reads them back, and checks that
 * nothing changes on the way and that bad input gives an exact error text. Most tests start from
 * rich_document, write it once, edit a copy of the JSON or the chunks, and read the result. Those
 * edits reach layers by their place in the top-level list, so its order is part of what the tests
 * rely on. Further tests cover cloned documents sharing tiles and the SVG path text that vector
 * masks are stored as. The images share one tile pool for the whole run.
 */
#include "records/document_json.h"

#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "colour/profile.h"
#include "raster/svg_path.h"
#include "records/adjust/adjustment.h"
#include "support/corpus.h"

using namespace records;
using namespace raster;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The static makes one pool for the whole process. Tests that look at its resident bytes must
// therefore compare before and after, not expect a fixed number.
std::shared_ptr<TilePool> pool() {
    static auto p = TilePool::create(TilePool::unlimited);
    return p;
}

// The fixed seed gives the same samples on each run. The rectangle is in document pixels and may
// start below zero, which yields tiles with negative coordinates; alpha is one extra channel.
TiledImage random_image(ColourMode mode, SampleDepth depth, bool alpha, int seed, Rect r) {
    TiledImage img(pool(), mode, depth, alpha ? 1 : 0, 0.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    FloatBuffer b = FloatBuffer::filled(r.width(), r.height(), img.samples_per_pixel(), 0);
    for (float& f : b.data) f = u(rng);
    img.write_buffer(r.x0, r.y0, b);
    return img;
}

SharedBytes bytes(std::string s) {
    return make_shared_bytes({s.begin(), s.end()});
}

Layer named(std::uint32_t id, std::string name, LayerKind kind) {
    return Layer::make(id, std::move(name), std::move(kind));
}

// A document with every layer kind, masks, vector masks, kept blocks and metadata.
Document rich_document(ColourMode mode, SampleDepth depth) {
    Document d;
    d.pool = pool();
    d.width = 300;
    d.height = 200;
    d.mode = mode;
    d.depth = depth;
    d.resolution = 240;
    d.metadata.exif = std::vector<std::uint8_t>{1, 2, 3};
    // Present but empty, unlike the ICC entry, which is not set at all. The round trip must keep
    // these two states apart.
    d.metadata.xmp = std::vector<std::uint8_t>{};
    d.kept_resources.push_back({1036, bytes("thumb")});
    d.kept_resources.push_back({4077, bytes("{}")});

    // From x -20 to 280 and y -300 to 10, with tiles 256 pixels wide and high, this covers columns
    // -1 to 1 and rows -2 to 0. The tile order check in WriterForms depends on it.
    Layer px =
        named(1, "Pixels", PixelContent{random_image(mode, depth, true, 1, {-20, -300, 280, 10})});
    // 0.7 has no exact float, so this value shows whether the JSON number keeps enough digits to
    // read back as the same float.
    px.opacity = 0.7f;
    px.blend = BlendMode::multiply;
    px.locks.pixels = true;
    px.mask = Mask{random_image(ColourMode::gray, SampleDepth::u8, false, 2, {0, 0, 100, 100}),
                   0.5f, true, false};
    // One element of each kind used here, with whole, fractional and negative coordinates;
    // WriterForms pins the exact text this path is written as.
    px.vector_mask =
        VectorMask{{{PathElement::Kind::move, {PointF{0, 0}}},
                    {PathElement::Kind::cubic, {PointF{10, 0}, PointF{20, 5.5}, PointF{20, 10}}},
                    {PathElement::Kind::quad, {PointF{1.25, 2}, PointF{-3, 4}}},
                    {PathElement::Kind::close, {}}},
                   FillRule::even_odd,
                   false,
                   true};
    // The bytes 0xff and 0x80 cannot stand in valid UTF-8, so this key cannot go into a JSON
    // string as it is and tests the writer's way of carrying such bytes.
    std::array<char, 4> foreign = {'\xff', 'a', '\x80', 'z'};
    px.kept_blocks.push_back({{'q', 'v', 'l', 'x'}, bytes(R"({"effect":true})")});
    px.kept_blocks.push_back({foreign, bytes("raw")});

    Layer adj = named(2, "Levels",
                      AdjustmentContent{std::make_shared<const Adjustment>(adjust::Levels{
                                            {LevelsChannel{0.1f, 0.9f, 1.2f, 0, 1}}}),
                                        0});
    // The colour holds one value per colour channel of the mode, so the same fixture works for
    // gray, rgb, cmyk and lab.
    Layer solid = named(3, "Solid",
                        FillContent{std::make_shared<const Fill>(
                            SolidFill{std::vector<float>(colour_channels(mode), 0.25f)})});
    Gradient g;
    g.stops = {{std::vector<float>(colour_channels(mode), 0.0f), 0.0f},
               {std::vector<float>(colour_channels(mode), 1.0f), 1.0f}};
    g.opacity = {{0.0f, 1.0f}, {1.0f, 0.3f}};
    g.kind = GradientKind::diamond;
    g.angle = 720;
    g.scale = 1.5f;
    g.offset_x = 3;
    g.offset_y = -4;
    g.reverse = true;
    Layer grad = named(4, "Gradient", FillContent{std::make_shared<const Fill>(g)});
    Layer pattern = named(
        5, "Pattern",
        FillContent{std::make_shared<const Fill>(PatternFill{
            random_image(ColourMode::rgb, SampleDepth::u16, true, 3, {0, 0, 16, 16}), 16, 16, 2})});
    Layer text = named(6, "Text",
                       TextContent{random_image(mode, depth, true, 4, {5, 5, 50, 20}),
                                   "Hello\nWorld", bytes("tysh")});
    Layer smart = named(7, "Placed",
                        SmartContent{random_image(mode, depth, true, 5, {0, 0, 30, 30}),
                                     SmartContent::Embedded{"photo.png", bytes("png-bytes")}});
    Layer linked = named(8, "Linked",
                         SmartContent{random_image(mode, depth, true, 6, {0, 0, 3, 3}),
                                      SmartContent::Linked{"/x/y.png"}});
    Layer kept = named(9, "Kept", KeptAdjustmentContent{{'b', 'l', 'w', 'h'}, bytes("blwh-data")});

    // The text layer ends up two groups down, inside Inner inside Outer. Its id 6 serves as the
    // active layer in the round trip, so finding it takes a walk through nested groups.
    GroupContent inner;
    inner.children.push_back(std::move(text));
    inner.open = false;
    Layer inner_group = named(10, "Inner", std::move(inner));
    GroupContent outer;
    outer.children.push_back(std::move(inner_group));
    outer.children.push_back(std::move(smart));
    Layer outer_group = named(11, "Outer", std::move(outer));
    outer_group.blend = BlendMode::pass_through;

    // The tests use these places: 0 pixels, 1 levels, 2 solid, 3 gradient, 4 pattern, 5 outer
    // group, 6 linked, 7 kept adjustment. Places and ids do not match (the outer group is id 11),
    // so add new layers at the end.
    d.layers = {std::move(px),      std::move(adj),         std::move(solid),  std::move(grad),
                std::move(pattern), std::move(outer_group), std::move(linked), std::move(kept)};
    // The ids were given by hand, so the counter has to catch up with the highest, 11, including
    // those inside groups; the round trip expects 12 next.
    d.refresh_next_layer_id();
    return d;
}

// Covers the JSON half only, not the chunk bytes, which is why the round trip also compares chunk
// counts and samples.
std::string text_of(const DocumentJson& j) {
    return common::write_json(j.document, common::JsonWriter::Layout::compact);
}

// Format first, then the list of tile coordinates, then the loaded content of each tile. A tile
// present on one side only is a difference even if it holds nothing but the default, and the
// default values themselves are not compared.
bool same_samples(const TiledImage& a, const TiledImage& b) {
    if (a.mode() != b.mode() || a.depth() != b.depth() || a.extra_channels() != b.extra_channels())
        return false;
    auto ka = a.tile_coords(), kb = b.tile_coords();
    if (ka != kb) return false;
    for (const auto& k : ka)
        if (!(*a.tile(k)->load() == *b.tile(k)->load())) return false;
    return true;
}

}  // namespace

TEST(DocumentJson, EveryModeAndDepthRoundTripsExactly) {
    for (ColourMode mode : {ColourMode::gray, ColourMode::rgb, ColourMode::cmyk, ColourMode::lab})
        for (SampleDepth depth :
             {SampleDepth::u8, SampleDepth::u16, SampleDepth::f16, SampleDepth::f32}) {
            SCOPED_TRACE(std::string(colour_mode_name(mode)) + "/" + sample_depth_name(depth));
            Document d = rich_document(mode, depth);
            // Starting at x = -256 puts the selection in columns -1 and 0, so negative tile
            // coordinates are tried here too.
            TiledImage sel =
                random_image(ColourMode::gray, SampleDepth::u8, false, 9, {-256, 0, 10, 10});
            auto first = write_document_json(d, 6, &sel).value();
            auto back = read_document_json(first.document, first.chunks, pool());
            ASSERT_TRUE(back.ok()) << back.error();
            EXPECT_EQ(back->active, 6u);
            ASSERT_TRUE(back->selection);
            EXPECT_TRUE(same_samples(*back->selection, sel));
            // Writing what was just read must give the same text. This catches a loss in fields
            // that have no check of their own below, such as the gradient or the linked path.
            auto second =
                write_document_json(back->document, back->active, &*back->selection).value();
            EXPECT_EQ(text_of(first), text_of(second));
            EXPECT_EQ(first.chunks.size(), second.chunks.size());
            const Document& r = back->document;
            EXPECT_EQ(r.next_layer_id, 12u);
            EXPECT_EQ(r.metadata.exif, d.metadata.exif);
            // An empty block must come back as present and empty, and a missing one must stay
            // missing.
            EXPECT_TRUE(r.metadata.xmp && r.metadata.xmp->empty());
            EXPECT_FALSE(r.metadata.icc.has_value());
            EXPECT_TRUE(same_samples(std::get<PixelContent>(r.layers[0].kind).image,
                                     std::get<PixelContent>(d.layers[0].kind).image));
            EXPECT_TRUE(same_samples(r.layers[0].mask->image, d.layers[0].mask->image));
            EXPECT_EQ(r.layers[0].vector_mask, d.layers[0].vector_mask);
            EXPECT_EQ(r.layers[0].kept_blocks[1].key, d.layers[0].kept_blocks[1].key)
                << "foreign key bytes survive";
            EXPECT_EQ(r.layers[0].opacity, 0.7f);
        }
}

TEST(DocumentJson, WriterForms) {
    Document d = rich_document(ColourMode::rgb, SampleDepth::u8);
    auto j = write_document_json(d, std::nullopt, nullptr).value();
    const Json& doc = j.document;
    // Collects the keys in the order they are stored. The comparison is on a vector, so a changed
    // order fails as well as a changed name.
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"width", "height", "mode", "depth", "resolution", "profile",
                                        "metadata", "resources", "layers", "active", "selection"}));
    EXPECT_TRUE(doc["active"].is_null());
    EXPECT_TRUE(doc["selection"].is_null());
    EXPECT_TRUE(doc["profile"].is_null());
    // 0.7f widened to double is about 0.699999988079071. Writing plain 0.7 would be shorter, but
    // this pins the digits the writer really gives.
    EXPECT_EQ(common::write_json(doc["layers"][0]["opacity"], common::JsonWriter::Layout::compact),
              "0.699999988079071");
    EXPECT_EQ(doc["layers"][0]["vector_mask"]["path"], "M0,0 C10,0 20,5.5 20,10 Q1.25,2 -3,4 Z");
    // Tiles sorted by column, then row: (-1, -2) before (0, -2) before (0, -1).
    const Json& tiles = doc["layers"][0]["image"]["tiles"];
    // Column -1 holds three rows, so the second entry is (-1, -1): all the rows of one column come
    // before the next column starts.
    ASSERT_GE(tiles.size(), 3u);
    EXPECT_EQ(tiles[0][0], -1);
    EXPECT_EQ(tiles[0][1], -2);
    EXPECT_EQ(tiles[1][0], -1);
    EXPECT_EQ(tiles[1][1], -1);
    // A mask tile chunk holds 65,536 bytes.
    auto mask_tile =
        ChunkId::parse(doc["layers"][0]["mask"]["image"]["tiles"][0][2].get<std::string>()).value();
    EXPECT_EQ(j.chunks.at(mask_tile).bytes->size(), 65536u);
    EXPECT_EQ(j.chunks.at(mask_tile).kind, "tile");
}

// A layer whose pixels or mask were made from a lost tile is refused as the lost tile itself
// is: the journal would give back its zeros as the picture.
TEST(DocumentJson, WriterRefusesAPlaneThatCarriesALoss) {
    for (const bool mask : {false, true}) {
        SCOPED_TRACE(mask ? "the mask" : "the pixels");
        Document d = rich_document(ColourMode::rgb, SampleDepth::u8);
        // The untouched document must write first, so that the refusal below can only come from
        // the loss marked in between.
        ASSERT_TRUE(write_document_json(d, std::nullopt, nullptr).ok());
        if (mask)
            d.layers[0].mask->image.carry_loss();
        else
            std::get<PixelContent>(d.layers[0].kind).image.carry_loss();
        auto j = write_document_json(d, std::nullopt, nullptr);
        ASSERT_FALSE(j.ok());
        EXPECT_EQ(j.error(), "a tile could not be read back from the scratch file");
    }
}

TEST(DocumentJson, NonFiniteValuesAreWrittenAsTheReaderWouldRead) {
    Document d = rich_document(ColourMode::rgb, SampleDepth::f32);
    // JSON has no way to write NaN or infinity, so the writer has to put a number in their place:
    // 72 for the resolution and 1 for the opacity. The read at the end shows the result is
    // acceptable input.
    d.resolution = std::nan("");
    d.layers[0].opacity = std::numeric_limits<float>::infinity();
    auto j = write_document_json(d, std::nullopt, nullptr).value();
    EXPECT_EQ(j.document["resolution"], 72.0);
    EXPECT_EQ(j.document["layers"][0]["opacity"], 1.0);
    EXPECT_TRUE(read_document_json(j.document, j.chunks, pool()).ok());
}

TEST(DocumentJson, IdenticalTilesAreOneChunk) {
    Document d;
    d.pool = pool();
    d.width = d.height = 256;
    // The picture is exactly one 256 by 256 tile, and the document has no mask, profile or other
    // data that would add a chunk. Two layers with the same tile must then leave a single chunk.
    TiledImage img = random_image(ColourMode::rgb, SampleDepth::u8, true, 7, {0, 0, 256, 256});
    d.layers.push_back(named(1, "A", PixelContent{img}));
    d.layers.push_back(named(2, "B", PixelContent{img}));
    auto j = write_document_json(d, std::nullopt, nullptr).value();
    EXPECT_EQ(j.chunks.size(), 1u);
}

TEST(DocumentJson, ReaderRefusals) {
    Document d = rich_document(ColourMode::rgb, SampleDepth::u8);
    const auto base = write_document_json(d, 1, nullptr).value();
    // Each edit gets both the JSON and the chunks, since some faults lie in the record, some in
    // the bytes and some in the link between them.
    struct Case {
        const char* name;
        std::function<void(Json&, ChunkSet&)> edit;
        std::string error;
    };
    // A tile entry is column, row and chunk id, so index 2 is the id.
    auto first_tile_id = [](Json& doc) {
        return ChunkId::parse(doc["layers"][0]["image"]["tiles"][0][2].get<std::string>()).value();
    };
    const Case cases[] = {
        {"width 0", [](Json& j, ChunkSet&) { j["width"] = 0; }, "the canvas size is out of range"},
        {"width 300001", [](Json& j, ChunkSet&) { j["width"] = 300001; },
         "the canvas size is out of range"},
        {"too many pixels",
         [](Json& j, ChunkSet&) {
             // The product is 4,000,200,000 pixels, so this case aims at the area, where the one
             // above aims at the width alone.
             j["width"] = 300000;
             j["height"] = 13334;
         },
         "the canvas size is out of range"},
        {"mode RGB", [](Json& j, ChunkSet&) { j["mode"] = "RGB"; }, "unknown colour mode \"RGB\""},
        {"depth", [](Json& j, ChunkSet&) { j["depth"] = "u32"; }, "unknown depth \"u32\""},
        {"width string before missing mode",
         [](Json& j, ChunkSet&) {
             // Two faults at once: the wrong type of the width must be reported, not the missing
             // mode. This pins which error comes first.
             j["width"] = "x";
             j.erase("mode");
         },
         "invalid type: a string, expected an integer for `width`"},
        {"missing mode", [](Json& j, ChunkSet&) { j.erase("mode"); }, "missing field `mode`"},
        {"metadata null", [](Json& j, ChunkSet&) { j["metadata"] = nullptr; },
         "invalid type: null, expected a metadata record for `metadata`"},
        {"upper-case chunk id",
         [](Json& j, ChunkSet&) {
             // Only one spelling of an id is accepted. Otherwise the same chunk could be named by
             // two different texts.
             std::string s = j["resources"][0][1].get<std::string>();
             for (auto& c : s) c = char(std::toupper(c));
             j["resources"][0][1] = s;
         },
         "not a chunk id"},
        {"missing resource chunk",
         [](Json& j, ChunkSet& c) {
             // The id stays in the record while its chunk goes away, so the reference is well
             // formed but leads nowhere.
             c.erase(ChunkId::parse(j["resources"][0][1].get<std::string>()).value());
         },
         "a chunk is missing"},
        {"duplicate ids", [](Json& j, ChunkSet&) { j["layers"][1]["id"] = 1; },
         "two layers share an id"},
        {"layer as array", [](Json& j, ChunkSet&) { j["layers"][0] = Json::array(); },
         "invalid type: an array, expected a layer record for `layers`"},
        {"id 5.0", [](Json& j, ChunkSet&) { j["layers"][0]["id"] = 5.0; },
         "invalid type: a floating-point number, expected an integer for `id`"},
        {"id too large", [](Json& j, ChunkSet&) { j["layers"][0]["id"] = 4294967296ull; },
         "invalid value: 4294967296 is out of range for `id`"},
        {"blend capital", [](Json& j, ChunkSet&) { j["layers"][0]["blend"] = "Multiply"; },
         "unknown variant `Multiply` for `blend`, expected a blend mode name"},
        {"blend integer", [](Json& j, ChunkSet&) { j["layers"][0]["blend"] = 4; },
         "invalid type: an integer, expected a blend mode name for `blend`"},
        {"no kept", [](Json& j, ChunkSet&) { j["layers"][0].erase("kept"); },
         "missing field `kept`"},
        {"no kind", [](Json& j, ChunkSet&) { j["layers"][0].erase("kind"); },
         "missing field `kind`"},
        {"bad key", [](Json& j, ChunkSet&) { j["layers"][0]["kept"][0][0] = "abc"; },
         "bad block key \"abc\""},
        {"tile missing", [&](Json& j, ChunkSet& c) { c.erase(first_tile_id(j)); },
         "a tile is missing"},
        {"tile short",
         [&](Json& j, ChunkSet& c) {
             // The bytes are copied before one is dropped, and the short copy replaces them in
             // this case's chunk set only, so the chunks in base stay whole for the cases that
             // follow.
             auto id = first_tile_id(j);
             auto b = *c.at(id).bytes;
             b.pop_back();
             c.at(id).bytes = make_shared_bytes(b);
         },
         "a tile has the wrong size"},
        {"tile far out",
         [](Json& j, ChunkSet&) { j["layers"][0]["image"]["tiles"][0][0] = 1048577; },
         "a tile lies too far out"},
        {"mask in rgb",
         [](Json& j, ChunkSet&) { j["layers"][0]["mask"]["image"]["format"]["mode"] = "rgb"; },
         "an image has the wrong format"},
        {"vector mask garbage",
         [](Json& j, ChunkSet&) { j["layers"][0]["vector_mask"]["path"] = "hello"; },
         "a vector mask does not read"},
        {"vector mask too long",
         [](Json& j, ChunkSet&) {
             // One byte over 4 MiB. The text is all blanks, so the length is what must be
             // reported, not anything about its content.
             j["layers"][0]["vector_mask"]["path"] = std::string(4194305, ' ');
         },
         "a vector mask is too long"},
        {"no gradient stops",
         [](Json& j, ChunkSet&) { j["layers"][3]["fill"]["gradient"]["stops"] = Json::array(); },
         "a gradient has no stops or too many"},
        {"gradient no offset",
         [](Json& j, ChunkSet&) { j["layers"][3]["fill"]["gradient"].erase("offset"); },
         "missing field `offset`"},
        {"opacity stop length",
         [](Json& j, ChunkSet&) {
             j["layers"][3]["fill"]["gradient"]["opacity"][0] = Json::array({0.5});
         },
         "invalid length 1, expected a pair of 2 elements"},
        {"pattern width 0", [](Json& j, ChunkSet&) { j["layers"][4]["fill"]["width"] = 0; },
         "a pattern has a bad size"},
        {"pattern width 8193", [](Json& j, ChunkSet&) { j["layers"][4]["fill"]["width"] = 8193; },
         "a pattern has a bad size"},
        {"fill Solid", [](Json& j, ChunkSet&) { j["layers"][2]["fill"]["kind"] = "Solid"; },
         "unknown variant `Solid` for `kind`, expected one of `solid`, `gradient`, `pattern`"},
        {"levels with 9 channels",
         [](Json& j, ChunkSet&) {
             // Nine copies of a channel that is valid by itself, so only the number of channels is
             // wrong.
             auto ch = j["layers"][1]["adjustment"]["channels"][0];
             Json arr = Json::array();
             for (int i = 0; i < 9; ++i) arr.push_back(ch);
             j["layers"][1]["adjustment"]["channels"] = arr;
         },
         "an adjustment does not hold together"},
        {"kept adjustment data null", [](Json& j, ChunkSet&) { j["layers"][7]["data"] = nullptr; },
         "invalid type: null, expected a chunk id for `data`"},
        {"selection wrong format",
         [](Json& j, ChunkSet&) {
             // The same record without alpha is accepted as a selection in RepairsAndDefaults; the
             // alpha flag alone makes the format wrong here.
             j["selection"] = Json::parse(
                 R"({"format":{"mode":"gray","depth":"u8","alpha":true},"default":0,"tiles":[]})");
         },
         "an image has the wrong format"},
    };
    for (const auto& c : cases) {
        // Each case edits fresh copies, so no fault carries over into the next one.
        Json doc = base.document;
        ChunkSet chunks = base.chunks;
        c.edit(doc, chunks);
        auto r = read_document_json(doc, chunks, pool());
        // Stops the test if a case reads without an error, since there would be no error text to
        // compare after it.
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
    }
}

TEST(DocumentJson, RepairsAndDefaults) {
    Document d = rich_document(ColourMode::rgb, SampleDepth::u8);
    // No layer has the id 999. The writer lets it through, and it is the reader that drops it.
    auto base = write_document_json(d, 999, nullptr).value();
    Json doc = base.document;
    doc["resolution"] = 250000;
    doc["layers"][0]["opacity"] = 1.5;
    // 1e39 is a finite double but lies beyond the largest float, about 3.4e38, so a careless
    // narrowing would give infinity. It must read as 1.
    doc["layers"][0]["fill_opacity"] = 1e39;
    // Two values for a colour that needs three in rgb: the missing blue is filled with 0, not
    // refused.
    doc["layers"][2]["fill"]["color"] = Json::array({0.2, 0.4});
    doc["layers"][4]["fill"]["scale"] = 0.001;
    doc["layers"][0]["children"] = Json::array();  // keys of other kinds are skipped
    doc["selection"] = Json::parse(
        R"({"format":{"mode":"gray","depth":"u8","alpha":false},"default":2.5,"tiles":[]})");
    auto r = read_document_json(doc, base.chunks, pool()).value();
    EXPECT_EQ(r.document.resolution, 100000.0);
    EXPECT_FALSE(r.active.has_value()) << "an id naming no layer is dropped";
    EXPECT_EQ(r.document.layers[0].opacity, 1.0f);
    EXPECT_EQ(r.document.layers[0].fill_opacity, 1.0f);
    EXPECT_EQ(std::get<SolidFill>(*std::get<FillContent>(r.document.layers[2].kind).fill).color,
              (std::vector<float>{0.2f, 0.4f, 0.0f}));
    EXPECT_EQ(std::get<PatternFill>(*std::get<FillContent>(r.document.layers[4].kind).fill).scale,
              0.01f);
    EXPECT_EQ(r.selection->default_value(), 1.0f);
    // Not every bad resolution is treated alike: 250000 above is brought down to the limit of
    // 100000, while a negative one falls back to the default of 72.
    doc["resolution"] = -5;
    EXPECT_EQ(read_document_json(doc, base.chunks, pool()).value().document.resolution, 72.0);
}

TEST(DocumentJson, LayerCountAndNestingLimits) {
    // Wraps an empty group in the given number of further groups, so group_chain(64) holds 65
    // groups in a line. The leaf has id 0 and the wrappers 1 upwards, which avoids the error for
    // shared ids.
    auto group_chain = [](int depth) {
        Json leaf = Json::parse(
            R"({"id":0,"name":"l","visible":true,"opacity":1,"fill_opacity":1,"blend":"normal","clipped":false,
            "locks":{"transparency":false,"pixels":false,"position":false,"all":false},"kept":[],"kind":"group","children":[],"open":true})");
        Json cur = leaf;
        for (int i = 1; i <= depth; ++i) {
            Json g = leaf;
            g["id"] = i;
            g["children"] = Json::array({cur});
            cur = g;
        }
        // The record has no profile, active or selection key. Since the chain of 64 reads well,
        // those three may be left out.
        Json doc = Json::parse(
            R"({"width":1,"height":1,"mode":"rgb","depth":"u8","resolution":72,"metadata":{},"resources":[]})");
        doc["layers"] = Json::array({cur});
        return doc;
    };
    // 64 groups above the innermost one are accepted and 65 are refused. The chain of 300 checks
    // that going far past the limit ends in the same plain error.
    EXPECT_TRUE(read_document_json(group_chain(64), {}, pool()).ok());
    EXPECT_EQ(read_document_json(group_chain(65), {}, pool()).error(), "groups nest too deep");
    EXPECT_EQ(read_document_json(group_chain(300), {}, pool()).error(), "groups nest too deep");

    Json many = Json::parse(
        R"({"width":1,"height":1,"mode":"rgb","depth":"u8","resolution":72,"metadata":{},"resources":[],"layers":[]})");
    Json layer = Json::parse(
        R"({"id":0,"name":"l","visible":true,"opacity":1,"fill_opacity":1,"blend":"normal","clipped":false,
            "locks":{"transparency":false,"pixels":false,"position":false,"all":false},"kept":[],"kind":"pixel",
            "image":{"format":{"mode":"rgb","depth":"u8","alpha":true},"default":0,"tiles":[]}})");
    for (int i = 0; i < 10000; ++i) {
        // Each layer needs its own id, or the reader would complain about shared ids and the count
        // would not be what is tested. Ids 0 to 9,999 make 10,000 layers, which still read.
        layer["id"] = i;
        many["layers"].push_back(layer);
    }
    EXPECT_TRUE(read_document_json(many, {}, pool()).ok());
    layer["id"] = 10000;
    many["layers"].push_back(layer);
    EXPECT_EQ(read_document_json(many, {}, pool()).error(), "too many layers");
}

TEST(DocumentJson, HostileTileListsAreRefusedBeforeMakingTiles) {
    Json doc = Json::parse(
        R"({"width":1,"height":1,"mode":"gray","depth":"u8","resolution":72,"metadata":{},"resources":[],"layers":[]})");
    // 65,536 bytes is the right size for a 256 by 256 gray tile of 8 bits, so the size cannot be
    // the reason for the refusal.
    std::vector<std::uint8_t> tile(65536, 7);
    ChunkSet chunks;
    ChunkId id = add_chunk(chunks, "tile", make_shared_bytes(tile));
    Json tiles = Json::array();
    // All 5,000 entries name the same chunk at different columns. A small input would thus ask for
    // 327,680,000 bytes of samples, for a document of one pixel.
    for (int i = 0; i < 5000; ++i) tiles.push_back(Json::array({i, 0, id.text()}));
    doc["selection"] =
        Json::object({{"format", Json::parse(R"({"mode":"gray","depth":"u8","alpha":false})")},
                      {"default", 0},
                      {"tiles", tiles}});
    EXPECT_EQ(read_document_json(doc, chunks, pool()).error(), "an image has too many tiles");
}

TEST(DocumentJson, NonFiniteFloatSamplesReadAsZero) {
    Json doc = Json::parse(
        R"({"width":1,"height":1,"mode":"gray","depth":"f32","resolution":72,"metadata":{},"resources":[],"layers":[]})");
    // One full tile: 256 by 256 pixels with two samples each, gray and alpha.
    std::vector<float> samples(65536 * 2, 0.5f);
    samples[0] = std::numeric_limits<float>::infinity();
    samples[1] = std::nanf("");
    std::vector<std::uint8_t> b(samples.size() * 4);
    // The samples go in as raw bytes, so infinity and NaN get past JSON, which could not hold
    // them. Only the reader's own look at the samples can catch them.
    std::memcpy(b.data(), samples.data(), b.size());
    ChunkSet chunks;
    ChunkId id = add_chunk(chunks, "tile", make_shared_bytes(b));
    doc["layers"] = Json::array({Json::parse(
        R"({"id":1,"name":"l","visible":true,"opacity":1,"fill_opacity":1,"blend":"normal","clipped":false,
            "locks":{"transparency":false,"pixels":false,"position":false,"all":false},"kept":[],"kind":"pixel",
            "image":{"format":{"mode":"gray","depth":"f32","alpha":true},"default":0,"tiles":[]}})")});
    doc["layers"][0]["image"]["tiles"].push_back(Json::array({0, 0, id.text()}));
    auto r = read_document_json(doc, chunks, pool()).value();
    const auto& img = std::get<PixelContent>(r.document.layers[0].kind).image;
    auto s = img.tile({0, 0})->load();
    EXPECT_EQ(s->f32()[0], 0.0f);
    EXPECT_EQ(s->f32()[1], 0.0f);
    // An ordinary sample next to the bad ones keeps its value, so only the non-finite ones are
    // replaced.
    EXPECT_EQ(s->f32()[2], 0.5f);
}

TEST(DocumentCopy, SharesTilesAndTakesItsOwnOnChange) {
    Document d = rich_document(ColourMode::rgb, SampleDepth::u8);
    // Measured after the document is built, so an equal figure after the clone means that no tile
    // samples were copied.
    auto before = pool()->resident_bytes();
    Document c = clone_document(d);
    EXPECT_EQ(pool()->resident_bytes(), before);
    auto& mine = std::get<PixelContent>(c.layers[0].kind).image;
    const auto& theirs = std::get<PixelContent>(d.layers[0].kind).image;
    EXPECT_TRUE(mine.shares_tiles_with(theirs));
    // Writing a single pixel is enough to give the copy a tile of its own. Without that step, a
    // change to the copy would show up in the source document.
    mine.write_buffer(0, 0, FloatBuffer::filled(1, 1, 4, 1.0f));
    EXPECT_FALSE(mine.shares_tiles_with(theirs));
    c.layers[0].name = "changed";
    EXPECT_EQ(d.layers[0].name, "Pixels");
}

TEST(SvgPath, ReadsWhatItWritesAndCommonForms) {
    // The first part uses relative commands, and the expected text shows them made absolute, with
    // h and v turned into plain lines: 10,10 then h5 gives L15,10. The rest adds smooth curves and
    // an arc.
    auto p = parse_svg_path(
        "m10 10 h5 v5 l-5 0 z M0,0 C1,2 3,4 5,6 S 7,8 9,10 Q1 1 2 2 T 4 4 A5 5 0 0 1 10 0");
    ASSERT_TRUE(p);
    EXPECT_EQ(path_to_svg(*p).substr(0, 30), "M10,10 L15,10 L15,15 L10,15 Z ");
    // A path has to begin with a move, and a move needs both of its numbers.
    EXPECT_FALSE(parse_svg_path("L0,0").has_value());
    EXPECT_FALSE(parse_svg_path("M0").has_value());
    EXPECT_TRUE(parse_svg_path("").has_value());
    // The points are compared exactly, so the written text must carry enough digits for the curves
    // that were worked out from the arc and the smooth commands.
    auto again = parse_svg_path(path_to_svg(*p));
    EXPECT_EQ(*again, *p);
}

// The smooth curves' first control point: the previous curve's last control mirrored through
// the current point when that curve is of the same kind, else the current point itself.
TEST(SvgPath, SmoothCurvesMirrorTheLastControlOnlyAfterTheirOwnKind) {
    struct Case {
        const char* text;
        raster::PointF first_control;
    };
    // Mirroring is twice the current point less the old control: after C with 3,4 and end 5,6 the
    // control is 10 - 3, 12 - 4, which is 7,8. For T T the control worked out for the first T,
    // 3,3, is mirrored in turn through 4,4 to give 5,5.
    const Case cases[] = {
        {"M0,0 C1,2 3,4 5,6 S7,8 9,10", {7, 8}},
        {"M0,0 C1,2 3,4 5,6 s2,2 4,4", {7, 8}},
        {"M0,0 S1,1 2,2", {0, 0}},
        {"M0,0 L1,1 S2,2 3,3", {1, 1}},
        {"M0,0 Q1,1 2,2 S3,3 4,4", {2, 2}},
        {"M0,0 Q1,1 2,2 T4,4", {3, 3}},
        {"M0,0 Q1,1 2,2 T4,4 T6,6", {5, 5}},
        {"M0,0 C1,2 3,4 5,6 T7,7", {5, 6}},
    };
    for (const Case& c : cases) {
        const auto p = parse_svg_path(c.text);
        ASSERT_TRUE(p) << c.text;
        // Only the last element is looked at, as the smooth command stands last in each text; its
        // first point is the control in question.
        EXPECT_EQ(p->back().pts[0], c.first_control) << c.text;
    }
}

TEST(DocumentJson, ProfileTravelsAsAChunkAndParsesBack) {
    Document d = rich_document(ColourMode::rgb, SampleDepth::u16);
    d.profile = colour::srgb_profile();
    // Without ICC bytes there would be nothing to write as a chunk, and the comparison below would
    // follow a null pointer.
    ASSERT_TRUE(d.profile->icc_bytes());
    auto j = write_document_json(d, std::nullopt, nullptr).value();
    ASSERT_TRUE(j.document["profile"].is_string());
    auto back = read_document_json(j.document, j.chunks, pool()).value();
    ASSERT_TRUE(back.document.profile);
    EXPECT_EQ(*back.document.profile->icc_bytes(), *d.profile->icc_bytes());
    // A profile that does not parse is dropped without an error.
    auto bad = j;
    // The id stays and only the bytes behind it change, so the chunk is found but its content is
    // no profile. A missing resource chunk, by contrast, is refused in ReaderRefusals.
    auto id = ChunkId::parse(j.document["profile"].get<std::string>()).value();
    bad.chunks.at(id).bytes = make_shared_bytes({1, 2, 3});
    auto dropped = read_document_json(bad.document, bad.chunks, pool());
    ASSERT_TRUE(dropped.ok()) << dropped.error();
    EXPECT_FALSE(dropped->document.profile);
}

// Each limit of the layer model: the value at the limit reads, one past it is refused.
TEST(DocumentJson, LayerModelLimitsAtAndPastTheEdge) {
    Document d = rich_document(ColourMode::rgb, SampleDepth::u8);
    const auto base = write_document_json(d, std::nullopt, nullptr).value();
    // All the stops sit at position 0.5. That is accepted at 256, so equal positions are no fault
    // and the count alone decides.
    auto stops = [](std::size_t n) {
        Json a = Json::array();
        for (std::size_t i = 0; i < n; ++i)
            a.push_back(Json::object({{"position", 0.5}, {"color", Json::array({0, 0, 0})}}));
        return a;
    };
    auto pairs = [](std::size_t n) {
        Json a = Json::array();
        for (std::size_t i = 0; i < n; ++i) a.push_back(Json::array({0.5, 1}));
        return a;
    };
    // Dividing by 300 keeps the positions rising and below 1 even for 257 points (the last is 256
    // / 300, about 0.85), so a refusal can only come from the number of points.
    auto curve = [](std::size_t points) {
        Json c = Json::array();
        for (std::size_t i = 0; i < points; ++i) c.push_back(Json::array({double(i) / 300, 0.5}));
        return c;
    };
    // Both edits of a case touch the same field, so the step from accepted to refused is the limit
    // itself.
    struct Case {
        const char* name;
        std::function<void(Json&)> at_limit, past_limit;
        std::string error;
    };
    const Case cases[] = {
        {"colour stops", [&](Json& j) { j["layers"][3]["fill"]["gradient"]["stops"] = stops(256); },
         [&](Json& j) { j["layers"][3]["fill"]["gradient"]["stops"] = stops(257); },
         "a gradient has no stops or too many"},
        {"opacity stops",
         [&](Json& j) { j["layers"][3]["fill"]["gradient"]["opacity"] = pairs(256); },
         [&](Json& j) { j["layers"][3]["fill"]["gradient"]["opacity"] = pairs(257); },
         "a gradient has no stops or too many"},
        {"pattern size", [](Json& j) { j["layers"][4]["fill"]["height"] = 8192; },
         [](Json& j) { j["layers"][4]["fill"]["height"] = 8193; }, "a pattern has a bad size"},
        {"curve points",
         [&](Json& j) {
             // Replaces the whole levels record with a curves one, as the layer at place 1 is the
             // only adjustment read this way.
             j["layers"][1]["adjustment"] =
                 Json::object({{"kind", "curves"}, {"curves", Json::array({curve(256)})}});
         },
         [&](Json& j) {
             j["layers"][1]["adjustment"] =
                 Json::object({{"kind", "curves"}, {"curves", Json::array({curve(257)})}});
         },
         "an adjustment does not hold together"},
        {"vector mask length",
         [](Json& j) {
             // The four characters of the move count towards the length, so blanks fill up the
             // rest to exactly 4,194,304. The path stays valid, and one more blank makes it too
             // long.
             j["layers"][0]["vector_mask"]["path"] = "M0,0" + std::string(4194304 - 4, ' ');
         },
         [](Json& j) {
             j["layers"][0]["vector_mask"]["path"] = "M0,0" + std::string(4194305 - 4, ' ');
         },
         "a vector mask is too long"},
        {"tile reach", [](Json& j) { j["layers"][0]["image"]["tiles"][0][0] = -1048576; },
         [](Json& j) { j["layers"][0]["image"]["tiles"][0][0] = -1048577; },
         "a tile lies too far out"},
    };
    for (const auto& c : cases) {
        // Both halves start again from base, so the edit that passes cannot affect the one that
        // must fail.
        Json ok = base.document;
        c.at_limit(ok);
        auto r = read_document_json(ok, base.chunks, pool());
        EXPECT_TRUE(r.ok()) << c.name << ": " << (r.ok() ? "" : r.error());
        Json bad = base.document;
        c.past_limit(bad);
        auto e = read_document_json(bad, base.chunks, pool());
        ASSERT_FALSE(e.ok()) << c.name;
        EXPECT_EQ(e.error(), c.error) << c.name;
    }
}

TEST(DocumentJson, FuzzCorpusReplays) {
    // The count must be above zero, or a corpus folder that is empty would pass without a single
    // input having been run.
    EXPECT_GT(test_support::replay_corpus("document_json", LLVMFuzzerTestOneInput), 0u);
}
