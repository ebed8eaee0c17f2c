// The FFT batch through the image view's sequence step: its set-up (size, region, band,
// window), the spectrum of every frame against numpy and against the single-frame hook, the
// region that follows a cell's track, the box-motion track itself, and trimming with placement
// in a batch conversion.

#include "../imageview/ImageViewTestSupport.h"

#include "browser/BatchAnalysis.h"
#include "browser/BatchConvert.h"
#include "browser/BatchRunner.h"
#include "browser/BatchSequence.h"
#include "browser/ConvSettings.h"
#include "calc/CalcV.h"
#include "document/RowRecord.h"
#include "document/UpdateHints.h"
#include "document/ZorvelDoc.h"
#include "figure/BoxSelect.h"
#include "figure/FigureGlobals.h"
#include "graph/FftDialogRules.h"
#include "image/ArrangeRules.h"
#include "image/Dib.h"
#include "image/FFT.h"
#include "image/RGBquad.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/FrameHooks.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "support/NumpySpectra.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The placement dialog answers with a fixed canvas.
struct PlacementDialogs : CImageFileDialogs {
    bool AskOverwrite(const std::string&, const std::string&) override { return true; }
    std::optional<std::string> ChooseImageToRead(const std::string&) override { return {}; }
    bool ChooseImageToSave(ImageSaveChoice&) override { return false; }
    bool AskTiffOptions(int&, int&) override { return true; }
    bool AskPlacement(CResizePlaceValues& v) override
    {
        ++asked;
        v.outputWidth = 30;
        v.outputHeight = 20;
        v.left = 0;
        v.top = 0;
        v.fillColor = RGB(0, 0, 0);
        v.backgroundSource = 1;
        v.mono = 1;
        v.pcToDv = 0;
        v.dvToPc = 0;
        return true;
    }
    int asked = 0;
};

// Forwards to the sequence link and keeps the records of the analysis.
struct KeepingStep : IBatchSequenceStep {
    explicit KeepingStep(IBatchSequenceStep& to) : inner(to) {}
    int PositionSource(int frame) override { return inner.PositionSource(frame); }
    bool RunFile(const CBatchFile& file) override { return inner.RunFile(file); }
    void BeginAnalysis(CourseList& list) override
    {
        records = &list;
        inner.BeginAnalysis(list);
    }
    void EndAnalysis() override
    {
        inner.EndAnalysis();
        if (records)
            kept = *records;
    }
    void EndRun() override { inner.EndRun(); }
    IBatchSequenceStep& inner;
    CourseList* records = nullptr;
    CourseList kept;
};

struct FftBatch : ::testing::Test {
    FftBatch()
    {
        view.SetHost(&host);
        view.OnInitialUpdate();
        previousDialogs = SetImageFileDialogs(&dialogs);
        theConversionOptions.ExistPolicy = 0;
        g_bFftRealLength = 0;
        g_nProfileLimit = 0;
        g_bFftMoveRegion = 0;
        g_bOutputStacked = g_bOutput3DGraph = g_bOutput3DMatrix = 0;
    }
    ~FftBatch() override
    {
        SetImageFileDialogs(previousDialogs);
        view.SetHost(nullptr);
        theConversionOptions = savedOptions;
        theRGBquad.m_widthResampling = savedResampling;
        theRGBquad.m_rgbToMonoOnLoad = savedMono;
        theSequenceRun = {};
        theImageOutput = {};
        theMeasureTargets.spectrumFft.reset();
        theMeasureTargets.trackOffsets.clear();
        theMeasureTargets.trackOffsetsValid = 0;
        g_nMeasureFigures = g_nMeasureItem = 0;
        g_nFftWindow = savedWindow;
        g_bFftExcludeAxis = savedExclude;
        g_bFftRealLength = savedReal;
        g_bFftMoveRegion = savedMove;
        g_nProfileLimit = savedLimit;
    }

