#include "DocFakes.h"

#include "document/DocumentPrompts.h"
#include "document/PointDocument.h"
#include "image/RGBquad.h"
#include "platform/Numbers.h"
#include "platform/RecentFolders.h"
#include "platform/Text.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <cfloat>
#include <climits>
#include <deque>
#include <functional>
#include <numbers>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::Answer;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const std::string kHeader = "data number    number of points\r\n";

class TestDoc : public CPointDocument {
public:
    std::optional<PlacementReference> reference;
    std::vector<std::size_t> rowsLoaded;
    int topIndexRequests = 0;
    int paneCommits = 0;
    int conversions = 0;
    int paneLoads = 0;
    int activations = 0;
    std::vector<std::string> recent;
    std::vector<std::string> refHistory;

protected:
    std::optional<PlacementReference> FindPlacementReference() const override { return reference; }
    void OnRowsLoaded(std::size_t first) override { rowsLoaded.push_back(first); }
    void BeforePointFileWrite() override { ++topIndexRequests; }
    void CommitPaneParams() override { ++paneCommits; }
    void BeforePlacementConversion() override { ++conversions; }
    void OnParameterFileRead() override { ++paneLoads; }
    void ActivateImageView() override { ++activations; }
    void AddToRecentFileList(const std::string& path) override { recent.push_back(path); }
    void PromoteRefFolder(const std::string& folder) override { PromoteFolder(refHistory, folder); }
};

std::string Row(int number, const std::string& name, const std::string& points = "")
{
    int count = 0;
    for (char c : points)
        count += c == '\n';
    return platform::Format("%10d     %10d [%s]\r\n", number, count, name.c_str()) + points;
}

// Everything a refused read must leave alone.
std::string Snapshot(CPointDocument& doc)
{
    std::string s;
    for (const auto& row : doc.m_rowList)
        s += row->m_strName + "#" + std::to_string(row->m_nNumber) + ";";
    s += "|" + doc.m_strPointName + doc.m_strPointDir + doc.m_strCfgTitle + doc.m_strCfgDir +
         doc.m_strInputDir + doc.m_strInputFilter;
    s += platform::Format("|%d%d%d%d", doc.m_bPointModified, doc.m_bHeaderModified,
                          doc.m_bCfgModified, doc.m_bRowsEdited);
    std::string params;
    AppendParameterLines(params, doc.m_params, doc.m_docParams);
    return s + params + platform::Format("%d", theRGBquad.m_widthResampling);
}

class PointDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = TakeHeldParams(m_doc.m_docParams); }
    void TearDown() override { RestoreHeldParams(m_saved, m_doc.m_docParams); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::string Put(const std::string& name, const std::string& text)
    {
        fs::create_directories((m_dir / name).parent_path());
        WriteFile(m_dir / name, text);
        return Path(name);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& row : m_doc.m_rowList)
            names.push_back(row->m_strName);
        return names;
    }
    bool HasMessage(const std::string& part) const
    {
        for (const auto& m : m_ui.messages)
            if (m.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    testsupport::TempDir m_dir;
    platform::ScopedRecordingUi m_ui;
    ScriptedFilePrompts m_prompts;
    TestDoc m_doc;
    CHeldParamsSnapshot m_saved;
};

}  // namespace

TEST_F(PointDocumentTest, NewDocumentAndModifiedState)
{
    EXPECT_EQ(Names(), (std::vector<std::string>{"Select Image", "No. Intval"}));
    EXPECT_EQ(m_doc.m_rowList[0]->m_nNumber, 0);
    EXPECT_EQ(m_doc.m_rowList[1]->m_nNumber, 1);
    EXPECT_FALSE(m_doc.IsModified());
    m_doc.SetCfgModified(1);
    EXPECT_FALSE(m_doc.IsModified());
    m_doc.SetHeaderModified(1);
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.m_nLoadMode = 2;
    EXPECT_FALSE(m_doc.IsModified());
    m_doc.m_nLoadMode = 3;
    EXPECT_TRUE(m_doc.IsModified());

    m_doc.m_bTitleDirty = 0;
    m_doc.SetPointModified(0);  // unchanged: no title refresh
    EXPECT_EQ(m_doc.m_bTitleDirty, 0);
    m_doc.SetHeaderModified(1);  // unchanged, but the header mark refreshes the title anyway
    EXPECT_EQ(m_doc.m_bTitleDirty, 1);
}

// The edit mark compares the rows with those read or last saved: their order, which rows they
// are, and the values the list edits. A copy standing where its original stood, with the same
// values, is another row; a row deleted and a new one made where it was (which can take the
// freed row's address) is another row too.
TEST_F(PointDocumentTest, TheEditMarkComparesTheRowsWithThoseReadOrSaved)
{
    using Step = std::function<void(RowList&)>;
    const struct Case {
        const char* name;
        Step edit;
        bool edited;
    } cases[] = {
        {"nothing", [](RowList&) {}, false},
        {"two rows swapped", [](RowList& r) { std::swap(r[0], r[1]); }, true},
        {"swapped and swapped back",
         [](RowList& r) {
             std::swap(r[0], r[1]);
             std::swap(r[0], r[1]);
         },
         false},
        {"a number", [](RowList& r) { r[1]->SetNumber(7); }, true},
        {"a number and back", [](RowList& r) { r[1]->SetNumber(7), r[1]->SetNumber(2); }, false},
        {"a field label", [](RowList& r) { r[0]->NextField(); }, true},
        {"a field label round to its own",
         [](RowList& r) {
             for (int i = 0; i < 4; ++i)
                 r[0]->NextField();
         },
         false},
        {"a name", [](RowList& r) { r[2]->SetName("x.bmp"); }, true},
        {"a comment", [](RowList& r) { r[2]->SetComment("note"); }, true},
        {"one number back, another label still changed",
         [](RowList& r) {
             r[1]->SetNumber(7);
             r[0]->NextField();
             r[1]->SetNumber(2);
         },
         true},
        {"a copy in its original's place", [](RowList& r) { r[1] = r[1]->CloneRow(); }, true},
        {"a row made again where it was",
         [](RowList& r) {
             const CRowRecord& old = *r[1];
             auto again = std::make_unique<CRowRecord>(old.m_nKind, old.m_strName, old.m_nNumber,
                                                       old.m_strComment);
             r[1] = std::move(again);
         },
         true},
        {"a row gone", [](RowList& r) { r.erase(r.begin()); }, true},
    };
    const std::string path =
        Put("rows.zvh", kHeader + Row(1, "a.bmp ") + Row(2, "b.bmp ") + Row(3, "c.bmp "));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.OnNewDocument();
        ASSERT_TRUE(m_doc.OpenDocumentFile(path, 0));
        EXPECT_EQ(m_doc.m_bRowsEdited, 0);
        m_doc.m_bTitleDirty = 0;
        c.edit(m_doc.m_rowList);
        m_doc.UpdateEditMark();
        EXPECT_EQ(m_doc.m_bRowsEdited, c.edited ? 1 : 0);
        EXPECT_EQ(m_doc.IsModified(), c.edited);
        EXPECT_EQ(m_doc.m_bTitleDirty, c.edited ? 1 : 0) << "the title follows the mark";
    }

    // A save makes the rows as written the saved ones: the way back to the values read is an
    // edit then.
    m_doc.OnNewDocument();
    ASSERT_TRUE(m_doc.OpenDocumentFile(path, 0));
    m_doc.m_rowList[1]->SetNumber(7);
    std::swap(m_doc.m_rowList[0], m_doc.m_rowList[2]);
    m_doc.UpdateEditMark();
    ASSERT_EQ(m_doc.m_bRowsEdited, 1);
    m_doc.OnSavePointFile();
    EXPECT_EQ(m_doc.m_bRowsEdited, 0);
    EXPECT_FALSE(m_doc.IsModified());
    m_doc.m_rowList[1]->SetNumber(2);
    m_doc.UpdateEditMark();
    EXPECT_EQ(m_doc.m_bRowsEdited, 1);
    m_doc.m_rowList[1]->SetNumber(7);
    m_doc.UpdateEditMark();
    EXPECT_EQ(m_doc.m_bRowsEdited, 0);
}

