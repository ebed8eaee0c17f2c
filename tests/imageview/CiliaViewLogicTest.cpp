/*
 * Tests of the image view's logic, each driven through document hints or direct view calls, with a
 * recording host that keeps the view's invalidations, posted steps, activations, zoom and scroll
 * for checking. The fixture builds a document, a recording host and a view for each test, attaches
 * the host and runs the initial update, so every test starts on the view's own 800 by 600 canvas.
 * Show stands in for a load by making a display image and setting it. The tests then read the
 * document's fields, the host's records and which of the own, source, display-copy or track images
 * the view holds.
 */
#include "ImageViewTestSupport.h"

#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/BoxPaint.h"
#include "figure/BoxSelect.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "imageview/CanvasBrushes.h"
#include "imageview/CiliaViewLogic.h"
#include "platform/Ui.h"
#include "tracking/TrackPanes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>
#include <utility>

namespace {

// Members are built in declaration order, so the recording UI, the document and the host exist
// before the view that takes the document by reference, and outlive it.
struct CiliaFixture : ::testing::Test {
    CiliaFixture()
    {
        view.SetHost(&host);
        view.OnInitialUpdate();
    }
    ~CiliaFixture() override
    {
        // The host is detached before the members go, and m_showOriginal goes back to 1 because
        // theRGBquad is global and several tests set it to 0.
        view.SetHost(nullptr);
        theRGBquad.m_showOriginal = 1;
    }
    // Shows an image as a load would.
    void Show(std::unique_ptr<CDib> image)
    {
        // The view takes the image over. A failed ASSERT here returns from Show only, so the
        // calling test carries on.
        CDib* frame = view.MakeDisplayImage(std::move(image));
        ASSERT_TRUE(view.SetDisplayImage(frame));
    }

    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    RecordingZoomHost host;
    CCiliaViewLogic view{doc};
};

}  // namespace

TEST_F(CiliaFixture, InitialUpdateShowsTheCanvasAndResetsTheUnits)
{
    EXPECT_EQ(view.GetDisplayedImage(), view.GetOwnImage());
    EXPECT_EQ(view.GetOwnImage()->GetWidth(), 800);
    EXPECT_EQ(view.GetOwnImage()->GetHeight(), 600);
    EXPECT_EQ(view.GetVisibleFigureLists(), &doc.m_visibleFigures);
    // UnitScale is a global that the initial update sets back to 1000.
    EXPECT_EQ(UnitScale, 1000.0);
    doc.RegisterFigure(std::make_unique<CDot>(5.0, 5.0, 0, 1), 0, 0);
    doc.m_bImageLoaded = 1;
    // With m_bImageLoaded set, a second initial update keeps the registered dot visible.
    view.OnInitialUpdate();
    EXPECT_FALSE(doc.m_visibleFigures.empty());  // kept while an image is loaded
    doc.m_bImageLoaded = 0;
    view.OnInitialUpdate();
    EXPECT_EQ(doc.m_bImageLoaded, 0);
}

// The bars take the view's paint colour at its first initial update; later documents keep the
// colour the user has chosen since.
TEST(CiliaViewBars, InitialUpdatesPrepareTheBarsAndTheFirstAloneGivesThePaintColour)
{
    // Records each call instead of acting on it, so the test can count how often the view asks.
    struct PickBars : CImageViewBars {
        void PickPaintColor(COLORREF color) override { picked.push_back(color); }
        void InitSliders(int zoomMin, int zoomMax) override
        {
            sliders.emplace_back(zoomMin, zoomMax);
        }
        void InitKindList() override { ++kindLists; }
        std::vector<COLORREF> picked;
        std::vector<std::pair<int, int>> sliders;
        int kindLists = 0;
    } bars;
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    RecordingZoomHost host;
    CCiliaViewLogic view{doc};
    view.SetHost(&host);
    view.Edit().SetBars(&bars);
    view.OnInitialUpdate();
    view.OnInitialUpdate();
    doc.m_bImageLoaded = 1;
    view.OnInitialUpdate();
    // Three initial updates give one colour pick but three slider and kind-list requests, each
    // with the zoom range 0 to 14.
    EXPECT_EQ(bars.picked, std::vector<COLORREF>{0x008080});
    // The bars act on their first call only; the view asks every time, loaded image or not.
    EXPECT_EQ(bars.sliders, (std::vector<std::pair<int, int>>(3, {0, 14})));
    EXPECT_EQ(bars.kindLists, 3);
    // The bars and the host are let go explicitly, as the fixture's destructor does.
    view.Edit().SetBars(nullptr);
    view.SetHost(nullptr);
}