    // Frames of a tilted grating with a little texture, one per phase.
    std::vector<std::string> Frames(int count, int width, int height)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            auto image = GreyImage(width, height, 0);
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c)
                    image->RowPtr(r)[c] = static_cast<std::uint8_t>(
                        120 + 90 * std::sin(0.7 * c + 0.25 * r + i) + ((r * 7 + c * 3 + i) % 13));
            const std::string name = "f" + std::to_string(i) + ".tif";
            EXPECT_EQ(image->WriteTiff(in / name, 1), 1);
            names.push_back(name);
        }
        return names;
    }

    // The set-up as the spectrum dialog leaves it after OK with the given region and window.
    CImageMeasureSetup SetUp(int count, int width, int height, int window, int top, int left)
    {
        g_nFftWindow = window;
        CFftSpectrumState state;
        PresetFftSpectrum(doc, count, width, height, false, state);
        state.OnOpenSpectrum();
        state.m_nTop = top;
        state.m_nLeft = left;
        CImageMeasureSetup setup;
        EXPECT_TRUE(ApplyFftSpectrum(doc, state, setup));
        return setup;
    }

    // numpy's spectra (testsupport::NumpyRingSpectra, the whole profile) of the files' pixels.
    // One line of values per file.
    std::vector<std::vector<double>> NumpyProfiles(const std::vector<std::string>& files, int top,
                                                   int left, int n, int window)
    {
        CDib frame;
        std::string bytes;
        for (const std::string& file : files) {
            EXPECT_TRUE(frame.ReadTiff(in / file));
            for (int r = 0; r < frame.GetHeight(); ++r)
                bytes.append(reinterpret_cast<const char*>(frame.RowPtr(r)),
                             static_cast<std::size_t>(frame.GetWidth()));
        }
        const fs::path raw = dir.Path() / "frames.raw";
        testsupport::WriteFile(raw, bytes);
        return testsupport::NumpyRingSpectra(raw, frame.GetWidth(), frame.GetHeight(), top, left,
                                             n, window, 0, n / 2);
    }

    // The single-frame hook's record of a frame with the region at (top, left).
    FrameSampleList HookRecord(const std::string& file, int top, int left, int frameNumber)
    {
        CDib frame;
        EXPECT_TRUE(frame.ReadTiff(in / file));
        CFFT2d& fft = *theMeasureTargets.spectrumFft;
        const int savedTop = fft.m_regionTop, savedLeft = fft.m_regionLeft;
        const int savedMoveRegion = g_bFftMoveRegion;
        g_bFftMoveRegion = 0;
        fft.m_regionTop = top;
        fft.m_regionLeft = left;
        g_nMeasureFigures = 6;
        g_nMeasureItem = -1;
        g_nRunFrame = frameNumber;
        FrameSampleList results;
        ::ProcessFrameSpectrum(doc, frame, results);
        fft.m_regionTop = savedTop;
        fft.m_regionLeft = savedLeft;
        g_bFftMoveRegion = savedMoveRegion;
        return results;
    }

    CourseList Run(const std::vector<std::string>& names, const CImageMeasureSetup& setup)
    {
        step.m_nMeasureFigures = setup.figure;
        step.m_nMeasureItem = setup.item;
        KeepingStep keeping(step);
        CBatchRunner runner;
        runner.m_pStep = &keeping;
        runner.m_pPane = &pane;
        runner.SetUpAnalysis(in.string() + "/", names, setup.count, setup.step, setup.start,
                             dir.Path().string() + "/", "spectrum", "dat");
        runner.m_nMeasuredItem = setup.item;
        runner.RunToEnd();
        EXPECT_EQ(runner.m_nWrites, 1);
        return keeping.kept;
    }

    CConversionOptions savedOptions = theConversionOptions;
    int savedResampling = theRGBquad.m_widthResampling;
    int savedMono = theRGBquad.m_rgbToMonoOnLoad;
    int savedWindow = g_nFftWindow, savedExclude = g_bFftExcludeAxis, savedReal = g_bFftRealLength,
        savedMove = g_bFftMoveRegion, savedLimit = g_nProfileLimit;
    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    fs::path in = [this] {
        fs::create_directories(dir.Path() / "in");
        return dir.Path() / "in";
    }();
    PlacementDialogs dialogs;
    CImageFileDialogs* previousDialogs = nullptr;
    CZorvelDoc doc;
    RecordingZoomHost host;
    CCiliaViewLogic view{doc};
    CBatchSequenceLink step{doc};
    CCalcV pane;
};

}  // namespace

