/*
 * Tests writing a journal folder, which holds a state.json and a chunks folder of files named by
 * the digest of their content, and reading it back. Most tests open a chunk set on a temporary
 * folder, give a JournalState to write_journal and read the folder by path with
 * read_journal_state, some after damaging a file in between. The chunk set keeps track of what is
 * on disk, so a repeated write stores just the new chunks. Other tests call check_journal on bare
 * manifest text, kill a forked writer or run two writers at once.
 */
#include "corvel_app/document/journal.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "common/version.h"
#include "support/ends_soon.h"
#include "support/oracle.h"
#include "support/temp_folder.h"

using namespace corvel_app::document;
namespace fs = std::filesystem;

namespace {

using TempDir = test_support::TempFolder;

SharedBytes bytes_of(std::string s) {
    return std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end());
}

// The generation changes the document and the tile-b chunk, while tile-a and profile keep their
// bytes. Going from generation 1 to 2 therefore brings one new chunk out of three, which the chunk
// counts in the tests rely on.
JournalState sample_state(int generation) {
    JournalState s;
    s.document = Json::object({{"width", 10}, {"generation", generation}});
    s.add_chunk("tile", bytes_of("tile-a"));
    s.add_chunk("tile", bytes_of("tile-b-" + std::to_string(generation)));
    s.add_chunk("bin", bytes_of("profile"));
    return s;
}

const auto slurp = test_support::read_file;
const auto spit = test_support::write_file;

std::size_t chunk_files(const fs::path& folder) {
    return std::distance(fs::directory_iterator(folder / "chunks"), fs::directory_iterator());
}

}  // namespace

TEST(JournalWriter, SecondWriteStoresOnlyChangedChunks) {
    TempDir d;
    auto set = open_journal_chunk_set(d.path, 7).value();
    EXPECT_EQ(set.folder, d.path / "7.journal");
    auto first = write_journal(set, sample_state(1)).value();
    EXPECT_EQ(first.chunk_files, 3u);
    EXPECT_EQ(chunk_files(set.folder), 3u);

    // All three chunks are in the set already, so no chunk file is stored and bytes comes to the
    // size of state.json alone.
    auto same = write_journal(set, sample_state(1)).value();
    EXPECT_EQ(same.chunk_files, 0u);
    EXPECT_EQ(same.bytes, fs::file_size(set.folder / "state.json"));

    // Generation 2 swaps tile-b-1 for tile-b-2: one file is stored and the one the new state no
    // longer names goes, so the count stays at 3.
    auto next = write_journal(set, sample_state(2)).value();
    EXPECT_EQ(next.chunk_files, 1u);
    EXPECT_EQ(chunk_files(set.folder), 3u) << "the old tile's file is removed";

    // A reopened set sees what is on disk, so nothing is written again.
    auto reopened = open_journal_chunk_set(d.path, 7).value();
    EXPECT_EQ(reopened.present, set.present);
}

TEST(JournalWriter, StateFileLayout) {
    TempDir d;
    auto set = open_chunk_set_at(d.path / "j").value();
    JournalState s;
    s.document = Json::array({1, 2});
    ASSERT_TRUE(write_journal(set, s).ok());
    auto text = slurp(set.folder / "state.json");
    auto j = common::parse_json_strict(text).value();
    // The time comes from the clock, so it is read from the file and put into the expected text.
    // Using it twice also checks that a first write sets created and modified alike.
    std::int64_t t = j["manifest"]["created"].get<std::int64_t>();
    EXPECT_EQ(text, R"({"manifest":{"format":"corvel","version":1,"min_reader":1,"app_version":")" +
                        std::string(common::program_version) + R"(","created":)" +
                        std::to_string(t) + R"(,"modified":)" + std::to_string(t) +
                        R"(,"parts":{},"chunks":{}},"document":[1,2],"parts":{}})");
}

TEST(JournalWriter, ChunkFilesAreNamedByTheirBlake3Digest) {
    LUMARA_SKIP_WITHOUT_ORACLE(std::system("command -v b3sum >/dev/null 2>&1") != 0, "b3sum");
    TempDir d;
    auto set = open_chunk_set_at(d.path / "j").value();
    ASSERT_TRUE(write_journal(set, sample_state(3)).ok());
    for (const auto& e : fs::directory_iterator(set.folder / "chunks")) {
        std::string cmd = "b3sum --no-names '" + e.path().string() + "'";
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[80] = {};
        ASSERT_TRUE(std::fgets(buf, sizeof buf, p));
        ::pclose(p);
        EXPECT_EQ(std::string(buf, 64), e.path().stem().string());
    }
}

