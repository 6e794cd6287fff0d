// The adjustment, text, properties and inspector controls driven through stand-ins for the hub,
// with no editor built: each control ends in one step (merged under its layer's and field's key
// through the layer-control road, or a step of its own), one sticky refusal that every view hears
// of, or nothing without a tab; the adjustment sheet's Apply drops the preview and either hands
// the job's host the result or launches a job; the preferences' controls change the stored
// record through the road and announce it. The hub's own layer-control commit tells the canvas
// what the tasks' merge told it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "corvel_app/actions/replay.h"
#include "corvel_app/editor/adjustments.h"
#include "corvel_app/editor/editor.h"
#include "corvel_app/editor/handlers/adjust_handlers.h"
#include "corvel_app/editor/handlers/inspector_handlers.h"
#include "corvel_app/editor/handlers/properties_handlers.h"
#include "corvel_app/editor/handlers/text_handlers.h"
#include "corvel_app/editor/panels/inspector_rules.h"
#include "corvel_app/editor/tasks/text_style_update.h"
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops_live/live_layers.h"
#include "corvel_app_ops/fixtures.h"
#include "l10n/adjust_row_texts.h"
#include "l10n/edit_texts.h"
#include "l10n/layers_panel_texts.h"
#include "l10n/text_panel_texts.h"
#include "refused_edit.h"
#include "support/editor_fakes.h"
#include "support/manual_executor.h"

namespace corvel_app::editor {
namespace panel_controls_on_fakes_test {
namespace {

namespace adj = records::adjust;
using namespace std::chrono_literals;
using test_support::FakeDocumentEditing;
using test_support::FakePreferencesEditing;

constexpr std::string_view locked_text = "The layer is locked. Unlock it in the Layers tab first.";

// Equality lets a test confirm that two pictures were numbered alike before it uses ids taken from
// one on the other.
struct Ids {
    std::uint32_t pixels = 0, levels = 0, curves = 0, pattern = 0, text = 0, locked = 0;
    friend bool operator==(const Ids&, const Ids&) = default;
};

// Bottom to top: pixels, levels, curves, a pattern fill, a text layer and a locked text layer;
// the text layer is active. The same ids every time.
Ids open_picture(FakeDocumentEditing& fake) {
    Ids ids;
    raster::Document d = ops_test::document(120, 60);
    ids.pixels = ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 0, 0, 1}));
    // With no layer named to insert above, the new layer goes on top, so the order of these calls
    // is the order of the stack.
    ids.levels = ops::insert_layer(
        d, std::nullopt, actions::make_adjustment_layer(adjustment_default_for_kind(1), "L"));
    ids.curves = ops::insert_layer(
        d, std::nullopt, actions::make_adjustment_layer(adjustment_default_for_kind(2), "C"));
    raster::PatternFill pattern;
    // The pattern test expects this scale to survive a change of pattern, so the number is
    // repeated there.
    pattern.scale = 2.5f;
    ids.pattern = ops::insert_layer(
        d, std::nullopt,
        raster::Layer::make(0, "P",
                            raster::FillContent{std::make_shared<const raster::Fill>(pattern)}));
    records::TextSpec spec = records::default_text_spec();
    spec.text = "Hello";
    spec.font = "DejaVu Sans";
    spec.size = 24;
    ids.text = ops::add_text_layer(d, std::nullopt, spec).value();
    ids.locked = ops::add_text_layer(d, std::nullopt, spec).value();
    // The lock is set once the layer is in the document. Until then the two text layers are made
    // from the same spec, so the lock is what a refusal turns on.
    d.layer_by_id_mut(ids.locked)->locks.all = true;
    fake.tab.emplace(std::move(d), "Opened");
    // The sheet's host and its jobs find the tab by this id, and the tests below compare against
    // 5.
    fake.tab->id = 5;
    // The cases mostly edit other layers by id, so an active text layer shows whether an edit
    // moved the active layer by mistake.
    fake.tab->active_layer = ids.text;
    return ids;
}

