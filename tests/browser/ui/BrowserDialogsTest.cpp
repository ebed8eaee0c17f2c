/*
 * Tests drive the application's file dialogs and its file-exists prompt through their Qt widgets,
 * using clicks, keystrokes and scripted answers to the modal boxes they raise. Each test builds
 * files in a temporary folder and opens a dialog with a ten-slot folder history. It then checks
 * what the dialog shows, what it hands back through PathName, FilterIndex and its public fields,
 * and how it reorders that history. A ModalScript in scope is given the action to run on the next
 * dialog of the named type, so it must exist before the call that opens that dialog.
 * ChooseFileType and ListedNames find the type combo and the file list by their object names.
 */
#include "browser/FileDialogLogic.h"
#include "document/PointDocument.h"
#include "document/ZorvelDoc.h"
#include "platform/AtomicFile.h"
#include "platform/Ui.h"
#include "browser/ui/BatchDialogs.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OverwriteDialog.h"

#include "support/KeyAnsweredBoxes.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::WaitFor;

namespace {

std::string Folder(const testsupport::TempDir& dir)
{
    // The trailing slash matches how history entries and the dialogs' shown paths end, so plain
    // string comparison works.
    return dir.Path().string() + "/";
}

QString Q(const fs::path& p)
{
    // Converts a path for comparison with the QStrings the dialogs return.
    return QString::fromStdString(p.string());
}

}  // namespace

TEST(OverwriteDialog, ShowsTheFileAndItsChoices)
{
    testsupport::TempDir dir;
    // 1234 bytes, so the size line must show the thousands separator as "1,234".
    testsupport::WriteFile(dir / "cell.bmp", std::string(1234, 'x'));
    CBackupOverwriteDialog backup;
    ASSERT_TRUE(backup.SetFileStatus("cell.bmp", Folder(dir)));
    EXPECT_EQ(backup.windowTitle(), "すでに同名のファイルがあります！　どうします？");
    // The folder is shown exactly as passed, including its trailing slash.
    EXPECT_EQ(backup.Shown("パス："), Q(dir.Path()) + "/");
    EXPECT_EQ(backup.Shown("ファイル："), "cell.bmp");
    EXPECT_EQ(backup.Shown("サイズ："), "1,234 バイト");
    EXPECT_EQ(backup.Shown("属性："), "Normal");
    EXPECT_FALSE(backup.Shown("更新日時：").isEmpty());
    EXPECT_EQ(backup.OverwriteButton()->text(), "上書き");
    EXPECT_EQ(backup.BackupButton()->text(), "バックアップファイルをつくって書出");
    EXPECT_EQ(backup.CancelButton()->text(), "ｷｬﾝｾﾙ");
    QStringList radios;
    for (QAbstractButton* b : backup.ExtensionGroup()->buttons())
        radios << b->text();
    EXPECT_EQ(radios, (QStringList{".BAK", ".$--", ".#--"}));
    // The first extension choice is checked when the dialog opens.
    EXPECT_TRUE(backup.ExtensionGroup()->button(0)->isChecked());

    // The plain dialog shares the overwrite label but gives its cancel button a different text.
    COverwriteDialog plain;
    ASSERT_TRUE(plain.SetFileStatus("cell.bmp", Folder(dir)));
    EXPECT_EQ(plain.OverwriteButton()->text(), "上書き");
    EXPECT_EQ(plain.CancelButton()->text(), "戻る");

    // Messages are recorded here instead of being shown, so the refusal below does not block the
    // test.
    platform::ScopedRecordingUi ui;
    fs::create_directory(dir / "sub");
    // A folder of that name is not a file the dialog accepts: SetFileStatus returns false and
    // reports kUnfitFileMessage once.
    EXPECT_FALSE(plain.SetFileStatus("sub", Folder(dir)));
    EXPECT_EQ(ui.messages.at(0).text, kUnfitFileMessage);
}

