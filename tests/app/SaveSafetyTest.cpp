// What a save or an open must not lose, driven through the menus and dialogs as a user does: a
// save with a backup onto a full disk, a file holding a number no variable can hold, the
// reference-drawing file after the point file moved, the file names the document keeps, a
// read-only picture under "すべて上書き", a backup of another user's point file.

#include "AppFixture.h"
#include "InputListMenu.h"

#include "app/SubFrame.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/FileListView.h"
#include "document/UpdateHints.h"

#include "figure/Dot.h"
#include "figure/FigureArchive.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "imageview/ImageSaver.h"
#include "imageview/ImageViewTestSupport.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "widgets/ui/DialogTiffOptions.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OtherFileDialogs.h"
#include "widgets/ui/OverwriteDialog.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cfloat>
#include <filesystem>
#include <functional>
#include <span>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kHeader = "data number    number of points\r\n";

std::string Row(int number, const std::string& name)
{
    return platform::Format("%10d     %10d [%s]\r\n", number, 0, name.c_str());
}

// Types a full path into a file dialog's name box and presses Return.
void TypePath(CFileDialogEx& d, const fs::path& path)
{
    QLineEdit* name = d.FileNameEdit();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, QString::fromStdString(path.string()));
    // The first Return may only close the list of completions the typing opened.
    QTest::keyClick(name, Qt::Key_Return);
    if (d.isVisible())
        QTest::keyClick(name, Qt::Key_Return);
}

std::size_t FiguresIn(const fs::path& file)
{
    const std::string bytes = testsupport::ReadFile(file);
    platform::CArchive ar(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::vector<std::unique_ptr<CElement>> figures;
    ReadFigureList(ar, figures);
    return figures.size();
}

struct SaveSafety : AppFixture {
    void Show()
    {
        Frame().resize(1200, 850);
        Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    }
    void Choose(const char* menuTitle, int command) { ChooseMenuItem(menuTitle, command); }
    int RowsNamed(const std::string& name)
    {
        int n = 0;
        for (const auto& row : Doc().m_rowList)
            n += row->m_strName == name;
        return n;
    }
    // Runs `action` with the dialogs it opens answered by `script`, until all have come.
    void Answered(ModalScript& script, const std::function<void()>& action)
    {
        action();
        ASSERT_TRUE(testsupport::WaitFor([&] { return script.Pending() == 0; }));
        Spin(50);
    }
    // ファイル > 名前を付けて保存 onto `target`, answered バックアップファイルをつくって書出.
    void SaveAsWithBackup(const fs::path& target)
    {
        ui->QueueAnswer(
            platform::Answer::Yes);  // "まだ更新されていません。それでも、保存しますか？"
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) { TypePath(d, target); })
            .Then<CBackupOverwriteDialog>([](CBackupOverwriteDialog& d) {
                QTest::mouseClick(d.BackupButton(), Qt::LeftButton);
            });
        Answered(script, [&] { Choose("ﾌｧｲﾙ(&F)", ID_FILE_SAVE_AS); });
    }
    bool Told(const std::string& text) const
    {
        for (const auto& m : ui->messages)
            if (m.text == text)
                return true;
        return false;
    }
};

// The calling thread takes on `user` for the file system (the rights checked, the owner of what
// it makes) while this lives. Not a child process: the painting threads of the program's window
// system would not come along into it.
struct ActingAs {
    explicit ActingAs(const testsupport::PlainUser& user)
    {
        ::setfsgid(user.gid);
        ::setfsuid(user.uid);
    }
    ~ActingAs()
    {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;
};

}  // namespace

