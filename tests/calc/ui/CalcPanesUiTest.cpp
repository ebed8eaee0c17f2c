// The calculation panes' windows and dialogs offscreen: controls bound to the pane's values,
// Settings and Cancel, the enabling rules on screen, the Length, calibration and progress
// dialogs, a brightness run stepped on the event loop, and the panes in the main window.

#include "app/AppFixture.h"
#include "calc/CalcSettings.h"
#include "calc/ParamFields.h"
#include "calc/ui/CalcView.h"
#include "calc/ui/CalcViewD.h"
#include "calc/ui/LengthDialog.h"
#include "calc/ui/ListProgressDialog.h"
#include "calc/ui/ScaleUnitDialog.h"
#include "document/ZorvelDoc.h"
#include "figure/FigureGlobals.h"
#include "figure/Hshape.h"
#include "figure/ToolTable.h"
#include "platform/Ui.h"
#include "shell/AppState.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "widgets/ui/ResultFileDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Records the hints the panes send to the row list and the output tree.
class HintRecorder : public CDocObserver {
public:
    explicit HintRecorder(CZorvelDoc& doc) : m_doc(doc) { doc.AddObserver(this); }
    ~HintRecorder() override { m_doc.RemoveObserver(this); }
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        if (hint == HINT_CALC_LENGTH_RESULT)
            if (const LengthResult* r = HintAs<LengthResult*>(payload))
                factors.push_back(r->factor);
        if (hint == HINT_COLLECT_WORK_ROWS) {
            m_doc.m_workList.clear();
            for (const auto& row : m_doc.m_rowList)
                m_doc.m_workList.push_back(row.get());
        }
    }
    std::vector<int> hints;
    std::vector<double> factors;

private:
    CZorvelDoc& m_doc;
};

struct PaneWindowTest : ::testing::Test {
    // Only the rows a test adds (a new document holds the two special rows).
    PaneWindowTest() { doc.m_rowList.clear(); }

    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    QWidget parent;

    template <class T>
    T* Control(QWidget* pane, int id)
    {
        return pane->findChild<T*>(QString::number(id));
    }
};

}  // namespace

TEST_F(PaneWindowTest, BendingPaneShowsReadsCommitsAndCancels)
{
    doc.m_params.nspan = 9;
    doc.m_params.scale = 0.125;
    doc.m_params.trimming = 2;
    CCalcView pane(doc, &parent);
    EXPECT_EQ(pane.objectName(), "ToolPane0");
    EXPECT_EQ(Control<QSpinBox>(&pane, 1039)->value(), 9);
    EXPECT_EQ(Control<QLineEdit>(&pane, 1025)->text(), "0.125");
    EXPECT_EQ(Control<QComboBox>(&pane, 1041)->currentText(), "最短に合わせる");
    EXPECT_EQ(Control<QComboBox>(&pane, 1042)->count(), 7);
    EXPECT_EQ(Control<QComboBox>(&pane, 1232)->itemText(9), "絶対座標");
    EXPECT_EQ(Control<QComboBox>(&pane, 1410)->itemText(1), "5 点");
    EXPECT_EQ(Control<QComboBox>(&pane, 1010)->itemText(1), "End ");

    // Settings commits the edits and marks the document.
    Control<QSpinBox>(&pane, 1039)->setValue(5);
    Control<QPushButton>(&pane, 12321)->click();
    EXPECT_EQ(doc.m_params.nspan, 5);
    EXPECT_EQ(doc.m_bHeaderModified, 1);
    EXPECT_EQ(doc.m_bCfgModified, 1);

    // Cancel brings the document's value back into the control.
    Control<QSpinBox>(&pane, 1039)->setValue(3);
    Control<QPushButton>(&pane, 2)->click();
    EXPECT_EQ(Control<QSpinBox>(&pane, 1039)->value(), 5);

    // A value out of range is refused with the range message; nothing is committed.
    Control<QLineEdit>(&pane, 1036)->setText("0");
    Control<QSpinBox>(&pane, 1039)->setValue(4);
    ui.messages.clear();
    Control<QPushButton>(&pane, 12321)->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter a number between 0.001 and 1000.");
    EXPECT_EQ(doc.m_params.nspan, 5);

    // The switcher's commit takes the pane's copy.
    Control<QLineEdit>(&pane, 1036)->setText("0.25");
    pane.StoreControls();
    EXPECT_EQ(pane.ParamCopy()->dstrace, 0.25);
}

