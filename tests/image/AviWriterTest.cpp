// The AVI writer checked from outside: ffprobe sees the codec, rate, size and frame count asked
// for, ffmpeg decodes the file without a word, the header chunks stand where the rate rewrite
// looks for them, and our reader gets the frames back (uncompressed: bit for bit).

#include "MovieFixtures.h"
#include "image/AviWriter.h"
#include "image/Dib.h"
#include "image/MovieReader.h"
#include "platform/Ui.h"
#include "support/AviChunks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

using moviefixtures::DecodeAllFrames;
using testsupport::RunTool;

namespace {

// A colour image whose pixels tell frame, row and column apart.
std::unique_ptr<CDib> ColourFrame(int width, int height, int index)
{
    auto image = std::make_unique<CDib>(width, height, 24);
    image->CreateSection();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            std::uint8_t* p = image->RowPtr(r) + 3 * c;
            p[0] = static_cast<std::uint8_t>(20 + 30 * index + c);  // blue
            p[1] = static_cast<std::uint8_t>(40 + 2 * r);           // green
            p[2] = static_cast<std::uint8_t>(200 - 3 * c + r);      // red
        }
    return image;
}

std::unique_ptr<CDib> GreyFrame(int width, int height, int index)
{
    auto image = std::make_unique<CDib>(width, height, 8);
    image->MakeGreySection();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            image->RowPtr(r)[c] = static_cast<std::uint8_t>(10 + 25 * index + r + 2 * c);
    return image;
}

std::string Packed(const CDib& image)
{
    std::string out;
    std::size_t row = static_cast<std::size_t>(image.GetWidth()) * (image.GetBitCount() / 8);
    for (int r = 0; r < image.GetHeight(); ++r)
        out.append(reinterpret_cast<const char*>(image.RowPtr(r)), row);
    return out;
}

double MeanOf(const std::string& bytes)
{
    double sum = 0;
    for (char b : bytes)
        sum += std::uint8_t(b);
    return bytes.empty() ? 0 : sum / double(bytes.size());
}

std::uint32_t Word(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// ffprobe's view of the first video stream: codec, size, rate, counted frames.
struct Probe {
    std::string codec;
    int width = 0;
    int height = 0;
    std::string rate;
    int frames = -1;
    std::string flags;  // packet flags, one 'K' per key frame
};

Probe ProbeMovie(const std::filesystem::path& path)
{
    Probe p;
    auto r = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                      "-show_entries",
                      "stream=codec_name,width,height,r_frame_rate,nb_read_frames:packet=flags",
                      "-of", "default=nw=1", path.string()});
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_name")
            p.codec = value;
        else if (key == "width")
            p.width = std::stoi(value);
        else if (key == "height")
            p.height = std::stoi(value);
        else if (key == "r_frame_rate")
            p.rate = value;
        else if (key == "nb_read_frames")
            p.frames = std::stoi(value);
        else if (key == "flags")
            p.flags += value.starts_with("K") ? 'K' : '_';
    }
    return p;
}

// ffmpeg decodes the whole file and has nothing to say.
std::string DecodeComplaints(const std::filesystem::path& path)
{
    auto r = RunTool({"ffmpeg", "-v", "error", "-i", path.string(), "-f", "null", "-"});
    return r.exitCode == 0 ? r.err : "exit " + std::to_string(r.exitCode) + ": " + r.err;
}

class AviWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings = theAviSettings;
        m_rate = AviPlaybackRate;
    }
    void TearDown() override
    {
        theAviSettings = m_settings;
        AviPlaybackRate = m_rate;
        SetAviCompressorPages(nullptr);
    }

    // Writes the frames through the document's calling order: Open, Run, one push each, Stop.
    bool Write(CAviGraphWriter& writer, const std::filesystem::path& path,
               const std::vector<std::unique_ptr<CDib>>& frames)
    {
        if (!writer.Open(*frames.front(), path) || !writer.Run())
            return false;
        for (const auto& f : frames)
            if (writer.PushBitmap(*f) != 0)
                return false;
        writer.Stop();
        return true;
    }

    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;

private:
    AviSettings m_settings;
    double m_rate = 0;
};

