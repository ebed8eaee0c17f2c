#include "calc/CalcSettings.h"
#include "calc/ParamFields.h"
#include "calc/ResultHeader.h"
#include "document/ParamRecord.h"
#include "figure/Filter.h"

#include <gtest/gtest.h>

namespace {

// Splits on '\n' and drops each terminator, so "a\nb\n" gives {"a", "b"} with no empty last
// element.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

class ResultHeaderTest : public ::testing::Test {
protected:
    // The writers read global settings, so resetting them here keeps one test's values from
    // leaking into the next. Only m_enabled of the filter is reset.
    ~ResultHeaderTest() override
    {
        theCalcSettings = CCalcSettings();
        theProcessParams = CProcessParams();
        theFilter.m_enabled = 0;
    }
    CParamRecord m_r;
    std::string m_out;
};

}  // namespace

TEST_F(ResultHeaderTest, BendingHeaderLines)
{
    BendingItem(m_r) = 1;
    BendingForm(m_r) = 1;
    m_r.trimming = 4;
    // The return value is the number of lines written, which is also the length of the list below.
    EXPECT_EQ(WriteBendHeader(m_r, m_out, "/f/", "p.zvh"), 9);
    EXPECT_EQ(Lines(m_out), (std::vector<std::string>{
                                "*Folder: /f/", "*File  : p.zvh", "*Curvature: そのまま",
                                "*f(t,s) from 0 to 20 by 2.5", "*Scale : 1", "*Nspan : 7",
                                "*ref: 個別に設定", "*Graph not smoothed.", "*Framing : 500 fps"}));

    // a trace without equal division; trimming 3 with its end value and the blank before the end
    BendingItem(m_r) = 0;
    m_r.trace_equidivision = 0;
    // Empty folder and file names still leave the first two lines in place, so the item line stays
    // at index 2.
    WriteBendHeader(m_r, m_out, "", "");
    EXPECT_EQ(Lines(m_out)[2], "*Trace: 測定のまま、不等間隔");
    m_r.trace_equidivision = 1;
    m_r.trimming = 3;
    m_r.ref_mirror = 1;
    WriteBendHeader(m_r, m_out, "", "");
    EXPECT_EQ(Lines(m_out)[2], "*Trace: ds = 0.5; 指定値(to)で切りつめ 20 ");
    // With a trace item the ref line is at index 5, one earlier than in the curvature output
    // above. A set ref_mirror appends "; Mirror".
    EXPECT_EQ(Lines(m_out)[5], "*ref: 個別に設定; Mirror");

    // the angle correction line of the shear angle
    BendingItem(m_r) = 2;
    BendingForm(m_r) = 0;
    WriteBendHeader(m_r, m_out, "", "");
    // With angle_correction left at its default, no shear-angle correction line is written.
    EXPECT_EQ(m_out.find("基準△"), std::string::npos);
    m_r.angle_correction = 0.5;
    m_r.angel_minusdelta = 0;
    // Smoothing index 3 maps to a 9-point width (index k gives 2k+3 points: 1 gives 5, 11 gives
    // 25), hence "9 points" below.
    theProcessParams.smothing_c_and_a = 3;
    WriteBendHeader(m_r, m_out, "", "");
    EXPECT_NE(m_out.find("*基準△: 0.5 rad （ずれたまま）\n"), std::string::npos);
    EXPECT_NE(m_out.find("*f(t) at s=5\n"), std::string::npos);
    EXPECT_NE(m_out.find("*Graph smoothed with 9 points.\n"), std::string::npos);
    m_r.angel_minusdelta = 1;
    WriteBendHeader(m_r, m_out, "", "");
    EXPECT_NE(m_out.find("（戻し済み）"), std::string::npos);

    // brightness: the image smoothing line, and no graph line while averaged
    BendingItem(m_r) = 4;
    theFilter.m_enabled = 1;
    WriteBendHeader(m_r, m_out, "", "");
    // For item 4 the "*Intensity" line comes directly before "*Scale".
    EXPECT_NE(m_out.find("*Intensity\n*Scale"), std::string::npos);
    EXPECT_NE(m_out.find("*Image smoothed with w = 1.\n"), std::string::npos);
    EXPECT_EQ(m_out.find("*Graph"), std::string::npos);
}

