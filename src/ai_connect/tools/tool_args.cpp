/*
 * Reads the JSON arguments of a tool call into typed records and publishes the JSON schema that
 * describes them, both from one table of fields per record. read_tool_args measures the arguments,
 * then read_record walks them and calls the matching field's reader, picked by the C++ type of the
 * member; tool_args_schema walks the same table to build the schema. The first problem met ends
 * the reading and comes back as a message. Several descriptions are strings built at program
 * start, and the tables hold pointers into them, so they must be defined before the tables that
 * use them.
 */
#include "ai_connect/tools/tool_args.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "records/adjust/settings.h"
#include "records/filters/filter_ids.h"
#include "tools/tool_settings.h"

namespace ai_connect::tools {

using common::Json;

namespace {

// How a field is published in its schema; the reader follows the member's C++ type.
enum class FieldType { Text, Double, U32, OptU8, OptSingle, OptText, OptBool, Singles, OptPoints };

// A missing required field is an error, and the schema lists it under "required". Singles is not
// among them: a missing list leaves the member at its default, yet null is refused because its
// reader wants an array.
bool field_required(FieldType t) {
    return t == FieldType::Text || t == FieldType::Double || t == FieldType::U32;
}

std::string invalid_type(const Json& v, std::string_view expected) {
    return "invalid type: " + describe_found_value(v) + ", expected " + std::string(expected);
}
std::string invalid_length(std::size_t n, std::string_view expected) {
    return "invalid length " + std::to_string(n) + ", expected " + std::string(expected);
}

// Each reader returns the reader message of the problem, empty when the value was taken.
std::string read_value(const Json& v, std::string& out) {
    if (!v.is_string()) return invalid_type(v, "a string");
    out = v.get<std::string>();
    return {};
}
std::string read_value(const Json& v, double& out) {
    if (!v.is_number()) return invalid_type(v, "f64");
    out = v.get<double>();
    return {};
}
std::string read_value(const Json& v, float& out) {
    if (!v.is_number()) return invalid_type(v, "f32");
    out = static_cast<float>(v.get<double>());
    return {};
}
std::string read_value(const Json& v, bool& out) {
    if (!v.is_boolean()) return invalid_type(v, "a boolean");
    out = v.get<bool>();
    return {};
}
// Type and range faults read differently: 5.0 is a float and gives "invalid type", while -1, or
// 300 for a u8, is an integer out of range and gives "invalid value". The range is tested on 64
// bits before the cast, which would otherwise wrap 300 to 44.
template <class U>
std::string read_unsigned(const Json& v, U& out, std::string_view name) {
    if (!v.is_number_integer()) return invalid_type(v, name);
    std::uint64_t u;
    if (v.is_number_unsigned()) {
        u = v.get<std::uint64_t>();
    } else {
        std::int64_t i = v.get<std::int64_t>();
        if (i < 0)
            return "invalid value: " + describe_found_value(v) + ", expected " + std::string(name);
        u = static_cast<std::uint64_t>(i);
    }
    if (u > std::numeric_limits<U>::max())
        return "invalid value: " + describe_found_value(v) + ", expected " + std::string(name);
    out = static_cast<U>(u);
    return {};
}
std::string read_value(const Json& v, std::uint32_t& out) {
    return read_unsigned(v, out, "u32");
}
std::string read_value(const Json& v, std::uint8_t& out) {
    return read_unsigned(v, out, "u8");
}
// Wants exactly two numbers. [0.5] gives "invalid length 1, expected an array of length 2", and
// [0, 1, 2] gives "invalid length 3, expected fewer elements in array"; the surplus is noticed
// only after the first two were read.
std::string read_value(const Json& v, CurvePoint& out) {
    constexpr std::string_view expected = "an array of length 2";
    if (!v.is_array()) return invalid_type(v, expected);
    for (std::size_t i = 0; i < 2; ++i) {
        if (i >= v.size()) return invalid_length(i, expected);
        if (auto e = read_value(v[i], out[i]); !e.empty()) return e;
    }
    if (v.size() > 2) return invalid_length(v.size(), "fewer elements in array");
    return {};
}
// Fills a local list and moves it over at the end, so out keeps its old content when an element is
// refused. Ordinary name lookup in a template finds just the overloads declared above it, so a
// reader for a new element type belongs before this one.
template <class T>
std::string read_value(const Json& v, std::vector<T>& out) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    std::vector<T> list;
    list.reserve(v.size());
    for (const Json& e : v) {
        T item{};
        if (auto m = read_value(e, item); !m.empty()) return m;
        list.push_back(std::move(item));
    }
    out = std::move(list);
    return {};
}
// An explicit null empties the optional. Any other value is left to the reader of T, so the
// message for a bad value names the inner type and does not mention that null would also do.
template <class T>
std::string read_value(const Json& v, std::optional<T>& out) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    T inner{};
    if (auto e = read_value(v, inner); !e.empty()) return e;
    out = std::move(inner);
    return {};
}

