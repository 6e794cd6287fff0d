#pragma once
// Liquify on the active pixel layer is the canvas tools' (editor/canvas_tools.h: begin_liquify,
// liquify_dab, apply_liquify, cancel_liquify, reset_liquify; made in liquify.cpp). Qt-free.
#include "corvel_app/editor/canvas_tools.h"
