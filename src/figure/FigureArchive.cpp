/*
 * Writing frames each figure with its registry name and schema before its own record. Reading
 * looks the name up in the figure-class registry, builds an empty figure and lets it read its own
 * record. A list is checked whole before anything is written. Figures read are gathered into a
 * local vector, so a throw leaves the caller's list unchanged. The field readers throw on values
 * outside the figure limits.
 */
#include "figure/FigureArchive.h"

#include "platform/Archive.h"

#include <cstdlib>
#include <iterator>

using platform::ArchiveException;

void WriteFigure(platform::CArchive& ar, CElement& figure)
{
    const CFigureClass* cls = figure.GetRuntimeClass();
    ar.WriteObjectClass(cls->name, cls->schema);
    figure.Serialize(ar);
}

std::unique_ptr<CElement> ReadFigure(platform::CArchive& ar)
{
    const platform::CArchive::ClassInfo info = ar.ReadObjectClass();
    const CFigureClass* cls = FindFigureClass(info.name);
    if (!cls || !cls->create)
        throw ArchiveException(ArchiveException::Cause::BadClass, "unknown figure class");
    if (info.schema != cls->schema)
        throw ArchiveException(ArchiveException::Cause::BadSchema, "unknown figure schema");
    // create is known non-null here; the figure starts empty and its own Serialize fills it.
    std::unique_ptr<CElement> figure = cls->create();
    figure->Serialize(ar);
    // Values made from the ones read (a box's sizes from its corners) are written back: what
    // would not read again is refused now.
    if (!figure->ValuesFitFile())
        throw ArchiveException(ArchiveException::Cause::BadValue, "figure value out of range");
    return figure;
}

void WriteFigureList(platform::CArchive& ar, const std::vector<CElement*>& figures)
{
    // A figure the reader would refuse is not written, nor anything else: the file is never one
    // that does not open again.
    for (const CElement* figure : figures)
        if (!figure->ValuesFitFile())
            throw ArchiveException(ArchiveException::Cause::BadValue, "figure value out of range");
    ar.WriteCount(static_cast<std::uint32_t>(figures.size()));
    for (CElement* figure : figures)
        WriteFigure(ar, *figure);
}

void ReadFigureList(platform::CArchive& ar, std::vector<std::unique_ptr<CElement>>& figures)
{
    std::vector<std::unique_ptr<CElement>> read;
    // Reset before reading so a chain cannot link to a point from an earlier archive. Reset again
    // on both exits so no pointer into the discarded or handed-over figures remains.
    LastChainPoint = nullptr;
    try {
        const std::uint32_t count = ar.ReadCount();
        for (std::uint32_t i = 0; i < count; ++i)
            read.push_back(ReadFigure(ar));
    } catch (...) {
        LastChainPoint = nullptr;
        throw;
    }
    LastChainPoint = nullptr;
    // Moved only after every figure was read, so the caller's list gains all of them in file order
    // or none.
    figures.reserve(figures.size() + read.size());
    figures.insert(figures.end(), std::make_move_iterator(read.begin()),
                   std::make_move_iterator(read.end()));
}

double ReadFigureValue(platform::CArchive& ar)
{
    const double v = ar.ReadDouble();
    if (!IsSaneFigureValue(v))
        throw ArchiveException(ArchiveException::Cause::BadValue, "figure value out of range");
    return v;
}

int ReadFigurePenWidth(platform::CArchive& ar)
{
    const int width = ar.ReadInt32();
    if (width < -kMaxFigurePenWidth || width > kMaxFigurePenWidth)
        throw ArchiveException(ArchiveException::Cause::BadValue, "pen width out of range");
    return width;
}

int ReadFigurePointCount(platform::CArchive& ar)
{
    const int count = ar.ReadInt32();
    // Each point takes 16 bytes (two doubles), so a count above Remaining() / 16 cannot be backed
    // by the file; e.g. 100 bytes left allow at most 6 points.
    if (count < 0 || static_cast<std::size_t>(count) > ar.Remaining() / 16)
        throw ArchiveException(ArchiveException::Cause::BadValue, "point count out of range");
    return count;
}
