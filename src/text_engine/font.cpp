/*
 * Loads font files or in-memory fonts and turns them into shaped, measurable and drawable font
 * instances. Bytes go through FontData::from_blob, which rewrites web fonts as plain sfnt before
 * HarfBuzz opens them; FreeType opens the same blob later, when an outline is first wanted.
 * Variation settings pass through normalise_variations and apply_avar to become 2.14 coordinates,
 * the form build_font_instance hands to HarfBuzz and draw_glyph_outline hands to FreeType. An
 * instance keeps its FontData alive through a shared handle, so several instances can draw through
 * one FreeType face, whose variation state is set again before each glyph. Metrics, advances and
 * outlines are in font units, while superscript and subscript values are fractions of the em.
 */
#include "text_engine/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/byte_order.h"
#include "common/log.h"

namespace text_engine {

namespace {

// Font tables are big-endian; a read past a table's end yields 0.
using Reader = common::ByteView;

// Quotient a / b as 16.16 fixed point, rounded to nearest for a positive b by adding half the
// divisor away from zero: 1 / 3 gives (65536 + 1) / 3 = 21845. The product is formed in 64 bits
// because a is itself a 16.16 number here. A zero divisor gives 0.
std::int32_t fix_div(std::int64_t a, std::int64_t b) {
    if (b == 0) return 0;
    return std::int32_t((a * 65536 + (a >= 0 ? b / 2 : -b / 2)) / b);
}

}  // namespace

// ---- TableBytes ----

TableBytes::TableBytes(hb_blob_t* blob) : blob_(blob) {
    // Takes over the caller's blob reference, which the destructor gives back. A blob without data
    // is recorded with size 0, whatever length was reported.
    unsigned len = 0;
    const char* d = hb_blob_get_data(blob_, &len);
    data_ = reinterpret_cast<const std::uint8_t*>(d);
    size_ = d ? len : 0;
}
// The source is emptied so that its destructor does not release the same reference a second time.
TableBytes::TableBytes(TableBytes&& o) noexcept : blob_(o.blob_), data_(o.data_), size_(o.size_) {
    o.blob_ = nullptr;
    o.data_ = nullptr;
    o.size_ = 0;
}
TableBytes& TableBytes::operator=(TableBytes&& o) noexcept {
    // Without the self check, assigning an object to itself would release the blob and then go on
    // pointing at it.
    if (this != &o) {
        if (blob_) hb_blob_destroy(blob_);
        blob_ = o.blob_;
        data_ = o.data_;
        size_ = o.size_;
        o.blob_ = nullptr;
        o.data_ = nullptr;
        o.size_ = 0;
    }
    return *this;
}
TableBytes::~TableBytes() {
    if (blob_) hb_blob_destroy(blob_);
}

// ---- FontData ----

namespace {

// Input shorter than four bytes reads as tag 0, matches neither format and is left to the plain
// sfnt path.
bool is_web_font(std::span<const std::uint8_t> bytes) {
    const std::uint32_t tag = Reader(bytes).u32(0);
    return tag == make_tag("wOFF") || tag == make_tag("wOF2");
}

// The face at `index` of a WOFF or WOFF2 file, written out as a plain sfnt with that one face.
// The shaper reads sfnt only; FreeType unpacks both web formats (WOFF2 through Brotli), so its
// table reader supplies the tables and they are laid out again here.
std::optional<std::vector<std::uint8_t>> sfnt_from_web_font(std::span<const std::uint8_t> bytes,
                                                            std::uint32_t index) {
    // Far above any real font; keeps a damaged length field from asking for gigabytes.
    constexpr std::uint64_t max_total = 256ull << 20;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return std::nullopt;
    FT_Face face = nullptr;
    std::optional<std::vector<std::uint8_t>> out;
    // FreeType reads from the caller's bytes without copying them, so they must stay valid until
    // FT_Done_Face below. Every table is copied out before then.
    if (FT_New_Memory_Face(lib, bytes.data(), FT_Long(bytes.size()), FT_Long(index), &face) == 0 &&
        FT_IS_SFNT(face)) {
        struct Table {
            std::uint32_t tag = 0;
            std::vector<std::uint8_t> data;
        };
        std::vector<Table> tables;
        std::uint64_t total = 0;
        bool ok = true;
        // Table indices run upward until FreeType reports an error, which marks the end of the
        // list; the cap bounds the loop regardless.
        for (FT_UInt i = 0; ok && i < 0xFFFF; ++i) {
            FT_ULong tag = 0, length = 0;
            if (FT_Sfnt_Table_Info(face, i, &tag, &length) != 0) break;
            // Lengths are counted as padded to four bytes, as they will be written: a 5-byte table
            // counts as 8. The limit is tested before the buffer is allocated, so an oversized
            // length never reaches resize.
            total += (std::uint64_t(length) + 3) & ~3ull;
            if (total > max_total) {
                ok = false;
                break;
            }
            Table t;
            t.tag = std::uint32_t(tag);
            t.data.resize(length);
            FT_ULong got = length;
            // One unreadable table abandons the whole conversion; the result stays empty instead
            // of becoming a font with a table missing.
            if (length && FT_Load_Sfnt_Table(face, tag, 0, t.data.data(), &got) != 0) ok = false;
            tables.push_back(std::move(t));
        }
        if (ok && !tables.empty()) {
            // The sfnt directory must be in ascending tag order, since readers may binary-search
            // it.
            std::sort(tables.begin(), tables.end(),
                      [](const Table& a, const Table& b) { return a.tag < b.tag; });
            const bool cff = std::any_of(tables.begin(), tables.end(), [](const Table& t) {
                return t.tag == make_tag("CFF ") || t.tag == make_tag("CFF2");
            });
            const std::size_t n = tables.size();
            // Ends as the base-2 logarithm of the table count, rounded down. With 10 tables it is
            // 3, so the search range is 16 * 8 = 128 and the range shift written below is 160 -
            // 128 = 32.
            std::uint16_t entry_selector = 0;
            while ((2u << entry_selector) <= n) ++entry_selector;
            const std::uint16_t search_range = std::uint16_t(16u << entry_selector);
            std::vector<std::uint8_t> sfnt;
            sfnt.reserve(12 + 16 * n + total);
            auto put16 = [&](std::uint32_t v) {
                sfnt.push_back(std::uint8_t(v >> 8));
                sfnt.push_back(std::uint8_t(v));
            };
            auto put32 = [&](std::uint32_t v) {
                put16(v >> 16);
                put16(v & 0xFFFF);
            };
            // The leading version tells readers which outline format to expect: OTTO for CFF
            // outlines, 1.0 otherwise.
            put32(cff ? make_tag("OTTO") : 0x00010000u);
            put16(std::uint32_t(n));
            put16(search_range);
            put16(entry_selector);
            put16(std::uint32_t(16 * n - search_range));
            // The first table follows the 12-byte header and the 16-byte directory records. Both
            // sizes are multiples of four, so padding the file's total size in the last loop gives
            // the same offsets as padding each table's length here.
            std::uint32_t offset = std::uint32_t(12 + 16 * n);
            for (const Table& t : tables) {
                std::uint32_t sum = 0;
                for (std::size_t k = 0; k < t.data.size(); k += 4) {
                    // The checksum adds big-endian 32-bit words, and a short last word is filled
                    // with zeros, matching the padding bytes written after the table.
                    std::uint8_t word[4] = {0, 0, 0, 0};
                    std::memcpy(word, t.data.data() + k,
                                std::min<std::size_t>(4, t.data.size() - k));
                    sum += common::load_be32(word);
                }
                put32(t.tag);
                put32(sum);
                put32(offset);
                put32(std::uint32_t(t.data.size()));
                offset += std::uint32_t((t.data.size() + 3) & ~std::size_t(3));
            }
            // Must visit the tables in the same order as the directory loop, because the offsets
            // already written depend on it.
            for (const Table& t : tables) {
                sfnt.insert(sfnt.end(), t.data.begin(), t.data.end());
                while (sfnt.size() % 4) sfnt.push_back(0);
            }
            out = std::move(sfnt);
        }
    }
    // The face goes before the library: FT_Done_FreeType destroys any faces still open, and
    // releasing one after that would touch freed memory.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

// Moves the bytes into a heap vector that the blob owns. HarfBuzz runs the callback when the last
// reference goes, so the data outlives this call for as long as any face or table still refers to
// it.
hb_blob_t* owned_blob(std::vector<std::uint8_t> bytes) {
    auto* owned = new std::vector<std::uint8_t>(std::move(bytes));
    return hb_blob_create(reinterpret_cast<const char*>(owned->data()), unsigned(owned->size()),
                          HB_MEMORY_MODE_READONLY, owned,
                          [](void* p) { delete static_cast<std::vector<std::uint8_t>*>(p); });
}

// The span borrows from the blob and takes no reference, so it is valid only while the caller
// holds the blob.
std::span<const std::uint8_t> blob_bytes(hb_blob_t* blob) {
    unsigned len = 0;
    const char* d = hb_blob_get_data(blob, &len);
    if (!d) return {};
    return {reinterpret_cast<const std::uint8_t*>(d), len};
}

}  // namespace

// Consumes the blob reference on every path: it ends up in the new FontData or is released when
// conversion fails.
std::shared_ptr<FontData> FontData::from_blob(hb_blob_t* blob, std::string path,
                                              std::uint32_t index) {
    std::uint32_t blob_index = index;
    if (is_web_font(blob_bytes(blob))) {
        auto sfnt = sfnt_from_web_font(blob_bytes(blob), index);
        // Released only after conversion, which reads through a span into this blob.
        hb_blob_destroy(blob);
        if (!sfnt) return nullptr;
        blob = owned_blob(std::move(*sfnt));
        // The rebuilt sfnt holds just the chosen face, so both readers must open it at 0. The
        // caller's index is still kept in index_, which the warning in ft_face reports.
        blob_index = 0;
    }
    std::shared_ptr<FontData> fd(new FontData());
    fd->path_ = std::move(path);
    fd->index_ = index;
    fd->blob_index_ = blob_index;
    fd->blob_ = blob;
    // HarfBuzz takes its own reference to the blob, so blob_ remains a separate one for the
    // destructor to release.
    fd->face_ = hb_face_create(blob, blob_index);
    return fd;
}

// Null when the file cannot be read, a web font cannot be converted, or the face has no glyphs.
// HarfBuzz gives back an empty face for data it cannot parse, so the glyph count is what detects a
// bad file.
std::shared_ptr<FontData> FontData::open_file(const std::string& path, std::uint32_t index) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob) return nullptr;
    auto fd = from_blob(blob, path, index);
    if (!fd || hb_face_get_glyph_count(fd->face_) == 0) return nullptr;
    return fd;
}

