#pragma once
// A label that reads its text again when the UI language changes, for the panels' fixed
// captions and notes that are built once and kept.
#include <QEvent>
#include <QLabel>
#include <QString>
#include <functional>
#include <utility>

namespace corvel_app::editor::panels::qt {

class TextLabel : public QLabel {
  public:
    TextLabel(std::function<QString()> text, QWidget* parent)
        : QLabel(text(), parent), text_(std::move(text)) {}

  protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) setText(text_());
        QLabel::changeEvent(e);
    }

  private:
    std::function<QString()> text_;
};

}  // namespace corvel_app::editor::panels::qt
