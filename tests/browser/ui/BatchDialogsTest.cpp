// The batch windows: the progress dialog's run (modal, abort between files, Escape and close
// ignored, the end reported once), the conversion dialog's rules on its controls, and a whole
// conversion started from the input file list.

#include "browser/BatchConvert.h"
#include "browser/BatchRunner.h"
#include "browser/FileDialogLogic.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/FileListView.h"
#include "document/ZorvelDoc.h"
#include "figure/BoxSelect.h"
#include "figure/Dot.h"
#include "image/ArrangeRules.h"
#include "image/AviWriter.h"
#include "image/Dib.h"
#include "image/RGBquad.h"
#include "image/ProcessSettings.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/ImageFileDialogs.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/AppState.h"
#include "shell/CommandMap.h"
#include "shell/FolderHistory.h"
#include "widgets/ui/DialogTiffOptions.h"

#include "support/KeyAnsweredBoxes.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

using testsupport::WaitFor;

class SlowStep : public IBatchSequenceStep {
public:
    bool RunFile(const CBatchFile& file) override
    {
        files.push_back(file.input);
        return true;
    }
    void EndRun() override { ++ends; }
    std::vector<std::string> files;
    int ends = 0;
};

class UiGuard {
public:
    UiGuard() { m_previous = platform::SetUiHandler(&ui); }
    ~UiGuard() { platform::SetUiHandler(m_previous); }
    platform::RecordingUi ui;

private:
    platform::UiHandler* m_previous;
};

}  // namespace

TEST(BatchProgress, RunsOneFilePerTickAndStopsOnAbort)
{
    CDialogBatchProgress dialog;
    CBatchRunner runner;
    SlowStep step;
    runner.m_pStep = &step;
    runner.SetUpConversion("/in/", std::vector<std::string>(50, "a.bmp"), 50, 1, 0, "/out/", "x",
                           "", ".bmp", 0, 0, 0);
    int done = 0;
    dialog.Run(runner, [&] { ++done; });
    EXPECT_TRUE(dialog.Running());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Conv image");
    // Beside the other windows, not over them: the main window's close and its menu's end of
    // the program stay with the user.
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return step.files.size() >= 2; }));
    // Escape and the close box leave the run going; a second run is not started over it.
    dialog.reject();
    QCloseEvent close;
    QApplication::sendEvent(&dialog, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(dialog.Running());
    CBatchRunner other;
    other.SetUpConversion("/in/", {"a.bmp"}, 1, 1, 0, "/out/", "y", "", ".bmp", 0, 0, 0);
    dialog.Run(other, [&] { done += 100; });
    EXPECT_TRUE(dialog.AbortButton()->isEnabled());
    dialog.AbortButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !dialog.Running(); }));
    EXPECT_EQ(done, 1);
    EXPECT_LT(step.files.size(), 50u);
    EXPECT_EQ(step.ends, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.PercentLabel()->text().endsWith("%"));
}

TEST(BatchProgress, ARunThatCannotBeginNeverShowsTheWindow)
{
    UiGuard guard;
    CDialogBatchProgress dialog;
    CBatchRunner runner;
    runner.SetUp("/in/", {}, 0, "/out/", "", "txt");
    int done = 0;
    dialog.Run(runner, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Running());
}

TEST(FileDialogConv, ControlsFollowTheRules)
{
    const CProcessSettings saved = theProcessSettings;
    CFileDialogConv dlg(QStringLiteral("cell_000.bmp"), 1, nullptr, nullptr);
    dlg.m_s.m_bMonochrome = 1;
    dlg.m_s.PresetRange(100, 0);
    dlg.m_s.m_nExistPolicy = 2;  // a choice kept from before does not come back
    dlg.show();
    ASSERT_TRUE(dlg.Control(1252)->isEnabled());
    EXPECT_EQ(dlg.findChild<QLabel*>("c1146")->text(), "Input:  100 frames");
    // Without monochrome conversion there is no field separation.
    dlg.Check(1252)->click();
    EXPECT_EQ(dlg.m_s.m_nFrameCount, 200);
    dlg.Check(1145)->click();
    EXPECT_EQ(dlg.m_s.m_bMonochrome, 0);
    EXPECT_EQ(dlg.m_s.m_bFieldSplit, 0);
    EXPECT_EQ(dlg.m_s.m_nFrameCount, 100);
    EXPECT_FALSE(dlg.Control(1252)->isEnabled());
    EXPECT_FALSE(dlg.Check(1252)->isChecked());
    // The range from the count typed.
    dlg.Edit(1246)->setText("3");
    emit dlg.Edit(1246)->editingFinished();
    dlg.Edit(1248)->setText("50");
    emit dlg.Edit(1248)->editingFinished();
    EXPECT_EQ(dlg.Edit(1441)->text(), "99");
    EXPECT_EQ(dlg.Edit(1248)->text(), "34");
    // A trail enables the division controls.
    EXPECT_FALSE(dlg.Control(1208)->isEnabled());
    dlg.Check(1206)->click();
    EXPECT_TRUE(dlg.Control(1208)->isEnabled());
    dlg.Check(1207)->click();
    EXPECT_FALSE(dlg.Check(1206)->isChecked());
    // Field 1 replaced by the next frame's takes every frame: no interval then.
    dlg.Edit(1246)->setText("1");
    emit dlg.Edit(1246)->editingFinished();
    ASSERT_TRUE(dlg.Control(1227)->isEnabled());
    EXPECT_TRUE(dlg.Control(1246)->isEnabled());
    dlg.Check(1227)->click();
    EXPECT_FALSE(dlg.Control(1246)->isEnabled());
    dlg.Check(1227)->click();
    EXPECT_TRUE(dlg.Control(1246)->isEnabled());
    // The existing-file choice opens on "すべて上書き".
    EXPECT_TRUE(dlg.findChild<QWidget*>("c1154")->property("checked").toBool());
    dlg.hide();
    theProcessSettings = saved;
}

