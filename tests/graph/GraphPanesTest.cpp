/*
 * Tests the image pane (CDibViewLogic) and the graph pane (CGraphViewLogic) together, without
 * widgets, as both observe one CZorvelDoc. The fixture gives each pane a recording host, runs both
 * initial updates, and only then attaches a HintLog, so only hints sent by a test's own steps are
 * recorded. ScriptedDialogs answers the FFT and test-pattern dialogs the way a user would and
 * keeps what they showed. Each test drives the panes through their commands or through
 * UpdateAllViews hints. It then checks the panes' images, the document's graph fields and the
 * hints broadcast on the way.
 */
#include "document/ZorvelDoc.h"
#include "graph/FftSpectrum.h"
#include "graph/GraphPanes.h"
#include "image/RGBquad.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ImageSaver.h"
#include "imageview/ImageViewTestSupport.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each FFT run first prepares the state as the real dialog does when it opens (OnOpen). It picks a
// size only when sizeIndex is 0 or more, so -1 keeps the size OnOpen chose. It then returns
// accept, so false acts as a cancel.
struct ScriptedDialogs : CGraphDialogs {
    bool accept = true;
    int sizeIndex = -1;
    int fftRuns = 0;
    // A copy of the state as it was when the dialog returned, so a test can read the input-size
    // text and the chosen size index afterwards.
    CFftDialogState last;
    bool RunFftDialog(CFftDialogState& state) override
    {
        ++fftRuns;
        state.OnOpen();
        if (sizeIndex >= 0)
            state.OnSizeChosen(sizeIndex);
        last = state;
        return accept;
    }
    // Copied whole into the caller's settings on every run, even when accept is false.
    TestPatternSettings pattern;
    bool RunTestPatternDialog(TestPatternSettings& settings) override
    {
        settings = pattern;
        return accept;
    }
};

// Records each hint number in arrival order; the sender and payload are ignored. Count tallies one
// hint value.
struct HintLog : CDocObserver {
    std::vector<int> hints;
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override { hints.push_back(hint); }
    int Count(int hint) const { return int(std::count(hints.begin(), hints.end(), hint)); }
};

struct Panes : ::testing::Test {
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    ScriptedDialogs dialogs;
    CDibViewLogic dib{doc, dialogs};
    CGraphViewLogic graph{doc};
    RecordingZoomHost dibHost, graphHost;
    HintLog log;
    Panes()
    {
        dib.SetHost(&dibHost);
        graph.SetHost(&graphHost);
        // The graph pane fits its scale to this client size; GraphScaleFitsTheClient expects zoom
        // factor 2.0 from 800 x 600.
        graphHost.client = {800, 600};
        dib.OnInitialUpdate();
        graph.OnInitialUpdate();
        // Added after both OnInitialUpdate calls, so any hints sent while the panes set up are not
        // recorded.
        doc.AddObserver(&log);
    }
    ~Panes() override
    {
        doc.RemoveObserver(&log);
        // g_nFftWindow is global, so a window choice made in one test would otherwise carry into
        // the next.
        g_nFftWindow = 0;
    }
};

