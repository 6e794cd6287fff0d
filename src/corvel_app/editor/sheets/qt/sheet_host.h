#pragma once
// The sheets on Qt: the open sheet of the editor shown as a frameless, window-modal dialog of
// the sheet's width, centred over the editor window, in the program's sheet frame (the scrim
// "sheet-scrim" over the window, the card "sheet-frame"). The card holds the title, the sheet's
// body and the button row ("sheet-cancel", "sheet-ok"); Escape or any other dismissal closes
// the sheet like Cancel without running its handler, and the focus goes back to the widget
// that had it.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "corvel_app/editor/sheets/sheet.h"
#include "ui/components/sheet_frame.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvel_app::editor::sheets::qt {

// A sheet's controls between the title and the button row. `refresh` runs after every change
// of the sheet: it shows the state again without rebuilding what the user is holding.
class SheetBody : public QWidget {
  public:
    using QWidget::QWidget;
    virtual void refresh() {}
};

// Builds the body of a sheet of one kind; the body reads `sheet` and calls its handlers. The
// sheet outlives the body.
using BodyFactory = std::function<SheetBody*(Sheet& sheet, QWidget* parent)>;
// Each sheet kind's view registers its body here (at start, from `install_sheet_host`).
void register_sheet_body(SheetKind kind, BodyFactory factory);
// Registers `Body` as the body of the sheets of `kind`, whose model is a `Model`.
template <class Body, class Model>
void add_body(SheetKind kind) {
    register_sheet_body(kind, [](Sheet& s, QWidget* parent) -> SheetBody* {
        return new Body(static_cast<Model&>(s), parent);
    });
}

class SheetDialog final : public ui::components::SheetWindow {
  public:
    SheetDialog(SheetsHost& host, std::shared_ptr<Sheet> sheet, QWidget* window);
    const std::shared_ptr<Sheet>& sheet() const { return sheet_; }
    SheetBody* body() const { return body_; }
    // Shows the sheet's state again (its title, its body, its buttons' words).
    void refresh();

  protected:
    // A new language builds the body again in it (the bodies take their words when they are
    // built), with the keys on the same control.
    void changeEvent(QEvent* e) override;

  private:
    void rebuild_body();
    std::weak_ptr<SheetsHost> host_;
    std::shared_ptr<Sheet> sheet_;
    QLabel* title_ = nullptr;
    SheetBody* body_ = nullptr;
    QPushButton *cancel_ = nullptr, *ok_ = nullptr;
    bool rebuild_pending_ = false;
};

// Shows the host's sheet in a dialog over `view`'s window while the host holds one, and routes
// the sheet commands (the adjustment and filter keys and menu rows) to the openers. Call before
// the view registers its own command handlers. Lives as long as `view`; holds the host weakly.
void install_sheet_host(QWidget* view, SheetsHost& host);

// The dialog showing the editor's sheet, if any (tests).
SheetDialog* open_sheet_dialog(QWidget* view);

// The standard look of a sheet's 12/16/400 note.
void style_note(QLabel* label);

}  // namespace corvel_app::editor::sheets::qt
