#include "document/PointFile.h"
#include "image/RGBquad.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <clocale>
#include <cstdlib>

namespace {

const std::string kHeader = "data number    number of points\r\n";

// One row whose point lines carry the labels of `labels` ('.' for none); x = 10 i, y = i.
std::string RowText(const std::string& labels, const std::string& nameField = "a.bmp ",
                    int number = 1)
{
    std::string text = platform::Format("%10d     %10d [%s]\r\n", number,
                                        static_cast<int>(labels.size()), nameField.c_str());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        text += platform::Format("%d: %d %d", static_cast<int>(i), static_cast<int>(10 * i),
                                 static_cast<int>(i));
        if (labels[i] != '.')
            text += std::string(" ") + labels[i];
        text += "\r\n";
    }
    return text;
}

class PointFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = TakeHeldParams(m_doc); }
    void TearDown() override { RestoreHeldParams(m_saved, m_doc); }

    std::optional<PointFileContent> Parse(const std::string& text)
    {
        m_ui.Clear();
        return ParsePointText(text, m_record, m_doc, PointFileKeyTable);
    }
    std::unique_ptr<CRowRecord> ParseRow(const std::string& labels,
                                         const std::string& name = "a.bmp ")
    {
        auto content = Parse(kHeader + RowText(labels, name));
        if (!content)
            return nullptr;
        EXPECT_EQ(content->rows.size(), 1u);
        return std::move(content->rows[0]);
    }
    std::string LastMessage() const
    {
        return m_ui.messages.empty() ? std::string() : m_ui.messages.back().text;
    }

    platform::ScopedRecordingUi m_ui;
    CParamRecord m_record;
    CDocParams m_doc;
    CHeldParamsSnapshot m_saved;
};

std::string Write(const std::vector<const CRowRecord*>& rows, CParamRecord& record,
                  const CDocParams& doc)
{
    return BuildPointFileText(record, doc, rows).text;
}

}  // namespace

TEST_F(PointFileTest, LabelsMakeTheGroups)
{
    auto row = ParseRow("T");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ChainPointCount(), 1);
    EXPECT_EQ(row->m_nChainTip, 1);
    EXPECT_EQ(row->m_nKind, kRowKindChain);

    row = ParseRow("B..T.E");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->m_nChainTip, 4);
    EXPECT_EQ(row->ChainPointCount(), 6);

    row = ParseRow("B...");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ChainPointCount(), 0);

    row = ParseRow("...");  // read and counted, but in no group
    ASSERT_TRUE(row);
    EXPECT_EQ(row->PointTotal(), 0);
    EXPECT_EQ(row->m_nKind, kRowKindImage);

    row = ParseRow("RR.RR");
    ASSERT_TRUE(row);
    ASSERT_EQ(row->RefPointCount(), 2);
    EXPECT_EQ(row->m_refPoints[0], Vec2(30, 3));  // the second pair replaced the first

    row = ParseRow("RRrr");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->RefPointCount(), 4);

    row = ParseRow("S.S.s.S");  // a later S alone replaces, then the s group takes over
    ASSERT_TRUE(row);
    EXPECT_EQ(row->SPointCount(), 3);

    row = ParseRow("te.A");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->TEPointCount(), 2);
    EXPECT_EQ(row->APointCount(), 1);
    EXPECT_EQ(row->m_nKind, kRowKindTracePrepared);

    row = ParseRow("t.e");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->TEPointCount(), 1);

    row = ParseRow("m.xXMdg.Gl Lx.Xp.Pu.Uh.Hc..C");
    ASSERT_FALSE(row) << LastMessage();  // the blank is no label, l .. L spans 3 lines

    row = ParseRow("mxXMdg.GlLx.Xp.Pu.Uh.Hc..C");
    ASSERT_TRUE(row) << LastMessage();
    ASSERT_EQ(row->m_runsM.size(), 1u);
    EXPECT_EQ(row->m_runsM[0].m_nValue1, 30);  // the M line's x and y
    EXPECT_EQ(row->m_runsM[0].m_nValue2, 3);
    EXPECT_EQ(row->m_dots.size(), 1u);
    EXPECT_EQ(row->PointsG(), 3);
    EXPECT_EQ(row->m_lines.size(), 1u);
    EXPECT_EQ(row->m_boxes.size(), 1u);
    EXPECT_EQ(row->m_ellipses.size(), 1u);
    EXPECT_EQ(row->m_tshapes.size(), 1u);
    EXPECT_EQ(row->m_hshapes.size(), 1u);
    EXPECT_EQ(row->GroupCount(kGroupChains), 4);
    EXPECT_EQ(row->m_nKind, kRowKindImage | kRowKindHasPoints);

    row = ParseRow("dd", "*Samp_1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->m_nKind, kRowKindSelect);
}