TEST_F(AviWriterTest, UncompressedColourIsExactAndStandard)
{
    REQUIRE_TOOL("ffprobe");
    theAviSettings.codecChoice = kAviUncompressed;
    AviPlaybackRate = AviRateOfChoice(0, 0);  // 29.97
    std::vector<std::unique_ptr<CDib>> frames;
    for (int i = 0; i < 5; ++i)
        frames.push_back(ColourFrame(33, 20, i));  // odd width: padded DIB rows
    auto path = dir / "colour.avi";
    CAviGraphWriter writer;
    ASSERT_TRUE(Write(writer, path, frames));
    EXPECT_EQ(writer.FramesWritten(), 5);

    Probe p = ProbeMovie(path);
    EXPECT_EQ(p.codec, "rawvideo");
    EXPECT_EQ(p.width, 33);
    EXPECT_EQ(p.height, 20);
    EXPECT_EQ(p.rate, "30000/1001");
    EXPECT_EQ(p.frames, 5);
    EXPECT_EQ(p.flags, "KKKKK");
    EXPECT_EQ(DecodeComplaints(path), "");

    // The header chunks at the offsets the playback-rate rewrite reads and writes.
    std::string bytes = testsupport::ReadFile(path);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "AVI ");
    EXPECT_EQ(bytes.substr(12, 4), "LIST");
    EXPECT_EQ(bytes.substr(20, 4), "hdrl");
    EXPECT_EQ(bytes.substr(24, 4), "avih");
    EXPECT_EQ(Word(bytes, 28), 56u);
    EXPECT_NEAR(double(Word(bytes, 32)), 1e6 / 29.97, 1.0);  // dwMicroSecPerFrame
    EXPECT_EQ(Word(bytes, 48), 5u);                          // dwTotalFrames
    EXPECT_EQ(Word(bytes, 64), 33u);
    EXPECT_EQ(Word(bytes, 68), 20u);
    EXPECT_EQ(bytes.substr(88, 4), "LIST");
    EXPECT_EQ(bytes.substr(96, 4), "strl");
    EXPECT_EQ(bytes.substr(100, 4), "strh");
    EXPECT_EQ(bytes.substr(108, 4), "vids");
    EXPECT_EQ(Word(bytes, 128), 1001u);   // dwScale
    EXPECT_EQ(Word(bytes, 132), 30000u);  // dwRate

    // ffmpeg and our reader see exactly the pixels written, the right way up.
    auto decoded = DecodeAllFrames(path, 33, 20);
    ASSERT_EQ(decoded.size(), 5u);
    CMovieReader reader;
    ASSERT_EQ(reader.Open(path.string()), 1);
    EXPECT_EQ(reader.m_lastFrame, 4);
    for (int i : {0, 4, 2}) {
        EXPECT_EQ(decoded[i], Packed(*frames[i])) << i;
        CDib back;
        ASSERT_TRUE(reader.ReadFrame(i, back));
        EXPECT_EQ(Packed(back), Packed(*frames[i])) << i;
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AviWriterTest, UncompressedGreyKeepsItsTable)
{
    REQUIRE_TOOL("ffprobe");
    theAviSettings.codecChoice = kAviUncompressed;
    AviPlaybackRate = 25.0;
    std::vector<std::unique_ptr<CDib>> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(GreyFrame(30, 17, i));
    auto path = dir / "grey.avi";
    CAviGraphWriter writer;
    ASSERT_TRUE(Write(writer, path, frames));
    Probe p = ProbeMovie(path);
    EXPECT_EQ(p.codec, "rawvideo");
    EXPECT_EQ(p.rate, "25/1");
    EXPECT_EQ(p.frames, 3);
    EXPECT_EQ(DecodeComplaints(path), "");

    CMovieReader reader;
    reader.SetKeepIndexed(true);
    ASSERT_EQ(reader.Open(path.string()), 1);
    ASSERT_EQ(reader.m_bitCount, 8);
    for (int i : {2, 0}) {
        CDib back;
        ASSERT_TRUE(reader.ReadFrame(i, back));
        EXPECT_TRUE(back.IsGrey());
        EXPECT_EQ(Packed(back), Packed(*frames[i])) << i;
    }
}

