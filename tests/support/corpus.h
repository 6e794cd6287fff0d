#pragma once
// Replays a fuzz corpus in the normal test suite: every file of fuzz/corpus/<target>/ is
// handed to `fn` as bytes. The fuzz entry point and the replay call the same function.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

inline std::filesystem::path source_dir() {
    if (const char* s = std::getenv("LUMARA_SOURCE_DIR")) return s;
#ifdef LUMARA_SOURCE_DIR
    return LUMARA_SOURCE_DIR;
#else
    return std::filesystem::current_path();
#endif
}

// Returns the number of files replayed.
template <class F>
std::size_t replay_corpus(const std::string& target, F&& fn) {
    std::size_t n = 0;
    auto dir = source_dir() / "fuzz" / "corpus" / target;
    if (!std::filesystem::is_directory(dir)) return 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
        fn(bytes.data(), bytes.size());
        ++n;
    }
    return n;
}

}  // namespace test_support
