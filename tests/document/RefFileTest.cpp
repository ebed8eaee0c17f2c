/*
 * Tests how CZorvelDoc reads, writes and saves reference-drawing files, and checks each file
 * against a Python script that builds and parses archives on its own. The fixture wires the
 * document to a fake host, scripted file prompts, a recording UI, a temporary folder and a hint
 * recorder. Its helpers add figures to the reference layer and count lists, inodes and figures in
 * a written file. The tests cover class tags, undo after adding versus replacing, skipped kinds,
 * broken files, hidden kinds, the save commands, a reference file that follows a Save As of the
 * point file, and clearing.
 */
#include "DocFakes.h"

#include "figure/Box.h"
#include "figure/Dot.h"
#include "figure/FigureArchive.h"
#include "figure/Line.h"
#include "platform/Archive.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// Writes archives by the archive rules, independently of the program:
//   make <file> <class> ...   one list of figures of the given classes (CDot, CLine), each with
//                             its index as position
//   parse <file>              prints "<count>" then one line "<tag> <class> <x> <y>" per figure
constexpr const char* kArchiveTool = R"(
import struct, sys

def element(x, y):
    return struct.pack('<IIiddddii', 0x008000, 0, 1, x, y, x, y, 1, 0)

def segment():
    return struct.pack('<ddddddd', 0.0, 0.0, 5.0, 0.0, 0.0, 1.0, 0.0)

RECORD = {'CDot': 52, 'CLine': 52 + 56}

if sys.argv[1] == 'make':
    out = bytearray(struct.pack('<H', len(sys.argv) - 3))
    classes, count = {}, 1
    for i, name in enumerate(sys.argv[3:]):
        if name in classes:
            out += struct.pack('<H', 0x8000 | classes[name])
        else:
            out += struct.pack('<HHH', 0xFFFF, 1, len(name)) + name.encode()
            classes[name] = count
            count += 1
        count += 1
        out += element(float(i), float(10 * i))
        if name == 'CLine':
            out += segment()
    open(sys.argv[2], 'wb').write(out)
else:
    data = open(sys.argv[2], 'rb').read()
    pos = 0
    def take(fmt):
        global pos
        v = struct.unpack_from(fmt, data, pos)
        pos += struct.calcsize(fmt)
        return v
    (n,) = take('<H')
    print(n)
    names, count = {}, 1
    for _ in range(n):
        (tag,) = take('<H')
        if tag == 0xFFFF:
            schema, length = take('<HH')
            assert schema == 1
            name = data[pos:pos + length].decode()
            pos += length
            names[count] = name
            count += 1
        else:
            assert tag & 0x8000
            name = names[tag & 0x7FFF]
        count += 1
        x, y = struct.unpack_from('<dd', data, pos + 12)
        pos += RECORD[name]
        print('%04X %s %g %g' % (tag, name, x, y))
    assert pos == len(data), 'bytes after the list'
)";

// Members are built in declaration order, so the prompts, UI, folder and host exist before the
// document that takes the host's address, and the recorder exists before the constructor attaches
// it.
class RefFileTest : public ::testing::Test {
protected:
    // Attaching the recorder here means every hint sent during a test, including those from the
    // first AddRef, lands in hints.received.
    RefFileTest() { doc.AddObserver(&hints); }

