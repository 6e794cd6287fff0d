/*
 * Turns lists of actions into JSON text and back. Writing runs from write_actions_text through
 * write_step to the writers of single records; reading parses the text and descends through
 * read_action and read_step to a reader for each kind, and the first error ends the whole read.
 * Records are written as objects but also read as positional arrays, which Members hides from the
 * readers. Both directions share the name tables, whose positions double as variant indices and
 * enum values. JSON has no non-finite numbers, so a null is read as NaN and the storable functions
 * replace such values.
 */
#include "corvel_app/actions/steps.h"

#include <array>
#include <span>

#include "common/utf8.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "records/adjust/kinds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

namespace corvel_app::actions {
// An adjustment kind by name or by index.
common::Result<std::size_t> read_choice_adjustment(const common::Json& v);
namespace {

using common::err;
using common::Json;
template <class T>
using Result = common::Result<T>;

// The order is that of the Step alternatives: step_kind_name indexes it with the variant's index
// and read_step switches on the position found here. A new kind has to be placed alike in all
// three.
constexpr std::string_view step_names[] = {"adjust", "filter", "auto",      "image_size",
                                           "turn",   "rotate", "grayscale", "flatten"};
// Read and written by position as AutoHow and TurnHow values, so reordering a table would change
// the meaning of stored names or the name given to a value.
constexpr std::string_view auto_names[] = {"tone", "contrast", "color", "improve"};
constexpr std::string_view turn_names[] = {"clockwise", "counter_clockwise", "half",
                                           "flip_horizontal", "flip_vertical"};
// The direct corrections are recorded by their kinds' ids.
constexpr auto local_names = [] {
    // Position i belongs to alternative i of Local, since write_local looks names up by variant
    // index and read_local switches on the same number.
    std::array<std::string_view, std::size(local_kinds)> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = records::adjustment_row(local_kinds[i]).id;
    return names;
}();
// In the order of raster::ResampleFilter.
constexpr std::string_view method_names[] = {"nearest", "bilinear", "bicubic", "lanczos3"};
constexpr std::string_view kept_side_names[] = {"width", "height"};
// The recorded ids come from the filter catalogue, the one table of filters.
const std::array<std::string_view, filter_kind_count>& filter_names() {
    // Built on the first call and kept for the life of the program. Position equals the FilterKind
    // value, which lets read_filter cast the index it finds.
    static const auto names = [] {
        std::array<std::string_view, filter_kind_count> n{};
        for (int i = 0; i < filter_kind_count; ++i)
            n[std::size_t(i)] = ops::filters::filter_recorded_name(ops::filters::FilterKind(i));
        return n;
    }();
    return names;
}

// ---- the reader's messages ----

std::string found(const Json& v) {
    // Names a value the way the error messages quote it. Strings go through the JSON writer's
    // escaping, so quotes or control characters in the input cannot garble the message; arrays and
    // objects are named by type without their content.
    switch (v.type()) {
        case Json::value_t::null:
            return "unit value";
        case Json::value_t::boolean:
            return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::string: {
            std::string s = "string ";
            common::append_json_string(s, v.get_ref<const std::string&>());
            return s;
        }
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        case Json::value_t::number_float:
            return "floating point `" + common::format_f64(v.get<double>()) + "`";
        case Json::value_t::number_unsigned:
            return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
        case Json::value_t::number_integer:
            return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
        default:
            return "value";
    }
}
std::string wrong_type(const Json& v, std::string_view what) {
    return "invalid type: " + found(v) + ", expected " + std::string(what);
}
// Takes the finished description instead of the value, so a caller can pass the output of found or
// plain words such as "map".
std::string wrong_value(const std::string& f, std::string_view what) {
    return "invalid value: " + f + ", expected " + std::string(what);
}
std::string missing(std::string_view name) {
    return "missing field `" + std::string(name) + "`";
}
std::string wrong_length(std::size_t n, std::string_view what) {
    return "invalid length " + std::to_string(n) + ", expected " + std::string(what);
}
std::string unknown_variant(std::string_view value, std::span<const std::string_view> names) {
    std::string m = "unknown variant `" + std::string(value) + "`, expected one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) m += ", ";
        m += "`" + std::string(names[i]) + "`";
    }
    return m;
}

// ---- values ----

Result<float> read_f32(const Json& v) {
    // A null stands for a number that was not finite; the record's owner brings it into range.
    if (v.is_null()) return std::numeric_limits<float>::quiet_NaN();
    if (!v.is_number()) return err(wrong_type(v, "f32"));
    // The nearest f32; beyond its range an infinity, which its owner brings into range.
    double d = v.get<double>();
    // This is the midpoint between FLT_MAX and 2 to the power 128, where rounding to the nearest
    // float goes over to infinity. Values from here on are handled first, because casting a double
    // beyond the float range is undefined.
    constexpr double limit = double(FLT_MAX) + 0x1p103;
    if (d >= limit) return std::numeric_limits<float>::infinity();
    if (d <= -limit) return -std::numeric_limits<float>::infinity();
    // Numbers just above FLT_MAX but below the midpoint round down to FLT_MAX, which the clamp
    // does before the cast.
    return float(std::clamp(d, -double(FLT_MAX), double(FLT_MAX)));
}
Result<double> read_f64(const Json& v) {
    if (v.is_null()) return std::numeric_limits<double>::quiet_NaN();
    if (!v.is_number()) return err(wrong_type(v, "f64"));
    return v.get<double>();
}
// Tells two failures apart: a negative or too large integer has the right type but a wrong value,
// while 5.0 or a string has the wrong type. With a maximum of 255, the number 300 gives "invalid
// value: integer `300`, expected u8".
Result<std::uint64_t> read_unsigned(const Json& v, std::uint64_t max, std::string_view what) {
    if (v.is_number_unsigned()) {
        std::uint64_t n = v.get<std::uint64_t>();
        if (n > max) return err(wrong_value(found(v), what));
        return n;
    }
    if (v.is_number_integer()) return err(wrong_value(found(v), what));
    return err(wrong_type(v, what));
}
Result<bool> read_bool(const Json& v) {
    if (!v.is_boolean()) return err(wrong_type(v, "a boolean"));
    return v.get<bool>();
}
// Accepts an exact, case-sensitive name or its index. The result is below names.size(), which the
// casts to enums in the callers depend on. For the two side names, 1 means height and 2 is
// refused.
Result<std::size_t> read_choice(const Json& v, std::span<const std::string_view> names) {
    const std::size_t N = names.size();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == s) return i;
        return err(unknown_variant(s, names));
    }
    if (v.is_number_unsigned() || v.is_number_integer()) {
        if (v.is_number_unsigned() && v.get<std::uint64_t>() < N)
            return std::size_t(v.get<std::uint64_t>());
        return err(wrong_value(found(v), "variant index 0 <= i < " + std::to_string(N)));
    }
    return err(wrong_type(v, "variant identifier"));
}

