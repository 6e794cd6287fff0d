#pragma once
// Font data, font instances (one face at one set of variation coordinates with its synthesis and
// metrics), variation-axis normalisation and glyph outlines.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_engine/records.h"

typedef struct hb_blob_t hb_blob_t;
typedef struct hb_face_t hb_face_t;
typedef struct hb_font_t hb_font_t;

namespace text_engine {

// One raw font table, kept alive by its blob.
class TableBytes {
  public:
    TableBytes() = default;
    explicit TableBytes(hb_blob_t* blob);
    TableBytes(TableBytes&& o) noexcept;
    TableBytes& operator=(TableBytes&& o) noexcept;
    TableBytes(const TableBytes&) = delete;
    TableBytes& operator=(const TableBytes&) = delete;
    ~TableBytes();
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    bool empty() const { return size_ == 0; }

  private:
    hb_blob_t* blob_ = nullptr;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// The loaded data of one face of one font file: the shaper's face and, on first use, the
// rasteriser's face for outlines. Used by one thread at a time (its font context's).
class FontData {
  public:
    // Null when the file cannot be read or holds no usable face at that index. WOFF and WOFF2
    // faces are unpacked into plain sfnt data.
    static std::shared_ptr<FontData> open_file(const std::string& path, std::uint32_t index);
    static std::shared_ptr<FontData> from_bytes(std::vector<std::uint8_t> bytes,
                                                std::uint32_t index);
    ~FontData();
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    hb_face_t* hb_face() const { return face_; }
    std::uint32_t index() const { return index_; }
    const std::string& path() const { return path_; }
    TableBytes table(std::uint32_t tag) const;
    bool has_table(std::uint32_t tag) const;
    // The rasteriser's face, created on first use; null when it cannot read the data.
    void* ft_face();

  private:
    FontData() = default;
    // Takes over the blob; a web font is replaced by its unpacked face.
    static std::shared_ptr<FontData> from_blob(hb_blob_t* blob, std::string path,
                                               std::uint32_t index);
    std::string path_;
    std::uint32_t index_ = 0;       // the face's index in its file
    std::uint32_t blob_index_ = 0;  // its index in the held data (0 once unpacked)
    hb_blob_t* blob_ = nullptr;
    hb_face_t* face_ = nullptr;
    void* ft_library_ = nullptr;
    void* ft_face_ = nullptr;
    bool ft_tried_ = false;
};
using FaceHandle = std::shared_ptr<FontData>;

struct FontInstance {
    FaceHandle face;
    std::vector<std::int16_t> coords;  // normalised, 2.14 fixed point; empty for the default
    std::uint32_t has_skew = 0;
    float skew = 0;  // degrees
    std::uint64_t source_id = 0;
    std::uint32_t face_index = 0;
    float units_per_em = 1000;
    float ascender = 0, descender = 0, line_gap = 0;
    float cap_height = 0, x_height = 0;
    float underline_position = 0, underline_thickness = 1;
    float strikeout_position = 0, strikeout_thickness = 1;
    float superscript_scale = 0.65f, superscript_offset = 0.35f;
    float subscript_scale = 0.65f, subscript_offset = 0.14f;
    bool embolden = false;
    hb_font_t* hb_font = nullptr;  // the shaper's font at `coords`, font units

    FontInstance() = default;
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;
    ~FontInstance();
};
using FontRef = std::shared_ptr<const FontInstance>;

FontRef build_font_instance(FaceHandle face, std::uint64_t source_id, std::uint32_t face_index,
                            std::vector<std::int16_t> coords, bool embolden, bool has_skew,
                            float skew);

bool font_has_char(const FontInstance& font, char32_t ch);
// Nominal glyph of a character, 0 when unmapped.
std::uint32_t font_glyph(const FontInstance& font, char32_t ch);
// Horizontal advance in font units at the instance's coordinates.
float glyph_advance_units(const FontInstance& font, std::uint32_t glyph);
struct GlyphBox {
    float left = 0, width = 0;
};
// Ink box in font units; nothing for a glyph without an outline.
std::optional<GlyphBox> glyph_box_units(const FontInstance& font, std::uint32_t glyph);
// COLR, or the first of sbix, CBLC and EBLC that the font has holding at least one strike.
bool font_has_colour_glyphs(const FontInstance& font);

// Variation axes and their normalisation through 'fvar' and 'avar' (versions 1 and 2).
struct VariationAxis {
    std::uint32_t tag = 0;
    float min = 0, def = 0, max = 0;
};
std::vector<VariationAxis> parse_fvar_axes(std::span<const std::uint8_t> fvar);
// Normalised coordinates (2.14) for the settings; empty when all are 0 or there are no axes.
std::vector<std::int16_t> normalise_variations(std::span<const std::uint8_t> fvar,
                                               std::span<const std::uint8_t> avar,
                                               const std::vector<AxisSetting>& settings);
// The 'avar' mapping of normalised 16.16 coordinates, in place; versions 1 and 2.
void apply_avar(std::span<const std::uint8_t> avar, std::vector<std::int32_t>& coords);

// Path under construction from a glyph outline, through an affine transform.
struct OutlinePathPen {
    Path path;
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    void move_to(float x, float y);
    void line_to(float x, float y);
    void quad_to(float cx, float cy, float x, float y);
    void curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void close();

  private:
    void map(float x, float y, double& ox, double& oy) const;
};

// Feeds the outline of a glyph in font units (y up) to the pen, with the instance's
// variation coordinates, synthetic bold and slant. False when the glyph has no outline.
bool draw_glyph_outline(const FontInstance& font, std::uint32_t glyph, OutlinePathPen& pen);

// Key of the fallback cache.
struct FallbackKey {
    std::optional<std::string> locale;
    char32_t ch = 0;
    std::uint16_t weight = 0;
    bool emoji = false;
    std::uint8_t style = 0;
    bool operator==(const FallbackKey&) const = default;
};

struct FamilyEntry {
    enum Kind : std::uint8_t { Named = 0, Identity = 1, Generic = 2, Invalid = 3 };
    Kind kind = Named;
    std::string name;
    std::uint32_t id = 0;  // family identity, or the generic family number
};

enum class Generic : std::uint8_t {
    Serif,
    SansSerif,
    Monospace,
    Cursive,
    Fantasy,
    SystemUi,
    UiSerif,
    UiSansSerif,
    UiMonospace,
    UiRounded,
    Emoji,
    Math,
    Fangsong
};

struct FontAttributes {
    std::uint16_t weight = 400;
    std::uint16_t stretch = 100;
    std::uint8_t style = 0;
};

struct FontMatch {
    std::uint32_t family = 0;
    std::string path;
    std::uint32_t face_index = 0;
    std::vector<AxisSetting> variations;  // 'wdth', 'wght', then 'slnt' or 'ital'
    bool embolden = false;
    bool skew = false;
    float skew_angle = 0;
};

// Stable 64-bit identity of a font source.
std::uint64_t source_identity(std::string_view path);

}  // namespace text_engine
