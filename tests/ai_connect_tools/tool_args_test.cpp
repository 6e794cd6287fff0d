/*
 * Checks how a JSON value becomes a typed argument record, and the JSON schema that describes the
 * same record. Most reading rules are rows of one table: each row holds a refusal function made
 * for its record type, which parses the text, runs read_tool_args and returns the refusal, or an
 * empty string when the value reads. Separate tests look at the values that land in the record and
 * at the size limit. The schema tests compare compact JSON text, so member order counts as well as
 * content. Wording and order are matched exactly, so a change to a record or a message has to be
 * made here too.
 */
#include "ai_connect/tools/tool_args.h"

#include <gtest/gtest.h>

#include "common/json.h"

using namespace ai_connect::tools;
using common::Json;

namespace {

// Text that does not parse marks the test as failed and gives null, so the caller can go on.
// NoArgs accepts null, so the recorded failure is what shows up a mistyped row.
Json parse(std::string_view s) {
    auto r = common::parse_json_strict(s);
    EXPECT_TRUE(r.ok()) << s;
    return r.ok() ? r.value() : Json();
}

// One fixed layout, with no optional white space, for exact text checks and byte counts.
std::string compact(const Json& v) {
    return common::write_json(v, common::JsonWriter::Layout::compact);
}

// The message a reader gives for `args`, or "" when it reads.
template <class R>
std::string refusal(std::string_view args) {
    // An empty string can stand for success because a refusal starts with its code's wire name and
    // a colon. That is why expected texts begin "invalid_arguments: Invalid arguments:": the first
    // part is the code, the second belongs to the message.
    auto r = read_tool_args<R>(parse(args));
    if (r.ok()) return "";
    return std::string(tool_error_code_wire_name(r.error().code)) + ": " + r.error().message;
}

struct ReaderCase {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    // A plain function pointer, so that rows for different record types can share one table.
    std::string (*read)(std::string_view);
    const char* args;
    const char* expected;  // "" = reads
};

// An object's values are checked in the order they come: {"y":"b","x":"a"} complains of "b" and
// not of the missing text. Missing fields are looked for afterwards, in the record's order. An
// array fills fields by position and may stop once the required ones are given: ["hi",1,2] reads
// as TextArgs, ["hi",1] does not. A wrong element is reported before a short length. The way a
// number is written matters too: 1e2 is refused for an integer although its value is 100.
const ReaderCase reader_cases[] = {
    {"null_reads_as_no_args", refusal<NoArgs>, "null", ""},
    {"empty_array_reads_as_no_args", refusal<NoArgs>, "[]", ""},
    {"no_args_refuses_any_key", refusal<NoArgs>, R"({"x":1})",
     "invalid_arguments: Invalid arguments: unknown field `x`, there are no fields"},
    {"no_args_refuses_an_element", refusal<NoArgs>, "[1]",
     "invalid_arguments: Invalid arguments: invalid length 1, expected fewer elements in array"},
    {"no_args_refuses_a_number", refusal<NoArgs>, "5",
     "invalid_arguments: Invalid arguments: invalid type: integer `5`, expected struct NoArgs"},
    {"null_for_turn_misses_operation", refusal<TurnArgs>, "null",
     "invalid_arguments: Invalid arguments: missing field `operation`"},
    {"turn_by_position", refusal<TurnArgs>, R"(["rotate_cw"])", ""},
    {"turn_from_empty_array", refusal<TurnArgs>, "[]",
     "invalid_arguments: Invalid arguments: invalid length 0, expected struct TurnArgs with 1 "
     "element"},
    {"turn_from_text", refusal<TurnArgs>, R"("rotate_cw")",
     "invalid_arguments: Invalid arguments: invalid type: string \"rotate_cw\", expected struct "
     "TurnArgs"},
    {"turn_from_true", refusal<TurnArgs>, "true",
     "invalid_arguments: Invalid arguments: invalid type: boolean `true`, expected struct "
     "TurnArgs"},
    {"text_unknown_key_lists_six_fields", refusal<TextArgs>,
     R"({"text":"a","x":1,"y":2,"colour":"#000000"})",
     "invalid_arguments: Invalid arguments: unknown field `colour`, expected one of `text`, `x`, "
     "`y`, `size`, "
     "`color`, `font`"},
    {"text_x_as_quoted_number", refusal<TextArgs>, R"({"text":"a","x":"10","y":2})",
     "invalid_arguments: Invalid arguments: invalid type: string \"10\", expected f64"},
    {"keys_are_case_sensitive", refusal<TurnArgs>, R"({"Operation":"rotate_cw"})",
     "invalid_arguments: Invalid arguments: unknown field `Operation`, expected `operation`"},
    {"two_field_list_uses_or", refusal<FilterArgs>, R"({"filter":"glow","radius":3})",
     "invalid_arguments: Invalid arguments: unknown field `radius`, expected `filter` or "
     "`settings`"},
    {"first_problem_in_object_order", refusal<TextArgs>, R"({"y":"b","x":"a"})",
     "invalid_arguments: Invalid arguments: invalid type: string \"b\", expected f64"},
    {"missing_reported_in_field_order", refusal<TextArgs>, R"({"y":1})",
     "invalid_arguments: Invalid arguments: missing field `text`"},
    {"quality_over_u8", refusal<ExportArgs>, R"({"format":"jpeg","quality":300})",
     "invalid_arguments: Invalid arguments: invalid value: integer `300`, expected u8"},
    {"quality_null_is_not_given", refusal<ExportArgs>, R"({"format":"jpeg","quality":null})", ""},
    {"quality_with_fraction", refusal<ExportArgs>, R"({"format":"jpeg","quality":85.5})",
     "invalid_arguments: Invalid arguments: invalid type: floating point `85.5`, expected u8"},
    {"layer_id_negative", refusal<SelectLayerArgs>, R"({"id":-1})",
     "invalid_arguments: Invalid arguments: invalid value: integer `-1`, expected u32"},
    {"layer_id_fraction", refusal<SelectLayerArgs>, R"({"id":2.5})",
     "invalid_arguments: Invalid arguments: invalid type: floating point `2.5`, expected u32"},
    {"layer_id_exponent", refusal<SelectLayerArgs>, R"({"id":1e2})",
     "invalid_arguments: Invalid arguments: invalid type: floating point `100.0`, expected u32"},
    {"layer_id_largest", refusal<SelectLayerArgs>, R"({"id":4294967295})", ""},
    {"layer_id_one_over", refusal<SelectLayerArgs>, R"({"id":4294967296})",
     "invalid_arguments: Invalid arguments: invalid value: integer `4294967296`, expected u32"},
    {"settings_absent_is_empty", refusal<FilterArgs>, R"({"filter":"glow"})", ""},
    {"settings_null_refused", refusal<FilterArgs>, R"({"filter":"glow","settings":null})",
     "invalid_arguments: Invalid arguments: invalid type: unit value, expected a sequence"},
    {"settings_element_text", refusal<FilterArgs>, R"({"filter":"glow","settings":[1,"2"]})",
     "invalid_arguments: Invalid arguments: invalid type: string \"2\", expected f32"},
    {"point_with_one_number", refusal<AdjustArgs>, R"({"kind":"curves","points":[[0,0],[0.5]]})",
     "invalid_arguments: Invalid arguments: invalid length 1, expected an array of length 2"},
    {"point_with_three_numbers", refusal<AdjustArgs>, R"({"kind":"curves","points":[[0,0,1]]})",
     "invalid_arguments: Invalid arguments: invalid length 3, expected fewer elements in array"},
    {"point_not_an_array", refusal<AdjustArgs>, R"({"kind":"curves","points":[{}]})",
     "invalid_arguments: Invalid arguments: invalid type: map, expected an array of length 2"},
    {"points_not_a_list", refusal<AdjustArgs>, R"({"kind":"curves","points":{}})",
     "invalid_arguments: Invalid arguments: invalid type: map, expected a sequence"},
    {"as_layer_wrong_type", refusal<AdjustArgs>, R"({"kind":"levels","as_layer":1})",
     "invalid_arguments: Invalid arguments: invalid type: integer `1`, expected a boolean"},
    {"text_may_stop_after_required", refusal<TextArgs>, R"(["hi",1,2])", ""},
    {"array_short_of_required", refusal<TextArgs>, R"(["hi",1])",
     "invalid_arguments: Invalid arguments: invalid length 2, expected struct TextArgs with 6 "
     "elements"},
    {"array_element_checked_before_length", refusal<CropArgs>, R"(["a"])",
     "invalid_arguments: Invalid arguments: invalid type: string \"a\", expected f64"},
    {"array_longer_than_record", refusal<SizeArgs>, R"([1,2,null,4])",
     "invalid_arguments: Invalid arguments: invalid length 4, expected fewer elements in array"},
    {"crop_misses_height", refusal<CropArgs>, R"({"x":0,"y":0,"width":5})",
     "invalid_arguments: Invalid arguments: missing field `height`"},
    {"sequence_found_value", refusal<TurnArgs>, R"({"operation":[]})",
     "invalid_arguments: Invalid arguments: invalid type: sequence, expected a string"},
    {"escaped_found_text", refusal<CropArgs>, R"({"x":"a\"b\n"})",
     "invalid_arguments: Invalid arguments: invalid type: string \"a\\\"b\\n\", expected f64"},
};

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

