/*
 * Reads and writes adjustment records as JSON and looks up single settings in them by name. One
 * fields overload per record type lists its keys and members, and the reader, the writer, the
 * compile-time checks and the lookups walk records through it. Reading finds the kind entry first,
 * selects the matching variant alternative in read_kind, then fills it through read_fields and the
 * read_value overloads. Writing sends the same templates into a JsonWriter or a JsonBuilder, so
 * text and Json value share one layout. Numbers that are not finite may sit in a record and are
 * replaced only on writing, using the limits fields passes along.
 */
#include "records/adjust/adjustment.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

#include "common/json_kind.h"
#include "records/adjust/kinds.h"

namespace records {
namespace {

using common::err;
using common::Json;
using Status = common::Status<>;

// The range a setting is brought into when it is not finite (see bring_into).
struct Lim {
    // These defaults serve the fields that pass no limits of their own: an infinity becomes the
    // largest finite float of its sign, and NaN becomes 0.
    float lo = -FLT_MAX, hi = FLT_MAX, nan = 0;
};
// What the record keeps a declared setting in.
consteval Lim kept(std::span<const AdjustmentSettingDecl> list, std::string_view id) {
    // The function is consteval, so the lookup by id happens while compiling and costs nothing
    // when a record is written.
    const AdjustmentSettingDecl& d = declared_setting(list, id);
    return {d.kept.lo, d.kept.hi, d.kept_nan};
}

// ---- the fields of every record, in declaration (and key) order ----

template <class F>
constexpr void fields(LevelsChannel& c, F&& f) {
    // The order of these calls is the order of the written keys and decides which missing key is
    // reported first. keys_are compares it with the declared key list, so both have to change
    // together.
    f("in_black", c.in_black);
    f("in_white", c.in_white);
    // Gamma hands over its declared limits, while its neighbours leave the third argument out and
    // get the visitor's default Lim. An infinite in_white is therefore written as FLT_MAX, an
    // infinite gamma as its own declared bound.
    f("gamma", c.gamma, kept(levels_settings, "gamma"));
    f("out_black", c.out_black);
    f("out_white", c.out_white);
}
template <class F>
constexpr void fields(HueRange& r, F&& f) {
    f("bounds", r.bounds);
    f("hue", r.hue);
    f("saturation", r.saturation);
    f("lightness", r.lightness);
}
template <class F>
constexpr void fields(MapStop& s, F&& f) {
    f("position", s.position);
    f("color", s.color);
}
template <class F>
constexpr void fields(adjust::Levels& a, F&& f) {
    f("channels", a.channels);
}
template <class F>
constexpr void fields(adjust::Curves& a, F&& f) {
    f("curves", a.curves);
}
template <class F>
constexpr void fields(adjust::BrightnessContrast& a, F&& f) {
    f("brightness", a.brightness, kept(brightness_contrast_settings, "brightness"));
    f("contrast", a.contrast, kept(brightness_contrast_settings, "contrast"));
    f("legacy", a.legacy);
}
template <class F>
constexpr void fields(adjust::HueSaturation& a, F&& f) {
    f("hue", a.hue);
    f("saturation", a.saturation, kept(hue_saturation_settings, "saturation"));
    f("lightness", a.lightness, kept(hue_saturation_settings, "lightness"));
    f("colorize", a.colorize);
    // This field has to stay last: it may be absent, and optional_fields_are compares only the
    // final field with the row's flag.
    f("ranges", a.ranges);
}
template <class F>
constexpr void fields(adjust::Vibrance& a, F&& f) {
    f("vibrance", a.vibrance, kept(vibrance_settings, "vibrance"));
    f("saturation", a.saturation, kept(vibrance_settings, "saturation"));
}
template <class F>
constexpr void fields(adjust::ColorBalance& a, F&& f) {
    f("shadows", a.shadows, kept(colour_balance_settings, "shadows"));
    f("midtones", a.midtones, kept(colour_balance_settings, "midtones"));
    f("highlights", a.highlights, kept(colour_balance_settings, "highlights"));
    f("preserve_luminosity", a.preserve_luminosity);
}
template <class F>
constexpr void fields(adjust::BlackWhite& a, F&& f) {
    f("weights", a.weights);
    // An absent tint is written as null, and reading takes either null or a missing key as no
    // tint.
    f("tint", a.tint);
}
template <class F>
constexpr void fields(adjust::Exposure& a, F&& f) {
    f("exposure", a.exposure, kept(exposure_settings, "exposure"));
    f("offset", a.offset);
    f("gamma", a.gamma, kept(exposure_settings, "gamma"));
}
// With no fields to visit, the written record holds its kind and nothing else.
template <class F>
constexpr void fields(adjust::Invert&, F&&) {}
template <class F>
constexpr void fields(adjust::Threshold& a, F&& f) {
    f("level", a.level, kept(threshold_settings, "level"));
}
template <class F>
constexpr void fields(adjust::Posterize& a, F&& f) {
    f("levels", a.levels);
}
template <class F>
constexpr void fields(adjust::GradientMap& a, F&& f) {
    f("stops", a.stops);
    f("reverse", a.reverse);
}
template <class F>
constexpr void fields(adjust::PhotoFilter& a, F&& f) {
    f("color", a.color);
    f("density", a.density, kept(photo_filter_settings, "density"));
    f("preserve_luminosity", a.preserve_luminosity);
}
template <class F>
constexpr void fields(adjust::ChannelMixer& a, F&& f) {
    f("rows", a.rows);
    f("monochrome", a.monochrome);
}
template <class F>
constexpr void fields(adjust::SelectiveColor& a, F&& f) {
    f("family", a.family);
    // One set of limits covers the numbers inside cmyk, because the write_value overloads for
    // containers hand it on to their elements.
    f("cmyk", a.cmyk, kept(selective_colour_settings, "cmyk"));
}
template <class F>
constexpr void fields(adjust::ReplaceColor& a, F&& f) {
    f("hue", a.hue);
    f("tolerance", a.tolerance);
    f("shift", a.shift);
    f("saturation", a.saturation, kept(replace_colour_settings, "saturation"));
    f("brightness", a.brightness, kept(replace_colour_settings, "brightness"));
}
template <class F>
constexpr void fields(adjust::ShadowsHighlights& a, F&& f) {
    f("shadows", a.shadows, kept(shadows_highlights_settings, "shadows"));
    f("highlights", a.highlights, kept(shadows_highlights_settings, "highlights"));
}

// Marks the types that appear as objects inside a list. The vector overloads of read_value and
// write_value test it to choose read_record or write_record, so a new nested record type needs a
// specialisation here.
template <class T>
struct is_record : std::false_type {};
template <>
struct is_record<LevelsChannel> : std::true_type {};
template <>
struct is_record<HueRange> : std::true_type {};
template <>
struct is_record<MapStop> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
// number_named uses this to index float arrays of different lengths with one branch. An array of
// Quad does not match, since its elements are arrays, and has a branch of its own.
template <class T>
struct is_float_array : std::false_type {};
template <std::size_t N>
struct is_float_array<std::array<float, N>> : std::true_type {};

// Settings that may be left out: an empty hue range list and an absent tint.
template <class T>
constexpr bool optional_on_absence =
    std::is_same_v<T, std::vector<HueRange>> || std::is_same_v<T, std::optional<Triple>>;

// ---- the rows name the same fields ----

// The keys `fields` visits are `keys`, in that order.
template <class R>
constexpr bool keys_are(std::span<const std::string_view> keys) {
    // Only the keys matter here. The default-constructed record exists so that fields has
    // something to bind to during constant evaluation.
    R record{};
    std::size_t i = 0;
    bool same = true;
    fields(record, [&](std::string_view key, auto&, Lim = {}) {
        // The bound on i is tested before keys[i], so a record with more fields than keys gives
        // false instead of reading past the list.
        same = same && i < keys.size() && keys[i] == key;
        ++i;
    });
    // The final count catches the opposite case, where the list has keys left over after the last
    // field.
    return same && i == keys.size();
}
// Whether the last field may be absent, and which one, if any, keeps a null as "none".
template <class R>
constexpr bool optional_fields_are(const AdjustmentRow& row) {
    R record{};
    // last is overwritten at each field, so it ends up describing the final one and stays false
    // for a record without fields. nullable_found starts true when the row names no nullable
    // field; otherwise it turns true only if that field exists and is an optional Triple.
    bool last = false, nullable_found = row.nullable_field.empty();
    fields(record, [&](std::string_view key, auto& member, Lim = {}) {
        using M = std::remove_cvref_t<decltype(member)>;
        last = optional_on_absence<M>;
        if (key == row.nullable_field) nullable_found = std::is_same_v<M, std::optional<Triple>>;
    });
    return last == row.last_field_optional && nullable_found;
}
template <std::size_t... I>
constexpr bool rows_name_the_fields(std::index_sequence<I...>) {
    return (
        (keys_are<std::variant_alternative_t<I, AdjustmentVariant>>(adjustment_rows[I].fields) &&
         optional_fields_are<std::variant_alternative_t<I, AdjustmentVariant>>(
             adjustment_rows[I])) &&
        ...);
}
static_assert(rows_name_the_fields(std::make_index_sequence<adjustment_kind_count>{}),
              "a row's field names are its record's keys in order");
// These nested records have no row in the table, so their key lists are checked directly.
static_assert(keys_are<LevelsChannel>(kind_rows::levels_channel_keys) &&
              keys_are<HueRange>(kind_rows::hue_range_keys) &&
              keys_are<MapStop>(kind_rows::map_stop_keys));

// ---- error texts of the mapping ----

std::string found(const Json& v) {
    return std::string(
        common::json_kind_words(v, "a number with a fraction", "an unsupported value"));
}
std::string wrong_type(std::string_view key, std::string_view expected, const Json& v) {
    return std::string(key) + ": expected " + std::string(expected) + ", found " + found(v);
}
std::string missing(std::string_view key) {
    return "missing key \"" + std::string(key) + "\"";
}

// ---- reading the value forms ----

float narrow(double d) {
    // The nearest f32; beyond its range an infinity of the value's sign.
    constexpr double limit = double(FLT_MAX) + 0x1p103;  // FLT_MAX plus half an ulp
    // The test uses >= because a value exactly halfway between FLT_MAX and the next step rounds
    // away to infinity. For example 1e39 is read as +infinity without an error, and storable turns
    // it into a finite number when the record is written.
    if (d >= limit) return INFINITY;
    if (d <= -limit) return -INFINITY;
    // Values above FLT_MAX but below the halfway point round down to FLT_MAX. They are handled
    // here because converting a double outside the float range is not defined by the language.
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return float(d);
}

Status read_value(const Json& v, std::string_view key, float& out) {
    // The unsigned test comes first because is_number_integer is also true for unsigned numbers.
    // Whole numbers beyond 2^24 may be rounded: 16777217 is read as 16777216.
    if (v.is_number_unsigned())
        out = float(v.get<std::uint64_t>());
    else if (v.is_number_integer())
        out = float(v.get<std::int64_t>());
    else if (v.is_number_float())
        out = narrow(v.get<double>());
    else
        return err(wrong_type(key, "a number", v));
    return common::ok();
}
Status read_value(const Json& v, std::string_view key, bool& out) {
    if (!v.is_boolean()) return err(wrong_type(key, "a boolean", v));
    out = v.get<bool>();
    return common::ok();
}
// max has to fit in U, because the cast after the range check would otherwise drop high bits. For
// a std::uint8_t, 255 is stored and 256 is refused as out of range 0..255.
template <class U>
Status read_unsigned(const Json& v, std::string_view key, U& out, std::uint64_t max) {
    if (v.is_number_unsigned()) {
        std::uint64_t n = v.get<std::uint64_t>();
        if (n > max)
            return err(std::string(key) + ": " + std::to_string(n) + " is out of range 0.." +
                       std::to_string(max));
        out = U(n);
        return common::ok();
    }
    // Unsigned values have returned by now. A negative integer such as -1 gets the range message,
    // while 3.5 falls through to the wrong type message.
    if (v.is_number_integer())
        return err(std::string(key) + ": " + std::to_string(v.get<std::int64_t>()) +
                   " is out of range 0.." + std::to_string(max));
    return err(wrong_type(key, "an unsigned integer", v));
}
Status read_value(const Json& v, std::string_view key, std::uint32_t& out) {
    return read_unsigned(v, key, out, 4294967295u);
}
Status read_value(const Json& v, std::string_view key, std::uint8_t& out) {
    return read_unsigned(v, key, out, 255);
}
template <std::size_t N>
Status read_value(const Json& v, std::string_view key, std::array<float, N>& out) {
    if (!v.is_array())
        return err(wrong_type(key, "an array of " + std::to_string(N) + " numbers", v));
    if (v.size() != N)
        return err(std::string(key) + ": expected an array of " + std::to_string(N) +
                   " numbers, found " + std::to_string(v.size()) + " elements");
    // An error in an element names the field but not the position. Elements before it have already
    // been stored, so out may be partly filled after a failure.
    for (std::size_t i = 0; i < N; ++i) LUMARA_TRY(read_value(v[i], key, out[i]));
    return common::ok();
}
Status read_value(const Json& v, std::string_view key, std::optional<Triple>& out) {
    if (v.is_null()) {
        out.reset();
        return common::ok();
    }
    // The numbers go into a local first, so a failed read leaves the previous value of out in
    // place.
    Triple t;
    LUMARA_TRY(read_value(v, key, t));
    out = t;
    return common::ok();
}
Status read_value(const Json& v, std::string_view key, std::array<Quad, 3>& out) {
    if (!v.is_array()) return err(wrong_type(key, "an array of 3 rows", v));
    if (v.size() != 3)
        return err(std::string(key) + ": expected an array of 3 rows, found " +
                   std::to_string(v.size()) + " elements");
    for (std::size_t i = 0; i < 3; ++i) LUMARA_TRY(read_value(v[i], key, out[i]));
    return common::ok();
}
// A point is stored as the pair [x, y], not as an object. The array overload checks the length, so
// [0.5] is refused with "expected an array of 2 numbers, found 1 elements".
Status read_value(const Json& v, std::string_view key, CurvePoint& out) {
    std::array<float, 2> p;
    LUMARA_TRY(read_value(v, key, p));
    out = {p[0], p[1]};
    return common::ok();
}
// Declared ahead because the two sides call each other: the vector reader calls read_record, which
// returns to read_value through read_fields. Argument-dependent lookup does not search this
// unnamed namespace, so a template here finds only the overloads declared above it.
template <class T>
Status read_record(const Json& v, std::string_view key, T& out);
template <class T>
Status read_value(const Json& v, std::string_view key, std::vector<T>& out) {
    if (!v.is_array()) return err(wrong_type(key, "an array", v));
    // Earlier contents are replaced, not extended. If an entry fails, the ones read before it
    // remain in out, so callers should use the result only on success.
    out.clear();
    out.reserve(v.size());
    for (const Json& e : v) {
        T item{};
        if constexpr (is_record<T>::value)
            LUMARA_TRY(read_record(e, key, item));
        else
            LUMARA_TRY(read_value(e, key, item));
        out.push_back(std::move(item));
    }
    return common::ok();
}

// Entries are taken in the object's order; foreign keys are skipped; the first absent
// required field in declaration order is reported after all entries were read.
template <class T>
Status read_fields(const Json& obj, T& out) {
    if constexpr (std::is_same_v<T, adjust::Invert>) return common::ok();  // nothing to read
    // One flag per field, indexed by its position in fields, which limits a record to eight
    // fields. The longest ones here have five.
    std::array<bool, 8> seen{};
    // An empty text means no error so far. It ends the loop over the entries, so the first failure
    // is the one reported.
    std::string error;
    for (auto it = obj.begin(); it != obj.end() && error.empty(); ++it) {
        const std::string& k = it.key();
        std::size_t idx = 0;
        bool matched = false;
        // The visitor runs over the whole field list for each entry, and idx counts along to find
        // the flag of the matching field. An entry that matches nothing, such as "kind", changes
        // nothing, which lets read_kind pass the complete adjustment object.
        fields(out, [&](std::string_view key, auto& member, Lim = {}) {
            if (!matched && key == k) {
                matched = true;
                // A second entry for the same field is an error, so it cannot silently replace the
                // first value.
                if (seen[idx]) {
                    error = "duplicate key \"" + k + "\"";
                } else {
                    seen[idx] = true;
                    auto r = read_value(*it, key, member);
                    if (!r.ok()) error = r.error();
                }
            }
            ++idx;
        });
    }
    if (!error.empty()) return err(std::move(error));
    std::size_t idx = 0;
    fields(out, [&](std::string_view key, auto& member, Lim = {}) {
        using M = std::remove_reference_t<decltype(member)>;
        // An absent optional field keeps whatever value the caller's record started with: for the
        // freshly made settings in read_kind, no tint or no ranges.
        if (error.empty() && !seen[idx] && !optional_on_absence<M>) error = missing(key);
        ++idx;
    });
    if (!error.empty()) return err(std::move(error));
    return common::ok();
}

template <class T>
Status read_record(const Json& v, std::string_view key, T& out) {
    if (!v.is_object()) return err(wrong_type(key, "an object", v));
    return read_fields(v, out);
}

// ---- writing, into a JSON value or into text ----

// Builds a Json value through the JsonWriter's calls; numbers become doubles.
class JsonBuilder {
  public:
    JsonBuilder& begin_object() { return open(Json::object()); }
    JsonBuilder& begin_array() { return open(Json::array()); }
    JsonBuilder& end_object() { return close(); }
    JsonBuilder& end_array() { return close(); }
    JsonBuilder& key(std::string_view k) {
        key_ = std::string(k);
        return *this;
    }
    JsonBuilder& f32(float f) { return put(Json(double(f))); }
    JsonBuilder& boolean(bool b) { return put(Json(b)); }
    JsonBuilder& u64(std::uint64_t n) { return put(Json(n)); }
    JsonBuilder& string(std::string_view s) { return put(Json(std::string(s))); }
    JsonBuilder& null() { return put(Json(nullptr)); }
    // Call this once, after the outermost container is closed. Until then root_ is still null, and
    // afterwards its value has been moved out.
    Json take() { return std::move(root_); }

