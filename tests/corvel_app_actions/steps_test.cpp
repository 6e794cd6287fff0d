// The JSON form of recorded actions: golden files byte for byte, the strict reader's refusals
// with their messages, the positional form, and non-finite values.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "corvel_app/actions/steps.h"
#include "support/corpus.h"

namespace steps_test {

using namespace corvel_app::actions;
namespace adj = records::adjust;

namespace {

// Opened in binary so that line ends reach the comparison untranslated. A file that cannot be
// opened gives an empty string rather than an error, so a missing golden file shows up as a
// mismatch or as a failed parse in the caller.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Reading and updating both go through this path under source_dir(), so an update overwrites the
// very file that later comparisons read.
std::filesystem::path golden(const std::string& name) {
    return test_support::source_dir() / "tests" / "corvel_app_actions" / "golden" / name;
}

// Checks the text against the golden file; LUMARA_UPDATE_GOLDEN=1 writes it instead.
void expect_golden(const std::string& name, const std::string& text) {
    // Only the variable's presence is tested, so even a value of 0 switches to writing. The early
    // return skips the comparison, so in this mode the call records the text and checks nothing.
    if (std::getenv("LUMARA_UPDATE_GOLDEN")) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // GoldenFilesRoundTripByteForByte relies on that: it reads the same file right after this
        // call.
        std::ofstream(golden(name), std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, read_file(golden(name))) << name;
}

// Gives one sample record per adjustment kind, where the number is the kind's index in the JSON,
// so 2 is brightness-contrast both here and in {"Layer":[2,10,20,true]}. The default serves 16,
// the last index, and any other number, so a kind added later needs its own case to be covered.
// Changing a value here changes every_kind.json.
records::Adjustment adjustment(int kind) {
    using records::Adjustment;
    switch (kind) {
        case 0:
            return Adjustment(adj::Levels{{{0.1f, 0.9f, 1.2f, 0, 1}, {0, 1, 1, 0.05f, 0.95f}}});
        case 1:
            // The second curve has no points, which puts an empty list inside a filled one and
            // pins how that is laid out and read back.
            return Adjustment(adj::Curves{{{{0, 0}, {0.5f, 0.6f}, {1, 1}}, {}}});
        case 2:
            return Adjustment(adj::BrightnessContrast{10, -20.5f, true});
        case 3:
            // The last member is the optional list of ranges, each with four bounds and three
            // shifts. It is filled here so that the nested records appear in the golden text.
            return Adjustment(adj::HueSaturation{
                15,
                -30,
                5,
                false,
                {{{0, 15, 45, 60}, 10, 20, -5}, {{180, 190, 210, 220}, -10, 0, 0}}});
        case 4:
            return Adjustment(adj::Vibrance{25, -10});
        case 5:
            return Adjustment(adj::ColorBalance{{10, 0, -10}, {0, 0.1f, 0}, {-5, 5, 0}, true});
        case 6:
            // The tint is set here. Its other state, no tint, is covered by the positional records
            // and by the null case in the non-finite test.
            return Adjustment(
                adj::BlackWhite{{40, 60, 40, 60, 20, 80}, records::Triple{1, 0.5f, 0.25f}});
        case 7:
            return Adjustment(adj::Exposure{1.5f, -0.01f, 0.9f});
        case 8:
            return Adjustment(adj::Invert{});
        case 9:
            return Adjustment(adj::Threshold{0.5f});
        case 10:
            return Adjustment(adj::Posterize{6});
        case 11:
            return Adjustment(adj::GradientMap{{{0, {0, 0, 0}}, {1, {1, 0.8f, 0.2f}}}, true});
        case 12:
            return Adjustment(adj::PhotoFilter{{0.93f, 0.54f, 0.08f}, 0.25f, true});
        case 13:
            return Adjustment(
                adj::ChannelMixer{{{{100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 5}}}, false});
        case 14:
            return Adjustment(adj::SelectiveColor{3, {10, -20, 30, 0}});
        case 15:
            return Adjustment(adj::ReplaceColor{120, 30, -45, 10, -10});
        default:
            return Adjustment(adj::ShadowsHighlights{35, 20});
    }
}

// One action per step kind (both "adjust" alternatives, every local kind), and one holding an
// adjust step of every adjustment kind.
std::vector<Action> every_kind() {
    // The order of actions and steps is the order in the golden file, so an insertion or a
    // reordering needs the file written again. All values must stay finite: NaN is unequal to
    // itself and would break the comparison of the list with what was read back.
    std::vector<Action> out;
    out.push_back(
        {"Layer adjust", {step::Adjust{adjustment(2), true}, step::Adjust{adjustment(4), false}}});
    // The quotes, the tab and the non-ASCII check mark in the name put string escaping into the
    // golden file. The steps cover the three local kinds, with both values of the layer flag.
    out.push_back({"Local \"corrections\"\t✓",
                   {step::Adjust{Local(local::SelectiveColor{8, {1.5f, 0, -100, 0.1f}}), false},
                    step::Adjust{Local(local::ShadowsHighlights{50, 0}), true},
                    step::Adjust{Local(local::ReplaceColor{200, 40, 90, -25, 12.5f}), false}}});
    // Filter kinds are given by index: 0 is gaussian_blur, 6 unsharp, 27 halftone and 29
    // lens_flare, the last one. The value lists hold one, three, no and three numbers, so an empty
    // list is written too.
    out.push_back({"Filters",
                   {step::Filter{{0, {2.5f}}}, step::Filter{{6, {1, 150, 0}}},
                    step::Filter{{27, {}}}, step::Filter{{29, {0.3f, 0.7f, 100}}}}});
    out.push_back({"Auto",
                   {step::Auto{AutoHow::tone}, step::Auto{AutoHow::contrast},
                    step::Auto{AutoHow::color}, step::Auto{AutoHow::improve}}});
    // The first size leaves the method at its default, which the writer omits, and the other three
    // name the remaining methods. The height of 300000 does not fit in 16 bits, so a narrower
    // field would show.
    out.push_back({"Sizes",
                   {step::ImageSize{800, 600}, step::ImageSize{1, 300000, ResizeMethod::lanczos3},
                    step::ImageSize{64, 64, ResizeMethod::nearest},
                    step::ImageSize{10, 20, ResizeMethod::bilinear}}});
    out.push_back({"Turns",
                   {step::Turn{TurnHow::clockwise}, step::Turn{TurnHow::counter_clockwise},
                    step::Turn{TurnHow::half}, step::Turn{TurnHow::flip_horizontal},
                    step::Turn{TurnHow::flip_vertical}}});
    // Degrees are doubles: the long fraction would lose digits if it passed through a float, and
    // 90 shows how a whole number is written.
    out.push_back(
        {"Rotate", {step::Rotate{90}, step::Rotate{-12.345678901234}, step::Rotate{0.1}}});
    out.push_back({"Whole picture", {step::Grayscale{}, step::Flatten{}}});
    // The loop walks the kinds in index order and alternates the layer flag, so kind 2 is written
    // with true and kind 3 with false. It follows adjustment_kind_count, so a larger count adds
    // steps and changes the golden text.
    Action all{"Every adjustment", {}};
    for (int k = 0; k < records::adjustment_kind_count; ++k)
        all.steps.push_back(step::Adjust{adjustment(k), k % 2 == 0});
    out.push_back(std::move(all));
    // The smallest action, with an empty name and no steps, has to survive the round trip rather
    // than be dropped or refused.
    out.push_back({"", {}});
    return out;
}

}  // namespace

// Checks three things in turn: the writer gives the stored bytes, the stored bytes read as the
// same actions, and those actions write the same text again. The read takes the file, not the
// fresh text, so the stored form itself has to stay loadable.
TEST(ActionsJson, GoldenFilesRoundTripByteForByte) {
    const std::vector<Action> list = every_kind();
    const std::string text = write_actions_text(list);
    expect_golden("every_kind.json", text);
    auto back = read_actions_text(read_file(golden("every_kind.json")));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, list);
    EXPECT_EQ(write_actions_text(*back), text);
    // No actions still make a valid document, two characters long with no line break after it.
    EXPECT_EQ(write_actions_text({}), "[]");
}

