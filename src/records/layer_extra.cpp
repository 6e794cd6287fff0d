/*
 * Turns the JSON record of a text or shape layer into a LayerExtra and back. Reading runs from a
 * kept block's bytes through a strict parse into read_text and read_shape, whose helpers throw
 * Fail at the first wrong value; parse_layer_extra catches it, so a half-read record never gets
 * out. Keys the readers don't declare are gathered in the `other` members and written back after
 * the declared ones. bring_into_range runs after reading and again before writing, so both
 * directions keep the same bounds.
 */
#include "records/layer_extra.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "records/json_map.h"

namespace records {
namespace {

// This table and the next are indexed by enum value both ways: name_index yields a position that
// is cast to the enum, and layer_extra_json looks the name up by it. Reordering one without its
// enum would change what stored records mean.
constexpr const char* kAlignNames[] = {"left", "center", "right"};
constexpr const char* kShapeNames[] = {"rect", "round-rect", "ellipse", "polygon", "line"};

// Gets the shortest digits that read back from to_chars in scientific form, then places the
// decimal point by hand. lo and hi are the inclusive exponent range for plain notation.
template <class F>
std::string format_number(F v, int lo, int hi) {
    // JSON has no NaN or infinity. A record's own numeric fields don't end up here as null,
    // because bring_into_range replaces such values first.
    if (!std::isfinite(v)) return "null";
    // The shortest scientific form of a double takes at most 24 characters, so to_chars cannot run
    // out of room.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, r.ptr);  // "-1.5e-07"
    bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    auto e_at = sci.find('e');
    std::string digits = sci.substr(0, e_at);
    // stoi accepts the sign and the padding zero, so "-07" gives -7.
    int exponent = std::stoi(sci.substr(e_at + 1));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    std::string out = negative ? "-" : "";
    if (exponent >= lo && exponent <= hi) {
        // For 0.00015 the digits are "15" and the exponent is -4, so three zeros follow "0." and
        // the digits come last.
        if (exponent < 0) {
            out += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        } else if (std::size_t(exponent) + 1 >= digits.size()) {
            // For 1500 the digits "15" with exponent 3 need four places before the point: two
            // zeros are added, giving "1500.0".
            out += digits + std::string(std::size_t(exponent) + 1 - digits.size(), '0') + ".0";
        } else {
            // The point falls inside the digits: "125" with exponent 1 splits into "12.5".
            out += digits.substr(0, std::size_t(exponent) + 1) + "." +
                   digits.substr(std::size_t(exponent) + 1);
        }
    } else {
        // A single digit gets no point, and the exponent loses its padding: 1e20 gives "1e+20",
        // 1.5e-07 gives "1.5e-7".
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    }
    return out;
}

// An infinity takes the fallback too, not the nearer bound. The test comes first because clamp
// would pass a NaN through.
double bound(double v, double lo, double hi, double nan) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : nan;
}
float boundf(float v, float lo, float hi, float nan) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : nan;
}

void bound_rgb(Rgb& c) {
    for (float& f : c) f = boundf(f, 0, 1, 0);
}

// ---- reading: any wrong type or shape makes the whole record unreadable ---------------------

struct Fail {};

