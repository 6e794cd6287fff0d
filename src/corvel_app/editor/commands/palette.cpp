/*
 * Builds the command list from the menu, adjustment and filter texts, and searches it by label. A
 * search trims the query, folds it with the same function as the labels, and keeps the entries
 * whose folded label contains it, in list order, until the answer limit is reached. Trimming and
 * folding walk UTF-8 code points, while lower-casing goes through UTF-16 and back. Nothing is kept
 * between calls: the list and its search keys are made anew each time.
 */
#include "corvel_app/editor/commands/palette.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <array>

#include "corvel_app/editor/adjustments.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "l10n/filter_texts.h"
#include "l10n/menu_texts.h"

namespace corvel_app::editor::commands {

namespace {

Command plain(std::string_view name) {
    return Command{std::string(name), std::nullopt};
}

// The base letter of one of the 36 folded letters, else the code point itself.
UChar32 fold_accent(UChar32 c) {
    struct Fold {
        UChar32 from;
        char to;
    };
    // Small letters only, so text must pass through lower_case first: É (U+00C9) matches no row, é
    // (U+00E9) gives e. The letters are single code points; an e followed by a separate combining
    // accent keeps that accent. Both the cedilla and the comma forms of s and t are listed.
    static constexpr std::array<Fold, 36> folds{{
        {0xE0, 'a'},  {0xE1, 'a'},  {0xE2, 'a'},  {0xE4, 'a'},  {0x103, 'a'}, {0xE7, 'c'},
        {0x10D, 'c'}, {0x10F, 'd'}, {0xE8, 'e'},  {0xE9, 'e'},  {0xEA, 'e'},  {0xEB, 'e'},
        {0xED, 'i'},  {0xEE, 'i'},  {0xEF, 'i'},  {0x13A, 'l'}, {0x13E, 'l'}, {0xF1, 'n'},
        {0x148, 'n'}, {0xF3, 'o'},  {0xF4, 'o'},  {0xF6, 'o'},  {0x151, 'o'}, {0x155, 'r'},
        {0x15F, 's'}, {0x161, 's'}, {0x219, 's'}, {0x163, 't'}, {0x165, 't'}, {0x21B, 't'},
        {0xFA, 'u'},  {0xFB, 'u'},  {0xFC, 'u'},  {0x171, 'u'}, {0xFD, 'y'},  {0x17E, 'z'},
    }};
    for (const Fold& f : folds)
        if (f.from == c) return UChar32(f.to);
    return c;
}

// Follows the Unicode White_Space property, which also counts the no-break space (U+00A0), so one
// pasted along with a query is trimmed too.
bool is_space(UChar32 c) {
    return u_isUWhiteSpace(c);
}

// The query without white space at either end; text that is not UTF-8 is taken as it stands.
std::string_view trim(std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    std::int32_t begin = 0, end = std::int32_t(s.size());
    // `i` runs ahead and `begin` follows only once the code point proved to be white space, so the
    // first other character stays in. For two spaces, "blur" and one space, begin ends at 2 and
    // end at 6. A blank query is used up here, and the second loop does not run.
    while (begin < end) {
        std::int32_t i = begin;
        UChar32 c;
        // On an ill-formed sequence the macro sets c to a negative value; the loop then stops, so
        // those bytes remain part of the query.
        U8_NEXT(p, i, end, c);
        if (c < 0 || !is_space(c)) break;
        begin = i;
    }
    while (end > begin) {
        std::int32_t i = end;
        UChar32 c;
        U8_PREV(p, begin, i, c);
        if (c < 0 || !is_space(c)) break;
        end = i;
    }
    return s.substr(std::size_t(begin), std::size_t(end - begin));
}

}  // namespace

// Any ICU failure hands back the input unchanged, so callers must be ready for text that is
// neither lower-cased nor well-formed UTF-8.
std::string lower_case(std::string_view text) {
    // The full mapping works on UTF-16 (ICU); unreadable bytes become U+FFFD.
    std::vector<UChar> wide(text.size() * 2 + 1);
    std::int32_t wide_len = 0;
    UErrorCode status = U_ZERO_ERROR;
    // UTF-16 never needs more units than the UTF-8 text has bytes, so the buffer has room to
    // spare.
    u_strFromUTF8WithSub(wide.data(), std::int32_t(wide.size()), &wide_len, text.data(),
                         std::int32_t(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return std::string(text);
    // Lower-casing can lengthen a text: İ (U+0130) can become i plus a combining dot, two units
    // from one. The extra unit leaves room for ICU's terminating zero.
    std::vector<UChar> lower(std::size_t(wide_len) * 3 + 1);
    // ICU functions read the status on entry as well as set it. Failures have already returned, so
    // this clears a warning the call before may have left.
    status = U_ZERO_ERROR;
    const std::int32_t n =
        u_strToLower(lower.data(), std::int32_t(lower.size()), wide.data(), wide_len, "", &status);
    if (U_FAILURE(status)) return std::string(text);
    // A UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair takes four for its
    // two units. Four units thus reserve 13 bytes; the resize below cuts the string to what was
    // written.
    std::string out(std::size_t(n) * 3 + 1, '\0');
    std::int32_t out_len = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), std::int32_t(out.size()), &out_len, lower.data(), n, &status);
    if (U_FAILURE(status)) return std::string(text);
    out.resize(std::size_t(out_len));
    return out;
}

// Query and labels must both go through here, or they would not compare equal. Lower-casing comes
// first because the folding table holds small letters only: "Élan" becomes "élan", then "elan".
std::string normalize_palette_text(std::string_view text) {
    const std::string lower = lower_case(text);
    const auto* p = reinterpret_cast<const uint8_t*>(lower.data());
    const std::int32_t lower_len = std::int32_t(lower.size());
    std::string out;
    out.reserve(lower.size());
    for (std::int32_t i = 0; i < lower_len;) {
        // U8_NEXT moves `i` past an ill-formed sequence too, so the start is kept to copy exactly
        // those bytes.
        const std::int32_t at = i;
        UChar32 c;
        U8_NEXT(p, i, lower_len, c);
        // Only a failed mapping hands back bytes that are not UTF-8: those stay as they are.
        if (c < 0) {
            out.append(lower, std::size_t(at), std::size_t(i - at));
            continue;
        }
        c = fold_accent(c);
        char bytes[4];
        std::int32_t n = 0;
        UBool error = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(bytes), n, 4, c, error);
        if (!error) out.append(bytes, std::size_t(n));
    }
    return out;
}

