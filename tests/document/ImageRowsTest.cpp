#include "DocFakes.h"

#include "figure/FigureGlobals.h"
#include "image/Imgcb.h"
#include "image/MovieReader.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fs = std::filesystem;
using testsupport::RunTool;

namespace {

// Movies and TIFF files made once by the outside tools.
class Media {
public:
    static Media& Get()
    {
        static Media media;
        return media;
    }
    const fs::path& Dir() const { return m_dir.Path(); }

    // An MJPEG AVI of `frames` frames of 32 x 24 pixels.
    std::string Movie(const std::string& name, int frames)
    {
        const fs::path path = Dir() / name;
        if (!fs::exists(path)) {
            auto r = RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=size=32x24:rate=25", "-frames:v", std::to_string(frames),
                              "-c:v", "mjpeg", "-q:v", "5", path.string()});
            EXPECT_EQ(r.exitCode, 0) << r.err;
        }
        return name;
    }
    // The same 32 x 24 test picture coded with `codec` (ffmpeg's encoder options).
    std::string Encoded(const std::string& name, int frames, const std::vector<std::string>& codec)
    {
        const fs::path path = Dir() / name;
        if (!fs::exists(path)) {
            std::vector<std::string> args = {"ffmpeg",    "-v",
                                             "error",     "-y",
                                             "-f",        "lavfi",
                                             "-i",        "testsrc=size=32x24:rate=25",
                                             "-frames:v", std::to_string(frames)};
            args.insert(args.end(), codec.begin(), codec.end());
            args.push_back(path.string());
            auto r = RunTool(args);
            EXPECT_EQ(r.exitCode, 0) << r.err;
        }
        return name;
    }
    // A grey TIFF page of 4 x 3 pixels of one value, uncompressed.
    std::string Page(int value)
    {
        const std::string name = "page" + std::to_string(value) + ".tif";
        const fs::path path = Dir() / name;
        if (!fs::exists(path)) {
            auto r =
                RunTool({"convert", "-size", "4x3", "xc:gray(" + std::to_string(value) + ")",
                         "-depth", "8", "-type", "Grayscale", "-compress", "none", path.string()});
            EXPECT_EQ(r.exitCode, 0) << r.err;
        }
        return name;
    }
    // Pages of the given values joined by tiffcp.
    std::string Stack(const std::string& name, const std::vector<int>& values)
    {
        const fs::path path = Dir() / name;
        if (!fs::exists(path)) {
            std::vector<std::string> args = {"tiffcp"};
            for (int v : values)
                args.push_back((Dir() / Page(v)).string());
            args.push_back(path.string());
            auto r = RunTool(args);
            EXPECT_EQ(r.exitCode, 0) << r.err;
        }
        return name;
    }

private:
    testsupport::TempDir m_dir;
};

std::uint32_t Dword(const std::string& b, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void PutDword(std::string& b, std::size_t at, std::uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// The position of the next-directory field of each directory of a little-endian TIFF.
std::vector<std::size_t> NextFields(const std::string& b)
{
    std::vector<std::size_t> fields;
    for (std::uint32_t ifd = Dword(b, 4); ifd != 0 && fields.size() < 100;) {
        std::uint16_t n;
        std::memcpy(&n, b.data() + ifd, 2);
        fields.push_back(ifd + 2 + 12u * n);
        ifd = Dword(b, fields.back());
    }
    return fields;
}

class ImageRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TOOL("ffmpeg");
        REQUIRE_TOOL("tiffcp");
        REQUIRE_TOOL("convert");
        doc.m_strInputDir = media.Dir().string() + "/";
        doc.AddObserver(&hints);
        AskMovieFrameRate = 0;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& row : doc.m_rowList)
            names.push_back(row->m_strName);
        return names;
    }
    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (const auto& row : doc.m_rowList)
            numbers.push_back(row->m_nNumber);
        return numbers;
    }

    Media& media = Media::Get();
    ScopedProfile profile;
    platform::ScopedRecordingUi ui;
    FakeHost host;
    CZorvelDoc doc{&host};
    HintRecorder hints;
};