TEST(ActionsJson, LayoutOfOneStep) {
    // Pinned by hand: two spaces per level, one number per line, whole floats with ".0",
    // the resampling method left out for cubic.
    std::vector<Action> list{{"A", {step::Filter{{0, {2, 0.1f}}}, step::ImageSize{800, 600}}}};
    // The filter value 0.1f has to print as 0.1. Widened to double first, it would come out as
    // 0.10000000149011612. Width and height are integers and carry no ".0", kind 0 is written by
    // its name, and no line break follows the last bracket.
    EXPECT_EQ(
        write_actions_text(list),
        "[\n  {\n    \"name\": \"A\",\n    \"steps\": [\n      {\n        \"step\": \"filter\",\n"
        "        \"filter\": {\n          \"kind\": \"gaussian_blur\",\n          \"values\": [\n"
        "            2.0,\n            0.1\n          ]\n        }\n      },\n      {\n"
        "        \"step\": \"image_size\",\n        \"width\": 800,\n        \"height\": 600\n"
        "      }\n    ]\n  }\n]");
}

// Proportions kept are one added member naming the side the user gave. The recorded size stays
// beside it, so a reader that skips the member resizes every picture to that size as before, and
// a step written without it reads as resizing to exactly its size.
TEST(ActionsJson, KeptProportionsAreOneAddedMemberNamingTheSideGiven) {
    // Covers each kept side once, one with the default method and one with a named method, plus a
    // size that keeps neither side and so must come back without one.
    const std::vector<Action> list{
        {"Web",
         {step::ImageSize{1200, 800, ResizeMethod::bicubic, KeptSide::width},
          step::ImageSize{600, 900, ResizeMethod::lanczos3, KeptSide::height},
          step::ImageSize{1200, 800}}}};
    const std::string text = write_actions_text(list);
    // The search text also pins the order: the member comes right after the height because the
    // default method is left out, and the missing comma after it shows that it is the last member.
    EXPECT_NE(text.find("        \"step\": \"image_size\",\n        \"width\": 1200,\n"
                        "        \"height\": 800,\n        \"keep_proportions\": \"width\"\n"),
              std::string::npos)
        << text;
    // When both optional members are present, the method goes first. The positional form lists
    // them in the same order.
    EXPECT_NE(text.find("\"method\": \"lanczos3\",\n        \"keep_proportions\": \"height\"\n"),
              std::string::npos)
        << text;
    auto back = read_actions_text(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, list);
    EXPECT_EQ(write_actions_text(*back), text);

    auto old =
        read_step(*common::parse_json_strict(R"({"step":"image_size","width":1200,"height":801})"));
    ASSERT_TRUE(old.ok()) << old.error();
    // An absent member must read as no side at all, not as a default side. Otherwise a step saved
    // without it would start to follow the proportions of the picture.
    EXPECT_EQ(std::get<step::ImageSize>(*old).keep_proportions, std::nullopt);
    // What a reader that does not know the member makes of the text: the recorded size.
    auto json = common::parse_json_strict(text);
    ASSERT_TRUE(json.ok());
    // Indexes the parsed JSON directly instead of calling read_step, so only the plain members
    // count, as they would for a reader that ignores the added one.
    const common::Json& kept = (*json)[0]["steps"][0];
    EXPECT_EQ(kept["width"], 1200);
    EXPECT_EQ(kept["height"], 800);
}