// The id must be in the document, since the lookup's result is dereferenced unchecked. The
// reference points into the tab's current document, so fetch it again after a commit.
const raster::Layer& layer(FakeDocumentEditing& fake, std::uint32_t id) {
    return *find_layer_by_id(fake.tab->document(), id);
}
// std::get throws if the layer is not an adjustment layer, which fails the test instead of reading
// the wrong kind.
const records::Adjustment& adjustment(FakeDocumentEditing& fake, std::uint32_t id) {
    return *std::get<raster::AdjustmentContent>(layer(fake, id).kind).adjustment;
}
// Reads the spec back from the layer's kept blocks and returns a copy, so the result stays usable
// after later commits. The layer must hold a text record.
records::TextSpec text_spec(FakeDocumentEditing& fake, std::uint32_t id) {
    return *records::read_layer_extra(layer(fake, id).kept_blocks)->text;
}

TEST(LayerControlsOnDocumentEditing, EachMergesUnderItsKeyStandsAloneOrIsRefused) {
    const std::string adjust(l10n::adjust_rows().adjust_step);
    const std::string style(l10n::text_panel().text_style_step);
    const std::string edit_text(l10n::text_panel().edit_text_step);
    const std::string choose(l10n::edit().choose_layer_first);
    const std::string nothing(l10n::edit().nothing_to_change);
    // The table needs layer ids before any case has run. This picture supplies them, and the loop
    // checks that each case's own picture has the same ones.
    FakeDocumentEditing probe;
    const Ids ids = open_picture(probe);
    // The control and the layer id together make the key. The adjustment cases share control 40000
    // and are told apart by their layer, while each text field has a control number of its own.
    const auto key = [](std::uint32_t control, std::uint32_t id) {
        return std::optional<std::uint64_t>(coalescing_key(control, id));
    };
    namespace text = tasks::text_control;
    using Guide = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void(DocumentEditing&)> act;
        std::string label;                 // empty: refused with `refusal`
        std::optional<std::uint64_t> key;  // none: a step of its own
        std::string refusal;
        Guide guide;  // reported with or without a tab
        // Runs after refusals as well, so a case can show that the layer it was refused on is
        // unchanged.
        std::function<bool(FakeDocumentEditing&)> holds;
    };
    const auto none = [](FakeDocumentEditing&) { return true; };
    // Expected values are written as the document stores them, not as the control sends them. The
    // colour bytes 255, 0 and 51 become 1.0, 0.0 and 51 / 255 = 0.2, and a box width of 5e6 is cut
    // to 1e6.
    const Case cases[] = {
        {"a levels slider",
         [&](DocumentEditing& e) {
             // The adjustment passed in is the one the slider starts from. Slider 0 at 40 sets the
             // black input of the first channel, which is stored as 40 / 255.
             handlers::adjustment_slider_moved(e, ids.levels, adjustment_default_for_kind(1), 0,
                                               40);
         },
         adjust,
         key(40000, ids.levels),
         "",
         {},
         [&](FakeDocumentEditing& f) {
             return std::get<adj::Levels>(adjustment(f, ids.levels)).channels[0].in_black ==
                    40.0f / 255;
         }},
        {"a layer's setting",
         [&](DocumentEditing& e) {
             // The setting replaces the layer's whole adjustment, even with one of another kind: a
             // layer made with kind 1 ends up equal to the default for kind 3.
             handlers::set_adjustment_layer_setting(e, ids.levels, adjustment_default_for_kind(3));
         },
         adjust,
         key(40000, ids.levels),
         "",
         {},
         [&](FakeDocumentEditing& f) {
             return adjustment(f, ids.levels) == adjustment_default_for_kind(3);
         }},
        {"a curve, cleaned, under the curves layer's key",
         [&](DocumentEditing& e) {
             // The points at 0.5 and 0.505 are too close together to keep both. The earlier one
             // stays, so four points become three and the ends are untouched.
             handlers::layer_curve_edited(e, ids.curves,
                                          {{0, 0}, {0.5f, 0.7f}, {0.505f, 0.1f}, {1, 1}});
         },
         adjust,
         key(40000, ids.curves),
         "",
         {},
         [&](FakeDocumentEditing& f) {
             return std::get<adj::Curves>(adjustment(f, ids.curves)).curves[0] ==
                    std::vector<records::CurvePoint>{{0, 0}, {0.5f, 0.7f}, {1, 1}};
         }},
        {"the text, kept to 20,000 characters",
         [&](DocumentEditing& e) {
             handlers::edit_layer_text(e, ids.text, std::string(25000, 'a'));
         },
         edit_text,
         key(text::text, ids.text),
         "",
         {"text"},
         [&](FakeDocumentEditing& f) { return text_spec(f, ids.text).text.size() == 20000; }},
        {"the size",
         [&](DocumentEditing& e) { handlers::set_text_size(e, ids.text, 60); },
         style,
         key(text::size, ids.text),
         "",
         {"style"},
         [&](FakeDocumentEditing& f) { return text_spec(f, ids.text).size == 60.0f; }},
        {"the letter spacing",
         [&](DocumentEditing& e) { handlers::set_text_tracking(e, ids.text, 20); },
         style,
         key(text::tracking, ids.text),
         "",
         {},
         [&](FakeDocumentEditing& f) { return text_spec(f, ids.text).tracking == 20.0f; }},
        {"the line height",
         [&](DocumentEditing& e) { handlers::set_text_leading(e, ids.text, 1.5); },
         style,
         key(text::leading, ids.text),
         "",
         {},
         [&](FakeDocumentEditing& f) { return text_spec(f, ids.text).leading == 1.5f; }},
        {"a box past the cap",
         [&](DocumentEditing& e) { handlers::set_text_box_width(e, ids.text, 5e6); },
         style,
         key(text::box_width, ids.text),
         "",
         {},
         [&](FakeDocumentEditing& f) { return text_spec(f, ids.text).width == 1e6; }},
        {"the colour, a step of its own",
         [&](DocumentEditing& e) { handlers::set_text_colour(e, ids.text, 255, 0, 51); },
         style,
         std::nullopt,
         "",
         {"style"},
         [&](FakeDocumentEditing& f) {
             // The next field change starts a step of its own.
             return text_spec(f, ids.text).color == records::Rgb{1.0f, 0.0f, 0.2f} &&
                    !f.tab->coalesce_time;
         }},
        {"a slider for a pixel layer",
         [&](DocumentEditing& e) {
             // The id exists but names a layer with no adjustment to change, so the refusal is the
             // same as for an id that is gone.
             handlers::adjustment_slider_moved(e, ids.pixels, adjustment_default_for_kind(1), 0,
                                               40);
         },
         "",
         std::nullopt,
         choose,
         {},
         none},
        {"a direct correction as a layer's setting",
         [&](DocumentEditing& e) {
             // This layer does hold an adjustment. It is the value that cannot be a layer's
             // setting, so the refusal says there is nothing to change instead of asking for a
             // layer.
             handlers::set_adjustment_layer_setting(
                 e, ids.levels, actions::Local{actions::local::ShadowsHighlights{}});
         },
         "",
         std::nullopt,
         nothing,
         {},
         none},
        {"a curve for a levels layer",
         [&](DocumentEditing& e) {
             // Being an adjustment layer is not enough: the curve has to go to a curves layer, or
             // the levels would be overwritten with another kind.
             handlers::set_layer_curve(e, ids.levels, {{0, 0.2f}, {1, 1}});
         },
         "",
         std::nullopt,
         choose,
         {},
         none},
        {"a curve for a gone layer",
         [&](DocumentEditing& e) {
             // No layer of the picture has the id 999, which stands for a layer deleted while its
             // control was still open.
             handlers::layer_curve_edited(e, 999, {{0, 0.2f}, {1, 1}});
         },
         "",
         std::nullopt,
         choose,
         {},
         none},
        {"a size for a pixel layer",
         [&](DocumentEditing& e) { handlers::set_text_size(e, ids.pixels, 30); },
         "",
         std::nullopt,
         choose,
         {"style"},
         none},
        {"the text of a locked layer",
         [&](DocumentEditing& e) { handlers::edit_layer_text(e, ids.locked, "x"); },
         "",
         std::nullopt,
         std::string(locked_text),
         {"text"},
         [&](FakeDocumentEditing& f) { return text_spec(f, ids.locked).text == "Hello"; }},
        {"a colour for a gone layer",
         [&](DocumentEditing& e) { handlers::set_text_colour(e, 999, 1, 2, 3); },
         "",
         std::nullopt,
         choose,
         {"style"},
         none},
    };
    // Each case runs twice, first on a fresh picture and then on a fake with no tab, so that no
    // commit or notice leaks from one run into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDocumentEditing fake;
        // The actions hold ids from the probe picture. If the numbering differed they would touch
        // the wrong layers, so the case stops here.
        ASSERT_EQ(open_picture(fake), ids);
        c.act(fake);
        // The guide is compared before the outcome is looked at, because it hears of a refused
        // edit just as it does of a committed one.
        EXPECT_EQ(fake.guide_steps, c.guide);
        EXPECT_TRUE(c.holds(fake));
        if (c.label.empty()) {
            test_support::expect_refused(fake, c.refusal);
        } else {
            EXPECT_TRUE(fake.notices.empty());
            ASSERT_EQ(fake.commits.size(), 1u);
            EXPECT_EQ(fake.commits[0].label, c.label);
            EXPECT_EQ(fake.commits[0].key, c.key);
            // Every merge goes the layer-control road, which repaints the canvas as it drags.
            EXPECT_EQ(fake.commits[0].layer_control, c.key.has_value());
            EXPECT_EQ(fake.commits[0].after.active_layer, std::optional<std::uint32_t>(ids.text));
            // One step is the opened picture and the other is the edit. On a fresh tab there is
            // nothing to merge with, so even a keyed commit adds a step.
            EXPECT_EQ(fake.tab->steps.size(), 2u);
        }
        // Without a tab nothing is committed, refused or announced; the guide still hears.
        FakeDocumentEditing empty;
        c.act(empty);
        EXPECT_TRUE(empty.commits.empty());
        EXPECT_TRUE(empty.notices.empty());
        EXPECT_TRUE(empty.announced.empty());
        EXPECT_EQ(empty.guide_steps, c.guide);
    }
}

