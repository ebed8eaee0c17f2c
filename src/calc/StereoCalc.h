#pragma once
// Three-dimensional coordinates from stereo pairs: a "*Stereo" row holds the same object seen
// in two views of one image, the first half of its points in one view and the second half in
// the other. Each half becomes a track relative to its own first point, turned so that image
// columns run along x and image rows upwards along y; the two tracks and the tilt angle
// between the views give z.

#include "calc/CalcColumn.h"
#include "calc/CurveRecord.h"

class CCalcV;

// Appends the two tracks of one row (h points each): the view further left first, carrying
// the row's number, then the other with the order flag (0 when the first half is the left
// view, 1 when the second is) as its number. False (nothing appended) for an odd count.
bool SplitStereoRow(const std::vector<Vec2>& points, int number, double scale, CurveList& tracks);

// The stereo calculation over the source's work rows with m_params' scale and angle_pair: 1
// when the columns were made (none when every row has an odd count), 0 after a message (a row
// of fewer than two points, an angle whose sine is 0).
int CalculateStereo(CCalcV& calc, CalcColumnList& out);
