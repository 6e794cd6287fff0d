// Fuzzes the reading of font data: a face from arbitrary bytes, its metrics, its character map,
// shaping, outlines and the variation tables; also the bytes read directly as 'fvar' and 'avar'.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text_engine/font.h"
#include "text_engine/shaping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace text_engine;
    const std::span<const std::uint8_t> raw(data, size);
    const std::vector<AxisSetting> settings = {{make_tag('w', 'g', 'h', 't'), 700},
                                               {make_tag('w', 'd', 't', 'h'), 80}};
    (void)normalise_variations(raw, raw, settings);
    std::vector<std::int32_t> coords = {16384, -32768, 65536};
    apply_avar(raw, coords);
    FaceHandle face = FontData::from_bytes(std::vector<std::uint8_t>(data, data + size), 0);
    if (!face) return 0;
    TableBytes fvar = face->table(make_tag('f', 'v', 'a', 'r'));
    TableBytes avar = face->table(make_tag('a', 'v', 'a', 'r'));
    FontRef font = build_font_instance(
        face, 1, 0, normalise_variations(fvar.bytes(), avar.bytes(), settings), true, true, 12);
    (void)font_has_colour_glyphs(*font);
    const std::string text = "Hello \xEF\xAC\x81 \xD9\x85\xD8\xB1";
    ShapeParams p;
    p.script = make_tag('L', 'a', 't', 'n');
    p.scale = 12 / font->units_per_em;
    for (const ShapedGlyph& g : shape_text(text, 0, text.size(), *font, p, 0, 12)) {
        OutlinePathPen pen;
        (void)draw_glyph_outline(*font, g.glyph_id, pen);
        (void)glyph_box_units(*font, g.glyph_id);
    }
    return 0;
}
