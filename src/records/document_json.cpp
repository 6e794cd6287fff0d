/*
 * Turns a raster document into a JSON record plus a set of chunks holding its tiles and binary
 * blocks, and builds the document back from the two. Reading takes two passes: the read functions
 * check the JSON's shape and fill plain record structs, then the build functions check values,
 * fetch chunks by id and make the raster objects. Writing walks the document once, adds bytes to
 * the chunk set and puts their ids in the JSON. Structural faults end a read with an error text,
 * while many stray numbers are clamped or replaced. Name tables tie the JSON's words to enum
 * values by position, in both directions.
 */
#include "records/document_json.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "common/utf8.h"
#include "picture_io/colour/profile.h"
#include "raster/svg_path.h"
#include "records/adjustment.h"
#include "records/json_map.h"

namespace records {

using namespace map;
using raster::ColourMode;
using raster::Layer;
using raster::SampleDepth;
using raster::TiledImage;

namespace {

// The position of a name is the value of its enumerator: writing indexes the table with the enum
// and parsing casts the index back. Reordering a table or its enum alone would silently change
// what stored documents mean.
constexpr const char* kModeNames[] = {"gray", "rgb", "cmyk", "lab"};
constexpr const char* kDepthNames[] = {"u8", "u16", "f16", "f32"};
// The functions that use this table have its length, 28, written into them, so a new blend mode
// needs those numbers changed as well.
constexpr const char* kBlendNames[] = {
    "pass-through",  "normal",       "dissolve",   "darken",     "multiply",    "color-burn",
    "linear-burn",   "darker-color", "lighten",    "screen",     "color-dodge", "linear-dodge",
    "lighter-color", "overlay",      "soft-light", "hard-light", "vivid-light", "linear-light",
    "pin-light",     "hard-mix",     "difference", "exclusion",  "subtract",    "divide",
    "hue",           "saturation",   "color",      "luminosity"};
// The index found here becomes LayerRec::kind. The key table and the switch in read_kind_part and
// the switch in build_layer rely on the same order.
constexpr const char* kKindNames[] = {"pixel", "group", "adjustment",     "fill",
                                      "text",  "smart", "kept-adjustment"};
constexpr const char* kGradientNames[] = {"linear", "radial", "angle", "reflected", "diamond"};

// Counts layers at every depth together, groups included, not the layers of one group.
constexpr std::size_t kMaxLayers = 10'000;
// Top-level layers have nesting 0, so layers at 0 to 64 are accepted.
constexpr std::uint64_t kMaxNesting = 64;
// Bounds a tile's column and row in either direction, counted in tiles and not in pixels.
constexpr std::int64_t kTileReach = 1'048'576;
// Bounds the SVG text of one vector mask, in bytes.
constexpr std::size_t kMaxVectorPath = 4'194'304;

// ---- small helpers -------------------------------------------------------------------------

float clamp01_or_one(float v) {
    // Infinities count as missing and not as far out of range: 1.7 gives 1 and -0.2 gives 0, but
    // minus infinity gives 1.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
// Keeps a scale away from zero: 0 or a negative value becomes 0.01, while NaN and the infinities
// become 1.
float scale_fix(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.01f, 100.0f) : 1.0f;
}

// A block key as text: UTF-8 when its bytes are, else each byte as the code point U+00XX, so
// that foreign keys read back as the same four bytes.
std::string key_text(const std::array<char, 4>& key) {
    std::string_view k(key.data(), 4);
    // Bytes that are not valid UTF-8 include at least one of 0x80 or above, which takes two bytes
    // below. That form is therefore 5 to 8 bytes long, and key_bytes can tell the two forms apart
    // by length alone.
    if (common::is_valid_utf8(k)) return std::string(k);
    std::string s;
    for (char c : k) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            s.push_back(c);
        } else {
            // Two-byte UTF-8 for a code point from U+0080 to U+00FF: byte 0xE9 becomes 0xC3 0xA9.
            s.push_back(char(0xC0 | (u >> 6)));
            s.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return s;
}

// The inverse of key_text. A text of exactly four bytes is the key itself; another length must
// decode to exactly four code points, or there is no key.
std::optional<std::array<char, 4>> key_bytes(std::string_view text) {
    std::array<char, 4> key{};
    if (text.size() == 4) {
        std::copy(text.begin(), text.end(), key.begin());
        return key;
    }
    // Four code points up to U+00FF stand for four bytes.
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        // Checked before the byte is stored, since a fifth one would land past the end of key.
        if (n == 4) return std::nullopt;
        if (c < 0x80) {
            key[n++] = char(c);
            i += 1;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // The lead bytes 0xC2 and 0xC3 cover exactly U+0080 to U+00FF, so the result fits one
            // byte: 0xC3 0xA9 gives 0xC0 | 0x29 = 0xE9.
            key[n++] = char(((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    // Too few code points end here, the empty text among them; key would otherwise be padded with
    // zero bytes.
    if (n != 4) return std::nullopt;
    return key;
}

// ---- records read from JSON (shape only; checks come when building) ---------------------------

struct ImageRec {
    // Both stay text during the shape pass; build_image turns them into enum values and reports
    // unknown names.
    std::string mode, depth;
    bool alpha = false;
    float def = 0;
    // Column, row and chunk id, in the order of the JSON. The same place may occur twice;
    // build_image lets the later one win.
    std::vector<std::tuple<std::int32_t, std::int32_t, ChunkId>> tiles;
};

// A mask record has to carry all four of its keys, so these defaults do not stand in for keys left
// out of the JSON.
struct MaskRec {
    ImageRec image;
    bool enabled = true, linked = true;
    float density = 1;
};

struct VectorMaskRec {
    // SVG path text as it stood in the JSON; build_layer limits its length and parses it.
    std::string path;
    raster::FillRule rule = raster::FillRule::nonzero;
    bool enabled = true, invert = false;
};

struct GradientRec {
    raster::GradientKind kind = raster::GradientKind::linear;
    float angle = 0, scale = 1;
    bool reverse = false;
    // Position first, then the colour with as many values as the JSON gave; fit_colour brings it
    // to the document's channel count later.
    std::vector<std::pair<float, std::vector<float>>> stops;
    // Position first, then the opacity at that position.
    std::vector<std::pair<float, float>> opacity;
    float ox = 0, oy = 0;
};

// One struct for all three variants: color belongs to variant 0, gradient to 1, and pattern with
// width, height and scale to 2. Fields of the other variants keep their defaults and are not read
// when building.
struct FillRec {
    int variant = 0;  // solid, gradient, pattern
    std::vector<float> color;
    GradientRec gradient;
    ImageRec pattern;
    std::uint32_t width = 0, height = 0;
    float scale = 1;
};

// When embedded is set, name and bytes count; otherwise path alone does.
struct SourceRec {
    bool embedded = true;
    std::string name;
    ChunkId bytes;
    std::string path;
};

// A layer as its JSON describes it. The fields before kind are common to all layers; of those
// after it, a layer fills just the ones its kind calls for.
struct LayerRec {
    std::uint32_t id = 0;
    std::string name;
    bool visible = true, clipped = false;
    float opacity = 1, fill_opacity = 1;
    raster::BlendMode blend = raster::BlendMode::normal;
    raster::LayerLocks locks;
    std::optional<MaskRec> mask;
    std::optional<VectorMaskRec> vector_mask;
    std::vector<std::pair<std::string, ChunkId>> kept;

    int kind = 0;
    ImageRec image;
    std::vector<LayerRec> children;
    bool open = true;
    // Shared and constant, so the built layer points at this same object and does not copy it.
    std::shared_ptr<const Adjustment> adjustment;
    FillRec fill;
    std::string text;
    // Serves two kinds: a text layer may leave it empty, but a kept adjustment has it set once
    // read_kind_part succeeds.
    std::optional<ChunkId> data;
    SourceRec source;
    std::string key;
};

// Reads [column, row, id]. The full 32-bit range passes here; build_image applies the narrower
// reach.
R<std::tuple<std::int32_t, std::int32_t, ChunkId>> read_triple(const Json& v) {
    if (!v.is_array()) return err(wrong_type(v, "a tile triple", "tiles"));
    if (v.size() != 3) return err(wrong_length(v.size(), 3, "a tile triple"));
    auto c = integer(v[0], "tiles", INT32_MIN, INT32_MAX);
    if (!c) return err(c.error());
    auto r = integer(v[1], "tiles", INT32_MIN, INT32_MAX);
    if (!r) return err(r.error());
    auto id = chunk_id(v[2], "tiles");
    if (!id) return err(id.error());
    return std::make_tuple(std::int32_t(*c), std::int32_t(*r), *id);
}

// Shape check for one image, used for layers, masks, patterns and the selection. Keys it does not
// know are skipped, and whether the tiles exist and fit the format is left to build_image.
R<ImageRec> read_image_rec(const Json& v, std::string_view key) {
    if (!v.is_object()) return err(wrong_type(v, "an image record", key));
    ImageRec img;
    // The numbers given to mark and first_missing are positions in this list. The names, the
    // branches below and the set of required positions have to change together.
    Seen<3> seen{{"format", "default", "tiles"}};
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        const Json& x = it.value();
        if (k == "format") {
            LUMARA_TRY(seen.mark(k, 0));
            if (!x.is_object()) return err(wrong_type(x, "a format record", k));
            Seen<3> f{{"mode", "depth", "alpha"}};
            for (auto jt = x.begin(); jt != x.end(); ++jt) {
                if (jt.key() == "mode") {
                    LUMARA_TRY(f.mark(jt.key(), 0));
                    img.mode = LUMARA_TRY(string(jt.value(), "mode"));
                } else if (jt.key() == "depth") {
                    LUMARA_TRY(f.mark(jt.key(), 1));
                    img.depth = LUMARA_TRY(string(jt.value(), "depth"));
                } else if (jt.key() == "alpha") {
                    LUMARA_TRY(f.mark(jt.key(), 2));
                    img.alpha = LUMARA_TRY(boolean(jt.value(), "alpha"));
                }
            }
            // All three format keys are required, alpha too, although ImageRec has a default for
            // it.
            if (auto m = f.first_missing({0, 1, 2})) return err(*m);
        } else if (k == "default") {
            LUMARA_TRY(seen.mark(k, 1));
            img.def = LUMARA_TRY(f32(x, k));
        } else if (k == "tiles") {
            LUMARA_TRY(seen.mark(k, 2));
            if (!x.is_array()) return err(wrong_type(x, "an array", k));
            img.tiles.reserve(x.size());
            for (const auto& t : x) img.tiles.push_back(LUMARA_TRY(read_triple(t)));
        }
    }
    if (auto m = seen.first_missing({0, 1, 2})) return err(*m);
    return img;
}

// Accepts a list of any length, even an empty one, because the document's channel count is not
// known in this pass.
R<std::vector<float>> read_colour(const Json& v, std::string_view key) {
    if (!v.is_array()) return err(wrong_type(v, "a colour list", key));
    std::vector<float> c;
    c.reserve(v.size());
    for (const auto& x : v) c.push_back(LUMARA_TRY(f32(x, key)));
    return c;
}

// Used for opacity stops, as position and opacity, and for the gradient's offset, as x and y.
R<std::pair<float, float>> read_pair(const Json& v, std::string_view key) {
    if (!v.is_array()) return err(wrong_type(v, "a pair of numbers", key));
    if (v.size() != 2) return err(wrong_length(v.size(), 2, "a pair"));
    return std::make_pair(LUMARA_TRY(f32(v[0], key)), LUMARA_TRY(f32(v[1], key)));
}

// All seven keys are required. Empty or overlong lists of stops pass here and are judged in
// build_layer.
R<GradientRec> read_gradient(const Json& v) {
    if (!v.is_object()) return err(wrong_type(v, "a gradient record", "gradient"));
    GradientRec g;
    Seen<7> seen{{"kind", "angle", "scale", "reverse", "stops", "opacity", "offset"}};
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        const Json& x = it.value();
        if (k == "kind") {
            LUMARA_TRY(seen.mark(k, 0));
            if (!x.is_string()) return err(wrong_type(x, "a gradient kind", k));
            const auto& name = x.get_ref<const std::string&>();
            auto f = std::find(std::begin(kGradientNames), std::end(kGradientNames), name);
            if (f == std::end(kGradientNames))
                return err(unknown_variant(name, k,
                                           {"linear", "radial", "angle", "reflected", "diamond"}));
            // The distance from the table's start is the enum value: "angle" is at position 2 and
            // becomes GradientKind(2).
            g.kind = raster::GradientKind(f - std::begin(kGradientNames));
        } else if (k == "angle") {
            LUMARA_TRY(seen.mark(k, 1));
            g.angle = LUMARA_TRY(f32(x, k));
        } else if (k == "scale") {
            LUMARA_TRY(seen.mark(k, 2));
            g.scale = LUMARA_TRY(f32(x, k));
        } else if (k == "reverse") {
            LUMARA_TRY(seen.mark(k, 3));
            g.reverse = LUMARA_TRY(boolean(x, k));
        } else if (k == "stops") {
            LUMARA_TRY(seen.mark(k, 4));
            if (!x.is_array()) return err(wrong_type(x, "an array", k));
            for (const auto& s : x) {
                if (!s.is_object()) return err(wrong_type(s, "a colour stop", k));
                // Each stop gets its own record of keys met, since position and color occur once
                // per stop and not once per gradient.
                Seen<2> ss{{"position", "color"}};
                std::pair<float, std::vector<float>> stop;
                for (auto jt = s.begin(); jt != s.end(); ++jt) {
                    if (jt.key() == "position") {
                        LUMARA_TRY(ss.mark(jt.key(), 0));
                        stop.first = LUMARA_TRY(f32(jt.value(), "position"));
                    } else if (jt.key() == "color") {
                        LUMARA_TRY(ss.mark(jt.key(), 1));
                        stop.second = LUMARA_TRY(read_colour(jt.value(), "color"));
                    }
                }
                if (auto m = ss.first_missing({0, 1})) return err(*m);
                g.stops.push_back(std::move(stop));
            }
        } else if (k == "opacity") {
            LUMARA_TRY(seen.mark(k, 5));
            if (!x.is_array()) return err(wrong_type(x, "an array", k));
            // Opacity stops are bare pairs in the JSON, unlike colour stops, which are objects
            // with named keys.
            for (const auto& s : x) g.opacity.push_back(LUMARA_TRY(read_pair(s, k)));
        } else if (k == "offset") {
            LUMARA_TRY(seen.mark(k, 6));
            auto p = LUMARA_TRY(read_pair(x, k));
            g.ox = p.first;
            g.oy = p.second;
        }
    }
    if (auto m = seen.first_missing({0, 1, 2, 3, 4, 5, 6})) return err(*m);
    return g;
}

using Entries = std::vector<std::pair<const std::string*, const Json*>>;

// Gathers a tagged record's entries with the tag taken out.
R<std::pair<std::string, Entries>> tagged(const Json& v, std::string_view what) {
    // The entries returned are pointers into v, so v has to outlive them. The callers use them up
    // while they still hold v.
    if (!v.is_object()) return err(wrong_type(v, what, ""));
    std::optional<std::string> tag;
    // The tag decides how the other keys read but may stand after them, so those are gathered
    // first and interpreted once the tag is known.
    Entries rest;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "kind") {
            if (tag) return err(duplicate("kind"));
            if (!it.value().is_string()) return err(wrong_type(it.value(), "a kind name", "kind"));
            tag = it.value().get<std::string>();
        } else {
            rest.emplace_back(&it.key(), &it.value());
        }
    }
    if (!tag) return err(missing("kind"));
    return std::make_pair(*tag, std::move(rest));
}

// Reads the tag first and then the keys of that variant alone. A key of another variant, such as
// color in a gradient fill, is ignored.
R<FillRec> read_fill(const Json& v) {
    auto t = LUMARA_TRY(tagged(v, "a fill record"));
    FillRec f;
    if (t.first == "solid") {
        f.variant = 0;
        Seen<1> s{{"color"}};
        for (auto [k, x] : t.second)
            if (*k == "color") {
                LUMARA_TRY(s.mark(*k, 0));
                f.color = LUMARA_TRY(read_colour(*x, "color"));
            }
        if (auto m = s.first_missing({0})) return err(*m);
    } else if (t.first == "gradient") {
        f.variant = 1;
        Seen<1> s{{"gradient"}};
        for (auto [k, x] : t.second)
            if (*k == "gradient") {
                LUMARA_TRY(s.mark(*k, 0));
                f.gradient = LUMARA_TRY(read_gradient(*x));
            }
        if (auto m = s.first_missing({0})) return err(*m);
    } else if (t.first == "pattern") {
        f.variant = 2;
        Seen<4> s{{"pattern", "width", "height", "scale"}};
        // Size and scale are taken as they come; build_layer refuses a bad size and corrects a bad
        // scale.
        for (auto [k, x] : t.second) {
            if (*k == "pattern") {
                LUMARA_TRY(s.mark(*k, 0));
                f.pattern = LUMARA_TRY(read_image_rec(*x, "pattern"));
            } else if (*k == "width") {
                LUMARA_TRY(s.mark(*k, 1));
                f.width = LUMARA_TRY(u32(*x, "width"));
            } else if (*k == "height") {
                LUMARA_TRY(s.mark(*k, 2));
                f.height = LUMARA_TRY(u32(*x, "height"));
            } else if (*k == "scale") {
                LUMARA_TRY(s.mark(*k, 3));
                f.scale = LUMARA_TRY(f32(*x, "scale"));
            }
        }
        if (auto m = s.first_missing({0, 1, 2, 3})) return err(*m);
    } else {
        return err(unknown_variant(t.first, "kind", {"solid", "gradient", "pattern"}));
    }
    return f;
}

// An embedded source names the chunk with its bytes, a linked one holds just a path; the path is
// not opened here.
R<SourceRec> read_source(const Json& v) {
    auto t = LUMARA_TRY(tagged(v, "a source record"));
    SourceRec s;
    if (t.first == "embedded") {
        Seen<2> seen{{"name", "bytes"}};
        for (auto [k, x] : t.second) {
            if (*k == "name") {
                LUMARA_TRY(seen.mark(*k, 0));
                s.name = LUMARA_TRY(string(*x, "name"));
            } else if (*k == "bytes") {
                LUMARA_TRY(seen.mark(*k, 1));
                s.bytes = LUMARA_TRY(chunk_id(*x, "bytes"));
            }
        }
        if (auto m = seen.first_missing({0, 1})) return err(*m);
    } else if (t.first == "linked") {
        s.embedded = false;
        Seen<1> seen{{"path"}};
        for (auto [k, x] : t.second)
            if (*k == "path") {
                LUMARA_TRY(seen.mark(*k, 0));
                s.path = LUMARA_TRY(string(*x, "path"));
            }
        if (auto m = seen.first_missing({0})) return err(*m);
    } else {
        return err(unknown_variant(t.first, "kind", {"embedded", "linked"}));
    }
    return s;
}

// Declared ahead because the two functions call each other: a group's children are layers again.
R<LayerRec> read_layer_rec(const Json& v, std::size_t nesting);

// Reads what depends on the layer's kind. rest holds the entries read_layer_rec did not know, kind
// itself among them. The first loop finds the kind and the second reads its keys, so their order
// in the JSON does not matter.
R<bool> read_kind_part(LayerRec& l, const Entries& rest, std::size_t nesting) {
    const Json* kind = nullptr;
    for (auto [k, x] : rest)
        if (*k == "kind") {
            if (kind) return err(duplicate("kind"));
            kind = x;
        }
    if (!kind) return err(missing("kind"));
    if (!kind->is_string()) return err(wrong_type(*kind, "a layer kind", "kind"));
    const auto& name = kind->get_ref<const std::string&>();
    auto f = std::find(std::begin(kKindNames), std::end(kKindNames), name);
    if (f == std::end(kKindNames))
        return err(unknown_variant(
            name, "kind",
            {"pixel", "group", "adjustment", "fill", "text", "smart", "kept-adjustment"}));
    l.kind = int(f - std::begin(kKindNames));
    // Keys each kind has, in table order; the first is the first required.
    static const std::vector<std::vector<const char*>> keys = {
        {"image"},      {"children", "open"},      {"adjustment"},
        {"fill"},       {"image", "text", "data"}, {"image", "source"},
        {"key", "data"}};
    // The key's place in this row is the i tested in the switch below, so reordering a row would
    // store values in the wrong fields.
    const auto& mine = keys[std::size_t(l.kind)];
    std::vector<bool> seen(mine.size());
    for (auto [k, x] : rest) {
        const std::string& key = *k;  // clang 14 cannot capture a structured binding
        auto at = std::find_if(mine.begin(), mine.end(), [&](const char* n) { return key == n; });
        // Keys that belong to another kind are passed over, such as text on a pixel layer, and so
        // are wholly unknown ones.
        if (at == mine.end()) continue;
        std::size_t i = std::size_t(at - mine.begin());
        if (seen[i]) return err(duplicate(*k));
        seen[i] = true;
        const Json& val = *x;
        switch (l.kind) {
            case 0:
                l.image = LUMARA_TRY(read_image_rec(val, "image"));
                break;
            case 1:
                if (i == 0) {
                    if (!val.is_array()) return err(wrong_type(val, "an array", "children"));
                    // Nesting is bounded here already, so a hostile tree cannot exhaust the stack.
                    if (nesting + 1 > kMaxNesting + 1)
                        return err(std::string("groups nest too deep"));
                    // Children of a layer at nesting 64 are still read, at 65. A group at 65 fails
                    // the test above, and a layer of another kind at 65 is refused by build_layer.
                    for (const auto& c : val)
                        l.children.push_back(LUMARA_TRY(read_layer_rec(c, nesting + 1)));
                } else {
                    l.open = LUMARA_TRY(boolean(val, "open"));
                }
                break;
            case 2: {
                // Its error text goes up unchanged. On success adjustment is not null, which
                // build_layer relies on when it dereferences the pointer.
                auto a = read_adjustment_json(val);
                if (!a) return err(a.error());
                l.adjustment = std::make_shared<const Adjustment>(std::move(*a));
                break;
            }
            case 3:
                l.fill = LUMARA_TRY(read_fill(val));
                break;
            case 4:
                if (i == 0)
                    l.image = LUMARA_TRY(read_image_rec(val, "image"));
                else if (i == 1)
                    l.text = LUMARA_TRY(string(val, "text"));
                else
                    l.data = LUMARA_TRY(optional_chunk_id(val, "data"));
                break;
            case 5:
                if (i == 0)
                    l.image = LUMARA_TRY(read_image_rec(val, "image"));
                else
                    l.source = LUMARA_TRY(read_source(val));
                break;
            // Both keys are required for this kind, and data is read as a plain id and not as an
            // optional one, so build_layer may dereference it without a test.
            case 6:
                if (i == 0)
                    l.key = LUMARA_TRY(string(val, "key"));
                else
                    l.data = LUMARA_TRY(chunk_id(val, "data"));
                break;
        }
    }
    // Text data is optional; everything else a kind names is required.
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (!seen[i] && !(l.kind == 4 && i == 2)) return err(missing(mine[i]));
    return true;
}

// Reads the common keys itself and hands the rest to read_kind_part. nesting is the layer's own
// depth, 0 at the top, and is passed on to bound the recursion.
R<LayerRec> read_layer_rec(const Json& v, std::size_t nesting) {
    if (!v.is_object()) return err(wrong_type(v, "a layer record", "layers"));
    LayerRec l;
    Seen<11> seen{{"id", "name", "visible", "opacity", "fill_opacity", "blend", "clipped", "locks",
                   "mask", "vector_mask", "kept"}};
    Entries rest;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        const Json& x = it.value();
        if (k == "id") {
            LUMARA_TRY(seen.mark(k, 0));
            l.id = LUMARA_TRY(u32(x, k));
        } else if (k == "name") {
            LUMARA_TRY(seen.mark(k, 1));
            l.name = LUMARA_TRY(string(x, k));
        } else if (k == "visible") {
            LUMARA_TRY(seen.mark(k, 2));
            l.visible = LUMARA_TRY(boolean(x, k));
        } else if (k == "opacity") {
            LUMARA_TRY(seen.mark(k, 3));
            l.opacity = LUMARA_TRY(f32(x, k));
        } else if (k == "fill_opacity") {
            LUMARA_TRY(seen.mark(k, 4));
            l.fill_opacity = LUMARA_TRY(f32(x, k));
        } else if (k == "blend") {
            LUMARA_TRY(seen.mark(k, 5));
            if (!x.is_string()) return err(wrong_type(x, "a blend mode name", k));
            // The name is looked up at once, so LayerRec carries the enum value, whereas an
            // image's mode and depth stay text until they are built.
            auto b = parse_blend_mode(x.get_ref<const std::string&>());
            if (!b)
                return err("unknown variant `" + x.get<std::string>() +
                           "` for `blend`, expected a blend mode name");
            l.blend = *b;
        } else if (k == "clipped") {
            LUMARA_TRY(seen.mark(k, 6));
            l.clipped = LUMARA_TRY(boolean(x, k));
        } else if (k == "locks") {
            LUMARA_TRY(seen.mark(k, 7));
            if (!x.is_object()) return err(wrong_type(x, "a locks record", k));
            Seen<4> ls{{"transparency", "pixels", "position", "all"}};
            // Same order as the names above, so that one index serves the key, its mark and the
            // flag to set.
            bool* flags[4] = {&l.locks.transparency, &l.locks.pixels, &l.locks.position,
                              &l.locks.all};
            for (auto jt = x.begin(); jt != x.end(); ++jt)
                for (std::size_t i = 0; i < 4; ++i)
                    if (jt.key() == ls.names[i]) {
                        LUMARA_TRY(ls.mark(jt.key(), i));
                        *flags[i] = LUMARA_TRY(boolean(jt.value(), jt.key()));
                    }
            if (auto m = ls.first_missing({0, 1, 2, 3})) return err(*m);
        } else if (k == "mask") {
            LUMARA_TRY(seen.mark(k, 8));
            // Null means no mask, the same as leaving the key out. The key is marked before this
            // test, so a null counts as having met it.
            if (x.is_null()) continue;
            if (!x.is_object()) return err(wrong_type(x, "a mask record", k));
            MaskRec m;
            Seen<4> ms{{"image", "enabled", "linked", "density"}};
            for (auto jt = x.begin(); jt != x.end(); ++jt) {
                if (jt.key() == "image") {
                    LUMARA_TRY(ms.mark(jt.key(), 0));
                    m.image = LUMARA_TRY(read_image_rec(jt.value(), "image"));
                } else if (jt.key() == "enabled") {
                    LUMARA_TRY(ms.mark(jt.key(), 1));
                    m.enabled = LUMARA_TRY(boolean(jt.value(), "enabled"));
                } else if (jt.key() == "linked") {
                    LUMARA_TRY(ms.mark(jt.key(), 2));
                    m.linked = LUMARA_TRY(boolean(jt.value(), "linked"));
                } else if (jt.key() == "density") {
                    LUMARA_TRY(ms.mark(jt.key(), 3));
                    m.density = LUMARA_TRY(f32(jt.value(), "density"));
                }
            }
            // A mask may be absent, but one that is present must be complete.
            if (auto miss = ms.first_missing({0, 1, 2, 3})) return err(*miss);
            l.mask = std::move(m);
        } else if (k == "vector_mask") {
            LUMARA_TRY(seen.mark(k, 9));
            // Leaves vector_mask empty; the writer puts null here for a layer without one.
            if (x.is_null()) continue;
            if (!x.is_object()) return err(wrong_type(x, "a vector mask record", k));
            VectorMaskRec m;
            Seen<4> ms{{"path", "rule", "enabled", "invert"}};
            for (auto jt = x.begin(); jt != x.end(); ++jt) {
                if (jt.key() == "path") {
                    LUMARA_TRY(ms.mark(jt.key(), 0));
                    m.path = LUMARA_TRY(string(jt.value(), "path"));
                } else if (jt.key() == "rule") {
                    LUMARA_TRY(ms.mark(jt.key(), 1));
                    auto r = LUMARA_TRY(string(jt.value(), "rule"));
                    // Just these two spellings are accepted, the same two layer_to_json writes.
                    if (r == "non-zero")
                        m.rule = raster::FillRule::nonzero;
                    else if (r == "even-odd")
                        m.rule = raster::FillRule::even_odd;
                    else
                        return err(unknown_variant(r, "rule", {"non-zero", "even-odd"}));
                } else if (jt.key() == "enabled") {
                    LUMARA_TRY(ms.mark(jt.key(), 2));
                    m.enabled = LUMARA_TRY(boolean(jt.value(), "enabled"));
                } else if (jt.key() == "invert") {
                    LUMARA_TRY(ms.mark(jt.key(), 3));
                    m.invert = LUMARA_TRY(boolean(jt.value(), "invert"));
                }
            }
            if (auto miss = ms.first_missing({0, 1, 2, 3})) return err(*miss);
            l.vector_mask = std::move(m);
        } else if (k == "kept") {
            LUMARA_TRY(seen.mark(k, 10));
            if (!x.is_array()) return err(wrong_type(x, "an array", k));
            // Pairs of key text and chunk id keep their order, and a repeated key stays as a
            // second entry. The key text is decoded in build_layer.
            for (const auto& e : x) {
                if (!e.is_array()) return err(wrong_type(e, "a kept block pair", k));
                if (e.size() != 2) return err(wrong_length(e.size(), 2, "a kept block pair"));
                auto key = LUMARA_TRY(string(e[0], "kept"));
                auto id = LUMARA_TRY(chunk_id(e[1], "kept"));
                l.kept.emplace_back(std::move(key), id);
            }
        } else {
            // The kind may not have been met yet, so an unknown key cannot be judged here. The
            // pointers lead into v, which stays alive until read_kind_part below has used them.
            rest.emplace_back(&k, &x);
        }
    }
    // Positions 8 and 9, mask and vector_mask, are left out because they may be absent.
    if (auto m = seen.first_missing({0, 1, 2, 3, 4, 5, 6, 7, 10})) return err(*m);
    LUMARA_TRY(read_kind_part(l, rest, nesting));
    return l;
}

// The document after the shape pass. Sizes, names and resolution are unchecked, and chunk ids may
// still name chunks that are not in the set.
struct DocRec {
    std::uint32_t width = 0, height = 0;
    std::string mode, depth;
    double resolution = 72;
    std::optional<ChunkId> profile;
    // In the order icc, exif, xmp, iptc, which read_document_json repeats when it hands the blocks
    // out.
    std::array<std::optional<ChunkId>, 4> meta;
    std::vector<std::pair<std::uint16_t, ChunkId>> resources;
    std::vector<LayerRec> layers;
    std::optional<std::uint32_t> active;
    std::optional<ImageRec> selection;
};

// Reads the whole record without looking at the chunk set, so a malformed record fails before
// tiles are decoded.
R<DocRec> read_doc_rec(const Json& v) {
    if (!v.is_object()) return err(wrong_type(v, "a document record", ""));
    DocRec d;
    Seen<11> seen{{"width", "height", "mode", "depth", "resolution", "profile", "metadata",
                   "resources", "layers", "active", "selection"}};
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        const Json& x = it.value();
        if (k == "width") {
            LUMARA_TRY(seen.mark(k, 0));
            d.width = LUMARA_TRY(u32(x, k));
        } else if (k == "height") {
            LUMARA_TRY(seen.mark(k, 1));
            d.height = LUMARA_TRY(u32(x, k));
        } else if (k == "mode") {
            LUMARA_TRY(seen.mark(k, 2));
            d.mode = LUMARA_TRY(string(x, k));
        } else if (k == "depth") {
            LUMARA_TRY(seen.mark(k, 3));
            d.depth = LUMARA_TRY(string(x, k));
        } else if (k == "resolution") {
            LUMARA_TRY(seen.mark(k, 4));
            d.resolution = LUMARA_TRY(f64(x, k));
        } else if (k == "profile") {
            LUMARA_TRY(seen.mark(k, 5));
            d.profile = LUMARA_TRY(optional_chunk_id(x, k));
        } else if (k == "metadata") {
            LUMARA_TRY(seen.mark(k, 6));
            if (!x.is_object()) return err(wrong_type(x, "a metadata record", k));
            static const char* names[4] = {"icc", "exif", "xmp", "iptc"};
            Seen<4> ms{{"icc", "exif", "xmp", "iptc"}};
            // An entry missing from metadata simply stays empty; no required set is checked for
            // this record.
            for (auto jt = x.begin(); jt != x.end(); ++jt)
                for (std::size_t i = 0; i < 4; ++i)
                    if (jt.key() == names[i]) {
                        LUMARA_TRY(ms.mark(jt.key(), i));
                        d.meta[i] = LUMARA_TRY(optional_chunk_id(jt.value(), jt.key()));
                    }
        } else if (k == "resources") {
            LUMARA_TRY(seen.mark(k, 7));
            if (!x.is_array()) return err(wrong_type(x, "an array", k));
            for (const auto& e : x) {
                if (!e.is_array()) return err(wrong_type(e, "a resource pair", k));
                if (e.size() != 2) return err(wrong_length(e.size(), 2, "a resource pair"));
                // The range makes the narrowing to 16 bits on the next line exact.
                auto id = LUMARA_TRY(integer(e[0], k, 0, 65535));
                d.resources.emplace_back(std::uint16_t(id), LUMARA_TRY(chunk_id(e[1], k)));
            }
        } else if (k == "layers") {
            LUMARA_TRY(seen.mark(k, 8));
            if (!x.is_array()) return err(wrong_type(x, "an array", k));
            // The top level starts at nesting 0, the same as in read_document_json's calls to
            // build_layer.
            for (const auto& e : x) d.layers.push_back(LUMARA_TRY(read_layer_rec(e, 0)));
        } else if (k == "active") {
            LUMARA_TRY(seen.mark(k, 9));
            if (!x.is_null()) d.active = LUMARA_TRY(u32(x, k));
        } else if (k == "selection") {
            LUMARA_TRY(seen.mark(k, 10));
            if (!x.is_null()) d.selection = LUMARA_TRY(read_image_rec(x, k));
        }
    }
    // Profile, active and selection, at positions 5, 9 and 10, may be absent; for active and
    // selection null says the same.
    if (auto m = seen.first_missing({0, 1, 2, 3, 4, 6, 7, 8})) return err(*m);
    return d;
}

