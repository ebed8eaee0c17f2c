// The image view's save and read dialogs through the Qt dialogs: the save dialog's choices
// reach the saver, a name typed as photo.Tif is written as photo.tif, and "その時点でお伺い"
// asks with the file-exists dialog, whose "戻る" leaves the old file whole.

#include "../../image/ImageFileUtil.h"
#include "document/ZorvelDoc.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"
#include "imageview/ui/CiliaView.h"
#include "imageview/ui/QtImageFileDialogs.h"
#include "platform/Ui.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "widgets/ui/DialogArrange.h"
#include "widgets/ui/DialogTiffOptions.h"
#include "widgets/ui/OtherFileDialogs.h"
#include "widgets/ui/OverwriteDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct DialogFixture : ::testing::Test {
    DialogFixture() : view(doc)
    {
        InstallQtImageFileDialogs(doc);
        view.resize(420, 320);
        view.show();
        view.Cilia().OnInitialUpdate();
        CDib image;
        imagefile::MakeImage(image, 64, 48, 8, 5);
        source = (dir / "source.bmp").string();
        EXPECT_EQ(image.SaveByType(source, 1, kImageBmp, 1), 1);
        EXPECT_EQ(view.Cilia().LoadImage(&source, 1), 1);
        QApplication::processEvents();
    }
    ~DialogFixture() override { theImageOutput = {}; }
    // A picture of the dialog for the closing note, when ZORVEL_SHOT_DIR names a folder.
    static void Shot(QWidget& dialog, const char* name)
    {
        if (const char* folder = std::getenv("ZORVEL_SHOT_DIR"))
            dialog.grab().save(QString::fromUtf8(folder) + "/" + name);
    }
    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    CZorvelDoc doc;
    CCiliaView view;
    std::string source;
};

}  // namespace

TEST_F(DialogFixture, SaveDialogWritesTheChosenTypeAndAsksBeforeReplacing)
{
    const fs::path typed = dir / "photo.Tif";
    {
        ModalScript script;
        script.Then<CFileDialogImage>([&](CFileDialogImage& d) {
            Shot(d, "save_dialog.png");
            EXPECT_EQ(d.FileNameEdit()->text(), "zvh.bmp");
            EXPECT_TRUE(d.DepthGroup()->button(1)->isChecked());
            d.FileNameEdit()->setText(QString::fromStdString(typed.string()));
            d.accept();
        });
        script.Then<CDialogTiffOptions>([](CDialogTiffOptions& d) { d.accept(); });
        view.Cilia().ImageWriteCommand(nullptr);
    }
    ASSERT_TRUE(fs::exists(dir / "photo.tif"));
    EXPECT_EQ(imagefile::MagickDump(dir / "photo.tif", "gray"),
              imagefile::MagickDump(source, "gray"));

    const fs::path bmp = dir / "again.bmp";
    testsupport::WriteFile(bmp, "old");
    {
        ModalScript script;
        script
            .Then<CFileDialogImage>([&](CFileDialogImage& d) {
                d.FileNameEdit()->setText(QString::fromStdString(bmp.string()));
                d.PolicyGroup()->button(1)->click();
                d.accept();
            })
            .Then<COverwriteDialog>([](COverwriteDialog& d) {
                Shot(d, "overwrite_dialog.png");
                d.CancelButton()->click();
            });
        view.Cilia().ImageWriteCommand(nullptr);
    }
    EXPECT_EQ(testsupport::ReadFile(bmp), "old");
}

// Trimming and placement of a sequence run asks with the placement dialog at the first frame:
// it shows the frame's size, and the size and margins typed there shape every written frame.
TEST_F(DialogFixture, PlacementDialogShapesTheSequenceOutput)
{
    BeginSequenceRun(doc);
    theSequenceRun.trimPlace = 1;
    const fs::path out = dir / "placed.bmp";
    int result = 0;
    {
        ModalScript script;
        script.Then<CDialogResizePlace>([&](CDialogResizePlace& d) {
            EXPECT_EQ(d.SizeLabel()->text(), "Input Image Size, Width x Height : 64(64) x 48");
            d.Edit(1241)->setText("100");
            d.OnEditDone(1241);
            d.Edit(1242)->setText("60");
            d.OnEditDone(1242);
            d.Edit(1260)->setText("-4");
            d.OnEditDone(1260);
            d.Edit(1257)->setText("7");
            d.OnEditDone(1257);
            Shot(d, "placement_dialog.png");
            d.OnOk();
        });
        SequenceStepParams p{source, out.string(), kImageBmp, 0};
        result = view.Cilia().ProcessImageSequence(&p, kImageBmp, 0);
    }
    EXPECT_EQ(result, 1);
    CDib written, frame;
    ASSERT_TRUE(written.ReadBmpFile(out));
    ASSERT_TRUE(frame.ReadBmpFile(source));
    EXPECT_EQ(written.GetWidth(), 100);
    EXPECT_EQ(written.GetHeight(), 60);
    // Four columns trimmed on the left, seven rows of background above.
    EXPECT_EQ(written.PixelColor(7, 0).rgbRed, frame.RowPtr(0)[4]);
    EXPECT_EQ(written.PixelColor(7 + 47, 59).rgbRed, frame.RowPtr(47)[63]);
    EndSequenceRun(doc, true);
    theSequenceRun = {};
    view.Cilia().OnUpdate(nullptr, HINT_DROP_TRACK_IMAGE, {});

    // The next run's dialog opens at its defaults, with "モノクロ化" and the DV conversion as the
    // loader has them: for a DV frame the loader has made 640 wide the DV check stands checked
    // and greyed.
    CDib dvFrame;
    imagefile::MakeImage(dvFrame, 720, 48, 8, 6);
    const std::string dv = (dir / "dv.bmp").string();
    ASSERT_EQ(dvFrame.SaveByType(dv, 1, kImageBmp, 1), 1);
    const int savedMono = theRGBquad.m_rgbToMonoOnLoad;
    const int savedWidth = theRGBquad.m_widthResampling;
    theRGBquad.m_rgbToMonoOnLoad = 1;
    theRGBquad.m_widthResampling = 1;
    BeginSequenceRun(doc);
    theSequenceRun.trimPlace = 1;
    {
        ModalScript script;
        script.Then<CDialogResizePlace>([&](CDialogResizePlace& d) {
            EXPECT_EQ(d.SizeLabel()->text(), "Input Image Size, Width x Height : 640(640) x 48");
            EXPECT_EQ(d.Edit(1241)->text(), "640");
            EXPECT_EQ(d.Edit(1242)->text(), "480");
            EXPECT_EQ(d.Edit(1260)->text(), "0");
            EXPECT_EQ(d.Edit(1261)->text(), "0");
            EXPECT_EQ(d.Edit(1257)->text(), "432");
            EXPECT_TRUE(d.Check(1295)->isChecked());
            EXPECT_FALSE(d.Check(1295)->isEnabled());
            EXPECT_TRUE(d.Check(1296)->isChecked());
            EXPECT_FALSE(d.Check(1266)->isChecked());
            Shot(d, "placement_dialog_defaults.png");
            d.reject();
        });
        SequenceStepParams p{dv, out.string(), kImageBmp, 0};
        result = view.Cilia().ProcessImageSequence(&p, kImageBmp, 0);
    }
    theRGBquad.m_rgbToMonoOnLoad = savedMono;
    theRGBquad.m_widthResampling = savedWidth;
    EXPECT_EQ(result, 0);
    EndSequenceRun(doc, true);
    theSequenceRun = {};
    view.Cilia().OnUpdate(nullptr, HINT_DROP_TRACK_IMAGE, {});
}
