// Registration of drawn figures into rows, through the document's registration of a tool's
// figures, and the storing of their points.

#include "RowListFixture.h"

#include "figure/Box.h"
#include "figure/BoxPaint.h"
#include "figure/ChainStereo.h"
#include "figure/Ellipse.h"
#include "figure/Hshape.h"
#include "figure/Line.h"
#include "figure/Tshape.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/ImageEditController.h"

namespace {

struct Registration : RowListFixture {
    Registration() { doc.m_bConfirmRegistration = 0; }

    // A figure drawn on a layer, kept in the document's list of its kind.
    template <typename Figure>
    CElement* Draw(int layer, std::unique_ptr<Figure> figure)
    {
        doc.SetActiveLayer(layer);
        return doc.RegisterFigure(std::move(figure), 0, 0);
    }
    // A chain of points on a layer; returns its last point.
    template <typename Point>
    CElement* DrawChain(int layer, std::initializer_list<Vec2> points)
    {
        CElement* prev = nullptr;
        for (Vec2 p : points)
            prev = Draw(layer, std::make_unique<Point>(p.real(), p.imag(), 0, 1, prev));
        return prev;
    }
    // The figure-kind bar's registration of one kind.
    void Register(int kind, int layer)
    {
        ToolEntry* entry = doc.FindToolEntry(kind, layer);
        ASSERT_NE(entry, nullptr) << kind;
        ASSERT_EQ(doc.RegisterToolFigures(entry), 1);
    }
    void Load(int item)
    {
        list.ReleaseLoadedRow();
        list.MarkRowLoaded(item);
    }
    void Target(int item)
    {
        list.m_nTrackRow = item;
        list.m_strTrackRow = Row(item).m_strName;
    }
};

// Every kind that goes into rows, on the image and the reference layer, into the loaded row,
// into new rows and into edit-target track rows; the point file written afterwards is compared
// with the one expected.
TEST_F(Registration, TableOfRegistrationsGivesTheExpectedPointFile)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    const int a = Item("a.bmp"), b = Item("b.bmp"), cell = Item("*Cell_00001"),
              stereo = Item("*Stereo_00001");
    const int frame[4] = {0, 1, 2, 3};

    // The image layer into the loaded row a.bmp.
    Load(a);
    Draw(LAYER_BMP, std::make_unique<CDot>(1.5, 2.25, 0, 1));
    Draw(LAYER_BMP, std::make_unique<CDot>(3, 4, 0, 1));
    Register(ID_FIG_DOT, LAYER_BMP);
    Draw(LAYER_BMP, std::make_unique<CLine>(1, 2, 3, 4, 0, 1));
    Register(ID_FIG_LINE, LAYER_BMP);
    Draw(LAYER_BMP, std::make_unique<CBox>(10, 10, 12, 13, 0, 1));
    Register(ID_FIG_BOX, LAYER_BMP);
    Draw(LAYER_BMP, std::make_unique<CEllipse>(10, 10, 12, 13, 0, 1));
    Register(ID_FIG_ELLIPSE, LAYER_BMP);
    Draw(LAYER_BMP, std::make_unique<CTshape>(20, 20, 22, 25, 0, 1));
    Register(ID_FIG_TSHAPE, LAYER_BMP);
    auto h = std::make_unique<CHshape>(30, 30, 30, 40, 0, 1);
    h->SetBars(5, 3);
    Draw(LAYER_BMP, std::move(h));
    Register(ID_FIG_HSHAPE, LAYER_BMP);
    DrawChain<CChain>(LAYER_BMP, {Vec2(1, 1), Vec2(2, 2), Vec2(3, 3)});
    DrawChain<CChain>(LAYER_BMP, {Vec2(5, 5), Vec2(6, 6)});
    DrawChain<CChain>(LAYER_BMP, {Vec2(9, 9)});
    Register(ID_FIG_CHAIN, LAYER_BMP);
    Draw(LAYER_BMP, std::make_unique<CLineRef>(1, 1, 1, 5, 0, 1));
    Register(ID_FIG_LREF, LAYER_BMP);
    for (double v : {50.0, 51.0, 52.0})
        Draw(LAYER_BMP, std::make_unique<CDotEnd>(v, v, 0, 1));
    Register(ID_FIG_DEND, LAYER_BMP);
    Draw(LAYER_BMP, std::make_unique<CBoxPaintSmpl>(40, 40, 42, 44, 0, 1, 0x808080));
    Register(ID_FIG_BXPAINTSMPL, LAYER_BMP);
    DrawChain<CChainOscon>(LAYER_BMP, {Vec2(60, 60), Vec2(61, 61), Vec2(62, 62), Vec2(63, 63)});
    Register(ID_FIG_COSCON, LAYER_BMP);
    DrawChain<CChainBase>(LAYER_BMP, {Vec2(70, 70), Vec2(71, 71)});
    Register(ID_FIG_CBASE, LAYER_BMP);
    DrawChain<CChainRestart>(LAYER_BMP, {Vec2(80, 80), Vec2(81, 81), Vec2(82, 82)});
    Register(ID_FIG_CRESTART, LAYER_BMP);
    // The chain of one point was refused with a beep and the message.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("１点のみの入力ではチェインと認められません。", 0), 0u);