TEST(JournalWriter, FailuresLeaveThePreviousJournalReadable) {
    TempDir d;
    auto set = open_chunk_set_at(d.path / "j").value();
    ASSERT_TRUE(write_journal(set, sample_state(1)).ok());
    std::string before = slurp(set.folder / "state.json");

    JournalState bad = sample_state(2);
    // One bad part name must fail the whole write and leave state.json as it was, byte for byte.
    bad.parts["Bad"] = Json(1);
    auto r = write_journal(set, bad);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "damaged: bad part name Bad");
    EXPECT_EQ(slurp(set.folder / "state.json"), before);
    EXPECT_EQ(read_journal_state(set.folder).value().document["generation"], 1);

    ::chmod((set.folder / "state.json").c_str(), 0444);
    // Mode 0444 sits on state.json and not on its folder, where a new file could still be moved
    // into its place. The write must be refused all the same.
    auto ro = write_journal(set, sample_state(3));
    ASSERT_FALSE(ro.ok());
    EXPECT_EQ(ro.error().message(), "the file is read-only");
    EXPECT_EQ(read_journal_state(set.folder).value().document["generation"], 1);
}

TEST(JournalReader, RoundTripAndCorruption) {
    TempDir d;
    auto set = open_chunk_set_at(d.path / "j").value();
    JournalState s = sample_state(1);
    s.parts["notes"] = Json::object({{"k", "v"}});
    ASSERT_TRUE(write_journal(set, s).ok());
    auto back = read_journal_state(set.folder).value();
    EXPECT_EQ(back.document, s.document);
    EXPECT_EQ(back.parts, s.parts);
    ASSERT_EQ(back.chunks.size(), s.chunks.size());
    for (const auto& [id, c] : s.chunks) EXPECT_EQ(*back.chunks.at(id).bytes, *c.bytes);

    const std::string state = slurp(set.folder / "state.json");
    auto some_chunk = s.chunks.begin();
    const fs::path chunk_path =
        set.folder / "chunks" / (some_chunk->first.text() + "." + some_chunk->second.kind);
    const std::string chunk = slurp(chunk_path);
    const std::string key = some_chunk->first.text();

    // damage changes the files on disk, working from the intact copies taken above. error_prefix
    // is compared over its own length, so what follows it, such as the rest of an "open " message,
    // may vary.
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string error_prefix;
    };
    const Case cases[] = {
        {"flipped bit",
         [&] {
             std::string c = chunk;
             // Flipping one bit keeps the length, so this case reaches the content check. The
             // longer chunk below fails against the manifest instead, with another message.
             c[0] ^= 1;
             spit(chunk_path, c);
         },
         "damaged: chunk " + key + " does not match its content"},
        {"missing chunk", [&] { fs::remove(chunk_path); }, "open "},
        {"longer chunk", [&] { spit(chunk_path, chunk + "x"); },
         "damaged: chunk " + key + " is not what the manifest says"},
        {"letter after state", [&] { spit(set.folder / "state.json", state + "x"); },
         "damaged: journal state: "},
        {"wrong format",
         [&] {
             std::string t = state;
             t.replace(t.find("\"corvel\""), 8, "\"suite\"");
             spit(set.folder / "state.json", t);
         },
         "a project file of suite, not corvel"},
        {"too new",
         [&] {
             std::string t = state;
             // The 26 characters cover both fields. Version 3 readable from 2 is refused, and the
             // message names 2, the lowest format a reader must know, and not 3.
             t.replace(t.find("\"version\":1,\"min_reader\":1"), 26,
                       "\"version\":3,\"min_reader\":2");
             spit(set.folder / "state.json", t);
         },
         "needs a newer version (format 2)"},
        {"min reader above version",
         [&] {
             std::string t = state;
             t.replace(t.find("\"min_reader\":1"), 14, "\"min_reader\":2");
             spit(set.folder / "state.json", t);
         },
         "damaged: version 1 readable from 2"},
        {"no document",
         [&] {
             std::string t = state;
             // Cuts from the comma before document to the comma before the outer parts, so the
             // text stays valid JSON. The second search runs from the end because the manifest has
             // a parts object too.
             auto a = t.find(",\"document\":");
             auto b = t.rfind(",\"parts\":{\"notes\"");
             t.erase(a, b - a);
             spit(set.folder / "state.json", t);
         },
         "damaged: journal state: missing field `document`"},
    };
    for (const auto& c : cases) {
        c.damage();
        auto r = read_journal_state(set.folder);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().message().substr(0, c.error_prefix.size()), c.error_prefix) << c.name;
        // Puts both files back, whichever was damaged, so the cases stay independent. The read
        // after the loop confirms that the restored journal is good.
        spit(set.folder / "state.json", state);
        spit(chunk_path, chunk);
    }
    EXPECT_TRUE(read_journal_state(set.folder).ok());
}