TEST_F(PointDocumentTest, OpenReplacesRowsAndNamesTheDocument)
{
    std::string path = Put("data/run.zvh", "[scale = 2]\r\n" + kHeader + Row(1, "a.bmp ") +
                                               Row(2, "b.bmp ", "0: 1 2 T\r\n"));
    ASSERT_TRUE(m_doc.OpenDocumentFile(path, 0));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "b.bmp", "Select Image", "No. Intval"}));
    EXPECT_EQ(m_doc.m_rowList[2]->m_nNumber, 3);
    EXPECT_EQ(m_doc.m_rowList[3]->m_nNumber, 1);
    EXPECT_EQ(m_doc.m_params.m_nNextNumber, 3);
    EXPECT_EQ(m_doc.m_params.m_nRenumberBase, 1);
    EXPECT_EQ(m_doc.m_strPointName, "run.zvh");
    EXPECT_EQ(m_doc.m_strCfgTitle, "run.zvh");
    EXPECT_EQ(m_doc.m_strPointDir, Path("data") + "/");
    EXPECT_EQ(m_doc.m_strRefDir, m_doc.m_strPointDir);
    EXPECT_EQ(m_doc.refHistory, std::vector<std::string>{m_doc.m_strPointDir});
    EXPECT_EQ(m_doc.recent, std::vector<std::string>{path});
    EXPECT_EQ(m_doc.m_params.scale, 2.0);
    EXPECT_EQ(m_doc.m_bCfgModified, 1);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.m_savedRows.size(), 4u);
    EXPECT_TRUE(HasMessage(platform::Format(
        "データ読み込み正常終了\n5 lines in\n<%s>\n\n2 lines into ListView\n", path.c_str())));

    // the same parameters again: no parameter-file mark
    m_doc.SetCfgModified(0);
    ASSERT_TRUE(m_doc.OpenDocumentFile(Put("data/copy.zvh", ReadFile(path)), 0));
    EXPECT_EQ(m_doc.m_bCfgModified, 0);

    std::string empty = Put("empty.zvh", kHeader);
    ASSERT_TRUE(m_doc.OpenDocumentFile(empty, 0));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Select Image", "No. Intval"}));
    EXPECT_EQ(m_doc.m_rowList[0]->m_nNumber, 0);  // number step - 1
    EXPECT_EQ(m_doc.m_params.m_nRenumberBase, 0);
}

// The file the document stands for, opened again (the recent files, the open command): nothing
// is asked and nothing read, the edit stays and is still to be saved, whatever the file's name
// (the new document's included). Another file is asked about and read; so is a file that only
// bears the new document's name, beside a new document, and a file the document last stood
// for before a new document.
TEST_F(PointDocumentTest, TheOpenFileOpenedAgainStaysAsItIs)
{
    m_doc.m_strPointDir = m_dir.Path().string() + "/";
    m_doc.OnNewDocument();
    const std::string named = Put(kNewPointFileName, kHeader + Row(1, "a.bmp "));
    ASSERT_EQ(m_doc.m_strPointPath, named);
    ASSERT_TRUE(m_doc.OpenDocumentFile(named, 0));
    EXPECT_TRUE(HasMessage("データ読み込み正常終了"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "Select Image", "No. Intval"}));

    const std::string path = Put("run.zvh", kHeader + Row(1, "b.bmp ") + Row(2, "c.bmp "));
    for (const std::string& file : {named, path}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(m_doc.OpenDocumentFile(file, 0));
        const std::vector<std::string> read = Names();
        m_doc.m_rowList[0]->ResetName("edited.bmp");
        m_doc.SetPointModified(1);
        std::vector<std::string> edited = read;
        edited[0] = "edited.bmp";
        m_ui.Clear();
        m_doc.recent.clear();
        m_ui.QueueAnswer(Answer::No);  // were it asked
        const std::string relative = "./" + fs::path(file).filename().string();
        for (const std::string& again : {file, Path(relative)}) {
            EXPECT_TRUE(m_doc.OpenDocumentFile(again, 0));
            EXPECT_TRUE(m_ui.messages.empty());
            EXPECT_EQ(Names(), edited);
            EXPECT_TRUE(m_doc.IsModified());
            EXPECT_EQ(m_doc.m_nLoadMode, 0);
        }
        EXPECT_TRUE(m_doc.recent.empty());
        m_doc.SetPointModified(0);
    }

    m_ui.Clear();
    m_ui.QueueAnswer(Answer::No);
    m_doc.SetPointModified(1);
    ASSERT_TRUE(m_doc.OpenDocumentFile(named, 0));
    EXPECT_TRUE(HasMessage("に加えた変更を保存しますか？"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "Select Image", "No. Intval"}));
    EXPECT_FALSE(m_doc.IsModified());

    // After a new document the file it stood for is read again.
    m_doc.OnNewDocument();
    m_ui.Clear();
    ASSERT_TRUE(m_doc.OpenDocumentFile(named, 0));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bmp", "Select Image", "No. Intval"}));
    EXPECT_TRUE(HasMessage("データ読み込み正常終了"));
}

TEST_F(PointDocumentTest, ImageFolderOfTheFile)
{
    std::string a = Put("work/data/a.zvh", "[Image_file_path = .\\]\r\n" + kHeader);
    ASSERT_TRUE(m_doc.OpenDocumentFile(a, 0));
    EXPECT_EQ(m_doc.m_strInputDir, Path("work/data") + "/");
    EXPECT_EQ(m_doc.m_params.Image_file_path, m_doc.m_strInputDir);

    std::string b = Put("work/data/b.zvh",
                        "[Image_file_path = ..\\img\\]\r\n[Image_file_ext = BMP]\r\n" + kHeader);
    ASSERT_TRUE(m_doc.OpenDocumentFile(b, 0));
    EXPECT_EQ(m_doc.m_strInputDir, Path("work/img") + "/");
    EXPECT_EQ(m_doc.m_strInputFilter, "*.bmp");

    std::string c = Put("work/data/c.zvh", "[Image_file_path = D:\\images\\]\r\n" + kHeader);
    ASSERT_TRUE(m_doc.OpenDocumentFile(c, 0));
    EXPECT_EQ(m_doc.m_strInputDir, Path("work/data") + "/");
}

// A relative image folder in a file is taken from the document's point folder: in an open that
// is the file's own folder, in an adding read with parameters still the document's; an adding
// read without parameters changes no folder; the batch read takes the folder of the file read.
// The input folder was moved (as a click in the input tree does) before: an open and an adding
// read with parameters set it to the image folder, with the file's other settings the
// document's or not, since an adding read counts a folder written relative as a change.
TEST_F(PointDocumentTest, ImageFolderOfAFileByLoadMode)
{
    const std::string own =
        Put("work/A/a.zvh", "[Image_file_path = .\\]\r\n" + kHeader + Row(1, "a.bmp "));
    struct Case {
        int mode;
        const char* folder;
        const char* expected;  // below the test folder
    } cases[] = {
        {0, ".\\", "other/B/"},          // an open: from the file's folder
        {0, "..\\img\\", "other/img/"},  // one level up from there
        {1, "..\\img\\", "work/A/"},     // an adding read: parameters not taken
        {2, ".\\", "work/A/"},           // with parameters: from the document's folder
        {2, "..\\img\\", "work/img/"},   // one level up from there
        {2, "sub\\", "work/A/sub/"},     // below it
        {2, "D:\\images\\", "work/A/"},  // another system's drive: the folder itself
        {3, ".\\", "other/B/"},          // the batch read: from the file's folder
        {3, "..\\img\\", "other/img/"},  // one level up from there
    };
    const std::string moved = Path("moved") + "/";
    for (const Case& c : cases)
        for (const char* settings : {"[scale = 3]\r\n", ""}) {
            SCOPED_TRACE(std::to_string(c.mode) + " " + c.folder + " " + settings);
            TestDoc doc;
            ASSERT_TRUE(doc.OpenDocumentFile(own, 0));
            ASSERT_EQ(doc.m_params.Image_file_path, Path("work/A") + "/");
            doc.m_strInputDir = moved;
            doc.SetCfgModified(0);
            const std::string added =
                Put("other/B/b.zvh", std::string("[Image_file_path = ") + c.folder + "]\r\n" +
                                         settings + kHeader + Row(2, "b.bmp "));
            const std::string expected = Path(c.expected);
            if (c.mode == 3) {
                CParamRecord record;
                ASSERT_EQ(doc.ReadPointFileRows(added, record, PointFileKeyTable), 1);
                EXPECT_EQ(record.Image_file_path, expected);
                continue;
            }
            ASSERT_TRUE(doc.OpenDocumentFile(added, c.mode));
            EXPECT_EQ(doc.m_params.Image_file_path, expected);
            EXPECT_EQ(doc.m_strInputDir, c.mode == 1 ? moved : expected);
            EXPECT_EQ(doc.m_strPointDir, Path(c.mode == 0 ? "other/B" : "work/A") + "/");
            if (c.mode == 2) {
                EXPECT_EQ(doc.m_bHeaderModified, 1);
                EXPECT_EQ(doc.m_bCfgModified, 1);
            }
        }
}

