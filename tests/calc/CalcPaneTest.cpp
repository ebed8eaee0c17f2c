// The pane base on a document: Settings and Cancel, the scale hints, the output step and its
// refusals, the shared calculate flow.

#include "calc/CalcSettings.h"
#include "calc/PaneTestSupport.h"
#include "calc/ResultHeader.h"
#include "figure/Element.h"
#include "figure/FigureGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace calctest;

namespace {

// A pane whose calculation yields two fixed columns (or stops).
class TestPane : public CCalcV {
public:
    // Counts each call so tests can tell whether the flow ran. It returns 0 to stop when result is
    // 0; otherwise it gives columns of 3 and 2 values, so the writer has to fill the missing cell
    // of the shorter one.
    int Calculate(CalcColumnList& columns) override
    {
        ++calculations;
        if (!result)
            return 0;
        columns.push_back(Column("a", {1.0, 2.0, 3.0}));
        columns.push_back(Column("b", {4.0, 5.0}));
        return 1;
    }
    // Records which source is open when the frame variant runs, then calculates as usual;
    // framesOpen starts as "unset", so a run that never reached here stays visible.
    int CalculateWithFrames(CalcColumnList& columns) override
    {
        framesOpen = Document()->GetOpenSourceName();
        return Calculate(columns);
    }
    int result = 1;
    int calculations = 0;
    std::string framesOpen = "unset";
};

// A figure whose only role is its width, which the set-scale hint reads as the bar distance of a
// Scale.
class WidthFigure : public CElement {
public:
    explicit WidthFigure(double width) : CElement(0, 0, 0, 1), m_width(width) {}
    double GetWidth() const override { return m_width; }

private:
    double m_width;
};

struct CalcPaneTest : ::testing::Test, PaneOnDocument<TestPane> {
    // The sibling-format global is cleared before and after each test, so no test sees another's
    // setting.
    void SetUp() override { g_bSiblingFormat = 0; }
    void TearDown() override { g_bSiblingFormat = 0; }
};

}  // namespace

TEST_F(CalcPaneTest, SettingsCommitsChangedValuesAndMarksOnlyChanges)
{
    // Cleared first so the check below proves that Settings sets it.
    doc->m_bTitleDirty = 0;
    pane.m_params = doc->m_params;
    pane.OnSettings();
    EXPECT_EQ(doc->m_bHeaderModified, 0);
    EXPECT_EQ(doc->m_bCfgModified, 0);
    EXPECT_EQ(doc->m_bTitleDirty, 1);  // titles refreshed in any case

    // Only angle_pair changed: both marks.
    pane.m_params.angle_pair = 45.0;
    pane.OnSettings();
    EXPECT_EQ(doc->m_params.angle_pair, 45.0);
    EXPECT_EQ(doc->m_bHeaderModified, 1);
    EXPECT_EQ(doc->m_bCfgModified, 1);

    // A refused control changes nothing.
    doc->m_bHeaderModified = doc->m_bCfgModified = 0;
    pane.m_params.nspan = 11;
    // With control reads failing, Settings commits nothing, so nspan keeps its old value and no
    // mark is set.
    window.readsSucceed = false;
    pane.OnSettings();
    EXPECT_NE(doc->m_params.nspan, 11);
    EXPECT_EQ(doc->m_bHeaderModified, 0);

    // HINT_CALC_IMPORT_XY runs Settings.
    window.readsSucceed = true;
    doc->UpdateAllViews(nullptr, HINT_CALC_IMPORT_XY);
    EXPECT_EQ(doc->m_params.nspan, 11);
    // Settings, reached through the hint, commits the nspan of 11 still held in the pane.
    EXPECT_EQ(doc->m_bCfgModified, 1);
}

TEST_F(CalcPaneTest, CancelTakesTheDocumentsValuesBackWithoutMarks)
{
    doc->m_params.nspan = 9;
    pane.m_params = doc->m_params;
    pane.m_params.nspan = 3;
    pane.m_params.scale = 0.25;
    const int shows = window.shows;
    // Cancel copies the document's params back over the pane's edits and shows the window once
    // more, setting no marks.
    pane.OnCancelEdits();
    EXPECT_EQ(pane.m_params.nspan, 9);
    EXPECT_EQ(pane.m_params.scale, doc->m_params.scale);
    EXPECT_EQ(window.shows, shows + 1);
    EXPECT_EQ(doc->m_bHeaderModified, 0);
    EXPECT_EQ(doc->m_bCfgModified, 0);
}

