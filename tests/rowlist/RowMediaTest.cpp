// Rows of a movie made by ffmpeg and of a TIFF stack made by tiffcp, loaded into the image view:
// in order, in reverse and by jumps each row shows exactly its frame (frame n is grey 7n mod 256).

#include "RowListFixture.h"

#include "imageview/CiliaViewLogic.h"
#include "imageview/ImageViewTestSupport.h"

namespace {

struct RowMedia : RowListFixture {
    RecordingZoomHost zoomHost;
    CCiliaViewLogic view{doc};

    RowMedia()
    {
        view.SetHost(&zoomHost);
        view.OnInitialUpdate();
        doc.m_strInputDir = dir.Path().string() + "/";
    }
    ~RowMedia() override { view.SetHost(nullptr); }

    // The grey level of the shown image's first pixel; -1 without an image.
    int Shown() const
    {
        const CDib* image = view.GetDisplayedImage();
        return image && image->RowPtr(0) ? image->RowPtr(0)[0] : -1;
    }
    void Make(std::vector<std::string> args)
    {
        const auto r = testsupport::RunTool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    void MakeMovie(const std::string& name, int frames)
    {
        Make({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
              "color=black:s=32x24:r=25,format=gray,geq=lum='mod(7*N,256)'", "-frames:v",
              std::to_string(frames), "-c:v", "ffv1", "-pix_fmt", "gray", (dir / name).string()});
    }
    // Loads item `item` as a double click does; the frame shown, or -1 when nothing loaded.
    int Load(int item)
    {
        list.LoadRowFromCommand(item);
        return list.m_nLoadedRow == item ? Shown() : -1;
    }
    void CheckOrders(int rows)
    {
        for (int n = 0; n < rows; ++n)
            ASSERT_EQ(Load(n), 7 * n % 256) << "in order, row " << n;
        for (int n = rows - 1; n >= 0; --n)
            ASSERT_EQ(Load(n), 7 * n % 256) << "in reverse, row " << n;
        for (int n : {rows / 2, 0, rows - 1, 3, rows - 2, 1})
            ASSERT_EQ(Load(n), 7 * n % 256) << "jump to row " << n;
    }
    bool Said(std::string_view text) const
    {
        for (const auto& m : ui.messages)
            if (m.text.find(text) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(RowMedia, MovieRowsShowTheirFrames)
{
    REQUIRE_TOOL("ffmpeg");
    MakeMovie("count.avi", 40);
    doc.AddImageFilesAsRows({"count.avi"}, 0);
    ASSERT_EQ(list.ItemCount(), 42);
    ui.Clear();
    CheckOrders(40);
    EXPECT_TRUE(ui.messages.empty());
    // Stepping to the row below goes on through the same movie. The loaded movie frame is
    // where a box trace starts; a released row is none.
    Load(10);
    EXPECT_EQ(doc.m_nTrackFirstRow, 10);
    EXPECT_EQ(doc.m_nCurRow, 10);
    ASSERT_EQ(doc.m_nRowBelow, 11);
    doc.SelectRowBelow();
    EXPECT_EQ(list.m_nLoadedRow, 11);
    EXPECT_EQ(doc.m_nTrackFirstRow, 11);
    EXPECT_EQ(Shown(), 77);
    list.ReleaseLoadedRow();
    EXPECT_EQ(doc.m_nTrackFirstRow, -1);

    // A field row shows frame n / 2, and the status the doubled range.
    Row(7).m_bFieldRow = 1;
    EXPECT_EQ(Load(7), 21);
    EXPECT_EQ(ui.statusTexts.back().second, "Loading <3/[0-79]> " + (dir / "count.avi").string());
    Row(7).m_bFieldRow = 0;

    // A frame past the end: the message, nothing loaded, the rows as they were.
    const auto before = SavedRows();
    Row(5).m_nFrame = 40;
    ui.Clear();
    EXPECT_EQ(Load(5), -1);
    EXPECT_TRUE(Said("指定された齣がムービーに含まれていません"));
    EXPECT_EQ(list.m_nLoadedRow, -1);
    EXPECT_EQ(doc.m_nTrackFirstRow, -1);
    Row(5).m_nFrame = 5;
    EXPECT_EQ(SavedRows(), before);
    EXPECT_EQ(Load(5), 35);
}

TEST_F(RowMedia, AOneFrameMovieAlwaysShowsItsFrame)
{
    REQUIRE_TOOL("ffmpeg");
    MakeMovie("one.avi", 1);
    doc.AddImageFilesAsRows({"one.avi"}, 0);
    ASSERT_EQ(list.ItemCount(), 3);
    Row(0).m_nFrame = 6;
    EXPECT_EQ(Load(0), 0);
    // The reader of a single frame is closed after the load.
    EXPECT_EQ(doc.m_pMovieReader, nullptr);
}

TEST_F(RowMedia, StackRowsShowTheirPages)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("tiffcp");
    const int pages = 6;
    std::vector<std::string> args = {"tiffcp"};
    for (int n = 0; n < pages; ++n) {
        const int v = 7 * n % 256;
        const std::string page = (dir / ("p" + std::to_string(n) + ".tif")).string();
        Make({"convert", "-size", "16x12",
              "xc:rgb(" + std::to_string(v) + "," + std::to_string(v) + "," + std::to_string(v) +
                  ")",
              "-type", "Grayscale", "-depth", "8", "-compress", "none", page});
        args.push_back(page);
    }
    args.push_back((dir / "stack.tif").string());
    Make(args);
    doc.AddImageFilesAsRows({"stack.tif"}, 0);
    ASSERT_EQ(list.ItemCount(), pages + 2);
    ui.Clear();
    CheckOrders(pages);
    EXPECT_TRUE(ui.messages.empty());

    // A page past the end: a message like the movie's, nothing loaded.
    Row(2).m_nFrame = pages + 3;
    EXPECT_EQ(Load(2), -1);
    EXPECT_TRUE(Said("TIFF スタックに含まれていません"));
    EXPECT_EQ(doc.m_fpStack, nullptr);
    Row(2).m_nFrame = 2;
    EXPECT_EQ(Load(2), 14);
}