TEST(FftBatchSetUp, SizeFollowsTheImageAndTheRegionTheBoxSelect)
{
    CZorvelDoc doc;
    struct Case {
        int width, height, index;
    };
    // Equal sides pick their own size; else the first size not above the smaller side.
    for (const Case c : {Case{640, 480, 3}, Case{512, 512, 2}, Case{2048, 2048, 0},
                         Case{100, 20, 6}, Case{0, 0, 6}}) {
        CFftSpectrumState state;
        PresetFftSpectrum(doc, 5, c.width, c.height, false, state);
        EXPECT_EQ(state.m_nSizeIndex, c.index) << c.width << "x" << c.height;
        EXPECT_EQ(state.m_nCount, 5);
        EXPECT_EQ(state.m_nTo, 4);
        EXPECT_EQ(state.m_nFieldTotal, 10);
        EXPECT_EQ(state.m_bMoveAllowed, 0);
    }
    // Anchored at row 9, column 4 (figures' points take the row first).
    ASSERT_TRUE(doc.RegisterFigure(
        std::make_unique<CBoxSelect>(9.0, 4.0, 60.0, 50.0, RGB(255, 0, 0), 1), 0, 0));
    CFftSpectrumState state;
    PresetFftSpectrum(doc, 3, 128, 128, true, state);
    EXPECT_EQ(state.m_nTop, 9);
    EXPECT_EQ(state.m_nLeft, 4);
    EXPECT_EQ(state.m_bMoveAllowed, 1);
    const int savedWindow = g_nFftWindow;
    g_nFftWindow = 2;
    state.OnOpenSpectrum();
    CImageMeasureSetup setup;
    ASSERT_TRUE(ApplyFftSpectrum(doc, state, setup));
    EXPECT_EQ(setup.figure, 7);  // at the Box-Select
    EXPECT_EQ(setup.item, -1);
    CFFT2d& fft = *theMeasureTargets.spectrumFft;
    EXPECT_EQ(fft.m_size, 128);
    // Hamming: 0.5 - 0.46 cos, so the window's ends are 0.04.
    ASSERT_TRUE(fft.m_windowValues);
    EXPECT_NEAR(fft.m_windowValues[0], 0.04, 1e-12);
    EXPECT_EQ(fft.m_bandFrom, 3);
    EXPECT_EQ(fft.m_bandTo, 64);
    // The same size keeps the object and takes the new window; another size makes a new one.
    const CFFT2d* before = &fft;
    g_nFftWindow = 0;
    ASSERT_TRUE(ApplyFftSpectrum(doc, state, setup));
    EXPECT_EQ(theMeasureTargets.spectrumFft.get(), before);
    EXPECT_EQ(theMeasureTargets.spectrumFft->m_window, 0);
    EXPECT_DOUBLE_EQ(theMeasureTargets.spectrumFft->m_factors[1], -1.0);
    state.m_nSizeIndex = 5;
    ASSERT_TRUE(ApplyFftSpectrum(doc, state, setup));
    EXPECT_EQ(theMeasureTargets.spectrumFft->m_size, 64);
    theMeasureTargets.spectrumFft.reset();
    g_nFftWindow = savedWindow;
}

