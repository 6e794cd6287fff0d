// Web fonts and the installed-font collection: fontconfig lists WOFF and WOFF2 faces like any
// TrueType face, so the engine must open them (or leave them out); a face the collection lists
// always opens and shapes. The fonts live in a private folder behind a fontconfig file of the
// test's own; the WOFF file is written here from a Debian TTF, the WOFF2 file by woff2_compress.
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "text_engine/font_context.h"
#include "text_engine/shaping.h"

namespace web_font_test {

using namespace text_engine;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
void write_file(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
void add16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}
void add32(Bytes& b, std::uint32_t v) {
    add16(b, v >> 16);
    add16(b, v & 0xFFFF);
}

// WOFF 1.0 from a single-face sfnt: each table deflated when that makes it smaller.
Bytes make_woff(const Bytes& sfnt) {
    const common::ByteView v(sfnt);
    const std::size_t n = v.u16(4);
    struct Entry {
        std::uint32_t tag, sum, orig;
        Bytes data;
    };
    std::vector<Entry> entries;
    std::uint32_t total_sfnt = std::uint32_t(12 + 16 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t rec = 12 + 16 * i;
        const std::uint32_t off = v.u32(rec + 8), len = v.u32(rec + 12);
        const auto raw = v.sub(off, len);
        Bytes packed(compressBound(uLong(len)));
        uLongf packed_len = uLongf(packed.size());
        if (compress2(packed.data(), &packed_len, raw.data(), uLong(len), 9) == Z_OK &&
            packed_len < len)
            packed.resize(packed_len);
        else
            packed.assign(raw.begin(), raw.end());
        entries.push_back({v.u32(rec), v.u32(rec + 4), len, std::move(packed)});
        total_sfnt += (len + 3) & ~3u;
    }
    Bytes body;
    const std::size_t data_start = 44 + 20 * n;
    Bytes dir;
    for (const Entry& e : entries) {
        add32(dir, e.tag);
        add32(dir, std::uint32_t(data_start + body.size()));
        add32(dir, std::uint32_t(e.data.size()));
        add32(dir, e.orig);
        add32(dir, e.sum);
        body.insert(body.end(), e.data.begin(), e.data.end());
        while (body.size() % 4) body.push_back(0);
    }
    Bytes out;
    add32(out, make_tag('w', 'O', 'F', 'F'));
    add32(out, v.u32(0));
    add32(out, std::uint32_t(data_start + body.size()));
    add16(out, std::uint32_t(n));
    add16(out, 0);
    add32(out, total_sfnt);
    add16(out, 1);
    add16(out, 0);
    for (int i = 0; i < 5; ++i) add32(out, 0);  // no metadata, no private block
    out.insert(out.end(), dir.begin(), dir.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::string system_font_path(const char* family, std::uint16_t weight) {
    auto ctx = open_system_fonts();
    const FontRef f = resolve_font(*ctx, FontKey{family, weight, 100, 0});
    return f ? f->face->path() : std::string();
}

std::vector<std::uint32_t> glyph_ids(const FontInstance& font, const std::string& text) {
    ShapeParams p;
    p.script = make_tag('L', 'a', 't', 'n');
    p.scale = 16 / font.units_per_em;
    std::vector<std::uint32_t> ids;
    for (const ShapedGlyph& g : shape_text(text, 0, text.size(), font, p, 0, 16))
        ids.push_back(g.glyph_id);
    return ids;
}

FontRef instance_of(FaceHandle face) {
    return build_font_instance(face, 1, 0, {}, false, false, 0);
}

// A font folder and a fontconfig file naming only it; the cache sits beside the folder, so
// writing it leaves the folder's time alone.
class PrivateFonts : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("lumara-webfonts-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "fonts");
        fs::create_directories(root_ / "cache");
        const fs::path conf = root_ / "fonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n"
                               "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                               "<fontconfig><dir>"
                            << (root_ / "fonts").string() << "</dir><cachedir>"
                            << (root_ / "cache").string() << "</cachedir></fontconfig>\n";
        sans_ = system_font_path("DejaVu Sans", 400);
        bold_ = system_font_path("DejaVu Sans", 700);
        serif_ = system_font_path("DejaVu Serif", 400);
        ASSERT_FALSE(sans_.empty() || bold_.empty() || serif_.empty());
        const char* old = std::getenv("FONTCONFIG_FILE");
        if (old) old_conf_ = old;
        had_conf_ = old != nullptr;
        ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    }
    void TearDown() override {
        if (had_conf_)
            ::setenv("FONTCONFIG_FILE", old_conf_.c_str(), 1);
        else
            ::unsetenv("FONTCONFIG_FILE");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path fonts() const { return root_ / "fonts"; }

    // The faces fontconfig itself lists from the private folder, as file names.
    std::set<std::string> fontconfig_files() const {
        std::set<std::string> out;
        FcConfig* cfg = FcInitLoadConfigAndFonts();
        FcPattern* pat = FcPatternCreate();
        FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
        FcFontSet* fs = FcFontList(cfg, pat, os);
        for (int i = 0; fs && i < fs->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                out.insert(fs::path(reinterpret_cast<const char*>(file)).filename().string());
        }
        if (fs) FcFontSetDestroy(fs);
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
        FcConfigDestroy(cfg);
        return out;
    }

    // Every face of every listed family opens, becomes an instance and shapes Latin text
    // without a missing glyph; returns the file names of the faces.
    std::set<std::string> check_every_face_opens(FontContext& ctx) {
        std::set<std::string> files;
        const FontCollection& col = ctx.collection;
        for (std::uint32_t fam = 0; fam < col.families().size(); ++fam) {
            for (const FaceRecord& face : col.families()[fam].faces) {
                SCOPED_TRACE(face.path);
                files.insert(fs::path(face.path).filename().string());
                EXPECT_NE(FontData::open_file(face.path, face.index), nullptr);
                const FontRef f = load_font_instance(ctx, col.make_match(fam, face, {}), 400);
                if (!f) {
                    ADD_FAILURE() << "no instance";
                    continue;
                }
                const auto ids = glyph_ids(*f, "Hamburgefonstiv");
                EXPECT_EQ(ids.size(), 15u);
                for (std::uint32_t id : ids) EXPECT_NE(id, 0u);
            }
        }
        return files;
    }

    fs::path root_;
    std::string sans_, bold_, serif_;
    std::string old_conf_;
    bool had_conf_ = false;
};

bool have_woff2_compress() {
    return std::system("command -v woff2_compress >/dev/null 2>&1") == 0;
}

}  // namespace

// A WOFF face is the TTF it was packed from: same glyphs, same advances, same outlines.
TEST(WebFont, WoffOpensAsTheFaceItPacks) {
    const std::string ttf_path = system_font_path("DejaVu Sans", 400);
    ASSERT_FALSE(ttf_path.empty());
    const Bytes ttf = read_file(ttf_path);
    const Bytes woff = make_woff(ttf);
    ASSERT_LT(woff.size(), ttf.size());  // the tables were deflated

    const FaceHandle plain = FontData::from_bytes(ttf, 0);
    const FaceHandle packed = FontData::from_bytes(woff, 0);
    ASSERT_TRUE(plain && packed);
    const FontRef a = instance_of(plain), b = instance_of(packed);
    EXPECT_EQ(b->units_per_em, a->units_per_em);
    EXPECT_EQ(b->ascender, a->ascender);
    EXPECT_EQ(b->x_height, a->x_height);
    const std::string text = "Waffle \xEF\xAC\x82 AV 12,5 \xC3\xA9t\xC3\xA9";
    EXPECT_EQ(glyph_ids(*b, text), glyph_ids(*a, text));
    for (std::uint32_t g : glyph_ids(*a, text))
        EXPECT_EQ(glyph_advance_units(*b, g), glyph_advance_units(*a, g));
    OutlinePathPen pa, pb;
    const std::uint32_t g = font_glyph(*a, U'g');
    ASSERT_TRUE(draw_glyph_outline(*a, g, pa));
    ASSERT_TRUE(draw_glyph_outline(*b, g, pb));
    ASSERT_EQ(pb.path.size(), pa.path.size());
    for (std::size_t i = 0; i < pa.path.size(); ++i) {
        EXPECT_EQ(pb.path[i].x, pa.path[i].x);
        EXPECT_EQ(pb.path[i].y, pa.path[i].y);
    }

    // Damaged web fonts are refused, not half read.
    for (std::size_t cut : {std::size_t(12), std::size_t(44), woff.size() / 2}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(FontData::from_bytes(Bytes(woff.begin(), woff.begin() + std::ptrdiff_t(cut)), 0),
                  nullptr);
    }
    Bytes bad_index = woff;
    EXPECT_EQ(FontData::from_bytes(bad_index, 1), nullptr);  // a WOFF holds one face
}

TEST_F(PrivateFonts, EveryListedFaceOpensWebFontsIncluded) {
    write_file(fonts() / "sans.woff", make_woff(read_file(sans_)));
    fs::copy_file(serif_, fonts() / "serif.ttf");
    std::set<std::string> expected = {"sans.woff", "serif.ttf"};
    if (have_woff2_compress()) {
        fs::copy_file(bold_, root_ / "bold.ttf");
        ASSERT_EQ(
            std::system(
                ("woff2_compress " + (root_ / "bold.ttf").string() + " >/dev/null 2>&1").c_str()),
            0);
        fs::rename(root_ / "bold.woff2", fonts() / "bold.woff2");
        expected.insert("bold.woff2");
    } else {
        std::fprintf(stderr, "woff2_compress is not installed: WOFF2 is not checked\n");
    }
    ASSERT_EQ(fontconfig_files(), expected);  // fontconfig lists the web fonts too

    auto ctx = open_system_fonts();
    EXPECT_EQ(check_every_face_opens(*ctx), expected);
    // The packed faces are found by family and style like any other.
    const FontRef regular = resolve_font(*ctx, FontKey{"DejaVu Sans", 400, 100, 0});
    ASSERT_TRUE(regular);
    EXPECT_EQ(fs::path(regular->face->path()).filename(), "sans.woff");
    if (expected.count("bold.woff2")) {
        const FontRef bold = resolve_font(*ctx, FontKey{"DejaVu Sans", 700, 100, 0});
        ASSERT_TRUE(bold);
        EXPECT_EQ(fs::path(bold->face->path()).filename(), "bold.woff2");
        EXPECT_FALSE(bold->embolden);  // a real bold face, not synthesis
    }
}

// Fontconfig trusts its cache for a folder whose time has not changed, so it goes on listing a
// file that was damaged in place; the collection leaves such a face out.
TEST_F(PrivateFonts, FaceThatNoLongerOpensIsLeftOut) {
    write_file(fonts() / "sans.woff", make_woff(read_file(sans_)));
    fs::copy_file(serif_, fonts() / "serif.ttf");
    {
        auto ctx = open_system_fonts();
        EXPECT_EQ(check_every_face_opens(*ctx), (std::set<std::string>{"sans.woff", "serif.ttf"}));
    }
    const auto folder_time = fs::last_write_time(fonts());
    {
        const int fd = ::open((fonts() / "sans.woff").c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        const char junk[] = "wOFF but nothing after it";
        ASSERT_EQ(::write(fd, junk, sizeof junk), ssize_t(sizeof junk));
        ::close(fd);
    }
    ASSERT_EQ(fs::last_write_time(fonts()), folder_time);
    ASSERT_EQ(fontconfig_files(), (std::set<std::string>{"sans.woff", "serif.ttf"}));

    auto ctx = open_system_fonts();
    EXPECT_EQ(check_every_face_opens(*ctx), std::set<std::string>{"serif.ttf"});
    EXPECT_FALSE(ctx->collection.find_family("DejaVu Sans"));
}

}  // namespace web_font_test
