#pragma once
// The canvas tools that paint or repair on one gesture (Fill, Erase similar colour, the colour
// picker, the Text click, the commits of the Gradient, Shape and Patch drags) are the canvas
// tools' members (editor/canvas_tools.h, made in fill_tools.cpp).
#include "corvel_app/editor/canvas_tools.h"
