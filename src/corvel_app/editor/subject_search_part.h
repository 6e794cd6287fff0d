#pragma once
// A subject search (Select Subject, Remove Background, the assistants' Select Subject) from its
// start to its end: one per tab at a time, each tab's flag kept here, and what the
// result reaches (the tabs, the background the search runs in, the selection and the commit
// road it takes, the tools' previews that go with a new step). The hub builds it with those
// services; each start and end announces itself. A search's completion holds it weakly, so a
// result landing after the hub went ends quietly. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/document_editing.h"
#include "corvel_app/editor/editor_parts.h"
#include "corvel_app/editor/history.h"
#include "corvel_app/editor/per_tab.h"
#include "corvel_app/editor/ports.h"
#include "corvel_app/editor/tab_parts.h"

namespace corvel_app::editor {

class CanvasTools;
class SelectionPathsPart;

struct SubjectSearchServices {
    DocumentEditing& documents;     // the shown tab, and the step and toasts a result makes
    SelectionPathsPart& selection;  // the selection a subject found becomes
    const EditorServices& ports;    // the executor the search runs in
    ChangeSignal& changes;
    std::function<DocumentTab*(std::uint32_t tab_id)> tab_by_id;  // none: the tab has closed
    CanvasTools& tools;  // the previews that go with a result's step
};

class SubjectSearchPart : public std::enable_shared_from_this<SubjectSearchPart> {
  public:
    explicit SubjectSearchPart(SubjectSearchServices services) : s_(std::move(services)) {}

    // A search of tab `tab_id` starts, announced to the controls that wait for it; false when
    // one runs there already.
    bool begin_subject_search(std::uint32_t tab_id);
    // A search of tab `tab_id` runs.
    bool subject_search_running(std::uint32_t tab_id) const;
    // The search of tab `tab_id` has ended and may start again. With `result_follows` the step
    // or the selection that follows announces it; without, the window hears of it here.
    void end_subject_search(std::uint32_t tab_id, bool result_follows);
    // The tab went, or starts over with a fresh history.
    void forget_tab(std::uint32_t tab_id) { searches_.forget(tab_id); }

    // What a search's start and result reach.
    DocumentTab* tab_by_id(std::uint32_t tab_id) { return s_.tab_by_id(tab_id); }
    DocumentTab* current_tab() { return s_.documents.current_tab(); }
    // Where the search runs off the UI thread; null: no background, no search.
    ExecutorPort* executor() const { return s_.ports.executor; }
    CanvasTools& canvas_tools() { return s_.tools; }
    SelectionPathsPart& selection_paths() { return s_.selection; }
    DocumentEditing& document_editing() { return s_.documents; }

  private:
    // Whether a search of the tab is under way.
    struct SearchUnderWay {
        bool running = false;
    };

    SubjectSearchServices s_;
    PerTab<SearchUnderWay> searches_;
};

}  // namespace corvel_app::editor
