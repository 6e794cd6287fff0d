#pragma once
// The About box: the logo at 64 px, the display name and the version line, 320 px wide.
// refresh() rebuilds the texts, so a language change shows at once.
#include <QDialog>
#include <string>

class QLabel;

namespace ui::logo {

class AboutBox : public QDialog {
  public:
    AboutBox(std::string display_name, QWidget* parent);
    void refresh();

  protected:
    void changeEvent(QEvent* e) override;

  private:
    std::string display_name_;
    QLabel* logo_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* version_ = nullptr;
};

// The version line of the current UI language ("Version 1.2.1").
std::string about_version_line();

}  // namespace ui::logo
