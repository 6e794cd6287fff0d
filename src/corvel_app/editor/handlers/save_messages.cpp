/*
 * Puts the end of a save into sentences for the user. save_outcome turns a report into either an
 * error or a notice about the written file. For an error, save_failure_reason goes by the step
 * that failed: picture problems are worded by picture_reason, and file problems by
 * file_failure_reason, which leaves system error numbers to system_reason. The sentences come from
 * the language tables, and their placeholders are filled here.
 */
#include "corvel_app/editor/handlers/save_messages.h"

#include <cerrno>
#include <string>
#include <vector>

#include "l10n/file_task_texts.h"

namespace corvel_app::editor::handlers {
namespace fs = std::filesystem;

namespace {

// A path that ends in a separator has no file name, so the folder's own is used: "/home/pictures/"
// gives "pictures". A bare "/" has neither and is shown whole.
std::string file_name(const fs::path& target) {
    fs::path name = target.filename();
    if (name.empty()) name = target.parent_path().filename();
    return name.empty() ? target.string() : name.string();
}

// Related codes share one text, and a code without a case gets the general one. The text comes
// back unfilled; file_failure_reason puts in the name and the code.
std::string_view system_reason(const l10n::FileTaskTexts& t, int errnum) {
    switch (errnum) {
        case ENOENT:
        case ENOTDIR:
            return t.save_folder_missing;
        case EACCES:
        case EPERM:
            return t.save_no_permission;
        case EROFS:
            return t.save_read_only_disk;
        case ENOSPC:
        case EDQUOT:
            return t.save_disk_full;
        case EFBIG:
            return t.save_too_large;
        case EISDIR:
            return t.save_is_folder;
        case ENAMETOOLONG:
            return t.save_name_too_long;
        case EIO:
            return t.save_disk_error;
        default:
            return t.save_system_error;
    }
}

// Lost pixels come back as a finished sentence, the other reasons as raw texts that the caller
// still has to fill. The layer limit is recognised by words inside the error's own text, so
// rewording that message where it is made would turn this case into the general one.
std::string picture_reason(const raster::ImageWriteError& e) {
    const auto& t = l10n::file_tasks();
    using Kind = raster::ImageWriteError::Kind;
    if (e.kind == Kind::lost_pixels) return lost_pixels_reason(e, LostPixelsRefused::save);
    // The one limit of the form a PSB file does not lift.
    if (e.text.find("layers and group markers") != std::string::npos)
        return std::string(t.save_too_many_layers);
    return std::string(t.save_not_as_psd);
}

}  // namespace

std::string lost_pixels_reason(const raster::ImageWriteError& e, LostPixelsRefused refused,
                               std::optional<int> language) {
    // A given language is looked up in the table directly; without one the texts of the UI
    // language apply.
    const auto& t = language ? l10n::file_task_table.in(*language) : l10n::file_tasks();
    // Lost while the file was made, in no layer: nothing the user can undo or delete.
    if (e.layers == std::vector<std::string>{"an earlier edit"})
        return std::string(t.save_lost_pixels_earlier_edit);
    // Each name is filled into its own small text and the results are joined with commas, so two
    // layers give two such pieces with one ", " between them.
    std::string layers;
    for (std::size_t i = 0; i < e.layers.size(); ++i) {
        if (i) layers += ", ";
        layers += l10n::fill_placeholders(t.save_lost_pixels_layer, {{"name", e.layers[i]}});
    }
    // The file keeps being refused until the lost pixels are gone from the picture: say once how.
    const std::string_view remedy = refused == LostPixelsRefused::save
                                        ? t.save_lost_pixels_remedy
                                        : t.export_lost_pixels_remedy;
    // The full stop between the sentence and the remedy is added here, not taken from the texts.
    return l10n::fill_placeholders(t.save_lost_pixels, {{"layers", layers}}) + ". " +
           std::string(remedy);
}

std::string file_failure_reason(const common::FileFailure& failure, const fs::path& target,
                                std::optional<int> language) {
    using Kind = common::FileFailure::Kind;
    const auto& t = language ? l10n::file_task_table.in(*language) : l10n::file_tasks();
    std::string_view text;
    switch (failure.kind) {
        case Kind::is_folder:
            text = t.save_is_folder;
            break;
        case Kind::read_only:
            text = t.save_read_only_file;
            break;
        case Kind::vanished:
            text = t.save_vanished;
            break;
        // Only these two kinds are explained by the error number; the others have a fixed text
        // whatever errnum holds.
        case Kind::system:
        case Kind::closed:
            text = system_reason(t, failure.errnum);
            break;
    }
    return l10n::fill_placeholders(
        text, {{"name", file_name(target)}, {"code", std::to_string(failure.errnum)}});
}

// Backup and picture failures return from inside the switch; only the file step falls out of it to
// the shared wording at the end. No language is passed on, so the reason is in the UI language.
std::string save_failure_reason(const corvel_app::file_tasks::SaveFailure& failure,
                                const fs::path& target) {
    using Step = corvel_app::file_tasks::SaveFailure::Step;
    switch (failure.step) {
        case Step::backup:
            return l10n::fill_placeholders(
                l10n::file_tasks().save_backup_failed,
                {{"name", file_name(target)}, {"code", std::to_string(failure.file.errnum)}});
        case Step::picture:
            // The layers' own names are not the text's placeholders.
            if (failure.picture.kind == raster::ImageWriteError::Kind::lost_pixels)
                return picture_reason(failure.picture);
            // Here picture_reason has returned a raw text, so the file name goes in now.
            return l10n::fill_placeholders(picture_reason(failure.picture),
                                           {{"name", file_name(target)}});
        case Step::file:
            break;
    }
    return file_failure_reason(failure.file, target);
}

SaveOutcome save_outcome(const corvel_app::file_tasks::SaveReport& report, const fs::path& target) {
    SaveOutcome out;
    // A failure returns before the notices are looked at, so error and written_notice are never
    // both set.
    if (report.failure) {
        out.error = save_failure_reason(*report.failure, target);
        return out;
    }
    const auto& t = l10n::file_tasks();
    // One notice at most: when a hard link was split and the ownership was lost too, only the link
    // is mentioned.
    if (report.hard_link_split)
        out.written_notice =
            l10n::fill_placeholders(t.saved_hard_link, {{"name", file_name(target)}});
    else if (report.ownership_lost)
        out.written_notice =
            l10n::fill_placeholders(t.saved_owner_lost, {{"name", file_name(target)}});
    return out;
}

}  // namespace corvel_app::editor::handlers
