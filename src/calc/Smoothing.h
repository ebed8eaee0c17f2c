#pragma once
// Savitzky-Golay smoothing (quadratic/cubic least squares) over 5, 7, ..., 25 points, chosen
// by an index 0..11 where 0 means none. Near the ends the window narrows to the widest odd
// width that fits, and the two outermost samples at each end pass unchanged.

#include "calc/CurveRecord.h"

// Index 0..11 -> window width (0 for none); out-of-range indices give 0.
int SmoothingWidth(int index);
// The choice text of an index ("しない", "5 点", ... "25 点"); "" outside 0..11.
const char* SmoothingText(int index);
inline constexpr int kSmoothingChoiceCount = 12;

// Smooths n values of src into dst (different arrays) with a window of `points` (5..25, odd):
// the SGSmooth5 .. SGSmooth25 filters. Callers give only series longer than the window;
// shorter ones are copied unchanged.
void SGSmooth(int points, const double* src, double* dst, int n);

// The smoothed value at the centre of 2h + 1 consecutive values starting at `first`
// (h = 2..12): the single-point evaluators.
double SGPointValue(int halfWidth, const double* first);

// The weight of offset i in the window of 2h + 1 points (for tests and the tracer).
double SGWeight(int halfWidth, int offset);

// Smooths the values (not the abscissas) of a course with the filter of `index` when the
// course holds more pairs than the filter's width; false when nothing was done.
bool SmoothCourseValues(int index, CCourseRecord& course);