TEST_F(CiliaFixture, CanvasBrushesTileFromTheTopLeft)
{
    CDib canvas(100, 80, 24);
    canvas.CreateSection();
    FillCanvas(canvas, 3);
    const CDib* tile = CanvasPattern(3);
    ASSERT_NE(tile, nullptr);
    // Three bytes a pixel: 3 * 40 and 3 * 8 address columns 40 and 8. Row 33, column 40 of the
    // canvas meets the tile's row 1, column 8 when tiling starts at row 0, column 0.
    EXPECT_EQ(std::memcmp(canvas.RowPtr(33) + 3 * 40, tile->RowPtr(1) + 3 * 8, 3), 0);
    FillCanvas(canvas, 0);
    // Pattern 0 has no tile; the canvas is filled with 0xFF bytes, and pattern 7 has no tile at
    // all.
    EXPECT_EQ(canvas.RowPtr(5)[7], 0xFF);
    EXPECT_EQ(CanvasPattern(7), nullptr);
}

TEST_F(CiliaFixture, ToneHintsDoNothingOnTheCanvasAndOnlyRedrawColour)
{
    host.invalidations.clear();
    view.OnUpdate(nullptr, HINT_TONE_PREVIEW, {});
    view.OnUpdate(nullptr, HINT_TONE_CONVERT, {});
    // On the canvas neither tone hint asks for a redraw.
    EXPECT_TRUE(host.invalidations.empty());

    Show(ColourImage(20, 10));
    CDib* shown = view.GetDisplayedImage();
    view.OnUpdate(nullptr, HINT_TONE_CONVERT, {});
    EXPECT_EQ(view.GetDisplayedImage(), shown);
    // A colour image keeps its displayed image under the tone conversion and gets a single
    // invalidation, recorded as 0.
    EXPECT_EQ(host.invalidations, (std::vector<int>{0}));

    // A grey image shown through the tone curve gets a display copy; the preview shows the
    // source again.
    theRGBquad.m_showOriginal = 0;
    Show(GreyImage(20, 10));
    EXPECT_EQ(view.GetDisplayedImage(), view.GetDisplayCopy());
    view.OnUpdate(nullptr, HINT_TONE_PREVIEW, {});
    // The preview hint swaps the display copy for the source, and the conversion hint swaps it
    // back.
    EXPECT_EQ(view.GetDisplayedImage(), view.GetSourceImage());
    view.OnUpdate(nullptr, HINT_TONE_CONVERT, {});
    EXPECT_EQ(view.GetDisplayedImage(), view.GetDisplayCopy());
    theRGBquad.m_showOriginal = 1;
    Show(GreyImage(20, 10));
    EXPECT_EQ(view.GetDisplayedImage(), view.GetSourceImage());
}

TEST_F(CiliaFixture, TheWorkersImageIsItsOwnCopy)
{
    Show(GreyImage(30, 20));
    view.OnUpdate(nullptr, HINT_START_TRACKING, {});
    // Starting tracking gives the worker its own image, separate from the one on screen.
    ASSERT_NE(view.m_pTrackImage, nullptr);
    const CDib* track = view.m_pTrackImage.get();
    EXPECT_NE(track, view.GetDisplayedImage());
    // The limits are the last row and column: 20 rows give 19, 30 columns give 29.
    EXPECT_EQ(view.m_dTrackLimitRow, 19.0);
    EXPECT_EQ(view.m_dTrackLimitColumn, 29.0);
    // Replacing the displayed image leaves the worker's pixels alone.
    theRGBquad.m_showOriginal = 0;
    view.OnUpdate(nullptr, HINT_TONE_CONVERT, {});
    Show(GreyImage(30, 20, 9));
    EXPECT_EQ(view.m_pTrackImage.get(), track);
    // The worker's pixel is still the first image's (2 * 7 + 3 * 3) & 255 = 23, not the new
    // image's.
    EXPECT_EQ(track->RowPtr(2)[3], (2 * 7 + 3 * 3) & 255);
}