TEST(JournalReader, LimitsPassAtTheEdgeAndFailPastIt) {
    TempDir d;
    auto set = open_chunk_set_at(d.path / "j").value();
    JournalState s;
    s.document = Json(0);
    s.add_chunk("bin", bytes_of(std::string(100, 'a')));
    s.add_chunk("bin", bytes_of(std::string(50, 'b')));
    ASSERT_TRUE(write_journal(set, s).ok());
    auto state_size = fs::file_size(set.folder / "state.json");

    // The limits are the bytes of state.json, the number of chunks, the bytes of one chunk and the
    // bytes of all chunks. Here each equals the journal's own value, with 100 + 50 = 150 for the
    // last, so limits are inclusive. The lines below lower one at a time.
    EXPECT_TRUE(read_journal_state(set.folder, {state_size, 2, 100, 150}).ok());
    EXPECT_EQ(read_journal_state(set.folder, {state_size - 1, 2, 100, 150}).error().message(),
              "over a limit: " + (set.folder / "state.json").string() + " is " +
                  std::to_string(state_size) + " bytes");
    EXPECT_EQ(read_journal_state(set.folder, {state_size, 1, 100, 150}).error().message(),
              "over a limit: 2 chunks");
    EXPECT_EQ(
        read_journal_state(set.folder, {state_size, 2, 100, 149}).error().message().substr(0, 14),
        "over a limit: ");
    EXPECT_EQ(read_journal_state(set.folder, {state_size, 2, 99, 150}).error().kind,
              JournalError::Kind::OverLimit);
}

// A journal folder whose state file or a chunk is a pipe, or a link to a device that never ends:
// the read fails at once naming the entry, waits for no writer and reads none of the device, and
// the same journal reads again once the entry is a file again.
TEST(JournalReader, EntriesThatAreNotPlainFilesFailAtOnce) {
    TempDir d;
    auto set = open_chunk_set_at(d.path / "j").value();
    JournalState s = sample_state(1);
    ASSERT_TRUE(write_journal(set, s).ok());
    const fs::path state_path = set.folder / "state.json";
    const fs::path chunk_path =
        set.folder / "chunks" /
        (s.chunks.begin()->first.text() + "." + s.chunks.begin()->second.kind);
    const fs::path fifo = d.path / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        fs::path entry;
        fs::path link_to;  // the entry becomes a link to it; the pipe itself when empty
    } cases[] = {
        {"state as a pipe", state_path, {}},
        {"state linked to a device", state_path, "/dev/zero"},
        {"chunk as a pipe", chunk_path, {}},
        {"chunk linked to a device", chunk_path, "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = slurp(c.entry);
        fs::remove(c.entry);
        if (c.link_to.empty())
            ASSERT_EQ(::mkfifo(c.entry.c_str(), 0600), 0);
        else
            fs::create_symlink(c.link_to, c.entry);
        // Limits of a few megabytes, so that a reader that did read the device ends soon too.
        const JournalLimits limits{1 << 20, 100, 1 << 20, 1 << 22};
        // Stays empty if the read succeeds, so the assertion after the call also catches a reader
        // that accepts the entry.
        std::optional<JournalError> error;
        ASSERT_TRUE(test_support::ends_soon(
            [&] {
                auto r = read_journal_state(set.folder, limits);
                if (!r) error = r.error();
            },
            c.link_to.empty() ? c.entry : fifo));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, JournalError::Kind::Io);
        EXPECT_EQ(error->message(), c.entry.string() + " is not a regular file");
        // The entry has to go before the content is put back: opening the pipe for writing would
        // wait for a reader, and writing through the link would go to the device.
        fs::remove(c.entry);
        spit(c.entry, kept);
        EXPECT_TRUE(read_journal_state(set.folder).ok());
    }
}