// The members of a record, from its object form or its positional array.
class Members {
  public:
    // `offset` elements of the array precede the payload (the kind name).
    Members(const Json& v, std::size_t offset, std::size_t required, std::size_t optional_tail,
            std::string what)
        : v_(v),
          offset_(offset),
          required_(required),
          tail_(optional_tail),
          what_(std::move(what)) {}

    // Checks the positional form alone; in an object a missing member is reported by get, and
    // members nobody asks for are ignored. An image_size array may have 3 to 5 elements: the name,
    // two required values and up to two optional ones.
    common::Status<> check_length() const {
        if (!v_.is_array()) return common::ok();
        // The smaller of the two sizes is subtracted, so an array shorter than the offset gives 0
        // and does not wrap around.
        std::size_t present = v_.size() - std::min(v_.size(), offset_);
        if (present < required_) return err(wrong_length(present, what_));
        // A too long array is reported with its full length, kind name included, unlike the short
        // case above, which counts the payload alone.
        if (present > required_ + tail_)
            return err(wrong_length(
                v_.size(), std::to_string(offset_ + required_ + tail_) + " elements in sequence"));
        return common::ok();
    }
    // Member i by name; null when it may be absent and is.
    Result<const Json*> get(std::size_t i, std::string_view name,
                            bool may_be_absent = false) const {
        // An array is read by position after the offset, an object by name. The null pointer means
        // the member is absent; a JSON null that is present comes back as a normal pointer, so
        // "method": null is refused by read_choice and not taken as left out.
        if (v_.is_array()) {
            if (offset_ + i < v_.size()) return &v_[offset_ + i];
        } else {
            auto it = v_.find(std::string(name));
            if (it != v_.end()) return &*it;
        }
        if (may_be_absent) return static_cast<const Json*>(nullptr);
        return err(missing(name));
    }

