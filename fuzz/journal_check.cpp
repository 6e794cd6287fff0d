// Fuzzes the check of a container's entries: the first line is the manifest, the second the
// document, the rest one chunk (kind "bin").
#include <cstddef>
#include <cstdint>
#include <string>

#include "corvel_app/document/journal.h"

using namespace corvel_app::document;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    auto a = s.find('\n');
    auto b = a == std::string::npos ? a : s.find('\n', a + 1);
    ContainerEntries e;
    e.manifest = s.substr(0, a);
    if (a != std::string::npos)
        e.document = s.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    if (b != std::string::npos) {
        auto bytes =
            std::make_shared<const std::vector<std::uint8_t>>(s.begin() + long(b) + 1, s.end());
        e.chunks[ChunkId::of(*bytes)] = JournalChunk{"bin", bytes};
    }
    (void)check_journal(std::move(e));
    return 0;
}