// An entry's label is a view and not a copy, so an entry is good only as long as the text behind
// it lives.
std::vector<PaletteEntry> palette_entries() {
    namespace n = names;
    const auto& m = l10n::menu();
    std::vector<PaletteEntry> e;
    // The constant only sizes the reservation; nothing here checks it against the rows actually
    // added.
    e.reserve(palette_entry_count);
    // The order of rows is what the user sees: a blank query answers the first twelve, here from
    // NewDocument to FreeTransform.
    const std::pair<std::string_view, std::string_view> fixed[] = {
        {m.new_picture, n::NewDocument},
        {m.open, n::Open},
        {m.save, n::Save},
        {m.save_as, n::SaveAs},
        {m.export_menu, n::Export},
        {m.place, n::Place},
        {m.undo, n::Undo},
        {m.redo, n::Redo},
        {m.fill, n::Fill},
        {m.content_fill, n::ContentAwareFill},
        {m.outline_selection, n::Stroke},
        {m.free_transform, n::FreeTransform},
        {m.mirror_layer_h, n::FlipLayerH},
        {m.mirror_layer_v, n::FlipLayerV},
        {m.picture_size, n::ImageSize},
        {m.canvas_size, n::CanvasSize},
        {m.turn_right, n::RotateCw},
        {m.turn_left, n::RotateCcw},
        {m.turn_180, n::Rotate180},
        {m.turn_angle, n::RotateArbitrary},
        {m.mirror_picture_h, n::FlipCanvasH},
        {m.mirror_picture_v, n::FlipCanvasV},
        {m.crop_to_selection, n::CropToSelection},
        {m.trim, n::Trim},
        {m.greyscale, n::ModeGray},
        {m.rgb_colour, n::ModeRgb},
        {m.new_layer, n::NewLayer},
        {m.duplicate_layer, n::DuplicateLayer},
        {m.delete_layer, n::DeleteLayer},
        {m.group_layers, n::GroupLayers},
        {m.ungroup, n::Ungroup},
        {m.merge_down, n::MergeDown},
        {m.merge_visible, n::MergeVisible},
        {m.flatten, n::Flatten},
        {m.rasterize, n::Rasterize},
        {m.mask_show_all, n::AddMask},
        {m.mask_from_selection, n::AddMaskFromSelection},
        {m.clip, n::ToggleClip},
        {m.layer_style, n::LayerStyle},
        {m.solid_colour, n::NewFillSolid},
        {m.gradient, n::NewFillGradient},
        {m.select_all, n::SelectAll},
        {m.deselect, n::Deselect},
        {m.invert_selection, n::InvertSelection},
        {m.select_subject, n::SelectSubject},
        {m.remove_background, n::RemoveBackground},
        {m.select_by_colour, n::ColorRange},
        {m.save_selection, n::SaveSelection},
        {m.load_selection, n::LoadSelection},
        {m.quick_mask, n::ToggleQuickMask},
        {l10n::filter_groups().liquify_menu, n::Liquify},
        {m.navigator, n::ToggleNavigator},
        {m.refine_edge, n::RefineEdge},
        {m.soft_edge, n::FeatherSelection},
        {m.auto_improve, n::AutoImprove},
        {m.auto_tone, n::AutoTone},
        {m.fit_screen, n::FitScreen},
        {m.actual_pixels, n::ActualSize},
        {m.rulers, n::ToggleRulers},
        {m.grid, n::ToggleGrid},
        {m.snap, n::ToggleSnap},
        {m.keyboard_shortcuts, n::ShowShortcuts},
    };
    for (const auto& [label, name] : fixed) e.push_back({label, plain(name)});
    for (AdjustmentChoice a = 0; a < adjustment_choice_count; ++a)
        e.push_back({adjustment_display_name(a), open_adjustment(a)});
    // Kinds 0 to 29 in numeric order. The bound is a plain number, so it has to move together with
    // the filter catalogue.
    for (std::uint8_t f = 0; f < 30; ++f)
        e.push_back({ops::filters::filter_display_name(f), open_filter(f)});
    return e;
}

std::vector<PaletteEntry> command_catalogue(std::string_view query) {
    // Only the ends are trimmed; white space inside the query has to match the label exactly.
    const std::string key = normalize_palette_text(trim(query));
    std::vector<PaletteEntry> out;
    for (PaletteEntry& entry : palette_entries()) {
        if (out.size() == palette_answer_limit) break;
        // A match anywhere in the label counts and there is no ranking: a label that starts with
        // the query gets no precedence over an earlier entry that merely contains it.
        if (key.empty() || normalize_palette_text(entry.label).find(key) != std::string::npos)
            out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace corvel_app::editor::commands
