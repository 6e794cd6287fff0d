// Whether a model counts as installed, and the titles, questions and sizes shown for models in
// the UI languages.
#include "models/availability.h"

#include <gtest/gtest.h>

#include "helpers.h"
#include "l10n/l10n.h"

namespace availability_test {

using namespace test_models;

namespace {

// Sets the UI language for one scope, so a test that returns early can't leave its language to the
// next one. The destructor goes back to 0 (English), not to the language before, so an inner guard
// would not restore an outer one.
struct Language {
    explicit Language(l10n::Language l) { l10n::set_ui_language(std::uint8_t(l)); }
    ~Language() { l10n::set_ui_language(0); }
};

TEST(ModelSize, RoundsAsTheUserReadsIt) {
    struct Case {
        std::uint64_t bytes;
        l10n::Language language;
        const char* text;
    };
    using L = l10n::Language;
    // Sizes below 1'000'000'000 bytes are shown in whole MB, even when they round up to 1000, and
    // nothing is shown as less than 1 MB. From there on it is GB with one decimal. The language
    // picks the decimal sign and the unit: 45'828'512'000 is "45,8 Go" in French.
    const Case cases[] = {
        {0, L::en, "1 MB"},
        {1'499'999, L::en, "1 MB"},
        {2'500'000, L::en, "3 MB"},  // halves go up
        {999'999'999, L::en, "1000 MB"},
        {1'000'000'000, L::en, "1.0 GB"},
        {1'000'000'000, L::de, "1,0 GB"},
        {1'250'000'000, L::en, "1.2 GB"},  // halves go to the even tenth
        {1'260'000'000, L::en, "1.3 GB"},
        {1'350'000'000, L::de, "1,4 GB"},
        {176'069'933, L::fr, "176 Mo"},
        {45'828'512'000, L::fr, "45,8 Go"},
    };
    for (const Case& c : cases) {
        // A new guard for each case, set before the size is formatted.
        Language in(c.language);
        EXPECT_EQ(models::format_model_size(c.bytes), c.text) << c.bytes;
    }
}

TEST(ModelTitles, TranslationIdsNameTheirLanguagesAndOthersFallBack) {
    EXPECT_EQ(models::language_name("hu"), "Hungarian");
    // Codes are matched exactly, so "HU" is as unknown as "eng", and both fall back to English.
    for (const char* code : {"en", "EN", "eng", "", "HU"})
        EXPECT_EQ(models::language_name(code), "English") << code;

    // In the second id the target is "en-x", which is no known code, so its name is the fallback,
    // English.
    EXPECT_EQ(models::model_display_title("translate-en-hu").title,
              "Translation English → Hungarian");
    // The target code is everything after the first dash.
    EXPECT_EQ(models::model_display_title("translate-hu-en-x").title,
              "Translation Hungarian → English");
    // There is no second dash and so no target: the id isn't taken as a translation and gets the
    // same title as "onnx-runtime" below.
    EXPECT_EQ(models::model_display_title("translate-en").title, "Picture model runtime");
    EXPECT_EQ(models::model_download_question("translate-de-fr"),
              "Download the German → French translation model?");
    EXPECT_EQ(models::model_download_question("subject"), "Download the subject finder?");
    EXPECT_EQ(models::model_display_title("people").description,
              "Finds people in each frame, quickly enough for whole clips.");
    EXPECT_EQ(models::model_display_title("onnx-runtime").title, "Picture model runtime");
    {
        Language de(l10n::Language::de);
        EXPECT_EQ(models::model_display_title("subject").title, "Motivfinder");
        EXPECT_EQ(models::model_display_title("translate-en-hu").title,
                  "Übersetzung Englisch → Ungarisch");
    }
}

TEST(ModelTitles, ATranslationTitleIsStoredOnce) {
    const auto a = models::translation_model_title("translate-ro-es", "{from} to {to}");
    const auto b = models::translation_model_title("translate-ro-es", "{from} to {to}");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, "Romanian to Spanish");
    // The same address, not just equal text: the second call hands back the text stored by the
    // first.
    EXPECT_EQ(a->data(), b->data());
    // Neither id has the shape needed: the first has no codes after the prefix, and in the second
    // the dash doesn't follow "translate" directly.
    EXPECT_FALSE(models::translation_model_title("translate-", "{from}"));
    EXPECT_FALSE(models::translation_model_title("translatex-en-hu", "{from}"));
}

// The members are initialised in the order they are declared, and later ones use earlier ones:
// folder needs dir, and both models need the byte strings. Keep that order when adding to them.
class Installed : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path folder = dir.path / "models";
    std::string runtime_bytes = std::string(40, 'r'), model_bytes = std::string(60, 'm');
    models::Model rt = make_model("rt", "runtime", "1", {{"lib.so", runtime_bytes}});
    models::Model subject = [this] {
        models::Model m = make_model("subject", "net", "2", {{"net.onnx", model_bytes}});
        m.needs = "rt";
        return m;
    }();
    // Holds copies, so a test can change an entry here while rt and subject still describe what
    // install_both puts on disk.
    std::vector<models::Model> catalogue{rt, subject};

    void install_both() {
        install(folder, rt, {{"lib.so", runtime_bytes}});
        install(folder, subject, {{"net.onnx", model_bytes}});
    }
};

TEST_F(Installed, EveryFileOfTheModelAndItsRuntimeMustBeThere) {
    install_both();
    EXPECT_TRUE(models::model_is_installed(catalogue, folder, "subject"));
    EXPECT_FALSE(models::model_is_installed(catalogue, std::nullopt, "subject"));
    EXPECT_FALSE(models::model_is_installed(catalogue, folder, "people"));

    // 59 bytes where the catalogue says 60: a file that exists with the wrong size doesn't count.
    write_file(folder / "net" / "2" / "net.onnx", model_bytes.substr(1));  // one byte short
    EXPECT_FALSE(models::model_is_installed(catalogue, folder, "subject"));

    // Makes the short file whole again, so that the next refusal can come only from the missing
    // runtime file.
    install_both();
    fs::remove(folder / "runtime" / "1" / "lib.so");
    EXPECT_FALSE(models::model_is_installed(catalogue, folder, "subject"));
    EXPECT_TRUE(models::model_is_installed(catalogue, folder, "rt") == false);
}

TEST_F(Installed, AModelMadeForAnotherComputerIsNotInstalled) {
    install_both();
    // The files on disk stay as they are. Only the runtime's platform changes, and that is enough
    // to rule out the subject model, because it needs "rt".
    catalogue[0].files[0].platform = "windows-x86_64";
    EXPECT_FALSE(models::model_is_installed(catalogue, folder, "subject"));
    EXPECT_FALSE(models::subject_model_supported_here(catalogue));
    catalogue[0].files[0].platform = std::string(models::this_platform);
    EXPECT_TRUE(models::subject_model_supported_here(catalogue));
}

}  // namespace
}  // namespace availability_test
