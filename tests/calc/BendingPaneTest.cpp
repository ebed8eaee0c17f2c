// The bending pane without its window: the Calculate button's flow, every stop message with
// nothing written, the reference frame, the enabling rules and the brightness run over frames.

#include "calc/BendingPane.h"
#include "calc/CalcSettings.h"
#include "calc/PaneTestSupport.h"
#include "calc/ParamFields.h"
#include "figure/Filter.h"
#include "image/RGBquad.h"
#include "imageview/CiliaViewLogic.h"
#include "shell/ShellDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

namespace fs = std::filesystem;
using namespace calctest;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct BendingPaneTest : ::testing::Test, PaneOnDocument<CBendingPane> {
    // The process-wide settings are set here and again in TearDown, so one test's values never
    // reach the next.
    void SetUp() override
    {
        theProcessParams.smothing_c_and_a = 0;
        theProcessParams.average_along_flagellum = 1;
        pane.m_params = doc->m_params;
        // Scale 0.001 with point coordinates in thousandths makes results read in pixels.
        pane.m_params.scale = 0.001;  // pixels
        // Span 1 keeps short test arcs from triggering the span message.
        pane.m_params.nspan = 1;
        pane.m_params.trace_equidivision = 0;
        BendingItem(pane.m_params) = BEND_CURVATURE;
        BendingForm(pane.m_params) = 2;
        pane.m_params.trimming = 4;
    }
    void TearDown() override
    {
        theProcessParams.smothing_c_and_a = 0;
        theProcessParams.average_along_flagellum = 1;
        DocExtras().movieSelect = 0;
    }

    // A ticked row holding an arc of a circle of radius r pixels, `n` points.
    CRowRecord& ArcRow(int number, double r, int n, bool tick = true)
    {
        CRowRecord& row = AddRow(number, tick);
        std::vector<Vec2> p;
        for (int k = 0; k < n; ++k)
            p.push_back(std::polar(r, 0.05 * k));
        SetChain(row, p);
        return row;
    }
    // Runs the Calculate button; the columns of the file written, or none.
    bool Calculate(const std::string& file = "r.csv")
    {
        return Press(&CBendingPane::OnCalculate, file);
    }
    std::vector<std::string> WrittenLines(const std::string& file = "r.csv")
    {
        // Lines are split at CRLF; text after the last CRLF is not returned.
        std::vector<std::string> lines;
        std::string text = testsupport::ReadFile(dir / file);
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
};

}  // namespace