    // The reference layer into the loaded row b.bmp.
    Load(b);
    Draw(LAYER_REF, std::make_unique<CDot>(7, 8, 0, 1));
    Register(ID_FIG_DOT, LAYER_REF);
    Draw(LAYER_REF, std::make_unique<CLine>(0, 0, 0, 10, 0, 1));
    Register(ID_FIG_LINE, LAYER_REF);
    Draw(LAYER_REF, std::make_unique<CBox>(0, 0, 1, 2, 0, 1));
    Register(ID_FIG_BOX, LAYER_REF);
    Draw(LAYER_REF, std::make_unique<CEllipse>(0, 0, 2, 1, 0, 1));
    Register(ID_FIG_ELLIPSE, LAYER_REF);
    Draw(LAYER_REF, std::make_unique<CTshape>(0, 0, 3, 3, 0, 1));
    Register(ID_FIG_TSHAPE, LAYER_REF);
    auto hr = std::make_unique<CHshape>(10, 10, 10, 14, 0, 1);
    hr->SetBars(2, 1);
    Draw(LAYER_REF, std::move(hr));
    Register(ID_FIG_HSHAPE, LAYER_REF);
    DrawChain<CChain>(LAYER_REF, {Vec2(1, 2), Vec2(3, 4)});
    Register(ID_FIG_CHAIN, LAYER_REF);
    Draw(LAYER_REF, std::make_unique<CTshapeRefRef>(5, 5, 6, 9, 0, 1));
    Register(ID_FIG_TREFREF, LAYER_REF);

    // Into new rows: a traced chain over frames 1..3, a moving box on frame 2, a stereo chain
    // on a.bmp, sampling figures.
    doc.m_nRangeFirst = frame[1];
    doc.m_nRangeLast = frame[3];
    DrawChain<CChainTrace>(LAYER_REF, {Vec2(1, 1), Vec2(2, 2), Vec2(3, 3)});
    Register(ID_FIG_CTRACE, LAYER_REF);
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    Load(frame[2]);
    Draw(LAYER_BMP, std::make_unique<CBoxTrace>(20, 20, 22, 24, 0, 1));
    Register(ID_FIG_BOXTRACE, LAYER_BMP);
    Load(a);
    CElement* pair = Draw(LAYER_BMP, std::make_unique<CChainStereo>(10, 10, 10, 15, 0, 1));
    Draw(LAYER_BMP, std::make_unique<CChainStereo>(11, 10, 11, 16, 0, 1, pair));
    Register(ID_FIG_CSTEREO, LAYER_BMP);
    Draw(LAYER_REF, std::make_unique<CBoxSampling>(0, 0, 2, 2, 0, 1));
    Draw(LAYER_REF, std::make_unique<CEllipseSampling>(5, 5, 6, 8, 0, 1));
    Register(ID_FIG_SAMPLING, LAYER_REF);