TEST_F(PointDocumentTest, RefusedReadsLeaveTheDocumentAsItWas)
{
    ASSERT_TRUE(m_doc.OpenDocumentFile(
        Put("good.zvh", "[ds = 3]\r\n" + kHeader + Row(1, "a.bmp ") + Row(2, "b.bmp ")), 0));
    m_doc.m_rowList[0]->SetNumber(5);
    m_doc.UpdateEditMark();
    ASSERT_EQ(m_doc.m_bRowsEdited, 1);
    const std::string bad = "[tone_720_to_640 = -3]\r\n[scale = 9]\r\n[movie_ellipse = 0]\r\n";
    const std::pair<const char*, std::string> cases[] = {
        {"header.zvh", bad + "data\r\n"},
        {"bracket.zvh", bad + "[nspan = 3\r\n" + kHeader},
        {"rowline.zvh", bad + kHeader + Row(1, "x ") + "junk\r\n"},
        {"points.zvh", bad + kHeader + Row(1, "x ") + "5 3 [y ]\r\n0: 1 1\r\n"},
        {"label.zvh",
         bad + kHeader + Row(1, "x ") + Row(2, "y ", "0: 1 1 B\r\n1: 2 2 s\r\n2: 3 3 T\r\n")},
        {"empty-line.zvh", bad + kHeader + Row(1, "x ") + "\r\n"},
    };
    for (int mode : {0, 1, 2}) {
        const std::string before = Snapshot(m_doc);
        const int ellipse = m_doc.m_docParams.movie_ellipse;
        for (const auto& [name, text] : cases) {
            m_ui.Clear();
            m_doc.m_nLoadMode = mode;
            EXPECT_FALSE(m_doc.OnOpenDocument(Put(name, text))) << name;
            m_doc.m_nLoadMode = 0;
            EXPECT_EQ(m_ui.messages.size(), 1u) << name;
            EXPECT_EQ(Snapshot(m_doc), before) << name << " mode " << mode;
            EXPECT_EQ(m_doc.m_docParams.movie_ellipse, ellipse);
        }
        m_ui.Clear();
        m_doc.m_nLoadMode = mode;
        EXPECT_FALSE(m_doc.OnOpenDocument(Path("missing.zvh")));
        m_doc.m_nLoadMode = 0;
        EXPECT_TRUE(HasMessage("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"));
        EXPECT_EQ(Snapshot(m_doc), before);
        EXPECT_EQ(m_doc.m_nLoadMode, 0);
    }
}

TEST_F(PointDocumentTest, AddingRowsKeepsOrTakesParameters)
{
    ASSERT_TRUE(m_doc.OpenDocumentFile(Put("base.zvh", kHeader + Row(1, "a.bmp ")), 0));
    std::string more = Put("sub/more.zvh", "[scale = 7]\r\n[tone_720_to_640 = 4]\r\n" + kHeader +
                                               Row(5, "c.bmp ") + Row(6, "d.bmp "));
    ASSERT_TRUE(m_doc.OpenDocumentFile(more, 1));
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"a.bmp", "c.bmp", "d.bmp", "Select Image", "No. Intval"}));
    EXPECT_EQ(m_doc.m_rowList[3]->m_nNumber, 7);
    EXPECT_EQ(m_doc.m_params.scale, 1.0);        // record values are not taken
    EXPECT_EQ(theRGBquad.m_widthResampling, 4);  // process-wide ones are
    EXPECT_EQ(m_doc.rowsLoaded, std::vector<std::size_t>{1});
    EXPECT_EQ(m_doc.m_bPointModified, 1);
    EXPECT_EQ(m_doc.m_strPointName, "base.zvh");

    ASSERT_TRUE(m_doc.OpenDocumentFile(more, 2));
    EXPECT_EQ(m_doc.m_params.scale, 7.0);
    EXPECT_EQ(m_doc.m_bHeaderModified, 1);
    EXPECT_EQ(m_doc.m_strCfgTitle, "more.zvh");
    EXPECT_EQ(m_doc.m_strCfgDir, Path("sub") + "/");
    EXPECT_EQ(m_doc.m_rowList.size(), 7u);
}

TEST_F(PointDocumentTest, BatchReadConvertsOldFilesWithoutReport)
{
    std::string old = Put("old.zvh", "[type_of_digitizer = 1]\r\n[scale = 2]\r\n" + kHeader +
                                         Row(3, "a ", "0: 6000 200 T\r\n"));
    CParamRecord record;
    EXPECT_EQ(m_doc.ReadPointFileRows(old, record, PointFileKeyTable), 1);
    EXPECT_TRUE(m_ui.messages.empty());
    ASSERT_EQ(m_doc.m_rowList.size(), 1u);
    EXPECT_EQ(m_doc.m_rowList[0]->m_chainPoints[0], Vec2(-600000, 240000));
    EXPECT_DOUBLE_EQ(record.scale, 0.01);
    EXPECT_EQ(m_doc.m_strPointName, "old.zvh");
    EXPECT_EQ(m_doc.ReadPointFileRows(Put("none.zvh", kHeader), record, PointFileKeyTable), 0);
}

TEST_F(PointDocumentTest, NewDocumentSavesTheGoldenLines)
{
    std::string path = Path("new.zvh");
    ASSERT_EQ(m_doc.WritePointFile(path, nullptr, 1), 1);
    EXPECT_EQ(ReadFile(path), ReadFile(testsupport::DataPath("document/new_document.zvh")));
    EXPECT_EQ(m_doc.topIndexRequests, 1);
    EXPECT_TRUE(
        HasMessage(platform::Format("データ書き込み正常終了\n130 lines in\n%s\n", path.c_str())));
    EXPECT_EQ(m_doc.m_strPointName, "new.zvh");
    EXPECT_EQ(m_doc.m_strPointDir, m_dir.Path().string() + "/");

    m_ui.Clear();
    std::string before = ReadFile(path);
    EXPECT_EQ(m_doc.WritePointFile(Path("gone/x.zvh"), nullptr, 1), 0);
    EXPECT_TRUE(HasMessage("ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。"));
    EXPECT_EQ(m_doc.m_strPointName, "new.zvh");
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(PointDocumentTest, SaveCommandsAndQuestions)
{
    // Save on an unmodified document asks first; No writes nothing.
    m_doc.m_strPointPath = Path("p.zvh");
    m_ui.QueueAnswer(Answer::No);
    m_doc.OnSavePointFile();
    EXPECT_FALSE(fs::exists(Path("p.zvh")));
    EXPECT_EQ(m_ui.beeps, std::vector<int>{2});
    // Yes, but the file does not exist yet
    m_ui.Clear();
    m_ui.QueueAnswer(Answer::Yes);
    m_doc.OnSavePointFile();
    EXPECT_TRUE(HasMessage("はまだ存在しません。"));
    EXPECT_FALSE(fs::exists(Path("p.zvh")));

    // Save as
    m_doc.SetPointModified(1);
    m_prompts.paths = {Path("out/p.zvh")};
    fs::create_directories(Path("out"));
    m_doc.OnSavePointFileAs();
    EXPECT_TRUE(fs::exists(Path("out/p.zvh")));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.recent.back(), Path("out/p.zvh"));
    EXPECT_EQ(m_prompts.requests.back().title, "保存するファイル名の指定");
    EXPECT_EQ(m_doc.paneCommits, 3);

    // the closing question: Cancel keeps, No lets go, Yes saves over the file
    m_doc.m_rowList.insert(m_doc.m_rowList.begin(),
                           std::make_unique<CRowRecord>(kRowKindImage, "a.bmp", 1, ""));
    m_doc.SetPointModified(1);
    m_ui.QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(m_doc.SaveModified());
    m_ui.QueueAnswer(Answer::No);
    EXPECT_TRUE(m_doc.SaveModified());
    m_ui.QueueAnswer(Answer::Yes);
    EXPECT_TRUE(m_doc.SaveModified());
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_NE(ReadFile(Path("out/p.zvh")).find("a.bmp"), std::string::npos);

    // Yes when the file was deleted meanwhile: Save as opens and the close is abandoned
    fs::remove(Path("out/p.zvh"));
    m_doc.SetPointModified(1);
    m_ui.QueueAnswer(Answer::Yes);
    m_prompts.paths = {Path("out/q.zvh")};
    EXPECT_FALSE(m_doc.SaveModified());
    EXPECT_TRUE(fs::exists(Path("out/q.zvh")));
}

