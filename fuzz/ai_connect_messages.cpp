// Frame bodies from the AI Connect socket, and tool arguments from assistants: the readers
// never crash, and whatever they accept is written back in a form they accept again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ai_connect/wire.h"
#include "corvel_app/ai/tool_args.h"

namespace {

template <class R>
void read_args(const common::Json& j) {
    (void)corvel_app::ai::read_tool_args<R>(j);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    if (auto c = ai_connect::read_client_message(body); c.ok())
        if (!ai_connect::read_client_message(ai_connect::encode_client_message(c.value())).ok())
            std::abort();
    if (auto s = ai_connect::read_server_message(body); s.ok())
        if (!ai_connect::read_server_message(ai_connect::encode_server_message(s.value())).ok())
            std::abort();
    if (auto j = common::parse_json_strict(body); j.ok()) {
        using namespace corvel_app::ai;
        read_args<NoArgs>(j.value());
        read_args<SelectLayerArgs>(j.value());
        read_args<AdjustArgs>(j.value());
        read_args<FilterArgs>(j.value());
        read_args<SizeArgs>(j.value());
        read_args<CropArgs>(j.value());
        read_args<TextArgs>(j.value());
        read_args<TurnArgs>(j.value());
        read_args<ExportArgs>(j.value());
    }
    return 0;
}