    // Into the edit-target track rows.
    doc.ClearImageFigures();
    doc.ClearReferenceFigures();
    Target(cell);
    doc.m_nRangeFirst = frame[0];
    doc.m_nRangeLast = frame[1];
    DrawChain<CChainTrace>(LAYER_REF, {Vec2(7, 7), Vec2(8, 8)});
    Register(ID_FIG_CTRACE, LAYER_REF);
    EXPECT_EQ(list.m_nTrackRow, -1) << "the target is used once";
    Target(stereo);
    Load(b);
    Draw(LAYER_BMP, std::make_unique<CChainStereo>(1, 1, 1, 2, 0, 1));
    Register(ID_FIG_CSTEREO, LAYER_BMP);
    Target(cell);
    Load(frame[3]);
    Draw(LAYER_BMP, std::make_unique<CBoxTrace>(1, 1, 2, 2, 0, 1));
    Register(ID_FIG_BOXTRACE, LAYER_BMP);

    EXPECT_EQ(doc.m_bPointModified, 1);
    const std::vector<std::string> expected = RowLines(platform::DecodeText(
        testsupport::ReadFile(testsupport::DataPath("rowlist/registered.zvh"))));
    const std::vector<std::string> saved = SavedRows();
    ASSERT_EQ(saved.size(), expected.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(saved[i], expected[i]) << "line " << i + 1;
    // The list shows what the rows hold.
    EXPECT_EQ(list.ItemCount(), Rows());
    EXPECT_EQ(list.ItemText(Item("*Cell_00002"), kColChain), "3");
    EXPECT_EQ(list.ItemText(Item("*Cell_00003"), kColBase), "Box");
    EXPECT_EQ(list.ItemText(a, kColDust), "1");
    EXPECT_EQ(list.ItemText(b, kColReference), "Tr");
    EXPECT_EQ(list.ItemText(list.ItemCount() - 2, kColNumber), "26");
    EXPECT_EQ(list.m_nMaxSamplingNo, 1);
}

TEST_F(Registration, LoadedRowIsReplacedSelectedRowsAreAppended)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    const int a = Item("a.bmp"), c = Item("c.bmp");
    for (int item : {a, c})
        for (int i = 0; i < 3; ++i)
            Row(item).m_lines.push_back(CPointRun{{Vec2(0, 0), Vec2(1, 1)}});
    Load(a);
    doc.m_selectedRows = {a, c};
    doc.m_bConfirmRegistration = 1;
    ScriptedDialogs dialogs;
    dialogs.registrations.push_back({kDialogYes, 1});
    Draw(LAYER_BMP, std::make_unique<CLine>(1, 2, 3, 4, 0, 1));
    Draw(LAYER_BMP, std::make_unique<CLine>(5, 6, 7, 8, 0, 1));
    Register(ID_FIG_LINE, LAYER_BMP);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_TRUE(dialogs.asked[0].rowsDialog);
    EXPECT_EQ(Row(a).m_lines.size(), 2u);
    EXPECT_EQ(Row(c).m_lines.size(), 5u);
    EXPECT_EQ(list.ItemText(c, kColLines), "5");
    EXPECT_EQ(Row(c).m_nKind, 6);
    EXPECT_EQ(list.GetItemState(c), 13);

    // Then one row selected (no queue of selected rows): the plain question, and Yes stores
    // into the loaded row.
    doc.m_selectedRows.clear();
    dialogs.registrations.push_back({kDialogYes, 1});
    Draw(LAYER_BMP, std::make_unique<CLine>(9, 9, 12, 12, 0, 1));
    Register(ID_FIG_LINE, LAYER_BMP);
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_FALSE(dialogs.asked[1].rowsDialog);
    EXPECT_EQ(Row(a).m_lines.size(), 3u);
    EXPECT_EQ(Row(c).m_lines.size(), 5u);
}