// ファイル > 名前を付けて保存 onto an existing file of a full disk, answered with
// バックアップファイルをつくって書出: the save fails, the file keeps its old bytes under its own
// name, no backup is left in its place, and the user is told what was kept.
TEST_F(SaveSafety, ABackupSaveOntoAFullDiskKeepsTheFileUnderItsName)
{
    testsupport::SmallFileSystem disk;
    REQUIRE_SMALL_FILE_SYSTEM(disk);
    const fs::path source = dir / "cells.zvh", target = disk / "target.zvh";
    const std::string old = "[scale = 3]\r\n" + kHeader + Row(1, "old.bmp ");
    testsupport::WriteFile(source,
                           "[scale = 2]\r\n" + kHeader + Row(1, "a.bmp ") + Row(2, "b.bmp "));
    testsupport::WriteFile(target, old);
    ASSERT_TRUE(Start({QString::fromStdString(source.string())}));
    Show();
    ASSERT_TRUE(disk.Fill());
    ui->messages.clear();
    SaveAsWithBackup(target);
    EXPECT_EQ(testsupport::ReadFile(target), old);
    EXPECT_FALSE(fs::exists(disk / "target.bak"));
    EXPECT_TRUE(Told(platform::Format(platform::kBackupNotMadeMessage, target.c_str(),
                                      (disk / "target.bak").c_str())));
    EXPECT_TRUE(Told("ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。\n" + target.string()));
    EXPECT_EQ(Doc().m_strPointPath, source.string());

    // With room on the disk the same choice makes the backup.
    fs::remove(disk / ".filler");
    SaveAsWithBackup(target);
    EXPECT_EQ(testsupport::ReadFile(disk / "target.bak"), old);
    EXPECT_NE(testsupport::ReadFile(target).find("b.bmp"), std::string::npos);
    EXPECT_EQ(Doc().m_strPointPath, target.string());
}

// Point files with numbers no double holds, opened with Ctrl+O and their paths typed. Where
// nothing bounds the key (`scale`) the file is refused with the line named, and the open document
// stays as it was; a clamped key takes its bound (a NaN its lower one) and the file opens with
// its rows.
TEST_F(SaveSafety, APointFileWithANumberNoDoubleHoldsIsRefusedUnlessItsKeyIsClamped)
{
    const fs::path good = dir / "good.zvh", bad = dir / "bad.zvh", clamped = dir / "clamped.zvh";
    testsupport::WriteFile(good, "[scale = 2]\r\n" + kHeader + Row(1, "a.bmp ") + Row(2, "b.bmp "));
    testsupport::WriteFile(bad, "[ds = 4]\r\n[scale = 1e400]\r\n" + kHeader + Row(1, "x.bmp "));
    testsupport::WriteFile(clamped, "[ds = nan]\r\n[framing_rate = 1e400]\r\n" + kHeader +
                                        Row(1, "x.bmp ") + Row(2, "y.bmp ") + Row(3, "z.bmp "));
    ASSERT_TRUE(Start({QString::fromStdString(good.string())}));
    Show();
    auto* rows = Frame().findChild<CZorvelView*>();
    ASSERT_NE(rows, nullptr);
    auto open = [&](const fs::path& path) {
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        rows->setFocus();
        ui->messages.clear();
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) { TypePath(d, path); });
        Answered(script, [&] { QTest::keyClick(rows, Qt::Key_O, Qt::ControlModifier); });
    };

    open(bad);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "不正なデータファイルです。\nat 2:\n [scale = 1e400]");
    EXPECT_EQ(Doc().m_strPointPath, good.string());
    EXPECT_EQ(Doc().m_params.scale, 2.0);
    EXPECT_EQ(Doc().m_params.ds, 1.0);
    ASSERT_EQ(Doc().m_rowList.size(), 4u);
    EXPECT_EQ(Doc().m_rowList[1]->m_strName, "b.bmp");

    open(clamped);
    for (const auto& m : ui->messages)
        EXPECT_EQ(m.text.find("不正なデータファイル"), std::string::npos) << m.text;
    EXPECT_EQ(Doc().m_strPointPath, clamped.string());
    EXPECT_EQ(Doc().m_params.ds, 0.001);
    EXPECT_EQ(Doc().m_params.framing_rate, DBL_MAX);
    ASSERT_EQ(Doc().m_rowList.size(), 5u);
    EXPECT_EQ(Doc().m_rowList[2]->m_strName, "z.bmp");
    EXPECT_EQ(rows->model()->rowCount(), 5);
}