// ---- building -------------------------------------------------------------------------------

struct Expected {
    // While any is true the other fields are ignored. Callers fill this struct by position, so the
    // order of its fields matters.
    bool any = true;
    bool alpha = false;
    ColourMode mode = ColourMode::gray;
    SampleDepth depth = SampleDepth::u8;
};

struct BuildContext {
    // A reference, so the caller's chunk set has to outlive the context.
    const ChunkSet& chunks;
    std::shared_ptr<raster::TilePool> pool;
    // Counts up through the whole recursion and is not reset per group.
    std::size_t layers = 0;
    // The limit for one image, not for the sum over a document.
    std::uint64_t max_tiles = 0;
};

// Checks the format and limits first, then decodes tile by tile from the chunk set. The first bad
// tile fails the whole image, and what was built so far is dropped with the local image.
R<TiledImage> build_image(const BuildContext& ctx, const ImageRec& rec, const Expected& expected) {
    auto mode = parse_colour_mode(rec.mode);
    if (!mode) return err(mode.error());
    auto depth = parse_sample_depth(rec.depth);
    if (!depth) return err(depth.error());
    if (!expected.any &&
        (rec.alpha != expected.alpha || *mode != expected.mode || *depth != expected.depth))
        return err(std::string("an image has the wrong format"));
    // The default is refused when it is not finite, while opacities and scales are repaired; a
    // finite one is clamped to 0..1 below.
    if (!std::isfinite(rec.def)) return err(std::string("an image has no default"));
    // Compares the length of the list, so repeated places count each time.
    if (rec.tiles.size() > ctx.max_tiles) return err(std::string("an image has too many tiles"));
    TiledImage img(ctx.pool, *mode, *depth, rec.alpha ? 1 : 0, std::clamp(rec.def, 0.0f, 1.0f));
    // Everything a tile holds, alpha included: rgb with alpha is 4 samples a pixel, and at u16
    // that makes 8 bytes a pixel.
    const std::size_t samples =
        raster::tile_pixels * (raster::colour_channels(*mode) + (rec.alpha ? 1 : 0));
    const std::size_t bytes = samples * raster::bytes_per_sample(*depth);
    auto& map = img.tiles_mut();
    for (const auto& [col, row, id] : rec.tiles) {
        // Widened to 64 bits before abs, because the lowest 32-bit value has no positive
        // counterpart in 32 bits. A tile exactly at the reach is accepted.
        if (std::abs(std::int64_t(col)) > kTileReach || std::abs(std::int64_t(row)) > kTileReach)
            return err(std::string("a tile lies too far out"));
        auto chunk = find_chunk(ctx.chunks, id);
        if (!chunk) return err(std::string("a tile is missing"));
        // The size must match exactly, since the next line decodes that many bytes from the
        // chunk's data.
        if ((*chunk)->size() != bytes) return err(std::string("a tile has the wrong size"));
        auto sb = raster::SampleBuffer::from_le_bytes(*depth, (*chunk)->data(), bytes, samples);
        // NaN and infinite samples become 0, so they do not enter the document. Finite values
        // outside 0..1 are kept.
        if (*depth == SampleDepth::f32)
            for (float& f : sb.f32())
                if (!std::isfinite(f)) f = 0;
        // The same for half floats, tested on their bits: with all five exponent bits set the
        // value is infinite or NaN. 0x7E00 becomes 0, while 0x7BFF, the largest finite half,
        // stays.
        if (*depth == SampleDepth::f16)
            for (auto& h : sb.f16())
                if ((h & 0x7C00) == 0x7C00) h = 0;
        // Assignment, not insertion: when a place occurs twice, the later tile replaces the
        // earlier.
        map[raster::TileKey{col, row}] = raster::Tile::make(ctx.pool, std::move(sb));
    }
    return img;
}