TEST_F(Registration, NothingHappensWithoutALoadedRow)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    const std::vector<std::string> before = SavedRows();
    doc.SetPointModified(0);
    doc.SetModifiedFlag(0);
    Draw(LAYER_BMP, std::make_unique<CLine>(1, 2, 3, 4, 0, 1));
    Register(ID_FIG_LINE, LAYER_BMP);
    Draw(LAYER_BMP, std::make_unique<CDotEnd>(1, 1, 0, 1));
    Register(ID_FIG_DEND, LAYER_BMP);
    DrawChain<CChainOscon>(LAYER_BMP, {Vec2(1, 1), Vec2(2, 2)});
    Register(ID_FIG_COSCON, LAYER_BMP);
    Draw(LAYER_BMP, std::make_unique<CBoxTrace>(1, 1, 2, 2, 0, 1));
    Register(ID_FIG_BOXTRACE, LAYER_BMP);
    // A traced chain without a frame range is dropped silently.
    DrawChain<CChainTrace>(LAYER_REF, {Vec2(1, 1), Vec2(2, 2)});
    Register(ID_FIG_CTRACE, LAYER_REF);
    EXPECT_EQ(doc.m_bPointModified, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(SavedRows(), before);
}

TEST_F(Registration, PointsAreStoredScaled)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    Load(Item("c.bmp"));
    Draw(LAYER_BMP, std::make_unique<CDot>(1.5, 2.25, 0, 1));
    Register(ID_FIG_DOT, LAYER_BMP);
    EXPECT_EQ(Row(Item("c.bmp")).m_dots, (std::vector<Vec2>{Vec2(1500, 2250)}));
    // Rows without an image file use the blank-image units.
    UnitScale = 5.0;
    UnitScaleInverse = 0.2;
    Draw(LAYER_BMP, std::make_unique<CDot>(1.5, 2.25, 0, 1));
    Register(ID_FIG_DOT, LAYER_BMP);
    EXPECT_EQ(Row(Item("c.bmp")).m_dots.back(), Vec2(7.5, 11.25));
    // Float noise does not cost a stored unit when the file truncates: 4007 units read back
    // as pixels are 4006.9999999999995 units again.
    UnitScale = 1000.0;
    EXPECT_EQ(ToStoredPoint(Vec2(4007 * 0.001, 1.9999999999999998)), Vec2(4007, 2000));
    EXPECT_EQ(ToStoredPoint(Vec2(0.0015, -0.0025)), Vec2(1.5, -2.5));
}

TEST_F(Registration, EndPointsBasesAndRestarts)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    const int c = Item("c.bmp");
    Load(c);
    for (double v : {1.0, 2.0, 3.0})
        Draw(LAYER_BMP, std::make_unique<CDotEnd>(v, v, 0, 1));
    Register(ID_FIG_DEND, LAYER_BMP);
    EXPECT_EQ(Row(c).m_tePoints.size(), 2u) << "only the first two";
    EXPECT_EQ(list.ItemText(c, kColEnd), "2");
    EXPECT_EQ(Row(c).m_nKind, 2);
    DrawChain<CChainBase>(LAYER_BMP, {Vec2(1, 1), Vec2(2, 2)});
    Register(ID_FIG_CBASE, LAYER_BMP);
    // No chain, more than one base point and end points: prepared for tracing.
    EXPECT_EQ(Row(c).m_nKind, 1);
    EXPECT_EQ(list.GetItemState(c), 7);
    EXPECT_EQ(list.ItemText(c, kColBase), "2");

    // An empty end-point list leaves them; a missing one clears them; a missing base list
    // clears the bases.
    const FigureList none;
    doc.UpdateAllViews(nullptr, HINT_REGISTER_END_POINTS, &none);
    EXPECT_EQ(Row(c).m_tePoints.size(), 2u);
    doc.UpdateAllViews(nullptr, HINT_REGISTER_END_POINTS);
    EXPECT_TRUE(Row(c).m_tePoints.empty());
    doc.UpdateAllViews(nullptr, HINT_REGISTER_CHAIN_BASES, &none);
    EXPECT_TRUE(Row(c).m_sPoints.empty());
}

