// Font context, family matching, font instance metrics (on small synthetic fonts), variation
// normalisation through 'fvar' and 'avar' 1 and 2, and glyph outlines.
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <map>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "text_engine/font_context.h"
#include "text_engine/records.h"

namespace font_test {

using namespace text_engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of `v` big-endian, as sfnt tables store numbers, and grows the buffer
// with zeros when `at` lies past its end. The masks keep negative values in two's complement: -200
// becomes FF 38.
void put16(Bytes& b, std::size_t at, int v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = std::uint8_t((v >> 8) & 0xFF);
    b[at + 1] = std::uint8_t(v & 0xFF);
}
// The 32-bit counterpart, highest byte first. It can also overwrite a field in place, which the
// avar 2 test uses to fill in offsets it only knows later.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (24 - 8 * i));
}
// Appends by writing at the current size, so put16 does the growing; tables built in sequence use
// this and need no offsets.
void add16(Bytes& b, int v) {
    put16(b, b.size(), v);
}
void add32(Bytes& b, std::uint32_t v) {
    put32(b, b.size(), v);
}

// A minimal sfnt: the given tables plus 'maxp', sorted by tag.
Bytes make_font(std::map<std::string, Bytes> tables) {
    Bytes maxp;
    // Version 0.5 of 'maxp' holds just the glyph count, here 1, so the table is 6 bytes long.
    add32(maxp, 0x00005000);
    add16(maxp, 1);
    tables["maxp"] = maxp;
    Bytes out;
    add32(out, 0x00010000);
    // Counted after 'maxp' went in, as is the offset below. The three zeros that follow are the
    // directory's binary search hints, left unset.
    add16(out, int(tables.size()));
    add16(out, 0);
    add16(out, 0);
    add16(out, 0);
    // Table data starts after the 12-byte header and one 16-byte record per table. With 'head' and
    // 'maxp' that is 44: 'head' (54 bytes) sits at 44, is padded to 56, and 'maxp' follows at 100.
    std::size_t offset = 12 + 16 * tables.size();
    Bytes body;
    for (const auto& [t, data] : tables) {
        add32(out, make_tag(t[0], t[1], t[2], t[3]));
        // The checksum field, left at zero.
        add32(out, 0);
        add32(out, std::uint32_t(offset + body.size()));
        // The length is the table's own, without the padding added below to keep the next table on
        // a 4-byte boundary.
        add32(out, std::uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        while (body.size() % 4) body.push_back(0);
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A 54-byte 'head' holding only the version, the format's fixed magic number and the units per em;
// `upem` is written unchecked, so a test can pass one outside the valid 16 to 16384.
Bytes head(int upem) {
    Bytes b(54, 0);
    put32(b, 0, 0x00010000);
    put32(b, 12, 0x5F0F3CF5);
    put16(b, 18, upem);
    return b;
}
// `desc` is signed as in the font file, negative below the baseline, while the instance's
// descender is expected as a positive distance.
Bytes hhea(int asc, int desc, int gap) {
    Bytes b(36, 0);
    put32(b, 0, 0x00010000);
    put16(b, 4, asc);
    put16(b, 6, desc);
    put16(b, 8, gap);
    return b;
}
// The 'OS/2' fields a test may set, in font units. Everything left alone is zero, which the
// metrics tests use to see what an empty field leads to.
struct Os2 {
    int version = 4, fs_selection = 0, typo_asc = 0, typo_desc = 0, typo_gap = 0, win_asc = 0,
        win_desc = 0;
    int x_height = 0, cap_height = 0, sub_size = 0, sub_offset = 0, sup_size = 0, sup_offset = 0;
    int strike_size = 0, strike_pos = 0;
};
// Only versions from 2 on have x-height and cap height, at offsets 86 and 88. Version 1 stays at
// 78 bytes, so the guard below also keeps put16 from growing it.
Bytes os2(const Os2& o) {
    Bytes b(o.version >= 2 ? 96 : 78, 0);
    put16(b, 0, o.version);
    put16(b, 12, o.sub_size);
    put16(b, 16, o.sub_offset);
    put16(b, 20, o.sup_size);
    put16(b, 24, o.sup_offset);
    put16(b, 26, o.strike_size);
    put16(b, 28, o.strike_pos);
    put16(b, 62, o.fs_selection);
    put16(b, 68, o.typo_asc);
    put16(b, 70, o.typo_desc);
    put16(b, 72, o.typo_gap);
    put16(b, 74, o.win_asc);
    put16(b, 76, o.win_desc);
    if (o.version >= 2) {
        put16(b, 86, o.x_height);
        put16(b, 88, o.cap_height);
    }
    return b;
}
// A version 3 'post', which carries no glyph names: the 32-byte header is the whole table.
// Position and thickness describe the underline.
Bytes post(int pos, int thick) {
    Bytes b(32, 0);
    put32(b, 0, 0x00030000);
    put16(b, 8, pos);
    put16(b, 10, thick);
    return b;
}

// Builds the font in memory and an instance of its first face. A refused font is recorded as a
// failure and gives null, so callers assert on the result before they use it; ASSERT itself cannot
// be used in a function that returns a value.
FontRef instance_of(const std::map<std::string, Bytes>& tables) {
    FaceHandle face = FontData::from_bytes(make_font(tables), 0);
    EXPECT_TRUE(face);
    if (!face) return nullptr;
    return build_font_instance(face, 1, 0, {}, false, false, 0);
}

// fvar with the given axes (tag, min, default, max).
Bytes fvar(const std::vector<std::tuple<const char*, float, float, float>>& axes) {
    Bytes b;
    add16(b, 1);
    add16(b, 0);
    add16(b, 16);
    add16(b, 2);
    add16(b, int(axes.size()));
    add16(b, 20);
    add16(b, 0);
    add16(b, 0);
    for (const auto& [t, mn, df, mx] : axes) {
        add32(b, make_tag(t[0], t[1], t[2], t[3]));
        add32(b, std::uint32_t(std::int32_t(mn * 65536)));
        add32(b, std::uint32_t(std::int32_t(df * 65536)));
        add32(b, std::uint32_t(std::int32_t(mx * 65536)));
        add16(b, 0);
        add16(b, 256);
    }
    return b;
}

}  // namespace

TEST(FontContext, ResolutionIsCachedPerKey) {
    FontContextLease ctx;
    const FontRef a = resolve_font(*ctx, FontKey{"DejaVu Sans", 400, 100, 0});
    const FontRef b = resolve_font(*ctx, FontKey{"DejaVu Sans", 400, 100, 0});
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    // Read after both lookups of the first key, so the one entry gained below can only come from
    // the lower-case name.
    const std::size_t before = ctx->match_cache.size();
    const FontRef lower = resolve_font(*ctx, FontKey{"dejavu sans", 400, 100, 0});
    EXPECT_EQ(ctx->match_cache.size(), before + 1) << "another case is another key";
    EXPECT_EQ(lower.get(), a.get()) << "but the same face and instance";
    EXPECT_NE(a->face->path().find("DejaVuSans.ttf"), std::string::npos);
}

TEST(FontContext, AttributesAreClampedAndMatched) {
    FontContextLease ctx;
    struct Case {
        std::uint16_t weight, stretch;
        std::uint8_t style;
        const char* file;
        bool embolden, skew;
    } cases[] = {
        {0, 100, 0, "DejaVuSans-ExtraLight.ttf", false, false},      // weight 0 is matched as 1
        {5000, 100, 0, "DejaVuSans-Bold.ttf", false, false},         // weight 5000 as 1000
        {700, 10, 0, "DejaVuSansCondensed-Bold.ttf", false, false},  // stretch 10 as 50 %
        {400, 500, 0, "DejaVuSans.ttf", false, false},               // stretch 500 as 200 %
        {400, 100, 1, "DejaVuSans-Oblique.ttf", false, false},
    };
    for (const Case& c : cases) {
        const FontRef f = resolve_font(*ctx, FontKey{"DejaVu Sans", c.weight, c.stretch, c.style});
        ASSERT_TRUE(f);
        EXPECT_NE(f->face->path().find(c.file), std::string::npos)
            << c.weight << " " << c.stretch << " -> " << f->face->path();
        EXPECT_EQ(f->embolden, c.embolden);
        EXPECT_EQ(f->has_skew != 0, c.skew);
    }
    // A family with only an upright regular face gets synthetic bold and slant.
    const FontRef syn = resolve_font(*ctx, FontKey{"DejaVu Sans Mono", 900, 100, 1});
    ASSERT_TRUE(syn);
    EXPECT_NE(syn->face->path().find("DejaVuSansMono-BoldOblique"), std::string::npos);
    const FontRef math = resolve_font(*ctx, FontKey{"DejaVu Math TeX Gyre", 800, 100, 1});
    ASSERT_TRUE(math);
    EXPECT_TRUE(math->embolden);
    EXPECT_EQ(math->has_skew, 1u);
}

TEST(FontContext, UnknownFamiliesAndOtherNames) {
    FontContextLease ctx;
    const FontRef missing = resolve_font(*ctx, FontKey{"No Such Family 123", 400, 100, 0});
    // A second name that matches no family: both must end on the very same instance, hence the
    // comparison of pointers.
    const FontRef sans = resolve_font(*ctx, FontKey{"sans-serif-default-probe", 400, 100, 0});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing.get(), sans.get());
    // Stops the test before the first entry of an empty list would be read.
    ASSERT_FALSE(ctx->collection.generic(Generic::SansSerif).empty());
    const auto& fam = ctx->collection.families()[ctx->collection.generic(Generic::SansSerif)[0]];
    EXPECT_EQ(fam.names[0], "Noto Sans") << "fontconfig's sans-serif on Debian";
    // A family found by its second name.
    auto a = ctx->collection.find_family("Noto Sans AnatoHiero");
    // The same family by its full name in capitals: lookup ignores case and knows every name used
    // here. The list of family names must hold the short one too, not just each family's first.
    auto b = ctx->collection.find_family("NOTO SANS ANATOLIAN HIEROGLYPHS");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    const auto names = ctx->collection.family_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "Noto Sans AnatoHiero"), names.end());
    EXPECT_TRUE(ctx->collection.find_family("Noto Color Emoji"));
}