// Brings a colour to exactly the given number of channels. For three channels, 0.2 and NaN give
// 0.2, 0, 0, and a fourth value would be cut off. Values are not clamped.
std::vector<float> fit_colour(const std::vector<float>& values, unsigned channels) {
    std::vector<float> out(channels, 0.0f);
    for (unsigned i = 0; i < channels && i < values.size(); ++i)
        if (std::isfinite(values[i])) out[i] = values[i];
    return out;
}

// Hands out the pointer kept in the chunk set, so blocks used in several places share one buffer.
R<raster::SharedBytes> shared_chunk(const BuildContext& ctx, const ChunkId& id) {
    auto c = find_chunk(ctx.chunks, id);
    if (!c) return err(std::string("a chunk is missing"));
    return *c;
}

// Wraps key_bytes so that a failure names the offending text, escaped by quoted.
R<std::array<char, 4>> block_key(std::string_view text) {
    auto k = key_bytes(text);
    if (!k) return err("bad block key " + quoted(text));
    return *k;
}

// Checks the lists inside an adjustment whose length or values could be unusable. It corrects
// nothing; a false result makes build_layer refuse the document.
bool adjustment_holds_together(const Adjustment& a) {
    if (auto* l = std::get_if<adjust::Levels>(&a.variant()))
        return !l->channels.empty() && l->channels.size() <= 8;
    if (auto* c = std::get_if<adjust::Curves>(&a.variant())) {
        if (c->curves.empty() || c->curves.size() > 8) return false;
        for (const auto& curve : c->curves) {
            // A curve needs at least two points, and 256 is the most accepted.
            if (curve.size() < 2 || curve.size() > 256) return false;
            for (const auto& p : curve)
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        }
        return true;
    }
    if (auto* g = std::get_if<adjust::GradientMap>(&a.variant()))
        return !g->stops.empty() && g->stops.size() <= 256;
    // Other adjustments have no check here and pass.
    return true;
}