  private:
    // Held by reference, and get returns pointers into it, so the parsed value must outlive both
    // this object and whatever was taken from it.
    const Json& v_;
    std::size_t offset_, required_, tail_;
    std::string what_;
};

std::string elements(std::string_view record, std::size_t n) {
    return "struct variant " + std::string(record) + " with " + std::to_string(n) +
           (n == 1 ? " element" : " elements");
}

// The tag of an internally tagged record: its "step" or "kind" member, or the array's first.
Result<std::size_t> read_tag(const Json& v, std::string_view tag, std::string_view what,
                             std::span<const std::string_view> names, bool index_allowed) {
    // The array form takes a name or an index whatever index_allowed says, so [4, "half"] is a
    // valid turn step. The flag limits the object form.
    if (v.is_array()) {
        if (v.empty()) return err(missing(tag));
        return read_choice(v[0], names);
    }
    if (!v.is_object()) return err(wrong_type(v, what));
    auto it = v.find(std::string(tag));
    if (it == v.end()) return err(missing(tag));
    // For steps an object's tag has to be a string; a number there is refused as a wrong type
    // before read_choice could take it as an index.
    if (!it->is_string() && !index_allowed) return err(wrong_type(*it, "variant identifier"));
    return read_choice(*it, names);
}

// ---- the adjustment under "Layer" ----

// Nulls become NaN (except a black-white tint, where null is "no tint"); nested records and
// the record itself in positional form become objects, so the records module reads them.
Result<Json> as_adjustment_object(const Json& v, bool& had_null);

// Works on a copy and goes down through nested arrays and objects. The flag is set and never
// cleared, so one variable can collect the answer over several calls.
Json nulls_to_nan(const Json& v, bool& had_null) {
    if (v.is_null()) {
        had_null = true;
        return Json(std::numeric_limits<double>::quiet_NaN());
    }
    if (v.is_array() || v.is_object()) {
        Json out = v;
        for (auto& e : out) e = nulls_to_nan(e, had_null);
        return out;
    }
    return v;
}

Result<Json> nested_to_objects(const Json& list, std::span<const std::string_view> keys,
                               std::string_view record) {
    if (!list.is_array()) return list;  // the records module reports the type
    Json out = Json::array();
    for (const Json& e : list) {
        if (e.is_array()) {
            // The keys' order gives each position its name, so the count has to match exactly; a
            // shorter list would leave members unnamed.
            if (e.size() != keys.size())
                return err(wrong_length(e.size(), "struct " + std::string(record) + " with " +
                                                      std::to_string(keys.size()) + " elements"));
            Json o = Json::object();
            std::size_t i = 0;
            for (auto k : keys) o[std::string(k)] = e[i++];
            out.push_back(std::move(o));
        } else {
            out.push_back(e);
        }
    }
    return out;
}

