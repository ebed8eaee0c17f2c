// Every writer of the program saves the file its name stands for: the point file (上書き保存, the
// close question, a part of 分割保存), the parameter and reference-drawing files, result files,
// graph exports, images and movies (the batch runs write their outputs with the same writers).
// A link stays a link and its target takes the new bytes, a second hard link sees them, owner,
// group and mode stay, and the backup the file-exists question asked for holds the old bytes
// beside the name.

#include "../document/DocFakes.h"

#include "calc/CalcColumn.h"
#include "calc/CalcPrompts.h"
#include "calc/ResultWriter.h"
#include "figure/Dot.h"
#include "graph/GraphExport.h"
#include "image/AviWriter.h"
#include "image/Dib.h"
#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Answer;
using testsupport::ReadFile;

namespace {

constexpr unsigned kNobody = 65534;

// Fixture shared by both tests. It gives the document two extra image rows and switches the movie
// writer to uncompressed frames, both before any test body runs.
struct SaveIdentity : ::testing::Test {
    SaveIdentity()
    {
        // Two rows, f1.bmp and f2.bmp, go in just before the list's last two rows, so the list
        // must already hold at least two. A saved point file then carries content the second test
        // can look for.
        for (int i = 1; i <= 2; ++i)
            doc.m_rowList.insert(
                doc.m_rowList.end() - 2,
                std::make_unique<CRowRecord>(kRowKindImage, platform::Format("f%d.bmp", i), i, ""));
        // The AVI settings are program-wide, so the test keeps a copy here and the destructor puts
        // it back. The uncompressed choice therefore never leaks into other tests.
        aviSettings = theAviSettings;
        theAviSettings.codecChoice = kAviUncompressed;
    }
    ~SaveIdentity() override { theAviSettings = aviSettings; }