// Builds one layer and, for a group, its children first. The mode and depth are the document's and
// pass down unchanged, while ctx carries the layer count through the recursion.
R<Layer> build_layer(BuildContext& ctx, const LayerRec& rec, ColourMode mode, SampleDepth depth,
                     std::uint64_t nesting) {
    // Counted on entry, before any image is built: layer 10,000 is still accepted and the next one
    // fails.
    if (++ctx.layers > kMaxLayers) return err(std::string("too many layers"));
    if (nesting > kMaxNesting) return err(std::string("groups nest too deep"));
    const unsigned channels = raster::colour_channels(mode);
    // Pixel, text and smart images must have the document's own mode and depth and an alpha
    // channel. In an rgb u8 document an rgb u16 layer is refused, not converted.
    const Expected layer_format{false, true, mode, depth};
    raster::LayerKind kind;
    switch (rec.kind) {
        case 0:
            kind = raster::PixelContent{LUMARA_TRY(build_image(ctx, rec.image, layer_format))};
            break;
        case 1: {
            raster::GroupContent g;
            g.open = rec.open;
            g.children.reserve(rec.children.size());
            for (const auto& c : rec.children)
                g.children.push_back(LUMARA_TRY(build_layer(ctx, c, mode, depth, nesting + 1)));
            kind = std::move(g);
            break;
        }
        case 2: {
            if (!adjustment_holds_together(*rec.adjustment))
                return err(std::string("an adjustment does not hold together"));
            // Points at the adjustment the record holds, and stores the variant's index beside it.
            kind = raster::AdjustmentContent{rec.adjustment, std::uint8_t(rec.adjustment->index())};
            break;
        }
        case 3: {
            const FillRec& f = rec.fill;
            raster::Fill fill;
            if (f.variant == 0) {
                fill = raster::SolidFill{fit_colour(f.color, channels)};
            } else if (f.variant == 1) {
                const GradientRec& g = f.gradient;
                // At least one colour stop is needed, but the opacity list may be empty.
                if (g.stops.empty() || g.stops.size() > 256 || g.opacity.size() > 256)
                    return err(std::string("a gradient has no stops or too many"));
                raster::Gradient out;
                for (const auto& [pos, colour] : g.stops)
                    out.stops.push_back({fit_colour(colour, channels), clamp01_or_one(pos)});
                for (const auto& [pos, op] : g.opacity)
                    out.opacity.push_back({clamp01_or_one(pos), clamp01_or_one(op)});
                // A finite angle is taken as it is, without bringing it into one turn.
                out.angle = std::isfinite(g.angle) ? g.angle : 0.0f;
                out.scale = scale_fix(g.scale);
                // The offset is taken as a pair or not at all, so one bad coordinate does not
                // leave a half-applied shift.
                if (std::isfinite(g.ox) && std::isfinite(g.oy)) {
                    out.offset_x = g.ox;
                    out.offset_y = g.oy;
                }
                out.kind = g.kind;
                out.reverse = g.reverse;
                fill = std::move(out);
            } else {
                if (f.width == 0 || f.width > 8192 || f.height == 0 || f.height > 8192)
                    return err(std::string("a pattern has a bad size"));
                // A default Expected accepts any format, so a pattern may differ from the document
                // in mode, depth and alpha.
                raster::PatternFill p{LUMARA_TRY(build_image(ctx, f.pattern, Expected{})), f.width,
                                      f.height, scale_fix(f.scale)};
                fill = std::move(p);
            }
            kind = raster::FillContent{std::make_shared<const raster::Fill>(std::move(fill))};
            break;
        }
        case 4: {
            raster::TextContent t{LUMARA_TRY(build_image(ctx, rec.image, layer_format)), rec.text,
                                  nullptr};
            // Without data the pointer stays null, which the writer turns back into a null in the
            // JSON.
            if (rec.data) t.kept_tysh = LUMARA_TRY(shared_chunk(ctx, *rec.data));
            kind = std::move(t);
            break;
        }
        case 5: {
            raster::SmartContent s{LUMARA_TRY(build_image(ctx, rec.image, layer_format)), {}};
            if (rec.source.embedded)
                s.source = raster::SmartContent::Embedded{
                    rec.source.name, LUMARA_TRY(shared_chunk(ctx, rec.source.bytes))};
            else
                s.source = raster::SmartContent::Linked{rec.source.path};
            kind = std::move(s);
            break;
        }
        default: {
            // Kind 6, the kept adjustment. Its key is decoded before the chunk is fetched, so a
            // bad key is the error reported when both fail.
            auto key = LUMARA_TRY(block_key(rec.key));
            kind = raster::KeptAdjustmentContent{key, LUMARA_TRY(shared_chunk(ctx, *rec.data))};
            break;
        }
    }
    // The id is taken over unchecked; read_document_json looks for repeated ids once all layers
    // are built.
    Layer layer = Layer::make(rec.id, rec.name, std::move(kind));
    layer.visible = rec.visible;
    layer.clipped = rec.clipped;
    layer.blend = rec.blend;
    layer.locks = rec.locks;
    // Out-of-range opacities are repaired and not refused: 1.5 and NaN both give 1.
    layer.opacity = clamp01_or_one(rec.opacity);
    layer.fill_opacity = clamp01_or_one(rec.fill_opacity);
    if (rec.mask) {
        // A mask is gray u8 without alpha whatever the document's mode and depth.
        raster::Mask m{
            LUMARA_TRY(build_image(ctx, rec.mask->image,
                                   Expected{false, false, ColourMode::gray, SampleDepth::u8})),
            clamp01_or_one(rec.mask->density), rec.mask->enabled, rec.mask->linked};
        layer.mask = std::move(m);
    }
    if (rec.vector_mask) {
        // The length is tested before parsing, so the parser is not run on an overlong text.
        if (rec.vector_mask->path.size() > kMaxVectorPath)
            return err(std::string("a vector mask is too long"));
        auto path = raster::parse_svg_path(rec.vector_mask->path);
        if (!path) return err(std::string("a vector mask does not read"));
        layer.vector_mask = raster::VectorMask{std::move(*path), rec.vector_mask->rule,
                                               rec.vector_mask->enabled, rec.vector_mask->invert};
    }
    for (const auto& [key, id] : rec.kept) {
        // Both steps can fail, and either failure refuses the document; a kept block is not
        // dropped silently.
        auto k = LUMARA_TRY(block_key(key));
        layer.kept_blocks.push_back({k, LUMARA_TRY(shared_chunk(ctx, id))});
    }
    return layer;
}