// A click with a rule of its own (モノクロ化, 明るい物体, 暗い物体) leaves every other choice as
// the user made it; the division's own options follow 齣区切; a range entry that is no number is
// refused with the data exchange's message and left for the user to mend.
TEST(FileDialogConv, ClicksKeepTheOtherChoices)
{
    UiGuard guard;
    const CProcessSettings saved = theProcessSettings;
    const CConversionOptions savedOptions = theConversionOptions;
    theProcessSettings.SubtractBackground = 0;
    theProcessSettings.MarkStart = theProcessSettings.MarkEnd = 0;
    theConversionOptions.DrawShownFigures = 0;
    theProcessSettings.ColorCoding = 0;
    TempDir out;
    CFileDialogConv dlg(QStringLiteral("cell_000.bmp"), 1, nullptr, nullptr);
    dlg.m_s.m_bMonochrome = 1;
    dlg.m_s.m_bBoxCutOutEnabled = 1;
    dlg.m_s.m_bBackgroundEnabled = 1;
    dlg.m_bFigureDisplay = 1;
    dlg.m_s.PresetRange(100, 0);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    const auto radio = [&](int id) {
        return dlg.findChild<QRadioButton*>(QStringLiteral("c%1").arg(id));
    };
    // Choices that have no handler of their own.
    for (int id : {1144, 1177, 1113, 1257, 1297})
        dlg.Check(id)->click();
    dlg.Check(1256)->click();
    dlg.Check(1510)->click();
    dlg.findChild<QComboBox*>("c1404")->setCurrentIndex(2);
    radio(1156)->click();
    radio(1202)->click();
    // The trail and its marks.
    dlg.Check(1206)->click();
    ASSERT_TRUE(dlg.Control(1564)->isEnabled());
    dlg.Check(1564)->click();
    radio(1568)->click();
    dlg.Check(1567)->click();
    radio(1571)->click();
    dlg.Check(1578)->click();
    // The division's options come with the trail, then follow 齣区切.
    ASSERT_TRUE(dlg.Control(1208)->isEnabled());
    EXPECT_TRUE(dlg.Control(1209)->isEnabled());
    EXPECT_TRUE(dlg.Control(1442)->isEnabled());
    dlg.Check(1208)->click();
    EXPECT_TRUE(dlg.Control(1209)->isEnabled());
    EXPECT_TRUE(dlg.Control(1442)->isEnabled());
    dlg.Check(1209)->click();
    dlg.Check(1208)->click();
    EXPECT_FALSE(dlg.Control(1209)->isEnabled());
    EXPECT_FALSE(dlg.Control(1442)->isEnabled());
    dlg.Check(1208)->click();
    // Clicks with rules of their own: bright off and on again, monochrome off and on.
    dlg.Check(1206)->click();
    dlg.Check(1206)->click();
    dlg.Check(1145)->click();
    dlg.Check(1145)->click();
    for (int id : {1144, 1177, 1256, 1510, 1257, 1297, 1206, 1208, 1209})
        EXPECT_TRUE(dlg.Check(id)->isChecked()) << id;
    EXPECT_FALSE(dlg.Check(1113)->isChecked());  // monochrome off cleared the cut-out
    EXPECT_EQ(dlg.findChild<QComboBox*>("c1404")->currentIndex(), 2);
    EXPECT_TRUE(radio(1156)->isChecked());
    EXPECT_TRUE(radio(1202)->isChecked());
    EXPECT_TRUE(radio(1568)->isChecked());
    EXPECT_TRUE(radio(1571)->isChecked());
    dlg.Check(1113)->click();
    dlg.Check(1564)->click();
    dlg.Check(1567)->click();
    dlg.Check(1578)->click();
    dlg.Check(1207)->click();  // dark: the bright object's RGB goes
    for (int id : {1144, 1177, 1113, 1256, 1510, 1257, 1297, 1207, 1208, 1209, 1564, 1567})
        EXPECT_TRUE(dlg.Check(id)->isChecked()) << id;
    EXPECT_FALSE(dlg.Check(1578)->isChecked());

    // A range entry that is no number.
    EXPECT_TRUE(guard.ui.messages.empty());
    QLineEdit* count = dlg.Edit(1248);
    count->setFocus(Qt::MouseFocusReason);
    count->selectAll();
    QTest::keyClicks(count, "abc");
    QTest::keyClick(count, Qt::Key_Tab);
    ASSERT_EQ(guard.ui.messages.size(), 1u);
    EXPECT_EQ(guard.ui.messages[0].text, "整数を入力してください。");
    EXPECT_EQ(count->text(), "abc");
    // OK refuses it too, without a second word for it; mended, the run takes every choice.
    dlg.setDirectory(QString::fromStdString(out.Path().string()));
    dlg.FileNameEdit()->setText(QString::fromStdString((out / "cell_000.bmp").string()));
    dlg.accept();
    EXPECT_EQ(guard.ui.messages.size(), 1u);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(count->hasFocus());
    count->setText("40");
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const CConvSettings& s = dlg.m_s;
    EXPECT_EQ(s.m_nFrameCount, 40);
    EXPECT_EQ(s.m_bBrightness, 1);
    EXPECT_EQ(s.m_bInvert, 1);
    EXPECT_EQ(s.m_bBoxCutOut, 1);
    EXPECT_EQ(s.m_bLoadArrangement, 1);
    EXPECT_EQ(s.m_bDarkTrail, 1);
    EXPECT_EQ(s.m_bOutputEachDivision, 1);
    EXPECT_EQ(s.m_nWidthRescale, 2);
    EXPECT_EQ(s.m_nExistPolicy, 2);
    EXPECT_EQ(s.m_nTiffOrder, 1);
    EXPECT_EQ(theProcessSettings.MarkStartColor, 2);
    EXPECT_EQ(theProcessSettings.MarkEndColor, 1);
    EXPECT_EQ(theConversionOptions.DrawShownFigures, 1);
    theProcessSettings = saved;
    theConversionOptions = savedOptions;
}