// Every frame's record is numpy's radial profile over the band, and equals what the
// single-frame hook gives for that frame; one result file is written.
TEST_F(FftBatch, SpectraOfEveryFrameAgreeWithNumpyAndTheSingleFrameHook)
{
    REQUIRE_PYTHON_MODULE("numpy");
    const std::vector<std::string> names = Frames(3, 80, 72);
    const CImageMeasureSetup setup = SetUp(3, 80, 72, 2, 4, 9);
    EXPECT_EQ(setup.figure, 6);
    ASSERT_EQ(theMeasureTargets.spectrumFft->m_size, 64);  // 64 <= 72
    const CourseList records = Run(names, setup);
    ASSERT_EQ(records.size(), 3u);
    const std::vector<std::vector<double>> profiles = NumpyProfiles(names, 4, 9, 64, 2);
    ASSERT_EQ(profiles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CCourseRecord& record = records[i];
        EXPECT_EQ(record.m_nNumber, static_cast<int>(i));
        const std::vector<double>& expected = profiles[i];
        ASSERT_EQ(expected.size(), 32u);
        ASSERT_EQ(record.Count(), 32 - 3);  // band 3 (Hamming) .. 31
        for (int k = 0; k < record.Count(); ++k) {
            EXPECT_DOUBLE_EQ(record.m_points[k].real(), k + 3);
            EXPECT_NEAR(record.m_points[k].imag(), expected[k + 3], 1e-9 * (1 + expected[k + 3]));
        }
        const FrameSampleList single = HookRecord(names[i], 4, 9, static_cast<int>(i));
        ASSERT_EQ(single.size(), 1u);
        ASSERT_EQ(static_cast<int>(single[0]->points.size()), record.Count());
        for (int k = 0; k < record.Count(); ++k) {
            EXPECT_EQ(single[0]->points[k].first, record.m_points[k].real());
            EXPECT_EQ(single[0]->points[k].second, record.m_points[k].imag());
        }
    }
    EXPECT_FALSE(testsupport::ReadFile(dir.Path() / "spectrum.dat").empty());
    EXPECT_TRUE(ui.messages.empty());
}

// The region follows the track of the one checked swimming-cell row: each frame's spectrum is
// numpy's of the set-up region moved by the cell's whole move at that frame (rounded), down by
// its move down the rows and right by its move across the columns; the region is back where it
// was after the run.
TEST_F(FftBatch, TheRegionFollowsTheCellsTrack)
{
    REQUIRE_PYTHON_MODULE("numpy");
    const std::vector<std::string> names = Frames(3, 80, 72);
    const CImageMeasureSetup setup = SetUp(3, 80, 72, 0, 4, 9);
    // The row list's part: the checked cell row is the work row, and its frames are the three
    // files.
    struct RowList : CDocObserver {
        explicit RowList(CZorvelDoc& d) : doc(d) {}
        void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
        {
            if (hint == HINT_COLLECT_WORK_ROWS)
                doc.m_workList = {cell};
            if (hint == HINT_COLLECT_TRACK_FRAMES) {
                doc.m_trackFrames.names = files;
                doc.m_trackFrames.frames = {0, 1, 2};
            }
        }
        CZorvelDoc& doc;
        CRowRecord* cell = nullptr;
        std::vector<std::string> files;
    } rows(doc);
    const double savedScale = UnitScale, savedInverse = UnitScaleInverse;
    UnitScale = 1000.0;
    UnitScaleInverse = 0.001;
    // The cell at (row, column) (30, 20), (32.4, 18.4), (35, 23): moves (2.4, -1.6), (5, 3).
    auto cell = std::make_unique<CRowRecord>(0, "*Cell_001", 9, "");
    cell->m_chainPoints = {Vec2(30000.0, 20000.0), Vec2(32400.0, 18400.0), Vec2(35000.0, 23000.0)};
    cell->m_nChainTip = 3;
    cell->m_strItemText2 = names.front();
    cell->m_strItemText1 = names.back();
    rows.cell = cell.get();
    rows.files = names;
    doc.m_rowList.push_back(std::move(cell));
    doc.AddObserver(&rows);
    doc.m_checkCounts[1] = 1;
    g_bFftMoveRegion = 1;
    const bool built = BuildBoxTrack(doc, step.m_track);
    doc.RemoveObserver(&rows);
    UnitScale = savedScale;
    UnitScaleInverse = savedInverse;
    ASSERT_TRUE(built);

    const CourseList records = Run(names, setup);
    ASSERT_EQ(records.size(), 3u);
    const int top[3] = {4, 6, 9}, left[3] = {9, 7, 12};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::vector<double>> profile =
            NumpyProfiles({names[i]}, top[i], left[i], 64, 0);
        ASSERT_EQ(profile.size(), 1u);
        const int lower = theMeasureTargets.spectrumFft->m_bandFrom;
        ASSERT_EQ(records[i].Count(), 32 - lower);
        for (int k = 0; k < records[i].Count(); ++k)
            EXPECT_NEAR(records[i].m_points[k].imag(), profile[0][k + lower],
                        1e-9 * (1 + profile[0][k + lower]))
                << k;
    }
    EXPECT_EQ(theMeasureTargets.spectrumFft->m_regionTop, 4);
    EXPECT_EQ(theMeasureTargets.spectrumFft->m_regionLeft, 9);
    EXPECT_EQ(theMeasureTargets.trackOffsetsValid, 0);
}