// Brings both forms to one object with the kind spelled by name. The row of the kind supplies the
// field names for positions, the field that may be null and the field that holds nested records.
Result<Json> as_adjustment_object(const Json& v, bool& had_null) {
    Json obj;
    std::size_t kind = 0;
    if (v.is_array()) {
        if (v.empty()) return err(missing("kind"));
        kind = LUMARA_TRY(read_choice_adjustment(v[0]));
        const records::AdjustmentRow& row = records::adjustment_row(records::AdjustmentKind(kind));
        const std::size_t present = v.size() - 1;
        // When the last field is optional it may be left out, so a row with three fields then
        // takes two or three values after the kind. A value left out stays out of the object, for
        // the records module to deal with.
        if (present < row.fields.size() - (row.last_field_optional ? 1 : 0) ||
            present > row.fields.size())
            return err(wrong_length(present, "internally tagged enum Adjustment"));
        obj = Json::object();
        for (std::size_t i = 0; i < present; ++i) obj[std::string(row.fields[i])] = v[i + 1];
    } else if (v.is_object()) {
        obj = v;
        auto it = obj.find("kind");
        if (it == obj.end()) return err(missing("kind"));
        kind = LUMARA_TRY(read_choice_adjustment(*it));
    } else {
        return err(wrong_type(v, "internally tagged enum Adjustment"));
    }
    const records::AdjustmentRow& row = records::adjustment_row(records::AdjustmentKind(kind));
    // The kind may have been given as an index, so it is replaced by the record's name.
    obj["kind"] = std::string(row.record_name);
    // The loop replaces values but adds or removes no keys, which keeps the iterator valid.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& k = it.key();
        if (k == "kind") continue;
        // A null as the whole field keeps its meaning here. A null inside a field that is present
        // still becomes NaN.
        if (!row.nullable_field.empty() && k == row.nullable_field) {
            if (!it->is_null()) *it = nulls_to_nan(*it, had_null);
            continue;
        }
        // Positional records are turned into objects first; the step after it then replaces nulls
        // inside them as well.
        if (!row.nested.field.empty() && k == row.nested.field)
            *it = LUMARA_TRY(nested_to_objects(*it, row.nested.keys, row.nested.type_name));
        *it = nulls_to_nan(*it, had_null);
    }
    return obj;
}

// ---- writing ----

float storable(float v, const records::AdjustmentSettingDecl& d) {
    // A finite value passes through unchanged even when it lies outside the declared range;
    // bring_into is used for NaN and the infinities.
    return std::isfinite(v) ? v : records::bring_into(v, d);
}

// Handles the float settings one by one, each with its own declaration, and leaves the integer
// family alone. Used when reading, writing and normalising, so all three replace a non-finite
// value alike.
Local storable(Local l) {
    std::visit(
        [](auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, local::SelectiveColor>) {
                constexpr auto& declared = records::selective_colour_settings;
                k.cmyk[0] = storable(k.cmyk[0], records::declared_setting(declared, "cmyk", 0));
                k.cmyk[1] = storable(k.cmyk[1], records::declared_setting(declared, "cmyk", 1));
                k.cmyk[2] = storable(k.cmyk[2], records::declared_setting(declared, "cmyk", 2));
                k.cmyk[3] = storable(k.cmyk[3], records::declared_setting(declared, "cmyk", 3));
            } else if constexpr (std::is_same_v<K, local::ShadowsHighlights>) {
                constexpr auto& declared = records::shadows_highlights_settings;
                k.shadows = storable(k.shadows, records::declared_setting(declared, "shadows"));
                k.highlights =
                    storable(k.highlights, records::declared_setting(declared, "highlights"));
            } else {
                constexpr auto& declared = records::replace_colour_settings;
                k.hue = storable(k.hue, records::declared_setting(declared, "hue"));
                k.tolerance =
                    storable(k.tolerance, records::declared_setting(declared, "tolerance"));
                k.shift = storable(k.shift, records::declared_setting(declared, "shift"));
                k.saturation =
                    storable(k.saturation, records::declared_setting(declared, "saturation"));
                k.brightness =
                    storable(k.brightness, records::declared_setting(declared, "brightness"));
            }
        },
        l);
    return l;
}

// With finite values the filter is returned as it came and the rule is not run. Otherwise the rule
// receives the whole filter, so it may change finite values too. The rule may be empty, in which
// case non-finite values become 0.
AnyFilter storable(AnyFilter f, const FilterRule& rule) {
    bool all_finite = true;
    for (float v : f.values) all_finite = all_finite && std::isfinite(v);
    if (all_finite) return f;
    if (rule) rule(f);
    // Whatever a rule leaves behind, the file holds numbers only.
    for (float& v : f.values)
        if (!std::isfinite(v)) v = 0;
    return f;
}

double storable_degrees(double d) {
    return std::isfinite(d) ? d : 0.0;
}

