// Feeds arbitrary bytes to the document as a reference-drawing file, then works the layer over:
// figures are removed, a kind is deleted behind its undo records' back, the layer is written
// and read again, and everything is taken back. A refused file must leave the layer as it was,
// an adding read must be taken back whole, and nothing may be deleted twice or reached after it
// was deleted.

#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "platform/Ui.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    const std::size_t written = doc.ShownLayerFigures(LAYER_REF).size();
    if (!doc.WriteReferenceDrawings(out))
        std::abort();
    for (int guard = 0; guard < 1000000 && doc.UndoLayer(LAYER_REF); ++guard) {
    }
    if (!doc.m_undoRef.empty())
        std::abort();

    // What was written reads back, replacing the layer.
    if (!doc.AddReferenceDrawings(out, 1) || LayerTotal(doc) != written)
        std::abort();
    std::remove(out.c_str());
    doc.ClearReferenceDrawings();
    if (LayerTotal(doc) != 0)
        std::abort();
    return 0;
}
