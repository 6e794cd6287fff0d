/*
 * Builds the options bar as a flat list of records, updating last refresh's list in place and
 * reporting what moved. A pass goes from update_options_bar through build_bar, which writes the
 * title and then one set of controls: a running liquify's, else an open transform's, else the
 * active tool's. The small builders take records in bar order from one Out and write their fields
 * through it, so the position in the list decides which old record a control is compared with. The
 * result is complete only when that Out is destroyed, because its destructor drops the records
 * left over from a longer bar.
 */
#include "corvel_app/editor/chrome/options_bar.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#include "corvel_app/editor/chrome/popup_menus.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/tasks/tool_options.h"
#include "l10n/base_texts.h"
#include "l10n/chrome_texts.h"
#include "l10n/color_texts.h"
#include "l10n/menu_texts.h"
#include "l10n/options_texts.h"
#include "ui/core/text_format.h"

namespace corvel_app::editor::chrome {
namespace {

namespace cmd = commands::names;
namespace opt = tools::option;
using K = OptionKind;
using tasks::selected_segment;

// Writes the bar's records into a vector kept from the last refresh. Each control takes the
// next record; one that held another kind or id starts afresh, one that matches is compared
// field by field, and only a field that differs is written, so an unchanged bar costs
// comparisons and no allocation.
class Out {
  public:
    // Clearing here makes `changes` describe this pass alone, while `records` keeps the last pass
    // to compare with.
    Out(std::vector<OptionControl>& records, OptionsBarChanges& changes)
        : records_(records), changes_(changes) {
        changes_.changed.clear();
        changes_.set_changed = false;
    }
    // With nine records from the last refresh and six taken now, the last three go and the set
    // counts as changed. `changed` needs no trimming, since it gets an entry only for a record
    // that was taken.
    ~Out() {
        if (records_.size() > n_) {
            records_.resize(n_);
            changes_.set_changed = true;
        }
    }

    // The reference holds only until the next call, as emplace_back may move the records. A
    // matching record keeps every field its builder does not set, so controls of the same kind and
    // id must set the same fields at each refresh, clearing those that no longer apply.
    OptionControl& next(K kind, std::string_view id) {
        const bool fresh = n_ == records_.size();
        if (fresh) records_.emplace_back();
        OptionControl& c = records_[n_++];
        changes_.changed.push_back(fresh);
        if (fresh) changes_.set_changed = true;
        // Matching goes by position: a control inserted in the middle shifts the later ones, and
        // those that meet a record of another kind or id start afresh. Separators and captions
        // have an empty id and match by kind alone.
        if (c.kind != kind || c.id != id) {
            c = OptionControl{};
            c.kind = kind;
            c.id.assign(id);
            changes_.set_changed = true;
            mark();
        }
        return c;
    }
    template <class T>
    void set(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            mark();
        }
    }
    // Takes a view, so comparing an unchanged text builds no string.
    void set(std::string& field, std::string_view value) {
        if (field != value) {
            field.assign(value);
            mark();
        }
    }
    // No value and an empty text are different states here: the first resets the field, the second
    // stores "".
    void set(std::optional<std::string>& field, std::optional<std::string_view> value) {
        if (!value) {
            if (field) {
                field.reset();
                mark();
            }
        } else if (!field || *field != *value) {
            field.emplace(*value);
            mark();
        }
    }
    // A segment more or less changes the set of controls as well as the record. The segments that
    // remain keep their old contents, which the caller then compares field by field.
    void segment_count(OptionControl& c, std::size_t n) {
        if (c.segments.size() != n) {
            c.segments.resize(n);
            changes_.set_changed = true;
            mark();
        }
    }

  private:
    // Marks the record taken last, so a builder must finish writing one control before it calls
    // next() for another; a late write would be booked on the wrong record.
    void mark() { changes_.changed[n_ - 1] = true; }