// Looser than open_file: a face with no glyphs is still accepted if it has an fvar table, so its
// variation axes can be read.
std::shared_ptr<FontData> FontData::from_bytes(std::vector<std::uint8_t> bytes,
                                               std::uint32_t index) {
    auto fd = from_blob(owned_blob(std::move(bytes)), {}, index);
    if (!fd || (hb_face_get_glyph_count(fd->face_) == 0 && !fd->has_table(make_tag("fvar"))))
        return nullptr;
    return fd;
}

// Order matters: the FreeType face must go before its library, and it reads straight from the
// blob's memory, so the blob is released last.
FontData::~FontData() {
    if (ft_face_) FT_Done_Face(static_cast<FT_Face>(ft_face_));
    if (ft_library_) FT_Done_FreeType(static_cast<FT_Library>(ft_library_));
    if (face_) hb_face_destroy(face_);
    if (blob_) hb_blob_destroy(blob_);
}

TableBytes FontData::table(std::uint32_t tag) const {
    return TableBytes(hb_face_reference_table(face_, tag));
}

// HarfBuzz answers a request for a missing table with an empty blob, so a table of zero length
// counts as absent too.
bool FontData::has_table(std::uint32_t tag) const {
    return !table(tag).empty();
}

// Opens the FreeType face on first use and returns the same one afterwards, still owned by this
// object. The flag is set before any attempt, so a failure is remembered: later calls return null
// at once and the warning is logged at most once.
void* FontData::ft_face() {
    if (ft_tried_) return ft_face_;
    ft_tried_ = true;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return nullptr;
    // Stored before the face is opened so that the destructor frees the library even if opening
    // fails.
    ft_library_ = lib;
    unsigned len = 0;
    const char* d = hb_blob_get_data(blob_, &len);
    FT_Face face = nullptr;
    if (!d || FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(d), FT_Long(len),
                                 FT_Long(blob_index_), &face) != 0) {
        common::log_warn("text_engine",
                         "the outline reader cannot read face " + std::to_string(index_) + " of " +
                             (path_.empty() ? std::string("font data in memory") : path_));
        return nullptr;
    }
    ft_face_ = face;
    return ft_face_;
}

