/*
 * Tests of the zoom view logic. A view subclass can make its reduced copies fail, and the view is
 * wired to a recording host and a recording UI. Each test sets a display image and then drives
 * zoom indexes, the mouse wheel, right-clicks or figure drawing. It checks the host's scroll sizes
 * and positions and the status texts and messages the UI records. The fixture attaches the host on
 * construction and detaches it in its destructor. Each test clears the display image before its
 * local image is freed.
 */
#include "ImageViewTestSupport.h"

#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/Dot.h"
#include "figure/RecordingSurface.h"
#include "imageview/CiliaViewLogic.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

namespace {

// A view whose reduced copies can be made to fail.
class FailingCopies : public CCiliaViewLogic {
public:
    using CCiliaViewLogic::CCiliaViewLogic;
    // When set, MakeReducedCopy yields nullptr instead of a copy, which drives the display-failure
    // path.
    bool fail = false;

protected:
    std::unique_ptr<CDib> MakeReducedCopy(const CDib& image, double factor) override
    {
        // Otherwise it defers to CZoomViewLogic's own copy, so the copies tested are the real
        // ones.
        return fail ? nullptr : CZoomViewLogic::MakeReducedCopy(image, factor);
    }
};

struct ZoomFixture : ::testing::Test {
    ZoomFixture() { view.SetHost(&host); }
    // The destructor body runs before any member is destroyed, so the view forgets the host while
    // both still exist.
    ~ZoomFixture() override { view.SetHost(nullptr); }
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    RecordingZoomHost host;
    // Declared after doc and host, so it is built from a live document and destroyed before the
    // host.
    FailingCopies view{doc};
};

}  // namespace

// Every index below kZoomUnity must give a distinct copy, even of a 1x1 image. Every index from
// kZoomUnity up gives the source image itself.
TEST_F(ZoomFixture, ReducedCopiesFollowTheFactorsAndA1x1ImageGetsFour)
{
    auto tiny = GreyImage(1, 1, 77);
    ASSERT_TRUE(view.SetDisplayImage(tiny.get()));
    for (int i = 0; i < kZoomUnity; ++i) {
        CDib* copy = view.GetZoomImage(i);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, tiny.get());
        EXPECT_EQ(copy->GetWidth(), 1);
        EXPECT_EQ(copy->GetHeight(), 1);
        EXPECT_EQ(copy->RowPtr(0)[0], 77);
    }
    auto image = GreyImage(200, 100);
    ASSERT_TRUE(view.SetDisplayImage(image.get()));
    // Index 2 halves each side here: 200 x 100 becomes 100 x 50.
    CDib* half = view.GetZoomImage(2);
    ASSERT_EQ(half->GetWidth(), 100);
    ASSERT_EQ(half->GetHeight(), 50);
    // Nearest pixel: copy pixel (r, c) is image pixel (2r + 1, 2c + 1).
    EXPECT_EQ(half->RowPtr(10)[20], image->RowPtr(21)[41]);
    for (int i = kZoomUnity; i < kZoomCount; ++i)
        EXPECT_EQ(view.GetZoomImage(i), image.get());
    EXPECT_EQ(view.GetDisplayedImage(), image.get());
    // Clears the view's pointer before `image` is freed at the end of the scope.
    view.SetDisplayImage(nullptr);
}

// With m_bFastDisplay set, index 2 shows the image at full size, so the scroll area is 300 x 200
// rather than 150 x 100.
TEST_F(ZoomFixture, FastDisplayShowsSmallFactorsUnscaled)
{
    auto image = GreyImage(300, 200);
    view.m_bFastDisplay = 1;
    view.SetDisplayImage(image.get());
    view.SetZoomIndex(2, false);
    EXPECT_EQ(view.GetZoomImage(2), image.get());
    EXPECT_EQ(host.total, (ZoomSize{300, 200}));
    view.m_bFastDisplay = 0;
    // The image is set again after the flag changes, then the scroll area is recomputed, which
    // gives the halved 150 x 100 and the status text in pane 1.
    view.SetDisplayImage(image.get());
    view.UpdateScrollArea();
    EXPECT_EQ(host.total, (ZoomSize{150, 100}));
    EXPECT_EQ(ui.statusTexts.back(),
              (std::pair<int, std::string>{1, "Scroll area: 150 x 100; Zoom: x50 %"}));
    view.SetDisplayImage(nullptr);
}

