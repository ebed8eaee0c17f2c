// The batch set-up rules: the conversion range, the check boxes that switch others off, the
// numbering of conversion outputs, the proposed names, the per-file parameter keys of batch
// calculations and the measurement set-up.

#include "browser/BatchAnalysis.h"
#include "browser/BatchCalc.h"
#include "browser/BatchConvert.h"
#include "browser/BatchRunner.h"
#include "browser/ConvSettings.h"
#include "calc/CalcSettings.h"
#include "calc/CalcV.h"
#include "calc/ParamFields.h"
#include "calc/ResultHeader.h"
#include "document/ParamRecord.h"
#include "image/ArrangeRules.h"
#include "image/Imgcb.h"
#include "image/FFT.h"
#include "image/ProcessSettings.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Installs its RecordingUi as the UI handler for its own lifetime and puts the earlier handler
// back on destruction, so messages raised by the settings code collect in ui.messages instead of
// reaching a real dialog; a test that counts messages must create it before the calls that raise
// them.
class UiGuard {
public:
    UiGuard() { m_previous = platform::SetUiHandler(&ui); }
    ~UiGuard() { platform::SetUiHandler(m_previous); }
    platform::RecordingUi ui;

private:
    // The handler that was current at construction; the destructor reinstalls it, so nested guards
    // unwind in reverse order.
    platform::UiHandler* m_previous;
};

// Presets the range for the given frame count, then writes first, step and count straight into the
// fields without running any change handler, so each test calls OnCountChanged or another handler
// itself to bring the last frame and count into agreement.
CConvSettings Range(int frames, int first, int step, int count)
{
    CConvSettings s;
    s.PresetRange(frames, 0);
    s.m_nFirstFrame = first;
    s.m_nStep = step;
    s.m_nFrameCount = count;
    return s;
}

}  // namespace

// Worked cases: 100 frames from 0 in steps of 3 hold only 0, 3, ..., 99, which is 34 frames, so a
// typed 50 becomes 34 with last 99; 10 frames from 5 leave 5..9, so 10 becomes 5 with last 9;
// counts that fit are kept, e.g. 5 frames from 0 in steps of 2 end at 8.
TEST(ConvSettings, CountTypedIsClampedToTheFramesThereAre)
{
    struct Case {
        int frames, first, step, count, wantLast, wantCount;
    } cases[] = {
        {100, 0, 3, 50, 99, 34},  // 0, 3, ..., 99
        {10, 5, 1, 10, 9, 5},
        {10, 0, 1, 4, 3, 4},
        {10, 0, 2, 5, 8, 5},
    };
    for (const Case& c : cases) {
        CConvSettings s = Range(c.frames, c.first, c.step, c.count);
        s.OnCountChanged();
        // The streamed frames and count tell the loop's cases apart when one fails.
        EXPECT_EQ(s.m_nLastFrame, c.wantLast) << c.frames << " " << c.count;
        EXPECT_EQ(s.m_nFrameCount, c.wantCount) << c.frames << " " << c.count;
    }
}

TEST(ConvSettings, IntervalBelowOneIsRefusedAndTheLastGoodOneComesBack)
{
    UiGuard guard;
    CConvSettings s = Range(100, 0, 3, 34);
    s.OnCountChanged();
    // A valid step is handled first, so step 3 and count 34 are the settings that the later
    // refusals must return to.
    ASSERT_TRUE(s.OnStepChanged());
    s.m_nStep = 0;
    EXPECT_FALSE(s.OnStepChanged());
    EXPECT_EQ(s.m_nStep, 3);
    EXPECT_EQ(s.m_nFrameCount, 34);
    // Only the refusal of 0 is counted here; the refusal of -4 below raises its own message, which
    // this size check does not see.
    ASSERT_EQ(guard.ui.messages.size(), 1u);
    EXPECT_EQ(guard.ui.messages[0].text, kBadValueMessage);
    EXPECT_EQ(guard.ui.messages[0].icon, platform::Icon::Information);
    s.m_nStep = -4;
    EXPECT_FALSE(s.OnStepChanged());
    EXPECT_EQ(s.m_nStep, 3);
    // An interval other than 1 turns the field-1 replacement off.
    s.m_bReplaceField1 = 1;
    // Trace of the recount: the range still runs 0..99, and with step 2 it holds (99 - 0) / 2 + 1
    // = 50 frames, the last of which is 0 + 49 * 2 = 98.
    s.m_nStep = 2;
    EXPECT_TRUE(s.OnStepChanged());
    EXPECT_EQ(s.m_bReplaceField1, 0);
    EXPECT_EQ(s.m_nFrameCount, 50);
    EXPECT_EQ(s.m_nLastFrame, 98);
}