TEST(OverwriteDialog, OverwriteBackupOrCancel)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "cell.bmp", "old");
    // Removing owner write makes the file read-only, so the three blocks below can tell whether
    // the chosen button changed its permissions.
    fs::permissions(dir / "cell.bmp", fs::perms::owner_write, fs::perm_options::remove);
    {
        CBackupOverwriteDialog d;
        ASSERT_TRUE(d.SetFileStatus("cell.bmp", Folder(dir)));
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([](auto& d) { d.CancelButton()->click(); });
        EXPECT_EQ(d.exec(), QDialog::Rejected);
        // Cancel returns Rejected and leaves the file read-only.
        EXPECT_EQ(fs::status(dir / "cell.bmp").permissions() & fs::perms::owner_write,
                  fs::perms::none);
    }
    {
        CBackupOverwriteDialog d;
        ASSERT_TRUE(d.SetFileStatus("cell.bmp", Folder(dir)));
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([](auto& d) { d.OverwriteButton()->click(); });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
        // A read-only file is made writable so that it can be written.
        EXPECT_NE(fs::status(dir / "cell.bmp").permissions() & fs::perms::owner_write,
                  fs::perms::none);
    }
    {
        CBackupOverwriteDialog d;
        ASSERT_TRUE(d.SetFileStatus("cell.bmp", Folder(dir)));
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([](auto& d) {
            // Picks the second extension pattern, ".$--". With cell.bmp the backup is expected as
            // cell.$mp: the first character of the extension is replaced and the two dashes keep
            // "m" and "p".
            d.ExtensionGroup()->button(1)->click();
            d.BackupButton()->click();
        });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
        // Made by the save that follows.
        EXPECT_FALSE(fs::exists(dir / "cell.$mp"));
        // The backup choice made in the dialog takes effect at the next write of this path, which
        // keeps the old content in cell.$mp.
        ASSERT_TRUE(platform::AtomicWrite(dir / "cell.bmp", "new"));
        EXPECT_EQ(testsupport::ReadFile(dir / "cell.$mp"), "old");
    }
}

TEST(FileDialogEx, OpensInTheHistoryAndPromotesTheChosenFolder)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    // Ten slots, where an empty string marks a slot that is not in use.
    std::vector<std::string> history(10);
    history[0] = Folder(dir) + "a/";
    history[1] = Folder(dir) + "b/";
    CFileDialogEx dialog(0, "zvh", "run.zvh", CFileDialogEx::Mode::Save, kPointFileFilter, nullptr,
                         &history, "保存");
    // The dialog opens in history[0]. absolutePath has no trailing slash, so one is added before
    // comparing.
    EXPECT_EQ(dialog.directory().absolutePath() + "/", QString::fromStdString(history[0]));
    EXPECT_TRUE(dialog.history().contains(QString::fromStdString(history[1])));
    // The types as their texts give them, blanks and all.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    EXPECT_EQ(shown.join(" | ").toStdString(),
              "Point  files(*.zvh) | Point files(*.pnt) | All Files(*.*)");
    // The last constructor argument becomes the accept button's label.
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "保存");

    dialog.show();
    dialog.FileNameEdit()->setText(Q(dir / "b" / "run.zvh"));
    // Accepting a file in folder b moves b to the front and shifts a down one slot. history[2]
    // stays empty, so the promoted entry is moved rather than added a second time.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.PathName(), Q(dir / "b" / "run.zvh"));
    EXPECT_EQ(history[0], Folder(dir) + "b/");
    EXPECT_EQ(history[1], Folder(dir) + "a/");
    EXPECT_EQ(history[2], "");
}