// 補助線 > 名付けて保存 as fig.ref, the point file saved into another folder (fig.ref moves with
// it), one more reference figure, 補助線 > 上書き保存: the file-exists question for the moved
// file, answered 上書き, writes it in place; the list keeps one row for it.
TEST_F(SaveSafety, TheReferenceFileIsSavedWhereThePointFileTookIt)
{
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const fs::path points = dir / "a" / "p.zvh", ref = dir / "a" / "fig.ref",
                   moved = dir / "b" / "fig.ref", pointsB = dir / "b" / "p.zvh";
    testsupport::WriteFile(points, "[scale = 2]\r\n" + kHeader + Row(1, "a.bmp "));
    ASSERT_TRUE(Start({QString::fromStdString(points.string())}));
    Show();
    ASSERT_EQ(Doc().m_nActiveLayer, LAYER_REF);
    ASSERT_NE(Doc().RegisterFigure(std::make_unique<CDot>(5, 5, 0, 1), 0, 0), nullptr);
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) { TypePath(d, ref); });
        Answered(script, [&] { Choose("補助線", ID_REF_SAVE_AS); });
    }
    ASSERT_TRUE(fs::exists(ref));
    ASSERT_EQ(RowsNamed("*|fig.ref"), 1);
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) { TypePath(d, pointsB); });
        Answered(script, [&] { Choose("ﾌｧｲﾙ(&F)", ID_FILE_SAVE_AS); });
    }
    ASSERT_TRUE(fs::exists(moved));
    ASSERT_FALSE(fs::exists(ref));

    ASSERT_NE(Doc().RegisterFigure(std::make_unique<CDot>(9, 9, 0, 1), 0, 0), nullptr);
    {
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([&](CBackupOverwriteDialog& d) {
            EXPECT_EQ(d.Shown("パス："), QString::fromStdString((dir / "b").string() + "/"));
            EXPECT_EQ(d.Shown("ファイル："), "fig.ref");
            QTest::mouseClick(d.OverwriteButton(), Qt::LeftButton);
        });
        Answered(script, [&] { Choose("補助線", ID_REF_SAVE); });
    }
    EXPECT_EQ(FiguresIn(moved), 2u);
    EXPECT_EQ(RowsNamed("*|fig.ref"), 1);
    EXPECT_EQ(Doc().m_strRefPath, moved.string());
}

// Ctrl+S on a point file opened through a link (p.zvh → t/p.zvh), answered 上書き and then,
// with the file made read-only, バックアップファイルをつくって書出: the link stays a link, its
// target takes the new bytes each time and nothing is left beside it; the backup beside the
// link holds the bytes before, read-only as they were, and the file under the name is writable
// again.
TEST_F(SaveSafety, CtrlSOnALinkedPointFileWritesTheLinksTarget)
{
    const fs::path target = dir / "t" / "p.zvh", link = dir / "p.zvh", backup = dir / "p.bak";
    testsupport::WriteFile(target, "[scale = 2]\r\n" + kHeader + Row(1, "a.bmp "));
    fs::create_symlink("t/p.zvh", link);
    ASSERT_TRUE(Start({QString::fromStdString(link.string())}));
    Show();
    auto* rows = Frame().findChild<CZorvelView*>();
    ASSERT_NE(rows, nullptr);
    for (const bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "バックアップファイルをつくって書出" : "上書き");
        const std::string before = testsupport::ReadFile(target);
        if (withBackup)
            fs::permissions(target,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        rows->setFocus();
        ui->messages.clear();
        ui->QueueAnswer(platform::Answer::Yes);  // "まだ更新されていませんが、保存しますか?"
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([&](CBackupOverwriteDialog& d) {
            QTest::mouseClick(withBackup ? d.BackupButton() : d.OverwriteButton(), Qt::LeftButton);
        });
        Answered(script, [&] { QTest::keyClick(rows, Qt::Key_S, Qt::ControlModifier); });

        EXPECT_TRUE(
            Told(platform::Format("データ書き込み正常終了\n%d lines in\n%s\n", 131, link.c_str())))
            << (ui->messages.empty() ? "" : ui->messages.back().text);
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), "t/p.zvh");
        const std::string saved = testsupport::ReadFile(target);
        EXPECT_NE(saved.find("[scale = 2]"), std::string::npos);
        EXPECT_NE(saved.find("[zorvel_view_top_index = "), std::string::npos);
        EXPECT_NE(saved.find("a.bmp"), std::string::npos);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "t"), fs::directory_iterator()), 1);
        EXPECT_EQ(Doc().m_strPointPath, link.string());
        const fs::perms mode = fs::status(target).permissions();
        EXPECT_NE(mode & fs::perms::owner_write, fs::perms::none);
        if (withBackup) {
            EXPECT_EQ(testsupport::ReadFile(backup), before);
            EXPECT_FALSE(fs::is_symlink(backup));
            EXPECT_EQ(fs::status(backup).permissions() & fs::perms::owner_write, fs::perms::none);
        } else {
            EXPECT_FALSE(fs::exists(backup));
            EXPECT_NE(saved, before);
        }
    }
}

