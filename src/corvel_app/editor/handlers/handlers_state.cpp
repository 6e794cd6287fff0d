// The handlers' slot on the hub: filled at the first use, so an editor whose handlers never ran
// holds nothing for them.
#include "corvel_app/editor/handlers/handlers_state.h"

namespace corvel_app::editor::handlers {

HandlersState& state(std::shared_ptr<HandlersState>& slot) {
    if (!slot) slot = std::make_shared<HandlersState>();
    return *slot;
}

const HandlersState& state(const std::shared_ptr<HandlersState>& slot) {
    static const HandlersState fresh{};
    return slot ? *slot : fresh;
}

}  // namespace corvel_app::editor::handlers
