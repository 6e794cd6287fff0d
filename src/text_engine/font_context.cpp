/*
 * Lists the fonts installed through fontconfig, groups them into families and picks the face that
 * suits a family name, weight, width and style, or a character that needs a fallback.
 * FontCollection::load builds the family and name tables that the matching methods read, so it has
 * to run first. A FontKey goes through resolve_font, match_faces and make_match to
 * load_font_instance, and both the match and the built instance are cached in the FontContext.
 * Each thread keeps one context, reached through a FontContextLease, while the record of which
 * files open is shared by the process under a mutex.
 */
#include "text_engine/font_context.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "common/log.h"
#include "text_engine/unicode.h"

namespace text_engine {

// ---- hashing ----

std::uint64_t process_hash_seed() {
    // Drawn once, on the first call, and then fixed, so hashes agree across all threads of the
    // process. They differ between runs, so a hash value must not be stored or compared outside
    // the process.
    static const std::uint64_t seed = [] {
        std::random_device rd;
        return (std::uint64_t(rd()) << 32) ^ rd();
    }();
    return seed;
}

// Order matters: mixing a then b gives a different result from b then a. The shifts and
// multiplications spread small inputs such as a style of 0 or 1 over all 64 bits.
std::uint64_t hash_mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}
// Folds in one byte at a time, FNV style, and mixes in the length last. An empty string therefore
// still changes the hash.
std::uint64_t hash_mix_bytes(std::uint64_t h, std::string_view s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return hash_mix(h, s.size());
}

// Each field hashed here has to take part in the key's equality, otherwise equal keys could land
// in different buckets.
std::size_t FontKeyHash::operator()(const FontKey& k) const {
    std::uint64_t h = hash_mix_bytes(process_hash_seed(), k.family);
    h = hash_mix(h, k.weight);
    h = hash_mix(h, k.style);
    return std::size_t(hash_mix(h, k.stretch));
}
std::size_t FallbackKeyHash::operator()(const FallbackKey& k) const {
    std::uint64_t h = process_hash_seed();
    // The 1 or 0 mixed in first keeps an absent locale apart from a present but empty one, which
    // FallbackKey's equality also treats as different.
    h = k.locale ? hash_mix_bytes(hash_mix(h, 1), *k.locale) : hash_mix(h, 0);
    h = hash_mix(h, k.ch);
    h = hash_mix(h, k.weight);
    h = hash_mix(h, k.emoji);
    return std::size_t(hash_mix(h, k.style));
}
std::size_t InstanceKeyHash::operator()(const InstanceKey& k) const {
    std::uint64_t h = hash_mix(process_hash_seed(), k.source_id);
    h = hash_mix(h, k.face_index);
    h = hash_mix(h, k.embolden);
    return std::size_t(hash_mix(h, k.skew_weight));
}

// ---- collection ----