// A first frame past the last index 19 is pulled back to 19 and leaves one frame. A last of 40 is
// cut to 19, so a first of 4 gives 4..19, which is 16 frames. A last of 2, before the first, is
// raised to 4 and leaves one frame.
TEST(ConvSettings, FirstAndLastKeepTheirOrder)
{
    CConvSettings s = Range(20, 0, 1, 20);
    s.OnCountChanged();
    s.m_nFirstFrame = 25;  // beyond the last
    s.OnFirstChanged();
    EXPECT_EQ(s.m_nFirstFrame, 19);
    EXPECT_EQ(s.m_nFrameCount, 1);
    s.m_nFirstFrame = 4;
    s.m_nLastFrame = 40;  // beyond the frames
    s.OnLastChanged();
    EXPECT_EQ(s.m_nLastFrame, 19);
    EXPECT_EQ(s.m_nFrameCount, 16);
    s.m_nLastFrame = 2;  // before the first
    s.OnLastChanged();
    EXPECT_EQ(s.m_nLastFrame, 4);
    EXPECT_EQ(s.m_nFrameCount, 1);
}

TEST(ConvSettings, FieldSeparationDoublesAndHalvesTheRange)
{
    CConvSettings s;
    s.m_bMonochrome = 1;
    s.PresetRange(20, 0);
    s.m_nFirstFrame = 3;
    s.m_nFrameCount = 10;
    s.OnCountChanged();
    // With monochrome on, splitting doubles the input frames (20 to 40), the first frame (3 to 6)
    // and the count (10 to 20); unsplitting halves them back exactly.
    s.OnFieldSplit(true);
    EXPECT_EQ(s.m_nInputFrames, 40);
    EXPECT_EQ(s.m_nFirstFrame, 6);
    EXPECT_EQ(s.m_nFrameCount, 20);
    s.OnFieldSplit(false);
    EXPECT_EQ(s.m_nInputFrames, 20);
    EXPECT_EQ(s.m_nFirstFrame, 3);
    EXPECT_EQ(s.m_nFrameCount, 10);
}

TEST(ConvSettings, FramesPerDivisionAtLeastTwoAndAtMostTheCount)
{
    CConvSettings s = Range(10, 0, 1, 10);
    s.OnCountChanged();
    // A division of 1 is raised to the minimum of 2, but once the count is 1 that minimum gives
    // way and 1 stays.
    s.m_nFramesPerDivision = 1;
    s.OnFramesPerDivisionChanged();
    EXPECT_EQ(s.m_nFramesPerDivision, 2);
    s.m_nFrameCount = 1;
    s.OnFramesPerDivisionChanged();
    EXPECT_EQ(s.m_nFramesPerDivision, 1);
    // The kept division size is used only when it is below the count.
    CConvSettings t;
    // PresetRange's second argument is a kept division size. With 5 frames the kept 8 is not below
    // the count, so the division becomes the count 5. With 50 frames, 8 is used.
    t.PresetRange(5, 8);
    EXPECT_EQ(t.m_nFramesPerDivision, 5);
    t.PresetRange(50, 8);
    EXPECT_EQ(t.m_nFramesPerDivision, 8);
}

TEST(ConvSettings, MonochromeOffSwitchesFieldsCutOutAndMarksOff)
{
    // The handlers and ApplyEnablingToGlobals write into the global theProcessSettings and
    // theConversionOptions, so both are saved here and restored at the end to keep later tests on
    // their former values.
    const CProcessSettings saved = theProcessSettings;
    const CConversionOptions savedOptions = theConversionOptions;
    CConvSettings s;
    s.PresetRange(10, 0);
    s.m_bMonochrome = 1;
    s.m_bBoxCutOut = 1;
    s.m_bBrightTrail = 1;
    s.m_bBackgroundEnabled = 1;
    theProcessSettings.SubtractBackground = 1;
    s.OnFieldSplit(true);
    // With monochrome on and fields split, the marks, RGB trail and field order controls are
    // enabled and the field mode control is not.
    ConvEnabling e = s.UpdateEnabling();
    EXPECT_TRUE(e.marks);
    EXPECT_TRUE(e.trailRgb);
    EXPECT_TRUE(e.fieldOrder);
    EXPECT_FALSE(e.fieldMode);

    // Marks and colour coding are switched on so that the step below can show them being cleared.
    theProcessSettings.MarkStart = theProcessSettings.MarkEnd = 1;
    theProcessSettings.ColorCoding = 1;
    // Turning monochrome off clears the field split and the box cut-out; the count returns from
    // the split's doubled 20 to 10.
    s.OnMonochrome(false);
    EXPECT_EQ(s.m_bFieldSplit, 0);
    EXPECT_EQ(s.m_bBoxCutOut, 0);
    EXPECT_EQ(s.m_nFrameCount, 10);
    e = s.UpdateEnabling();
    EXPECT_FALSE(e.marks);
    EXPECT_FALSE(e.trailRgb);
    EXPECT_FALSE(e.fieldSplit);
    // Writes the disabled controls back into theProcessSettings, zeroing the start and end marks
    // and the colour coding.
    s.ApplyEnablingToGlobals(e);
    EXPECT_EQ(theProcessSettings.MarkStart, 0);
    EXPECT_EQ(theProcessSettings.MarkEnd, 0);
    EXPECT_EQ(theProcessSettings.ColorCoding, 0);
    theProcessSettings = saved;
    theConversionOptions = savedOptions;
}