TEST_F(PointFileTest, LabelRefusals)
{
    const std::pair<const char*, const char*> cases[] = {
        {"B.s.T", "ラベル B とラベル T/E の間にラベル s があります。"},
        {"B.d.T", "ラベル B とラベル T/E の間にラベル d があります。"},
        {"R.", "ラベル R と R が対になっていません。"},
        {"R", "ラベル R と R が対になっていません。"},
        {"rr", "ラベル R の対になしに、ラベル r の対が現れました。"},
        {"RRr.", "ラベル r と r が対になっていません。"},
        {"s.Ss.S", "ラベル s がダブっています。"},
        {"a.Aa.A", "ラベル a がダブっています。"},
        {"tt", "ラベル t がダブっています。"},
        {"s..", "ラベル s と S が対になっていません。"},
        {"s.SS", "ラベル s と S が対になっていません。"},
        {"a.AA", "ラベル a と A が対になっていません。"},
        {"g..", "ラベル g と G が対になっていません。"},
        {"x..X", "ラベル x と X で3行になっていません。"},
        {"m.M", "ラベル m と M で4行になっていません。"},
        {"l.L", "ラベル l と L で2行になっていません。"},
        {"h.", "ラベル h と H が対になっていません。"},
        {".B", "ラベル E はあるなら、ラベル T の後でなければなりません。"},
        {"E", "ラベル E はあるなら、ラベル T の後でなければなりません。"},
        {"B.E.T", "ラベル E はあるなら、ラベル T の後でなければなりません。"},
    };
    for (const auto& [labels, message] : cases) {
        EXPECT_FALSE(ParseRow(labels)) << labels;
        ASSERT_EQ(m_ui.messages.size(), 1u) << labels;
        EXPECT_EQ(LastMessage(),
                  std::string("n_set: 1\nデータファイル異常！　読み込み中止\n") + message + "\n")
            << labels;
    }
}

TEST_F(PointFileTest, FileRefusals)
{
    const std::string badLine = "不正なデータファイルです。\nat ";
    const std::string badPoints = "不正なデータファイルです。\nat line";
    const std::pair<std::string, std::string> cases[] = {
        {"data\r\n", "という行が必要です。"},
        {"[scale = 2]\r\n", "という行が必要です。"},
        {"", "という行が必要です。"},
        {"[scale = 2\r\n" + kHeader, badLine + "1:\n [scale = 2"},
        {kHeader + "\r\n", badLine + "2:\n "},
        {kHeader + RowText("T") + "\r\n", badLine + "4:\n "},
        {kHeader + "abc\r\n", badLine + "2:\n abc"},
        {kHeader + "1 0 [name\r\n", badLine + "2:\n 1 0 [name"},
        {kHeader + "1 99999999999 [a]\r\n", badLine + "2:"},
        {kHeader + "1 5 [a]\r\n0: 1 2\r\n", badPoints + "3  & set: 1 with 5 points"},
        {kHeader + "1 2000000000 [a]\r\n0: 1 2\r\n", "with 2000000000 points"},
        {kHeader + "1 1 [a]\r\nx: 1 2\r\n", badPoints + "3  & set: 1 with 1 points \n x: 1 2"},
        {kHeader + "1 1 [a]\r\n0 1 2\r\n", "with 1 points"},
        {kHeader + "1 1 [a]\r\n0: 1\r\n", "with 1 points"},
        {kHeader + "1 1 [a]\r\n0: 99999999999 1\r\n", "with 1 points"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_FALSE(Parse(text)) << text;
        ASSERT_EQ(m_ui.messages.size(), 1u) << text;
        EXPECT_NE(LastMessage().find(message), std::string::npos) << text << "\n" << LastMessage();
    }
}

TEST_F(PointFileTest, RowLines)
{
    auto content =
        Parse("[scale = 2]\n[#scale = 5]\n" + kHeader +
              "  3 0 [A_005.bmp ]\n3 0 [A_005.bmp fld1]<a<b>c\n4 0 [x]<open\n5 0\n"
              "7 0 [clip.avi |12||Rate=29.97|]\n7 0 [clip.avi ]\n8 -2 [*Cell_00001*s*e]<k>\n");
    ASSERT_TRUE(content) << LastMessage();
    ASSERT_EQ(content->rows.size(), 7u);
    const auto& r = content->rows;
    EXPECT_EQ(r[0]->m_strName, "A_005.bmp");
    EXPECT_EQ(r[0]->m_nKind, kRowKindImage);
    EXPECT_EQ(r[0]->m_field.Get(), 0);
    EXPECT_EQ(r[1]->m_field.Get(), 1);
    EXPECT_EQ(r[1]->m_strComment, "a<b");
    EXPECT_EQ(r[2]->m_strComment, "");
    EXPECT_EQ(r[3]->m_strName, "");
    EXPECT_EQ(r[4]->m_nFrame, 12);
    EXPECT_DOUBLE_EQ(r[4]->m_dRate, 29.97);
    EXPECT_EQ(r[5]->m_nFrame, 7);
    EXPECT_EQ(r[6]->m_strName, "*Cell_00001");  // item rows enter split
    EXPECT_EQ(r[6]->m_strItemText2, "s");
    EXPECT_EQ(r[6]->m_strItemText1, "e");
    EXPECT_EQ(r[6]->m_strComment, "k");
    EXPECT_EQ(content->lastNumber, 8);
    EXPECT_EQ(m_record.scale, 2.0);
    EXPECT_EQ(content->parameterLines, 1);

    content = Parse(kHeader);
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->rows.empty());
    EXPECT_EQ(content->lastNumber, -1);
}