// 齣区切 (1208), 区切毎に出力 (1209) and the frames of a division (1442), clicked as a user clicks:
// the trail rule (at the opening and after モノクロ化, 明るい物体, 暗い物体) enables all three
// exactly while a trail is chosen, 齣区切 then takes its two options along, and the field-1
// replacement switches them off and, unticked, gives 齣区切 and 区切毎に出力 back.
TEST(FileDialogConv, TheDivisionControlsFollowTheTrailAndTheirOwnChecks)
{
    UiGuard guard;
    const CProcessSettings saved = theProcessSettings;
    const CConversionOptions savedOptions = theConversionOptions;
    struct Case {
        const char* name;
        int keptTrail;  // the trail the dialog is preset with: 1 bright, -1 dark
        std::vector<int> clicks;
        bool division, each, frames;  // 1208, 1209, 1442 enabled
    };
    const Case cases[] = {
        {"opened without a trail", 0, {}, false, false, false},
        {"opened with a kept trail", 1, {}, true, true, true},
        {"opened with a kept dark trail", -1, {}, true, true, true},
        {"bright ticked", 0, {1206}, true, true, true},
        {"bright, division on", 0, {1206, 1208}, true, true, true},
        {"bright, division on and off", 0, {1206, 1208, 1208}, true, false, false},
        {"division off, then dark", 0, {1206, 1208, 1208, 1207}, true, true, true},
        {"division off, then monochrome", 1, {1208, 1208, 1145}, true, true, true},
        {"dark ticked and unticked", 0, {1207, 1207}, false, false, false},
        {"kept trail unticked", 1, {1206}, false, false, false},
        {"field 1 replaced", 1, {1227}, false, false, false},
        {"field 1 replaced and back", 1, {1227, 1227}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theProcessSettings.SubtractBackground = 0;
        CFileDialogConv dlg(QStringLiteral("cell_000.bmp"), 1, nullptr, nullptr);
        dlg.m_s.m_bMonochrome = 1;
        dlg.m_s.PresetRange(20, 0);
        dlg.m_s.m_bBrightTrail = c.keptTrail == 1;
        dlg.m_s.m_bDarkTrail = c.keptTrail == -1;
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        for (int id : c.clicks) {
            QCheckBox* box = dlg.Check(id);
            ASSERT_TRUE(box->isEnabled()) << id;
            // On the indicator: a check box is wider than its label.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        EXPECT_EQ(dlg.Control(1208)->isEnabled(), c.division);
        EXPECT_EQ(dlg.Control(1209)->isEnabled(), c.each);
        EXPECT_EQ(dlg.Control(1442)->isEnabled(), c.frames);
        dlg.hide();
    }
    for (const auto& m : guard.ui.messages)
        ADD_FAILURE() << m.text;
    theProcessSettings = saved;
    theConversionOptions = savedOptions;
}

// マーク閾値 takes a number from 5 to 90 when it is left with Tab or Return: a non-number gets
// the data exchange's message and stays selected for correction, a number outside the range gets
// the dialog's own and the previous value comes back, each message once. The Return that
// finished a refused entry goes no further: the dialog stays open.
TEST(FileDialogConv, MarkThresholdTakesANumberInItsRange)
{
    KeyAnsweredBoxes boxes;
    const CProcessSettings saved = theProcessSettings;
    theProcessSettings.MarkThreshold = 25.0;
    CFileDialogConv dlg(QStringLiteral("cell_000.bmp"), 1, nullptr, nullptr);
    dlg.m_s.PresetRange(10, 0);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QLineEdit* threshold = dlg.Edit(1534);
    ASSERT_EQ(threshold->text(), "25");
    struct Case {
        const char* typed;
        Qt::Key leave;
        const char* message;  // none: taken
        double kept;
    };
    const char* const number = "数値を入力してください。";
    const Case cases[] = {
        {"abc", Qt::Key_Tab, number, 25.0},
        {"1e999", Qt::Key_Tab, number, 25.0},
        {"95", Qt::Key_Tab, kMarkThresholdRangeMessage, 25.0},
        {"40.5", Qt::Key_Tab, nullptr, 40.5},
        {"", Qt::Key_Tab, number, 40.5},
        {"2O", Qt::Key_Return, number, 40.5},
        {"4.9", Qt::Key_Return, kMarkThresholdRangeMessage, 40.5},
        {"", Qt::Key_Enter, number, 40.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.leave == Qt::Key_Tab ? " Tab" : " Return"));
        boxes.texts.clear();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));  // back from a box
        QTest::mouseClick(threshold, Qt::LeftButton);
        QTest::keyClick(threshold, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(threshold, Qt::Key_Delete);
        QTest::keyClicks(threshold, QString::fromUtf8(c.typed));
        QTest::keyClick(threshold, c.leave);
        if (c.message)
            EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(theProcessSettings.MarkThreshold, c.kept);
        if (c.message == number) {
            // No number: the entry stays, selected for correction.
            EXPECT_EQ(threshold->text(), QString::fromUtf8(c.typed));
            EXPECT_EQ(threshold->selectedText(), threshold->text());
            EXPECT_EQ(dlg.focusWidget(), threshold);
        } else {
            EXPECT_EQ(threshold->text().toDouble(), c.kept);
        }
        ASSERT_TRUE(dlg.isVisible());
    }
    dlg.hide();
    theProcessSettings = saved;
}