TEST(ConvSettings, TrailsExcludeEachOtherAndFieldOneReplacementClearsThem)
{
    CConvSettings s;
    // Switching the dark trail on clears the bright trail. Replacing field 1 clears the dark
    // trail, division, per-division output and box cut-out, and ticking division afterwards clears
    // the replacement again.
    s.OnBrightTrail(true);
    s.OnDarkTrail(true);
    EXPECT_EQ(s.m_bBrightTrail, 0);
    EXPECT_EQ(s.m_bDarkTrail, 1);
    s.m_bDivision = s.m_bOutputEachDivision = s.m_bBoxCutOut = 1;
    s.OnReplaceField1(true);
    EXPECT_EQ(s.m_bDarkTrail + s.m_bDivision + s.m_bOutputEachDivision + s.m_bBoxCutOut, 0);
    s.OnDivisionCheck(true);
    EXPECT_EQ(s.m_bReplaceField1, 0);
}

TEST(ConvSettings, MarkThresholdOutsideItsRangeKeepsTheOldValue)
{
    UiGuard guard;
    const double saved = theProcessSettings.MarkThreshold;
    // Each of the three refused values (4.9, 90.5 and NaN) returns false, keeps the old 25.0 and
    // raises one message, hence three messages; 90.0 itself is accepted.
    theProcessSettings.MarkThreshold = 25.0;
    EXPECT_FALSE(CConvSettings::SetMarkThreshold(4.9));
    EXPECT_FALSE(CConvSettings::SetMarkThreshold(90.5));
    EXPECT_FALSE(CConvSettings::SetMarkThreshold(std::nan("")));
    EXPECT_EQ(theProcessSettings.MarkThreshold, 25.0);
    EXPECT_TRUE(CConvSettings::SetMarkThreshold(90.0));
    EXPECT_EQ(theProcessSettings.MarkThreshold, 90.0);
    EXPECT_EQ(guard.ui.messages.size(), 3u);
    theProcessSettings.MarkThreshold = saved;
}

// ----- numbering and names ---------------------------------------------------------------------