TEST(FontContext, QueryFontForChar) {
    FontContextLease ctx;
    const FontAttributes attrs{400, 100, 0};
    // A named family that is not installed is passed over, and the search goes on to the next
    // entry.
    const std::vector<FamilyEntry> list = {{FamilyEntry::Named, "Not Installed Family", 0},
                                           {FamilyEntry::Named, "DejaVu Sans", 0}};
    const auto m = query_font_for_char(ctx->collection, list, attrs, U'A');
    ASSERT_TRUE(m);
    EXPECT_EQ(ctx->collection.families()[m->family].names[0], "DejaVu Sans");
    // An invalid entry ends the search instead: DejaVu Sans has the letter, but stands behind the
    // entry and is not reached.
    const std::vector<FamilyEntry> stop = {{FamilyEntry::Invalid, "", 0},
                                           {FamilyEntry::Named, "DejaVu Sans", 0}};
    EXPECT_FALSE(query_font_for_char(ctx->collection, stop, attrs, U'A'));
    EXPECT_FALSE(query_font_for_char(ctx->collection, list, attrs, 0x10FFFD));  // private use
}

TEST(FontInstance, MetricsFromTables) {
    struct Case {
        const char* name;
        std::map<std::string, Bytes> tables;
        float upem, asc, desc, gap, cap, xh, ul_thick;
    };
    // Bit 7 of the selection flags asks for the typographic metrics. Their ascender and descender
    // stay 0 here, and must still win over the 900 and -300 of 'hhea'.
    Os2 typo;
    typo.fs_selection = 0x80;
    typo.cap_height = 700;
    typo.x_height = 500;
    Os2 v1;
    v1.version = 1;
    v1.typo_asc = 800;
    v1.typo_desc = -200;
    // The expected numbers show the fallbacks. Without 'hhea' and 'OS/2' the ascender is 0.8 and
    // the descender 0.2 of the em. Cap height and x-height, when absent, are 0.9 and 0.6 of the
    // ascender, so 1900 gives 1710 and 1140. The underline is 0.05 of the em without 'post' (2048
    // gives 102.4), but 1 when 'post' says 0.
    const Case cases[] = {
        {"bad units per em", {{"head", head(12)}}, 1000, 800, 200, 0, 720, 480, 50},
        {"zero hhea, no OS/2",
         {{"head", head(1000)}, {"hhea", hhea(0, 0, 0)}},
         1000,
         0,
         0,
         0,
         0,
         0,
         50},
        {"hhea only",
         {{"head", head(2048)}, {"hhea", hhea(1900, -500, 67)}},
         2048,
         1900,
         500,
         67,
         1710,
         1140,
         102.4f},
        {"typo metrics even at zero",
         {{"head", head(1000)}, {"hhea", hhea(900, -300, 0)}, {"OS/2", os2(typo)}},
         1000,
         0,
         0,
         0,
         700,
         500,
         50},
        {"OS/2 v1 uses typo after empty hhea",
         {{"head", head(1000)}, {"hhea", hhea(0, 0, 0)}, {"OS/2", os2(v1)}},
         1000,
         800,
         200,
         0,
         720,
         480,
         50},
        {"post thickness 0",
         {{"head", head(1000)}, {"post", post(-120, 0)}},
         1000,
         800,
         200,
         0,
         720,
         480,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FontRef f = instance_of(c.tables);
        ASSERT_TRUE(f);
        EXPECT_FLOAT_EQ(f->units_per_em, c.upem);
        EXPECT_FLOAT_EQ(f->ascender, c.asc);
        EXPECT_FLOAT_EQ(f->descender, c.desc);
        EXPECT_FLOAT_EQ(f->line_gap, c.gap);
        EXPECT_FLOAT_EQ(f->cap_height, c.cap);
        EXPECT_FLOAT_EQ(f->x_height, c.xh);
        EXPECT_FLOAT_EQ(f->underline_thickness, c.ul_thick);
    }
    Os2 scripts;
    // A superscript size of 0 discards the offset with it: 400 would give 0.4, yet the defaults
    // 0.65 and 0.35 are expected. The subscript's -100 comes out as 0.1, its magnitude over the
    // em, while the strikeout values stay in font units.
    scripts.sup_size = 0;
    scripts.sup_offset = 400;
    scripts.sub_size = 500;
    scripts.sub_offset = -100;
    scripts.strike_size = 40;
    scripts.strike_pos = 260;
    const FontRef f = instance_of({{"head", head(1000)}, {"OS/2", os2(scripts)}});
    ASSERT_TRUE(f);
    EXPECT_FLOAT_EQ(f->superscript_scale, 0.65f);
    EXPECT_FLOAT_EQ(f->superscript_offset, 0.35f);
    EXPECT_FLOAT_EQ(f->subscript_scale, 0.5f);
    EXPECT_FLOAT_EQ(f->subscript_offset, 0.1f);
    EXPECT_FLOAT_EQ(f->strikeout_thickness, 40);
    EXPECT_FLOAT_EQ(f->strikeout_position, 260);
}

TEST(Variations, NormalisationThroughFvarAndAvar) {
    // The width axis has its default at its maximum, so it can only move to the negative side:
    // 87.5 is (87.5 - 100) / (100 - 75) = -0.5, or -8192 where 16384 stands for 1.
    const Bytes fv = fvar({{"wght", 100, 400, 900}, {"wdth", 75, 100, 100}});
    auto norm = [&](const Bytes& avar, std::vector<AxisSetting> s) {
        return normalise_variations(fv, avar, s);
    };
    const std::uint32_t wght = make_tag('w', 'g', 'h', 't'), wdth = make_tag('w', 'd', 't', 'h');
    // 700 on 100..900 with default 400 is 0.6.
    auto c = norm({}, {{wght, 700}});
    // There is one coordinate for each axis in 'fvar' order, including the width axis that was not
    // set.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c[0], 0.6 * 16384, 1);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(norm({}, {{wght, 100}})[0], -16384);
    EXPECT_EQ(norm({}, {{wght, 5000}})[0], 16384) << "clamped to the axis";
    EXPECT_TRUE(norm({}, {{wght, 400}}).empty()) << "all zero: no coordinates";
    EXPECT_TRUE(norm({}, {{make_tag('o', 'p', 's', 'z'), 12}}).empty())
        << "unknown axes are ignored";
    EXPECT_NEAR(norm({}, {{wdth, 87.5f}})[1], -8192, 1);

    // avar 1: 0.5 on the weight axis maps to 0.8.
    Bytes av1;
    add16(av1, 1);
    add16(av1, 0);
    add16(av1, 0);
    add16(av1, 2);
    // The weight axis maps through four pairs, linear between them. 650 normalises to 0.5 and hits
    // the third pair; 775 gives 0.75, halfway to the last, hence the mean of 13107 and 16384.
    add16(av1, 4);
    for (auto [from, to] : std::vector<std::pair<int, int>>{
             {-16384, -16384}, {0, 0}, {8192, 13107}, {16384, 16384}}) {
        add16(av1, from);
        add16(av1, to);
    }
    // No pairs for the width axis, which leaves it unmapped.
    add16(av1, 0);
    EXPECT_NEAR(norm(av1, {{wght, 650}})[0], 13107, 1);
    EXPECT_NEAR(norm(av1, {{wght, 775}})[0], (13107 + 16384) / 2.0, 2);

    // avar 2: a variation store adds 0.1 to the weight axis and 0.25 to the width axis at
    // the weight's peak, so a weight of 0.5 moves both axes.
    Bytes av2;
    add16(av2, 2);
    add16(av2, 0);
    add16(av2, 0);
    add16(av2, 2);
    // Both axes have empty segment maps, so only the store changes anything. The 32-bit zero after
    // them means there is no index map: delta row 0 belongs to weight, row 1 to width.
    add16(av2, 0);
    add16(av2, 0);
    add32(av2, 0);
    const std::size_t store_at_field = av2.size();
    add32(av2, 0);
    const std::size_t store = av2.size();
    // The store's offset counts from the start of the table, the two filled in below from the
    // start of the store.
    put32(av2, store_at_field, std::uint32_t(store));
    add16(av2, 1);
    const std::size_t region_field = av2.size();
    add32(av2, 0);
    add16(av2, 1);
    const std::size_t data_field = av2.size();
    add32(av2, 0);
    put32(av2, region_field, std::uint32_t(av2.size() - store));
    const std::size_t region_list = av2.size();
    add16(av2, 2);
    add16(av2, 1);
    // Start, peak and end for each axis: weight rises from 0 to its peak at 1, while a peak of 0
    // for width means it has no say. At a weight of 0.5 the region applies by half.
    for (int v : {0, 16384, 16384, 0, 0, 0}) add16(av2, v);
    put32(av2, data_field, std::uint32_t(av2.size() - store));
    // Two rows of one 16-bit delta each, both for region 0. The deltas 1638 and 4096, halved at
    // this weight, give the 819 and 2048 expected below.
    add16(av2, 2);
    add16(av2, 1);
    add16(av2, 1);
    add16(av2, 0);
    add16(av2, 1638);
    add16(av2, 4096);
    const auto v2 = norm(av2, {{wght, 650}});
    ASSERT_EQ(v2.size(), 2u);
    EXPECT_NEAR(v2[0], 8192 + 819, 1);
    EXPECT_NEAR(v2[1], 2048, 1);

    // A region count past the table's end leaves the store out. The missing bytes used to read
    // as regions that change nothing, so the deltas applied in full, and hostile counts of
    // regions and axes cost billions of steps.
    Bytes damaged = av2;
    // The region count follows the 2-byte axis count. The deltas stay intact, so a plain 8192 and
    // 0 show that the store was dropped while 'fvar' still worked.
    put16(damaged, region_list + 2, 5000);
    const auto d = norm(damaged, {{wght, 650}});
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[0], 8192, 1);
    EXPECT_EQ(d[1], 0);
}