TEST_F(ImageRowsTest, StillImagesAndTheModifiedState)
{
    std::size_t announced = 0;
    hints.onHint = [&](int code, const HintPayload& p) {
        if (code == HINT_ROWS_LOADED)
            announced = HintAs<RowPtrList*>(p)->size();
    };
    doc.AddImageFilesAsRows({"a.bmp", "b.jpg"}, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "b.jpg", "Select Image", "No. Intval"}));
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2, 1}));
    EXPECT_EQ(announced, 4u);
    EXPECT_EQ(doc.m_params.m_nNextNumber, 2);
    EXPECT_EQ(doc.m_rowList[0]->m_nKind, kRowKindImage);

    // The rows are a change of the point file, except while point files are being added.
    EXPECT_TRUE(doc.IsModified());
    for (int mode : {1, 2}) {
        doc.m_nLoadMode = mode;
        EXPECT_FALSE(doc.IsModified()) << mode;
    }
    doc.m_nLoadMode = 3;
    EXPECT_TRUE(doc.IsModified());
    doc.m_nLoadMode = 0;

    // Fields: two rows per image; reference files become rows of their own, unsplit.
    doc.AddImageFilesAsRows({"c.bmp", "d.REF"}, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "b.jpg", "c.bmp", "c.bmp", "*|d.REF",
                                                 "Select Image", "No. Intval"}));
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(doc.m_rowList[2]->m_field.Get(), 2);  // "fld2" first in field mode 2
    EXPECT_EQ(doc.m_rowList[3]->m_field.Get(), 1);
    EXPECT_EQ(doc.m_rowList[2]->m_bFieldRow, 0);  // no source: not a frame of one
}

TEST_F(ImageRowsTest, MovieInFieldModeGivesTwoRowsPerFrame)
{
    const std::string movie = media.Movie("hundred.avi", 100);
    doc.AddImageFilesAsRows({movie}, 1);
    ASSERT_EQ(doc.m_rowList.size(), 202u);
    for (int frame : {0, 1, 99}) {
        const CRowRecord& f1 = *doc.m_rowList[2 * frame];
        const CRowRecord& f2 = *doc.m_rowList[2 * frame + 1];
        EXPECT_EQ(f1.m_nNumber, 2 * frame);
        EXPECT_EQ(f2.m_nNumber, 2 * frame + 1);
        EXPECT_EQ(f1.m_strName, movie);
        EXPECT_EQ(f1.m_field.Get(), 1);
        EXPECT_EQ(f2.m_field.Get(), 2);
        EXPECT_EQ(f1.m_bFieldRow, 1);
        EXPECT_EQ(f2.m_bFieldRow, 1);
    }
    EXPECT_EQ(doc.m_rowList[200]->m_strName, "Select Image");
    EXPECT_EQ(doc.m_rowList[200]->m_nNumber, 200);
    EXPECT_EQ(doc.m_rowList[201]->m_strName, "No. Intval");
    // The reader stays open on the movie.
    ASSERT_NE(doc.m_pMovieReader, nullptr);
    EXPECT_EQ(doc.m_llMovieFirst, 0);
    EXPECT_EQ(doc.m_llMovieEnd, 100);
    EXPECT_EQ(ui.statusTexts.back(), (std::pair<int, std::string>{0, "接続しました。"}));

    // Still images chosen with a movie come after it, numbered from its first frame.
    doc.OnNewDocument();
    doc.AddImageFilesAsRows({"z.bmp", movie}, 0);
    ASSERT_EQ(doc.m_rowList.size(), 103u);
    EXPECT_EQ(doc.m_rowList[99]->m_nNumber, 99);
    EXPECT_EQ(doc.m_rowList[100]->m_strName, "z.bmp");
    EXPECT_EQ(doc.m_rowList[100]->m_nNumber, 0);
}

TEST_F(ImageRowsTest, OneFrameMovieIsAPlainRowAndItsReaderCloses)
{
    const std::string movie = media.Movie("one.avi", 1);
    EXPECT_EQ(doc.OpenMovieSource(movie).size(), 1u);
    EXPECT_EQ(doc.m_pMovieReader, nullptr);
    doc.AddImageFilesAsRows({movie}, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{movie, "Select Image", "No. Intval"}));

    // A range of one frame always gives that frame.
    ASSERT_EQ(doc.OpenMovieReader((media.Dir() / movie).string()), 1);
    EXPECT_EQ(doc.SeekMovieFrame(5), 1);
    EXPECT_EQ(doc.m_llMovieCurrent, 0);
    EXPECT_EQ(doc.m_pMovieReader->GetCurrentFrame(), 0);
}

