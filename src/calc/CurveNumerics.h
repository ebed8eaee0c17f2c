#pragma once
// Arc length, curvature and equal-arc resampling of a traced flagellum (a chain of points from
// the base to the tip). Arc lengths use the circular-arc correction of each segment, not chord
// sums. Curvature is counter-clockwise positive in x-y coordinates.

#include "figure/Vec2.h"

// Chord of a circular arc of length `arc` and curvature `kappa`.
double ChordFromArc(double kappa, double arc);
// Arc length over a chord; half a circle when the chord is longer than the diameter.
double ArcFromChord(double kappa, double chord);
// asin(chord * kappa / 2), the argument clamped to [-1, 1].
double HalfCentralAngle(double chord, double kappa);
// Half the signed curvature of the circle through three points: sin(turn at p1) / |p2 - p0|.
// 0 when two of the points coincide (no turn can be measured there).
double HalfCurvatureOf3(Vec2 p0, Vec2 p1, Vec2 p2);
double LinearInterpolate(double a, double b, double sa, double sb, double s);
// Adds the whole turns that bring `angle` nearest to `predicted`.
double UnwrapAngle(double angle, double predicted);

// Curvature per segment of a chain of npoints points (nsegments = npoints - 1): each inner
// segment the mean of the circle curvatures at its two ends, each end segment that of its one
// inner vertex.
void SegmentCurvatures(const Vec2* points, double* K, int npoints, int nsegments);
// Arc length s and curvature c at every point; nspan (in/out) is the span of the sub-chains
// whose curvatures are averaged, lowered so that each sub-chain has at least 4 points, 0 for
// chains of 2 to 4 points. Returns the total length s[n-1].
double ArcLengthAndCurvature(const Vec2* points, double* s, double* c, int n, int& nspan);
// m points at arc-length steps ds along the circular arcs between the points; out[0] = p[0].
// Returns m, or the count reached when the item ends first (one point extrapolated past the
// end), or 0 when fewer than two points could be placed.
int ResampleAlongArc(const Vec2* points, const double* s, const double* c, int n, double ds,
                     Vec2* out, int m);
// The number of times `step` is added to `from` while the sum stays at or below `limit`, plus
// one: the count of grid points from, from + step, ... not above limit, the grid accumulated
// as the resampling accumulates it. 0 when from > limit or step is not positive; -1 when the
// grid would have more than kMaxGridPoints points (or the limit is not finite).
int CountSteps(double from, double step, double limit);
inline constexpr int kMaxGridPoints = 10'000'000;