// ---- writing --------------------------------------------------------------------------------

Json widen(float f, float fallback) {
    // JSON has no NaN or infinity, so those become the fallback, which callers choose to match
    // what reading would give. The step to double is exact, so the same float comes back.
    return Json(double(std::isfinite(f) ? f : fallback));
}

Json id_or_null(const std::optional<ChunkId>& id) {
    return id ? Json(id->text()) : Json(nullptr);
}

// Adds each tile's bytes to the set and lists the ids. It fails when a tile cannot be loaded,
// since writing on would lose pixels unnoticed.
R<Json> image_to_json(ChunkSet& set, const TiledImage& img) {
    auto keys = img.tile_coords();
    // Sorted by column and then by row, so the list does not depend on the order in which the
    // image yields its tiles.
    std::sort(keys.begin(), keys.end(), [](const raster::TileKey& a, const raster::TileKey& b) {
        return a.col != b.col ? a.col < b.col : a.row < b.row;
    });
    Json tiles = Json::array();
    for (const auto& key : keys) {
        auto tile = img.tile(key);
        if (!tile) continue;
        auto samples = tile->load();
        // Asked after load and before samples is used, because a lost tile has no samples worth
        // writing.
        if (tile->lost())
            return err(std::string("a tile could not be read back from the scratch file"));
        std::vector<std::uint8_t> bytes;
        bytes.reserve(samples->byte_size());
        samples->append_le_bytes(bytes);
        // Tiles with equal bytes get the same id and share one chunk, so a repeated tile costs
        // just one more entry in the list.
        ChunkId id = add_chunk(set, "tile", make_shared_bytes(std::move(bytes)));
        tiles.push_back(Json::array({key.col, key.row, id.text()}));
    }
    Json fmt = Json::object();
    fmt["mode"] = colour_mode_name(img.mode());
    fmt["depth"] = sample_depth_name(img.depth());
    fmt["alpha"] = img.extra_channels() > 0;
    Json out = Json::object();
    out["format"] = std::move(fmt);
    // A NaN passes through clamp, since its comparisons are false, and widen then makes it 0.
    // build_image would refuse a default that is not finite.
    out["default"] = widen(std::clamp(img.default_value(), 0.0f, 1.0f), 0.0f);
    out["tiles"] = std::move(tiles);
    return out;
}

