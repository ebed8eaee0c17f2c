/*
 * Splits each stereo row's points into two tracks and turns those tracks, together with the tilt
 * angle, into result columns. CalculateStereo walks the source's work rows and stops at the first
 * row with fewer than two points. Rows of odd count are dropped through SplitStereoRow's false.
 * All the tracks then go to AddStereoColumns together with 1/sin and cos of the angle.
 */
#include "calc/StereoCalc.h"

#include "calc/CalcPrompts.h"
#include "calc/CalcSource.h"
#include "calc/CalcV.h"
#include "calc/RefAxis.h"
#include "document/RowRecord.h"
#include "platform/Numbers.h"

#include <cmath>

bool SplitStereoRow(const std::vector<Vec2>& points, int number, double scale, CurveList& tracks)
{
    const std::size_t n = points.size();
    if (n < 2 || n % 2 != 0)
        return false;
    const std::size_t h = n / 2;
    // order is 0 when the second half starts at an equal or higher imaginary part. For example,
    // with 6 points, points[3].imag = 5 and points[0].imag = 2 give order 0, so the tracks come
    // from indices 0..2 and then 3..5.
    const int order = points[h].imag() >= points[0].imag() ? 0 : 1;
    CRefAxis axis;
    axis.m_scale = scale;
    axis.m_rot = Vec2(0.0, -1.0);
    for (int k = 0; k < 2; ++k) {
        const std::size_t from = (k == 0) == (order == 0) ? 0 : h;
        // The origin is the scaled first point of the half being converted, so each track starts
        // from its own first point.
        axis.m_origin = scale * points[from];
        std::vector<Vec2> track;
        track.reserve(h);
        for (std::size_t i = from; i < from + h; ++i)
            track.push_back(axis.TransformPoint(points[i]));
        tracks.emplace_back(std::move(track), k == 0 ? number : order);
    }
    return true;
}

int CalculateStereo(CCalcV& calc, CalcColumnList& out)
{
    platform::WaitCursor wait;
    CurveList tracks;
    if (calc.Source()) {
        for (const CRowRecord* row : calc.Source()->WorkRows()) {
            const std::vector<Vec2>& points = row->m_chainPoints;
            if (points.size() < 2) {
                calc.Prompts().Tell(
                    platform::Format(
                        "Number: %d のポイント数が０です。\n計算を中止します。\nNumber: "
                        "%d を削除するか、\nこれ以外の項目をチェックしてください。\n",
                        row->m_nNumber, row->m_nNumber),
                    platform::Icon::Warning);
                return 0;
            }
            // A row of an odd count is left out without a message.
            SplitStereoRow(points, row->m_nNumber, calc.m_params.scale, tracks);
        }
    }
    // Converts degrees to radians. An angle of 0 gives a sine of exactly 0 and stops here, before
    // any column is made.
    const double a = calc.m_params.angle_pair * 0.017453292519943295;
    if (std::sin(a) == 0.0) {
        calc.Prompts().Tell(platform::Format("パラメータが不適切です。\nAngle = %lg 度\n",
                                             calc.m_params.angle_pair),
                            platform::Icon::Warning);
        return 0;
    }
    calc.AddStereoColumns(tracks, out, 1.0 / std::sin(a), std::cos(a));
    return 1;
}