TEST_F(PaneWindowTest, OpeningAPointFileReloadsThePanesParameters)
{
    // A pane's stale copy would otherwise write the old values back at its next commit.
    testsupport::TempDir dir;
    CCalcView pane(doc, &parent);
    const std::string header = "data number    number of points\r\n";
    testsupport::WriteFile(dir / "a.zvh", "[scale = 2]\r\n" + header);
    testsupport::WriteFile(dir / "b.zvh", "[scale = 3]\r\n" + header);
    ASSERT_TRUE(doc.OpenDocumentFile((dir / "a.zvh").string(), 0));
    EXPECT_EQ(pane.Core().m_params.scale, 2.0);
    EXPECT_EQ(Control<QLineEdit>(&pane, 1025)->text(), "2");
    ASSERT_TRUE(doc.OpenDocumentFile((dir / "b.zvh").string(), 2));  // rows and parameters
    EXPECT_EQ(pane.Core().m_params.scale, 3.0);
    ASSERT_TRUE(doc.OpenDocumentFile((dir / "a.zvh").string(), 1));  // rows only
    EXPECT_EQ(pane.Core().m_params.scale, 3.0);
    Control<QPushButton>(&pane, 12321)->click();  // 設定
    EXPECT_EQ(doc.m_params.scale, 3.0);
}

TEST_F(PaneWindowTest, BendingItemsEnableTheirControls)
{
    theProcessParams.average_along_flagellum = 1;
    CCalcView pane(doc, &parent);
    Control<QCheckBox>(&pane, 1197)->setChecked(true);
    Control<QCheckBox>(&pane, 1197)->click();  // off again, then on: the saved copy follows
    Control<QCheckBox>(&pane, 1197)->click();
    Control<QRadioButton>(&pane, 1006)->click();  // 輝度
    EXPECT_FALSE(Control<QCheckBox>(&pane, 1197)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(&pane, 1197)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&pane, 1467)->isEnabled());
    EXPECT_FALSE(Control<QRadioButton>(&pane, 1027)->isEnabled());  // averaged: no f()
    Control<QCheckBox>(&pane, 1467)->click();                       // 平均 off
    EXPECT_TRUE(Control<QRadioButton>(&pane, 1027)->isEnabled());
    EXPECT_TRUE(Control<QComboBox>(&pane, 1410)->isEnabled());
    Control<QRadioButton>(&pane, 1003)->click();  // Curvature
    EXPECT_TRUE(Control<QCheckBox>(&pane, 1197)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(&pane, 1197)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&pane, 1467)->isEnabled());
    Control<QRadioButton>(&pane, 1002)->click();  // Trace
    EXPECT_FALSE(Control<QComboBox>(&pane, 1410)->isEnabled());
    theProcessParams.average_along_flagellum = 1;
}

TEST_F(PaneWindowTest, DrawnFigurePaneFollowsItsKindTable)
{
    HintRecorder hints(doc);
    CCalcViewD pane(doc, &parent);
    EXPECT_EQ(pane.objectName(), "ToolPane6");
    EXPECT_EQ(Control<QComboBox>(&pane, 1232)->itemText(4), "ﾘｽﾄ基準１");
    EXPECT_EQ(Control<QComboBox>(&pane, 1540)->itemText(2), "齣を横に展開");
    Control<QRadioButton>(&pane, 1280)->click();                   // 面積
    Control<QRadioButton>(&pane, 1275)->click();                   // 三角形
    EXPECT_TRUE(Control<QRadioButton>(&pane, 1278)->isChecked());  // 長さ
    EXPECT_FALSE(Control<QRadioButton>(&pane, 1280)->isEnabled());
    Control<QRadioButton>(&pane, 1273)->click();                    // 基準線
    EXPECT_FALSE(Control<QRadioButton>(&pane, 1285)->isEnabled());  // 個数 (N)
    EXPECT_FALSE(Control<QRadioButton>(&pane, 1292)->isEnabled());
    Control<QRadioButton>(&pane, 1269)->click();  // 四角形
    Control<QRadioButton>(&pane, 1289)->click();  // 輝度ﾌﾟﾛﾌｧｲﾙ
    EXPECT_TRUE(Control<QComboBox>(&pane, 1410)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(&pane, 1450)->isEnabled());

    // "描画": the row list draws the boxes of the ticked rows.
    doc.m_rowList.push_back(std::make_unique<CRowRecord>(kRowKindImage, "a.bmp", 1, ""));
    Control<QPushButton>(&pane, 1034)->click();
    EXPECT_EQ(pane.Core().m_nToolId, ID_FIG_BOX);
    EXPECT_EQ(std::count(hints.hints.begin(), hints.hints.end(), HINT_SPREAD_ROW_FIGURES), 1);
    EXPECT_EQ(ui.messages.back().text, "1 items checked.\nHead item: 1\n");

    // The line width is a whole number of pixels.
    Control<QLineEdit>(&pane, 1450)->setText("3");
    Control<QLineEdit>(&pane, 1200)->setText("0.5");
    Control<QLineEdit>(&pane, 1200)->editingFinished();
    EXPECT_EQ(theCalcSettings.m_nProfileLineWidth, 3);
    theCalcSettings.m_nProfileLineWidth = 1;
}

