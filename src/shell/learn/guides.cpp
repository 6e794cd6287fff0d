/*
 * Builds the list of Learn guides from a fixed table and derives group order, text pieces and
 * reading time from guides. The table stores pointers to members of the text record and not the
 * texts themselves, so its rows work with whichever record l10n::learn_guides() returns when the
 * catalogue is built. The guides own copies of their titles and texts, while collected text pieces
 * are views into the blocks they came from. Showing a guide goes through one process-wide handler,
 * which has to be set beforehand.
 */
#include "shell/learn/guides.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "common/utf8.h"
#include "l10n/learn_guide_texts.h"

namespace shell::learn {
namespace detail {
// The covers, embedded at configure time from covers/ in catalogue order.
extern const std::span<const std::uint8_t> cover_files[13];
}  // namespace detail

namespace {

using l10n::LearnGuideTexts;
using l10n::Text;

// One guide as a table row. The member pointers are resolved against a text record in
// guide_catalogue, so a row holds no translated text.
struct Entry {
    const char* id;
    Text LearnGuideTexts::*group;  // null: no group
    Text LearnGuideTexts::*title;
    Text LearnGuideTexts::*summary;
    Text LearnGuideTexts::*intro;
    Text LearnGuideTexts::*steps[5];  // null after the last step
    Text LearnGuideTexts::*tip;
    const char* keywords;
    const char* sample;
    const char* follow_up;
};

// The id becomes both the guide's id string and the prefix of its text members: crop gives "crop",
// crop_title, crop_summary, crop_intro and crop_tip. An id without these members in
// LearnGuideTexts does not compile. The trailing arguments fill the steps array.
#define LEARN_GUIDE_(id, group, keywords, sample, follow_up, ...)                   \
    Entry {                                                                         \
#id, group, &LearnGuideTexts::id##_title, &LearnGuideTexts::id##_summary,   \
            &LearnGuideTexts::id##_intro,                                           \
            {__VA_ARGS__ }, &LearnGuideTexts::id##_tip, keywords, sample, follow_up \
    }
// The null pointer fills the fifth slot, and the catalogue skips it.
#define STEPS4_(id)                                                                           \
    &LearnGuideTexts::id##_step1, &LearnGuideTexts::id##_step2, &LearnGuideTexts::id##_step3, \
        &LearnGuideTexts::id##_step4, nullptr
#define STEPS5_(id)                                                                           \
    &LearnGuideTexts::id##_step1, &LearnGuideTexts::id##_step2, &LearnGuideTexts::id##_step3, \
        &LearnGuideTexts::id##_step4, &LearnGuideTexts::id##_step5

// Short names for the group column of the table. Rows that share one of them get the same group
// text, which is what guides_in_group_order compares.
constexpr Text LearnGuideTexts::*fix = &LearnGuideTexts::group_fix;
constexpr Text LearnGuideTexts::*retouch = &LearnGuideTexts::group_retouch;
constexpr Text LearnGuideTexts::*cut_out = &LearnGuideTexts::group_cut_out;
constexpr Text LearnGuideTexts::*combine = &LearnGuideTexts::group_combine;

// The row order is the catalogue order and must match cover_files, since covers are assigned by
// index. Moving or inserting a row means doing the same with its cover, and a row beyond the
// thirteenth would need a larger cover array.
const Entry entries[] = {
    LEARN_GUIDE_(open, nullptr, "open new file psd jpeg png heic sample start blank size", "fruit",
                 "", STEPS4_(open)),
    LEARN_GUIDE_(tools, nullptr,
                 "workspace toolbar tools options panels zoom undo history simple advanced "
                 "command palette",
                 "valley", "tools", STEPS5_(tools)),
    LEARN_GUIDE_(layers, nullptr, "layer stack order opacity blend mode duplicate", "poster",
                 "layers", STEPS5_(layers)),
    LEARN_GUIDE_(save, nullptr, "save psd export png jpeg webp quality size share", "poster",
                 "save", STEPS5_(save)),
    LEARN_GUIDE_(crop, fix, "crop straighten rotate level horizon aspect ratio trim", "valley",
                 "crop", STEPS5_(crop)),
    LEARN_GUIDE_(brighten, fix,
                 "dark underexposed brighten shadows highlights levels exposure auto", "breakfast",
                 "brighten", STEPS4_(brighten)),
    LEARN_GUIDE_(colour, fix, "color colour vibrance saturation hue warm cool curves balance",
                 "oysters", "colour", STEPS4_(colour)),
    LEARN_GUIDE_(spots, retouch, "spot healing brush blemish skin clone stamp heal retouch",
                 "portrait", "spots", STEPS5_(spots)),
    LEARN_GUIDE_(repair, retouch, "restore old photo scratches dust faded scan clone noise",
                 "old-portrait", "repair", STEPS5_(repair)),
    LEARN_GUIDE_(select, cut_out,
                 "selection marquee lasso quick selection magic wand subject refine edge invert",
                 "fruit", "select", STEPS5_(select)),
    LEARN_GUIDE_(background, cut_out,
                 "remove background cut out transparent png subject mask product", "fruit",
                 "background", STEPS4_(background)),
    LEARN_GUIDE_(mask, combine, "layer mask hide reveal blend composite combine two photos",
                 "poster", "mask", STEPS5_(mask)),
    LEARN_GUIDE_(text, combine, "type text caption title font layer style shadow outline", "poster",
                 "text", STEPS5_(text)),
};

#undef LEARN_GUIDE_
#undef STEPS4_
#undef STEPS5_

bool is_white_space(char32_t c) {
    return u_isUWhiteSpace(UChar32(c));
}

}  // namespace

std::vector<LearnGuide> guide_catalogue() {
    const LearnGuideTexts& t = l10n::learn_guides();
    std::vector<LearnGuide> out;
    out.reserve(std::size(entries));
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        const Entry& e = entries[i];
        LearnGuide g;
        g.id = e.id;
        // Member access binds tighter than the pointer-to-member operator, so this reads the
        // member of t that e.title selects.
        g.title = t.*e.title;
        g.summary = t.*e.summary;
        g.keywords = e.keywords;
        // A null member pointer must not be dereferenced; leaving the group unset is what marks
        // the guide as ungrouped.
        if (e.group) g.group = std::string(t.*e.group);
        // All steps share one block, filled beforehand because their number varies from row to
        // row.
        GuideBlock steps{GuideBlock::Kind::Steps, {}};
        for (Text LearnGuideTexts::*s : e.steps)
            if (s) steps.texts.emplace_back(t.*s);
        // The intro, steps and tip stand in reading order, and both the search body and the word
        // count go through them in this order.
        g.blocks = {{GuideBlock::Kind::Paragraph, {std::string(t.*e.intro)}},
                    std::move(steps),
                    {GuideBlock::Kind::Tip, {std::string(t.*e.tip)}}};
        g.picture = detail::cover_files[i];
        g.action = GuideAction{e.sample, e.follow_up};
        out.push_back(std::move(g));
    }
    return out;
}