// パラメーター > 上書き保存 of q.cfg and 補助線 > 上書き保存 of fig.ref, answered 上書き while
// the files' folder goes away: the file cannot be opened for writing, and the user is told
// that, not that a save failed; nothing is written anywhere.
TEST_F(SaveSafety, AFileThatCannotBeOpenedForWritingIsToldSo)
{
    const fs::path folder = dir / "work", away = dir / "away";
    fs::create_directories(folder);
    const fs::path cfg = folder / "q.cfg", ref = folder / "fig.ref";
    testsupport::WriteFile(cfg, "[scale = 2]\r\n");
    ASSERT_TRUE(Start());
    Show();
    ASSERT_EQ(Doc().ReadParameterFile(cfg.string()), 1);
    Doc().SetActiveLayer(LAYER_REF);
    ASSERT_NE(Doc().RegisterFigure(std::make_unique<CDot>(5, 5, 0, 1), 0, 0), nullptr);
    ASSERT_TRUE(Doc().WriteReferenceDrawings(ref.string()));
    ASSERT_EQ(Doc().AddReferenceDrawings(ref.string(), 1), 1);
    ASSERT_EQ(Doc().m_strRefPath, ref.string());
    // A figure drawn after the read: the drawings have a change to save.
    ASSERT_NE(Doc().RegisterFigure(std::make_unique<CDot>(9, 9, 0, 1), 0, 0), nullptr);
    const std::string cfgBytes = testsupport::ReadFile(cfg);
    const std::string refBytes = testsupport::ReadFile(ref);

    const struct {
        const char* menu;
        int command;
        fs::path file;
    } saves[] = {{"パラメーター(&P)", ID_CFG_SAVE, cfg}, {"補助線", ID_REF_SAVE, ref}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.file.filename().string());
        ui->messages.clear();
        // "まだ更新されていませんが、保存しますか?" of the unchanged parameters
        if (save.command == ID_CFG_SAVE)
            ui->QueueAnswer(platform::Answer::Yes);
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([&](CBackupOverwriteDialog& d) {
            fs::rename(folder, away);
            QTest::mouseClick(d.OverwriteButton(), Qt::LeftButton);
        });
        Answered(script, [&] { Choose(save.menu, save.command); });
        EXPECT_TRUE(Told("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。\n" + save.file.string()));
        for (const auto& m : ui->messages)
            EXPECT_EQ(m.text.find("ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。"), std::string::npos) << m.text;
        EXPECT_FALSE(fs::exists(folder));
        fs::rename(away, folder);
        EXPECT_EQ(testsupport::ReadFile(cfg), cfgBytes);
        EXPECT_EQ(testsupport::ReadFile(ref), refBytes);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    }
}

