/*
 * Turns the TOML manifest into a ModelCatalogue and answers lookups on it. parse_model_manifest()
 * works in two passes: read_model() and read_file() pull typed values out through a TableReader,
 * which refuses unknown keys, and then the rules that span several fields or models are checked on
 * the finished list. The first problem ends the parse with a message that says where it is.
 * model_catalogue() does this once for the built-in text and keeps the result until the process
 * ends. The functions at the end choose files by platform and follow a model's `needs` one step.
 */
#include "models/catalogue.h"

#include <array>
#include <limits>

#include <toml++/toml.h>

#include "models/detail/text_util.h"
#include "shell/crash.h"

namespace models {
namespace {

// The position of a name is the numeric value of its ModelKind: read_model() casts the index to
// the enum and model_kind_name() casts back. A new kind must take the same place in both, and the
// array size and the modulus below must grow with it.
constexpr std::array<std::string_view, 6> kind_names = {"speech",   "subject",   "people",
                                                        "language", "translate", "runtime"};

using Fail = common::Err<ModelError>;
Fail fail(std::string what) {
    return common::err(ModelError::manifest(std::move(what)));
}

// Reads one table with a fixed set of keys; every access records the key so that the keys the
// record does not name can be refused afterwards.
class TableReader {
  public:
    // Keeps a reference to the table, so the table must outlive the reader. `where` is put in
    // front of each message, for example "model 2: file 1: ".
    TableReader(const toml::table& t, std::string where) : t_(t), where_(std::move(where)) {}

    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }

    // Returns nothing both for an absent optional key and after an error, so a caller's value_or()
    // default may stand in for a failed read. Values count only once ok() has been checked.
    std::optional<std::string> string(std::string_view key, bool required) {
        const toml::node* n = lookup(key, required);
        if (!n) return std::nullopt;
        if (!n->is_string()) return wrong(key, "a string"), std::nullopt;
        return n->value<std::string>();
    }

    // Both bounds are allowed values, and the casts in the callers rely on them: a value that
    // passed 0 to 255 fits a std::uint8_t unchanged.
    std::optional<std::int64_t> integer(std::string_view key, bool required, std::int64_t lo,
                                        std::int64_t hi) {
        const toml::node* n = lookup(key, required);
        if (!n) return std::nullopt;
        if (!n->is_integer()) return wrong(key, "an integer"), std::nullopt;
        std::int64_t v = *n->value<std::int64_t>();
        if (v < lo || v > hi) {
            set(where_ + "key `" + std::string(key) + "`: " + std::to_string(v) +
                " is out of range " + std::to_string(lo) + " to " + std::to_string(hi));
            return std::nullopt;
        }
        return v;
    }

    // The key is always required, so a null result means that the reader holds an error. Callers
    // check ok() before they use the pointer.
    const toml::array* table_array(std::string_view key) {
        const toml::node* n = lookup(key, true);
        if (!n) return nullptr;
        const toml::array* a = n->as_array();
        // An empty array is let through separately because toml++ does not count it as an array of
        // tables; the limits on counts are applied later, in parse_model_manifest().
        if (!a || (!a->empty() && !a->is_array_of_tables()))
            return wrong(key, "an array of tables"), nullptr;
        return a;
    }

    // Refuses every key that was not asked for.
    void finish() {
        // Must run after the last read, since a key not yet asked for would count as unknown. An
        // earlier error is kept and makes this check needless.
        if (!ok()) return;
        for (const auto& [k, v] : t_) {
            (void)v;
            bool known = false;
            for (const auto& s : seen_) known = known || s == k.str();
            if (!known) return set(where_ + "unknown key `" + std::string(k.str()) + "`");
        }
    }

  private:
    const toml::node* lookup(std::string_view key, bool required) {
        // Recorded before anything can return, so that an optional key is known to finish()
        // whether or not the table has it.
        seen_.emplace_back(key);
        // After the first error each further read yields nothing, which lets callers read all
        // fields in a row and check once.
        if (!ok()) return nullptr;
        const toml::node* n = t_.get(key);
        if (!n && required) set(where_ + "missing key `" + std::string(key) + "`");
        return n;
    }
    void wrong(std::string_view key, std::string_view want) {
        set(where_ + "key `" + std::string(key) + "`: expected " + std::string(want));
    }
    void set(std::string e) {
        // Only the first error is kept, so the message names the earliest problem found.
        if (error_.empty()) error_ = std::move(e);
    }