// ---- FontInstance ----

FontInstance::~FontInstance() {
    if (hb_font) hb_font_destroy(hb_font);
}

// Reads the metrics from the raw tables, with a fallback for each group, then builds the HarfBuzz
// font. The coordinates are expected already normalised in 2.14, and an empty list means the
// default instance.
FontRef build_font_instance(FaceHandle face, std::uint64_t source_id, std::uint32_t face_index,
                            std::vector<std::int16_t> coords, bool embolden, bool has_skew,
                            float skew) {
    auto fi = std::make_shared<FontInstance>();
    const Reader head{face->table(make_tag("head")).bytes()};
    TableBytes hhea_t = face->table(make_tag("hhea"));
    TableBytes os2_t = face->table(make_tag("OS/2"));
    TableBytes post_t = face->table(make_tag("post"));
    const Reader hhea{hhea_t.bytes()}, os2{os2_t.bytes()}, post{post_t.bytes()};

    float upem = head.has(18, 2) ? float(head.u16(18)) : 0;
    // A missing or out-of-range em size becomes 1000, which also keeps the divisions by upem below
    // away from zero.
    if (!(upem >= 16 && upem <= 16384)) upem = 1000;
    fi->units_per_em = upem;

    const bool has_os2 = !os2_t.empty();
    const bool has_hhea = hhea.has(4, 6);
    float asc = 0, desc = 0, gap = 0;
    if (has_os2) {
        // Bit 7 of the OS/2 selection flags asks for the typographic metrics. Otherwise the order
        // is hhea if its ascender or descender is nonzero, then the typographic values if either
        // is nonzero, then the Windows ones.
        const bool use_typo = os2.size() >= 64 && (os2.u16(62) & 0x80);
        const float ta = os2.i16(68), td = os2.i16(70), tg = os2.i16(72);
        if (use_typo) {
            asc = ta, desc = td, gap = tg;
        } else if (has_hhea && (hhea.i16(4) != 0 || hhea.i16(6) != 0)) {
            asc = hhea.i16(4), desc = hhea.i16(6), gap = hhea.i16(8);
        } else if (ta != 0 || td != 0) {
            asc = ta, desc = td, gap = tg;
        } else {
            asc = os2.u16(74), desc = os2.u16(76), gap = 0;
        }
    } else if (has_hhea) {
        asc = hhea.i16(4), desc = hhea.i16(6), gap = hhea.i16(8);
    } else {
        asc = 0.8f * upem, desc = 0.2f * upem, gap = 0;
    }
    // Tables usually store the descender as a negative number, but the Windows field is positive.
    // Taking magnitudes makes the sources agree: -200 and 200 both give a descender of 200 below
    // the baseline.
    fi->ascender = std::fabs(asc);
    fi->descender = std::fabs(desc);
    fi->line_gap = std::max(gap, 0.0f);

    const std::uint16_t os2_version = os2.u16(0);
    // Cap height and x-height exist from OS/2 version 2 on. Otherwise they are estimated from the
    // ascender, so it must be set first: an ascender of 800 gives 720 and 480.
    const bool v2 = has_os2 && os2_version >= 2 && os2.has(88, 2);
    fi->cap_height = v2 ? float(os2.i16(88)) : 0.9f * fi->ascender;
    fi->x_height = v2 ? float(os2.i16(86)) : 0.6f * fi->ascender;

    if (post.has(8, 4)) {
        fi->underline_position = post.i16(8);
        // At least one font unit, so a zero thickness in the table cannot make the line vanish.
        fi->underline_thickness = std::max(float(post.i16(10)), 1.0f);
    } else {
        fi->underline_position = -0.1f * upem;
        fi->underline_thickness = std::max(0.05f * upem, 1.0f);
    }
    if (has_os2 && os2.has(26, 4)) {
        fi->strikeout_position = os2.i16(28);
        fi->strikeout_thickness = std::max(float(os2.i16(26)), 1.0f);
    } else {
        fi->strikeout_position = 0.3f * upem;
        fi->strikeout_thickness = std::max(0.05f * upem, 1.0f);
    }
    // A size that is missing, zero or negative leaves the instance's default scale and offset in
    // place. A size of 650 in a 1000-unit em gives a scale of 0.65.
    const float sup_size = has_os2 && os2.has(20, 2) ? float(os2.i16(20)) : 0;
    if (sup_size > 0) {
        fi->superscript_scale = sup_size / upem;
        fi->superscript_offset = float(os2.i16(24)) / upem;
    }
    const float sub_size = has_os2 && os2.has(12, 2) ? float(os2.i16(12)) : 0;
    if (sub_size > 0) {
        fi->subscript_scale = sub_size / upem;
        // The direction is dropped and only the distance kept, so a font storing the offset with
        // the opposite sign gives the same value.
        fi->subscript_offset = std::fabs(float(os2.i16(16))) / upem;
    }

    fi->hb_font = hb_font_create(face->hb_face());
    hb_ot_font_set_funcs(fi->hb_font);
    if (!coords.empty()) {
        // HarfBuzz takes plain ints, so the 16-bit coordinates are widened into a temporary array.
        std::vector<int> c(coords.begin(), coords.end());
        hb_font_set_var_coords_normalized(fi->hb_font, c.data(), unsigned(c.size()));
    }
    // HarfBuzz ignores changes to an immutable font, so the functions and coordinates have to be
    // set before this.
    hb_font_make_immutable(fi->hb_font);
    // Moved only now, as the table reads and hb_font_create above still needed the handle.
    fi->face = std::move(face);
    fi->coords = std::move(coords);
    fi->source_id = source_id;
    fi->face_index = face_index;
    fi->embolden = embolden;
    fi->has_skew = has_skew ? 1 : 0;
    fi->skew = skew;
    return fi;
}

