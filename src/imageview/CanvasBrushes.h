#pragma once
// The seven brushes that fill the image view's canvas and the blank-image rows: entry 0 solid
// white, entries 1 to 6 patterns tiled from the top-left corner (32 x 32, 64 x 64, 32 x 32,
// 32 x 32, 158 x 110 and 64 x 64 pixels). CanvasBrushIndex (the application's, with its erase
// commands and its profile) chooses the one in use.

#include "image/Dib.h"
#include "shell/AppState.h"

inline constexpr int kCanvasBrushCount = kBrushCount;

// The pattern tile of a brush (24-bit); null for entry 0 and for indexes out of range.
const CDib* CanvasPattern(int index);
// Fills a 24- or 32-bit image with the brush; an index out of range fills white.
void FillCanvas(CDib& image, int index);
