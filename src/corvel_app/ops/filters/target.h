#pragma once
// Refusals and the plane an edit of a layer writes into come from the image operations.
#include "corvel_app/ops/layer_tree.h"
#include "corvel_app/ops/refusal.h"

namespace corvel_app::ops::filters {
using ops::EditRefusal;
using ops::paint_target;
}  // namespace corvel_app::ops::filters