// Writes the values as given; write_step passes the result of storable. Members are written in the
// order in which read_local takes them from an array.
void write_local(common::JsonWriter& w, const Local& l) {
    w.begin_object();
    w.key("kind").string(local_names[l.index()]);
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, local::SelectiveColor>) {
                w.key("family").u64(k.family);
                w.key("cmyk").begin_array();
                for (float c : k.cmyk) w.f32(c);
                w.end_array();
            } else if constexpr (std::is_same_v<K, local::ShadowsHighlights>) {
                w.key("shadows").f32(k.shadows);
                w.key("highlights").f32(k.highlights);
            } else {
                w.key("hue").f32(k.hue);
                w.key("tolerance").f32(k.tolerance);
                w.key("shift").f32(k.shift);
                w.key("saturation").f32(k.saturation);
                w.key("brightness").f32(k.brightness);
            }
        },
        l);
    w.end_object();
}

// ---- reading the step kinds ----

Result<AnyAdjustment> read_any_adjustment(const Json& v) {
    // A bare name is valid JSON but lacks the settings, so a known name gets a different message
    // from an unknown one.
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "Layer" || s == "Local")
            return err("invalid type: unit variant, expected newtype variant");
        return err("unknown variant `" + s + "`, expected `Layer` or `Local`");
    }
    if (!v.is_object()) return err(wrong_type(v, "string or map"));
    // The single key selects the reader, so an object with both "Layer" and "Local", or with
    // neither, has no clear meaning and is refused.
    if (v.size() != 1) return err(wrong_value("map", "map with a single key"));
    auto it = v.begin();
    if (it.key() == "Layer") return AnyAdjustment(LUMARA_TRY(read_layer_adjustment(*it)));
    if (it.key() == "Local") return AnyAdjustment(LUMARA_TRY(read_local(*it)));
    return err("unknown variant `" + it.key() + "`, expected `Layer` or `Local`");
}

}  // namespace

std::string_view step_kind_name(const Step& s) {
    return step_names[s.index()];
}
std::string_view filter_recorded_name(FilterKind kind) {
    // A kind at or past the count gives an empty name, where indexing the table would read outside
    // it.
    return kind < filter_kind_count ? filter_names()[kind] : std::string_view{};
}
std::string_view resize_method_name(ResizeMethod m) {
    // The remainder keeps the index inside the table and has to match the number of names in it,
    // as does the one in kept_side_name.
    return method_names[std::size_t(m) % 4];
}
std::string_view kept_side_name(KeptSide side) {
    return kept_side_names[std::size_t(side) % 2];
}

// Gives a step in memory the finite values that writing would store, so that replaying it before
// and after saving can agree. Steps that carry no floating-point settings come back unchanged.
Step normalised_step(Step s, const FilterRule& rule) {
    std::visit(
        [&](auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, step::Filter>) {
                k.filter = storable(std::move(k.filter), rule);
            } else if constexpr (std::is_same_v<K, step::Rotate>) {
                k.degrees = storable_degrees(k.degrees);
            } else if constexpr (std::is_same_v<K, step::Adjust>) {
                if (auto* l = std::get_if<Local>(&k.adjust)) {
                    *l = storable(*l);
                } else {
                    // The records writer stores non-finite settings as their in-range value.
                    common::JsonWriter w(common::JsonWriter::Layout::compact);
                    // Settings of a layer adjustment are normalised by writing and rereading them,
                    // which leaves the rules for each kind with the records module. If the text
                    // cannot be read back, the step keeps the adjustment it had.
                    records::write_adjustment_json(w, std::get<records::Adjustment>(k.adjust));
                    if (auto a = records::read_adjustment_json_text(w.str()); a.ok())
                        k.adjust = std::move(*a);
                }
            }
        },
        s);
    return s;
}