// Runs once for each row. The arguments are printed on failure, since the message alone does not
// show what was read.
TEST_P(ReaderTable, GivesTheExpectedMessage) {
    const ReaderCase& c = GetParam();
    EXPECT_EQ(c.read(c.args), c.expected) << c.args;
}

// Names each test after its row, where the default would be its index, so rows can be moved or
// added without renaming others.
INSTANTIATE_TEST_SUITE_P(Args, ReaderTable, ::testing::ValuesIn(reader_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolArgs, ReadsValuesIntoTheRecord) {
    // The keys are deliberately not in one fixed order with the record: points comes before kind,
    // the one required field.
    auto a = read_tool_args<AdjustArgs>(
        parse(R"({"points":[[0,0.25],[1,1]],"kind":"curves","as_layer":false,"gamma":1.5})"));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a->kind, "curves");
    ASSERT_TRUE(a->points.has_value());
    ASSERT_EQ(a->points->size(), 2u);
    EXPECT_FLOAT_EQ((*a->points)[0][1], 0.25f);
    // When a field is optional, comparing it with a plain value also fails if the field is empty,
    // so a false that was given is told apart from nothing given.
    EXPECT_EQ(a->as_layer, false);
    EXPECT_EQ(a->gamma, 1.5f);
    EXPECT_FALSE(a->brightness.has_value());

    // The same record read by position. The null in fourth place leaves size unset while color,
    // the fifth, still gets its value; font is off the end of the array and is unset as well.
    auto t = read_tool_args<TextArgs>(parse(R"(["two\nlines",10,20.5,null,"#ff0000"])"));
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->text, "two\nlines");
    EXPECT_EQ(t->y, 20.5);
    EXPECT_FALSE(t->size.has_value());
    EXPECT_EQ(t->color, "#ff0000");
    EXPECT_FALSE(t->font.has_value());

    // 255 is the largest value the type holds. The schema's description speaks of 10 to 100, but
    // reading checks only that the number fits the type.
    auto e = read_tool_args<ExportArgs>(parse(R"({"format":"jpeg","quality":255})"));
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e->quality, 255);

    // Values built in code (signed integers) read like parsed ones.
    Json built = Json::object();
    built["id"] = 7;
    auto s = read_tool_args<SelectLayerArgs>(built);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->id, 7u);
}