TEST_F(BendingPaneTest, EveryStopShowsItsMessageAndWritesNothing)
{
    struct Case {
        const char* name;
        std::function<void(BendingPaneTest&)> setup;
        const char* message;
    };
    // Each case builds its own rows and settings and expects the named message, no result-file
    // request, an empty folder and an unchanged reference option.
    const Case cases[] = {
        {"no checked rows", [](BendingPaneTest& t) { t.AddRow(1, false); },
         "ゾルベル君のズームアップ項目\n（トラッキングが完了した項目）\n[Image file] "
         "がありません。"},
        {"list head without reference",
         [](BendingPaneTest& t) {
             t.ArcRow(5, 50, 20);
             BendingItem(t.pane.m_params) = BEND_SHEAR_ANGLE;
             // Option 1 takes the reference of the list head, and row 5 has none.
             t.pane.m_params.reference_option = 1;
         },
         "方向基準　設定エラー！！\nリスト先頭項目 Number: 5 の基準が設定されていません。"},
        {"selection head without reference",
         [](BendingPaneTest& t) {
             // Row 5 has a reference but is not ticked; the selection head is row 6, which has
             // none.
             SetReference(t.ArcRow(5, 50, 20, false), {0, 0}, {1, 0});
             t.ArcRow(6, 50, 20);
             BendingItem(t.pane.m_params) = BEND_SHEAR_ANGLE;
             t.pane.m_params.reference_option = 2;
         },
         "選択範囲先頭項目 Number: 6 の基準が設定されていません。"},
        {"a reference line without length gives no direction",
         [](BendingPaneTest& t) {
             // A reference line from a point to itself has no direction, so it counts as missing.
             SetReference(t.ArcRow(5, 50, 20), {3, 3}, {3, 3});
             BendingItem(t.pane.m_params) = BEND_SHEAR_ANGLE;
             t.pane.m_params.reference_option = 1;
         },
         "リスト先頭項目 Number: 5 の基準が設定されていません。"},
        {"origin at the list head's base without points",
         [](BendingPaneTest& t) {
             // The unticked row 4 without points heads the list; origin 3 needs the base of the
             // list head.
             t.AddRow(4, false);
             t.ArcRow(5, 50, 20);
             BendingItem(t.pane.m_params) = BEND_TRACE;
             t.pane.m_params.reference_option = 3;
             t.pane.m_params.reference_origin = 3;
         },
         "原点基準　設定エラー！！\n選択範囲/リスト先頭項目 Number: 4 に決点がありません。"},
        {"origin at the selection head's reference without one",
         [](BendingPaneTest& t) {
             t.ArcRow(5, 50, 20);
             BendingItem(t.pane.m_params) = BEND_TRACE;
             t.pane.m_params.reference_option = 3;
             // Origin 8 needs the reference of the head row, and row 5 has none.
             t.pane.m_params.reference_origin = 8;
         },
         "原点基準　設定エラー！！\n選択範囲/リスト先頭項目 Number: 5 の基準が設定"},
        {"per-row reference",
         [](BendingPaneTest& t) {
             SetReference(t.ArcRow(5, 50, 20), {0, 0}, {1, 0});
             t.ArcRow(6, 50, 20);
             BendingItem(t.pane.m_params) = BEND_SHEAR_ANGLE;
             // Option 0 needs a reference on every row; row 6 lacks it.
             t.pane.m_params.reference_option = 0;
         },
         "方向基準／原点基準　設定エラー！！\nNumber: 6 の基準が設定されていません。"},
        {"row without points",
         [](BendingPaneTest& t) {
             t.ArcRow(5, 50, 20);
             // A ticked row with no points stops the whole calculation.
             t.AddRow(6);
         },
         "Number: 6 のポイント数が０です。\n計算を中止します。\nNumber: 6 を削除するか"},
        {"one point for curvature",
         [](BendingPaneTest& t) {
             SetChain(t.AddRow(6), {{1, 2}});
         },
         "Number: 6 のポイント数が 1 です。"},
        {"tip label End without an End label",
         [](BendingPaneTest& t) {
             t.ArcRow(7, 50, 20);
             // Tip label End is asked for, but the arc rows carry no End label.
             t.pane.m_params.terminate = 1;
         },
         "Number: 7\nこのデータファイルでは\n先端判定ラベル End は無効です。"},
        {"all points on one spot",
         [](BendingPaneTest& t) {
             SetChain(t.AddRow(3), {{4, 4}, {4, 4}});
         },
         "Abnormal data! Data set may be empty.\n"},
        {"NaN coordinates",
         [](BendingPaneTest& t) {
             const double nan = std::numeric_limits<double>::quiet_NaN();
             SetChain(t.AddRow(3), {{0, 0}, {nan, 1}, {2, 2}, {3, nan}});
         },
         "Abnormal data! Data set may be empty.\n"},
        {"s0 beyond the longest flagellum",
         [](BendingPaneTest& t) {
             // 0.05 × 10 × 9 = 4.5 long, so s0 = 5 lies beyond the longest flagellum.
             t.ArcRow(5, 10, 10);  // 4.5 long
             BendingForm(t.pane.m_params) = 0;
             t.pane.m_params.s_from_base = 5.0;
         },
         "f(t) at s0 = 5\ns0 の設定が不適切です。\nLength max = 4.5 以下に設定してください。\n"},
        {"s_base of f(t,s) beyond the longest flagellum",
         [](BendingPaneTest& t) {
             t.ArcRow(5, 10, 10);
             BendingForm(t.pane.m_params) = 1;
             t.pane.m_params.s_from_base_base = 6.0;
         },
         "f(t,s) time course\ns_base = 6\ns_base の設定が不適切です。"},
        {"s_base of f(s,t) beyond the longest flagellum",
         [](BendingPaneTest& t) {
             t.ArcRow(5, 10, 10);
             t.pane.m_params.s_from_base_base_ts = 6.0;
         },
         "f(s,t) s course\ns_base = 6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BendingPaneTest& t = *this;
        // The lists, ticks and document parameters are cleared because a calculation commits the
        // pane's values to the document; SetUp then restores the pane's defaults.
        doc->m_rowList.clear();
        doc->m_workList.clear();
        rowList.ticked.clear();
        doc->m_params = CParamRecord();  // the calculation commits the pane's values
        SetUp();
        c.setup(t);
        const CParamRecord before = pane.m_params;
        EXPECT_FALSE(Calculate());
        EXPECT_TRUE(prompts.Saw(c.message)) << (prompts.texts.empty() ? "" : prompts.texts.back());
        EXPECT_TRUE(prompts.resultRequests.empty());
        EXPECT_TRUE(fs::is_empty(dir.Path()));
        EXPECT_EQ(pane.m_params.reference_option, before.reference_option);
    }
}

TEST_F(BendingPaneTest, TheSizeQuestionCancelsAndAResultFileCancelWritesNothing)
{
    ArcRow(5, 2000, 40);  // 4000 pixels long
    pane.m_params.ds = 0.01;
    // The answers are used in order: Ok first, then Yes, and Yes to the size question cancels the
    // run before any result file is requested.
    prompts.answers = {platform::Answer::Ok, platform::Answer::Yes};
    EXPECT_FALSE(Calculate());
    EXPECT_TRUE(prompts.Saw("出力ファイルが異様に大きくなりそうです。"));
    EXPECT_TRUE(prompts.resultRequests.empty());

    pane.m_params.ds = 1.0;
    prompts.answers.clear();
    // A result-file request answered with no file cancels: one request is made, nothing is written
    // and no folder is remembered.
    prompts.resultFiles.push_back(std::nullopt);
    pane.OnCalculate();
    EXPECT_EQ(prompts.resultRequests.size(), 1u);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    EXPECT_TRUE(rowList.folders.empty());
}

TEST_F(BendingPaneTest, CurvatureAndLengthNeedNoReferenceButShearAngleDoes)
{
    ArcRow(5, 50, 20);
    ArcRow(6, 50, 20);
    pane.m_params.reference_option = 0;
    pane.m_params.reference_origin = 0;
    EXPECT_TRUE(Calculate());
    // The pane's reference settings are put back after the calculation, and the document keeps the
    // user's choice.
    EXPECT_EQ(pane.m_params.reference_option, 0);  // restored after the calculation
    EXPECT_EQ(pane.m_params.reference_origin, 0);
    EXPECT_EQ(doc->m_params.reference_option, 0);  // the document keeps the user's choice

    fs::remove(dir / "r.csv");
    BendingItem(pane.m_params) = BEND_SHEAR_ANGLE;
    // Shear angle needs references, which these rows lack, so the run stops with the reference
    // message.
    EXPECT_FALSE(Calculate());
    EXPECT_TRUE(prompts.Saw("方向基準／原点基準"));
}

TEST_F(BendingPaneTest, TraceInTheReferenceFrame)
{
    CRowRecord& row = AddRow(3);
    // A row 10 pixels long along +x; at scale 0.0005 it is 5 long, with its base moved to the
    // origin.
    SetChain(row, {{10, 20}, {20, 20}});
    BendingItem(pane.m_params) = BEND_TRACE;
    pane.m_params.reference_origin = 0;  // the row's base
    pane.m_params.scale = 0.0005;        // half a pixel
    pane.CollectWorkRows();
    CalcColumnList columns;
    auto trace = [&](int option, int mirror, int cilium) {
        pane.m_params.reference_option = option;
        pane.m_params.ref_mirror = mirror;
        pane.m_params.trace_cilium = cilium;
        columns.clear();
        pane.BeginCalculation();
        EXPECT_EQ(pane.Calculate(columns), 1);
        std::vector<double> xy;
        for (const CCalcColumn& c : columns)
            for (double v : c.m_values)
                xy.push_back(v + 0.0);
        return xy;
    };
    // The comma operator runs the trace first and then yields the columns it filled, whose names
    // are compared.
    EXPECT_EQ(Names((trace(3, 0, 0), columns)), (std::vector<std::string>{"X_3", "Y_3"}));
    // Values come column by column: X = {0, 5}, then Y = {0, 0}.
    EXPECT_EQ(trace(3, 0, 0), (std::vector<double>{0, 5, 0, 0}));
    // "絶対(左から右)" turns by -90 degrees, "絶対(下から上)" by 180.
    EXPECT_EQ(trace(5, 0, 0), (std::vector<double>{0, 0, 0, -5}));
    EXPECT_EQ(trace(4, 0, 0), (std::vector<double>{0, -5, 0, 0}));
    // The mirror negates y; "Cilium" turns by +90 degrees.
    EXPECT_EQ(trace(5, 1, 0), (std::vector<double>{0, 0, 0, 5}));
    EXPECT_EQ(trace(3, 0, 1), (std::vector<double>{0, 0, 0, 5}));
    // An angle correction of 90 degrees turns the frame by -90 degrees as well.
    pane.m_params.angle_correction = 90.0;
    // Degree mode reads the correction as 90 degrees, so m_dAngleRad becomes π/2 and (5, 0) turns
    // to (0, −5).
    pane.m_params.radian_or_degree = 1;
    const std::vector<double> turned = trace(3, 0, 0);
    ASSERT_EQ(turned.size(), 4u);
    EXPECT_NEAR(turned[1], 0.0, 1e-12);
    EXPECT_NEAR(turned[3], -5.0, 1e-12);
    EXPECT_NEAR(pane.m_dAngleRad, kPi / 2, 1e-15);

    // A one-point row has a trace.
    SetChain(row, {{10, 20}});
    pane.m_params.angle_correction = 0.0;
    // A single point at the base becomes the origin: X = {0}, Y = {0}.
    EXPECT_EQ(trace(3, 0, 0), (std::vector<double>{0, 0}));
}

TEST_F(BendingPaneTest, MirrorFlipsTheSignOfCurvature)
{
    ArcRow(5, 20, 20);
    CalcColumnList plain, mirrored;
    pane.m_params.reference_option = 3;
    pane.m_params.reference_origin = 9;
    pane.CollectWorkRows();
    pane.BeginCalculation();
    // One flagellum gives an s column and a c(t=5) column, with values near 1/20 for radius 20.
    ASSERT_EQ(pane.Calculate(plain), 1);
    pane.m_params.ref_mirror = 1;
    ASSERT_EQ(pane.Calculate(mirrored), 1);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(plain[1].m_strName, "c(t=5)");
    for (std::size_t i = 0; i < plain[1].m_values.size(); ++i) {
        EXPECT_NEAR(plain[1].m_values[i], 1.0 / 20.0, 1e-3);
        EXPECT_NEAR(mirrored[1].m_values[i], -plain[1].m_values[i], 1e-15);
    }
}

TEST_F(BendingPaneTest, SBaseEqualToTheLongestFlagellumIsAccepted)
{
    SetChain(AddRow(5), {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});  // 4 long
    // The boundary case: s_base equal to the length of 4 runs without any message.
    pane.m_params.s_from_base_base_ts = 4.0;
    pane.m_params.s_from_base_end_ts = 20;
    pane.m_params.ds = 0.5;
    pane.m_params.reference_option = 3;
    pane.m_params.reference_origin = 9;
    pane.CollectWorkRows();
    pane.BeginCalculation();
    CalcColumnList columns;
    EXPECT_EQ(pane.Calculate(columns), 1);
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_FALSE(columns.empty());
}

TEST_F(BendingPaneTest, LengthGoesThroughTheLengthDialog)
{
    // Lengths 5 and 10, so the mean is 7.5 and the maximum is at number 6.
    ArcRow(5, 10, 11);  // 5 long
    ArcRow(6, 10, 21);  // 10 long
    BendingItem(pane.m_params) = BEND_LENGTH;
    prompts.lengthAnswer = false;
    // A declined length dialog writes no file; an accepted one writes a file ending in the header
    // and two rows.
    EXPECT_FALSE(Calculate());
    EXPECT_EQ(prompts.lengthDialogs, 1);
    EXPECT_NEAR(prompts.lengthMean, 7.5, 1e-9);
    EXPECT_NE(prompts.lengthText.find("   max:  10   at no. 6"), std::string::npos)
        << prompts.lengthText;
    prompts.lengthAnswer = true;
    EXPECT_TRUE(Calculate());
    EXPECT_EQ(WrittenLines().at(WrittenLines().size() - 3), "No.,Length");
}

TEST_F(BendingPaneTest, AHundredThousandRowsStopAtTheLastBadRowOrWriteEveryRow)
{
    constexpr int kRows = 100000;
    // 100000 rows of 5 points each; the last is emptied to show that a bad row at the very end
    // still stops everything.
    for (int r = 1; r <= kRows; ++r)
        ArcRow(r, 50, 5);
    CRowRecord& last = *doc->m_rowList.back();
    last.m_chainPoints.clear();
    BendingForm(pane.m_params) = 0;
    pane.m_params.s_from_base = 1.0;

    // A row without points at the end of the list stops the whole calculation unwritten.
    EXPECT_FALSE(Calculate());
    EXPECT_TRUE(prompts.Saw("Number: 100000 のポイント数が０です。"));
    EXPECT_TRUE(prompts.resultRequests.empty());

    // Three points on the same circle of radius 50 give the last row the curvature 0.02 like all
    // the others.
    SetChain(last, {{50, 0}, std::polar(50.0, 0.05), std::polar(50.0, 0.1)});
    ASSERT_TRUE(Calculate());
    const std::vector<std::string> lines = WrittenLines();
    ASSERT_GT(lines.size(), static_cast<std::size_t>(kRows));
    // The header sits directly above the 100000 data lines, one per row.
    const std::size_t names = lines.size() - kRows - 1;
    EXPECT_EQ(lines[names], "No.(time),c(s=1.00 )");
    EXPECT_EQ(lines[names + 1].rfind("1,0.02", 0), 0u) << lines[names + 1];
    EXPECT_EQ(lines.back().rfind("100000,0.02", 0), 0u) << lines.back();
}

TEST_F(BendingPaneTest, BrightnessParksTheMovieSelectionAndOffersTheFilter)
{
    theFilter.m_enabled = 1;
    pane.m_bMovieSelect = 1;
    // With curvature the form and movie-select controls are on, while averaging and filter weight
    // are off.
    pane.OnSelectMovie();
    BendingItem(pane.m_params) = BEND_CURVATURE;
    pane.EnableByItem();
    EXPECT_TRUE(pane.IsEnabled(IDC_BEND_FORM_T));
    EXPECT_TRUE(pane.IsEnabled(IDC_BEND_MOVIE_SELECT));
    EXPECT_FALSE(pane.IsEnabled(IDC_BEND_AVERAGE));
    EXPECT_FALSE(pane.IsEnabled(IDC_FILTER_WEIGHT));

    BendingItem(pane.m_params) = BEND_BRIGHTNESS;
    theProcessParams.average_along_flagellum = 1;
    // Brightness clears and disables movie selection and turns on averaging and the filter
    // controls; smoothing stays off while values are averaged.
    pane.OnItem();
    EXPECT_EQ(pane.m_bMovieSelect, 0);
    EXPECT_FALSE(pane.IsEnabled(IDC_BEND_MOVIE_SELECT));
    EXPECT_TRUE(pane.IsEnabled(IDC_BEND_AVERAGE));
    EXPECT_TRUE(pane.IsEnabled(IDC_FILTER_ON));
    EXPECT_TRUE(pane.IsEnabled(IDC_FILTER_WEIGHT));
    EXPECT_FALSE(pane.IsEnabled(IDC_SMOOTHING));  // averaged: no course to smooth
    theProcessParams.average_along_flagellum = 0;
    pane.OnItem();
    EXPECT_TRUE(pane.IsEnabled(IDC_SMOOTHING));
    EXPECT_EQ(pane.m_bMovieSelect, 0);

    BendingItem(pane.m_params) = BEND_TRACE;
    pane.OnItem();
    // Leaving brightness puts the earlier movie-select check back.
    EXPECT_EQ(pane.m_bMovieSelect, 1);  // the check comes back
    EXPECT_FALSE(pane.IsEnabled(IDC_BEND_FORM_T));
    theFilter.m_enabled = 0;
}

TEST_F(BendingPaneTest, SelectTogglesTheMovieRowsAndTheTipLabelRewritesTheColumn)
{
    pane.m_bMovieSelect = 1;
    // With movie selection the toggle asks for pane kind 4 rows, without it for kind 0; the work
    // kind stays 0 in both cases.
    pane.OnSelect();
    ASSERT_EQ(rowList.toggles.size(), 1u);
    EXPECT_EQ(rowList.toggles[0].paneKind, 4);
    EXPECT_EQ(pane.m_nWorkKind, 0);
    pane.m_bMovieSelect = 0;
    pane.OnSelect();
    EXPECT_EQ(rowList.toggles[1].paneKind, 0);

    pane.m_bMovieSelect = 1;
    pane.OnSelectMovie();
    EXPECT_EQ(DocExtras().movieSelect, 1);

    pane.m_params.terminate = 1;
    // The tip label is committed to the document with one column-update hint; pressing it again
    // with the same value sends no second hint.
    pane.OnTipLabel();
    EXPECT_EQ(doc->m_params.terminate, 1);
    EXPECT_EQ(rowList.Count(HINT_UPDATE_TIP_COLUMN), 1);
    pane.OnTipLabel();
    EXPECT_EQ(rowList.Count(HINT_UPDATE_TIP_COLUMN), 1);
}

TEST_F(BendingPaneTest, MovieSelectionCollectsMovieRows)
{
    ArcRow(5, 50, 20);
    pane.m_bMovieSelect = 1;
    Calculate();
    ASSERT_FALSE(rowList.requests.empty());
    // With movie selection the rows are requested as pane kind 4.
    EXPECT_EQ(rowList.requests.back().paneKind, 4);
    EXPECT_EQ(pane.m_nWorkKind, 0);
}

TEST_F(BendingPaneTest, TheLoadHintTakesTheDocumentsValues)
{
    doc->m_params.nspan = 13;
    BendingItem(doc->m_params) = BEND_SHEAR_ANGLE;
    const int shows = window.shows;
    // The load hint copies the document's parameters into the pane, loads the window once and
    // shows it.
    doc->UpdateAllViews(nullptr, HINT_CALC_PANE_LOAD);
    EXPECT_EQ(pane.m_params.nspan, 13);
    EXPECT_EQ(BendingItem(pane.m_params), BEND_SHEAR_ANGLE);
    EXPECT_EQ(window.loads, 1);
    EXPECT_GT(window.shows, shows);
}

// ---------------------------------------------------------------------------------------------
// Brightness in the frames

namespace {

struct BendingFramesTest : BendingPaneTest {
    void SetUp() override
    {
        BendingPaneTest::SetUp();
        BendingItem(pane.m_params) = BEND_BRIGHTNESS;
        pane.m_params.trimming = 4;
        // Frame images are looked for in the document's input directory, kept with a trailing
        // slash.
        doc->m_strInputDir = (dir / "images").string() + "/";
        fs::create_directories(dir / "images");
    }
    // An 8-bit grey BMP of one level made by ImageMagick.
    void Image(const std::string& name, int level)
    {
        // ImageMagick makes a uniform 64 × 48 image, so every pixel the flagellum crosses has the
        // given level.
        const auto r = testsupport::RunTool(
            {"convert", "-size", "64x48",
             "xc:rgb(" + std::to_string(level) + "," + std::to_string(level) + "," +
                 std::to_string(level) + ")",
             "-type", "Grayscale", "-depth", "8", "BMP3:" + (dir / "images" / name).string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    CRowRecord& Flagellum(int number, const std::string& name)
    {
        CRowRecord& row = AddRow(number, true, name);
        // Five points one pixel apart inside the image, so f(s,t) has s = 0 to 4.
        SetChain(row, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}});
        return row;
    }
    // The image view whose sequence step loads and measures every frame.
    CCiliaViewLogic view{*doc};
};

}  // namespace

TEST_F(BendingFramesTest, BrightnessAlongTheFlagellumOfEachFrame)
{
    REQUIRE_TOOL("convert");
    Image("a.bmp", 40);
    Image("b.bmp", 200);
    Flagellum(1, "a.bmp");
    Flagellum(2, "b.bmp");
    theProcessParams.average_along_flagellum = 0;
    ASSERT_TRUE(Calculate());
    const std::vector<std::string> lines = WrittenLines();
    // f(s,t) per frame: s(t=1), I(t=1), s(t=2), I(t=2).
    const std::size_t names = lines.size() - 6;
    EXPECT_EQ(lines.at(names), "s(t=1),I(t=1),s(t=2),I(t=2)");
    EXPECT_EQ(lines.at(names + 1), "0,40,0,200");
    EXPECT_EQ(lines.at(names + 5), "4,40,4,200");
    // The frame-run flag is cleared when the run is over.
    EXPECT_EQ(doc->m_bFrameRunFlag, 0);
    // The run writes nothing besides the result file the user chose.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
        files.push_back(fs::relative(entry.path(), dir.Path()).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"images", "images/a.bmp", "images/b.bmp", "r.csv"}));

    // Averaged: flagellum mean, and the head (reference line) mean when rows have references.
    fs::remove(dir / "r.csv");
    theProcessParams.average_along_flagellum = 1;
    // Both reference lines lie inside uniform images, so the head means equal the frame levels.
    SetReference(*doc->m_rowList[0], {20, 20}, {30, 20});
    SetReference(*doc->m_rowList[1], {20, 30}, {30, 30});
    ASSERT_TRUE(Calculate());
    const std::vector<std::string> averaged = WrittenLines();
    const std::size_t at = averaged.size() - 3;
    EXPECT_EQ(averaged.at(at), "frame no.,flagellum,head");
    EXPECT_EQ(averaged.at(at + 1), "1,40,40");
    EXPECT_EQ(averaged.at(at + 2), "2,200,200");

    // A row without a reference has no head: the column is left out.
    fs::remove(dir / "r.csv");
    doc->m_rowList[1]->m_refPoints.clear();
    ASSERT_TRUE(Calculate());
    EXPECT_EQ(WrittenLines().at(WrittenLines().size() - 3), "frame no.,flagellum");
}

