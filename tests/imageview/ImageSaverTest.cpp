// Saving the displayed image and the image file dialogs: figures drawn into the 24-bit picture
// where the figure drawing puts them, the forced grey of 8-bit JPEG files, the save dialog's
// name and type rules, and the read dialog's release of the image sources.

#include "ImageViewTestSupport.h"

#include "../image/ImageFileUtil.h"
#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/FigureGlobals.h"
#include "figure/RasterSurface.h"
#include "figure/ToolTable.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ImageSaver.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct SaveDialogs : CImageFileDialogs {
    std::optional<ImageSaveChoice> answer;
    ImageSaveChoice preset;
    std::optional<std::string> readPath;
    bool AskOverwrite(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ChooseImageToRead(const std::string&) override { return readPath; }
    bool ChooseImageToSave(ImageSaveChoice& choice) override
    {
        preset = choice;
        if (!answer)
            return false;
        choice = *answer;
        return true;
    }
    bool AskTiffOptions(int&, int&) override { return true; }
};

struct ReleaseWatcher : CDocObserver {
    explicit ReleaseWatcher(CZorvelDoc& d) : doc(d) { doc.AddObserver(this); }
    ~ReleaseWatcher() override { doc.RemoveObserver(this); }
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        if (hint != HINT_RELEASE_IMAGE_SOURCES)
            return;
        const int* flag = HintAs<int*>(payload);
        flags.push_back(flag ? *flag : -1);
    }
    CZorvelDoc& doc;
    std::vector<int> flags;
};

struct SaverFixture : ::testing::Test {
    SaverFixture()
    {
        view.SetHost(&host);
        previous = SetImageFileDialogs(&dialogs);
        view.OnInitialUpdate();
        theImageOutput = {};
        auto image = GreyImage(40, 30);
        source = (dir / "source.bmp").string();
        EXPECT_EQ(image->SaveByType(source, 1, kImageBmp, 1), 1);
        EXPECT_EQ(view.LoadImage(&source, 1), 1);
    }
    ~SaverFixture() override
    {
        SetImageFileDialogs(previous);
        theImageOutput = {};
        view.SetHost(nullptr);
    }
    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    CZorvelDoc doc;
    RecordingZoomHost host;
    CCiliaViewLogic view{doc};
    SaveDialogs dialogs;
    CImageFileDialogs* previous = nullptr;
    std::string source;
};

}  // namespace

TEST_F(SaverFixture, FiguresAreDrawnIntoTheSavedPicture)
{
    REQUIRE_TOOL("convert");
    doc.m_bKeepFigures = 1;
    ASSERT_TRUE(
        doc.RegisterFigure(std::make_unique<CBox>(5.0, 6.0, 20.0, 30.0, 0x0000FF, 1), 0, 0));
    doc.RebuildVisibleFigureLists();
    ASSERT_FALSE(doc.m_visibleFigures.empty());
    const fs::path out = dir / "figures.bmp";
    EXPECT_EQ(SaveImage(view, out.string(), 3, 1, kImageBmp, kOverwriteAll), 1);
    // What the figure drawing makes of the displayed image at zoom 1.0.
    CDib expected;
    ASSERT_TRUE(expected.CreateRgbFromGrey(view.GetDisplayedImage()));
    {
        const Vec2 saved = ViewOrigin;
        ViewOrigin = Vec2(0.0, 0.0);
        CRasterSurface surface(expected);
        for (CElement* figure : doc.m_visibleFigures)
            figure->Draw(surface, 1.0, nullptr, 0);
        ViewOrigin = saved;
    }
    const std::string got = imagefile::MagickDump(out, "rgb");
    EXPECT_TRUE(got == imagefile::ToRgb(expected));
    CDib plain;
    ASSERT_TRUE(plain.CreateRgbFromGrey(view.GetDisplayedImage()));
    EXPECT_FALSE(got == imagefile::ToRgb(plain));
    EXPECT_EQ(view.GetDisplayedImage()->GetBitCount(), 8);
}

TEST_F(SaverFixture, EightBitJpegIsForcedToGreyEvenWhenMonochromeWasChosen)
{
    const fs::path out = dir / "grey.jpg";
    EXPECT_EQ(SaveImageByType(view, out.string(), 1, 0, kImageJpeg, kOverwriteAll), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kForcedGreyMessage);
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(SaverFixture, SaveDialogGivesTheTypeAndLowerCaseExtension)
{
    ImageSaveChoice choice;
    choice.path = (dir / "photo.Tif").string();
    choice.tiffMac = 1;
    choice.filterIndex = 1;
    dialogs.answer = choice;
    theImageOutput.pageMode = 3;
    EXPECT_EQ(SaveImageDialog(view, nullptr), 1);
    EXPECT_EQ(dialogs.preset.path, "zvh.bmp");
    EXPECT_EQ(dialogs.preset.depth8, 1);
    EXPECT_TRUE(fs::exists(dir / "photo.tif"));
    EXPECT_FALSE(fs::exists(dir / "photo.Tif"));
    EXPECT_EQ(theImageOutput.filterIndex, 3);
    EXPECT_EQ(theImageOutput.pageMode, 1);
    EXPECT_EQ(theImageOutput.tiffByteOrder, 0);
    EXPECT_EQ(testsupport::ReadFile(dir / "photo.tif").substr(0, 2), "MM");
    // Cancelled: nothing is written.
    dialogs.answer.reset();
    EXPECT_EQ(SaveImageDialog(view, nullptr), 0);
}

TEST_F(SaverFixture, ReadDialogReleasesTheSourcesWithTheFlag)
{
    ReleaseWatcher watcher(doc);
    dialogs.readPath = source;
    EXPECT_TRUE(view.ImageReadCommand(1));
    EXPECT_EQ(watcher.flags, std::vector<int>{1});
    EXPECT_TRUE(view.ImageReadCommand(0));
    EXPECT_EQ(watcher.flags.size(), 1u);
    dialogs.readPath.reset();
    EXPECT_FALSE(view.ImageReadCommand(1));
    EXPECT_EQ(OpenBackgroundImage(view), nullptr);
}