// In each pair the first text is a variant and the second a named form, and both must read as
// equal steps. The pairs show that the tag may come last, that members the step does not use are
// skipped, and that names and indexes are interchangeable: turn 2 is "half", filter 6 is "unsharp"
// and kept side 0 is "width". The pair with "bicubic" written out against no method at all also
// fixes bicubic as the default.
TEST(ActionsJson, MembersInAnyOrderUnknownSkippedPositionalFormsRead) {
    struct Case {
        const char* a;
        const char* b;
    } cases[] = {
        {R"({"how":"half","step":"turn"})", R"({"step":"turn","how":"half"})"},
        {R"({"step":"turn","how":"half","note":"x","degrees":[1,{}]})",
         R"({"step":"turn","how":"half"})"},
        {R"({"step":"flatten","how":"half"})", R"({"step":"flatten"})"},
        {R"(["image_size",800,600])", R"({"step":"image_size","width":800,"height":600})"},
        {R"(["image_size",8,6,"nearest"])",
         R"({"step":"image_size","width":8,"height":6,"method":"nearest"})"},
        {R"(["image_size",8,6,"bicubic","height"])",
         R"({"keep_proportions":"height","step":"image_size","width":8,"height":6})"},
        {R"({"step":"image_size","width":8,"height":6,"keep_proportions":0})",
         R"({"step":"image_size","width":8,"height":6,"keep_proportions":"width"})"},
        {R"(["turn",2])", R"({"step":"turn","how":"half"})"},
        {R"(["filter",["unsharp",[1,2]]])",
         R"({"step":"filter","filter":{"kind":6,"values":[1,2]}})"},
        {R"(["adjust",{"Local":["shadows_highlights",1,2]},false])",
         R"({"step":"adjust","as_layer":false,"adjust":{"Local":{"kind":"shadows_highlights","shadows":1,"highlights":2}}})"},
        // An adjustment record positional, its kind by index, nested records positional too.
        {R"(["adjust",{"Layer":[0,[[0,1,1,0,1]]]},true])",
         R"({"step":"adjust","as_layer":true,"adjust":{"Layer":{"kind":"levels","channels":[{"in_black":0,"in_white":1,"gamma":1,"out_black":0,"out_white":1}]}}})"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Layer":{"brightness":10,"legacy":false,"contrast":0,"kind":2}}})",
         R"({"step":"adjust","as_layer":true,"adjust":{"Layer":{"kind":"brightness-contrast","brightness":10.0,"contrast":0,"legacy":false}}})"},
        {R"(["rotate",45])", R"({"step":"rotate","degrees":45.0})"},
    };
    // Both sides are checked for success before the comparison, so a refusal is reported with its
    // own text and message and an error result is never dereferenced.
    for (const Case& c : cases) {
        auto a = read_step(*common::parse_json_strict(c.a));
        auto b = read_step(*common::parse_json_strict(c.b));
        ASSERT_TRUE(a.ok()) << c.a << ": " << a.error();
        ASSERT_TRUE(b.ok()) << c.b << ": " << b.error();
        EXPECT_EQ(*a, *b) << c.a;
    }
    // The positional form reaches up to the action itself: a name followed by its list of steps,
    // where a step without members is an array holding just its tag.
    auto action = read_actions_text(R"([["Named",[["grayscale"]]]])");
    ASSERT_TRUE(action.ok()) << action.error();
    // The parentheses around the expected action are needed because the macro would otherwise
    // split its arguments at the comma inside the braces.
    EXPECT_EQ((*action)[0], (Action{"Named", {step::Grayscale{}}}));
}

