#pragma once
// A label that reads its text again when the UI language changes, for the panels' fixed
// captions and notes that are built once and kept.
#include <QEvent>
#include <QLabel>
#include <QString>
#include <functional>
#include <utility>

#include "ui/components/fit_label.h"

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

// The same for a caption that may be cut with "…" (and named whole in its tip) rather than
// clipped where the panel is too narrow for it.
class FitTextLabel : public ui::components::FitLabel {
  public:
    FitTextLabel(const QString& id, std::function<QString()> text, QWidget* parent)
        : FitLabel(id, parent), text_(std::move(text)) {
        set_text(text_());
    }

  protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) set_text(text_());
        FitLabel::changeEvent(e);
    }

  private:
    std::function<QString()> text_;
};

}  // namespace corvel_app::editor::panels::qt