TEST_F(ZoomFixture, AFailedDisplayFallsBackToTheCanvasAndSaysSo)
{
    // Shows the canvas first, so there is an own image for the failed display to fall back on.
    view.ShowOwnImage();
    view.SetZoomIndex(1, false);
    view.fail = true;
    auto image = GreyImage(400, 400);
    int changed = 0;
    // With copies failing, SetDisplayImage returns 0. Every index from kZoomUnity up then points
    // at the canvas, never at the caller's image.
    EXPECT_EQ(view.SetDisplayImage(image.get(), &changed), 0);
    image.reset();  // the caller frees its image: nothing may point at it
    for (int i = kZoomUnity; i < kZoomCount; ++i)
        EXPECT_EQ(view.GetZoomImage(i), view.GetOwnImage());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, kOutOfMemoryMessage);
    EXPECT_EQ(ui.statusTexts.back().second, kDisplayFallbackMessage);
    // The fallback canvas is 800 pixels wide here, not the 400 of the image that failed.
    EXPECT_EQ(view.ImageWidth(), 800);
    // Shown at the small factor the canvas falls back to its unscaled self, with the message.
    EXPECT_EQ(view.GetZoomImage(1), view.GetOwnImage());
}

TEST_F(ZoomFixture, ResetViewFitsNewImagesAndZoomStepsStopAtTheEnds)
{
    auto wide = GreyImage(1200, 100);
    view.SetDisplayImage(wide.get());
    // A fitting reset picks index 2 for a 1200-wide image and index 4 for an 800-wide one.
    view.ResetView(true);
    EXPECT_EQ(view.ZoomIndex(), 2);
    EXPECT_EQ(view.m_nTool, 32908);
    auto narrow = GreyImage(800, 100);
    view.SetDisplayImage(narrow.get());
    view.ResetView(true);
    EXPECT_EQ(view.ZoomIndex(), 4);

    // At the last preset, zooming in stays at index 14 yet still costs one scroll-size call. At
    // the first preset, zooming out stays at 0.
    view.OnZoomPreset(ID_ZOOM_PRESET_LAST);
    const int calls = host.scrollSizeCalls;
    view.OnZoomIn();
    EXPECT_EQ(view.ZoomIndex(), 14);
    EXPECT_EQ(host.scrollSizeCalls, calls + 1);  // rescrolled and repainted all the same
    view.OnZoomPreset(ID_ZOOM_PRESET_FIRST);
    view.OnZoomOut();
    EXPECT_EQ(view.ZoomIndex(), 0);

    view.m_bStepRepost = 0;
    // A non-fitting reset still sets m_bStepRepost to 1.
    view.ResetView(false);
    EXPECT_EQ(view.m_bStepRepost, 1);
    view.SetDisplayImage(nullptr);
}

