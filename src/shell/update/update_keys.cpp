#include "shell/update/update_keys.h"

#include <sodium.h>

#include "common/utf8.h"
#include "shell/update/update_info.h"

namespace shell::update {
namespace {

// The built-in values are kept masked so that they do not stand in the binary as plain text;
// they are unmasked for each use only.
constexpr std::uint8_t mask_byte(std::size_t i) {
    return std::uint8_t((i * 167u + 91u) ^ (i >> 3) ^ 0xA5u);
}

template <std::size_t N>
struct Masked {
    std::array<std::uint8_t, N - 1> bytes{};
    constexpr explicit Masked(const char (&text)[N]) {
        for (std::size_t i = 0; i + 1 < N; ++i)
            bytes[i] = std::uint8_t(std::uint8_t(text[i]) ^ mask_byte(i));
    }
    std::string reveal() const {
        std::string out(bytes.size(), '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = char(bytes[i] ^ mask_byte(i));
        return out;
    }
};

constexpr Masked key_text("orvane-2026a:8J69VXREMw8+RHl5ri4qJqPdmBprKyPToTE5l5cHPjg=\n");
static_assert(sizeof(key_text.bytes) == 58);

constexpr Masked signing_context("orvane-corvel-update-signed-01");
static_assert(sizeof(signing_context.bytes) == 30);

#ifdef LUMARA_UPDATE_ADDRESS
constexpr Masked address(LUMARA_UPDATE_ADDRESS);
#endif

// Decodes one UTF-8 scalar at `i`; 0xFFFD for a broken sequence (the text was checked before).
char32_t next_scalar(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t v = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    ++i;
    for (; extra > 0 && i < s.size(); --extra, ++i)
        v = (v << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return v;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Trims Unicode white space at both ends.
std::string_view trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t j = begin;
        if (!is_white_space(next_scalar(s, j))) break;
        begin = j;
    }
    std::size_t end = begin;
    for (std::size_t i = begin; i < s.size();) {
        const bool space = is_white_space(next_scalar(s, i));
        if (!space) end = i;
    }
    return s.substr(begin, end - begin);
}

}  // namespace

std::optional<UpdateSource> update_source_from(std::optional<std::string> address,
                                               std::string_view text) {
    if (!address) return std::nullopt;
    if (!common::is_valid_utf8(text)) text = {};
    if (sodium_init() < 0) return std::nullopt;
    UpdateSource source;
    source.address = std::move(*address);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const auto key = decode_base64(trim(line.substr(colon + 1)));
        if (!key || key->size() != 32) return std::nullopt;
        // Also refuses points of small order and points outside the prime-order group.
        if (crypto_core_ed25519_is_valid_point(key->data()) != 1) return std::nullopt;
        UpdateKey k;
        k.id = std::string(trim(line.substr(0, colon)));
        std::copy(key->begin(), key->end(), k.public_key.begin());
        source.keys.push_back(std::move(k));
    }
    if (source.keys.empty()) return std::nullopt;
    return source;
}

std::string built_in_key_text() {
    return key_text.reveal();
}

std::optional<std::string> built_in_update_address() {
#ifdef LUMARA_UPDATE_ADDRESS
    std::string a = address.reveal();
    if (!a.empty()) return a;
#endif
    return std::nullopt;
}

std::optional<UpdateSource> parse_update_key() {
    return update_source_from(built_in_update_address(), built_in_key_text());
}

bool update_key_usable() {
    return parse_update_key().has_value();
}

std::array<std::uint8_t, 30> update_signing_context() {
    const std::string s = signing_context.reveal();
    std::array<std::uint8_t, 30> out{};
    std::copy(s.begin(), s.end(), out.begin());
    return out;
}

}  // namespace shell::update