// Null counts as absent here, so this serves just the values that may be empty: the two top-level
// parts, width, fill, stroke and path.
const Json* opt(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}
// A null is returned as it stands and then fails the type check the caller applies to it.
const Json& req(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) throw Fail{};
    return *it;
}
double num(const Json& v) {
    if (!v.is_number()) throw Fail{};
    return v.get<double>();
}
bool flag(const Json& v) {
    if (!v.is_boolean()) throw Fail{};
    return v.get<bool>();
}
std::string str(const Json& v) {
    if (!v.is_string()) throw Fail{};
    return v.get<std::string>();
}
// A number too large for a float becomes an infinity here, which bring_into_range later turns into
// 0.
Rgb rgb(const Json& v) {
    if (!v.is_array() || v.size() != 3) throw Fail{};
    return {map::to_f32(num(v[0])), map::to_f32(num(v[1])), map::to_f32(num(v[2]))};
}
// The match is exact, including case. An unknown name fails the whole record instead of falling
// back to a default.
template <std::size_t N>
std::size_t name_index(const Json& v, const char* const (&names)[N]) {
    std::string s = str(v);
    for (std::size_t i = 0; i < N; ++i)
        if (s == names[i]) return i;
    throw Fail{};
}
// Keeps unknown keys so that rewriting a record does not lose them. The declared list must name
// each key the reader handles: one left out would be written twice, once from its field and once
// from `other`.
Json others(const Json& obj, std::initializer_list<const char*> declared) {
    Json o = Json::object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (std::find_if(declared.begin(), declared.end(),
                         [&](const char* d) { return it.key() == d; }) == declared.end())
            o[it.key()] = it.value();
    return o;
}

// Null stands for absent only where the record allows it; elsewhere it is a wrong type.
const Json* present(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Optional fields that are absent keep the defaults of TextSpec. A missing "bold" stays false,
// while a "bold" that is null fails the record.
TextSpec read_text(const Json& o) {
    if (!o.is_object()) throw Fail{};
    TextSpec t;
    t.text = str(req(o, "text"));
    t.font = str(req(o, "font"));
    t.size = map::to_f32(num(req(o, "size")));
    t.color = rgb(req(o, "color"));
    if (auto* v = present(o, "bold")) t.bold = flag(*v);
    if (auto* v = present(o, "italic")) t.italic = flag(*v);
    if (auto* v = present(o, "align")) t.align = TextAlign(name_index(*v, kAlignNames));
    t.x = num(req(o, "x"));
    t.y = num(req(o, "y"));
    if (auto* v = present(o, "tracking")) t.tracking = map::to_f32(num(*v));
    if (auto* v = present(o, "leading")) t.leading = map::to_f32(num(*v));
    if (auto* v = opt(o, "width")) t.width = num(*v);
    t.other = others(o, {"text", "font", "size", "color", "bold", "italic", "align", "x", "y",
                         "tracking", "leading", "width"});
    return t;
}

ShapeSpec read_shape(const Json& o) {
    if (!o.is_object()) throw Fail{};
    ShapeSpec s;
    s.kind = ShapeKind(name_index(req(o, "kind"), kShapeNames));
    s.x0 = num(req(o, "x0"));
    s.y0 = num(req(o, "y0"));
    s.x1 = num(req(o, "x1"));
    s.y1 = num(req(o, "y1"));
    if (auto* v = present(o, "radius")) s.radius = num(*v);
    if (auto* v = present(o, "sides")) {
        // Negative numbers and fractions fail the record, whereas a count such as 0 or 500 is read
        // and later clamped.
        if (!v->is_number_unsigned() || v->get<std::uint64_t>() > UINT32_MAX) throw Fail{};
        s.sides = std::uint32_t(v->get<std::uint64_t>());
    }
    if (auto* v = opt(o, "fill")) s.fill = rgb(*v);
    if (auto* v = opt(o, "stroke")) s.stroke = rgb(*v);
    if (auto* v = present(o, "stroke_width")) s.stroke_width = num(*v);
    if (auto* v = present(o, "dashed")) s.dashed = flag(*v);
    if (auto* v = opt(o, "path")) s.path = str(*v);
    s.other = others(o, {"kind", "x0", "y0", "x1", "y1", "radius", "sides", "fill", "stroke",
                         "stroke_width", "dashed", "path"});
    return s;
}

// The float overload matters: 0.1f is written as 0.1, while widening it to double first would give
// 0.10000000149011612.
void write_rgb(common::JsonWriter& w, const Rgb& c) {
    w.begin_array();
    for (float f : c) w.raw_number(format_record_number(f));
    w.end_array();
}

// Adds members to an object the caller has already opened. It and write_record_value call each
// other for nested values.
void write_others(common::JsonWriter& w, const Json& other) {
    for (auto it = other.begin(); it != other.end(); ++it) {
        w.key(it.key());
        write_record_value(w, it.value());
    }
}

}  // namespace

