#pragma once
// The start screen: shown while no document is shown, with the open ones in a strip above. A
// navigation column (Home, Templates, Samples, Learn as the host has content, Settings) and a
// scrolling page: the task cards, the New row, the recent files with previews and dates, or the
// results of the search field. It reaches the editor only through the document host.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/home/previews.h"
#include "shell/home/recent_checks.h"

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace ui::components {
class Tour;
class TabStrip;
}  // namespace ui::components

namespace shell::home::qt {

class WelcomeSheet;

class StartScreen : public QWidget {
  public:
    explicit StartScreen(QWidget* parent = nullptr);
    ~StartScreen() override;

    // Rebuilds every part from the host's lists and the caches.
    void refresh();

    // What the keys and the drop handler do; public for the window's own glue and tests.
    void focus_search();
    void open_files_prompt();
    // Empties the search first, then ends a running guide; false when there was neither, and
    // the Escape key then goes on to the window around the screen.
    bool escape();
    void open_dropped_paths(const std::vector<std::string>& paths);
    // The file check sweep the 2 s timer runs.
    void sweep();

    std::uint8_t tab() const { return tab_; }
    // The page's guided tour (the welcome starts it).
    ui::components::Tour* tour() const { return tour_; }

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void set_tab(std::uint8_t tab);
    void rebuild_nav();
    void rebuild_body();
    // The page's title and subtitle with the search field, for a page `w` wide.
    void rebuild_header(const std::string& query, float w);
    QWidget* build_home(QWidget* parent);
    // The home page's sections, added to its column `v` in `box` at content width `w`.
    void add_task_cards(QVBoxLayout* v, QWidget* box, float w);
    void add_new_pictures(QVBoxLayout* v, QWidget* box, float w);
    void add_tool_cards(QVBoxLayout* v, QWidget* box, float w);
    QWidget* build_recent(QWidget* parent, float w);
    QWidget* build_templates(QWidget* parent, float w);
    QWidget* build_samples(QWidget* parent, float w);
    QWidget* build_search(QWidget* parent, const std::string& query);
    void start_check(const std::string& path);
    void start_preview(const std::string& path, const std::optional<FileStamp>& stamp);
    // A preview's read decodes the whole file for some kinds: it waits while the screen is
    // hidden or the host opens a file, so an open from the command line never pays for it.
    bool previews_may_load() const;
    void start_deferred_previews();
    void schedule_refresh();
    // Hands the Escape key to the key contexts outside the screen, as if it were unbound here.
    void pass_escape_on();
    void follow_learn_panel();
    // The strip of documents open behind the screen, from the host's list.
    void refresh_open_documents();
    // The first-run welcome (welcome_flow.cpp).
    void update_welcome();
    void choose_start_mode(bool advanced);
    void finish_welcome(bool started);
    // Where the keys go when the screen takes them: the welcome while it stands.
    QWidget* key_target();
    // The control of this window that has the keys, or gets them when the window is active
    // again; a rebuild gives them to its new self.
    QWidget* keys_holder() const;
    // A modal question of the window is open; its dialogs are watched from the first show.
    bool question_open() const;
    void watch_window();
    QPointer<QWidget> watched_window_;
    bool welcome_update_pending_ = false;
    // The welcome heard of a change while the screen was hidden: it is rebuilt when it shows.
    bool welcome_stale_ = false;
    void schedule_welcome_update();

    std::uint8_t tab_ = 0;
    bool tasks_expanded_ = false;
    bool recent_expanded_ = false;
    float measured_width_ = 1200;
    RecentFileChecks checks_;
    RecentPreviewCache previews_;
    std::map<std::string, std::optional<FileStamp>> deferred_previews_;
    std::map<std::string, SharedPreview> sample_thumbnails_;
    QWidget* nav_ = nullptr;
    QVBoxLayout* nav_layout_ = nullptr;
    QScrollArea* main_ = nullptr;
    QWidget* header_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* content_layout_ = nullptr;
    ui::components::TabStrip* open_docs_ = nullptr;
    int host_observer_ = 0;
    QTimer sweep_timer_;
    bool refresh_pending_ = false;
    // The Learn panel shown on the Learn tab: the open guide seen last and the observation.
    std::optional<std::string> learn_seen_;
    int learn_observer_ = 0;
    // The welcome sheet while it is due, the start mode chosen on it, and the page's tour.
    QPointer<WelcomeSheet> welcome_;
    bool welcome_advanced_ = false;
    ui::components::Tour* tour_ = nullptr;
    // The accent border while files dragged in from outside hover over the screen.
    QWidget* drop_highlight_ = nullptr;
    void show_drop_highlight(bool on);
};

}  // namespace shell::home::qt