// Steps merge when the key is the same and the pause is short: 100ms is inside the time allowed
// and 700ms is beyond it.
TEST(LayerControlsOnDocumentEditing, RepeatsMergePerLayerAndFieldWithinTheirTime) {
    FakeDocumentEditing fake;
    const Ids ids = open_picture(fake);
    const records::Adjustment levels = adjustment_default_for_kind(1);
    handlers::adjustment_slider_moved(fake, ids.levels, levels, 0, 10);
    fake.t += 100ms;
    handlers::adjustment_slider_moved(fake, ids.levels, levels, 0, 20);
    fake.t += 100ms;
    // The pause is short enough to merge, but the curves layer has another id and so another key,
    // which starts a step.
    handlers::adjustment_slider_moved(fake, ids.curves, adjustment_default_for_kind(2), 0, 5);
    fake.t += 100ms;
    handlers::set_text_size(fake, ids.text, 30);
    fake.t += 100ms;
    handlers::set_text_size(fake, ids.text, 31);
    // No time has passed since the size change, so the different field alone is what separates
    // these two steps.
    handlers::set_text_tracking(fake, ids.text, 4);
    fake.t += 700ms;
    handlers::set_text_tracking(fake, ids.text, 5);
    // Levels' drag, the curves, the size's drag, the tracking and the tracking after a pause.
    EXPECT_EQ(fake.tab->steps.size(), 1u + 5);
    // All seven calls commit. The second levels move and the second size change are folded into
    // the step before them, which leaves five new steps.
    EXPECT_EQ(fake.commits.size(), 7u);
    // Both moves started from the same default levels, so the later one replaces the earlier: the
    // result is 20 / 255, not 30 / 255.
    EXPECT_EQ(std::get<adj::Levels>(adjustment(fake, ids.levels)).channels[0].in_black,
              20.0f / 255);
    EXPECT_EQ(text_spec(fake, ids.text).size, 31.0f);
}

