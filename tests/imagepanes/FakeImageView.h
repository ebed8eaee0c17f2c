#pragma once
// What the panes need of the image view, done the simplest way: the image view's side of the
// hints the tone and processing panes send.
//   207, 208  the display image is made again from the source through the colour table
//             (CDib::CopyGreyMapped with the pixel-mapping flag)
//   221       the step loop: CZorvelDoc::TakeProcessRunRow for each next row, the row's frame
//             loaded through CZorvelDoc::TreatLoadedFrame, CZorvelDoc::EndProcessRun at the end
//   168       the current row's frame loaded again through CZorvelDoc::TreatLoadedFrame

#include "document/ZorvelDoc.h"
#include "image/Dib.h"
#include "image/RGBquad.h"

#include <functional>
#include <memory>
#include <vector>

class FakeImageView : public CDocObserver {
public:
    explicit FakeImageView(CZorvelDoc& doc) : m_doc(doc) { doc.AddObserver(this); }
    ~FakeImageView() override { m_doc.RemoveObserver(this); }

    // The frames of the rows, by row index.
    std::vector<std::unique_ptr<CDib>> rows;
    int currentRow = 0;
    std::unique_ptr<CDib> shown;    // the treated frame
    std::unique_ptr<CDib> display;  // what 207 / 208 made of it
    std::vector<int> hints;
    std::vector<int> runFlagAt;  // the run flag at each hint
    // Steps after which the loop pauses (as [ESC] does); -1 runs to the end.
    int pauseAfter = -1;
    // Called after each step with the number of steps taken, as the user's clicks between the
    // queued steps of a run come.
    std::function<void(int steps)> afterStep;

    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
    {
        hints.push_back(hint);
        runFlagAt.push_back(m_doc.m_bRunning);
        switch (hint) {
            case HINT_TONE_PREVIEW:
            case HINT_TONE_CONVERT:
                MakeDisplay();
                break;
            case HINT_START_PROCESSING:
                Run();
                break;
            case HINT_REFRESH_CURRENT_ROW:
                Load(currentRow);
                break;
            default:
                break;
        }
    }

    void Load(int row)
    {
        if (row < 0 || row >= int(rows.size()))
            return;
        currentRow = row;
        auto frame = std::make_unique<CDib>();
        frame->CopyFrom(rows[std::size_t(row)].get());
        m_doc.TreatLoadedFrame(frame);
        shown = std::move(frame);
        m_doc.m_bImageLoaded = 1;
    }

    void MakeDisplay()
    {
        if (!shown || !shown->Is8Bit())
            return;
        display = std::make_unique<CDib>(shown->GetWidth(), shown->GetHeight(), 8);
        display->CopyGreyMapped(shown.get(), theRGBquad.m_mapPixels);
    }

private:
    void Run()
    {
        int steps = 0;
        while (m_doc.m_bRunning == 2) {
            if (pauseAfter >= 0 && steps == pauseAfter) {
                m_doc.m_bRunning = 0;  // paused: nothing ends
                return;
            }
            const int row = m_doc.TakeProcessRunRow();
            if (row < 0) {
                m_doc.EndProcessRun();
                return;
            }
            Load(row);
            ++steps;
            if (afterStep)
                afterStep(steps);
        }
    }

    CZorvelDoc& m_doc;
};