    std::vector<OptionControl>& records_;
    OptionsBarChanges& changes_;
    std::size_t n_ = 0;
};

using Text = std::optional<std::string_view>;

void separator(Out& out) {
    out.next(K::separator, {});
}

void caption(Out& out, l10n::Text text) {
    OptionControl& c = out.next(K::caption, {});
    out.set(c.label, text);
}

void number(Out& out, std::string_view id, l10n::Text label, std::string_view unit, double min,
            double max, double value) {
    OptionControl& c = out.next(K::number, id);
    out.set(c.label, label);
    out.set(c.unit, unit);
    // The width sample follows from the range and the value: measured again only when one moved.
    const bool same = c.min == min && c.max == max && c.value == value && c.width_sample != 0;
    // `same` has to be worked out before these three lines, which overwrite the fields it
    // compares.
    out.set(c.min, min);
    out.set(c.max, max);
    out.set(c.value, value);
    // A sample of 0 counts as not measured, so it is worked out even when the range and the value
    // stand still.
    if (!same) out.set(c.width_sample, option_width_sample(min, max, value, c.decimals));
}

// A fixed one-letter label ("X", "W"), the same in every language.
void letter_number(Out& out, std::string_view id, std::string_view label, double min, double max,
                   double value, std::string_view unit) {
    number(out, id, label, unit, min, max, value);
}

void toggle(Out& out, std::string_view id, l10n::Text label, bool on, Text tip = std::nullopt) {
    OptionControl& c = out.next(K::toggle, id);
    out.set(c.label, label);
    out.set(c.on, on);
    // Without a tip the title is cleared too, so the label is never shown as a tip on its own.
    out.set(c.tip_title, tip ? Text(label) : std::nullopt);
    out.set(c.tip_description, tip);
}

// A declared option with the value the tools' settings hold.
void number(Out& out, const OptionsBarSource& e, const tools::NumberOption& o) {
    // The value comes through shown_value and not straight from the settings' field, as a toggle's
    // does.
    number(out, o.id, l10n::options().*o.label, tools::unit_text(o.unit), o.min, o.max,
           tools::shown_value(e.options.tool_settings(), o));
}
void toggle(Out& out, const OptionsBarSource& e, const tools::ToggleOption& o) {
    const auto& t = l10n::options();
    toggle(out, o.id, t.*o.label, e.options.tool_settings().*o.field,
           o.tip ? Text(t.*o.tip) : std::nullopt);
}

OptionControl& button(Out& out, std::string_view id, l10n::Text label, std::string_view command,
                      OptionVariant variant = OptionVariant::secondary) {
    OptionControl& c = out.next(K::button, id);
    out.set(c.label, label);
    out.set(c.command, command);
    out.set(c.variant, variant);
    return c;
}

// A button whose tip repeats its label above a description.
void described_button(Out& out, std::string_view id, l10n::Text label, std::string_view command,
                      l10n::Text description) {
    OptionControl& c = button(out, id, label, command);
    out.set(c.tip_title, Text(label));
    out.set(c.tip_description, Text(description));
}

void icon_button(Out& out, std::string_view id, std::string_view icon, l10n::Text tip,
                 std::string_view command) {
    OptionControl& c = out.next(K::icon_button, id);
    out.set(c.icon, icon);
    out.set(c.tip_title, Text(tip));
    out.set(c.command, command);
}

// One segment as the builders name it; written into the record's segment in place.
struct Seg {
    // The fields are views, so the texts behind them must live until segments() has copied them
    // into the record.
    std::string_view label;  // empty: an icon segment
    std::string_view icon;
    Text tip_title, tip_description, tip_shortcut;
};

Seg text_segment(l10n::Text label, Text tip = std::nullopt) {
    Seg seg{label, {}, std::nullopt, std::nullopt, std::nullopt};
    if (tip) {
        seg.tip_title = label;
        seg.tip_description = tip;
    }
    return seg;
}

Seg icon_segment(std::string_view icon, l10n::Text tip, Text shortcut = std::nullopt) {
    return Seg{{}, icon, tip, std::nullopt, shortcut};
}

void segments(Out& out, const OptionsBarSource& e, std::string_view id,
              std::span<const Seg> options) {
    OptionControl& c = out.next(K::segments, id);
    // The chosen segment is looked up by the control's id, so the id must be one that
    // selected_segment knows.
    out.set(c.selected, selected_segment(e.options, id));
    out.segment_count(c, options.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
        OptionSegment& seg = c.segments[i];
        out.set(seg.label, options[i].label);
        out.set(seg.icon, options[i].icon);
        out.set(seg.tip_title, options[i].tip_title);
        out.set(seg.tip_description, options[i].tip_description);
        out.set(seg.tip_shortcut, options[i].tip_shortcut);
    }
}
void segments(Out& out, const OptionsBarSource& e, std::string_view id,
              std::initializer_list<Seg> options) {
    segments(out, e, id, std::span<const Seg>(options.begin(), options.size()));
}

// A declared choice: icon segments name themselves in their tips.
void choice(Out& out, const OptionsBarSource& e, const tools::ChoiceOption& o) {
    const auto& t = l10n::options();
    std::array<Seg, 8> segs;
    // The array bounds the bar to eight segments per choice; a ninth would not be written.
    const std::size_t n = std::min(o.choices.size(), segs.size());
    for (std::size_t i = 0; i < n; ++i) {
        const tools::Choice& c = o.choices[i];
        // A choice without a translated label shows its fixed text, the same in every language.
        const l10n::Text name = c.label ? l10n::Text(t.*c.label) : c.fixed;
        segs[i] = c.icon.empty()
                      ? text_segment(name)
                      : icon_segment(c.icon, name, c.modifier.empty() ? Text() : Text(c.modifier));
    }
    segments(out, e, o.id, std::span<const Seg>(segs.data(), n));
}

// A number a choice of the tool brings shows only while that choice is chosen.
bool shown_number(const OptionsBarSource& e, const tools::NumberOption& n) {
    // Ownership is told by address: the number must be the very object the choice's `own` points
    // to. The first owner found decides, and a number that no choice owns falls through to true.
    for (const tools::ChoiceOption* c : tools::tool_choices(e.tool))
        for (std::size_t i = 0; i < c->choices.size(); ++i)
            if (c->choices[i].own == &n)
                return tools::chosen_index(e.options.tool_settings(), *c) == i;
    return true;
}

// The value the open frame holds for a frame's number: the crop's straighten angle, 0 without
// a frame.
double frame_value(const OptionsBarSource& e, const tools::FrameNumberOption& o) {
    // Compared by address, so only the straighten option itself reads the crop box; any other
    // frame number shows 0.
    if (&o != &opt::straighten) return 0;
    const auto box = tasks::open_crop_box(e.options);
    return box ? box->angle : 0;
}

// The tool's declared options as tool_settings lists them.
void declared_options(const OptionsBarSource& e, bool advanced, Out& out) {
    const auto& t = l10n::options();
    const tools::ToolSettings& settings = e.options.tool_settings();
    // Simple mode leaves out the numbers and toggles flagged as advanced. Choices, blend menus,
    // frame numbers and fonts have no such test and show in both modes.
    for (const tools::ToolOption& option : tools::tool_options(e.tool)) {
        if (const auto* n = std::get_if<const tools::NumberOption*>(&option)) {
            if ((advanced || !(*n)->advanced) && shown_number(e, **n)) number(out, e, **n);
        } else if (const auto* o = std::get_if<const tools::ToggleOption*>(&option)) {
            if (advanced || !(*o)->advanced) toggle(out, e, **o);
        } else if (const auto* c = std::get_if<const tools::ChoiceOption*>(&option)) {
            choice(out, e, **c);
        } else if (const auto* b = std::get_if<const tools::BlendModeOption*>(&option)) {
            const std::uint8_t mode = settings.*(*b)->field;
            OptionControl& menu = out.next(K::blend_menu, (*b)->id);
            out.set(menu.label, std::string_view(blend_mode_label(mode)));
            out.set(menu.selected, std::size_t(mode));
            out.set(menu.tip_title, Text(t.*(*b)->label));
            out.set(menu.tip_description, Text(t.*(*b)->tip));
        } else if (const auto* f = std::get_if<const tools::FrameNumberOption*>(&option)) {
            number(out, (*f)->id, t.*(*f)->label, tools::unit_text((*f)->unit), (*f)->min,
                   (*f)->max, frame_value(e, **f));
        } else if (const auto* f = std::get_if<const tools::FontOption*>(&option)) {
            OptionControl& font = out.next(K::font_trigger, (*f)->id);
            // Empty: the view names the family the default resolves to.
            out.set(font.label, settings.*(*f)->field);
            out.set(font.tip_title, Text(t.*(*f)->label));
            out.set(font.tip_description, Text(t.*(*f)->tip));
        }
    }
}

void selection_set(const OptionsBarSource& e, bool advanced, Out& out) {
    const auto& t = l10n::options();
    const auto& m = l10n::menu();
    declared_options(e, advanced, out);
    separator(out);
    button(out, "refine", t.refine_edge, cmd::RefineEdge);
    const auto& ops = tasks::tool_operations();
    // The hook may be unset, which counts as no model installed. It is asked again at each
    // refresh, so the tip follows a change in its answer.
    const bool model = ops.subject_model_installed && ops.subject_model_installed();
    described_button(out, "select-subject", m.select_subject, cmd::SelectSubject,
                     model ? t.subject_tip_model : t.subject_tip_simple);
    described_button(out, "remove-background", m.remove_background, cmd::RemoveBackground,
                     t.remove_background_tip);
}

void brush_options(const OptionsBarSource& e, bool advanced, Out& out) {
    declared_options(e, advanced, out);
    // The chip comes last, so starting or ending mask editing adds or drops one record at the end
    // and leaves the brush's controls matched with their old records.
    if (e.mask_editing) {
        OptionControl& chip = out.next(K::mask_chip, {});
        out.set(chip.label, l10n::options().painting_mask);
    }
}

void liquify_set(const OptionsBarSource& e, const tasks::LiquifyBrush& brush, Out& out) {
    const auto& t = l10n::options();
    segments(out, e, "liquify-mode",
             {text_segment(t.push, t.push_tip), text_segment(t.twirl, t.twirl_tip),
              text_segment(t.pinch, t.pinch_tip), text_segment(t.bloat, t.bloat_tip),
              text_segment(t.restore, t.restore_tip)});
    separator(out);
    number(out, "liquify-size", t.size, "px", 4, 1500, brush.size);
    number(out, "liquify-pressure", t.strength, "%", 1, 100, brush.strength);
    separator(out);
    // These three carry no command, so their id alone tells them apart.
    button(out, "liquify-reset", t.start_over, "", OptionVariant::ghost);
    button(out, "liquify-cancel", l10n::base().cancel, "", OptionVariant::ghost);
    button(out, "liquify-apply", l10n::color().apply, "", OptionVariant::primary);
}

void transform_set(const tasks::TransformBox& box, Out& out) {
    const auto& t = l10n::options();
    // The result is dereferenced unchecked, so `v` may only be given ids for which
    // transform_field_value has a value.
    const auto v = [&](const char* id) { return *tasks::transform_field_value(box, id); };
    caption(out, t.box);
    letter_number(out, "tx", "X", -1000000, 1000000, v("tx"), "px");
    letter_number(out, "ty", "Y", -1000000, 1000000, v("ty"), "px");
    letter_number(out, "tw", "W", 1, 1000000, v("tw"), "px");
    letter_number(out, "th", "H", 1, 1000000, v("th"), "px");
    number(out, "tangle", t.angle, "°", -360, 360, v("tangle"));
    toggle(out, "perspective", t.perspective, box.perspective, t.perspective_tip);
    separator(out);
    button(out, "transform-cancel", t.cancel_esc, cmd::CancelTool, OptionVariant::ghost);
    button(out, "transform-apply", t.apply_enter, cmd::FinishTool, OptionVariant::primary);
}

void crop_set(const OptionsBarSource& e, bool advanced, Out& out) {
    const auto& t = l10n::options();
    caption(out, t.*opt::crop_ratio.label);
    declared_options(e, advanced, out);
    separator(out);
    button(out, "crop-cancel", t.cancel_esc, cmd::CancelTool, OptionVariant::ghost);
    button(out, "crop-apply", t.crop, cmd::FinishTool, OptionVariant::primary);
}

void path_set(const OptionsBarSource& e, Out& out) {
    const auto& t = l10n::options();
    // Without a path the bar ends in a caption. Once there is one, "path-select" meets that
    // caption's record, starts it afresh as a button, and the other four buttons are appended.
    if (!tasks::has_current_path(e.options)) {
        caption(out, t.no_path);
        return;
    }
    button(out, "path-select", t.make_selection, "");
    button(out, "path-fill", t.fill, "");
    button(out, "path-stroke", t.outline, "");
    button(out, "path-shape", t.make_shape, "");
    button(out, "path-clear", t.clear, "", OptionVariant::ghost);
}

void build_bar(const OptionsBarSource& e, bool advanced, Out& out) {
    const auto liquify = tasks::open_liquify(e.options);
    // A running liquify wins, and the transform is not even asked for.
    const auto transform = liquify ? std::nullopt : tasks::open_transform(e.options);
    OptionControl& title = out.next(K::title, {});
    // Liquify replaces the tool's name in the title; a transform keeps it.
    out.set(title.label, liquify ? l10n::options().liquify : tool_info(e.tool).name);
    separator(out);
    if (liquify) {
        liquify_set(e, *liquify, out);
        return;
    }
    if (transform) {
        transform_set(*transform, out);
        return;
    }
    const auto& m = l10n::menu();
    const auto& t = l10n::options();
    using S = tools::OptionSet;
    switch (tools::traits(e.tool).options) {
        case S::selection:
            selection_set(e, advanced, out);
            break;
        case S::move:
            button(out, "free-transform", m.free_transform, cmd::FreeTransform);
            separator(out);
            icon_button(out, "center-h", "icons/align-center-horizontal.svg", m.centre_h,
                        cmd::CenterLayerH);
            icon_button(out, "center-v", "icons/align-center-vertical.svg", m.centre_v,
                        cmd::CenterLayerV);
            icon_button(out, "flip-h", "icons/flip-horizontal-2.svg", t.flip_h, cmd::FlipLayerH);
            icon_button(out, "flip-v", "icons/flip-vertical-2.svg", t.flip_v, cmd::FlipLayerV);
            break;
        case S::crop:
            crop_set(e, advanced, out);
            break;
        case S::listed:
            declared_options(e, advanced, out);
            break;
        case S::paths:
            path_set(e, out);
            break;
        case S::view:
            button(out, "fit", m.fit_screen, cmd::FitScreen);
            button(out, "actual", m.actual_pixels, cmd::ActualSize);
            icon_button(out, "rotate-left", "icons/rotate-ccw.svg", m.turn_view_left,
                        cmd::RotateViewLeft);
            icon_button(out, "rotate-right", "icons/rotate-cw.svg", m.turn_view_right,
                        cmd::RotateViewRight);
            break;
        case S::none:
            break;
        case S::brush:
            brush_options(e, advanced, out);
            break;
    }
}

}  // namespace

