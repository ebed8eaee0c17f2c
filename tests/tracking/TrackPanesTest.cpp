// The tracking panes' logic: validation, the fixed-box and scan-box hints, the couplings,
// Start's refusal and confirmation, Cancel, Stop; and the stereo-pair expansion command.

#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/ChainStereo.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "image/ProcessSettings.h"
#include "platform/Ui.h"
#include "shell/ShellDoc.h"
#include "tracking/BoxTraceRun.h"
#include "tracking/TrackPanes.h"
#include "tracking/ViewRuns.h"

#include <gtest/gtest.h>

namespace {

struct Fixture : ::testing::Test {
    CZorvelDoc doc;
    platform::ScopedRecordingUi ui;
    CProcessParams savedProcess = theProcessParams;
    CShellDocExtras savedExtras;

    void SetUp() override
    {
        ResetToolEntries(LAYER_BMP);
        ResetToolEntries(LAYER_REF);
        BoxTraceState() = CBoxTraceState();
        DocExtras().queueRunFlag = 0;
        DocExtras().weightedLsq = 0;
    }
    void TearDown() override
    {
        theProcessParams = savedProcess;
        theProcessSettings.SubtractBackground = 0;
        DocExtras().queueRunFlag = 0;
        DocExtras().weightedLsq = 0;
        BoxTraceState() = CBoxTraceState();
    }
};

using TrackPanes = Fixture;

}  // namespace

TEST_F(TrackPanes, SwimmingCellPaneRefusesOutOfRangeValues)
{
    CTrackMLogic pane(doc);
    pane.OnUpdate(HINT_TRACKM_PANE_LOAD, {});
    const double chisq = doc.m_docParams.movie_chisq;
    struct Case {
        int id;
        const char* text;
        bool accepted;
    } cases[] = {{IDC_TM_CHISQ, "15.9", false},    {IDC_TM_CHISQ, "16", true},
                 {IDC_TM_ER, "0.0000009", false},  {IDC_TM_ER, "1000001", false},
                 {IDC_TM_ER, "2.5", true},         {IDC_TM_LIMIT_VALUE, "1", false},
                 {IDC_TM_HEIGHT, "1000.5", false}, {IDC_TM_PENALTY, "abc", false}};
    for (const Case& c : cases) {
        pane.WriteControls();
        pane.Controls().texts[c.id] = c.text;
        EXPECT_EQ(pane.ReadControls(), c.accepted) << c.id << " " << c.text;
        if (!c.accepted) {
            EXPECT_EQ(pane.Controls().focus, c.id);
            EXPECT_EQ(pane.Controls().Text(c.id), c.text);  // as typed, for the user to mend
        }
        pane.Controls().focus = 0;
    }
    EXPECT_EQ(doc.m_docParams.movie_chisq, 16.0);
    EXPECT_EQ(doc.m_docParams.movie_er, 2.5);
    (void)chisq;
}

TEST_F(TrackPanes, SwimmingCellPaneFixedBoxAndEnabling)
{
    CTrackMLogic pane(doc);
    // A drawn moving box 12.6 wide and 7 rows sets the fixed size; 0.5 wide gives 1.0.
    CBoxTrace box(50, 50, 56.3, 53.5, 0, 1);
    FigureList list{&box};
    pane.OnUpdate(HINT_TRACKM_FIXED_BOX, &list);
    EXPECT_DOUBLE_EQ(theProcessParams.box_trace_width, box.GetWidth());
    EXPECT_DOUBLE_EQ(theProcessParams.box_trace_height, box.GetRows());
    CBoxTrace thin(50, 50, 53.5, 50.25, 0, 1);
    FigureList thinList{&thin};
    pane.OnUpdate(HINT_TRACKM_FIXED_BOX, &thinList);
    EXPECT_DOUBLE_EQ(theProcessParams.box_trace_width, 1.0);
    // Without a background image both subtraction check boxes are disabled; subtraction on
    // turns the weighted fit on at the next load.
    theProcessSettings.SubtractBackground = 1;
    pane.OnUpdate(HINT_TRACKM_PANE_LOAD, {});
    EXPECT_FALSE(pane.Controls().Enabled(IDC_TM_SUBTRACT));
    EXPECT_FALSE(pane.Controls().Enabled(IDC_TM_WEIGHTED));
    EXPECT_EQ(DocExtras().weightedLsq, 1);
    EXPECT_EQ(pane.Controls().Value(IDC_TM_WEIGHTED), 1);
    EXPECT_TRUE(pane.Controls().Enabled(IDC_TM_THRESHOLD));
    pane.SetSelectCheck(0);
    EXPECT_FALSE(pane.Controls().Enabled(IDC_TM_START));
    pane.SetSelectCheck(1);
    EXPECT_TRUE(pane.Controls().Enabled(IDC_TM_START));
}