TEST_F(CiliaFixture, StepLoopQueuesOneStepPerDrawingThatFindsTheFlag)
{
    // Starting processing posts one step, activates the host once and sets the repost flag.
    view.OnUpdate(nullptr, HINT_START_PROCESSING, {});
    EXPECT_EQ(host.steps_posted, 1);
    EXPECT_EQ(host.activations, 1);
    EXPECT_EQ(view.m_bStepRepost, 1);
    // The first drawing finds the flag, posts the second step and clears it; the second drawing
    // finds 0 and posts nothing.
    view.AfterDraw();
    view.AfterDraw();
    EXPECT_EQ(host.steps_posted, 2);
    EXPECT_EQ(view.m_bStepRepost, 0);
}

TEST_F(CiliaFixture, ViewCentreIsStoredInImagePoints)
{
    host.client = {800, 600};
    host.scroll = {0, 0};
    view.OnUpdate(nullptr, HINT_STORE_VIEW_CENTRE, {});
    // On the canvas the centre is half the client area: 300 rows, 400 columns, stored as (row,
    // column).
    EXPECT_EQ(doc.m_ptViewCentre, Vec2(300.0, 400.0));
    auto image = GreyImage(1000, 1000);
    Show(std::move(image));
    view.OnZoomPreset(ID_ZOOM_PRESET_FIRST + 6);  // x2
    host.scroll = {0, 0};
    view.OnUpdate(nullptr, HINT_STORE_VIEW_CENTRE, {});
    // At x2 the logical centre (400, 300) comes to image column 199.5 and row 149.5.
    EXPECT_EQ(doc.m_ptViewCentre, Vec2(149.5, 199.5));
}

// BOX of the flagellum-tracking pane asks the view for its centre and puts the scan box there:
// centred on it, 2 w + 1 rows by 2 el + 1 columns, so that registering the box gives the pane
// the same w and el back.
TEST_F(CiliaFixture, TheScanBoxStandsAtTheViewCentre)
{
    ResetToolEntries(LAYER_BMP);
    ResetToolEntries(LAYER_REF);
    Show(GreyImage(1000, 1000));
    view.OnZoomPreset(ID_ZOOM_PRESET_FIRST + 6);  // x2
    host.client = {800, 600};
    host.scroll = {600, 200};
    doc.m_bImageLoaded = 1;
    CTrackLogic pane(doc);
    // The pane is loaded again after the scan parameters change so that it reads 6 and 25.
    pane.Load();
    doc.m_params.scan_width = 6;
    doc.m_params.scan_length = 25;
    pane.Load();
    pane.OnBox();
    const CFigureList* boxes = doc.GetFigureList(ID_FIG_BXPROFILE, doc.m_nActiveLayer);
    ASSERT_NE(boxes, nullptr);
    ASSERT_EQ(boxes->size(), 1u);
    CElement& box = *boxes->front();
    // The view's centre, logical (1000, 500) at x2: image row 249.5, column 499.5.
    EXPECT_EQ(doc.m_ptViewCentre, Vec2(249.5, 499.5));
    EXPECT_EQ(box.GetPosition(), doc.m_ptViewCentre);
    // 2 * 6 + 1 = 13 rows and 2 * 25 + 1 = 51 columns.
    EXPECT_EQ(box.GetRows(), 13);
    EXPECT_EQ(box.GetColumns(), 51);
    // Registering the box hands its size back to the pane, which must find the same 6 and 25.
    pane.OnUpdate(HINT_TRACK_PANE_SCAN_BOX, HintPayload(&box));
    EXPECT_EQ(doc.m_params.scan_width, 6);
    EXPECT_EQ(doc.m_params.scan_length, 25);
}

