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

// Smooths n values of src into dst (different arrays) with a window of `points` (5..25, odd).
// Callers give only series longer than the window; shorter ones are copied unchanged.
void SGSmooth(int points, const double* src, double* dst, int n);

inline void SGSmooth5(const double* s, double* d, int n)
{
    SGSmooth(5, s, d, n);
}
inline void SGSmooth7(const double* s, double* d, int n)
{
    SGSmooth(7, s, d, n);
}
inline void SGSmooth9(const double* s, double* d, int n)
{
    SGSmooth(9, s, d, n);
}
inline void SGSmooth11(const double* s, double* d, int n)
{
    SGSmooth(11, s, d, n);
}
inline void SGSmooth13(const double* s, double* d, int n)
{
    SGSmooth(13, s, d, n);
}
inline void SGSmooth15(const double* s, double* d, int n)
{
    SGSmooth(15, s, d, n);
}
inline void SGSmooth17(const double* s, double* d, int n)
{
    SGSmooth(17, s, d, n);
}
inline void SGSmooth19(const double* s, double* d, int n)
{
    SGSmooth(19, s, d, n);
}
inline void SGSmooth21(const double* s, double* d, int n)
{
    SGSmooth(21, s, d, n);
}
inline void SGSmooth23(const double* s, double* d, int n)
{
    SGSmooth(23, s, d, n);
}
inline void SGSmooth25(const double* s, double* d, int n)
{
    SGSmooth(25, s, d, n);
}

// The smoothed value at the centre of 2h + 1 consecutive values starting at `first`
// (h = 2..12).
double SGPointValue(int halfWidth, const double* first);
inline double SGPoint5(const double* p)
{
    return SGPointValue(2, p);
}
inline double SGPoint9(const double* p)
{
    return SGPointValue(4, p);
}
inline double SGPoint11(const double* p)
{
    return SGPointValue(5, p);
}
inline double SGPoint13(const double* p)
{
    return SGPointValue(6, p);
}
inline double SGPoint15(const double* p)
{
    return SGPointValue(7, p);
}
inline double SGPoint19(const double* p)
{
    return SGPointValue(9, p);
}
inline double SGPoint21(const double* p)
{
    return SGPointValue(10, p);
}
inline double SGPoint23(const double* p)
{
    return SGPointValue(11, p);
}
inline double SGPoint25(const double* p)
{
    return SGPointValue(12, p);
}

// The weight of offset i in the window of 2h + 1 points (for tests and the tracer).
double SGWeight(int halfWidth, int offset);

// Smooths the values (not the abscissas) of a course with the filter of `index` when the
// course holds more pairs than the filter's width; false when nothing was done.
bool SmoothCourseValues(int index, CCourseRecord& course);
