// A processing run of the image panes through the real image view core: the step loop takes the
// queued rows, the loader treats every frame through the document (subtraction, trajectory), and
// the run ends itself when the queue is empty.

#include "ImageViewTestSupport.h"

#include "document/ZorvelDoc.h"
#include "image/ProcessSettings.h"
#include "imagepanes/RunStart.h"
#include "imageview/CiliaViewLogic.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The row list's part: a row made current is loaded into the view by its path.
struct RowLoader : CDocObserver {
    RowLoader(CZorvelDoc& d, std::vector<std::string> p) : doc(d), paths(std::move(p))
    {
        doc.AddObserver(this);
    }
    ~RowLoader() override { doc.RemoveObserver(this); }
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
    {
        if (hint != HINT_SELECT_CURRENT_ROW)
            return;
        loaded.push_back(doc.m_nCurRow);
        doc.UpdateAllViews(this, HINT_IMAGE_REPLACED, &paths[std::size_t(doc.m_nCurRow)]);
    }
    CZorvelDoc& doc;
    std::vector<std::string> paths;
    std::vector<int> loaded;
};

struct ProcessRunFixture : ::testing::Test {
    ProcessRunFixture()
    {
        view.SetHost(&host);
        view.OnInitialUpdate();
        for (int i = 0; i < 4; ++i) {
            auto frame = GreyImage(13, 9);
            for (int r = 0; r < 9; ++r)
                for (int c = 0; c < 13; ++c)
                    frame->RowPtr(r)[c] = std::uint8_t((r * 31 + c * 17 + i * 89) % 251);
            const auto path = dir / ("f" + std::to_string(i) + ".bmp");
            EXPECT_EQ(frame->SaveByType(path, 1, 1, 1), 1);
            paths.push_back(path.string());
            frames.push_back(std::move(frame));
        }
    }
    ~ProcessRunFixture() override
    {
        theProcessSettings = CProcessSettings();
        view.SetHost(nullptr);
    }
    // Draws after each step as the window does, until no step is queued.
    int RunSteps()
    {
        int steps = 0;
        while (host.steps_posted > steps && steps < 100) {
            ++steps;
            view.OnTraceStep();
            view.AfterDraw();
        }
        return steps;
    }
    static std::vector<std::uint8_t> Pixels(const CDib& image)
    {
        std::vector<std::uint8_t> out;
        for (int r = 0; r < image.GetHeight(); ++r)
            out.insert(out.end(), image.RowPtr(r), image.RowPtr(r) + image.GetWidth());
        return out;
    }

    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    CZorvelDoc doc;
    RecordingZoomHost host;
    CCiliaViewLogic view{doc};
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<CDib>> frames;
};

}  // namespace

TEST_F(ProcessRunFixture, MaxRunThroughTheViewBuildsTheTrajectoryAndEnds)
{
    RowLoader rows(doc, paths);
    theProcessSettings.ProcessMode = PROCESS_MAX;
    doc.m_selectedRows = {0, 1, 2, 3};
    BeginRun(doc);
    EXPECT_EQ(RunSteps(), 5);  // four rows, then the step that ends the run
    EXPECT_EQ(rows.loaded, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(theProcessSettings.ProcessMode, PROCESS_NONE);
    std::vector<std::uint8_t> running = Pixels(*frames[0]);
    for (const auto& frame : frames) {
        const auto p = Pixels(*frame);
        for (std::size_t k = 0; k < p.size(); ++k)
            running[k] = std::max(running[k], p[k]);
    }
    ASSERT_TRUE(doc.m_pWorkImage);
    EXPECT_EQ(Pixels(*doc.m_pWorkImage), running);
    ASSERT_TRUE(view.GetSourceImage());
    EXPECT_EQ(Pixels(*view.GetSourceImage()), running);
}

TEST_F(ProcessRunFixture, LoadedFramesHaveTheBackgroundSubtracted)
{
    auto background = GreyImage(13, 9, 40);
    doc.m_pRefImage = std::move(background);
    doc.m_nRefMean = 40;
    theProcessSettings.SubtractBackground = 1;
    theProcessSettings.SubtractBase = 100;
    ASSERT_EQ(view.LoadImage(&paths[2], 1), 1);
    const auto want = Pixels(*frames[2]);
    const auto got = Pixels(*view.GetSourceImage());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_EQ(got[k], std::clamp(want[k] + 100 - 40, 0, 255)) << k;
    // A paused run (flag 0) takes no row on a step.
    doc.m_selectedRows = {1};
    doc.m_bRunning = 0;
    view.OnTraceStep();
    EXPECT_EQ(doc.m_selectedRows.size(), 1u);
}