// パラメーター > 上書き保存 of q.cfg (with and without a change) and 補助線 > 上書き保存 of
// fig.ref, chosen from the menus after both files were deleted: what is no longer there is not
// written, and nothing else happens: no dialog comes up, no file is made, nothing is said but
// the question about the unchanged parameters, which comes first.
TEST_F(SaveSafety, SavingOverADeletedParameterOrDrawingFileDoesNothing)
{
    const fs::path folder = dir / "work";
    fs::create_directories(folder);
    const fs::path cfg = folder / "q.cfg", ref = folder / "fig.ref";
    testsupport::WriteFile(cfg, "[scale = 2]\r\n");
    ASSERT_TRUE(Start());
    Show();
    {
        // Read as the user reads it: the panes show what was read.
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) { TypePath(d, cfg); });
        Answered(script, [&] { Choose("パラメーター(&P)", ID_CFG_READ); });
    }
    ASSERT_EQ(Doc().m_strCfgPath, cfg.string());
    Doc().SetActiveLayer(LAYER_REF);
    ASSERT_NE(Doc().RegisterFigure(std::make_unique<CDot>(5, 5, 0, 1), 0, 0), nullptr);
    ASSERT_TRUE(Doc().WriteReferenceDrawings(ref.string()));
    ASSERT_EQ(Doc().AddReferenceDrawings(ref.string(), 1), 1);
    ASSERT_NE(Doc().RegisterFigure(std::make_unique<CDot>(9, 9, 0, 1), 0, 0), nullptr);
    fs::remove(cfg);
    fs::remove(ref);

    const struct {
        const char* what;
        const char* menu;
        int command;
        int cfgModified;  // -1: the drawings
        std::vector<std::string> said;
    } saves[] = {
        {"unchanged parameters",
         "パラメーター(&P)",
         ID_CFG_SAVE,
         0,
         {"このファイル\n" + cfg.string() + "\nはまだ更新されていませんが、\n保存しますか?"}},
        {"changed parameters", "パラメーター(&P)", ID_CFG_SAVE, 1, {}},
        {"the drawings", "補助線", ID_REF_SAVE, -1, {}},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.what);
        if (save.cfgModified >= 0)
            Doc().SetCfgModified(save.cfgModified);
        ui->messages.clear();
        if (save.cfgModified == 0)
            ui->QueueAnswer(platform::Answer::Yes);
        std::vector<std::string> dialogs;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialogs.push_back(modal->metaObject()->className());
                modal->reject();
            }
        });
        watch.start();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        Choose(save.menu, save.command);
        Spin(100);
        watch.stop();
        EXPECT_TRUE(dialogs.empty()) << dialogs.front();
        std::vector<std::string> said;
        for (const auto& m : ui->messages)
            said.push_back(m.text);
        EXPECT_EQ(said, save.said);
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_EQ(Doc().m_strCfgPath, cfg.string());
        EXPECT_EQ(Doc().m_strRefPath, ref.string());
        if (save.cfgModified >= 0) {
            EXPECT_EQ(Doc().m_bCfgModified, save.cfgModified);
        }
    }
    EXPECT_TRUE(fs::is_empty(dir / "work"));
}

