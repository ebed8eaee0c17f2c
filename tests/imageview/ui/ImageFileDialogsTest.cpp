// The image view's save and read dialogs through the Qt dialogs: the save dialog's choices
// reach the saver, a name typed as photo.Tif is written as photo.tif, and "その時点でお伺い"
// asks with the file-exists dialog, whose "戻る" leaves the old file whole.

#include "../../image/ImageFileUtil.h"
#include "browser/ui/OtherFileDialogs.h"
#include "browser/ui/OverwriteDialog.h"
#include "document/ZorvelDoc.h"
#include "image/ui/DialogTiffOptions.h"
#include "imageview/ImageSaver.h"
#include "imageview/ui/CiliaView.h"
#include "imageview/ui/QtImageFileDialogs.h"
#include "platform/Ui.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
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
