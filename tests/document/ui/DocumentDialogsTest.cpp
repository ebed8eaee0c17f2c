/*
 * Tests the Qt dialogs and prompts the document layer opens by scripting each modal dialog before
 * the blocking call that shows it. A queued action (through WhenShown or a ModalScript) clicks,
 * types or closes the dialog. The test then checks both what the dialog displayed and what the
 * call returned or wrote back into its out-parameters. Covered are the register dialogs' texts and
 * answers, custom colour transfer, codec and compression choices, and file prompts whose directory
 * histories come from a lookup the application supplies.
 */
#include "document/PointDocument.h"
#include "document/ui/DialogAviCompression.h"
#include "document/ui/DialogRegister.h"
#include "document/ui/QtDocumentDialogs.h"
#include "document/ui/QtDocumentPrompts.h"
#include "image/AviWriter.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OverwriteDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <QLineEdit>

namespace {

// Runs `act` on the modal dialog once it is shown.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act)
{
    // A zero-delay single shot runs only once control is back in an event loop, which is the modal
    // loop of the dialog opened by the following blocking call. So WhenShown must be called before
    // that call, never after it.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

TEST(DialogRegister, TextsAndButtons)
{
    CDialogRegisterRows rows;
    rows.show();
    EXPECT_EQ(rows.windowTitle(), "図形登録");
    EXPECT_EQ(rows.CheckBox()->text(), "選択された行にも登録");
    EXPECT_EQ(rows.MessageLabel()->text(), "Drawings\nNumber\nRegistering...");
    EXPECT_EQ(rows.YesButton()->text(), "はい(&Y)");
    // As the default button, Yes is what Enter answers.
    EXPECT_TRUE(rows.YesButton()->isDefault());
    EXPECT_EQ(rows.NoButton()->text(), "いいえ(&N)");
    EXPECT_EQ(rows.CancelButton()->text(), "ｷｬﾝｾﾙ");
    CDialogRegisterConfirm confirm;
    EXPECT_EQ(confirm.CheckBox()->text(), "登録時確認");
}

TEST(DialogRegister, AnswersAndTheCheckBox)
{
    // Each case gives an action on the dialog, the expected answer, and the check value expected
    // to be written back. Yes and No write back the box's state. Cancel and reject leave the
    // caller's value untouched, even after the box was unchecked.
    struct Case {
        std::function<void(CDialogRegisterBase&)> act;
        int answer;
        int check;
    } cases[] = {
        {[](CDialogRegisterBase& d) { d.YesButton()->click(); }, kDialogYes, 1},
        {[](CDialogRegisterBase& d) {
             d.CheckBox()->setChecked(false);
             d.YesButton()->click();
         },
         kDialogYes, 0},
        {[](CDialogRegisterBase& d) {
             d.CheckBox()->setChecked(false);
             d.NoButton()->click();
         },
         kDialogNo, 0},
        {[](CDialogRegisterBase& d) {
             d.CheckBox()->setChecked(false);
             d.CancelButton()->click();
         },
         kDialogCancel, 1},
        {[](CDialogRegisterBase& d) { d.reject(); }, kDialogCancel, 1},
    };
    CQtDocumentDialogs dialogs;
    for (const Case& c : cases) {
        // Starting at 1 makes the Cancel cases prove that the unchecked box was not copied back.
        int check = 1;
        std::string shown;
        WhenShown<CDialogRegisterConfirm>([&](CDialogRegisterConfirm& d) {
            shown = d.MessageLabel()->text().toStdString();
            EXPECT_TRUE(d.CheckBox()->isChecked());
            c.act(d);
        });
        // The message is shown verbatim in the label, which the later check on the shown text
        // confirms.
        EXPECT_EQ(dialogs.RegisterConfirm("図形情報\nDot  (2)\nを取り込みます。\n", check),
                  c.answer);
        EXPECT_EQ(check, c.check);
        EXPECT_EQ(shown, "図形情報\nDot  (2)\nを取り込みます。\n");
    }
    // Starting at 0 and checking the box before No shows that the rows dialog copies the box back
    // on No as well.
    int check = 0;
    WhenShown<CDialogRegisterRows>([](CDialogRegisterRows& d) {
        d.CheckBox()->setChecked(true);
        d.NoButton()->click();
    });
    EXPECT_EQ(dialogs.RegisterRows("m", check), kDialogNo);
    EXPECT_EQ(check, 1);
}

TEST(QtDocumentDialogs, ColourDialogWithTheDocumentsCustomColours)
{
    CQtDocumentDialogs dialogs;
    // Slot i holds RGB(i, 2i, 3i), so slot 7 is expected to read as (7, 14, 21) inside the dialog.
    CustomColors custom{};
    for (std::size_t i = 0; i < custom.size(); ++i)
        custom[i] = RGB(int(i), 2 * int(i), 3 * int(i));
    WhenShown<QColorDialog>([](QColorDialog& d) {
        // A COLORREF keeps red in its low byte, so the initial 0x123456 shows as red 0x56, green
        // 0x34, blue 0x12.
        EXPECT_EQ(d.currentColor(), QColor(0x56, 0x34, 0x12));
        EXPECT_EQ(QColorDialog::customColor(7), QColor(7, 14, 21));
        // A slot changed inside the dialog is copied back into custom after the call; slots left
        // alone keep their values.
        QColorDialog::setCustomColor(2, QColor(200, 100, 50));
        d.setCurrentColor(QColor(1, 2, 3));
        d.accept();
    });
    EXPECT_EQ(dialogs.ChooseColor(0x123456, custom), std::optional<COLORREF>(RGB(1, 2, 3)));
    EXPECT_EQ(custom[2], RGB(200, 100, 50));
    EXPECT_EQ(custom[7], RGB(7, 14, 21));

    // Installs the dialogs as the global ones that ChooseColorWithCustom uses. The global is
    // cleared afterwards so nothing keeps pointing at this local object.
    SetDocumentDialogs(&dialogs);
    WhenShown<QColorDialog>([](QColorDialog& d) {
        d.setCurrentColor(QColor(9, 9, 9));
        d.reject();
    });
    // On reject the initial colour comes back, even though the current colour was changed first.
    EXPECT_EQ(ChooseColorWithCustom(custom, 0xABCDEF), 0xABCDEFu);
    SetDocumentDialogs(nullptr);
}

TEST(QtDocumentDialogs, CodecChoice)
{
    CQtDocumentDialogs dialogs;
    CAviGraphWriter writer;
    // ChooseAviCodec reports only whether the dialog was accepted or rejected.
    WhenShown<QDialog>([](QDialog& d) { d.accept(); });
    EXPECT_TRUE(dialogs.ChooseAviCodec(writer));
    WhenShown<QDialog>([](QDialog& d) { d.reject(); });
    EXPECT_FALSE(dialogs.ChooseAviCodec(writer));
}

// The compression options of the AVI 1.0 path: cleared, they offer full frames, which take
// neither a quality nor key frames; Cinepak chosen by the list's keys offers both (no data rate:
// none of the compressors keeps to one). The typed key frame interval and the quality set by
// the slider's keys come back on OK; Escape cancels and leaves the options as they were.
TEST(QtDocumentDialogs, CompressionOptions)
{
    CQtDocumentDialogs dialogs;
    AviCompressOptions options;
    QString title, first;
    // Each flag starts at the opposite of its expected value, so the checks fail if the scripted
    // action never ran.
    bool qualityOffered = true, keyFramesOffered = true, afterChoice = false;
    WhenShown<CDialogAviCompression>([&](CDialogAviCompression& d) {
        title = d.windowTitle();
        first = d.CompressorList()->currentText();
        qualityOffered = d.QualitySlider()->isEnabled();
        keyFramesOffered = d.KeyFrameCheck()->isEnabled() || d.KeyFrameEdit()->isEnabled();
        d.CompressorList()->setFocus();
        // Down moves the list from index 0 (full frames) to index 1, which comes back as
        // compressor 1.
        QTest::keyClick(d.CompressorList(), Qt::Key_Down);
        afterChoice = d.CompressorList()->currentText() == "Cinepak Codec by Radius" &&
                      d.QualitySlider()->isEnabled() && d.KeyFrameEdit()->isEnabled() &&
                      !d.DataRateCheck()->isEnabled() && !d.DataRateEdit()->isEnabled();
        d.KeyFrameEdit()->setFocus();
        // Selecting all first makes the typed "5" replace the interval already in the edit rather
        // than add to it.
        d.KeyFrameEdit()->selectAll();
        QTest::keyClicks(d.KeyFrameEdit(), "5");
        d.QualitySlider()->setFocus();
        // End moves the slider to its maximum, read back as quality 100. Return then accepts the
        // dialog.
        QTest::keyClick(d.QualitySlider(), Qt::Key_End);
        QTest::keyClick(d.QualitySlider(), Qt::Key_Return);
    });
    // ASSERT stops the test here, because every later check reads options written only on OK.
    ASSERT_TRUE(dialogs.ChooseAviCompression(options));
    EXPECT_EQ(title, "ビデオの圧縮");
    EXPECT_EQ(first, "全フレーム (非圧縮)");
    EXPECT_FALSE(qualityOffered);
    EXPECT_FALSE(keyFramesOffered);
    EXPECT_TRUE(afterChoice);
    EXPECT_EQ(options.compressor, 1);
    EXPECT_EQ(options.keyFrameEvery, 5);
    EXPECT_EQ(options.quality, 100);
    EXPECT_EQ(options.dataRateKb, 0);

    WhenShown<CDialogAviCompression>([](CDialogAviCompression& d) {
        // The dialog reopens from the stored options, at index 1 with interval 5.
        EXPECT_EQ(d.CompressorList()->currentIndex(), 1);
        EXPECT_EQ(d.KeyFrameEdit()->text(), "5");
        QTest::keyClick(d.CompressorList(), Qt::Key_Down);
        // The selection moves before Escape, yet compressor stays 1: a cancel does not write back.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogs.ChooseAviCompression(options));
    EXPECT_EQ(options.compressor, 1);
}

TEST(QtDocumentPrompts, TheRequestShapesTheDialogsAndTheHistoriesAreTheApplications)
{
    testsupport::TempDir dir;
    std::vector<std::string> cfgHistory(10);
    // The first history entry, ending in a slash, is the directory the dialog opens in; the slash
    // is appended again when it is compared.
    cfgHistory[0] = dir.Path().string() + "/";
    std::vector<std::string> asked;
    // The lookup records every name it is asked for and hands out a history only for DirHistCfg.
    CQtDocumentPrompts prompts(nullptr, [&](std::string_view name) {
        asked.emplace_back(name);
        return name == "DirHistCfg" ? &cfgHistory : nullptr;
    });
    FileDialogRequest request;
    request.title = "保存するファイル名の指定";
    request.filter = kParameterFileFilter;
    request.defaultExt = "cfg";
    request.initialName = "Defalt.cfg";
    request.okText = "保存";
    request.history = "DirHistCfg";
    request.save = true;
    request.confirmExisting = true;
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            EXPECT_EQ(d.windowTitle(), "保存するファイル名の指定");
            EXPECT_EQ(d.labelText(QFileDialog::Accept), "保存");
            EXPECT_EQ(d.directory().absolutePath().toStdString() + "/", cfgHistory[0]);
            EXPECT_EQ(d.FileNameEdit()->text(), "Defalt.cfg");
            d.FileNameEdit()->setText("params");  // the default extension is added
            d.accept();
        });
        // The bare name "params" gains the request's default extension, giving params.cfg inside
        // the temporary directory.
        EXPECT_EQ(prompts.ChooseFile(request), (dir / "params.cfg").string());
    }
    // The history is asked for exactly once while the first choice runs.
    EXPECT_EQ(asked, std::vector<std::string>{"DirHistCfg"});
    {
        ModalScript script;
        script.Then<CFileDialogEx>([](CFileDialogEx& d) { d.reject(); });
        // Rejecting the file dialog yields no path.
        EXPECT_EQ(prompts.ChooseFile(request), std::nullopt);
    }

    // The file-exists question for a file the document writes over.
    std::ofstream(dir / "params.cfg") << "x";
    {
        ModalScript script;
        // The overwrite question is reached here because params.cfg was just written into the
        // directory.
        script.Then<CBackupOverwriteDialog>([](auto& d) { d.OverwriteButton()->click(); });
        EXPECT_TRUE(prompts.ConfirmOverwrite("params.cfg", dir.Path().string() + "/"));
    }
    {
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([](auto& d) { d.CancelButton()->click(); });
        EXPECT_FALSE(prompts.ConfirmOverwrite("params.cfg", dir.Path().string() + "/"));
    }

    // The divide-and-save dialog hands back its numbers.
    request.title = "Divide image data and save as...";
    request.confirmExisting = false;
    {
        ModalScript script;
        script.Then<CFileDialogDsave>([&](CFileDialogDsave& d) {
            EXPECT_EQ(d.FramesEdit()->text(), "7");
            d.FramesEdit()->setText("3");
            // setText alone does not emit editingFinished, so it is emitted by hand for the dialog
            // to take up the new row count.
            emit d.FramesEdit()->editingFinished();
            d.FileNameEdit()->setText(QString::fromStdString((dir / "run.zvh").string()));
            d.accept();
        });
        // Seven rows at 3 per file give 3 files, the last holding one row.
        std::optional<SplitDialogResult> split = prompts.ChooseSplit(request, 7);
        ASSERT_TRUE(split);
        EXPECT_EQ(split->path, (dir / "run.zvh").string());
        EXPECT_EQ(split->rowsPerFile, 3);
        EXPECT_EQ(split->fileCount, 3);
    }
}

}  // namespace
