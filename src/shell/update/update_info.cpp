#include "shell/update/update_info.h"

#include <sodium.h>

#include "shell/update/detail/record_json.h"

namespace shell::update {
namespace {

using common::Json;
using detail::RecordJson;
using Path = std::vector<std::string>;

std::string invalid_type(const Json& v, std::string_view expected) {
    return "invalid type: " + detail::record_kind(v) + ", expected " + std::string(expected);
}

common::Result<std::string> read_string(const Json& v) {
    if (!v.is_string()) return common::err(invalid_type(v, "a string"));
    return v.get<std::string>();
}

// Maps the members (object form) or the elements (array form) of a record onto its fields.
// `fields` lists the member names in order; `optional` says which may be missing.
class RecordShape {
  public:
    RecordShape(const RecordJson& doc, const Path& path, std::string_view record,
                std::initializer_list<std::string_view> fields,
                std::initializer_list<bool> optional = {})
        : doc_(doc), path_(path), record_(record), fields_(fields), optional_(optional) {}

    // The value of each field, or null where an optional member is missing.
    common::Result<std::vector<const Json*>> read(const Json& v) const {
        std::vector<const Json*> out(fields_.size(), nullptr);
        if (v.is_array()) {
            if (v.size() != fields_.size())
                return common::err("invalid length " + std::to_string(v.size()) +
                                   ", expected struct " + std::string(record_) + " with " +
                                   std::to_string(fields_.size()) + " elements");
            for (std::size_t i = 0; i < fields_.size(); ++i) out[i] = &v[i];
            return out;
        }
        if (!v.is_object()) return common::err(invalid_type(v, "struct " + std::string(record_)));
        if (const std::string* k = doc_.repeat_at(path_)) {
            if (index(*k) < 0) return common::err("unknown field `" + *k + "`");
            return common::err("duplicate field `" + *k + "`");
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            const int i = index(it.key());
            if (i < 0) return common::err("unknown field `" + it.key() + "`");
            out[std::size_t(i)] = &it.value();
        }
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const bool may_miss = i < optional_.size() && optional_[i];
            if (!out[i] && !may_miss)
                return common::err("missing field `" + std::string(fields_[i]) + "`");
        }
        return out;
    }

    Path child(std::size_t field, const Json& v) const {
        Path p = path_;
        p.push_back(v.is_array() ? std::to_string(field) : std::string(fields_[field]));
        return p;
    }

  private:
    int index(std::string_view key) const {
        int i = 0;
        for (std::string_view f : fields_) {
            if (f == key) return i;
            ++i;
        }
        return -1;
    }

    const RecordJson& doc_;
    const Path& path_;
    std::string_view record_;
    std::vector<std::string_view> fields_;
    std::vector<bool> optional_;
};

common::Result<Asset> read_asset(const RecordJson& doc, const Json& v, const Path& path) {
    const RecordShape shape(doc, path, "Asset", {"url", "sha256", "size"});
    auto m = LUMARA_TRY(shape.read(v));
    Asset a;
    a.url = LUMARA_TRY(read_string(*m[0]));
    a.sha256 = LUMARA_TRY(read_string(*m[1]));
    a.size = LUMARA_TRY(detail::record_unsigned(*m[2], UINT64_MAX, "u64"));
    return a;
}

common::Result<Manifest> read_manifest(const RecordJson& doc) {
    const Json& v = doc.value;
    const Path root;
    const RecordShape shape(doc, root, "Manifest",
                            {"format", "product", "version", "notes", "files"},
                            {false, false, false, true, false});
    auto m = LUMARA_TRY(shape.read(v));
    Manifest out;
    out.format =
        static_cast<std::uint32_t>(LUMARA_TRY(detail::record_unsigned(*m[0], UINT32_MAX, "u32")));
    out.product = LUMARA_TRY(read_string(*m[1]));
    out.version = LUMARA_TRY(read_string(*m[2]));
    if (m[3] && !m[3]->is_null()) out.notes = LUMARA_TRY(read_string(*m[3]));
    const Json& files = *m[4];
    if (!files.is_object()) return common::err(invalid_type(files, "a map"));
    const Path files_path = shape.child(4, v);
    for (auto it = files.begin(); it != files.end(); ++it) {
        Path asset_path = files_path;
        asset_path.push_back(it.key());
        out.files[it.key()] = LUMARA_TRY(read_asset(doc, it.value(), asset_path));
    }
    return out;
}

}  // namespace

std::optional<UpdateVersion> parse_update_version(std::string_view text) {
    std::uint32_t parts[3] = {};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? text.find('.', pos) : text.size();
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view part = text.substr(pos, end - pos);
        if (part.empty() || part.size() > 9 || (part.size() > 1 && part[0] == '0'))
            return std::nullopt;
        std::uint32_t n = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + std::uint32_t(c - '0');
        }
        parts[i] = n;
        pos = end + 1;
    }
    return UpdateVersion{parts[0], parts[1], parts[2]};
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    // libsodium 1.0.18 takes some bytes above 0x7F for alphabet characters, so the alphabet is
    // checked here first.
    for (char c : text) {
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
        if (!alphabet) return std::nullopt;
    }
    if (sodium_init() < 0) return std::nullopt;
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(len);
    return out;
}

common::Result<Envelope> read_update_envelope(std::string_view body) {
    const RecordJson doc = LUMARA_TRY(detail::parse_record_json(body));
    const Path root;
    const RecordShape shape(doc, root, "Envelope", {"manifest", "key", "signature"});
    auto m = LUMARA_TRY(shape.read(doc.value));
    Envelope e;
    e.manifest = LUMARA_TRY(read_string(*m[0]));
    e.key = LUMARA_TRY(read_string(*m[1]));
    e.signature = LUMARA_TRY(read_string(*m[2]));
    return e;
}

common::Result<Manifest> read_update_manifest(std::string_view bytes) {
    const RecordJson doc = LUMARA_TRY(detail::parse_record_json(bytes));
    return read_manifest(doc);
}

}  // namespace shell::update