TEST_F(BendingFramesTest, AMissingImageIsLookedForOrEndsTheRunWithoutOutput)
{
    REQUIRE_TOOL("convert");
    Flagellum(1, "a.bmp");
    // No: nothing written.
    prompts.answers = {platform::Answer::Ok, platform::Answer::No};
    EXPECT_FALSE(Calculate());
    EXPECT_TRUE(prompts.Saw("動画像ファイル／画像ファイル：\t\t\n\ta.bmp\nがディレクトリ：\n\t"));
    EXPECT_TRUE(prompts.resultRequests.empty());

    // Yes, the search cancelled: nothing written.
    prompts.answers = {platform::Answer::Ok, platform::Answer::Yes};
    // Yes with no file supplied is a cancelled search: one request is made and nothing is written.
    EXPECT_FALSE(Calculate());
    ASSERT_EQ(prompts.imageRequests.size(), 1u);
    EXPECT_EQ(prompts.imageRequests[0].first, "Looking for <a.bmp> ...");

    // Yes, a file chosen in another folder: that folder serves this row and the next.
    fs::create_directories(dir / "moved");
    const fs::path images = dir / "images";
    Image("a.bmp", 90);
    fs::rename(images / "a.bmp", dir / "moved" / "a.bmp");
    prompts.answers = {platform::Answer::Ok, platform::Answer::Yes};
    prompts.imageFiles.push_back((dir / "moved" / "a.bmp").string());
    theProcessParams.average_along_flagellum = 1;
    // The chosen file's folder becomes the input directory, and the averaged row reads its level,
    // 90.
    EXPECT_TRUE(Calculate());
    EXPECT_EQ(doc->m_strInputDir, (dir / "moved").string() + "/");
    EXPECT_EQ(WrittenLines().back(), "1,90");
}

