// The stereo-pair pane on a document: coordinates reconstructed from two projections at a known
// tilt, the stop messages, and rows of an odd point count left out without a message.

#include "calc/PaneTestSupport.h"
#include "calc/StereoPane.h"

#include <cmath>
#include <random>

using calctest::Find;

namespace {

struct StereoPaneTest : calctest::PaneOnDocument<CStereoPane> {
    StereoPaneTest() { pane.m_params.angle_pair = 30.0; }

    CRowRecord& AddStereo(int number, const std::vector<Vec2>& pixels)
    {
        CRowRecord& row = AddRow(number, true, "*Stereo_" + std::to_string(number));
        SetChain(row, pixels);
        return row;
    }
};

}  // namespace

TEST(StereoPane, ProjectedPointsAreReconstructed)
{
    StereoPaneTest t;
    // Points in micrometres relative to the first one, seen from the front and tilted by the
    // angle about the vertical axis; scale 0.5 um per pixel.
    const double angle = 37.0, rad = angle * 0.017453292519943295, um = 0.5;
    t.pane.m_params.angle_pair = angle;
    t.pane.m_params.scale = um / 1000.0;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-40.0, 40.0);
    std::vector<std::array<double, 3>> truth = {{0.0, 0.0, 0.0}};
    for (int i = 0; i < 24; ++i)
        truth.push_back({d(rng), d(rng), d(rng)});
    // Image point (row, column): column = c0 + X / um, row = r0 - Y / um.
    std::vector<Vec2> pixels;
    for (const auto& p : truth)
        pixels.emplace_back(300.0 - p[1] / um, 100.0 + p[0] / um);
    for (const auto& p : truth) {
        const double x2 = p[0] * std::cos(rad) - p[2] * std::sin(rad);
        pixels.emplace_back(300.0 - p[1] / um, 400.0 + x2 / um);
    }
    t.AddStereo(3, pixels);
    t.rowList.OnUpdate(nullptr, HINT_COLLECT_WORK_ROWS, {});
    CalcColumnList out;
    ASSERT_EQ(t.pane.Calculate(out), 1);
    const CCalcColumn* x = Find(out, "xL_3");
    const CCalcColumn* y = Find(out, "yL_3");
    const CCalcColumn* z = Find(out, "zL_3");
    ASSERT_TRUE(x && y && z);
    ASSERT_EQ(z->Count(), static_cast<int>(truth.size()));
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const double got[3] = {x->m_values[i], y->m_values[i], z->m_values[i]};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], truth[i][k], 1e-9 * std::max(1.0, std::fabs(truth[i][k])))
                << i << " " << k;
    }
    EXPECT_TRUE(t.prompts.texts.empty());
}

TEST(StereoPane, OddRowsAreLeftOutWithoutAMessage)
{
    StereoPaneTest t;
    t.AddStereo(4, {{10, 20}, {11, 22}, {12, 23}});
    t.AddStereo(5, {{10, 20}, {11, 22}, {10, 80}, {12, 83}});
    t.AddStereo(9, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    ASSERT_TRUE(t.Press(&CStereoPane::OnCalculate, "s.dat"));
    // The count before the calculation and the note of the written file: nothing between.
    ASSERT_EQ(t.prompts.texts.size(), 2u);
    EXPECT_NE(t.prompts.texts[0].find("items checked.\nHead item: 4\n"), std::string::npos);
    const std::string text = testsupport::ReadFile(t.dir / "s.dat");
    EXPECT_NE(text.find("xL_5"), std::string::npos);
    EXPECT_EQ(text.find("_4>"), std::string::npos);
    EXPECT_EQ(text.find("_9>"), std::string::npos);

    // Only odd rows: the calculation gives no columns, and the writer says so as it does for
    // every empty result; no file.
    StereoPaneTest odd;
    odd.AddStereo(7, {{10, 20}, {11, 22}, {12, 23}});
    EXPECT_FALSE(odd.Press(&CStereoPane::OnCalculate, "s.dat"));
    ASSERT_EQ(odd.prompts.texts.size(), 2u);
    EXPECT_EQ(odd.prompts.texts[1], "計算結果がありません！\n");
}

TEST(StereoPane, StopsAndRefusals)
{
    {
        // A row of one point stops with the zero-points message; nothing is written.
        StereoPaneTest t;
        t.AddStereo(5, {{10, 20}, {11, 22}, {10, 80}, {12, 83}});
        t.AddStereo(6, {{10, 20}});
        EXPECT_FALSE(t.Press(&CStereoPane::OnCalculate, "s.dat"));
        EXPECT_TRUE(t.prompts.Saw("Number: 6 のポイント数が０です。"));
    }
    {
        // No stereo rows ticked.
        StereoPaneTest t;
        t.AddStereo(5, {{10, 20}, {11, 22}, {10, 80}, {12, 83}}).m_nNumber = 5;
        t.rowList.ticked.clear();
        EXPECT_FALSE(t.Press(&CStereoPane::OnCalculate, "s.dat"));
        EXPECT_TRUE(t.prompts.Saw("[*Stereo_nnnnn] がありません。"));
        ASSERT_FALSE(t.rowList.requests.empty());
        EXPECT_EQ(t.rowList.requests.back().paneKind, 5);
        EXPECT_EQ(t.rowList.requests.back().selector, 0);
    }
    {
        // A failed read of the controls does nothing.
        StereoPaneTest t;
        t.AddStereo(5, {{10, 20}, {11, 22}, {10, 80}, {12, 83}});
        t.window.readsSucceed = false;
        EXPECT_FALSE(t.Press(&CStereoPane::OnCalculate, "s.dat"));
        EXPECT_TRUE(t.prompts.texts.empty());
    }
}

TEST(StereoPane, LoadTakesTheDocumentsAngleAndCommitsChanges)
{
    StereoPaneTest t;
    t.doc->m_params.angle_pair = 42.0;
    t.doc->UpdateAllViews(nullptr, HINT_CALCS_PANE_LOAD);
    EXPECT_EQ(t.pane.m_params.angle_pair, 42.0);
    t.pane.m_params.angle_pair = 20.0;
    t.AddStereo(5, {{10, 20}, {11, 22}, {10, 80}, {12, 83}});
    EXPECT_TRUE(t.Press(&CStereoPane::OnCalculate, "s.dat"));
    EXPECT_EQ(t.doc->m_params.angle_pair, 20.0);
}
