#pragma once
// What a document writes through each sink, for comparing the two.
#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "psd/writer_document.h"

namespace psd_test {

inline std::vector<std::uint8_t> memory_sink_bytes(const raster::Document& doc,
                                                   const psd::PsdEncodeBudget& budget = {}) {
    psd::PsdMemorySink sink;
    auto st = psd::write_psd_document(doc, sink, budget);
    EXPECT_TRUE(st.ok()) << (st.ok() ? "" : st.error().message());
    return sink.take();
}

// Written through a file sink into a temporary file and read back.
inline std::vector<std::uint8_t> file_sink_bytes(const raster::Document& doc,
                                                 const psd::PsdEncodeBudget& budget = {}) {
    std::FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    {
        psd::PsdFileSink sink(f);
        EXPECT_TRUE(psd::write_psd_document(doc, sink, budget).ok());
        EXPECT_TRUE(sink.flush().ok());
    }
    std::fseek(f, 0, SEEK_END);
    std::vector<std::uint8_t> out(std::size_t(std::ftell(f)));
    std::rewind(f);
    out.resize(std::fread(out.data(), 1, out.size(), f));
    std::fclose(f);
    return out;
}

}  // namespace psd_test