// Gives 0, the missing-glyph index, when the font does not map the character; font_has_char relies
// on that.
std::uint32_t font_glyph(const FontInstance& font, char32_t ch) {
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(font.hb_font, hb_codepoint_t(ch), &g)) return 0;
    return g;
}

bool font_has_char(const FontInstance& font, char32_t ch) {
    return font_glyph(font, ch) != 0;
}

float glyph_advance_units(const FontInstance& font, std::uint32_t glyph) {
    return float(hb_font_get_glyph_h_advance(font.hb_font, glyph));
}

// Horizontal extent of the ink, in font units. Glyphs without ink, such as a space, give none.
// HarfBuzz extents are signed, so the left edge is the smaller of the two ends and the width is a
// magnitude.
std::optional<GlyphBox> glyph_box_units(const FontInstance& font, std::uint32_t glyph) {
    hb_glyph_extents_t ext{};
    if (!hb_font_get_glyph_extents(font.hb_font, glyph, &ext)) return std::nullopt;
    if (ext.width == 0 || ext.height == 0) return std::nullopt;
    GlyphBox box;
    box.left = float(std::min(ext.x_bearing, ext.x_bearing + ext.width));
    box.width = float(std::abs(ext.width));
    return box;
}

// A COLR table is enough by its presence. For the bitmap tables, the first one found settles the
// answer: it must list at least one strike and be long enough for its list. With two strikes that
// is 8 + 4 * 2 = 16 bytes for sbix and 8 + 48 * 2 = 104 for the others.
bool font_has_colour_glyphs(const FontInstance& font) {
    if (font.face->has_table(make_tag("COLR"))) return true;
    for (std::uint32_t tag : {make_tag("sbix"), make_tag("CBLC"), make_tag("EBLC")}) {
        TableBytes t = font.face->table(tag);
        if (t.empty()) continue;
        const Reader r{t.bytes()};
        const std::uint32_t count = r.u32(4);
        const std::uint64_t need = tag == make_tag("sbix") ? 8 + 4ull * count : 8 + 48ull * count;
        return count >= 1 && r.size() >= need;
    }
    return false;
}