TEST_F(PointDocumentTest, NewDocumentClosesWithoutQuestion)
{
    m_doc.SetHeaderModified(1);
    EXPECT_TRUE(m_doc.CanCloseFrame());
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(PointDocumentTest, ReferenceFilesMoveWithThePointFile)
{
    fs::create_directories(Path("old"));
    fs::create_directories(Path("new"));
    WriteFile(m_dir / "old/a.ref", "A");
    WriteFile(m_dir / "old/b.ref", "B");
    WriteFile(m_dir / "new/b.ref", "existing");
    m_doc.m_strRefDir = Path("old") + "/";
    auto add = [&](const std::string& name) {
        m_doc.m_rowList.insert(m_doc.m_rowList.end() - 2,
                               std::make_unique<CRowRecord>(kRowKindImage, name, 1, ""));
    };
    add("*|a.ref");
    add("*|b.ref");
    add("*|lost.ref");
    add("*|../old/a.ref");
    m_doc.m_strPointDir = Path("new") + "/";
    ASSERT_EQ(m_doc.WritePointFile(Path("new/p.zvh"), nullptr, 1), 1);

    EXPECT_EQ(ReadFile(m_dir / "new/a.ref"), "A");
    EXPECT_FALSE(fs::exists(m_dir / "old/a.ref")) << "moved, not copied";
    EXPECT_EQ(ReadFile(m_dir / "new/b.ref"), "existing");  // never overwritten
    EXPECT_EQ(ReadFile(m_dir / "new/fig_0000.ref"), "B");
    EXPECT_EQ(Names()[1], "*|fig_0000.ref");
    EXPECT_EQ(Names()[2], "*|lost.ref");
    std::string text = ReadFile(Path("new/p.zvh"));
    EXPECT_NE(text.find("[*|fig_0000.ref**]"), std::string::npos);
    EXPECT_NE(text.find("[*|lost.ref**]"), std::string::npos);  // written, not dropped
    EXPECT_NE(text.find("[*|../old/a.ref**]"), std::string::npos);
    EXPECT_TRUE(HasMessage("参照ファイルが見つかりません。"));
    EXPECT_EQ(m_doc.m_strRefDir, Path("new") + "/");

    // into the same folder again: nothing moves
    m_ui.Clear();
    ASSERT_EQ(m_doc.WritePointFile(Path("new/p2.zvh"), nullptr, 1), 1);
    EXPECT_TRUE(fs::exists(m_dir / "new/a.ref"));
    EXPECT_FALSE(HasMessage("参照ファイル"));
}

TEST_F(PointDocumentTest, SplitSave)
{
    m_doc.m_rowList.clear();
    auto add = [&](const std::string& name, int number) {
        m_doc.m_rowList.push_back(std::make_unique<CRowRecord>(kRowKindImage, name, number, ""));
    };
    for (int i = 1; i <= 4; ++i)
        add(platform::Format("f%d.bmp", i), i);
    add("*Cell_00001", 90);
    for (int i = 5; i <= 7; ++i)
        add(platform::Format("f%d.bmp", i), i);
    add("*|fig.ref", 91);
    add("Select Image", 8);
    m_doc.m_rowList.back()->m_nKind = kRowKindSelect;
    add("No. Intval", 1);
    m_doc.m_rowList.back()->m_nKind = kRowKindInterval;
    m_doc.SetPointModified(1);
    const std::string pointPath = m_doc.m_strPointPath;
    const std::string pointDir = m_doc.m_strPointDir;

    // the parts get a copy of the reference file; the document keeps its own
    fs::create_directories(Path("refs"));
    WriteFile(m_dir / "refs/fig.ref", "F");
    m_doc.m_strRefDir = Path("refs") + "/";
    m_prompts.split = SplitDialogResult{Path("run.zvh"), 3, 3};
    m_doc.OnSplitSave();
    EXPECT_EQ(m_prompts.splitRows, 7);
    EXPECT_EQ(ReadFile(m_dir / "fig.ref"), "F");
    EXPECT_EQ(ReadFile(m_dir / "refs/fig.ref"), "F");
    EXPECT_FALSE(HasMessage("参照ファイル"));
    EXPECT_EQ(m_doc.m_strRefDir, Path("refs") + "/");
    auto rowsOf = [&](const std::string& name) {
        std::vector<std::string> names;
        CParamRecord record;
        CDocParams doc;
        platform::ScopedRecordingUi quiet;
        auto content = ParsePointText(ReadFile(m_dir / name), record, doc, PointFileKeyTable);
        if (content)
            for (auto& row : content->rows)
                names.push_back(row->m_strName);
        return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(rowsOf("run-1.zvh"), (V{"f1.bmp", "f2.bmp", "f3.bmp", "*Cell_00001", "*|fig.ref"}));
    EXPECT_EQ(rowsOf("run-2.zvh"), (V{"f4.bmp", "f5.bmp", "f6.bmp", "*Cell_00001", "*|fig.ref"}));
    EXPECT_EQ(rowsOf("run-3.zvh"), (V{"f7.bmp", "*Cell_00001", "*|fig.ref"}));
    EXPECT_TRUE(HasMessage(platform::Format("データ書き込み正常終了\n3 Files\n%s\n......\n%s\n",
                                            Path("run-1.zvh").c_str(), Path("run-3.zvh").c_str())));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.m_strPointPath, pointPath);
    EXPECT_EQ(m_doc.m_strPointDir, pointDir);
    EXPECT_EQ(m_doc.recent.size(), 3u);

    // numbers that leave the last parts empty: only the parts written are counted
    m_ui.Clear();
    m_prompts.split = SplitDialogResult{Path("big.zvh"), 5, 12};
    m_doc.OnSplitSave();
    EXPECT_TRUE(fs::exists(m_dir / "big-01.zvh"));
    EXPECT_TRUE(fs::exists(m_dir / "big-02.zvh"));
    EXPECT_FALSE(fs::exists(m_dir / "big-03.zvh"));
    EXPECT_TRUE(HasMessage("\n2 Files\n"));

    // a declined part ends the split; earlier parts stay
    m_doc.SetPointModified(1);
    m_prompts.split = SplitDialogResult{Path("run.zvh"), 3, 3};
    m_prompts.overwrite = {true, false};
    WriteFile(m_dir / "run-1.zvh", "old");
    m_doc.OnSplitSave();
    EXPECT_NE(ReadFile(m_dir / "run-1.zvh"), "old");
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_doc.m_strPointDir, pointDir);

    // one file: the whole document under the chosen name
    m_prompts.overwrite.clear();
    m_prompts.split = SplitDialogResult{Path("whole.zvh"), 7, 1};
    m_doc.OnSplitSave();
    EXPECT_EQ(rowsOf("whole.zvh").size(), 9u);
    EXPECT_EQ(m_doc.m_strPointName, "whole.zvh");
    EXPECT_EQ(SplitPartName("t", "zvh", 9, 9), "t-9.zvh");
    EXPECT_EQ(SplitPartName("t", "zvh", 7, 100), "t-007.zvh");
}

// An image folder the point file cannot hold refuses every save before its file-exists or file
// dialog: that dialog's Backup renames the file, so a later refusal would leave the document
// without its file. One message, whatever the number of parts of a split.
TEST_F(PointDocumentTest, AnImageFolderTheFileCannotHoldIsRefusedBeforeAnyDialog)
{
    const std::string file = Put("data/a.zvh", "old");
    m_doc.m_strPointName = "a.zvh";
    m_doc.m_strPointDir = Path("data") + "/";
    m_doc.m_strPointPath = file;
    for (int i = 1; i <= 12; ++i)
        m_doc.m_rowList.insert(
            m_doc.m_rowList.end() - 2,
            std::make_unique<CRowRecord>(kRowKindImage, platform::Format("f%d.bmp", i), i, ""));
    m_doc.m_params.Image_file_path = "/x]y/img/";
    m_prompts.backupOnConfirm = true;
    m_prompts.paths = {file, file};
    m_prompts.split = SplitDialogResult{file, 1, 12};
    const std::function<void()> saves[] = {
        [&] { m_doc.OnSavePointFile(); },
        [&] { m_doc.OnSavePointFileAs(); },
        [&] {
            m_ui.QueueAnswer(Answer::Yes);
            EXPECT_FALSE(m_doc.SaveModified());
        },
        [&] { m_doc.OnSplitSave(); },
    };
    for (std::size_t k = 0; k < std::size(saves); ++k) {
        SCOPED_TRACE(k);
        m_doc.SetPointModified(1);
        m_ui.Clear();
        saves[k]();
        EXPECT_TRUE(m_prompts.confirmed.empty());
        EXPECT_TRUE(m_prompts.requests.empty());
        EXPECT_EQ(ReadFile(file), "old");
        EXPECT_FALSE(fs::exists(Path("data/a.bak")));
        EXPECT_FALSE(fs::exists(Path("data/a-01.zvh")));
        EXPECT_TRUE(m_doc.IsModified());
        EXPECT_EQ(m_doc.m_strPointDir, Path("data") + "/");
        const std::size_t questions = k == 2 ? 1 : 0;
        ASSERT_EQ(m_ui.messages.size(), questions + 1);
        EXPECT_NE(m_ui.messages.back().text.find("/x]y/img/"), std::string::npos)
            << m_ui.messages.back().text;
    }
}

