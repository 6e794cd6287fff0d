#pragma once
// What a document writes through each sink, for comparing the two.
#include <cstdint>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "common/files.h"
#include "psd/writer_document.h"
#include "support/temp_folder.h"

namespace psd_test {

inline std::vector<std::uint8_t> memory_sink_bytes(const raster::Document& doc,
                                                   const psd::PsdEncodeBudget& budget = {}) {
    psd::PsdMemorySink sink;
    auto st = psd::write_psd_document(doc, sink, budget);
    EXPECT_TRUE(st.ok()) << (st.ok() ? "" : st.error().message());
    return sink.take();
}

// Written through the save's sink into a replacement of a file, committed and read back.
inline std::vector<std::uint8_t> file_sink_bytes(const raster::Document& doc,
                                                 const psd::PsdEncodeBudget& budget = {}) {
    test_support::TempFolder dir("lumara-psd-sink");
    const std::filesystem::path target = dir.path / "written.psd";
    auto file = common::FileReplacement::begin(target, common::ReplacementOptions{});
    EXPECT_TRUE(file.ok());
    if (!file) return {};
    {
        psd::PsdReplacementSink sink(*file);
        EXPECT_TRUE(psd::write_psd_document(doc, sink, budget).ok());
        EXPECT_TRUE(sink.flush().ok());
    }
    EXPECT_TRUE(file->commit().ok());
    const std::string bytes = test_support::read_file(target);
    return {bytes.begin(), bytes.end()};
}

}  // namespace psd_test