// ---- variations ----

std::vector<VariationAxis> parse_fvar_axes(std::span<const std::uint8_t> fvar) {
    std::vector<VariationAxis> axes;
    const Reader r{fvar};
    if (!r.has(0, 16) || r.u16(0) != 1) return axes;
    const std::size_t off = r.u16(4), count = r.u16(8), size = r.u16(10);
    // An axis record has 20 bytes of fields; larger records are allowed, so the loop steps by the
    // stored size.
    if (size < 20) return axes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t a = off + i * size;
        // Stops at a truncated record instead of skipping it, so entry i of the result is always
        // record i of the table. normalise_variations depends on that when it goes back to the raw
        // bytes.
        if (!r.has(a, 20)) break;
        axes.push_back({r.u32(a), float(r.i32(a + 4)) / 65536.0f, float(r.i32(a + 8)) / 65536.0f,
                        float(r.i32(a + 12)) / 65536.0f});
    }
    return axes;
}

namespace {

// Scalar of one region of an item variation store at the coordinates (16.16).
double region_scalar(const Reader& r, std::size_t region, std::size_t axis_count,
                     const std::vector<std::int32_t>& coords) {
    double s = 1;
    for (std::size_t a = 0; a < axis_count; ++a) {
        const std::size_t o = region + a * 6;
        const double start = r.i16(o) / 16384.0, peak = r.i16(o + 2) / 16384.0,
                     end = r.i16(o + 4) / 16384.0;
        const double v = a < coords.size() ? coords[a] / 65536.0 : 0;
        // Such an axis leaves the scalar alone: it has no peak, its range is malformed or spans
        // zero, or the coordinate is exactly at the peak. The peak test must precede the range
        // test, because with peak and end both 1 a coordinate of 1 would otherwise give 0.
        if (peak == 0 || start > peak || peak > end || (start < 0 && end > 0) || v == peak)
            continue;
        if (v <= start || v >= end) return 0;
        // Linear rise to the peak and fall after it: for start 0 and peak 1, a coordinate of 0.25
        // gives 0.25. The checks above leave the coordinate strictly between start and end and off
        // the peak, so the divisor is never zero.
        s *= v < peak ? (v - start) / (peak - start) : (end - v) / (end - peak);
    }
    return s;
}

// What reading one variation store at fixed coordinates has worked out so far. Each region's
// scalar is found once, and the terms summed across all items are bounded by the table's size:
// a real store spends at least one byte on every term it asks for.
struct StoreReading {
    std::vector<double> scalars;  // by region; NaN until found
    std::size_t terms_left = 0;
};

// Delta of item (outer, inner) of the variation store at `store`, in 2.14 units; none when the
// store's counts reach past its bytes.
double store_delta(const Reader& r, std::size_t store, std::uint32_t outer, std::uint32_t inner,
                   const std::vector<std::int32_t>& coords, StoreReading& reading) {
    if (!r.has(store, 8) || r.u16(store) != 1) return 0;
    const std::size_t regions = store + r.u32(store + 2);
    const std::size_t data_count = r.u16(store + 6);
    if (outer >= data_count || !r.has(store + 8 + 4 * outer, 4)) return 0;
    const std::size_t data = store + r.u32(store + 8 + 4 * outer);
    if (!r.has(regions, 4) || !r.has(data, 6)) return 0;
    const std::size_t axis_count = r.u16(regions), region_count = r.u16(regions + 2);
    if (!r.has(regions + 4, region_count * axis_count * 6)) return 0;
    const std::size_t item_count = r.u16(data), word_field = r.u16(data + 2),
                      index_count = r.u16(data + 4);
    if (inner >= item_count) return 0;
    const bool long_words = word_field & 0x8000;
    // Each row holds its wide deltas first, then the narrow ones. With 5 columns of which 2 are
    // wide, a row takes 2 * 2 + 3 * 1 = 7 bytes, or 14 when the long flag doubles both widths.
    const std::size_t words = std::min<std::size_t>(word_field & 0x7FFF, index_count);
    const std::size_t row =
        words * (long_words ? 4 : 2) + (index_count - words) * (long_words ? 2 : 1);
    const std::size_t rows = data + 6 + 2 * index_count;
    std::size_t p = rows + inner * row;
    // Checks the whole row once, before any column is read. An item that would exceed the
    // remaining budget contributes nothing, not a partial sum.
    if (!r.has(p, row) || index_count > reading.terms_left) return 0;
    reading.terms_left -= index_count;
    if (reading.scalars.size() < region_count) reading.scalars.resize(region_count, std::nan(""));
    double sum = 0;
    for (std::size_t k = 0; k < index_count; ++k) {
        double delta;
        if (k < words) {
            delta = long_words ? double(r.i32(p)) : double(r.i16(p));
            p += long_words ? 4 : 2;
        } else {
            delta = long_words ? double(r.i16(p)) : double(std::int8_t(r.u8(p)));
            p += long_words ? 2 : 1;
        }
        const std::size_t ri = r.u16(data + 6 + 2 * k);
        // Skipped only after p has moved past the delta, so the following columns stay aligned.
        if (ri >= region_count) continue;
        double& scalar = reading.scalars[ri];
        // The cached scalar is valid only for the same store and coordinates, so a StoreReading
        // must not be reused with others.
        if (std::isnan(scalar))
            scalar = region_scalar(r, regions + 4 + ri * axis_count * 6, axis_count, coords);
        sum += delta * scalar;
    }
    return sum;
}

}  // namespace