TEST(FileDialogEx, AnExistingFileIsWrittenOverOnlyWhenTheUserAgrees)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "run.zvh", "old");
    std::vector<std::string> history(10);
    CFileDialogEx dialog(0, "zvh", "", CFileDialogEx::Mode::Save, kPointFileFilter, nullptr,
                         &history, "保存");
    dialog.show();
    {
        // "ｷｬﾝｾﾙ" in the file-exists dialog: the file dialog stays open, nothing promoted.
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([](auto& d) { d.CancelButton()->click(); });
        dialog.FileNameEdit()->setText(Q(dir / "run.zvh"));
        // In Save mode, accept on an existing file raises the prompt at once, inside this call,
        // which is why the script is set up first.
        dialog.accept();
    }
    EXPECT_TRUE(dialog.isVisible());
    // A cancelled prompt leaves the history untouched.
    EXPECT_EQ(history[0], "");
    {
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([](auto& d) { d.OverwriteButton()->click(); });
        // The edit still holds the path typed before, so this accept meets the same file and the
        // same prompt again.
        dialog.accept();
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // After an accepted save, the file's folder is promoted into history[0], trailing slash
    // included.
    EXPECT_EQ(history[0], Folder(dir));
    EXPECT_EQ(testsupport::ReadFile(dir / "run.zvh"), "old");  // the dialog itself writes nothing

    // Without the check (an open dialog) no question comes.
    CFileDialogEx open(1, "", "", CFileDialogEx::Mode::OpenExisting, kPointFileFilter, nullptr,
                       &history, "");
    open.show();
    open.FileNameEdit()->setText(Q(dir / "run.zvh"));
    open.accept();
    EXPECT_EQ(open.result(), QDialog::Accepted);
}

namespace {

// The file type chosen as a user does: the list of types opened from the keyboard, the wanted
// entry reached with the arrow keys and taken with Return.
void ChooseFileType(QFileDialog& dialog, const QString& type)
{
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    // findText gives -1 for a type that is absent. A failed ASSERT in a helper returns only from
    // the helper, so the caller's test goes on.
    const int wanted = combo->findText(type);
    ASSERT_GE(wanted, 0) << type.toStdString();
    combo->setFocus(Qt::TabFocusReason);
    // F4 opens a focused combo's popup list, as the keyboard user would.
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView* list = combo->view();
    // Keys are sent only once the popup is visible, waiting at most 5000 ms.
    ASSERT_TRUE(WaitFor([&] { return list->isVisible(); }, 5000));
    // Steps the highlighted row one key at a time in whichever direction reaches the wanted row.
    while (list->currentIndex().row() < wanted)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex().row() > wanted)
        QTest::keyClick(list, Qt::Key_Up);
    // Return takes the highlighted entry and closes the list. The check below confirms that it
    // became the combo's current entry.
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(combo->currentIndex(), wanted);
}

// What a dialog's file list shows in its folder, sorted.
QStringList ListedNames(const QAbstractItemView& files)
{
    QStringList names;
    // The view's root index is the folder on show, so its rows are the listed entries.
    const QModelIndex root = files.rootIndex();
    for (int r = 0; r < files.model()->rowCount(root); ++r)
        names << files.model()->index(r, 0, root).data().toString();
    // Sorted, because the order the model lists entries in is not what the tests compare.
    names.sort();
    return names;
}

}  // namespace