std::vector<std::string> blend_menu_names() {
    std::vector<std::string> names;
    // Both ends are included, and the name at position i belongs to mode first + i. The counter
    // has 8 bits, so the loop ends only while `last` is below 255.
    for (std::uint8_t m = tools::option::mix_mode.first; m <= tools::option::mix_mode.last; ++m)
        names.push_back(blend_mode_label(m));
    return names;
}

// Returns a number whose text is as wide as the field needs, not a width. For -360 to 360 without
// decimals and a value of 12, the range's longest text is "-360" with four characters against two,
// so -360 comes back and the field keeps its width while the value moves.
double option_width_sample(double min, double max, double value, unsigned decimals) {
    // The length of the text the field shows: fixed notation, trailing zeros and point dropped
    // (on the stack: the bar asks for this at every refresh).
    const auto len = [&](double v) {
        // to_chars writes what printf's "%.*f" writes, without its locale and varargs.
        char buf[64];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                                             int(std::min(decimals, 20u)));
        // The stack buffer was too short for this number, so the slower formatter measures it.
        if (ec != std::errc{}) return ui::format_decimal_trimmed(v, decimals).size();
        int n = int(end - buf);
        // Zeros are dropped only behind a point; otherwise "100" would shrink to "1".
        if (std::memchr(buf, '.', std::size_t(n))) {
            while (n > 0 && buf[n - 1] == '0') --n;
            if (n > 0 && buf[n - 1] == '.') --n;
        }
        // A small negative can round to zero: -0.04 with one decimal is written "-0.0", trimmed to
        // "-0" and counted as one character, like "0".
        if (n == 2 && buf[0] == '-' && buf[1] == '0') n = 1;
        return std::size_t(n);
    };
    // Candidates in the order that wins a tie: the value, then the first of the range's three
    // with the longest text. The range's winner is kept for the last few ranges asked about, so
    // a refresh that moves a value formats that value alone.
    struct Range {
        double min = 0, max = 0;
        // Marks an unused slot, which would otherwise match a range of 0 to 0 without decimals.
        unsigned decimals = ~0u;
        double best = 0;
        std::size_t len = 0;
    };
    // One cache per thread, so no lock is needed.
    thread_local std::array<Range, 8> ranges;
    thread_local std::size_t next = 0;
    const Range* range = nullptr;
    for (const Range& r : ranges)
        if (r.decimals == decimals && r.min == min && r.max == max) range = &r;
    if (!range) {
        // Just below the maximum can be longer than the maximum: for 1 to 100 with one decimal,
        // 99.9 takes four characters while 100 trims to three.
        Range r{min, max, decimals, max - 0.1, 0};
        r.len = len(r.best);
        // The strict comparison keeps the earlier candidate on a tie: max - 0.1, then max, then
        // min.
        for (double v : {max, min})
            if (const std::size_t l = len(v); l > r.len) r.best = v, r.len = l;
        // The slots are filled in a ring, so a ninth range replaces the one stored longest ago.
        ranges[next] = r;
        range = &ranges[next];
        next = (next + 1) % ranges.size();
    }
    return len(value) >= range->len ? value : range->best;
}