// 1e15 is still written in plain form, as "1000000000000000.0"; 1e16 becomes "1e+16".
std::string format_record_number(double v) {
    return format_number(v, -5, 15);
}
std::string format_record_number(float v) {
    return format_number(v, -6, 12);
}

// Floating-point numbers get the record notation at any depth; integers, strings, booleans and
// null go to the writer unchanged. The recursion is as deep as the value nests.
void write_record_value(common::JsonWriter& w, const Json& v) {
    switch (v.type()) {
        case Json::value_t::object:
            w.begin_object();
            write_others(w, v);
            w.end_object();
            return;
        case Json::value_t::array:
            w.begin_array();
            for (const auto& e : v) write_record_value(w, e);
            w.end_array();
            return;
        case Json::value_t::number_float:
            w.raw_number(format_record_number(v.get<double>()));
            return;
        default:
            w.value(v);
            return;
    }
}

// Counts the bytes that start a character and cuts just before the start of character n + 1, so no
// sequence is split. With "aéb" and n = 2, the two bytes of é count once and the cut falls at byte
// 3, before "b".
void truncate_chars(std::string& text, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count == n) {
            text.resize(i);
            return;
        }
        ++count;
    }
}

TextSpec default_text_spec() {
    return TextSpec{};
}

// Running this twice gives the same result as once, so a record that was bounded on reading can be
// bounded again on writing.
void bring_into_range(LayerExtra& e) {
    if (e.text) {
        TextSpec& t = *e.text;
        truncate_chars(t.text, 20000);
        truncate_chars(t.font, 200);
        t.size = boundf(t.size, 1, 2000, 48);
        bound_rgb(t.color);
        t.x = bound(t.x, -1e6, 1e6, 0);
        t.y = bound(t.y, -1e6, 1e6, 0);
        t.tracking = boundf(t.tracking, -500, 2000, 0);
        t.leading = boundf(t.leading, 0, 10, 0);
        // A width below 1 or not finite is dropped, not raised to a bound: 0.5 leaves the text
        // without a width, while 5e6 becomes 1e6.
        if (t.width && !(std::isfinite(*t.width) && *t.width >= 1)) t.width.reset();
        if (t.width) t.width = std::min(*t.width, 1e6);
    }
    if (e.shape) {
        ShapeSpec& s = *e.shape;
        s.x0 = bound(s.x0, -1e6, 1e6, 0);
        s.y0 = bound(s.y0, -1e6, 1e6, 0);
        s.x1 = bound(s.x1, -1e6, 1e6, 0);
        s.y1 = bound(s.y1, -1e6, 1e6, 0);
        s.radius = bound(s.radius, 0, 1e6, 0);
        s.sides = std::clamp<std::uint32_t>(s.sides, 3, 100);
        if (s.fill) bound_rgb(*s.fill);
        if (s.stroke) bound_rgb(*s.stroke);
        s.stroke_width = bound(s.stroke_width, 0, 1000, 0);
        // The limit counts bytes. An overlong path is dropped whole, unlike text and font, which
        // are shortened.
        if (s.path && s.path->size() > 262144) s.path.reset();
    }
}

