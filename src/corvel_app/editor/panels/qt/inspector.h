#pragma once
// The inspector: the tabbed panel at the right edge of the editor window (Adjust, Layers,
// History, then any tab another view adds), with the edge "panel-edge" that drags its width
// between 260 and 560 px. Built once and refreshed in place from the editor.
//
// Adding a tab or a section: another view hands a factory that builds its widget once, under
// the inspector's page, and an optional refresh that runs on every refresh of the inspector.
//   inspector->add_tab({"text", [] { return tr_text(); }, {}, {make, refresh}});
//   inspector->add_section("layers", {make, refresh});   // appended under the layers panel
// Views that are built before the inspector exists register the same records once with
// `register_inspector_tab` / `register_inspector_section`; every inspector made later adds them.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvel_app/editor/panels/qt/history_page.h"
#include "corvel_app/editor/panels/qt/panel_view.h"
#include "corvel_app/editor/selection_paths_part.h"

class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace corvel_app::editor::panels::qt {

class LayersPanel;

// A widget mounted in the inspector: `make` builds it (parented to `parent`, over the panels'
// parts) once; `refresh`, when given, runs with it on every refresh of the inspector.
struct InspectorMount {
    std::function<QWidget*(const PanelParts& parts, QWidget* parent)> make;
    std::function<void(QWidget*)> refresh;
};

// A tab of the inspector: `key` stays the same across languages ("adjust", "layers",
// "history"; an added tab's own), the label and the hint (none: no tooltip) are read at every
// refresh, so they follow the language.
struct InspectorTab {
    std::string key;
    std::function<QString()> label;
    std::function<QString()> hint;
    InspectorMount body;
};

// Registered for every inspector made from now on (UI thread).
void register_inspector_tab(InspectorTab tab);
void register_inspector_section(std::string tab_key, InspectorMount section);

// What the inspector's pages show and change: the panels' parts (the Adjust and Layers pages,
// the edge and the tabs), the selection and paths part the Channels and Paths views hold weakly,
// and the History page's parts. Whoever owns the editor builds them; they hold it no longer
// than it lives (`panels.alive`).
struct InspectorParts {
    PanelParts panels;
    std::weak_ptr<SelectionPathsPart> selection_paths;
    HistoryPageParts history;
};

class Inspector : public QWidget {
  public:
    explicit Inspector(InspectorParts parts, QWidget* parent = nullptr);

    // Width, chosen tab, the tabs' selection and every page's own refresh.
    void refresh();
    // The width alone (the preferences' and the edge's while it is dragged), for a change of
    // nothing else.
    void refresh_width();

    // Appends a tab after the existing ones and returns its index (its tab button is
    // "inspector-tabs-<index>").
    std::size_t add_tab(InspectorTab tab);
    // Appends a widget under the page of the tab `tab_key`; false when no tab has that key.
    bool add_section(const std::string& tab_key, InspectorMount section);

    LayersPanel* layers_panel() const { return layers_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;

  private:
    struct Page {
        std::string key;
        std::function<QString()> label, hint;
        QWidget* page = nullptr;
        QVBoxLayout* column = nullptr;
        std::vector<std::pair<QWidget*, std::function<void(QWidget*)>>> mounted;
    };
    Page& add_page(std::string key, std::function<QString()> label, std::function<QString()> hint);
    void mount(Page& page, const InspectorMount& m);
    void rebuild_tab_buttons();
    // At trace level: "control <id> x y w h" in window pixels for the tab buttons and the
    // controls of the pages, a moment after a refresh moved them.
    void trace_controls();
    void queue_trace();

    bool alive() const { return !parts_.panels.alive.expired(); }

    InspectorParts parts_;
    QWidget* tabs_ = nullptr;
    QHBoxLayout* tabs_row_ = nullptr;
    std::vector<QWidget*> tab_buttons_;
    QStackedWidget* body_ = nullptr;
    QWidget* edge_ = nullptr;
    LayersPanel* layers_ = nullptr;
    std::vector<Page> pages_;
    bool trace_queued_ = false;
    std::string traced_;
};

}  // namespace corvel_app::editor::panels::qt