namespace {

// Full Unicode folding, so the length may change: "Straße" and "STRASSE" both become "strasse".
// Names have to pass through here both when stored in by_name_ and when looked up, or a lookup
// misses.
std::string fold_case(const std::string& s) {
    std::string out;
    icu::UnicodeString::fromUTF8(s).foldCase().toUTF8String(out);
    return out;
}

// The fontconfig language that stands for a script when no locale says otherwise.
const char* script_language(std::uint32_t script) {
    // Built on first use and shared afterwards. A script not listed gives null, which
    // fallback_language turns into an empty language.
    static const std::map<std::uint32_t, const char*> table = {
        {make_tag("Latn"), "en"},    {make_tag("Grek"), "el"},     {make_tag("Cyrl"), "ru"},
        {make_tag("Armn"), "hy"},    {make_tag("Hebr"), "he"},     {make_tag("Arab"), "ar"},
        {make_tag("Syrc"), "syr"},   {make_tag("Thaa"), "dv"},     {make_tag("Deva"), "hi"},
        {make_tag("Beng"), "bn"},    {make_tag("Guru"), "pa"},     {make_tag("Gujr"), "gu"},
        {make_tag("Orya"), "or"},    {make_tag("Taml"), "ta"},     {make_tag("Telu"), "te"},
        {make_tag("Knda"), "kn"},    {make_tag("Mlym"), "ml"},     {make_tag("Sinh"), "si"},
        {make_tag("Thai"), "th"},    {make_tag("Laoo"), "lo"},     {make_tag("Tibt"), "bo"},
        {make_tag("Mymr"), "my"},    {make_tag("Geor"), "ka"},     {make_tag("Hang"), "ko"},
        {make_tag("Ethi"), "am"},    {make_tag("Cher"), "chr"},    {make_tag("Khmr"), "km"},
        {make_tag("Mong"), "mn"},    {make_tag("Hira"), "ja"},     {make_tag("Kana"), "ja"},
        {make_tag("Bopo"), "zh-tw"}, {make_tag("Hani"), "zh-cn"},  {make_tag("Yiii"), "ii"},
        {make_tag("Cans"), "iu"},    {make_tag("Tfng"), "ber-ma"}, {make_tag("Vaii"), "vai"},
    };
    auto it = table.find(script);
    return it == table.end() ? nullptr : it->second;
}

// Languages written in a script other than the one its table entry names by default.
std::uint32_t language_script(const std::string& lang) {
    // Keys are lower-case primary subtags, as parse_bcp47 produces them. A language not listed
    // gives 0, which matches no real script tag, so "fr" with Latin text falls back to that
    // script's default, "en".
    static const std::map<std::string, std::uint32_t> table = {
        {"el", make_tag("Grek")}, {"ru", make_tag("Cyrl")}, {"uk", make_tag("Cyrl")},
        {"bg", make_tag("Cyrl")}, {"sr", make_tag("Cyrl")}, {"mk", make_tag("Cyrl")},
        {"be", make_tag("Cyrl")}, {"kk", make_tag("Cyrl")}, {"he", make_tag("Hebr")},
        {"yi", make_tag("Hebr")}, {"ar", make_tag("Arab")}, {"fa", make_tag("Arab")},
        {"ur", make_tag("Arab")}, {"ps", make_tag("Arab")}, {"ug", make_tag("Arab")},
        {"hi", make_tag("Deva")}, {"mr", make_tag("Deva")}, {"ne", make_tag("Deva")},
        {"sa", make_tag("Deva")}, {"bn", make_tag("Beng")}, {"as", make_tag("Beng")},
        {"th", make_tag("Thai")}, {"ka", make_tag("Geor")}, {"hy", make_tag("Armn")},
    };
    auto it = table.find(lang);
    return it == table.end() ? 0 : it->second;
}

// Language and script are held in lower case and region in upper case, whatever the tag used;
// fallback_language compares against those forms. Script and region stay empty when the tag has
// none.
struct ParsedLocale {
    std::string language, script, region;
};

// A minimal BCP 47 reading: language, optional script and region; nothing for other shapes.
std::optional<ParsedLocale> parse_bcp47(const std::string& tag) {
    // Both '-' and '_' separate subtags, so "zh_TW" reads like "zh-TW". Doubled or trailing
    // separators leave an empty part, which alnum rejects later, making the whole tag unreadable.
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : tag) {
        if (ch == '-' || ch == '_') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts.push_back(cur);
    auto alpha = [](const std::string& s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
    };
    auto alnum = [](const std::string& s) {
        return !s.empty() && s.size() <= 8 && std::all_of(s.begin(), s.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
    };
    // The language has to be 2 to 8 letters; an empty tag yields one empty part and fails here.
    if (parts.empty() || !alpha(parts[0]) || parts[0].size() < 2 || parts[0].size() > 8)
        return std::nullopt;
    ParsedLocale p;
    for (char c : parts[0]) p.language += char(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& s = parts[i];
        if (!alnum(s)) return std::nullopt;
        // A script counts only directly after the language. "zh-Hant-HK" gives language "zh",
        // script "hant" and region "HK". Other well-formed subtags, such as longer variants, are
        // passed over without failing the tag.
        if (i == 1 && s.size() == 4 && alpha(s)) {
            p.script = s;
            for (char& c : p.script) c = char(std::tolower(static_cast<unsigned char>(c)));
        } else if (p.region.empty() && ((s.size() == 2 && alpha(s)) || s.size() == 3)) {
            p.region = s;
            for (char& c : p.region) c = char(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return p;
}

// Starts from the script's default language and lets the locale override it only where the locale
// fits the script. Cyrillic text under "sr-RS" gives "sr", while under "de" it keeps "ru". A
// missing or unreadable locale also keeps the default.
std::string fallback_language(std::uint32_t script, const std::optional<std::string>& locale) {
    const char* def = script_language(script);
    std::string lang = def ? def : "";
    if (!locale) return lang;
    const auto p = parse_bcp47(*locale);
    if (!p) return lang;
    // Han characters are shared between Chinese, Japanese and Korean, so the script alone can't
    // tell which regional glyph forms are wanted; for these scripts the locale's language decides.
    const bool cjk = script == make_tag("Hani") || script == make_tag("Hira") ||
                     script == make_tag("Kana") || script == make_tag("Bopo") ||
                     script == make_tag("Hang");
    if (cjk) {
        if (p->language == "ja") return "ja";
        if (p->language == "ko") return "ko";
        if (p->language == "zh") {
            // Region is tested before script, so "zh-Hant-HK" gives "zh-hk" and not "zh-tw". Plain
            // "zh-Hant" then gives "zh-tw", and "zh" with neither gives "zh-cn".
            if (p->region == "HK" || p->region == "MO") return "zh-hk";
            if (p->script == "hant" || p->region == "TW") return "zh-tw";
            if (p->region == "SG") return "zh-sg";
            return "zh-cn";
        }
        return lang;
    }
    if (language_script(p->language) == script) return p->language;
    return lang;
}

// Converts fontconfig's own weight scale to the 1 to 1000 OpenType one: 80 becomes 400 and 200
// becomes 700. Fontconfig answers a weight it can't convert with a negative number, which is read
// as regular, 400.
std::uint16_t fc_weight_to_ot(double w) {
    const double ot = FcWeightToOpenTypeDouble(w);
    return std::uint16_t(std::clamp(ot < 0 ? 400.0 : ot, 1.0, 1000.0));
}

// Whether the engine can open a face that fontconfig lists. Fontconfig lists whatever FreeType
// recognises, so a listed face may still be one the shaper cannot read; such a face is left out
// of the collection rather than matched and then lost. The answer is kept for the process, keyed
// by the file's size and change time, so only the first context of a process opens every file.
bool face_opens(const std::string& path, std::uint32_t index) {
    // A file that can't be examined counts as unreadable, and that answer isn't remembered, so a
    // later call tries again.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    struct Stamp {
        std::int64_t size = 0, mtime_ns = 0;
        bool opens = false;
    };
    // Shared by the contexts of all threads, hence the mutex around each access.
    static std::mutex mu;
    static std::map<std::pair<std::string, std::uint32_t>, Stamp> known;
    const std::int64_t mtime_ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const auto key = std::make_pair(path, index);
    {
        std::lock_guard lock(mu);
        auto it = known.find(key);
        // A change of size or modification time makes the stored answer stale; the face is then
        // opened again and its entry overwritten below.
        if (it != known.end() && it->second.size == st.st_size && it->second.mtime_ns == mtime_ns)
            return it->second.opens;
    }
    // Opened without holding the lock, so slow file reading doesn't stall other threads. Two
    // threads may test the same face at once; both then store their answer under the same key.
    const bool opens = FontData::open_file(path, index) != nullptr;
    if (!opens)
        common::log_warn("text_engine", "face " + std::to_string(index) + " of " + path +
                                            " cannot be read and is left out");
    std::lock_guard lock(mu);
    known[key] = Stamp{std::int64_t(st.st_size), mtime_ns, opens};
    return opens;
}

}  // namespace

// The charset pointers in the face records point into the patterns of this font set, so no
// FaceRecord may be used for coverage tests once the collection is gone.
FontCollection::~FontCollection() {
    if (font_set_) FcFontSetDestroy(static_cast<FcFontSet*>(font_set_));
    if (config_) FcConfigDestroy(static_cast<FcConfig*>(config_));
}

// Fills the collection from fontconfig and returns false, with config_ and font_set_ still unset,
// when there is no configuration or no list. Lookups on such a collection find nothing. It appends
// to the tables without clearing them, so it is meant to run once per collection.
bool FontCollection::load() {
    FcConfig* cfg = FcInitLoadConfigAndFonts();
    if (!cfg) {
        common::log_error("text_engine", "the font service gave no font configuration");
        return false;
    }
    FcPattern* pat = FcPatternCreate();
    // Listed patterns carry just the properties named here. Reading a further property in the loop
    // below needs it added to this list, or the getter will report no match.
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_WIDTH, FC_SLANT,
                                       FC_VARIABLE, FC_CHARSET, FC_FONTFORMAT, nullptr);
    FcFontSet* fs = FcFontList(cfg, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    if (!fs) {
        common::log_error("text_engine", "the font service listed no fonts");
        FcConfigDestroy(cfg);
        return false;
    }
    config_ = cfg;
    font_set_ = fs;

    std::map<std::string, FamilyRecord> by_primary;
    for (int i = 0; i < fs->nfont; ++i) {
        FcPattern* p = fs->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
        if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch) continue;
        FcChar8* format = nullptr;
        // A face whose pattern states no format is let through; face_opens still has to accept it.
        if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch) {
            const std::string f = reinterpret_cast<const char*>(format);
            if (f != "TrueType" && f != "CFF") continue;  // the shaper reads sfnt faces only
        }
        int index = 0;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        // Fontconfig keeps the number of a named instance in the upper 16 bits, so 0x10000 is the
        // first named instance of face 0. Leaving these out keeps one record for the face itself.
        if (index < 0 || index > 0xFFFF) continue;  // named instances of a variable face
        FaceRecord face;
        face.path = reinterpret_cast<const char*>(file);
        face.index = std::uint32_t(index);
        if (!face_opens(face.path, face.index)) continue;
        double w = FC_WEIGHT_REGULAR;
        FcRange* range = nullptr;
        // A static face has one weight, so both ends are equal. A variable face reports a range,
        // which the double getter doesn't match, and keeps both ends for match_faces to clamp
        // into.
        if (FcPatternGetDouble(p, FC_WEIGHT, 0, &w) == FcResultMatch) {
            face.weight = face.weight_max = fc_weight_to_ot(w);
        } else if (FcPatternGetRange(p, FC_WEIGHT, 0, &range) == FcResultMatch) {
            double lo = 0, hi = 0;
            FcRangeGetDouble(range, &lo, &hi);
            face.weight = fc_weight_to_ot(lo);
            face.weight_max = fc_weight_to_ot(hi);
        }
        int width = FC_WIDTH_NORMAL;
        double wd = 100;
        // A width listed as a range matches neither getter, so the record keeps its default width.
        if (FcPatternGetInteger(p, FC_WIDTH, 0, &width) == FcResultMatch)
            face.width = std::uint16_t(width);
        else if (FcPatternGetDouble(p, FC_WIDTH, 0, &wd) == FcResultMatch)
            face.width = std::uint16_t(wd);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        // Oblique is tested first because its fontconfig value is higher than italic's. The codes
        // 0 upright, 1 italic and 2 oblique are the ones match_faces and make_match test.
        face.slant = slant >= FC_SLANT_OBLIQUE ? 2 : slant >= FC_SLANT_ITALIC ? 1 : 0;
        FcBool variable = FcFalse;
        FcPatternGetBool(p, FC_VARIABLE, 0, &variable);
        face.variable = variable;
        FcCharSet* cs = nullptr;
        if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch) {
            // Borrowed, not copied: the pattern in font_set_ owns the character set.
            face.charset = cs;
            face.coverage = FcCharSetCount(cs);
        }
        // Files sharing the same first family name are gathered into one family, for example the
        // regular and bold files of a typeface.
        FamilyRecord& fam = by_primary[reinterpret_cast<const char*>(family)];
        if (fam.names.empty()) fam.names.push_back(reinterpret_cast<const char*>(family));
        // Further values are other names of the same family, often in other languages. Faces may
        // repeat them, so each name is added once; the loop ends when fontconfig has no value at
        // position n.
        for (int n = 1;; ++n) {
            FcChar8* other = nullptr;
            if (FcPatternGetString(p, FC_FAMILY, n, &other) != FcResultMatch) break;
            const std::string name = reinterpret_cast<const char*>(other);
            if (std::find(fam.names.begin(), fam.names.end(), name) == fam.names.end())
                fam.names.push_back(name);
        }
        fam.faces.push_back(std::move(face));
    }
    // The map's name order and this sort by path and index make family ids and face order
    // independent of the order in which fontconfig lists files. A family's id is its position in
    // families_, so the vector must not be reordered afterwards.
    for (auto& [name, fam] : by_primary) {
        std::stable_sort(fam.faces.begin(), fam.faces.end(),
                         [](const FaceRecord& a, const FaceRecord& b) {
                             return a.path != b.path ? a.path < b.path : a.index < b.index;
                         });
        families_.push_back(std::move(fam));
    }
    // Primary names first, so a secondary name never hides another family's own name.
    for (std::uint32_t id = 0; id < families_.size(); ++id)
        by_name_.emplace(fold_case(families_[id].names[0]), id);
    // emplace keeps an existing entry, so a secondary name already taken by a primary name, or by
    // a family with a lower id, is ignored.
    for (std::uint32_t id = 0; id < families_.size(); ++id)
        for (std::size_t n = 1; n < families_[id].names.size(); ++n)
            by_name_.emplace(fold_case(families_[id].names[n]), id);

