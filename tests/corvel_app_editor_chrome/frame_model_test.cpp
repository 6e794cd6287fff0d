// The frame's texts and states, worked out from the editor's tabs and plain inputs.
#include "corvel_app/editor/chrome/frame_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"

namespace {

using namespace corvel_app::editor;
using namespace corvel_app::editor::chrome;

// The tab starts at its first step and has no file path, so a test that needs a picture backed by
// a file sets record.path itself.
Editor::Tab fresh_tab() {
    return Editor::Tab(ops_test::document(8, 8), "Opened");
}

// A recorded edit, as the editor makes one: a new step and a change noted.
void edit(Editor::Tab& tab) {
    // The clone holds the same picture as before. These tests look at steps and counts, never at
    // pixels, so the step needs no real change in it.
    tab.push_step("Brush", tab.document().shallow_clone(), {}, {});
    tab.note_change(std::nullopt, Instant{});
}

// One tab is walked through all four states in order, and each stage builds on the one before: the
// counts, the path and the saved step set early still take part in the later answers.
TEST(SaveState, NewEditedKeptSafeSaved) {
    Editor::Tab tab = fresh_tab();
    // The book starts without any entry made for this tab. A new or edited tab must get its state
    // without the journal having written anything.
    JournalBook journal;
    EXPECT_EQ(save_state(tab, journal), SaveState::new_document);
    edit(tab);
    EXPECT_EQ(save_state(tab, journal), SaveState::edited);
    // Equal counts mean that the journal holds the current state. The edit that follows moves
    // change_count on while this copy stays behind, which turns the state back to edited.
    journal.of(tab.id).journaled_change_count = tab.change_count;  // the journal wrote this state
    EXPECT_EQ(save_state(tab, journal), SaveState::kept_safe);
    edit(tab);
    EXPECT_EQ(save_state(tab, journal), SaveState::edited)
        << "the next change leaves the journal behind";
    // Being saved takes a path and a current step that equals the saved one. The journal's count
    // is still behind at this point, so a saved file wins over a journal that has not caught up.
    tab.record.path = "/pics/a.psd";
    tab.saved_step = tab.current_step;
    EXPECT_EQ(save_state(tab, journal), SaveState::saved);
    // Undoing leaves the saved step, so the shown state is no longer the one in the file, although
    // the path stays set.
    tab.undo_step();
    tab.note_change(std::nullopt, Instant{});
    EXPECT_EQ(save_state(tab, journal), SaveState::edited);
    // The redo below returns to the very step that was saved before. Without a saved_step there is
    // nothing to match it with, so the path alone must not make the state read as saved.
    tab.saved_step.reset();  // a change that was never saved
    tab.redo_step();
    tab.note_change(std::nullopt, Instant{});
    EXPECT_EQ(save_state(tab, journal), SaveState::edited);

    const std::pair<SaveState, const char*> words[] = {{SaveState::new_document, "New"},
                                                       {SaveState::saved, "Saved"},
                                                       {SaveState::kept_safe, "Kept safe"},
                                                       {SaveState::edited, "Edited"}};
    for (auto [s, label] : words) EXPECT_EQ(save_state_label(s), label);
    // The word is a second wording of the same state, apart from the label "Kept safe" in the
    // table above.
    EXPECT_EQ(save_state_word(SaveState::kept_safe), "autosaved");
}

// The strip's dot tells whether the file holds the shown state; the prompts' test tells whether
// anything is left to ask about. They part for a new picture and after "Don’t Save".
TEST(TabNotSaved, FollowsTheFileNotThePrompts) {
    Editor::Tab tab = fresh_tab();
    EXPECT_TRUE(tab_not_saved(tab)) << "a new picture at its first step";
    EXPECT_FALSE(tab.has_unsaved_changes()) << "nothing to ask about yet";
    edit(tab);
    // This settles only the count that has_unsaved_changes looks at. The tab still has no file, so
    // the dot must stay while the prompt has nothing left to ask.
    tab.saved_change_count = tab.edit_count;  // "Don’t Save"
    EXPECT_TRUE(tab_not_saved(tab));
    EXPECT_FALSE(tab.has_unsaved_changes());
    tab.record.path = "/pics/a.psd";
    tab.saved_step = tab.current_step;
    EXPECT_FALSE(tab_not_saved(tab)) << "saved";
    // No note_change follows the undo or the redo here, unlike in the save state test: the dot
    // depends on which step is current, not on a count of changes.
    tab.undo_step();
    EXPECT_TRUE(tab_not_saved(tab)) << "undone past the saved step";
    tab.redo_step();
    EXPECT_FALSE(tab_not_saved(tab));
    // The path is still set, but no step is known to match the file, so the tab has to count as
    // not saved.
    tab.saved_step.reset();  // read back from the recovery journal
    EXPECT_TRUE(tab_not_saved(tab));

    // Only the path is added. A tab with a file that still stands at its first step counts as
    // saved without the test setting a saved_step.
    Editor::Tab opened = fresh_tab();
    opened.record.path = "/pics/b.png";
    EXPECT_FALSE(tab_not_saved(opened)) << "a file as it was opened";
}

// A button that can act names its step, and one that cannot shows the bare word. Undo names the
// step it leaves and redo the step it returns to, so the same "Brush" moves from one tip to the
// other.
TEST(HistoryButtons, NameTheStepTheyMoveOver) {
    Editor::Tab tab = fresh_tab();
    EXPECT_FALSE(undo_button(tab).enabled);
    EXPECT_FALSE(redo_button(tab).enabled);
    EXPECT_EQ(undo_button(tab).tip, "Undo");
    EXPECT_EQ(redo_button(tab).tip, "Redo");
    // The step is pushed without note_change, because the buttons follow the list of steps and not
    // the change counts.
    tab.push_step("Brush", tab.document().shallow_clone(), {}, {});
    EXPECT_TRUE(undo_button(tab).enabled);
    EXPECT_EQ(undo_button(tab).tip, "Undo Brush");
    EXPECT_FALSE(redo_button(tab).enabled);
    // This goes back to the first step. Nothing lies before it, so its own name "Opened" must not
    // turn up in the undo tip.
    tab.undo_step();
    EXPECT_FALSE(undo_button(tab).enabled);
    EXPECT_EQ(undo_button(tab).tip, "Undo");
    EXPECT_TRUE(redo_button(tab).enabled);
    EXPECT_EQ(redo_button(tab).tip, "Redo Brush");
    // German puts the step's name before the verb, so the tip cannot be made by adding the name to
    // a translated "Undo" or "Redo". The name itself stays as it was recorded.
    l10n::set_ui_language(1);
    EXPECT_EQ(redo_button(tab).tip, "Brush wiederholen");
    // The language is shared by the whole test program, and later tests compare English texts, so
    // it has to be put back.
    l10n::set_ui_language(0);
}

TEST(DocumentInfo, Texts) {
    struct Zoom {
        double zoom;
        const char* text;
        ZoomChipAction click;
    };
    // Percentages round to the nearest whole number and exact halves to the even one: 12.5 gives
    // 12, 37.5 gives 38, 99.5 gives 100. The click goes with what the chip reads: at 0.995 it
    // already says 100%, so it offers to fit the picture, while at 98% it still offers the actual
    // size.
    for (const Zoom& z : {Zoom{1.0, "100%", ZoomChipAction::fit_on_screen},
                          Zoom{0.995, "100%", ZoomChipAction::fit_on_screen},
                          Zoom{0.98, "98%", ZoomChipAction::actual_size},
                          Zoom{0.333, "33%", ZoomChipAction::actual_size},
                          Zoom{0.125, "12%", ZoomChipAction::actual_size},  // half to even
                          Zoom{0.375, "38%", ZoomChipAction::actual_size},
                          Zoom{8.0, "800%", ZoomChipAction::actual_size}}) {
        SCOPED_TRACE(z.zoom);
        EXPECT_EQ(zoom_text(z.zoom), z.text);
        EXPECT_EQ(zoom_chip_action(z.zoom), z.click);
    }
    EXPECT_EQ(picture_size_text(6000, 4000), "6000 \u00d7 4000 px");
    EXPECT_EQ(picture_size_text(1, 1), "1 \u00d7 1 px");
    using raster::ColourMode, raster::SampleDepth;
    // The text gives the bits of a channel and not whether they hold whole or floating numbers:
    // f16 reads as 16 bits and f32 as 32 bits.
    EXPECT_EQ(colour_mode_text(ColourMode::rgb, SampleDepth::u8), "RGB colour, 8 bits per channel");
    EXPECT_EQ(colour_mode_text(ColourMode::lab, SampleDepth::f32), "Lab, 32 bits per channel");
    EXPECT_EQ(colour_mode_text(ColourMode::cmyk, SampleDepth::f16),
              "CMYK (print), 16 bits per channel");
    // The arguments are left, top, right and bottom, with the far edges outside: 650 - 10 = 640
    // and 500 - 20 = 480.
    EXPECT_EQ(selection_size_text(10, 20, 650, 500), "Selection 640 \u00d7 480");
    // The right edge lies left of the left edge, 5 - 10 = -5, and the height is 20 - 20 = 0. A
    // negative extent is shown as 0.
    EXPECT_EQ(selection_size_text(10, 20, 5, 20), "Selection 0 \u00d7 0");
    // A half is rounded up here: 0.5 * 255 = 127.5 becomes 128, which is 80 in hexadecimal.
    EXPECT_EQ(pointer_colour_text(rgb8_from_unit(1, 0.5f, 0)), "R 255 G 128 B 0  #FF8000");
    // Values outside 0 to 1 are held at the nearer end, so -1 gives 0 and 2 gives 255.
    // Not-a-number gives 0.
    EXPECT_EQ(pointer_colour_text(rgb8_from_unit(std::nanf(""), -1, 2)), "R 0 G 0 B 255  #0000FF");
}

// The status bar asks for the selection's size on every frame; the cache must still see every
// change, also one made to the very selection object it was last asked about.
TEST(SelectionBoundsCache, FollowsEveryChangeOfTheSelection) {
    auto pool = raster::TilePool::create(raster::TilePool::unlimited);
    SelectionBoundsCache cache;
    raster::TiledImage s = raster::TiledImage::new_selection(pool);
    // The block is 30 wide and 40 high and starts at (10, 20), so its bounds end at 10 + 30 = 40
    // and 20 + 40 = 60, both just outside the block.
    s.write_buffer(10, 20, raster::FloatBuffer::filled(30, 40, 1, 1.0f));
    EXPECT_EQ(cache.bounds_of(s), (raster::Rect{10, 20, 40, 60}));
    // Asking again without a change must give the same answer.
    EXPECT_EQ(cache.bounds_of(s), (raster::Rect{10, 20, 40, 60}));
    // Written in place: the same object, now reaching further.
    s.write_buffer(300, 5, raster::FloatBuffer::filled(4, 4, 1, 1.0f));
    // The bounds now enclose both blocks: the left edge 10 and the bottom 60 come from the first,
    // the top 5 and the right edge 300 + 4 = 304 from the second. An answer kept by the object's
    // address alone would still be the old one.
    EXPECT_EQ(cache.bounds_of(s), (raster::Rect{10, 5, 304, 60}));
    // Another selection, and a copy of the first that goes its own way.
    raster::TiledImage other = raster::TiledImage::new_selection(pool);
    other.write_buffer(0, 0, raster::FloatBuffer::filled(2, 2, 1, 1.0f));
    EXPECT_EQ(cache.bounds_of(other), (raster::Rect{0, 0, 2, 2}));
    raster::TiledImage copy = s;
    // Zeros over the first block unselect it in the copy, so only the 4 by 4 spot at (300, 5) is
    // left there. The bounds must shrink as well as grow.
    copy.write_buffer(10, 20, raster::FloatBuffer::filled(30, 40, 1, 0.0f));
    EXPECT_EQ(cache.bounds_of(copy), (raster::Rect{300, 5, 304, 9}));
    // Writing to the copy must not reach the image it was copied from, and the questions about
    // other selections in between must not leave their answer behind for this one.
    EXPECT_EQ(cache.bounds_of(s), (raster::Rect{10, 5, 304, 60}));
    // The answer the status bar shows is the one it is given.
    DocumentInfoInput in;
    raster::Document doc;
    doc.width = 400;
    doc.height = 300;
    // The input holds plain pointers, so the document and the selection have to outlive it.
    in.document = &doc;
    in.selection = &s;
    in.selection_bounds = cache.bounds_of(s);
    // The text comes from the bounds handed in: 304 - 10 = 294 wide and 60 - 5 = 55 high.
    EXPECT_EQ(document_info(in).back().text, "Selection 294 \u00d7 55");
}

TEST(DocumentInfo, PointerIsFlooredAndShownInsideOnly) {
    struct Case {
        double x, y;
        const char* text;
        bool inside;
    };
    const std::uint32_t w = 100, h = 50;
    // Rounding goes down, not towards zero: -0.5 becomes -1, where cutting off the fraction would
    // give 0 and place the pointer inside. The last pixel of a width of 100 is 99, so 99.99 is
    // inside and 100 is not.
    for (const Case& c : {Case{-0.5, 3.2, "X -1  Y 3", false}, Case{w - 0.01, 0, "X 99  Y 0", true},
                          Case{double(w), 0, "X 100  Y 0", false}, Case{0, 49.9, "X 0  Y 49", true},
                          Case{0, 50, "X 0  Y 50", false}}) {
        const PointerPixel p = pointer_pixel(c.x, c.y);
        EXPECT_EQ(pointer_text(p), c.text);
        // Inside is decided on the whole pixel after rounding down, so the text and this answer
        // cannot disagree.
        EXPECT_EQ(pointer_inside(p, w, h), c.inside) << c.text;
    }
}

TEST(AiChip, LabelsAndStates) {
    using N = std::optional<std::string>;
    struct Case {
        std::vector<N> clients;
        bool call;
        const char* label;
        AiChipState state;
    };
    // A running call shows as working even with no client listed. Two clients of one name read as
    // one. In the last row the first client has no name, and the second one's name does not take
    // its place: the label stays general although the state is connected.
    const Case cases[] = {
        {{}, false, "AI Connect on", AiChipState::idle},
        {{}, true, "AI Connect on", AiChipState::working},
        {{N("Claude"), N("Claude")}, false, "Claude connected", AiChipState::connected},
        {{N("Claude"), N("Other")}, false, "Claude connected", AiChipState::connected},
        {{N("Claude"), N("Other")}, true, "Claude is working", AiChipState::working},
        {{std::nullopt, N("Other")}, false, "AI Connect on", AiChipState::connected},
    };
    for (const auto& c : cases) {
        const AiChip chip = ai_chip(c.clients, c.call);
        EXPECT_EQ(chip.label, c.label);
        EXPECT_EQ(chip.state, c.state) << c.label;
    }
}

TEST(ChannelNames, PerModeAndLanguage) {
    using raster::ColourMode;
    EXPECT_EQ(channel_names(ColourMode::gray), std::vector<std::string>{"Grey"});
    EXPECT_EQ(channel_names(ColourMode::cmyk),
              (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black"}));
    // This value is none of the modes with names of their own. It falls back to the single grey
    // channel, so the caller still gets a name to show.
    EXPECT_EQ(channel_names(ColourMode(9)), std::vector<std::string>{"Grey"});
    l10n::set_ui_language(1);
    // Only the lightness has a word to translate, and the a and b of Lab stay as they are.
    EXPECT_EQ(channel_names(ColourMode::lab), (std::vector<std::string>{"Helligkeit", "a", "b"}));
    EXPECT_EQ(channel_names(ColourMode::rgb)[0], "Rot");
    l10n::set_ui_language(0);
}

TEST(LiquifyMesh, OneNodeEverySixPixelsAndOneEachSide) {
    // The size is the pixel count divided by 6, rounded up, plus 2: 1000 gives 167 + 2 = 169 and
    // 600 gives 100 + 2 = 102.
    EXPECT_EQ(liquify_mesh_size(1000, 600), (MeshSize{169, 102}));
    // An exact multiple gets no extra node, 6 gives 1 + 2 = 3, while one pixel more does, 7 gives
    // 2 + 2 = 4.
    EXPECT_EQ(liquify_mesh_size(6, 7), (MeshSize{3, 4}));
    EXPECT_EQ(liquify_mesh_size(1, 1), (MeshSize{3, 3}));
}

}  // namespace

namespace {

using namespace corvel_app::editor;
using namespace corvel_app::editor::chrome;

// Writes the rail as one line so that a whole list can be compared at once. An empty entry is a
// separator and becomes "|", and an entry with alternates gets their number, as in "heal+3".
std::string rail_shape(const std::vector<std::optional<RailEntry>>& rail) {
    std::string s;
    for (const auto& e : rail) {
        if (!s.empty()) s += ' ';
        s += e ? e->key + (e->alternates.empty() ? "" : "+" + std::to_string(e->alternates.size()))
               : "|";
    }
    return s;
}

TEST(Rail, SimpleAndAdvancedLists) {
    EXPECT_EQ(rail_shape(rail_entries(false)),
              "move rect-select quick-select crop | heal brush eraser | text shape | eyedropper");
    EXPECT_EQ(rail_shape(rail_entries(true)),
              "move rect-select+1 lasso+1 quick-select+1 crop | heal+3 brush+3 eraser+2 "
              "gradient+1 blur+2 dodge+2 | text shape pen+3 | eyedropper hand zoom");
    // The list is kept in a variable because the reference below points into it. Index 1 is the
    // selection entry, since no separator comes before it.
    const auto adv = rail_entries(true);
    const RailEntry& select = *adv[1];
    EXPECT_EQ(select.label, "Select");
    EXPECT_EQ(select.alternates[0].key, "ellipse-select");
    // The alternates go one level deep and have none of their own.
    EXPECT_TRUE(select.alternates[0].alternates.empty());
    EXPECT_EQ(tool_by_key("ellipse-select"), Tool::oval_select);
    // The start of a key is not enough, and an empty key finds no tool instead of a default one.
    EXPECT_EQ(tool_by_key("ellipse"), std::nullopt);
    EXPECT_EQ(tool_by_key(""), std::nullopt);
}

TEST(Rail, ContextHints) {
    const char* brush =
        "Paint with the main colour. Keys [ and ] change the size, 1 to 0 set the opacity.";
    // The pencil shares the brush's hint, and the selection shapes share one too, so a tool's hint
    // need not be unique.
    EXPECT_EQ(context_hint(true, false, false, Tool::pencil), brush);
    EXPECT_EQ(context_hint(true, false, false, Tool::oval_select),
              context_hint(true, false, false, Tool::box_select));
    // With the first flag off there is no hint at all, whatever the other flags and the tool say.
    EXPECT_EQ(context_hint(false, true, true, Tool::brush), std::nullopt);
    // The second flag wins over the third and over the tool, so the warp text shows although the
    // brush is chosen.
    EXPECT_EQ(context_hint(true, true, true, Tool::brush),
              "Drag over the picture to warp it. Enter applies, Esc cancels.");
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // hint begins and leaves the rest of its wording open.
    EXPECT_EQ(context_hint(true, false, true, Tool::crop)->rfind("Drag corners to resize", 0), 0u);
    // Every tool has a hint of its own kind, in every language.
    for (std::uint8_t lang = 0; lang < 7; ++lang) {
        l10n::set_ui_language(lang);
        // The cast relies on the tools being numbered from 0 without gaps. A missing hint is
        // turned into an empty text, so both fail in the same way.
        for (std::uint8_t t = 0; t < tool_count; ++t)
            EXPECT_FALSE(context_hint(true, false, false, Tool(t)).value_or("").empty());
    }
    l10n::set_ui_language(0);
}

}  // namespace

namespace {

using namespace corvel_app::editor::chrome;

// Keeps the order of the items, so the comparisons below check where an item stands as well as
// whether it is there.
std::vector<std::string> ids_of(const std::vector<StatusItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.id);
    return out;
}

TEST(DocumentInfoItems, WhatShowsWhen) {
    using raster::ColourMode;
    // An orange pixel at (2, 1), half covered, over nothing.
    raster::Document doc = ops_test::document(4, 3);
    // The rectangle from (2, 1) to (3, 2) has its far edges outside, so it covers a single pixel.
    // The rest of the layer stays see-through.
    ops_test::add_pixel_layer(
        doc, ops_test::image_with(ColourMode::rgb, {2, 1, 3, 2}, {1.0f, 0.5f, 0.0f, 0.5f}));
    DocumentInfoInput in;
    in.zoom = 0.5;
    EXPECT_EQ(ids_of(document_info(in)), std::vector<std::string>{"zoom-chip"});
    in.document = &doc;
    EXPECT_EQ(ids_of(document_info(in)), (std::vector<std::string>{"zoom-chip", "status-size"}));
    // Rounded down this is pixel (2, 1), the orange one.
    in.pointer = std::pair{2.5, 1.9};
    EXPECT_EQ(ids_of(document_info(in)), (std::vector<std::string>{"zoom-chip", "status-size"}))
        << "simple mode shows no pointer";
    in.advanced = true;
    const auto items = document_info(in);
    ASSERT_EQ(ids_of(items), (std::vector<std::string>{"zoom-chip", "status-size", "status-mode",
                                                       "status-pointer", "status-colour"}));
    EXPECT_EQ(items[0].text, "50%");
    EXPECT_EQ(items[1].text, "4 \u00d7 3 px");
    EXPECT_EQ(items[2].text, "RGB colour, 32 bits per channel");
    EXPECT_EQ(items[3].text, "X 2  Y 1");
    // The straight colour, not the half-covered one.
    EXPECT_EQ(items[4].text, "R 255 G 128 B 0  #FF8000");
    EXPECT_EQ(items[4].swatch, (Rgb8{255, 128, 0}));
    in.pointer = std::pair{0.0, 0.0};
    // Nothing was painted there, so the colour reads as black rather than the item being left out.
    EXPECT_EQ(document_info(in).back().text, "R 0 G 0 B 0  #000000") << "a see-through pixel";
    in.pointer = std::pair{4.0, 0.0};
    // The picture is 4 wide, so x = 4 is the first pixel outside. The position is still shown
    // there, but the colour item goes away.
    EXPECT_EQ(document_info(in).back().id, "status-pointer") << "right of the picture";
    raster::TiledImage sel = ops_test::selection_with({1, 0, 3, 2}, 1.0f);
    in.selection = &sel;
    // No selection_bounds are given here, so the size has to come from the selection itself: 3 - 1
    // = 2 and 2 - 0 = 2. The item stands last, after the pointer.
    EXPECT_EQ(document_info(in).back().text, "Selection 2 \u00d7 2");
}

}  // namespace