TEST_F(PointFileTest, LineCountAndLongLines)
{
    CParamRecord record;
    std::string params;
    EXPECT_EQ(AppendParameterLines(params, record, m_doc), 129);
    auto content = Parse(params + kHeader + RowText("T.E"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->lineCount, 134);

    // lines of any length are read whole
    std::string name(5000, 'n');
    content = Parse(kHeader + RowText("T", name + " "));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->rows[0]->m_strName, name);
}

TEST_F(PointFileTest, DigitizerScaleAppliesOncePerFile)
{
    for (const char* text :
         {"[type_of_digitizer = 1]\n[scale = 2]\n", "[scale = 2]\n[type_of_digitizer = 1]\n"}) {
        CParamRecord record;
        CDocParams doc;
        ASSERT_TRUE(ParsePointText(std::string(text) + kHeader, record, doc, PointFileKeyTable));
        EXPECT_DOUBLE_EQ(record.scale, 0.01) << text;
    }
}

TEST_F(PointFileTest, WriterKeepsCountsAndLabelsReadable)
{
    CRowRecord row(kRowKindImage, "a.bmp", 4, "");
    row.m_refPoints = {Vec2{1, 2}, Vec2{3, 4}, Vec2{5, 6}};  // three points: (0, 0) as the fourth
    row.m_tePoints = {Vec2{7, 8}};                           // one point: t alone
    row.m_chainPoints = {Vec2{10.7, -3.5}, Vec2{1, 1}, Vec2{2, 2}};
    row.m_nChainTip = 0;  // no tip: the chain reaches its end
    row.m_boxes = {CPointRun{{Vec2{}, Vec2{}}}, CPointRun{{Vec2{1, 1}, Vec2{2, 2}, Vec2{3, 3}}}};
    row.m_runsG = {CPointRun{{Vec2{5, 5}}}};  // one point cannot be a g run
    row.m_dots = {Vec2{NAN, 1e300}};
    std::string out;
    int lines = DumpPointList(row, out);
    // The row line's count names the twelve point lines actually written.
    const std::string expected =
        "         4             12 [a.bmp |4|]\r\n"
        "0: 1 2 R\r\n1: 3 4 R\r\n2: 5 6 r\r\n3: 0 0 r\r\n"
        "4: 10 -3 B\r\n5: 1 1\r\n6: 2 2 T\r\n"
        "7: 7 8 t\r\n"
        "8: 0 2147483647 d\r\n"
        "9: 1 1 x\r\n10: 2 2\r\n11: 3 3 X\r\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(lines, 13);

    auto content = Parse(kHeader + out);
    ASSERT_TRUE(content) << LastMessage();
    const CRowRecord& back = *content->rows[0];
    EXPECT_EQ(back.GetReferenceKind(), 3);
    EXPECT_EQ(back.TEPointCount(), 1);
    EXPECT_EQ(back.ChainPointCount(), 3);
}

