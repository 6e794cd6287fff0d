// The document's JSON form, reading: the records in their shape, then the document built from
// them (document_json_build.cpp); the names of modes, depths and blend modes.
#include "records/document_json.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "colour/profile.h"
#include "common/utf8.h"
#include "raster/svg_path.h"
#include "records/adjust/adjustment.h"
#include "records/document_json_parts.h"
#include "records/json_map.h"

namespace records {

// The detail namespace brings the JSON map helpers and the raster names with it.
using namespace document_json_detail;

namespace {

// A name's position is its value in ColourMode, used both for writing names and for parsing them,
// so the order must follow the enum.
constexpr const char* kModeNames[] = {"gray", "rgb", "cmyk", "lab"};
// Ordered as SampleDepth, for the same reason.
constexpr const char* kDepthNames[] = {"u8", "u16", "f16", "f32"};
// Ordered as raster::BlendMode. The lookups below count to 28 by a literal, so a new name means
// changing that number in both of them.
constexpr const char* kBlendNames[] = {
    "pass-through",  "normal",       "dissolve",   "darken",     "multiply",    "color-burn",
    "linear-burn",   "darker-color", "lighten",    "screen",     "color-dodge", "linear-dodge",
    "lighter-color", "overlay",      "soft-light", "hard-light", "vivid-light", "linear-light",
    "pin-light",     "hard-mix",     "difference", "exclusion",  "subtract",    "divide",
    "hue",           "saturation",   "color",      "luminosity"};
// A position here becomes LayerRec::kind, which picks the key table and the switch in
// read_kind_part and the switch in build_layer. Moving a name means moving all of them.
constexpr const char* kKindNames[] = {"pixel", "group", "adjustment",     "fill",
                                      "text",  "smart", "kept-adjustment"};

// Reads [column, row, chunk id], so [3, -2, id] is column 3, row -2. The range given to `integer`
// makes the casts at the end lossless; how far out a tile may lie is checked only when the image
// is built.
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

// Checks the shape only: the mode and depth may be any text here, and build_image judges them.
// Keys it does not know are passed over. `key` serves only to name the place in an error.
R<ImageRec> read_image_rec(const Json& v, std::string_view key) {
    if (!v.is_object()) return err(wrong_type(v, "an image record", key));
    ImageRec img;
    // The number passed to mark is the key's position in this list, and first_missing takes the
    // same numbers, so the three must stay in step.
    Seen<3> seen{{"format", "default", "tiles"}};
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        const Json& x = it.value();
        if (k == "format") {
            LUMARA_TRY(seen.mark(k, 0));
            if (!x.is_object()) return err(wrong_type(x, "a format record", k));
            // The nested record needs its own tracker, as its keys are counted apart from the
            // image's.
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
            // All three format keys are required; without this test, a missing "alpha" would
            // quietly read as false.
            if (auto m = f.first_missing({0, 1, 2})) return err(*m);
        } else if (k == "default") {
            LUMARA_TRY(seen.mark(k, 1));
            img.def = LUMARA_TRY(f32(x, k));
        } else if (k == "tiles") {
            LUMARA_TRY(seen.mark(k, 2));
            if (!x.is_array()) return err(wrong_type(x, "an array", k));
            // An empty list is fine and gives an image with no tiles, which then has only its
            // default value.
            img.tiles.reserve(x.size());
            for (const auto& t : x) img.tiles.push_back(LUMARA_TRY(read_triple(t)));
        }
    }
    if (auto m = seen.first_missing({0, 1, 2})) return err(*m);
    return img;
}

// Takes a list of any length, even an empty one, because the mode that sets the channel count is
// not known here; fit_colour pads or cuts it later.
R<std::vector<float>> read_colour(const Json& v, std::string_view key) {
    if (!v.is_array()) return err(wrong_type(v, "a colour list", key));
    std::vector<float> c;
    c.reserve(v.size());
    for (const auto& x : v) c.push_back(LUMARA_TRY(f32(x, key)));
    return c;
}

// Used for both an opacity stop (position, opacity) and the gradient offset (x, y), so it checks
// only that there are two numbers.
R<std::pair<float, float>> read_pair(const Json& v, std::string_view key) {
    if (!v.is_array()) return err(wrong_type(v, "a pair of numbers", key));
    if (v.size() != 2) return err(wrong_length(v.size(), 2, "a pair"));
    return std::make_pair(LUMARA_TRY(f32(v[0], key)), LUMARA_TRY(f32(v[1], key)));
}

// All seven keys are required, so the defaults in GradientRec never stand in for a missing one.
// The limits on stops and the repair of odd numbers are left to build_layer.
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
            // A name outside the table must end here, since the cast below would otherwise make an
            // enum value that does not exist.
            if (f == std::end(kGradientNames))
                return err(unknown_variant(name, k,
                                           {"linear", "radial", "angle", "reflected", "diamond"}));
            // The distance from the start of the table is the enum value: "angle" is at position 2
            // and gives GradientKind(2).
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
                // Made anew for every stop, so a key seen in one stop does not count for the next.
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
                // A stop needs both its position and its colour.
                if (auto m = ss.first_missing({0, 1})) return err(*m);
                g.stops.push_back(std::move(stop));
            }
        } else if (k == "opacity") {
            LUMARA_TRY(seen.mark(k, 5));
            if (!x.is_array()) return err(wrong_type(x, "an array", k));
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
    // The tag decides what the other keys mean, yet it may come after them in the record. So one
    // pass finds the tag and sets the rest aside for the caller to read.
    if (!v.is_object()) return err(wrong_type(v, what, ""));
    std::optional<std::string> tag;
    // These are pointers into `v`, not copies, so the record must stay alive and unchanged while
    // they are in use.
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
    // Without a tag the caller could not choose a variant, so this is an error even when the other
    // keys would be enough to guess one.
    if (!tag) return err(missing("kind"));
    return std::make_pair(*tag, std::move(rest));
}