TEST_F(TrackPanes, StartRefusesAnEmptyListAndCancelChangesNothing)
{
    CTrackMLogic pane(doc);
    pane.OnUpdate(HINT_TRACKM_PANE_LOAD, {});
    pane.OnStart();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("[*Cell_nnnnn] がありません。"), std::string::npos);
    EXPECT_EQ(doc.m_bBoxTracing, 0);

    CTrackLogic flagellum(doc);
    flagellum.Load();
    flagellum.OnStart();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[1].text.find("[Image file] がありません。"), std::string::npos);
    EXPECT_EQ(DocExtras().queueRunFlag, 0);
}

TEST_F(TrackPanes, FlagellumPaneScanBoxCouplingsCancelAndStop)
{
    CTrackLogic pane(doc);
    pane.Load();
    const int width = doc.m_params.scan_width, length = doc.m_params.scan_length;
    // A scan box 41 columns by 9 rows: el = 20, w = 4.
    CBoxProfile box(4, 20, 8, 40, 0, 1);  // centre and corner as (row, column)
    ASSERT_EQ(box.GetColumns(), 41);
    ASSERT_EQ(box.GetRows(), 9);
    pane.TakeScanBox(box);
    EXPECT_EQ(doc.m_params.scan_length, 20);
    EXPECT_EQ(doc.m_params.scan_width, 4);
    // el = 512 is refused: the test is strict.
    CBoxProfile wide(4, 512, 8, 1024, 0, 1);
    ASSERT_EQ(wide.GetColumns(), 1025);
    pane.TakeScanBox(wide);
    EXPECT_EQ(doc.m_params.scan_length, 20);
    // Cancel restores both.
    pane.Cancel();
    EXPECT_EQ(doc.m_params.scan_width, width);
    EXPECT_EQ(doc.m_params.scan_length, length);

    // With the sigma coupling on, Sigma 限界 4 sets the guide sigmas to 8 and 2; the course
    // coupling makes the direction step half the limit and disables its edit.
    doc.m_docParams.window_guide_enable = 1;
    doc.m_docParams.window_guide_coupling = 1;
    doc.m_docParams.advance_course_coupling = 1;
    pane.WriteControls();
    pane.Controls().texts[IDC_TR_SIGMA] = "4";
    pane.OnSigmaLeft();
    EXPECT_EQ(doc.m_docParams.window_guide_sigma1, 8.0);
    EXPECT_EQ(doc.m_docParams.window_guide_sigma2, 2.0);
    EXPECT_EQ(TrackingValues().directionStep, 2.0);
    pane.OnCoupling();
    EXPECT_FALSE(pane.Controls().Enabled(IDC_TR_DIRECTION_STEP));
    EXPECT_FALSE(pane.Controls().Enabled(IDC_TR_SIGMA1));
    // A refused value commits nothing.
    pane.Controls().texts[IDC_TR_FAILURES] = "51";
    EXPECT_FALSE(pane.Commit());
    // Stop: the queue run ends after the current row.
    DocExtras().queueRunFlag = 1;
    pane.OnStop();
    EXPECT_EQ(DocExtras().queueRunFlag, 0);
}