// Every kind's record in its positional form, its optional last member left out and given, and
// what it reads as, written back: the field names of each kind are pinned here.
TEST(ActionsJson, EveryKindsPositionalRecordReadsAsItsNamedFields) {
    // Records of the wrong length are listed on purpose beside the good ones. The local
    // replace_color with four numbers, for example, is refused because it needs five. Results are
    // gathered in list order, so a new entry changes the golden file at its place.
    const char* adjustments[] = {
        R"({"Layer":[0,[[0.1,0.9,1.5,0,1]]]})",
        R"({"Layer":[1,[[[0,0],[0.5,0.6],[1,1]]]]})",
        R"({"Layer":[2,10,20,true]})",
        R"({"Layer":[3,10,-20,5,false]})",
        R"({"Layer":[3,10,-20,5,true,[[[1,2,3,4],5,6,7]]]})",
        R"({"Layer":[4,10,20]})",
        R"({"Layer":[5,[1,2,3],[4,5,6],[7,8,9],true]})",
        R"({"Layer":[6,[1,2,3,4,5,6]]})",
        R"({"Layer":[6,[1,2,3,4,5,6],null]})",
        R"({"Layer":[6,[1,2,3,4,5,6],[0.1,0.2,0.3]]})",
        R"({"Layer":[7,1,0.1,1.2]})",
        R"({"Layer":[8]})",
        R"({"Layer":[9,0.25]})",
        R"({"Layer":[10,6]})",
        R"({"Layer":[11,[[0,[0,0,0]],[1,[1,1,1]]],true]})",
        R"({"Layer":[12,[0.5,0.4,0.3],0.2,true]})",
        R"({"Layer":[13,[[100,0,0,0],[0,100,0,0],[0,0,100,0]],false]})",
        R"({"Layer":[14,2,[1,2,3,4]]})",
        R"({"Layer":[15,10,20,30,40,50]})",
        R"({"Layer":[16,30,40]})",
        R"({"Layer":["shadows-highlights",30,40]})",
        R"({"Layer":[3,10,-20]})",
        R"({"Layer":[16,30,40,50]})",
        R"({"Layer":[5,[1,2,3],[4,5,6],[7,8,9]]})",
        R"({"Local":["selective_color",2,[1,2,3,4]]})",
        R"({"Local":["shadows_highlights",30,40]})",
        R"({"Local":["replace_color",10,20,30,40,50]})",
        R"({"Local":{"kind":"replace_color","hue":10,"tolerance":20,"shift":30,"saturation":40,"brightness":50}})",
        R"({"Local":["replace_color",10,20,30,40]})",
    };
    std::string text;
    for (const char* a : adjustments) {
        // Each input is followed by its outcome on an indented line, so the golden file reads as
        // pairs and a difference points to the record that caused it.
        text += std::string(a) + "\n  ";
        // Wraps the bare record as a positional adjust step. The trailing true fills the layer
        // flag, which that step requires.
        const std::string step = std::string(R"(["adjust",)") + a + ",true]";
        auto s = read_step(*common::parse_json_strict(step));
        if (!s.ok()) {
            // A refusal is an expected outcome here, so it goes into the text instead of failing
            // the test. The golden file therefore pins the wording of these messages as well.
            text += "refused: " + s.error() + "\n";
            continue;
        }
        // The compact layout keeps each record on one line, which the pairing of input and outcome
        // depends on.
        common::JsonWriter w(common::JsonWriter::Layout::compact);
        write_step(w, *s, nullptr);
        text += w.take() + "\n";
    }
    expect_golden("positional_kinds.txt", text);
}