std::optional<LayerExtra> parse_layer_extra(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxExtraBytes) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto first = text.find_first_not_of(" \t\n\r");
    // Only an object can be a record. Empty or blank input ends here as well, since no first
    // character is found.
    if (first == std::string_view::npos || text[first] != '{') return std::nullopt;
    auto parsed = common::parse_json_strict(text, {.max_depth = 127});
    if (!parsed) return std::nullopt;
    // Fail comes from the helpers above, Json::exception from the library's own accessors; either
    // makes the record unreadable.
    try {
        const Json& o = *parsed;
        LayerExtra e;
        if (auto* t = opt(o, "text")) e.text = read_text(*t);
        if (auto* s = opt(o, "shape")) e.shape = read_shape(*s);
        e.other = others(o, {"text", "shape"});
        bring_into_range(e);
        return e;
    } catch (const Fail&) {
        return std::nullopt;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<LayerExtra> read_layer_extra(const std::vector<raster::KeptBlock>& blocks) {
    // The first block with the key decides. If it has no bytes or does not parse, later blocks
    // with the same key are not tried.
    for (const auto& b : blocks)
        if (b.key == kLayerExtraKey) return b.bytes ? parse_layer_extra(*b.bytes) : std::nullopt;
    return std::nullopt;
}

// Bounds a copy, so the caller's record keeps its values even where the written ones differ.
std::string layer_extra_json(const LayerExtra& in) {
    LayerExtra e = in;
    bring_into_range(e);
    common::JsonWriter w(common::JsonWriter::Layout::compact);
    w.begin_object();
    if (e.text) {
        const TextSpec& t = *e.text;
        w.key("text").begin_object();
        w.key("text").string(t.text);
        w.key("font").string(t.font);
        w.key("size").raw_number(format_record_number(t.size));
        w.key("color");
        write_rgb(w, t.color);
        w.key("bold").boolean(t.bold);
        w.key("italic").boolean(t.italic);
        // The remainder keeps the index inside the table whatever number the enum holds; the shape
        // kind below does the same with its five names.
        w.key("align").string(kAlignNames[std::size_t(t.align) % 3]);
        w.key("x").raw_number(format_record_number(t.x));
        w.key("y").raw_number(format_record_number(t.y));
        w.key("tracking").raw_number(format_record_number(t.tracking));
        w.key("leading").raw_number(format_record_number(t.leading));
        // An absent width is left out, while an absent fill or stroke is written as null. Both
        // forms read back as absent through opt.
        if (t.width) w.key("width").raw_number(format_record_number(*t.width));
        write_others(w, t.other);
        w.end_object();
    }
    if (e.shape) {
        const ShapeSpec& s = *e.shape;
        w.key("shape").begin_object();
        w.key("kind").string(kShapeNames[std::size_t(s.kind) % 5]);
        w.key("x0").raw_number(format_record_number(s.x0));
        w.key("y0").raw_number(format_record_number(s.y0));
        w.key("x1").raw_number(format_record_number(s.x1));
        w.key("y1").raw_number(format_record_number(s.y1));
        w.key("radius").raw_number(format_record_number(s.radius));
        w.key("sides").u64(s.sides);
        w.key("fill");
        if (s.fill)
            write_rgb(w, *s.fill);
        else
            w.null();
        w.key("stroke");
        if (s.stroke)
            write_rgb(w, *s.stroke);
        else
            w.null();
        w.key("stroke_width").raw_number(format_record_number(s.stroke_width));
        w.key("dashed").boolean(s.dashed);
        if (s.path) w.key("path").string(*s.path);
        write_others(w, s.other);
        w.end_object();
    }
    write_others(w, e.other);
    w.end_object();
    return w.take();
}

// The JSON is built and measured before the blocks are touched, which is what lets a refusal leave
// the layer as it was.
bool write_layer_extra(raster::Layer& layer, const std::optional<LayerExtra>& extra) {
    std::optional<std::string> bytes;
    if (extra && !extra->empty()) {
        bytes = layer_extra_json(*extra);
        if (bytes->size() > kMaxExtraBytes) return false;
    }
    auto& blocks = layer.kept_blocks;
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [](const raster::KeptBlock& b) { return b.key == kLayerExtraKey; }),
                 blocks.end());
    // The new block goes to the end of the list, whatever place the old one had.
    if (bytes)
        blocks.push_back({kLayerExtraKey, std::make_shared<const std::vector<std::uint8_t>>(
                                              bytes->begin(), bytes->end())});
    return true;
}

}  // namespace records
