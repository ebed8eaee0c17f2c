#pragma once
// Conversions of rows read from point files of older versions: digitizer units, and a
// horizontal scale left by an image-width re-scaling. Points are complex x + iy with x the
// vertical and y the horizontal coordinate; the aspect conversion scales y only.

#include "document/RowRecord.h"

#include <vector>

// The width ratio of the re-scaling that a tone_720_to_640 value names; 1 for any other value.
double AspectFactor(int widthResampling);

void ScalePointsY(std::vector<Vec2>& points, double factor);
void ScaleRunListY(PointRunList& runs, double factor);
void ScaleDotListY(std::vector<Vec2>& dots, double factor);
// The rectangle rule on the first three points of each run (centre, end of the half-axis,
// corner), keeping the figure a rectangle after y is scaled.
void ConvertBoxRunsAspect(PointRunList& runs, double factor);
void ConvertBoxRunsAspect(std::vector<CPointRunEx>& runs, double factor);
void ConvertReferenceAspect(std::vector<Vec2>& points, double factor);
void ConvertHshapeRunsAspect(PointRunList& runs, double factor);
// The digitizer rule on the first `count` points (all when count < 0); only with marker 1.
void ConvertPointsDigitizer(std::vector<Vec2>& points, int marker, int count = -1);
void ConvertDotsDigitizer(std::vector<Vec2>& dots, int marker);

// Both conversions of one row as the point-file reader runs them.
void ConvertRowDigitizer(CRowRecord& row, int marker);
void ConvertRowAspect(CRowRecord& row, double factor);