TEST_F(ImageRowsTest, MoviesThatDoNotOpenAddNothing)
{
    testsupport::WriteFile(media.Dir() / "broken.avi", "RIFF\x10\0\0\0AVI junk junk junk");
    const auto rows = doc.m_rowList.size();
    doc.AddImageFilesAsRows({"broken.avi", "absent.mp4"}, 0);
    EXPECT_EQ(doc.m_rowList.size(), rows);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(hints.Count(HINT_ROWS_LOADED), 0);
    EXPECT_EQ(doc.m_pMovieReader, nullptr);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text.rfind("Movie file にビデオストリームが含まれていません", 0),
              0u);
    EXPECT_EQ(doc.OpenAviSource((media.Dir() / "broken.avi").string()), 0);
    EXPECT_EQ(doc.m_pAviFrame, nullptr);
}

TEST_F(ImageRowsTest, TiffStacksGiveOneRowPerPage)
{
    const std::string stack = media.Stack("three.tif", {10, 20, 30});
    const std::string single = media.Page(40);
    fs::copy_file(media.Dir() / stack, media.Dir() / "three.tiff",
                  fs::copy_options::overwrite_existing);
    doc.AddImageFilesAsRows({"three.tiff", stack, single}, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{stack, stack, stack, single, "three.tiff",
                                                 "Select Image", "No. Intval"}));
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(doc.m_fpStack, nullptr);  // closed after each file

    // As a source: pages are read where the table says.
    ASSERT_EQ(doc.OpenImageSource((media.Dir() / stack).string()), 3);
    EXPECT_EQ(doc.GetOpenSourceName(), (media.Dir() / stack).string());
    EXPECT_EQ(doc.m_nStackByteOrder, 1);
    ASSERT_EQ(doc.SeekSourceFrame(1), 1);
    CDib page;
    ASSERT_TRUE(doc.ReadStackPage(page));
    EXPECT_EQ(page.GetWidth(), 4);
    EXPECT_EQ(page.GetHeight(), 3);
    EXPECT_EQ(page.RowPtr(2)[3], 20);
    EXPECT_EQ(doc.SeekSourceFrame(3), 0);
    // A single page is no stack.
    EXPECT_EQ(doc.OpenImageSource((media.Dir() / single).string()), 1);
    EXPECT_EQ(doc.m_fpStack, nullptr);
}

TEST_F(ImageRowsTest, BrokenDirectoryChainsAreWalkedOnce)
{
    const std::string bytes = testsupport::ReadFile(media.Dir() / media.Stack("s.tif", {1, 2, 3}));
    const std::vector<std::size_t> next = NextFields(bytes);
    ASSERT_EQ(next.size(), 3u);
    const std::uint32_t first = Dword(bytes, 4);

    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        int pages;
    } cases[] = {
        {"loop.tif", [&](std::string& b) { PutDword(b, next[2], first); }, 3},
        {"self.tif", [&](std::string& b) { PutDword(b, next[0], first); }, 1},
        {"beyond.tif",
         [&](std::string& b) { PutDword(b, next[0], static_cast<std::uint32_t>(b.size() + 64)); },
         1},
        {"count.tif",  // a second directory whose entries run past the end
         [&](std::string& b) {
             PutDword(b, next[0], static_cast<std::uint32_t>(b.size() - 4));
             b[b.size() - 4] = '\xFF';
             b[b.size() - 3] = '\x7F';
         },
         1},
        {"IM.tif", [&](std::string& b) { b[1] = 'M'; }, 0},
        {"nodir.tif", [&](std::string& b) { PutDword(b, 4, 0); }, 0},
    };
    for (auto& c : cases) {
        std::string b = bytes;
        c.damage(b);
        testsupport::WriteFile(media.Dir() / c.name, b);
        EXPECT_EQ(doc.OpenStackFile((media.Dir() / c.name).string(), 1), c.pages) << c.name;
        doc.CloseStackFile();
    }

    // As rows: a chain of one page is a plain image, one of none is refused with a message.
    ui.messages.clear();
    doc.AddImageFilesAsRows({"self.tif", "IM.tif", "loop.tif"}, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"loop.tif", "loop.tif", "loop.tif", "self.tif",
                                                 "Select Image", "No. Intval"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "TIFF file にビデオストリームが含まれていません！!\n");

    // A file that does not open: its own message only.
    ui.messages.clear();
    EXPECT_TRUE(doc.OpenTiffStack("absent.tif", 0).empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "error!");
}

