// The calculation panes' windows and dialogs offscreen: controls bound to the pane's values,
// Settings and Cancel, the enabling rules on screen, the Length, calibration and progress
// dialogs, a brightness run stepped on the event loop, and the panes in the main window.

#include "app/AppFixture.h"
#include "app/InputListMenu.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "browser/ui/FileListView.h"
#include "calc/CalcSettings.h"
#include "calc/ParamFields.h"
#include "calc/ui/CalcView.h"
#include "calc/ui/CalcViewD.h"
#include "calc/ui/CalcViewM.h"
#include "calc/SwimPane.h"
#include "calc/ui/LengthDialog.h"
#include "calc/ui/ListProgressDialog.h"
#include "calc/ui/QtCalcPrompts.h"
#include "calc/ui/ScaleUnitDialog.h"
#include "document/ZorvelDoc.h"
#include "document/ui/DialogRegister.h"
#include "figure/FigureGlobals.h"
#include "figure/Hshape.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/ImageEditController.h"
#include "imageview/SequenceStep.h"
#include "imageview/ui/CiliaView.h"
#include "platform/Ui.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "shell/ShellDoc.h"
#include "shell/CloseSequence.h"
#include "shell/PaneSwitcher.h"
#include "platform/Numbers.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"
#include "widgets/ui/BrightFigureDialog.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/ResultFileDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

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
    EXPECT_EQ(Control<QLineEdit>(&pane, 1039)->text(), "9");
    EXPECT_EQ(Control<QLineEdit>(&pane, 1025)->text(), "0.125");
    EXPECT_EQ(Control<QComboBox>(&pane, 1041)->currentText(), "最短に合わせる");
    EXPECT_EQ(Control<QComboBox>(&pane, 1042)->count(), 7);
    EXPECT_EQ(Control<QComboBox>(&pane, 1232)->itemText(9), "絶対座標");
    EXPECT_EQ(Control<QComboBox>(&pane, 1410)->itemText(1), "5 点");
    EXPECT_EQ(Control<QComboBox>(&pane, 1010)->itemText(1), "End ");

    // Settings commits the edits and marks the document.
    Control<QLineEdit>(&pane, 1039)->setText("5");
    Control<QPushButton>(&pane, 12321)->click();
    EXPECT_EQ(doc.m_params.nspan, 5);
    EXPECT_EQ(doc.m_bHeaderModified, 1);
    EXPECT_EQ(doc.m_bCfgModified, 1);

    // Cancel brings the document's value back into the control.
    Control<QLineEdit>(&pane, 1039)->setText("3");
    Control<QPushButton>(&pane, 2)->click();
    EXPECT_EQ(Control<QLineEdit>(&pane, 1039)->text(), "5");

    // A value out of range is refused with the range message; nothing is committed.
    Control<QLineEdit>(&pane, 1036)->setText("0");
    Control<QLineEdit>(&pane, 1039)->setText("4");
    ui.messages.clear();
    Control<QPushButton>(&pane, 12321)->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "0.001 から 1000 までの数値を入力してください。");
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

// "設定して閉じる" closes the dialog whatever comes of it: a scale the pane cannot take is told,
// and the scale stays.
TEST_F(PaneWindowTest, LengthDialogsSetTellsWhenItGivesNoScale)
{
    struct Case {
        double mean;
        const char* reference;
        const char* told;
    };
    const Case cases[] = {
        {4.0, "2", nullptr},  // halves the scale
        {1e-10, "1e300", "長さの平均値から求めたスケール inf は設定できる範囲の外です。\n"},
        {0.0, "2", "長さの平均値から求めたスケール 0 は設定できる範囲の外です。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        doc.m_params.scale = 3.0;
        CCalcView pane(doc, &parent);
        CQtCalcPrompts prompts(&doc, &pane);
        ui.messages.clear();
        {
            ModalScript script;
            script.Then<CLengthDialog>([&c](CLengthDialog& d) {
                QTest::mouseClick(d.MeanToScaleCheck(), Qt::LeftButton, {},
                                  QPoint(4, d.MeanToScaleCheck()->height() / 2));
                QLineEdit* reference = d.ReferenceEdit();
                reference->setFocus();
                QTest::keyClick(reference, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(reference, QString::fromUtf8(c.reference));
                QTest::mouseClick(d.SetAndCloseButton(), Qt::LeftButton);
            });
            EXPECT_FALSE(prompts.ShowLengthDialog("Length\n", c.mean));
        }
        if (!c.told) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_DOUBLE_EQ(pane.Core().m_params.scale, 1.5);
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(c.told), std::string::npos) << ui.messages[0].text;
        EXPECT_EQ(ui.messages[0].icon, platform::Icon::Warning);
        EXPECT_DOUBLE_EQ(pane.Core().m_params.scale, 3.0);
        EXPECT_EQ(Control<QLineEdit>(&pane, 1025)->text(), "3");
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
    EXPECT_EQ(ui.messages.back().text, "1e-07 から 1000000 までの数値を入力してください。");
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

// The image a run cannot find is looked for in the folder the run looked in: the dialog opens
// there and its folder line names it, so "↓メモる" keeps that folder in the history
// ("DirHistBar") even when the search is given up.
TEST_F(PaneWindowTest, ImageChooserShowsAndMemorisesTheRunsFolder)
{
    testsupport::TempDir used, run;
    const std::string usedFolder = used.Path().string() + "/";
    const std::string runFolder = run.Path().string() + "/";
    std::vector<std::string>* history = CalcFolderHistory("DirHistBar");
    ASSERT_NE(history, nullptr);
    const std::vector<std::string> saved = *history;
    std::fill(history->begin(), history->end(), std::string());
    history->front() = usedFolder;
    CQtCalcPrompts prompts(&doc, &parent);
    std::string line;
    std::optional<std::string> chosen;
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            line = d.CurrentFolderLabel()->text().toStdString();
            QTest::mouseClick(d.MemoButton(), Qt::LeftButton);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &d, Qt::Key_Escape);
        });
        chosen = prompts.ChooseImageFile("Looking for <cell_007.bmp> ...", runFolder);
    }
    const std::vector<std::string> after = *history;
    *history = saved;
    EXPECT_FALSE(chosen);
    EXPECT_EQ(line, runFolder);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], runFolder);
    EXPECT_EQ(after[1], usedFolder);
}