// A fake host of the sheet's step jobs over the fake's tab: it answers `answer` to every
// finished result and keeps what it was handed.
struct SheetHost : tasks::StepJobHost {
    struct Finished {
        std::string label;
        tasks::StepResult result;
        std::uint64_t change_count;
        std::uint32_t tab_id;
    };
    // Keeps a reference, so the fake must outlive the host. The tests declare the fake first for
    // that reason.
    explicit SheetHost(FakeDocumentEditing& fake) : fake(fake) {}
    FakeDocumentEditing& fake;
    tasks::FinishAnswer answer = tasks::FinishAnswer::committed;
    std::vector<Finished> finished;
    // Answers nothing when the tab is gone or has another id, so a job cannot take its picture
    // from the wrong tab.
    std::optional<tasks::TabSnapshot> snapshot_tab(std::uint32_t id) override {
        if (!fake.tab || fake.tab->id != id) return std::nullopt;
        return tasks::snapshot_tab(*fake.tab);
    }
    std::optional<std::uint64_t> tab_change_count(std::uint32_t id) override {
        if (!fake.tab || fake.tab->id != id) return std::nullopt;
        return fake.tab->change_count;
    }
    // Records the result and returns the preset answer without touching the tab. The tab's steps
    // and change count therefore stay as the test set them, whatever the answer says.
    tasks::FinishAnswer finish_step_job(const std::string& label, tasks::StepResult result,
                                        std::uint64_t change_count, std::uint32_t tab_id) override {
        finished.push_back({label, std::move(result), change_count, tab_id});
        return answer;
    }
};

