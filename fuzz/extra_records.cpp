// The records a document keeps inside itself: the layer extra block, resources 4077 and 4078.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/doc_extra.h"
#include "records/layer_extra.h"
#include "records/saved_channels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    // The same bytes go to all three readers, and a JSON writer runs only on a record that parsed.
    if (auto e = records::parse_layer_extra(bytes)) (void)records::layer_extra_json(*e);
    if (auto d = records::parse_doc_extra(bytes)) (void)records::doc_extra_json(*d);
    auto channels =
        records::read_saved_channels({{records::kSavedChannelsResource,
                                       std::make_shared<const std::vector<std::uint8_t>>(bytes)}});
    // The remainder keeps each requested side below 64 whatever the record claims: a width of 130
    // asks for 2, while 40 stays 40.
    for (const auto& c : channels)
        (void)records::load_saved_channel(c, c.width % 64, c.height % 64);
    return 0;
}
