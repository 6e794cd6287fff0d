#pragma once
// The start screen's building blocks, shared by its pages: the hand-painted card every task,
// preset, recent file, sample, search hit and navigation item is drawn as, and the labels,
// heading rows and grids the pages are laid out with.
#include <QAbstractButton>
#include <QColor>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QString>
#include <string_view>

#include "common/qt/qstring.h"
#include "shell/home/previews.h"
#include "shell/qt/hosts.h"
#include "ui/core/palette.h"

namespace shell::home::qt::parts {

using common::qt::qs;
// A colour of the current appearance's palette.
QColor pal(int role);
// The editor's side of the start screen; none while no editor is registered.
shell::qt::DocumentHost* host();
// A copy that owns its pixels; null for an empty preview.
QImage to_qimage(const SharedPreview& p);
// Reveals a file in the desktop's file manager, selected; else opens its folder.
void show_in_folder(const std::string& path);

// The heights a task card's title and description take, wrapped, on a card `card_width` wide.
struct TaskTextHeights {
    int title = 0, description = 0;
};
TaskTextHeights task_text_heights(const QString& title, const QString& description, int card_width);
// The room a size card gives its name and size beside the tile, on a card `card_width` wide.
int preset_text_width(int card_width);
// The heights a size card's name and its size line take there, each wrapped onto as many lines
// as it needs.
int preset_title_height(const QString& title, int card_width);
int preset_description_height(const QString& description, int card_width);
// The height a size card needs to show its whole name and size: 60 for both on one line each.
int preset_card_height(const QString& title, const QString& description, int card_width);
// The height a task card needs to show its whole title and description.
int task_card_height(const QString& title, const QString& description, int card_width);

class Card : public QAbstractButton {
  public:
    enum class Kind { task, preset, recent, sample, hit, nav, row };

    Card(Kind kind, const QString& id, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
        setObjectName(id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        // A button takes its size hint as its least width: a grid of cards would never be
        // narrower than its columns' hints, and its last column would run past the window.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QString title, description, third;
    QString icon;
    QColor tile;
    QImage picture;
    QString placeholder_icon;
    int badge = -1;
    bool selected = false;
    int fixed_height = 0;

    QSize sizeHint() const override { return {160, fixed_height ? fixed_height : 44}; }
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override { e->ignore(); }

    void paintEvent(QPaintEvent*) override;

  private:
    Kind kind_;
};

QLabel* label(QWidget* parent, const QString& text, const ui::TypeStyle& style, int role,
              const char* id = nullptr);
// A heading with an optional element at its right.
QWidget* heading_row(QWidget* parent, const QString& text, QWidget* trailing = nullptr);
// A grid of `columns` equal columns.
QGridLayout* grid(QWidget* box, int columns, int gap);

}  // namespace shell::home::qt::parts
