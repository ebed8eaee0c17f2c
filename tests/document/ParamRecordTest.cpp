/*
 * Tests the parameter record: parsing "key = value" lines through a key table, bringing values
 * into range, writing "[key = value]" lines and the side effects some keys have on process-wide
 * objects (theRGBquad, theFilter, theProcessParams) and on the CDocParams passed in. ParseLine
 * returns 1 when it takes a line, 0 for an unknown or malformed line, and -1 for a known key whose
 * number cannot be stored. A line is written by table position, which FindParamPosition gives from
 * the key name. Every test runs between a snapshot and a restore of the held values, because keys
 * write into shared objects.
 */
#include "document/ParamRecord.h"
#include "figure/Filter.h"
#include "image/RGBquad.h"
#include "support/TestSupport.h"

#include <cmath>

namespace {

// Keeps the process-wide values of a test from reaching the next one.
class ParamRecordTest : public ::testing::Test {
protected:
    // The snapshot has to be taken before the test body changes anything, so that TearDown can put
    // back exactly what the previous test left.
    void SetUp() override { m_saved = TakeHeldParams(m_doc); }
    void TearDown() override { RestoreHeldParams(m_saved, m_doc); }

    // Fails the test if the key at this position writes no line; returns text such as "[scale =
    // 1]".
    std::string Line(int position)
    {
        std::string out;
        EXPECT_EQ(m_record.WriteLine(out, position, m_doc), 1);
        return out;
    }
    // Always parses through the master ParamKeyTable, so every key is known; returns ParseLine's
    // 1, 0 or -1.
    int Set(const std::string& line) { return m_record.ParseLine(line, m_doc, ParamKeyTable); }

    CParamRecord m_record;
    // Receives the keys whose values belong to the document instead of the record.
    CDocParams m_doc;
    CHeldParamsSnapshot m_saved;
};

}  // namespace

TEST_F(ParamRecordTest, LineFormsOfTheKey)
{
    // The separator may be '=', blanks, or both, and even "==" is taken; each form must set scale
    // to 2.
    for (const char* line : {"scale=2", "scale = 2", "scale 2", "scale == 2"}) {
        CParamRecord r;
        EXPECT_EQ(r.ParseLine(line, m_doc, ParamKeyTable), 1) << line;
        EXPECT_EQ(r.scale, 2.0) << line;
    }
    // A missing key or value, a key in the wrong case, or an unknown key is not taken, and scale
    // keeps its default of 1.0.
    for (const char* line :
         {"scale", "scale =", "scale = ", "=2", "", "Scale = 2", "unknown = 1"}) {
        CParamRecord r;
        EXPECT_EQ(r.ParseLine(line, m_doc, ParamKeyTable), 0) << line;
        EXPECT_EQ(r.scale, 1.0) << line;
    }
    bool found = false;
    // The found flag separates a known key with a bad value from an unknown key: both return 0,
    // but only this one sets it, and nspan keeps its default of 7.
    EXPECT_EQ(m_record.ParseLine("nspan = x", m_doc, ParamKeyTable, &found), 0);
    EXPECT_TRUE(found);  // a known key with a value, though no number
    EXPECT_EQ(m_record.nspan, 7);
    // text values keep trailing blanks
    Set("Image_file_name = a b  ");
    EXPECT_EQ(m_record.Image_file_name, "a b  ");
}