TEST_F(Registration, OsconChainTakesTheTailMark)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    const int c = Item("c.bmp");
    Load(c);
    std::initializer_list<Vec2> ten = {Vec2(1, 1), Vec2(2, 2),  Vec2(3, 3), Vec2(4, 4),
                                       Vec2(5, 5), Vec2(6, 6),  Vec2(7, 7), Vec2(8, 8),
                                       Vec2(9, 9), Vec2(10, 10)};
    struct Case {
        int mark;
        int tip;
    } cases[] = {{6, 6}, {12, 10}, {0, 10}};
    for (const Case& k : cases) {
        doc.ClearImageFigures();
        DrawChain<CChainOscon>(LAYER_BMP, ten);
        doc.m_nChainTailMark = k.mark;
        Register(ID_FIG_COSCON, LAYER_BMP);
        EXPECT_EQ(Row(c).m_nChainTip, k.tip) << k.mark;
        EXPECT_EQ(Row(c).ChainPointCount(), 10) << k.mark;
        EXPECT_EQ(list.ItemText(c, kColChain), std::to_string(k.tip));
        // Without two end points the mark is used up.
        EXPECT_EQ(doc.m_nChainTailMark, 0);
    }
    doc.m_params.terminate = 1;
    EXPECT_EQ(list.ItemText(c, kColChain), "10");
    doc.m_params.terminate = 0;
}

// The Shift-clicks on "Restarting points" and "Links along" remake the chain as the other kind:
// the chain tracing's end state goes, as at an unload, so the chain registered afterwards ends
// at its own last point and not at the tail mark of the row loaded before.
TEST_F(Registration, ChainConversionsDropTheTailMark)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    const int c = Item("c.bmp");
    Load(c);
    CCiliaViewLogic view(doc);
    DrawChain<CChainOscon>(LAYER_BMP, {Vec2(1, 1), Vec2(2, 2), Vec2(3, 3), Vec2(4, 4), Vec2(5, 5),
                                       Vec2(6, 6), Vec2(7, 7), Vec2(8, 8)});
    // A track loaded up to its end leaves its tip as the tail mark.
    doc.m_nChainTailMark = 5;
    doc.m_nTracerRestartMark = 3;
    EditMods shift;
    shift.shift = true;
    view.Edit().RunCommand(ID_FIG_CRESTART, shift);
    ASSERT_EQ(doc.GetFigureList(ID_FIG_CRESTART, LAYER_BMP)->size(), 8u);
    EXPECT_TRUE(doc.GetFigureList(ID_FIG_COSCON, LAYER_BMP)->empty());
    EXPECT_EQ(doc.m_nChainTailMark, 0);
    EXPECT_EQ(doc.m_nTracerRestartMark, -1);
    doc.m_nChainTailMark = 5;
    doc.m_nTracerRestartMark = 3;
    view.Edit().RunCommand(ID_FIG_COSCON, shift);
    ASSERT_EQ(doc.GetFigureList(ID_FIG_COSCON, LAYER_BMP)->size(), 8u);
    EXPECT_EQ(doc.m_nChainTailMark, 0);
    EXPECT_EQ(doc.m_nTracerRestartMark, -1);
    Register(ID_FIG_COSCON, LAYER_BMP);
    EXPECT_EQ(Row(c).ChainPointCount(), 8);
    EXPECT_EQ(Row(c).m_nChainTip, 8);
    EXPECT_EQ(list.ItemText(c, kColChain), "8");
}

TEST_F(Registration, TrackTextsOverImageFilesStayBare)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    doc.m_nRangeFirst = Item("a.bmp");
    doc.m_nRangeLast = Item("c.bmp");
    DrawChain<CChainTrace>(LAYER_REF, {Vec2(1, 1), Vec2(2, 2), Vec2(3, 3)});
    Register(ID_FIG_CTRACE, LAYER_REF);
    const CRowRecord& row = Row(Item("*Cell_00002"));
    EXPECT_EQ(row.m_strItemText2, "a.bmp");
    EXPECT_EQ(row.m_strItemText1, "c.bmp");
    EXPECT_EQ(row.m_strComment, "a.bmp - c.bmp");
    // The chain figure is shown on the reference layer.
    EXPECT_EQ(doc.GetFigureList(ID_FIG_CHAIN, LAYER_REF)->size(), 3u);
    EXPECT_EQ(doc.m_kindChainSlots[5], nullptr);
}