// The image a run looks for may be of any type a row takes: the dialog offers the row list's
// 26 file types, "All Files(*.*)" first and chosen, so a PNG, a Bayer or a raw file in the
// folder is listed at once, and a double click on it chooses it.
TEST_F(PaneWindowTest, ImageChooserOffersEveryImageType)
{
    testsupport::TempDir run;
    for (const char* name : {"cell_007.png", "cell_008.i1g", "cell_009.r"})
        testsupport::WriteFile(run / name, "x");
    const std::string runFolder = run.Path().string() + "/";
    std::vector<std::string>* history = CalcFolderHistory("DirHistBar");
    ASSERT_NE(history, nullptr);
    const std::vector<std::string> saved = *history;
    CQtCalcPrompts prompts(&doc, &parent);
    QStringList types, listed;
    QString shownType;
    std::optional<std::string> chosen;
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(combo, nullptr);
            for (int i = 0; i < combo->count(); ++i)
                types << combo->itemText(i);
            shownType = combo->currentText();
            auto* view = d.findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_NE(view, nullptr);
            const auto rows = [view] {
                QStringList names;
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                    names << view->model()->index(r, 0, view->rootIndex()).data().toString();
                return names;
            };
            testsupport::WaitFor([&] { return rows().size() >= 3; }, 5000);
            listed = rows();
            const QModelIndex png = view->model()->index(
                static_cast<int>(listed.indexOf(QStringLiteral("cell_007.png"))), 0,
                view->rootIndex());
            const QPoint at = view->visualRect(png).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        });
        chosen = prompts.ChooseImageFile("Looking for <cell_007.png> ...", runFolder);
    }
    *history = saved;
    ASSERT_EQ(types.size(), 26);
    EXPECT_EQ(types.front(), "All Files(*.*)");
    EXPECT_EQ(types[17], "QTime(*.png)");
    EXPECT_EQ(types.back(), "Nexus6(*.r)");
    EXPECT_EQ(shownType, "All Files(*.*)");
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"cell_007.png", "cell_008.i1g", "cell_009.r"}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (run / "cell_007.png").string());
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
    doc.m_strPointName = "cells.zvh";
    HintRecorder rows(doc);
    // The image view whose sequence step loads and measures every frame.
    CCiliaViewLogic view(doc);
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

namespace {

// A grey 32 x 32 BMP of one level.
void GreyBmp(const fs::path& path, int level)
{
    const std::string colour = "rgb(" + std::to_string(level) + "," + std::to_string(level) + "," +
                               std::to_string(level) + ")";
    ASSERT_EQ(testsupport::RunTool({"convert", "-size", "32x32", "xc:" + colour, "-type",
                                    "Grayscale", "-depth", "8", "BMP3:" + path.string()})
                  .exitCode,
              0);
}

// What a user sees of a frame run: the progress dialog's lines as each frame is measured by the
// image view's sequence step, and any picture the view is told to show; "中止" is pressed on the
// dialog after frame `abortAfter`.
class FrameWatcher : public CDocObserver {
public:
    FrameWatcher(CZorvelDoc& doc, std::function<CDialogListProgress*()> dialog, int abortAfter)
        : m_doc(doc), m_dialog(std::move(dialog)), m_abortAfter(abortAfter)
    {
        doc.AddObserver(this);
    }
    ~FrameWatcher() override { m_doc.RemoveObserver(this); }
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        if (hint == HINT_IMAGE_REPLACED)
            ++shown;
        if (hint != HINT_RUN_IMAGE_SEQUENCE)
            return;
        const SequenceStepParams* step = HintAs<SequenceStepParams*>(payload);
        frames.push_back(step ? fs::path(step->input).filename().string() : std::string("?"));
        CDialogListProgress* d = m_dialog();
        if (!d) {
            lines.push_back("<no dialog>");
            return;
        }
        lines.push_back((d->isVisible() ? "" : "<hidden> ") + d->ItemText()->text().toStdString() +
                        "|" + d->PercentText()->text().toStdString() + "|" +
                        d->FileText()->text().toStdString());
        if (static_cast<int>(frames.size()) == m_abortAfter)
            QTest::mouseClick(d->AbortButton(), Qt::LeftButton);
    }
    std::vector<std::string> frames;
    std::vector<std::string> lines;
    int shown = 0;

private:
    CZorvelDoc& m_doc;
    std::function<CDialogListProgress*()> m_dialog;
    int m_abortAfter;
};

// The numeric lines of a result file.
std::vector<std::string> DataLines(const fs::path& path)
{
    std::vector<std::string> out;
    std::string text = testsupport::ReadFile(path), line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() &&
                (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-'))
                out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return out;
}

}  // namespace

