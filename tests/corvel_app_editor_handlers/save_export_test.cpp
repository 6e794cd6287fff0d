// Saving and quick export through the editor with the real file tasks (files_rig.h).
#include <gtest/gtest.h>

#include "files_rig.h"
#include "raster/tile_pool.h"
#include "support/lost_tile.h"

namespace corvel_app::editor {
namespace save_export_test {
namespace {

using namespace files_rig;
namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

TEST(EditorSave, AFlatPictureAsksInItsFolderOnceThenSavesInPlace) {
    Fixture f;
    Editor::Tab& tab = f.open(f.picture("photo.png"));
    const std::uint32_t id = tab.id;
    f.edit(tab);
    f.editor->files_part().save_document(id, false);
    ASSERT_EQ(f.dialogs.saves.size(), 1u);
    EXPECT_EQ(f.dialogs.saves[0].start, f.dir.path);
    EXPECT_EQ(f.dialogs.saves[0].name, "photo.psd");
    EXPECT_EQ(f.dialogs.saves[0].suffix, "psd");
    f.dialogs.answer_save(f.dir.path / "photo.psd");
    f.executor.drain();
    Editor::Tab& saved = *f.editor->tab_by_id(id);
    EXPECT_TRUE(is_psd(f.dir.path / "photo.psd"));
    EXPECT_EQ(saved.record.name, "photo.psd");
    EXPECT_EQ(saved.record.path, (f.dir.path / "photo.psd").string());
    EXPECT_FALSE(saved.record.save_as_required);
    EXPECT_FALSE(saved.has_unsaved_changes());
    EXPECT_FALSE(saved.first_change_time);
    EXPECT_TRUE(f.editor->journal_part()
                    .of(id)
                    .last_write_time);  // the journal's next interval counts from the save
    EXPECT_EQ(f.removed_entries, std::vector<std::uint32_t>{id});
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices[0], (FileNotice{"Saved photo.psd.", false, {}, {}}));

