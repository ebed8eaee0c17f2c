#pragma once
// Figures in object archives (reference-drawing files): each figure framed by its class and
// followed by its record, a list as its count and then its figures.
//
// Reading refuses anything a writer of ours could not have produced: a class nobody knows or one
// not built, a schema other than 1, a record cut short, a value no figure can hold, null objects
// and back-references to objects already read (so no figure can enter a list twice). A refused
// archive throws platform::ArchiveException and leaves the caller's list as it was.

#include "figure/Element.h"

#include <memory>
#include <vector>

namespace platform {
class CArchive;
}

void WriteFigure(platform::CArchive& ar, CElement& figure);
std::unique_ptr<CElement> ReadFigure(platform::CArchive& ar);

// Storing may adjust a figure (the selection box lays itself out again), hence not const.
// Throws platform::ArchiveException, before anything is written, when a figure holds a value
// the reader refuses (CElement::ValuesFitFile).
void WriteFigureList(platform::CArchive& ar, const std::vector<CElement*>& figures);
// Appends the figures read to `figures`, or throws and leaves `figures` untouched. Chains are
// rebuilt through LastChainPoint, which is null before and after.
void ReadFigureList(platform::CArchive& ar, std::vector<std::unique_ptr<CElement>>& figures);

// Checked reads of record fields: a coordinate, size or angle must be finite and within
// kMaxFigureCoordinate, a pen width within kMaxFigurePenWidth.
double ReadFigureValue(platform::CArchive& ar);
int ReadFigurePenWidth(platform::CArchive& ar);
// The count of a list of points stored after it (two doubles each): never negative and never
// more points than the bytes left can hold.
int ReadFigurePointCount(platform::CArchive& ar);
