#pragma once
// The assistants' real settings files behind the AI Connect page.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ai_connect/assistant_config.h"
#include "shell/ai/assistant_page.h"

namespace shell::ai {

class AssistantFiles final : public ClientConfigs {
  public:
    // The folders come from `environment` and the command from `program` at every call, so a
    // changed $CODEX_HOME shows at the next look.
    AssistantFiles(
        std::string server_name,
        std::function<ai_connect::FolderEnvironment()> environment =
            ai_connect::FolderEnvironment::current,
        std::function<std::optional<std::filesystem::path>()> program = running_program_path);

    std::optional<ServerEntry> server_entry() override;
    ClientState detect(AssistantClient c, const ServerEntry& entry) override;
    common::Status<std::string> set_up(AssistantClient c, const ServerEntry& entry) override;
    common::Status<std::string> remove(AssistantClient c, const ServerEntry& entry) override;

  private:
    std::string server_name_;
    std::function<ai_connect::FolderEnvironment()> environment_;
    std::function<std::optional<std::filesystem::path>()> program_;
};

}  // namespace shell::ai