TEST(BoxTrack, LocatesEntriesForwardOnlyAndSticksPastTheEnd)
{
    CBoxTrack track;
    track.names = {"a.bmp", "b.bmp", "c.bmp"};
    track.frames = {10, 11, 12};
    track.offsets = {{0, 0}, {1, 2}, {3, 4}};
    track.LocateTrackEntry("b.bmp", -1);  // inactive: nothing
    EXPECT_EQ(track.index, 0u);
    track.active = true;
    struct Case {
        const char* name;
        int frame;
        std::size_t index;
        bool pastEnd;
    };
    // Before the first match the index stays 0; names are compared without case; a name behind
    // the current entry is past the track.
    for (const Case c :
         {Case{"x.bmp", -1, 0, false}, Case{"B.BMP", -1, 1, false}, Case{"c.bmp", -1, 2, false},
          Case{"a.bmp", -1, 2, true}, Case{"b.bmp", -1, 2, true}}) {
        track.LocateTrackEntry(c.name, c.frame);
        EXPECT_EQ(track.index, c.index) << c.name;
        EXPECT_EQ(track.pastEnd, c.pastEnd) << c.name;
    }
    EXPECT_EQ(track.Offset(), (std::pair<double, double>{3, 4}));
    // A movie: the first name with a frame is looked up by frame number.
    CBoxTrack movie;
    movie.names = {"m.avi", "m.avi", "m.avi"};
    movie.frames = {4, 5, 6};
    movie.offsets = {{0, 0}, {1, 0}, {2, 0}};
    movie.active = true;
    for (const auto& [frame, index] : {std::pair{3, 0}, {5, 1}, {6, 2}}) {
        movie.LocateTrackEntry("M.avi", frame);
        EXPECT_EQ(movie.index, static_cast<std::size_t>(index)) << frame;
    }
}

// Without exactly one checked swimming-cell row there is no track to follow.
TEST(BoxTrack, NeedsExactlyOneCheckedCellRow)
{
    CZorvelDoc doc;
    CBoxTrack track;
    track.active = true;
    for (int checked : {0, 2}) {
        doc.m_checkCounts[1] = checked;
        EXPECT_FALSE(OneCellRowChecked(doc));
        EXPECT_FALSE(BuildBoxTrack(doc, track));
        EXPECT_FALSE(track.active);
    }
    doc.m_checkCounts[1] = 1;
    EXPECT_TRUE(OneCellRowChecked(doc));
    EXPECT_FALSE(BuildBoxTrack(doc, track));  // no row list to give the row
}

