/*
 * Tests the reading of the model manifest and the questions asked of the resulting catalogue.
 * Small helpers build TOML text from the inside out: file_toml makes a file entry, model_toml
 * wraps files in a model, and manifest puts the head in front. The parser tests feed such texts to
 * parse_model_manifest and compare the models or the error text that come back. The catalogue
 * tests build models by hand or take the built-in manifest, and the last test replays stored
 * inputs through the parser.
 */
#include "models/catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "models/folder.h"
#include "support/corpus.h"

namespace catalogue_test {

namespace {
using models::parse_model_manifest;

// 64 lowercase hex digits, the form a digest must have: the refusal cases below show that 63
// digits or a capital "A" fail.
const std::string sha(64, 'a');

// The extra lines come last and still belong to this file's table, so they can add keys such as
// platform.
std::string file_toml(const std::string& name, const std::string& extra = "",
                      std::uint64_t size = 10, const std::string& digest = sha) {
    return "[[model.file]]\nname = \"" + name + "\"\nsize = " + std::to_string(size) +
           "\nsha256 = \"" + digest + "\"\n" + extra;
}

// extra must stand before the files: after a [[model.file]] header, a key such as needs would
// belong to the file and not to the model. Without files given, the model gets one called f.onnx,
// so that it is valid.
std::string model_toml(const std::string& id, const std::string& name,
                       const std::string& extra = "", const std::string& files = "") {
    return "[[model]]\nid = \"" + id + "\"\nname = \"" + name +
           "\"\nversion = \"1\"\nkind = \"subject\"\nlicence = \"MIT\"\nweights_licence = \"MIT\"\n"
           "project = \"p\"\nsource = \"s\"\n" +
           extra + (files.empty() ? file_toml("f.onnx") : files);
}

// The head comes first because TOML counts keys after a [[model]] header as part of that model.
std::string manifest(const std::string& models,
                     const std::string& head = "format = 1\nbase_url = \"https://x.test/m\"\n") {
    return head + models;
}

// Changes the first match only. The text searched for must be there: otherwise find gives npos and
// replace throws std::out_of_range.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
}

// Gives "<ok>" for an accepted text, so both outcomes compare as strings. On the way it checks
// that each refusal is of the Manifest kind.
std::string error_text(const std::string& text) {
    auto r = parse_model_manifest(text);
    if (r.ok()) return "<ok>";
    EXPECT_EQ(r.error().kind(), models::ModelErrorKind::Manifest);
    return r.error().text();
}

}  // namespace

TEST(ModelManifest, ReadsEveryFieldInManifestOrder) {
    std::string text = manifest(
        "[[model]]\nid = \"onnx\"\nname = \"ort\"\nversion = \"1.30.0\"\nkind = "
        "\"runtime\"\nlicence = \"L\"\n"
        "weights_licence = \"W\"\nproject = \"P\"\nsource = \"S\"\n" +
        file_toml("lib.so",
                  "platform = \"linux-x86_64\"\nupstream = \"u\"\narchive = "
                  "\"a.zip\"\narchive_sha256 = \"" +
                      std::string(64, '0') + "\"\nmember = \"m\"\n",
                  4294967296ull) +
        model_toml("subject", "net", "quality = 7\nneeds = \"onnx\"\n",
                   file_toml("b.onnx") + file_toml("a.onnx")));
    // The text starts with a UTF-8 byte order mark, which the parser must skip.
    auto cat = parse_model_manifest("\xEF\xBB\xBF" + text);
    ASSERT_TRUE(cat.ok()) << cat.error().display();
    ASSERT_EQ(cat->models.size(), 2u);
    const auto& ort = cat->models[0];
    EXPECT_EQ(ort.kind, models::ModelKind::runtime);
    // The first model leaves out quality and needs, which gives 0 and an empty value.
    EXPECT_EQ(ort.quality, 0);
    EXPECT_FALSE(ort.needs);
    // 4294967296 is 2 to the power of 32, one more than 32 bits can hold, so the size has to be
    // kept in a wider type.
    EXPECT_EQ(ort.files[0].size, 4294967296ull);
    EXPECT_EQ(ort.files[0].platform, "linux-x86_64");
    EXPECT_EQ(ort.files[0].member, "m");
    const auto& subject = cat->models[1];
    EXPECT_EQ(subject.quality, 7);
    EXPECT_EQ(subject.needs, "onnx");
    ASSERT_EQ(subject.files.size(), 2u);
    // The files stay in the order written, not sorted by name.
    EXPECT_EQ(subject.files[0].name, "b.onnx");
    EXPECT_EQ(subject.files[1].name, "a.onnx");
}

