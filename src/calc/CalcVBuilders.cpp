// The column builders shared by the calculations: start points, cell curvature, brightness
// per frame and drawing, head and flagellum brightness, drawn-figure coordinates and stereo
// coordinates.

#include "calc/CalcSettings.h"
#include "calc/CalcV.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>

using platform::Format;

namespace {

std::vector<double> Xs(const CCurveRecord& r)
{
    std::vector<double> v;
    v.reserve(r.m_points.size());
    for (Vec2 p : r.m_points)
        v.push_back(p.real());
    return v;
}

// `factor` scales every y value; the cell-curvature builder passes -1 to flip the sign.
std::vector<double> Ys(const CCurveRecord& r, double factor = 1.0)
{
    std::vector<double> v;
    v.reserve(r.m_points.size());
    for (Vec2 p : r.m_points)
        v.push_back(factor * p.imag());
    return v;
}

std::size_t LargestCount(const CurveList& in)
{
    std::size_t m = 0;
    for (const CCurveRecord& r : in)
        m = std::max(m, r.m_points.size());
    return m;
}

// Frame number, drawing number 1.., then the x and/or y values, over all series.
void AddStacked(const CurveList& in, CalcColumnList& out, const char* indexName, const char* xName,
                const char* yName)
{
    // Produces one row per pair across all series, so each column's length equals the total pair
    // count. The x column is omitted when `xName` is null.
    std::vector<double> frames, drawings, xs, ys;
    for (const CCurveRecord& r : in) {
        for (std::size_t i = 0; i < r.m_points.size(); ++i) {
            frames.push_back(r.m_nNumber);
            drawings.push_back(static_cast<double>(i + 1));
            xs.push_back(r.m_points[i].real());
            ys.push_back(r.m_points[i].imag());
        }
    }
    out.emplace_back("Frame No.", std::move(frames));
    out.emplace_back(indexName, std::move(drawings));
    if (xName)
        out.emplace_back(xName, std::move(xs));
    out.emplace_back(yName, std::move(ys));
}

// Per drawing index i: the numbers of the series that have a pair i, then their x and/or y.
void AddPerDrawing(const CurveList& in, CalcColumnList& out, int first, const char* xFormat,
                   const char* yFormat)
{
    const std::size_t m = LargestCount(in);
    // Index i is labelled first+i. Series shorter than i+1 are absent from that group, so groups
    // can differ in length.
    for (std::size_t i = 0; i < m; ++i) {
        std::vector<double> frames, xs, ys;
        for (const CCurveRecord& r : in) {
            if (i < r.m_points.size()) {
                frames.push_back(r.m_nNumber);
                xs.push_back(r.m_points[i].real());
                ys.push_back(r.m_points[i].imag());
            }
        }
        const int number = first + static_cast<int>(i);
        out.emplace_back("Frame No.", std::move(frames));
        if (xFormat)
            out.emplace_back(Format(xFormat, number), std::move(xs));
        out.emplace_back(Format(yFormat, number), std::move(ys));
    }
}

}  // namespace

void CCalcV::AddStartPointColumns(const CurveList& in, CalcColumnList& out)
{
    // When `FrameColumnsApply` allows it, the frame column for series k is placed before that
    // series' X column. `m_frameColumns` is cleared after the loop.
    const bool frames = FrameColumnsApply(in.size());
    for (std::size_t k = 0; k < in.size(); ++k) {
        const CCurveRecord& r = in[k];
        if (r.m_points.empty())
            continue;
        if (frames)
            TakeFrameColumn(k, out);
        out.emplace_back(Format("X_%d", r.m_nNumber), Xs(r));
        out.emplace_back(Format("Y_%d", r.m_nNumber), Ys(r));
    }
    if (frames)
        m_frameColumns.clear();
}

void CCalcV::AddCellCurvatureColumns(const CourseList& in, CalcColumnList& out)
{
    const bool frames = FrameColumnsApply(in.size());
    for (std::size_t k = 0; k < in.size(); ++k) {
        const CCourseRecord& r = in[k];
        if (r.m_points.empty())
            continue;
        out.emplace_back(Format("n(cell_%d)", r.m_nNumber), Xs(r));
        // Here the frame column goes between the n and c columns. The sign of the curvature
        // follows `g_bInvertSign`.
        if (frames)
            TakeFrameColumn(k, out);
        out.emplace_back(Format("c(cell_%d)", r.m_nNumber), Ys(r, g_bInvertSign ? -1.0 : 1.0));
    }
    if (frames)
        m_frameColumns.clear();
}