// The track of the one checked swimming-cell row: the row list gives its frames for the row's
// start and end texts, and its points become moves from the first.
TEST(BoxTrack, IsBuiltFromTheCheckedCellRow)
{
    // The row list's part: the checked cell rows become the work rows; the frames of the texts
    // it is asked for are the rows named "g1.bmp" .. "g3.bmp", other texts it refuses.
    struct RowList : CDocObserver {
        explicit RowList(CZorvelDoc& d) : doc(d) {}
        void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
        {
            if (hint == HINT_COLLECT_WORK_ROWS)
                doc.m_workList = {cell};
            if (hint == HINT_COLLECT_TRACK_FRAMES) {
                const TextPair* texts = HintAs<const TextPair*>(payload);
                asked.push_back(*texts);
                TrackFrameTable& table = doc.m_trackFrames;
                if (texts->first.find('<') != std::string::npos)
                    return;  // a format it cannot read: the table as it was
                if (texts->second != "g3.bmp" || table.expected != 3) {
                    table.Release();
                    return;
                }
                table.names = {"g1.bmp", "g2.bmp", "g3.bmp"};
                table.frames = {1, 2, 3};
            }
        }
        CZorvelDoc& doc;
        CRowRecord* cell = nullptr;
        std::vector<TextPair> asked;
    };
    CZorvelDoc doc;
    auto cell = std::make_unique<CRowRecord>(0, "*Cell_001", 9, "");
    // Stored as rows store points: pixels times UnitScale.
    UnitScale = 1000.0;
    UnitScaleInverse = 0.001;
    cell->m_chainPoints = {Vec2(10000.0, 20000.0), Vec2(12500.0, 19000.0), Vec2(15000.0, 26000.0)};
    cell->m_nChainTip = 3;
    cell->m_strItemText2 = "g1.bmp";
    cell->m_strItemText1 = "g3.bmp";
    RowList rows(doc);
    rows.cell = cell.get();
    doc.m_rowList.push_back(std::move(cell));
    doc.AddObserver(&rows);
    doc.m_checkCounts[1] = 1;
    CBoxTrack track;
    ASSERT_TRUE(BuildBoxTrack(doc, track));
    ASSERT_EQ(rows.asked.size(), 1u);
    EXPECT_EQ(rows.asked[0].first, "g1.bmp");
    EXPECT_EQ(rows.asked[0].second, "g3.bmp");
    EXPECT_TRUE(track.active);
    EXPECT_EQ(track.names, (std::vector<std::string>{"g1.bmp", "g2.bmp", "g3.bmp"}));
    EXPECT_EQ(track.frames, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(track.offsets,
              (std::vector<std::pair<double, double>>{{0.0, 0.0}, {2.5, -1.0}, {5.0, 6.0}}));
    // A track the row list refuses gives no track; the table is left free.
    rows.cell->m_strItemText1 = "g9.bmp";
    EXPECT_FALSE(BuildBoxTrack(doc, track));
    EXPECT_FALSE(track.active);
    EXPECT_FALSE(doc.m_trackFrames.allocated);
    // The table's entries left unfilled (texts the list could not read) likewise.
    rows.cell->m_strItemText2 = "g1.bmp<1>";
    rows.cell->m_strItemText1 = "g3.bmp";
    EXPECT_FALSE(BuildBoxTrack(doc, track));
    EXPECT_FALSE(track.active);
    EXPECT_FALSE(doc.m_trackFrames.allocated);
    doc.RemoveObserver(&rows);
}

// Trimming and placement in a batch conversion: the placement is asked once, at the first
// frame, and every frame lands on the canvas with its alignment point (here its centre) on the
// document's placement entry.
TEST_F(FftBatch, ConversionTrimsAndPlacesEveryFrameAtItsAlignmentPoint)
{
    REQUIRE_TOOL("identify");
    REQUIRE_TOOL("convert");
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        auto image = GreyImage(6, 4, 200 + i * 20);
        const std::string name = "p" + std::to_string(i) + ".tif";
        ASSERT_EQ(image->WriteTiff(in / name, 1), 1);
        names.push_back(name);
    }
    const CAlignment centre = AlignmentOf(4);
    step.m_nTrimPlace = 1;
    step.m_nPlaceAlignH = centre.horizontal;
    step.m_nPlaceAlignV = centre.vertical;
    doc.m_placements = {Vec2(10.0, 8.0), Vec2(20.0, 12.0)};
    doc.m_nPlacementIndex = 0;
    doc.UpdateAllViews(nullptr, HINT_DROP_TRACK_IMAGE);
    const fs::path out = dir.Path() / "out";
    fs::create_directories(out);
    CBatchRunner runner;
    runner.m_pStep = &step;
    runner.SetUpConversion(in.string() + "/", names, 2, 1, 0, out.string() + "/", "q", "0", ".bmp",
                           0, 0, 0);
    runner.RunToEnd();
    ASSERT_EQ(step.m_nWritten, 2) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(theSequenceRun.trimPlace, 0);  // the run's end takes the option back
    const int centres[2][2] = {{10, 8}, {20, 12}};
    for (int i = 0; i < 2; ++i) {
        const fs::path file = out / ("q" + std::to_string(i) + ".bmp");
        const auto size = testsupport::RunTool({"identify", "-format", "%w %h", file.string()});
        EXPECT_EQ(size.out, "30 20") << size.err;
        // ImageMagick's grey samples, top row first: the frame's 6 x 4 block, black around it.
        const auto grey = testsupport::RunTool({"convert", file.string(), "-depth", "8", "gray:-"});
        ASSERT_EQ(grey.out.size(), 600u) << grey.err;
        const int value = 200 + i * 20;
        const int left = centres[i][0] - 3, top = centres[i][1] - 2;
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 30; ++c) {
                const bool inside = r >= top && r < top + 4 && c >= left && c < left + 6;
                ASSERT_EQ(
                    static_cast<unsigned char>(grey.out[static_cast<std::size_t>(r * 30 + c)]),
                    inside ? value : 0)
                    << i << " " << r << " " << c;
            }
    }
}