Json colour_json(const std::vector<float>& c) {
    Json a = Json::array();
    for (float f : c) a.push_back(widen(f, 0.0f));
    return a;
}

// The counterpart of read_fill, with the same tags and keys. The set is needed for the pattern,
// whose image has tiles.
R<Json> fill_json(ChunkSet& set, const raster::Fill& fill) {
    Json f = Json::object();
    if (auto* s = std::get_if<raster::SolidFill>(&fill)) {
        f["kind"] = "solid";
        f["color"] = colour_json(s->color);
    } else if (auto* g = std::get_if<raster::Gradient>(&fill)) {
        f["kind"] = "gradient";
        Json gj = Json::object();
        // The remainder keeps the index inside the five names.
        gj["kind"] = kGradientNames[std::size_t(g->kind) % 5];
        // The fallbacks here are the values build_layer puts in place of a number that is not
        // finite: 0 for the angle, 1 for scale, positions and opacities.
        gj["angle"] = widen(g->angle, 0.0f);
        gj["scale"] = widen(g->scale, 1.0f);
        gj["reverse"] = g->reverse;
        Json stops = Json::array();
        for (const auto& s : g->stops) {
            Json sj = Json::object();
            sj["position"] = widen(s.position, 1.0f);
            sj["color"] = colour_json(s.color);
            stops.push_back(std::move(sj));
        }
        gj["stops"] = std::move(stops);
        Json op = Json::array();
        for (const auto& o : g->opacity)
            op.push_back(Json::array({widen(o.position, 1.0f), widen(o.opacity, 1.0f)}));
        gj["opacity"] = std::move(op);
        // One bad coordinate resets both to 0, as the reading side also treats the offset as a
        // pair.
        bool finite = std::isfinite(g->offset_x) && std::isfinite(g->offset_y);
        gj["offset"] = Json::array(
            {widen(finite ? g->offset_x : 0.0f, 0.0f), widen(finite ? g->offset_y : 0.0f, 0.0f)});
        f["gradient"] = std::move(gj);
    } else {
        const auto& p = std::get<raster::PatternFill>(fill);
        f["kind"] = "pattern";
        f["pattern"] = LUMARA_TRY(image_to_json(set, p.image));
        f["width"] = p.width;
        f["height"] = p.height;
        f["scale"] = widen(p.scale, 1.0f);
    }
    return f;
}