TEST(FinpBatch, ConvertsTheSelectionAndReportsTheOutputFolder)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("identify");
    UiGuard guard;
    TempDir in, out;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(
            testsupport::RunTool({"convert", "-size", "16x12", "xc:gray" + std::to_string(10 * i),
                                  (in / ("cell00" + std::to_string(i) + ".bmp")).string()})
                .exitCode,
            0);
    CZorvelDoc doc;
    // The image view takes each file of the conversion.
    CZoomViewHost host;
    CCiliaViewLogic view(doc);
    view.SetHost(&host);
    view.OnInitialUpdate();
    CFinpView list(doc);
    const TextPair pair{in.Path().string() + "/", "*.bmp"};
    doc.m_strInputDir = pair.first;
    doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    ASSERT_TRUE(WaitFor([&] { return !list.Model().Listing() && list.Model().rowCount() == 4; }));
    list.SelectAll();
    std::vector<std::string> folders;
    struct Recorder : CDocObserver {
        std::vector<std::string>* folders;
        void OnUpdate(CDocObserver*, int hint, const HintPayload& p) override
        {
            if (hint == HINT_DOUT_SELECT_FOLDER)
                folders->push_back(HintAs<const TextPair*>(p)->first);
        }
    } recorder;
    recorder.folders = &folders;
    doc.AddObserver(&recorder);
    bool ended = false;
    {
        ModalScript script;
        script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
            EXPECT_EQ(dlg.m_s.m_nFrameCount, 4);
            dlg.setDirectory(QString::fromStdString(out.Path().string()));
            // JPEG chosen: the proposed name takes its extension.
            dlg.SetFilterIndex(2);
            emit dlg.filterSelected(dlg.selectedNameFilter());
            EXPECT_EQ(dlg.FileNameEdit()->text(), "cell_000.jpg");
            dlg.accept();
        });
        list.ProgressDialog();
        list.ConvertFiles(list.GetSelectedFileNames(), [&] { ended = true; });
        ASSERT_TRUE(WaitFor([&] { return ended; }));
    }
    doc.RemoveObserver(&recorder);
    for (const auto& m : guard.ui.messages)
        ADD_FAILURE() << m.text;
    for (int i = 0; i < 4; ++i) {
        const fs::path path = out / ("cell_00" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(testsupport::RunTool({"identify", path.string()}).exitCode, 0);
    }
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.back(), out.Path().string() + "/");
    EXPECT_FALSE(list.BatchRunning());
    view.SetHost(nullptr);
}

namespace {

// Input images in a folder of their own, all selected in the input file list, with an image
// view that takes each file of a conversion.
class ConversionBench {
public:
    explicit ConversionBench(int images) : m_list(m_doc)
    {
        for (int i = 0; i < images; ++i)
            EXPECT_EQ(testsupport::RunTool(
                          {"convert", "-size", "16x12", "xc:gray" + std::to_string(20 + 30 * i),
                           (m_in / ("cell00" + std::to_string(i) + ".bmp")).string()})
                          .exitCode,
                      0);
        m_view.SetHost(&m_host);
        m_view.OnInitialUpdate();
        const TextPair pair{m_in.Path().string() + "/", "*.bmp"};
        m_doc.m_strInputDir = pair.first;
        m_doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
        EXPECT_TRUE(WaitFor(
            [&] { return !m_list.Model().Listing() && m_list.Model().rowCount() == images; }));
        m_list.SelectAll();
    }
    ~ConversionBench() { m_view.SetHost(nullptr); }