TEST_F(PaneWindowTest, LengthDialogEnablesItsSetAndSendsTheFactor)
{
    HintRecorder hints(doc);
    CLengthDialog d(&doc, nullptr);
    d.m_dMeanLength = 4.0;
    d.SetLengthText("Length: 4 (n = 1)\n");
    d.show();
    EXPECT_EQ(d.TextLabel()->text(), "Length: 4 (n = 1)\n");
    EXPECT_FALSE(d.ReferenceEdit()->isEnabled());
    EXPECT_FALSE(d.SetAndCloseButton()->isEnabled());
    d.MeanToScaleCheck()->click();
    EXPECT_TRUE(d.ReferenceEdit()->isEnabled());
    EXPECT_TRUE(d.SetAndCloseButton()->isEnabled());
    EXPECT_EQ(d.ReferenceEdit()->text(), "1");

    // A length of 0 is refused by the range check; the dialog stays.
    d.ReferenceEdit()->setText("0");
    d.SetAndCloseButton()->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(hints.factors.empty());
    EXPECT_FALSE(ui.messages.empty());

    d.ReferenceEdit()->setText("2");
    d.SetAndCloseButton()->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(hints.factors, std::vector<double>{0.5});
}

TEST_F(PaneWindowTest, LengthDialogsSetHalvesTheShownPanesScale)
{
    doc.m_params.scale = 3.0;
    CCalcView pane(doc, &parent);
    CQtCalcPrompts prompts(&doc, &pane);
    {
        ModalScript script;
        script.Then<CLengthDialog>([](CLengthDialog& d) {
            d.MeanToScaleCheck()->click();
            d.ReferenceEdit()->setText("2");
            d.SetAndCloseButton()->click();
        });
        EXPECT_FALSE(prompts.ShowLengthDialog("Length: 4 (n = 1)\n", 4.0));
    }
    EXPECT_DOUBLE_EQ(pane.Core().m_params.scale, 1.5);
    EXPECT_EQ(Control<QLineEdit>(&pane, 1025)->text(), "1.5");
    {
        ModalScript script;
        script.Then<CLengthDialog>([](CLengthDialog& d) { d.SaveAsButton()->click(); });
        EXPECT_TRUE(prompts.ShowLengthDialog("x", 4.0));
    }
}

TEST_F(PaneWindowTest, CalibrationDialogChecksItsLength)
{
    CScaleUnitDialog d(nullptr);
    d.m_dLength = 25.0;
    d.show();
    EXPECT_EQ(d.LengthEdit()->text(), "25");
    EXPECT_TRUE(d.AverageCheck()->isChecked());
    d.LengthEdit()->setText("2000000");
    d.accept();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(ui.messages.back().text, "Please enter a number between 1e-07 and 1000000.");
    d.LengthEdit()->setText("12.5");
    d.AverageCheck()->setChecked(false);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.m_dLength, 12.5);
    EXPECT_EQ(d.m_bAverage, 0);
}

