// Journal writes and reads of a picture-sized container, beside a plain write of the same bytes.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include <benchmark/benchmark.h>

#include "corvel_app/document/journal.h"

using namespace corvel_app::document;
namespace fs = std::filesystem;

namespace {

// 24 megapixels of RGBA u8 in 256 x 256 tiles, for `layers` layers: 375 tiles a layer.
JournalState make_state(int layers, int seed) {
    JournalState s;
    s.document = common::Json::object({{"layers", layers}});
    std::mt19937 rng(seed);
    for (int l = 0; l < layers; ++l)
        for (int t = 0; t < 375; ++t) {
            // The buffer starts zeroed, at 262,144 bytes a tile, and gets one random byte every
            // 4,096, so filling it stays cheap. The first three bytes are then overwritten with
            // the layer and the tile index (tile 300 gives 44 and 1), which keeps any two tiles
            // different for up to 256 layers.
            auto bytes = std::make_shared<std::vector<std::uint8_t>>(256 * 256 * 4);
            for (std::size_t i = 0; i < bytes->size(); i += 4096) (*bytes)[i] = std::uint8_t(rng());
            (*bytes)[0] = std::uint8_t(l);
            (*bytes)[1] = std::uint8_t(t);
            (*bytes)[2] = std::uint8_t(t >> 8);
            s.add_chunk("tile", std::move(bytes));
        }
    return s;
}

std::uint64_t state_bytes(const JournalState& s) {
    std::uint64_t n = 0;
    for (const auto& [id, c] : s.chunks) n += c.bytes->size();
    return n;
}

fs::path temp_folder() {
    // mkdtemp fills in the X's in place, so the template has to be a writable array. The folder
    // exists on return, and each caller removes it.
    char tmpl[] = "/var/tmp/lumara-bench-XXXXXX";
    return ::mkdtemp(tmpl);
}

// Each round opens its set in a fresh folder, so no round finds chunks left by an earlier one.
// Making and removing the folder are outside the timing.
void BM_FirstJournal(benchmark::State& st) {
    JournalState s = make_state(int(st.range(0)), 1);
    for (auto _ : st) {
        st.PauseTiming();
        fs::path dir = temp_folder();
        auto set = open_chunk_set_at(dir / "j").value();
        st.ResumeTiming();
        benchmark::DoNotOptimize(write_journal(set, s));
        st.PauseTiming();
        fs::remove_all(dir);
        st.ResumeTiming();
    }
    st.SetBytesProcessed(std::int64_t(st.iterations() * state_bytes(s)));
}

void BM_RejournalAfterOneTile(benchmark::State& st) {
    JournalState s = make_state(int(st.range(0)), 1);
    fs::path dir = temp_folder();
    // This first write is untimed: it fills the folder, so that the loop measures writes into a
    // set that already holds a journal.
    auto set = open_chunk_set_at(dir / "j").value();
    (void)write_journal(set, s);
    int g = 0;
    for (auto _ : st) {
        st.PauseTiming();
        // Every round starts again from the unchanged `s`, so the differences from it do not pile
        // up. One chunk is dropped and one added, filled with the round's number, which matches
        // neither the tiles of `s` nor an earlier round's.
        JournalState next = s;
        auto changed =
            std::make_shared<std::vector<std::uint8_t>>(256 * 256 * 4, std::uint8_t(++g));
        next.chunks.erase(next.chunks.begin());
        next.add_chunk("tile", changed);
        st.ResumeTiming();
        benchmark::DoNotOptimize(write_journal(set, next));
    }
    fs::remove_all(dir);
}

// The journal is written once, untimed, and every round reads that same folder, so the system's
// file cache may serve the reads.
void BM_RecoveryRead(benchmark::State& st) {
    JournalState s = make_state(int(st.range(0)), 1);
    fs::path dir = temp_folder();
    auto set = open_chunk_set_at(dir / "j").value();
    (void)write_journal(set, s);
    for (auto _ : st) benchmark::DoNotOptimize(read_journal_state(set.folder));
    st.SetBytesProcessed(std::int64_t(st.iterations() * state_bytes(s)));
    fs::remove_all(dir);
}

// Baseline: the same bytes written as plain files with one fsync each.
void BM_PlainWriteBaseline(benchmark::State& st) {
    JournalState s = make_state(int(st.range(0)), 1);
    for (auto _ : st) {
        st.PauseTiming();
        fs::path dir = temp_folder();
        st.ResumeTiming();
        int i = 0;
        for (const auto& [id, c] : s.chunks) {
            int fd = ::open((dir / std::to_string(i++)).c_str(), O_WRONLY | O_CREAT, 0600);
            benchmark::DoNotOptimize(::write(fd, c.bytes->data(), c.bytes->size()));
            ::fsync(fd);
            ::close(fd);
        }
        st.PauseTiming();
        fs::remove_all(dir);
        st.ResumeTiming();
    }
    st.SetBytesProcessed(std::int64_t(st.iterations() * state_bytes(s)));
}

}  // namespace

// 20 layers make 7,500 tiles, about 1.97 GB a round, hence the small fixed iteration counts.
BENCHMARK(BM_PlainWriteBaseline)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FirstJournal)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RejournalAfterOneTile)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecoveryRead)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);
