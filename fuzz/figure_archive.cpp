// Feeds arbitrary bytes to the reference-drawing reader. A refused archive must leave the list
// it was to fill exactly as it was; an accepted one must write and read back to the same
// figures, which write the same bytes again, and every figure read must draw, show its fields
// and sample without harm.

#include "figure/Dot.h"
#include "figure/FigureArchive.h"
#include "figure/RecordingSurface.h"
#include "platform/Archive.h"
#include "platform/Ui.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::unique_ptr<CElement>> figures;
    figures.push_back(std::make_unique<CChain>(1, 2, 3, 1));
    CElement* kept = figures[0].get();
    platform::CArchive ar(std::span<const std::uint8_t>(data, size));
    try {
        ReadFigureList(ar, figures);
    } catch (const platform::ArchiveException&) {
        if (figures.size() != 1 || figures[0].get() != kept || LastChainPoint)
            std::abort();
        return 0;
    }
    if (kept->GetNext() || kept->GetPrev())
        std::abort();

    static const std::unique_ptr<CDib> image = [] {
        auto dib = std::make_unique<CDib>(16, 16, 8);
        dib->MakeGreySection();
        return dib;
    }();
    platform::ScopedRecordingUi ui;
    for (std::size_t i = 1; i < figures.size(); ++i) {
        CElement& f = *figures[i];
        CRecordingSurface dc;
        f.Draw(dc, 1.5, &f, 0);
        f.GetInvalidRect(0.5, 1);
        CFigureFields fields;
        f.FormatFields(fields, 1, 0.5);
        f.GetImageRect(image.get(), 0.5);
        // Sampling is bounded by the figure model; keep the replay fast all the same.
        if (static_cast<long long>(f.GetColumns()) * f.GetRows() <= 100000)
            f.GetMeanBrightness(image.get());
    }

    std::vector<CElement*> read;
    for (std::size_t i = 1; i < figures.size(); ++i)
        read.push_back(figures[i].get());
    platform::CArchive out;
    WriteFigureList(out, read);
    const std::vector<std::uint8_t> bytes = out.TakeBytes();
    platform::CArchive again(bytes);
    std::vector<std::unique_ptr<CElement>> copies;
    ReadFigureList(again, copies);
    // Written again, the figures read give the same bytes.
    std::vector<CElement*> copied;
    for (const auto& copy : copies)
        copied.push_back(copy.get());
    platform::CArchive second;
    WriteFigureList(second, copied);
    if (second.Bytes() != bytes)
        std::abort();
    if (copies.size() != read.size())
        std::abort();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (copies[i]->GetRuntimeClass() != read[i]->GetRuntimeClass() ||
            copies[i]->GetPosition() != read[i]->GetPosition() ||
            (copies[i]->GetPrev() == nullptr) != (read[i]->GetPrev() == nullptr))
            std::abort();
    }
    return 0;
}