// The tag chooses which keys are looked at; a key that belongs to another variant is passed over,
// as an unknown one is. Fields of the variants not chosen keep their defaults, and build_layer
// does not read them.
R<FillRec> read_fill(const Json& v) {
    auto t = LUMARA_TRY(tagged(v, "a fill record"));
    FillRec f;
    if (t.first == "solid") {
        // The three numbers 0, 1 and 2 are what build_layer branches on.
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
        for (auto [k, x] : t.second) {
            if (*k == "pattern") {
                LUMARA_TRY(s.mark(*k, 0));
                // A pattern is a full image record with a format of its own, which need not match
                // the document's.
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
        // The size is required, but a width or height of 0 still passes here and is refused when
        // the layer is built.
        if (auto m = s.first_missing({0, 1, 2, 3})) return err(*m);
    } else {
        return err(unknown_variant(t.first, "kind", {"solid", "gradient", "pattern"}));
    }
    return f;
}

// An embedded source names its bytes as a chunk, while a linked one carries only a path, which is
// kept as text and not opened here.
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
        // The record starts out as embedded, so only this branch has to change the flag.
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

// Declared ahead because the two readers call each other: a layer reads its kind's part, and a
// group's part reads more layers.
R<LayerRec> read_layer_rec(const Json& v, std::size_t nesting);

// Reads the keys that depend on the layer's kind, in two passes over the entries that
// read_layer_rec did not know. The returned bool is always true; only the error matters to the
// caller.
R<bool> read_kind_part(LayerRec& l, const Entries& rest, std::size_t nesting) {
    const Json* kind = nullptr;
    // First pass: the kind may stand after the keys it governs, so it has to be found before any
    // of them is read.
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
    // The position in the table, such as 3 for "fill", is the number used from here on.
    l.kind = int(f - std::begin(kKindNames));
    // Keys each kind has, in table order; the first is the first required.
    static const std::vector<std::vector<const char*>> keys = {
        {"image"},      {"children", "open"},      {"adjustment"},
        {"fill"},       {"image", "text", "data"}, {"image", "source"},
        {"key", "data"}};
    const auto& mine = keys[std::size_t(l.kind)];
    // One flag for each key this kind has, in the same order as the key table.
    std::vector<bool> seen(mine.size());
    for (auto [k, x] : rest) {
        const std::string& key = *k;  // clang 14 cannot capture a structured binding
        auto at = std::find_if(mine.begin(), mine.end(), [&](const char* n) { return key == n; });
        // This skips "kind" itself, keys of other kinds and unknown keys.
        if (at == mine.end()) continue;
        std::size_t i = std::size_t(at - mine.begin());
        // A repeated key is an error, so a later value cannot overwrite an earlier one.
        if (seen[i]) return err(duplicate(*k));
        seen[i] = true;
        const Json& val = *x;
        // Inside each case `i` is the key's position in that kind's row of the table, so for a
        // text layer 0 is the image, 1 the text and 2 the data.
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
                    // A group at depth 64 passes the test above (65 is not more than 65), so its
                    // children are read at depth 65, where a further group with children is
                    // refused. build_layer then turns away whatever lies at depth 65.
                    for (const auto& c : val)
                        l.children.push_back(LUMARA_TRY(read_layer_rec(c, nesting + 1)));
                } else {
                    l.open = LUMARA_TRY(boolean(val, "open"));
                }
                break;
            case 2: {
                // The adjustment has its own reader, whose error text is passed on unchanged.
                // Whether its lists have sensible sizes is checked later, by build_layer.
                auto a = read_adjustment_json(val);
                if (!a) return err(a.error());
                l.adjustment = std::make_shared<const Adjustment>(std::move(*a));
                break;
            }
            case 3:
                l.fill = LUMARA_TRY(read_fill(val));
                break;
            // A data value of null leaves the layer without a data chunk, just as a missing key
            // does.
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
            // Here the data chunk cannot be left out or null, and build_layer relies on that when
            // it dereferences it.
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

// Reads the keys that all layers share and hands the others to read_kind_part, which knows which
// of them the kind calls for. `nesting` is passed through only to bound the depth of groups.
R<LayerRec> read_layer_rec(const Json& v, std::size_t nesting) {
    if (!v.is_object()) return err(wrong_type(v, "a layer record", "layers"));
    LayerRec l;
    Seen<11> seen{{"id", "name", "visible", "opacity", "fill_opacity", "blend", "clipped", "locks",
                   "mask", "vector_mask", "kept"}};
    // Filled with whatever the chain below does not know, the "kind" key included; read_kind_part
    // fails without that one.
    Entries rest;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& k = it.key();
        const Json& x = it.value();
        if (k == "id") {
            LUMARA_TRY(seen.mark(k, 0));
            // Whether ids are unique cannot be told from a single layer, so read_document_json
            // checks it once all are built.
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
            // The parser returns no error text of its own, so the message is worded here, where
            // the key is known.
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
            // In the same order as the names above, so that position `i` means the same lock in
            // both lists.
            bool* flags[4] = {&l.locks.transparency, &l.locks.pixels, &l.locks.position,
                              &l.locks.all};
            for (auto jt = x.begin(); jt != x.end(); ++jt)
                for (std::size_t i = 0; i < 4; ++i)
                    if (jt.key() == ls.names[i]) {
                        LUMARA_TRY(ls.mark(jt.key(), i));
                        *flags[i] = LUMARA_TRY(boolean(jt.value(), jt.key()));
                    }
            // All four flags are required, so a lock is never taken as off merely because its key
            // is absent.
            if (auto m = ls.first_missing({0, 1, 2, 3})) return err(*m);
        } else if (k == "mask") {
            LUMARA_TRY(seen.mark(k, 8));
            // A null means the layer has no mask. The key has already been marked by then, so a
            // second "mask" is still noticed.
            if (x.is_null()) continue;
            if (!x.is_object()) return err(wrong_type(x, "a mask record", k));
            // Filled on the side and moved into the layer only when complete.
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
            // A mask that is present must have all four keys.
            if (auto miss = ms.first_missing({0, 1, 2, 3})) return err(*miss);
            l.mask = std::move(m);
        } else if (k == "vector_mask") {
            LUMARA_TRY(seen.mark(k, 9));
            // As with the mask, null means there is none.
            if (x.is_null()) continue;
            if (!x.is_object()) return err(wrong_type(x, "a vector mask record", k));
            VectorMaskRec m;
            Seen<4> ms{{"path", "rule", "enabled", "invert"}};
            for (auto jt = x.begin(); jt != x.end(); ++jt) {
                if (jt.key() == "path") {
                    LUMARA_TRY(ms.mark(jt.key(), 0));
                    // The path is kept as text here; its length and syntax are checked when the
                    // layer is built.
                    m.path = LUMARA_TRY(string(jt.value(), "path"));
                } else if (jt.key() == "rule") {
                    LUMARA_TRY(ms.mark(jt.key(), 1));
                    auto r = LUMARA_TRY(string(jt.value(), "rule"));
                    // Only these two spellings are accepted, and the match is exact, including the
                    // hyphen.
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
            // Each entry is [key, chunk id]. A list of pairs, unlike an object, keeps the order
            // and lets a key repeat.
            for (const auto& e : x) {
                if (!e.is_array()) return err(wrong_type(e, "a kept block pair", k));
                if (e.size() != 2) return err(wrong_length(e.size(), 2, "a kept block pair"));
                // Any text is taken here; block_key later demands that it stand for four bytes.
                auto key = LUMARA_TRY(string(e[0], "kept"));
                auto id = LUMARA_TRY(chunk_id(e[1], "kept"));
                l.kept.emplace_back(std::move(key), id);
            }
        } else {
            // The pointers lead into `v`, which outlives the call to read_kind_part below.
            rest.emplace_back(&k, &x);
        }
    }
    // Slots 8 and 9, the two masks, are missing from this list because a layer may leave them out.
    if (auto m = seen.first_missing({0, 1, 2, 3, 4, 5, 6, 7, 10})) return err(*m);
    // Runs after the shared keys have been checked, so a missing "id" is reported before a missing
    // "kind".
    LUMARA_TRY(read_kind_part(l, rest, nesting));
    return l;
}

}  // namespace

// Turns the top record into a DocRec without judging its values: a width of 0 or an unknown mode
// passes here and is refused in read_document_json. Unknown keys are ignored, and the first error
// ends the read.
R<DocRec> document_json_detail::read_doc_rec(const Json& v) {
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
            // In the order of DocRec::meta, which read_document_json relies on when it hands the
            // blocks out.
            static const char* names[4] = {"icc", "exif", "xmp", "iptc"};
            // There is no test for missing keys after this loop: an absent block is left empty,
            // the same as a null one.
            Seen<4> ms{{"icc", "exif", "xmp", "iptc"}};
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
                // The range check makes the cast to 16 bits lossless: 65535 passes and 65536 is an
                // error.
                auto id = LUMARA_TRY(integer(e[0], k, 0, 65535));
                d.resources.emplace_back(std::uint16_t(id), LUMARA_TRY(chunk_id(e[1], k)));
            }
        } else if (k == "layers") {
            LUMARA_TRY(seen.mark(k, 8));
            if (!x.is_array()) return err(wrong_type(x, "an array", k));
            // Top layers start at depth 0, as they do in build_layer.
            for (const auto& e : x) d.layers.push_back(LUMARA_TRY(read_layer_rec(e, 0)));
        } else if (k == "active") {
            LUMARA_TRY(seen.mark(k, 9));
            // Null leaves the document without an active layer; whether the id names a real layer
            // is checked after building.
            if (!x.is_null()) d.active = LUMARA_TRY(u32(x, k));
        } else if (k == "selection") {
            LUMARA_TRY(seen.mark(k, 10));
            if (!x.is_null()) d.selection = LUMARA_TRY(read_image_rec(x, k));
        }
    }
    // Slots 5, 9 and 10 (profile, active and selection) may be absent. "metadata" must be there,
    // though it may be an empty object.
    if (auto m = seen.first_missing({0, 1, 2, 3, 4, 6, 7, 8})) return err(*m);
    return d;
}

