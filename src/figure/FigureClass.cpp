/*
 * A fixed table describes every figure class: archive name, schema, base, kind and a factory.
 * GetFigureClass indexes it by id, FindFigureClass searches it by archive name, and IsDerivedFrom
 * walks the base ids up to None. Indexing by id works only because each row sits at the position
 * of its own id in FigureClassId. A new class therefore needs an enum value before Count and a row
 * at the matching place; the array size follows Count.
 */
#include "figure/FigureClass.h"

#include "figure/Box.h"
#include "figure/BoxPaint.h"
#include "figure/BoxSelect.h"
#include "figure/ChainStereo.h"
#include "figure/Dot.h"
#include "figure/Element.h"
#include "figure/Ellipse.h"
#include "figure/EllipsePaint.h"
#include "figure/Hshape.h"
#include "figure/Line.h"
#include "figure/LineWithChain.h"
#include "figure/Segment.h"
#include "figure/Tshape.h"

#include <array>

namespace {

// Each row's factory is this template for its own class, giving a default-constructed figure for
// the archive to fill.
template <class T>
std::unique_ptr<CElement> Create()
{
    return std::make_unique<T>();
}

using Id = FigureClassId;

// In the order the old program registered its classes.
const std::array<CFigureClass, kFigureClassCount> kClasses = {{
    {Id::Element, "CElement", kFigureSchema, Id::None, 32908, &Create<CElement>},
    {Id::Dot, "CDot", kFigureSchema, Id::Element, 32898, &Create<CDot>},
    {Id::Chain, "CChain", kFigureSchema, Id::Dot, 32904, &Create<CChain>},
    {Id::Segment, "CSegment", kFigureSchema, Id::Element, 32908, &Create<CSegment>},
    {Id::Line, "CLine", kFigureSchema, Id::Segment, 32899, &Create<CLine>},
    {Id::Box, "CBox", kFigureSchema, Id::Segment, 32900, &Create<CBox>},
    {Id::BoxPaint, "CBoxPaint", kFigureSchema, Id::Box, 32901, &Create<CBoxPaint>},
    {Id::Ellipse, "CEllipse", kFigureSchema, Id::Box, 32902, &Create<CEllipse>},
    {Id::EllipsePaint, "CEllipsePaint", kFigureSchema, Id::Ellipse, 32903, &Create<CEllipsePaint>},
    {Id::Tshape, "CTshape", kFigureSchema, Id::Box, 32905, &Create<CTshape>},
    {Id::Hshape, "CHshape", kFigureSchema, Id::Box, 32906, &Create<CHshape>},
    {Id::DotEnd, "CDotEnd", kFigureSchema, Id::Dot, 32912, &Create<CDotEnd>},
    {Id::BoxTrace, "CBoxTrace", kFigureSchema, Id::Box, 32929, &Create<CBoxTrace>},
    {Id::BoxSampling, "CBoxSampling", kFigureSchema, Id::Box, 32933, &Create<CBoxSampling>},
    {Id::EllipseSampling, "CEllipseSampling", kFigureSchema, Id::Ellipse, 32933,
     &Create<CEllipseSampling>},
    {Id::BoxTraceFilter, "CBoxTraceFilter", kFigureSchema, Id::BoxTrace, 32929,
     &Create<CBoxTraceFilter>},
    {Id::ChainBase, "CChainBase", kFigureSchema, Id::Chain, 32918, &Create<CChainBase>},
    {Id::ChainGuide, "CChainGuide", kFigureSchema, Id::Chain, 32920, &Create<CChainGuide>},
    {Id::ChainOscon, "CChainOscon", kFigureSchema, Id::Chain, 32917, &Create<CChainOscon>},
    {Id::ChainRestart, "CChainRestart", kFigureSchema, Id::Chain, 32919, &Create<CChainRestart>},
    {Id::ChainTrace, "CChainTrace", kFigureSchema, Id::Chain, 32926, &Create<CChainTrace>},
    {Id::BoxProfile, "CBoxProfile", kFigureSchema, Id::Box, 32922, &Create<CBoxProfile>},
    {Id::BoxPaintSmpl, "CBoxPaintSmpl", kFigureSchema, Id::BoxPaint, 32913, &Create<CBoxPaintSmpl>},
    {Id::BoxPaintVal, "CBoxPaintVal", kFigureSchema, Id::BoxPaint, 32915, &Create<CBoxPaintVal>},
    {Id::EllipsePaintSmpl, "CEllipsePaintSmpl", kFigureSchema, Id::EllipsePaint, 32914,
     &Create<CEllipsePaintSmpl>},
    {Id::EllipsePaintVal, "CEllipsePaintVal", kFigureSchema, Id::EllipsePaint, 32916,
     &Create<CEllipsePaintVal>},
    {Id::EllipseHist, "CEllipseHist", kFigureSchema, Id::Ellipse, 32923, &Create<CEllipseHist>},
    {Id::LineRef, "CLineRef", kFigureSchema, Id::Line, 32910, &Create<CLineRef>},
    {Id::LineFFT, "CLineFFT", kFigureSchema, Id::Line, 32924, &Create<CLineFFT>},
    {Id::LinePeak, "CLinePeak", kFigureSchema, Id::Line, 32925, &Create<CLinePeak>},
    {Id::TshapeRef, "CTshapeRef", kFigureSchema, Id::Tshape, 32911, &Create<CTshapeRef>},
    {Id::TshapeRefRef, "CTshapeRefRef", kFigureSchema, Id::Tshape, 32927, &Create<CTshapeRefRef>},
    {Id::HshapeScale, "CHshapeScale", kFigureSchema, Id::Hshape, 32909, &Create<CHshapeScale>},
    {Id::BoxSelect, "CBoxSelect", kFigureSchema, Id::Box, 32928, &Create<CBoxSelect>},
    {Id::ChainStereo, "CChainStereo", kFigureSchema, Id::Line, 32921, &Create<CChainStereo>},
    {Id::EllipseTrace, "CEllipseTrace", kFigureSchema, Id::Ellipse, 32930, &Create<CEllipseTrace>},
    {Id::EllipseTraceFilter, "CEllipseTraceFilter", kFigureSchema, Id::EllipseTrace, 32930,
     &Create<CEllipseTraceFilter>},
    {Id::LineWithChain, "CLineWithChain", kFigureSchema, Id::Line, 32907, &Create<CLineWithChain>},
}};

}  // namespace

const CFigureClass& GetFigureClass(FigureClassId id)
{
    // No range check: id must be a real class id, not None or Count, and row i must hold id i.
    return kClasses[static_cast<int>(id)];
}

const CFigureClass* FindFigureClass(std::string_view name)
{
    // Linear search; the names are unique, so the first match is the only one. Any name not listed
    // gives null, which ReadFigure turns into a refused archive.
    for (const auto& c : kClasses)
        if (name == c.name)
            return &c;
    return nullptr;
}

bool CFigureClass::IsDerivedFrom(FigureClassId other) const
{
    // Starts at this class itself, so a class counts as derived from itself. E.g. EllipsePaintSmpl
    // visits EllipsePaintSmpl, EllipsePaint, Ellipse, Box, Segment and Element, giving true for
    // Box and false for Line.
    for (FigureClassId id = this->id; id != FigureClassId::None; id = GetFigureClass(id).base)
        if (id == other)
            return true;
    return false;
}