// Writes the object form. Grayscale and flatten match no branch and so consist of the tag alone,
// as in {"step":"flatten"}.
void write_step(common::JsonWriter& w, const Step& s, const FilterRule& rule) {
    w.begin_object();
    w.key("step").string(step_kind_name(s));
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, step::Adjust>) {
                w.key("adjust").begin_object();
                if (const auto* a = std::get_if<records::Adjustment>(&k.adjust)) {
                    w.key("Layer");
                    records::write_adjustment_json(w, *a);
                } else {
                    w.key("Local");
                    write_local(w, storable(std::get<Local>(k.adjust)));
                }
                w.end_object();
                w.key("as_layer").boolean(k.as_layer);
            } else if constexpr (std::is_same_v<K, step::Filter>) {
                // The replacement is made on a copy, so the caller's step keeps its values;
                // without a rule, non-finite ones are written as 0.
                AnyFilter f = storable(k.filter, rule);
                w.key("filter").begin_object();
                w.key("kind").string(filter_recorded_name(f.kind));
                w.key("values").begin_array();
                for (float v : f.values) w.f32(v);
                w.end_array();
                w.end_object();
            } else if constexpr (std::is_same_v<K, step::Auto>) {
                w.key("how").string(auto_names[std::size_t(k.how)]);
            } else if constexpr (std::is_same_v<K, step::ImageSize>) {
                w.key("width").u64(k.width);
                w.key("height").u64(k.height);
                // Bicubic was the only method before it was recorded; leaving it out keeps
                // such files as they were.
                if (k.method != ResizeMethod::bicubic)
                    w.key("method").string(resize_method_name(k.method));
                // Written only when set. As members are found by name, this one can stand without
                // "method"; in a positional array the method would have to come first.
                if (k.keep_proportions)
                    w.key("keep_proportions").string(kept_side_name(*k.keep_proportions));
            } else if constexpr (std::is_same_v<K, step::Turn>) {
                w.key("how").string(turn_names[std::size_t(k.how)]);
            } else if constexpr (std::is_same_v<K, step::Rotate>) {
                w.key("degrees").f64(storable_degrees(k.degrees));
            }
        },
        s);
    w.end_object();
}

// Produces one array with an object per action. An empty list gives an empty array, which
// read_actions_text accepts and returns as an empty list.
std::string write_actions_text(const std::vector<Action>& actions, const FilterRule& rule) {
    common::JsonWriter w(common::JsonWriter::Layout::pretty);
    w.begin_array();
    for (const Action& a : actions) {
        w.begin_object();
        // The reader refuses text that is not UTF-8, and with it the whole file.
        if (common::is_valid_utf8(a.name))
            w.key("name").string(a.name);
        else
            w.key("name").string(common::utf8_lossy(a.name));
        w.key("steps").begin_array();
        for (const Step& s : a.steps) write_step(w, s, rule);
        w.end_array();
        w.end_object();
    }
    w.end_array();
    return w.take();
}

// Declared ahead of the unnamed namespace because as_adjustment_object calls it. Names are stored
// at the position of their kind, so the index found can be cast to AdjustmentKind whatever the
// order of the rows.
Result<std::size_t> read_choice_adjustment(const Json& v) {
    // The names come from the adjustment records, so both files read one vocabulary.
    static constexpr auto names = [] {
        std::array<std::string_view, records::adjustment_kind_count> a{};
        for (const records::AdjustmentRow& row : records::adjustment_rows)
            a[std::size_t(row.kind)] = row.record_name;
        return a;
    }();
    return read_choice(v, names);
}

// Converts the value to one object form, lets the records module read it and, if a null was met,
// sends the result through the writer and reader once more. Without a null the first result is
// final.
Result<records::Adjustment> read_layer_adjustment(const Json& v) {
    bool had_null = false;
    Json obj = LUMARA_TRY(as_adjustment_object(v, had_null));
    records::Adjustment a = LUMARA_TRY(records::read_adjustment_json(obj));
    if (!had_null) return a;
    // A null stood for a value that was not finite: bring it into range as the writer does.
    common::JsonWriter w(common::JsonWriter::Layout::compact);
    records::write_adjustment_json(w, a);
    return records::read_adjustment_json_text(w.str());
}

