// The Edit, Select and Layer commands run as scripts on small pictures: each row names the
// commands, then what the layers, the active layer, the selection and the history show. After
// every committing row, Undo gives back the composite the row started from, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "corvel_app/editor/commands/handlers.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/l10n.h"
#include "raster/composite.h"
#include "support/editor_rig.h"

namespace corvel_app::editor::commands {
namespace commands_test {
namespace {

using raster::ColourMode;
using raster::Document;
using raster::Layer;

using test_support::NullCanvas;
using Toasts = test_support::FakeToasts;

// Makes an opaque layer with one flat colour in the 2 by 2 top left corner of the picture. The id
// 0 is a placeholder, so the caller must give the layer a number from next_layer_id before the
// tests look it up by id.
Layer pixels(const char* name, float red, bool visible = true) {
    Layer l = Layer::make(0, name,
                          raster::PixelContent{ops_test::image_with(ColourMode::rgb, {0, 0, 2, 2},
                                                                    {red, 0.5f, 0.25f, 1})});
    l.visible = visible;
    return l;
}

// Bottom to top: Background, G (Layer 1, Layer 2), Top; Top is active.
Document layered() {
    Document d = ops_test::document(4, 4);
    // Numbers a layer and puts it on top, as the list runs from bottom to top and push_back adds
    // at the upper end.
    auto add = [&](Layer l) {
        l.id = d.next_layer_id++;
        d.layers.push_back(std::move(l));
        return d.layers.back().id;
    };
    add(pixels("Background", 0.1f));
    raster::GroupContent g;
    for (const char* n : {"Layer 1", "Layer 2"}) {
        Layer c = pixels(n, 0.3f);
        // The children get their ids here, because add numbers the group alone and does not go
        // into its children.
        c.id = d.next_layer_id++;
        g.children.push_back(std::move(c));
    }
    add(Layer::make(0, "G", raster::LayerKind(std::move(g))));
    // The group takes a second number in place of the one add gave it, so the ids have a gap. The
    // name Layer 6 in the table comes from a count instead: Background, G, Layer 1, Layer 2 and
    // Top make five, plus one.
    d.layers.back().id = d.next_layer_id++;
    add(pixels("Top", 0.9f));
    return d;
}

// Bottom to top: A hidden, B visible, C hidden, D visible.
Document alternating() {
    Document d = ops_test::document(4, 4);
    const std::pair<const char*, bool> rows[] = {
        {"A", false}, {"B", true}, {"C", false}, {"D", true}};
    for (const auto& [n, v] : rows) {
        // The colour is the same throughout, so these layers differ in name and visibility alone.
        Layer l = pixels(n, 0.2f, v);
        l.id = d.next_layer_id++;
        d.layers.push_back(std::move(l));
    }
    return d;
}

Document single() {
    Document d = ops_test::document(4, 4);
    Layer l = pixels("Only", 0.5f);
    l.id = d.next_layer_id++;
    d.layers.push_back(std::move(l));
    return d;
}

// Writes the layer tree as one line of text, calling itself for a group's children, so that order
// and nesting are compared together. A plain layer has no child list and gives its bare name; a
// group without children would read "G ()".
std::string names_of(const raster::LayerList& layers) {
    std::string out;
    for (const Layer& l : layers) {
        if (!out.empty()) out += ", ";
        out += l.name;
        if (const auto* c = l.children()) out += " (" + names_of(*c) + ")";
    }
    return out;
}

// Composites the whole canvas into a list of floats. The lists are compared exactly, with no
// tolerance, so Undo has to bring back the very same pixels.
std::vector<float> composite(const Document& d) {
    return raster::composite_all(d)
        .read_rect({0, 0, std::int32_t(d.width), std::int32_t(d.height)})
        .data;
}

using Rig = test_support::EditorRig;

TEST(Commands, ScriptsOverLayeredPictures) {
    // One script with its start and its expected end. An empty label means that no step may have
    // been added, and then no undo is run; an empty refusal means that no toast may be shown. In
    // these rows an empty label goes with a refusal.
    struct Row {
        const char* what;
        // A function and not a document, so that a row builds its own picture and no earlier row
        // can have changed it.
        Document (*picture)();
        std::string active;  // the layer active at the start, by name
        std::vector<std::string_view> script;
        std::string label;   // of the last step; "" when nothing was committed
        std::string layers;  // names after the script
        std::string active_after;
        std::string refusal;  // the toast, if one
    };
    const Row rows[] = {
        {"merge visible keeps hidden layers in place",
         alternating,
         "A",
         {names::MergeVisible},
         "Merge visible",
         "A, C, D",
         "D",
         ""},
        {"new layer counts every layer",
         layered,
         "Top",
         {names::NewLayer},
         "New layer",
         "Background, G (Layer 1, Layer 2), Top, Layer 6",
         "Layer 6",
         ""},
        {"new layer beside an active group",
         layered,
         "G",
         {names::NewLayer},
         "New layer",
         "Background, G (Layer 1, Layer 2), Layer 6, Top",
         "Layer 6",
         ""},
        {"new layer inside the active layer's group",
         layered,
         "Layer 1",
         {names::NewLayer},
         "New layer",
         "Background, G (Layer 1, Layer 6, Layer 2), Top",
         "Layer 6",
         ""},
        {"one copy suffix",
         layered,
         "Layer 1",
         {names::DuplicateLayer, names::DuplicateLayer},
         "Duplicate layer",
         "Background, G (Layer 1, Layer 1 copy, Layer 1 copy, Layer 2), Top",
         "Layer 1 copy",
         ""},
        {"duplicate a group",
         layered,
         "G",
         {names::DuplicateLayer},
         "Duplicate layer",
         "Background, G (Layer 1, Layer 2), G copy (Layer 1, Layer 2), Top",
         "G copy",
         ""},
        {"the only top-level layer stays",
         single,
         "Only",
         {names::DeleteLayer},
         "",
         "Only",
         "Only",
         "The last layer cannot be deleted."},
        {"delete falls back to the top",
         layered,
         "Layer 2",
         {names::DeleteLayer},
         "Delete layer",
         "Background, G (Layer 1), Top",
         "Top",
         ""},
        {"arrange at the top end",
         layered,
         "Top",
         {names::BringToFront},
         "",
         "Background, G (Layer 1, Layer 2), Top",
         "Top",
         "There is nothing to change here."},
        {"send to back inside a group",
         layered,
         "Layer 2",
         {names::SendToBack},
         "Arrange",
         "Background, G (Layer 2, Layer 1), Top",
         "Layer 2",
         ""},
        {"merge down onto a group refuses",
         layered,
         "Top",
         {names::MergeDown},
         "",
         "Background, G (Layer 1, Layer 2), Top",
         "Top",
         "A group has no pixels of its own. Choose a layer inside it."},
        {"merge a group down",
         layered,
         "G",
         {names::MergeDown},
         "Merge down",
         "Background, Top",
         "Background",
         ""},
        {"group and ungroup",
         layered,
         "Top",
         {names::GroupLayers, names::Ungroup},
         "Ungroup",
         "Background, G (Layer 1, Layer 2), Top",
         "Top",
         ""},
        {"flatten", layered, "Top", {names::Flatten}, "Flatten", "Background", "Background", ""},
    };
    for (const Row& row : rows) {
        // A new rig for the row keeps the toasts, tabs and steps of earlier rows out of its
        // counts.
        Rig r;
        Document d = row.picture();
        std::optional<std::uint32_t> start;
        std::vector<std::uint32_t> ids;
        raster::append_layer_ids(d.layers, ids);
        // Turns the name into an id. The ids include those of children, so "Layer 1" inside G is
        // found; if two layers shared the name, the later one in the list would win.
        for (std::uint32_t id : ids)
            if (raster::find_layer_by_id(d, id)->name == row.active) start = id;
        // A misspelt name ends the whole test here, since ASSERT returns from the function and not
        // just from the row.
        ASSERT_TRUE(start) << row.what;
        r.editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
        Editor::Tab& tab = *r.editor->current_tab();
        // Set on the tab directly, which adds no step, so the history still holds its opening
        // entry alone when the script starts.
        tab.active_layer = start;
        const std::vector<float> before = composite(tab.document());
        for (std::string_view c : row.script) r.run(c);
        const Document& now = tab.document();
        EXPECT_EQ(names_of(now.layers), row.layers) << row.what;
        ASSERT_TRUE(tab.active_layer) << row.what;
        const Layer* a = raster::find_layer_by_id(now, *tab.active_layer);
        ASSERT_TRUE(a) << row.what;
        EXPECT_EQ(a->name, row.active_after) << row.what;
        // The history begins with one entry for the opened picture, and each command of a
        // committing script must add exactly one more: group and ungroup expects 1 + 2 = 3. A
        // refused row stays at 1, so a command that both refuses and commits fails here.
        EXPECT_EQ(tab.steps.size(), row.label.empty() ? 1u : 1u + row.script.size()) << row.what;
        if (!row.label.empty()) {
            EXPECT_EQ(tab.steps.back().label, row.label) << row.what;
        }
        if (row.refusal.empty()) {
            EXPECT_TRUE(r.toasts.shown.empty()) << row.what;
        } else {
            ASSERT_EQ(r.toasts.shown.size(), 1u) << row.what;
            EXPECT_EQ(r.toasts.shown[0].text, row.refusal) << row.what;
            EXPECT_TRUE(r.toasts.shown[0].sticky);
        }
        // Ids stay unique through every change.
        std::vector<std::uint32_t> after;
        raster::append_layer_ids(now.layers, after);
        // Sorting brings equal ids next to each other, so 3, 5, 5 would be caught. This matters
        // most when a group is duplicated, as its copied children need new ids as well as the copy
        // itself.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(std::adjacent_find(after.begin(), after.end()), after.end()) << row.what;
        // One undo for each script command, matching the steps counted above. A refused row skips
        // this, so the comparison below then shows that the refusal left the picture alone.
        for (std::size_t i = 0; i < row.script.size() && !row.label.empty(); ++i)
            r.editor->undo_redo(true, Instant{});
        EXPECT_EQ(composite(tab.document()), before) << row.what;
    }
}

TEST(Commands, DuplicateNamesInGermanKeepEverySuffix) {
    // Language 1 is German here and 0 is English. The choice outlives the test, so it must be back
    // at 0 by the end, or later tests in the same run would compare English labels with German
    // ones.
    l10n::set_ui_language(1);
    const std::string once = duplicate_layer_name("Ebene 1");
    EXPECT_EQ(once, "Ebene 1 Kopie");
    // In German the suffix is added to whatever is there, so a copy of a copy carries it twice.
    EXPECT_EQ(duplicate_layer_name(once), "Ebene 1 Kopie Kopie");
    l10n::set_ui_language(0);
    // In English the trailing suffixes come off before one is added: "Layer 1 copy copy" is cut to
    // "Layer 1" and ends as "Layer 1 copy". This agrees with the row above that duplicates twice
    // and gets the same name both times.
    EXPECT_EQ(duplicate_layer_name("Layer 1 copy copy"), "Layer 1 copy");
}

TEST(Commands, SelectionsAreStepsAndReselectNeedsAnEarlierOne) {
    Rig r;
    r.editor->add_document_tab(single(), std::string("p"), std::nullopt);
    Editor::Tab& tab = *r.editor->current_tab();
    r.run(names::Reselect);  // nothing to bring back yet
    r.run(names::Deselect);  // nothing to remove
    // Both commands had nothing to work on and must leave quietly: the history keeps its opening
    // entry, and the last check finds no toast. The layer commands differ, as they explain a
    // refusal.
    EXPECT_EQ(tab.steps.size(), 1u);
    r.run(names::SelectAll);
    ASSERT_TRUE(tab.selection);
    EXPECT_EQ(tab.selection->content_bounds(), (IntRect{0, 0, 4, 4}));
    // The result must be no selection at all, not an empty one, because Delete goes by whether the
    // tab has a selection.
    r.run(names::InvertSelection);
    EXPECT_FALSE(tab.selection);  // all of it inverted is nothing
    // Brings back the selection from before the inversion, the full 4 by 4 area, so the earlier
    // one must be kept although the tab no longer shows it.
    r.run(names::Reselect);
    ASSERT_TRUE(tab.selection);
    EXPECT_EQ(tab.steps.back().label, "Reselect");
    EXPECT_EQ(tab.selection->content_bounds(), (IntRect{0, 0, 4, 4}));
    EXPECT_TRUE(r.toasts.shown.empty());
}

TEST(Commands, DeleteClearsTheSelectionOrTheLayer) {
    Rig r;
    r.editor->add_document_tab(layered(), std::string("p"), std::nullopt);
    Editor::Tab& tab = *r.editor->current_tab();
    tab.active_layer = tab.document().layers.back().id;
    // One pixel at full strength, set directly so that it makes no step of its own; the counts
    // below then come from Delete alone.
    tab.selection = ops_test::selection_with({0, 0, 1, 1}, 1.0f);
    r.run(names::Delete);
    EXPECT_EQ(tab.steps.back().label, "Delete");
    // Index 3 is alpha. It started at 1 and must now be 0, while the layer itself stays in the
    // list.
    EXPECT_EQ(ops_test::pixel(*tab.document().layers.back().content_image(), 0, 0)[3], 0.0f);
    tab.selection = ops_test::selection_with({3, 3, 4, 4}, 1.0f);  // nothing there
    r.run(names::Delete);
    // The layer's pixels end before 2, so the corner at 3 was empty already and clearing it adds
    // no step. The two entries are the opening one and the first Delete.
    EXPECT_EQ(tab.steps.size(), 2u);
    // Without a selection the same command removes the active layer, Top, and its step then
    // carries the label of Delete layer.
    tab.selection.reset();
    r.run(names::Delete);
    EXPECT_EQ(tab.steps.back().label, "Delete layer");
    EXPECT_EQ(names_of(tab.document().layers), "Background, G (Layer 1, Layer 2)");
}

TEST(Commands, EveryHandledNameIsACommandAndHandledOnce) {
    std::set<std::string_view> seen;
    for (const auto& [name, handler] : command_handlers()) {
        // insert reports false for a name it has already seen, so two handlers for one name fail
        // here.
        EXPECT_TRUE(seen.insert(name).second) << name;
        // The check runs one way: a handler must have an entry in the vocabulary, but an entry
        // without a handler passes.
        EXPECT_TRUE(std::any_of(vocabulary().begin(), vocabulary().end(), [&](const auto& entry) {
            return entry.name == name;
        })) << name;
    }
}

TEST(Commands, WithoutAPictureNothingHappens) {
    Rig r;
    for (const auto& [name, handler] : command_handlers()) {
        // The rig has no tab, so a handler has to check for a current one before it uses it.
        // Calling the handler straight from the table reaches all of them without a list of names
        // to keep up.
        handler(*r.editor, Command{std::string(name), std::nullopt});
        // Only cropping and saving a selection name what they miss.
        const bool crop = name == names::CropToSelection, save = name == names::SaveSelection;
        EXPECT_EQ(r.toasts.shown.size(), crop || save ? 1u : 0u) << name;
        if (crop) {
            EXPECT_EQ(r.toasts.shown[0].text, "Select an area first.");
        }
        if (save) {
            EXPECT_EQ(r.toasts.shown[0].text,
                      "There is no selection to save. Select something first.");
        }
        // Emptied after each command, so that the count for the next one starts at 0.
        r.toasts.shown.clear();
    }
    EXPECT_TRUE(r.editor->tabs.empty());
}

}  // namespace
}  // namespace commands_test
}  // namespace corvel_app::editor::commands