TEST_F(ResultHeaderTest, SwimmingPathHeaderLines)
{
    m_r.movie_calc_item = 10;
    WritePathHeader(m_r, m_out, "", "");
    std::string ten = m_out;
    m_r.movie_calc_item = 1;
    WritePathHeader(m_r, m_out, "", "");
    // Items 10 and 1 produce byte-identical headers.
    EXPECT_EQ(m_out, ten);
    EXPECT_NE(m_out.find("*Swimming path, relative\n"), std::string::npos);
    EXPECT_NE(m_out.find("*Distance unit : μm\n"), std::string::npos);

    m_r.movie_calc_item = 5;
    // Item 5 adds three lines explaining the drag force units, bringing the total to 9.
    EXPECT_EQ(WritePathHeader(m_r, m_out, "", ""), 9);
    auto lines = Lines(m_out);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[6], "*F = DragCoeff * μ(visosity) * U(velocity)");
    EXPECT_EQ(lines[7], "*長さの単位 μm 時間の単位 ms の場合");
    EXPECT_EQ(lines[8], "*F の単位は 0.1 pN or 0.0001 μN");

    m_r.movie_calc_item = 3;
    m_r.frame_div_index = 2;
    theProcessParams.frame_div_for_velocity = 4;
    WritePathHeader(m_r, m_out, "", "");
    // "Time division" shows frame_div_for_velocity as set.
    EXPECT_NE(m_out.find("*Time division: 4\n*Nspan for local velocity : 20\n"), std::string::npos);
    m_r.movie_calc_item = 4;
    theCalcSettings.m_bNetVelocity = 1;
    theProcessParams.movie_x_axis = 2;
    WritePathHeader(m_r, m_out, "", "");
    // m_bNetVelocity set makes the velocity line end in "averaged", and movie_x_axis 2 selects the
    // absolute left-to-right reference text.
    EXPECT_NE(m_out.find("*Swimming velocity, polar, averaged.\n"), std::string::npos);
    EXPECT_NE(m_out.find("*ref(x-axis): 左から右（絶対座標）\n"), std::string::npos);
    m_r.movie_calc_item = 6;
    theProcessParams.smothing_m = 11;
    WritePathHeader(m_r, m_out, "", "");
    // smothing_m 11 is the widest smoothing, written as its table text "25 点".
    EXPECT_NE(m_out.find("*Time course\n*Nspan : 7; Smoothing : 25 点\n"), std::string::npos);
}

TEST_F(ResultHeaderTest, StereoFigureAndBatchHeaders)
{
    EXPECT_EQ(WriteStereoHeader(m_r, m_out, "/f/", "p"), 4);
    // Scale 1 and angle 30 come from a default-constructed CParamRecord.
    EXPECT_EQ(m_out, "*Folder: /f/\n*File  : p\n*Scale : 1\n*Angle : 30\n");

    FigureKind(m_r) = 8;
    FigureItem(m_r) = 3;
    EXPECT_EQ(WriteFigureHeader(m_r, m_out, "", ""), 9);
    EXPECT_NE(m_out.find("*Inner Angle (in Degree)\n"), std::string::npos);
    EXPECT_NE(m_out.find("*Drawings: TRIANGLE\n"), std::string::npos);
    FigureKind(m_r) = 2;
    FigureItem(m_r) = 13;
    WriteFigureHeader(m_r, m_out, "", "");
    EXPECT_NE(m_out.find("*Density profile\n"), std::string::npos);
    EXPECT_NE(m_out.find("*Image not smoothed.\n"), std::string::npos);

    theCalcSettings.m_nAnalysisType = 0;
    theCalcSettings.m_nMeasuredKind = 6;
    // With these settings the batch header has six lines, the last naming the FFT area.
    EXPECT_EQ(WriteBatchHeader(m_r, m_out, "/in/", ""), 6);
    EXPECT_EQ(Lines(m_out), (std::vector<std::string>{
                                "*Folder: /in/", "*Starting File: ", "*Average Density",
                                "*Scale : 1", "*Framing rate : 500 fps", "*FFT area: Box"}));
    theCalcSettings.m_nAnalysisType = 7;
    // Analysis type 7 leaves only the folder and starting-file lines.
    EXPECT_EQ(WriteBatchHeader(m_r, m_out, "/in/", ""), 2);
    theCalcSettings.m_nAnalysisType = -1;
    theCalcSettings.m_nFftWindow = 1;
    theCalcSettings.m_nFftProfileAxis = 2;
    // Type -1 adds the window-function and profile-axis lines: window 1 prints Hanning and axis 2
    // prints the Y-axis.
    EXPECT_EQ(WriteBatchHeader(m_r, m_out, "", ""), 8);
    EXPECT_NE(m_out.find("*Window function: Hanning\n*Profile on the Y-axis.\n"),
              std::string::npos);
    theCalcSettings.m_nMeasuredKind = 9;  // an empty kind part drops the FFT lines
    EXPECT_EQ(WriteBatchHeader(m_r, m_out, "", ""), 5);
    // kinds other than 0, 4, 5 and 6 take the batch header
    EXPECT_EQ(WriteResultHeader(7, m_r, m_out, "", ""), 5);
}