// The scan box stays on the image: with the view's centre beside the image it comes in to the
// edge, and along an axis where the image is smaller than the box it starts at the origin.
TEST_F(CiliaFixture, TheScanBoxIsKeptOnTheImage)
{
    ResetToolEntries(LAYER_BMP);
    ResetToolEntries(LAYER_REF);
    struct Case {
        const char* name;
        int width, height;
        int zoomIndex;
        ZoomSize client;
        ViewPoint scroll;
        // The box is 13 by 51, so its centre can come no closer than 6 rows and 25 columns to an
        // edge.
        Vec2 centre;  // (row, column) of the box, 13 rows by 51 columns
    } cases[] = {
        {"centre on the image", 1000, 1000, 4, {400, 300}, {100, 100}, Vec2(250, 300)},
        {"centre beyond the far corner at x0.25",
         300,
         200,
         0,
         {400, 300},
         {0, 0},
         Vec2(199 - 6, 299 - 25)},
        {"centre near the origin", 1000, 1000, 4, {20, 10}, {0, 0}, Vec2(6, 25)},
        {"image narrower and lower than the box", 40, 10, 0, {400, 300}, {0, 0}, Vec2(6, 25)},
        {"image lower than the box only", 400, 10, 4, {400, 300}, {0, 0}, Vec2(6, 200)},
    };
    // The view and document carry over between cases, so each case reads the newest box with
    // back().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(GreyImage(c.width, c.height));
        view.OnZoomPreset(ID_ZOOM_PRESET_FIRST + c.zoomIndex);
        host.client = c.client;
        host.scroll = c.scroll;
        doc.m_bImageLoaded = 1;
        // A fresh pane per case, loaded after the scan parameters are set.
        CTrackLogic pane(doc);
        doc.m_params.scan_width = 6;
        doc.m_params.scan_length = 25;
        pane.Load();
        pane.OnBox();
        const CFigureList* boxes = doc.GetFigureList(ID_FIG_BXPROFILE, doc.m_nActiveLayer);
        ASSERT_TRUE(boxes && !boxes->empty());
        const CElement& box = *boxes->back();
        EXPECT_EQ(box.GetPosition(), c.centre);
        EXPECT_EQ(box.GetRows(), 13);
        EXPECT_EQ(box.GetColumns(), 51);
    }
}

