/*
 * Checks the settings window's logic without any widgets: which pages are listed, how choices map
 * to stored preferences, what the model rows say and how acknowledgements are grouped. The page
 * and choice tests pass plain values; the model tests fill an in-memory store and read the rows
 * built from it. Tests that compare interface texts first set the language to index 0, since those
 * texts depend on the process-wide language.
 */
#include "shell/settings/settings_model.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "l10n/l10n.h"

namespace {

using namespace shell::settings;

// Reduces pages to their keys, so one comparison covers both which pages are listed and their
// order.
std::vector<std::string> keys(const std::vector<SettingsPage>& pages) {
    std::vector<std::string> out;
    for (const auto& p : pages) out.push_back(page_key(p));
    return out;
}

TEST(SettingsPages, ListedByHostSessionAndModels) {
    const std::vector<std::string> editor{"Canvas", "Performance"};
    struct Case {
        bool editor, session, models;
        std::vector<std::string> expected;
    };
    // The host's pages always sit between Appearance and the optional AiConnect and Models, and
    // About stays last. A program without an editor passes an empty list.
    const Case cases[] = {
        {true,
         true,
         true,
         {"General", "Appearance", "Canvas", "Performance", "AiConnect", "Models", "About"}},
        {true, false, false, {"General", "Appearance", "Canvas", "Performance", "About"}},
        {false, true, false, {"General", "Appearance", "AiConnect", "About"}},
        {false, false, true, {"General", "Appearance", "Models", "About"}},
        {false, false, false, {"General", "Appearance", "About"}},
    };
    for (const Case& c : cases) {
        // Prints the three flags as digits, so a failure under 100 means editor only.
        SCOPED_TRACE(testing::Message() << c.editor << c.session << c.models);
        EXPECT_EQ(keys(settings_page_list(c.editor ? editor : std::vector<std::string>{}, c.session,
                                          c.models)),
                  c.expected);
    }
    // Host pages are told apart by key, and one without its own icon takes the sliders.
    EXPECT_NE((SettingsPage{PageKind::App, "Canvas"}),
              (SettingsPage{PageKind::App, "Performance"}));
    EXPECT_EQ(page_icon({PageKind::App, "X"}), "icons/sliders-horizontal.svg");
    EXPECT_EQ(page_icon({PageKind::App, "Canvas"}, "icons/frame.svg"), "icons/frame.svg");
}

// The limit itself counts as wide: 639.9 is narrow and 640.0 is not.
TEST(SettingsPages, NarrowBelowSixHundredForty) {
    EXPECT_TRUE(settings_narrow(639.9));
    EXPECT_FALSE(settings_narrow(640.0));
    EXPECT_FALSE(settings_narrow(1200.0));
}

TEST(SettingsChoices, LabelAndTickFollowTheStoredValue) {
    l10n::set_ui_language(0);
    shell::ShellPreferences p;
    struct Case {
        std::uint64_t limit;
        std::string label;
        std::optional<std::size_t> ticked;
    };
    // The tick is the option's position, not the value: a limit of 10 ticks option 2. A stored 7
    // matches no option, so it gets an empty label and no tick.
    for (Case c : {Case{10, "10", 2}, Case{0, "Don’t keep", 0}, Case{7, "", std::nullopt},
                   Case{20, "20", 4}}) {
        SCOPED_TRACE(c.limit);
        p.recent_limit = c.limit;
        EXPECT_EQ(recent_limit_choice(p).label(), c.label);
        EXPECT_EQ(recent_limit_choice(p).ticked(), c.ticked);
    }
    // The language follows the system by default, named in its own language.
    auto lang = language_choice(p, 1);
    // The second argument is the detected system language, shown in brackets while none is stored.
    // Once language 3 is stored it no longer affects the label.
    ASSERT_EQ(lang.options.size(), 8u);
    EXPECT_EQ(lang.label(), "Same as system (Deutsch)");
    p.language = 3;
    EXPECT_EQ(language_choice(p, 1).label(), "Español");
    EXPECT_EQ(launch_choice(p).label(), "Show the start screen");

    // Each setter writes its one field and nothing else.
    shell::ShellPreferences q;
    set_language(q, 4);
    EXPECT_EQ(q.language, std::optional<std::uint8_t>(4));
    // This choice clears the stored value instead of writing an index.
    set_language(q, follow_system_language);
    EXPECT_FALSE(q.language);
    set_on_launch(q, 1);
    set_recent_limit(q, 15);
    // Comparing whole records shows that no other field moved and that the language is unset
    // again.
    shell::ShellPreferences expected;
    expected.on_launch = shell::OnLaunch::last_document;
    expected.recent_limit = 15;
    EXPECT_EQ(q, expected);
}

// A model store held in memory. Tests set its public fields directly; downloads, deletions and
// observers do nothing, so rows must be built again after each change.
class FakeStore : public ModelStoreView {
  public:
    std::vector<models::Model> catalogue_;
    std::vector<std::string> in_use;
    // Never touched on disk. Without a value there is no store folder at all.
    std::optional<std::filesystem::path> dir = std::filesystem::path("/models");
    // An entry means a download is running, so 0.0 differs from no entry.
    std::map<std::string, float> progress;
    std::set<std::string> present;  // model ids with every file present