// Messages are compared whole, so wording and the order of names in the lists are part of the
// contract. Several cases sit just past a limit: index 30 of 30 filters, 17 of 17 adjustments, 256
// for a u8 and 4294967296 for a u32. Adding a kind moves such limits and lists. A number written
// 8e2 counts as floating point and is refused for a width although it equals 800.
TEST(ActionsJson, StrictReaderRefusesEachMalformedCaseWithItsMessage) {
    const std::string kinds =
        "expected one of `adjust`, `filter`, `auto`, `image_size`, `turn`, `rotate`, "
        "`grayscale`, `flatten`";
    // The two length messages count differently. Too few elements are counted without the tag, so
    // ["image_size",800] has length 1, while too many are counted with it, so ["grayscale",1] has
    // length 2 where 1 is expected. The kept side also refuses null, so leaving the member out is
    // the way to say that no side is kept.
    struct Case {
        const char* step;
        std::string message;
    } cases[] = {
        {R"("turn")", "invalid type: string \"turn\", expected internally tagged enum Step"},
        {R"({"how":"half"})", "missing field `step`"},
        {R"({"step":"Turn","how":"half"})", "unknown variant `Turn`, " + kinds},
        {R"({"step":"blur"})", "unknown variant `blur`, " + kinds},
        {R"({"step":"turn"})", "missing field `how`"},
        {R"({"step":"turn","how":5})",
         "invalid value: integer `5`, expected variant index 0 <= i < 5"},
        {R"({"step":"auto","how":4})",
         "invalid value: integer `4`, expected variant index 0 <= i < 4"},
        {R"({"step":"auto","how":"Tone"})",
         "unknown variant `Tone`, expected one of `tone`, `contrast`, `color`, `improve`"},
        {R"({"step":"adjust","adjust":{"Local":{"kind":"shadows_highlights","shadows":1,"highlights":2}}})",
         "missing field `as_layer`"},
        {R"({"step":"adjust","as_layer":1,"adjust":{"Local":{"kind":"shadows_highlights","shadows":1,"highlights":2}}})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"step":"filter","filter":{"kind":"unsharp_mask","values":[]}})",
         "unknown variant `unsharp_mask`, expected one of `gaussian_blur`, `box_blur`, "
         "`motion_blur`, "
         "`radial_blur`, `lens_blur`, `tilt_shift`, `unsharp`, `smart_sharpen`, `high_pass`, "
         "`add_noise`, `reduce_noise`, `median`, `find_edges`, `emboss`, `glow`, `soft_darken`, "
         "`comic`, `solarize`, `vignette`, `twirl`, `pinch`, `wave`, `glass`, `offset`, `mosaic`, "
         "`crystallize`, `pointillize`, `halftone`, `clouds`, `lens_flare`"},
        {R"({"step":"filter","filter":{"kind":30,"values":[]}})",
         "invalid value: integer `30`, expected variant index 0 <= i < 30"},
        {R"({"step":"filter","filter":{"kind":0,"values":["a"]}})",
         "invalid type: string \"a\", expected f32"},
        {R"({"step":"filter","filter":{"kind":0,"values":{}}})",
         "invalid type: map, expected a sequence"},
        {R"({"step":"filter","filter":"gaussian_blur"})",
         "invalid type: string \"gaussian_blur\", expected struct AnyFilter"},
        {R"({"step":"filter","filter":["gaussian_blur"]})",
         "invalid length 1, expected struct AnyFilter with 2 elements"},
        {R"({"step":"image_size","width":800.5,"height":600})",
         "invalid type: floating point `800.5`, expected u32"},
        {R"({"step":"image_size","width":8e2,"height":600})",
         "invalid type: floating point `800.0`, expected u32"},
        {R"({"step":"image_size","width":-1,"height":600})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"step":"image_size","width":4294967296,"height":600})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"step":"image_size","width":1,"height":1,"method":"box"})",
         "unknown variant `box`, expected one of `nearest`, `bilinear`, `bicubic`, `lanczos3`"},
        {R"(["image_size",800])",
         "invalid length 1, expected struct variant Step::ImageSize with 2 elements"},
        {R"(["image_size",1,2,"nearest",4])",
         "invalid value: integer `4`, expected variant index 0 <= i < 2"},
        {R"(["image_size",1,2,"nearest","width",4])",
         "invalid length 6, expected 5 elements in sequence"},
        {R"({"step":"image_size","width":1,"height":1,"keep_proportions":true})",
         "invalid type: boolean `true`, expected variant identifier"},
        {R"({"step":"image_size","width":1,"height":1,"keep_proportions":null})",
         "invalid type: unit value, expected variant identifier"},
        {R"({"step":"image_size","width":1,"height":1,"keep_proportions":"Width"})",
         "unknown variant `Width`, expected one of `width`, `height`"},
        {R"({"step":"image_size","width":1,"height":1,"keep_proportions":{"side":"width"}})",
         "invalid type: map, expected variant identifier"},
        {R"(["turn"])", "invalid length 0, expected struct variant Step::Turn with 1 element"},
        {R"(["grayscale",1])", "invalid length 2, expected 1 elements in sequence"},
        {R"([])", "missing field `step`"},
        {R"({"step":"rotate","degrees":"90"})", "invalid type: string \"90\", expected f64"},
        {R"({"step":"adjust","as_layer":true,"adjust":{}})",
         "invalid value: map, expected map with a single key"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Layer":{"kind":"invert"},"Local":{}}})",
         "invalid value: map, expected map with a single key"},
        {R"({"step":"adjust","as_layer":true,"adjust":"Local"})",
         "invalid type: unit variant, expected newtype variant"},
        {R"({"step":"adjust","as_layer":true,"adjust":[1]})",
         "invalid type: sequence, expected string or map"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"layer":{}}})",
         "unknown variant `layer`, expected `Layer` or `Local`"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Local":{"kind":"replace-color"}}})",
         "unknown variant `replace-color`, expected one of `selective_color`, "
         "`shadows_highlights`, `replace_color`"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Local":{"kind":3}}})",
         "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Local":{"kind":"selective_color","family":256,"cmyk":[0,0,0,0]}}})",
         "invalid value: integer `256`, expected u8"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Local":{"kind":"selective_color","family":1,"cmyk":[0,0,0]}}})",
         "invalid length 3, expected an array of length 4"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Local":{"kind":"selective_color","family":1,"cmyk":[0,0,0,0,0]}}})",
         "invalid length 5, expected an array of length 4"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Local":["replace_color",1,2,3,4]}})",
         "invalid length 4, expected struct variant Local::ReplaceColor with 5 elements"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Local":{"kind":"shadows_highlights","shadows":1}}})",
         "missing field `highlights`"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Layer":{"kind":17}}})",
         "invalid value: integer `17`, expected variant index 0 <= i < 17"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Layer":{"brightness":1}}})",
         "missing field `kind`"},
        {R"({"step":"adjust","as_layer":true,"adjust":{"Layer":"levels"}})",
         "invalid type: string \"levels\", expected internally tagged enum Adjustment"},
    };
    for (const Case& c : cases) {
        auto json = common::parse_json_strict(c.step);
        // Every case is well-formed JSON. Checking that first makes sure the refusal below comes
        // from read_step and not from the parser.
        ASSERT_TRUE(json.ok()) << c.step;
        auto s = read_step(*json);
        // This has to stop the test on failure, since the next line asks the result for its error.
        ASSERT_FALSE(s.ok()) << c.step;
        EXPECT_EQ(s.error(), c.message) << c.step;
    }
}