    // Runs the list's conversion (a ModalScript answers its dialogs). False when it never ended.
    bool Convert()
    {
        bool ended = false;
        m_list.ProgressDialog();
        m_list.ConvertFiles(m_list.GetSelectedFileNames(), [&] { ended = true; });
        return WaitFor([&] { return ended; });
    }
    CFinpView& List() { return m_list; }
    CZorvelDoc& Doc() { return m_doc; }

private:
    TempDir m_in;
    CZorvelDoc m_doc;
    CZoomViewHost m_host;
    CCiliaViewLogic m_view{m_doc};
    CFinpView m_list;
};

// The names of the files in a folder, sorted.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The pages tiffinfo finds in a TIFF file.
int TiffPages(const fs::path& path)
{
    const std::string info = testsupport::RunTool({"tiffinfo", path.string()}).out;
    int pages = 0;
    for (std::size_t at = info.find("TIFF Directory"); at != std::string::npos;
         at = info.find("TIFF Directory", at + 1))
        ++pages;
    return pages;
}

QPushButton* ButtonNamed(QWidget& dialog, const char* text)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(text))
            return b;
    return nullptr;
}

}  // namespace

namespace {

// The image view's file-exists question, answered by the test and counted.
class AnsweringFileDialogs : public CImageFileDialogs {
public:
    bool AskOverwrite(const std::string&, const std::string&) override
    {
        ++asked;
        return answer;
    }
    std::optional<std::string> ChooseImageToRead(const std::string&) override
    {
        return std::nullopt;
    }
    bool ChooseImageToSave(ImageSaveChoice&) override { return false; }
    bool AskTiffOptions(int&, int&) override { return false; }
    bool answer = false;
    int asked = 0;
};

// The convert command (32807), as the main menu's item or the tool bar's button gives it to the
// input list; false when it is greyed.
bool ChooseConvert(CFinpView& list)
{
    CCommandMap map;
    list.RegisterCommands(map);
    return map.Execute(32807);
}

}  // namespace

// The conversion dialog offers "すべて上書き" at every opening, whatever was chosen the time
// before, and the run follows the choice made: "中止する" leaves an existing output as it was
// and ends there, "その時点でお伺い" asks (no keeps the file), "すべて上書き" replaces it.
TEST(FinpBatch, EachOpeningOffersOverwriteAllAndTheRunFollowsTheChoice)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("identify");
    UiGuard guard;
    TempDir out;
    AnsweringFileDialogs asking;
    CImageFileDialogs* previousDialogs = SetImageFileDialogs(&asking);
    const CConversionOptions savedOptions = theConversionOptions;
    ConversionBench bench(3);
    CFinpView& list = bench.List();
    list.resize(400, 300);
    list.show();

    struct Run {
        int radio;  // the choice clicked (1154 leaves the one offered)
        bool answer;
        int asked;
        bool replaced;   // the existing second output
        bool thirdMade;  // the run went on past it
    };
    const Run runs[] = {
        {1156, false, 0, false, false},
        {1155, false, 1, false, false},
        {1155, true, 1, true, true},
        {1154, false, 0, true, true},
    };
    const fs::path second = out / "cell_001.bmp";
    const fs::path third = out / "cell_002.bmp";
    for (const Run& run : runs) {
        SCOPED_TRACE(run.radio);
        // Only the second output is there before the run: the dialog's own question about the
        // first name does not come up.
        fs::remove(out / "cell_000.bmp");
        fs::remove(third);
        testsupport::WriteFile(second, "old");
        asking.answer = run.answer;
        asking.asked = 0;
        bool offered = false, others = true;
        {
            ModalScript script;
            script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
                const auto radio = [&](int id) {
                    return dlg.findChild<QRadioButton*>(QStringLiteral("c%1").arg(id));
                };
                offered = radio(1154)->isChecked();
                others = radio(1155)->isChecked() || radio(1156)->isChecked();
                radio(run.radio)->click();
                dlg.setDirectory(QString::fromStdString(out.Path().string()));
                dlg.FileNameEdit()->setText(
                    QString::fromStdString((out / "cell_000.bmp").string()));
                dlg.accept();
            });
            ASSERT_TRUE(ChooseConvert(list));
            ASSERT_TRUE(WaitFor([&] { return !list.BatchRunning() && script.Pending() == 0; }));
        }
        EXPECT_TRUE(offered);
        EXPECT_FALSE(others);
        EXPECT_EQ(asking.asked, run.asked);
        ASSERT_TRUE(fs::exists(out / "cell_000.bmp"));
        EXPECT_EQ(testsupport::RunTool({"identify", (out / "cell_000.bmp").string()}).exitCode, 0);
        if (run.replaced)
            EXPECT_EQ(testsupport::RunTool({"identify", second.string()}).exitCode, 0);
        else
            EXPECT_EQ(testsupport::ReadFile(second), "old");
        EXPECT_EQ(fs::exists(third), run.thirdMade);
    }
    for (const auto& m : guard.ui.messages)
        ADD_FAILURE() << m.text;
    SetImageFileDialogs(previousDialogs);
    theConversionOptions = savedOptions;
}