TEST_F(CiliaFixture, SamplingAverageOverTheReferenceSamplingFigures)
{
    auto image = GreyImage(100, 100, 100);
    // Rows 0 to 49 keep the fill of 100; rows 50 to 99 become 121.
    for (int r = 50; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            image->RowPtr(r)[c] = 121;
    Show(std::move(image));
    view.OnUpdate(nullptr, HINT_SAMPLING_AVERAGE, {});
    // With no sampling figures the text has no numbers and sampling stays off.
    EXPECT_EQ(doc.m_strSamplingText, "val / average");
    EXPECT_EQ(doc.m_bSamplingActive, 0);

    CFigureList* list = doc.GetFigureList(ID_FIG_SAMPLING, LAYER_REF);
    ASSERT_NE(list, nullptr);
    // One box in the rows of 100 and one in the rows of 121.
    list->Append(std::make_unique<CBox>(20.0, 20.0, 25.0, 25.0, 0, 1));
    list->Append(std::make_unique<CBox>(80.0, 80.0, 85.0, 85.0, 0, 1));
    view.OnUpdate(nullptr, HINT_SAMPLING_AVERAGE, {});
    EXPECT_EQ(doc.m_strSamplingText, "--- / 111");  // (100 + 121) / 2 = 110.5
    EXPECT_EQ(doc.m_bSampledTone, 1);
    CBox edited(20.0, 20.0, 25.0, 25.0, 0, 1);
    // With a box as payload its own value, 100, is shown, and it counts once more in the mean:
    // (100 + 121 + 100) / 3 = 107.
    view.OnUpdate(nullptr, HINT_SAMPLING_AVERAGE, &edited);
    EXPECT_EQ(doc.m_strSamplingText, "100 / 107");  // (100 + 121 + 100) / 3
    list->Clear();
}

TEST_F(CiliaFixture, MovingToolKindAndPlacementCanvas)
{
    view.m_nTool = ID_FIG_BOX;
    view.OnUpdate(nullptr, HINT_MOVING_TOOL_KIND, {});
    // The box tool is not a trace tool, so the hint changes nothing and does not activate the
    // host.
    EXPECT_EQ(view.m_nTool, ID_FIG_BOX);
    EXPECT_EQ(host.activations, 0);
    view.m_nTool = ID_FIG_BOXTRACE;
    doc.m_docParams.movie_ellipse = 1;
    // With movie_ellipse on, the box trace becomes the ellipse trace and the host is activated
    // once.
    view.OnUpdate(nullptr, HINT_MOVING_TOOL_KIND, {});
    EXPECT_EQ(view.m_nTool, ID_FIG_ELLIPSETRACE);
    EXPECT_EQ(host.activations, 1);
    doc.m_docParams.movie_ellipse = 0;

    view.m_pPlacementCanvas = GreyImage(4, 4);
    view.m_bPlacementGrey = 1;
    // Dropping the track image also lets go of the placement canvas and clears its grey flag.
    view.OnUpdate(nullptr, HINT_DROP_TRACK_IMAGE, {});
    EXPECT_EQ(view.m_pPlacementCanvas, nullptr);
    EXPECT_EQ(view.m_bPlacementGrey, 0);
}

TEST_F(CiliaFixture, ZoomAndRedrawHints)
{
    Show(GreyImage(100, 100));
    int index = 8;
    // The zoom hint reads its index through the payload pointer and shows it on the host.
    view.OnUpdate(nullptr, HINT_IMAGE_ZOOM, &index);
    EXPECT_EQ(view.ZoomIndex(), 8);
    EXPECT_EQ(host.zoomShown.back(), 8);
    CDot dot(10.0, 10.0, 0, 1);
    view.OnUpdate(nullptr, HINT_REDRAW_FIGURE, &dot);
    ASSERT_EQ(host.areas.size(), 1u);
    // A figure redraw invalidates exactly the figure's own invalid rectangle, once.
    EXPECT_EQ(host.areas[0], dot.GetInvalidRect(4.0, 0));
    view.OnUpdate(nullptr, HINT_IMAGE_REINIT, {});
    EXPECT_EQ(view.GetDisplayedImage(), view.GetOwnImage());
}

TEST_F(CiliaFixture, RestartPointsBecomeALinksAlongChain)
{
    host.invalidations.clear();
    // With no restart points there is nothing to convert and nothing is redrawn.
    view.OnUpdate(nullptr, HINT_TRACKING_FINISHED, {});  // nothing to convert: no redraw
    EXPECT_TRUE(host.invalidations.empty());
    CFigureList* restarts = doc.GetFigureList(ID_FIG_CRESTART, LAYER_BMP);
    ASSERT_NE(restarts, nullptr);
    CElement* a = restarts->Append(std::make_unique<CChainRestart>(1.0, 2.0, 0, 1));
    // The second restart is linked to the first, and that link carries over to the converted
    // figures.
    restarts->Append(std::make_unique<CChainRestart>(3.0, 4.0, 0, 1, a));
    doc.m_docParams.tone_tip = 1;
    view.OnUpdate(nullptr, HINT_TRACKING_FINISHED, {});
    CFigureList* along = doc.GetFigureList(ID_FIG_COSCON, LAYER_BMP);
    ASSERT_EQ(along->size(), 2u);
    EXPECT_EQ((*along)[1]->GetPosition(), Vec2(3.0, 4.0));
    EXPECT_EQ((*along)[1]->GetPrev(), (*along)[0]);
    EXPECT_EQ(restarts->size(), 2u);  // kept with tone_tip on
    doc.m_docParams.tone_tip = 0;
    // Converting again adds no duplicates; with tone_tip off the restarts are removed.
    view.OnUpdate(nullptr, HINT_TRACKING_FINISHED, {});
    EXPECT_EQ(along->size(), 2u);
    EXPECT_TRUE(restarts->empty());
}

TEST_F(CiliaFixture, SelectionCopiesFollowTheZoom)
{
    // Counts only the new-image hints that carry an image.
    struct AuxPane : CDocObserver {
        int images = 0;
        void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
        {
            if (hint == HINT_DIBVIEW_NEW_IMAGE && HintAs<CDib*>(payload))
                ++images;
        }
    } aux;
    doc.AddObserver(&aux);
    Show(GreyImage(400, 300));
    // A selection of 100 columns by 50 rows from row 20, column 30.
    CBoxSelect selection(20.0, 30.0, 70.0, 130.0, 0, 1);
    view.OnZoomPreset(ID_ZOOM_PRESET_FIRST + 6);  // x2
    // At x2 the 100 by 50 selection becomes 200 by 100, and the copy goes to the auxiliary pane
    // and the graph window.
    auto copy = view.CopySelection(&selection);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 200);
    EXPECT_EQ(copy->GetHeight(), 100);
    const std::uint8_t expected = static_cast<std::uint8_t>((21 * 7 + 31 * 3) & 255);
    // Copy row 2 and column 2 come from image row 21 and column 31 at x2; three bytes a pixel give
    // byte 6.
    EXPECT_EQ(copy->RowPtr(2)[3 * 2], expected);  // image pixel (21, 31) enlarged twice
    EXPECT_EQ(aux.images, 1);
    EXPECT_EQ(host.graphShown, 1) << "the graph window shows the auxiliary pane's copy";

    view.OnZoomPreset(ID_ZOOM_PRESET_FIRST + 2);  // x0.5: from the reduced copy
    // With the flag cleared the copy is not sent to the auxiliary pane, and the call sets the flag
    // back to 1.
    view.m_bCopyToAuxPane = 0;
    copy = view.CopySelection(&selection);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 50);
    EXPECT_EQ(copy->GetHeight(), 25);
    EXPECT_EQ(aux.images, 1);  // the Copy command leaves the auxiliary pane alone
    EXPECT_EQ(host.graphShown, 1);
    EXPECT_EQ(view.m_bCopyToAuxPane, 1);

    // Without a selection the whole 400 by 300 image is copied at x0.5: 200 by 150.
    copy = view.CopySelection(nullptr);  // the whole reduced image
    EXPECT_EQ(copy->GetWidth(), 200);
    EXPECT_EQ(copy->GetHeight(), 150);
    doc.RemoveObserver(&aux);
}