    std::string Path(const char* name) const { return (dir / name).string(); }
    // RegisterFigure puts a figure on the active layer, so the reference layer is switched on
    // first; the arguments 1 and 0 are the select and keep-slot values the document tests also
    // use.
    CElement* AddRef(std::unique_ptr<CElement> f)
    {
        doc.OnLayerRef();
        return doc.RegisterFigure(std::move(f), 1, 0);
    }
    // Only for kinds the reference layer holds; GetFigureList gives null for a kind a layer lacks,
    // and this dereferences the result.
    std::size_t RefCount(int kind) { return doc.GetFigureList(kind, LAYER_REF)->size(); }
    // Sums every kind list of the reference layer, so the total counts all figures whatever their
    // kind.
    std::size_t RefTotal()
    {
        std::size_t n = 0;
        for (const CFigureList& list : doc.m_refFigures)
            n += list.size();
        return n;
    }
    // Used to tell whether a save put a new file in the old one's place. If stat fails, the test
    // records the failure and the zeroed inode is returned.
    static ino_t Inode(const std::string& path)
    {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_ino;
    }
    // Counts figures with the program's own ReadFigureList over the file's bytes, so it checks
    // what the program would read back, not what the outside parser sees.
    static std::size_t FiguresInFile(const std::string& path)
    {
        const std::string bytes = testsupport::ReadFile(path);
        platform::CArchive ar(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        std::vector<std::unique_ptr<CElement>> figures;
        ReadFigureList(ar, figures);
        return figures.size();
    }
    // Splits the tool's output at each newline. A last line without one would be dropped, but the
    // tool's print calls always end their lines.
    std::vector<std::string> Parse(const std::string& path)
    {
        testsupport::ToolResult r = testsupport::RunPython(kArchiveTool, {"parse", path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(r.out.substr(start, end - start));
        return lines;
    }

    ScopedProfile profile;
    platform::ScopedRecordingUi ui;
    ScriptedFilePrompts prompts;
    testsupport::TempDir dir;
    FakeHost host;
    CZorvelDoc doc{&host};
    HintRecorder hints;
};

TEST_F(RefFileTest, ArchiveTagsOfRepeatedClassesBothWays)
{
    // Skipped where no Python interpreter is found, since both the archive and its check come from
    // the script.
    REQUIRE_TOOL(testsupport::Python());
    const std::string in = Path("in.ref");
    // Four figures, each at (i, 10·i) for its index i: CDot 0 at (0,0), CDot 1 at (1,10), CLine 2
    // at (2,20), CDot 3 at (3,30).
    ASSERT_EQ(testsupport::RunPython(kArchiveTool, {"make", in, "CDot", "CDot", "CLine", "CDot"})
                  .exitCode,
              0);
    // The second argument 1 replaces the layer's figures; the return value 1 is success.
    ASSERT_EQ(doc.AddReferenceDrawings(in, 1), 1);
    FigureList dots = doc.GetFigureList(ID_FIG_DOT, LAYER_REF)->Pointers();
    ASSERT_EQ(dots.size(), 3u);
    // The dots keep their order from the file, indices 0, 1 and 3, so the third dot is figure 3 at
    // (3,30).
    EXPECT_EQ(dots[2]->GetPosition(), Vec2(3, 30));  // the fourth figure of the file
    ASSERT_EQ(RefCount(ID_FIG_LINE), 1u);
    EXPECT_EQ(doc.GetFigureList(ID_FIG_LINE, LAYER_REF)->front()->GetPosition(), Vec2(2, 20));
    EXPECT_EQ(doc.m_strRefTitle, "in.ref");
    // The success message gives the figure count, here 4, and the full path.
    EXPECT_EQ(ui.messages.back().text, "描画データ読み込み正常終了\n\n4 items in\n" + in + "\n");

    // Written kind by kind: the dots, then the line; read back by the outside parser.
    const std::string out = Path("out.ref");
    // The file is written kind by kind, so its order differs from the input.
    ASSERT_TRUE(doc.WriteReferenceDrawings(out));
    // Tracing the script's counter: it starts at 1, the first CDot takes class number 1 and the
    // counter ends at 3. The next two CDots repeat it as 0x8000|1, giving 8001. CLine is new, so
    // it gets FFFF again. The positions show that the line, figure 2, now comes last.
    EXPECT_EQ(Parse(out), (std::vector<std::string>{"4", "FFFF CDot 0 0", "8001 CDot 1 10",
                                                    "8001 CDot 3 30", "FFFF CLine 2 20"}));
    EXPECT_EQ(ui.messages.back().text, "描画データ書き込み正常終了\n\n4 items in\n" + out + "\n");

    // And by the program again.
    CZorvelDoc again(&host);
    // A fresh document reads the file back, so the written tags must also suit the program's own
    // reader.
    ASSERT_EQ(again.AddReferenceDrawings(out, 1), 1);
    EXPECT_EQ(again.GetFigureList(ID_FIG_DOT, LAYER_REF)->size(), 3u);
    EXPECT_EQ(again.GetFigureList(ID_FIG_LINE, LAYER_REF)->size(), 1u);
}

TEST_F(RefFileTest, AddingIsOneUndoAndReplacingCannotBeUndone)
{
    // (The tool table is the program's one table: the second document comes first.)
    const std::string three = Path("three.ref");
    {
        // A separate document writes a dot and a two-point chain (the second point names the first
        // as its previous one), giving a three-figure file.
        CZorvelDoc other(&host);
        other.OnLayerRef();
        other.RegisterFigure(std::make_unique<CDot>(5, 5, 0, 1), 1, 0);
        CElement* c1 = other.RegisterFigure(std::make_unique<CChain>(6, 6, 0, 1), 1, 0);
        other.RegisterFigure(std::make_unique<CChain>(7, 7, 0, 1, c1), 1, 0);
        ASSERT_TRUE(other.WriteReferenceDrawings(three));
    }
    // Two figures drawn by hand, which are undoable on their own, before the file is added.
    AddRef(std::make_unique<CDot>(1, 1, 0, 1));
    AddRef(std::make_unique<CLine>(0, 0, 4, 4, 0, 1));
    // The image layer is made active so the test can show that the read switches back to the
    // reference layer.
    doc.OnLayerBmp();
    // The argument 0 adds to what is there: 2 drawn plus 3 read gives 5.
    ASSERT_EQ(doc.AddReferenceDrawings(three, 0), 1);
    EXPECT_EQ(RefTotal(), 5u);
    EXPECT_EQ(doc.m_nActiveLayer, LAYER_REF);
    // The two chain points form one chain, so the chain entry counts 1, not 2.
    EXPECT_EQ(doc.FindToolEntry(ID_FIG_CHAIN, LAYER_REF)->count, 1);  // one chain
    // One dot drawn plus one read gives a dot count of 2.
    EXPECT_EQ(doc.FindToolEntry(ID_FIG_DOT, LAYER_REF)->count, 2);
    EXPECT_TRUE(doc.CanSaveRef());  // an adding read is an edit at once

    // One undo takes back all three read figures at once, leaving the two drawn ones.
    EXPECT_EQ(doc.UndoLayer(LAYER_REF), 1);
    EXPECT_EQ(RefTotal(), 2u);
    EXPECT_EQ(doc.FindToolEntry(ID_FIG_CHAIN, LAYER_REF)->count, 0);
    EXPECT_EQ(doc.FindToolEntry(ID_FIG_DOT, LAYER_REF)->count, 1);
    EXPECT_EQ(doc.m_visibleFigures.size(), 2u);
    // Only the records of the two drawn figures are left after the read is undone.
    EXPECT_EQ(doc.m_undoRef.size(), 2u);  // the two drawn figures remain undoable

    // Replacing: the drawn figures are gone and nothing can be taken back.
    ASSERT_EQ(doc.AddReferenceDrawings(three, 1), 1);
    EXPECT_EQ(RefTotal(), 3u);
    EXPECT_TRUE(doc.m_undoRef.empty());
    // Straight after a replacing read there is nothing new to save in place, but Save As stays
    // possible.
    EXPECT_FALSE(doc.CanSaveRef());
    EXPECT_TRUE(doc.CanSaveRefAs());
    EXPECT_EQ(doc.UndoLayer(LAYER_REF), 0);
    // Any new figure makes the layer saveable in place again.
    AddRef(std::make_unique<CDot>(8, 8, 0, 1));
    EXPECT_TRUE(doc.CanSaveRef());
    EXPECT_GE(hints.Count(HINT_REFERENCE_STATE), 1);
    EXPECT_EQ(hints.received.back().code, HINT_REDRAW_IMAGE);
}

TEST_F(RefFileTest, FiguresOfOtherKindsAreLeftOutAndCounted)
{
    REQUIRE_TOOL(testsupport::Python());
    // The fixture script writes list.ref into the temporary folder, which is passed as its
    // argument.
    ASSERT_EQ(testsupport::RunPython(
                  testsupport::ReadFile(testsupport::DataPath("figure/ref_fixture.py")),
                  {dir.Path().string()})
                  .exitCode,
              0);
    // Read by adding (0) into an empty layer.
    ASSERT_EQ(doc.AddReferenceDrawings(Path("list.ref"), 0), 1);
    // Kept: two dots, a chain of three points and one more point, a line and a traced chain.
    EXPECT_EQ(RefCount(ID_FIG_DOT), 2u);
    EXPECT_EQ(RefCount(ID_FIG_CHAIN), 4u);
    EXPECT_EQ(RefCount(ID_FIG_LINE), 1u);
    EXPECT_EQ(RefCount(ID_FIG_CTRACE), 1u);
    // 2 dots + 4 chain points + 1 line + 1 traced chain = 8 kept; 8 + 11 skipped = 19, the total
    // the message reports.
    EXPECT_EQ(doc.m_nSkippedFigures, 11);
    EXPECT_NE(ui.messages.back().text.find("19 items in"), std::string::npos);
    EXPECT_NE(ui.messages.back().text.find("11 個"), std::string::npos);
    const FigureList chain = doc.GetFigureList(ID_FIG_CHAIN, LAYER_REF)->Pointers();
    // The links between chain points survive the read.
    EXPECT_EQ(chain[0]->GetNext(), chain[1]);
    EXPECT_EQ(chain[2]->GetPrev(), chain[1]);
    // Four chain points make two chains (one of three points and one more), so the count is 2.
    EXPECT_EQ(doc.FindToolEntry(ID_FIG_CHAIN, LAYER_REF)->count, 2);
    // Every kept figure is taken back with the read.
    doc.UndoLayer(LAYER_REF);
    EXPECT_EQ(RefTotal(), 0u);
}

TEST_F(RefFileTest, BrokenAndMissingFilesLeaveTheLayerAsItWas)
{
    // One dot is on the layer and is written to good.ref, which gives valid bytes to cut from.
    CElement* kept = AddRef(std::make_unique<CDot>(1, 1, 0, 1));
    const std::string good = Path("good.ref");
    ASSERT_TRUE(doc.WriteReferenceDrawings(good));
    const std::string bytes = testsupport::ReadFile(good);
    doc.m_strRefTitle = "good.ref";
    // The undo size is kept so the test can show that no failed read adds or drops a record.
    const std::size_t undo = doc.m_undoRef.size();

    // The variants are: a file that does not exist, an empty file, the good file without its last
    // five bytes, and the good file's tail after twelve bytes behind other leading bytes.
    const std::pair<const char*, std::string> broken[] = {
        {"missing.ref", ""},
        {"empty.ref", std::string()},
        {"cut.ref", bytes.substr(0, bytes.size() - 5)},
        {"class.ref", std::string("\x01\x00\xFF\xFF\x01\x00\x04\x00XDot", 10) + bytes.substr(12)},
    };
    for (const auto& [name, content] : broken) {
        // The missing case must stay absent, so only the others are written.
        if (std::string(name) != "missing.ref")
            testsupport::WriteFile(dir / name, content);
        ui.messages.clear();
        // A replacing read (1) that fails returns 0 and gives exactly one message.
        EXPECT_EQ(doc.AddReferenceDrawings(Path(name), 1), 0) << name;
        ASSERT_EQ(ui.messages.size(), 1u) << name;
        // rfind from position 0 checks that the message starts with the open-failure text.
        EXPECT_EQ(ui.messages[0].text.rfind("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。", 0), 0u);
        // A failed replacing read must not clear the layer first: the old dot, title and undo list
        // all remain.
        EXPECT_EQ(doc.GetFigureList(ID_FIG_DOT, LAYER_REF)->Pointers(), FigureList{kept});
        EXPECT_EQ(doc.m_undoRef.size(), undo);
        EXPECT_EQ(doc.m_strRefTitle, "good.ref");
    }
}

TEST_F(RefFileTest, EmptyLayerWritesAListOfNothingThatReadsBack)
{
    const std::string empty = Path("empty.ref");
    ASSERT_TRUE(doc.WriteReferenceDrawings(empty));
    // An empty layer writes only its zero count, two zero bytes, with no figures after it.
    EXPECT_EQ(testsupport::ReadFile(empty), std::string("\0\0", 2));
    AddRef(std::make_unique<CDot>(1, 1, 0, 1));
    // Reading the empty list by replacing removes the dot drawn just before and takes the file's
    // name as the title.
    ASSERT_EQ(doc.AddReferenceDrawings(empty, 1), 1);
    EXPECT_EQ(RefTotal(), 0u);
    EXPECT_EQ(doc.m_strRefTitle, "empty.ref");

    // A hidden kind is not written.
    CElement* dot = AddRef(std::make_unique<CDot>(1, 1, 0, 1));
    AddRef(std::make_unique<CLine>(0, 0, 1, 1, 0, 1));
    // Setting shown to 0 hides the line kind, and a hidden kind is left out of the written file.
    doc.FindToolEntry(ID_FIG_LINE, LAYER_REF)->shown = 0;
    ASSERT_TRUE(doc.WriteReferenceDrawings(empty));
    CZorvelDoc again(&host);
    ASSERT_EQ(again.AddReferenceDrawings(empty, 1), 1);
    ASSERT_EQ(again.GetFigureList(ID_FIG_DOT, LAYER_REF)->size(), 1u);
    EXPECT_EQ(again.GetFigureList(ID_FIG_DOT, LAYER_REF)->front()->GetPosition(),
              dot->GetPosition());
    EXPECT_TRUE(again.GetFigureList(ID_FIG_LINE, LAYER_REF)->empty());
}

TEST_F(RefFileTest, SaveCommands)
{
    AddRef(std::make_unique<CDot>(1, 1, 0, 1));
    // Save as: the file is named and becomes a row before the two special rows.
    prompts.paths.push_back(Path("named.ref"));
    doc.SaveRefAsCommand();
    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(prompts.requests[0].history, "DirHistRef");
    EXPECT_EQ(prompts.requests[0].defaultExt, "ref");
    EXPECT_EQ(prompts.requests[0].initialName, "Figures.ref");
    EXPECT_EQ(doc.m_strRefTitle, "named.ref");
    EXPECT_EQ(doc.m_strRefPath, Path("named.ref"));
    // The folder is the saved file's folder, with a trailing slash.
    EXPECT_EQ(doc.GetRefFolder(), dir.Path().string() + "/");
    // The new row plus the two special rows.
    ASSERT_EQ(doc.m_rowList.size(), 3u);
    EXPECT_EQ(doc.m_rowList[0]->m_strName, "*|named.ref");
    EXPECT_EQ(doc.m_rowList[1]->m_strName, "Select Image");
    // Adding the row changes the document, so it counts as modified.
    EXPECT_TRUE(doc.IsModified());

    // Save over the file: asked with the file-exists dialog.
    AddRef(std::make_unique<CDot>(2, 2, 0, 1));
    // A save in place over an existing file asks the file-exists question about that path; the
    // file then holds both dots.
    doc.SaveRefCommand();
    EXPECT_EQ(prompts.confirmed, std::vector<std::string>{Path("named.ref")});
    EXPECT_EQ(FiguresInFile(Path("named.ref")), 2u);

    // The file has gone meanwhile: it is not written, and nothing else happens (no dialog, no
    // question, no word, no other file).
    std::filesystem::remove(Path("named.ref"));
    // The path is queued only to show that no dialog takes it: the request count stays 1.
    prompts.paths.push_back(Path("renamed.ref"));
    ui.Clear();
    doc.SaveRefCommand();
    EXPECT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(prompts.confirmed.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(Path("named.ref")));
    EXPECT_FALSE(std::filesystem::exists(Path("renamed.ref")));
    EXPECT_EQ(doc.m_strRefTitle, "named.ref");
    EXPECT_EQ(doc.m_strRefPath, Path("named.ref"));
}

// The reference-drawing file moves with a Save As of the point file into another folder, and the
// document follows it: 上書き保存 asks about and writes the moved file in place (no Save-as
// dialog, no second row), also when the move had to give it a new name. Saving under a name
// the list already holds adds no row.
TEST_F(RefFileTest, TheReferenceFileIsSavedWhereThePointFileTookIt)
{
    namespace fs = std::filesystem;
    // Folder c gets a foreign fig.ref, so when the reference file moves there it must take a new
    // name, fig_0000.ref, and leave the other file as it is.
    for (const char* folder : {"a", "b", "c"})
        fs::create_directories(dir / folder);
    testsupport::WriteFile(dir / "c" / "fig.ref", "someone else's");
    // Counts the rows with exactly this name, to show that no save adds a second one.
    auto rows = [&](const std::string& name) {
        int n = 0;
        for (const auto& row : doc.m_rowList)
            n += row->m_strName == name;
        return n;
    };
    AddRef(std::make_unique<CDot>(1, 1, 0, 1));
    prompts.paths.push_back(Path("a/fig.ref"));
    doc.SaveRefAsCommand();
    ASSERT_EQ(rows("*|fig.ref"), 1);

    struct Step {
        const char* pointFile;
        const char* refFile;
        const char* row;
    };
    // Each step saves the point file as p.zvh into another folder and names the place where the
    // reference file should end up, and the row it should have.
    const Step steps[] = {{"b/p.zvh", "b/fig.ref", "*|fig.ref"},
                          {"c/p.zvh", "c/fig_0000.ref", "*|fig_0000.ref"}};
    // The number of dots expected in the saved file, one more with each step.
    std::size_t figures = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pointFile);
        prompts.paths.push_back(Path(step.pointFile));
        // Each Save As of the point file runs with the point file marked modified.
        doc.SetPointModified(1);
        doc.OnSavePointFileAs();
        ASSERT_TRUE(fs::exists(Path(step.refFile)));
        EXPECT_EQ(doc.m_strRefPath, Path(step.refFile));
        EXPECT_EQ(doc.m_strRefTitle, fs::path(step.refFile).filename().string());

        // One more dot makes the layer saveable; saving it in place must use no dialog, confirm
        // the moved file, keep one row and leave the modified state as it was.
        AddRef(std::make_unique<CDot>(2, 2, 0, 1));
        ++figures;
        const std::size_t dialogs = prompts.requests.size();
        const bool modified = doc.IsModified();
        prompts.confirmed.clear();
        doc.SaveRefCommand();
        EXPECT_EQ(prompts.requests.size(), dialogs);
        EXPECT_EQ(prompts.confirmed, std::vector<std::string>{Path(step.refFile)});
        EXPECT_EQ(FiguresInFile(Path(step.refFile)), figures);
        EXPECT_EQ(rows(step.row), 1);
        EXPECT_EQ(doc.IsModified(), modified);
    }
    EXPECT_EQ(testsupport::ReadFile(dir / "c" / "fig.ref"), "someone else's");

    // Saving as a name the row list already holds adds no row and does not change the modified
    // state.
    const bool modified = doc.IsModified();
    prompts.paths.push_back(Path("c/fig_0000.ref"));
    doc.SaveRefAsCommand();
    EXPECT_EQ(rows("*|fig_0000.ref"), 1);
    EXPECT_EQ(doc.IsModified(), modified);
}

// Every save in place asks its file-exists question about the very file it writes, also when a
// Save As of the point file into another folder left the parameter file where it was and took
// the reference file along: never about a same-named file of the new folder.
TEST_F(RefFileTest, EverySaveInPlaceAsksAboutTheFileItWrites)
{
    namespace fs = std::filesystem;
    using platform::Answer;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    AddRef(std::make_unique<CDot>(1, 1, 0, 1));
    // The paths are taken in order by the point Save As into a, the parameter Save As, the
    // reference Save As and the point Save As into b; the assertion below checks that all four
    // were used.
    prompts.paths = {Path("a/p.zvh"), Path("a/c.cfg"), Path("a/r.ref"), Path("b/p.zvh")};
    doc.SetPointModified(1);
    doc.OnSavePointFileAs();
    doc.SetCfgModified(1);
    doc.OnSaveParameterFileAs();
    // Reading a/c.cfg back makes it the document's parameter file, which stays in a.
    ASSERT_EQ(doc.ReadParameterFile(Path("a/c.cfg")), 1);  // the document's parameter file
    doc.SaveRefAsCommand();
    doc.OnSavePointFileAs();
    ASSERT_TRUE(prompts.paths.empty());
    ASSERT_TRUE(fs::exists(Path("b/r.ref")));
    // A same-named parameter file in b that no save may touch, checked at the end.
    testsupport::WriteFile(dir / "b" / "c.cfg", "another file");

    struct Save {
        const char* what;
        std::function<void()> run;
        const char* written;
    };
    // Each entry runs one way of saving and names the file it must write and ask about.
    const Save saves[] = {
        {"ファイル > 上書き保存",
         [&] {
             doc.SetPointModified(1);
             doc.OnSavePointFile();
         },
         "b/p.zvh"},
        {"the point file's close question",
         [&] {
             doc.SetPointModified(1);
             // Yes answers the close question so the save goes ahead.
             ui.QueueAnswer(Answer::Yes);
             EXPECT_TRUE(doc.SaveModified());
         },
         "b/p.zvh"},
        {"パラメーター > 上書き保存",
         [&] {
             doc.SetCfgModified(1);
             doc.OnSaveParameterFile();
         },
         "a/c.cfg"},
        {"the parameter file's close question",
         [&] {
             doc.SetCfgModified(1);
             ui.QueueAnswer(Answer::Yes);
             EXPECT_NE(doc.SaveParameterFileModified(), 0);
         },
         "a/c.cfg"},
        {"補助線 > 上書き保存",
         [&] {
             AddRef(std::make_unique<CDot>(2, 2, 0, 1));
             doc.SaveRefCommand();
         },
         "b/r.ref"},
        {"the drawings' close question",
         [&] {
             AddRef(std::make_unique<CDot>(3, 3, 0, 1));
             ui.QueueAnswer(Answer::Yes);
             EXPECT_TRUE(doc.SaveModifiedReference());
         },
         "b/r.ref"},
    };
    for (const Save& save : saves) {
        SCOPED_TRACE(save.what);
        prompts.confirmed.clear();
        // A save puts a new file in place of the old one.
        const ino_t before = Inode(Path(save.written));
        save.run();
        EXPECT_EQ(prompts.confirmed, std::vector<std::string>{Path(save.written)});
        EXPECT_NE(Inode(Path(save.written)), before);
    }
    EXPECT_EQ(testsupport::ReadFile(dir / "b" / "c.cfg"), "another file");
}

TEST_F(RefFileTest, ReadCommandAndClear)
{
    AddRef(std::make_unique<CDot>(1, 1, 0, 1));
    const std::string file = Path("a.ref");
    ASSERT_TRUE(doc.WriteReferenceDrawings(file));
    prompts.paths.push_back(file);
    hints.received.clear();
    // Adding reads the file just written beside the drawn dot, so there are 2 figures afterwards.
    doc.OnAddReferences();
    EXPECT_EQ(prompts.requests.back().title, "ファイル読み込み(Reference drawing file)");
    EXPECT_EQ(RefTotal(), 2u);
    EXPECT_EQ(hints.Codes(),
              (std::vector<int>{HINT_REDRAW_IMAGE, HINT_REFERENCE_STATE, HINT_SAMPLING_AVERAGE}));

    // A marked range, which clearing must reset to -1.
    doc.m_nRangeFirst = 3;
    doc.m_nRangeLast = 7;
    hints.received.clear();
    doc.ClearReferenceDrawings();
    EXPECT_EQ(RefTotal(), 0u);
    EXPECT_TRUE(doc.m_undoRef.empty());
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    EXPECT_EQ(doc.m_nRangeLast, -1);
    EXPECT_EQ(doc.m_strRefTitle, "");
    EXPECT_EQ(doc.m_strRefName, "Figures.ref");
    // The host is told the reference layer was removed.
    EXPECT_EQ(host.removedLayers.back(), LAYER_REF);
    EXPECT_EQ(hints.Codes(),
              (std::vector<int>{HINT_REFERENCE_STATE, HINT_REDRAW_IMAGE, HINT_FORGET_LAST_ITEM}));
    EXPECT_FALSE(doc.CanSaveRefAs());

    // Sampling figures read switch brightness sampling on; clearing switches it off.
    AddRef(std::make_unique<CBoxSampling>(2, 2, 8, 8, 0, 1));
    ASSERT_TRUE(doc.WriteReferenceDrawings(file));
    doc.ClearReferenceDrawings();
    prompts.paths.push_back(file);
    doc.OnReadReferences();
    EXPECT_EQ(RefCount(ID_FIG_SAMPLING), 1u);
    EXPECT_EQ(doc.m_bSamplingActive, 1);
    // A sampling text is set so the test can show that clearing brings back the default text.
    doc.m_strSamplingText = "12.5";
    doc.ClearReferenceDrawings();
    EXPECT_EQ(doc.m_bSamplingActive, 0);
    EXPECT_EQ(doc.GetSamplingText(), "val / average");
}

TEST_F(RefFileTest, ClosingAsksForUnsavedReferenceDrawings)
{
    AddRef(std::make_unique<CDot>(1, 1, 0, 1));
    const std::string file = Path("c.ref");
    prompts.paths.push_back(file);
    // The first dot is saved to c.ref; the second one, added next, is left unsaved.
    doc.SaveRefAsCommand();
    AddRef(std::make_unique<CDot>(2, 2, 0, 1));
    // The point and row marks are cleared so that only the reference drawings are unsaved, and the
    // one Yes answers their question.
    doc.m_bPointModified = 0;
    doc.m_bRowsEdited = 0;

    ui.QueueAnswer(platform::Answer::Yes);
    // Closing saves the drawings and empties the undo list.
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_TRUE(doc.m_undoRef.empty());
    CZorvelDoc again(&host);
    again.AddReferenceDrawings(file, 1);
    // A fresh document finds both dots in c.ref, so the close wrote the second one.
    EXPECT_EQ(again.GetFigureList(ID_FIG_DOT, LAYER_REF)->size(), 2u);
}

}  // namespace
