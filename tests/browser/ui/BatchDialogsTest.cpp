// The batch windows: the progress dialog's run (modal, abort between files, Escape and close
// ignored, the end reported once), the conversion dialog's rules on its controls, and a whole
// conversion started from the input file list.

#include "browser/BatchConvert.h"
#include "browser/BatchRunner.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/FileListView.h"
#include "document/ZorvelDoc.h"
#include "image/AviWriter.h"
#include "image/ProcessSettings.h"
#include "imageview/CiliaViewLogic.h"
#include "platform/Ui.h"
#include "widgets/ui/DialogTiffOptions.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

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
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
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
    // The existing-file policy does not start on "overwrite all".
    EXPECT_FALSE(dlg.findChild<QWidget*>("c1154")->property("checked").toBool());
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
            dlg.SetFilterIndex(2);  // JPEG: the typed name keeps its extension
            dlg.selectFile(QString::fromStdString((out / "cell_000.jpg").string()));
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