// One row of a record's table. The function pointer hides the member's type, so fields of
// different types can share one array. The type entry states the kind a second time for the
// schema, and nothing compares the two, so a change to a member's type has to be made in both
// places.
template <class R>
struct Field {
    const char* name;
    FieldType type;
    const char* description;  // nullptr: the property carries no description
    std::string (*read)(R&, const Json&);
};

template <class R, auto Member>
std::string read_member(R& r, const Json& v) {
    return read_value(v, r.*Member);
}

// Both texts end a message: whole follows a value that is neither object, array nor null, and
// too_short follows an array that stops before a required field. The count in too_short is written
// by hand and has to follow the table.
template <class R>
struct RecordInfo {
    const char* whole;      // "struct TurnArgs"
    const char* too_short;  // "struct TurnArgs with 1 element"
    std::span<const Field<R>> fields;
};

// One name stands alone, two are joined by "or", and more become a list after "one of". An empty
// span is kept away by read_record, which has a message of its own for a record without fields.
std::string field_list(std::span<const char* const> names) {
    auto quoted = [](const char* n) { return "`" + std::string(n) + "`"; };
    if (names.size() == 1) return quoted(names[0]);
    if (names.size() == 2) return quoted(names[0]) + " or " + quoted(names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += quoted(names[i]);
    }
    return out;
}

// Takes an object by field names, an array by position, and null as an empty object. out may be
// half filled when a message is returned, so the caller has to drop it then.
template <class R>
std::string read_record(const RecordInfo<R>& info, const Json& args, R& out) {
    const Json empty = Json::object();
    const Json& v = args.is_null() ? empty : args;
    if (v.is_object()) {
        std::vector<bool> seen(info.fields.size(), false);
        for (auto it = v.begin(); it != v.end(); ++it) {
            std::size_t i = 0;
            while (i < info.fields.size() && it.key() != info.fields[i].name) ++i;
            if (i == info.fields.size()) {
                if (info.fields.empty())
                    return "unknown field `" + it.key() + "`, there are no fields";
                std::vector<const char*> names;
                for (const auto& f : info.fields) names.push_back(f.name);
                return "unknown field `" + it.key() + "`, expected " + field_list(names);
            }
            if (auto e = info.fields[i].read(out, it.value()); !e.empty()) return e;
            seen[i] = true;
        }
        // Missing fields are looked for after the values were read, so arguments with both a bad
        // value and a missing field report the bad value.
        for (std::size_t i = 0; i < info.fields.size(); ++i)
            if (!seen[i] && field_required(info.fields[i].type))
                return "missing field `" + std::string(info.fields[i].name) + "`";
        return {};
    }
    // Elements go to the fields in table order, so reordering a table changes what an array means.
    // For SizeArgs, [800, 600] sets width and height and leaves anchor at its default, while [800]
    // gives "invalid length 1, expected struct SizeArgs with 3 elements".
    if (v.is_array()) {
        for (std::size_t i = 0; i < info.fields.size(); ++i) {
            if (i >= v.size()) {
                if (field_required(info.fields[i].type)) return invalid_length(i, info.too_short);
                continue;  // the optional fields after the end keep their defaults
            }
            if (auto e = info.fields[i].read(out, v[i]); !e.empty()) return e;
        }
        if (v.size() > info.fields.size())
            return invalid_length(v.size(), "fewer elements in array");
        return {};
    }
    return invalid_type(v, info.whole);
}