TEST(ToolArgs, SizeLimitIsCheckedOnCompactTextFirst) {
    // {"filter":"<pad>"} is 13 bytes plus the pad.
    auto args_of = [](std::size_t total) {
        Json j = Json::object();
        // A total of 65536 takes 65523 letters. The total must be at least 13, or the unsigned
        // subtraction wraps round.
        j["filter"] = std::string(total - 13, 'a');
        // Guards the 13: if the text around the padding changed, the two calls below would no
        // longer sit on either side of the limit.
        EXPECT_EQ(compact(j).size(), total);
        return j;
    };
    // The limit itself is allowed and one byte more is not. The long run of letters also shows
    // that reading does not check whether a filter of that name exists.
    EXPECT_TRUE(read_tool_args<FilterArgs>(args_of(65536)).ok());
    auto r = read_tool_args<FilterArgs>(args_of(65537));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, ToolErrorCode::TooLarge);
    EXPECT_EQ(r.error().message, "The arguments are larger than 65536 bytes.");
    // Too large wins over a shape problem.
    Json bad = Json::array();
    bad.push_back(std::string(70000, 'x'));
    EXPECT_EQ(read_tool_args<NoArgs>(bad).error().code, ToolErrorCode::TooLarge);
}

// The schema text as assistants receive it, written out by hand from the record tables.
TEST(ToolArgsSchema, ExactTexts) {
    // A record with no fields has neither a properties nor a required member, not empty ones.
    EXPECT_EQ(compact(tool_args_schema<NoArgs>()),
              R"({"type":"object","additionalProperties":false})");
    // Properties and the required list both follow the record's field order. Width and height have
    // no description, and the member is then left out.
    EXPECT_EQ(
        compact(tool_args_schema<CropArgs>()),
        R"({"type":"object","additionalProperties":false,"properties":{)"
        R"("x":{"type":"number","format":"double","description":"Left edge in pixels from the left of the picture."},)"
        R"("y":{"type":"number","format":"double","description":"Top edge in pixels from the top of the picture."},)"
        R"("width":{"type":"number","format":"double"},"height":{"type":"number","format":"double"}},)"
        R"("required":["x","y","width","height"]})");
    // An optional field shows in three ways: null is added to its type, its default is null, and
    // it is missing from the required list. The 8-bit integer carries both bounds, 0 and 255.
    EXPECT_EQ(
        compact(tool_args_schema<ExportArgs>()),
        R"({"type":"object","additionalProperties":false,"properties":{)"
        R"("format":{"type":"string","description":"png, jpeg, webp, tiff, psd, gif or bmp (heic where the computer can write it)."},)"
        R"("quality":{"type":["integer","null"],"format":"uint8","minimum":0,"maximum":255,"description":"JPEG quality, 10 to 100. Default 85.","default":null},)"
        R"("scale":{"type":["number","null"],"format":"float","description":"Size as a share of the picture, 0.05 to 4. Default 1.","default":null}},)"
        R"("required":["format"]})");
    // A 32-bit id states only its minimum. The upper bound is still kept on reading, where
    // 4294967296 is refused.
    EXPECT_EQ(
        compact(tool_args_schema<SelectLayerArgs>()),
        R"({"type":"object","additionalProperties":false,"properties":{)"
        R"("id":{"type":"integer","format":"uint32","minimum":0,"description":"The layer id from list_layers."}},)"
        R"("required":["id"]})");
    // Settings may be left out but may not be null: the type is a plain array and the default is
    // an empty one. The table row settings_null_refused holds the reader to the same rule.
    Json filter = tool_args_schema<FilterArgs>();
    EXPECT_EQ(
        compact(filter["properties"]["settings"]),
        R"({"type":"array","items":{"type":"number","format":"float"},"description":"The settings in the order the filter's sheet lists them (for gaussian_blur: radius in\npixels). Missing ones take their defaults; values are brought into range.","default":[]})");
    // Each point has minItems and maxItems of 2, matching the rows that refuse one or three
    // numbers. The limit of 16 points is given only in the description.
    Json adjust = tool_args_schema<AdjustArgs>();
    EXPECT_EQ(
        compact(adjust["properties"]["points"]),
        R"({"type":["array","null"],"items":{"type":"array","items":{"type":"number","format":"float"},"minItems":2,"maxItems":2},"description":"curves: points as [input, output] pairs from 0 to 1, at most 16.","default":null})");
    EXPECT_EQ(compact(adjust["properties"]["as_layer"]["type"]), R"(["boolean","null"])");
    EXPECT_EQ(compact(adjust["required"]), R"(["kind"])");
    // Kind is required and the other ten are optional. Adding a field to AdjustArgs means raising
    // this count.
    EXPECT_EQ(adjust["properties"].size(), 11u);
    Json size = tool_args_schema<SizeArgs>();
    EXPECT_EQ(compact(size["properties"]["anchor"]["type"]), R"(["string","null"])");
    EXPECT_EQ(compact(size["required"]), R"(["width","height"])");
}

// Whatever reads in the schema's eyes must read here, and the field list is the same.
TEST(ToolArgsSchema, PropertiesMatchTheReaderFields) {
    Json text = tool_args_schema<TextArgs>();
    std::vector<std::string> names;
    // Relies on the JSON object keeping its members in the order they were added; sorted keys
    // would put color first and fail the comparison.
    for (auto it = text["properties"].begin(); it != text["properties"].end(); ++it)
        names.push_back(it.key());
    // The outer parentheses keep the commas inside the braces from being taken as separators
    // between the macro's arguments.
    EXPECT_EQ(names, (std::vector<std::string>{"text", "x", "y", "size", "color", "font"}));
    // Gives all six names at once. An unknown key is refused, so an empty result shows that the
    // reader knows each name the schema lists.
    EXPECT_EQ(refusal<TextArgs>(
                  R"({"text":"a","x":1,"y":2,"size":3,"color":"#000000","font":"DejaVu Sans"})"),
              "");
    // A fresh object per call: changing one leaves the next untouched.
    text["type"] = "changed";
    EXPECT_EQ(tool_args_schema<TextArgs>()["type"], "object");
}

}  // namespace