// Kind names are exact. Layer records spell them in lower case with hyphens and local ones with
// underscores, so "Levels" and "replace_color" are both refused here, just as "replace-color" is
// refused for a local record. The other entries have a wrong type, a negative count, a missing
// member or an array of the wrong length.
TEST(ActionsJson, AdjustmentRecordsRefusedByTheirShapes) {
    // The records module words these; what matters here is that each one is refused.
    const char* refused[] = {
        R"({"kind":"Levels","channels":[]})",
        R"({"kind":"replace_color","hue":1,"tolerance":1,"shift":1,"saturation":1,"brightness":1})",
        R"({"kind":"posterize","levels":4.5})",
        R"({"kind":"posterize","levels":-1})",
        R"({"kind":"photo-filter","color":[1,1,1,1],"density":1,"preserve_luminosity":true})",
        R"({"kind":"curves","curves":[[[0,0,0]]]})",
        R"({"kind":"vibrance","vibrance":1})",
        R"({"kind":"threshold","level":"half"})",
        R"(["vibrance",1])",
        R"({"kind":"levels","channels":[[0,1,1,0]]})",
    };
    // Calls the record reader directly, so these texts are the bare record without the "Layer"
    // wrapper that a step puts around it.
    for (const char* r : refused)
        EXPECT_FALSE(read_layer_adjustment(*common::parse_json_strict(r)).ok()) << r;
    // The whole file fails on one bad record; duplicate members are refused by name.
    auto dup = read_actions_text(R"([{"name":"a","name":"b","steps":[]}])");
    ASSERT_FALSE(dup.ok());
    // Only part of the message is required, which leaves room for other text around it.
    EXPECT_NE(dup.error().find("duplicate field `name`"), std::string::npos) << dup.error();
    // An action needs its steps member even when it has no steps. The lines after it refuse a top
    // level that is an object or null, empty input, and a positional action with a third element.
    EXPECT_FALSE(read_actions_text(R"([{"name":"a"}])").ok());
    EXPECT_FALSE(read_actions_text(R"({})").ok());
    EXPECT_FALSE(read_actions_text(R"(null)").ok());
    EXPECT_FALSE(read_actions_text("").ok());
    EXPECT_FALSE(read_actions_text(R"([["a",[],1]])").ok());
    // The brackets are balanced, so this is not a syntax slip. Nesting 200 deep has to come back
    // as an ordinary error.
    EXPECT_FALSE(read_actions_text(std::string(200, '[') + std::string(200, ']')).ok());
}

