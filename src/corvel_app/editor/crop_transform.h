#pragma once
// The crop frame and the free transform are the canvas tools' (editor/canvas_tools.h:
// hit_transform_handle ... commit_crop; made in crop_transform.cpp). Qt-free.
#include "corvel_app/editor/canvas_tools.h"