// An input list that goes while its conversion runs ends the run first, as 中止 ends it: the
// outputs made so far stay, the conversion no longer counts as running, and what the command put
// aside for the run is back (its `after` has run).
TEST(FinpBatch, AListThatGoesDuringItsRunEndsTheRunFirst)
{
    REQUIRE_TOOL("convert");
    UiGuard guard;
    TempDir out;
    const CConversionOptions savedOptions = theConversionOptions;
    constexpr std::size_t kImages = 3;
    auto bench = std::make_unique<ConversionBench>(static_cast<int>(kImages));
    CFinpView& list = bench->List();
    bool ended = false;
    {
        ModalScript script;
        script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
            dlg.setDirectory(QString::fromStdString(out.Path().string()));
            dlg.FileNameEdit()->setText(QString::fromStdString((out / "cell_000.bmp").string()));
            dlg.accept();
        });
        list.ConvertFiles(list.GetSelectedFileNames(), [&] { ended = true; });
        ASSERT_TRUE(
            WaitFor([&] { return list.BatchRunning() && list.Runner()->m_nFilesDone >= 1; }));
    }
    bench.reset();
    EXPECT_TRUE(ended);
    EXPECT_EQ(theConversionOptions.BatchRunning, 0);
    const std::size_t written = FilesIn(out.Path()).size();
    EXPECT_GE(written, 1u);
    EXPECT_LT(written, kImages);
    for (const auto& m : guard.ui.messages)
        ADD_FAILURE() << m.text;
    theConversionOptions = savedOptions;
}

// The first conversion of an input list over a selection offers divisions of 50 files, or of
// the whole selection when it holds no more than that. The files are chosen with Ctrl+A and
// converted by the convert command; the dialog is left with Escape.
TEST(FinpBatch, TheFirstConversionOffersDivisionsOfFifty)
{
    struct Case {
        int files;
        const char* offered;
    };
    for (const Case c : {Case{60, "50"}, Case{50, "50"}, Case{40, "40"}}) {
        SCOPED_TRACE(c.files);
        UiGuard guard;
        TempDir in;
        for (int i = 0; i < c.files; ++i)
            std::ofstream(in / platform::Format("cell%03d.bmp", i));
        CZorvelDoc doc;
        CFinpView list(doc);
        list.resize(400, 300);
        list.show();
        const TextPair pair{in.Path().string() + "/", "*.bmp"};
        doc.m_strInputDir = pair.first;
        doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
        ASSERT_TRUE(
            WaitFor([&] { return !list.Model().Listing() && list.Model().rowCount() == c.files; }));
        list.Report()->setFocus();
        QTest::keyClick(list.Report(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(list.SelectedRows().size(), std::size_t(c.files));
        QString offered;
        {
            ModalScript script;
            script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
                offered = dlg.Edit(1442)->text();
                QTest::keyClick(&dlg, Qt::Key_Escape);
            });
            ASSERT_TRUE(ChooseConvert(list));
            ASSERT_TRUE(WaitFor([&] { return script.Pending() == 0; }));
        }
        EXPECT_EQ(offered.toStdString(), c.offered);
        EXPECT_EQ(list.m_nFramesPerDivision, 50);  // cancelled: the kept value stays
        for (const auto& m : guard.ui.messages)
            ADD_FAILURE() << m.text;
    }
}