std::vector<LearnGuide> guides_in_group_order(const std::vector<LearnGuide>& guides) {
    // Starting with the empty group puts ungrouped guides first even when a grouped one leads the
    // input.
    std::vector<std::optional<std::string>> groups{std::nullopt};
    for (const LearnGuide& g : guides)
        if (std::find(groups.begin(), groups.end(), g.group) == groups.end())
            groups.push_back(g.group);
    std::vector<LearnGuide> out;
    out.reserve(guides.size());
    // One pass over the guides for each group keeps their input order within it. Guides A (fix), B
    // (no group), C (retouch), D (fix) come out as B, A, D, C.
    for (const std::optional<std::string>& group : groups)
        for (const LearnGuide& g : guides)
            if (g.group == group) out.push_back(g);
    return out;
}

// The views point into the strings of the blocks, so the blocks must outlive the result; a
// temporary vector passed here would leave them dangling.
std::vector<std::string_view> learn_collect_text_pieces(const std::vector<GuideBlock>& blocks) {
    std::vector<std::string_view> out;
    for (const GuideBlock& b : blocks) {
        // A steps block gives one piece for each step. Other kinds give just their first text, and
        // a block without texts gives none.
        if (b.kind == GuideBlock::Kind::Steps) {
            for (const std::string& s : b.texts) out.push_back(s);
        } else if (!b.texts.empty()) {
            out.push_back(b.texts.front());
        }
    }
    return out;
}

// Adds the words of one text to a running count, so calls can be chained over several texts. The
// word state starts afresh with each call, so a word never continues from one text into the next.
std::size_t learn_add_word_count(std::size_t count, std::string_view text) {
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        const common::Utf8Sequence s = common::utf8_sequence_at(text, i);
        const bool space = s.length != 0 && is_white_space(s.code_point);
        // Moving on by at least one byte also keeps the loop from standing still on an invalid
        // byte.
        i += s.length ? s.length : 1;  // an invalid byte is a character of a word
        if (space) {
            in_word = false;
        } else if (!in_word) {
            in_word = true;
            // Counts a word at its first character, so runs of white space and space at either end
            // add nothing.
            ++count;
        }
    }
    return count;
}

unsigned reading_minutes(const LearnGuide& guide) {
    // The count covers the summary and the block texts; the title and the keywords are left out.
    std::size_t words = learn_add_word_count(0, guide.summary);
    for (std::string_view piece : learn_collect_text_pieces(guide.blocks))
        words = learn_add_word_count(words, piece);
    // Divides by 160 words a minute, rounding up: 160 words give 1 and 161 give 2. The lower bound
    // of 1 matters for a guide without words, where the division gives 0.
    return std::max<unsigned>(1, unsigned((words + 159) / 160));
}

}  // namespace shell::learn

namespace shell::learn {
namespace {
// The handler is created on the first call, so it exists even when it is set during the start-up
// of another source file.
std::function<void(const LearnGuide&)>& show_me_handler() {
    static std::function<void(const LearnGuide&)> handler;
    return handler;
}
}  // namespace

// Replaces the previous handler. Passing an empty function removes it, after which show_me does
// nothing.
void set_show_me_handler(std::function<void(const LearnGuide&)> handler) {
    show_me_handler() = std::move(handler);
}

void show_me(const LearnGuide& guide) {
    // A copy, so a handler that replaces itself finishes its own run.
    if (const auto handler = show_me_handler()) handler(guide);
}

}  // namespace shell::learn
