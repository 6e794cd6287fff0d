#pragma once
// The one network step of an update check: fetch the signed update information, prove its
// signature, check every offered entry and decide whether a newer release exists here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shell/update/download_error.h"
#include "shell/update/http_agent.h"
#include "shell/update/update_info.h"
#include "shell/update/update_keys.h"

namespace shell::update {

// This build's entry in the manifest's "files" and in the user agent.
inline constexpr std::string_view platform_key = "linux-x64";
inline constexpr std::uint64_t max_update_information_bytes = 65'536;
inline constexpr std::uint64_t max_asset_size = 2'147'483'648ull;
// The whole fetch ends after this, so a check can never hang.
inline constexpr std::chrono::seconds update_fetch_deadline{120};

struct UpdateOffer {
    UpdateVersion version;
    std::string url;
    std::string sha256;
    std::uint64_t size = 0;
    std::optional<std::string> notes;
    friend bool operator==(const UpdateOffer&, const UpdateOffer&) = default;
};

struct UpToDate {
    friend bool operator==(const UpToDate&, const UpToDate&) = default;
};
struct Available {
    UpdateOffer offer;
    friend bool operator==(const Available&, const Available&) = default;
};
struct Failed {
    UpdateError error;
    friend bool operator==(const Failed&, const Failed&) = default;
};
using UpdateCheckOutcome = std::variant<UpToDate, Available, Failed>;

struct FetchOptions {
    // The Part's limits with the fetch deadline; tests shorten them and add a test CA.
    HttpAgentOptions http = [] {
        HttpAgentOptions o;
        o.limits.total = update_fetch_deadline;
        return o;
    }();
    // Asked during the transfer; true ends the fetch with Cancelled.
    std::function<bool()> cancelled;
};

// "<short name>/<program version> (linux-x64)".
std::string update_user_agent();

// Blocks for the whole exchange. Touches no file and logs nothing.
UpdateCheckOutcome fetch_update_manifest(const UpdateSource& source,
                                         const FetchOptions& options = {});

// The checks after the download, in their fixed order; the first failing one decides.
UpdateCheckOutcome verify_update_information(std::string_view body, const UpdateSource& source);

}  // namespace shell::update