TEST_F(PaneWindowTest, ProgressDialogShowsTheRunAndAborts)
{
    CDialogListProgress d(doc, nullptr);
    d.SetProgress(37.25, 1234);
    EXPECT_EQ(d.Bar()->value(), 37);
    EXPECT_EQ(d.PercentText()->text(), "37.2 %");
    EXPECT_EQ(d.ItemText()->text(), "   1234");
    d.SetFileLine("cells.zvh");
    EXPECT_EQ(d.FileText()->text(), "File: cells.zvh");
    doc.m_bFrameRunFlag = 1;
    d.AbortButton()->click();
    EXPECT_EQ(doc.m_bFrameRunFlag, 0);
}

TEST_F(PaneWindowTest, ResultFileDialogIsPresetAndReadBack)
{
    testsupport::TempDir dir;
    CCalcView pane(doc, &parent);
    CQtCalcPrompts prompts(&doc, &pane);
    ResultFileRequest request;
    request.fileName = "calc.dat";
    request.filter = "PLA Data Files(*.dat)|*.dat|Text Files(*.txt)|*.txt|All Files(*.*)|*.*||";
    request.title = "計算結果書き出し（Plotraデータ/エクセルテキスト）";
    request.filterIndex = 2;
    request.options.m_nSeparator = SEP_COMMA;
    request.options.m_bSeparatorChoice = 1;
    request.options.m_bComment = 1;
    std::optional<ResultFileChoice> choice;
    {
        ModalScript script;
        script.Then<CFileOutput>([&](CFileOutput& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), request.title);
            EXPECT_EQ(d.labelText(QFileDialog::Accept), "書出");
            EXPECT_EQ(d.FilterIndex(), 2);
            EXPECT_TRUE(d.SeparatorGroup()->button(SEP_COMMA)->isChecked());
            EXPECT_TRUE(d.CommentCheck()->isChecked());
            d.SeparatorGroup()->button(SEP_TAB)->click();
            d.FileNameEdit()->setText(QString::fromStdString((dir / "out.txt").string()));
            d.accept();
        });
        choice = prompts.AskResultFile(request);
    }
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->path, (dir / "out.txt").string());
    EXPECT_EQ(choice->folder, dir.Path().string() + "/");
    EXPECT_EQ(choice->options.m_nSeparator, SEP_TAB);
    {
        ModalScript script;
        script.Then<CFileOutput>([](CFileOutput& d) { d.reject(); });
        EXPECT_FALSE(prompts.AskResultFile(request));
    }
}