// Remaps normalised 16.16 coordinates in place: first each axis through its own segment map, then,
// in version 2, by deltas that may depend on all axes. If a map is truncated the function stops,
// leaving earlier axes remapped and the rest as they were.
void apply_avar(std::span<const std::uint8_t> avar, std::vector<std::int32_t>& coords) {
    const Reader r{avar};
    if (!r.has(0, 8)) return;
    const std::uint16_t major = r.u16(0);
    if (major != 1 && major != 2) return;
    const std::size_t axis_count = r.u16(6);
    std::size_t p = 8;
    for (std::size_t a = 0; a < axis_count; ++a) {
        if (!r.has(p, 2)) return;
        const std::size_t n = r.u16(p);
        p += 2;
        if (!r.has(p, n * 4)) return;
        if (a < coords.size() && n >= 2) {
            const std::int32_t v = coords[a];
            std::int32_t out = v;
            for (std::size_t k = 1; k < n; ++k) {
                // The pairs are 2.14, so multiplying by 4 brings them to the 16.16 of the
                // coordinates.
                const std::int32_t from1 = r.i16(p + 4 * k) * 4, to1 = r.i16(p + 4 * k + 2) * 4;
                if (v < from1 || k == n - 1) {
                    const std::int32_t from0 = r.i16(p + 4 * (k - 1)) * 4,
                                       to0 = r.i16(p + 4 * (k - 1) + 2) * 4;
                    // Values beyond either end of the map take the end's output. Between two
                    // points the result is interpolated: with (0, 0) and (32768, 16384), an input
                    // of 16384 gives 8192. Because both ends are tested first, two equal input
                    // points never cause a division by zero.
                    if (v <= from0) {
                        out = to0;
                    } else if (v >= from1) {
                        out = to1;
                    } else {
                        out = to0 +
                              std::int32_t(std::int64_t(to1 - to0) * (v - from0) / (from1 - from0));
                    }
                    break;
                }
            }
            coords[a] = out;
        }
        // Advances even for axes that were not remapped, since the next map, and the version 2
        // offsets after the last one, are found only by walking past each map.
        p += n * 4;
    }
    if (major != 2) return;
    const std::size_t map_off = r.u32(p), store_off = r.u32(p + 4);
    if (!store_off) return;
    // All deltas are computed from this snapshot, so the result for one axis does not depend on
    // those already adjusted in the loop.
    const std::vector<std::int32_t> mid = coords;
    StoreReading reading{{}, 16 * avar.size() + 4096};
    for (std::size_t a = 0; a < coords.size(); ++a) {
        // Without an index map, the axis number itself selects the item in the first data block.
        std::uint32_t outer = 0, inner = std::uint32_t(a);
        if (map_off && r.has(map_off, 2)) {
            const std::uint8_t format = r.u8(map_off), entry_format = r.u8(map_off + 1);
            const std::size_t count = format == 0 ? r.u16(map_off + 2) : r.u32(map_off + 2);
            const std::size_t data = map_off + (format == 0 ? 4 : 6);
            // The format byte packs the entry width and the split point. For 0x13 an entry has 2
            // bytes and 4 inner bits, so entry 0x0025 means outer 2, inner 5.
            const std::size_t entry_size = ((entry_format & 0x30) >> 4) + 1;
            const unsigned inner_bits = (entry_format & 0x0F) + 1;
            if (count) {
                // Axes past the end of the map share its last entry.
                const std::size_t idx = std::min(a, count - 1);
                std::uint32_t entry = 0;
                for (std::size_t k = 0; k < entry_size; ++k)
                    entry = (entry << 8) | r.u8(data + idx * entry_size + k);
                outer = entry >> inner_bits;
                inner = entry & ((1u << inner_bits) - 1);
            }
        }
        const double delta = store_delta(r, store_off, outer, inner, mid, reading);
        const double v = mid[a] + delta * 4.0;  // 2.14 units to 16.16
        coords[a] = std::int32_t(std::clamp(std::lround(v), -65536l, 65536l));
    }
}

