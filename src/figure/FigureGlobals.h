#pragma once
// Process-wide values that figures read while they draw, edit and load, and the constants shared
// by every figure class.

#include "figure/Vec2.h"
#include "image/Dib.h"

#include <algorithm>
#include <cmath>

class CElement;

// Image point that maps to view (0, 0); (0, 0) except while the image view draws figures into a
// cut-out of the image, which sets it and restores it afterwards.
extern Vec2 ViewOrigin;
// Pixels to the unit of the scaled text fields, and back (1000 and 0.001, or 5 and 0.2).
extern double UnitScale;
extern double UnitScaleInverse;
// The chain point read last from an archive; only meaningful while an archive is read.
extern CElement* LastChainPoint;
// The layer that receives new figures (0 image, 1 reference), as the document last set it.
extern int ActiveLayer;
// 1 while the loaded row has no image file (its figures use the blank-image units).
extern int BlankImageMode;
// Pen colour of every figure drawn while the surface is in XOR (tracking) mode.
inline constexpr COLORREF TrackingPenColor = 0x007F80FF;

inline constexpr COLORREF SELECTED_COLOR = 0xB400FF;
inline constexpr COLORREF HIGHLIGHT_COLOR = 0xE22B8A;

// Which handle a drag moves.
inline constexpr int EDIT_EXPAND = 1;
inline constexpr int EDIT_MOVE = 2;
inline constexpr int EDIT_ROTATE = 3;
inline constexpr int EDIT_H_EXPAND = 4;
inline constexpr int EDIT_V_EXPAND = 5;

// The largest coordinate, length or size (in image pixels) a figure accepts from a file or a
// text field; anything larger is a broken value, not a drawing.
inline constexpr double kMaxFigureCoordinate = 1.0e6;
// The largest pen width (and so the most sample strips of a line) a file may carry.
inline constexpr int kMaxFigurePenWidth = 1000;
// The most sample points one figure builds; a larger grid gets none rather than exhausting
// memory.
inline constexpr long long kMaxFigureSamples = 1LL << 24;

// A value a figure can hold: finite and within kMaxFigureCoordinate.
inline bool IsSaneFigureValue(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaxFigureCoordinate;
}

// A size held within ±limit (NaN as 0): the figures lay themselves out so that every value
// they write is one a file may carry.
inline double ClampFigureValue(double v, double limit)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, -limit, limit);
}
