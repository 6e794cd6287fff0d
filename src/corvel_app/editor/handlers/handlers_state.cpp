// The handlers' slot on the hub: filled at the first use, so an editor whose handlers never ran
// holds nothing for them.
#include "corvel_app/editor/handlers/handlers_state.h"

namespace corvel_app::editor::handlers {

HandlersState& state(Editor& editor) {
    auto& part = editor.handlers_part();
    if (!part) part = std::make_shared<HandlersState>();
    return *part;
}

const HandlersState& state(const Editor& editor) {
    static const HandlersState fresh{};
    const auto& part = editor.handlers_part();
    return part ? *part : fresh;
}

}  // namespace corvel_app::editor::handlers
