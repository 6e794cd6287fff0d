#pragma once
// The editor's number field without its widget: the value the box stands for, when the box is
// rewritten from the caller's value, and when a typed entry is reported. Typing alone commits
// nothing; Enter and the loss of focus commit, each on its own.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvel_app::editor::widgets {

// Fixed notation with `decimals` digits (at most 65535), trailing zeros and point removed;
// "-0" is shown as "0".
std::string format_number_trimmed(double value, unsigned decimals);

// Two values that differ by no more than this are the same number to the field.
inline constexpr double num_field_tolerance = 1e-9;

class NumState {
  public:
    using OnChange = std::function<void(double)>;

    // The callback of the latest settings; also replaced while the box is focused.
    void set_on_change(OnChange f) { on_change_ = std::move(f); }

    // Brings the box in line with the caller's value. Returns the box's new text, or none when
    // the text is to be left alone (always while focused, so typing is never overwritten).
    std::optional<std::string> sync(std::optional<double> value, unsigned decimals, bool focused,
                                    std::string_view box_text);

    // Enter in the box, or the box losing focus: evaluates the text and reports a changed
    // value. A refused or unchanged entry clears the shown value, so the next sync without
    // focus writes the caller's value back. After focus loss the shown value is cleared in
    // every case: an unfocused box always shows the number, never the sum that was typed.
    enum class Trigger { enter, focus_lost };
    void commit(std::string_view box_text, Trigger trigger);

    // Escape: what was typed is dropped unreported; the next sync writes the caller's value.
    void abandon() { shown_.reset(); }

    const std::optional<double>& shown() const { return shown_; }

  private:
    std::optional<double> shown_;
    OnChange on_change_;
};

// The field's width with a width sample: label and unit each with 6 px of room, the wider of
// the sample's text and "00", 30 px of padding, rounded up to a whole pixel.
float num_field_width(std::optional<float> label_width, std::optional<float> unit_width,
                      float sample_width, float two_zeros_width);

// A field without a width sample shares its row but never gets narrower than this.
inline constexpr float num_field_min_width = 64.0f;

}  // namespace corvel_app::editor::widgets