// What the conversion takes from the document: a Box-Select presets the cut-out, shown figures
// allow drawing them, and brightness conversion uses the document's tone curve (the tone pane
// is told). Blocking and re-scaling of a pattern never carry over from an earlier run.
TEST(FinpBatch, ConversionTakesItsPresetsAndToneFromTheDocument)
{
    UiGuard guard;
    TempDir in, out;
    CDib image(16, 12, 8);
    image.SetColorTable(nullptr, 0);
    image.m_pixelKind = 1;
    image.m_colorFlag = 0;
    image.CreateSection();
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 16; ++c)
            image.RowPtr(r)[c] = static_cast<std::uint8_t>(40 + 10 * c);
    ASSERT_EQ(image.WriteTiff(in / "cell000.tif", 1), 1);
    CZorvelDoc doc;
    CZoomViewHost host;
    CCiliaViewLogic view(doc);
    view.SetHost(&host);
    view.OnInitialUpdate();
    CFinpView list(doc);
    const TextPair pair{in.Path().string() + "/", "*.tif"};
    doc.m_strInputDir = pair.first;
    doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    ASSERT_TRUE(WaitFor([&] { return !list.Model().Listing() && list.Model().rowCount() == 1; }));
    list.SelectAll();
    CParamRecord& p = doc.GetParamRecord();
    p.tone_base_i = 90;
    p.tone_base_o = 128;
    p.tone_gamma = 0.5;
    p.tone_noise_h = 0;
    p.tone_noise_l = 0;
    p.tone_amp = 1.5;
    theRGBquad.SetToneCurve(128, 128, 1.0, 0, 0, 1.0);
    const CPatternSettings savedPattern = thePatternSettings;
    thePatternSettings.blockTime = 1;
    thePatternSettings.regridSpace = 1;
    int toneHints = 0;
    struct Recorder : CDocObserver {
        int* count;
        void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
        {
            if (hint == HINT_TONE_PANE_STATE)
                ++*count;
        }
    } recorder;
    recorder.count = &toneHints;
    doc.AddObserver(&recorder);
    struct Opened {
        bool cutOutChecked = false, cutOutEnabled = false, drawEnabled = false;
    };
    const auto convert = [&](const char* name, Opened& opened) {
        bool ended = false;
        ModalScript script;
        script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
            opened.cutOutChecked = dlg.Check(1113)->isChecked();
            opened.cutOutEnabled = dlg.Control(1113)->isEnabled();
            opened.drawEnabled = dlg.Control(1257)->isEnabled();
            if (dlg.Check(1113)->isChecked())
                dlg.Check(1113)->click();  // plain images here; the pattern has its own test
            if (!dlg.Check(1144)->isChecked())
                dlg.Check(1144)->click();
            dlg.setDirectory(QString::fromStdString(out.Path().string()));
            dlg.FileNameEdit()->setText(QString::fromStdString((out / name).string()));
            dlg.accept();
        });
        list.ProgressDialog();
        list.ConvertFiles(list.GetSelectedFileNames(), [&] { ended = true; });
        return WaitFor([&] { return ended; });
    };
    Opened bare;
    ASSERT_TRUE(convert("bare_000.bmp", bare));
    EXPECT_FALSE(bare.cutOutChecked);
    EXPECT_FALSE(bare.cutOutEnabled);
    EXPECT_FALSE(bare.drawEnabled);
    EXPECT_EQ(thePatternSettings.blockTime, 0);
    EXPECT_EQ(thePatternSettings.regridSpace, 0);
    EXPECT_EQ(toneHints, 1);

    doc.SetActiveLayer(LAYER_REF);
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CBoxSelect>(2.0, 2.0, 8.0, 10.0, 0, 1), 0, 0));
    Opened boxed;
    ASSERT_TRUE(convert("boxed_000.bmp", boxed));
    EXPECT_TRUE(boxed.cutOutChecked);
    EXPECT_TRUE(boxed.cutOutEnabled);
    EXPECT_TRUE(boxed.drawEnabled);
    doc.RemoveObserver(&recorder);
    for (const auto& m : guard.ui.messages)
        ADD_FAILURE() << m.text;
    // The output went through the document's tone curve, not the one the table held before.
    CRGBquad tone;
    tone.SetToneCurve(p.tone_base_i, p.tone_base_o, p.tone_gamma, p.tone_noise_h, p.tone_noise_l,
                      p.tone_amp);
    ByteTable forward, inverse;
    tone.BuildToneCurve(forward, inverse);
    CDib converted;
    ASSERT_TRUE(converted.ReadBmpFile(out / "boxed_000.bmp"));
    ASSERT_EQ(converted.GetWidth(), 16);
    ASSERT_EQ(converted.GetBitCount(), 8);
    int differs = 0;
    for (int c = 0; c < 16; ++c) {
        const int input = 40 + 10 * c;
        EXPECT_EQ(converted.RowPtr(5)[c], forward[static_cast<std::size_t>(input)]) << c;
        differs += forward[static_cast<std::size_t>(input)] != input;
    }
    EXPECT_GT(differs, 8);  // the curve does change the image
    thePatternSettings = savedPattern;
    theRGBquad.m_showOriginal = 1;
    view.SetHost(nullptr);
}

// Two images to "cell_77.tif": the TIFF options decide. OK with multi-page: one file of two
// pages; OK without it: the trailing digits number the files (cell_77, cell_78); ｷｬﾝｾﾙ leaves
// the page count as it was (one file per image) and the whole title stays the prefix.
TEST(FinpBatch, TiffOptionsOkOrCancelNameTheOutputs)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("tiffinfo");
    struct Case {
        const char* button;
        bool multiPage;
        std::vector<std::string> files;
        int pages;
    };
    const Case cases[] = {
        {"OK", true, {"cell_77.tif"}, 2},
        {"OK", false, {"cell_77.tif", "cell_78.tif"}, 1},
        {"ｷｬﾝｾﾙ", true, {"cell_770.tif", "cell_771.tif"}, 1},
    };
    for (const Case& c : cases) {
        UiGuard guard;
        ConversionBench bench(2);
        TempDir out;
        ModalScript script;
        script
            .Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
                dlg.setDirectory(QString::fromStdString(out.Path().string()));
                QLineEdit* edit = dlg.FileNameEdit();
                edit->setFocus(Qt::MouseFocusReason);
                edit->selectAll();
                QTest::keyClicks(edit, "cell_77.tif");
                QTest::keyClick(edit, Qt::Key_Return);
            })
            .Then<CDialogTiffOptions>([&](CDialogTiffOptions& tiff) {
                EXPECT_TRUE(tiff.MultiPageBox()->isEnabled());
                if (tiff.MultiPageBox()->isChecked() != c.multiPage)
                    tiff.MultiPageBox()->click();
                QPushButton* button = ButtonNamed(tiff, c.button);
                ASSERT_NE(button, nullptr);
                button->click();
            });
        ASSERT_TRUE(bench.Convert()) << c.button;
        for (const auto& m : guard.ui.messages)
            ADD_FAILURE() << m.text;
        EXPECT_EQ(FilesIn(out.Path()), c.files) << c.button << " " << c.multiPage;
        for (const std::string& name : c.files)
            EXPECT_EQ(TiffPages(out / name), c.pages) << name;
    }
}