TEST(BatchNumbering, DigitWidthGrowsToTheEndNumber)
{
    // The number string gives the start value and at least the digit width, and the width grows to
    // fit the end number (start plus count). "00098" keeps five digits; "7" with 20 outputs runs
    // 07..26; an empty number starts at 00; and "9" with one output is written 09 because its end
    // number is 10.
    struct Case {
        const char* number;
        int count;
        const char* first;
        const char* last;
    } cases[] = {
        {"00098", 5, "x00098.bmp", "x00102.bmp"},
        {"7", 20, "x07.bmp", "x26.bmp"},
        {"", 20, "x00.bmp", "x19.bmp"},
        {"9", 1, "x09.bmp", "x09.bmp"},  // the end number 10 widens it
    };
    for (const Case& c : cases) {
        CBatchRunner r;
        // All count inputs are the same "a.bmp"; PlannedOutputs gives the names the set-up run
        // would write, which here are one per input, in order.
        r.SetUpConversion("/in/", std::vector<std::string>(c.count, "a.bmp"), c.count, 1, 0,
                          "/out/", "x", c.number, ".bmp", 0, 0, 0);
        const std::vector<std::string> out = r.PlannedOutputs();
        ASSERT_EQ(out.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(out.front(), std::string("/out/") + c.first) << c.number;
        EXPECT_EQ(out.back(), std::string("/out/") + c.last) << c.number;
    }
}

TEST(BatchNumbering, ProposedNamesAndChosenTitles)
{
    // Trailing digits are split off with an underscore. A title with no digits gets "_00000". The
    // second argument picks the extension in these cases (1 .bmp, 2 .jpg, 3 .tif). An all-digit
    // title gets the "Zvh_" prefix, "ab-7" stays as it is, and an empty title gives an empty name.
    EXPECT_EQ(ProposeOutputName("cell012", 1), "cell_012.bmp");
    EXPECT_EQ(ProposeOutputName("abc", 2), "abc_00000.jpg");
    EXPECT_EQ(ProposeOutputName("123", 3), "Zvh_123.tif");
    EXPECT_EQ(ProposeOutputName("ab-7", 1), "ab-7.bmp");
    EXPECT_EQ(ProposeOutputName("", 1), "");

    std::string prefix, number;
    // For these output types the whole title stays the prefix and the number is empty, even for
    // "movie12"; an empty title is refused.
    ASSERT_TRUE(SplitOutputTitle("frame", 2, prefix, number));
    EXPECT_EQ(prefix, "frame");
    EXPECT_EQ(number, "");
    ASSERT_TRUE(SplitOutputTitle("movie12", 4, prefix, number));
    EXPECT_EQ(prefix, "movie12");
    EXPECT_EQ(number, "");
    EXPECT_FALSE(SplitOutputTitle("", 1, prefix, number));

    // Extensions are matched without regard to case, as "a.JPG" and "m.MP4" show.
    EXPECT_EQ(OutputTypeOfName("a.JPG").type, 2);
    EXPECT_EQ(OutputTypeOfName("a.tif").extension, ".tif");
    EXPECT_EQ(OutputTypeOfName("a.avi").pattern, "*.avi");
    EXPECT_EQ(OutputTypeOfName("a.png").type, 1);
    EXPECT_EQ(ClassifyInput("m.MP4"), InputKind::Movie);
    EXPECT_EQ(ClassifyInput("s.tif"), InputKind::Stack);
    EXPECT_EQ(ClassifyInput("a.bmp"), InputKind::Images);

    // FieldCodes writes two codes, packed here as tens and units. (1,0,0) gives 1 then 2, setting
    // the second flag swaps them to 2 then 1, and (0,0,1) gives 3 twice.
    int codes[2];
    FieldCodes(1, 0, 0, codes);
    EXPECT_EQ(codes[0] * 10 + codes[1], 12);
    FieldCodes(1, 1, 0, codes);
    EXPECT_EQ(codes[0] * 10 + codes[1], 21);
    FieldCodes(0, 0, 1, codes);
    EXPECT_EQ(codes[0] * 10 + codes[1], 33);
    // Each name is repeated in place, so n names become 2n in the same order.
    EXPECT_EQ(DoubleNames({"a", "b"}), (std::vector<std::string>{"a", "a", "b", "b"}));
}

// A user format of file size 0 names an extension the movie reader opens: its files are movies
// to expand into frames, while a raw layout of the same kind stays an image.
TEST(BatchNumbering, UserMovieFormatsAreMovieInputs)
{
    // UserImageFormats is a shared list, so the two added formats are cut off again at the end by
    // resizing to the former size.
    ImageFormatList& formats = UserImageFormats();
    const std::size_t before = formats.size();
    formats.push_back(std::make_unique<CImgcb>(0, 0, 0, 0, 0, ".XYZ"));
    formats.push_back(std::make_unique<CImgcb>(1024, 32, 32, 0, 0, ".RWX"));
    // The extension match ignores case and must cover the whole extension, since ".xy" does not
    // match the ".XYZ" format.
    EXPECT_EQ(ClassifyInput("clip.xyz"), InputKind::Movie);
    EXPECT_EQ(ClassifyInput("clip.XYZ"), InputKind::Movie);
    EXPECT_EQ(ClassifyInput("plane.rwx"), InputKind::Images);
    EXPECT_EQ(ClassifyInput("other.xy"), InputKind::Images);
    formats.resize(before);
}

// What a box cut-out run writes: per frame, one pattern, or one pattern per whole block (a
// partial last block is not written; fewer frames than a block make one block of them all).
TEST(BatchNumbering, PatternOutputsOfARun)
{
    // Worked cases: 6 frames in blocks of 2 give 3 patterns of 2; 10 frames in blocks of 4 give 2
    // patterns, leaving 2 frames unwritten; 40 frames against a block of 2048 give one pattern of
    // all 40; a block of 1 is raised to 2, so 5 frames give 2 patterns.
    struct Case {
        int boxCutOut, create, block, blockFrames, frames;
        bool pattern, blocking;
        int perPattern, images;
    };
    const Case cases[] = {
        {0, 1, 1, 2, 6, false, false, 0, 6},     // no cut-out: every frame
        {1, 0, 1, 2, 6, false, false, 0, 6},     // cut-outs without a pattern
        {1, 1, 0, 2, 6, true, false, 6, 1},      // one pattern of all frames
        {1, 1, 1, 2, 6, true, true, 2, 3},       // three blocks of two
        {1, 1, 1, 4, 10, true, true, 4, 2},      // the last two frames make no block
        {1, 1, 1, 2048, 40, true, true, 40, 1},  // fewer frames than a block
        {1, 1, 1, 1, 5, true, true, 2, 2},       // blocks have two frames at least
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxCutOut << c.create << c.block << " "
                                        << c.blockFrames << "/" << c.frames);
        CPatternSettings pattern;
        pattern.createPattern = c.create;
        pattern.blockTime = c.block;
        pattern.blockFrames = c.blockFrames;
        const CPatternOutputs out = PatternOutputs(pattern, c.boxCutOut, c.frames);
        EXPECT_EQ(out.pattern, c.pattern);
        EXPECT_EQ(out.blocking, c.blocking);
        // The frames per pattern are only checked where a pattern is written.
        if (c.pattern)
            EXPECT_EQ(out.blockFrames, c.perPattern);
        EXPECT_EQ(out.images, c.images);
    }
}

// ----- batch calculation ---------------------------------------------------------------------

TEST(BatchCalcKeys, BendingCurvatureFixesTheReferenceInsteadOfReadingIt)
{
    // The bending table has 25 key names. For curvature (quantity 1, form 2), ApplyItemRules
    // returns 0, writes reference option 4 and origin 9 straight into the record and leaves both
    // keys unselected, so they are not read from each file.
    CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
    ASSERT_EQ(table.names.size(), 25u);
    CParamRecord record;
    CBatchItems items;
    items.bendQuantity = 1;
    items.bendForm = 2;
    EXPECT_EQ(ApplyItemRules(kBatchBend, items, table, record), 0);
    EXPECT_EQ(record.reference_option, 4);
    EXPECT_EQ(record.reference_origin, 9);
    EXPECT_FALSE(table.IsSet("reference_option"));
    EXPECT_FALSE(table.IsSet("reference_origin"));
    EXPECT_TRUE(table.IsSet("smothing_c_and_a"));
    EXPECT_TRUE(table.IsSet("s_from_base_end_ts"));
    EXPECT_FALSE(table.IsSet("s_from_base"));
    EXPECT_EQ(RowSelector(kBatchBend, items), 1);

    // KeyList gives the selected keys followed by one end entry with a null name and id
    // kParamKeyCount; the loop and the count check prove that every other entry is selected and
    // none is missing.
    const std::vector<ParamKey> keys = table.KeyList();
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back().name, nullptr);
    EXPECT_EQ(keys.back().id, kParamKeyCount);
    for (std::size_t i = 0; i + 1 < keys.size(); ++i)
        EXPECT_TRUE(table.IsSet(keys[i].name)) << keys[i].name;
    EXPECT_EQ(keys.size() - 1, static_cast<std::size_t>(
                                   std::count(table.selected.begin(), table.selected.end(), 1)));
}