TEST_F(Registration, TrackOverTwoKindsOfSourceIsRefused)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    const std::vector<std::string> before = SavedRows();
    doc.m_nRangeFirst = 1;
    doc.m_nRangeLast = Item("c.bmp");
    DrawChain<CChainTrace>(LAYER_REF, {Vec2(1, 1), Vec2(2, 2)});
    Register(ID_FIG_CTRACE, LAYER_REF);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Invalid operation!\n");
    EXPECT_EQ(doc.m_nRangeFirst, 1) << "the range is kept";
    EXPECT_EQ(SavedRows(), before);
}

TEST_F(Registration, TracedChainCountIsWhatTheWalkTook)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    // Four figures in the list, but the chain from the first one ends after two.
    CChainTrace p1(1, 1, 0, 1), p2(2, 2, 0, 1, &p1), lone1(5, 5, 0, 1), lone2(6, 6, 0, 1);
    const FigureList figures = {&p1, &p2, &lone1, &lone2};
    doc.m_nRangeFirst = 1;
    doc.m_nRangeLast = 3;
    doc.UpdateAllViews(nullptr, HINT_REGISTER_TRACE_CHAINS, &figures);
    const CRowRecord& row = Row(Item("*Cell_00002"));
    EXPECT_EQ(row.m_nChainTip, 2);
    EXPECT_EQ(row.ChainPointCount(), 2);
    const std::vector<std::string> saved = SavedRows();
    EXPECT_NE(std::find(saved.begin(), saved.end(),
                        "        22              2 [*Cell_00002*clip.avi<1>*clip.avi<3>]"
                        "<clip.avi<1> - clip.avi<3>>"),
              saved.end());
    // The same for stereo pairs.
    CChainStereo s1(1, 1, 1, 3, 0, 1), s2(2, 1, 2, 4, 0, 1, &s1), s3(9, 9, 9, 9, 0, 1);
    const FigureList pairs = {&s1, &s2, &s3};
    list.MarkRowLoaded(Item("a.bmp"));
    doc.UpdateAllViews(nullptr, HINT_REGISTER_STEREO_CHAINS, &pairs);
    const CRowRecord& st = Row(Item("*Stereo_00002"));
    EXPECT_EQ(st.m_nChainTip, 4);
    EXPECT_EQ(st.m_chainPoints, (std::vector<Vec2>{Vec2(1000, 1000), Vec2(2000, 1000),
                                                   Vec2(1000, 3000), Vec2(2000, 4000)}));
}

TEST_F(Registration, ChainRunsFollowTheLinksWhateverTheListOrder)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    const int c = Item("c.bmp");
    list.MarkRowLoaded(c);
    // Two chains of 3 and 4 points, listed out of order and interleaved.
    CChain a1(1, 0, 0, 1), a2(2, 0, 0, 1, &a1), a3(3, 0, 0, 1, &a2);
    CChain b1(1, 9, 0, 1), b2(2, 9, 0, 1, &b1), b3(3, 9, 0, 1, &b2), b4(4, 9, 0, 1, &b3);
    const FigureList figures = {&b3, &a2, &b1, &a1, &b4, &a3, &b2};
    doc.UpdateAllViews(nullptr, HINT_REGISTER_CHAINS, &figures);
    const CRowRecord& row = Row(c);
    ASSERT_EQ(row.m_chains.size(), 2u);
    EXPECT_EQ(row.m_chains[0].m_points, (std::vector<Vec2>{Vec2(1000, 9000), Vec2(2000, 9000),
                                                           Vec2(3000, 9000), Vec2(4000, 9000)}));
    EXPECT_EQ(row.m_chains[1].m_points,
              (std::vector<Vec2>{Vec2(1000, 0), Vec2(2000, 0), Vec2(3000, 0)}));
    EXPECT_EQ(row.GroupCount(kGroupChains), 7);
    EXPECT_EQ(list.ItemText(c, kColChains), "2");
    // A chain whose head is not in the list starts where the list's part of it starts.
    const FigureList tail = {&a2, &a3};
    doc.UpdateAllViews(nullptr, HINT_REGISTER_CHAINS, &tail);
    ASSERT_EQ(row.m_chains.size(), 1u);
    EXPECT_EQ(row.m_chains[0].Count(), 2);
}