// The movie's current frame is read as often as it is asked for, in every container, until the
// movie is moved to another frame: a frame run measures a frame and then shows it, and the view
// reloads it when the subtraction or the figures change.
TEST_F(ImageRowsTest, TheCurrentMovieFrameReadsAsOftenAsItIsAskedFor)
{
    const std::vector<std::string> movies = {
        media.Encoded("h264.mp4", 12,
                      {"-c:v", "libx264", "-bf", "2", "-g", "5", "-pix_fmt", "yuv420p"}),
        media.Encoded("ffv1.mkv", 12, {"-c:v", "ffv1", "-pix_fmt", "yuv420p"}),
        media.Movie("twelve.avi", 12)};
    const auto pixels = [](const CDib& image) {
        return std::string(reinterpret_cast<const char*>(image.GetBits()), image.GetImageBytes());
    };
    for (const std::string& name : movies) {
        SCOPED_TRACE(name);
        ASSERT_EQ(doc.OpenMovieReader((media.Dir() / name).string()), 12);
        // Frame 0 as the movie opens, then frame 4 once sought.
        CDib first, again;
        ASSERT_TRUE(doc.ReadMovieFrame(first));
        ASSERT_TRUE(doc.ReadMovieFrame(again));
        EXPECT_EQ(pixels(again), pixels(first));
        ASSERT_EQ(doc.SeekSourceFrame(4), 1);
        CDib fourth;
        ASSERT_TRUE(doc.ReadMovieFrame(fourth));
        EXPECT_NE(pixels(fourth), pixels(first));
        for (int read = 0; read < 3; ++read) {
            ASSERT_TRUE(doc.ReadMovieFrame(again)) << read;
            EXPECT_EQ(pixels(again), pixels(fourth)) << read;
        }
        // Sought back, the movie gives frame 0 again, as often.
        ASSERT_EQ(doc.SeekSourceFrame(0), 1);
        for (int read = 0; read < 2; ++read) {
            ASSERT_TRUE(doc.ReadMovieFrame(again)) << read;
            EXPECT_EQ(pixels(again), pixels(first)) << read;
        }
        doc.CloseMovieReader();
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ImageRowsTest, SourcePrecedenceAndClosing)
{
    const std::string movie = (media.Dir() / media.Movie("ten.avi", 10)).string();
    const std::string avi = (media.Dir() / media.Movie("twenty.avi", 20)).string();
    ASSERT_EQ(doc.OpenMovieReader(movie), 10);
    ASSERT_EQ(doc.OpenAviSource(avi), 20);
    EXPECT_EQ(doc.GetOpenSourceName(), avi);

    // The AVI source takes the frame; the movie is not sought.
    EXPECT_EQ(doc.SeekSourceFrame(15), 1);
    EXPECT_EQ(doc.m_nAviCurrent, 15);
    EXPECT_EQ(doc.m_llMovieCurrent, 0);
    EXPECT_EQ(doc.m_pMovieReader->GetCurrentFrame(), 0);
    CDib frame;
    EXPECT_TRUE(doc.ReadAviFrame(frame));
    EXPECT_EQ(frame.GetWidth(), 32);

    // Closing the open source closes the AVI source only; then the movie is the source.
    EXPECT_EQ(doc.CloseOpenSource(), avi);
    EXPECT_EQ(doc.m_pAviFrame, nullptr);
    EXPECT_EQ(doc.m_nAviFirst, -1);
    EXPECT_EQ(doc.m_nAviCurrent, -2);
    EXPECT_NE(doc.m_pMovieReader, nullptr);
    EXPECT_EQ(doc.GetOpenSourceName(), movie);
    EXPECT_EQ(doc.SeekSourceFrame(12), 0);
    EXPECT_EQ(doc.SeekSourceFrame(7), 1);
    EXPECT_TRUE(doc.ReadMovieFrame(frame));
    EXPECT_EQ(doc.m_pMovieReader->GetCurrentFrame(), 7);
    EXPECT_EQ(doc.CloseOpenSource(), movie);
    EXPECT_EQ(doc.m_llMovieCurrent, -2);
    EXPECT_EQ(doc.CloseOpenSource(), "");
    // Rows numbered through an open AVI source keep the document's next number.
    ASSERT_EQ(doc.OpenAviSource(avi), 20);
    doc.AddRowsFromNames({"x", "y"}, 0);
    EXPECT_EQ(Numbers(), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(doc.OpenImageSource((media.Dir() / "page10.tif").string() + ".bmp"), 0);
}

TEST_F(ImageRowsTest, SingleImagesAndTheRowSteps)
{
    const std::string page = (media.Dir() / media.Page(10)).string();
    std::string sent;
    int withoutObject = 0;
    hints.onHint = [&](int code, const HintPayload& p) {
        if (code != HINT_IMAGE_REPLACED)
            return;
        if (const std::string* path = HintAs<const std::string*>(p))
            sent = *path;
        else
            ++withoutObject;
    };
    doc.m_bImageLoaded = 1;
    EXPECT_EQ(doc.LoadSingleImage(page), 1);
    EXPECT_EQ(sent, page);
    EXPECT_EQ(doc.LoadSingleImage(page + ".gone"), 0);
    EXPECT_EQ(ui.messages.back().text.rfind("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。", 0), 0u);
    EXPECT_EQ(hints.Count(HINT_IMAGE_REPLACED), 1);
    // From an open source, or for a row without an image file, the view takes the frame.
    BlankImageMode = 1;
    doc.LoadSingleImage(page + ".gone");
    BlankImageMode = 0;
    EXPECT_EQ(withoutObject, 1);

    doc.SelectRowBelow();
    EXPECT_EQ(hints.Count(HINT_SELECT_CURRENT_ROW), 0);
    doc.m_nRowBelow = 4;
    doc.m_nRowAbove = 2;
    doc.SelectRowBelow();
    EXPECT_EQ(doc.m_nCurRow, 4);
    doc.SelectRowAbove();
    EXPECT_EQ(doc.m_nCurRow, 2);
    EXPECT_EQ(hints.Count(HINT_SELECT_CURRENT_ROW), 2);
}

TEST(ImageRowsPlain, FurtherMovieExtensionsAreEnteredOnce)
{
    const std::size_t formats = UserImageFormats().size();
    EXPECT_TRUE(IsMovieFile(".avi", 0));
    EXPECT_TRUE(IsMovieFile(".M2TS", 0));
    EXPECT_FALSE(IsMovieFile(".BMP", 1));
    EXPECT_FALSE(IsMovieFile(".MOD", 0));
    EXPECT_TRUE(IsMovieFile(".MOD", 1));
    ASSERT_EQ(UserImageFormats().size(), formats + 1);
    EXPECT_EQ(UserImageFormats().back()->m_extension, ".MOD");
    EXPECT_EQ(UserImageFormats().back()->m_fileSize, 0);
    EXPECT_TRUE(IsMovieFile(".MOD", 0));
    EXPECT_TRUE(IsMovieFile(".MOD", 1));
    EXPECT_EQ(UserImageFormats().size(), formats + 1);
    EXPECT_FALSE(IsMovieFile(".mod", 0));  // user types compare exactly
    UserImageFormats().pop_back();
}

TEST(ImageRowsPlain, PatternsAndTheImageFolder)
{
    ScopedProfile profile;
    platform::ScopedRecordingUi ui;
    FakeHost host;
    UserImageFormats().push_back(std::make_unique<CImgcb>(1000, 10, 10, 0, 0, ".RAW"));
    CZorvelDoc doc(&host);
    UserImageFormats().pop_back();
    ASSERT_EQ(doc.m_nFilterCount, 28);
    EXPECT_EQ(doc.m_filterPatterns[26], "*.RAW");
    EXPECT_EQ(doc.m_filterPatterns[27], "*.zvh");
    EXPECT_EQ(doc.FindInputPattern(".TIF"), 18);
    EXPECT_EQ(doc.FindInputPattern(".xyz"), 0);

    doc.SelectInputPattern(1);
    EXPECT_EQ(doc.m_strInputFilter, "*.avi");
    EXPECT_EQ(doc.m_params.Image_file_ext, "avi");
    EXPECT_EQ(doc.m_bHeaderModified, 1);
    EXPECT_EQ(doc.m_bCfgModified, 1);
    doc.SelectInputPattern(99);
    EXPECT_EQ(doc.m_nFilterIndex, 1);
    doc.m_bHeaderModified = 0;
    doc.SetImageExtension("*.AVI");  // the same extension
    EXPECT_EQ(doc.m_bHeaderModified, 0);

    EXPECT_EQ(doc.CheckInputPattern("*.bmp"), 2);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(doc.CheckInputPattern("*.xyz"), 0);
    EXPECT_EQ(ui.messages.back().text,
              "イメージファイルの拡張子：<*.xyz>\nこのファイル形式は、未対応です。\n");

    doc.RefreshInputPatterns();
    EXPECT_EQ(host.patternCombo.size(), 27u);

    // Folders differ by case here.
    doc.SetImageFolder("/data/A");
    EXPECT_EQ(doc.m_params.Image_file_path, "/data/A/");
    doc.m_bHeaderModified = 0;
    doc.SetImageFolder("/data/a/");
    EXPECT_EQ(doc.m_params.Image_file_path, "/data/a/");
    EXPECT_EQ(doc.m_bHeaderModified, 1);
    doc.SetImageFolder("/data/A/");
    EXPECT_EQ(host.FolderHistory("DirHistBar"), (std::vector<std::string>{"/data/A/", "/data/a/"}));
    EXPECT_EQ(host.folderCombo, host.FolderHistory("DirHistBar"));
}

// Files whose names the point file cannot hold are refused when they are added, with one
// message naming them; the names that are taken read back as themselves after a save and an open.
TEST(ImageRowsPlain, FileNamesThePointFileCannotHoldAreRefused)
{
    ScopedProfile profile;
    platform::ScopedRecordingUi ui;
    FakeHost host;
    CZorvelDoc doc(&host);
    const std::vector<std::string> unfit = {
        "a|7|.bmp",     // read as "a", frame 7
        "cell<1>.bmp",  // cut at '<'
        "x]y.bmp",      // the name field ends at ']'
        "ﾃｽﾄ[1].bmp",
        "blank.bmp ",  // the trailing blank is dropped
        "two\nlines.bmp", "cr\rx.bmp",
        "shot fld1",     // a field label after a blank
        "*star.bmp",     // an item row, not a file
        "Select Image",  // the special rows' names
        "r]x.REF",       // reference files are rows too
        "r*x.REF",
        "bad\xFF.bmp",  // not UTF-8: written as another name
    };
    const std::vector<std::string> fit = {"a b.bmp", "ﾃｽﾄ[1.bmp", "|lead.bmp",
                                          "ok.REF",  "x>y.bmp",   "a fld9.bmp"};
    std::vector<std::string> names = unfit;
    names.insert(names.begin() + 3, fit.begin(), fit.end());
    doc.AddImageFilesAsRows(names, 0);

    std::vector<std::string> rows;
    for (const auto& row : doc.m_rowList)
        rows.push_back(row->m_strName);
    EXPECT_EQ(rows,
              (std::vector<std::string>{"a b.bmp", "ﾃｽﾄ[1.bmp", "|lead.bmp", "x>y.bmp",
                                        "a fld9.bmp", "*|ok.REF", "Select Image", "No. Intval"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& message = ui.messages[0].text;
    EXPECT_NE(message.find("追加しませんでした"), std::string::npos) << message;
    for (const std::string& name : unfit)
        EXPECT_NE(message.find(platform::RepairUtf8(name)), std::string::npos) << name;
    for (const std::string& name : fit)
        EXPECT_EQ(message.find("  " + name + "\n"), std::string::npos) << name;

    testsupport::TempDir dir;
    const std::string path = (dir / "names.zvh").string();
    ASSERT_EQ(doc.WritePointFile(path, nullptr, 0), 1);
    CZorvelDoc opened(&host);
    ASSERT_TRUE(opened.OpenDocumentFile(path, 0));
    std::vector<std::string> read;
    for (const auto& row : opened.m_rowList)
        read.push_back(row->m_strName);
    EXPECT_EQ(read, rows);
}

// The image folder goes into the point file with the rows, whose names are relative to it. A
// folder that the file would read back as another one (possibly an existing folder whose images
// would then load without a word) is refused with a message naming it, and no rows come from it;
// any other reads back as itself after a save and an open.
TEST(ImageRowsPlain, ImageFoldersThePointFileCannotHoldAreRefused)
{
    struct Case {
        const char* folder;
        bool holds;
    };
    const Case cases[] = {
        {"/data/run]1/", false},         // the value ends at ']': "/data/run"
        {"/data/exp[2024-05]/", false},  // "/data/exp[2024-05"
        {"/data/a\\b/", false},          // '\\' is read as '/': "/data/a/b/"
        {"/data/two\nlines/", false},    // the file could not be opened again
        {"/data/cr\rx/", false},        {"/data/bad\xFF/", false},  // not UTF-8: written as another
                                                                    // name
        {"/data/exp[2024-05/", true},   {"/data/ﾃｽﾄ 1/", true},    {"/data/|x< y>*#=/", true},
        {"/data/波〜ダッシュ/", true},  // not in CP932: the file is written in UTF-8
    };
    ScopedProfile profile;
    FakeHost host;
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        platform::ScopedRecordingUi ui;
        CZorvelDoc doc(&host);
        doc.SetImageFolder("/data/before/");
        doc.m_strInputDir = c.folder;
        doc.SetImageFolder(c.folder);
        doc.AddImageFilesAsRows({"a.bmp"}, 0);
        EXPECT_EQ(doc.m_rowList.size(), c.holds ? 3u : 2u);
        EXPECT_EQ(doc.m_params.Image_file_path, c.holds ? c.folder : "/data/before/");
        EXPECT_EQ(ui.messages.size(), c.holds ? 0u : 1u);
        if (!c.holds && !ui.messages.empty()) {
            EXPECT_NE(ui.messages[0].text.find("フォルダ"), std::string::npos);
            EXPECT_NE(ui.messages[0].text.find("  " + platform::RepairUtf8(c.folder) + "\n"),
                      std::string::npos)
                << ui.messages[0].text;
        }

        const std::string path = (dir / "folder.zvh").string();
        ASSERT_EQ(doc.WritePointFile(path, nullptr, 0), 1);
        CZorvelDoc opened(&host);
        if (!opened.OpenDocumentFile(path, 0)) {
            ADD_FAILURE() << "the saved file does not open again";
            continue;
        }
        EXPECT_EQ(opened.m_params.Image_file_path, doc.m_params.Image_file_path);
        EXPECT_EQ(opened.m_strInputDir, doc.m_params.Image_file_path);
        EXPECT_EQ(opened.m_rowList.size(), doc.m_rowList.size());
    }
}

// A folder that came in another way (a relative one in a file, resolved against a folder whose
// name holds ']') is not written: the save is refused with a message naming it, the file untouched.
// The Windows version's relative folders are still written as they are.
TEST(ImageRowsPlain, SaveRefusesAnImageFolderTheFileCannotHold)
{
    ScopedProfile profile;
    FakeHost host;
    testsupport::TempDir dir;
    const std::string path = (dir / "kept.zvh").string();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("old", f);
        std::fclose(f);
    }
    for (const char* folder : {"/x]y/img/", "/x/a\\b/"}) {
        platform::ScopedRecordingUi ui;
        CZorvelDoc doc(&host);
        doc.m_params.Image_file_path = folder;
        EXPECT_EQ(doc.WritePointFile(path, nullptr, 0), 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(folder), std::string::npos) << ui.messages[0].text;
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
        EXPECT_EQ(bytes, "old");
    }
    for (const char* folder : {".\\", "..\\img\\", "d:\\data\\"}) {
        platform::ScopedRecordingUi ui;
        CZorvelDoc doc(&host);
        doc.m_params.Image_file_path = folder;
        EXPECT_EQ(doc.WritePointFile(path, nullptr, 0), 1) << folder;
        EXPECT_TRUE(ui.messages.empty());
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
        EXPECT_NE(bytes.find(std::string("[Image_file_path = ") + folder + "]\r\n"),
                  std::string::npos);
    }
}

TEST(ImageRowsPlain, ReferenceImageMean)
{
    ScopedProfile profile;
    CZorvelDoc doc;
    doc.m_pRefImage = std::make_unique<CDib>(2, 2, 8);
    ASSERT_TRUE(doc.m_pRefImage->MakeGreySection());
    doc.m_pRefImage->RowPtr(0)[0] = 0;
    doc.m_pRefImage->RowPtr(0)[1] = 0;
    doc.m_pRefImage->RowPtr(1)[0] = 1;
    doc.m_pRefImage->RowPtr(1)[1] = 2;
    EXPECT_EQ(doc.GetReferenceImageMean(), 1);
    {
        auto background = std::move(doc.m_pRefImage);
        EXPECT_EQ(doc.GetReferenceImageMean(), 0);
        doc.m_pRefImage = std::move(background);
    }

    // Colour by the mono mode's weights.
    CDib colour(1, 1, 24);
    ASSERT_TRUE(colour.CreateSection());
    colour.RowPtr(0)[0] = 100;  // blue
    colour.RowPtr(0)[1] = 50;   // green
    colour.RowPtr(0)[2] = 200;  // red
    const int mode = theRGBquad.m_monoMode;
    theRGBquad.m_monoMode = 4;
    EXPECT_EQ(ComputeImageMean(colour), 101);  // 0.30 * 200 + 0.59 * 50 + 0.11 * 100 = 100.5
    theRGBquad.m_monoMode = 0;
    EXPECT_EQ(ComputeImageMean(colour), 200);
    theRGBquad.m_monoMode = mode;
    EXPECT_EQ(ComputeImageMean(CDib()), 0);

    // Switching subtraction on refreshes a loaded image with its figures kept.
    HintRecorder hints;
    doc.AddObserver(&hints);
    int keptDuringRefresh = -1;
    hints.onHint = [&](int code, const HintPayload&) {
        if (code == HINT_REFRESH_CURRENT_ROW)
            keptDuringRefresh = doc.m_bKeepFigures;
    };
    doc.m_nRefMean = 77;
    doc.SetReferenceSubtraction(1);
    EXPECT_EQ(doc.m_nRefMean, 1);
    EXPECT_TRUE(hints.received.empty());
    doc.m_bImageLoaded = 1;
    doc.SetReferenceSubtraction(0);
    EXPECT_EQ(doc.m_nRefMean, 0);
    EXPECT_EQ(theProcessSettings.SubtractBackground, 0);
    EXPECT_EQ(hints.Codes(),
              (std::vector<int>{HINT_REFRESH_CURRENT_ROW, HINT_ACTIVATE_IMAGE_VIEW}));
    EXPECT_EQ(keptDuringRefresh, 1);
    EXPECT_EQ(doc.m_bKeepFigures, 0);
}

}  // namespace

TEST(InputFilters, PatternsInParenthesesThenUserFormatsThenPointFiles)
{
    const auto list = BuildInputFilterList(kImageFilesFilter, {".RAW", ".B16"});
    const std::vector<std::string> head = {"*.*", "*.avi", "*.bmp", "*.dvr-ms", "*.gif"};
    ASSERT_EQ(list.size(), 26u + 2u + 1u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), list.begin()));
    EXPECT_EQ(list[25], "*.r");
    EXPECT_EQ(list[26], "*.RAW");
    EXPECT_EQ(list[27], "*.B16");
    EXPECT_EQ(list.back(), "*.zvh");
    EXPECT_EQ(BuildInputFilterList("a (x) b (", {}), (std::vector<std::string>{"x", "*.zvh"}));
}