    // Ends with a slash because the document's folder fields are joined to names by plain
    // concatenation, as in NamePointFile.
    std::string Folder() const { return dir.Path().string() + "/"; }
    // The document's point, parameter and reference-drawing files are the ones named.
    void NamePointFile(const std::string& name)
    {
        doc.m_strPointName = name;
        doc.m_strPointDir = doc.m_strRefDir = doc.m_strCfgDir = Folder();
        doc.m_strPointPath = Folder() + name;
        // Marking the point data modified gives the save commands something to write. The writers
        // that follow test IsModified afterwards as their sign of success.
        doc.SetPointModified(1);
    }
    // Matches by substring over every recorded message. It is used where a writer reports success
    // only through a message.
    bool Told(const std::string& part) const
    {
        for (const auto& m : ui.messages)
            if (m.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    // A 16x8, 24-bit image whose section is created, so each image writer has pixel memory to
    // encode.
    static std::unique_ptr<CDib> Image()
    {
        auto image = std::make_unique<CDib>(16, 8, 24);
        image->CreateSection();
        return image;
    }

    ScopedProfile profile;
    platform::ScopedRecordingUi ui;
    ScriptedFilePrompts prompts;
    FakeHost host;
    CZorvelDoc doc{&host};
    testsupport::TempDir dir;
    AviSettings aviSettings;
};

struct Writer {
    const char* what;
    const char* name;  // the file name saved to
    // Returns true when the writer itself reports success. The file checks come afterwards in the
    // test body.
    std::function<bool()> save;
};

// How the file saved to stands before the save.
enum class Situation { Link, HardLink, Nobody, Mode0640, ReadOnly };

struct Case {
    const char* what;
    Situation situation;
    // True when RequestBackup is called on the name before the save.
    bool backup;
};

// Fields stay zero or empty when the path cannot be examined.
struct Status {
    bool link = false;
    std::string linkText;
    ino_t inode = 0;
    nlink_t links = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
};

Status StatusOf(const fs::path& path)
{
    Status s;
    struct stat st {};
    // lstat does not follow a link, so it alone can tell that the name is a link. The stat below
    // follows it, so inode, link count, owner and mode describe the target.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        s.link = true;
        s.linkText = fs::read_symlink(path).string();
    }
    if (::stat(path.c_str(), &st) == 0) {
        s.inode = st.st_ino;
        s.links = st.st_nlink;
        s.uid = st.st_uid;
        s.gid = st.st_gid;
        s.mode = st.st_mode & 07777;
    }
    return s;
}

}  // namespace

TEST_F(SaveIdentity, EveryWriterSavesTheFileItsNameStandsFor)
{
    REQUIRE_TOOL("ffprobe");  // the movie writer's library is the one the tools come with
    CalcColumnList columns{CCalcColumn("prof_0", {1, 2, 3}), CCalcColumn("prof_1", {4, 5, 6})};
    CResultOptions resultOptions;
    CCalcPrompts calcPrompts;
    GraphExportSettings graphSettings;
    // Each writer is paired with the file name the loop below prepares. The save lambda captures
    // the fixture and the locals above by reference.
    const Writer writers[] = {
        {"ファイル > 上書き保存", "p.zvh",
         [&] {
             NamePointFile("p.zvh");
             doc.OnSavePointFile();
             return !doc.IsModified();
         }},
        {"the point file's close question", "p.zvh",
         [&] {
             NamePointFile("p.zvh");
             ui.QueueAnswer(Answer::Yes);
             return doc.SaveModified();
         }},
        {"a part of 分割保存", "run-1.zvh",
         [&] {
             NamePointFile("p.zvh");
             // The split asks for parts 1 to 2 of run.zvh. The first part, run-1.zvh, is the file
             // under test; run-2.zvh must also appear.
             prompts.split = SplitDialogResult{Folder() + "run.zvh", 1, 2};
             doc.OnSplitSave();
             return !doc.IsModified() && fs::exists(dir / "run-2.zvh");
         }},
        {"パラメーター > 上書き保存", "c.cfg",
         [&] {
             doc.m_strCfgName = "c.cfg";
             doc.m_strCfgDir = Folder();
             doc.m_strCfgPath = Folder() + "c.cfg";
             doc.SetCfgModified(1);
             doc.OnSaveParameterFile();
             return doc.m_bCfgModified == 0;
         }},
        {"補助線 > 上書き保存", "r.ref",
         [&] {
             doc.m_strRefName = doc.m_strRefTitle = "r.ref";
             doc.m_strRefDir = Folder();
             doc.m_strRefPath = Folder() + "r.ref";
             // The reference layer is made active before the dot is registered, so that
             // SaveRefCommand has a figure to write.
             doc.OnLayerRef();
             doc.RegisterFigure(std::make_unique<CDot>(3, 4, 0, 1), 1, 0);
             doc.SaveRefCommand();
             return Told("描画データ書き込み正常終了");
         }},
        {"a result file", "calc.txt",
         [&] {
             return WriteResultFile((dir / "calc.txt").string(), "txt", columns, 0, 1, 0,
                                    resultOptions, {}, calcPrompts) == 1;
         }},
        {"a graph export", "graph.txt",
         [&] { return WriteGraphData(dir / "graph.txt", "txt", columns, graphSettings) == 1; }},
        {"a BMP image", "i.bmp", [&] { return Image()->SaveByType(dir / "i.bmp", 3, 1, 0) == 1; }},
        {"a JPEG image", "i.jpg", [&] { return Image()->SaveByType(dir / "i.jpg", 3, 2, 0) == 1; }},
        {"a TIFF image", "i.tif", [&] { return Image()->SaveByType(dir / "i.tif", 3, 3, 1) == 1; }},
        {"an AVI movie", "m.avi",
         [&] {
             CAviGraphWriter writer;
             const auto frame = Image();
             // Any step failing counts as a failed save. PushBitmap reports success with 0, and
             // the frame count is read only after Stop.
             if (!writer.Open(*frame, dir / "m.avi") || !writer.Run() ||
                 writer.PushBitmap(*frame) != 0)
                 return false;
             writer.Stop();
             return writer.FramesWritten() == 1;
         }},
    };
    const Case cases[] = {
        {"through a link", Situation::Link, false},
        {"through a link, with a backup", Situation::Link, true},
        {"with a second hard link", Situation::HardLink, false},
        {"with a second hard link, with a backup", Situation::HardLink, true},
        {"a file of nobody:nogroup saved by root", Situation::Nobody, false},
        {"a file of mode 0640", Situation::Mode0640, false},
        {"a read-only file, with a backup", Situation::ReadOnly, true},
    };
    for (const Writer& writer : writers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.what) + ", " + c.what);
            // chown to another owner needs root, so this case is skipped rather than failed for
            // other users.
            if (c.situation == Situation::Nobody && ::geteuid() != 0)
                continue;  // only root can give a file away
            // The link target lives in subfolder t. The backup swaps the extension, e.g. p.zvh
            // becomes p.bak and run-1.zvh becomes run-1.bak.
            const fs::path name = dir / writer.name, target = dir / "t" / writer.name,
                           second = dir / "second",
                           backup = fs::path(name).replace_extension(".bak");
            // The path whose bytes are read after the save. For a link this is the target,
            // otherwise the name itself.
            fs::path file = name;
            switch (c.situation) {
                case Situation::Link:
                    testsupport::WriteFile(target, "old");
                    // The link text is relative. Comparing it before and after catches a writer
                    // that swaps the link for a plain file or rewrites it as an absolute path.
                    fs::create_symlink(fs::path("t") / writer.name, name);
                    file = target;
                    break;
                case Situation::HardLink:
                    testsupport::WriteFile(name, "old");
                    ASSERT_EQ(::link(name.c_str(), second.c_str()), 0);
                    break;
                case Situation::Nobody:
                    testsupport::WriteFile(name, "old");
                    // Mode 0664 after the chown leaves root writing a file it does not own. Owner
                    // and group must still be the same ids afterwards.
                    ASSERT_EQ(::chown(name.c_str(), kNobody, kNobody), 0);
                    ASSERT_EQ(::chmod(name.c_str(), 0664), 0);
                    break;
                case Situation::Mode0640:
                    testsupport::WriteFile(name, "old");
                    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
                    break;
                case Situation::ReadOnly:
                    testsupport::WriteFile(name, "old");
                    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
                    break;
            }
            // Taken after the situation is built but before any backup request. The mode check
            // below compares against this state.
            const Status before = StatusOf(name);
            // What the file-exists question's backup answer asks for.
            if (c.backup)
                platform::RequestBackup(name, backup);
            // Clearing the messages here means the icon check only sees this save's messages.
            ui.Clear();