template <class R>
common::Result<R, ToolError> read_with(const RecordInfo<R>& info, const Json& args) {
    // The size is that of the compact form, whatever spacing the arguments arrived with, and it is
    // checked before any field is read. Exactly max_tool_args_bytes still passes.
    if (common::write_json(args, common::JsonWriter::Layout::compact).size() > max_tool_args_bytes)
        return common::err(ToolError{
            ToolErrorCode::TooLarge,
            "The arguments are larger than " + std::to_string(max_tool_args_bytes) + " bytes."});
    R out{};
    if (auto e = read_record(info, args, out); !e.empty())
        return common::err(ToolError{ToolErrorCode::InvalidArguments, "Invalid arguments: " + e});
    return out;
}

Json float_schema() {
    Json s = Json::object();
    s["type"] = "number";
    s["format"] = "float";
    return s;
}
Json nullable(const char* type) {
    return Json::array({type, "null"});
}

// The schema side of FieldType. What it promises has to agree with the readers: the Opt kinds
// admit null, OptU8 stops at 255 and a point has exactly two numbers.
Json property_schema(FieldType type, const char* description) {
    Json s = Json::object();
    switch (type) {
        case FieldType::Text:
            s["type"] = "string";
            break;
        case FieldType::Double:
            s["type"] = "number";
            s["format"] = "double";
            break;
        case FieldType::U32:
            s["type"] = "integer";
            s["format"] = "uint32";
            s["minimum"] = 0;
            break;
        case FieldType::OptU8:
            s["type"] = nullable("integer");
            s["format"] = "uint8";
            s["minimum"] = 0;
            s["maximum"] = 255;
            break;
        case FieldType::OptSingle:
            s["type"] = nullable("number");
            s["format"] = "float";
            break;
        case FieldType::OptText:
            s["type"] = nullable("string");
            break;
        case FieldType::OptBool:
            s["type"] = nullable("boolean");
            break;
        case FieldType::Singles:
            s["type"] = "array";
            s["items"] = float_schema();
            break;
        case FieldType::OptPoints: {
            Json point = Json::object();
            point["type"] = "array";
            point["items"] = float_schema();
            point["minItems"] = 2;
            point["maxItems"] = 2;
            s["type"] = nullable("array");
            s["items"] = std::move(point);
            break;
        }
    }
    if (description) s["description"] = description;
    // Singles has an empty list as its default because its reader refuses null; the other optional
    // kinds take null. Required fields get no default.
    if (type == FieldType::Singles)
        s["default"] = Json::array();
    else if (!field_required(type))
        s["default"] = nullptr;
    return s;
}

template <class R>
Json schema_of(const RecordInfo<R>& info) {
    Json s = Json::object();
    s["type"] = "object";
    s["additionalProperties"] = false;
    // For NoArgs the schema ends here, with neither "properties" nor "required".
    if (info.fields.empty()) return s;
    Json props = Json::object();
    Json required = Json::array();
    for (const auto& f : info.fields) {
        props[f.name] = property_schema(f.type, f.description);
        if (field_required(f.type)) required.push_back(f.name);
    }
    s["properties"] = std::move(props);
    if (!required.empty()) s["required"] = std::move(required);
    return s;
}

// ---- the nine records, fields in their binding order ----

constexpr std::span<const Field<NoArgs>> no_fields{};

const Field<SelectLayerArgs> select_layer_fields[] = {
    {"id", FieldType::U32, "The layer id from list_layers.",
     read_member<SelectLayerArgs, &SelectLayerArgs::id>},
};

// The ranges assistants are told are the controls' own, from the settings' declarations, in
// the shortest form that reads back as the same float or double.
template <class T>
std::string number_text(T v) {
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 are enough and the error code needs no look.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
}
// The bounds are printed in their own type. A float 0.1 gives "0.1", where widening it to double
// first would give "0.10000000149011612".
std::string shown_range(const records::AdjustmentSettingDecl& d) {
    return number_text(d.shown.lo) + " to " + number_text(d.shown.hi);
}

// These strings must stay above adjust_fields. Within one file such globals are initialised in
// order of definition, and c_str() on a string not yet built would hand the table a bad pointer.
// They are const and live until the program ends, so the pointers stay good.
const std::string brightness_description =
    "brightness_contrast: brightness " +
    shown_range(records::declared_setting(records::brightness_contrast_settings, "brightness")) +
    ".";
