#pragma once
// Every question the program asks is a QMessageBox made here: the desktop's own dialog, given
// the program's palette, type, icons and buttons (the default answer filled in the accent, the
// others quiet), a text column wide enough not to wrap into a narrow strip, and a place in the
// middle of its window each time it shows.
#include <QMessageBox>

namespace ui::components {

enum class PromptKind : std::uint8_t { warning, info, download };

class PromptBox final : public QMessageBox {
  public:
    PromptBox(QWidget* window, PromptKind kind);
    PromptKind kind() const { return kind_; }

    // The text column's width: the longer text's own width, within these bounds.
    static constexpr int min_text_width = 320;
    static constexpr int max_text_width = 440;

    // Gives the box, its labels and its buttons the program's look again (the theme changed).
    void restyle();
    // Moves the box over the middle of its window (kept on the window's screen).
    void centre_on_window();

  protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    PromptKind kind_;
    bool restyling_ = false;
};

// A prompt over `window` (the box is window-modal there; application-modal without one).
PromptBox* make_prompt(QWidget* window, PromptKind kind);

}  // namespace ui::components
