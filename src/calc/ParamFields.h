#pragma once
// Fields of the parameter record that have no file key, named by what the calculation panes
// keep in them.

#include "document/ParamRecord.h"

// Bending pane: the item (0 trace, 1 curvature, 2 shear angle, 3 length, 4 brightness) and
// the function form (0 f(t) at one s, 1 f(t,s), 2 f(s,t)).
inline int& BendingItem(CParamRecord& r)
{
    return r.bending_result_kind;
}
inline int BendingItem(const CParamRecord& r)
{
    return r.bending_result_kind;
}
inline int& BendingForm(CParamRecord& r)
{
    return r.bending_time_course;
}
inline int BendingForm(const CParamRecord& r)
{
    return r.bending_time_course;
}
// Drawn-figure pane: the figure kind (0..8) and the item (0..15).
inline int& FigureKind(CParamRecord& r)
{
    return r.calc_spare1;
}
inline int FigureKind(const CParamRecord& r)
{
    return r.calc_spare1;
}
inline int& FigureItem(CParamRecord& r)
{
    return r.calc_spare2;
}
inline int FigureItem(const CParamRecord& r)
{
    return r.calc_spare2;
}
