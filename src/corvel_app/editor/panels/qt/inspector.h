#pragma once
// The inspector: the tabbed panel at the right edge of the editor window (Adjust, Layers,
// History, then any tab another view adds), with the edge "panel-edge" that drags its width
// between 260 and 560 px. Built once and refreshed in place from the editor.
//
// Adding a tab or a section: another view hands a factory that builds its widget once, under
// the inspector's page, and an optional refresh that runs on every refresh of the inspector
// whose change is of a kind it names (by default any).
//   inspector->add_tab({"text", [] { return tr_text(); }, {}, {make, refresh, ChangeKind::tool}});
//   inspector->add_section("layers", {make, refresh});   // appended under the layers panel
// Views that are built before the inspector exists register the same records once with
// `register_inspector_tab` / `register_inspector_section`; every inspector made later adds them.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvel_app/editor/change_signal.h"
#include "corvel_app/editor/panels/qt/history_page.h"
#include "corvel_app/editor/panels/qt/panel_view.h"
#include "corvel_app/editor/selection_paths_part.h"

class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace corvel_app::editor::panels::qt {

class LayersPanel;

// A widget mounted in the inspector: `make` builds it (parented to `parent`, over the panels'
// parts) once; `refresh`, when given, runs with it on every refresh of the inspector for a
// change of any of `kinds`.
struct InspectorMount {
    std::function<QWidget*(const PanelParts& parts, QWidget* parent)> make;
    std::function<void(QWidget*)> refresh;
    ChangeKinds kinds = ChangeKinds::all();
};

// The kinds of change each of the inspector's own pages shows; a change of none of them
// leaves the page as it is. Each shows the document (another tab shown is a change of
// everything) and follows the panels' view state (the page, the folds).
inline constexpr ChangeKinds inspector_page_kinds = document_change_kinds | ChangeKind::panels;
// The corrections and the groups follow the mode; the histogram the picture and the layers.
inline constexpr ChangeKinds adjust_page_kinds = inspector_page_kinds | ChangeKind::layers;
// The layer rows and the active layer's controls; the Text tool's style and the working
// colours its properties use; the Channels and Paths lists.
inline constexpr ChangeKinds layers_page_kinds =
    inspector_page_kinds | ChangeKind::layers | ChangeKind::tool | ChangeKind::colours;
inline constexpr ChangeKinds history_page_kinds = inspector_page_kinds | ChangeKind::history;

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
    void refresh() { refresh(ChangeKinds::all()); }
    // The same for a change of `kinds`: the width, and what shows any of them.
    void refresh(ChangeKinds kinds);
    // The width alone (the preferences' and the edge's while it is dragged), for a change of
    // nothing else.
    void refresh_width();

    // Appends a tab after the existing ones and returns its index (its tab button is
    // "inspector-tabs-<index>").
    std::size_t add_tab(InspectorTab tab);
    // Appends a widget under the page of the tab `tab_key`; false when no tab has that key.
    bool add_section(const std::string& tab_key, InspectorMount section);

    LayersPanel* layers_panel() const { return layers_; }
    // How often the page of the tab `key` was brought up to date (a refresh of any of its
    // widgets), for the tests that a change leaves the pages it does not touch alone.
    int page_refreshes(const std::string& key) const;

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
        struct Mounted {
            QWidget* widget;
            std::function<void(QWidget*)> refresh;
            ChangeKinds kinds;
        };
        std::vector<Mounted> mounted;
        int refreshes = 0;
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
