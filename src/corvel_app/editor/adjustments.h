#pragma once
// The adjustment menu: eighteen entries, each a kind of adjustment (records/adjust/kinds.h) with
// its row's name and neutral starting values. The menu's order is its own (entry 17, "Remove
// colour", is the hue-saturation row's alias), not the order of the adjustment kinds.
#include <array>
#include <cstdint>
#include <string_view>

#include "records/adjust/kinds.h"

namespace corvel_app::editor {

// An entry of the adjustment menu, 0 to 17; the data of "corvel::OpenAdjustment".
using AdjustmentChoice = std::uint8_t;
inline constexpr AdjustmentChoice adjustment_choice_count = 18;

// An entry of the menu: a kind, or the other name that kind goes by (its row's alias).
struct AdjustmentEntry {
    records::AdjustmentKind kind;
    bool alias = false;
};
inline constexpr std::array<AdjustmentEntry, adjustment_choice_count> adjustment_menu{{
    {records::AdjustmentKind::brightness_contrast},
    {records::AdjustmentKind::levels},
    {records::AdjustmentKind::curves},
    {records::AdjustmentKind::exposure},
    {records::AdjustmentKind::vibrance},
    {records::AdjustmentKind::hue_saturation},
    {records::AdjustmentKind::color_balance},
    {records::AdjustmentKind::black_white},
    {records::AdjustmentKind::photo_filter},
    {records::AdjustmentKind::channel_mixer},
    {records::AdjustmentKind::invert},
    {records::AdjustmentKind::posterize},
    {records::AdjustmentKind::threshold},
    {records::AdjustmentKind::gradient_map},
    {records::AdjustmentKind::selective_color},
    {records::AdjustmentKind::shadows_highlights},
    {records::AdjustmentKind::replace_color},
    {records::AdjustmentKind::hue_saturation, true},
}};

// Every kind has one entry, and every alias one more.
consteval bool menu_holds_every_kind_once() {
    for (const records::AdjustmentRow& row : records::adjustment_rows) {
        int plain = 0, aliased = 0;
        for (const AdjustmentEntry& e : adjustment_menu)
            if (e.kind == row.kind) ++(e.alias ? aliased : plain);
        if (plain != 1 || aliased != (row.has_alias() ? 1 : 0)) return false;
    }
    return true;
}
static_assert(menu_holds_every_kind_once(), "every adjustment kind needs its menu entry");

// Each entry's id, in menu order: the element id of its menu entries and inspector buttons, and
// the name the AI tools' answers give it.
inline constexpr std::array<std::string_view, adjustment_choice_count> adjustment_ids = [] {
    std::array<std::string_view, adjustment_choice_count> ids{};
    for (std::size_t c = 0; c < ids.size(); ++c) {
        const records::AdjustmentRow& row = records::adjustment_row(adjustment_menu[c].kind);
        ids[c] = adjustment_menu[c].alias ? row.alias.id : row.id;
    }
    return ids;
}();

// The menu entry (0 to 17) whose name the record goes by: its kind's, or its alias's while the
// alias's rule holds (a hue-saturation that only removes colour is "Remove colour", 17).
AdjustmentChoice adjustment_name_index(const records::Adjustment& adjustment);

// The entry's menu name in the current UI language (an entry past 17 names entry 0).
std::string_view adjustment_display_name(AdjustmentChoice choice);

// The entry's adjustment with its neutral starting values (the Parts'
// `Adjustment::default_for_kind`; an entry past 17 gives entry 0's).
records::Adjustment adjustment_default_for_kind(AdjustmentChoice choice);

// The colours of the gradient map's and photo filter's settings.
using records::gradient_map_from_settings;
using records::hue_triple;

}  // namespace corvel_app::editor