            EXPECT_TRUE(writer.save());
            const Status after = StatusOf(name);
            EXPECT_EQ(after.link, before.link);
            EXPECT_EQ(after.linkText, before.linkText);
            const std::string bytes = ReadFile(file);
            EXPECT_NE(bytes, "old");
            EXPECT_FALSE(bytes.empty());
            // The same inode at the name, a link count of 2, and equal bytes through the second
            // name show that the data went into the existing file, shared by both names.
            if (c.situation == Situation::HardLink) {
                EXPECT_EQ(after.inode, before.inode);
                EXPECT_EQ(after.links, 2u);
                EXPECT_EQ(ReadFile(second), bytes);
            }
            EXPECT_EQ(after.uid, before.uid);
            EXPECT_EQ(after.gid, before.gid);
            // With a backup the owner write bit is added to the saved file, while the backup keeps
            // the old mode. For example, a 0444 file saves as 0644 and its .bak stays 0444.
            EXPECT_EQ(after.mode, c.backup ? before.mode | S_IWUSR : before.mode);
            if (c.backup) {
                EXPECT_EQ(ReadFile(backup), "old");
                EXPECT_EQ(StatusOf(backup).mode, before.mode);
            } else {
                EXPECT_FALSE(fs::exists(backup));
            }
            // Any warning or error icon fails the case, and its text is printed.
            for (const auto& m : ui.messages)
                EXPECT_TRUE(m.icon == platform::Icon::Information ||
                            m.icon == platform::Icon::Question)
                    << m.text;

            // Everything in the folder is removed, including the t subfolder, so the next case
            // starts from an empty folder.
            for (const auto& e : fs::directory_iterator(dir.Path()))
                fs::remove_all(e.path());
        }
    }
}

// A point file the user owns in a folder the user cannot write: 上書き保存 writes it, as the
// platform does, instead of failing with "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。".
TEST_F(SaveIdentity, APointFileInAFolderTheUserCannotWriteIsSaved)
{
    const testsupport::PlainUser user = testsupport::UnprivilegedUser();
    // locked holds the point file; spare serves as the temporary folder for the save.
    const fs::path locked = dir / "locked", spare = dir / "spare", file = locked / "p.zvh";
    testsupport::WriteFile(file, "old");
    fs::create_directory(spare);
    // The user owns the file and so may rewrite it, but cannot add entries to locked once it is
    // set to 0555 below.
    ASSERT_EQ(::chown(file.c_str(), user.uid, user.gid), 0);
    // Sticky and writable by all, so the unprivileged user may create files in spare.
    ASSERT_EQ(::chmod(spare.c_str(), 01777), 0);
    // Mode 0755 lets the unprivileged user reach locked and spare inside the test folder.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    doc.m_strPointName = "p.zvh";
    doc.m_strPointDir = doc.m_strRefDir = locked.string() + "/";
    doc.m_strPointPath = file.string();
    doc.SetPointModified(1);
    ::setenv("TMPDIR", spare.c_str(), 1);
    // The lambda returns 1 when a save-failure message appears, 2 when the document is still
    // modified, and 0 when the save succeeded.
    const int result = testsupport::RunUnprivileged([&] {
        ui.Clear();
        doc.OnSavePointFile();
        for (const auto& m : ui.messages)
            if (m.text.find("保存に失敗") != std::string::npos)
                return 1;
        return doc.IsModified() ? 2 : 0;
    });
    ::unsetenv("TMPDIR");
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(result, 0);
    const std::string bytes = ReadFile(file);
    // f2.bmp comes from the fixture's rows, so finding it shows the new point data was written.
    EXPECT_NE(bytes.find("f2.bmp"), std::string::npos) << bytes;
    EXPECT_EQ(StatusOf(file).uid, user.uid);
    // Exactly one entry remains in locked, and spare is left empty. So no temporary or backup file
    // outlives the save in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(spare), fs::directory_iterator()), 0);
}