// After a split into another folder every part finds its reference file beside it, and so does
// the document: the next Save into its own folder leaves the parts' files where they are.
TEST_F(PointDocumentTest, ReferenceFilesStayBesideTheSplitParts)
{
    fs::create_directories(Path("doc"));
    fs::create_directories(Path("parts"));
    WriteFile(m_dir / "doc/x.ref", "X");
    WriteFile(m_dir / "parts/y.ref", "taken");
    const std::string file = Put("doc/a.zvh", "old");
    m_doc.m_strPointName = "a.zvh";
    m_doc.m_strPointDir = m_doc.m_strRefDir = Path("doc") + "/";
    m_doc.m_strPointPath = file;
    for (int i = 1; i <= 4; ++i)
        m_doc.m_rowList.insert(
            m_doc.m_rowList.end() - 2,
            std::make_unique<CRowRecord>(kRowKindImage, platform::Format("f%d.bmp", i), i, ""));
    m_doc.m_rowList.insert(m_doc.m_rowList.end() - 2,
                           std::make_unique<CRowRecord>(kRowKindImage, "*|x.ref", 9, ""));
    WriteFile(m_dir / "doc/y.ref", "Y");
    m_doc.m_rowList.insert(m_doc.m_rowList.end() - 2,
                           std::make_unique<CRowRecord>(kRowKindImage, "*|y.ref", 10, ""));
    m_doc.SetPointModified(1);
    m_prompts.split = SplitDialogResult{Path("parts/run.zvh"), 2, 2};
    m_doc.OnSplitSave();
    ASSERT_TRUE(fs::exists(Path("parts/run-1.zvh")));
    ASSERT_TRUE(fs::exists(Path("parts/run-2.zvh")));
    EXPECT_FALSE(HasMessage("参照ファイル"));

    // Each part names files that are beside it; an existing file of the same name is kept.
    auto refsOf = [&](const std::string& name) {
        std::vector<std::string> refs;
        CParamRecord record;
        CDocParams held;
        platform::ScopedRecordingUi quiet;
        auto content = ParsePointText(ReadFile(m_dir / name), record, held, PointFileKeyTable);
        if (content)
            for (auto& row : content->rows)
                if (row->m_strName.rfind("*|", 0) == 0)
                    refs.push_back(row->m_strName.substr(2));
        return refs;
    };
    EXPECT_EQ(ReadFile(m_dir / "parts/y.ref"), "taken");
    for (const char* part : {"parts/run-1.zvh", "parts/run-2.zvh"}) {
        SCOPED_TRACE(part);
        const std::vector<std::string> refs = refsOf(part);
        ASSERT_EQ(refs.size(), 2u);
        EXPECT_EQ(ReadFile(m_dir / "parts" / refs[0]), "X");
        EXPECT_EQ(ReadFile(m_dir / "parts" / refs[1]), "Y");
    }

    // The next Save into the document's own folder.
    m_doc.SetPointModified(1);
    m_doc.OnSavePointFile();
    EXPECT_FALSE(HasMessage("参照ファイル"));
    for (const char* part : {"parts/run-1.zvh", "parts/run-2.zvh"})
        for (const std::string& ref : refsOf(part))
            EXPECT_TRUE(fs::exists(m_dir / "parts" / ref)) << part << " " << ref;
    const std::vector<std::string> own = refsOf("doc/a.zvh");
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(ReadFile(m_dir / "doc" / own[0]), "X");
    EXPECT_EQ(ReadFile(m_dir / "doc" / own[1]), "Y");
}

TEST_F(PointDocumentTest, SplitOfOneImageRowIsSaveAs)
{
    m_doc.m_rowList.insert(m_doc.m_rowList.begin(),
                           std::make_unique<CRowRecord>(kRowKindImage, "a.bmp", 1, ""));
    m_doc.SetPointModified(1);
    m_prompts.paths = {Path("one.zvh")};
    m_doc.OnSplitSave();
    EXPECT_TRUE(fs::exists(Path("one.zvh")));
    EXPECT_EQ(m_prompts.splitRows, -1);
}

TEST_F(PointDocumentTest, PlacementImport)
{
    const std::pair<const char*, bool> lines[] = {
        {"10,20\n", true},       {"10 20\n", true},           {"10\t20\n", true},
        {"10 , 20\n", true},     {"  10  20 30\n", true},     {"10;20\n", false},
        {"x y\n10 20\n", false}, {"10 20\n\n30 40\n", false}, {"", false},
    };
    for (const auto& [text, ok] : lines) {
        m_doc.m_placements = {Vec2{-1, -1}};
        m_doc.m_nPlacementIndex = 5;
        m_ui.Clear();
        int n = m_doc.ImportXYDataFile(Put("xy.txt", text), 0, 0);
        EXPECT_EQ(n > 0, ok) << text;
        if (ok) {
            EXPECT_EQ(m_doc.m_placements[0], Vec2(10, 20)) << text;
            EXPECT_EQ(m_doc.m_nPlacementIndex, 0);
        } else {
            EXPECT_EQ(m_doc.m_placements, std::vector<Vec2>{Vec2(-1, -1)}) << text;
            EXPECT_EQ(m_doc.m_nPlacementIndex, 5);
            EXPECT_TRUE(HasMessage("データファイルの形式：\nx_0   y_0\n")) << text;
        }
    }

    std::string file = Put("xy.txt", "1000,2000\r\n10,0\r\n");
    m_doc.m_params.scale = 0.5;
    ASSERT_EQ(m_doc.ImportXYDataFile(file, 0, 1), 2);
    EXPECT_EQ(m_doc.m_placements[0], Vec2(2, 4));
    EXPECT_EQ(m_doc.conversions, 1);

    m_doc.reference = PlacementReference{Vec2{100, 50}, std::numbers::pi / 2};
    ASSERT_EQ(m_doc.ImportXYDataFile(file, 1, 0), 2);
    EXPECT_NEAR(m_doc.m_placements[1].real(), 100, 1e-9);
    EXPECT_NEAR(m_doc.m_placements[1].imag(), 60, 1e-9);

    for (double scale : {0.0, -1.0, double(NAN)}) {
        m_doc.m_params.scale = scale;
        m_ui.Clear();
        EXPECT_EQ(m_doc.ImportXYDataFile(file, 0, 1), 0);
        EXPECT_TRUE(HasMessage("scale"));
        EXPECT_NEAR(m_doc.m_placements[1].imag(), 60, 1e-9);  // the old list stays
    }
    m_ui.Clear();
    EXPECT_EQ(m_doc.ImportXYDataFile(Path("none.txt"), 0, 0), 0);
    EXPECT_TRUE(HasMessage("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"));
}

TEST_F(PointDocumentTest, ParameterFileWriteAndRead)
{
    std::string path = Path("a.cfg");
    ASSERT_EQ(m_doc.WriteParameterFile(path), 1);
    EXPECT_EQ(ReadFile(path), ReadFile(testsupport::DataPath("document/default.cfg")));
    EXPECT_TRUE(HasMessage("データ書き込み正常終了\n129 lines in\n"));

    // the system's own file changes nothing but the names and the mark
    m_doc.m_params.Image_file_path = "/images/";
    m_doc.SetCfgModified(1);
    m_doc.m_bHeaderModified = 0;
    ASSERT_EQ(m_doc.ReadParameterFile(path), 1);
    EXPECT_EQ(m_doc.m_bHeaderModified, 0);
    EXPECT_EQ(m_doc.m_bCfgModified, 0);
    EXPECT_EQ(m_doc.m_strCfgName, "a.cfg");
    EXPECT_EQ(m_doc.m_strCfgTitle, "a.cfg");
    EXPECT_EQ(m_doc.m_strCfgDir, m_dir.Path().string() + "/");
    EXPECT_EQ(m_doc.m_params.Image_file_path, "/images/");  // texts are the document's

    std::string other = Put("b.cfg",
                            "junk [nspan = 9] trailing\r\n[#nspan = 3]\r\n"
                            "[Image_file_path = x]\r\n[type_of_digitizer = 1]\r\n"
                            "[scale = 2]\r\n[ds = 4]\r\nend\r\n[ds = 5]\r\n");
    m_ui.Clear();
    ASSERT_EQ(m_doc.ReadParameterFile(other), 1);
    EXPECT_EQ(m_doc.m_params.nspan, 9);
    EXPECT_EQ(m_doc.m_params.ds, 4);
    EXPECT_DOUBLE_EQ(m_doc.m_params.scale, 0.01);  // digitizer factor once per file
    EXPECT_EQ(m_doc.m_params.Image_file_path, "/images/");
    EXPECT_EQ(m_doc.m_bHeaderModified, 1);
    EXPECT_TRUE(HasMessage("パラメーター読み込み正常終了\n7 lines in\n"));

    m_ui.Clear();
    ASSERT_EQ(m_doc.ReadParameterFile(Put("c.cfg", "no brackets\r\n[nspan = 3]\r\n")), 1);
    EXPECT_TRUE(HasMessage("\n1 lines in\n"));
    EXPECT_EQ(m_doc.m_strCfgName, "c.cfg");
    m_ui.Clear();
    ASSERT_EQ(m_doc.ReadParameterFile(Put("d.cfg", "")), 1);
    EXPECT_TRUE(HasMessage("\n0 lines in\n"));
}