// イメージ > 書き込み onto a read-only ro.bmp of the user's own with "すべて上書き": that choice
// removes the old file first, which a read-only file refuses, so the picture and its mode stay
// and the user is told the save failed; nothing is left beside it.
TEST_F(SaveSafety, OverwriteAllKeepsAReadOnlyPicture)
{
    const fs::path cells = dir / "cells.bmp", readOnly = dir / "ro.bmp";
    ASSERT_EQ(GreyImage(60, 40, 90)->SaveByType(cells, 1, kImageBmp, 1), 1);
    ASSERT_EQ(GreyImage(30, 20, 200)->SaveByType(readOnly, 1, kImageBmp, 1), 1);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string old = testsupport::ReadFile(readOnly);
    ASSERT_TRUE(Start());
    Show();
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) { TypePath(d, cells); });
        Answered(script, [&] { Choose("イメージ(&I)", ID_IMAGE_READ); });
    }
    ui->messages.clear();
    {
        ModalScript script;
        script.Then<CFileDialogImage>([&](CFileDialogImage& d) {
            QAbstractButton* all = d.PolicyGroup()->button(0);
            ASSERT_EQ(all->text(), "すべて上書き");
            QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
            ASSERT_TRUE(all->isChecked());
            TypePath(d, readOnly);
        });
        Answered(script, [&] { Choose("イメージ(&I)", ID_IMAGE_WRITE); });
    }
    EXPECT_EQ(testsupport::ReadFile(readOnly), old);
    EXPECT_EQ(fs::status(readOnly).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。\n" + readOnly.string());
    EXPECT_EQ(ui->messages[0].icon, platform::Icon::Warning);
    for (const auto& e : fs::directory_iterator(dir.Path()))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// イメージ > 書き込み in the main window (BMP, JPEG, TIFF) and in the graph window, and a batch
// conversion, each onto a picture of another user's in that user's folder, run as a user
// without root's rights: the file cannot be replaced, so the user is told so by the file's name
// (the document's report of a file that could not be opened), the picture stays as it was and
// nothing is left beside it.
TEST_F(SaveSafety, APictureTheUserMayNotReplaceIsToldByItsName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a picture to a user other than the one saving";
    const testsupport::PlainUser user = testsupport::UnprivilegedUser();
    const fs::path cells = dir / "cells.bmp", frames = dir / "frames", theirs = dir / "theirs";
    fs::create_directories(frames);
    fs::create_directories(theirs);
    ASSERT_EQ(GreyImage(60, 40, 90)->SaveByType(cells, 1, kImageBmp, 1), 1);
    ASSERT_EQ(GreyImage(30, 20, 120)->SaveByType(frames / "f.bmp", 1, kImageBmp, 1), 1);
    for (const fs::path& p : {dir.Path(), frames, theirs})
        ASSERT_EQ(::chmod(p.c_str(), 0755), 0);
    for (const fs::path& p : {cells, frames / "f.bmp"})
        ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    const char* const names[] = {"pic.bmp", "pic.jpg", "pic.tif", "graph.bmp", "f_000.bmp"};
    for (const char* name : names) {
        testsupport::WriteFile(theirs / name, std::string("their picture ") + name);
        ASSERT_EQ(::chmod((theirs / name).c_str(), 0644), 0);
    }
    ASSERT_TRUE(Start());
    Show();
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) { TypePath(d, cells); });
        Answered(script, [&] { Choose("イメージ(&I)", ID_IMAGE_READ); });
    }
    const auto paneImage = GreyImage(48, 32, 70);
    Doc().UpdateAllViews(nullptr, HINT_DIBVIEW_NEW_IMAGE, paneImage.get());
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);

    // The image save dialog onto `target` with "すべて上書き"; TIFF asks its options.
    const auto imageSave = [&](const fs::path& target, const std::function<void()>& command) {
        ModalScript script;
        script.Then<CFileDialogImage>([&](CFileDialogImage& d) {
            QAbstractButton* all = d.PolicyGroup()->button(0);
            QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
            TypePath(d, target);
        });
        if (target.extension() == ".tif")
            script.Then<CDialogTiffOptions>([](CDialogTiffOptions& d) { d.accept(); });
        Answered(script, command);
    };
    const auto graphWrite = [&] {
        CSubFrame& graph = *app->GraphFrame();
        graph.Actions().UpdateAll();
        QAction* action = graph.Actions().Action(ID_DIB_WRITE);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    };
    const struct {
        const char* what;
        const char* name;
        std::function<void(const fs::path&)> save;
    } cases[] = {
        {"イメージ > 書き込み, BMP", "pic.bmp",
         [&](const fs::path& t) { imageSave(t, [&] { Choose("イメージ(&I)", ID_IMAGE_WRITE); }); }},
        {"イメージ > 書き込み, JPEG", "pic.jpg",
         [&](const fs::path& t) { imageSave(t, [&] { Choose("イメージ(&I)", ID_IMAGE_WRITE); }); }},
        {"イメージ > 書き込み, TIFF", "pic.tif",
         [&](const fs::path& t) { imageSave(t, [&] { Choose("イメージ(&I)", ID_IMAGE_WRITE); }); }},
        {"the graph window's イメージ > 書き出し", "graph.bmp",
         [&](const fs::path& t) { imageSave(t, graphWrite); }},
        {"画像ファイル切り出し > 全選択＋切り出し", "f_000.bmp",
         [&](const fs::path& t) {
             const TextPair pair{frames.string() + "/", "*.bmp"};
             Doc().m_strInputDir = pair.first;
             Doc().m_strInputFilter = pair.second;
             Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
             ASSERT_TRUE(testsupport::WaitFor(
                 [&] { return !list->Model().Listing() && list->Model().rowCount() == 1; }));
             ModalScript script;
             script.Then<CFileDialogConv>([&](CFileDialogConv& d) { TypePath(d, t); })
                 .Then<COverwriteDialog>([](COverwriteDialog& d) { d.accept(); });
             ASSERT_TRUE(testsupport::ChooseFromInputListMenu(
                 *list, QString::fromUtf8("画像ファイル切り出し"),
                 QString::fromUtf8("全選択＋切り出し")));
             ASSERT_TRUE(testsupport::WaitFor(
                 [&] { return !list->BatchRunning() && script.Pending() == 0; }));
             Spin(50);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = theirs / c.name;
        ui->messages.clear();
        {
            // The thread that runs the program takes on the user for the file system.
            const ActingAs actingAs(user);
            c.save(target);
        }
        // JPEG's 8-bit picture is forced to grey first (its own notice); then the one failure.
        std::vector<std::string> warnings;
        for (const auto& m : ui->messages)
            if (m.text.rfind("グレースケールへ強制変換", 0) != 0)
                warnings.push_back(m.text);
        EXPECT_EQ(warnings, std::vector<std::string>{"ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。\n" +
                                                     target.string()});
        EXPECT_EQ(testsupport::ReadFile(target), std::string("their picture ") + c.name);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(theirs), fs::directory_iterator()),
              std::ssize(names));
}