TEST(BatchCalcKeys, BrightnessWithoutAveragingBecomesQuantityFiveWithFrames)
{
    CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
    CParamRecord record;
    CBatchItems items;
    items.bendQuantity = 4;
    items.bendAverage = 0;
    // Quantity 4 without averaging is rewritten in the items themselves to quantity 5, and the
    // call returns 1, adding the image path, movie filter weight and reference option keys.
    EXPECT_EQ(ApplyItemRules(kBatchBend, items, table, record), 1);
    EXPECT_EQ(items.bendQuantity, 5);
    EXPECT_TRUE(table.IsSet("Image_file_path"));
    EXPECT_TRUE(table.IsSet("movie_filter_weight"));
    EXPECT_TRUE(table.IsSet("reference_option"));
    EXPECT_EQ(RowSelector(kBatchBend, items), 1);
    // The item dialog resets the flags: a second OK with Trace leaves no brightness keys.
    items.bendQuantity = 0;
    // The selection is rebuilt for the new quantity, not added to the old one: the image path key
    // is gone and "dstrace" is selected.
    ApplyItemRules(kBatchBend, items, table, record);
    EXPECT_FALSE(table.IsSet("Image_file_path"));
    EXPECT_TRUE(table.IsSet("dstrace"));
    EXPECT_EQ(RowSelector(kBatchBend, items), 0);
}

TEST(BatchCalcKeys, PathFigureAndStereoTables)
{
    CParamRecord record;
    CBatchItems items;
    CBatchKeyTable path = CBatchKeyTable::ForKind(kBatchPath);
    items.pathItem = 9;
    // Path item 9 returns 1 and selects the image path key but not "movie_x_axis"; item 5 then
    // leaves exactly one key selected, so no earlier selection survives.
    EXPECT_EQ(ApplyItemRules(kBatchPath, items, path, record), 1);
    EXPECT_FALSE(path.IsSet("movie_x_axis"));
    EXPECT_TRUE(path.IsSet("Image_file_path"));
    items.pathItem = 5;
    ApplyItemRules(kBatchPath, items, path, record);
    EXPECT_EQ(std::count(path.selected.begin(), path.selected.end(), 1), 1);
    EXPECT_EQ(RowSelector(kBatchPath, items), 1);

    CBatchKeyTable figure = CBatchKeyTable::ForKind(kBatchFigure);
    items.figure = 8;  // 三角形
    items.figureItem = 0;
    // The figure rules change figure item 0 to 2 and set the record's reference origin to 0 and
    // option to 3, selecting eight keys.
    ApplyItemRules(kBatchFigure, items, figure, record);
    EXPECT_EQ(items.figureItem, 2);
    EXPECT_EQ(record.reference_origin, 0);
    EXPECT_EQ(record.reference_option, 3);
    EXPECT_EQ(std::count(figure.selected.begin(), figure.selected.end(), 1), 8);
    EXPECT_EQ(RowSelector(kBatchFigure, items), 1024);
    EXPECT_EQ(FixFigureItem(0, 2), 0);  // 点 with 長さ: 始点
    EXPECT_EQ(FixFigureItem(1, 13), 13);
    items.figureItem = 15;
    EXPECT_EQ(RowSelector(kBatchFigure, items), 2040);

    CBatchKeyTable stereo = CBatchKeyTable::ForKind(kBatchStereo);
    ApplyItemRules(kBatchStereo, items, stereo, record);
    // Two selected keys plus the end entry.
    EXPECT_EQ(stereo.KeyList().size(), 3u);
}

TEST(BatchCalcKeys, ResultNames)
{
    // Arguments: first file title, typed name, file count, flag. When the typed name starts with
    // the title, the rest ("_bend") becomes the per-file suffix; otherwise, or when nothing
    // follows the title, the suffix falls back to "_aaa". A single file, or the flag set with 4
    // files, uses the typed name as the common name.
    CBatchResultNames n = ChooseResultNames("cell01", "cell01_bend", 5, 0);
    EXPECT_FALSE(n.common);
    EXPECT_EQ(n.suffix, "_bend");
    n = ChooseResultNames("cell01", "other", 5, 0);
    EXPECT_EQ(n.suffix, "_aaa");
    n = ChooseResultNames("cell01", "cell01", 5, 0);
    EXPECT_EQ(n.suffix, "_aaa");
    n = ChooseResultNames("cell01", "all", 1, 0);  // one file: always the chosen name
    EXPECT_TRUE(n.common);
    EXPECT_EQ(n.commonName, "all");
    n = ChooseResultNames("cell01", "all", 4, 1);
    EXPECT_TRUE(n.common);
}