// Choosing a file type leaves the typed name as it is, unless the dialog is asked to give it
// the type's extension; a type without one ("All Files(*.*)") never changes it. The dialog's
// own habit of rewriting the extension does not get through, and OK takes the name shown.
TEST(FileDialogEx, ATypeChangeKeepsOrReplacesTheTypedExtension)
{
    struct Step {
        const char* type;
        const char* shown;
    };
    struct Case {
        int replace;
        std::vector<Step> steps;
        const char* accepted;
    };
    // Without replacement every step keeps "calc.txt". With replacement, the CSV type gives
    // "calc.csv", each "All Files" step keeps the name it had, and the text type turns it back
    // into "calc.txt".
    const Case cases[] = {
        {0,
         {{"CSV Files(*.csv)", "calc.txt"},
          {"All Files(*.*)", "calc.txt"},
          {"Text Files(*.txt)", "calc.txt"}},
         "calc.txt"},
        {1,
         {{"CSV Files(*.csv)", "calc.csv"},
          {"All Files(*.*)", "calc.csv"},
          {"All Files(*.*)", "calc.csv"},
          {"Text Files(*.txt)", "calc.txt"},
          {"All Files(*.*)", "calc.txt"}},
         "calc.txt"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        std::vector<std::string> history(10);
        history[0] = Folder(dir);
        // The filter string holds pairs of a shown text and its pattern, separated by "|" and
        // ended by "||".
        CFileDialogEx dialog(1, "", "", CFileDialogEx::Mode::Save,
                             "Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv|All Files(*.*)|*.*||",
                             nullptr, &history, "");
        // Set before show, so it governs every type change below.
        dialog.m_bReplaceExtension = c.replace;
        dialog.show();
        QLineEdit* edit = dialog.FileNameEdit();
        ASSERT_NE(edit, nullptr);
        edit->setFocus(Qt::MouseFocusReason);
        // Typed as key events, so the dialog's own handling of typed text runs as it would for a
        // user.
        QTest::keyClicks(edit, "calc.txt");
        for (const Step& step : c.steps) {
            ChooseFileType(dialog, QString::fromUtf8(step.type));
            EXPECT_EQ(edit->text().toStdString(), step.shown)
                << "replace " << c.replace << ", " << step.type;
        }
        // Return in the name edit accepts. The path is the name joined to history[0], the folder
        // the dialog opened in.
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << c.replace;
        EXPECT_EQ(dialog.PathName(), Q(dir / c.accepted));
    }
}

// Each type of a list is shown as its text gives it, and lists what its pattern matches, which
// is the pattern written after the text ("DIG98 rectangle(*.i2g)" lists "*i2g"); a type is
// chosen, preset and read back by its position.
TEST(FileDialogEx, EachTypeIsShownAsWrittenAndListsWhatItsPatternMatches)
{
    testsupport::TempDir dir;
    // "bi2g" has no dot, but it still matches the "*i2g" pattern, while "c.i1g" matches only the
    // frame type.
    for (const char* name : {"a.i2g", "bi2g", "c.i1g", "d.r", "e.bmp"})
        testsupport::WriteFile(dir / name, "x");
    std::vector<std::string> history(10);
    history[0] = Folder(dir);
    CFileDialogEx dialog(1, "", "", CFileDialogEx::Mode::OpenExisting, kImageFilesFilter, nullptr,
                         &history, "選択");
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    // Each combo row is compared with the parsed description at the same position, so both the
    // order and the count must agree with the written filter.
    const std::vector<FileFilter> written = ParseFileFilter(kImageFilesFilter);
    ASSERT_EQ(types->count(), static_cast<int>(written.size()));
    for (int i = 0; i < types->count(); ++i)
        EXPECT_EQ(types->itemText(i).toStdString(), written[i].description);
    dialog.show();
    auto* files = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(files, nullptr);
    auto listed = [files] { return ListedNames(*files); };
    struct Case {
        const char* type;
        int position;
        QStringList listed;
    };
    // Each position is the FilterIndex the dialog reports for that type, and it is the same value
    // SetFilterIndex takes below.
    const Case cases[] = {{"DIG98 rectangle(*.i2g)", 25, {"a.i2g", "bi2g"}},
                          {"DIG98 Frame(*.i1g)", 24, {"c.i1g"}},
                          {"Nexus6(*.r)", 26, {"d.r"}},
                          {"BMP(*.bmp)", 3, {"e.bmp"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ChooseFileType(dialog, QString::fromUtf8(c.type));
        EXPECT_EQ(dialog.FilterIndex(), c.position);
        // The file list is refilled after the type changes, so it is polled until it matches.
        EXPECT_TRUE(WaitFor([&] { return listed() == c.listed; }))
            << listed().join(' ').toStdString();
    }
    // A type preset by its position shows and lists the same.
    dialog.SetFilterIndex(25);
    EXPECT_EQ(types->currentText().toStdString(), "DIG98 rectangle(*.i2g)");
    EXPECT_EQ(dialog.FilterIndex(), 25);
    EXPECT_TRUE(WaitFor([&] {
        return listed() == QStringList({"a.i2g", "bi2g"});
    })) << listed().join(' ').toStdString();
}

// The conversion dialog gives the typed name the chosen type's extension; "All Files(*.*)"
// keeps the one it has, so no output is ever named with a "*".
TEST(FileDialogEx, TheConversionDialogNeverNamesAnOutputWithAStar)
{
    testsupport::TempDir dir;
    std::vector<std::string> history(10);
    history[0] = Folder(dir);
    // The dialog starts with a default output name, which the typed name replaces.
    CFileDialogConv dialog(QStringLiteral("abs_00000.bmp"), 1, nullptr, &history);
    dialog.show();
    QLineEdit* edit = dialog.FileNameEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::MouseFocusReason);
    // Selecting all first makes the typed name replace the default instead of being appended to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, "abs_star.tif");
    ChooseFileType(dialog, "All Files(*.*)");
    EXPECT_EQ(edit->text(), "abs_star.tif");
    // A type with an extension replaces ".tif" with ".jpg". The "All Files" choice after it keeps
    // ".jpg" rather than writing "*".
    ChooseFileType(dialog, "JPEG files(*.jpg)");
    EXPECT_EQ(edit->text(), "abs_star.jpg");
    ChooseFileType(dialog, "All Files(*.*)");
    EXPECT_EQ(edit->text(), "abs_star.jpg");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.PathName(), Q(dir / "abs_star.jpg"));
}

// A name typed with a wildcard is a pattern: Return lists the files it matches and keeps the
// dialog open, so that no file is ever written as "calc.*"; a plain name is then taken.
TEST(FileDialogEx, ANameWithAWildcardOnlyListsWhatItMatches)
{
    testsupport::TempDir dir;
    for (const char* name : {"calc.dat", "calc.txt", "other.txt"})
        testsupport::WriteFile(dir / name, "1\r\n");
    struct Case {
        const char* typed;
        QStringList listed;
    };
    const Case cases[] = {{"calc.*", {"calc.dat", "calc.txt"}},
                          {"*.txt", {"calc.txt", "other.txt"}},
                          {"c?lc.dat", {"calc.dat"}}};
    std::vector<std::string> history(10);
    history[0] = Folder(dir);
    CFileDialogEx dialog(0, "", "calc.dat", CFileDialogEx::Mode::Save,
                         "Text Files(*.txt)|*.txt|All Files(*.*)|*.*||", nullptr, &history, "");
    // Starts on "All Files" so that every file in the folder can be listed before any pattern is
    // typed.
    dialog.SetFilterIndex(2);
    dialog.show();
    dialog.activateWindow();
    // Key events must reach an active window, so the test waits for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* edit = dialog.FileNameEdit();
    ASSERT_NE(edit, nullptr);
    auto* files = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(files, nullptr);
    auto listed = [files] { return ListedNames(*files); };
    for (const Case& c : cases) {
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        // Return on a pattern only filters the list. The dialog stays open and the edit keeps the
        // pattern.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << c.typed;
        EXPECT_TRUE(WaitFor([&] { return listed() == c.listed; }, 5000))
            << c.typed << ": " << listed().join(' ').toStdString();
        EXPECT_EQ(edit->text(), c.typed);
    }
    edit->selectAll();
    // "new.txt" does not exist, so Return accepts without an overwrite prompt.
    QTest::keyClicks(edit, "new.txt");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.PathName(), Q(dir / "new.txt"));
}