TEST_F(CalcPaneTest, ScaleFiguresThatGiveNoScaleAreToldAndLeaveIt)
{
    // A Scale without its second bar (a bar distance of 0, or below 0 as typed fields can
    // make it), alone or among those averaged, and a value outside the limits of `scale`.
    WidthFigure flat(0.0), behind(-5.0), w100(100.0);
    struct Case {
        FigureList figures;
        double length;
        const char* told;
    } cases[] = {
        {{&flat}, 10.0, "Scale の２本目のバーが引き出されていません（バーの間隔 = 0）。\n"},
        {{&behind}, 10.0, "Scale の２本目のバーが引き出されていません（バーの間隔 = 0）。\n"},
        {{&w100, &flat, &flat},
         10.0,
         "平均する Scale 3 個のうち 2 個は\n２本目のバーが引き出されていません"},
        {{&w100}, 0.0, "Scale から求めたスケール 0 は設定できる範囲の外です。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        prompts.texts.clear();
        prompts.icons.clear();
        pane.m_params.scale = 0.25;
        doc->m_dScaleLength = c.length;
        const int shows = window.shows;
        // For each case the scale starts at 0.25. A refusal must leave it there and not show the
        // window again. It must raise exactly one warning prompt that starts with the shared
        // heading and contains both the case's text and the note that the scale is kept.
        doc->UpdateAllViews(nullptr, HINT_CALC_SET_SCALE, &c.figures);
        EXPECT_EQ(pane.m_params.scale, 0.25);
        EXPECT_EQ(window.shows, shows);
        ASSERT_EQ(prompts.texts.size(), 1u);
        EXPECT_EQ(prompts.texts[0].rfind("Scale 設定エラー！！\n", 0), 0u);
        EXPECT_NE(prompts.texts[0].find(c.told), std::string::npos) << prompts.texts[0];
        EXPECT_NE(prompts.texts[0].find("スケールは変更しません。\n"), std::string::npos);
        EXPECT_EQ(prompts.icons[0], platform::Icon::Warning);
    }
    // Nothing handed on: nothing to tell.
    prompts.texts.clear();
    const FigureList none;
    doc->UpdateAllViews(nullptr, HINT_CALC_SET_SCALE, &none);
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(CalcPaneTest, ScaleFromCalibrationFiguresAndTheLengthFactor)
{
    doc->m_dScaleLength = 10.0;
    pane.m_params.scale = 1.0;
    WidthFigure w100(100.0), w200(200.0);
    const FigureList two{&w100, &w200};
    // With length 10, widths 100 and 200 average the same way SetScaleFromWidths does in the
    // builder tests.
    doc->UpdateAllViews(nullptr, HINT_CALC_SET_SCALE, &two);
    const double expected =
        (10.0 * UnitScaleInverse / 100.0 + 10.0 * UnitScaleInverse / 200.0) / 2.0;
    EXPECT_DOUBLE_EQ(pane.m_params.scale, expected);

    // An empty list or a value at the limits leaves the scale.
    const FigureList none;
    doc->UpdateAllViews(nullptr, HINT_CALC_SET_SCALE, &none);
    EXPECT_DOUBLE_EQ(pane.m_params.scale, expected);
    // Length 0 would make a scale of 0, which is refused, so the previous value holds.
    doc->m_dScaleLength = 0.0;
    doc->UpdateAllViews(nullptr, HINT_CALC_SET_SCALE, &two);
    EXPECT_DOUBLE_EQ(pane.m_params.scale, expected);

    pane.m_params.scale = 3.0;
    LengthResult factor{2.0};
    // The length result multiplies the current scale, 3 times 2 giving 6; the factor 1e308 is
    // refused below, so the scale stays 6.
    doc->UpdateAllViews(nullptr, HINT_CALC_LENGTH_RESULT, &factor);
    EXPECT_DOUBLE_EQ(pane.m_params.scale, 6.0);
    LengthResult huge{1e308};
    doc->UpdateAllViews(nullptr, HINT_CALC_LENGTH_RESULT, &huge);
    EXPECT_DOUBLE_EQ(pane.m_params.scale, 6.0);
    // Length dialog: mean 4, reference 2 halves the scale.
    LengthResult half{LengthToScaleFactor(2.0, 4.0)};
    doc->UpdateAllViews(nullptr, HINT_CALC_LENGTH_RESULT, &half);
    EXPECT_DOUBLE_EQ(pane.m_params.scale, 3.0);
}

TEST_F(CalcPaneTest, OutputStepPresetsTheDialogWritesAndShowsTheFolder)
{
    pane.m_nLastLayout = 2;
    pane.m_nSeparator = SEP_COMMA;
    const fs::path path = ChooseFile("result.txt");
    // ChooseFile queues the file the dialog answers with; RunCalculation returns 1 after a
    // completed calculation, and prompts records the dialog request it made.
    EXPECT_EQ(pane.RunCalculation(kCalcBending, false), 1);
    ASSERT_EQ(prompts.resultRequests.size(), 1u);
    const ResultFileRequest& r = prompts.resultRequests[0];
    EXPECT_EQ(r.fileName, "calc.dat");
    // The filter index follows m_nLastLayout, which the run leaves at 2.
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.title, "計算結果書き出し（Plotraデータ/エクセルテキスト）");
    EXPECT_EQ(r.filter.rfind("PLA Data Files(*.dat)|*.dat|Text Files(*.txt)", 0), 0u);
    EXPECT_EQ(r.options.m_nSeparator, SEP_COMMA);
    EXPECT_EQ(r.options.m_bComment, 1);
    const std::string text = testsupport::ReadFile(path);
    // Rows are filled out to the longest column: a has three values and b two, so the last row is
    // 3 followed by an empty cell, with commas from SEP_COMMA and CRLF line ends.
    EXPECT_NE(text.find("a,b\r\n1,4\r\n2,5\r\n3,\r\n"), std::string::npos) << text;
    ASSERT_EQ(rowList.folders.size(), 1u);
    // After writing, the chosen file's folder with a trailing slash goes to the row list, together
    // with a pattern for the chosen extension, and is kept as the document's output folder.
    EXPECT_EQ(rowList.folders[0].first, dir.Path().string() + "/");
    EXPECT_EQ(rowList.folders[0].second, "*.txt");
    EXPECT_EQ(doc->m_strOutputDir, dir.Path().string() + "/");
    EXPECT_EQ(pane.m_nLastLayout, 2);
}

TEST_F(CalcPaneTest, MatrixFormPresetsItsOwnFileAndKeepsThePanesChecks)
{
    pane.m_params.trimming = 1;
    pane.m_nSeparator = SEP_SPACE;
    pane.m_bComment = 1;
    pane.m_bColumnHeader = 1;
    ResultFileOptions ticked{};
    ticked.m_nSeparator = SEP_TAB;
    ticked.m_bComment = 1;  // the user ticks the comment for this file
    prompts.resultFiles.push_back(ScriptedPrompts::ResultFileAnswer{dir / "m.txt", ticked});
    // With trimming set, the run takes the matrix form, which has its own file name and a filter
    // that lists text files first.
    pane.RunCalculation(kCalcBending, false);
    const ResultFileRequest& r = prompts.resultRequests.at(0);
    EXPECT_EQ(r.fileName, "3D_calc.txt");
    EXPECT_EQ(r.filter.rfind("Text Files(*.txt)|*.txt|PLA Data Files", 0), 0u);
    // The request presets a tab separator and clears comment, column header and sibling format,
    // whatever the pane holds.
    EXPECT_EQ(r.options.m_nSeparator, SEP_TAB);
    EXPECT_EQ(r.options.m_bComment, 0);
    EXPECT_EQ(r.options.m_bColumnHeader, 0);
    EXPECT_EQ(r.options.m_bSiblingFormat, 0);
    const std::string text = testsupport::ReadFile(dir / "m.txt");
    // The header once, no column names.
    EXPECT_EQ(text.rfind("*", 0), 0u);
    EXPECT_EQ(text.find("a\tb"), std::string::npos);
    // The next dialog shows the pane's own checks again.
    EXPECT_EQ(pane.m_bComment, 1);
    EXPECT_EQ(pane.m_bColumnHeader, 1);
}

TEST_F(CalcPaneTest, NothingIsWrittenWithoutAChosenFileOrAfterAStop)
{
    // Cancel in the dialog: no file, no folder hint.
    EXPECT_EQ(pane.RunCalculation(kCalcBending, false), 1);
    EXPECT_EQ(prompts.resultRequests.size(), 1u);
    // Without a chosen file no folder goes to the row list.
    EXPECT_TRUE(rowList.folders.empty());
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    // Default prompts (no dialog at all) write nothing either.
    pane.SetPrompts(nullptr);
    EXPECT_EQ(pane.RunCalculation(kCalcBending, false), 1);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    // Restored so the rest of the test records its prompts again.
    pane.SetPrompts(&prompts);

    // A stopped calculation never asks.
    pane.result = 0;
    ChooseFile("x.dat");
    // With result 0 the calculation stops and RunCalculation returns 0 before any dialog, so the
    // request count stays at one and the queued x.dat goes unused.
    EXPECT_EQ(pane.RunCalculation(kCalcBending, false), 0);
    EXPECT_EQ(prompts.resultRequests.size(), 1u);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST_F(CalcPaneTest, AVanishedFolderFailsButTheFolderIsStillShown)
{
    const fs::path gone = dir / "gone";
    fs::create_directory(gone);
    prompts.resultFiles.push_back(ScriptedPrompts::ResultFileAnswer{gone / "r.dat", std::nullopt});
    // The folder is removed between choosing and writing, so the open fails; the document reports
    // this through ui, yet the folder still goes to the row list.
    fs::remove(gone);
    pane.RunCalculation(kCalcBending, false);
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(ui.messages.empty());  // the document's report of a failed open
    ASSERT_EQ(rowList.folders.size(), 1u);
    EXPECT_EQ(rowList.folders[0].first, gone.string() + "/");
}

TEST_F(CalcPaneTest, ResultFilesNeverReplaceTheDocumentsOwnFiles)
{
    const struct {
        const char* name;
        std::string CZorvelDoc::*member;
        const char* kind;
    } cases[] = {
        {"points.zvh", &CZorvelDoc::m_strPointPath, "ポイントファイル"},
        {"params.cfg", &CZorvelDoc::m_strCfgPath, "パラメータファイル"},
        {"figures.ref", &CZorvelDoc::m_strRefPath, "基準図形ファイル"},
    };
    // For each of the document's own files, a result path spelled with "./" must still be seen as
    // that file, and the file must keep its contents.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        testsupport::WriteFile(file, "keep");
        (*doc).*(c.member) = file.string();
        // The same file under another spelling of its path.
        const fs::path other = dir / "." / c.name;
        prompts.resultFiles.push_back(ScriptedPrompts::ResultFileAnswer{other, std::nullopt});
        prompts.texts.clear();
        pane.RunCalculation(kCalcBending, false);
        EXPECT_EQ(testsupport::ReadFile(file), "keep");
        // The refusal prompt names the kind of file; when it does not, the first prompt text is
        // printed.
        EXPECT_TRUE(prompts.Saw(c.kind)) << (prompts.texts.empty() ? "" : prompts.texts[0]);
        (*doc).*(c.member) = "";
    }
}

TEST_F(CalcPaneTest, FrameRunsCloseTheSourcesAndTakeThemBack)
{
    // No source open: the run sees none and nothing is reopened.
    pane.RunCalculation(kCalcBending, true);
    // Empty rather than "unset", so CalculateWithFrames did run, and it saw no open source.
    EXPECT_EQ(pane.framesOpen, "");
    EXPECT_EQ(doc->GetOpenSourceName(), "");
}

TEST_F(CalcPaneTest, CollectingRowsCountsAndConfirms)
{
    AddRow(7);
    AddRow(8, false);
    AddRow(9);
    pane.m_nWorkKind = 4;
    pane.m_nWorkOption = 3;
    // Only ticked rows count, 7 and 9 out of three, giving 2; the request carries the pane's work
    // kind and option.
    EXPECT_EQ(pane.CollectWorkRows(), 2);
    ASSERT_EQ(rowList.requests.size(), 1u);
    EXPECT_EQ(rowList.requests[0].paneKind, 4);
    EXPECT_EQ(rowList.requests[0].selector, 3);
    EXPECT_EQ(pane.m_nItemCount, 2);
    // Cancel is queued for both ui and prompts; ConfirmWorkRows returns false, and the last prompt
    // text gives the count and the first ticked row.
    ui.QueueAnswer(platform::Answer::Cancel);
    prompts.answers.push_back(platform::Answer::Cancel);
    EXPECT_FALSE(pane.ConfirmWorkRows(platform::Buttons::OkCancel));
    EXPECT_EQ(prompts.texts.back(), "2 items checked.\nHead item: 7\n");

    // A work list filled without the row list counts itself.
    rowList.ticked.clear();
    // Detached so the row list cannot refill the work list; CollectWorkRows then counts the one
    // row set directly.
    doc->RemoveObserver(&rowList);
    doc->m_workList = {doc->m_rowList[1].get()};
    EXPECT_EQ(pane.CollectWorkRows(), 1);
    EXPECT_EQ(pane.m_nItemCount, 1);
    doc->AddObserver(&rowList);
}