// "計算" of a brightness item runs on the event loop under the list progress dialog: as each row's
// frame is measured (and not shown) the dialog shows k x step per cent, the row's number and the
// point file, the pane waits, and "中止" on the dialog ends the run with the rows measured so far
// written.
TEST_F(PaneWindowTest, FigureBrightnessRunIsWatchedAndAbortedThroughItsDialog)
{
    REQUIRE_TOOL("convert");
    testsupport::TempDir dir;
    const int levels[] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bmp";
        GreyBmp(dir / name, levels[i]);
        auto row = std::make_unique<CRowRecord>(kRowKindImage, name, 101 + i, "");
        row->m_dots = {Vec2(10000, 12000)};
        doc.m_rowList.push_back(std::move(row));
    }
    doc.m_strInputDir = dir.Path().string() + "/";
    doc.m_strPointName = "cells.zvh";
    HintRecorder rows(doc);
    CCiliaViewLogic view(doc);  // its sequence step measures the frames
    CCalcViewD pane(doc, &parent);
    Control<QRadioButton>(&pane, 1267)->click();  // 点
    Control<QRadioButton>(&pane, 1288)->click();  // 輝度平均
    FrameWatcher watcher(
        doc, [&] { return pane.Progress(); }, 2);
    ModalScript script;
    script.Then<CFileOutput>([&](CFileOutput& d) {
        EXPECT_FALSE(pane.Progress()->isVisible());
        d.FileNameEdit()->setText(QString::fromStdString((dir / "r.csv").string()));
        d.accept();
    });
    Control<QPushButton>(&pane, 1033)->click();
    // Running: the dialog is up, the pane and the program's commands wait for the run.
    ASSERT_TRUE(pane.Progress());
    EXPECT_TRUE(pane.Progress()->isVisible());
    EXPECT_FALSE(pane.Progress()->isModal());
    EXPECT_EQ(pane.Progress()->FileText()->text(), "File: cells.zvh");
    EXPECT_FALSE(Control<QPushButton>(&pane, 1033)->isEnabled());
    EXPECT_EQ(AppState().m_bFrameRunGoing, 1);
    for (int i = 0; i < 300 && !fs::exists(dir / "r.csv"); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(fs::exists(dir / "r.csv"));
    EXPECT_EQ(watcher.frames, (std::vector<std::string>{"f0.bmp", "f1.bmp"}));
    EXPECT_EQ(watcher.shown, 0);
    EXPECT_EQ(watcher.lines, (std::vector<std::string>{"    101| 0.0 %|File: cells.zvh",
                                                       "    102|25.0 %|File: cells.zvh"}));
    const std::vector<std::string> data = DataLines(dir / "r.csv");
    ASSERT_EQ(data.size(), 2u) << testsupport::ReadFile(dir / "r.csv");
    EXPECT_NE(data[0].find("10"), std::string::npos) << data[0];
    EXPECT_NE(data[1].find("20"), std::string::npos) << data[1];
    EXPECT_EQ(doc.m_bFrameRunFlag, 0);
    EXPECT_EQ(AppState().m_bFrameRunGoing, 0);
    EXPECT_TRUE(Control<QPushButton>(&pane, 1033)->isEnabled());
}

namespace {

// Collects the rows a pane's run goes over: the swimming pane's cells ("*Cell" rows), the
// other panes' frame rows.
struct WorkRows : CDocObserver {
    WorkRows(CZorvelDoc& d, bool cells) : doc(d), cells(cells) { d.AddObserver(this); }
    ~WorkRows() override { doc.RemoveObserver(this); }
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
    {
        if (hint != HINT_COLLECT_WORK_ROWS)
            return;
        doc.m_workList.clear();
        for (const auto& r : doc.m_rowList)
            if ((r->m_strName.rfind("*Cell", 0) == 0) == cells)
                doc.m_workList.push_back(r.get());
    }
    CZorvelDoc& doc;
    bool cells;
};

// The measured values of a result file: every value of its "flagellum" and "I_..." columns.
std::vector<double> MeasuredValues(const fs::path& path)
{
    std::vector<double> values;
    std::vector<bool> measured;
    std::string text = testsupport::ReadFile(path), line;
    std::istringstream lines(text);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            fields.push_back(cell);
        if (measured.empty()) {
            for (const std::string& f : fields)
                measured.push_back(f == "flagellum" || f.rfind("I_", 0) == 0);
            if (std::find(measured.begin(), measured.end(), true) == measured.end())
                measured.clear();
            continue;
        }
        for (std::size_t i = 0; i < fields.size() && i < measured.size(); ++i)
            if (measured[i] && !fields[i].empty())
                values.push_back(std::stod(fields[i]));
    }
    return values;
}

}  // namespace