TEST_F(ZoomFixture, TheWheelKeepsTheImagePointUnderTheCursor)
{
    auto image = GreyImage(2000, 2000);
    view.SetDisplayImage(image.get());
    view.OnZoomPreset(ID_ZOOM_PRESET_FIRST + kZoomUnity);
    host.scroll = {300, 500};
    const ViewPoint cursor{100, 50};
    // The image point under the cursor is (scroll + cursor) / zoom. At unity that is (300 + 100,
    // 500 + 50) = (400, 550).
    double x = (host.scroll.x + cursor.x) / view.Zoom();
    double y = (host.scroll.y + cursor.y) / view.Zoom();
    // Three wheel turns in, then three out. After each turn the point must stay within a pixel and
    // no zoom point may be left armed. The index ends back at kZoomUnity.
    for (int turn = 0; turn < 6; ++turn) {
        WheelFlags shift;
        shift.shift = true;
        EXPECT_TRUE(view.OnMouseWheel(shift, turn < 3 ? 120 : -120, cursor));
        const double nx = (host.scroll.x + cursor.x) / view.Zoom();
        const double ny = (host.scroll.y + cursor.y) / view.Zoom();
        EXPECT_NEAR(nx, x, 1.0) << "turn " << turn;
        EXPECT_NEAR(ny, y, 1.0) << "turn " << turn;
        EXPECT_FALSE(view.ZoomPointArmed());
    }
    EXPECT_EQ(view.ZoomIndex(), kZoomUnity);
    WheelFlags both;
    both.shift = both.control = true;
    // The wheel with both shift and control is not taken and returns false.
    EXPECT_FALSE(view.OnMouseWheel(both, 120, cursor));
    view.SetDisplayImage(nullptr);
}

TEST_F(ZoomFixture, ARightClickCentresTheNextZoomOnTheClickedPoint)
{
    auto image = GreyImage(2000, 2000);
    view.SetDisplayImage(image.get());
    view.OnZoomPreset(ID_ZOOM_PRESET_FIRST + kZoomUnity);
    host.scroll = {500, 500};
    // At x1 with scroll (500, 500), a right-click at (40, 60) marks image point (540, 560) and
    // returns the view menu id.
    EXPECT_EQ(view.OnRButtonUp({40, 60}), IDR_MENU_VIEW);
    view.OnZoomIn();  // x1.5: image point (540, 560) under the click goes to the centre
    // At x1.5 that point is (810, 840). Less half the viewport (200, 150), the scroll becomes
    // (610, 690).
    EXPECT_EQ(host.scroll, (ViewPoint{810 - 200, 840 - 150}));
    host.scroll = {0, 0};
    view.ArmZoomPoint({40, 60});
    view.OnZoomPreset(ID_ZOOM_PRESET_FIRST + kZoomUnity);
    // Centring image point (40, 60) would need a negative scroll, so it stays at 0.
    EXPECT_EQ(host.scroll, (ViewPoint{0, 0}));  // clamped: the target lies left of the centre
    host.scroll = {600, 600};
    view.ArmZoomPoint({300, 200});
    view.OnZoomIn();  // x1.5: image point (900, 800) of the click lands at the centre
    // Image point (900, 800) becomes (1350, 1200) at x1.5, then half the viewport is subtracted.
    EXPECT_EQ(host.scroll, (ViewPoint{1350 - 200, 1200 - 150}));
    view.SetDisplayImage(nullptr);
}

TEST_F(ZoomFixture, FiguresDrawOnTheSurfaceWhereTheyBelongAndOnlyInTheArea)
{
    auto image = GreyImage(100, 100);
    view.SetDisplayImage(image.get());
    FigureList figures;
    CDot dot(10.0, 20.0, RGB(255, 0, 0), 1);
    CBox box(50.0, 50.0, 60.0, 60.0, RGB(0, 255, 0), 1);
    figures = {&dot, &box};
    view.SetVisibleFigureLists(&figures);
    CRecordingSurface all;
    // An area covering both figures gives surface calls. An area from (300, 300) lies past the 100
    // x 100 image and gives none.
    view.DrawFigures(all, {0, 0, 400, 400});
    EXPECT_FALSE(all.calls.empty());
    CRecordingSurface none;
    view.DrawFigures(none, {300, 300, 400, 400});
    EXPECT_TRUE(none.calls.empty());
    // With the edit tool every figure shows its handle too.
    view.m_nTool = ID_TOOL_CAPTURE;
    CRecordingSurface edit;
    view.DrawFigures(edit, {0, 0, 400, 400});
    EXPECT_GT(edit.calls.size(), all.calls.size());
    // Detaches the local list and image before they go out of scope.
    view.SetVisibleFigureLists(nullptr);
    view.SetDisplayImage(nullptr);
}