TEST(FileDialogDsave, FramesPerFileAndFilesFollowEachOther)
{
    testsupport::TempDir dir;
    std::vector<std::string> history(10);
    history[0] = Folder(dir);
    CFileDialogDsave dialog(1, "zvh", "run.zvh", kPointFileFilter, nullptr, &history);
    // Set before show, which fills the total label and starts the frames edit at the total and the
    // file count at 1.
    dialog.m_nTotalFrames = 100;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Divide image data and save as...");
    EXPECT_EQ(dialog.TotalLabel()->text(), "The total number of frame lines is  100. ");
    EXPECT_EQ(dialog.FramesEdit()->text(), "100");
    EXPECT_EQ(dialog.FilesEdit()->text(), "1");
    dialog.FramesEdit()->setText("30");
    // setText alone does not emit editingFinished, so it is emitted here. The file count becomes
    // 100 frames at 30 per file, rounded up: 4.
    emit dialog.FramesEdit()->editingFinished();
    EXPECT_EQ(dialog.FilesEdit()->text(), "4");
    dialog.FilesEdit()->setText("3");
    // Going the other way, 100 frames over 3 files, rounded up, gives 34 frames per file.
    emit dialog.FilesEdit()->editingFinished();
    EXPECT_EQ(dialog.FramesEdit()->text(), "34");
    dialog.FileNameEdit()->setText(Q(dir / "run.zvh"));
    // Accepting stores both numbers in the public fields checked below.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nFramesPerFile, 34);
    EXPECT_EQ(dialog.m_nFileCount, 3);
    EXPECT_EQ(dialog.PathName(), Q(dir / "run.zvh"));
}

