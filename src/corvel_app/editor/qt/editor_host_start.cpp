// The editor's answers to the start screen: task cards that start their lesson, the size
// presets, the "Custom" card, the samples and the preview loader.
#include <QFileDialog>
#include <QPointer>
#include <fstream>
#include <iterator>

#include "common/qt/qstring.h"
#include "corvel_app/editor/chrome/frame_model.h"
#include "corvel_app/editor/commands/vocabulary.h"
#include "corvel_app/editor/handlers/preview.h"
#include "corvel_app/editor/handlers/start_screen.h"
#include "corvel_app/editor/qt/editor_host.h"
#include "corvel_app/editor/qt/preferences.h"
#include "l10n/home_texts.h"
#include "l10n/l10n.h"
#include "shell/home/builtin_samples.h"
#include "shell/home/guides.h"
#include "shell/qt/commands.h"
#include "ui/components/file_dialog.h"
#include "ui/components/portal_chooser.h"
#include "ui/core/text_format.h"

namespace corvel_app::editor::qt {
namespace {

// The parts a lesson starts its picture and its tool with; each is used only while `alive`
// still holds, as the parts go with the editor.
struct LessonParts {
    std::weak_ptr<const void> alive;
    FilesPart& files;
    CanvasTools& tools;
    const EditorHooks& hooks;
};

// Starts the lesson's checklist when the user wants guides, then its picture: a blank one, or
// the photo the user picks.
void run_lesson(const LessonParts& parts, std::uint8_t lesson, QWidget* window) {
    if (read_shell_preferences().shell_fields.show_guides) {
        shell::home::guide_progress().set_active_guide(handlers::lesson_guide(lesson));
    }
    const auto keep = parts.alive.lock();
    if (!keep) return;
    if (handlers::lesson_picture_size(lesson)) {
        handlers::start_lesson_picture(parts.files, parts.tools, parts.hooks, lesson);
        return;
    }
    auto open = [parts, lesson](const QString& f) {
        const auto held = parts.alive.lock();
        if (!held || f.isEmpty()) return;
        parts.files.open_document_file(f.toStdString(), lesson, [parts, lesson] {
            if (auto again = parts.alive.lock())
                handlers::select_tool_for_guide(parts.tools, parts.hooks, lesson);
        });
    };
    const QString label = common::qt::qs(l10n::home().open_a_photo);
    QPointer<QWidget> guard = window;
    // The desktop's own chooser when a portal answers; Qt's dialog otherwise.
    ui::components::open_with_desktop_chooser(
        window, {label, label, false},
        [open](const QStringList& files) {
            if (!files.isEmpty()) open(files.front());
        },
        [guard, window, open, label] {
            if (window && !guard) return;
            QFileDialog* dialog =
                ui::components::make_file_dialog(window, QStringLiteral("open-photo-dialog"));
            dialog->setFileMode(QFileDialog::ExistingFile);
            dialog->setLabelText(QFileDialog::Accept, label);
            dialog->setWindowTitle(label);
            QObject::connect(dialog, &QFileDialog::fileSelected, dialog, open);
            dialog->open();
        });
}

}  // namespace

std::vector<shell::qt::StartEntry> EditorHost::task_cards() const {
    std::vector<shell::qt::StartEntry> out;
    const LessonParts parts{editor_, editor_->files_part(), editor_->canvas_tools(),
                            editor_->hooks()};
    for (const TaskCard& c : start_task_cards()) {
        shell::qt::StartEntry e;
        e.entry = {std::string(c.key), c.title, c.description, c.search_words,
                   "icons/" + std::string(c.icon) + ".svg"};
        const std::uint8_t lesson = c.task;
        e.action = [parts, lesson](QWidget* window) { run_lesson(parts, lesson, window); };
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<shell::qt::StartEntry> EditorHost::new_picture_presets() const {
    std::vector<shell::qt::StartEntry> out;
    // The files part goes with the editor: its handle holds the editor.
    const std::weak_ptr<FilesPart> files =
        std::shared_ptr<FilesPart>(editor_, &editor_->files_part());
    for (const handlers::SizePreset& p : handlers::size_presets()) {
        shell::qt::StartEntry e;
        e.entry = {std::string(p.key), handlers::preset_name(p), handlers::preset_size_text(p), "",
                   std::string(p.icon)};
        const handlers::SizePreset preset = p;
        e.action = [files, preset](QWidget*) {
            if (auto f = files.lock()) handlers::new_picture_from_preset(*f, preset);
        };
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<shell::qt::HostAction> EditorHost::new_picture_action() const {
    // The new-picture sheet answers the New Document command.
    return shell::qt::HostAction([](QWidget* window) {
        shell::qt::CommandDispatcher::instance().dispatch(
            {std::string(commands::names::NewDocument), {}}, window);
    });
}

std::vector<shell::home::SamplePicture> EditorHost::sample_pictures() const {
    const auto& t = l10n::home();
    const auto texts = handlers::sample_picture_texts();
    std::vector<shell::home::SamplePicture> out;
    const auto& builtin = shell::home::builtin_samples();
    for (std::size_t i = 0; i < builtin.size() && i < std::size(texts); ++i) {
        const shell::home::BuiltinSample& b = builtin[i];
        shell::home::SamplePicture s;
        s.key = std::string(b.key);
        s.title = std::string(texts[i].first);
        s.description = std::string(texts[i].second);
        s.size_text = l10n::fill_placeholders(
            t.sample_size,
            {{"width", std::to_string(b.width)}, {"height", std::to_string(b.height)}});
        s.file_name = std::string(b.file_name);
        s.contents = b.contents;
        s.thumbnail = b.thumbnail;
        out.push_back(std::move(s));
    }
    return out;
}

shell::qt::PreviewLoader EditorHost::preview_loader() const {
    // The files' own preview: JPEG and PNG as they are, every other kind the editor opens
    // rendered small, so PSD and TIFF files show on their cards too.
    return [](const std::string& path) { return handlers::load_picture_preview(path); };
}

std::vector<shell::qt::OpenDocument> EditorHost::open_documents() const {
    std::vector<shell::qt::OpenDocument> out;
    for (const Editor::Tab& t : editor_->tabs)
        // The start screen's strip shows the same not-saved dot as the editor's tab strip.
        out.push_back({"doc-" + std::to_string(t.id), t.record.name, chrome::tab_not_saved(t)});
    return out;
}

void EditorHost::show_document(std::size_t index) {
    if (index < editor_->tabs.size()) editor_->activate_document_tab(index);
}

void EditorHost::close_document(std::size_t index) {
    if (index < editor_->tabs.size()) editor_->close_document_tab(index);
}

}  // namespace corvel_app::editor::qt
