#pragma once
// What a command that works on the picture the user confirmed needs of the hub: the sheet's live
// preview put away, and the canvas handed the shown tab's own picture again, announced as a
// change of the picture. The editor implements it. UI thread only.

namespace corvel_app::editor {

class PreviewDismissing {
  public:
    virtual void dismiss_preview() = 0;

    virtual ~PreviewDismissing() = default;
};

}  // namespace corvel_app::editor
