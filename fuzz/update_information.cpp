// Bodies served as update information, stamps and key texts: the readers never crash, and
// what they accept holds its own rules (canonical Base64 re-encodes to the same text, a
// version reads back as itself, an offer is always for a newer version over HTTPS).
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/app_record.h"
#include "shell/update/update_check.h"
#include "shell/update/update_fetch.h"
#include "shell/update/update_info.h"
#include "shell/update/update_keys.h"

namespace {

// The fuzz key: the seed of all zeros, so corpus files can be signed with it.
shell::update::UpdateSource fuzz_source() {
    static const shell::update::UpdateSource source = [] {
        if (sodium_init() < 0) std::abort();
        shell::set_app(shell::lumara_app_record());
        unsigned char seed[32] = {}, pk[32], sk[64];
        crypto_sign_seed_keypair(pk, sk, seed);
        shell::update::UpdateSource s;
        s.address = "https://example.invalid/update.json";
        shell::update::UpdateKey k;
        k.id = "fuzz";
        std::copy(pk, pk + 32, k.public_key.begin());
        s.keys.push_back(k);
        return s;
    }();
    return source;
}

std::string encode(const std::vector<std::uint8_t>& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace shell::update;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const UpdateSource& source = fuzz_source();

    const UpdateCheckOutcome outcome = verify_update_information(text, source);
    if (const auto* a = std::get_if<Available>(&outcome)) {
        if (!(a->offer.version > *parse_update_version("1.2.1")) ||
            !url_allowed(false, a->offer.url) || a->offer.size == 0 ||
            a->offer.size > max_asset_size)
            std::abort();
    }
    (void)read_update_manifest(text);
    (void)parse_update_stamp(text);
    (void)update_source_from(std::string("https://x"), text);
    if (const auto b = decode_base64(text); b && encode(*b) != text) std::abort();
    if (const auto v = parse_update_version(text)) {
        const std::string back = std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
                                 std::to_string(v->patch);
        if (back != text) std::abort();
    }
    return 0;
}
