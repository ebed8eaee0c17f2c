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
#include "image/ProcessSettings.h"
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

// Registers itself with the document on construction and unregisters on destruction, so it must
// not outlive `doc`. Logs the int flag of each release hint, or -1 when the payload holds no int
// pointer.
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
    // Installs the host before OnInitialUpdate and resets the global image output settings. It
    // then saves a 40 x 30 grey ramp as BMP and loads it, so each test starts with that image
    // displayed.
    SaverFixture()
    {
        view.SetHost(&host);
        // Keeps the dialogs that were installed before, to put them back in the destructor.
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
        // The destructor body runs before the members are destroyed, so the global dialogs stop
        // pointing at `dialogs` while it still exists.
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
    // On success the save returns 1; the other arguments are passed as the test chooses them.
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
    // The saved file must differ from the bare grey picture, which shows the box was actually
    // drawn in.
    EXPECT_FALSE(got == imagefile::ToRgb(plain));
    // The displayed image stays 8-bit grey, so the figures go only into the saved copy.
    EXPECT_EQ(view.GetDisplayedImage()->GetBitCount(), 8);
}

TEST_F(SaverFixture, EightBitJpegIsForcedToGreyEvenWhenMonochromeWasChosen)
{
    const fs::path out = dir / "grey.jpg";
    // The write succeeds despite the forced grey: exactly one message is shown, and the file
    // exists.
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
    // The saver first offers the name "zvh.bmp" with the 8-bit choice. It then writes under the
    // chosen name with its extension lower-cased, so "photo.Tif" never appears on disk.
    EXPECT_EQ(SaveImageDialog(view, nullptr), 1);
    EXPECT_EQ(dialogs.preset.path, "zvh.bmp");
    EXPECT_EQ(dialogs.preset.depth8, 1);
    EXPECT_TRUE(fs::exists(dir / "photo.tif"));
    EXPECT_FALSE(fs::exists(dir / "photo.Tif"));
    // The choice is stored back into the global output settings: the filter index becomes 3, page
    // mode 3 drops to 1, and byte order 0 gives a file starting with the big-endian TIFF mark
    // "MM".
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
    // Argument 1 sends one release hint carrying flag 1; argument 0 sends none, so the log keeps a
    // single entry.
    EXPECT_TRUE(view.ImageReadCommand(1));
    EXPECT_EQ(watcher.flags, std::vector<int>{1});
    EXPECT_TRUE(view.ImageReadCommand(0));
    EXPECT_EQ(watcher.flags.size(), 1u);
    dialogs.readPath.reset();
    // With the read dialog cancelled, both the command and the background open fail.
    EXPECT_FALSE(view.ImageReadCommand(1));
    EXPECT_EQ(OpenBackgroundImage(view), nullptr);
}

// The read dialog's image is the view's own load: the image layer's figures and the chain
// tracer's marks go with the old image, unless the figures are being kept.
TEST_F(SaverFixture, ReadingAnImageDropsTheChainTracingMarks)
{
    dialogs.readPath = source;
    // The same marks are set before each read. With figures dropped, the tail mark falls to 0 and
    // the restart mark to -1; with figures kept, both survive.
    for (int keep : {0, 1}) {
        doc.m_bKeepFigures = keep;
        doc.m_nChainTailMark = 6;
        doc.m_nTracerRestartMark = 4;
        EXPECT_TRUE(view.ImageReadCommand(1));
        EXPECT_EQ(doc.m_nChainTailMark, keep ? 6 : 0);
        EXPECT_EQ(doc.m_nTracerRestartMark, keep ? 4 : -1);
    }
    doc.m_bKeepFigures = 0;
}

// The output reference image is the file as read: not resampled, not merged with the reference
// it replaces. A cancelled or failed read keeps the previous one.
TEST_F(SaverFixture, OutputReferenceIsTheFileAsRead)
{
    // Counts the process-pane enable hints and keeps the image pointer of the last one.
    struct Watch : CDocObserver {
        int enables = 0;
        const void* last = nullptr;
        void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
        {
            if (hint != HINT_PROCESS_PANE_ENABLE_C)
                return;
            ++enables;
            last = HintAs<CDib*>(payload);
        }
    } watch;
    doc.AddObserver(&watch);
    // theProcessSettings is global, so it is restored at the end.
    const CProcessSettings saved = theProcessSettings;
    const std::string dark = (dir / "dark.bmp").string();
    const std::string bright = (dir / "bright.bmp").string();
    // Uniform frames at levels 20 and 200 make any merge visible in a single pixel.
    ASSERT_EQ(GreyImage(40, 30, 20)->SaveByType(dark, 1, kImageBmp, 1), 1);
    ASSERT_EQ(GreyImage(40, 30, 200)->SaveByType(bright, 1, kImageBmp, 1), 1);

    dialogs.readPath = bright;
    // The reference hint opens the read dialog. `watch.last` must equal the stored reference, so
    // the enable hint carries the very image that was kept.
    doc.UpdateAllViews(nullptr, HINT_REFERENCE_BACKGROUND);
    ASSERT_NE(doc.m_pOutputRefImage, nullptr);
    EXPECT_EQ(watch.enables, 1);
    EXPECT_EQ(watch.last, doc.m_pOutputRefImage.get());
    EXPECT_EQ(doc.m_pOutputRefImage->RowPtr(5)[5], 200);
    // With MAX chosen, a darker reference still replaces the bright one as it is.
    theProcessSettings.ReferenceOperation = 1;
    dialogs.readPath = dark;
    doc.UpdateAllViews(nullptr, HINT_REFERENCE_BACKGROUND);
    ASSERT_NE(doc.m_pOutputRefImage, nullptr);
    EXPECT_EQ(doc.m_pOutputRefImage->GetWidth(), 40);
    EXPECT_EQ(doc.m_pOutputRefImage->RowPtr(5)[5], 20);
    EXPECT_EQ(theProcessSettings.ReferenceOperation, 1);
    // An image loaded now is merged with it.
    ASSERT_EQ(view.LoadImage(&source, 0), 1);
    EXPECT_EQ(view.GetSourceImage()->RowPtr(0)[0], 20);  // max(0, 20)
    // At (10, 10) the ramp is 70 + 30 = 100, above the reference 20, so the maximum leaves it as
    // it was.
    EXPECT_EQ(view.GetSourceImage()->RowPtr(10)[10], (10 * 7 + 10 * 3) & 255);
    // Cancelled: the reference stays.
    const CDib* kept = doc.m_pOutputRefImage.get();
    dialogs.readPath.reset();
    doc.UpdateAllViews(nullptr, HINT_REFERENCE_BACKGROUND);
    EXPECT_EQ(doc.m_pOutputRefImage.get(), kept);
    // Only the two successful reads sent an enable hint; the cancelled one sent none.
    EXPECT_EQ(watch.enables, 2);
    // The local observer is removed before it leaves scope, and the global settings are put back.
    doc.RemoveObserver(&watch);
    theProcessSettings = saved;
}