TEST(JournalCheck, VersionRules) {
    auto entries = [](std::uint32_t version, std::uint32_t min_reader) {
        ContainerEntries e;
        e.manifest = R"({"format":"corvel","version":)" + std::to_string(version) +
                     R"(,"min_reader":)" + std::to_string(min_reader) +
                     R"(,"app_version":"9","created":0,"modified":0})";
        e.document = "{}";
        return e;
    };
    // Version 0 is refused although min_reader is not above it, so this is a separate rule from
    // the one that turns down version 1 readable from 2.
    EXPECT_EQ(check_journal(entries(0, 0)).error().message(), "damaged: version 0 readable from 0");
    EXPECT_EQ(check_journal(entries(3, 2)).error().message(), "needs a newer version (format 2)");
    // A newer format that allows older readers is accepted, with keep_version set and the version
    // still 3. For version 1 the flag is false.
    auto v3 = check_journal(entries(3, 1)).value();
    EXPECT_TRUE(v3.keep_version);
    EXPECT_EQ(v3.version, 3u);
    EXPECT_FALSE(check_journal(entries(1, 1)).value().keep_version);
    ContainerEntries none;
    EXPECT_EQ(check_journal(none).error().message(), "damaged: no manifest");
}

// A writer killed at any moment leaves either the old journal or the new one, never a mix.
TEST(JournalWriter, KillAtRandomPointsLeavesAReadableJournal) {
    TempDir d;
    const fs::path folder = d.path / "j";
    {
        // Generation 0 is complete before the first fork, so a child killed before it finishes any
        // write still leaves a journal to read.
        auto set = open_chunk_set_at(folder).value();
        ASSERT_TRUE(write_journal(set, sample_state(0)).ok());
    }
    // The seed fixes the delays, 1000 to 20999 microseconds, but where in a write the kill lands
    // still depends on scheduling.
    std::mt19937 rng(42);
    for (int round = 0; round < 20; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            auto set = open_chunk_set_at(folder).value();
            for (int g = 1;; ++g) {
                JournalState s = sample_state(g);
                // A big chunk keeps the writer inside a write often.
                s.add_chunk("tile",
                            bytes_of(std::string(200000, char('a' + g % 26)) + std::to_string(g)));
                (void)write_journal(set, s);
            }
        }
        ::usleep(1000 + rng() % 20000);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        auto r = read_journal_state(folder);
        ASSERT_TRUE(r.ok()) << "round " << round << ": " << r.error().message();
        // The generation in the document tells which chunk must be beside it. If state.json came
        // from write 4, the chunk tile-b-4 has to be there, and at() throws if it is not.
        int g = r->document["generation"].get<int>();
        EXPECT_EQ(*r->chunks.at(ChunkId::of(*bytes_of("tile-b-" + std::to_string(g)))).bytes,
                  *bytes_of("tile-b-" + std::to_string(g)));
    }
}

#include "support/corpus.h"

TEST(JournalCheck, FuzzCorpusReplays) {
    test_support::replay_corpus("journal_check", [](const std::uint8_t* d, std::size_t n) {
        std::string s(reinterpret_cast<const char*>(d), n);
        // Text before the first newline is the manifest and the rest is the document. Without a
        // newline the whole input is the manifest and the document keeps its default.
        auto a = s.find('\n');
        ContainerEntries e;
        e.manifest = s.substr(0, a);
        if (a != std::string::npos) e.document = s.substr(a + 1);
        (void)check_journal(std::move(e));
    });
}

#include <thread>

// Two writers on one folder (a background journal and the quit-time one) take turns, so the
// folder always holds every chunk its state names.
TEST(JournalWriter, TwoWritersOnOneFolderTakeTurns) {
    TempDir d;
    const fs::path folder = d.path / "j";
    std::vector<std::thread> writers;
    for (int t = 0; t < 2; ++t)
        writers.emplace_back([&, t] {
            auto set = open_chunk_set_at(folder).value();
            // One thread writes generations 0 to 14 and the other 100 to 114, so their tile-b
            // chunks never coincide. Without turns, one writer's removal of old chunks could take
            // a file the other's state names.
            for (int g = 0; g < 15; ++g) (void)write_journal(set, sample_state(t * 100 + g));
        });
    for (auto& w : writers) w.join();
    auto r = read_journal_state(folder);
    ASSERT_TRUE(r.ok()) << r.error().message();
}

TEST(JournalWriter, RefusesWhatTheReaderWouldRefuse) {
    TempDir d;
    auto set = open_chunk_set_at(d.path / "j").value();
    JournalState s;
    s.document = Json(0);
    // Chunk ids come from the content, so each chunk needs bytes of its own. The numbers 0 to
    // 200000 give 200001 different ones.
    for (int i = 0; i < 200001; ++i) s.add_chunk("bin", bytes_of(std::to_string(i)));
    auto r = write_journal(set, s);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "over a limit: 200001 chunks");
    EXPECT_FALSE(fs::exists(set.folder / "state.json"));
}