TEST_F(PointDocumentTest, RefusedParameterFileChangesNothing)
{
    const std::string before = Snapshot(m_doc);
    const std::string cfgName = m_doc.m_strCfgName;
    for (const std::string& text :
         {std::string("[movie_ellipse = 0]\r\n[tone_720_to_640 = 3]\r\n[nspan = 4\r\n"),
          std::string("[#comment without end\r\n")}) {
        m_ui.Clear();
        EXPECT_EQ(m_doc.ReadParameterFile(Put("bad.cfg", text)), 0);
        ASSERT_EQ(m_ui.messages.size(), 1u);
        EXPECT_NE(m_ui.messages[0].text.find("不正なデータファイルです。\nat "), std::string::npos);
        EXPECT_EQ(Snapshot(m_doc), before);
        EXPECT_EQ(m_doc.m_docParams.movie_ellipse, 1);
        EXPECT_EQ(m_doc.m_strCfgName, cfgName);
    }
    m_prompts.paths = {Path("bad.cfg")};
    m_doc.OnReadParameterFile();
    EXPECT_EQ(m_doc.paneLoads, 0);
    m_prompts.paths = {Put("ok.cfg", "[nspan = 4]\r\n")};
    m_doc.OnReadParameterFile();
    EXPECT_EQ(m_doc.paneLoads, 1);
}

// A number that no double (or int) holds, for a key whose rule gives it no bound, is refused by
// every reader as a malformed line is: the message names the line, and the document, its
// parameters and its placements stay as they were. Only what the value's type can hold is
// taken; a clamped key takes its bound (a NaN its lower one), and its file opens with its rows.
TEST_F(PointDocumentTest, NumbersNoVariableHoldsAreRefusedWithTheirLine)
{
    ASSERT_TRUE(m_doc.OpenDocumentFile(
        Put("good.zvh", "[scale = 2]\r\n" + kHeader + Row(1, "a.bmp ") + Row(2, "b.bmp ")), 0));
    m_doc.m_placements = {Vec2{-1, -1}};
    m_doc.m_nPlacementIndex = 5;
    const std::string before = Snapshot(m_doc);
    const std::string first = "[movie_ellipse = 0]\r\n[ds = 7]\r\n";
    enum Reader { Open, AddWithCfg, Cfg, XY };
    struct Case {
        Reader reader;
        std::string text;
        int line;
        std::string shown;
    };
    const Case cases[] = {
        {Open, first + "[scale = 1e400]\r\n" + kHeader, 3, "[scale = 1e400]"},
        {Open, first + "[scale = -1e400]\r\n" + kHeader, 3, "[scale = -1e400]"},
        {Open, first + "[scale = inf]\r\n" + kHeader, 3, "[scale = inf]"},
        {Open, first + "[angle_pair = nan]\r\n" + kHeader, 3, "[angle_pair = nan]"},
        {Open, first + "[n_set_increment = 99999999999]\r\n" + kHeader, 3,
         "[n_set_increment = 99999999999]"},
        {Open, first + "[box_stamp_angle = -1e999]\r\n" + kHeader, 3, "[box_stamp_angle = -1e999]"},
        {Open, first + kHeader + Row(1, "c.avi |Rate=1e400|"), 4,
         platform::Format("%10d     %10d [c.avi |Rate=1e400|]", 1, 0)},
        {Open, first + kHeader + Row(1, "c.avi |99999999999|"), 4,
         platform::Format("%10d     %10d [c.avi |99999999999|]", 1, 0)},
        {AddWithCfg, first + "[scale = 1e400]\r\n" + kHeader, 3, "[scale = 1e400]"},
        {Cfg, first + "[scale = 1e400]\r\n", 3, "[scale = 1e400]"},
        {Cfg, "[n_set_increment = -99999999999]\r\n", 1, "[n_set_increment = -99999999999]"},
        {XY, "10 20\r\n1e400,5\r\n", 2, "1e400,5"},
        {XY, "10 20\r\n30 -inf\r\n", 2, "30 -inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_ui.Clear();
        const std::string file = Put("bad.txt", c.text);
        switch (c.reader) {
            case Open:
                EXPECT_FALSE(m_doc.OnOpenDocument(file));
                break;
            case AddWithCfg:
                m_doc.m_nLoadMode = 2;
                EXPECT_FALSE(m_doc.OnOpenDocument(file));
                m_doc.m_nLoadMode = 0;
                break;
            case Cfg:
                EXPECT_EQ(m_doc.ReadParameterFile(file), 0);
                break;
            case XY:
                EXPECT_EQ(m_doc.ImportXYDataFile(file, 0, 0), 0);
                break;
        }
        ASSERT_EQ(m_ui.messages.size(), 1u);
        EXPECT_EQ(m_ui.messages[0].text, platform::Format("不正なデータファイルです。\nat %d:\n %s",
                                                          c.line, c.shown.c_str()));
        EXPECT_EQ(Snapshot(m_doc), before);
        EXPECT_EQ(m_doc.m_docParams.movie_ellipse, 1);
        EXPECT_EQ(m_doc.m_placements, std::vector<Vec2>{Vec2(-1, -1)});
        EXPECT_EQ(m_doc.m_nPlacementIndex, 5);
    }
    // The largest and the smallest numbers their types hold are taken.
    ASSERT_EQ(m_doc.ReadParameterFile(Put(
                  "edge.cfg", "[scale = 1.7e308]\r\n[ds = 1e-400]\r\n[nspan = 2147483647]\r\n")),
              1);
    EXPECT_EQ(m_doc.m_params.scale, 1.7e308);
    EXPECT_EQ(m_doc.m_params.ds, 0.001);  // read as 0, then held at its least

    m_ui.Clear();
    ASSERT_TRUE(m_doc.OpenDocumentFile(
        Put("clamped.zvh",
            "[ds = nan]\r\n[framing_rate = 1e400]\r\n[nspan = -99999999999]\r\n"
            "[movie_chisq = inf]\r\n" +
                kHeader + Row(1, "x.bmp ") + Row(2, "y.bmp ")),
        0));
    EXPECT_EQ(m_doc.m_params.ds, 0.001);
    EXPECT_EQ(m_doc.m_params.framing_rate, DBL_MAX);
    EXPECT_EQ(m_doc.m_params.nspan, 1);
    EXPECT_EQ(m_doc.m_docParams.movie_chisq, DBL_MAX);
    EXPECT_EQ(Names(), (std::vector<std::string>{"x.bmp", "y.bmp", "Select Image", "No. Intval"}));
    EXPECT_TRUE(HasMessage("データ読み込み正常終了"));
}

// A key bounded only from below takes the largest int for a number past int: its point file and
// its parameter file open whole.
TEST_F(PointDocumentTest, AKeyBoundedOnlyFromBelowTakesTheLargestIntPastInt)
{
    const struct {
        const char* key;
        int* value;
    } keys[] = {{"zorvel_view_top_index", &theProcessParams.zorvel_view_top_index},
                {"box_trace_limit_value", &theProcessParams.box_trace_limit_value}};
    const CProcessParams saved = theProcessParams;
    for (const auto& k : keys) {
        for (const char* huge : {"99999999999", "2147483648"}) {
            const std::string line = std::string("[") + k.key + " = " + huge + "]\r\n";
            SCOPED_TRACE(line);
            m_ui.Clear();
            *k.value = 5;
            // A file of its own each time: the open one is not read again.
            const std::string name = std::string(k.key) + "-" + huge;
            ASSERT_TRUE(m_doc.OpenDocumentFile(
                Put(name + ".zvh", line + kHeader + Row(1, "x.bmp ") + Row(2, "y.bmp ")), 0));
            EXPECT_EQ(*k.value, INT_MAX);
            EXPECT_EQ(Names(),
                      (std::vector<std::string>{"x.bmp", "y.bmp", "Select Image", "No. Intval"}));
            EXPECT_TRUE(HasMessage("データ読み込み正常終了"));
            *k.value = 5;
            EXPECT_EQ(m_doc.ReadParameterFile(Put(name + ".cfg", line)), 1);
            EXPECT_EQ(*k.value, INT_MAX);
        }
    }
    theProcessParams = saved;
}

TEST_F(PointDocumentTest, BatchParameterLines)
{
    const ParamKey table[] = {{"scale", kParamScale}, {nullptr, kParamKeyCount}};
    CParamRecord record;
    std::string path = Put("p.zvh", "[scale = 3]\r\n[nspan = 9]\r\n" + kHeader);
    EXPECT_EQ(m_doc.ReadParameterLines(path, record, table), 1);
    EXPECT_EQ(record.scale, 3);
    EXPECT_EQ(record.nspan, 7);
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(m_doc.m_strCfgName, "Defalt.cfg");
}

TEST_F(PointDocumentTest, ParameterFileSaveAndCloseQuestion)
{
    // the default file is never asked about
    m_doc.SetCfgModified(1);
    EXPECT_EQ(m_doc.SaveParameterFileModified(), 1);
    EXPECT_TRUE(m_ui.messages.empty());

    // saving over a file that is not there writes nothing and does nothing else: no dialog, no
    // word, and the changes are still to be saved
    m_doc.m_strCfgName = "defalt.cfg";
    m_doc.m_strCfgDir = m_dir.Path().string() + "/";
    m_doc.m_strCfgPath = m_doc.m_strCfgDir + m_doc.m_strCfgName;
    m_prompts.paths = {Path("saved.cfg")};
    const std::size_t requests = m_prompts.requests.size();
    m_doc.OnSaveParameterFile();
    EXPECT_EQ(m_prompts.requests.size(), requests);
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_FALSE(fs::exists(Path("saved.cfg")));
    EXPECT_FALSE(fs::exists(m_doc.m_strCfgPath));
    EXPECT_EQ(m_doc.m_bCfgModified, 1);
    EXPECT_EQ(m_doc.m_strCfgName, "defalt.cfg");
    m_prompts.paths.clear();

    // closing: Yes for a missing file keeps the program open, without a further word
    m_ui.Clear();
    const std::size_t confirmed = m_prompts.confirmed.size();
    m_ui.QueueAnswer(Answer::Yes);
    EXPECT_EQ(m_doc.SaveParameterFileModified(), 0);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text, m_doc.m_strCfgPath + "\nに加えた変更を保存しますか？\n");
    EXPECT_EQ(m_prompts.confirmed.size(), confirmed);
    m_ui.QueueAnswer(Answer::Cancel);
    EXPECT_EQ(m_doc.SaveParameterFileModified(), 0);
    m_ui.QueueAnswer(Answer::No);
    EXPECT_EQ(m_doc.SaveParameterFileModified(), 1);

    // Save as under the current file's own path saves it
    m_ui.Clear();
    m_prompts.paths = {m_doc.m_strCfgPath};
    m_doc.OnSaveParameterFileAs();
    EXPECT_EQ(m_doc.m_bCfgModified, 0);
    m_doc.SetCfgModified(1);
    m_ui.QueueAnswer(Answer::Yes);
    EXPECT_EQ(m_doc.SaveParameterFileModified(), 1);
    EXPECT_EQ(m_doc.m_bCfgModified, 0);
    EXPECT_EQ(m_prompts.confirmed.back(), m_doc.m_strCfgPath);
}