// The sheet has three ways out: make a layer at once, hand over the stored preview, or launch a
// job. A stale preview takes two of them, since it is offered first and the job follows when the
// host turns it down.
TEST(AdjustmentSheetOnDocumentEditing, ALayerIsMadeAtOnceAPreviewIsUsedOrAJobRuns) {
    const records::Adjustment invert = adjustment_default_for_kind(10);
    const std::string label = handlers::adjustment_step_label(invert);
    // The preview is a 4 by 4 document, unlike the 120 by 60 picture, and is built anew for each
    // case because the handler takes it over.
    const auto preview = [] {
        tasks::StepResult r;
        r.document = ops_test::document(4, 4);
        return r;
    };
    struct Case {
        const char* what;
        bool as_layer;
        std::optional<tasks::FinishAnswer> stored;  // none: no stored preview
        bool finished;                              // the host was handed a result
        bool launched;                              // else a job runs, "Applying …" showing
    };
    const Case cases[] = {
        {"as a layer", true, std::nullopt, true, false},
        {"as a layer, a stored preview aside", true, tasks::FinishAnswer::stale, true, false},
        {"a current preview", false, tasks::FinishAnswer::committed, true, false},
        {"a stale preview", false, tasks::FinishAnswer::stale, true, true},
        {"no preview", false, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDocumentEditing fake;
        const Ids ids = open_picture(fake);
        fake.recording.emplace();
        // The sheet passes the same 9 as its last argument, and the host must be handed that
        // number. Whether a preview counts as stale is decided here by the preset answer, not by
        // comparing counts.
        fake.tab->change_count = 9;
        auto host = std::make_shared<SheetHost>(fake);
        if (c.stored) host->answer = *c.stored;
        tasks::ManualExecutor exec;
        tasks::StepJobs jobs(host, exec);
        handlers::apply_adjustment_sheet(fake, invert, c.as_layer, jobs, *host,
                                         c.stored ? std::optional(preview()) : std::nullopt, 9);
        // The step is recorded once whichever way is taken. A stale preview followed by a job must
        // not record it twice.
        ASSERT_EQ(fake.recording->size(), 1u);
        EXPECT_EQ(fake.recording->front(),
                  actions::Step(actions::step::Adjust{invert, c.as_layer}));
        EXPECT_TRUE(fake.commits.empty());  // the host commits what it was handed
        ASSERT_EQ(host->finished.size(), c.finished ? 1u : 0u);
        if (c.finished) {
            EXPECT_EQ(host->finished[0].label, label);
            EXPECT_EQ(host->finished[0].change_count, 9u);
            EXPECT_EQ(host->finished[0].tab_id, 5u);
        }
        if (c.as_layer) {
            // The layer was made from the tab, not taken from the preview.
            const tasks::StepResult& made = host->finished[0].result;
            ASSERT_TRUE(made.document);
            // The text layer was active before, so a different active layer shows that the result
            // points at the layer just made.
            EXPECT_NE(made.outcome.active_layer, std::optional<std::uint32_t>(ids.text));
            EXPECT_EQ(made.document->layers.size(), fake.tab->document().layers.size() + 1);
        }
        // A preview the host accepts is not dropped by the handler. It is dropped when a layer is
        // made instead, or when a job has to work the result out again.
        EXPECT_EQ(fake.previews_dropped, c.launched || c.as_layer ? 1 : 0);
        // The executor has not been made to run anything, so a launched job is still waiting under
        // tab 5 and its result never reaches the host.
        EXPECT_EQ(jobs.pending(5), c.launched ? 1u : 0u);
        // When the host has the result, the handler itself shows, refreshes and announces nothing.
        // What follows is for launched jobs.
        if (!c.launched) {
            EXPECT_TRUE(fake.canvas_refreshes.empty());
            EXPECT_TRUE(fake.notices.empty());
            EXPECT_TRUE(fake.announced.empty());
            continue;
        }
        // Dropping the preview changes what the canvas shows, so it is refreshed once, with no
        // rectangle to limit the area.
        EXPECT_EQ(fake.canvas_refreshes, std::vector<std::optional<IntRect>>{std::nullopt});
        ASSERT_EQ(fake.notices.size(), 1u);
        EXPECT_EQ(fake.notices[0].text, "Applying " + label + "…");
        EXPECT_FALSE(fake.notices[0].sticky);
        EXPECT_TRUE(fake.announced.empty()) << "the canvas's refresh is the one change";
    }
}

// The step is recorded before the tab is looked for, so a recording gains it even though nothing
// is applied. On the layer's way the preview is dropped that early too, while the other way leaves
// it alone.
TEST(AdjustmentSheetOnDocumentEditing, WithoutATabOnlyTheRecordingAndTheLayersPreviewMove) {
    for (const bool as_layer : {true, false}) {
        SCOPED_TRACE(as_layer);
        FakeDocumentEditing fake;
        fake.recording.emplace();
        auto host = std::make_shared<SheetHost>(fake);
        tasks::ManualExecutor exec;
        tasks::StepJobs jobs(host, exec);
        handlers::apply_adjustment_sheet(fake, adjustment_default_for_kind(1), as_layer, jobs,
                                         *host, std::nullopt, 0);
        EXPECT_EQ(fake.recording->size(), 1u);
        EXPECT_EQ(fake.previews_dropped, as_layer ? 1 : 0);
        EXPECT_TRUE(host->finished.empty());
        EXPECT_TRUE(fake.canvas_refreshes.empty());
        EXPECT_TRUE(fake.notices.empty());
    }
}

TEST(InspectorAdjustmentButtonsOnDocumentEditing, AddALayerAboveTheActiveOneAndRecordIt) {
    FakeDocumentEditing fake;
    const Ids ids = open_picture(fake);
    // The bottom layer is made active so that a layer placed just above it can be told from one
    // placed on top of the stack.
    fake.tab->active_layer = ids.pixels;
    fake.recording.emplace();
    // Choice 17 still has a kind of its own, while 18 and 255 are past the last and fall back to
    // kind 0.
    const struct { std::uint8_t choice, kind; } buttons[] = {{3, 3}, {17, 17}, {18, 0}, {255, 0}};
    std::uint32_t below = ids.pixels;
    for (const auto& b : buttons) {
        SCOPED_TRACE(int(b.choice));
        // Counted before the press, as each press must add one commit. The recording grows in step
        // with the commits, so the same count serves for both.
        const std::size_t commits = fake.commits.size();
        handlers::add_adjustment_layer(fake, b.choice);
        ASSERT_EQ(fake.commits.size(), commits + 1);
        const auto& commit = fake.commits.back();
        EXPECT_EQ(commit.label, adjustment_display_name(b.kind));
        // Without a key the commit cannot merge, so quick presses of the buttons stay separate
        // steps.
        EXPECT_FALSE(commit.key);
        // The new layer is active, just above the layer that was.
        ASSERT_TRUE(commit.after.active_layer);
        const std::uint32_t made = *commit.after.active_layer;
        EXPECT_EQ(adjustment(fake, made), adjustment_default_for_kind(b.kind));
        const raster::LayerList& layers = fake.tab->document().layers;
        const auto at = [&](std::uint32_t id) {
            return std::find_if(layers.begin(), layers.end(),
                                [id](const raster::Layer& l) { return l.id == id; });
        };
        // The list runs from bottom to top, so a distance of 1 means directly above, with nothing
        // in between.
        EXPECT_EQ(at(made) - at(below), 1);
        // The layer just made is now the active one, so the next press has to land above it and
        // the layers pile up in the order of the presses.
        below = made;
        ASSERT_EQ(fake.recording->size(), commits + 1);
        EXPECT_EQ(fake.recording->back(),
                  actions::Step(actions::step::Adjust{adjustment_default_for_kind(b.kind), true}));
    }
    FakeDocumentEditing empty;
    empty.recording.emplace();
    handlers::add_adjustment_layer(empty, 1);
    EXPECT_TRUE(empty.commits.empty());
    // Unlike the sheet's Apply, this button records after the layer is made, so a recording never
    // holds a press that did nothing.
    EXPECT_TRUE(empty.recording->empty());  // nothing was made, so nothing is recorded
}

TEST(FillPatternOnDocumentEditing, RepaintsInTheWorkingColoursOrRefuses) {
    FakeDocumentEditing fake;
    const Ids ids = open_picture(fake);
    tools::ToolState colours;
    // The checkerboard's first square is the main colour, the one beside it the second.
    const auto tile_pixel = [&](std::int32_t x) {
        const auto& fill = std::get<raster::FillContent>(layer(fake, ids.pattern).kind).fill;
        // The pixel is read from the pattern's own tile, not from the painted picture, so the
        // layer's scale of 2.5 does not shift the positions. The fourth value is cut off to leave
        // the three colours.
        const std::vector<float> px =
            ops_test::pixel(std::get<raster::PatternFill>(*fill).image, x, 0);
        return std::vector<float>(px.begin(), px.begin() + 3);
    };
    const std::vector<float> red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    colours.set_main_colour({1, 0, 0});
    colours.set_second_colour({0, 1, 0});
    handlers::set_fill_pattern(fake, colours, ids.pattern, 0);
    ASSERT_EQ(fake.commits.size(), 1u);
    EXPECT_EQ(fake.commits[0].label, l10n::layers_panel().change_fill);
    EXPECT_FALSE(fake.commits[0].key);
    EXPECT_EQ(fake.commits[0].changed, std::nullopt);
    // This refers into the fill the layer holds now. It is read before the next change, which
    // gives the layer a new fill.
    const auto& made = std::get<raster::PatternFill>(
        *std::get<raster::FillContent>(layer(fake, ids.pattern).kind).fill);
    EXPECT_FLOAT_EQ(made.scale, 2.5f);
    EXPECT_EQ(tile_pixel(0), red);
    // x = 0 lies in the first square and x = 20 in the one beside it, so the two reads cover both
    // colours.
    EXPECT_EQ(tile_pixel(20), green);
    colours.set_main_colour({0, 0, 1});
    handlers::set_fill_pattern(fake, colours, ids.pattern, 7);  // past the kinds: checkerboard
    // Just the main colour was changed, so the first square turns blue and the second stays green.
    // The colours are read at the moment of the call.
    EXPECT_EQ(tile_pixel(0), blue);
    EXPECT_EQ(tile_pixel(20), green);
    EXPECT_TRUE(fake.notices.empty());

    // These are a pixel layer, a levels layer and an id that is not in the picture. All are
    // refused alike, and the count stays at the two commits made above.
    for (const std::uint32_t id : {ids.pixels, ids.levels, 77u}) {
        handlers::set_fill_pattern(fake, colours, id, 1);
        EXPECT_EQ(fake.commits.size(), 2u) << id;
    }
    ASSERT_EQ(fake.notices.size(), 3u);
    for (const ToastRequest& t : fake.notices) {
        EXPECT_EQ(t.text, l10n::edit().choose_layer_first);
        EXPECT_TRUE(t.sticky);
    }
    // Each refusal announces a change of everything, one for each of the three ids. The two
    // commits above add nothing here.
    EXPECT_EQ(fake.announced, std::vector<Change>(3, Change::everything()));

    FakeDocumentEditing empty;
    handlers::set_fill_pattern(empty, colours, ids.pattern, 0);
    EXPECT_TRUE(empty.notices.empty());
    EXPECT_TRUE(empty.announced.empty());
}

// The hub's side of the layer-control road: what the canvas and the views are told.
TEST(LayerControlCommit, TellsTheCanvasAndTheViewsWhatTheMergeToldThem) {
    // The editor is given the clock's address, so the clock is declared first and outlives it.
    // Moving t by hand decides which commits are close enough to merge.
    test_support::FakeClock clock;
    EditorServices services;
    services.clock = &clock;
    auto editor = Editor::create(services);
    raster::Document d = ops_test::document(8, 8);
    ops_test::add_pixel_layer(
        d, ops_test::image_with(raster::ColourMode::rgb, {0, 0, 8, 8}, {1, 0, 0, 1}));
    editor->add_document_tab(std::move(d), std::string("p"), std::nullopt);
    std::vector<Change> heard;
    // Subscribing after the tab is added keeps the announcements of its opening out of the list.
    const ChangeSignal::Token token =
        editor->changes().subscribe([&](const Change& c) { heard.push_back(c); });
    // Shows a preview before each commit so that its removal can be seen. The committed picture is
    // a plain copy of the current one, so what is heard does not depend on any pixel having
    // changed.
    const auto commit = [&](std::uint64_t key) {
        editor->preview_part().show(editor->current_tab()->document().shallow_clone());
        editor->commit_layer_control(key, "Adjust",
                                     editor->current_tab()->document().shallow_clone());
        EXPECT_FALSE(editor->preview_part().document()) << "the preview goes";
    };
    // With a canvas: its own refresh of everything, and one change of everything.
    test_support::CountingCanvas canvas;
    editor->set_canvas_port(&canvas);
    commit(7);
    clock.t += 100ms;
    commit(7);
    EXPECT_EQ(canvas.refreshes, 2);
    EXPECT_EQ(heard, std::vector<Change>(2, Change::everything()));
    // One opened step and one for both commits, which share key 7 and are 100ms apart. The canvas
    // and the views were still told twice, as a merge changes the picture too.
    EXPECT_EQ(editor->current_tab()->steps.size(), 2u) << "the repeat merged";
    // Without one: handed the picture as a merged commit is, and the picture, the history and
    // the panels announced in one change.
    editor->set_canvas_port(nullptr);
    heard.clear();
    clock.t += 100ms;
    commit(8);
    EXPECT_EQ(heard,
              (std::vector<Change>{Change{ChangeKind::picture | step_change_kinds, std::nullopt}}));
    // Key 8 comes just 100ms after key 7, so time alone would have let it merge. The new key is
    // what makes the third step.
    EXPECT_EQ(editor->current_tab()->steps.size(), 3u) << "another key is another step";
    // Without a tab nothing is told.
    editor->remove_document_tab(0);
    // Cleared after the tab is removed, so that anything the removal announced is not taken for
    // the commit's doing.
    heard.clear();
    editor->commit_layer_control(7, "Adjust", ops_test::document(8, 8));
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace panel_controls_on_fakes_test
}  // namespace corvel_app::editor
