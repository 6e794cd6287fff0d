#pragma once
// The running guide's checklist over the canvas: shown while a guide runs and the active
// picture was opened for one of its tasks, one row per step, its close button (and its Done
// button once every step is done) ending the guide. A click on a step's row picks the step's
// tool or opens its command.
#include <QObject>
#include <QPointer>
#include <memory>

#include "corvel_app/editor/canvas_tools.h"
#include "corvel_app/editor/files.h"
#include "shell/learn/lesson_events.h"
#include "ui/components/checklist.h"

namespace corvel_app::editor::chrome::qt {

class GuideChecklist : public QObject {
  public:
    // The card stands over `canvas`, a child of the canvas's parent, and follows it. `files`
    // tells which picture shows and what it was opened for, `tools` takes a step's tool; once
    // they are gone the card shows nothing and a click changes nothing.
    GuideChecklist(std::weak_ptr<FilesPart> files, std::weak_ptr<CanvasTools> tools,
                   QWidget* canvas);
    ~GuideChecklist() override;

    // Reads the running guide and the active tab again; the frame calls it on every refresh,
    // the guide's own changes call it too.
    void refresh();
    ui::components::Checklist* card() const { return card_; }

  private:
    void take_road(std::size_t index);

    std::weak_ptr<FilesPart> files_;
    std::weak_ptr<CanvasTools> tools_;
    QPointer<ui::components::Checklist> card_;
    shell::learn::LessonWatch watch_;
};

}  // namespace corvel_app::editor::chrome::qt