    // From now on Save writes the PSD without asking.
    f.edit(saved);
    fs::remove(f.dir.path / "photo.psd");
    f.editor->files_part().save_document(id, false);
    EXPECT_TRUE(f.dialogs.saves.empty());
    f.executor.drain();
    EXPECT_TRUE(is_psd(f.dir.path / "photo.psd"));
    EXPECT_FALSE(f.editor->tab_by_id(id)->has_unsaved_changes());
    // Save As still asks, in the same folder.
    f.editor->files_part().save_document(id, true);
    ASSERT_EQ(f.dialogs.saves.size(), 1u);
    EXPECT_EQ(f.dialogs.saves[0].start, f.dir.path);
}

TEST(EditorSave, AnUntitledPictureStartsInPictures) {
    Fixture f;
    f.editor->files_part().save_document(f.changed_picture(std::nullopt).id, false);
    ASSERT_EQ(f.dialogs.saves.size(), 1u);
    EXPECT_EQ(f.dialogs.saves[0].start, f.dir.path / "Pictures");
    EXPECT_EQ(f.dialogs.saves[0].name, "Untitled.psd");
    // Cancelled: nothing written, nothing said.
    f.dialogs.answer_save(std::nullopt);
    f.executor.drain();
    EXPECT_TRUE(f.notices.empty());
    EXPECT_TRUE(f.editor->current_tab()->has_unsaved_changes());
}

TEST(EditorSave, TheChosenNameGetsADocumentExtensionAndAnExistingOneIsAskedAbout) {
    struct Case {
        const char* chosen;
        const char* written;
        bool exists_before;              // a file is at `written` before the save
        bool chooser_confirmed = false;  // the desktop's chooser asked about replacing
        bool asked = exists_before;
    } cases[] = {
        {"copy.PSB", "copy.PSB", false},
        {"copy.png", "copy.psd", false},
        {"copy", "copy.psd", false},
        {"copy.png", "copy.psd", true},
        {"copy.psd", "copy.psd", true},  // the chosen file itself is asked about too
        // The desktop's chooser asked already; a corrected extension names another file.
        {"copy.psd", "copy.psd", true, true, false},
        {"copy.png", "copy.psd", true, true, true},
    };
    for (const Case& c : cases) {
        for (std::size_t answer : {0u, 1u}) {
            SCOPED_TRACE(std::string(c.chosen) + " answer " + std::to_string(answer));
            Fixture f;
            f.changed_picture("photo.png");
            const fs::path written = f.dir.path / c.written;
            if (c.exists_before) write_file(written, "the user's other file");
            f.editor->files_part().save_document(f.editor->current_tab()->id, true);
            f.dialogs.answer_save(ChosenSavePath{f.dir.path / c.chosen, c.chooser_confirmed});
            if (c.asked) {
                ASSERT_EQ(f.prompt.open.size(), 1u);
                const PromptRequest& r = f.prompt.open.front().request;
                EXPECT_EQ(r.message, "“copy.psd” already exists. Replace it?");
                EXPECT_EQ(r.answers, (std::vector<std::string>{"Replace", "Cancel"}));
                f.prompt.answer(answer);
            } else {
                EXPECT_TRUE(f.prompt.open.empty());
            }
            f.executor.drain();
            const bool replaced = !c.asked || answer == 0;
            EXPECT_EQ(is_psd(written), replaced);
            if (!replaced) {
                EXPECT_EQ(read_file(written), "the user's other file");
            }
            EXPECT_EQ(f.editor->current_tab()->has_unsaved_changes(), !replaced);
            EXPECT_EQ(f.editor->current_tab()->record.name, replaced ? c.written : "photo.png");
            if (std::string(c.chosen) != c.written) {
                EXPECT_FALSE(fs::exists(f.dir.path / c.chosen));
            }
        }
    }
}

TEST(EditorSave, AnEditDuringTheWriteKeepsTheTabUnsavedAndUndoFindsTheWrittenStep) {
    Fixture f;
    f.editor->add_document_tab(small_document(), std::string("a.psd"), std::nullopt);
    Editor::Tab* tab = f.editor->current_tab();
    const std::uint32_t id = tab->id;
    tab->record.path = (f.dir.path / "a.psd").string();
    f.edit(*tab);
    f.editor->files_part().save_document(id, false);  // writes step 1
    f.edit(*tab);                                     // step 2, made while the file is written
    f.executor.drain();
    tab = f.editor->tab_by_id(id);
    EXPECT_EQ(f.notice_texts(), std::vector<std::string>{"Saved a.psd."});
    EXPECT_TRUE(tab->has_unsaved_changes());
    EXPECT_TRUE(f.removed_entries.empty());  // the recovery entry keeps the newer work
    // The file holds step 1, not the opened state.
    f.editor->undo_redo(true, Instant{});
    EXPECT_FALSE(tab->has_unsaved_changes());
    f.editor->undo_redo(true, Instant{});
    EXPECT_TRUE(tab->has_unsaved_changes());

    // Undone and replaced by another edit while written: no step matches the file any more.
    f.editor->undo_redo(false, Instant{});  // back on step 1
    f.edit(*tab);                           // step 2 again
    f.editor->files_part().save_document(id, false);
    f.editor->undo_redo(true, Instant{});
    f.edit(*tab);  // replaces the written step 2
    f.executor.drain();
    tab = f.editor->tab_by_id(id);
    EXPECT_FALSE(tab->saved_step);
    EXPECT_TRUE(tab->has_unsaved_changes());
    f.editor->undo_redo(true, Instant{});
    EXPECT_TRUE(tab->has_unsaved_changes());
}

// A save, a place or a dialog that ends after the editor went finds nothing: no notice, no
// recent file, no callback, and nothing is asked.
TEST(EditorSave, WorkThatEndsAfterTheEditorWentIsDropped) {
    struct Case {
        const char* name;
        std::function<void(Fixture&, std::uint32_t tab_id, int& ran)> start;
    };
    const Case cases[] = {
        {"save written",
         [](Fixture& f, std::uint32_t id, int& ran) {
             f.editor->files_part().save_document(id, true, [&ran] { ++ran; });
             f.dialogs.answer_save(f.dir.path / "late.psd");
         }},
        {"save dialog",
         [](Fixture& f, std::uint32_t id, int& ran) {
             f.editor->files_part().save_document(id, true, [&ran] { ++ran; });
         }},
        {"place", [](Fixture& f, std::uint32_t,
                     int&) { f.editor->files_part().place_picture_file(f.picture("b.png")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const std::uint32_t id = f.changed_picture("photo.png").id;
        int ran = 0;
        c.start(f, id, ran);
        std::weak_ptr<Editor> weak = f.editor;
        f.editor.reset();
        EXPECT_TRUE(weak.expired());
        f.executor.drain();
        if (!f.dialogs.saves.empty()) f.dialogs.answer_save(f.dir.path / "late.psd");
        f.executor.drain();
        EXPECT_EQ(ran, 0);
        EXPECT_TRUE(f.notices.empty());
        EXPECT_TRUE(f.recent.empty());
        EXPECT_TRUE(f.prompt.open.empty());
    }
}

TEST(EditorSave, AFailedWriteSaysWhyAndChangesNothing) {
    Fixture f;
    Editor::Tab* tab = &f.changed_picture("photo.png");
    int saved = 0;
    f.editor->files_part().save_document(tab->id, true, [&] { ++saved; });
    f.dialogs.answer_save(f.dir.path / "no such folder" / "photo.psd");
    f.executor.drain();
    EXPECT_EQ(saved, 0);
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_TRUE(f.notices[0].sticky);
    EXPECT_EQ(f.notices[0].text.rfind("The picture could not be saved: ", 0), 0u)
        << f.notices[0].text;
    // The user's file and the reason in words, not the temporary the writer tried to make.
    EXPECT_EQ(f.notices[0].text,
              "The picture could not be saved: the folder of photo.psd does not exist");
    EXPECT_EQ(tab->record.name, "photo.png");
    EXPECT_FALSE(tab->record.path);
    EXPECT_TRUE(tab->has_unsaved_changes());
    EXPECT_TRUE(f.recent.empty());
}

// Saving over a file that has a second name (a hard link) writes a new file under the first
// name; the second keeps the former picture, and the save says so until dismissed.
TEST(EditorSave, SavingOverAHardLinkedFileSaysTheOtherNameKeepsTheFormerPicture) {
    Fixture f;
    Editor::Tab* tab = &f.changed_picture("photo.psd");
    f.editor->files_part().save_document(tab->id, true);
    f.dialogs.answer_save(f.dir.path / "photo.psd");
    f.executor.drain();
    ASSERT_EQ(f.notice_texts(), (std::vector<std::string>{"Saved photo.psd."}));
    const std::string first = read_file(f.dir.path / "photo.psd");
    fs::create_hard_link(f.dir.path / "photo.psd", f.dir.path / "other.psd");
    f.edit(*f.editor->current_tab());
    f.editor->files_part().save_document(f.editor->current_tab()->id, false);
    f.executor.drain();
    ASSERT_EQ(f.notices.size(), 2u);
    EXPECT_EQ(f.notices[1].text,
              "Saved photo.psd. Its other names (hard links) still show the former picture.");
    EXPECT_TRUE(f.notices[1].sticky);
    EXPECT_FALSE(f.editor->current_tab()->has_unsaved_changes());
    EXPECT_EQ(read_file(f.dir.path / "other.psd"), first);
    EXPECT_NE(read_file(f.dir.path / "photo.psd"), first);
}

TEST(EditorSave, KeepsTheOldFileWhenAskedAndFinishesForAClosedTab) {
    Fixture f;
    const fs::path psd = f.dir.path / "a.psd";
    Editor::Tab& tab = f.changed_picture("a.psd");
    tab.record.path = psd.string();
    write_file(psd, "the previous file");
    f.backup = true;
    f.editor->files_part().save_document(tab.id, false);
    // The tab goes while its file is written: the file is still finished and reported.
    f.editor->remove_document_tab(0);
    f.executor.drain();
    EXPECT_TRUE(is_psd(psd));
    EXPECT_EQ(read_file(f.dir.path / "a.bak.psd"), "the previous file");
    EXPECT_EQ(f.notice_texts(), std::vector<std::string>{"Saved a.psd."});
    EXPECT_EQ(f.recent, std::vector<fs::path>{psd});
}

// The prompt's Save wired as the app wires it: the close waits for the file, and a cancelled
// dialog or a failed write never lets it go on.
TEST(EditorSave, TheUnsavedChangesPromptsSaveClosesOnlyOnceWritten) {
    Fixture f;
    const std::uint32_t id = f.changed_picture("photo.png").id;
    int closed = 0;
    for (std::optional<fs::path> chosen :
         {std::optional<fs::path>{}, std::optional(f.dir.path / "gone" / "photo.psd"),
          std::optional(f.dir.path / "photo.psd")}) {
        f.editor->files_part().prompt_save_changes(id, [&] { ++closed; });
        f.prompt.answer(0);
        ASSERT_EQ(f.dialogs.saves.size(), 1u);
        f.dialogs.answer_save(chosen);
        EXPECT_EQ(closed, 0);
        f.executor.drain();
    }
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(is_psd(f.dir.path / "photo.psd"));
    EXPECT_FALSE(f.editor->current_tab()->has_unsaved_changes());
}

// The assistant's side of an export: every answer it got.
struct Answers {
    std::shared_ptr<std::vector<ExportAnswer>> got = std::make_shared<std::vector<ExportAnswer>>();
    std::shared_ptr<ExportReply> reply() {
        auto g = got;
        return std::make_shared<ExportReply>([g](ExportAnswer a) { g->push_back(std::move(a)); });
    }
};

TEST(EditorExport, QuickExportAsPngWritesAPngWhateverExtensionWasTyped) {
    struct Case {
        const char* chosen;
        const char* written;
    } cases[] = {{"out.jpg", "out.png"}, {"out.PNG", "out.PNG"}, {"out", "out.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Fixture f;
        f.editor->add_document_tab(small_document(), std::nullopt, std::nullopt);
        Answers answers;
        f.editor->files_part().export_document(ExportOptions{}, answers.reply());
        ASSERT_EQ(f.dialogs.saves.size(), 1u);
        EXPECT_EQ(f.dialogs.saves[0].start, f.dir.path / "Pictures");
        EXPECT_EQ(f.dialogs.saves[0].name, "Untitled.png");
        EXPECT_EQ(f.dialogs.saves[0].suffix, "png");
        f.dialogs.answer_save(f.dir.path / c.chosen);
        f.executor.drain();
        const fs::path written = f.dir.path / c.written;
        const std::string bytes = read_file(written);
        EXPECT_EQ(bytes.substr(0, 4), "\x89PNG");
        if (std::string(c.chosen) != c.written) {
            EXPECT_FALSE(fs::exists(f.dir.path / c.chosen));
        }
        EXPECT_EQ(
            f.notices,
            (std::vector<FileNotice>{{"Exported " + std::string(c.written) + ".", false, {}, {}}}));
        EXPECT_EQ(*answers.got,
                  (std::vector<ExportAnswer>{{ExportAnswer::Kind::output,
                                              "Exported " + std::string(c.written) + " (" +
                                                  std::to_string(bytes.size()) + " bytes)."}}));
        // An export leaves the tab as it was.
        EXPECT_FALSE(f.editor->current_tab()->record.path);
    }
}

TEST(EditorExport, TheAssistantHearsOfEveryEnd) {
    Fixture f;
    f.editor->add_document_tab(small_document(), std::string("photo.psd"), std::nullopt);
    write_file(f.dir.path / "taken.png", "the user's other file");
    struct Case {
        const char* what;
        std::optional<fs::path> chosen;
        std::optional<std::size_t> replace_answer;
        ExportAnswer::Kind kind;
        std::string text_start;
    } cases[] = {
        {"cancelled dialog", std::nullopt, std::nullopt, ExportAnswer::Kind::cancelled,
         "The user closed it without finishing."},
        {"failed write", f.dir.path / "gone" / "x.png", std::nullopt, ExportAnswer::Kind::failed,
         "The export failed: "},
        {"corrected onto an existing file, kept", f.dir.path / "taken.jpg", 1u,
         ExportAnswer::Kind::cancelled, "The user closed it without finishing."},
        {"corrected onto an existing file, replaced", f.dir.path / "taken.jpg", 0u,
         ExportAnswer::Kind::output, "Exported taken.png ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answers answers;
        f.notices.clear();
        // The running guide's Export step is done by a written file only.
        shell::learn::lesson_progress().set_active_guide(
            shell::RunningGuide{{{"export", "Export a copy"}}, "add-text", "Add text", {}});
        f.editor->files_part().export_document(ExportOptions{}, answers.reply());
        EXPECT_EQ(f.dialogs.saves.front().name, "photo.png");
        f.dialogs.answer_save(c.chosen);
        if (c.replace_answer) {
            ASSERT_EQ(f.prompt.open.size(), 1u);
            EXPECT_EQ(f.prompt.open.front().request.message,
                      "“taken.png” already exists. Replace it?");
            f.prompt.answer(*c.replace_answer);
        }
        f.executor.drain();
        ASSERT_EQ(answers.got->size(), 1u);
        EXPECT_EQ((*answers.got)[0].kind, c.kind);
        EXPECT_EQ((*answers.got)[0].text.rfind(c.text_start, 0), 0u) << (*answers.got)[0].text;
        EXPECT_EQ(shell::learn::lesson_progress().running()->done.contains("export"),
                  c.kind == ExportAnswer::Kind::output);
        shell::learn::lesson_progress().set_active_guide(std::nullopt);
        if (c.kind == ExportAnswer::Kind::failed) {
            ASSERT_EQ(f.notices.size(), 1u);
            EXPECT_TRUE(f.notices[0].sticky);
            EXPECT_EQ(f.notices[0].text.rfind("The export failed: ", 0), 0u);
        }
    }
    EXPECT_EQ(read_file(f.dir.path / "taken.png").substr(0, 4), "\x89PNG");
    // The editor gone while the file is written: the assistant is still answered.
    Answers late;
    f.editor->files_part().export_document(ExportOptions{}, late.reply());
    f.dialogs.answer_save(f.dir.path / "late.png");
    f.editor.reset();
    f.executor.drain();
    EXPECT_EQ(*late.got, (std::vector<ExportAnswer>{{ExportAnswer::Kind::cancelled,
                                                     "The user closed it without finishing."}}));
}

// A refused write is told with the user's file in the words of the user's language, as a
// save's is; the assistant hears the same in English. The hidden temporary is never named.
TEST(EditorExport, AFailedWriteNamesTheUsersFile) {
    Fixture f;
    f.editor->add_document_tab(small_document(), std::string("photo.psd"), std::nullopt);
    write_file(f.dir.path / "locked.png", "the user's file");
    fs::permissions(f.dir.path / "locked.png", fs::perms::owner_read);
    fs::create_directory(f.dir.path / "folder.png");
    struct Case {
        fs::path chosen;
        std::uint8_t language;
        std::string shown;  // after the notice's own start
        std::string english;
    } cases[] = {
        {f.dir.path / "gone" / "x.png", 0, "the folder of x.png does not exist",
         "the folder of x.png does not exist"},
        {f.dir.path / "gone" / "x.png", 1, "der Ordner von x.png existiert nicht",
         "the folder of x.png does not exist"},
        {f.dir.path / "locked.png", 0, "locked.png is read-only", "locked.png is read-only"},
        {f.dir.path / "folder.png", 2, "folder.png est un dossier", "folder.png is a folder"},
        // The system refuses the temporary beside the file (root included).
        {"/sys/lumara-export.png", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.string() + " " + std::to_string(c.language));
        l10n::set_ui_language(c.language);
        Answers answers;
        f.notices.clear();
        f.editor->files_part().export_document(ExportOptions{}, answers.reply());
        f.dialogs.answer_save(c.chosen);
        // An existing file: replacing it is agreed to.
        if (!f.prompt.open.empty()) f.prompt.answer(0);
        f.executor.drain();
        const std::string start(l10n::file_task_table.in(c.language).export_failed.substr(0, 12));
        ASSERT_EQ(f.notices.size(), 1u);
        ASSERT_EQ(answers.got->size(), 1u);
        const std::string& shown = f.notices[0].text;
        const std::string& told = (*answers.got)[0].text;
        EXPECT_EQ(shown.rfind(start, 0), 0u) << shown;
        for (const std::string& text : {shown, told}) {
            EXPECT_EQ(text.find(".tmp"), std::string::npos) << text;
            EXPECT_NE(text.find(c.chosen.filename().string()), std::string::npos) << text;
        }
        if (!c.shown.empty()) {
            EXPECT_EQ(shown.substr(shown.size() - c.shown.size()), c.shown);
            EXPECT_EQ(told, "The export failed: " + c.english);
        }
    }
    l10n::set_ui_language(0);
    EXPECT_EQ(read_file(f.dir.path / "locked.png"), "the user's file");
}

// An export refused for pixels lost to the scratch file says so in the user's language as a
// save does: the layers that hold the loss and how to get the picture exported, or, for tiles of
// the merged picture lost while it was made, the edit as a whole sentence; the assistant hears
// the same in English.
TEST(EditorExport, PixelsLostToTheScratchFileAreToldInTheUsersLanguage) {
    const std::string en_layer =
        "some pixels of “Paint” could not be read back from the scratch file. Undo to a step "
        "from before they were lost, or delete the layer, to export the picture.";
    const std::string en_merged =
        "some pixels of an earlier edit could not be read back from the scratch file";
    struct Case {
        std::uint8_t language;
        bool in_layer;  // else a tile of the merged picture, lost while the export made it
        std::string shown;
    } cases[] = {
        {0, true, "The export failed: " + en_layer},
        {1, true,
         "Der Export ist fehlgeschlagen: einige Pixel von „Paint“ konnten nicht aus der "
         "Auslagerungsdatei gelesen werden. Machen Sie die Schritte bis vor den Verlust rückgängig "
         "oder löschen Sie die Ebene, um das Bild zu exportieren."},
        {2, true,
         "L’exportation a échoué : certains pixels de « Paint » n’ont pas pu être relus depuis le "
         "fichier d’échange. Annulez jusqu’à une étape antérieure à la perte, ou supprimez le "
         "calque, pour exporter l’image."},
        {0, false, "The export failed: " + en_merged},
        {1, false,
         "Der Export ist fehlgeschlagen: einige Pixel einer früheren Bearbeitung konnten nicht aus "
         "der Auslagerungsdatei gelesen werden"},
        {2, false,
         "L’exportation a échoué : certains pixels d’une modification antérieure n’ont pas pu être "
         "relus depuis le fichier d’échange"},
        {3, false,
         "La exportación falló: algunos píxeles de una edición anterior no se pudieron volver a "
         "leer del archivo temporal"},
        {4, false,
         "Az exportálás nem sikerült: egy korábbi szerkesztés néhány képpontját nem sikerült "
         "visszaolvasni a munkafájlból"},
        {5, false,
         "Export zlyhal: niektoré pixely z predchádzajúcej úpravy sa nepodarilo načítať z "
         "odkladacieho súboru"},
        {6, false,
         "Exportul a eșuat: unii pixeli dintr-o editare anterioară nu au putut fi citiți din "
         "fișierul de lucru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + (c.in_layer ? " layer" : " merged"));
        Fixture f;
        TempFolder scratch;
        const auto pool = raster::TilePool::create(1ULL << 34, scratch.path);
        raster::Document d =
            ops_test::document(300, 300, raster::ColourMode::rgb, raster::SampleDepth::u8);
        d.pool = pool;
        if (c.in_layer) {
            d.layers.push_back(raster::Layer::make(
                1, "Paint",
                raster::PixelContent{ops_test::noise_image(pool, {0, 0, 300, 300}, 3)}));
        } else {
            auto fill = std::make_shared<const raster::Fill>(raster::SolidFill{{0.2f, 0.4f, 0.6f}});
            d.layers.push_back(raster::Layer::make(1, "Fill", raster::FillContent{fill}));
        }
        d.next_layer_id = 2;
        if (c.in_layer)
            test_support::lose_to_scratch(*pool, d.layers.back().content_image()->tile({0, 0}));
        f.editor->add_document_tab(std::move(d), std::string("photo.psd"), std::nullopt);
        f.executor.drain();
        l10n::set_ui_language(c.language);
        if (!c.in_layer) {
            // Every merged tile goes to the scratch file as it is made; the first read back fails.
            pool->set_budget(1);
            pool->faults().read = 1;
        }
        Answers answers;
        f.editor->files_part().export_document(ExportOptions{}, answers.reply());
        f.dialogs.answer_save(f.dir.path / "photo.png");
        f.executor.drain();
        l10n::set_ui_language(0);
        ASSERT_EQ(f.notices.size(), 1u);
        EXPECT_EQ(f.notices[0].text, c.shown);
        ASSERT_EQ(answers.got->size(), 1u);
        EXPECT_EQ((*answers.got)[0].text,
                  "The export failed: " + (c.in_layer ? en_layer : en_merged));
        EXPECT_FALSE(fs::exists(f.dir.path / "photo.png"));
    }
}

}  // namespace
}  // namespace save_export_test
}  // namespace corvel_app::editor