// ----- measurement and FFT -------------------------------------------------------------------

TEST(BatchMeasure, FftSizeOfAnImage)
{
    // FftPresetIndex picks a kFftSizes entry from the image size: 640x480 gives 256, 512x512 gives
    // 512, 20x20 gives 32 and 4096x3000 gives 2048. Each entry also stores its log2, which is 9
    // for 512.
    EXPECT_EQ(kFftSizes[FftPresetIndex(640, 480)].size, 256);
    EXPECT_EQ(kFftSizes[FftPresetIndex(512, 512)].size, 512);
    EXPECT_EQ(kFftSizes[FftPresetIndex(20, 20)].size, 32);
    EXPECT_EQ(kFftSizes[FftPresetIndex(4096, 3000)].size, 2048);
    EXPECT_EQ(kFftSizes[FftPresetIndex(512, 512)].log2, 9);
}

TEST(BatchMeasure, HammingWindowEndsAtPointZeroFour)
{
    CFFT2d fft(5, 2);
    // ASSERT, because the check below indexes the table that the constructor must have built.
    ASSERT_TRUE(fft.m_windowValues);
    EXPECT_NEAR(fft.m_windowValues[0], 0.04, 1e-12);
}

TEST(BatchMeasure, FiguresAndItems)
{
    // With nothing available, none of figures 0..5 is enabled and FirstFigure reports -1. With a
    // line and an ellipse, figure 4 is enabled and the first figure is 1.
    MeasureAvailability none;
    for (int f = 0; f < 6; ++f)
        EXPECT_FALSE(none.FigureEnabled(f));
    EXPECT_EQ(none.FirstFigure(), -1);
    MeasureAvailability some;
    some.line = some.ellipse = true;
    EXPECT_TRUE(some.FigureEnabled(4));
    EXPECT_EQ(some.FirstFigure(), 1);
    CImageMeasureSetup setup;
    setup.Preset(10, some);
    EXPECT_EQ(setup.item, 1);  // a line measures a profile
    setup.OnFigure(3);
    EXPECT_EQ(setup.item, 0);
    // When all three output flags are set, ExcludeOutputFlags keeps only the stacked one (packed
    // as 100) and then disables the flag at index 1.
    setup.stacked = setup.graph3D = setup.matrix3D = 1;
    setup.ExcludeOutputFlags();
    EXPECT_EQ(setup.stacked * 100 + setup.graph3D * 10 + setup.matrix3D, 100);
    EXPECT_TRUE(setup.OutputFlagEnabled(0));
    EXPECT_FALSE(setup.OutputFlagEnabled(1));
}

// The result file of a batch measurement or FFT names the run's analysis and figure, for every
// choice of the set-up dialogs.
TEST(BatchMeasure, HeaderNamesTheRunsAnalysisAndFigure)
{
    // The calc settings and the three FFT globals are saved here and restored after the loop,
    // since every case writes them.
    const CCalcSettings saved = theCalcSettings;
    const int window = g_nFftWindow, axis = g_nProfileLimit, exclude = g_bFftExcludeAxis;
    struct Case {
        int item, figure;
        const char* analysis;
        const char* drawing;
    };
    const Case cases[] = {
        {0, 0, "*Average Density\n", "*Drawings: DOT\n"},
        {1, 1, "*Profile Density\n", "*Drawings: LINE\n"},
        {0, 2, "*Average Density\n", "*Drawings: BOX\n"},
        {0, 3, "*Average Density\n", "*Drawings: ELLIPSE\n"},
        {0, 4, "*Average Density\n", "*Drawings: BOX & ELLIPSE\n"},
        {1, 5, "*Profile Density\n", "*Drawings: Profile Box\n"},
        {-1, 6, "*FFT spectrum\n", "*FFT area: Box\n"},
        {-1, 7, "*FFT spectrum\n", "*FFT area: Bmp\n"},
    };
    CParamRecord record;
    g_nFftWindow = 2;
    g_nProfileLimit = 0;
    g_bFftExcludeAxis = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << "/" << c.figure);
        // Whatever the last run left.
        theCalcSettings.m_nAnalysisType = c.item == 0 ? 1 : 0;
        theCalcSettings.m_nMeasuredKind = c.figure == 0 ? 5 : 0;
        SetBatchHeaderChoices(c.item, c.figure);
        std::string header;
        // WriteResultHeader appends the text to header and returns its number of parts: 8 for an
        // FFT run (item -1) and 6 for a measurement. The analysis line must follow the empty
        // starting-file line directly and precede the scale line, and the drawing line must follow
        // the line that ends in "fps".
        const int parts = WriteResultHeader(-1, record, header, "/data/", "");
        const std::string lines = std::string(c.analysis) + "*Scale : ";
        EXPECT_NE(header.find("*Starting File: \n" + lines), std::string::npos) << header;
        EXPECT_NE(header.find(std::string("fps\n") + c.drawing), std::string::npos) << header;
        if (c.item == -1) {
            EXPECT_EQ(parts, 8);
            EXPECT_NE(header.find("*Window function: Hamming\n"), std::string::npos) << header;
            EXPECT_NE(header.find("*Filter-out spectrum on axis: Yes\n"), std::string::npos);
        } else {
            EXPECT_EQ(parts, 6);
            EXPECT_EQ(header.find("*Window function"), std::string::npos) << header;
        }
    }
    // The FFT's profile on an axis takes the place of the filter-out line.
    g_nProfileLimit = 2;
    SetBatchHeaderChoices(-1, 6);
    std::string header;
    WriteResultHeader(-1, record, header, "/data/", "");
    EXPECT_NE(header.find("*Profile on the Y-axis.\n"), std::string::npos) << header;
    g_nFftWindow = window;
    g_nProfileLimit = axis;
    g_bFftExcludeAxis = exclude;
    theCalcSettings = saved;
}