// Writes one layer, recursing through groups. The kind's keys are gathered in an object of their
// own and merged in near the end, so the JSON keeps the flat form read_layer_rec expects.
R<Json> layer_to_json(ChunkSet& set, const Layer& layer) {
    // The kind part first: its chunks enter the set before the mask's and the blocks'.
    Json kind = Json::object();
    // Order matters where a tile and a block have equal bytes: add_chunk keeps the first entry, so
    // the one added first settles whether the chunk is "tile" or "bin".
    if (auto* p = std::get_if<raster::PixelContent>(&layer.kind)) {
        kind["kind"] = "pixel";
        kind["image"] = LUMARA_TRY(image_to_json(set, p->image));
    } else if (auto* g = std::get_if<raster::GroupContent>(&layer.kind)) {
        kind["kind"] = "group";
        Json children = Json::array();
        // The children's chunks enter the set here, before the group's own mask and blocks.
        for (const auto& c : g->children) children.push_back(LUMARA_TRY(layer_to_json(set, c)));
        kind["children"] = std::move(children);
        kind["open"] = g->open;
    } else if (auto* a = std::get_if<raster::AdjustmentContent>(&layer.kind)) {
        kind["kind"] = "adjustment";
        kind["adjustment"] = a->adjustment ? adjustment_to_json(*a->adjustment) : Json(nullptr);
    } else if (auto* f = std::get_if<raster::FillContent>(&layer.kind)) {
        kind["kind"] = "fill";
        kind["fill"] = f->fill ? LUMARA_TRY(fill_json(set, *f->fill)) : Json(nullptr);
    } else if (auto* t = std::get_if<raster::TextContent>(&layer.kind)) {
        kind["kind"] = "text";
        kind["image"] = LUMARA_TRY(image_to_json(set, t->image));
        kind["text"] = t->text;
        // Missing text data is written as null, not as an empty block, because the reading side
        // accepts null for this key.
        kind["data"] = t->kept_tysh ? Json(add_bin_chunk(set, t->kept_tysh).text()) : Json(nullptr);
    } else if (auto* s = std::get_if<raster::SmartContent>(&layer.kind)) {
        kind["kind"] = "smart";
        kind["image"] = LUMARA_TRY(image_to_json(set, s->image));
        Json src = Json::object();
        if (auto* e = std::get_if<raster::SmartContent::Embedded>(&s->source)) {
            src["kind"] = "embedded";
            src["name"] = e->name;
            // The bytes key needs a chunk id when read, so a null pointer is written as the empty
            // block. It then reads back as an empty block and no longer as null.
            src["bytes"] = add_bin_chunk(set, e->bytes ? e->bytes : make_shared_bytes({})).text();
        } else {
            src["kind"] = "linked";
            src["path"] = std::get<raster::SmartContent::Linked>(s->source).path;
        }
        kind["source"] = std::move(src);
    } else {
        const auto& k = std::get<raster::KeptAdjustmentContent>(layer.kind);
        kind["kind"] = "kept-adjustment";
        kind["key"] = key_text(k.key);
        kind["data"] = add_bin_chunk(set, k.bytes ? k.bytes : make_shared_bytes({})).text();
    }

    Json j = Json::object();
    j["id"] = layer.id;
    j["name"] = layer.name;
    j["visible"] = layer.visible;
    // The fallback 1 agrees with clamp01_or_one. Finite values are written unclamped, and reading
    // brings them into range.
    j["opacity"] = widen(layer.opacity, 1.0f);
    j["fill_opacity"] = widen(layer.fill_opacity, 1.0f);
    j["blend"] = blend_mode_name(layer.blend);
    j["clipped"] = layer.clipped;
    Json locks = Json::object();
    locks["transparency"] = layer.locks.transparency;
    locks["pixels"] = layer.locks.pixels;
    locks["position"] = layer.locks.position;
    locks["all"] = layer.locks.all;
    j["locks"] = std::move(locks);
    if (layer.mask) {
        Json m = Json::object();
        m["image"] = LUMARA_TRY(image_to_json(set, layer.mask->image));
        m["enabled"] = layer.mask->enabled;
        m["linked"] = layer.mask->linked;
        m["density"] = widen(layer.mask->density, 1.0f);
        j["mask"] = std::move(m);
    } else {
        j["mask"] = nullptr;
    }
    if (layer.vector_mask) {
        Json v = Json::object();
        v["path"] = raster::path_to_svg(layer.vector_mask->path);
        // Every rule other than even_odd is written as "non-zero".
        v["rule"] =
            layer.vector_mask->fill_rule == raster::FillRule::even_odd ? "even-odd" : "non-zero";
        v["enabled"] = layer.vector_mask->enabled;
        v["invert"] = layer.vector_mask->inverted;
        j["vector_mask"] = std::move(v);
    } else {
        j["vector_mask"] = nullptr;
    }
    // The kind's keys share no name with the common ones, so nothing already in j is overwritten.
    // A key added to either side has to keep it so.
    for (auto it = kind.begin(); it != kind.end(); ++it) j[it.key()] = it.value();
    Json kept = Json::array();
    for (const auto& b : layer.kept_blocks)
        kept.push_back(
            Json::array({key_text(b.key),
                         add_bin_chunk(set, b.bytes ? b.bytes : make_shared_bytes({})).text()}));
    j["kept"] = std::move(kept);
    return j;
}

// An empty block adds no chunk and gives no id, which id_or_null then writes as null.
std::optional<ChunkId> add_block(ChunkSet& set, const raster::SharedBlock& block) {
    if (!block) return std::nullopt;
    return add_bin_chunk(set, block.shared());
}

}  // namespace

// ---- public ---------------------------------------------------------------------------------

const char* colour_mode_name(ColourMode m) {
    // The remainder keeps a value outside the enum within the table: 5 would read as "rgb", not
    // past the end.
    return kModeNames[std::size_t(m) % 4];
}
const char* sample_depth_name(SampleDepth d) {
    return kDepthNames[std::size_t(d) % 4];
}
const char* blend_mode_name(raster::BlendMode m) {
    return kBlendNames[std::size_t(m) % 28];
}

// Compares the exact spelling, case included, and returns the index as the enum value; an unknown
// name is left for the caller to report.
std::optional<raster::BlendMode> parse_blend_mode(std::string_view text) {
    for (std::size_t i = 0; i < 28; ++i)
        if (text == kBlendNames[i]) return raster::BlendMode(i);
    return std::nullopt;
}