// A brightness run of each calculation pane over rows of an h264 .mp4 (with B-frames) and an
// ffv1 .mkv: every frame is measured by the view's sequence step, and the run writes the frames'
// levels without a word between the rows. The view keeps the picture of the row loaded before
// (the .mp4's frame 2) and the movie stays at that frame.
TEST_F(PaneWindowTest, BrightnessRunsOverCompressedMoviesMeasureEveryFrameAndLeaveTheView)
{
    REQUIRE_TOOL("ffmpeg");
    testsupport::TempDir dir;
    const std::vector<int> mp4 = testsupport::MakeGreyMovie(
        dir / "a.mp4", {180, 185, 190, 195},
        {"-c:v", "libx264", "-qp", "0", "-bf", "2", "-g", "3", "-pix_fmt", "yuv420p"});
    const std::vector<int> mkv = testsupport::MakeGreyMovie(
        dir / "b.mkv", {165, 170, 175}, {"-c:v", "ffv1", "-pix_fmt", "yuv420p"});
    ASSERT_EQ(mp4.size(), 4u);
    ASSERT_EQ(mkv.size(), 3u);
    std::vector<double> truth(mp4.begin(), mp4.end());
    truth.insert(truth.end(), mkv.begin(), mkv.end());
    for (std::size_t i = 0; i < truth.size(); ++i)
        ASSERT_NEAR(truth[i], i < 4 ? 180 + 5 * i : 165 + 5 * (i - 4), 1) << i;
    std::sort(truth.begin(), truth.end());
    doc.m_strInputDir = dir.Path().string() + "/";
    doc.m_strPointName = "movies.zvh";

    enum Pane { Bending, Figures, Swimming };
    for (const Pane kind : {Bending, Figures, Swimming}) {
        SCOPED_TRACE(kind);
        doc.m_rowList.clear();
        // A row per frame, numbered by its frame; the measured points on pixel (12, 10).
        for (const auto& [name, frames] : {std::pair{"a.mp4", 4}, std::pair{"b.mkv", 3}}) {
            for (int k = 0; k < frames; ++k) {
                auto row = std::make_unique<CRowRecord>(kRowKindImage, name, k, "");
                if (kind == Bending)  // more points than the curvature's span needs
                    for (int i = 0; i < 30; ++i)
                        row->m_chainPoints.push_back(Vec2(12000, 4000 + 1000 * i));
                if (kind == Figures)
                    row->m_dots = {Vec2(12000, 10000)};
                doc.m_rowList.push_back(std::move(row));
            }
            if (kind == Swimming) {
                // A cell that stays on the pixel over the movie's frames.
                auto cell = std::make_unique<CRowRecord>(
                    kRowKindImage, "*Cell_" + std::to_string(frames), frames, "");
                cell->m_chainPoints.assign(static_cast<std::size_t>(frames), Vec2(12000, 10000));
                cell->m_nChainTip = frames;
                cell->m_strItemText2 = std::string(name) + "<0>";
                cell->m_strItemText1 = std::string(name) + "<" + std::to_string(frames - 1) + ">";
                doc.m_rowList.push_back(std::move(cell));
            }
        }
        // The swimming pane measures its cells, the others the frames' rows.
        const WorkRows rows(doc, kind == Swimming);
        CCiliaViewLogic view(doc);  // its sequence step measures the frames
        // The .mp4's frame 2 is the loaded row's picture.
        const std::string loaded = (dir / "a.mp4").string();
        ASSERT_GT(doc.OpenImageSource(loaded), 2);
        ASSERT_TRUE(doc.SeekSourceFrame(2));
        ASSERT_TRUE(view.LoadImage(nullptr, 1));
        auto shownLevel = [&] {
            const CDib* shown = view.GetDisplayedImage();
            return shown && !shown->IsEmpty() ? int(shown->RowPtr(12)[10 * shown->PixelBytes()])
                                              : -1;
        };
        ASSERT_NEAR(shownLevel(), mp4[2], 1);
        std::unique_ptr<QWidget> pane;
        ui.messages.clear();
        ModalScript script;
        if (kind == Bending) {
            theProcessParams.average_along_flagellum = 1;
            BendingItem(doc.m_params) = 4;
            pane = std::make_unique<CCalcView>(doc, &parent);
        } else if (kind == Figures) {
            pane = std::make_unique<CCalcViewD>(doc, &parent);
            for (int id : {1267, 1288}) {  // 点, 輝度平均
                auto* radio = Control<QRadioButton>(pane.get(), id);
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            }
        } else {
            doc.m_params.movie_calc_item = SWIM_BRIGHTNESS;
            pane = std::make_unique<CCalcViewM>(doc, &parent);
            script.Then<CDialogBrightFigure>([](CDialogBrightFigure& d) { d.accept(); });
        }
        const fs::path result = dir / ("r" + std::to_string(kind) + ".csv");
        script.Then<CFileOutput>([&](CFileOutput& d) {
            d.SeparatorGroup()->button(SEP_COMMA)->click();
            TypePathAndReturn(d, result);
        });
        QTest::mouseClick(Control<QPushButton>(pane.get(), 1033), Qt::LeftButton);
        ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(result); }, 20000));
        ASSERT_TRUE(testsupport::WaitFor([&] { return doc.m_bFrameRunFlag == 0; }));
        std::vector<double> values = MeasuredValues(result);
        std::sort(values.begin(), values.end());
        ASSERT_EQ(values.size(), truth.size()) << testsupport::ReadFile(result);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], truth[i], 1) << i;
        EXPECT_NEAR(shownLevel(), mp4[2], 1) << "the view shows a frame of the run";
        EXPECT_EQ(doc.GetOpenSourceName(), loaded);
        EXPECT_EQ(doc.m_llMovieCurrent, 2);
        // Only the count of the rows and the report of the written file.
        for (const auto& m : ui.messages)
            if (m.text.find("items checked") == std::string::npos &&
                m.text.rfind("計算結果書き込み正常終了", 0) != 0)
                ADD_FAILURE() << m.caption << ": " << m.text;
        doc.CloseAllSources();
    }
}