TEST_F(Panes, FftOfAReceivedImagePlotsItsSpectrum)
{
    EXPECT_FALSE(dib.ShowsImage());
    // With no image shown, OnFft returns before running the dialog, so fftRuns stays 0.
    dib.OnFft();  // nothing to transform
    EXPECT_EQ(dialogs.fftRuns, 0);
    auto image = GreyImage(80, 70);
    doc.UpdateAllViews(nullptr, HINT_DIBVIEW_NEW_IMAGE, image.get());
    ASSERT_TRUE(dib.ShowsImage());
    EXPECT_EQ(dib.GetDisplayedImage()->GetWidth(), 80);
    EXPECT_FALSE(dib.HasTransform());
    // Cleared so that back() and the counts below see only what the FFT sends.
    log.hints.clear();
    dib.OnFft();
    ASSERT_EQ(dialogs.fftRuns, 1);
    EXPECT_EQ(dialogs.last.m_strInputSize, "入力画像サイズ：80 (巾) x 70 (高さ)");
    // For an 80 x 70 input, OnOpen's chosen entry in kFftSizes has size 64. The transformed image
    // and the graph width below follow it.
    EXPECT_EQ(kFftSizes[dialogs.last.m_nSizeIndex].size, 64);
    ASSERT_TRUE(dib.HasTransform());
    EXPECT_EQ(dib.GetDisplayedImage()->GetWidth(), 64);
    EXPECT_EQ(doc.m_nGraphWidth, 64);
    EXPECT_EQ(doc.m_nGraphHeight, 401);
    // The spectrum curve; the upper limit 32 = h leaves no cut-off marks, the low band has one.
    ASSERT_EQ(doc.m_graphList.size(), 2u);
    EXPECT_EQ(doc.m_graphList[0].Count(), 64);
    EXPECT_EQ(doc.m_graphList[0].m_color, kSpectrumCurveColor);
    // The low-band mark has 2 * 1 + 3 = 5 points.
    EXPECT_EQ(doc.m_graphList[1].Count(), 2 * 1 + 3);
    // The FFT's last broadcast is a graph zoom, after the graph data is set.
    EXPECT_EQ(log.hints.back(), HINT_GRAPH_ZOOM);
    EXPECT_EQ(graph.GetDisplayedImage()->GetWidth(), 64);
    EXPECT_EQ(graph.GetVisibleFigureLists(), &doc.m_graphFigures);

    // The options bar's range re-renders without recomputing.
    const double* amplitudes = dib.Fft()->m_amplitude.get();
    // Row 32, column 33 of the 64 x 64 spectrum image, read before the display scale changes.
    const int before = dib.GetDisplayedImage()->RowPtr(32)[33];
    const int saved = theDisplaySettings.fftDisplayScale;
    theDisplaySettings.fftDisplayScale = 0;
    doc.UpdateAllViews(nullptr, HINT_DIBVIEW_FFT);
    // Restored at once, because theDisplaySettings is global and later steps and tests read it.
    theDisplaySettings.fftDisplayScale = saved;
    EXPECT_EQ(dib.Fft()->m_amplitude.get(), amplitudes);
    EXPECT_GE(dib.GetDisplayedImage()->RowPtr(32)[33], before);

    dib.OnIfft();
    EXPECT_EQ(dib.GetDisplayedImage()->GetWidth(), 64);
    dib.OnImageClear();
    EXPECT_FALSE(dib.ShowsImage());
    EXPECT_FALSE(dib.HasTransform());
    // Taken so the following steps can be shown to add no graphs once the transform is gone.
    const int graphs = int(doc.m_graphList.size());
    doc.UpdateAllViews(nullptr, HINT_DIBVIEW_FFT);  // no transform: nothing
    dib.OnIfft();
    EXPECT_FALSE(dib.ShowsImage());
    EXPECT_EQ(int(doc.m_graphList.size()), graphs);
}

// The program's image file dialogs, scripted.
struct FileDialogs : CImageFileDialogs {
    // nullopt makes ChooseImageToRead behave as a cancelled dialog.
    std::optional<std::string> readPath;
    std::vector<std::string> readTitles;
    // nullopt makes ChooseImageToSave return false, as a cancel; otherwise the choice is copied
    // into the caller's.
    std::optional<ImageSaveChoice> save;
    int saveAsked = 0;
    // Always answers yes, so writing over an existing file never stops the test.
    bool AskOverwrite(const std::string&, const std::string&) override { return true; }
    std::optional<std::string> ChooseImageToRead(const std::string& title) override
    {
        readTitles.push_back(title);
        return readPath;
    }
    bool ChooseImageToSave(ImageSaveChoice& choice) override
    {
        ++saveAsked;
        if (!save)
            return false;
        choice = *save;
        return true;
    }
    // Accepts and leaves both values as the caller passed them.
    bool AskTiffOptions(int&, int&) override { return true; }
};

// Installs the scripted dialogs for its lifetime and puts back the ones that were there before.
// dialogs is declared before previous, so it already exists when its address is handed to
// SetImageFileDialogs.
struct FileDialogsInstalled {
    FileDialogs dialogs;
    CImageFileDialogs* previous = SetImageFileDialogs(&dialogs);
    ~FileDialogsInstalled() { SetImageFileDialogs(previous); }
};

