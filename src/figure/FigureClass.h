#pragma once
// The registry of figure classes: for each class its archive name, schema, base class, kind and
// the function that makes an empty figure of it when an archive is read. Every class a file may
// name is listed here, in the order the old program registered them.

#include <cstdint>
#include <memory>
#include <string_view>

class CElement;

enum class FigureClassId : int {
    None = -1,  // the base of CElement
    Element,
    Dot,
    Chain,
    Segment,
    Line,
    Box,
    BoxPaint,
    Ellipse,
    EllipsePaint,
    Tshape,
    Hshape,
    DotEnd,
    BoxTrace,
    BoxSampling,
    EllipseSampling,
    BoxTraceFilter,
    ChainBase,
    ChainGuide,
    ChainOscon,
    ChainRestart,
    ChainTrace,
    BoxProfile,
    BoxPaintSmpl,
    BoxPaintVal,
    EllipsePaintSmpl,
    EllipsePaintVal,
    EllipseHist,
    LineRef,
    LineFFT,
    LinePeak,
    TshapeRef,
    TshapeRefRef,
    HshapeScale,
    BoxSelect,
    ChainStereo,
    EllipseTrace,
    EllipseTraceFilter,
    LineWithChain,
    Count
};

inline constexpr int kFigureClassCount = static_cast<int>(FigureClassId::Count);
// Every figure class is written with this schema, and a file with another is refused.
inline constexpr std::uint16_t kFigureSchema = 1;

struct CFigureClass {
    FigureClassId id;
    const char* name;
    std::uint16_t schema;
    FigureClassId base;
    int kind;  // what GetKind of its figures returns
    // An empty figure of the class (zero position, corners and handle offset, no samples), as
    // the archive fills it.
    std::unique_ptr<CElement> (*create)();

    // This class or one derived from it.
    bool IsDerivedFrom(FigureClassId other) const;
};

const CFigureClass& GetFigureClass(FigureClassId id);
// The class of a stored name, or null.
const CFigureClass* FindFigureClass(std::string_view name);