const std::string contrast_description =
    "brightness_contrast: contrast " +
    shown_range(records::declared_setting(records::brightness_contrast_settings, "contrast")) + ".";
const std::string hue_description =
    "hue_saturation: hue shift in degrees, " +
    shown_range(records::declared_setting(records::hue_saturation_settings, "hue")) + ".";
const std::string saturation_description =
    "hue_saturation: " +
    shown_range(records::declared_setting(records::hue_saturation_settings, "saturation")) + ".";
const std::string lightness_description =
    "hue_saturation: " +
    shown_range(records::declared_setting(records::hue_saturation_settings, "lightness")) + ".";
const std::string black_description =
    "levels: input black point, " +
    shown_range(records::declared_setting(records::levels_settings, "in_black")) + ".";
const std::string white_description =
    "levels: input white point, " +
    shown_range(records::declared_setting(records::levels_settings, "in_white")) + ".";
const std::string gamma_description =
    "levels: midtones, " +
    shown_range(records::declared_setting(records::levels_settings, "gamma")) +
    " (above 1 brightens).";

const std::string points_description =
    "curves: points as [input, output] pairs from 0 to 1, at most " +
    std::to_string(records::max_curve_points) + ".";

// Only kind is required. The readers check types alone, so the words for kind, the ranges in the
// descriptions and the match between kind and the other fields are not tested here. A new row goes
// at the end to keep the array positions, and the "11 elements" further down rises with it.
const Field<AdjustArgs> adjust_fields[] = {
    {"kind", FieldType::Text, "levels, curves, hue_saturation or brightness_contrast.",
     read_member<AdjustArgs, &AdjustArgs::kind>},
    {"brightness", FieldType::OptSingle, brightness_description.c_str(),
     read_member<AdjustArgs, &AdjustArgs::brightness>},
    {"contrast", FieldType::OptSingle, contrast_description.c_str(),
     read_member<AdjustArgs, &AdjustArgs::contrast>},
    {"hue", FieldType::OptSingle, hue_description.c_str(),
     read_member<AdjustArgs, &AdjustArgs::hue>},
    {"saturation", FieldType::OptSingle, saturation_description.c_str(),
     read_member<AdjustArgs, &AdjustArgs::saturation>},
    {"lightness", FieldType::OptSingle, lightness_description.c_str(),
     read_member<AdjustArgs, &AdjustArgs::lightness>},
    {"black", FieldType::OptSingle, black_description.c_str(),
     read_member<AdjustArgs, &AdjustArgs::black>},
    {"white", FieldType::OptSingle, white_description.c_str(),
     read_member<AdjustArgs, &AdjustArgs::white>},
    {"gamma", FieldType::OptSingle, gamma_description.c_str(),
     read_member<AdjustArgs, &AdjustArgs::gamma>},
    {"points", FieldType::OptPoints, points_description.c_str(),
     read_member<AdjustArgs, &AdjustArgs::points>},
    {"as_layer", FieldType::OptBool,
     "Add it as an adjustment layer (default) so the picture stays unchanged underneath.",
     read_member<AdjustArgs, &AdjustArgs::as_layer>},
};

// Words filled into lines of at most `width` characters, joined by line feeds.
std::string wrapped(std::string_view text, std::size_t width) {
    // line holds the length of the current line in bytes. With a width of 5, "ab cd ef" gives "ab
    // cd" and "ef": 2 + 1 + 2 is not over 5, but 5 + 1 + 2 is. A word longer than width stands
    // alone on its line, uncut.
    std::string out;
    std::size_t line = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line > 0 && line + 1 + word.size() > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
    }
    return out;
}

// Every filter id in kind order, the last two joined by "or".
std::string filter_description() {
    // Three ids a, b and c give "The filter: a, b or c.": the last one is found by k + 1 reaching
    // the size. The full stop is added before wrapping, so it counts towards the width.
    std::string list = "The filter:";
    const auto& ids = records::filters::filter_ids;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        list += k == 0 ? " " : k + 1 < ids.size() ? ", " : " or ";
        list += ids[k];
    }
    return wrapped(list + ".", 90);
}
const std::string filter_id_description = filter_description();

