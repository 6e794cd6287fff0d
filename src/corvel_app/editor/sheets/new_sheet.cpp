/*
 * Backs the new picture sheet and the built-in samples. Typed sides and names are cleaned before
 * use, and a preset merely writes its width, height and resolution into the same fields that
 * typing changes, so the highlighted preset is worked out from the size and not remembered.
 * Confirming passes those fields to the editor through the host, if it still exists. Sample
 * details are read from the headers of the embedded files, by small parsers that answer 0 when the
 * data is cut short.
 */
#include "corvel_app/editor/sheets/new_sheet.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"
#include "corvel_app/editor/files.h"
#include "corvel_app/editor/handlers/start_screen.h"
#include "corvel_app/editor/sheets/confirm_bodies.h"
#include "l10n/editor_texts.h"
#include "l10n/picture_sheet_texts.h"
#include "shell/home/builtin_samples.h"

namespace corvel_app::editor::sheets {

std::vector<NewPictureSize> new_picture_size_presets() {
    std::vector<NewPictureSize> out;
    for (const handlers::SizePreset& p : handlers::size_presets())
        out.push_back({p.key, handlers::preset_name(p), p.width, p.height, p.icon, p.ppi});
    return out;
}

namespace {

// Reads a big-endian number, or 0 when it would pass the end, so the parsers below need few length
// checks of their own. The bytes 0x02 0x80 give 640.
std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return at + 2 <= b.size() ? (std::uint32_t(b[at]) << 8) | b[at + 1] : 0;
}
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return at + 4 <= b.size() ? (be16(b, at) << 16) | be16(b, at + 2) : 0;
}

// The picture's own size read from its file: the PSD header, or a JPEG's first frame header.
std::pair<std::uint32_t, std::uint32_t> file_picture_size(std::span<const std::uint8_t> f) {
    // Both formats store the height before the width, so the two reads are swapped to return the
    // width first.
    if (f.size() >= 26 && f[0] == '8' && f[1] == 'B' && f[2] == 'P' && f[3] == 'S')
        return {be32(f, 18), be32(f, 14)};
    // Starts after the two-byte start marker. The bound keeps the frame header reads, which reach
    // i + 8, inside the file.
    for (std::size_t i = 2; i + 9 < f.size();) {
        if (f[i] != 0xff) return {0, 0};
        const std::uint8_t marker = f[i + 1];
        // The three excluded markers lie within the frame header range but are not frame headers:
        // C4 holds Huffman tables, C8 is reserved and CC sets arithmetic coding.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return {be16(f, i + 7), be16(f, i + 5)};
        // The stored length counts its own two bytes but not the marker's two: a segment at 2 with
        // length 16 leads to the next one at 20.
        i += 2 + be16(f, i + 2);
    }
    return {0, 0};
}

// The number of layers a PSD file holds (its layer info's count, negative for a merged alpha);
// 0 when the file has none or is cut short.
unsigned psd_layer_count(std::span<const std::uint8_t> f) {
    // The fixed PSD header takes 26 bytes. Each section after it is a four-byte length followed by
    // that many bytes, so lengths 0 and 40 move the position from 26 to 30 and then to 74. A
    // length that leads past the end makes the next read 0, which ends in the answer 0.
    std::size_t at = 26;
    at += 4 + std::size_t(be32(f, at));  // colour mode data
    at += 4 + std::size_t(be32(f, at));  // image resources
    if (be32(f, at) == 0) return 0;      // no layer and mask section
    at += 4;
    if (be32(f, at) == 0) return 0;
    at += 4;
    if (at + 2 > f.size()) return 0;
    // The count is signed, and a negative one still gives the number of layers by its size: 0xFFFD
    // is -3, so three layers.
    const auto count = std::int16_t(be16(f, at));
    return unsigned(count < 0 ? -count : count);
}

}  // namespace

std::vector<SamplePicture> sample_pictures() {
    const auto& s = l10n::picture_sheets();
    const auto texts = handlers::sample_picture_texts();
    std::vector<SamplePicture> out;
    const auto& builtin = shell::home::builtin_samples();
    // Samples and texts are paired by position, so both lists must keep the same order; the loop
    // stops at the end of the shorter one.
    for (std::size_t i = 0; i < builtin.size() && i < std::size(texts); ++i) {
        const shell::home::BuiltinSample& b = builtin[i];
        SamplePicture p;
        p.key = b.key;
        p.title = std::string(texts[i].first);
        p.description = std::string(texts[i].second);
        p.file_name = b.file_name;
        p.file = b.contents;
        p.thumbnail = b.thumbnail;
        p.layered = b.file_name.ends_with(".psd");
        const auto [w, h] = file_picture_size(b.contents);
        const std::string size = pixel_size_text(w, h);
        // The count is read from the file, so the line never promises layers it lacks.
        const std::string n = std::to_string(psd_layer_count(b.contents));
        p.detail = p.layered ? l10n::fill_placeholders(s.poster_detail, {{"n", n}, {"size", size}})
                             : l10n::fill_placeholders(s.photo_detail, {{"size", size}});
        out.push_back(std::move(p));
    }
    return out;
}