    // Generics without a row here, such as UiSerif or UiRounded, get no family from this loop.
    static const std::pair<Generic, const char*> generics[] = {
        {Generic::Serif, "serif"},         {Generic::SansSerif, "sans-serif"},
        {Generic::Monospace, "monospace"}, {Generic::Cursive, "cursive"},
        {Generic::Fantasy, "fantasy"},     {Generic::SystemUi, "system-ui"},
        {Generic::Emoji, "emoji"},         {Generic::Math, "math"},
        {Generic::Fangsong, "fangsong"},
    };
    for (const auto& [g, name] : generics) {
        FcPattern* q = FcNameParse(reinterpret_cast<const FcChar8*>(name));
        // Both substitutions have to come before the match: the first applies the user's
        // configuration, which maps names like "serif" to real families, and the second fills in
        // properties left open.
        FcConfigSubstitute(cfg, q, FcMatchPattern);
        FcDefaultSubstitute(q);
        FcResult res;
        FcPattern* m = FcFontMatch(cfg, q, &res);
        FcPatternDestroy(q);
        if (!m) continue;
        FcChar8* fam = nullptr;
        // The family string belongs to m, so it is looked up before m is destroyed. A matched
        // family that was left out of the collection gives no id, and the generic gains no entry.
        if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch)
            if (auto id = find_family(reinterpret_cast<const char*>(fam)))
                generic_[std::size_t(g)].push_back(*id);
        FcPatternDestroy(m);
    }
    return true;
}