TEST(Variations, FaceWithoutAxesIsUnchanged) {
    FontContextLease ctx;
    const FontRef f = resolve_font(*ctx, FontKey{"DejaVu Sans", 400, 100, 0});
    ASSERT_TRUE(f);
    TableBytes fv = f->face->table(make_tag('f', 'v', 'a', 'r'));
    // Setting an axis the face lacks must give no coordinates at all, just like the default
    // position.
    EXPECT_TRUE(
        normalise_variations(fv.bytes(), {}, {{make_tag('w', 'g', 'h', 't'), 700}}).empty());
}

TEST(Outlines, PenTransformsAndMatchesHarfBuzz) {
    FontContextLease ctx;
    const FontRef f = resolve_font(*ctx, FontKey{"DejaVu Sans", 400, 100, 0});
    ASSERT_TRUE(f);
    const std::uint32_t g = font_glyph(*f, U'Q');
    OutlinePathPen pen;
    ASSERT_TRUE(draw_glyph_outline(*f, g, pen));
    // HarfBuzz's own outline of the same glyph visits the same end points (FreeType rounds the
    // implied on-curve midpoints to whole font units, HarfBuzz keeps the half).
    struct Collect {
        // End points only: the callbacks leave out the control points of curves, and no callback
        // is set for closing a contour, so Close elements are skipped on our side as well.
        std::vector<std::pair<float, float>> pts;
    } hb;
    hb_draw_funcs_t* df = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(
        df,
        [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) {
            static_cast<Collect*>(d)->pts.emplace_back(x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(
        df,
        [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) {
            static_cast<Collect*>(d)->pts.emplace_back(x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(
        df,
        [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float, float, float x, float y, void*) {
            static_cast<Collect*>(d)->pts.emplace_back(x, y);
        },
        nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(
        df,
        [](hb_draw_funcs_t*, void* d, hb_draw_state_t*, float, float, float, float, float x,
           float y, void*) { static_cast<Collect*>(d)->pts.emplace_back(x, y); },
        nullptr, nullptr);
    // The collector's address reaches the callbacks as their second argument, which is why they
    // need no captures.
    hb_font_get_glyph_shape(f->hb_font, g, df, &hb);
    hb_draw_funcs_destroy(df);
    std::vector<std::pair<float, float>> ours;
    for (const PathElement& e : pen.path)
        if (e.kind != PathElement::Close) ours.emplace_back(float(e.x), float(e.y));
    // Without this, two empty outlines would agree and the test would prove nothing.
    ASSERT_FALSE(ours.empty());
    ASSERT_EQ(ours.size(), hb.pts.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i].first, hb.pts[i].first, 0.5);
        EXPECT_NEAR(ours[i].second, hb.pts[i].second, 0.5);
    }
    // (s, 0, 0, -s, x, y): scale, flip y, move the origin.
    OutlinePathPen moved;
    moved.a = 0.01;
    moved.d = -0.01;
    moved.e = 5;
    moved.f = 7;
    ASSERT_TRUE(draw_glyph_outline(*f, g, moved));
    ASSERT_EQ(moved.path.size(), pen.path.size());
    for (std::size_t i = 0; i < pen.path.size(); ++i) {
        EXPECT_EQ(moved.path[i].kind, pen.path[i].kind);
        if (pen.path[i].kind == PathElement::Close) continue;
        // A point at (100, 200) must land on (100 * 0.01 + 5, -200 * 0.01 + 7) = (6, 5). The
        // tolerance is finer than float can hold at such sizes, so the transform has to work in
        // doubles.
        EXPECT_NEAR(moved.path[i].x, pen.path[i].x * 0.01 + 5, 1e-9);
        EXPECT_NEAR(moved.path[i].y, -pen.path[i].y * 0.01 + 7, 1e-9);
    }
    EXPECT_FALSE(font_has_char(*f, 0x10FFFD));
}

TEST(FontContext, OneContextPerThread) {
    FontContext* first;
    {
        // The inner scope gives the lease back before the next one is taken; two at once on a
        // thread end the program, as the last check shows. Afterwards only the address is
        // compared.
        FontContextLease a;
        first = &*a;
    }
    FontContextLease b;
    EXPECT_EQ(&*b, first);
    // The statement runs in a child process, so `b` stays valid in this one.
    EXPECT_DEATH({ FontContextLease again; }, "font context");
}

TEST(FontData, FuzzCorpusReplays) {
    const std::size_t n = test_support::replay_corpus(
        "text_engine_font", [](const std::uint8_t* d, std::size_t size) {
            // Each input first serves as a bare 'fvar' and 'avar', so damaged tables reach these
            // parsers even when the bytes do not form a font. There are no expectations on
            // results: the replay passes if nothing crashes.
            const std::span<const std::uint8_t> raw(d, size);
            const std::vector<AxisSetting> settings = {{make_tag('w', 'g', 'h', 't'), 700}};
            (void)normalise_variations(raw, raw, settings);
            // With 16384 as 1, the last two stand for -2 and 4, outside the normalised range of -1
            // to 1, and 65536 does not fit in 16 bits either.
            std::vector<std::int32_t> coords = {16384, -32768, 65536};
            apply_avar(raw, coords);
            FaceHandle face = FontData::from_bytes(std::vector<std::uint8_t>(d, d + size), 0);
            // Bytes that are not a font end here; the rest go through the face's own tables, an
            // instance and the outline of glyph 0.
            if (!face) return;
            TableBytes fv = face->table(make_tag('f', 'v', 'a', 'r'));
            TableBytes av = face->table(make_tag('a', 'v', 'a', 'r'));
            FontRef font = build_font_instance(
                face, 1, 0, normalise_variations(fv.bytes(), av.bytes(), settings), true, true, 12);
            (void)font_has_colour_glyphs(*font);
            OutlinePathPen pen;
            (void)draw_glyph_outline(*font, 0, pen);
        });
    // Guards against a corpus that was not found, with which the replay would pass without running
    // anything.
    EXPECT_GE(n, 3u);
}

}  // namespace font_test