namespace {
class RefDoc : public TestDoc {
public:
    bool edits = true;
    std::vector<std::string> written;

protected:
    bool HasReferenceEdits() const override { return edits; }
    bool WriteReferenceDrawings(const std::string& path) override
    {
        written.push_back(path);
        return true;
    }
    void ClearReferenceUndo() override { edits = false; }
};
}  // namespace

TEST_F(PointDocumentTest, ReferenceDrawingQuestion)
{
    RefDoc doc;
    EXPECT_TRUE(doc.SaveModifiedReference());  // no reference file: nothing to ask
    doc.m_strRefTitle = "Figures.ref";
    doc.m_strRefDir = m_dir.Path().string() + "/";
    doc.m_strRefPath = Path("Figures.ref");
    // Yes for a file that is not there: the close is refused without a further word.
    m_ui.QueueAnswer(Answer::Yes);
    EXPECT_FALSE(doc.SaveModifiedReference());
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text, Path("Figures.ref") + "\nに加えた変更を保存しますか？\n");
    EXPECT_TRUE(doc.written.empty());
    WriteFile(m_dir / "Figures.ref", "x");
    m_ui.QueueAnswer(Answer::Yes);
    EXPECT_TRUE(doc.SaveModifiedReference());
    EXPECT_EQ(doc.written, std::vector<std::string>{Path("Figures.ref")});
    EXPECT_TRUE(doc.SaveModifiedReference());  // saved: no more question
    EXPECT_EQ(m_ui.beeps.size(), 2u);
}