    const std::vector<models::Model>& catalogue() const override { return catalogue_; }
    std::vector<models::Model> models_in_use() const override {
        std::vector<models::Model> out;
        // The search result is dereferenced unchecked, so each id in use must also be in the
        // catalogue.
        for (const auto& id : in_use) out.push_back(*models::find_catalogue_model(catalogue_, id));
        return out;
    }
    std::optional<std::filesystem::path> store_dir() const override { return dir; }
    std::optional<float> download_progress(std::string_view id) const override {
        auto it = progress.find(std::string(id));
        if (it == progress.end()) return std::nullopt;
        return it->second;
    }
    std::pair<std::string, std::string> display_title(std::string_view id) const override {
        return {"Title " + std::string(id), "About " + std::string(id) + "."};
    }
    std::string size_text(std::uint64_t bytes) const override {
        // Whole megabytes, rounded down: 40000000 bytes read "40 MB".
        return std::to_string(bytes / 1000000) + " MB";
    }
    bool file_present(const std::filesystem::path&, const models::Model& m,
                      const models::ModelFile&) const override {
        // Answers per model, not per file: listing an id makes all its files present.
        return present.count(m.id) > 0;
    }
    void start_download(std::string_view) override {}
    void cancel_download(std::string_view) override {}
    void delete_model(std::string_view) override {}
    std::size_t observe(std::function<void()>) override { return 0; }
    void unobserve(std::size_t) override {}
};

// Builds a model with a single file. The megabytes are multiplied by the same million that
// size_text divides by, so 40 comes back as "40 MB".
models::Model model(std::string id, std::optional<std::string> needs, std::uint64_t mb,
                    std::optional<std::string> platform = std::nullopt) {
    models::Model m;
    m.id = std::move(id);
    m.needs = std::move(needs);
    models::ModelFile f;
    f.name = m.id + ".onnx";
    f.size = mb * 1000000;
    f.platform = std::move(platform);
    m.files.push_back(f);
    return m;
}

FakeStore store_with_subject_and_runtime() {
    FakeStore s;
    s.catalogue_ = {model("subject", "onnx-runtime", 40), model("onnx-runtime", std::nullopt, 12),
                    model("mac-only", std::nullopt, 5, "macos-arm64")};
    // This order is the row order the test relies on: the subject finder is 0, the runtime it
    // needs 1 and the model for another platform 2.
    s.in_use = {"subject", "onnx-runtime", "mac-only"};
    return s;
}

TEST(ModelsPage, RowStatesAndTheRuntimesDeleteRule) {
    l10n::set_ui_language(0);
    FakeStore s = store_with_subject_and_runtime();
    auto rows = model_rows(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].description, "About subject. Not downloaded, 40 MB");
    EXPECT_EQ(rows[2].description, "About mac-only. Not available on this computer");

    // A download just started shows 0 % even with its files present.
    s.present = {"subject", "onnx-runtime"};
    s.progress["subject"] = 0.0f;
    rows = model_rows(s);
    EXPECT_EQ(rows[0].state, ModelRowState::Downloading);
    EXPECT_EQ(rows[0].description, "About subject. Downloading 0%");
    // The runtime stays while the subject finder that needs it is present.
    EXPECT_EQ(rows[1].state, ModelRowState::Downloaded);
    EXPECT_EQ(rows[1].description, "About onnx-runtime. Downloaded, 12 MB");
    EXPECT_FALSE(rows[1].delete_enabled);

    s.progress.clear();
    // With the subject finder's files gone nothing present needs the runtime, so it may be
    // deleted.
    s.present = {"onnx-runtime"};
    EXPECT_TRUE(model_rows(s)[1].delete_enabled);

    // Without a store folder all rows become unavailable, even the runtime that is still listed as
    // present.
    s.dir.reset();
    for (const auto& r : model_rows(s)) {
        EXPECT_EQ(r.state, ModelRowState::NotAvailable) << r.id;
        EXPECT_NE(r.description.find("Not available on this computer"), std::string::npos);
    }
}

TEST(ModelsPage, PercentRoundsHalfToEven) {
    struct Case {
        float progress;
        int percent;
    };
    // The halves show the rule: 42.5 goes down to 42 and 43.5 up to 44, each to the even number.
    // Progress above 1 is capped at 100.
    for (Case c : {Case{0.0f, 0}, Case{0.5f, 50}, Case{0.425f, 42}, Case{0.435f, 44},
                   Case{0.004f, 0}, Case{1.0f, 100}, Case{1.5f, 100}}) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(downloading_percent(c.progress), c.percent);
    }
}

TEST(AboutPage, OneAcknowledgementPerProjectAddress) {
    l10n::set_ui_language(0);
    auto a = model("a", std::nullopt, 1), b = model("b", std::nullopt, 1),
         c = model("c", std::nullopt, 1), t = model("t", std::nullopt, 1);
    a.project = b.project = "https://github.com/https://github.com/org/seg";
    a.licence = "MIT";
    b.licence = "Apache-2.0";
    c.project = "https://huggingface.co/org/cut";
    c.licence = "MIT";
    // Translation models get one shared title instead of a model's own, and their address is shown
    // in full.
    t.kind = models::ModelKind::translate;
    t.project = "https://example.org/tr";
    t.licence = "MIT";
    auto d = a;
    d.id = "d";  // a repeated licence is listed once
    auto acks = acknowledgements({a, c, b, d, t},
                                 [](std::string_view id) { return "T" + std::string(id); });
    // Five models give three entries, in order of first appearance. The first joins a, b and d,
    // which share an address, although c stands between them.
    ASSERT_EQ(acks.size(), 3u);
    EXPECT_EQ(acks[0].model_id, "a");
    EXPECT_EQ(acks[0].description, "org/seg, MIT, Apache-2.0 licence");
    EXPECT_EQ(acks[1].description, "org/cut, MIT licence");
    EXPECT_EQ(acks[2].title, "Translation models");
    EXPECT_EQ(acks[2].description, "https://example.org/tr, MIT licence");
    // No models give no entries, and no title function is needed for that.
    EXPECT_TRUE(acknowledgements({}, {}).empty());
}

}  // namespace
