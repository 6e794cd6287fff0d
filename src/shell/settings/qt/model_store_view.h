#pragma once
// The On-device models page's source: the model store, read and driven through the page's
// view of it, so the rows follow every download's progress and end.
#include "shell/settings/settings_model.h"

namespace shell::settings::qt {

// The program's one view of the store; none until a model is registered, so the page is
// listed only when the program uses a model.
ModelStoreView* store_models_view();

}  // namespace shell::settings::qt