TEST(ModelManifest, RefusalsGiveTheirMessages) {
    const std::string ok_model = model_toml("m", "n");
    std::string many;
    // One model more than the 64 that the next test shows to be accepted.
    for (int i = 0; i < 65; ++i)
        many += model_toml("m" + std::to_string(i), "n" + std::to_string(i));
    std::string files16, files17;
    // The first 16 entries go to files16 and the last to files17. The line below then joins them
    // into 17 files, one over the limit.
    for (int i = 0; i < 17; ++i) (i < 16 ? files16 : files17) += file_toml("f" + std::to_string(i));
    files17 = files16 + files17;
    // Each text breaks one rule, and the message names the culprit. For a repeated name it is the
    // later model's id, "b twice". A needed model must not need another one: a needs b and b needs
    // c is refused as "a needs b". The last text is one of 262145 blanks, refused for its size and
    // not for what it holds.
    struct Case {
        std::string text, message;
    } cases[] = {
        {manifest(ok_model, "format = 2\nbase_url = \"https://x.test\"\n"), "format 2"},
        {manifest(ok_model, "format = 1\nbase_url = \"http://x.test\"\n"),
         "base url http://x.test"},
        {manifest(ok_model, "format = 1\nbase_url = \"https://x.test/\"\n"),
         "base url https://x.test/"},
        {manifest(ok_model, "format = 1\nbase_url = \"https://\"\n"), "base url https://"},
        {manifest("model = []\n"), "model count"},
        {manifest(many), "model count"},
        {manifest(model_toml("Up", "n")), "names of Up"},
        {manifest(model_toml("a_b", "n")), "names of a_b"},
        {manifest(model_toml(std::string(49, 'a'), "n")), "names of " + std::string(49, 'a')},
        {manifest(model_toml("m", ".n")), "names of m"},
        {manifest(model_toml("m", "a b")), "names of m"},
        {manifest(model_toml("a", "same") + model_toml("b", "same")), "b twice"},
        {manifest(model_toml("a", "n1") + model_toml("a", "n2")), "a twice"},
        {manifest(model_toml("a", "n", "needs = \"a\"\n")), "a needs a"},
        {manifest(model_toml("a", "n", "needs = \"zz\"\n")), "a needs zz"},
        {manifest(model_toml("a", "n1", "needs = \"b\"\n") +
                  model_toml("b", "n2", "needs = \"c\"\n") + model_toml("c", "n3")),
         "a needs b"},
        {manifest(model_toml("m", "n", "", files17)), "files of m"},
        {manifest(model_toml("m", "n", "", file_toml("f", "", 0))), "f in m"},
        {manifest(model_toml("m", "n", "", file_toml("f", "", 4294967297ull))), "f in m"},
        {manifest(model_toml("m", "n", "", file_toml("f", "", 1, std::string(63, 'a')))), "f in m"},
        {manifest(model_toml("m", "n", "", file_toml("f", "", 1, std::string(63, 'a') + "A"))),
         "f in m"},
        {manifest(model_toml("m", "n", "", file_toml("f", "archive_sha256 = \"xyz\"\n"))),
         "f in m"},
        {manifest(model_toml("m", "n", "", file_toml("f") + file_toml("f"))), "f in m"},
        {std::string(262145, ' '), "too large"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_text(c.text), c.message) << c.text.substr(0, 200);
}

TEST(ModelManifest, LimitsThatAreAccepted) {
    std::string models64;
    for (int i = 0; i < 64; ++i)
        models64 += model_toml("m" + std::to_string(i), "n" + std::to_string(i));
    std::string files16;
    for (int i = 0; i < 16; ++i) files16 += file_toml("f" + std::to_string(i));
    // Texts right at the edge of the rules: 64 models, 16 files, an id of 48 characters, and the
    // same file name twice as long as the platforms differ.
    const std::string texts[] = {
        manifest(models64),
        manifest(model_toml("m", "n", "", files16)),
        manifest(model_toml("m", "n", "",
                            file_toml("f") + file_toml("f", "platform = \"linux-x86_64\"\n"))),
        // A needed model later in the list is fine.
        manifest(model_toml("a", "n1", "needs = \"b\"\n") + model_toml("b", "n2")),
        manifest(model_toml(std::string(48, 'a'), "N_a.b-c")),
    };
    for (const auto& t : texts) EXPECT_EQ(error_text(t), "<ok>") << t.substr(0, 200);

    // Exactly the size limit is read (and fails later for its content, not its size).
    std::string padded = manifest(model_toml("m", "n"));
    // The manifest ends with a line break, so the added "#" signs form one long TOML comment and
    // the text stays valid at exactly the limit.
    padded += std::string(models::max_manifest_bytes - padded.size(), '#');
    // Replaces the last "#" rather than adding a character, which would go over the limit.
    padded[padded.size() - 1] = '\n';
    EXPECT_EQ(error_text(padded), "<ok>");
}

TEST(ModelManifest, ReaderFailuresKeepTheReadersText) {
    // These fail inside the TOML reading: the text says what, it is not one of the check texts.
    const std::string texts[] = {
        "",
        "format = 1\n",
        manifest(model_toml("m", "n", "colour = \"red\"\n")),
        manifest(model_toml("m", "n", "quality = 256\n")),
        manifest(model_toml("m", "n", "", replaced(file_toml("f"), "size = 10", "size = -1"))),
        replaced(manifest(model_toml("m", "n")), "format = 1", "format = 4294967296"),
        manifest(replaced(model_toml("m", "n"), "\"subject\"", "\"picture\"")),
        manifest(model_toml("m", "n", "needs = 3\n")),
        manifest(model_toml("m", "n")) + "extra = true\n",
        "format = 1\nbase_url = \"https://x\"\nmodel = [ [",
    };
    // The wording is left open here: a refusal only has to give some text. The two checks after
    // the loop ask that it names the key concerned.
    for (const auto& t : texts) {
        std::string e = error_text(t);
        EXPECT_NE(e, "<ok>") << t;
        EXPECT_FALSE(e.empty()) << t;
    }
    EXPECT_NE(error_text("").find("format"), std::string::npos);
    EXPECT_NE(error_text(manifest(model_toml("m", "n", "colour = \"red\"\n"))).find("colour"),
              std::string::npos);
}

// The numbers hold where this computer's platform is "linux-x86_64".
TEST(ModelCatalogue, QueriesFollowManifestOrderAndThisPlatformOnly) {
    auto file = [](std::string name, std::optional<std::string> platform, std::uint64_t size) {
        models::ModelFile f;
        f.name = std::move(name);
        f.platform = std::move(platform);
        f.size = size;
        return f;
    };
    models::Model runtime;
    runtime.id = "rt";
    runtime.files = {file("lib", "linux-x86_64", 1000)};
    models::Model subject;
    subject.id = "subject";
    subject.needs = "rt";
    // Only a and b fit: a names no platform and so fits anywhere, c is for another one, and d
    // differs in case, which counts as different.
    subject.files = {file("a", std::nullopt, 100), file("b", "linux-x86_64", 200),
                     file("c", "windows-x86_64", 50), file("d", "LINUX-X86_64", 7)};
    std::vector<models::Model> cat = {runtime, subject};

    auto mine = models::model_files_for_this_computer(cat[1].files);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0]->name, "a");
    EXPECT_EQ(mine[1]->name, "b");
    // 100 + 200 for its own fitting files and 1000 for the runtime it needs.
    EXPECT_EQ(cat[1].download_size(cat), 1300u);
    EXPECT_TRUE(cat[1].is_for_this_computer(cat));
    EXPECT_EQ(models::find_catalogue_model(cat, "subject"), &cat[1]);
    EXPECT_EQ(models::find_catalogue_model(cat, "Subject"), nullptr);

    // The needed model fits no more: neither does the model, though its own files fit.
    cat[0].files[0].platform = "windows-x86_64";
    EXPECT_FALSE(cat[1].is_for_this_computer(cat));
    // The runtime's 1000 drops out, since none of its files fit, and 100 + 200 remain.
    EXPECT_EQ(cat[1].download_size(cat), 300u);
    // A needs that names nobody.
    cat[1].needs = "nobody";
    // A need that can't be found makes the model unusable here, yet its own files still count
    // towards the size.
    EXPECT_FALSE(cat[1].is_for_this_computer(cat));
    EXPECT_EQ(cat[1].download_size(cat), 300u);
    EXPECT_FALSE(cat[0].is_for_this_computer(cat));
    EXPECT_EQ(cat[0].download_size(cat), 0u);
}

