#pragma once
// Numbered series of pairs of doubles that the calculations pass between their steps: a traced
// item or track as 2-D points (CCurveRecord), or the course of a quantity as (abscissa, value)
// pairs (CCourseRecord, the same shape). The number is the row or frame the series came from.

#include "figure/Vec2.h"

#include <vector>

struct CCurveRecord {
    CCurveRecord() = default;
    CCurveRecord(std::vector<Vec2> points, int number)
        : m_points(std::move(points)), m_nNumber(number)
    {
    }
    int Count() const { return static_cast<int>(m_points.size()); }

    std::vector<Vec2> m_points;
    int m_nNumber = 0;
};

// x is the abscissa (arc length, index, frame), y the value.
using CCourseRecord = CCurveRecord;

using CurveList = std::vector<CCurveRecord>;
using CourseList = std::vector<CCourseRecord>;
