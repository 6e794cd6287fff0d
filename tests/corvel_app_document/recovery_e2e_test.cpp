// A process journals a document into its recovery folder and is killed; a new process finds
// the entry, reopens it as "{name} (recovered)" and gets the same pixels.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include <gtest/gtest.h>

#include "common/blake3.h"
#include "corvel_app/document/recovery.h"
#include "l10n/l10n.h"
#include "shell/recovery.h"

using namespace corvel_app::document;
using namespace raster;
namespace fs = std::filesystem;

namespace {

// The seed is fixed and the layers are filled in the same order, so parent and child can each
// build this document in a pool of their own and get equal pixels.
Document sample_document(const std::shared_ptr<TilePool>& pool) {
    Document d;
    d.pool = pool;
    d.width = 700;
    d.height = 500;
    std::mt19937 rng(5);
    for (std::uint32_t i = 1; i <= 3; ++i) {
        TiledImage img = TiledImage::new_layer_image(pool, ColourMode::rgb, SampleDepth::u8);
        FloatBuffer b = FloatBuffer::filled(700, 500, 4, 0);
        // Multiples of 1/255 are the levels an 8-bit sample can hold, so storing them as u8 need
        // not round them to another level.
        for (float& f : b.data) f = float(rng() % 256) / 255.0f;
        img.write_buffer(0, 0, b);
        d.layers.push_back(Layer::make(i, "Layer " + std::to_string(i), PixelContent{img}));
    }
    d.refresh_next_layer_id();
    return d;
}

// Hashes the float bytes of the layers in order, so the comparison is exact to the bit, while
// names and ids do not count. std::get throws for a layer that holds no pixels.
std::string pixels_hash(const Document& d) {
    common::Blake3Hasher h;
    for (const auto& l : d.layers) {
        const auto& img = std::get<PixelContent>(l.kind).image;
        FloatBuffer b = img.read_rect({0, 0, std::int32_t(d.width), std::int32_t(d.height)});
        h.update(
            {reinterpret_cast<const std::uint8_t*>(b.data.data()), b.data.size() * sizeof(float)});
    }
    return common::to_hex(h.finalize());
}

}  // namespace

TEST(RecoveryEndToEnd, KilledWriterLeavesAnEntryTheNextProcessReopens) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/lumara-recovery-XXXXXX";
    const fs::path data = ::mkdtemp(tmpl);
    // Through this pipe the child reports how its write went. Without it the parent could scan or
    // kill before the journal is on disk.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    auto pool = TilePool::create(TilePool::unlimited);
    const std::string expected = pixels_hash(sample_document(pool));

    pid_t child = ::fork();
    if (child == 0) {
        auto own = shell::create_own_recovery_folder(data);
        if (!own) _exit(2);
        auto child_pool = TilePool::create(TilePool::unlimited);
        Document doc = sample_document(child_pool);
        auto set = open_journal_chunk_set(own->path, 7).value();
        auto written = journal_document(set, own->path, {7, "Holiday", "/pictures/holiday.psd"},
                                        doc, 2u, nullptr);
        char ok = written.ok() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        for (;;) ::pause();  // killed while holding its lock, as a crash would leave it
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    // While the writer lives, its folder is not offered.
    EXPECT_TRUE(shell::scan_recovery_folders(data).empty());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // The child has been reaped, so its lock is gone and the folder that was hidden a moment ago
    // is now offered.
    auto entries = shell::scan_recovery_folders(data);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Holiday");
    EXPECT_EQ(entries[0].original, "/pictures/holiday.psd");
    EXPECT_EQ(entries[0].document.extension(), ".journal");

    // The suffix in the expected name is translated text, so the language is fixed first.
    l10n::set_ui_language(0);
    auto back = read_journal(entries[0].document, entries[0].name, pool);
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(back->name, "Holiday (recovered)");
    EXPECT_EQ(back->state.active, 2u);
    EXPECT_EQ(pixels_hash(back->state.document), expected);

    shell::discard_journal_entry(entries[0]);
    EXPECT_TRUE(shell::scan_recovery_folders(data).empty());
    fs::remove_all(data);
}

TEST(RecoveryEntries, NonUtf8OriginalPathsSurvive) {
    // The byte E9 before a dot is not valid UTF-8, so a JSON string cannot hold this path. It is
    // written as hex in original_bytes, with original null, and the same bytes come back on
    // reading.
    shell::JournalInfo info{"Name", std::string("/tmp/caf\xE9.psd"), 5};
    auto text = shell::journal_info_json(info);
    EXPECT_EQ(text,
              "{\n  \"name\": \"Name\",\n  \"original\": null,\n  \"original_bytes\": "
              "\"2f746d702f636166e92e707364\",\n"
              "  \"saved_at\": 5\n}");
    auto back = shell::read_journal_info(text).value();
    EXPECT_EQ(back.original, info.original);
    // With no original path, original is null as well, but original_bytes is absent, which tells
    // the two cases apart.
    shell::JournalInfo plain{"N", std::nullopt, 0};
    EXPECT_EQ(shell::journal_info_json(plain),
              "{\n  \"name\": \"N\",\n  \"original\": null,\n  \"saved_at\": 0\n}");
}

TEST(RecoveryEntries, FailedRecordWriteFailsTheJournal) {
    char tmpl[] = "/tmp/lumara-recovery-XXXXXX";
    const fs::path own = ::mkdtemp(tmpl);
    auto pool = TilePool::create(TilePool::unlimited);
    Document doc = sample_document(pool);
    auto set = open_journal_chunk_set(own, 3).value();
    // The chunk set beside it can still be opened, but the journal counts as failed when its
    // record cannot be written.
    fs::create_directory(own / "3.json");  // the record's place is taken by a folder
    auto r = journal_document(set, own, {3, "N", std::nullopt}, doc, std::nullopt, nullptr);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message().find("entry record"), std::string::npos);
    fs::remove_all(own);
}