TEST_F(PointFileTest, SamplingRowsAreWrittenAndSpecialRowsAreNot)
{
    CRowRecord sampling(kRowKindSelect, "*Sampling_00001", 5, "");
    sampling.m_boxes = {CPointRun{{Vec2{1, 1}, Vec2{2, 2}, Vec2{3, 3}}}};
    CRowRecord select(kRowKindSelect, "Select Image", 6, "");
    CRowRecord interval(kRowKindInterval, "No. Intval", 1, "");
    std::string out;
    EXPECT_EQ(DumpPointList(sampling, out), 4);
    EXPECT_EQ(DumpPointList(select, out), 0);
    EXPECT_EQ(DumpPointList(interval, out), 0);
    auto content = Parse(kHeader + out);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->rows.size(), 1u);
    EXPECT_EQ(content->rows[0]->m_nKind, kRowKindSelect);
    EXPECT_EQ(content->rows[0]->m_strName, "*Sampling_00001");
}

namespace {

// A document's rows with every label, Japanese texts and the CP932 trail bytes '[' (ー),
// ']' (‐), '\' (ソ) and '|' (ポ).
std::vector<std::unique_ptr<CRowRecord>> EveryLabelRows(const std::string& extra)
{
    std::vector<std::unique_ptr<CRowRecord>> rows;
    auto a = std::make_unique<CRowRecord>(kRowKindChain, "画像ー‐ソポ" + extra + ".bmp fld1", 1,
                                          "コメント[ー]‐ソ\\ポ|" + extra);
    a->m_refPoints = {Vec2{1, 2}, Vec2{3, 4}, Vec2{5, 6}, Vec2{7, 8}};
    a->m_chainPoints = {Vec2{10, 10}, Vec2{11, 11}, Vec2{12, 12}, Vec2{13, 13}, Vec2{14, 14}};
    a->m_nChainTip = 3;
    a->m_sPoints = {Vec2{20, 1}, Vec2{21, 1}, Vec2{22, 1}};
    a->m_aPoints = {Vec2{30, 1}};
    a->m_tePoints = {Vec2{40, 1}, Vec2{41, 1}};
    a->m_runsM = {CPointRunEx{{Vec2{1, 1}, Vec2{2, 2}, Vec2{3, 3}}, 17, -4}};
    a->m_dots = {Vec2{50, 1}, Vec2{-51, -1}};
    a->m_runsG = {CPointRun{{Vec2{60, 1}, Vec2{61, 1}, Vec2{62, 1}}}};
    a->m_lines = {CPointRun{{Vec2{70, 1}, Vec2{71, 1}}}};
    a->m_boxes = {CPointRun{{Vec2{80, 1}, Vec2{81, 1}, Vec2{82, 1}}}};
    a->m_ellipses = {CPointRun{{Vec2{90, 1}, Vec2{91, 1}, Vec2{92, 1}}}};
    a->m_tshapes = {CPointRun{{Vec2{100, 1}, Vec2{101, 1}, Vec2{102, 1}}}};
    a->m_hshapes = {CPointRun{{Vec2{110, 1}, Vec2{111, 1}, Vec2{112, 1}}}};
    a->m_chains = {CPointRun{{Vec2{120, 1}, Vec2{121, 1}, Vec2{122, 1}}}};
    a->UpdateKindFlags();
    rows.push_back(std::move(a));

    auto cell = std::make_unique<CRowRecord>(kRowKindChain, "*Cell_00001", 2, "開始 - 終了");
    cell->m_strItemText2 = "開始ソ.avi<1>";
    cell->m_strItemText1 = "終了ー.avi<5>";
    cell->m_chainPoints = {Vec2{1000, 2000}};
    cell->m_nChainTip = 1;
    rows.push_back(std::move(cell));

    auto sampling = std::make_unique<CRowRecord>(kRowKindSelect, "*Sampling_00001", 3, "");
    sampling->m_dots = {Vec2{5, 5}};
    rows.push_back(std::move(sampling));

    auto movie = std::make_unique<CRowRecord>(kRowKindImage, "ムービー.avi", 17, "", 29.97);
    movie->m_bFieldRow = 1;
    movie->NextField();
    movie->NextField();
    rows.push_back(std::move(movie));

    rows.push_back(std::make_unique<CRowRecord>(kRowKindImage, "ソース‐ー.bmp", 18, ""));
    rows.push_back(std::make_unique<CRowRecord>(kRowKindImage, "*|fig.ref", 19, ""));
    rows.push_back(std::make_unique<CRowRecord>(kRowKindSelect, "Select Image", 20, ""));
    rows.push_back(std::make_unique<CRowRecord>(kRowKindInterval, "No. Intval", 1, ""));
    return rows;
}

std::vector<const CRowRecord*> Pointers(const std::vector<std::unique_ptr<CRowRecord>>& rows)
{
    std::vector<const CRowRecord*> p;
    for (const auto& r : rows)
        p.push_back(r.get());
    return p;
}

}  // namespace