TEST_F(ParamRecordTest, ValuesAreBroughtIntoRange)
{
    struct Case {
        const char* line;
        double expected;
        int id;
    };
    // Each case is an input line, the number expected back, and the key's id for FindParamInfo.
    // The id has to name the same key as the line. Out-of-range values are either clamped to a
    // bound (nspan 500 becomes 100, terminate 3 becomes 2) or replaced by 0 (movie_x_axis 7
    // becomes 0). Some keys are bounded from one side only: movie_order_lsq turns -1 into 0 but
    // keeps 6, and scale keeps -3.
    const Case cases[] = {
        {"nspan = 0", 1, 46},
        {"nspan = 500", 100, 46},
        {"nspan = 2147483647", 100, 46},
        {"ds = 0", 0.001, 36},
        {"ds = 1e-400", 0.001, 36},
        {"terminate = 2", 2, 48},
        {"terminate = 3", 2, 48},
        {"terminate = -1", 0, 48},
        {"movie_x_axis = 7", 0, 28},
        {"movie_threshold_lsq = 4", 0, 30},
        {"movie_order_lsq = -1", 0, 31},
        {"movie_order_lsq = 6", 6, 31},
        {"box_trace_limit_value = 1", 2, 119},
        {"box_trace_limit_value = -5", 2, 119},
        {"type_of_digitizer = 2", 0, 104},
        {"zorvel_view_top_index = -3", 0, 114},
        {"movie_chisq = 3", 16, 20},
        {"movie_grid = 5", 1, 22},
        {"framing_rate = -1", 1e-15, 17},
        {"scale = -3", -3, 15},
        {"angle_pair = 400", 400, 58},
        {"output_stack = 9", 3, 117},
        {"image_type_(size) = 9", 4, 92},
        {"box_stamp_width_ref = 0", 1, 127},
        {"tone_gamma = 1e-9", 0.000001, 100},
        {"n_set_increment = -4", -4, 95},
    };
    for (const Case& c : cases) {
        CParamRecord record;
        CDocParams doc;
        EXPECT_EQ(record.ParseLine(c.line, doc, ParamKeyTable), 1) << c.line;
        std::string out;
        const ParamInfo* info = FindParamInfo(c.id);
        ASSERT_NE(info, nullptr);
        int position = FindParamPosition(info->name);
        ASSERT_EQ(record.WriteLine(out, position, doc), 1);
        // Cuts the number out of "[key = value]": it starts after " = " and pop_back drops the
        // closing ']'.
        std::string value = out.substr(out.find(" = ") + 3);
        value.pop_back();
        EXPECT_DOUBLE_EQ(std::stod(value), c.expected) << c.line << " -> " << out;
    }
}

// A number its key's type cannot hold (beyond int, or no finite double) that the key's rule
// leaves unbounded stores nothing and says so: the readers refuse the line. The process-wide
// values are kept too.
TEST_F(ParamRecordTest, NumbersNothingBoundsAreRefused)
{
    // None of these keys has a bound, so an out-of-type number must be refused; the keys' written
    // lines are collected before and after to prove nothing was stored.
    const char* const keys[] = {"scale", "angle_pair", "box_stamp_angle", "n_set_increment"};
    std::string before;
    for (const char* key : keys)
        before += Line(FindParamPosition(key));
    for (const char* line : {"scale = 1e400", "scale = -1e400", "scale = inf", "scale = nan",
                             "angle_pair = -inf", "box_stamp_angle = nan",
                             "n_set_increment = 99999999999", "n_set_increment = -2147483649"}) {
        bool found = false;
        // A -1 result together with found set marks a refused number, as opposed to an unknown
        // key.
        EXPECT_EQ(m_record.ParseLine(line, m_doc, ParamKeyTable, &found), -1) << line;
        EXPECT_TRUE(found) << line;
    }
    std::string after;
    for (const char* key : keys)
        after += Line(FindParamPosition(key));
    EXPECT_EQ(after, before);
}