TEST_F(Registration, MovingBoxesMakeNumberedRowsAndUseTheTargetOnce)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    Load(2);
    Draw(LAYER_BMP, std::make_unique<CBoxTrace>(1, 1, 2, 2, 0, 1));
    Draw(LAYER_BMP, std::make_unique<CBoxTrace>(5, 5, 7, 8, 0, 1));
    Register(ID_FIG_BOXTRACE, LAYER_BMP);
    const int first = Item("*Cell_00002"), second = Item("*Cell_00003");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(Row(first).m_nNumber, 22);
    EXPECT_EQ(Row(second).m_nNumber, 23);
    EXPECT_EQ(Row(second).m_nKind, 1);
    EXPECT_EQ(list.ItemText(list.ItemCount() - 2, kColNumber), "24");
    EXPECT_EQ(list.ItemText(second, kColComment), "clip.avi<2> - clip.avi<2>");
    // A box was built from each registered figure.
    EXPECT_EQ(doc.GetFigureList(ID_FIG_BOX, LAYER_BMP)->size(), 2u);

    // With a target the first box goes into it and the next makes a new row.
    doc.ClearImageFigures();
    Target(Item("*Cell_00001"));
    Draw(LAYER_BMP, std::make_unique<CBoxTrace>(1, 1, 2, 2, 0, 1));
    Draw(LAYER_BMP, std::make_unique<CBoxTrace>(3, 3, 4, 4, 0, 1));
    Register(ID_FIG_BOXTRACE, LAYER_BMP);
    EXPECT_EQ(Row(Item("*Cell_00001")).SPointCount(), 4);
    EXPECT_EQ(Row(Item("*Cell_00004")).m_sPoints[0], Vec2(3000, 3000));
    EXPECT_EQ(list.m_nTrackRow, -1);
}

TEST_F(Registration, TargetOfAnotherKindIsNoTarget)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    Target(Item("*Stereo_00001"));
    Load(2);
    Draw(LAYER_BMP, std::make_unique<CBoxTrace>(1, 1, 2, 2, 0, 1));
    Register(ID_FIG_BOXTRACE, LAYER_BMP);
    EXPECT_EQ(Row(Item("*Stereo_00001")).SPointCount(), 0);
    EXPECT_GE(Item("*Cell_00002"), 0);
}

TEST_F(Registration, TracedBoxBecomesAPlainFigure)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    CElement* traced = Draw(LAYER_BMP, std::make_unique<CEllipseTrace>(5, 5, 7, 8, 0, 1));
    doc.UpdateAllViews(nullptr, HINT_REGISTER_TRACED_BOXES, traced);
    EXPECT_TRUE(doc.GetFigureList(ID_FIG_ELLIPSETRACE, LAYER_BMP)->empty());
    const CFigureList* ellipses = doc.GetFigureList(ID_FIG_ELLIPSE, LAYER_BMP);
    ASSERT_EQ(ellipses->size(), 1u);
    EXPECT_EQ(ellipses->front()->GetPoint(2, 0), Vec2(7, 8));
    EXPECT_EQ(doc.m_undoBmp.back().action, UNDO_REMOVED);
}

TEST_F(Registration, DeclinedRegistrations)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    doc.m_stereoColorIndex.Set(5);
    CElement* pair = Draw(LAYER_BMP, std::make_unique<CChainStereo>(1, 1, 1, 2, 0, 1));
    doc.m_kindChainSlots[4] = pair;
    ASSERT_EQ(doc.RegisterToolFigures(doc.FindToolEntry(ID_FIG_CSTEREO, LAYER_BMP), 1), 1);
    EXPECT_EQ(doc.m_kindChainSlots[4], nullptr);
    EXPECT_EQ(doc.m_stereoColorIndex.Get(), doc.m_stereoColorIndex.Start());

    Target(Item("*Cell_00001"));
    doc.m_nRangeFirst = 1;
    ASSERT_EQ(doc.RegisterToolFigures(doc.FindToolEntry(ID_FIG_BOXTRACE, LAYER_BMP), 1), 1);
    EXPECT_EQ(list.m_nTrackRow, -1);
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    // Other kinds: nothing.
    Target(Item("*Cell_00001"));
    ASSERT_EQ(doc.RegisterToolFigures(doc.FindToolEntry(ID_FIG_LINE, LAYER_BMP), 1), 1);
    EXPECT_NE(list.m_nTrackRow, -1);
}