TEST_F(CiliaFixture, PaintFiguresGoIntoADisplayCopyAndOnlyWhenShown)
{
    // -1 on the canvas, 0 once an image is shown, with or without paint figures.
    EXPECT_EQ(view.ApplyPaintFigures(), -1);  // the canvas: nothing applies
    Show(GreyImage(60, 40, 50));
    EXPECT_EQ(view.ApplyPaintFigures(), 0);  // no paint figure
    CElement* box = doc.RegisterFigure(
        std::make_unique<CBoxPaintVal>(20.0, 30.0, 25.0, 40.0, 0, 1, RGB(200, 200, 200)), 0, 0);
    ASSERT_NE(box, nullptr);
    ToolEntry* entry = doc.FindToolEntry(ID_FIG_BXPAINTVAL, LAYER_BMP);
    ASSERT_NE(entry, nullptr);
    // A hidden tool kind leaves the source on screen.
    entry->shown = 0;
    EXPECT_EQ(view.ApplyPaintFigures(), 0);
    EXPECT_EQ(view.GetDisplayedImage(), view.GetSourceImage());  // a hidden kind paints nothing
    entry->shown = 1;
    EXPECT_EQ(view.ApplyPaintFigures(), 0);
    ASSERT_EQ(view.PaintFigures().size(), 1u);
    const CDib* painted = view.GetDisplayedImage();
    ASSERT_EQ(painted, view.GetDisplayCopy());
    EXPECT_NE(painted->RowPtr(20)[30], 50);                // inside the box
    EXPECT_EQ(painted->RowPtr(2)[2], 50);                  // outside it
    EXPECT_EQ(view.GetSourceImage()->RowPtr(20)[30], 50);  // the source keeps its pixels
    // Painting again paints into the painted image: the same pixels come out.
    const int level = painted->RowPtr(20)[30];
    EXPECT_EQ(view.ApplyPaintFigures(), 0);
    // The second pass paints into the painted copy and the pixel keeps its level.
    EXPECT_EQ(view.GetDisplayedImage()->RowPtr(20)[30], level);
}

TEST_F(CiliaFixture, FilledFiguresArePaintedIntoTheEnlargedPatch)
{
    Show(GreyImage(60, 40, 50));
    doc.RegisterFigure(
        std::make_unique<CBoxPaintVal>(20.0, 30.0, 25.0, 40.0, 0, 1, RGB(200, 200, 200)), 0, 0);
    view.OnZoomPreset(ID_ZOOM_PRESET_FIRST + 6);  // x2
    const ViewRect area{0, 0, 120, 80};
    // The 120 by 80 area at x2 covers the whole 60 by 40 image.
    const SourceSpan span = EnlargedSource(area, 2.0, 60, 40);
    auto patch = view.PaintFilledPatch(span, area);
    ASSERT_NE(patch, nullptr);
    EXPECT_NE(patch->RowPtr(20)[30], 50);
    EXPECT_EQ(patch->RowPtr(2)[2], 50);
    // The patch gets the paint; the displayed image keeps its 50.
    EXPECT_EQ(view.GetDisplayedImage()->RowPtr(20)[30], 50);
    // While a worker runs, paint figures are left out.
    doc.m_bWorkerRunning = 1;
    // While a worker runs no patch is made.
    EXPECT_EQ(view.PaintFilledPatch(span, area), nullptr);
    doc.m_bWorkerRunning = 0;
    // An area beyond the enlarged image gives no patch.
    EXPECT_EQ(view.PaintFilledPatch(span, {200, 200, 300, 300}), nullptr);
}