TEST_F(PointFileTest, EveryLabelAndJapaneseTextSurviveWriteReadWrite)
{
    for (const std::string& extra :
         {std::string(), std::string("−")}) {  // U+2212 has no CP932 form: the file is UTF-8
        auto rows = EveryLabelRows(extra);
        CParamRecord record;
        record.Image_file_path = "C:\\画像ソ\\";
        std::string first = platform::EncodeText(Write(Pointers(rows), record, m_doc));
        EXPECT_EQ(platform::IsValidUtf8(first), !extra.empty());

        auto content = Parse(platform::DecodeText(first));
        ASSERT_TRUE(content) << LastMessage();
        ASSERT_EQ(content->rows.size(), 6u);
        EXPECT_EQ(m_record.Image_file_path, "C:\\画像ソ\\");
        EXPECT_EQ(content->rows[0]->m_strComment, "コメント[ー]‐ソ\\ポ|" + extra);
        EXPECT_EQ(content->rows[1]->m_strItemText2, "開始ソ.avi<1>");
        std::string second = platform::EncodeText(Write(Pointers(content->rows), m_record, m_doc));
        EXPECT_EQ(second, first);
    }
}

TEST_F(PointFileTest, IconvReadsTheCp932File)
{
    REQUIRE_TOOL("iconv");
    auto rows = EveryLabelRows("");
    CParamRecord record;
    std::string utf8 = Write(Pointers(rows), record, m_doc);
    platform::TextEncoding used;
    std::string bytes = platform::EncodeText(utf8, &used);
    ASSERT_EQ(used, platform::TextEncoding::Cp932);
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "p.zvh", bytes);
    auto result =
        testsupport::RunTool({"iconv", "-f", "CP932", "-t", "UTF-8", (dir / "p.zvh").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, utf8);
}

TEST_F(PointFileTest, NumbersKeepTheirPointUnderAGermanLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    const char* oldEnv = std::getenv("LC_ALL");
    const std::string savedEnv = oldEnv ? oldEnv : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    if (!std::setlocale(LC_ALL, "")) {
        oldEnv ? setenv("LC_ALL", savedEnv.c_str(), 1) : unsetenv("LC_ALL");
        if (testsupport::ToolsRequired())
            FAIL() << "de_DE.UTF-8 locale missing";
        GTEST_SKIP() << "de_DE.UTF-8 not generated";
    }
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");

    CParamRecord record;
    record.ParseLine("scale = 1.5", m_doc, PointFileKeyTable);
    record.ParseLine("ds = 2.25e-2", m_doc, PointFileKeyTable);
    CRowRecord movie(kRowKindImage, "m.avi", 3, "", 29.97);
    std::string text = Write({&movie}, record, m_doc);
    auto content = Parse(text);

    std::setlocale(LC_ALL, saved.c_str());
    oldEnv ? setenv("LC_ALL", savedEnv.c_str(), 1) : unsetenv("LC_ALL");

    EXPECT_NE(text.find("[scale = 1.5]\r\n"), std::string::npos);
    EXPECT_NE(text.find("[ds = 0.0225]\r\n"), std::string::npos);
    EXPECT_NE(text.find("|Rate=29.97|"), std::string::npos);
    ASSERT_TRUE(content);
    EXPECT_EQ(m_record.scale, 1.5);
    EXPECT_DOUBLE_EQ(content->rows[0]->m_dRate, 29.97);
}