TEST_F(TrackPanes, FlagellumPaneBoxFollowsTheDocumentsTrackingFlag)
{
    // No image loaded: BOX stays disabled, also in a pane made again (panes switched and back).
    ASSERT_EQ(doc.m_bImageLoaded, 0);
    for (int made = 0; made < 2; ++made) {
        CTrackLogic pane(doc);
        pane.Load();
        EXPECT_FALSE(pane.Controls().Enabled(IDC_TR_BOX)) << made;
    }
    // The row list loads a row (the loader sets the flag, the list's hint follows): BOX is
    // enabled, also in a pane made later; the row released, it goes off.
    CTrackLogic pane(doc);
    pane.Load();
    doc.m_bImageLoaded = 1;
    int loaded = 1;
    pane.OnUpdate(HINT_TRACK_PANE_ENABLE, &loaded);
    EXPECT_TRUE(pane.Controls().Enabled(IDC_TR_BOX));
    CTrackLogic again(doc);
    again.Load();
    EXPECT_TRUE(again.Controls().Enabled(IDC_TR_BOX));
    loaded = 0;
    again.OnUpdate(HINT_TRACK_PANE_ENABLE, &loaded);
    EXPECT_FALSE(again.Controls().Enabled(IDC_TR_BOX));
    // The release is the document's tracking-enabled flag: the idle pass and a later load keep
    // BOX grey.
    EXPECT_EQ(doc.m_bImageLoaded, 0);
    again.SetSelectCheck(0);
    EXPECT_FALSE(again.Controls().Enabled(IDC_TR_BOX));
    again.SetSelectCheck(1);
    EXPECT_FALSE(again.Controls().Enabled(IDC_TR_BOX));
    again.Load();
    EXPECT_FALSE(again.Controls().Enabled(IDC_TR_BOX));
    // An image read without a row (the image read command) enables it at the next load.
    doc.m_bImageLoaded = 1;
    again.Load();
    EXPECT_TRUE(again.Controls().Enabled(IDC_TR_BOX));
}

TEST_F(TrackPanes, FlagellumPaneCancelPutsBackTheWidthAndLengthOfTheLastSettings)
{
    CTrackLogic pane(doc);
    pane.Load();
    const int width = doc.m_params.scan_width, length = doc.m_params.scan_length;
    ASSERT_NE(width, 30);
    ASSERT_NE(length, 40);
    auto type = [&](const char* w, const char* el) {
        pane.Controls().texts[IDC_TR_WIDTH] = w;
        pane.Controls().texts[IDC_TR_LENGTH] = el;
    };
    // Leaving an edit stores the values; Cancel puts back those of the load.
    type("30", "40");
    ASSERT_TRUE(pane.StoreValues());
    EXPECT_EQ(doc.m_params.scan_width, 30);
    pane.Cancel();
    EXPECT_EQ(doc.m_params.scan_width, width);
    EXPECT_EQ(doc.m_params.scan_length, length);
    EXPECT_EQ(pane.Controls().Text(IDC_TR_WIDTH), std::to_string(width));
    // 設定 remembers them: Cancel after later edits comes back to 30 and 40.
    type("30", "40");
    ASSERT_TRUE(pane.Commit());
    type("7", "9");
    ASSERT_TRUE(pane.StoreValues());
    pane.Cancel();
    EXPECT_EQ(doc.m_params.scan_width, 30);
    EXPECT_EQ(doc.m_params.scan_length, 40);
    EXPECT_EQ(pane.Controls().Text(IDC_TR_WIDTH), "30");
    EXPECT_EQ(pane.Controls().Text(IDC_TR_LENGTH), "40");
    // A refused 設定 remembers nothing.
    type("12", "600");
    EXPECT_FALSE(pane.Commit());
    pane.Cancel();
    EXPECT_EQ(doc.m_params.scan_width, 30);
    EXPECT_EQ(doc.m_params.scan_length, 40);
}

TEST_F(TrackPanes, StereoPairsExpandToTheFirstOnesLength)
{
    EXPECT_FALSE(CanExpandStereoHorizontally(doc));
    CElement* first =
        doc.RegisterFigure(std::make_unique<CChainStereo>(10, 10, 30, 10, 0, 1, nullptr), 1, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(CanExpandStereoHorizontally(doc));
    CElement* second =
        doc.RegisterFigure(std::make_unique<CChainStereo>(10, 40, 50, 40, 0, 1, first), 1, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(CanExpandStereoHorizontally(doc));
    const double length = first->GetLength();
    EXPECT_NEAR(second->GetLength(), 2 * length, 1e-9);
    EXPECT_EQ(ExpandStereoHorizontally(doc), 2);
    EXPECT_NEAR(first->GetLength(), length, 1e-9);
    EXPECT_NEAR(second->GetLength(), length, 1e-9);
}