  private:
    JsonBuilder& open(Json v) {
        // The key is saved with the container because keys set inside it overwrite key_. For
        // {"stops": [...]}, "stops" waits on the stack next to the array until close needs it.
        stack_.push_back({std::move(v), std::move(key_)});
        return *this;
    }
    JsonBuilder& close() {
        // The pair is moved into locals before pop_back destroys the stack entry. Restoring key_
        // then lets put store the finished container under its own key in the parent, or as root_
        // if nothing is open.
        auto [v, k] = std::move(stack_.back());
        stack_.pop_back();
        key_ = std::move(k);
        return put(std::move(v));
    }
    JsonBuilder& put(Json v) {
        if (stack_.empty())
            root_ = std::move(v);
        else if (stack_.back().first.is_object())
            stack_.back().first[key_] = std::move(v);
        else
            stack_.back().first.push_back(std::move(v));
        return *this;
    }
    // The containers still open, outermost first, each with the key it will get in its parent.
    // Inside an array that key is not used.
    std::vector<std::pair<Json, std::string>> stack_;
    std::string key_;
    Json root_;
};

// Only infinities and NaN are replaced. A finite number outside the limits is written as it is, so
// this does not clamp ordinary settings.
float storable(float v, Lim lim) {
    return std::isfinite(v) ? v : bring_into(v, lim.lo, lim.hi, lim.nan);
}

template <class W>
void write_value(W& w, float v, Lim lim) {
    w.f32(storable(v, lim));
}
// The limits have no meaning for this type, but the parameter stays so that write_fields can call
// each overload in the same way.
template <class W>
void write_value(W& w, bool v, Lim) {
    w.boolean(v);
}
template <class W>
void write_value(W& w, std::uint32_t v, Lim) {
    w.u64(v);
}
template <class W>
void write_value(W& w, std::uint8_t v, Lim) {
    w.u64(v);
}
template <class W, std::size_t N>
void write_value(W& w, const std::array<float, N>& v, Lim lim) {
    w.begin_array();
    for (float f : v) write_value(w, f, lim);
    w.end_array();
}
template <class W>
void write_value(W& w, const std::optional<Triple>& v, Lim lim) {
    if (v)
        write_value(w, *v, lim);
    else
        w.null();
}
template <class W>
void write_value(W& w, const std::array<Quad, 3>& v, Lim lim) {
    w.begin_array();
    for (const auto& q : v) write_value(w, q, lim);
    w.end_array();
}
template <class W>
void write_value(W& w, const CurvePoint& p, Lim lim) {
    write_value(w, std::array<float, 2>{p.x, p.y}, lim);
}
template <class W, class T>
void write_record(W& w, const T& rec);
template <class W, class T>
void write_value(W& w, const std::vector<T>& v, Lim lim) {
    w.begin_array();
    for (const auto& e : v) {
        // A nested record does not take lim, since its own fields overload supplies limits field
        // by field.
        if constexpr (is_record<T>::value)
            write_record(w, e);
        else
            write_value(w, e, lim);
    }
    w.end_array();
}
template <class W, class T>
void write_fields(W& w, const T& rec) {
    // fields takes a mutable reference, so the const has to be cast away. The visitor receives
    // members as const auto& and changes nothing.
    fields(const_cast<T&>(rec), [&](std::string_view key, const auto& member, Lim lim = {}) {
        using M = std::remove_cvref_t<decltype(member)>;
        // An empty range list is left out together with its key, so the return must come before
        // w.key. Reading accepts the absence and yields an empty list again.
        if constexpr (std::is_same_v<M, std::vector<HueRange>>)
            if (member.empty()) return;
        w.key(key);
        write_value(w, member, lim);
    });
}
template <class W, class T>
void write_record(W& w, const T& rec) {
    w.begin_object();
    write_fields(w, rec);
    w.end_object();
}

// The kind and the settings share one flat object, so no settings field may use the key "kind". W
// can be either writer as long as it offers the same calls.
template <class W>
void write_adjustment(W& w, const Adjustment& a) {
    w.begin_object();
    w.key("kind");
    w.string(adjustment_kind_name(kind_of(a)));
    std::visit([&](const auto& settings) { write_fields(w, settings); }, a.variant());
    w.end_object();
}

template <std::size_t I>
common::Result<Adjustment> read_kind(const Json& obj, std::size_t kind) {
    if constexpr (I < std::variant_size_v<AdjustmentVariant>) {
        // Turns the run-time kind into a compile-time index by stepping through the alternatives:
        // kind 2 passes read_kind<0> and read_kind<1> and is read in read_kind<2>. An index beyond
        // the last alternative ends in the error below.
        if (kind != I) return read_kind<I + 1>(obj, kind);
        std::variant_alternative_t<I, AdjustmentVariant> settings{};
        LUMARA_TRY(read_fields(obj, settings));
        return Adjustment(std::in_place_index<I>, std::move(settings));
    } else {
        return err("unknown adjustment kind");
    }
}

}  // namespace

float bring_into(float v, float lo, float hi, float nan) {
    // NaN has to be tested first, because both comparisons below are false for it and it would be
    // returned unchanged. With limits 0 and 100, 130 gives 100 and -infinity gives 0. lo must not
    // exceed hi.
    if (std::isnan(v)) return nan;
    return v < lo ? lo : (v > hi ? hi : v);
}

std::string_view adjustment_kind_name(AdjustmentKind kind) {
    return adjustment_row(kind).record_name;
}

common::Result<AdjustmentKind> parse_adjustment_kind(const Json& value) {
    if (!value.is_string()) return err(wrong_type("kind", "a string", value));
    const std::string& s = value.get_ref<const std::string&>();
    // Names are compared exactly, so a different letter case counts as unknown.
    for (const AdjustmentRow& row : adjustment_rows)
        if (row.record_name == s) return row.kind;
    std::string m = "kind: unknown name ";
    common::append_json_string(m, s);
    m += ", expected one of ";
    for (const AdjustmentRow& row : adjustment_rows) {
        // The comma is left out before levels alone, so the message reads properly only while
        // levels is the first row.
        if (row.kind != AdjustmentKind::levels) m += ", ";
        common::append_json_string(m, row.record_name);
    }
    return err(std::move(m));
}

Json adjustment_to_json(const Adjustment& a) {
    JsonBuilder b;
    write_adjustment(b, a);
    return b.take();
}

void write_adjustment_json(common::JsonWriter& out, const Adjustment& a) {
    write_adjustment(out, a);
}

common::Result<Adjustment> read_adjustment_json(const Json& value) {
    if (!value.is_object()) return err(wrong_type("adjustment", "an object", value));
    std::optional<AdjustmentKind> kind;
    // The whole object is scanned before any setting is read, because "kind" may stand anywhere in
    // it and decides which record the other entries belong to.
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.key() != "kind") continue;
        if (kind) return err("duplicate key \"kind\"");
        kind = LUMARA_TRY(parse_adjustment_kind(*it));
    }
    if (!kind) return err(missing("kind"));
    // The enum value is used directly as the variant index, so AdjustmentKind has to number the
    // kinds in the order of AdjustmentVariant's alternatives.
    return read_kind<0>(value, std::size_t(*kind));
}