// Item rows of every kind, written by a script from the format's rules (CP932 texts, CR LF):
// opening and saving gives the file's bytes back, and the reference file that a "*|" row names
// is still found after saves into other folders.
TEST_F(PointDocumentTest, ItemRowsOpenAndSaveToTheSameBytes)
{
    REQUIRE_TOOL(testsupport::Python());
    CParamRecord record;
    record.Image_file_path = Path("images") + "/";
    std::string parameters;
    AppendParameterLines(parameters, record, m_doc.m_docParams);
    WriteFile(m_dir / "parameters.txt", parameters);
    const auto result = testsupport::RunPython(R"(
import sys
folder = sys.argv[1]
params = open(folder + '/parameters.txt', 'rb').read()
def row(number, field, points=(), comment=''):
    line = '%10d     %10d [%s]' % (number, len(points), field)
    if comment:
        line += '<%s>' % comment
    out = [line]
    for i, (x, y, label) in enumerate(points):
        out.append('%d: %d %d' % (i, x, y) + (' ' + label if label else ''))
    return ''.join(s + '\r\n' for s in out)
text = 'data number    number of points\r\n'
text += row(1, 'a.bmp ', [(10, 20, 'B'), (11, 21, ''), (12, 22, 'T')], '細胞の鞭毛')
text += row(2, '*Cell_00001*開始.avi<1>*終了.avi<9>',
            [(1000, 2000, 's'), (1000, 3000, ''), (2000, 3000, ''), (2000, 2000, 'S'),
             (1500, 2500, 't')])
text += row(3, '*Stereo_00001*左ソ.bmp*右表.bmp', [(5, 6, 'T')])
text += row(4, '*Cell_00002*始め*', [(7, 8, 'S')])
text += row(5, '*Sampling_00001**', [(30, 40, 'd'), (50, 60, 'd')])
text += row(6, '*|fig.ref**')
open(folder + '/items.zvh', 'wb').write(params + text.encode('cp932'))
)",
                                               {m_dir.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    WriteFile(m_dir / "fig.ref", "drawing");
    const std::string original = ReadFile(m_dir / "items.zvh");

    ASSERT_TRUE(m_doc.OpenDocumentFile(Path("items.zvh"), 0));
    EXPECT_EQ(m_doc.m_rowList[1]->m_strName, "*Cell_00001");
    EXPECT_EQ(m_doc.m_rowList[1]->m_strItemText2, "開始.avi<1>");
    EXPECT_EQ(m_doc.m_rowList[1]->m_strItemText1, "終了.avi<9>");
    EXPECT_EQ(m_doc.m_rowList[3]->m_strItemText2, "始め");  // a second text before an empty one
    EXPECT_EQ(m_doc.m_rowList[5]->m_strName, "*|fig.ref");
    m_ui.Clear();
    m_ui.QueueAnswer(Answer::Yes);  // "not modified, save anyway?"
    m_prompts.paths = {Path("again.zvh")};
    m_doc.OnSavePointFileAs();
    EXPECT_EQ(ReadFile(m_dir / "again.zvh"), original);

    // Two saves into other folders: the reference file goes along each time.
    for (const char* folder : {"b", "c"}) {
        fs::create_directories(Path(folder));
        m_ui.QueueAnswer(Answer::Yes);
        m_prompts.paths = {Path(std::string(folder) + "/items.zvh")};
        m_doc.OnSavePointFileAs();
        EXPECT_EQ(ReadFile(m_dir / folder / "items.zvh"), original) << folder;
    }
    EXPECT_EQ(ReadFile(m_dir / "c/fig.ref"), "drawing");
    EXPECT_FALSE(HasMessage("参照ファイル"));
}

// A point file read as a parameter file (its parameter lines are valid ones) becomes the
// parameter file; neither the save command nor the close question may write 129 parameter
// lines over its rows. Both offer Save As for a parameter file instead, which then becomes the
// parameter file.
TEST_F(PointDocumentTest, ParametersFromAPointFileNeverOverwriteIt)
{
    // by the extension, and by the content under another extension
    for (const char* name : {"run.zvh", "run.txt"}) {
        SCOPED_TRACE(name);
        const std::string path =
            Put(name, "[scale = 3]\r\n" + kHeader + Row(1, "a.bmp ", "0: 1 2 T\r\n"));
        const std::string bytes = ReadFile(path);
        ASSERT_EQ(m_doc.ReadParameterFile(path), 1);
        EXPECT_EQ(m_doc.m_strCfgName, name);
        m_doc.SetCfgModified(1);

        m_ui.Clear();
        m_prompts.paths.clear();  // Save As cancelled
        m_doc.OnSaveParameterFile();
        EXPECT_EQ(ReadFile(path), bytes);
        EXPECT_TRUE(HasMessage("はポイントファイルです。"));
        ASSERT_FALSE(m_prompts.requests.empty());
        EXPECT_EQ(m_prompts.requests.back().initialName, "run.cfg");

        m_ui.Clear();
        m_ui.QueueAnswer(Answer::Yes);                    // the close question
        EXPECT_EQ(m_doc.SaveParameterFileModified(), 0);  // Save As cancelled: not closed
        EXPECT_EQ(ReadFile(path), bytes);

        // Save As onto the point file itself is refused too.
        m_ui.Clear();
        m_prompts.paths = {path};
        m_doc.OnSaveParameterFileAs();
        EXPECT_EQ(ReadFile(path), bytes);
        EXPECT_TRUE(HasMessage("はポイントファイルです。"));

        // Yes, then a parameter file's name: written, and the close goes on.
        m_ui.QueueAnswer(Answer::Yes);
        m_prompts.paths = {Path("run.cfg")};
        EXPECT_EQ(m_doc.SaveParameterFileModified(), 1);
        EXPECT_EQ(ReadFile(path), bytes);
        EXPECT_NE(ReadFile(m_dir / "run.cfg").find("[scale = 3]"), std::string::npos);
        EXPECT_EQ(m_doc.m_strCfgName, "run.cfg");
        EXPECT_EQ(m_doc.m_bCfgModified, 0);
    }
}

// Folders, fifos and devices where a file is expected: the reader's message, nothing read,
// nothing waited for, and the document as it was.
TEST_F(PointDocumentTest, ReadersRefuseWhatIsNoRegularFile)
{
    ASSERT_TRUE(m_doc.OpenDocumentFile(Put("good.zvh", kHeader + Row(1, "a.bmp ")), 0));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directories(Path("folder.zvh"));
    const std::string before = Snapshot(m_doc);
    for (const std::string& path : {Path("folder.zvh"), Path("fifo"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        for (int mode : {0, 1, 2}) {
            m_ui.Clear();
            EXPECT_FALSE(m_doc.OpenDocumentFile(path, mode));
            EXPECT_TRUE(HasMessage("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"));
            EXPECT_EQ(m_doc.m_nLoadMode, 0);
        }
        m_ui.Clear();
        EXPECT_EQ(m_doc.ReadParameterFile(path), 0);
        EXPECT_TRUE(HasMessage("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"));
        CParamRecord record;
        EXPECT_EQ(m_doc.ReadParameterLines(path, record, CfgFileKeyTable), 0);
        EXPECT_EQ(m_doc.ImportXYDataFile(path, 0, 0), 0);
        EXPECT_EQ(Snapshot(m_doc), before);
    }
}

// Names of every kind through a point file and a parameter file, saved and opened again: each
// reads back as written, and a second save gives the same bytes. Half-width katakana and some
// kanji give CP932 bytes that are valid UTF-8 as well; names with no CP932 form make the file
// UTF-8.
TEST_F(PointDocumentTest, JapaneseNamesReadBackAsWritten)
{
    const char* const names[] = {
        "ﾃｽ01.bmp",           // c3 bd 30 31 in CP932: "ý01" when read as UTF-8
        "ｱｲｳ_ﾃｽﾄ.tif",        // half-width katakana throughout
        "癰а.bmp",            // e1 9e 84 70: "ងp" as UTF-8
        "表示ソース.avi",     // second bytes '\' and '['
        "cell_ﾃｽﾄ_表示.bmp",  // mixed
        "café.bmp",           // Latin-1-looking: no CP932 form
        "ý01.bmp",            // what the first name's bytes read as in UTF-8
        "naïve ﾃｽ.bmp",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TestDoc doc;
        doc.m_rowList.insert(
            doc.m_rowList.begin(),
            std::make_unique<CRowRecord>(kRowKindImage, name, 1, std::string("memo ") + name));
        doc.m_params.Image_file_path = std::string("/data/") + name + "/";
        doc.m_params.Image_file_name = name;
        const std::string point = Path("names.zvh"), cfg = Path("names.cfg");
        ASSERT_EQ(doc.WritePointFile(point, nullptr, 0), 1);
        ASSERT_EQ(doc.WriteParameterFile(cfg), 1);
        const std::string bytes = ReadFile(point);

        TestDoc opened;
        ASSERT_TRUE(opened.OpenDocumentFile(point, 0));
        ASSERT_EQ(opened.m_rowList.size(), 3u);
        EXPECT_EQ(opened.m_rowList[0]->m_strName, name);
        EXPECT_EQ(opened.m_rowList[0]->m_strComment, std::string("memo ") + name);
        EXPECT_EQ(opened.m_params.Image_file_path, std::string("/data/") + name + "/");
        ASSERT_EQ(opened.WritePointFile(point, nullptr, 0), 1);
        EXPECT_EQ(ReadFile(point), bytes);

        // (A parameter file's texts are read by the master table only.)
        CParamRecord record;
        ASSERT_EQ(opened.ReadParameterLines(cfg, record, ParamKeyTable), 1);
        EXPECT_EQ(record.Image_file_name, name);
    }
}

// A point file of the Windows version: CP932 without a mark, whose bytes are valid UTF-8 too.
TEST_F(PointDocumentTest, Cp932FileOfTheWindowsVersionReadsAsCp932)
{
    const std::string path =
        Put("old.zvh", "[Image_file_name = \xC3\xBD\x30\x31.bmp]\r\n" + kHeader +
                           Row(1, "\xC3\xBD\x30\x31.bmp ") + Row(2, "\xE1\x9E\x84\x70.bmp "));
    ASSERT_TRUE(platform::IsValidUtf8(ReadFile(path)));
    ASSERT_TRUE(m_doc.OpenDocumentFile(path, 0));
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"ﾃｽ01.bmp", "癰а.bmp", "Select Image", "No. Intval"}));
    EXPECT_EQ(m_doc.m_params.Image_file_name, "ﾃｽ01.bmp");
    // and it is saved as it came
    ASSERT_EQ(m_doc.WritePointFile(path, nullptr, 0), 1);
    EXPECT_NE(ReadFile(path).find("[\xC3\xBD\x30\x31.bmp ]"), std::string::npos);
}

// One sequence that is no UTF-8 after the mark: replaced, the rest of the file keeps its text,
// and the save keeps the file UTF-8 with its mark, so the next open reads the same.
TEST_F(PointDocumentTest, BadSequenceAfterTheMarkSpoilsNothingElse)
{
    const std::string path = Put(
        "bom.zvh", "\xEF\xBB\xBF" + kHeader + Row(1, "テスト.bmp ") +
                       platform::Format("%10d     %10d [b.bmp ]<x\xF4\x90\x80\x80y>\r\n", 2, 0));
    ASSERT_TRUE(m_doc.OpenDocumentFile(path, 0));
    ASSERT_EQ(m_doc.m_rowList.size(), 4u);
    EXPECT_EQ(m_doc.m_rowList[0]->m_strName, "テスト.bmp");
    EXPECT_EQ(m_doc.m_rowList[1]->m_strComment, "x\uFFFD\uFFFD\uFFFD\uFFFDy");
    ASSERT_EQ(m_doc.WritePointFile(path, nullptr, 0), 1);
    const std::string saved = ReadFile(path);
    EXPECT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_TRUE(platform::IsValidUtf8(saved));

    TestDoc opened;
    ASSERT_TRUE(opened.OpenDocumentFile(path, 0));
    EXPECT_EQ(opened.m_rowList[0]->m_strName, "テスト.bmp");
    EXPECT_EQ(opened.m_rowList[1]->m_strComment, "x\uFFFD\uFFFD\uFFFD\uFFFDy");

    // A UTF-8 file whose text would fit CP932 stays UTF-8 as well.
    const std::string plain = Put("plain.zvh", "\xEF\xBB\xBF" + kHeader + Row(1, "表.bmp "));
    ASSERT_TRUE(opened.OpenDocumentFile(plain, 0));
    ASSERT_EQ(opened.WritePointFile(plain, nullptr, 0), 1);
    EXPECT_EQ(ReadFile(plain).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(opened.m_rowList[0]->m_strName, "表.bmp");
}
