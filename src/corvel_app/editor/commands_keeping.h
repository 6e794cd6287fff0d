#pragma once
// Where the commands keep what they remember between calls (the filter Repeat Filter runs again,
// their step jobs): a slot of the hub that the commands fill at their first use. The editor
// implements it; the commands' state is reached through this instead of the whole editor. UI
// thread only.
#include <memory>

namespace corvel_app::editor {

namespace commands {
struct CommandsState;
}

class CommandsKeeping {
  public:
    virtual std::shared_ptr<commands::CommandsState>& commands_part() = 0;
    virtual const std::shared_ptr<commands::CommandsState>& commands_part() const = 0;

    virtual ~CommandsKeeping() = default;
};

}  // namespace corvel_app::editor
