#pragma once
// The layers panel's Channels and Paths views, shown under its header while its view switcher
// chooses them. Channels: rows "channels-all" (colour pictures), "channels-c<n>" and
// "channels-a<n>" (saved selections), the buttons "channel-load" (off on the composite),
// "channel-save" and "channel-delete". Paths: the buttons "path-new", "path-save" (off without
// a work path) and "path-delete", the rows "paths-work" and "paths-p<n>" (saved paths rename in
// place), and "paths-select", "paths-fill", "paths-stroke" (off without a path) and
// "paths-from-selection" (off without a selection); or only the empty state "no-paths", whose
// action chooses the Pen.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "corvel_app/editor/selection_paths_part.h"

class QVBoxLayout;

namespace ui::widgets {
class IconButton;
}
namespace ui::components {
class Button;
class EmptyState;
}  // namespace ui::components

namespace corvel_app::editor::panels::qt {

// Holds the part weakly: the window owns the editor, and a queued click may run after it has
// gone.
class ChannelsPathsView : public QWidget {
  public:
    explicit ChannelsPathsView(std::weak_ptr<SelectionPathsPart> paths, QWidget* parent = nullptr);
    void refresh();

  private:
    // The channel shown alone is `view`'s, the saved selection chosen `panels`'.
    void rebuild_channels(const DocumentTab& tab, std::optional<unsigned> viewed,
                          std::optional<std::size_t> chosen_saved);
    // `valid` and `chosen`: the path the path tools work on (editor/paths.h: selected_path_index).
    void rebuild_paths(const DocumentTab& tab, bool valid, std::uint64_t chosen);
    QWidget* channels_ = nullptr;
    QVBoxLayout* channel_rows_ = nullptr;
    ui::widgets::IconButton *load_ = nullptr, *save_ = nullptr, *delete_ = nullptr;
    QWidget* paths_ = nullptr;
    QVBoxLayout* path_rows_ = nullptr;
    QWidget *path_bar_ = nullptr, *path_list_ = nullptr, *path_actions_ = nullptr;
    ui::widgets::IconButton *path_new_ = nullptr, *path_save_ = nullptr, *path_delete_ = nullptr;
    std::vector<ui::components::Button*> outline_buttons_;
    ui::components::Button* from_selection_ = nullptr;
    ui::components::EmptyState* no_paths_ = nullptr;
    std::weak_ptr<SelectionPathsPart> paths_part_;
    std::string channels_key_, paths_key_;
};

}  // namespace corvel_app::editor::panels::qt
