// The journal write read back by the container reader, and where Save As and exports finally
// write after the extension is corrected.
#include <gtest/gtest.h>

#include "corvel_app/document/journal.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "corvel_app_file_tasks/support.h"
#include "records/document_json.h"

namespace {

using namespace tasks_test;
using corvel_app::file_tasks::final_target;
using corvel_app::file_tasks::JournalSnapshot;
using corvel_app::file_tasks::write_journal_task;
using picture_io::ExportFormat;
using test_support::TempFolder;

// The check takes two steps, as opening a journal does here: read_journal_state turns the folder
// into a state and its chunks, and read_document_json turns those into a document. Both start from
// the folder on disk and not from what the task returned, so a chunk that was counted but not
// written could not pass.
TEST(WriteJournal, TheContainerReadsBackAsTheSnapshot) {
    TempFolder dir;
    const fs::path folder = dir.path / "7.journal";
    // The chunk set is moved into the task and comes back as result.target. After the move `set`
    // must not be used again; the second write takes the returned one.
    auto set = corvel_app::document::open_chunk_set_at(folder);
    ASSERT_TRUE(set.ok()) << set.error();

    const raster::Document doc = sample_document(120, 90);
    auto selection = raster::TiledImage::new_selection(pool());
    // The selection covers 30 by 20 pixels from (10, 10), so columns 10 to 39 and rows 10 to 29.
    // Its value of 0.75 is neither empty nor full, so a round trip that kept only on and off would
    // show.
    selection.write_buffer(10, 10, raster::FloatBuffer::filled(30, 20, 1, 0.75f));
    auto result =
        write_journal_task(JournalSnapshot{doc.shallow_clone(), 2u, selection}, std::move(*set));
    ASSERT_TRUE(result.written.ok()) << result.written.error().message();
    EXPECT_EQ(result.target.folder, folder);
    EXPECT_FALSE(result.target.present.empty());  // kept for the next write

    auto state = corvel_app::document::read_journal_state(folder);
    ASSERT_TRUE(state.ok()) << state.error().message();
    auto back = records::read_document_json(state->document, state->chunks, pool());
    ASSERT_TRUE(back.ok()) << back.error();
    // The active layer is 2 in this snapshot and 1 in the next, so a state left over from the
    // first write cannot pass for the second.
    EXPECT_EQ(back->active, 2u);
    ASSERT_TRUE(back->selection);
    expect_same_pixels(selection, *back->selection, {0, 0, 120, 90}, "selection");
    const raster::Rect canvas{0, 0, 120, 90};
    expect_same_layers(doc.layers, back->document.layers, canvas);

    // The next write reuses the chunk set it was handed back.
    auto again = write_journal_task(JournalSnapshot{doc.shallow_clone(), 1u, std::nullopt},
                                    std::move(result.target));
    ASSERT_TRUE(again.written.ok());
    // The second snapshot differs from the first in its active layer and its missing selection
    // alone. The new state must reach the disk while no chunk file is written.
    EXPECT_EQ(again.written->chunk_files, 0u);  // the pixels did not change
    auto second = corvel_app::document::read_journal_state(folder);
    ASSERT_TRUE(second.ok());
    auto back2 = records::read_document_json(second->document, second->chunks, pool());
    ASSERT_TRUE(back2.ok());
    EXPECT_EQ(back2->active, 1u);
    // The first state held a selection, so this also shows that the second state replaced it and
    // was not merged with it.
    EXPECT_FALSE(back2->selection);
}

// A tile's chunk reaches the writer the moment it is made, and once the writer lets its bytes go
// nothing else holds them: the journal of a picture holds one tile's bytes at a time. The
// journal task writes every chunk file and counts each once.
TEST(WriteJournal, EachTileChunkIsHandedOverAsItIsMade) {
    // The size has to give more than four tile chunks, which is checked below. With a single tile
    // there would be no earlier chunk whose bytes could still be held.
    const raster::Document doc = sample_document(1100, 800);
    // Weak pointers watch the bytes of each chunk without keeping them alive; a shared pointer
    // here would itself be the holder the test looks for.
    std::vector<std::weak_ptr<const std::vector<std::uint8_t>>> seen;
    bool others_held = false;
    auto json = records::write_document_json(doc, std::nullopt, nullptr,
                                             [&](const records::ChunkId&, records::Chunk& chunk) {
                                                 // ASSERT leaves only this callback, not the test.
                                                 // The chunk is then missing from `seen`, and the
                                                 // count of tiles below differs as well.
                                                 ASSERT_TRUE(chunk.bytes);
                                                 // Earlier chunks are checked before the present one
                                                 // is added, because its bytes are still alive at
                                                 // this point. On the third call `seen` holds two
                                                 // pointers, and both must have expired.
                                                 for (const auto& w : seen)
                                                     others_held |= !w.expired();
                                                 seen.push_back(chunk.bytes);
                                                 // The size is noted before the bytes are let go, as
                                                 // it cannot be read from them afterwards. It is what
                                                 // lets length() answer above zero below for a chunk
                                                 // without bytes.
                                                 chunk.spilled = chunk.bytes->size();
                                                 chunk.bytes.reset();
                                             });
    ASSERT_TRUE(json.ok()) << json.error();
    EXPECT_FALSE(others_held);
    std::size_t tiles = 0;
    for (const auto& [id, chunk] : json->chunks)
        if (chunk.kind == "tile") {
            ++tiles;
            EXPECT_FALSE(chunk.bytes);
            EXPECT_GT(chunk.length(), 0u);
        }
    // Equal counts tie the calls to the result: three tile chunks in the map with four calls, or
    // with two, would fail here.
    EXPECT_EQ(tiles, seen.size());
    EXPECT_GT(tiles, 4u);

    TempFolder dir;
    const fs::path folder = dir.path / "3.journal";
    auto set = corvel_app::document::open_chunk_set_at(folder);
    ASSERT_TRUE(set.ok());
    // The same document now goes through the journal task itself, where the writing of chunks is
    // the task's own and no callback of the test stands in for it.
    auto result = write_journal_task(
        JournalSnapshot{doc.shallow_clone(), std::nullopt, std::nullopt}, std::move(*set));
    ASSERT_TRUE(result.written.ok()) << result.written.error().message();
    std::uint64_t files = 0, bytes = 0;
    // The folder was opened new for this test, so the files found in it come from this one write
    // and can be compared with the task's count.
    for (const auto& f : fs::directory_iterator(folder / "chunks")) {
        ++files;
        bytes += f.file_size();
    }
    EXPECT_EQ(result.written->chunk_files, files);
    EXPECT_GE(result.written->bytes, bytes);  // and the state
    auto state = corvel_app::document::read_journal_state(folder);
    ASSERT_TRUE(state.ok()) << state.error().message();
    auto back = records::read_document_json(state->document, state->chunks, pool());
    ASSERT_TRUE(back.ok()) << back.error();
    expect_same_layers(doc.layers, back->document.layers, {0, 0, 1100, 800});
}

TEST(WriteJournal, ALostTileIsAnErrorAndWritesNoState) {
    // The pool's folder is kept apart from the journal's, so the pool's own files cannot be
    // mistaken for something the task wrote.
    TempFolder dir, scratch;
    const fs::path folder = dir.path / "1.journal";
    auto set = corvel_app::document::open_chunk_set_at(folder);
    ASSERT_TRUE(set.ok());
    auto p = raster::TilePool::create(64 * 256 * 256 * 2, scratch.path);
    // The order matters: the document is built while the budget is still 64 * 256 * 256 * 2 =
    // 8388608. Only then is the budget cut to 1 and the read fault set, so that the failure meets
    // the journal task and not the making of the sample.
    raster::Document doc = sample_document(300, 300, p);
    p->set_budget(1);
    p->faults().read = 1;
    auto result = write_journal_task(JournalSnapshot{std::move(doc), std::nullopt, std::nullopt},
                                     std::move(*set));
    ASSERT_FALSE(result.written.ok());
    EXPECT_EQ(result.written.error().kind, corvel_app::document::JournalError::Kind::Damaged);
    // No state existed before this write, so a state.json found here could only describe a
    // document whose pixels were not all saved.
    EXPECT_FALSE(fs::exists(folder / "state.json"));
}

// Who was asked about what: the dialog's confirmation covers only the path it returned.
TEST(FinalTarget, TheCorrectedPathIsCheckedAgain) {
    // A set stands in for the disk, so the cases need no files. Its paths are compared exactly,
    // case included: "/p/a.JPEG" is not there although "/p/a.jpg" is.
    const std::set<fs::path> on_disk = {"/p/photo.psd", "/p/photo.png", "/p/photo", "/p/a.jpg",
                                        "/p/.hidden.psd"};
    const auto exists = [&](const fs::path& p) { return on_disk.count(p) > 0; };
    struct Case {
        const char* chosen;
        // No format means Save As. The two differ for psb: Save As leaves "/p/new.PSB" alone,
        // while an export as psd turns "/p/b.psb" into "/p/b.psd".
        std::optional<picture_io::ExportFormat> format;
        bool confirmed;
        const char* path;
        // True when the final path exists and is not the very path that was confirmed.
        // "/p/a.tiff", confirmed for a jpeg export, becomes "/p/a.jpg"; that file exists and
        // nobody was asked about it, so the answer is true. "/p/other" becomes "/p/other.psd",
        // which does not exist, so it is false even without a confirmation.
        bool ask;
    } cases[] = {
        // Save As: psd and psb stand in any case; anything else becomes psd.
        {"/p/photo.psd", std::nullopt, true, "/p/photo.psd", false},
        {"/p/photo.psd", std::nullopt, false, "/p/photo.psd", true},  // appeared since the dialog
        {"/p/new.PSB", std::nullopt, false, "/p/new.PSB", false},
        {"/p/photo", std::nullopt, true, "/p/photo.psd",
         true},  // "photo" was confirmed, not photo.psd
        {"/p/photo", std::nullopt, false, "/p/photo.psd", true},
        {"/p/photo.png", std::nullopt, true, "/p/photo.psd", true},
        {"/p/other", std::nullopt, false, "/p/other.psd", false},
        {"/p/.hidden", std::nullopt, false, "/p/.hidden.psd", true},
        // Exports: the format's extension unless the chosen one already names the format.
        {"/p/photo", picture_io::ExportFormat::png, true, "/p/photo.png", true},
        {"/p/photo.psd", picture_io::ExportFormat::png, true, "/p/photo.png", true},
        {"/p/photo.png", picture_io::ExportFormat::png, true, "/p/photo.png", false},
        {"/p/a.JPEG", picture_io::ExportFormat::jpeg, false, "/p/a.JPEG", false},
        {"/p/a.jpeg", picture_io::ExportFormat::webp, false, "/p/a.webp", false},
        {"/p/a.tiff", picture_io::ExportFormat::jpeg, true, "/p/a.jpg", true},
        {"/p/b.heif", picture_io::ExportFormat::heic, false, "/p/b.heif", false},
        {"/p/b.psb", picture_io::ExportFormat::psd, false, "/p/b.psd", false},
        {"relative", picture_io::ExportFormat::gif, false, "relative.gif", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + (c.format ? " export" : " save"));
        const auto t = final_target(c.chosen, c.format, c.confirmed, exists);
        EXPECT_EQ(t.path, fs::path(c.path));
        EXPECT_EQ(t.ask_replace, c.ask);
    }
}

}  // namespace