TEST(ModelCatalogue, BuiltInManifestPassesItsChecks) {
    auto parsed = parse_model_manifest(models::builtin_manifest_text());
    ASSERT_TRUE(parsed.ok()) << parsed.error().debug();
    const auto& cat = models::model_catalogue();
    // The same object each time, so pointers into its models stay usable across calls.
    EXPECT_EQ(&cat, &models::model_catalogue());
    const models::Model* subject = models::find_catalogue_model(cat.models, "subject");
    ASSERT_NE(subject, nullptr);
    ASSERT_TRUE(subject->needs);
    const models::Model* runtime = models::find_catalogue_model(cat.models, *subject->needs);
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->kind, models::ModelKind::runtime);
    // The built-in list must offer both the subject model and its runtime for the platform the
    // tests run on.
    EXPECT_TRUE(subject->is_for_this_computer(cat.models));
}

TEST(ModelManifest, FuzzCorpusReplays) {
    std::size_t accepted = 0;
    const std::size_t n =
        test_support::replay_corpus("model_manifest", [&](const std::uint8_t* d, std::size_t size) {
            // The view carries its own length, as the input is raw bytes that may hold zeros.
            std::string_view text(reinterpret_cast<const char*>(d), size);
            (void)models::catalogue_lines(text);
            auto cat = parse_model_manifest(text);
            if (!cat.ok()) return;
            ++accepted;
            // Whatever the parser accepts must keep the rule the catalogue code builds on: a
            // needed model is always in the list.
            for (const auto& m : cat->models) {
                if (m.needs) {
                    EXPECT_NE(models::find_catalogue_model(cat->models, *m.needs), nullptr);
                }
            }
        });
    // Without these minimums, an empty corpus or one with only refused texts would pass without
    // testing anything.
    EXPECT_GE(n, 4u);
    EXPECT_GE(accepted, 2u);
}

}  // namespace catalogue_test