std::optional<std::uint32_t> FontCollection::find_family(const std::string& name) const {
    auto it = by_name_.find(fold_case(name));
    if (it == by_name_.end()) return std::nullopt;
    return it->second;
}

// Lists families in fontconfig's order of preference for the language, cached by language. Scripts
// that resolve to the same language, such as Hira and Kana, therefore share one list. The result
// refers to the cache entry, not to a copy.
const std::vector<std::uint32_t>& FontCollection::fallback_families(
    std::uint32_t script, const std::optional<std::string>& locale) {
    const std::string lang = fallback_language(script, locale);
    auto it = fallback_lists_.find(lang);
    if (it != fallback_lists_.end()) return it->second;
    // The entry is created before the work starts, so an early return leaves an empty list that
    // later calls get straight from the cache.
    std::vector<std::uint32_t>& out = fallback_lists_[lang];
    if (!config_) return out;
    auto* cfg = static_cast<FcConfig*>(config_);
    FcPattern* q = FcPatternCreate();
    FcPatternAddString(q, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!lang.empty()) {
        FcLangSet* ls = FcLangSetCreate();
        FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>(lang.c_str()));
        FcPatternAddLangSet(q, FC_LANG, ls);
        // The pattern holds its own copy of the language set, so this one can be freed at once.
        FcLangSetDestroy(ls);
    }
    FcConfigSubstitute(cfg, q, FcMatchPattern);
    FcDefaultSubstitute(q);
    FcResult res;
    FcFontSet* sorted = FcFontSort(cfg, q, FcFalse, nullptr, &res);
    FcPatternDestroy(q);
    if (!sorted) return out;
    // The sorted set holds faces, so one family can appear many times; its first position counts.
    // The list stops at 48 distinct families.
    for (int i = 0; i < sorted->nfont && out.size() < 48; ++i) {
        FcChar8* fam = nullptr;
        if (FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch) continue;
        auto id = find_family(reinterpret_cast<const char*>(fam));
        if (id && std::find(out.begin(), out.end(), *id) == out.end()) out.push_back(*id);
    }
    FcFontSetDestroy(sorted);
    return out;
}