// A missing settings leaves the list at its default, while null is refused. The number of elements
// is not compared with the chosen filter here.
const Field<FilterArgs> filter_fields[] = {
    {"filter", FieldType::Text, filter_id_description.c_str(),
     read_member<FilterArgs, &FilterArgs::filter>},
    {"settings", FieldType::Singles,
     "The settings in the order the filter's sheet lists them (for gaussian_blur: radius in\n"
     "pixels). Missing ones take their defaults; values are brought into range.",
     read_member<FilterArgs, &FilterArgs::settings>},
};

const Field<SizeArgs> size_fields[] = {
    {"width", FieldType::Double, "New width in pixels.", read_member<SizeArgs, &SizeArgs::width>},
    {"height", FieldType::Double, "New height in pixels.",
     read_member<SizeArgs, &SizeArgs::height>},
    {"anchor", FieldType::OptText,
     "For resize_canvas: where the picture stays, one of top_left, top, top_right, left,\n"
     "center (default), right, bottom_left, bottom, bottom_right.",
     read_member<SizeArgs, &SizeArgs::anchor>},
};

// Without a description, width and height get no "description" key in the schema.
const Field<CropArgs> crop_fields[] = {
    {"x", FieldType::Double, "Left edge in pixels from the left of the picture.",
     read_member<CropArgs, &CropArgs::x>},
    {"y", FieldType::Double, "Top edge in pixels from the top of the picture.",
     read_member<CropArgs, &CropArgs::y>},
    {"width", FieldType::Double, nullptr, read_member<CropArgs, &CropArgs::width>},
    {"height", FieldType::Double, nullptr, read_member<CropArgs, &CropArgs::height>},
};

// The Text tool's size option gives the default the assistants are told.
static_assert(::tools::option::font_size.initial ==
              double(std::int64_t(::tools::option::font_size.initial)));
// The assertion above makes the cast exact. Without the cast std::to_string would print a double
// with six decimals, 24 as "24.000000".
const std::string text_size_description =
    "Size in pixels. Default " + std::to_string(std::int64_t(::tools::option::font_size.initial)) +
    ".";

// The required fields stand first, so an array may end after y. A required field behind an
// optional one would force such an array to fill the gap.
const Field<TextArgs> text_fields[] = {
    {"text", FieldType::Text, "The text; a line break starts a new line.",
     read_member<TextArgs, &TextArgs::text>},
    {"x", FieldType::Double, "Left of the text in pixels.", read_member<TextArgs, &TextArgs::x>},
    {"y", FieldType::Double, "Top of the text in pixels.", read_member<TextArgs, &TextArgs::y>},
    {"size", FieldType::OptSingle, text_size_description.c_str(),
     read_member<TextArgs, &TextArgs::size>},
    {"color", FieldType::OptText, "Colour as #rrggbb. Default black.",
     read_member<TextArgs, &TextArgs::color>},
    {"font", FieldType::OptText,
     "Font family as installed on the computer. Default: the system's sans serif.",
     read_member<TextArgs, &TextArgs::font>},
};

const Field<TurnArgs> turn_fields[] = {
    {"operation", FieldType::Text,
     "rotate_cw, rotate_ccw, rotate_180, flip_horizontal or flip_vertical (the whole picture).",
     read_member<TurnArgs, &TurnArgs::operation>},
};

// The range is told but not applied at this point: the reader of quality takes 0 to 255 or null.
const std::string quality_description = "JPEG quality, " + std::to_string(export_quality_lowest) +
                                        " to " + std::to_string(export_quality_highest) +
                                        ". Default " + std::to_string(export_quality_default) + ".";
const std::string scale_description = "Size as a share of the picture, " +
                                      number_text(export_scale_smallest) + " to " +
                                      number_text(export_scale_largest) + ". Default 1.";

const Field<ExportArgs> export_fields[] = {
    {"format", FieldType::Text,
     "png, jpeg, webp, tiff, psd, gif or bmp (heic where the computer can write it).",
     read_member<ExportArgs, &ExportArgs::format>},
    {"quality", FieldType::OptU8, quality_description.c_str(),
     read_member<ExportArgs, &ExportArgs::quality>},
    {"scale", FieldType::OptSingle, scale_description.c_str(),
     read_member<ExportArgs, &ExportArgs::scale>},
};

