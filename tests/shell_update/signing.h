/*
 * Builds signed update envelopes for tests. A signer makes its own key pair, hands the public half
 * to an UpdateSource and signs manifest text with the secret half. The manifest travels in base64
 * inside the envelope, so the signed bytes stay exactly as they were whatever the JSON around them
 * looks like.
 */
#pragma once
// A test signing key and the envelopes it signs, built the way the signing side must build them.
#include <sodium.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shell/update/update_keys.h"

namespace test_update {

inline std::string base64(const std::vector<std::uint8_t>& bytes) {
    // The length from sodium includes the closing NUL. For a 32-byte key it is 45, and the resize
    // below leaves 44 characters.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}
inline std::string base64(std::string_view text) {
    return base64(std::vector<std::uint8_t>(text.begin(), text.end()));
}

struct TestSigner {
    std::string id = "test-key-1";
    std::array<std::uint8_t, 32> public_key{};
    std::array<std::uint8_t, 64> secret_key{};

    // Each signer gets a fresh random pair under the same default id, so two signers can stand for
    // the right and the wrong key with one name. sodium_init returns a negative value only on
    // failure; repeated calls are fine.
    TestSigner() {
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(public_key.data(), secret_key.data());
    }

    std::string key_line() const {
        return id + ":" + base64(std::vector<std::uint8_t>(public_key.begin(), public_key.end()));
    }

    // The source trusts this signer's key alone.
    shell::update::UpdateSource source(std::string address, bool allow_local = false) const {
        shell::update::UpdateSource s;
        s.address = std::move(address);
        s.keys.push_back({id, public_key});
        s.allow_local = allow_local;
        return s;
    }

    // The signature over `prefix` followed by the manifest bytes.
    std::vector<std::uint8_t> sign(std::string_view manifest, bool with_context = true) const {
        std::vector<std::uint8_t> message;
        // The context goes in front of the manifest and the signature covers both. Passing false
        // signs the bare manifest, which gives a signature over a different message.
        if (with_context) {
            const auto context = shell::update::update_signing_context();
            message.assign(context.begin(), context.end());
        }
        message.insert(message.end(), manifest.begin(), manifest.end());
        std::vector<std::uint8_t> sig(crypto_sign_BYTES);
        crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(),
                             secret_key.data());
        return sig;
    }

    std::string envelope(std::string_view manifest) const {
        return envelope_with(manifest, id, base64(sign(manifest)));
    }
    // Takes the key id and signature as given, so a test can pair a manifest with values that do
    // not belong to it. Both go into the JSON unescaped.
    static std::string envelope_with(std::string_view manifest, std::string_view key,
                                     std::string_view signature) {
        return "{\"manifest\":\"" + base64(manifest) + "\",\"key\":\"" + std::string(key) +
               "\",\"signature\":\"" + std::string(signature) + "\"}";
    }
};

// A manifest for this product offering `version` with a sound asset per platform key.
inline std::string manifest_json(std::string_view version,
                                 std::vector<std::string> platforms = {"linux-x64"},
                                 std::string_view notes_member = "",
                                 std::string_view product = "orvane-corvel",
                                 std::string_view format = "1") {
    std::string files;
    for (const std::string& p : platforms) {
        if (!files.empty()) files += ",";
        files += "\"" + p + "\":{\"url\":\"https://example.invalid/" + p + ".tar\",\"sha256\":\"" +
                 std::string(64, 'a') + "\",\"size\":1234}";
    }
    // The format is written without quotes, so "1" becomes a JSON number. The notes member is
    // inserted raw after the version and must bring its own leading comma, as in ,"notes":"x".
    return "{\"format\":" + std::string(format) + ",\"product\":\"" + std::string(product) +
           "\",\"version\":\"" + std::string(version) + "\"" + std::string(notes_member) +
           ",\"files\":{" + files + "}}";
}

}  // namespace test_update