std::vector<OptionControl> options_bar(const OptionsBarSource& e, bool advanced) {
    std::vector<OptionControl> records;
    records.reserve(16);
    // Starting from an empty list, each record is new, so the changes tell nothing and are
    // dropped.
    OptionsBarChanges changes;
    update_options_bar(e, advanced, records, changes);
    return records;
}

void update_options_bar(const OptionsBarSource& e, bool advanced,
                        std::vector<OptionControl>& records, OptionsBarChanges& changes) {
    // `records` must be the list this function filled last time, or an empty one, for `changes` to
    // say what differs from the bar on show. The Out trims the list as the function returns, so
    // neither is to be read before that.
    Out out(records, changes);
    build_bar(e, advanced, out);
}

std::string options_bar_set_key(const std::vector<OptionControl>& controls, Tool tool) {
    // The key holds the tool, then each control's kind, id and segment count in bar order. Labels,
    // values and ranges stay out, so moving a slider keeps the key, while a control that comes,
    // goes or changes place alters it.
    std::string key = std::to_string(int(tool));
    for (const auto& c : controls) {
        key += '|';
        key += char('a' + int(c.kind));
        key += c.id;
        // The liquify modes, five segments, end their part of the key in "liquify-mode#5".
        if (c.kind == OptionKind::segments) key += '#' + std::to_string(c.segments.size());
    }
    return key;
}

}  // namespace corvel_app::editor::chrome