// The same numbers for a key whose rule bounds them take what the rule gives: a clamped double
// its upper bound past it, its lower bound below it and for a NaN; a clamped int its bound (one
// bounded only from below the largest int above it); a key whose other values become 0 (or a
// switch's 1) that value. The line is taken.
TEST_F(ParamRecordTest, NumbersPastAClampedKeyTakeItsBound)
{
    const struct {
        const char* line;
        const char* written;
    } cases[] = {
        {"ds = nan", "[ds = 0.001]"},
        {"ds = -nan(1)", "[ds = 0.001]"},
        {"ds = 1e400", "[ds = 1000]"},
        {"ds = -inf", "[ds = 0.001]"},
        {"framing_rate = 1e400", "[framing_rate = 1.79769e+308]"},
        {"framing_rate = nan", "[framing_rate = 1e-15]"},
        {"movie_chisq = inf", "[movie_chisq = 1.79769e+308]"},
        {"tone_gamma = NAN", "[tone_gamma = 1e-06]"},
        {"box_stamp_width_ref = 1e999", "[box_stamp_width_ref = 10000]"},
        {"movie_filter_weight = 1e999", "[movie_filter_weight = 1]"},
        {"movie_filter_weight = nan", "[movie_filter_weight = 0]"},
        {"nspan = 99999999999999", "[nspan = 100]"},
        {"nspan = -2147483649", "[nspan = 1]"},
        {"terminate = 99999999999", "[terminate = 2]"},
        {"movie_x_axis = 99999999999", "[movie_x_axis = 0]"},
        {"zorvel_view_top_index = -99999999999", "[zorvel_view_top_index = 0]"},
        {"box_trace_limit_value = -99999999999", "[box_trace_limit_value = 2]"},
        {"zorvel_view_top_index = 99999999999", "[zorvel_view_top_index = 2147483647]"},
        {"box_trace_limit_value = 2147483648", "[box_trace_limit_value = 2147483647]"},
        {"type_of_digitizer = 99999999999", "[type_of_digitizer = 0]"},
        {"tone_720_to_640 = -99999999999", "[tone_720_to_640 = 0]"},
        {"movie_grid = 99999999999", "[movie_grid = 1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CParamRecord record;
        CDocParams doc;
        bool found = false;
        EXPECT_EQ(record.ParseLine(c.line, doc, ParamKeyTable, &found), 1);
        EXPECT_TRUE(found);
        const std::string_view line(c.line);
        // The key is taken as the text before the first blank, so every case line must keep the
        // "key = value" form.
        const std::string key(line.substr(0, line.find(' ')));
        std::string out;
        ASSERT_EQ(record.WriteLine(out, FindParamPosition(key), doc), 1);
        EXPECT_EQ(out, c.written);
        // Clamping must not raise the conversion flags. For example, type_of_digitizer past int
        // writes 0 and leaves m_bDigitizerConvert at 0, whereas a plain 1 sets it.
        EXPECT_EQ(doc.m_bDigitizerConvert, 0);
        EXPECT_EQ(doc.m_bAspectConvert, 0);
    }
}

// Over every integer key: one that takes a number below int (so something bounds it) takes one
// above int too; only a key nothing bounds refuses both.
TEST_F(ParamRecordTest, AnIntKeyThatTakesNumbersBelowIntTakesThemAbove)
{
    // ParamKeyTable ends at the entry whose name is null.
    for (int position = 0; ParamKeyTable[position].name; ++position) {
        const ParamInfo* info = FindParamInfo(ParamKeyTable[position].id);
        if (info->kind != ParamKind::Integer)
            continue;
        const std::string key = info->name;
        CParamRecord record;
        CDocParams doc;
        // The same record takes both lines; only the two results are compared, whether both are 1
        // or both are -1.
        const int below = record.ParseLine(key + " = -99999999999", doc, ParamKeyTable);
        EXPECT_EQ(record.ParseLine(key + " = 99999999999", doc, ParamKeyTable), below) << key;
    }
}

TEST_F(ParamRecordTest, SpecialKeys)
{
    // A negative value stores its magnitude in theRGBquad and also raises the document's
    // aspect-conversion flag; the line is written back as 2.
    Set("tone_720_to_640 = -2");
    EXPECT_EQ(theRGBquad.m_widthResampling, 2);
    EXPECT_EQ(m_doc.m_bAspectConvert, 1);
    EXPECT_EQ(Line(FindParamPosition("tone_720_to_640")), "[tone_720_to_640 = 2]");
    for (const char* v : {"6", "-6"}) {
        // 6 and -6 are out of range and leave width resampling at 0.
        Set(std::string("tone_720_to_640 = ") + v);
        EXPECT_EQ(theRGBquad.m_widthResampling, 0) << v;
    }

    // A weight above 1 is held at 1.0; after that, WeightSum is expected to be 9.0.
    Set("movie_filter_weight = 2");
    EXPECT_EQ(theFilter.Weight(), 1.0);
    EXPECT_EQ(theFilter.WeightSum(), 9.0);
    Set("movie_filter_weight = 0.25");
    for (int i = 0; i < theFilter.TapCount(); ++i)
        EXPECT_EQ(theFilter.TapWeight(i), 0.25);
    EXPECT_EQ(Line(FindParamPosition("movie_filter_weight")), "[movie_filter_weight = 0.25]");

    // The document keeps 1 and raises the digitizer-conversion flag, but the written line still
    // shows 0.
    Set("type_of_digitizer = 1");
    EXPECT_EQ(m_doc.type_of_digitizer, 1);
    EXPECT_EQ(m_doc.m_bDigitizerConvert, 1);
    EXPECT_EQ(Line(FindParamPosition("type_of_digitizer")), "[type_of_digitizer = 0]");

    // Writing this key reports the current process value of 12 and then resets that value to 0, so
    // a write has a side effect here.
    theProcessParams.zorvel_view_top_index = 12;
    EXPECT_EQ(Line(FindParamPosition("zorvel_view_top_index")), "[zorvel_view_top_index = 12]");
    EXPECT_EQ(theProcessParams.zorvel_view_top_index, 0);

    // Values out of range become 1 for reference_direction and for tone_rgb_to_mono (3 gives 1),
    // while movie_ellipse takes 0 as written.
    Set("reference_direction = 7");
    EXPECT_EQ(m_doc.reference_direction, 1);
    Set("movie_ellipse = 0");
    EXPECT_EQ(m_doc.movie_ellipse, 0);
    Set("tone_rgb_to_mono = 3");
    EXPECT_EQ(theRGBquad.m_rgbToMonoOnLoad, 1);

    // reserved keys have no storage and no line
    EXPECT_EQ(m_record.SetByKey("5", kParamRenumberBase, m_doc), 0);
    std::string out;
    EXPECT_EQ(m_record.WriteLine(out, FindParamPosition("#n_set_renum_base"), m_doc), 0);
}

TEST_F(ParamRecordTest, DefaultsWriteTheGoldenLines)
{
    std::string text;
    int lines = 0;
    // Each written line is joined with CR LF, as in the golden file. Of the 132 positions, 3 write
    // no line, which gives 129 lines.
    for (int pos = 0; pos < m_record.m_nKeyCount; ++pos) {
        std::string line;
        if (m_record.WriteLine(line, pos, m_doc)) {
            text += line + "\r\n";
            ++lines;
        }
    }
    EXPECT_EQ(m_record.m_nKeyCount, 132);
    EXPECT_EQ(lines, 129);
    EXPECT_EQ(text, testsupport::ReadFile(testsupport::DataPath("document/default.cfg")));
}

TEST_F(ParamRecordTest, EveryValueReadsBackAsWritten)
{
    // Distinct values in range for every key, written and read into fresh objects.
    CParamRecord source;
    CDocParams doc;
    // Numbers default to 2. type_of_digitizer uses 0 because it is always written back as 0, so
    // any other value would not read back the same.
    for (int pos = 0; pos < kParamKeyCount; ++pos) {
        const ParamInfo* info = FindParamInfo(ParamKeyTable[pos].id);
        std::string value;
        switch (info->kind) {
            case ParamKind::Text:
                value = std::string("v") + std::to_string(pos);
                break;
            case ParamKind::Switch:
                value = info->defaultValue ? "0" : "1";
                break;
            case ParamKind::Choice:
                value = "1";
                break;
            case ParamKind::Reserved:
                continue;
            default:
                value = info->id == kParamTone720To640      ? "3"
                        : info->id == kParamTypeOfDigitizer ? "0"
                                                            : "2";
                break;
        }
        ASSERT_EQ(source.ParseLine(std::string(info->name) + " = " + value, doc, ParamKeyTable), 1)
            << info->name;
    }
    std::string lines[kParamKeyCount];
    for (int pos = 0; pos < kParamKeyCount; ++pos)
        source.WriteLine(lines[pos], pos, doc);
    CParamRecord target;
    CDocParams doc2;
    RestoreHeldParams(m_saved, doc2);  // process values back to defaults before reading
    for (const std::string& line : lines)
        if (!line.empty())
            target.ParseLine(line.substr(1, line.size() - 2), doc2, ParamKeyTable);
    for (int pos = 0; pos < kParamKeyCount; ++pos) {
        std::string again;
        target.WriteLine(again, pos, doc2);
        EXPECT_EQ(again, lines[pos]);
    }
    // Besides the written lines, these three values are checked directly after the read-back.
    EXPECT_EQ(target.failure_in_tracking, 2);
    EXPECT_EQ(doc2.window_guide_coupling, 0);
    EXPECT_EQ(doc2.advance_course_coupling, 0);
}

TEST_F(ParamRecordTest, TableDefaultsAreTheStartingValues)
{
    // Process-wide owners start at the table's defaults too.
    CProcessParams fresh;
    CParamRecord record;
    CDocParams doc;
    for (int pos = 0; pos < kParamKeyCount; ++pos) {
        const ParamInfo* info = FindParamInfo(ParamKeyTable[pos].id);
        if (info->kind == ParamKind::Reserved || info->kind == ParamKind::Text)
            continue;
        std::string line;
        CProcessParams saved = theProcessParams;
        // A fresh CProcessParams is swapped in only around the write, so process-owned keys show
        // their starting values; the live values go back right after.
        theProcessParams = fresh;
        record.WriteLine(line, pos, doc);
        theProcessParams = saved;
        std::string value = line.substr(line.find(" = ") + 3);
        value.pop_back();
        if (info->home == ParamHome::Process &&
            (info->id == kParamFilterWeight || info->id == kParamFilterOnOff ||
             info->id == kParamToneRgbToMono || info->id == kParamTone720To640))
            continue;  // owned by other objects, which tests of their own cover
        EXPECT_DOUBLE_EQ(std::stod(value), info->defaultValue) << info->name;
    }
    // Choice 48 has 2 texts and an upper bound of 2, choice 50 has 7, and the output stack has 3.
    // CfgFileKeyTable ends at entry 117. ParamKeyTable entry 132, one past the 132 keys, carries
    // id 132.
    EXPECT_EQ(ChoiceTextCount(48), 2);
    EXPECT_EQ(FindParamInfo(48)->upper, 2);
    EXPECT_EQ(ChoiceTextCount(50), 7);
    EXPECT_EQ(OutputStackTextCount(), 3);
    EXPECT_STREQ(ChoiceTexts(48)[0], "Tip ");
    EXPECT_STREQ(WidthResamplingTexts()[1], "720 ⇒ 640 (DV対応)");
    EXPECT_EQ(CfgFileKeyTable[0].id, kParamScale);
    EXPECT_EQ(CfgFileKeyTable[117].name, nullptr);
    EXPECT_EQ(ParamKeyTable[132].id, 132);
}

TEST_F(ParamRecordTest, CopyGroupsCountOnlyRealDifferences)
{
    CParamRecord a, b;
    // The count covers only values that differ and are copied. movie_calc_item is copied without
    // being counted, and a NaN source is neither copied nor counted.
    EXPECT_EQ(a.CopyChangedValues(b), 0);
    b.movie_calc_item = 7;  // follows without counting
    EXPECT_EQ(a.CopyChangedValues(b), 0);
    EXPECT_EQ(a.movie_calc_item, 7);
    b.angle_pair = 45;
    EXPECT_EQ(a.CopyChangedValues(b), 1);
    EXPECT_EQ(a.angle_pair, 45);
    b.scale = NAN;  // a NaN compares equal and is not copied
    EXPECT_EQ(a.CopyChangedValues(b), 0);
    EXPECT_EQ(a.scale, 1.0);

    // Each group copies and counts only its own keys: the level group returns 0 until
    // dark_level_output differs.
    b.scan_fig_y_limit = 99;
    EXPECT_EQ(a.CopyTrackingValues(b), 1);
    EXPECT_EQ(a.scan_fig_y_limit, 99);
    EXPECT_EQ(a.CopyLevelValues(b), 0);
    b.dark_level_output = 1;
    EXPECT_EQ(a.CopyLevelValues(b), 1);
    b.tone_gamma = 2;
    EXPECT_EQ(a.CopyToneValues(b), 1);
    // Once the tone values match, a second copy finds nothing to count.
    EXPECT_EQ(a.CopyToneValues(b), 0);
}

TEST_F(ParamRecordTest, SnapshotPutsEveryHeldValueBack)
{
    CHeldParamsSnapshot snap = TakeHeldParams(m_doc);
    Set("movie_ellipse = 0");
    Set("tone_720_to_640 = -3");
    Set("movie_filter_onoff = 1");
    Set("movie_filter_weight = 0.5");
    Set("box_stamp_width = 77");
    // The restore must reach every owner the Set calls touched: the document, theRGBquad,
    // theFilter and theProcessParams, whose box_stamp_width goes back to 30.
    RestoreHeldParams(snap, m_doc);
    EXPECT_EQ(m_doc.movie_ellipse, 1);
    EXPECT_EQ(m_doc.m_bAspectConvert, 0);
    EXPECT_EQ(theRGBquad.m_widthResampling, 0);
    EXPECT_EQ(theFilter.m_enabled, 0);
    EXPECT_EQ(theFilter.Weight(), 1.0);
    EXPECT_EQ(theProcessParams.box_stamp_width, 30.0);
}