    const toml::table& t_;
    std::string where_;
    std::vector<std::string> seen_;
    std::string error_;
};

// An id has 1 to 48 characters out of lower-case letters, digits and hyphens: "speech-base"
// passes, "Speech" and "speech_base" do not.
bool id_ok(std::string_view s) {
    if (s.empty() || s.size() > 48) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// Allows no slash, backslash or leading dot, so a name is a single path component and can be
// neither "." nor "..".
bool name_ok(std::string_view s) {
    if (s.empty() || s.size() > 96 || s[0] == '.') return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

// Exactly 64 hexadecimal digits, in lower case only; the same digest written with capitals is
// refused.
bool sha_ok(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Checks keys, types and the sign of the size. The rules for names, digests and the largest size
// are applied by parse_model_manifest(), which also knows the neighbouring files.
common::Result<ModelFile, std::string> read_file(const toml::table& t, const std::string& where) {
    TableReader r(t, where);
    ModelFile f;
    f.name = r.string("name", true).value_or("");
    f.platform = r.string("platform", false);
    f.size = static_cast<std::uint64_t>(
        r.integer("size", true, 0, std::numeric_limits<std::int64_t>::max()).value_or(0));
    f.sha256 = r.string("sha256", true).value_or("");
    f.upstream = r.string("upstream", false);
    f.archive = r.string("archive", false);
    f.archive_sha256 = r.string("archive_sha256", false);
    f.member = r.string("member", false);
    r.finish();
    if (!r.ok()) return common::err(r.error());
    return f;
}

common::Result<Model, std::string> read_model(const toml::table& t, const std::string& where) {
    TableReader r(t, where);
    Model m;
    m.id = r.string("id", true).value_or("");
    m.name = r.string("name", true).value_or("");
    m.version = r.string("version", true).value_or("");
    // An unknown kind is reported at once, before the later keys are read; a missing or mistyped
    // one is left to the reader's own error below.
    if (auto kind = r.string("kind", true)) {
        bool found = false;
        for (std::size_t i = 0; i < kind_names.size(); ++i)
            if (kind_names[i] == *kind) m.kind = static_cast<ModelKind>(i), found = true;
        if (!found && r.ok())
            return common::err(where + "key `kind`: unknown model kind `" + *kind + "`");
    }
    m.quality = static_cast<std::uint8_t>(r.integer("quality", false, 0, 255).value_or(0));
    m.needs = r.string("needs", false);
    m.licence = r.string("licence", true).value_or("");
    m.weights_licence = r.string("weights_licence", true).value_or("");
    m.project = r.string("project", true).value_or("");
    m.source = r.string("source", true).value_or("");
    const toml::array* files = r.table_array("file");
    r.finish();
    // Has to come before the loop: `files` is null when the reader has failed.
    if (!r.ok()) return common::err(r.error());
    for (std::size_t i = 0; i < files->size(); ++i) {
        // Counts from 1 in messages. The cast to a table cannot give null, as table_array()
        // accepted only tables as elements.
        auto f = read_file(*(*files)[i].as_table(), where + "file " + std::to_string(i + 1) + ": ");
        if (!f) return common::err(f.error());
        m.files.push_back(std::move(f).value());
    }
    return m;
}

}  // namespace

std::string_view model_kind_name(ModelKind kind) {
    // The modulus keeps the index inside the six names even for a value outside the enum.
    return kind_names[static_cast<std::size_t>(kind) % 6];
}

common::Result<ModelCatalogue, ModelError> parse_model_manifest(std::string_view text) {
    // Checked before parsing, so an oversized text costs no parser work.
    if (text.size() > max_manifest_bytes) return fail("too large");
    // Drops a UTF-8 byte order mark, which some editors put in front of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        const auto& b = e.source().begin;
        return fail(std::string(e.description()) + " at line " + std::to_string(b.line) +
                    " column " + std::to_string(b.column));
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    ModelCatalogue cat;
    {
        TableReader r(root, "");
        // The upper bound is the largest std::uint32_t, so the cast loses nothing; which format is
        // accepted is decided after reading.
        cat.format = static_cast<std::uint32_t>(
            r.integer("format", true, 0, std::numeric_limits<std::uint32_t>::max()).value_or(0));
        cat.base_url = r.string("base_url", true).value_or("");
        const toml::array* models = r.table_array("model");
        r.finish();
        if (!r.ok()) return fail(r.error());
        for (std::size_t i = 0; i < models->size(); ++i) {
            auto m = read_model(*(*models)[i].as_table(), "model " + std::to_string(i + 1) + ": ");
            if (!m) return fail(m.error());
            cat.models.push_back(std::move(m).value());
        }
    }

    if (cat.format != 1) return fail("format " + std::to_string(cat.format));
    const std::string& url = cat.base_url;
    if (url.size() < 8 || url.compare(0, 8, "https://") != 0 || url.back() == '/')
        return fail("base url " + url);
    if (cat.models.empty() || cat.models.size() > 64) return fail("model count");

    const auto& list = cat.models;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Model& m = list[i];
        // Compares with the earlier models only, so each pair is tested once. Ids and names must
        // both be unique; with at most 64 models the nested loop stays short.
        for (std::size_t j = 0; j < i; ++j)
            if (list[j].id == m.id || list[j].name == m.name) return fail(m.id + " twice");
        if (!id_ok(m.id) || !name_ok(m.name) || !name_ok(m.version))
            return fail("names of " + m.id);
        // A needed model must be another model in the list, before or after this one, and must not
        // need anything itself. This rules out cycles and chains, and is_for_this_computer() and
        // download_size() rely on it when they follow `needs` a single step.
        if (m.needs) {
            bool good = *m.needs != m.id;
            if (good) {
                const Model* needed = nullptr;
                for (const Model& o : list)
                    if (o.id == *m.needs) {
                        needed = &o;
                        break;
                    }
                good = needed && !needed->needs;
            }
            if (!good) return fail(m.id + " needs " + *m.needs);
        }
        if (m.files.empty() || m.files.size() > 16) return fail("files of " + m.id);
        for (std::size_t k = 0; k < m.files.size(); ++k) {
            const ModelFile& f = m.files[k];
            // Sizes run from 1 byte to 4294967296 bytes inclusive, that is 4 GiB, so an empty file
            // is refused.
            bool good = name_ok(f.name) && f.size >= 1 && f.size <= 4294967296ull &&
                        sha_ok(f.sha256) && (!f.archive_sha256 || sha_ok(*f.archive_sha256));
            // The same name may appear again for another platform, but not twice with an equal
            // platform value, which includes two entries that name none.
            for (std::size_t j = 0; good && j < k; ++j)
                if (m.files[j].name == f.name && m.files[j].platform == f.platform) good = false;
            if (!good) return fail(f.name + " in " + m.id);
        }
    }
    return cat;
}

const ModelCatalogue& model_catalogue() {
    // A local static is initialised once even when several threads call at the same time.
    static const ModelCatalogue* catalogue = [] {
        std::string_view text = builtin_manifest_text();
        // Invalid UTF-8 is replaced by an empty text, which then fails on the missing `format` key
        // and so ends in the same fatal report as any other bad manifest.
        if (!valid_utf8(text)) text = {};
        auto parsed = parse_model_manifest(text);
        if (!parsed) {
            shell::fatal("models/manifest.toml is checked by a test: " + parsed.error().debug());
        }
        // Lives until the process ends: references into it are handed out freely.
        return new ModelCatalogue(std::move(parsed).value());
    }();
    return *catalogue;
}

// The result points into the caller's vector and is valid only while that vector lives and is not
// changed; an unknown id gives null.
const Model* find_catalogue_model(const std::vector<Model>& catalogue, std::string_view id) {
    for (const Model& m : catalogue)
        if (m.id == id) return &m;
    return nullptr;
}

// A file without a platform belongs to every computer. The manifest's order is kept, and the
// pointers refer to elements of `files`, which must outlive them.
std::vector<const ModelFile*> model_files_for_this_computer(const std::vector<ModelFile>& files) {
    std::vector<const ModelFile*> out;
    for (const ModelFile& f : files)
        if (!f.platform || *f.platform == this_platform) out.push_back(&f);
    return out;
}

// Needs at least one file here for the model and, if it needs another, for that one as well. A
// needed model that the given catalogue lacks makes the answer false.
bool Model::is_for_this_computer(const std::vector<Model>& catalogue) const {
    if (model_files_for_this_computer(files).empty()) return false;
    if (!needs) return true;
    const Model* n = find_catalogue_model(catalogue, *needs);
    return n && !model_files_for_this_computer(n->files).empty();
}

// Adds the needed model's files whether or not they are already on disk. For a parsed catalogue
// the sum is at most 2 x 16 files of 4 GiB, or 128 GiB, far below the 64-bit limit.
std::uint64_t Model::download_size(const std::vector<Model>& catalogue) const {
    std::uint64_t sum = 0;
    for (const ModelFile* f : model_files_for_this_computer(files)) sum += f->size;
    if (needs)
        if (const Model* n = find_catalogue_model(catalogue, *needs))
            for (const ModelFile* f : model_files_for_this_computer(n->files)) sum += f->size;
    return sum;
}

}  // namespace models