std::uint32_t new_picture_side(double typed, std::uint32_t current) {
    if (!std::isfinite(typed)) return current;
    // Limiting before the cast keeps the conversion in range: 0.4 rounds to 0 and becomes 1, and a
    // huge number becomes the side limit.
    return std::uint32_t(std::clamp(std::round(typed), 1.0, double(new_side_limit)));
}

namespace {

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

}  // namespace

std::string new_picture_name(std::string_view typed) {
    // The name becomes a tab and later the proposed file name: a slash or a control character
    // would make a path of it, or an invisible one.
    std::vector<char32_t> chars;
    for (std::size_t i = 0; i < typed.size();) {
        const common::Utf8Sequence c = common::utf8_sequence_at(typed, i);
        // A sequence that cannot be decoded has length 0; stepping at least one byte keeps the
        // loop moving, and the byte is dropped.
        i += std::max<std::size_t>(c.length, 1);
        if (c.length == 0) continue;
        chars.push_back(c.code_point);
    }
    // Works on code points and not bytes, so wide spaces such as U+3000 are trimmed too. Spaces
    // inside the name stay: " my a/b " becomes "my ab".
    std::size_t b = 0, e = chars.size();
    while (b < e && is_unicode_space(chars[b])) ++b;
    while (e > b && is_unicode_space(chars[e - 1])) --e;
    std::string out;
    for (std::size_t i = b; i < e; ++i) {
        const char32_t c = chars[i];
        if (c == U'/' || is_control(c)) continue;
        common::append_utf8(out, c);
    }
    // Also reached when the typed text held nothing but spaces, slashes or control characters.
    if (out.empty()) return std::string(l10n::editor().untitled);
    return out;
}

raster::Document create_new_picture(std::shared_ptr<raster::TilePool> pool, std::uint32_t width,
                                    std::uint32_t height, double ppi,
                                    std::optional<RgbColour> fill) {
    std::optional<std::array<float, 3>> background;
    if (fill) background = std::array<float, 3>{fill->r, fill->g, fill->b};
    // The qualified name is needed: this function hides the one of the same name in the outer
    // namespace. The resolution is set afterwards because that call does not take it.
    raster::Document doc = editor::create_new_picture(std::move(pool), width, height, background);
    doc.resolution = ppi;
    return doc;
}

std::string NewSheet::title() const {
    return std::string(l10n::picture_sheets().new_title);
}

std::string NewSheet::confirm_text() const {
    return std::string(l10n::picture_sheets().create);
}

void NewSheet::choose_preset(std::size_t index) {
    const auto presets = new_picture_size_presets();
    if (index >= presets.size()) return;
    width = presets[index].width;
    height = presets[index].height;
    ppi = presets[index].ppi;
    changed();
}

void NewSheet::set_width(double typed) {
    // A value that is not finite keeps the present width, but the change is still announced.
    width = new_picture_side(typed, width);
    changed();
}

void NewSheet::set_height(double typed) {
    height = new_picture_side(typed, height);
    changed();
}

void NewSheet::set_background(std::size_t index) {
    // Four backgrounds exist, 0 to 3; a higher index leaves the choice alone.
    if (index > 3) return;
    background = std::uint8_t(index);
    changed();
}

std::optional<std::size_t> NewSheet::highlighted_preset() const {
    const auto presets = new_picture_size_presets();
    // Compares the size alone, so a typed 800 by 600 lights up a preset of that size whatever its
    // resolution, and the first of several equal sizes wins.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].width == width && presets[i].height == height) return i;
    return std::nullopt;
}

void NewSheet::confirm() {
    if (auto h = host()) create(h->hub(), name_text);
}

void NewSheet::create(SheetHosting& editor, std::string_view typed_name) const {
    create_from_new_sheet(editor, background, width, height, ppi, typed_name);
}

}  // namespace corvel_app::editor::sheets
