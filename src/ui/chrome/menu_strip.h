#pragma once
// The application's menus in the title bar: one button per published menu, or, compact, one
// menu button ("app-menu") whose drop-down lists every menu as a submenu. The drop-downs are
// built from the published menus each time one opens; choosing an entry raises its command
// from the strip, so it reaches the editor like a key would. Key hints are the key map's
// bindings in display form; the menus bind no keys themselves.
#include <QWidget>
#include <cstdint>
#include <vector>

#include "ui/core/menu_model.h"

class QMenu;

namespace ui::chrome {

class MenuStrip : public QWidget {
  public:
    explicit MenuStrip(bool compact, QWidget* parent = nullptr);
    ~MenuStrip() override;

    // The drop-down of the compact button (menu < 0) or of menu `menu`, built now from the
    // published menus; the caller owns it.
    QMenu* build_popup(int menu = -1) const;
    // The buttons of the full form, in menu order ("app-menu0", "app-menu1", …).
    void refresh();

  private:
    void fill(QMenu* menu, const std::vector<AppMenuItem>& items) const;
    void open(int menu, QWidget* under);
    bool compact_;
    std::uint64_t observer_ = 0;
};

}  // namespace ui::chrome
