#pragma once
// The layers panel's Channels and Paths views, shown under its header while its view switcher
// chooses them. Channels: rows "channels-all" (colour pictures), "channels-c<n>" and
// "channels-a<n>" (saved selections), the buttons "channel-load" (off on the composite),
// "channel-save" and "channel-delete". Paths: "paths-work" and "paths-p<n>", or the empty
// state "no-paths" whose action chooses the Pen.
#include <QWidget>
#include <memory>
#include <string>

#include "corvel_app/editor/editor.h"

class QVBoxLayout;

namespace ui::widgets {
class IconButton;
}
namespace ui::components {
class EmptyState;
}

namespace corvel_app::editor::panels::qt {

class ChannelsPathsView : public QWidget {
  public:
    explicit ChannelsPathsView(std::shared_ptr<Editor> editor, QWidget* parent = nullptr);
    void refresh();

  private:
    void rebuild_channels(Editor& e);
    void rebuild_paths(Editor& e);
    std::weak_ptr<Editor> editor_;
    QWidget* channels_ = nullptr;
    QVBoxLayout* channel_rows_ = nullptr;
    ui::widgets::IconButton *load_ = nullptr, *save_ = nullptr, *delete_ = nullptr;
    QWidget* paths_ = nullptr;
    QVBoxLayout* path_rows_ = nullptr;
    ui::components::EmptyState* no_paths_ = nullptr;
    std::string channels_key_, paths_key_;
};

}  // namespace corvel_app::editor::panels::qt
