// The run-wide parts of the image-sequence step: its state, the output-over-input refusal, and
// the multi-page TIFF output.

#include "imageview/SequenceStep.h"

#include "document/ZorvelDoc.h"
#include "image/DibKymograph.h"
#include "image/Tiff.h"
#include "imageview/FrameHooks.h"
#include "imageview/ImageSaver.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

CSequenceRun theSequenceRun;

CSequenceRun::CSequenceRun() = default;
CSequenceRun::~CSequenceRun() = default;
CSequenceRun::CSequenceRun(CSequenceRun&&) noexcept = default;
CSequenceRun& CSequenceRun::operator=(CSequenceRun&&) noexcept = default;

namespace {

std::string Canonical(const std::string& path)
{
    std::error_code ec;
    const auto c = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : c.string();
}

}  // namespace

bool SamePath(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    if (ea || eb)
        return a == b;
    return ca == cb;
}

bool CheckOutputsAgainstInputs(const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs)
{
    for (const std::string& out : outputs)
        for (const std::string& in : inputs)
            if (SamePath(in, out)) {
                platform::MessageBox(platform::Format(kOutputIsInputMessage, out.c_str()),
                                     kImageErrorCaption, platform::Icon::Warning);
                return false;
            }
    return true;
}

bool SequenceOutputAllowed(CSequenceRun& run, const std::string& input, const std::string& output)
{
    if (run.canonicalInputs.size() != run.inputs.size()) {
        run.canonicalInputs.clear();
        for (const std::string& in : run.inputs)
            run.canonicalInputs.push_back(Canonical(in));
        std::sort(run.canonicalInputs.begin(), run.canonicalInputs.end());
    }
    const std::string out = Canonical(output);
    if (out != Canonical(input) &&
        !std::binary_search(run.canonicalInputs.begin(), run.canonicalInputs.end(), out))
        return true;
    platform::MessageBox(platform::Format(kOutputIsInputMessage, output.c_str()),
                         kImageErrorCaption, platform::Icon::Warning);
    return false;
}

void BeginSequenceRun(CZorvelDoc& doc)
{
    CSequenceRun& run = theSequenceRun;
    run.trace.Reset();
    run.kymograph.reset();
    run.stripIndex = 0;
    run.groupCounter = 0;
    run.groupBoundary = 1;
    run.boxMoveIndex = 0;
    run.stackPath.clear();
    run.heldFrame.reset();
    theMeasureTargets.emptyTold = false;
    doc.m_pWorkImage.reset();
    doc.m_pStartMarkImage.reset();
    doc.m_pEndMarkImage.reset();
}

void EndSequenceRun(CZorvelDoc& doc, bool failed)
{
    if (failed) {
        theTiffWriter.Abandon();
        doc.m_aviOut.Abandon();
    } else {
        if (theTiffWriter.IsOpen() && !theTiffWriter.Close())
            platform::MessageBox(
                platform::Format(kTiffOpenMessage.data(), theSequenceRun.stackPath.c_str()),
                kImageErrorCaption, platform::Icon::Warning);
        doc.CloseAviOutput();
    }
    theSequenceRun.stackPath.clear();
    theSequenceRun.kymograph.reset();
    theSequenceRun.heldFrame.reset();
}

int AppendStackPage(const CDib& image, const std::string& path)
{
    CSequenceRun& run = theSequenceRun;
    if (!theTiffWriter.IsOpen()) {
        if (!theTiffWriter.Open(path, theImageOutput.tiffByteOrder))
            return 0;
        run.stackPath = path;
        run.stackWidth = image.GetWidth();
        run.stackHeight = image.GetHeight();
        run.stackBits = image.GetBitCount();
    } else if (image.GetWidth() != run.stackWidth || image.GetHeight() != run.stackHeight ||
               image.GetBitCount() != run.stackBits) {
        platform::Beep(0);
        platform::MessageBox(kStackSizeMessage, platform::kAppCaption, platform::Icon::Warning);
        theTiffWriter.Abandon();
        run.stackPath.clear();
        return 0;
    }
    if (!image.WriteTiffBody(theTiffWriter)) {
        // The stack is dropped: nothing half-written reaches its name.
        theTiffWriter.Abandon();
        run.stackPath.clear();
        return 0;
    }
    return 1;
}