// An output name in a folder that does not exist is refused in the dialog, before anything
// runs: a message, the dialog stays open, and the missing folder stays out of the history.
TEST(FinpBatch, AnOutputInAMissingFolderIsRefusedInTheDialog)
{
    REQUIRE_TOOL("convert");
    UiGuard guard;
    ConversionBench bench(2);
    TempDir out;
    const auto& history = AppState().m_histories.Get(CFolderHistories::Out);
    const auto before = history;
    const fs::path missing = out / "missing";
    bool refused = false;
    ModalScript script;
    script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
        dlg.setDirectory(QString::fromStdString(out.Path().string()));
        QLineEdit* edit = dlg.FileNameEdit();
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString((missing / "cell_000.bmp").string()));
        QTest::keyClick(edit, Qt::Key_Return);
        refused = dlg.isVisible() && dlg.result() != QDialog::Accepted;
        ASSERT_EQ(guard.ui.messages.size(), 1u);
        EXPECT_EQ(guard.ui.messages[0].text,
                  platform::Format(kMissingFolderMessage, (missing.string() + "/").c_str()));
        EXPECT_EQ(guard.ui.messages[0].icon, platform::Icon::Warning);
        dlg.reject();
    });
    ASSERT_TRUE(bench.Convert());
    EXPECT_TRUE(refused);
    EXPECT_EQ(history, before);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(FilesIn(out.Path()).empty());
    EXPECT_FALSE(bench.List().BatchRunning());
}

namespace {

// The output-folder history for a test, put back afterwards.
class OutHistoryGuard {
public:
    explicit OutHistoryGuard(std::vector<std::string> folders) : m_saved(History())
    {
        folders.resize(kHistoryCapacity);
        History() = std::move(folders);
    }
    ~OutHistoryGuard() { History() = m_saved; }
    static FolderHistory& History() { return AppState().m_histories.Get(CFolderHistories::Out); }

private:
    FolderHistory m_saved;
};

// A name typed into the file dialog's name box, as a user does: a click, Ctrl+A, the keys.
void TypeInto(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

}  // namespace

// The conversion dialog opens in the output-folder history's first folder, not in the folder the
// document wrote to last, and its folder line names the folder it shows; the run writes there.
TEST(FinpBatch, TheDialogOpensInTheOutputHistorysFirstFolder)
{
    REQUIRE_TOOL("convert");
    UiGuard guard;
    ConversionBench bench(2);
    TempDir first, last;
    const std::string firstFolder = first.Path().string() + "/";
    const std::string lastFolder = last.Path().string() + "/";
    OutHistoryGuard history({firstFolder, lastFolder});
    bench.Doc().m_strOutputDir = lastFolder;
    std::string opened, line;
    ModalScript script;
    script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
        opened = dlg.directory().absolutePath().toStdString() + "/";
        line = dlg.CurrentFolderLabel()->text().toStdString();
        TypeInto(dlg.FileNameEdit(), "cell_000.bmp");
        QTest::keyClick(dlg.FileNameEdit(), Qt::Key_Return);
    });
    ASSERT_TRUE(bench.Convert());
    for (const auto& m : guard.ui.messages)
        ADD_FAILURE() << m.text;
    EXPECT_EQ(opened, firstFolder);
    EXPECT_EQ(line, firstFolder);
    EXPECT_EQ(FilesIn(first.Path()), (std::vector<std::string>{"cell_000.bmp", "cell_001.bmp"}));
    EXPECT_TRUE(FilesIn(last.Path()).empty());
}

// Return in a settings edit after an entry it refuses: the message once, the dialog stays open
// with the entry as the refusal left it (an entry stays as typed, selected for correction; a
// mark threshold outside its range shows the previous value, as the dialog's rule says), and
// nothing runs (Escape then closes the dialog without another word). Return after a good entry
// runs the conversion.
TEST(FinpBatch, ReturnAfterARefusedEntryRunsNothing)
{
    REQUIRE_TOOL("convert");
    KeyAnsweredBoxes boxes;
    const CProcessSettings saved = theProcessSettings;
    const CConversionOptions savedOptions = theConversionOptions;
    theProcessSettings.MarkThreshold = 25.0;
    ConversionBench bench(3);
    struct Case {
        int id;
        const char* typed;
        const char* message;  // none: taken, and the conversion runs
        const char* shown;    // the edit's text after the Return
        bool kept = false;    // left selected for the user to mend
    };
    const Case cases[] = {
        {1534, "2O", "数値を入力してください。", "2O", true},
        {1534, "95", kMarkThresholdRangeMessage, "25", true},
        {1248, "2x", "整数を入力してください。", "2x", true},
        {1246, "0", kBadValueMessage, "0", true},
        {1534, "40", nullptr, "40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        boxes.texts.clear();
        TempDir out;
        OutHistoryGuard history({out.Path().string() + "/"});
        bool open = false;
        QString shown;
        bool selected = false;
        {
            ModalScript script;
            script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
                QLineEdit* edit = dlg.Edit(c.id);
                TypeInto(edit, QString::fromUtf8(c.typed));
                QTest::keyClick(edit, Qt::Key_Return);
                open = dlg.isVisible();
                shown = edit->text();
                if (open) {
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));  // back from the box
                    selected = QApplication::focusWidget() == edit && edit->hasSelectedText() &&
                               edit->selectedText() == edit->text();
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                }
            });
            ASSERT_TRUE(bench.Convert());
        }
        if (c.message)
            EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(open, c.message != nullptr);
        EXPECT_EQ(shown.toStdString(), c.shown);
        if (c.kept)
            EXPECT_TRUE(selected);
        EXPECT_EQ(FilesIn(out.Path()).size(), c.message ? 0u : 3u);
    }
    EXPECT_EQ(theProcessSettings.MarkThreshold, 40.0);
    theProcessSettings = saved;
    theConversionOptions = savedOptions;
}