// A movie cut off before its end gives rows for the frames it holds whole, not for the count its
// header claims (nor for the frame it is cut off in, which ffprobe counts when its part decodes);
// the last row's frame reads.
TEST_F(ImageRowsTest, CutOffMovieGivesRowsForTheFramesItHolds)
{
    REQUIRE_TOOL("ffprobe");
    const std::string whole = media.Movie("thirty.avi", 30);
    const std::string bytes = testsupport::ReadFile(media.Dir() / whole);
    const std::string cut = bytes.substr(0, bytes.size() / 2);
    testsupport::WriteFile(media.Dir() / "cut.avi", cut);
    int held = 0;  // video chunks wholly in the cut file
    for (std::size_t at = cut.find("movi"); (at = cut.find("00dc", at)) != std::string::npos;) {
        std::uint32_t size = 0;
        if (at + 8 <= cut.size())
            std::memcpy(&size, cut.data() + at + 4, 4);
        if (at + 8 > cut.size() || at + 8 + size > cut.size())
            break;
        ++held;
        at += 8 + size;
    }
    auto probe = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                          "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0",
                          (media.Dir() / "cut.avi").string()});
    ASSERT_EQ(probe.exitCode, 0);
    EXPECT_GE(std::stoi(probe.out), held);
    ASSERT_GT(held, 5);
    ASSERT_LT(held, 30);

    doc.AddImageFilesAsRows({"cut.avi"}, 0);
    ASSERT_EQ(doc.m_rowList.size(), static_cast<std::size_t>(held) + 2);
    EXPECT_EQ(doc.m_rowList[held - 1]->m_strName, "cut.avi");
    EXPECT_EQ(doc.m_rowList[held]->m_strName, "Select Image");
    EXPECT_EQ(doc.m_llMovieEnd, held);
    EXPECT_EQ(doc.SeekMovieFrame(held - 1), 1);
    CDib frame;
    EXPECT_TRUE(doc.ReadMovieFrame(frame));
    EXPECT_EQ(frame.GetWidth(), 32);
    EXPECT_EQ(doc.SeekMovieFrame(held), 0);
}
