// Feeds arbitrary bytes to the document as a reference-drawing file, then works the layer over:
// figures are removed, a kind is deleted behind its undo records' back, the layer is written
// and read again, and everything is taken back. A refused file must leave the layer as it was,
// an adding read must be taken back whole, and nothing may be deleted twice or reached after it
// was deleted. What is written reads back as the same figures, field by field, links included.

#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "figure/FigureClass.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::size_t LayerTotal(const CZorvelDoc& doc)
{
    std::size_t n = 0;
    for (const CFigureList& list : doc.m_refFigures)
        n += list.size();
    return n;
}

bool WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void Add(std::string& out, double v)
{
    out += platform::Format(" %a", v);  // exact, NaN and signs included
}

void Add(std::string& out, Vec2 v)
{
    Add(out, v.real());
    Add(out, v.imag());
}

// A figure as its stored fields show it, and where its chain neighbours stand in `all`.
std::string Describe(const CElement& f, const std::vector<const CElement*>& all)
{
    auto indexOf = [&](const CElement* other) {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == other)
                return static_cast<long>(i);
        return other ? -2L : -1L;
    };
    std::string out = f.GetRuntimeClass()->name;
    out += platform::Format(" kind %d pen %u/%d fill %u filled %d edit %d filter %d", f.GetKind(),
                            static_cast<unsigned>(f.GetPenColor()), f.GetPenWidth(),
                            static_cast<unsigned>(f.GetFillColor()), f.IsFilled(), f.GetEditMode(),
                            f.UsesFilter());
    Add(out, f.GetPosition());
    Add(out, f.GetHandleOffset());
    Add(out, f.GetEndPoint());
    for (double v : {f.GetAngle(), f.GetAngleDegrees(), f.GetLength(), f.GetWidth(), f.GetHeight()})
        Add(out, v);
    for (int i = 0; i < 4; ++i)
        Add(out, f.GetCorner(i));
    const int points = f.GetPointCount();
    out += platform::Format(" points %d", points);
    for (int i = 0; i < points && i < 64; ++i)
        Add(out, f.GetPoint(i, 0));
    CFigureFields fields;
    f.FormatFields(fields, 0, 1.0);
    for (const std::string* t : {&fields.hy, &fields.vx, &fields.label1, &fields.label2,
                                 &fields.value1, &fields.value2, &fields.angle})
        out += "|" + *t;
    out += platform::Format(" prev %ld next %ld", indexOf(f.GetPrev()), indexOf(f.GetNext()));
    return out;
}

std::vector<std::string> DescribeLayer(const CZorvelDoc& doc)
{
    const auto shown = doc.ShownLayerFigures(LAYER_REF);
    std::vector<const CElement*> all(shown.begin(), shown.end());
    std::vector<std::string> out;
    for (const CElement* f : all)
        out.push_back(Describe(*f, all));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string stem = "/tmp/zorvel_reference_layer_" + std::to_string(::getpid());
    const std::string in = stem + ".ref";
    const std::string out = stem + "_out.ref";
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    doc.OnLayerRef();
    CElement* first = doc.RegisterFigure(std::make_unique<CChain>(1, 1, 0, 1), 1, 0);
    doc.RegisterFigure(std::make_unique<CChain>(2, 2, 0, 1, first), 1, 0);
    doc.RegisterFigure(std::make_unique<CDot>(3, 3, 0, 1), 1, 0);
    const std::size_t before = LayerTotal(doc);
    const std::size_t undoBefore = doc.m_undoRef.size();

    if (!WriteBytes(in, data, size))
        return 0;
    const int accepted = doc.AddReferenceDrawings(in, 0);
    if (!accepted) {
        std::remove(in.c_str());
        if (LayerTotal(doc) != before || doc.m_undoRef.size() != undoBefore)
            std::abort();
        return 0;
    }
    // Taking the read back restores the layer (a read of nothing left nothing to take back).
    if (LayerTotal(doc) > before)
        doc.UndoLayer(LAYER_REF);
    if (LayerTotal(doc) != before || doc.m_undoRef.size() != undoBefore)
        std::abort();

    // Again, then work it over.
    doc.AddReferenceDrawings(in, 0);
    std::remove(in.c_str());
    for (CFigureList& list : doc.m_refFigures)
        for (std::size_t k = 0; k < list.size(); k += 2)
            doc.RemoveFigure(list[k]);
    doc.ClearKindFigures(doc.FindToolEntry(ID_FIG_CHAIN, LAYER_REF), 1);
    const std::vector<std::string> written = DescribeLayer(doc);
    if (!doc.WriteReferenceDrawings(out))
        std::abort();
    for (int guard = 0; guard < 1000000 && doc.UndoLayer(LAYER_REF); ++guard) {
    }
    if (!doc.m_undoRef.empty())
        std::abort();

    // What was written reads back, replacing the layer.
    if (!doc.AddReferenceDrawings(out, 1) || LayerTotal(doc) != written.size())
        std::abort();
    const std::vector<std::string> read = DescribeLayer(doc);
    if (read.size() != written.size())
        std::abort();
    for (std::size_t i = 0; i < written.size(); ++i)
        if (read[i] != written[i]) {
            std::fprintf(stderr, "reference_layer: figure %zu\nwritten %s\nread    %s\n", i,
                         written[i].c_str(), read[i].c_str());
            std::abort();
        }
    std::remove(out.c_str());
    doc.ClearReferenceDrawings();
    if (LayerTotal(doc) != 0)
        std::abort();
    return 0;
}
