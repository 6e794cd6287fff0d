// What the user reads when a save ends: the reason names the user's file and says why in words,
// never the hidden temporary's name or the system's own English; a written file that lost
// something on the way (its other names, its owner) says so.
#include "corvel_app/editor/handlers/save_messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "l10n/l10n.h"
#include "support/temp_folder.h"

namespace corvel_app::editor::handlers {
namespace save_messages_test {
namespace {

namespace fs = std::filesystem;
using corvel_app::file_tasks::SaveFailure;
using Kind = common::FileFailure::Kind;
using Step = SaveFailure::Step;

// Checks the words a user reads after a save by building SaveFailure values by hand and handing
// them to save_failure_reason and save_outcome with a target path. file_failure makes the failures
// of the file step and plants a temporary's path in their text, so a reason that repeated that
// text would be caught. The language is a shared setting, so every test sets it through
// LanguageGuard before asking for a text. The tests cover the English reasons, their translations,
// and the notice of a save that did write its file.
SaveFailure file_failure(Kind kind, int errnum) {
    SaveFailure f;
    f.step = Step::file;
    f.file = {kind, errnum, "create /home/u/Pictures/.09qQs6.tmp: " + std::string("text")};
    f.text = f.file.text;
    return f;
}

// The initializer of old runs before the constructor's body, so it holds the language from before
// the change. The destructor puts it back even when an ASSERT returns from the test early, and
// later tests keep their language.
struct LanguageGuard {
    std::uint8_t old = l10n::ui_language();
    explicit LanguageGuard(std::uint8_t l) { l10n::set_ui_language(l); }
    ~LanguageGuard() { l10n::set_ui_language(old); }
};

TEST(SaveMessages, EveryFailureNamesTheFileAndSaysWhyInWords) {
    LanguageGuard english(0);
    const fs::path target = "/home/u/Pictures/photo.psd";
    // The step outranks the error number: EACCES at the file step speaks of the folder, but here
    // it must give the sentence about the backup copy. The text stays empty, so the reason cannot
    // come from it.
    SaveFailure backup;
    backup.step = Step::backup;
    backup.file = {Kind::system, EACCES, {}};
    SaveFailure lost;
    lost.step = Step::picture;
    lost.picture = raster::ImageWriteError::lost_pixels({"Sky", "Layer 2"});
    SaveFailure lost_meanwhile;
    lost_meanwhile.step = Step::picture;
    // This phrase goes in where layer names go, yet the expected reason shows it without quotation
    // marks and without the advice to undo or delete a layer.
    lost_meanwhile.picture = raster::ImageWriteError::lost_pixels({"an earlier edit"});
    SaveFailure lost_braced = lost;
    // If the finished sentence were searched for placeholders again, this layer name would be
    // replaced by some other value.
    lost_braced.picture = raster::ImageWriteError::lost_pixels({"{name}"});
    SaveFailure layers;
    layers.step = Step::picture;
    layers.picture =
        raster::ImageWriteError::write_failed("a PSD holds at most 32767 layers and group markers");
    // The kind decides before the number: EACCES as Kind::system blames the folder, but as
    // Kind::read_only the file itself, and ENOENT differs in the same way between system and
    // vanished. EXDEV shows the fallback for a number with no sentence of its own, which prints
    // the number, 18 on Linux.
    struct Case {
        SaveFailure failure;
        const char* reason;
    } cases[] = {
        {file_failure(Kind::system, EROFS), "photo.psd is on a disk that cannot be written to"},
        {file_failure(Kind::system, ENOSPC), "the disk of photo.psd is full"},
        {file_failure(Kind::system, EDQUOT), "the disk of photo.psd is full"},
        {file_failure(Kind::system, EFBIG), "photo.psd would be larger than the disk allows"},
        {file_failure(Kind::system, ENOENT), "the folder of photo.psd does not exist"},
        {file_failure(Kind::system, EACCES), "you may not write into the folder of photo.psd"},
        {file_failure(Kind::system, ENAMETOOLONG), "the name photo.psd is too long for the disk"},
        {file_failure(Kind::system, EIO), "the disk reported an error while photo.psd was written"},
        {file_failure(Kind::system, EXDEV), "the system could not write photo.psd (error 18)"},
        {file_failure(Kind::is_folder, EISDIR), "photo.psd is a folder"},
        {file_failure(Kind::read_only, EACCES), "photo.psd is read-only"},
        {file_failure(Kind::vanished, ENOENT),
         "photo.psd was moved or deleted while it was being saved"},
        {backup, "the backup copy of photo.psd could not be made"},
        {lost,
         "some pixels of “Sky”, “Layer 2” could not be read back from the scratch file. Undo to a "
         "step from before they were lost, or delete the layer, to save the picture."},
        // Lost while the file was made, in no layer: nothing the user can undo or delete.
        {lost_meanwhile,
         "some pixels of an earlier edit could not be read back from the scratch file"},
        // A layer's name is the user's own, never a placeholder of the text.
        {lost_braced,
         "some pixels of “{name}” could not be read back from the scratch file. Undo to a step "
         "from before they were lost, or delete the layer, to save the picture."},
        {layers, "photo.psd would hold more layers and groups than a PSD file can"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string reason = save_failure_reason(c.failure, target);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(reason.find(".tmp"), std::string::npos);
        // The two flags are the lost hard links and the lost owner, both off here. With a failure
        // present the outcome must carry the same reason as the direct call. The ASSERT stops the
        // test before an empty optional is dereferenced.
        const SaveOutcome out = save_outcome({c.failure, false, false}, target);
        ASSERT_TRUE(out.error);
        EXPECT_EQ(*out.error, reason);
    }
}

// The reasons in the user's language, the names of layers in that language's quotation marks.
TEST(SaveMessages, ReasonsSpeakTheUsersLanguage) {
    const fs::path target = "/home/u/Bilder/foto.psd";
    SaveFailure lost;
    lost.step = Step::picture;
    lost.picture = raster::ImageWriteError::lost_pixels({"Himmel", "Ebene 2"});
    const SaveFailure read_only_disk = file_failure(Kind::system, EROFS);
    // Lost in no layer: the edit it was lost in is named in the user's words, not in English.
    SaveFailure lost_meanwhile;
    lost_meanwhile.step = Step::picture;
    lost_meanwhile.picture = raster::ImageWriteError::lost_pixels({"an earlier edit"});
    struct Case {
        std::uint8_t language;
        // A reference, so the failures are locals declared ahead of the table and outlive it; two
        // failures can then serve several languages without copies.
        const SaveFailure& failure;
        const char* reason;
    } cases[] = {
        {1, read_only_disk,
         "foto.psd liegt auf einem Datenträger, der nicht beschrieben werden kann"},
        {2, read_only_disk, "foto.psd se trouve sur un disque où l’on ne peut pas écrire"},
        {6, read_only_disk, "foto.psd se află pe un disc pe care nu se poate scrie"},
        {1, lost,
         "einige Pixel von „Himmel“, „Ebene 2“ konnten nicht aus der Auslagerungsdatei gelesen "
         "werden. Machen Sie die Schritte bis vor den Verlust rückgängig oder löschen Sie die "
         "Ebene, um das Bild zu speichern."},
        {2, lost,
         "certains pixels de « Himmel », « Ebene 2 » n’ont pas pu être relus depuis le fichier "
         "d’échange. Annulez jusqu’à une étape antérieure à la perte, ou supprimez le calque, pour "
         "enregistrer l’image."},
        {5, lost,
         "niektoré pixely vrstiev „Himmel“, „Ebene 2“ sa nepodarilo načítať z odkladacieho "
         "súboru. Ak chcete obrázok uložiť, vráťte späť kroky až pred stratu alebo odstráňte "
         "vrstvu."},
        {1, lost_meanwhile,
         "einige Pixel einer früheren Bearbeitung konnten nicht aus der Auslagerungsdatei gelesen "
         "werden"},
        {2, lost_meanwhile,
         "certains pixels d’une modification antérieure n’ont pas pu être relus depuis le fichier "
         "d’échange"},
        {3, lost_meanwhile,
         "algunos píxeles de una edición anterior no se pudieron volver a leer del archivo "
         "temporal"},
        {4, lost_meanwhile,
         "egy korábbi szerkesztés néhány képpontját nem sikerült visszaolvasni a munkafájlból"},
        {5, lost_meanwhile,
         "niektoré pixely z predchádzajúcej úpravy sa nepodarilo načítať z odkladacieho súboru"},
        {6, lost_meanwhile,
         "unii pixeli dintr-o editare anterioară nu au putut fi citiți din fișierul de lucru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Lives for one pass of the loop, so the former language is back before the next row sets
        // its own. The reason has to be built inside this scope.
        LanguageGuard language(c.language);
        EXPECT_EQ(save_failure_reason(c.failure, target), c.reason);
    }
}

TEST(SaveMessages, AWrittenFileSaysWhatItsOtherNamesOrOwnerLost) {
    LanguageGuard english(0);
    const fs::path target = "/srv/shared/photo.psd";
    struct Case {
        bool hard_link, owner;
        std::optional<std::string> notice;
    } cases[] = {
        {false, false, std::nullopt},
        {true, false,
         "Saved photo.psd. Its other names (hard links) still show the former picture."},
        {false, true,
         "Saved photo.psd. It now belongs to you: its former owner or group could not be kept."},
    };
    for (const Case& c : cases) {
        // No failure means the file was written, so error stays empty and the flags alone decide
        // the notice.
        const SaveOutcome out = save_outcome({std::nullopt, c.hard_link, c.owner}, target);
        EXPECT_FALSE(out.error);
        // Compares two optionals: the first row demands that there is no notice at all, and an
        // empty string would not pass.
        EXPECT_EQ(out.written_notice, c.notice);
    }
}

}  // namespace
}  // namespace save_messages_test
}  // namespace corvel_app::editor::handlers
