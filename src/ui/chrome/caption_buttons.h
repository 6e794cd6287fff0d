#pragma once
// Minimise, maximise (restore while maximised) and close at the right end of the title bar:
// 46 px wide buttons with the program's own icons, acting on the window they sit in. Close
// asks the window to close, so its own close handling (the unsaved-changes questions) runs.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace ui::chrome {

class CaptionButton : public QAbstractButton {
  public:
    enum class Kind { minimize, maximize, close };
    CaptionButton(Kind kind, QWidget* parent);
    Kind kind() const { return kind_; }
    // The icon shown now: the maximise button shows "restore" while the window is maximised.
    QString icon_path() const;
    QSize sizeHint() const override { return QSize(46, 40); }

  protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

  private:
    Kind kind_;
};

class CaptionButtons : public QWidget {
  public:
    explicit CaptionButtons(QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    QPointer<QWidget> watched_;
};

}  // namespace ui::chrome