// Ctrl+S on a point file of another user's that the user may read but not write, in a folder of
// the user's own, answered バックアップファイルをつくって書出: saved as the platform saves it. The
// old file goes to the backup name as it is (its bytes, owner and mode), and the new bytes are a
// file of the user's own under the name; the user hears only that the save went well.
TEST_F(SaveSafety, ABackupSaveOfAnotherUsersPointFileInTheUsersFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the point file to a user other than the one saving";
    const testsupport::PlainUser user = testsupport::UnprivilegedUser();
    const fs::path mine = dir / "mine", file = mine / "p.zvh", backup = mine / "p.bak";
    fs::create_directory(mine);
    const std::string old = "[scale = 2]\r\n" + kHeader + Row(1, "a.bmp ");
    testsupport::WriteFile(file, old);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(::chown(mine.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_TRUE(Start({QString::fromStdString(file.string())}));
    Show();
    auto* rows = Frame().findChild<CZorvelView*>();
    ASSERT_NE(rows, nullptr);
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    rows->setFocus();

    // The save as that user: the thread that runs the program takes on the user for the file
    // system (the rights checked, the owner of what it makes). Not a child process: the painting
    // threads of the program's window system would not come along into it.
    // 0 saved and told so, 1 a warning, 2 no word of success, 3 the question never came
    const int result = [&] {
        const ActingAs actingAs(user);
        ui->messages.clear();
        ui->QueueAnswer(platform::Answer::Yes);  // "まだ更新されていませんが、保存しますか?"
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([&](CBackupOverwriteDialog& d) {
            QTest::mouseClick(d.BackupButton(), Qt::LeftButton);
        });
        QTest::keyClick(rows, Qt::Key_S, Qt::ControlModifier);
        if (!testsupport::WaitFor([&] { return script.Pending() == 0; }))
            return 3;
        Spin(50);
        bool told = false;
        for (const auto& m : ui->messages) {
            if (m.icon == platform::Icon::Warning) {
                std::fprintf(stderr, "told: %s\n", m.text.c_str());
                return 1;
            }
            told = told || m.text.rfind("データ書き込み正常終了\n", 0) == 0;
        }
        return told ? 0 : 2;
    }();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(testsupport::ReadFile(backup), old);
    struct stat kept {};
    ASSERT_EQ(::stat(backup.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, before.st_ino);
    EXPECT_EQ(kept.st_uid, before.st_uid);
    EXPECT_EQ(kept.st_mode, before.st_mode);
    const std::string saved = testsupport::ReadFile(file);
    EXPECT_NE(saved.find("[zorvel_view_top_index = "), std::string::npos) << saved;
    EXPECT_NE(saved.find("a.bmp"), std::string::npos);
    struct stat made {};
    ASSERT_EQ(::stat(file.c_str(), &made), 0);
    EXPECT_EQ(made.st_uid, user.uid);
    EXPECT_EQ(made.st_mode & 07777, 0644u);
    EXPECT_EQ(std::distance(fs::directory_iterator(mine), fs::directory_iterator()), 2);
}