// Turns user-scale axis settings into 2.14 coordinates in fvar axis order. On an axis of 100 to
// 900 with default 400, a setting of 650 gives 250 / 500 = 0.5, stored as 8192 if avar leaves it
// alone. Unknown tags and non-finite values are ignored, and a later setting for the same axis
// replaces an earlier one.
std::vector<std::int16_t> normalise_variations(std::span<const std::uint8_t> fvar,
                                               std::span<const std::uint8_t> avar,
                                               const std::vector<AxisSetting>& settings) {
    const std::vector<VariationAxis> axes = parse_fvar_axes(fvar);
    if (axes.empty()) return {};
    const Reader r{fvar};
    const std::size_t off = r.u16(4), size = r.u16(10);
    std::vector<std::int32_t> coords(axes.size(), 0);
    for (const AxisSetting& s : settings) {
        if (!std::isfinite(s.value)) continue;
        for (std::size_t i = 0; i < axes.size(); ++i) {
            if (axes[i].tag != s.tag) continue;
            const std::size_t a = off + i * size;
            const std::int64_t mn = r.i32(a + 4), df = r.i32(a + 8);
            std::int64_t mx = r.i32(a + 12);
            // std::clamp needs its bounds in order, so a reversed range collapses to the minimum.
            if (mx < mn) mx = mn;
            // Limited to the 32-bit fixed range while still a double, because rounding a huge
            // value to an integer would be undefined.
            const double fixed = std::clamp(double(s.value) * 65536.0, -2147483648.0, 2147483647.0);
            const std::int64_t v = std::clamp<std::int64_t>(std::llround(fixed), mn, mx);
            std::int32_t n = 0;
            // Each side of the default is scaled by its own span, so minimum, default and maximum
            // map to -1, 0 and 1. The value is already inside the range, which keeps the divisor
            // positive in both branches.
            if (v < df)
                n = -fix_div(df - v, df - mn);
            else if (v > df)
                n = fix_div(v - df, mx - df);
            coords[i] = std::clamp(n, -65536, 65536);
        }
    }
    // Runs even when every coordinate is zero, since a version 2 table can move an axis away from
    // its default.
    apply_avar(avar, coords);
    std::vector<std::int16_t> out(coords.size());
    bool any = false;
    for (std::size_t i = 0; i < coords.size(); ++i) {
        // Adding 2 before the shift rounds to the nearest 2.14 step: 3 becomes 1, and 65536
        // becomes 16384.
        out[i] = std::int16_t(std::clamp((coords[i] + 2) >> 2, -16384, 16384));
        any = any || out[i] != 0;
    }
    // All zeros is the default instance, so it is returned as an empty list, the same as for a
    // font without axes.
    if (!any) out.clear();
    return out;
}

// ---- outlines ----

