#include "shell/update/update_fetch.h"

#include <sodium.h>

#include "common/version.h"
#include "shell/app_record.h"

namespace shell::update {
namespace {

Failed failed(UpdateError e) {
    return Failed{std::move(e)};
}

bool lower_hex_sha256(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string update_user_agent() {
    return std::string(app().short_name) + "/" + std::string(common::program_version) + " (" +
           std::string(platform_key) + ")";
}

UpdateCheckOutcome verify_update_information(std::string_view body, const UpdateSource& source) {
    auto envelope = read_update_envelope(body);
    if (!envelope) return failed(UpdateError::unreadable(envelope.error()));

    const UpdateKey* key = nullptr;
    for (const UpdateKey& k : source.keys)
        if (k.id == envelope->key) {
            key = &k;
            break;
        }
    if (!key) return failed(UpdateError::unknown_key());

    const auto signature = decode_base64(envelope->signature);
    if (!signature || signature->size() != crypto_sign_BYTES)
        return failed(UpdateError::bad_signature());
    const auto manifest_bytes = decode_base64(envelope->manifest);
    if (!manifest_bytes) return failed(UpdateError::unreadable("manifest is not base64"));

    const auto context = update_signing_context();
    std::vector<std::uint8_t> message(context.begin(), context.end());
    message.insert(message.end(), manifest_bytes->begin(), manifest_bytes->end());
    // libsodium's verification is the strict one: canonical S, R and the key not of small order.
    if (sodium_init() < 0 ||
        crypto_sign_verify_detached(signature->data(), message.data(), message.size(),
                                    key->public_key.data()) != 0)
        return failed(UpdateError::bad_signature());

    const std::string_view text(reinterpret_cast<const char*>(manifest_bytes->data()),
                                manifest_bytes->size());
    auto manifest = read_update_manifest(text);
    if (!manifest) return failed(UpdateError::unreadable(manifest.error()));
    if (manifest->format != 1)
        return failed(UpdateError::unreadable("format " + std::to_string(manifest->format)));
    if (manifest->product != app().short_name) return failed(UpdateError::other_product());
    const auto offered = parse_update_version(manifest->version);
    if (!offered) return failed(UpdateError::unreadable("version " + manifest->version));

    // Every entry must be sound, also those of other platforms: a bad one means a bad manifest.
    for (const auto& [platform, asset] : manifest->files) {
        if (!url_allowed(source.allow_local, asset.url)) return failed(UpdateError::not_https());
        if (!lower_hex_sha256(asset.sha256)) return failed(UpdateError::unreadable("sha256"));
        if (asset.size == 0 || asset.size > max_asset_size)
            return failed(UpdateError::unreadable("size"));
    }

    if (*offered <= *parse_update_version(common::program_version)) return UpToDate{};
    const auto here = manifest->files.find(std::string(platform_key));
    if (here == manifest->files.end()) return UpToDate{};
    UpdateOffer offer;
    offer.version = *offered;
    offer.url = here->second.url;
    offer.sha256 = here->second.sha256;
    offer.size = here->second.size;
    offer.notes = manifest->notes;
    return Available{std::move(offer)};
}

UpdateCheckOutcome fetch_update_manifest(const UpdateSource& source, const FetchOptions& options) {
    const HttpAgent agent = build_http_agent(update_user_agent(), source.allow_local, options.http);
    if (!url_allowed(source.allow_local, source.address)) return failed(UpdateError::not_https());

    HttpRequest request;
    request.headers = {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}};
    request.max_body = max_update_information_bytes;
    request.cancelled = options.cancelled;
    auto response = agent.get(source.address, request);
    if (!response) {
        switch (response.error().kind) {
            case HttpErrorKind::TooLarge:
                return failed(UpdateError::unreadable("too large"));
            case HttpErrorKind::Cancelled:
                return failed(UpdateError::cancelled());
            default:
                return failed(UpdateError::network(response.error().text));
        }
    }
    if (response->status != 200) return failed(UpdateError::http_status(response->status));
    return verify_update_information(response->body, source);
}

}  // namespace shell::update