// The remainder keeps the index inside the table even for a value outside the enum: 5 would give
// position 1, "rgb", and not a read past the end.
const char* colour_mode_name(ColourMode m) {
    return kModeNames[std::size_t(m) % 4];
}
// Wraps an out-of-range value in the same way as the mode names.
const char* sample_depth_name(SampleDepth d) {
    return kDepthNames[std::size_t(d) % 4];
}
// 28 is the length of kBlendNames and has to follow it.
const char* blend_mode_name(raster::BlendMode m) {
    return kBlendNames[std::size_t(m) % 28];
}

// The match is exact and case-sensitive. An unknown name gives an empty result, and the caller
// words the error.
std::optional<raster::BlendMode> parse_blend_mode(std::string_view text) {
    for (std::size_t i = 0; i < 28; ++i)
        if (text == kBlendNames[i]) return raster::BlendMode(i);
    return std::nullopt;
}

// Makes names from a record fit to show in a one-line message: quotes, backslashes and control
// bytes are escaped. A tab inside ab, for instance, comes out as a\tb between the quotes.
std::string quoted(std::string_view text) {
    std::string s = "\"";
    static const char* hex = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Taken as unsigned so that bytes from 0x80 up do not turn negative and fall under the
        // test for control codes below.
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
                // Other control bytes are written in hex. Bytes from 0x80 up are copied as they
                // are, so UTF-8 text stays whole.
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

// The inverse of colour_mode_name for the four known modes. The error quotes the text, since it
// may come from a damaged record.
common::Result<ColourMode> parse_colour_mode(std::string_view text) {
    for (std::size_t i = 0; i < 4; ++i)
        if (text == kModeNames[i]) return ColourMode(i);
    return err("unknown colour mode " + quoted(text));
}

// Works as parse_colour_mode does, over the depth names.
common::Result<SampleDepth> parse_sample_depth(std::string_view text) {
    for (std::size_t i = 0; i < 4; ++i)
        if (text == kDepthNames[i]) return SampleDepth(i);
    return err("unknown depth " + quoted(text));
}

// Runs in two stages: the whole JSON is first read into records, then those are checked and built.
// Size, mode and depth come before any chunk is looked up, because building the layers depends on
// them. Every failure returns at once, so the caller gets a complete state or none.
common::Result<DocumentState> read_document_json(const Json& document, const ChunkSet& chunks,
                                                 const std::shared_ptr<raster::TilePool>& pool) {
    auto rec = read_doc_rec(document);
    if (!rec) return err(rec.error());
    const DocRec& d = *rec;
    // Each side may be 1 to 300000 pixels, and the area at most 4'000'000'000. The product is
    // taken in 64 bits because 300000 * 300000 is 90'000'000'000, far more than 32 bits hold. A
    // canvas of 100000 by 40000 just passes.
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
    // A resolution that is zero, negative or not finite becomes 72, and a very large one is cut to
    // 100000, so it never fails the document.
    doc.resolution =
        std::isfinite(d.resolution) && d.resolution > 0 ? std::min(d.resolution, 100000.0) : 72.0;
    // A profile chunk that is missing is an error, but one that is there and does not parse is
    // only left out, and the document still opens without it.
    if (d.profile) {
        auto bytes = find_chunk(chunks, *d.profile);
        if (!bytes) return err(std::string("a chunk is missing"));
        auto parsed = colour::parse_icc_profile(**bytes);
        if (parsed) doc.profile = *parsed;
    }
    // The order must match the names in read_doc_rec: icc, exif, xmp, iptc.
    raster::SharedBlock* blocks[4] = {&doc.metadata.icc, &doc.metadata.exif, &doc.metadata.xmp,
                                      &doc.metadata.iptc};
    for (std::size_t i = 0; i < 4; ++i) {
        // A block that was absent or null keeps its empty default.
        if (!d.meta[i]) continue;
        auto bytes = find_chunk(chunks, *d.meta[i]);
        if (!bytes) return err(std::string("a chunk is missing"));
        *blocks[i] = raster::SharedBlock(*bytes);
    }
    // Copied from the corrected value, not from the record, so that the two agree.
    doc.metadata.resolution = doc.resolution;
    // Resources keep their order, and repeated ids are not refused.
    for (const auto& [id, chunk] : d.resources) {
        auto bytes = find_chunk(chunks, chunk);
        if (!bytes) return err(std::string("a chunk is missing"));
        doc.kept_resources.push_back({id, *bytes});
    }
    // Layers may reach past the canvas, so the tile cap leaves generous room around it.
    const std::uint64_t canvas_tiles =
        ((std::uint64_t(d.width) + 255) / 256) * ((std::uint64_t(d.height) + 255) / 256);
    // For a canvas of 1000 by 600 pixels, rounding up gives 4 * 3 = 12 tiles, so each image may
    // have 12 * 4 + 4096 = 4144. The third value starts the layer count at 0.
    BuildContext ctx{chunks, pool, 0, canvas_tiles * 4 + 4096};
    // One context is passed to every top layer, so kMaxLayers holds for the document as a whole
    // and not for each branch.
    for (const auto& l : d.layers)
        doc.layers.push_back(LUMARA_TRY(build_layer(ctx, l, *mode, *depth, 0)));
    std::vector<std::uint32_t> ids;
    raster::append_layer_ids(doc.layers, ids);
    // A set drops repeats, so a smaller size shows that an id occurs twice: the ids 1, 2, 2 give a
    // list of three and a set of two. Finding layers by id, as done for the active one below,
    // needs ids to be unique.
    std::set<std::uint32_t> unique(ids.begin(), ids.end());
    if (unique.size() != ids.size()) return err(std::string("two layers share an id"));
    // Has to wait until the layers are in place, since their ids come from the record.
    doc.refresh_next_layer_id();
    // A selection has the same format as a layer mask, gray with 8 bits and no alpha, and the same
    // tile cap as the layers.
    if (d.selection)
        state.selection = LUMARA_TRY(build_image(
            ctx, *d.selection, Expected{false, false, ColourMode::gray, SampleDepth::u8}));
    // An active id that names no layer is dropped without an error, so `state.active` is either
    // empty or the id of a layer in this document.
    if (d.active && raster::find_layer_by_id(doc, *d.active)) state.active = d.active;
    return state;
}

}  // namespace records