TEST(ActionsJson, NonFiniteValuesAreNeverWrittenAsNullAndNullReadsBack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The rule stands in for the filter catalogue's: defaults 5 and 1, range 0..10.
    FilterRule rule = [nan](AnyFilter& f) {
        // Missing values are filled with NaN so that the loop below turns them into defaults, and
        // surplus values are cut off. Both indexes are then valid whatever length came in.
        f.values.resize(2, nan);
        const float def[2] = {5, 1};
        for (int i = 0; i < 2; ++i)
            f.values[i] = std::isfinite(f.values[i]) ? std::clamp(f.values[i], 0.f, 10.f) : def[i];
    };
    std::vector<Action> list{{"Bad values",
                              {step::Filter{{0, {nan, inf}}}, step::Rotate{std::nan("")},
                               step::Adjust{Local(local::ShadowsHighlights{nan, -inf}), false},
                               step::Adjust{adjustment(2), true}}}};
    // Overwrites one field of an otherwise good record. The index 3 must keep pointing at the
    // brightness-contrast step, the last one in the list above, because std::get throws on any
    // other alternative.
    std::get<adj::BrightnessContrast>(
        std::get<records::Adjustment>(std::get<step::Adjust>(list[0].steps[3]).adjust))
        .brightness = inf;
    const std::string text = write_actions_text(list, rule);
    // A plain search is enough because neither the action's name nor any member name in this text
    // contains the word.
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    auto back = read_actions_text(text);
    ASSERT_TRUE(back.ok()) << back.error();
    const auto& steps = (*back)[0].steps;
    // The reader is given no rule, so these defaults can only come from the one applied while
    // writing.
    EXPECT_EQ(std::get<step::Filter>(steps[0]).filter.values, (std::vector<float>{5, 1}));
    EXPECT_EQ(std::get<step::Rotate>(steps[1]).degrees, 0.0);
    // NaN and negative infinity both become 0 in this record, whose fields are set by the writer
    // or the reader and not by the filter rule.
    EXPECT_EQ(std::get<Local>(std::get<step::Adjust>(steps[2]).adjust),
              Local(local::ShadowsHighlights{0, 0}));
    // Infinity ends at the largest brightness, 150, instead of falling back to 0, so here the sign
    // of an infinite value still counts.
    EXPECT_EQ(std::get<adj::BrightnessContrast>(
                  std::get<records::Adjustment>(std::get<step::Adjust>(steps[3]).adjust))
                  .brightness,
              150.f);

    // A file that holds null for numbers (written by an earlier version) still loads: null is
    // NaN, brought into range; a black-white tint of null stays "no tint".
    auto old = read_actions_text(R"([{"name":"x","steps":[
        {"step":"filter","filter":{"kind":0,"values":[null]}},
        {"step":"rotate","degrees":null},
        {"step":"adjust","as_layer":true,"adjust":{"Layer":{"kind":"exposure","exposure":null,"offset":0,"gamma":null}}},
        {"step":"adjust","as_layer":true,"adjust":{"Layer":{"kind":"black-white","weights":[1,2,3,4,5,null],"tint":null}}},
        {"step":"adjust","as_layer":false,"adjust":{"Local":{"kind":"selective_color","family":0,"cmyk":[null,1,2,3]}}}]}])");
    ASSERT_TRUE(old.ok()) << old.error();
    const auto& o = (*old)[0].steps;
    EXPECT_TRUE(std::isnan(
        std::get<step::Filter>(o[0]).filter.values[0]));  // the store's rule brings it in
    EXPECT_EQ(std::get<step::Rotate>(o[1]).degrees, 0.0);
    const auto& ex =
        std::get<adj::Exposure>(std::get<records::Adjustment>(std::get<step::Adjust>(o[2]).adjust));
    // The replacement for null depends on the field: the exposure becomes 0 but the gamma becomes
    // 1, its neutral value. A blanket zero would fail the second check.
    EXPECT_EQ(ex.exposure, 0.f);
    EXPECT_EQ(ex.gamma, 1.f);
    const auto& bw = std::get<adj::BlackWhite>(
        std::get<records::Adjustment>(std::get<step::Adjust>(o[3]).adjust));
    // Null means two things within one record. For the optional tint it is a real value, absence,
    // while for a weight it is a bad number that must be made finite. The exact weight is left
    // open.
    EXPECT_FALSE(bw.tint.has_value());
    EXPECT_TRUE(std::isfinite(bw.weights[5]));
    EXPECT_EQ(std::get<local::SelectiveColor>(std::get<Local>(std::get<step::Adjust>(o[4]).adjust))
                  .cmyk[0],
              0.f);
}

