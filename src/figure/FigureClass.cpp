#include "figure/FigureClass.h"

#include "figure/Dot.h"
#include "figure/Element.h"
#include "figure/Line.h"
#include "figure/Segment.h"

#include <array>

namespace {

template <class T>
std::unique_ptr<CElement> Create()
{
    return std::make_unique<T>();
}

using Id = FigureClassId;

// In the order the old program registered its classes. A class without a creation function is
// known by name but not built yet; reading it is refused.
const std::array<CFigureClass, kFigureClassCount> kClasses = {{
    {Id::Element, "CElement", kFigureSchema, Id::None, 32908, &Create<CElement>},
    {Id::Dot, "CDot", kFigureSchema, Id::Element, 32898, &Create<CDot>},
    {Id::Chain, "CChain", kFigureSchema, Id::Dot, 32904, &Create<CChain>},
    {Id::Segment, "CSegment", kFigureSchema, Id::Element, 32908, &Create<CSegment>},
    {Id::Line, "CLine", kFigureSchema, Id::Segment, 32899, &Create<CLine>},
    {Id::Box, "CBox", kFigureSchema, Id::Segment, 32900, nullptr},
    {Id::BoxPaint, "CBoxPaint", kFigureSchema, Id::Box, 32901, nullptr},
    {Id::Ellipse, "CEllipse", kFigureSchema, Id::Box, 32902, nullptr},
    {Id::EllipsePaint, "CEllipsePaint", kFigureSchema, Id::Ellipse, 32903, nullptr},
    {Id::Tshape, "CTshape", kFigureSchema, Id::Box, 32905, nullptr},
    {Id::Hshape, "CHshape", kFigureSchema, Id::Box, 32906, nullptr},
    {Id::DotEnd, "CDotEnd", kFigureSchema, Id::Dot, 32912, &Create<CDotEnd>},
    {Id::BoxTrace, "CBoxTrace", kFigureSchema, Id::Box, 32929, nullptr},
    {Id::BoxSampling, "CBoxSampling", kFigureSchema, Id::Box, 32933, nullptr},
    {Id::EllipseSampling, "CEllipseSampling", kFigureSchema, Id::Ellipse, 32933, nullptr},
    {Id::BoxTraceFilter, "CBoxTraceFilter", kFigureSchema, Id::BoxTrace, 32929, nullptr},
    {Id::ChainBase, "CChainBase", kFigureSchema, Id::Chain, 32918, &Create<CChainBase>},
    {Id::ChainGuide, "CChainGuide", kFigureSchema, Id::Chain, 32920, &Create<CChainGuide>},
    {Id::ChainOscon, "CChainOscon", kFigureSchema, Id::Chain, 32917, &Create<CChainOscon>},
    {Id::ChainRestart, "CChainRestart", kFigureSchema, Id::Chain, 32919, &Create<CChainRestart>},
    {Id::ChainTrace, "CChainTrace", kFigureSchema, Id::Chain, 32926, &Create<CChainTrace>},
    {Id::BoxProfile, "CBoxProfile", kFigureSchema, Id::Box, 32922, nullptr},
    {Id::BoxPaintSmpl, "CBoxPaintSmpl", kFigureSchema, Id::BoxPaint, 32913, nullptr},
    {Id::BoxPaintVal, "CBoxPaintVal", kFigureSchema, Id::BoxPaint, 32915, nullptr},
    {Id::EllipsePaintSmpl, "CEllipsePaintSmpl", kFigureSchema, Id::EllipsePaint, 32914, nullptr},
    {Id::EllipsePaintVal, "CEllipsePaintVal", kFigureSchema, Id::EllipsePaint, 32916, nullptr},
    {Id::EllipseHist, "CEllipseHist", kFigureSchema, Id::Ellipse, 32923, nullptr},
    {Id::LineRef, "CLineRef", kFigureSchema, Id::Line, 32910, &Create<CLineRef>},
    {Id::LineFFT, "CLineFFT", kFigureSchema, Id::Line, 32924, &Create<CLineFFT>},
    {Id::LinePeak, "CLinePeak", kFigureSchema, Id::Line, 32925, &Create<CLinePeak>},
    {Id::TshapeRef, "CTshapeRef", kFigureSchema, Id::Tshape, 32911, nullptr},
    {Id::TshapeRefRef, "CTshapeRefRef", kFigureSchema, Id::Tshape, 32927, nullptr},
    {Id::HshapeScale, "CHshapeScale", kFigureSchema, Id::Hshape, 32909, nullptr},
    {Id::BoxSelect, "CBoxSelect", kFigureSchema, Id::Box, 32928, nullptr},
    {Id::ChainStereo, "CChainStereo", kFigureSchema, Id::Line, 32921, nullptr},
    {Id::EllipseTrace, "CEllipseTrace", kFigureSchema, Id::Ellipse, 32930, nullptr},
    {Id::EllipseTraceFilter, "CEllipseTraceFilter", kFigureSchema, Id::EllipseTrace, 32930,
     nullptr},
    {Id::LineWithChain, "CLineWithChain", kFigureSchema, Id::Line, 32907, nullptr},
}};

}  // namespace

const CFigureClass& GetFigureClass(FigureClassId id)
{
    return kClasses[static_cast<int>(id)];
}

const CFigureClass* FindFigureClass(std::string_view name)
{
    for (const auto& c : kClasses)
        if (name == c.name)
            return &c;
    return nullptr;
}

bool CFigureClass::IsDerivedFrom(FigureClassId other) const
{
    for (FigureClassId id = this->id; id != FigureClassId::None; id = GetFigureClass(id).base)
        if (id == other)
            return true;
    return false;
}