// Reads the kind, then its members, from either form. The array [0, 3, [0, 0, 0.5, 0]] is kind 0
// with family 3 and four cmyk values.
Result<Local> read_local(const Json& v) {
    std::size_t kind =
        LUMARA_TRY(read_tag(v, "kind", "internally tagged enum Local", local_names, true));
    switch (kind) {
        case 0: {
            Members m(v, 1, 2, 0, elements("Local::SelectiveColor", 2));
            LUMARA_TRY(m.check_length());
            local::SelectiveColor k;
            // The limit of 255 makes the narrowing cast lossless. It is the one check made on the
            // family here.
            k.family =
                std::uint8_t(LUMARA_TRY(read_unsigned(*LUMARA_TRY(m.get(0, "family")), 255, "u8")));
            const Json& c = *LUMARA_TRY(m.get(1, "cmyk"));
            if (!c.is_array()) return err(wrong_type(c, "an array of length 4"));
            if (c.size() != 4) return err(wrong_length(c.size(), "an array of length 4"));
            for (std::size_t i = 0; i < 4; ++i) k.cmyk[i] = LUMARA_TRY(read_f32(c[i]));
            // A null or a number beyond the float range has become NaN or an infinity by now;
            // storable replaces it before the correction leaves the reader.
            return storable(Local(k));
        }
        case 1: {
            Members m(v, 1, 2, 0, elements("Local::ShadowsHighlights", 2));
            LUMARA_TRY(m.check_length());
            local::ShadowsHighlights k;
            k.shadows = LUMARA_TRY(read_f32(*LUMARA_TRY(m.get(0, "shadows"))));
            k.highlights = LUMARA_TRY(read_f32(*LUMARA_TRY(m.get(1, "highlights"))));
            return storable(Local(k));
        }
        default: {
            Members m(v, 1, 5, 0, elements("Local::ReplaceColor", 5));
            LUMARA_TRY(m.check_length());
            local::ReplaceColor k;
            // The pointers must stand in the same order as the record's fields, because element i
            // is looked up under keys[i] and, in an array, at position i after the kind.
            float* out[] = {&k.hue, &k.tolerance, &k.shift, &k.saturation, &k.brightness};
            const auto keys = records::row_of<records::adjust::ReplaceColor>().fields;
            for (std::size_t i = 0; i < 5; ++i)
                *out[i] = LUMARA_TRY(read_f32(*LUMARA_TRY(m.get(i, keys[i]))));
            return storable(Local(k));
        }
    }
}

// There is no tag in front, so the offset is 0 and the array form is [kind, values]. The number of
// values is not compared with the kind here, and NaN stays in them until normalised_step or
// write_step applies storable with a rule.
Result<AnyFilter> read_filter(const Json& v) {
    if (!v.is_object() && !v.is_array()) return err(wrong_type(v, "struct AnyFilter"));
    Members m(v, 0, 2, 0, "struct AnyFilter with 2 elements");
    LUMARA_TRY(m.check_length());
    AnyFilter f;
    f.kind = FilterKind(LUMARA_TRY(read_choice(*LUMARA_TRY(m.get(0, "kind")), filter_names())));
    const Json& values = *LUMARA_TRY(m.get(1, "values"));
    if (!values.is_array()) return err(wrong_type(values, "a sequence"));
    f.values.reserve(values.size());
    for (const Json& e : values) f.values.push_back(LUMARA_TRY(read_f32(e)));
    return f;
}