// Orders all faces of a family from best to worst by a key compared left to right: width, then
// style, then weight, much as CSS font matching does. An earlier criterion outweighs all later
// ones. An unknown family gives an empty list. The pointers refer to records inside families_ and
// last as long as it is unchanged.
std::vector<const FaceRecord*> FontCollection::match_faces(std::uint32_t family,
                                                           const FontAttributes& attrs) const {
    std::vector<const FaceRecord*> out;
    if (family >= families_.size()) return out;
    const int want_w = std::clamp<int>(attrs.stretch, 50, 200);
    const int want_wt = std::clamp<int>(attrs.weight == 0 ? 1 : attrs.weight, 1, 1000);
    struct Keyed {
        const FaceRecord* f;
        int k[6];
    };
    std::vector<Keyed> keyed;
    for (const FaceRecord& f : families_[family].faces) {
        Keyed k{&f, {}};
        const int w = f.width;
        // For a wanted width of 100 or less, narrower faces come before wider ones: with 100
        // wanted, 75 beats 112 although 112 is closer. Above 100 the preference is reversed.
        // Distance only decides within the same side.
        k.k[0] = want_w <= 100 ? (w <= want_w ? 0 : 1) : (w >= want_w ? 0 : 1);
        k.k[1] = std::abs(w - want_w);
        // Wanted italic ranks italic, oblique, upright; any other style value ranks upright,
        // oblique, italic.
        k.k[2] = attrs.style == 1 ? (f.slant == 1   ? 0
                                     : f.slant == 2 ? 1
                                                    : 2)
                                  : (f.slant == 0   ? 0
                                     : f.slant == 2 ? 1
                                                    : 2);
        // The nearest weight the face can give. A range of 300 to 700 yields 650 for a wanted 650,
        // but 700 for 900. The max keeps the bounds in order, which std::clamp requires.
        const int fw = std::clamp<int>(want_wt, f.weight, std::max(f.weight, f.weight_max));
        int group;
        if (fw == want_wt)
            group = 0;
        else if (want_wt >= 400 && want_wt <= 500)
            group = (fw > want_wt && fw <= 500) ? 1 : fw < want_wt ? 2 : 3;
        else if (want_wt < 400)
            group = fw < want_wt ? 1 : 2;
        else
            group = fw > want_wt ? 1 : 2;
        k.k[3] = group;
        k.k[4] = std::abs(fw - want_wt);
        k.k[5] = 0;
        keyed.push_back(k);
    }
    // A stable sort, so faces with equal keys stay in the path and index order set by load.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::lexicographical_compare(a.k, a.k + 6, b.k, b.k + 6);
    });
    for (const Keyed& k : keyed) out.push_back(k.f);
    return out;
}

