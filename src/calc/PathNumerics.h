#pragma once
// The numerics of swimming paths: velocities per frame step, the net velocity over a track,
// the velocity in the local frame of the path with beat detection and beat statistics, mean
// instantaneous and curvilinear speeds, and the box size with the drag coefficient. Tracks are
// in micrometres in the pane's reference frame; times in ms, velocities in μm/ms.
//
// Frame-number columns prepared by the pane (CCalcV::m_frameColumns) are paired with the
// tracks as CCalcV::FrameColumnsApply says.

#include "calc/CalcColumn.h"
#include "calc/CurveRecord.h"

#include <vector>

class CCalcV;

// Mean and standard deviation (divisor n - 1; 0 for one value; both 0 for none); returns n.
int ListMeanSD(const std::vector<double>& values, double& mean, double& sd);
// The shape factor K of a spheroid of half width w and half height h (1 for a sphere).
double SpheroidDragFactor(double w, double h);

class CPathNumerics {
public:
    // framingRate in frames per second.
    CPathNumerics(CCalcV& calc, double framingRate) : m_calc(calc), m_dRate(framingRate) {}

    // "Interval", "R_v", "Theta_v", one row per track (R_v not a number for one point).
    void AddNetVelocityColumns(const CurveList& tracks, CalcColumnList& out);
    // "Time(ms)", then per track "Vx%d", "Vy%d" or, with polar, "V_r%d", "V_a%d".
    void AddVelocityColumns(const CurveList& tracks, CalcColumnList& out, int step, int polar);
    void AddLocalVelocityColumns(const CurveList& tracks, CalcColumnList& out, int step,
                                 int directionStep, int periodicOnly);
    // "No." and "V_inst" (instantaneous 1) or "V_curv" from a scratch list; 0 after the
    // negative-speed message.
    int AddMeanSpeedColumns(const CalcColumnList& scratch, CalcColumnList& out, int instantaneous,
                            int directionStep);
    void AddBoxSizeColumns(const CurveList& tracks, CalcColumnList& out);

private:
    double Ms() const { return 1000.0 / m_dRate; }

    CCalcV& m_calc;
    double m_dRate;
};