// The case numbers are positions in step_names. Each case checks the array length before it takes
// members, so that a short array is reported by its length and not as a missing field.
Result<Step> read_step(const Json& v) {
    std::size_t kind =
        LUMARA_TRY(read_tag(v, "step", "internally tagged enum Step", step_names, false));
    switch (kind) {
        case 0: {
            Members m(v, 1, 2, 0, elements("Step::Adjust", 2));
            LUMARA_TRY(m.check_length());
            step::Adjust s;
            s.adjust = LUMARA_TRY(read_any_adjustment(*LUMARA_TRY(m.get(0, "adjust"))));
            s.as_layer = LUMARA_TRY(read_bool(*LUMARA_TRY(m.get(1, "as_layer"))));
            return Step(std::move(s));
        }
        case 1: {
            Members m(v, 1, 1, 0, elements("Step::Filter", 1));
            LUMARA_TRY(m.check_length());
            return Step(step::Filter{LUMARA_TRY(read_filter(*LUMARA_TRY(m.get(0, "filter"))))});
        }
        case 2: {
            Members m(v, 1, 1, 0, elements("Step::Auto", 1));
            LUMARA_TRY(m.check_length());
            return Step(step::Auto{
                AutoHow(LUMARA_TRY(read_choice(*LUMARA_TRY(m.get(0, "how")), auto_names)))});
        }
        // The array ["image_size", 800, 600, "lanczos3", "width"] gives 800 × 600, the last method
        // and a kept width. Absent optional members leave the defaults of the struct. A side of 0
        // is accepted here; image_size_allowed refuses it at replay.
        case 3: {
            Members m(v, 1, 2, 2, elements("Step::ImageSize", 2));
            LUMARA_TRY(m.check_length());
            step::ImageSize s;
            s.width = std::uint32_t(
                LUMARA_TRY(read_unsigned(*LUMARA_TRY(m.get(0, "width")), 0xFFFFFFFFu, "u32")));
            s.height = std::uint32_t(
                LUMARA_TRY(read_unsigned(*LUMARA_TRY(m.get(1, "height")), 0xFFFFFFFFu, "u32")));
            if (const Json* method = LUMARA_TRY(m.get(2, "method", true)))
                s.method = ResizeMethod(LUMARA_TRY(read_choice(*method, method_names)));
            if (const Json* kept = LUMARA_TRY(m.get(3, "keep_proportions", true)))
                s.keep_proportions = KeptSide(LUMARA_TRY(read_choice(*kept, kept_side_names)));
            return Step(s);
        }
        case 4: {
            Members m(v, 1, 1, 0, elements("Step::Turn", 1));
            LUMARA_TRY(m.check_length());
            return Step(step::Turn{
                TurnHow(LUMARA_TRY(read_choice(*LUMARA_TRY(m.get(0, "how")), turn_names)))});
        }
        case 5: {
            Members m(v, 1, 1, 0, elements("Step::Rotate", 1));
            LUMARA_TRY(m.check_length());
            // A null angle is read as NaN and becomes 0, so the step turns into a rotation by
            // nothing and the file stays readable.
            return Step(step::Rotate{
                storable_degrees(LUMARA_TRY(read_f64(*LUMARA_TRY(m.get(0, "degrees")))))});
        }
        default: {
            // These two kinds carry no payload. An array such as ["flatten", 1] is refused as too
            // long; an object may hold further members, which are ignored.
            Members m(v, 1, 0, 0, "");
            LUMARA_TRY(m.check_length());
            if (kind == 6) return Step(step::Grayscale{});
            return Step(step::Flatten{});
        }
    }
}

Result<Action> read_action(const Json& v) {
    if (!v.is_object() && !v.is_array()) return err(wrong_type(v, "struct Action"));
    // This comes before the length check, so a long array gets this message, while one with a
    // single element gets "invalid length 1".
    if (v.is_array() && v.size() > 2) return err("trailing characters");
    Members m(v, 0, 2, 0, "struct Action with 2 elements");
    LUMARA_TRY(m.check_length());
    Action a;
    const Json& name = *LUMARA_TRY(m.get(0, "name"));
    if (!name.is_string()) return err(wrong_type(name, "a string"));
    a.name = name.get<std::string>();
    const Json& steps = *LUMARA_TRY(m.get(1, "steps"));
    if (!steps.is_array()) return err(wrong_type(steps, "a sequence"));
    a.steps.reserve(steps.size());
    // One step that cannot be read refuses the action, and through read_actions_text the whole
    // list, so no action is returned with steps missing.
    for (const Json& s : steps) a.steps.push_back(LUMARA_TRY(read_step(s)));
    return a;
}

// Either all actions are returned or the first error is. The result holds its own values, so it
// does not depend on the text or the parsed tree after the call.
Result<std::vector<Action>> read_actions_text(std::string_view text) {
    common::JsonReadOptions options;
    // The depth limit also bounds the recursion of nulls_to_nan, which follows the nesting of the
    // input.
    options.max_depth = 128;
    options.duplicate_message = "duplicate field `{}`";
    Json v = LUMARA_TRY(common::parse_json_strict(text, options));
    if (!v.is_array()) return err(wrong_type(v, "a sequence"));
    std::vector<Action> out;
    out.reserve(v.size());
    for (const Json& a : v) out.push_back(LUMARA_TRY(read_action(a)));
    return out;
}

}  // namespace corvel_app::actions