// Turns a chosen face into a description of how to load it. A variable face gets axis settings and
// returns early, so synthetic bold and slant apply to static faces alone.
FontMatch FontCollection::make_match(std::uint32_t family, const FaceRecord& face,
                                     const FontAttributes& attrs) const {
    FontMatch m;
    m.family = family;
    m.path = face.path;
    m.face_index = face.index;
    const int want_wt = std::clamp<int>(attrs.weight == 0 ? 1 : attrs.weight, 1, 1000);
    if (face.variable) {
        m.variations.push_back(
            {make_tag('w', 'd', 't', 'h'), float(std::clamp<int>(attrs.stretch, 50, 200))});
        m.variations.push_back({make_tag('w', 'g', 'h', 't'), float(want_wt)});
        if (attrs.style == 1 && face.slant == 0)
            m.variations.push_back({make_tag('i', 't', 'a', 'l'), 1.0f});
        return m;
    }
    // Bold is synthesised for a wanted weight of 600 or more when the face reaches 500 at most:
    // 700 from a 400 face is emboldened, 700 from a 600 face is not.
    m.embolden = want_wt >= 600 && std::max(face.weight, face.weight_max) <= 500;
    if (attrs.style == 1 && face.slant == 0) {
        m.skew = true;
        // A slope of 1 in 5, about 11.3 degrees. An oblique face chosen for italic has slant 2 and
        // gets no extra skew.
        m.skew_angle = float(std::atan(0.2) * 180.0 / 3.14159265358979);
    }
    return m;
}

