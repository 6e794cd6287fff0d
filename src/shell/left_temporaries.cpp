/*
 * Keeps a record on disk of temporaries being written, so that a later run can delete those left
 * behind. The ledger writes one note per temporary, holding its device, inode and absolute path,
 * and returns the note's own path as the handle that removes it. The cleanup reads these notes
 * back and deletes a temporary only if the file at that path still fits its note. Both sides share
 * the "temporaries" folder name, the ".note" extension and the note format.
 */
#include "shell/left_temporaries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "shell/file_helpers.h"

namespace shell {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view note_head = "lumara temporary 1\n";
constexpr std::size_t note_limit = 16384;

struct Note {
    std::uint64_t device = 0, inode = 0;
    fs::path path;
};

// "lumara temporary 1", a line "device inode", then the path's bytes to the end.
std::string note_text(const Note& n) {
    // The path comes last and has no terminator, so it may contain spaces or even line breaks.
    return std::string(note_head) + std::to_string(n.device) + " " + std::to_string(n.inode) +
           "\n" + n.path.string();
}

// Strict inverse of note_text: a wrong header, a missing line break or stray characters around the
// numbers give none. For the line "2049 131" the first number must stop exactly at the space and
// the second at the line's end.
std::optional<Note> read_note(const fs::path& file) {
    auto read = read_text_limited(file, note_limit);
    if (!read) return std::nullopt;
    const std::string& text = *read;
    if (text.compare(0, note_head.size(), note_head) != 0) return std::nullopt;
    const std::size_t line = note_head.size();
    const std::size_t end = text.find('\n', line);
    if (end == std::string::npos) return std::nullopt;
    Note n;
    const char* p = text.data() + line;
    const char* stop = text.data() + end;
    auto a = std::from_chars(p, stop, n.device);
    if (a.ec != std::errc{} || a.ptr == stop || *a.ptr != ' ') return std::nullopt;
    auto b = std::from_chars(a.ptr + 1, stop, n.inode);
    if (b.ec != std::errc{} || b.ptr != stop) return std::nullopt;
    n.path = text.substr(end + 1);
    // A relative path would be resolved against the working directory of the process that cleans
    // up, not of the one that wrote the note.
    if (n.path.empty() || !n.path.is_absolute()) return std::nullopt;
    return n;
}

// "." + 6 letters or digits + ".tmp", the only names a replacement gives its temporary.
bool is_temporary_name(const std::string& n) {
    // ".a1B2c3.tmp" passes: 1 + 6 + 4 = 11 characters. The size is tested first, which keeps the
    // later indexing in range.
    if (n.size() != 11 || n[0] != '.' || n.compare(7, 4, ".tmp") != 0) return false;
    for (std::size_t i = 1; i < 7; ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

class FolderLedger final : public common::TemporaryLedger {
  public:
    explicit FolderLedger(fs::path folder) : folder_(std::move(folder)) {}

    std::optional<std::string> note(const fs::path& temporary, std::uint64_t device,
                                    std::uint64_t inode) override {
        std::error_code ec;
        const fs::path absolute = fs::absolute(temporary, ec);
        if (ec) return std::nullopt;
        // The folder is created on the first note, so an instance that never saves leaves none.
        if (!common::create_folders(folder_)) return std::nullopt;
        auto name = common::random_hex(8);
        if (!name) return std::nullopt;
        const fs::path file = folder_ / (*name + ".note");
        if (!common::write_file_atomically(file, note_text({device, inode, absolute}), 0600))
            return std::nullopt;
        return file.string();
    }

    // Deletes the note only; the temporary itself is not touched.
    void forget(const std::string& handle) override { ::unlink(handle.c_str()); }

  private:
    fs::path folder_;
};

}  // namespace

std::shared_ptr<common::TemporaryLedger> temporary_ledger_in(const fs::path& instance_folder) {
    return std::make_shared<FolderLedger>(instance_folder / "temporaries");
}

void remove_left_temporaries(const fs::path& instance_folder) {
    const fs::path folder = instance_folder / "temporaries";
    // The notes are collected before any is deleted, because changing a folder during iteration
    // leaves it open which entries are still seen.
    std::vector<fs::path> notes;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        // symlink_status does not follow links, so a link named like a note is skipped.
        if (fs::is_regular_file(it->symlink_status(fec)) && it->path().extension() == ".note")
            notes.push_back(it->path());
    }
    for (const fs::path& file : notes) {
        if (auto n = read_note(file)) {
            struct stat st {};
            // lstat likewise looks at the path itself, not at a link's target. Comparing device
            // and inode spares a different file that has since taken the same path.
            if (::lstat(n->path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                std::uint64_t(st.st_dev) == n->device && std::uint64_t(st.st_ino) == n->inode &&
                is_temporary_name(n->path.filename().string()))
                ::unlink(n->path.c_str());
        }
        ::unlink(file.c_str());
    }
    ::rmdir(folder.c_str());
}

}  // namespace shell