void CCalcV::AddMeanCurvatureColumns(const CourseList& in, CalcColumnList& out)
{
    if (in.empty())
        return;
    std::vector<double> no, cell, curv;
    for (const CCourseRecord& r : in) {
        if (r.m_points.empty())
            continue;
        double sum = 0.0;
        for (Vec2 p : r.m_points)
            sum += p.imag();
        // No. counts only non-empty courses, starting at 1. Curv is the plain mean of the course's
        // values.
        no.push_back(static_cast<double>(no.size() + 1));
        cell.push_back(r.m_nNumber);
        curv.push_back(sum / static_cast<double>(r.m_points.size()));
    }
    out.emplace_back("No.", std::move(no));
    out.emplace_back("Cell#", std::move(cell));
    out.emplace_back("Curv", std::move(curv));
}

void CCalcV::AddHeadFlagellumColumns(const CourseList& in, CalcColumnList& out)
{
    if (in.empty())
        return;
    std::vector<double> frames, flagellum, head;
    bool withFlagellum = true, withHead = true;
    // A course without the pair, or with a negative or undefined abscissa there, leaves the
    // column out (the measurement found no such figure).
    auto usable = [](const CCourseRecord& r, std::size_t i) {
        return i < r.m_points.size() && r.m_points[i].real() >= 0.0;
    };
    for (const CCourseRecord& r : in) {
        frames.push_back(r.m_nNumber);
        withFlagellum = withFlagellum && usable(r, 0);
        withHead = withHead && usable(r, 1);
        // Missing pairs are filled with 0, so the flagellum and head columns stay as long as the
        // frame column whenever they are written.
        flagellum.push_back(r.m_points.size() > 0 ? r.m_points[0].imag() : 0.0);
        head.push_back(r.m_points.size() > 1 ? r.m_points[1].imag() : 0.0);
    }
    out.emplace_back("frame no.", std::move(frames));
    if (withFlagellum)
        out.emplace_back("flagellum", std::move(flagellum));
    if (withHead)
        out.emplace_back("head", std::move(head));
}

void CCalcV::AddDrawingTableColumns(const CurveList& in, CalcColumnList& out)
{
    AddStacked(in, out, "Drawing No.", "X", "Y");
}

void CCalcV::AddDrawingXYColumns(const CurveList& in, CalcColumnList& out, int firstNumber)
{
    AddPerDrawing(in, out, firstNumber, "X_%d", "Y_%d");
}

void CCalcV::AddStereoColumns(const CurveList& in, CalcColumnList& out, double a, double b)
{
    // Consecutive records k and k+1 form a pair, and an odd trailing record is ignored. A second
    // record with a nonzero number marks the right side and flips sigma. Example: a=2, b=1, x1=5,
    // x2=3 gives z=4 on the left and -4 on the right. The x and y columns take the first record's
    // full length, so z may be shorter.
    for (std::size_t k = 0; k + 1 < in.size(); k += 2) {
        const CCurveRecord& first = in[k];
        const CCurveRecord& second = in[k + 1];
        if (first.m_points.empty())
            continue;
        const bool right = second.m_nNumber != 0;
        const char* side = right ? "R" : "L";
        const double sigma = right ? -1.0 : 1.0;
        const std::size_t n = std::min(first.m_points.size(), second.m_points.size());
        std::vector<double> z(n);
        for (std::size_t i = 0; i < n; ++i)
            z[i] = a * sigma * (b * first.m_points[i].real() - second.m_points[i].real());
        out.emplace_back(Format("x%s_%d", side, first.m_nNumber), Xs(first));
        out.emplace_back(Format("y%s_%d", side, first.m_nNumber), Ys(first));
        out.emplace_back(Format("z%s_%d", side, first.m_nNumber), std::move(z));
    }
}

void CCalcV::AddDensityColumns(const CourseList& in, CalcColumnList& out)
{
    for (const CCourseRecord& r : in)
        if (!r.m_points.empty())
            out.emplace_back(Format("dens_%d", r.m_nNumber), Ys(r));
}

void CCalcV::AddDensityTableColumns(const CourseList& in, CalcColumnList& out)
{
    AddStackedProfileColumns(in, out, 0);
}

void CCalcV::AddStackedProfileColumns(const CourseList& in, CalcColumnList& out, int quantity)
{
    // Quantity 5 labels the stacked index "Wave N" and the values "Amplitude".
    // `AddDensityTableColumns` passes 0 and gets "Drawing No." and "Density".
    const bool amplitude = quantity == 5;
    AddStacked(in, out, amplitude ? "Wave N" : "Drawing No.", nullptr,
               amplitude ? "Amplitude" : "Density");
}

void CCalcV::AddDensityPerDrawingColumns(const CourseList& in, CalcColumnList& out, int firstNumber)
{
    AddPerDrawing(in, out, firstNumber, nullptr, "I_%d");
}