void OutlinePathPen::map(float x, float y, double& ox, double& oy) const {
    const double X = x, Y = y;
    ox = a * X + c * Y + e;
    oy = b * X + d * Y + f;
}
void OutlinePathPen::move_to(float x, float y) {
    PathElement el{PathElement::Move};
    map(x, y, el.x, el.y);
    path.push_back(el);
}
void OutlinePathPen::line_to(float x, float y) {
    PathElement el{PathElement::Line};
    map(x, y, el.x, el.y);
    path.push_back(el);
}
void OutlinePathPen::quad_to(float cx, float cy, float x, float y) {
    PathElement el{PathElement::Quad};
    map(cx, cy, el.c1x, el.c1y);
    map(x, y, el.x, el.y);
    path.push_back(el);
}
void OutlinePathPen::curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    PathElement el{PathElement::Cubic};
    map(c1x, c1y, el.c1x, el.c1y);
    map(c2x, c2y, el.c2x, el.c2y);
    map(x, y, el.x, el.y);
    path.push_back(el);
}
void OutlinePathPen::close() {
    path.push_back(PathElement{PathElement::Close});
}

namespace {
// FreeType reports where a contour starts but not where it ends, so the flag remembers that one
// still has to be closed.
struct DecomposeState {
    OutlinePathPen* pen;
    bool open = false;
};
int ft_move(const FT_Vector* to, void* u) {
    auto* s = static_cast<DecomposeState*>(u);
    // A new contour implies the end of the previous one; draw_glyph_outline closes the last.
    if (s->open) s->pen->close();
    s->pen->move_to(float(to->x), float(to->y));
    s->open = true;
    return 0;
}
int ft_line(const FT_Vector* to, void* u) {
    static_cast<DecomposeState*>(u)->pen->line_to(float(to->x), float(to->y));
    return 0;
}
int ft_conic(const FT_Vector* c, const FT_Vector* to, void* u) {
    static_cast<DecomposeState*>(u)->pen->quad_to(float(c->x), float(c->y), float(to->x),
                                                  float(to->y));
    return 0;
}
int ft_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    static_cast<DecomposeState*>(u)->pen->curve_to(float(c1->x), float(c1->y), float(c2->x),
                                                   float(c2->y), float(to->x), float(to->y));
    return 0;
}
}  // namespace

// Appends the glyph's outline to the pen's path, with synthetic bold and slant applied. Returns
// false if there is no FreeType face, the glyph cannot be loaded or it is not an outline. An empty
// glyph such as a space succeeds and adds nothing.
bool draw_glyph_outline(const FontInstance& font, std::uint32_t glyph, OutlinePathPen& pen) {
    auto face = static_cast<FT_Face>(font.face->ft_face());
    if (!face) return false;
    if (FT_HAS_MULTIPLE_MASTERS(face)) {
        std::vector<FT_Fixed> c(font.coords.begin(), font.coords.end());
        for (FT_Fixed& v : c) v *= 4;  // 2.14 to 16.16
        // Needed on every call because instances with other coordinates may share the face. An
        // empty list puts all axes back to their defaults.
        FT_Set_Var_Blend_Coordinates(face, FT_UInt(c.size()), c.empty() ? nullptr : c.data());
    }
    // Unscaled loading keeps points in font units, matching the advances. It also refills the
    // glyph slot each time, so the in-place changes below do not build up between calls.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline* outline = &face->glyph->outline;
    if (font.embolden) {
        // One twenty-fourth of the em, cut to whole units: 41 for an em of 1000, 85 for 2048.
        const FT_Pos strength = FT_Pos(font.units_per_em / 24.0f);
        FT_Outline_EmboldenXY(outline, strength, strength);
    }
    if (font.has_skew && std::isfinite(font.skew)) {
        FT_Matrix m;
        m.xx = 0x10000;
        // Shifts each point sideways in proportion to its height. At 12 degrees the tangent is
        // about 0.2126, so a point 1000 units above the baseline moves about 213 to the right,
        // while the baseline stays put.
        m.xy = FT_Fixed(std::tan(font.skew * 3.14159265358979 / 180.0) * 65536.0);
        m.yx = 0;
        m.yy = 0x10000;
        FT_Outline_Transform(outline, &m);
    }
    FT_Outline_Funcs funcs{};
    funcs.move_to = ft_move;
    funcs.line_to = ft_line;
    funcs.conic_to = ft_conic;
    funcs.cubic_to = ft_cubic;
    DecomposeState st{&pen};
    if (FT_Outline_Decompose(outline, &funcs, &st) != 0) return false;
    if (st.open) pen.close();
    return true;
}

// Hashes the path text byte by byte with 64-bit wraparound, so equal strings give equal ids and
// two spellings of one file's path are treated as different. Reading the characters as unsigned
// keeps the result the same whether or not plain char is signed.
std::uint64_t source_identity(std::string_view path) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : path) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace text_engine