TEST_F(Panes, ReadsAndWritesThroughTheProgramsImageFileDialogs)
{
    // The tool is needed both to make the input file and, through identify, to check the written
    // one.
    REQUIRE_TOOL("convert");
    testsupport::TempDir dir;
    FileDialogsInstalled installed;
    FileDialogs& files = installed.dialogs;
    const std::string in = (dir / "in.bmp").string();
    // Makes a 48 x 32 grey gradient in the BMP3 format at the input path.
    ASSERT_EQ(testsupport::RunTool({"convert", "-size", "48x32", "gradient:black-white", "-type",
                                    "Grayscale", "BMP3:" + in})
                  .exitCode,
              0);

    // A transform of an earlier image is forgotten; the read image is the one to transform.
    auto earlier = GreyImage(64, 64);
    // A 64 x 64 image is transformed first, so the read can be seen to drop that transform.
    doc.UpdateAllViews(nullptr, HINT_DIBVIEW_NEW_IMAGE, earlier.get());
    dib.OnFft();
    ASSERT_TRUE(dib.HasTransform());
    log.hints.clear();
    files.readPath = in;
    dib.OnImageRead();
    EXPECT_EQ(files.readTitles, std::vector<std::string>{kReadDialogTitle});
    ASSERT_TRUE(dib.ShowsImage());
    EXPECT_EQ(dib.GetDisplayedImage()->GetWidth(), 48);
    EXPECT_EQ(dib.GetDisplayedImage()->GetHeight(), 32);
    EXPECT_FALSE(dib.HasTransform());
    ASSERT_NE(dib.FftInput(), nullptr);
    EXPECT_EQ(dib.FftInput()->GetWidth(), 48);
    // The image view's sources, row and figures are left alone.
    EXPECT_EQ(log.Count(HINT_RELEASE_IMAGE_SOURCES), 0);
    // A successful read shows no message to the user.
    EXPECT_TRUE(ui.messages.empty());

    // Cancelled, or a broken file: the pane keeps its image; the broken file is reported.
    const CDib* shown = dib.GetDisplayedImage();
    // Cleared, so the read dialog acts as cancelled.
    files.readPath.reset();
    dib.OnImageRead();
    EXPECT_EQ(dib.GetDisplayedImage(), shown);
    const std::string broken = (dir / "broken.bmp").string();
    // The file opens with the bitmap signature "BM", but the rest is not a bitmap, so decoding
    // fails after the file type looks right.
    testsupport::WriteFile(broken, "BM not really a bitmap");
    files.readPath = broken;
    dib.OnImageRead();
    EXPECT_EQ(dib.GetDisplayedImage(), shown);
    EXPECT_EQ(dib.FftInput()->GetWidth(), 48);
    // The failed read is reported through the recording UI.
    EXPECT_FALSE(ui.messages.empty());

    // Written through the save dialog; ImageMagick reads the file back.
    ImageSaveChoice choice;
    choice.path = (dir / "out.bmp").string();
    files.save = choice;
    dib.OnImageWrite();
    EXPECT_EQ(files.saveAsked, 1);
    const auto size =
        testsupport::RunTool({"identify", "-format", "%w %h", (dir / "out.bmp").string()});
    EXPECT_EQ(size.out, "48 32");
    // Nothing to write while the pane shows its own image.
    dib.OnImageClear();
    dib.OnImageWrite();
    // After the clear, OnImageWrite returns without asking for a file name, so saveAsked stays 1.
    EXPECT_EQ(files.saveAsked, 1);
}

TEST_F(Panes, CancelledDialogAndSmallUpperLimit)
{
    auto image = GreyImage(64, 64);
    doc.UpdateAllViews(nullptr, HINT_DIBVIEW_NEW_IMAGE, image.get());
    // The cancelled FFT dialog leaves no transform and adds no graphs.
    dialogs.accept = false;
    dib.OnFft();
    EXPECT_FALSE(dib.HasTransform());
    EXPECT_TRUE(doc.m_graphList.empty());
    // Sets the upper limit straight into the state after OnOpen, bypassing any checking the real
    // dialog would do.
    struct Narrow : ScriptedDialogs {
        bool RunFftDialog(CFftDialogState& state) override
        {
            state.OnOpen();
            state.m_nUpperN = 20;
            return true;
        }
    } narrow;
    // A second pane on the same document, so its graphs land in doc.m_graphList as well.
    CDibViewLogic other(doc, narrow);
    RecordingZoomHost host;
    other.SetHost(&host);
    other.OnInitialUpdate();
    other.RunFft(image.get(), 0, 0);
    // curve, two cut-off marks of h - upper = 12 points, the low band
    ASSERT_EQ(doc.m_graphList.size(), 4u);
    // For the 64 x 64 image h is 32, so each cut-off mark has 32 - 20 = 12 points.
    EXPECT_EQ(doc.m_graphList[1].Count(), 12);
    EXPECT_EQ(doc.m_graphList[2].Count(), 12);
    EXPECT_EQ(doc.m_graphList[2].m_points.back().x, 30.0);
}

