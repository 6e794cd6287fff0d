#include "corvel_app/panels_view/panels_view.h"

namespace corvel_app::panels_view {

std::uint8_t PanelsView::layers_page() const {
    return layers_view <= 2 ? layers_view : 0;
}

}  // namespace corvel_app::panels_view