// The close of the main window during each pane's own run over rows (the sequence the main
// window runs, with a document whose questions are recorded): the run ends as its 中止 ends it
// before anything is asked. Its result-file dialog comes with the run over and writes the rows
// measured so far; the question comes after, with the progress gone, and the pane takes its
// commands again.
TEST_F(PaneWindowTest, TheCloseEndsEachPanesRunBeforeItAsks)
{
    testsupport::TempDir dir;
    GreyBmp(dir / "f.bmp", 120);
    doc.m_strInputDir = dir.Path().string() + "/";
    doc.m_strPointName = "cells.zvh";
    constexpr int kRows = 400;
    enum Pane { Bending, Figures, Swimming };
    for (const Pane kind : {Bending, Figures, Swimming}) {
        SCOPED_TRACE(kind);
        doc.m_rowList.clear();
        for (int k = 0; k < kRows; ++k) {
            auto row = std::make_unique<CRowRecord>(kRowKindImage, "f.bmp", 100 + k, "");
            if (kind == Bending)
                for (int i = 0; i < 30; ++i)
                    row->m_chainPoints.push_back(Vec2(12000, 4000 + 1000 * i));
            if (kind == Figures)
                row->m_dots = {Vec2(12000, 10000)};
            doc.m_rowList.push_back(std::move(row));
        }
        if (kind == Swimming) {
            auto cell = std::make_unique<CRowRecord>(kRowKindImage, "*Cell_1", 1, "");
            cell->m_chainPoints.assign(kRows, Vec2(12000, 10000));
            cell->m_nChainTip = kRows;
            cell->m_strItemText2 = "f.bmp<100>";
            cell->m_strItemText1 = "f.bmp<" + std::to_string(100 + kRows - 1) + ">";
            doc.m_rowList.push_back(std::move(cell));
        }
        const WorkRows rows(doc, kind == Swimming);
        CCiliaViewLogic view(doc);
        std::unique_ptr<CCalcFormView> pane;
        ModalScript script;
        if (kind == Bending) {
            theProcessParams.average_along_flagellum = 1;
            BendingItem(doc.m_params) = 4;
            pane = std::make_unique<CCalcView>(doc, &parent);
        } else if (kind == Figures) {
            pane = std::make_unique<CCalcViewD>(doc, &parent);
            for (int id : {1267, 1288}) {  // 点, 輝度平均
                auto* radio = Control<QRadioButton>(pane.get(), id);
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            }
        } else {
            doc.m_params.movie_calc_item = SWIM_BRIGHTNESS;
            pane = std::make_unique<CCalcViewM>(doc, &parent);
            script.Then<CDialogBrightFigure>([](CDialogBrightFigure& d) { d.accept(); });
        }
        const fs::path result = dir / ("r" + std::to_string(kind) + ".csv");
        std::string atResultDialog;
        script.Then<CFileOutput>([&](CFileOutput& d) {
            atResultDialog = "run=" + std::to_string(doc.m_bFrameRunFlag) +
                             " progress=" + (pane->Progress()->isVisible() ? "shown" : "hidden");
            d.SeparatorGroup()->button(SEP_COMMA)->click();
            TypePathAndReturn(d, result);
        });
        QPushButton* calculate = Control<QPushButton>(pane.get(), 1033);
        QTest::mouseClick(calculate, Qt::LeftButton);
        ASSERT_TRUE(testsupport::WaitFor([&] {
            return pane->Progress() &&
                   pane->Progress()->ItemText()->text().trimmed().toInt() >= 102;
        }));
        ASSERT_EQ(doc.m_bFrameRunFlag, 1);

        struct Steps : CCloseSteps {
            std::function<std::string()> state;
            std::string asked;
            void RemovePendingSteps() override {}
            void SaveFrameSettings() override {}
            bool CanCloseFrame() override
            {
                asked = state();
                return false;
            }
        } steps;
        steps.state = [&] {
            return "run=" + std::to_string(doc.m_bFrameRunFlag) +
                   " progress=" + (pane->Progress()->isVisible() ? "shown" : "hidden") +
                   " result=" + (fs::exists(result) ? "written" : "none") +
                   " pane=" + (calculate->isEnabled() ? "enabled" : "waiting");
        };
        EXPECT_FALSE(RunCloseSequence(doc, DocExtras(), steps, {}));
        EXPECT_EQ(atResultDialog, "run=0 progress=hidden");
        EXPECT_EQ(steps.asked, "run=0 progress=hidden result=written pane=enabled");
        EXPECT_EQ(script.Pending(), 0);
        const std::vector<double> measured = MeasuredValues(result);
        EXPECT_GE(measured.size(), 1u) << testsupport::ReadFile(result);
        EXPECT_LT(measured.size(), std::size_t{kRows}) << testsupport::ReadFile(result);
        // The run stays ended: nothing more is measured or written.
        const std::string written = testsupport::ReadFile(result);
        QTest::qWait(50);
        EXPECT_EQ(testsupport::ReadFile(result), written);
        EXPECT_EQ(AppState().m_bFrameRunGoing, 0);
    }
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

namespace {

// The program on an image row, with Scale figures drawn on it by the mouse as a user draws them.
struct ScaleDrawing : CalcPanesInFrame {
    // A point file of one blank 200 x 150 image, opened in the main window as a user's is.
    void StartWithOneImage()
    {
        ASSERT_TRUE(testsupport::WriteBlankBmp(dir / "s.bmp", 200, 150));
        testsupport::WriteFile(dir / "s.zvh",
                               "[scale = 1]\r\ndata number    number of points\r\n"
                               "         1              0 [s.bmp ]\r\n");
        ASSERT_TRUE(Start({QString::fromStdString((dir / "s.zvh").string())}));
        Frame().resize(1400, 900);
        Frame().show();
        Spin(20);
    }
    // The row double-clicked in the row list: its image loads.
    void LoadTheRow()
    {
        auto* rows = Frame().findChild<CZorvelView*>();
        ASSERT_NE(rows, nullptr);
        const QRect cell =
            rows->visualRect(rows->model()->index(0, rows->horizontalHeader()->logicalIndex(1)));
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(rows->Logic().m_nLoadedRow, 0);
        ASSERT_TRUE(Doc().m_bImageLoaded);
        ASSERT_EQ(UnitScaleInverse, 0.001);
    }
    CCiliaView* ImageView()
    {
        return qobject_cast<CCiliaView*>(Frame().View(FrameView::ImageView));
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* viewport = ImageView()->viewport();
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // The viewport point of a logical view point of the image view.
    QPoint FromLogical(ViewPoint p)
    {
        return QPoint(p.x - ImageView()->horizontalScrollBar()->value(),
                      p.y - ImageView()->verticalScrollBar()->value());
    }
    void Drag(QPoint from, std::initializer_list<QPoint> steps)
    {
        Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QPoint last = from;
        for (QPoint step : steps) {
            last += step;
            Mouse(QEvent::MouseMove, last, Qt::NoButton, Qt::LeftButton);
        }
        Mouse(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
    }
    // The Scale tool drawn as a ruler, in one drag: a single bar from `from` across `length`
    // view pixels. Returns the figure drawn.
    CElement* DrawBar(QPoint from, int length)
    {
        ClickBarButton("For moving cells", ID_FIG_SCALE);
        Drag(from, {QPoint(length / 2, 0), QPoint(length - length / 2, 0)});
        CFigureList* list = Doc().GetFigureList(ID_FIG_SCALE, LAYER_BMP);
        return list && !list->empty() ? (*list)[list->size() - 1] : nullptr;
    }
    // The width handle of a Scale pulled down by `width` view pixels: the first move takes
    // hold, the next ones pull it.
    void PullSecondBar(CElement* figure, int width)
    {
        const QPoint handle = FromLogical(ImageView()->Cilia().Edit().HandlePointOf(figure));
        Drag(handle, {QPoint(0, 2), QPoint(0, width / 2), QPoint(0, width - width / 2)});
    }
    // A bar from `from` across `length` view pixels, then its second bar pulled out by `width`
    // view pixels. Returns the figure drawn.
    CElement* DrawScale(QPoint from, int length, int width)
    {
        CElement* figure = DrawBar(from, length);
        if (figure)
            PullSecondBar(figure, width);
        return figure;
    }
    // Space's command, its question answered Yes and the scale dialog answered as a user does:
    // `length` typed over the preset one, the averaging box clicked to `average`, Enter.
    void Register(const char* length, bool average)
    {
        ModalScript script;
        script
            .Then<CDialogRegisterConfirm>(
                [](CDialogRegisterConfirm& d) { QTest::mouseClick(d.YesButton(), Qt::LeftButton); })
            .Then<CScaleUnitDialog>([=](CScaleUnitDialog& d) {
                if (d.AverageCheck()->isChecked() != average)
                    QTest::mouseClick(d.AverageCheck(), Qt::LeftButton, {},
                                      QPoint(4, d.AverageCheck()->height() / 2));
                EXPECT_EQ(d.AverageCheck()->isChecked(), average);
                d.LengthEdit()->setFocus();
                QTest::keyClick(d.LengthEdit(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(d.LengthEdit(), QString::fromUtf8(length));
                QTest::keyClick(d.LengthEdit(), Qt::Key_Return);
            });
        Trigger(ID_CMD_DO_INPUT);
    }
};

}  // namespace

// Two scale bars drawn and registered with averaging off: the last one drawn, the latest
// measurement as the dialog's note says, calibrates the bending pane; with averaging on, after
// the first bar is widened, both do.
TEST_F(ScaleDrawing, TheLastScaleBarDrawnCalibratesWithoutAveraging)
{
    ASSERT_NO_FATAL_FAILURE(StartWithOneImage());
    Frame().SwitchToolPane(6);
    ASSERT_NO_FATAL_FAILURE(LoadTheRow());

    CElement* first = DrawScale(FromLogical({20, 20}), 40, 16);
    CElement* second = DrawScale(FromLogical({20, 80}), 40, 40);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(Doc().GetFigureList(ID_FIG_SCALE, LAYER_BMP)->size(), 2u);
    const double w1 = first->GetWidth(), w2 = second->GetWidth();
    ASSERT_GT(w1, 5.0);
    ASSERT_GT(w2, w1 + 10.0);

    Register("5", false);
    EXPECT_EQ(Frame().ToolPaneKind(), 6);
    EXPECT_EQ(Doc().m_dScaleLength, 5.0);
    EXPECT_DOUBLE_EQ(Doc().m_params.scale, 5.0 * 0.001 / w2);

    // The first bar widened with "H_Expand" selects its kind again; registered with averaging,
    // both bars count.
    ClickBarButton("For moving cells", ID_CMD_SELECT_EXPAND + 3);
    const QPoint handle = FromLogical(ImageView()->Cilia().Edit().HandlePointOf(first));
    Drag(handle, {QPoint(0, 2), QPoint(0, 4), QPoint(0, 4)});
    const double w1b = first->GetWidth();
    ASSERT_NE(w1b, w1);
    Register("5", true);
    const double mean = (5.0 * 0.001 / w1b + 5.0 * 0.001 / w2) / 2.0;
    EXPECT_NEAR(Doc().m_params.scale, mean, mean * 1e-12);
}

namespace {

constexpr const char* kNoSecondBar =
    "Scale 設定エラー！！\nScale の２本目のバーが引き出されていません（バーの間隔 = 0）。\n"
    "スケールは変更しません。\nSelect_&_H-Expand で Scale のバーの中央をドラッグして\n"
    "２本目のバーを引き出し、もう一度 図形入力確定 をして下さい。\n";
constexpr const char* kOneOfTwoWithoutSecondBar =
    "Scale 設定エラー！！\n平均する Scale 2 個のうち 1 個は\n"
    "２本目のバーが引き出されていません（バーの間隔 = 0）。\nスケールは変更しません。\n"
    "Select_&_H-Expand でその Scale のバーの中央をドラッグして\n"
    "２本目のバーを引き出すか、その Scale を消してから、\nもう一度 図形入力確定 をして下さい。\n";

// The value "Scale (&S)" shows in the tool pane of `kind`, reached through its window-menu
// command as a user does.
double PaneScale(ScaleDrawing& t, int kind)
{
    t.Trigger(FindPaneKind(kind)->command);
    auto* pane = qobject_cast<CCalcFormView*>(t.Frame().ToolPaneWidget());
    if (!pane || t.Frame().ToolPaneKind() != kind)
        return -1.0;
    return pane->ControlAs<QLineEdit>(IDC_SCALE)->text().toDouble();
}

}  // namespace

// A Scale drawn as a ruler, in one drag, is a single bar: 図形入力確定 and L typed then say
// that its second bar must be pulled out, and the scale stays in the document and in both
// calculation panes. Pulled out as the message says, the same figure calibrates. With
// averaging on, one such bar among those averaged is named the same way.
TEST_F(ScaleDrawing, AScaleDrawnInOneDragSaysToPullOutTheSecondBarAndLeavesTheScale)
{
    ASSERT_NO_FATAL_FAILURE(StartWithOneImage());
    // The scale the user set earlier: typed into the bending pane's "Scale (&S)" and 設定.
    Trigger(FindPaneKind(0)->command);
    auto* bending = qobject_cast<CCalcFormView*>(Frame().ToolPaneWidget());
    ASSERT_NE(bending, nullptr);
    QLineEdit* scaleEdit = bending->ControlAs<QLineEdit>(IDC_SCALE);
    scaleEdit->setFocus();
    QTest::keyClick(scaleEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(scaleEdit, "0.25");
    QTest::mouseClick(bending->ControlAs<QPushButton>(IDC_SETTINGS), Qt::LeftButton);
    ASSERT_EQ(Doc().m_params.scale, 0.25);
    Trigger(FindPaneKind(6)->command);
    ASSERT_NO_FATAL_FAILURE(LoadTheRow());

    CElement* ruler = DrawBar(FromLogical({20, 20}), 40);
    ASSERT_NE(ruler, nullptr);
    ASSERT_EQ(ruler->GetWidth(), 0.0);
    ui->messages.clear();
    Register("10000", false);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, kNoSecondBar);
    EXPECT_EQ(ui->messages[0].icon, platform::Icon::Warning);
    EXPECT_EQ(Frame().ToolPaneKind(), 6);
    EXPECT_EQ(Doc().m_dScaleLength, 10000.0);
    EXPECT_EQ(Doc().m_params.scale, 0.25);
    EXPECT_EQ(PaneScale(*this, 6), 0.25);
    EXPECT_EQ(PaneScale(*this, 0), 0.25);
    EXPECT_EQ(PaneScale(*this, 6), 0.25);

    // A second Scale pulled out properly, registered with averaging: the ruler is among those
    // averaged, so the mean is refused with the same advice.
    CElement* proper = DrawScale(FromLogical({20, 80}), 40, 30);
    ASSERT_NE(proper, nullptr);
    ASSERT_GT(proper->GetWidth(), 10.0);
    ui->messages.clear();
    Register("10000", true);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, kOneOfTwoWithoutSecondBar);
    EXPECT_EQ(Doc().m_params.scale, 0.25);
    EXPECT_EQ(PaneScale(*this, 6), 0.25);

    // The ruler's second bar pulled out with Select_&_H-Expand, as the message says: both
    // Scales now calibrate, silently.
    ClickBarButton("For moving cells", ID_CMD_SELECT_EXPAND + 3);
    PullSecondBar(ruler, 20);
    const double w1 = ruler->GetWidth(), w2 = proper->GetWidth();
    ASSERT_GT(w1, 5.0);
    ui->messages.clear();
    Register("10000", true);
    EXPECT_TRUE(ui->messages.empty()) << ui->messages[0].text;
    const double mean = (10000 * 0.001 / w1 + 10000 * 0.001 / w2) / 2.0;
    EXPECT_NEAR(Doc().m_params.scale, mean, mean * 1e-12);
    EXPECT_NEAR(PaneScale(*this, 0), mean, mean * 1e-5);
}

namespace {

// A point file of image rows, each with one dot at (10, 12) px.
void WriteDotRows(const fs::path& path, const std::vector<std::pair<int, std::string>>& rows)
{
    std::string text = "[scale = 1]\r\ndata number    number of points\r\n";
    for (const auto& [number, name] : rows) {
        text += platform::Format("%10d     %10d [%s ]\r\n", number, 1, name.c_str());
        text += "0: 10000 12000 d\r\n";
    }
    testsupport::WriteFile(path, text);
}

}  // namespace

// The drawn-figure brightness run as a user does it: the point file opened, the pane chosen in
// the window menu, the rows ticked with "Selected", "計算"; the program's commands are disabled
// while the run goes, and "中止" on its dialog writes the rows measured until then.
TEST_F(CalcPanesInFrame, FigureBrightnessRunInTheProgramIsWatchedAndAborted)
{
    REQUIRE_TOOL("convert");
    std::vector<std::pair<int, std::string>> rows;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bmp";
        GreyBmp(dir / name, 50 + 10 * i);
        rows.emplace_back(7 + i, name);
    }
    WriteDotRows(dir / "cells.zvh", rows);
    ASSERT_TRUE(Start({QString::fromStdString((dir / "cells.zvh").string())}));
    ASSERT_EQ(Doc().m_rowList.size(), 7u);  // the five rows and the two special ones
    Trigger(FindPaneKind(6)->command);
    auto* pane = qobject_cast<CCalcViewD*>(Frame().ToolPaneWidget());
    ASSERT_NE(pane, nullptr);
    pane->findChild<QRadioButton*>("1267")->click();  // 点
    pane->findChild<QRadioButton*>("1288")->click();  // 輝度平均
    pane->findChild<QCheckBox*>("1050")->click();     // Selected
    Doc().m_strInputDir = dir.Path().string() + "/";
    FrameWatcher watcher(
        Doc(), [pane] { return pane->Progress(); }, 3);
    ModalScript script;
    script.Then<CFileOutput>([&](CFileOutput& d) {
        d.FileNameEdit()->setText(QString::fromStdString((dir / "r.csv").string()));
        d.accept();
    });
    pane->findChild<QPushButton*>("1033")->click();
    ASSERT_TRUE(pane->Progress());
    EXPECT_TRUE(pane->Progress()->isVisible());
    EXPECT_EQ(pane->Progress()->FileText()->text(), "File: cells.zvh");
    // Opening, saving or switching the pane would pull the rows from under the run.
    for (int command : {static_cast<int>(ID_FILE_OPEN), static_cast<int>(ID_FILE_SAVE),
                        FindPaneKind(0)->command}) {
        Frame().Actions().Update(command);
        EXPECT_FALSE(Frame().Actions().Action(command)->isEnabled()) << command;
    }
    Frame().Actions().Update(ID_VIEW_GRAPH);
    EXPECT_TRUE(Frame().Actions().Action(ID_VIEW_GRAPH)->isEnabled());
    for (int i = 0; i < 300 && !fs::exists(dir / "r.csv"); ++i)
        Spin(10);
    ASSERT_TRUE(fs::exists(dir / "r.csv"));
    EXPECT_EQ(watcher.frames, (std::vector<std::string>{"f0.bmp", "f1.bmp", "f2.bmp"}));
    EXPECT_EQ(watcher.shown, 0);
    ASSERT_EQ(watcher.lines.size(), 3u);
    EXPECT_EQ(watcher.lines[2], "      9|40.0 %|File: cells.zvh");
    const std::vector<std::string> data = DataLines(dir / "r.csv");
    ASSERT_EQ(data.size(), 3u) << testsupport::ReadFile(dir / "r.csv");
    EXPECT_NE(data[2].find("70"), std::string::npos) << data[2];
    Frame().Actions().Update(ID_FILE_OPEN);
    EXPECT_TRUE(Frame().Actions().Action(ID_FILE_OPEN)->isEnabled());
    EXPECT_FALSE(pane->Progress()->isVisible());
    // The confirmation and the write's report, nothing else.
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].text, "5 items checked.\nHead item: 7\n");
    EXPECT_EQ(ui->messages[1].text.rfind("計算結果書き込み正常終了", 0), 0u)
        << ui->messages[1].text;
}

// A batch calculation of a brightness item measures each point file's rows under the list
// progress dialog, whose file line names the point file being measured, and shows none of the
// frames.
TEST_F(CalcPanesInFrame, BatchBrightnessRunNamesEachPointFileInItsDialog)
{
    REQUIRE_TOOL("convert");
    for (int i = 0; i < 3; ++i)
        GreyBmp(dir / ("f" + std::to_string(i) + ".bmp"), 50 + 10 * i);
    WriteDotRows(dir / "a.zvh", {{1, "f0.bmp"}, {2, "f1.bmp"}});
    WriteDotRows(dir / "b.zvh", {{3, "f2.bmp"}});
    const fs::path out = dir / "out";
    fs::create_directories(out);
    ASSERT_TRUE(Start());
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    const TextPair pair{dir.Path().string() + "/", "*.zvh"};
    Doc().m_strInputDir = pair.first;
    Doc().m_strInputFilter = pair.second;
    Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return !list->Model().Listing() && list->Model().rowCount() == 2; }));
    auto dialog = []() -> CDialogListProgress* {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<CDialogListProgress*>(w))
                return d;
        return nullptr;
    };
    FrameWatcher watcher(Doc(), dialog, 0);
    {
        ModalScript script;
        script
            .Then<CDialogBatchItems>([](CDialogBatchItems& d) {
                d.Group(0)->button(0)->click();   // 点
                d.Group(1)->button(12)->click();  // 輝度平均
                d.accept();
            })
            .Then<CDialogBatchParams>([](CDialogBatchParams& d) { d.accept(); })
            .Then<CFileOutput>([&](CFileOutput& d) {
                d.OneFileCheck()->setChecked(false);
                d.FileNameEdit()->setText(QString::fromStdString((out / "a_br.csv").string()));
                d.accept();
            });
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("全選択＋計算"),
                                                         QString::fromUtf8("一般図形")));
        ASSERT_TRUE(testsupport::WaitFor([&] { return !list->BatchRunning(); }));
    }
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    EXPECT_EQ(watcher.frames, (std::vector<std::string>{"f0.bmp", "f1.bmp", "f2.bmp"}));
    EXPECT_EQ(watcher.shown, 0);
    EXPECT_EQ(watcher.lines,
              (std::vector<std::string>{"      1| 0.0 %|File: a.zvh", "      2|50.0 %|File: a.zvh",
                                        "      3| 0.0 %|File: b.zvh"}));
    ASSERT_TRUE(fs::exists(out / "a_br.csv"));
    ASSERT_TRUE(fs::exists(out / "b_br.csv"));
    EXPECT_EQ(DataLines(out / "a_br.csv").size(), 2u) << testsupport::ReadFile(out / "a_br.csv");
    EXPECT_EQ(DataLines(out / "b_br.csv").size(), 1u) << testsupport::ReadFile(out / "b_br.csv");
    // The document's own name is back.
    EXPECT_EQ(Doc().GetPointFileName(), kNewPointFileName);
    ASSERT_TRUE(dialog());
    EXPECT_FALSE(dialog()->isVisible());
}

TEST_F(CalcPanesInFrame, PanesZeroAndSixAreTheCalculationPanes)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(Frame().ToolPaneKind(), 0);
    auto* bending = qobject_cast<CCalcView*>(Frame().ToolPaneWidget());
    ASSERT_NE(bending, nullptr);
    bending->findChild<QLineEdit*>("1039")->setText("12");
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
        // Without averaging the last bar drawn measures.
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