bool FontCollection::face_has_char(const FaceRecord& face, char32_t ch) {
    return face.charset &&
           FcCharSetHasChar(static_cast<const FcCharSet*>(face.charset), FcChar32(ch));
}

// Names that differ only in case are listed once, in the spelling met first.
std::vector<std::string> FontCollection::family_names() const {
    std::vector<std::string> out;
    std::unordered_map<std::string, bool> seen;
    for (const FamilyRecord& f : families_)
        for (const std::string& n : f.names)
            if (seen.emplace(fold_case(n), true).second) out.push_back(n);
    return out;
}

// ---- context ----

std::unique_ptr<FontContext> open_system_fonts() {
    // Returns a context even when loading fails; its collection is then empty and lookups in it
    // find no families.
    auto ctx = std::make_unique<FontContext>();
    if (!ctx->collection.load())
        common::log_error("text_engine", "working without installed fonts");
    return ctx;
}

namespace {
// One slot per thread: the context is created by the first lease and reused by later ones, so its
// caches carry over between leases.
struct ThreadSlot {
    std::unique_ptr<FontContext> ctx;
    bool held = false;
    bool alive = true;
    ~ThreadSlot() { alive = false; }
};
thread_local ThreadSlot t_slot;
}  // namespace

// Only one lease may exist on a thread at a time. A nested one would hand out the same mutable
// context twice, so it aborts the process; code running under a lease should pass the context
// along instead.
FontContextLease::FontContextLease() {
    if (!t_slot.alive || t_slot.held) {
        common::log_error("text_engine", "font context requested while held or after thread end");
        std::abort();
    }
    if (!t_slot.ctx) t_slot.ctx = open_system_fonts();
    // Set after the context exists, so an exception while opening the fonts doesn't leave the slot
    // marked as held.
    t_slot.held = true;
    ctx_ = t_slot.ctx.get();
}
// Gives back the right to use the context but keeps it, with its caches, for the thread's next
// lease.
FontContextLease::~FontContextLease() {
    t_slot.held = false;
}

FontRef load_font_instance(FontContext& ctx, const FontMatch& match, std::uint16_t weight) {
    InstanceKey key;
    key.source_id = source_identity(match.path);
    key.face_index = match.face_index;
    key.embolden = match.embolden ? 1 : 0;
    // Bit 16 marks the skew and the low 16 bits hold the weight, which can't overlap because the
    // weight is 16 bits wide. A skewed static face gives 65536. Weight counts just for faces with
    // variations, so static requests at different weights can share an instance.
    key.skew_weight = (match.skew ? 1u << 16 : 0u) | (match.variations.empty() ? 0u : weight);
    auto it = ctx.instance_cache.find(key);
    if (it != ctx.instance_cache.end()) return it->second;
    FaceHandle face = FontData::open_file(match.path, match.face_index);
    if (!face) {
        common::log_warn("text_engine", "cannot read face " + std::to_string(match.face_index) +
                                            " of " + match.path);
        // The failure is cached as null, so the file isn't opened, nor the warning logged, again
        // for this key in this context.
        ctx.instance_cache.emplace(key, nullptr);
        return nullptr;
    }
    std::vector<std::int16_t> coords;
    if (!match.variations.empty()) {
        // Both tables have to stay in scope until normalise_variations returns, since bytes() is a
        // view into data they keep alive. Static faces skip this and pass empty coordinates.
        TableBytes fvar = face->table(make_tag('f', 'v', 'a', 'r'));
        TableBytes avar = face->table(make_tag('a', 'v', 'a', 'r'));
        coords = normalise_variations(fvar.bytes(), avar.bytes(), match.variations);
    }
    FontRef fi = build_font_instance(face, key.source_id, match.face_index, std::move(coords),
                                     match.embolden, match.skew, match.skew_angle);
    ctx.instance_cache.emplace(key, fi);
    return fi;
}