TEST(BatchMeasure, RangeRules)
{
    UiGuard guard;
    CImageMeasureSetup s;
    // The same worked count as in the conversion range: 100 frames in steps of 3 give 34 frames
    // ending at 99.
    s.Preset(100, MeasureAvailability{true});
    s.step = 3;
    s.count = 50;
    s.OnCount();
    EXPECT_EQ(s.end, 99);
    EXPECT_EQ(s.count, 34);
    s.step = 0;
    EXPECT_FALSE(s.OnStep());
    // Unlike the conversion settings, which restore the last good step, a refused step here is set
    // to 1.
    EXPECT_EQ(s.step, 1);  // no division by the bad step
    EXPECT_EQ(guard.ui.messages.at(0).text, kBadValueMessage);
    s.step = 1;
    s.OnStep();
    s.OnFieldSplit(true);
    // Splitting the fields doubles the total from 100 to 200, and unsplitting halves it back.
    EXPECT_EQ(s.total, 200);
    s.OnFieldSplit(false);
    EXPECT_EQ(s.total, 100);
}

namespace {

// Dialogs that answer from a script: the items chosen, then the parameter dialog's answers.
struct ScriptedSetUp : IBatchSetUpDialogs {
    // Counts each item dialog and records the items it opened on. With no scripted answer left it
    // cancels by returning false; otherwise it replaces the items with the next answer.
    bool Items(int, CBatchItems& items) override
    {
        ++itemDialogs;
        seenItems.push_back(items);
        if (itemAnswers.empty())
            return false;
        items = itemAnswers.front();
        itemAnswers.erase(itemAnswers.begin());
        return true;
    }
    int Params(int, const CBatchItems&, CBatchKeyTable& table, CParamRecord&) override
    {
        // Records a copy of each table as the dialog received it. An empty script answers 0, and
        // Back clears the table, so a test can see whether the next pass starts from defaults.
        tables.push_back(table);
        const int answer = paramAnswers.empty() ? 0 : paramAnswers.front();
        if (!paramAnswers.empty())
            paramAnswers.erase(paramAnswers.begin());
        if (answer == kBatchBack)
            table.Clear();  // what the user unticked before going back
        return answer;
    }
    // Counts calls so tests can tell when the brightness figure dialog was asked for.
    void BrightFigure() override { ++brightFigures; }
    std::vector<CBatchItems> itemAnswers, seenItems;
    std::vector<int> paramAnswers;
    std::vector<CBatchKeyTable> tables;
    int itemDialogs = 0, brightFigures = 0;
};

}  // namespace

TEST(BatchCalcSetUp, BackResetsTheChecksAndTheFirstFileIsRead)
{
    CParamRecord record;
    CBatchItems items;
    CBatchKeyTable table;
    ScriptedSetUp dialogs;
    CBatchItems curvature;
    curvature.bendQuantity = 1;
    CBatchItems shear;
    shear.bendQuantity = 2;
    shear.bendForm = 1;
    // Script: curvature, then Back in the parameter dialog; shear (quantity 2, form 1), then OK.
    // The item dialog opens twice, and the first file is read once per pass.
    dialogs.itemAnswers = {curvature, shear};
    dialogs.paramAnswers = {kBatchBack, 1};
    std::vector<std::string> reads;
    const bool ok = RunBatchSetUp(kBatchBend, record, "/in/a.zvh", items, table, dialogs,
                                  [&](const std::string& path, CParamRecord&, const ParamKey* k) {
                                      reads.push_back(path);
                                      // Reports a read as good only for a key with a name, not for
                                      // a null or end entry.
                                      return k && k->name;
                                  });
    ASSERT_TRUE(ok);
    EXPECT_EQ(dialogs.itemDialogs, 2);
    EXPECT_EQ(dialogs.seenItems[1].bendQuantity, 1);  // Back reopens on the last choice
    EXPECT_EQ(reads, (std::vector<std::string>{"/in/a.zvh", "/in/a.zvh"}));
    // The second parameter dialog starts from the item's own defaults again.
    EXPECT_EQ(dialogs.tables[1].IsSet("scale"), 1);
    EXPECT_EQ(dialogs.tables[1].IsSet("angel_minusdelta"), 1);
    EXPECT_EQ(items.bendQuantity, 2);
    EXPECT_EQ(BendingItem(record), 2);
    EXPECT_EQ(BendingForm(record), 1);
}

