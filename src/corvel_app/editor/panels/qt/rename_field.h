#pragma once
// Renaming in place, as the panels' lists do it: a line edit over the name, ended by Enter or by
// leaving it, each edit once.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>

namespace corvel_app::editor::panels::qt {

class RenameField : public QLineEdit {
  public:
    struct Ends {
        bool escape_cancels = false;   // Escape ends the edit and keeps the old name
        bool close_when_done = false;  // the field goes once the edit has ended
    };
    // `done` gets the typed name; the field's element id is `id`, its text selected.
    RenameField(const QString& id, const QString& text, std::function<void(QString)> done,
                Ends ends, QWidget* parent)
        : QLineEdit(text, parent), done_(std::move(done)), ends_(ends) {
        setObjectName(id);
        selectAll();
    }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return finish(true);
        if (ends_.escape_cancels && e->key() == Qt::Key_Escape) return finish(false);
        QLineEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        finish(true);
    }

  private:
    void finish(bool keep) {
        if (finished_) return;
        finished_ = true;
        if (keep) done_(text());
        if (ends_.close_when_done) {
            hide();
            deleteLater();
        }
    }
    std::function<void(QString)> done_;
    Ends ends_;
    bool finished_ = false;
};

}  // namespace corvel_app::editor::panels::qt