TEST_F(BendingFramesTest, AStoppedRunWritesWhatWasMeasuredAndSteppedRunsReportProgress)
{
    REQUIRE_TOOL("convert");
    Image("a.bmp", 10);
    Image("b.bmp", 20);
    Image("c.bmp", 30);
    Flagellum(1, "a.bmp");
    Flagellum(2, "b.bmp");
    Flagellum(3, "c.bmp");
    theProcessParams.average_along_flagellum = 1;
    // The window steps the run; the abort comes after the second row.
    doc->m_strPointPath = (dir / "cells.zvh").string();
    doc->m_strPointName = "cells.zvh";
    // A stepped window makes OnCalculate start a run that advances one row per StepRun instead of
    // finishing at once.
    window.stepped = true;
    ChooseFile("r.csv");
    pane.OnCalculate();
    ASSERT_TRUE(pane.FrameRunActive());
    EXPECT_EQ(doc->m_bFrameRunFlag, 1);
    EXPECT_TRUE(pane.StepRun());
    EXPECT_TRUE(pane.StepRun());
    doc->m_bFrameRunFlag = 0;  // "中止"
    // Clearing the flag stops the run at the next step; EndRun then writes the two rows measured
    // so far.
    EXPECT_FALSE(pane.StepRun());
    pane.EndRun();
    EXPECT_FALSE(pane.FrameRunActive());
    ASSERT_EQ(window.progress.size(), 2u);
    // The progress dialog's file line names the point file.
    EXPECT_EQ(window.fileLines, (std::vector<std::string>{"cells.zvh"}));
    // After the first of three rows the progress is 100/3 percent; the second report carries the
    // count 2.
    EXPECT_NEAR(window.progress[0].first, 100.0 / 3.0, 1e-12);
    EXPECT_EQ(window.progress[1].second, 2);
    const std::vector<std::string> lines = WrittenLines();
    EXPECT_EQ(lines.back(), "2,20");
    EXPECT_EQ(lines.at(lines.size() - 2), "1,10");
}

