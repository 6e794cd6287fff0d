#pragma once
// Which document the window works on: a small coloured badge with an icon, the name on one
// line ("doc-title", at most 260 px, cut with an ellipsis) and an optional status after it
// ("doc-status"). The name gives way first when the title bar runs out of room.
#include <QColor>
#include <QWidget>
#include <optional>

namespace ui::components {
class FitLabel;
}
class QLabel;

namespace ui::chrome {

class DocTitle : public QWidget {
  public:
    explicit DocTitle(QWidget* parent = nullptr);
    void set_name(const QString& name);
    // `key` names the status for scripts ("save-state: edited"), kept as the status's property.
    void set_status(std::optional<QString> status, const QString& key = {});
    void set_badge(const QColor& colour, const QString& icon_path);
    QString name() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

  private:
    ui::components::FitLabel* name_ = nullptr;
    QLabel* status_ = nullptr;
    QColor badge_;
    QString icon_;
};

}  // namespace ui::chrome