common::Result<Adjustment> read_adjustment_json_text(std::string_view text) {
    Json v = LUMARA_TRY(common::parse_json_strict(text));
    return read_adjustment_json(v);
}

common::Result<LevelsChannel> read_levels_channel(const Json& value) {
    LevelsChannel c;
    // The label takes the place of a field key when the value is not an object, as in "levels
    // channel: expected an object". Errors from within the object name the field itself.
    LUMARA_TRY(read_record(value, "levels channel", c));
    return c;
}
common::Result<HueRange> read_hue_range(const Json& value) {
    HueRange r;
    LUMARA_TRY(read_record(value, "hue range", r));
    return r;
}
common::Result<MapStop> read_map_stop(const Json& value) {
    MapStop s;
    LUMARA_TRY(read_record(value, "stop", s));
    return s;
}
Json levels_channel_to_json(const LevelsChannel& c) {
    JsonBuilder b;
    write_record(b, c);
    return b.take();
}

namespace {
// The member of `rec` stored under `id`, when it is of type M.
template <class M, class T>
const M* field_named(const T& rec, std::string_view id) {
    const M* found = nullptr;
    // The result points into rec and is valid only as long as rec and that member stay in place.
    // It is null when the id is unknown or its field has another type.
    fields(const_cast<T&>(rec), [&](std::string_view key, auto& member, Lim = {}) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, M>)
            if (!found && key == id) found = &member;
    });
    return found;
}
// The number stored under `id`, or element `element` of the numbers stored there.
template <class T>
const float* number_named(const T& rec, std::string_view id, std::size_t element) {
    const float* found = nullptr;
    fields(const_cast<T&>(rec), [&](std::string_view key, auto& member, Lim = {}) {
        using M = std::remove_cvref_t<decltype(member)>;
        if (found || key != id) return;
        if constexpr (std::is_same_v<M, float>) {
            // A single number counts as a list of one, so any element other than 0 gives null.
            if (element == 0) found = &member;
        } else if constexpr (is_float_array<M>::value) {
            if (element < member.size()) found = &member[element];
        } else if constexpr (std::is_same_v<M, std::array<Quad, 3>>) {
            // The three rows of four are numbered through row by row: element 6 is row 6 / 4 = 1,
            // column 6 % 4 = 2. Field types without a branch here, such as the optional tint,
            // leave the result null.
            if (element < 12) found = &member[element / 4][element % 4];
        }
    });
    return found;
}
}  // namespace

