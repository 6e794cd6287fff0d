/*
 * Turns the JSON arguments of a tool call into rows of key, label and value text for approval.
 * approval_arguments walks the object and makes one row per argument, with two exceptions: the
 * export quality is shown as the value that will be used, and the settings of apply_filter are
 * spread over one row each. Labels come from the localised texts, and values go through
 * argument_value_text.
 */
#include "corvel_app/ai/exec/arguments.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "ai_connect/tools/tool_args.h"
#include "corvel_app/ops/filters/catalogue.h"
#include "l10n/ai_tool_texts.h"
#include "l10n/l10n.h"
#include "ui/core/text_format.h"

namespace corvel_app::ai::exec {

namespace {

using Label = l10n::Text l10n::AiToolTexts::*;

// The label is a pointer to a member of the text table, not the text itself, so the list can be
// constexpr while label_of reads the wording from l10n::ai_tool_texts() at each call.
struct KeyLabel {
    std::string_view key;
    Label label;
};
// "settings" has no entry because apply_filter spreads it into rows with labels of their own.
constexpr KeyLabel key_labels[] = {
    {"kind", &l10n::AiToolTexts::arg_kind},
    {"brightness", &l10n::AiToolTexts::arg_brightness},
    {"contrast", &l10n::AiToolTexts::arg_contrast},
    {"hue", &l10n::AiToolTexts::arg_hue},
    {"saturation", &l10n::AiToolTexts::arg_saturation},
    {"lightness", &l10n::AiToolTexts::arg_lightness},
    {"black", &l10n::AiToolTexts::arg_black},
    {"white", &l10n::AiToolTexts::arg_white},
    {"gamma", &l10n::AiToolTexts::arg_gamma},
    {"points", &l10n::AiToolTexts::arg_points},
    {"as_layer", &l10n::AiToolTexts::arg_as_layer},
    {"filter", &l10n::AiToolTexts::arg_filter},
    {"width", &l10n::AiToolTexts::arg_width},
    {"height", &l10n::AiToolTexts::arg_height},
    {"anchor", &l10n::AiToolTexts::arg_anchor},
    {"x", &l10n::AiToolTexts::arg_x},
    {"y", &l10n::AiToolTexts::arg_y},
    {"text", &l10n::AiToolTexts::arg_text},
    {"size", &l10n::AiToolTexts::arg_size},
    {"color", &l10n::AiToolTexts::arg_color},
    {"font", &l10n::AiToolTexts::arg_font},
    {"operation", &l10n::AiToolTexts::arg_operation},
    {"format", &l10n::AiToolTexts::arg_format},
    {"quality", &l10n::AiToolTexts::arg_quality},
    {"scale", &l10n::AiToolTexts::arg_scale},
    {"id", &l10n::AiToolTexts::arg_id},
};

// A key the reader let through always has a label; any other shows its own name.
std::string label_of(std::string_view key) {
    const l10n::AiToolTexts& t = l10n::ai_tool_texts();
    for (const KeyLabel& k : key_labels)
        if (k.key == key) return std::string(t.*k.label);
    return std::string(key);
}

// The filter's settings by position, named and measured as the filter sheet shows them; a
// value past the filter's own settings is "Setting {number}".
void add_filter_settings(std::vector<ai_connect::tools::AiEditArgument>& rows,
                         const common::Json& filter_id, const common::Json& settings) {
    // Settings that are not a list have no positions to match with specs, so they are shown whole
    // in a single row.
    if (!settings.is_array()) {
        rows.push_back({"settings", "settings", argument_value_text(settings)});
        return;
    }
    // get_ref throws for a value that is not a string, so a missing or mistyped filter id is
    // looked up as unknown_filter instead.
    const ops::filters::FilterKind kind =
        filter_id.is_string()
            ? ops::filters::filter_index_from_id(filter_id.get_ref<const std::string&>())
            : ops::filters::unknown_filter;
    const auto specs = ops::filters::filter_setting_specs(kind);
    for (std::size_t i = 0; i < settings.size(); ++i) {
        ai_connect::tools::AiEditArgument row;
        // Keys count from 0 and fallback labels from 1. For a filter with three specs, a fourth
        // value gets the key "settings-3" and the number 4 in its label.
        row.key = "settings-" + std::to_string(i);
        row.value = argument_value_text(settings[i]);
        if (i < specs.size()) {
            row.label = std::string(specs[i].label_text());
            const std::string_view unit = specs[i].unit;
            // The degree sign follows the number directly and other units come after a space: 45
            // gives "45°", while 12 with a unit "px" would give "12 px". A value that is not a
            // number gets no unit.
            if (!unit.empty() && settings[i].is_number())
                row.value += (unit == "\u00b0" ? "" : " ") + std::string(unit);
        } else {
            row.label = l10n::fill_placeholders(l10n::ai_tool_texts().arg_setting,
                                                {{"number", std::to_string(i + 1)}});
        }
        rows.push_back(std::move(row));
    }
}

}  // namespace

std::string argument_value_text(const common::Json& value) {
    using T = common::Json::value_t;
    switch (value.type()) {
        case T::string: {
            std::string s = value.get<std::string>();
            // Control characters, line breaks included, become spaces so that a string stays on
            // one line. The cast matters where char is signed: bytes of multi-byte UTF-8
            // characters would be negative there, fall below 0x20 and be blanked.
            for (char& c : s)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
            return s;
        }
        case T::number_integer:
            return std::to_string(value.get<std::int64_t>());
        // Kept apart from the signed case because values above the int64 maximum, up to
        // 18446744073709551615, fit only the unsigned type.
        case T::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        case T::number_float:
            return common::format_f64(value.get<double>());
        case T::boolean:
            return value.get<bool>() ? "true" : "false";
        case T::null:
            return "null";
        // Arrays and objects are shown as compact JSON.
        default:
            return common::write_json(value, common::JsonWriter::Layout::compact);
    }
}

std::vector<ai_connect::tools::AiEditArgument> approval_arguments(std::string_view tool,
                                                                  const common::Json& args) {
    std::vector<ai_connect::tools::AiEditArgument> rows;
    if (!args.is_object()) return rows;
    // The quality test must stay ahead of the null test: an export with a null quality still uses
    // some quality, and that row would otherwise be skipped.
    for (auto it = args.begin(); it != args.end(); ++it) {
        // The quality the export is made with, not the one asked for (none, or out of range).
        if (tool == "export" && it.key() == "quality") {
            // The reader let only 0 to 255 or null through.
            const auto asked =
                it.value().is_number_integer()
                    ? std::optional<std::uint8_t>(std::uint8_t(
                          std::clamp<std::int64_t>(it.value().get<std::int64_t>(), 0, 255)))
                    : std::nullopt;
            // A null arrives here as an empty optional, and export_quality_used decides the number
            // shown for it.
            rows.push_back({it.key(), label_of(it.key()),
                            std::to_string(ai_connect::tools::export_quality_used(asked))});
            continue;
        }
        // A null reads as a key not given, which has no row either.
        if (it.value().is_null()) continue;
        if (tool == "apply_filter" && it.key() == "settings") {
            // The filter id is needed to name the settings. operator[] on a const object requires
            // the key to exist, hence the contains test; without the key a null is passed, and it
            // is handled as an unknown filter.
            add_filter_settings(rows, args.contains("filter") ? args["filter"] : common::Json(),
                                it.value());
            continue;
        }
        rows.push_back({it.key(), label_of(it.key()), argument_value_text(it.value())});
    }
    return rows;
}

}  // namespace corvel_app::ai::exec
