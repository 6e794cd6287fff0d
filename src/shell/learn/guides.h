#pragma once
// The Learn guides: thirteen short illustrated articles on the editor's main tasks, built anew
// in the current UI language on every call so that a language change shows at the next redraw.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell::learn {

// One block of an article's body; every text may carry the markup of markup.h.
struct GuideBlock {
    enum class Kind : std::uint8_t { Paragraph, Steps, Tip, Heading };
    Kind kind = Kind::Paragraph;
    // One text, or each step of a Steps block in order.
    std::vector<std::string> texts;
};

// What "Show me" does: open the sample with `sample_key` (a copy of it), then let the editor
// run the follow-up named `follow_up` ("crop", "tools" …; empty for none) on itself.
struct GuideAction {
    std::string sample_key;
    std::string follow_up;
};

struct LearnGuide {
    std::string id;  // the same in every language; keys the read marks and element ids
    std::string title;
    std::string summary;
    std::vector<GuideBlock> blocks;
    std::string keywords;  // lower-case English search words, never shown
    std::optional<std::string> group;
    // The cover, a built-in 640 x 400 JPEG; shared, never copied.
    std::span<const std::uint8_t> picture;
    std::optional<GuideAction> action;
};

// The thirteen guides in catalogue order, texts in the current UI language.
std::vector<LearnGuide> guide_catalogue();

// The order the Learn list shows: the guides without a group first, then each group in the
// order of its first guide, every group's guides in their given order.
std::vector<LearnGuide> guides_in_group_order(const std::vector<LearnGuide>& guides);

// The texts of `blocks` in order, a Steps block giving each of its steps.
std::vector<std::string_view> learn_collect_text_pieces(const std::vector<GuideBlock>& blocks);

// `count` plus the words of `text` (maximal runs of characters that are not Unicode white
// space). Markup is counted as it stands.
std::size_t learn_add_word_count(std::size_t count, std::string_view text);

// Minutes of reading: the words of the summary and the body at 160 a minute, rounded up, at
// least 1.
unsigned reading_minutes(const LearnGuide& guide);

}  // namespace shell::learn

namespace shell::learn {
// "Show me" of a guide: the editor registers what it does (open the sample, run the
// follow-up); without a registration the button does nothing.
void set_show_me_handler(std::function<void(const LearnGuide&)> handler);
void show_me(const LearnGuide& guide);
}  // namespace shell::learn