// Tries the named family first and the sans-serif generic after it, and caches the outcome,
// including null when nothing was offered or the face could not be loaded.
FontRef resolve_font(FontContext& ctx, const FontKey& key) {
    auto it = ctx.match_cache.find(key);
    if (it != ctx.match_cache.end()) return it->second;
    FontCollection& col = ctx.collection;
    std::vector<std::uint32_t> query;
    if (auto id = col.find_family(key.family)) query.push_back(*id);
    for (std::uint32_t id : col.generic(Generic::SansSerif)) query.push_back(id);
    FontAttributes attrs{
        std::uint16_t(key.weight == 0 ? 1 : std::min<std::uint16_t>(key.weight, 1000)),
        std::uint16_t(std::clamp<int>(key.stretch, 50, 200)), key.style};
    std::vector<std::pair<std::uint32_t, const FaceRecord*>> offered;
    for (std::uint32_t fam : query) {
        for (const FaceRecord* f : col.match_faces(fam, attrs)) {
            // At most eight faces are considered, counted over all queried families.
            if (offered.size() >= 8) break;
            offered.emplace_back(fam, f);
        }
        if (offered.size() >= 8) break;
    }
    FontRef result;
    if (!offered.empty()) {
        const auto [fam0, first] = offered[0];
        const FaceRecord* chosen = first;
        // Among faces of the first family with the same weight, slant and width as the best one,
        // the face covering the most characters wins: of two regular files with 300 and 2500
        // characters, the second is taken. On equal coverage the later one wins.
        for (const auto& [fam, f] : offered) {
            if (fam != fam0 || f->weight != first->weight || f->slant != first->slant ||
                f->width != first->width)
                continue;
            if (f->coverage >= chosen->coverage) chosen = f;
        }
        result = load_font_instance(ctx, col.make_match(fam0, *chosen, attrs), key.weight);
    }
    ctx.match_cache.emplace(key, result);
    return result;
}

// Walks the families in the given order and returns the first whose best face for the attributes
// contains the character. Only that best face is tested, so a family can be passed over even if
// another of its faces has the character.
std::optional<FontMatch> query_font_for_char(FontCollection& col,
                                             const std::vector<FamilyEntry>& families,
                                             const FontAttributes& attrs, char32_t ch) {
    std::vector<std::uint32_t> list;
    for (const FamilyEntry& e : families) {
        if (e.kind == FamilyEntry::Named) {
            if (auto id = col.find_family(e.name)) list.push_back(*id);
        } else if (e.kind == FamilyEntry::Identity) {
            // The id isn't checked here; match_faces returns no faces for one out of range, and
            // the loop below moves on.
            list.push_back(e.id);
        } else if (e.kind == FamilyEntry::Generic) {
            // Generic has 13 values, 0 to 12; the test keeps the cast and the lookup in range.
            if (e.id < 13)
                for (std::uint32_t id : col.generic(Generic(e.id))) list.push_back(id);
        } else {
            // An Invalid entry ends the list, but the families gathered before it are still
            // searched.
            break;
        }
    }
    FontAttributes a{std::uint16_t(std::clamp<int>(attrs.weight == 0 ? 1 : attrs.weight, 1, 1000)),
                     std::uint16_t(std::clamp<int>(attrs.stretch, 50, 200)), attrs.style};
    for (std::uint32_t fam : list) {
        auto faces = col.match_faces(fam, a);
        if (faces.empty()) continue;
        if (FontCollection::face_has_char(*faces[0], ch)) return col.make_match(fam, *faces[0], a);
    }
    return std::nullopt;
}

// Separates two outcomes: nullopt means the key has no entry, while an engaged result holding a
// null FontRef is an entry stored as null. Callers have to test both levels.
std::optional<FontRef> fallback_cache_get(
    const std::unordered_map<FallbackKey, FontRef, FallbackKeyHash>& cache,
    const FallbackKey& key) {
    auto it = cache.find(key);
    if (it == cache.end()) return std::nullopt;
    return it->second;
}

}  // namespace text_engine