// An edit emptied and the Return pressed in it (the edit takes digits only, and nothing is no
// number): the data exchange's message once, the dialog stays with the numbers it had, and a
// number typed then is taken.
TEST(FileDialogDsave, AnEmptiedEntryIsRefusedOnSave)
{
    // Records the text of each message box and answers it, so a box does not block the test.
    KeyAnsweredBoxes boxes;
    testsupport::TempDir dir;
    std::vector<std::string> history(10);
    history[0] = Folder(dir);
    CFileDialogDsave dialog(1, "zvh", "run.zvh", kPointFileFilter, nullptr, &history);
    dialog.m_nTotalFrames = 100;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* frames = dialog.FramesEdit();
    QTest::mouseClick(frames, Qt::LeftButton);
    // Ctrl+A selects the whole entry and Delete empties it.
    QTest::keyClick(frames, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(frames, Qt::Key_Delete);
    QTest::keyClick(frames, Qt::Key_Return);
    // Exactly one message: the emptied entry is refused once, and nothing is accepted.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"整数を入力してください。"});
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The file count keeps the value it had before the entry was emptied.
    EXPECT_EQ(dialog.FilesEdit()->text(), "1");
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));  // back from the box
    // Cleared so that only boxes raised by the second attempt are counted.
    boxes.texts.clear();
    QTest::mouseClick(frames, Qt::LeftButton);
    // Typed into the now-empty edit. Return accepts, and 100 frames at 30 per file gives 4 files.
    QTest::keyClicks(frames, "30");
    QTest::keyClick(frames, Qt::Key_Return);
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nFramesPerFile, 30);
    EXPECT_EQ(dialog.m_nFileCount, 4);
    EXPECT_EQ(dialog.PathName(), Q(dir / "run.zvh"));
}

TEST(FileDialogDsave, ANumberTypedButNotConfirmedStillCoversEveryRow)
{
    testsupport::TempDir dir;
    std::vector<std::string> history(10);
    history[0] = Folder(dir);
    CFileDialogDsave dialog(1, "zvh", "run.zvh", kPointFileFilter, nullptr, &history);
    dialog.m_nTotalFrames = 10;
    dialog.show();
    // Frames per file typed, the files left at 1, then OK straight away.
    dialog.FramesEdit()->setText("2");
    dialog.FileNameEdit()->setText(Q(dir / "run.zvh"));
    // accept derives the count from the frames typed even though editingFinished never fired. Ten
    // frames at 2 per file gives 5 files rather than the stale 1.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nFramesPerFile, 2);
    EXPECT_EQ(dialog.m_nFileCount, 5);
}
