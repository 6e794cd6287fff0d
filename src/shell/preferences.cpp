/*
 * Converts the preferences to and from one flat JSON object. Reading starts from a default
 * Preferences and hands each member to read_member, so absent keys keep their defaults, unknown
 * keys are ignored, and the first bad value fails the whole read. Writing emits the shell fields
 * through a shared helper, followed by the rest. The key names and value forms in the reader and
 * the writers have to stay in step: a key renamed on one side only would be dropped silently at
 * the next read.
 */
#include "shell/preferences.h"

#include <cmath>
#include <limits>

#include "common/json.h"
#include "l10n/l10n.h"

namespace shell {
using common::Json;
using common::JsonWriter;

ShellPreferences Preferences::shell_part() const {
    return shell_fields;
}

// Works on a copy, so the caller's object is unchanged and everything outside the shell fields
// carries over.
Preferences Preferences::with_shell_part(const ShellPreferences& s) const {
    Preferences p = *this;
    p.shell_fields = s;
    return p;
}

std::uint64_t tile_budget_bytes(const Preferences& p) {
    // Clamps to 1 to 64 GiB: 0 gives 1, 100 gives 64. The value is widened to 64 bits before the
    // shift, since 64 << 30 is 68719476736 and would overflow 32 bits.
    std::uint64_t gib = p.memory_gb == 0 ? 1 : std::min<std::uint64_t>(p.memory_gb, 64);
    return gib << 30;
}

namespace {

// The position of a name is its enum value: read_member casts the index to the enum and the writer
// indexes with it. Reordering a list without its enum would change the meaning of stored files.
constexpr std::array<std::string_view, 3> appearance_names = {"system", "light", "dark"};
constexpr std::array<std::string_view, 2> on_launch_names = {"start_screen", "last_document"};

// The comparison is exact, so "Dark" is not found. A value that is not a string gives none as
// well, and the caller reports both as a bad value.
template <std::size_t N>
std::optional<std::size_t> index_of(const std::array<std::string_view, N>& names, const Json& v) {
    if (!v.is_string()) return std::nullopt;
    const auto& s = v.get_ref<const std::string&>();
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == s) return i;
    return std::nullopt;
}

common::Status<> bad(const std::string& key) {
    return common::err("preferences: bad value of \"" + key + "\"");
}

common::Status<> read_bool(const Json& v, const std::string& key, bool& out) {
    if (!v.is_boolean()) return bad(key);
    out = v.get<bool>();
    return common::ok();
}

template <class U>
common::Status<> read_unsigned(const Json& v, const std::string& key, U& out) {
    // Refuses negative numbers, and also 3.0, which the parser stores as a floating-point value.
    if (!v.is_number_unsigned()) return bad(key);
    auto n = v.get<std::uint64_t>();
    // Without this test the cast would wrap: 256 read into 8 bits would become 0.
    if (n > std::numeric_limits<U>::max()) return bad(key);
    out = U(n);
    return common::ok();
}

// The array must have exactly as many entries as there are slots; each is null for an empty slot
// or three numbers from 0 to 255. On failure `out` may already be partly filled, which does no
// harm because read_preferences then discards the whole object.
common::Status<> read_colors(const Json& v, RecentColors& out) {
    if (!v.is_array() || v.size() != out.size()) return bad("recent_colors");
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Json& c = v[i];
        if (c.is_null()) {
            out[i].reset();
            continue;
        }
        if (!c.is_array() || c.size() != 3) return bad("recent_colors");
        std::uint8_t rgb[3];
        for (std::size_t k = 0; k < 3; ++k) {
            LUMARA_TRY(read_unsigned(c[k], "recent_colors", rgb[k]));
        }
        out[i] = Rgb{rgb[0], rgb[1], rgb[2]};
    }
    return common::ok();
}