template <class R>
const float* setting_value(const R& record, std::string_view id, std::size_t element) {
    return number_named(record, id, element);
}
template <class R>
const bool* switch_value(const R& record, std::string_view id) {
    return field_named<bool>(record, id);
}

// The two templates above are defined in this source file, so other files can link only against
// the instantiations listed here. A further record type needs its own line before it can be
// queried from elsewhere.
#define LUMARA_SETTING_FIELDS(R)                                                     \
    template const float* setting_value<R>(const R&, std::string_view, std::size_t); \
    template const bool* switch_value<R>(const R&, std::string_view);
LUMARA_SETTING_FIELDS(LevelsChannel)
LUMARA_SETTING_FIELDS(adjust::Levels)
LUMARA_SETTING_FIELDS(adjust::Curves)
LUMARA_SETTING_FIELDS(adjust::Invert)
LUMARA_SETTING_FIELDS(adjust::Posterize)
LUMARA_SETTING_FIELDS(adjust::GradientMap)
LUMARA_SETTING_FIELDS(adjust::BrightnessContrast)
LUMARA_SETTING_FIELDS(adjust::HueSaturation)
LUMARA_SETTING_FIELDS(adjust::Vibrance)
LUMARA_SETTING_FIELDS(adjust::ColorBalance)
LUMARA_SETTING_FIELDS(adjust::BlackWhite)
LUMARA_SETTING_FIELDS(adjust::ChannelMixer)
LUMARA_SETTING_FIELDS(adjust::SelectiveColor)
LUMARA_SETTING_FIELDS(adjust::Exposure)
LUMARA_SETTING_FIELDS(adjust::Threshold)
LUMARA_SETTING_FIELDS(adjust::PhotoFilter)
LUMARA_SETTING_FIELDS(adjust::ReplaceColor)
LUMARA_SETTING_FIELDS(adjust::ShadowsHighlights)
#undef LUMARA_SETTING_FIELDS

double as_typed(float bound) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, bound);
    // Starts as the widened bound, because from_chars leaves its output untouched when it cannot
    // parse the text.
    double out = bound;
    std::from_chars(text, written.ptr, out);  // independent of the locale, unlike strtod
    return out;
}

}  // namespace records