TEST_F(PointFileTest, ARefusedFileLeavesHeldValuesAsTheyWere)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "bad.zvh", "[tone_720_to_640 = -3]\r\n[movie_ellipse = 0]\r\n" +
                                                kHeader + RowText("E"));
    CParamRecord record;
    record.scale = 4;
    m_ui.Clear();
    EXPECT_FALSE(ReadPointFile(dir / "bad.zvh", record, m_doc, PointFileKeyTable));
    EXPECT_EQ(theRGBquad.m_widthResampling, 0);
    EXPECT_EQ(m_doc.m_bAspectConvert, 0);
    EXPECT_EQ(m_doc.movie_ellipse, 1);
    EXPECT_EQ(record.scale, 4);
    EXPECT_EQ(m_ui.messages.size(), 1u);

    m_ui.Clear();
    EXPECT_FALSE(ReadPointFile(dir / "missing.zvh", record, m_doc, PointFileKeyTable));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_NE(LastMessage().find("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"), std::string::npos);
}

TEST_F(PointFileTest, OldFilesAreConvertedOnReading)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "old.zvh",
                           "[tone_720_to_640 = -2]\r\n[type_of_digitizer = 1]\r\n" + kHeader +
                               "1 2 [a]\r\n0: 6000 200 R\r\n1: 5000 0 R\r\n");
    CParamRecord record;
    auto content = ReadPointFile(dir / "old.zvh", record, m_doc, PointFileKeyTable);
    ASSERT_TRUE(content);
    const auto& ref = content->rows[0]->m_refPoints;
    // digitizer first, then the width factor 5/4 on the horizontal coordinate
    EXPECT_EQ(ref[0], Vec2(-600000, 240000 * 1.25));
    EXPECT_EQ(ref[1], Vec2(1200000, 200000 * 1.25));
    EXPECT_EQ(theRGBquad.m_widthResampling, 2);
}

TEST_F(PointFileTest, NamesWithALessThanSignSurviveSaving)
{
    auto row = CRowRecord::FromFile(kRowKindImage, "a<b>.bmp fld1<x", 4, "");
    ASSERT_EQ(row->m_strName, "a<b>.bmp");
    ASSERT_EQ(row->m_field.Get(), 1);
    std::string text = Write({row.get()}, m_record, m_doc);
    for (int round = 0; round < 2; ++round) {
        auto content = Parse(text);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->rows[0]->m_strName, "a<b>.bmp");
        text = Write({content->rows[0].get()}, m_record, m_doc);
    }
}

// What a read gives is what a save keeps: a carriage return inside a name or comment is read as
// the blank the writer makes of it, and an item name whose second star ends it (read unsplit,
// without texts) is written as it stands, not with two more stars that split it on the next read.
TEST_F(PointFileTest, RowsReadAreRowsSaved)
{
    const std::string text = kHeader + RowText("", "a\rb.bmp ", 1) +
                             platform::Format("%10d     %10d [c.bmp ]<x\ry>\r\n", 2, 0) +
                             RowText("", "*Cell_00003*", 3) + RowText("", "*Cell_00004**", 4);
    auto first = Parse(text);
    ASSERT_TRUE(first) << LastMessage();
    ASSERT_EQ(first->rows.size(), 4u);
    EXPECT_EQ(first->rows[0]->m_strName, "a b.bmp");
    EXPECT_EQ(first->rows[1]->m_strComment, "x y");
    EXPECT_EQ(first->rows[2]->m_strName, "*Cell_00003*");
    EXPECT_EQ(first->rows[3]->m_strName, "*Cell_00004");
    auto second = Parse(Write(Pointers(first->rows), m_record, m_doc));
    ASSERT_TRUE(second) << LastMessage();
    ASSERT_EQ(second->rows.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(second->rows[i]->m_strName, first->rows[i]->m_strName) << i;
        EXPECT_EQ(second->rows[i]->m_strComment, first->rows[i]->m_strComment) << i;
        EXPECT_EQ(second->rows[i]->m_strItemText1, first->rows[i]->m_strItemText1) << i;
        EXPECT_EQ(second->rows[i]->m_strItemText2, first->rows[i]->m_strItemText2) << i;
    }
}