// Every codec choice: the encoder that stands for it, all key frames, the frames in order.
TEST_F(AviWriterTest, EveryCodecChoiceWritesAPlayableMovie)
{
    REQUIRE_TOOL("ffprobe");
    struct Case {
        int choice;
        const char* codec;
    };
    const Case cases[] = {{kAviMjpeg, "mjpeg"},
                          {kAviMjpegQuality, "mjpeg"},
                          {kAviCinepak, "cinepak"},
                          {kAviVideo1, "msvideo1"}};
    AviPlaybackRate = 59.94;
    std::vector<std::unique_ptr<CDib>> frames;
    for (int i = 0; i < 6; ++i)
        frames.push_back(ColourFrame(64, 48, i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        theAviSettings.codecChoice = c.choice;
        auto path = dir / ("codec" + std::to_string(c.choice) + ".avi");
        CAviGraphWriter writer;
        ASSERT_TRUE(Write(writer, path, frames));
        EXPECT_TRUE(writer.HasCompressor());
        Probe p = ProbeMovie(path);
        EXPECT_EQ(p.codec, c.codec);
        EXPECT_EQ(p.width, 64);
        EXPECT_EQ(p.height, 48);
        EXPECT_EQ(p.rate, "60000/1001");
        EXPECT_EQ(p.frames, 6);
        EXPECT_EQ(p.flags, "KKKKKK");
        EXPECT_EQ(DecodeComplaints(path), "");

        // Frame i read back is nearer to image i than to any other (blue steps by 30).
        CMovieReader reader;
        ASSERT_EQ(reader.Open(path.string()), 1);
        EXPECT_EQ(reader.m_lastFrame, 5);
        for (int i : {3, 0, 5, 1}) {
            CDib back;
            ASSERT_TRUE(reader.ReadFrame(i, back));
            double mean = MeanOf(Packed(back));
            for (int j = 0; j < 6; ++j) {
                if (j == i)
                    continue;
                EXPECT_LT(std::fabs(mean - MeanOf(Packed(*frames[i]))),
                          std::fabs(mean - MeanOf(Packed(*frames[j]))))
                    << i << " vs " << j;
            }
        }
    }
    EXPECT_EQ(theAviSettings.codecChoice, kAviVideo1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AviWriterTest, RatesAreExactFractions)
{
    REQUIRE_TOOL("ffprobe");
    theAviSettings.codecChoice = kAviUncompressed;
    const std::pair<double, const char*> cases[] = {{29.97, "30000/1001"}, {59.94, "60000/1001"},
                                                    {30.0, "30/1"},        {12.5, "25/2"},
                                                    {0.001, "1/1000"},     {10000.0, "10000/1"}};
    std::vector<std::unique_ptr<CDib>> frames;
    frames.push_back(ColourFrame(8, 8, 0));
    frames.push_back(ColourFrame(8, 8, 1));
    for (auto [rate, expected] : cases) {
        SCOPED_TRACE(rate);
        AviPlaybackRate = rate;
        auto path = dir / "rate.avi";
        CAviGraphWriter writer;
        ASSERT_TRUE(Write(writer, path, frames));
        EXPECT_EQ(ProbeMovie(path).rate, expected);
    }
}

// A rate of 0 is refused before anything is created or divided.
TEST_F(AviWriterTest, ZeroRateIsRefused)
{
    AviPlaybackRate = 0.0;
    auto image = ColourFrame(8, 8, 0);
    CAviGraphWriter writer;
    EXPECT_FALSE(writer.Open(*image, dir / "zero.avi"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Movie Error: Abnormal frame rate!");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A missing compressor is reported; the choice becomes 3 and the movie is uncompressed.
TEST_F(AviWriterTest, MissingCompressorFallsBackToUncompressed)
{
    REQUIRE_TOOL("ffprobe");
    struct WithoutEncoders : CAviGraphWriter {
        std::string FindCompressor(std::string_view) const override { return ""; }
    };
    AviPlaybackRate = 30.0;
    theAviSettings.codecChoice = kAviMjpegQuality;
    std::vector<std::unique_ptr<CDib>> frames;
    frames.push_back(ColourFrame(16, 8, 0));
    auto path = dir / "fallback.avi";
    WithoutEncoders writer;
    ASSERT_TRUE(Write(writer, path, frames));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "MJPG (Nikon) での圧縮には Codec Ver. 1.00 以降のインストールが必要です!\n");
    EXPECT_EQ(theAviSettings.codecChoice, kAviCinepak);
    EXPECT_FALSE(writer.HasCompressor());
    EXPECT_EQ(ProbeMovie(path).codec, "rawvideo");
}

// A compressor that refuses the image size counts as missing (Video 1 needs multiples of 4).
TEST_F(AviWriterTest, CompressorRefusingTheSizeIsReported)
{
    AviPlaybackRate = 30.0;
    theAviSettings.codecChoice = kAviVideo1;
    auto image = ColourFrame(30, 18, 0);
    CAviGraphWriter writer;
    ASSERT_TRUE(writer.Open(*image, dir / "odd.avi"));
    EXPECT_FALSE(writer.HasCompressor());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Microsoft Video 1 filter is not found!\n");
    EXPECT_EQ(theAviSettings.codecChoice, kAviCinepak);
}

// The codec dialog's path: switch codecs before running; pages only for "MJPEG (Nikon)".
// The compression options of the AVI 1.0 path choose the compressor in place of the settings'
// codec: Cinepak spends more bytes the higher the quality; a compressor that refuses the image
// is reported and the options are not taken.
TEST_F(AviWriterTest, CompressOptionsChooseTheCompressorAndItsQuality)
{
    REQUIRE_TOOL("ffprobe");
    theAviSettings.codecChoice = kAviMjpeg;
    std::uintmax_t sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::filesystem::path path = dir / ("q" + std::to_string(i) + ".avi");
        CAviGraphWriter writer;
        auto frame = ColourFrame(64, 48, 0);
        ASSERT_TRUE(writer.Open(*frame, path, false));
        EXPECT_FALSE(writer.HasCompressor());
        ASSERT_TRUE(writer.SetCompressOptions({1, i == 0 ? 0 : 100, 1, 0}));
        EXPECT_TRUE(writer.HasCompressor());
        ASSERT_TRUE(writer.Run());
        for (int f = 0; f < 3; ++f)
            ASSERT_EQ(writer.PushBitmap(*ColourFrame(64, 48, f)), 0);
        writer.Stop();
        EXPECT_EQ(ProbeMovie(path).codec, "cinepak");
        sizes[i] = std::filesystem::file_size(path);
    }
    EXPECT_GT(sizes[1], sizes[0]);
    EXPECT_TRUE(ui.messages.empty());

    CAviGraphWriter writer;
    auto odd = ColourFrame(33, 20, 0);
    ASSERT_TRUE(writer.Open(*odd, dir / "odd.avi", false));
    EXPECT_FALSE(writer.SetCompressOptions({2, 75, 15, 0}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Movie Error: Microsoft Video 1 cannot compress this image!");
    EXPECT_FALSE(writer.HasCompressor());
}

TEST_F(AviWriterTest, SwapCodecAndPages)
{
    REQUIRE_TOOL("ffprobe");
    AviPlaybackRate = 30.0;
    theAviSettings.codecChoice = kAviUncompressed;
    theAviSettings.mjpegQuality = 95;
    std::vector<std::unique_ptr<CDib>> frames;
    frames.push_back(ColourFrame(32, 16, 0));
    frames.push_back(ColourFrame(32, 16, 1));
    auto path = dir / "swap.avi";
    CAviGraphWriter writer;
    ASSERT_TRUE(writer.Open(*frames[0], path));
    EXPECT_FALSE(writer.HasCompressor());

    theAviSettings.codecChoice = kAviCinepak;
    EXPECT_EQ(writer.SwapCodec(), 1);
    EXPECT_TRUE(writer.HasCompressor());
    EXPECT_EQ(writer.ShowCodecPropertyPages(), 0);
    EXPECT_LT(writer.ShowVfwConfigDialog(), 0);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "このコーデックにはプロパティー頁がありません\n");
    EXPECT_EQ(ui.messages[1].text, "このコーデックにはプロパティー頁がありません\n");

    std::string caption;
    SetAviCompressorPages([&](std::string_view c, int& quality) {
        caption = c;
        quality = 40;
        return true;
    });
    theAviSettings.codecChoice = kAviMjpegQuality;
    EXPECT_EQ(writer.SwapCodec(), 1);
    EXPECT_EQ(writer.ShowCodecPropertyPages(), 1);
    EXPECT_EQ(caption, "MJPG (Nikon) Commpression");
    EXPECT_EQ(theAviSettings.mjpegQuality, 40);

    ASSERT_EQ(writer.Run(), 1);
    EXPECT_EQ(writer.SwapCodec(), 0);  // not while running
    for (const auto& f : frames)
        EXPECT_EQ(writer.PushBitmap(*f), 0);
    writer.Stop();
    Probe p = ProbeMovie(path);
    EXPECT_EQ(p.codec, "mjpeg");
    EXPECT_EQ(p.frames, 2);
}

// Cancelling before the run writes nothing and leaves an existing file alone; a frame of
// another format is refused and the frames before it make the movie.
TEST_F(AviWriterTest, CancelAndRefusedFrames)
{
    REQUIRE_TOOL("ffprobe");
    AviPlaybackRate = 30.0;
    theAviSettings.codecChoice = kAviUncompressed;
    auto path = dir / "keep.avi";
    testsupport::WriteFile(path, "previous file");
    auto image = ColourFrame(16, 16, 0);
    {
        CAviGraphWriter writer;
        ASSERT_TRUE(writer.Open(*image, path));
        writer.Stop();
    }
    EXPECT_EQ(testsupport::ReadFile(path), "previous file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    {
        CAviGraphWriter writer;
        ASSERT_TRUE(writer.Open(*image, path));
        ASSERT_EQ(writer.Run(), 1);
        EXPECT_EQ(writer.PushBitmap(*image), 0);
        EXPECT_EQ(writer.PushBitmap(*ColourFrame(16, 16, 1)), 0);
        EXPECT_NE(writer.PushBitmap(*ColourFrame(17, 16, 2)), 0);
        EXPECT_NE(writer.PushBitmap(*GreyFrame(16, 16, 2)), 0);
    }  // the destructor finishes the movie
    EXPECT_EQ(ProbeMovie(path).frames, 2);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AviWriterTest, UnwritableFolderIsReported)
{
    auto image = ColourFrame(8, 8, 0);
    CAviGraphWriter writer;
    EXPECT_FALSE(writer.Open(*image, dir / "no such folder" / "x.avi"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。\n" + (dir / "no such folder" / "x.avi").string());
    EXPECT_EQ(writer.Run(), 0);
    EXPECT_NE(writer.PushBitmap(*image), 0);
}

// The OpenDML writer's movies are OpenDML ones however small: the "odml" list with the file's
// frame count, the stream's super index leading to a standard index of every frame, and "idx1"
// besides; ffprobe counts every frame and our reader reads them. Asked for the AVI 1.0 layout,
// a small movie holds "idx1" alone.
TEST_F(AviWriterTest, ASmallOpenDmlMovieCarriesItsHeadersAndIndexes)
{
    REQUIRE_TOOL("ffprobe");
    AviPlaybackRate = 30.0;
    struct Case {
        const char* name;
        int codec;
        bool grey;
        bool openDml;
    };
    const Case cases[] = {
        {"colour", kAviUncompressed, false, true},
        {"grey", kAviUncompressed, true, true},
        {"mjpeg", kAviMjpeg, false, true},
        {"avi 1.0", kAviUncompressed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theAviSettings.codecChoice = c.codec;
        std::vector<std::unique_ptr<CDib>> frames;
        for (int i = 0; i < 5; ++i)
            frames.push_back(c.grey ? GreyFrame(30, 17, i) : ColourFrame(33, 20, i));
        const auto path = dir / (std::string(c.name) + ".avi");
        CAviGraphWriter writer;
        writer.SetOpenDmlIndexes(c.openDml);
        ASSERT_TRUE(Write(writer, path, frames));

        const testsupport::AviFacts f = testsupport::ReadAviFacts(path);
        EXPECT_EQ(f.error, "");
        EXPECT_EQ(f.riffs, std::vector<std::string>{"AVI "});
        EXPECT_EQ(f.framesPerRiff, std::vector<std::uint32_t>{5});
        EXPECT_EQ(f.mainFrames, 5u);
        EXPECT_EQ(f.streamLength, 5u);
        EXPECT_TRUE(f.hasIdx1);
        EXPECT_EQ(f.idx1Entries, 5u);
        EXPECT_EQ(f.odml, c.openDml);
        EXPECT_EQ(f.superIndex, c.openDml);
        if (c.openDml) {
            EXPECT_EQ(f.odmlFrames, 5u);
            ASSERT_EQ(f.superEntries.size(), 1u);
            EXPECT_EQ(f.superEntries[0].duration, 5u);
            EXPECT_EQ(f.superEntries[0].size, 32u + 8 * 5);
            EXPECT_EQ(f.standardIndexes, std::vector<std::uint32_t>{5});
            EXPECT_TRUE(f.standardEntriesMatch);
        } else {
            EXPECT_TRUE(f.standardIndexes.empty());
        }

        EXPECT_EQ(ProbeMovie(path).frames, 5);
        EXPECT_EQ(DecodeComplaints(path), "");
        CMovieReader reader;
        reader.SetKeepIndexed(true);
        ASSERT_EQ(reader.Open(path.string()), 1);
        EXPECT_EQ(reader.m_lastFrame, 4);
        if (c.codec == kAviUncompressed)
            for (int i : {4, 0, 2}) {
                CDib back;
                ASSERT_TRUE(reader.ReadFrame(i, back));
                EXPECT_EQ(Packed(back), Packed(*frames[i])) << i;
            }
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A movie past 1 GB (uncompressed 1024 x 1024 colour frames of 3 MB) goes on in a RIFF "AVIX":
// the main header counts the frames of the first RIFF, those its idx1 lists, and the "odml"
// list and the stream header all of them; the super index leads to a standard index per RIFF.
// ffprobe and our reader take every frame, the last ones from the second RIFF.
TEST_F(AviWriterTest, AMoviePastOneGigabyteCountsItsFirstRiffInTheMainHeader)
{
    REQUIRE_TOOL("ffprobe");
    // In memory where a file system of the test's own can be mounted: the disk is spared the
    // gigabyte and its sync.
    testsupport::SmallFileSystem memory(std::size_t(1400) << 20);
    const std::filesystem::path folder = memory.Mounted() ? memory.Path() : dir.Path();
    theAviSettings.codecChoice = kAviUncompressed;
    AviPlaybackRate = 30.0;
    constexpr int kSide = 1024, kFrames = 360;  // 1,080 MB
    auto image = std::make_unique<CDib>(kSide, kSide, 24);
    image->CreateSection();
    const auto mark = [&](int i) {  // frame i's number in the first pixel of its top row
        std::uint8_t* p = image->RowPtr(0);
        p[0] = static_cast<std::uint8_t>(i);
        p[1] = static_cast<std::uint8_t>(i >> 8);
        p[2] = 77;
    };
    const auto path = folder / "big.avi";
    {
        CAviGraphWriter writer;
        mark(0);
        ASSERT_TRUE(writer.Open(*image, path));
        ASSERT_EQ(writer.Run(), 1);
        for (int i = 0; i < kFrames; ++i) {
            mark(i);
            ASSERT_EQ(writer.PushBitmap(*image), 0) << i;
        }
        writer.Stop();
        EXPECT_EQ(writer.FramesWritten(), kFrames);
    }
    ASSERT_GT(std::filesystem::file_size(path), std::uintmax_t(1) << 30);

    const testsupport::AviFacts f = testsupport::ReadAviFacts(path);
    EXPECT_EQ(f.error, "");
    EXPECT_EQ(f.riffs, (std::vector<std::string>{"AVI ", "AVIX"}));
    ASSERT_EQ(f.framesPerRiff.size(), 2u);
    const std::uint32_t first = f.framesPerRiff[0];
    EXPECT_EQ(first + f.framesPerRiff[1], std::uint32_t(kFrames));
    EXPECT_GT(f.framesPerRiff[1], 0u);
    EXPECT_TRUE(f.hasIdx1);
    EXPECT_EQ(f.idx1Entries, first);
    EXPECT_EQ(f.mainFrames, first);
    EXPECT_TRUE(f.odml);
    EXPECT_EQ(f.odmlFrames, std::uint32_t(kFrames));
    EXPECT_EQ(f.streamLength, std::uint32_t(kFrames));
    ASSERT_EQ(f.superEntries.size(), 2u);
    EXPECT_EQ(f.superEntries[0].duration, first);
    EXPECT_EQ(f.superEntries[1].duration, f.framesPerRiff[1]);
    EXPECT_EQ(f.standardIndexes, f.framesPerRiff);
    EXPECT_TRUE(f.standardEntriesMatch);

    EXPECT_EQ(ProbeMovie(path).frames, kFrames);
    CMovieReader reader;
    ASSERT_EQ(reader.Open(path.string()), 1);
    EXPECT_EQ(reader.m_lastFrame, kFrames - 1);
    for (int i : {kFrames - 1, static_cast<int>(first), static_cast<int>(first) - 1, 0}) {
        CDib back;
        ASSERT_TRUE(reader.ReadFrame(i, back)) << i;
        const std::uint8_t* p = back.RowPtr(0);
        EXPECT_EQ(p[0] | p[1] << 8, i);
        EXPECT_EQ(p[2], 77);
    }
    EXPECT_TRUE(ui.messages.empty());
    std::filesystem::remove(path);
}

TEST(AviRateChoice, Choices)
{
    EXPECT_DOUBLE_EQ(AviRateOfChoice(0, 5), 29.97);
    EXPECT_DOUBLE_EQ(AviRateOfChoice(1, 5), 30.0);
    EXPECT_DOUBLE_EQ(AviRateOfChoice(2, 5), 59.94);
    EXPECT_DOUBLE_EQ(AviRateOfChoice(3, 5), 60.0);
    EXPECT_DOUBLE_EQ(AviRateOfChoice(4, 5), 5.0);
}

}  // namespace