// Colour frames are measured on their grey image made by the mono type, as the drawn-figure
// and swimming-path runs measure them, not on the bytes of the colour pixels.
TEST_F(BendingFramesTest, ColourMovieFramesAreMeasuredOnTheirGreyImage)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_PYTHON_MODULE("numpy");
    // Three 64 x 48 frames of random colours, written losslessly; numpy gives the flagellum's
    // mean grey level per frame for each mono type (points at rows 10 .. 14, column 10).
    const auto made = testsupport::RunPython(R"(
import sys, numpy as np
rng = np.random.default_rng(7)
f = rng.integers(0, 256, size=(3, 48, 64, 3), dtype=np.uint8)
f.tofile(sys.argv[1])
r, g, b = (f[..., i].astype(np.int64) for i in range(3))
for grey in ((r + g + b) // 3, (30 * r + 59 * g + 11 * b) // 100):
    print(' '.join('%.17g' % grey[k, 10:15, 10].mean() for k in range(3)))
)",
                                             {(dir / "frames.rgb").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // FFV1 is lossless, so the frames the program decodes hold exactly the bytes numpy measured.
    const auto encoded = testsupport::RunTool(
        {"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "64x48", "-r",
         "25", "-i", (dir / "frames.rgb").string(), "-c:v", "ffv1", "-pix_fmt", "bgr0",
         (dir / "images" / "c.avi").string()});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    std::vector<std::vector<double>> truth;
    for (std::size_t at = 0, end; (end = made.out.find('\n', at)) != std::string::npos;
         at = end + 1)
        truth.push_back(ParseValues(made.out.substr(at, end - at)));
    ASSERT_EQ(truth.size(), 2u);
    // Rows numbered 0, 1 and 2 on the same movie; the check expects row k's line to start with k
    // and hold frame k's mean.
    for (int k = 0; k < 3; ++k)
        Flagellum(k, "c.avi");
    theProcessParams.average_along_flagellum = 1;
    // The mono mode is a global; it is saved here and restored after both types are tried, and
    // types 3 and 4 pair with the two printed lines in order.
    const int savedMono = theRGBquad.m_monoMode;
    const int monoTypes[] = {3, 4};
    for (std::size_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(monoTypes[m]);
        theRGBquad.m_monoMode = monoTypes[m];
        fs::remove(dir / "r.csv");
        ASSERT_TRUE(Calculate());
        const std::vector<std::string> lines = WrittenLines();
        ASSERT_GE(lines.size(), 4u);
        for (int k = 0; k < 3; ++k) {
            std::string line = lines[lines.size() - 3 + k];
            std::replace(line.begin(), line.end(), ',', ' ');
            const std::vector<double> v = ParseValues(line);
            ASSERT_EQ(v.size(), 2u);
            EXPECT_EQ(v[0], k);
            EXPECT_NEAR(v[1], truth[m][k], 1e-9) << k;
        }
    }
    theRGBquad.m_monoMode = savedMono;
}