TEST_F(PaneWindowTest, BrightnessRunStepsOnTheEventLoop)
{
    REQUIRE_TOOL("convert");
    testsupport::TempDir dir;
    for (auto [name, level] : {std::pair{"a.bmp", 30}, std::pair{"b.bmp", 60}}) {
        const std::string colour = "rgb(" + std::to_string(level) + "," + std::to_string(level) +
                                   "," + std::to_string(level) + ")";
        ASSERT_EQ(
            testsupport::RunTool({"convert", "-size", "32x32", "xc:" + colour, "-type", "Grayscale",
                                  "-depth", "8", "BMP3:" + (dir / name).string()})
                .exitCode,
            0);
        auto row = std::make_unique<CRowRecord>(kRowKindImage, name, level, "");
        row->m_chainPoints = {Vec2(5000, 5000), Vec2(6000, 5000)};
        doc.m_rowList.push_back(std::move(row));
    }
    doc.m_strInputDir = dir.Path().string() + "/";
    doc.m_strPointPath = (dir / "cells.zvh").string();
    HintRecorder rows(doc);
    theProcessParams.average_along_flagellum = 1;
    BendingItem(doc.m_params) = 4;
    CCalcView pane(doc, &parent);
    ModalScript script;
    script.Then<CFileOutput>([&](CFileOutput& d) {
        // The run has ended: its progress is gone, the file is asked for.
        EXPECT_FALSE(pane.Progress()->isVisible());
        d.FileNameEdit()->setText(QString::fromStdString((dir / "b.csv").string()));
        d.accept();
    });
    Control<QPushButton>(&pane, 1033)->click();
    // The run goes on the event loop, a row per step, then asks for the file.
    EXPECT_EQ(doc.m_bFrameRunFlag, 1);
    ASSERT_TRUE(pane.Progress());
    EXPECT_TRUE(pane.Progress()->isVisible());
    // Its file line names the point file whose rows are measured.
    EXPECT_EQ(pane.Progress()->FileText()->text(), "File: cells.zvh");
    for (int i = 0; i < 200 && !fs::exists(dir / "b.csv"); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(fs::exists(dir / "b.csv"));
    const std::string text = testsupport::ReadFile(dir / "b.csv");
    EXPECT_NE(text.find("frame no.,flagellum\r\n30,30\r\n60,60\r\n"), std::string::npos) << text;
    EXPECT_EQ(doc.m_bFrameRunFlag, 0);
}

// ---------------------------------------------------------------------------------------------
// In the main window

namespace {

struct CalcPanesInFrame : AppFixture {};

// A scale bar whose bars lie `width` pixels apart.
class ScaleBar : public CHshapeScale {
public:
    explicit ScaleBar(double width) : CHshapeScale(0, 0, 0, 10, 0, 1) { m_width = width; }
};

}  // namespace

TEST_F(CalcPanesInFrame, PanesZeroAndSixAreTheCalculationPanes)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(Frame().ToolPaneKind(), 0);
    auto* bending = qobject_cast<CCalcView*>(Frame().ToolPaneWidget());
    ASSERT_NE(bending, nullptr);
    bending->findChild<QSpinBox*>("1039")->setValue(12);
    Frame().SwitchToolPane(6);
    EXPECT_EQ(Doc().m_params.nspan, 12);  // the leaving pane's edits committed
    EXPECT_EQ(Doc().m_bCfgModified, 1);
    auto* figures = qobject_cast<CCalcViewD*>(Frame().ToolPaneWidget());
    ASSERT_NE(figures, nullptr);
    EXPECT_EQ(figures->Core().m_params.nspan, 12);
    EXPECT_EQ(AppState().m_bPaneJustCreated[6], 0);

    // The idle pass ticks "Selected" when rows of the kind are counted.
    Doc().m_checkCounts[3] = 2;  // rows holding drawn figures
    Spin(30);
    EXPECT_TRUE(figures->findChild<QCheckBox*>("1050")->isChecked());
    Doc().m_checkCounts[3] = 0;
}

TEST_F(CalcPanesInFrame, CalibrationOfScaleBarsSetsTheBendingScale)
{
    ASSERT_TRUE(Start());
    Frame().SwitchToolPane(6);
    Doc().m_params.scale = 1.0;
    Doc().m_bConfirmRegistration = 0;
    Doc().OnLayerBmp();
    Doc().RegisterFigure(std::make_unique<ScaleBar>(40.0), 0, 0);
    Doc().RegisterFigure(std::make_unique<ScaleBar>(50.0), 0, 0);
    ToolEntry* entry = Doc().FindToolEntry(ID_FIG_SCALE, LAYER_BMP);
    ASSERT_NE(entry, nullptr);
    {
        // Without averaging the latest bar measures.
        ModalScript script;
        script.Then<CScaleUnitDialog>([](CScaleUnitDialog& d) {
            EXPECT_EQ(d.LengthEdit()->text(), "10");
            d.LengthEdit()->setText("5");
            d.AverageCheck()->setChecked(false);
            d.accept();
        });
        Doc().RegisterToolFigures(entry);
    }
    EXPECT_EQ(Frame().ToolPaneKind(), 6);  // switched to the bending pane and back
    EXPECT_EQ(Doc().m_dScaleLength, 5.0);
    EXPECT_DOUBLE_EQ(Doc().m_params.scale, 5.0 * UnitScaleInverse / 50.0);
    EXPECT_EQ(Doc().m_bCfgModified, 1);
    {
        ModalScript script;
        script.Then<CScaleUnitDialog>([](CScaleUnitDialog& d) { d.accept(); });
        Doc().RegisterToolFigures(entry);
    }
    EXPECT_DOUBLE_EQ(Doc().m_params.scale,
                     (5.0 * UnitScaleInverse / 40.0 + 5.0 * UnitScaleInverse / 50.0) / 2.0);
    // Cancel changes nothing.
    {
        ModalScript script;
        script.Then<CScaleUnitDialog>([](CScaleUnitDialog& d) { d.reject(); });
        Doc().m_params.scale = 2.0;
        Doc().RegisterToolFigures(entry);
    }
    EXPECT_EQ(Doc().m_params.scale, 2.0);
}