// Equality here is exact, with no tolerance, so a single lost digit in the writer or the reader
// fails the test. No rule is passed, so the extreme filter values must come through unclamped.
TEST(ActionsJson, FloatsRoundTripExactly) {
    // Shortest text reads back to the same f32 and f64, across magnitudes.
    std::vector<Step> steps;
    // Includes the largest finite f32 and the negated smallest normal one, where rounding the text
    // the wrong way would overflow or change the value.
    const float fs[] = {0.1f, 1e-30f, 3.4028235e38f, -1.17549435e-38f, 123456.78f, 1.f / 3};
    for (float f : fs) {
        step::Filter filter;
        filter.filter.kind = 1;
        filter.filter.values = {f, -f};
        // Names the alternative explicitly and moves the filter straight into the variant. The
        // loop makes a fresh one each time, so the moved-from object is not used again.
        steps.emplace_back(std::in_place_type<step::Filter>, std::move(filter));
    }
    // The value next to -180 would turn into -180 if a digit were dropped, and 1e300 shows that
    // reading does not wrap or limit a finite angle.
    const double ds[] = {1e-300, 1.0 / 3, -179.99999999999997, 1e300};
    for (double d : ds) steps.push_back(step::Rotate{d});
    std::vector<Action> list{{"f", steps}};
    auto back = read_actions_text(write_actions_text(list));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, list);
}

// The signature is the standard libFuzzer entry point. C linkage makes this declaration name the
// global function although it stands inside a namespace, so the test has to be linked with a
// definition of it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Runs the stored inputs through the fuzz entry point in an ordinary test run. Its return value is
// ignored, so an input fails by crashing or aborting inside the call.
TEST(ActionsJson, FuzzCorpusReplays) {
    std::size_t n = test_support::replay_corpus(
        "actions_json", [](const std::uint8_t* d, std::size_t s) { LLVMFuzzerTestOneInput(d, s); });
    // Without this check an empty or misplaced corpus would let the test pass with nothing
    // replayed.
    EXPECT_GT(n, 0u);
}

}  // namespace steps_test