TEST_F(Panes, TestPatternClearsTheGraph)
{
    // A plot scale is set first so the test pattern can be seen to clear it.
    doc.SetGraphScale(10, 10, 0, 9, 0, 9);
    // The size at index 6 gives the 32-pixel-wide pattern checked below.
    dialogs.pattern.sizeIndex = 6;
    log.hints.clear();
    dib.OnTestPattern();
    EXPECT_TRUE(dib.ShowsImage());
    EXPECT_EQ(dib.GetDisplayedImage()->GetWidth(), 32);
    ASSERT_TRUE(dib.FftInput());
    EXPECT_FALSE(doc.m_pPlotScale);
    // Exactly one graph-clear hint is sent for the pattern.
    EXPECT_EQ(log.Count(HINT_GRAPH_CLEAR), 1);
    // The graph view shows its own image again.
    EXPECT_EQ(graph.GetDisplayedImage(), graph.GetOwnImage());
}

TEST_F(Panes, GraphScaleFitsTheClient)
{
    doc.UpdateAllViews(nullptr, HINT_GRAPH_SCALE);
    EXPECT_EQ(ZoomFactor(graph.ZoomIndex()), 2.0);
    // 720 x 480 at factor 2.0 means the graph is 360 x 240 unzoomed.
    EXPECT_EQ(graphHost.total.cx, 720);
    EXPECT_EQ(graphHost.total.cy, 480);
    graphHost.client = {300, 200};
    doc.UpdateAllViews(nullptr, HINT_GRAPH_SCALE);
    // A 300 x 200 client takes the smaller factor 0.7.
    EXPECT_EQ(ZoomFactor(graph.ZoomIndex()), 0.7);
    graphHost.client = {80, 50};  // 360 x 240 fits at no factor
    doc.UpdateAllViews(nullptr, HINT_GRAPH_SCALE);
    EXPECT_EQ(graph.ZoomIndex(), 0);
}

TEST_F(Panes, NewDataShowsADarkBlueGraphOfItsSize)
{
    // The size is set directly on the document; HINT_GRAPH_NEW_DATA makes the graph pane build an
    // image of that size.
    doc.m_nGraphWidth = 512;
    doc.m_nGraphHeight = 401;
    doc.UpdateAllViews(nullptr, HINT_GRAPH_NEW_DATA);
    const CDib* shown = graph.GetDisplayedImage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetWidth(), 512);
    EXPECT_EQ(shown->GetHeight(), 401);
    // Row 200, column 100, with 3 bytes per pixel, so the byte offset is 300.
    const std::uint8_t* px = shown->RowPtr(200) + 3 * 100;
    EXPECT_EQ(px[0], 0xA0);  // blue
    EXPECT_EQ(px[1], 0x20);
    EXPECT_EQ(px[2], 0x20);
    doc.UpdateAllViews(nullptr, HINT_GRAPH_CLEAR);
    // After HINT_GRAPH_CLEAR the pane is back to its own image.
    EXPECT_EQ(graph.GetDisplayedImage(), graph.GetOwnImage());
}

TEST_F(Panes, ZoomAndScrollStayInStep)
{
    // Arming a zoom point in the graph pane, then zooming, lets the image pane take the same
    // point.
    graph.ArmZoomPoint({120, 80});
    graph.ChangeZoom(7);
    EXPECT_EQ(doc.m_nGraphZoom, 7);
    EXPECT_EQ(dib.ZoomIndex(), 7);
    EXPECT_TRUE(dib.ZoomPointArmed() || dib.ZoomPoint().x == 120);
    EXPECT_EQ(doc.m_bGraphZoomPoint, 0);  // taken by the other pane
    dib.ChangeZoom(5);
    EXPECT_EQ(graph.ZoomIndex(), 5);

    // The image pane starts at y 33, so the check below can show that only x follows.
    dibHost.scroll = {0, 33};
    log.hints.clear();
    graph.OnScrolled({50, 10});
    // The graph pane's horizontal scroll is copied to the image pane; its vertical position stays
    // at 33.
    EXPECT_EQ(dibHost.scroll.x, 50);
    EXPECT_EQ(dibHost.scroll.y, 33);
    // The pane that followed reports its own new position without echoing it back.
    dib.OnScrolled(dibHost.scroll);
    EXPECT_EQ(log.Count(HINT_DIBVIEW_RESIZE), 1);
    EXPECT_EQ(log.Count(HINT_GRAPH_RESIZE), 0);
    // A vertical scroll alone sends nothing.
    graph.OnScrolled({50, 90});
    EXPECT_EQ(log.Count(HINT_DIBVIEW_RESIZE), 1);
}

}  // namespace