// Declared without a general body, so a record type that has no specialisation below fails to
// build instead of getting an empty table.
template <class R>
const RecordInfo<R>& info_of();

// Each specialisation builds its RecordInfo on the first call and hands out the same object
// afterwards. It holds a span into the field array and not a copy, so the array has to outlive it,
// as the globals above do.
#define CORVEL_AI_RECORD_INFO_(R, fields, whole, too_short)        \
    template <>                                                    \
    const RecordInfo<R>& info_of<R>() {                            \
        static const RecordInfo<R> info{whole, too_short, fields}; \
        return info;                                               \
    }
// The second text of NoArgs is never shown, as there is no field an array could lack. The other
// counts equal the rows of their tables.
CORVEL_AI_RECORD_INFO_(NoArgs, no_fields, "struct NoArgs", "struct NoArgs")
CORVEL_AI_RECORD_INFO_(SelectLayerArgs, select_layer_fields, "struct SelectLayerArgs",
                       "struct SelectLayerArgs with 1 element")
CORVEL_AI_RECORD_INFO_(AdjustArgs, adjust_fields, "struct AdjustArgs",
                       "struct AdjustArgs with 11 elements")
CORVEL_AI_RECORD_INFO_(FilterArgs, filter_fields, "struct FilterArgs",
                       "struct FilterArgs with 2 elements")
CORVEL_AI_RECORD_INFO_(SizeArgs, size_fields, "struct SizeArgs", "struct SizeArgs with 3 elements")
CORVEL_AI_RECORD_INFO_(CropArgs, crop_fields, "struct CropArgs", "struct CropArgs with 4 elements")
CORVEL_AI_RECORD_INFO_(TextArgs, text_fields, "struct TextArgs", "struct TextArgs with 6 elements")
CORVEL_AI_RECORD_INFO_(TurnArgs, turn_fields, "struct TurnArgs", "struct TurnArgs with 1 element")
CORVEL_AI_RECORD_INFO_(ExportArgs, export_fields, "struct ExportArgs",
                       "struct ExportArgs with 3 elements")
#undef CORVEL_AI_RECORD_INFO_

}  // namespace

// Strings are quoted and escaped as JSON, so a line feed inside one does not break up the message.
// A null, and any kind without a case of its own, reads "unit value".
std::string describe_found_value(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "unit value";
        case Json::value_t::boolean:
            return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        // Unsigned and signed numbers are kept apart because 18446744073709551615 does not fit a
        // signed 64-bit integer.
        case Json::value_t::number_unsigned:
            return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
        case Json::value_t::number_integer:
            return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
        case Json::value_t::number_float:
            return "floating point `" + common::format_f64(v.get<double>()) + "`";
        case Json::value_t::string: {
            std::string out = "string ";
            common::append_json_string(out, v.get_ref<const std::string&>());
            return out;
        }
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "unit value";
    }
}

// Defines the two functions callers use for a record, so the tables and templates stay private to
// this file. A new record needs a line in this list and one in the list for info_of.
#define CORVEL_AI_RECORD_FUNCS_(R)                                     \
    template <>                                                        \
    Json tool_args_schema<R>() {                                       \
        return schema_of(info_of<R>());                                \
    }                                                                  \
    template <>                                                        \
    common::Result<R, ToolError> read_tool_args<R>(const Json& args) { \
        return read_with(info_of<R>(), args);                          \
    }
CORVEL_AI_RECORD_FUNCS_(NoArgs)
CORVEL_AI_RECORD_FUNCS_(SelectLayerArgs)
CORVEL_AI_RECORD_FUNCS_(AdjustArgs)
CORVEL_AI_RECORD_FUNCS_(FilterArgs)
CORVEL_AI_RECORD_FUNCS_(SizeArgs)
CORVEL_AI_RECORD_FUNCS_(CropArgs)
CORVEL_AI_RECORD_FUNCS_(TextArgs)
CORVEL_AI_RECORD_FUNCS_(TurnArgs)
CORVEL_AI_RECORD_FUNCS_(ExportArgs)
#undef CORVEL_AI_RECORD_FUNCS_

}  // namespace ai_connect::tools