TEST(BatchCalcSetUp, CancelUnreadableFirstFileAndTheBrightnessFigure)
{
    CParamRecord record;
    CBatchItems items;
    CBatchKeyTable table;
    auto readOk = [](const std::string&, CParamRecord&, const ParamKey*) { return true; };
    {
        ScriptedSetUp dialogs;  // cancel in the item dialog
        // With no scripted item answer the item dialog cancels, and the set-up fails.
        EXPECT_FALSE(RunBatchSetUp(kBatchPath, record, "/a", items, table, dialogs, readOk));
    }
    {
        ScriptedSetUp dialogs;
        dialogs.itemAnswers = {CBatchItems{}};
        dialogs.paramAnswers = {1};
        // A first file that cannot be read fails the set-up before any parameter dialog opens.
        EXPECT_FALSE(RunBatchSetUp(
            kBatchPath, record, "/a", items, table, dialogs,
            [](const std::string&, CParamRecord&, const ParamKey*) { return false; }));
        EXPECT_TRUE(dialogs.tables.empty());
    }
    {
        ScriptedSetUp dialogs;
        CBatchItems brightness;
        brightness.pathItem = 9;
        dialogs.itemAnswers = {brightness};
        dialogs.paramAnswers = {1};
        // Path item 9 asks for the brightness figure once and stores 9 as the record's
        // movie_calc_item.
        EXPECT_TRUE(RunBatchSetUp(kBatchPath, record, "/a", items, table, dialogs, readOk));
        EXPECT_EQ(dialogs.brightFigures, 1);
        EXPECT_EQ(record.movie_calc_item, 9);
    }
    {
        // Stereo pairs have no Back: the answer ends the sequence as a cancel.
        ScriptedSetUp dialogs;
        dialogs.itemAnswers = {CBatchItems{}, CBatchItems{}};
        dialogs.paramAnswers = {kBatchBack};
        EXPECT_FALSE(RunBatchSetUp(kBatchStereo, record, "/a", items, table, dialogs, readOk));
        // The item dialog opens once although a second item answer is scripted.
        EXPECT_EQ(dialogs.itemDialogs, 1);
    }
}

// The brightness items measure in the rows' images, looked for in each point file's own image
// folder (the pane's own-folder switch); the drawn-figure item chooses the brightness form.
TEST(BatchCalcSetUp, BrightnessItemsSetTheFormAndTheOwnImageFolder)
{
    struct Case {
        const char* name;
        int kind;
        CBatchItems items;
        int ownFolder;
        bool withFrames;
        // The brightness form is set to 7 before each run, so a case expecting -1 checks that 7
        // survives untouched.
        int form;  // the brightness form after the set-up, -1: left as it was
    };
    auto figure = [](int kind, int item) {
        CBatchItems i;
        i.figure = kind;
        i.figureItem = item;
        return i;
    };
    auto bend = [](int quantity, int average) {
        CBatchItems i;
        i.bendQuantity = quantity;
        i.bendAverage = average;
        return i;
    };
    CBatchItems pathBrightness;
    pathBrightness.pathItem = 9;
    CBatchItems pathSpeed;
    pathSpeed.pathItem = 7;
    const Case cases[] = {
        {"box mean", kBatchFigure, figure(2, 12), 1, true, 0},
        {"line profile", kBatchFigure, figure(1, 13), 1, true, 1},
        {"box total", kBatchFigure, figure(2, 14), 1, true, 2},
        {"ellipse total", kBatchFigure, figure(3, 14), 1, true, 2},
        {"box area", kBatchFigure, figure(2, 4), 0, false, -1},
        {"path brightness", kBatchPath, pathBrightness, 1, true, -1},
        {"path speed", kBatchPath, pathSpeed, 0, false, -1},
        {"bending brightness averaged", kBatchBend, bend(4, 1), 1, true, -1},
        {"curvature", kBatchBend, bend(1, 0), 0, false, -1},
    };
    const int savedForm = theCalcSettings.m_nBrightnessForm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParamRecord record;
        CBatchItems items;
        CBatchKeyTable table;
        ScriptedSetUp dialogs;
        dialogs.itemAnswers = {c.items};
        dialogs.paramAnswers = {1};
        ASSERT_TRUE(
            RunBatchSetUp(c.kind, record, "/a", items, table, dialogs,
                          [](const std::string&, CParamRecord&, const ParamKey*) { return true; }));
        theCalcSettings.m_nBrightnessForm = 7;
        CCalcV pane;
        // The pane's flag starts at the opposite of the expected value, so every case proves that
        // SetUpRunSettings writes it.
        pane.m_nFrameRunFlag = 1 - c.ownFolder;
        // Returns whether the run uses frames. The box mean, line profile and totals give forms 0,
        // 1 and 2, while path and bending items leave the form alone.
        EXPECT_EQ(SetUpRunSettings(c.kind, items, pane), c.withFrames);
        EXPECT_EQ(pane.m_nFrameRunFlag, c.ownFolder);
        EXPECT_EQ(theCalcSettings.m_nBrightnessForm, c.form < 0 ? 7 : c.form);
        if (c.ownFolder) {
            EXPECT_EQ(table.IsSet("Image_file_path"), 1);
        }
    }
    theCalcSettings.m_nBrightnessForm = savedForm;
}