common::Status<> read_member(const std::string& key, const Json& v, Preferences& p) {
    if (key == "appearance") {
        auto i = index_of(appearance_names, v);
        if (!i) return bad(key);
        p.shell_fields.appearance = AppearanceMode(*i);
    } else if (key == "language") {
        // Null is a valid value meaning that no language is set; the writer stores an unset one
        // the same way.
        if (v.is_null()) {
            p.shell_fields.language.reset();
        } else {
            // A value that is not a string gets -1, so it is refused by the same test as an
            // unknown code.
            int i = v.is_string() ? l10n::language_from_code(v.get_ref<const std::string&>()) : -1;
            if (i < 0) return bad(key);
            p.shell_fields.language = std::uint8_t(i);
        }
    } else if (key == "on_launch") {
        auto i = index_of(on_launch_names, v);
        if (!i) return bad(key);
        p.shell_fields.on_launch = OnLaunch(*i);
    } else if (key == "recent_limit") {
        return read_unsigned(v, key, p.shell_fields.recent_limit);
    } else if (key == "check_updates") {
        return read_bool(v, key, p.shell_fields.check_updates);
    } else if (key == "recent_colors") {
        return read_colors(v, p.shell_fields.recent_colors);
    } else if (key == "advanced") {
        return read_bool(v, key, p.shell_fields.advanced);
    } else if (key == "welcomed") {
        return read_bool(v, key, p.shell_fields.welcomed);
    } else if (key == "reduce_motion") {
        return read_bool(v, key, p.shell_fields.reduce_motion);
    } else if (key == "show_guides") {
        return read_bool(v, key, p.shell_fields.show_guides);
    } else if (key == "rulers") {
        return read_bool(v, key, p.rulers);
    } else if (key == "grid") {
        return read_bool(v, key, p.grid);
    } else if (key == "grid_size") {
        return read_unsigned(v, key, p.grid_size);
    } else if (key == "guides") {
        return read_bool(v, key, p.guides);
    } else if (key == "lock_guides") {
        return read_bool(v, key, p.lock_guides);
    } else if (key == "snap") {
        return read_bool(v, key, p.snap);
    } else if (key == "panel_width") {
        if (!v.is_number()) return bad(key);
        // A value beyond the float range would turn into infinity, which the writer cannot
        // store: the next save would make the whole file unreadable.
        double d = v.get<double>();
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused too. 1e39 is a valid double but lies above the float maximum of about 3.4e38.
        if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return bad(key);
        p.panel_width = float(d);
    } else if (key == "folded") {
        return read_unsigned(v, key, p.folded);
    } else if (key == "pixel_grid") {
        return read_bool(v, key, p.pixel_grid);
    } else if (key == "smooth_zoom") {
        return read_bool(v, key, p.smooth_zoom);
    } else if (key == "brush_outline") {
        return read_bool(v, key, p.brush_outline);
    } else if (key == "backup_on_save") {
        return read_bool(v, key, p.backup_on_save);
    } else if (key == "memory_gb") {
        return read_unsigned(v, key, p.memory_gb);
    } else if (key == "hints") {
        return read_bool(v, key, p.hints);
    } else if (key == "navigator") {
        return read_bool(v, key, p.navigator);
    }
    // Reached by keys that match no branch, so a file with additional settings still loads; those
    // settings are missing from the next file written.
    return common::ok();
}

void write_shell_fields(JsonWriter& w, const ShellPreferences& s) {
    // The remainder keeps the index inside the array even for an enum value out of range;
    // on_launch is treated the same way below.
    w.key("appearance").string(appearance_names[std::size_t(s.appearance) % 3]);
    w.key("language");
    if (s.language)
        w.string(l10n::language_code(*s.language));
    else
        w.null();
    w.key("on_launch").string(on_launch_names[std::size_t(s.on_launch) % 2]);
    w.key("recent_limit").u64(s.recent_limit);
    w.key("check_updates").boolean(s.check_updates);
    w.key("recent_colors").begin_array();
    // Empty slots are written as null rather than skipped, because read_colors insists on the full
    // number of entries and the position of each colour is kept.
    for (const auto& c : s.recent_colors) {
        if (!c) {
            w.null();
            continue;
        }
        w.begin_array().u64(c->r).u64(c->g).u64(c->b).end_array();
    }
    w.end_array();
    w.key("advanced").boolean(s.advanced);
    w.key("welcomed").boolean(s.welcomed);
    w.key("reduce_motion").boolean(s.reduce_motion);
    w.key("show_guides").boolean(s.show_guides);
}

}  // namespace

// Fails on text that does not parse, on a root that is not an object and on any bad member; the
// caller never receives a partly read result.
common::Result<Preferences> read_preferences(std::string_view text) {
    Json root = LUMARA_TRY(common::parse_json_strict(text));
    if (!root.is_object()) return common::err("preferences: expected an object");
    Preferences p;
    for (auto it = root.begin(); it != root.end(); ++it)
        LUMARA_TRY(read_member(it.key(), it.value(), p));
    return p;
}

std::string write_preferences_json(const Preferences& p) {
    JsonWriter w;
    w.begin_object();
    write_shell_fields(w, p.shell_fields);
    w.key("rulers").boolean(p.rulers);
    w.key("grid").boolean(p.grid);
    w.key("grid_size").u64(p.grid_size);
    w.key("guides").boolean(p.guides);
    w.key("lock_guides").boolean(p.lock_guides);
    w.key("snap").boolean(p.snap);
    w.key("panel_width").f32(p.panel_width);
    w.key("folded").u64(p.folded);
    w.key("pixel_grid").boolean(p.pixel_grid);
    w.key("smooth_zoom").boolean(p.smooth_zoom);
    w.key("brush_outline").boolean(p.brush_outline);
    w.key("backup_on_save").boolean(p.backup_on_save);
    w.key("memory_gb").u64(p.memory_gb);
    w.key("hints").boolean(p.hints);
    w.key("navigator").boolean(p.navigator);
    w.end_object();
    return w.take();
}

// The keys sit at the top level, just as in the full file, so read_preferences can read this
// shorter form and leaves the remaining fields at their defaults.
std::string write_shell_preferences_json(const ShellPreferences& p) {
    JsonWriter w;
    w.begin_object();
    write_shell_fields(w, p);
    w.end_object();
    return w.take();
}

}  // namespace shell