TEST_F(Registration, PaintRunsAreAppendedOrReplaced)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    const int c = Item("c.bmp");
    Load(c);
    Draw(LAYER_BMP, std::make_unique<CBoxPaintVal>(1, 1, 2, 2, 0, 1, 0x123456));
    Register(ID_FIG_BXPAINTVAL, LAYER_BMP);
    Register(ID_FIG_BXPAINTVAL, LAYER_BMP);
    EXPECT_EQ(Row(c).m_runsM.size(), 2u);
    EXPECT_EQ(Row(c).m_runsM[0].m_nValue1, ID_FIG_BXPAINTVAL);
    EXPECT_EQ(Row(c).m_runsM[0].m_nValue2, 0x123456);
    EXPECT_EQ(Row(c).PointTotal(), 8);
    doc.m_bReplacePaintRuns = 1;
    Register(ID_FIG_BXPAINTVAL, LAYER_BMP);
    EXPECT_EQ(Row(c).m_runsM.size(), 1u);
    EXPECT_EQ(doc.m_bReplacePaintRuns, 0);
    EXPECT_EQ(list.ItemText(c, kColDust), "1");
}

// The sampling counter follows the names found like the other two: a new sampling row never
// takes a name in use.
TEST_F(Registration, NewSamplingRowsTakeFreeNames)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    Draw(LAYER_REF, std::make_unique<CBoxSampling>(0, 0, 2, 2, 0, 1));
    Register(ID_FIG_SAMPLING, LAYER_REF);
    EXPECT_EQ(Row(list.ItemCount() - 3).m_strName, "*Sampling_00005");
    EXPECT_EQ(Row(list.ItemCount() - 3).m_nKind, kRowKindSelect);
    EXPECT_EQ(list.m_nMaxSamplingNo, 6);
}

TEST_F(Registration, TshapeReferenceOfTheImageLayerShowsTb)
{
    ASSERT_TRUE(OpenData("register_base.zvh"));
    const int c = Item("c.bmp");
    Load(c);
    Draw(LAYER_BMP, std::make_unique<CTshapeRef>(5, 5, 6, 9, 0, 1));
    Register(ID_FIG_TREF, LAYER_BMP);
    EXPECT_EQ(Row(c).RefPointCount(), 4);
    EXPECT_EQ(list.ItemText(c, kColReference), "Tb");
}

// Rows of a file with odd contents register and show without a crash.
TEST_F(Registration, OddRowsAndLongChains)
{
    const std::string text =
        "data number    number of points\r\n"
        "         1              0 [*Cell_00001*noframe.bmp*clip.avi<4>]\r\n"
        "         2              0 [*Cell_00002*clip.avi<x>*clip.avi<>]\r\n";
    ASSERT_TRUE(OpenText(text));
    EXPECT_EQ(list.ItemCount(), 4);
    // A chain of 10^5 points registered into a loaded row and shown.
    testsupport::TempDir big;
    std::string rows = "data number    number of points\r\n         0              0 [a.bmp ]\r\n";
    ASSERT_TRUE(OpenText(rows, "big.zvh"));
    list.MarkRowLoaded(0);
    std::vector<std::unique_ptr<CChain>> chain;
    FigureList figures;
    for (int i = 0; i < 100000; ++i) {
        chain.push_back(std::make_unique<CChain>(i * 0.5, 1.0, 0, 1,
                                                 chain.empty() ? nullptr : chain.back().get()));
        figures.push_back(chain.back().get());
    }
    doc.UpdateAllViews(nullptr, HINT_REGISTER_CHAINS, &figures);
    doc.UpdateAllViews(nullptr, HINT_REGISTER_OSCON_CHAINS, &figures);
    EXPECT_EQ(Row(0).GroupCount(kGroupChains), 100000);
    EXPECT_EQ(list.ItemText(0, kColChain), "100000");
    EXPECT_EQ(list.ItemText(0, kColChains), "1");
    // Unlink the points before they go, back to front.
    while (!chain.empty())
        chain.pop_back();
}

}  // namespace