// Puts text from a record into quotes for an error message, with control characters escaped so
// they cannot break the message up. Bytes from 0x80 up pass through, which leaves UTF-8 readable.
std::string quoted(std::string_view text) {
    std::string s = "\"";
    static const char* hex = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        switch (c) {
            case '"':
                s += "\\\"";
                break;
            case '\\':
                s += "\\\\";
                break;
            case '\0':
                s += "\\0";
                break;
            case '\t':
                s += "\\t";
                break;
            case '\r':
                s += "\\r";
                break;
            case '\n':
                s += "\\n";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    s += "\\u{";
                    if (c >= 16) s.push_back(hex[c >> 4]);
                    s.push_back(hex[c & 15]);
                    s += "}";
                } else {
                    s.push_back(char(c));
                }
        }
    }
    return s + "\"";
}

// Unlike parse_blend_mode this makes the error text itself, so callers just pass it on.
common::Result<ColourMode> parse_colour_mode(std::string_view text) {
    for (std::size_t i = 0; i < 4; ++i)
        if (text == kModeNames[i]) return ColourMode(i);
    return err("unknown colour mode " + quoted(text));
}

common::Result<SampleDepth> parse_sample_depth(std::string_view text) {
    for (std::size_t i = 0; i < 4; ++i)
        if (text == kDepthNames[i]) return SampleDepth(i);
    return err("unknown depth " + quoted(text));
}

// Fills the chunk set and the JSON together and returns both, or an error alone when a layer or
// the selection cannot be written. The JSON object is put together last, once every chunk id is
// known.
common::Result<DocumentJson> write_document_json(const raster::Document& doc,
                                                 std::optional<std::uint32_t> active,
                                                 const TiledImage* selection) {
    DocumentJson out;
    // An alias for the result's own set, so the chunks added by the helpers are part of what is
    // returned.
    ChunkSet& set = out.chunks;
    std::optional<ChunkId> profile;
    // A profile without ICC bytes has nothing to store and is written as null.
    if (doc.profile && doc.profile->icc_bytes())
        profile = add_bin_chunk(set, doc.profile->icc_bytes());
    Json meta = Json::object();
    meta["icc"] = id_or_null(add_block(set, doc.metadata.icc));
    meta["exif"] = id_or_null(add_block(set, doc.metadata.exif));
    meta["xmp"] = id_or_null(add_block(set, doc.metadata.xmp));
    meta["iptc"] = id_or_null(add_block(set, doc.metadata.iptc));
    Json resources = Json::array();
    // The resources keep their order, and ids that occur more than once stay separate entries.
    for (const auto& r : doc.kept_resources)
        resources.push_back(Json::array(
            {r.id, add_bin_chunk(set, r.bytes ? r.bytes : make_shared_bytes({})).text()}));
    Json layers = Json::array();
    for (const auto& l : doc.layers) layers.push_back(LUMARA_TRY(layer_to_json(set, l)));
    Json sel = selection ? LUMARA_TRY(image_to_json(set, *selection)) : Json(nullptr);

    Json& d = out.document;
    d = Json::object();
    d["width"] = doc.width;
    d["height"] = doc.height;
    d["mode"] = colour_mode_name(doc.mode);
    d["depth"] = sample_depth_name(doc.depth);
    // The reader would replace these by 72 and 100000; write what it would read.
    d["resolution"] = std::isfinite(doc.resolution) && doc.resolution > 0
                          ? std::min(doc.resolution, 100000.0)
                          : 72.0;
    d["profile"] = id_or_null(profile);
    d["metadata"] = std::move(meta);
    d["resources"] = std::move(resources);
    d["layers"] = std::move(layers);
    // Not compared with the layers here; reading drops an id that no layer has.
    d["active"] = active ? Json(*active) : Json(nullptr);
    d["selection"] = std::move(sel);
    return out;
}

// Runs the shape pass, then the build pass. The state is local until the end, so an error returns
// no half-built document. The pool is shared by the document and all tiles made here.
common::Result<DocumentState> read_document_json(const Json& document, const ChunkSet& chunks,
                                                 const std::shared_ptr<raster::TilePool>& pool) {
    auto rec = read_doc_rec(document);
    if (!rec) return err(rec.error());
    const DocRec& d = *rec;
    // Both the sides and the area are bounded: 60000 by 60000 passes with 3.6 billion pixels,
    // 300000 by 300000 does not. The product is taken in 64 bits because it can exceed 32.
    if (d.width < 1 || d.width > 300000 || d.height < 1 || d.height > 300000 ||
        std::uint64_t(d.width) * d.height > 4'000'000'000ull)
        return err(std::string("the canvas size is out of range"));
    auto mode = parse_colour_mode(d.mode);
    if (!mode) return err(mode.error());
    auto depth = parse_sample_depth(d.depth);
    if (!depth) return err(depth.error());

    DocumentState state;
    raster::Document& doc = state.document;
    doc.width = d.width;
    doc.height = d.height;
    doc.mode = *mode;
    doc.depth = *depth;
    doc.pool = pool;
    doc.resolution =
        std::isfinite(d.resolution) && d.resolution > 0 ? std::min(d.resolution, 100000.0) : 72.0;
    if (d.profile) {
        auto bytes = find_chunk(chunks, *d.profile);
        if (!bytes) return err(std::string("a chunk is missing"));
        // A missing chunk is an error, but a profile that is present and does not parse is left
        // out and the document still opens.
        auto parsed = picture_io::colour::parse_icc_profile(**bytes);
        if (parsed) doc.profile = *parsed;
    }
    // The same order as DocRec::meta, so one index joins each id to its block.
    raster::SharedBlock* blocks[4] = {&doc.metadata.icc, &doc.metadata.exif, &doc.metadata.xmp,
                                      &doc.metadata.iptc};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!d.meta[i]) continue;
        auto bytes = find_chunk(chunks, *d.meta[i]);
        if (!bytes) return err(std::string("a chunk is missing"));
        *blocks[i] = raster::SharedBlock(*bytes);
    }
    // Copies the corrected value, not the one from the record, so the two resolutions agree.
    doc.metadata.resolution = doc.resolution;
    for (const auto& [id, chunk] : d.resources) {
        auto bytes = find_chunk(chunks, chunk);
        if (!bytes) return err(std::string("a chunk is missing"));
        doc.kept_resources.push_back({id, *bytes});
    }
    // Layers may reach past the canvas, so the tile cap leaves generous room around it.
    const std::uint64_t canvas_tiles =
        ((std::uint64_t(d.width) + 255) / 256) * ((std::uint64_t(d.height) + 255) / 256);
    // The divisions above round up to whole tiles: a canvas of 1000 by 600 is 4 by 3, so 12 tiles,
    // and an image may list 12 * 4 + 4096 = 4144. The constant lets a small canvas hold large
    // layers.
    BuildContext ctx{chunks, pool, 0, canvas_tiles * 4 + 4096};
    for (const auto& l : d.layers)
        doc.layers.push_back(LUMARA_TRY(build_layer(ctx, l, *mode, *depth, 0)));
    std::vector<std::uint32_t> ids;
    raster::append_layer_ids(doc.layers, ids);
    // The set drops repeats, so a smaller count shows a shared id: 3, 5, 3 gives two against
    // three.
    std::set<std::uint32_t> unique(ids.begin(), ids.end());
    if (unique.size() != ids.size()) return err(std::string("two layers share an id"));
    // Comes after the layers are in place and their ids known to be distinct.
    doc.refresh_next_layer_id();
    // The selection has the format of a mask, gray u8 without alpha, and falls under the same tile
    // limit.
    if (d.selection)
        state.selection = LUMARA_TRY(build_image(
            ctx, *d.selection, Expected{false, false, ColourMode::gray, SampleDepth::u8}));
    // An active id that no layer has is dropped and not treated as an error, so active, when set,
    // names a layer of this document.
    if (d.active && raster::find_layer_by_id(doc, *d.active)) state.active = d.active;
    return state;
}

// A plain copy through Document's copy constructor. Blocks held by shared pointer, such as the
// kept resources' bytes, are shared with the source and not duplicated.
raster::Document clone_document(const raster::Document& doc) {
    return doc;
}

}  // namespace records