// Field separation: every input is taken twice, first field then second (the other field
// rebuilt from it), and the document's own field repair is back after the run.
TEST_F(FftBatch, FieldSeparationLoadsOneFieldPerPosition)
{
    REQUIRE_TOOL("convert");
    auto image = GreyImage(8, 6, 0);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            image->RowPtr(r)[c] = r % 2 == 0 ? 100 : 200;
    ASSERT_EQ(image->WriteTiff(in / "i.tif", 1), 1);
    doc.m_nFieldRepair = 0;
    const fs::path out = dir.Path() / "out";
    fs::create_directories(out);
    CBatchRunner runner;
    runner.m_pStep = &step;
    runner.SetUpConversion(in.string() + "/", {"i.tif", "i.tif"}, 2, 1, 0, out.string() + "/",
                           "fld", "0", ".bmp", 0, 0, 0);
    runner.m_bFieldSeparation = 1;
    FieldCodes(1, 0, 0, runner.m_nFieldCodes);  // "Fld_1 --> Fld_2"
    runner.RunToEnd();
    ASSERT_EQ(step.m_nWritten, 2);
    for (const auto& [name, value] : {std::pair{"fld0.bmp", 100}, {"fld1.bmp", 200}}) {
        const auto grey =
            testsupport::RunTool({"convert", (out / name).string(), "-depth", "8", "gray:-"});
        ASSERT_EQ(grey.out.size(), 48u) << grey.err;
        for (char v : grey.out)
            ASSERT_EQ(static_cast<unsigned char>(v), value) << name;
    }
    EXPECT_EQ(doc.m_nFieldRepair, 0);
}
