// A guide's "Show me": the sample picture opens from the samples folder, never from the copy
// built into the program, so whatever the guide has the user do lands on a file of their own.
// One copy serves every later "Show me"; the start screen's sample cards make a new one each.
#include <string>

#include "common/log.h"
#include "corvel_app/editor/files.h"
#include "shell/home/builtin_samples.h"
#include "shell/home/samples.h"

namespace corvel_app::editor {

void FilesPart::open_sample(std::string_view key, FileCallback opened) {
    const shell::home::BuiltinSample* found = nullptr;
    for (const shell::home::BuiltinSample& b : shell::home::builtin_samples())
        if (b.key == key) found = &b;
    if (!found) return;
    const std::optional<std::filesystem::path> folder = shell::home::samples_folder_path();
    if (!folder) return;
    const shell::home::StemAndExtension name = shell::home::split_file_name(found->file_name);
    std::optional<std::filesystem::path> copy =
        shell::home::find_file_by_stem_prefix(name.stem, name.extension, *folder);
    if (!copy) {
        shell::home::SamplePicture sample;
        sample.key = std::string(found->key);
        sample.file_name = std::string(found->file_name);
        sample.contents = found->contents;
        auto made = shell::home::copy_sample_to_samples_dir(sample, *folder);
        if (!made.ok()) {
            common::log_warn("corvel_app::editor", "sample " + sample.key + ": " + made.error());
            return;
        }
        copy = *made;
    }
    open_document_file(*copy, std::nullopt, std::move(opened));
}

}  // namespace corvel_app::editor
