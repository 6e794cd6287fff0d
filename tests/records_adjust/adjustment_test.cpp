// The JSON form of the seventeen adjustment kinds: round trips, key order, optional keys and
// the refusals of malformed records.
#include <gtest/gtest.h>

#include <cmath>

#include "records/adjust/adjustment.h"

using records::Adjustment;
namespace adjust = records::adjust;

namespace {

// Writes straight to a JsonWriter, which prints a float with its short digits: 0.1f gives 0.1.
std::string actions_text(const Adjustment& a) {
    common::JsonWriter w(common::JsonWriter::Layout::compact);
    records::write_adjustment_json(w, a);
    return w.take();
}
// Goes through a Json tree first, where floats are widened to double. The same 0.1f therefore
// prints as 0.10000000149011612, and texts from the two helpers cannot be compared with each
// other.
std::string document_text(const Adjustment& a) {
    return common::write_json(records::adjustment_to_json(a), common::JsonWriter::Layout::compact);
}
// Gives the word "read" on success, so a record that is wrongly accepted shows up as a plain
// mismatch against the expected error.
std::string read_error(std::string_view text) {
    auto r = records::read_adjustment_json_text(text);
    return r.ok() ? std::string("read") : r.error();
}

// One adjustment of every kind, with every setting away from its default.
std::vector<Adjustment> one_of_each() {
    // Levels and Curves carry an empty-brace entry in the middle, so lists with such an entry make
    // the trip too. The first entries of Levels, Curves and GradientMap are later changed by
    // index; keep at least one channel, two points in the first curve and one stop.
    return {
        adjust::Levels{{{0.1f, 0.9f, 1.2f, 0.05f, 0.95f}, {}, {0.2f, 0.8f, 0.7f, 0, 1}}},
        adjust::Curves{{{{0, 0}, {0.5f, 0.75f}, {1, 1}}, {}, {{0.2f, 0.1f}, {0.8f, 0.9f}}}},
        adjust::BrightnessContrast{12.5f, -30, true},
        adjust::HueSaturation{30, -20, 10, true, {{{330, 345, 15, 30}, 10, 20, -5}}},
        adjust::Vibrance{40, -10},
        adjust::ColorBalance{{10, -10, 0}, {0, 5, -5}, {-20, 0, 20}, true},
        adjust::BlackWhite{{40, 60, 40, 60, 20, 80}, records::Triple{0.9f, 0.8f, 0.6f}},
        adjust::Exposure{0.5f, 0.01f, 1.1f},
        adjust::Invert{},
        adjust::Threshold{0.25f},
        adjust::Posterize{6},
        adjust::GradientMap{{{0.2f, {0, 0, 0.5f}}, {0.8f, {1, 0.9f, 0}}}, true},
        adjust::PhotoFilter{{0.9f, 0.6f, 0.2f}, 0.25f, true},
        adjust::ChannelMixer{{{{100, 0, 0, 0}, {10, 80, 10, 5}, {0, 0, 100, -5}}}, true},
        adjust::SelectiveColor{3, {10, -20, 30, -40}},
        adjust::ReplaceColor{120, 30, 45, -20, 10},
        adjust::ShadowsHighlights{35, 20},
    };
}

TEST(AdjustmentJson, EveryKindRoundTripsInBothForms) {
    auto all = one_of_each();
    // The list is kept by hand, and this count catches a kind that was removed from it by mistake.
    // A newly added kind needs both a new entry and a new number here.
    ASSERT_EQ(all.size(), 17u);
    for (const auto& a : all) {
        std::string name(records::adjustment_kind_name(records::kind_of(a)));
        // Both forms must lead back to the same record. For the document form this means that
        // widening to double and narrowing again on reading loses nothing.
        for (const std::string& text : {actions_text(a), document_text(a)}) {
            auto back = records::read_adjustment_json_text(text);
            // Stops the test before the result is dereferenced, since a failed read has no
            // adjustment to compare.
            ASSERT_TRUE(back.ok()) << name << ": " << back.error() << "\n" << text;
            EXPECT_EQ(*back, a) << name;
            EXPECT_EQ(actions_text(*back), actions_text(a)) << name;
        }
    }
}

// Fixes the exact text, with kind first and the settings in a set order. Optional parts differ:
// hue-saturation without ranges leaves the key out, while black-white without a tint writes null.
// The integer settings, posterize levels and the selective-color family, have no decimal point,
// but whole floats end in .0.
TEST(AdjustmentJson, WrittenFormsAndKeyOrder) {
    struct Row {
        // In Levels{{{}}} the braces make a list of one default channel, not an empty list. Its
        // expected text shows those defaults: black 0, white 1 and gamma 1 on input, 0 and 1 on
        // output.
        Adjustment a;
        const char* actions;
    } rows[] = {
        {adjust::Exposure{0.5f, 0, 1},
         R"({"kind":"exposure","exposure":0.5,"offset":0.0,"gamma":1.0})"},
        {adjust::Invert{}, R"({"kind":"invert"})"},
        {adjust::HueSaturation{1, 2, 3, false, {}},
         R"({"kind":"hue-saturation","hue":1.0,"saturation":2.0,"lightness":3.0,"colorize":false})"},
        {adjust::BlackWhite{{1, 2, 3, 4, 5, 6}, std::nullopt},
         R"({"kind":"black-white","weights":[1.0,2.0,3.0,4.0,5.0,6.0],"tint":null})"},
        {adjust::Posterize{4}, R"({"kind":"posterize","levels":4})"},
        {adjust::Threshold{0.1f}, R"({"kind":"threshold","level":0.1})"},
        {adjust::SelectiveColor{8, {1, 2, 3, 4}},
         R"({"kind":"selective-color","family":8,"cmyk":[1.0,2.0,3.0,4.0]})"},
        {adjust::Levels{{{}}},
         R"({"kind":"levels","channels":[{"in_black":0.0,"in_white":1.0,"gamma":1.0,"out_black":0.0,"out_white":1.0}]})"},
        {adjust::Curves{{{{0, 0}, {1, 1}}}},
         R"({"kind":"curves","curves":[[[0.0,0.0],[1.0,1.0]]]})"},
    };
    for (const auto& r : rows) EXPECT_EQ(actions_text(r.a), r.actions);
    // The document record widens each f32 exactly.
    EXPECT_EQ(document_text(adjust::Threshold{0.1f}),
              R"({"kind":"threshold","level":0.10000000149011612})");
    // Pretty layout of the document record.
    EXPECT_EQ(common::write_json(records::adjustment_to_json(adjust::Exposure{0.5f, 0, 1})),
              "{\n  \"kind\": \"exposure\",\n  \"exposure\": 0.5,\n  \"offset\": 0.0,\n  "
              "\"gamma\": 1.0\n}");
}

// Shows what a reader must accept: kind at any position, keys that belong to another kind or to
// none, integers where floats are stored, and optional keys that are absent, null or an empty
// list. Invert has no settings, so it skips even a key like gamma that other kinds use.
TEST(AdjustmentJson, ReadingIsLenientWhereTheFormAllows) {
    struct Row {
        const char* name;
        const char* text;
        // Compared after conversion to float. The vibrance row relies on this:
        // 18446744073709551615 is 2^64 - 1, which no float can hold, so both sides round to 2^64.
        Adjustment expected;
    } rows[] = {
        {"kind anywhere", R"({"gamma": 1.0, "offset": 0.0, "exposure": 0.5, "kind": "exposure"})",
         adjust::Exposure{0.5f, 0, 1}},
        {"invert ignores settings", R"({"kind": "invert", "gamma": 2})", adjust::Invert{}},
        {"foreign keys skipped", R"({"kind": "threshold", "level": 0.5, "channels": []})",
         adjust::Threshold{0.5f}},
        {"no ranges",
         R"({"kind":"hue-saturation","hue":0,"saturation":0,"lightness":0,"colorize":false})",
         adjust::HueSaturation{}},
        {"empty ranges",
         R"({"kind":"hue-saturation","hue":0,"saturation":0,"lightness":0,"colorize":false,"ranges":[]})",
         adjust::HueSaturation{}},
        {"no tint", R"({"kind":"black-white","weights":[1,2,3,4,5,6]})",
         adjust::BlackWhite{{1, 2, 3, 4, 5, 6}, std::nullopt}},
        {"null tint", R"({"kind":"black-white","weights":[1,2,3,4,5,6],"tint":null})",
         adjust::BlackWhite{{1, 2, 3, 4, 5, 6}, std::nullopt}},
        {"empty levels list", R"({"kind": "levels", "channels": []})", adjust::Levels{}},
        {"integer gamma and foreign record key",
         R"({"kind":"levels","channels":[{"in_black":0,"in_white":1,"gamma":1,"out_black":0,"out_white":1,"note":5}]})",
         adjust::Levels{{{}}}},
        {"posterize count", R"({"kind":"posterize","levels":4})", adjust::Posterize{4}},
        {"family 255", R"({"kind":"selective-color","family":255,"cmyk":[0,0,0,0]})",
         adjust::SelectiveColor{255, {}}},
        {"negative integer number",
         R"({"kind":"vibrance","vibrance":-3,"saturation":18446744073709551615})",
         adjust::Vibrance{-3, 18446744073709551615.0f}},
    };
    for (const auto& r : rows) {
        auto a = records::read_adjustment_json_text(r.text);
        ASSERT_TRUE(a.ok()) << r.name << ": " << a.error();
        EXPECT_EQ(*a, r.expected) << r.name;
    }
    // Beyond the f32 range a number becomes an infinity of its sign.
    auto big = records::read_adjustment_json_text(
        R"({"kind":"exposure","exposure":1e39,"offset":-1e39,"gamma":3.4028235e38})");
    // The largest float is about 3.4028235e38. 1e39 lies above it and turns into infinity without
    // an error, while the gamma value is that largest float itself and must stay finite.
    ASSERT_TRUE(big.ok());
    const auto& e = std::get<adjust::Exposure>(*big);
    EXPECT_EQ(e.exposure, INFINITY);
    EXPECT_EQ(e.offset, -INFINITY);
    EXPECT_EQ(e.gamma, 3.4028235e38f);
}

// Pins the wording and also which error wins when a record has several. The kind is settled first,
// then wrong values are reported, and only then missing keys, in the order of the settings: a
// range lacking both bounds and hue names bounds. Nested errors carry just the nearest key, so a
// bad bounds array says "bounds" and does not mention ranges.
TEST(AdjustmentJson, MalformedRecordsGiveTheirError) {
    struct Row {
        const char* name;
        // Integer settings are strict about form as well as range: 4.0 is refused like 4.5, and
        // 4294967295 is the last accepted value for levels, 255 for family. Fixed-size arrays must
        // match their length exactly, with both too few and too many elements refused.
        const char* text;
        // Null means that only the start of the message is compared. Only the row with the kind
        // "nope" uses this.
        const char* error;
    } rows[] = {
        {"not an object", R"("levels")", "adjustment: expected an object, found a string"},
        {"array form", R"(["invert"])", "adjustment: expected an object, found an array"},
        {"no kind", R"({"exposure": 0.5, "offset": 0.0, "gamma": 1.0})", "missing key \"kind\""},
        {"kind twice", R"({"kind": "invert", "kind": "invert"})", "duplicate key \"kind\""},
        {"kind as integer", R"({"kind": 8})", "kind: expected a string, found an integer"},
        {"kind in other case", R"({"kind": "Levels"})",
         "kind: unknown name \"Levels\", expected one of \"levels\", \"curves\", "
         "\"brightness-contrast\", "
         "\"hue-saturation\", \"vibrance\", \"color-balance\", \"black-white\", \"exposure\", "
         "\"invert\", "
         "\"threshold\", \"posterize\", \"gradient-map\", \"photo-filter\", \"channel-mixer\", "
         "\"selective-color\", \"replace-color\", \"shadows-highlights\""},
        {"kind settles first", R"({"level": "x", "kind": "nope"})", nullptr},
        {"absent setting", R"({"kind": "exposure", "exposure": 0.5, "gamma": 1.0})",
         "missing key \"offset\""},
        {"legacy is required", R"({"kind":"brightness-contrast","brightness":0,"contrast":0})",
         "missing key \"legacy\""},
        {"values before absences", R"({"kind":"exposure","gamma":"1"})",
         "gamma: expected a number, found a string"},
        {"null number", R"({"kind":"threshold","level":null})",
         "level: expected a number, found null"},
        {"setting twice", R"({"kind":"threshold","level":0.5,"level":0.5})",
         "duplicate key \"level\""},
        {"posterize fraction", R"({"kind":"posterize","levels":4.5})",
         "levels: expected an unsigned integer, found a number with a fraction"},
        {"posterize 4.0", R"({"kind":"posterize","levels":4.0})",
         "levels: expected an unsigned integer, found a number with a fraction"},
        {"posterize negative", R"({"kind":"posterize","levels":-1})",
         "levels: -1 is out of range 0..4294967295"},
        {"posterize too big", R"({"kind":"posterize","levels":4294967296})",
         "levels: 4294967296 is out of range 0..4294967295"},
        {"family 256", R"({"kind":"selective-color","family":256,"cmyk":[0,0,0,0]})",
         "family: 256 is out of range 0..255"},
        {"family -1", R"({"kind":"selective-color","family":-1,"cmyk":[0,0,0,0]})",
         "family: -1 is out of range 0..255"},
        {"short quad", R"({"kind":"selective-color","family":1,"cmyk":[0,0,0]})",
         "cmyk: expected an array of 4 numbers, found 3 elements"},
        {"bounds of three",
         R"({"kind":"hue-saturation","hue":0,"saturation":0,"lightness":0,"colorize":false,"ranges":[{"bounds":[1,2,3],"hue":0,"saturation":0,"lightness":0}]})",
         "bounds: expected an array of 4 numbers, found 3 elements"},
        {"bounds of five",
         R"({"kind":"hue-saturation","hue":0,"saturation":0,"lightness":0,"colorize":false,"ranges":[{"bounds":[1,2,3,4,5],"hue":0,"saturation":0,"lightness":0}]})",
         "bounds: expected an array of 4 numbers, found 5 elements"},
        {"range without bounds and hue",
         R"({"kind":"hue-saturation","hue":0,"saturation":0,"lightness":0,"colorize":false,"ranges":[{"saturation":0,"lightness":0}]})",
         "missing key \"bounds\""},
        {"stop colour of four",
         R"({"kind":"gradient-map","stops":[{"position":0,"color":[0,0,0,1]}],"reverse":false})",
         "color: expected an array of 3 numbers, found 4 elements"},
        {"key in other case",
         R"({"kind":"levels","channels":[{"In_Black":0,"in_white":1,"gamma":1,"out_black":0,"out_white":1}]})",
         "missing key \"in_black\""},
        {"channel not an object", R"({"kind":"levels","channels":[[0,1,1,0,1]]})",
         "channels: expected an object, found an array"},
        {"channels not a list", R"({"kind":"levels","channels":{}})",
         "channels: expected an array, found an object"},
        {"point of three", R"({"kind":"curves","curves":[[[0,0,0]]]})",
         "curves: expected an array of 2 numbers, found 3 elements"},
        {"rows of two",
         R"({"kind":"channel-mixer","rows":[[0,0,0,0],[0,0,0,0]],"monochrome":false})",
         "rows: expected an array of 3 rows, found 2 elements"},
        {"row of three",
         R"({"kind":"channel-mixer","rows":[[0,0,0,0],[0,0,0],[0,0,0,0]],"monochrome":false})",
         "rows: expected an array of 4 numbers, found 3 elements"},
        {"flag as number", R"({"kind":"gradient-map","stops":[],"reverse":0})",
         "reverse: expected a boolean, found an integer"},
        {"shadows are triples in color-balance",
         R"({"kind":"color-balance","shadows":5,"midtones":[0,0,0],"highlights":[0,0,0],"preserve_luminosity":false})",
         "shadows: expected an array of 3 numbers, found an integer"},
        {"tint of two", R"({"kind":"black-white","weights":[1,2,3,4,5,6],"tint":[1,2]})",
         "tint: expected an array of 3 numbers, found 2 elements"},
    };
    for (const auto& r : rows) {
        std::string e = read_error(r.text);
        // The unknown-kind message goes on to list all names, which the row for "Levels" already
        // checks in full. Searching backwards from position 0 can match only at the very start, so
        // this is a prefix test.
        if (r.error)
            EXPECT_EQ(e, r.error) << r.name;
        else
            EXPECT_EQ(e.rfind("kind: unknown name \"nope\"", 0), 0u) << r.name << ": " << e;
    }
}

// JSON has no way to write NaN or infinity, so the writer puts a finite number in their place.
// Infinities go to the end of the setting's range, such as 150 and -50 for brightness and contrast
// or 100 and 0 for shadows and highlights. The exposure offset goes to the largest float instead.
// NaN becomes a fixed value per setting: 0 for exposure, 1 for gamma, 0.5 for the threshold level.
TEST(AdjustmentJson, NonFiniteSettingsAreStoredAsTheValueTheyActAs) {
    struct Row {
        Adjustment a;
        const char* actions;
    } rows[] = {
        {adjust::BrightnessContrast{INFINITY, -INFINITY, false},
         R"({"kind":"brightness-contrast","brightness":150.0,"contrast":-50.0,"legacy":false})"},
        {adjust::Exposure{NAN, INFINITY, NAN},
         R"({"kind":"exposure","exposure":0.0,"offset":3.4028235e+38,"gamma":1.0})"},
        {adjust::Threshold{NAN}, R"({"kind":"threshold","level":0.5})"},
        {adjust::ShadowsHighlights{INFINITY, -INFINITY},
         R"({"kind":"shadows-highlights","shadows":100.0,"highlights":0.0})"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(actions_text(r.a), r.actions);
        // Only readability is asked for here. The record read back holds the replacement number,
        // so it cannot equal the one that was written.
        EXPECT_TRUE(records::read_adjustment_json_text(actions_text(r.a)).ok());
        EXPECT_TRUE(records::read_adjustment_json_text(document_text(r.a)).ok());
    }
    // Every number of every kind: no writer output is left unreadable.
    for (auto a : one_of_each()) {
        // The lambda is instantiated once per kind. Each requires test asks at compile time
        // whether that kind has the member, and the assignment is discarded where it does not, so
        // kinds without hue or saturation still compile and pass through unchanged.
        std::visit(
            [](auto& s) {
                if constexpr (requires { s.hue; }) s.hue = NAN;
                if constexpr (requires { s.saturation; }) s.saturation = -INFINITY;
            },
            a);
        // get_if gives null for every other kind, so at most one of these three lines acts on a
        // given adjustment. They reach numbers inside nested lists, which the member tests above
        // cannot see.
        if (auto* l = std::get_if<adjust::Levels>(&a)) l->channels[0].gamma = NAN;
        if (auto* c = std::get_if<adjust::Curves>(&a)) c->curves[0][1].x = INFINITY;
        if (auto* g = std::get_if<adjust::GradientMap>(&a)) g->stops[0].color[1] = NAN;
        auto back = records::read_adjustment_json_text(actions_text(a));
        // The text is built again for the failure message, since it shows which number was written
        // in an unreadable form.
        EXPECT_TRUE(back.ok()) << actions_text(a);
    }
}

// The nested records can also be read without a surrounding adjustment. An unknown key such as
// note is skipped on reading and therefore gone when the channel is written again.
TEST(AdjustmentJson, ParameterRecordsAlone) {
    auto c = records::read_levels_channel(
        common::parse_json_strict(
            R"({"in_black": 0, "in_white": 1, "gamma": 1, "out_black": 0, "out_white": 1, "note": 5})")
            .value());
    ASSERT_TRUE(c.ok());
    // The five values 0, 1, 1, 0, 1 leave a channel unchanged, and integers in the JSON count the
    // same as floats for this.
    EXPECT_TRUE(c->is_identity());
    EXPECT_EQ(common::write_json(records::levels_channel_to_json(*c),
                                 common::JsonWriter::Layout::compact),
              R"({"in_black":0.0,"in_white":1.0,"gamma":1.0,"out_black":0.0,"out_white":1.0})");
    // With no enclosing key to name, the message starts with the label "hue range" instead.
    EXPECT_EQ(records::read_hue_range(common::Json::array()).error(),
              "hue range: expected an object, found an array");
    // The colour is well formed, so the missing position is the only thing left to report.
    EXPECT_EQ(
        records::read_map_stop(common::parse_json_strict(R"({"color":[0,0,0]})").value()).error(),
        "missing key \"position\"");
    // Names use hyphens in JSON and underscores in the enum; this checks the last name in the list
    // of kinds.
    EXPECT_EQ(records::parse_adjustment_kind(common::Json("shadows-highlights")).value(),
              records::AdjustmentKind::shadows_highlights);
}

}  // namespace
