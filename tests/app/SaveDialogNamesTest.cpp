// Every save dialog that opens with the file type of the last write, opened as a user opens it
// after a write of each type: its name box shows the dialog's own name, whatever that type is.
// Every file dialog lists its types as their texts give them, takes a typed wildcard, with or
// without a folder, as a filter of its list, and enters a typed folder; its answer button takes
// every typed name as Return does, and after a refusal the keyboard is back in the name box.

#include "AppFixture.h"
#include "InputListMenu.h"

#include "app/SubFrame.h"
#include "browser/BatchCalc.h"
#include "browser/BatchConvert.h"
#include "browser/BatchLinks.h"
#include "browser/ConvSettings.h"
#include "browser/FileDialogLogic.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "browser/ui/FileListView.h"
#include "calc/CalcSettings.h"
#include "calc/BendingPane.h"
#include "calc/CalcPrompts.h"
#include "calc/CalcV.h"
#include "calc/ResultWriter.h"
#include "calc/ui/CalcView.h"
#include "document/PointDocument.h"
#include "document/UpdateHints.h"
#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "graph/FftDialogRules.h"
#include "graph/GraphExport.h"
#include "graph/ui/FftDialogs.h"
#include "image/ArrangeRules.h"
#include "image/Dib.h"
#include "imageview/ImageSaver.h"
#include "imageview/ImageViewTestSupport.h"
#include "platform/Numbers.h"
#include "rowlist/RowItems.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "widgets/ui/DialogArrange.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OtherFileDialogs.h"
#include "widgets/ui/ResultFileDialog.h"
#include "widgets/ui/TemplateSize.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::WaitFor;

// A point file of one traced flagellum: an arc of 40 points.
void WritePointFile(const fs::path& path)
{
    std::string text = "[scale = 1]\r\n[nspan = 5]\r\ndata number    number of points\r\n";
    text += platform::Format("%10d     %10d [flagellum.bmp ]\r\n", 1, 40);
    for (int i = 0; i < 40; ++i) {
        const double t = 0.2 + 0.03 * i;
        text += platform::Format("%d: %d %d%s\r\n", i,
                                 static_cast<int>((300 + 40 * std::cos(t)) * 1000),
                                 static_cast<int>((300 + 40 * std::sin(t)) * 1000),
                                 i == 0    ? " B"
                                 : i == 39 ? " T"
                                           : "");
    }
    testsupport::WriteFile(path, text);
}

struct SaveDialogNames : AppFixture {
    CImageOutputSettings savedImageOutput = theImageOutput;
    CConversionOptions savedConversion = theConversionOptions;
    int savedSibling = g_bSiblingFormat;
    int savedMatrix = g_bOutput3DMatrix;

    void TearDown() override
    {
        AppFixture::TearDown();
        g_bOutput3DMatrix = savedMatrix;
        theImageOutput = savedImageOutput;
        theConversionOptions = savedConversion;
        g_bSiblingFormat = savedSibling;
    }

    CFinpView& InputList()
    {
        auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
        EXPECT_NE(list, nullptr);
        return *list;
    }

    // The input list shows `folder`'s files of `filter`.
    bool ListInputs(const fs::path& folder, const char* filter, int count)
    {
        CFinpView& list = InputList();
        const TextPair pair{folder.string() + "/", filter};
        Doc().m_strInputDir = pair.first;
        Doc().m_strInputFilter = pair.second;
        Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
        return WaitFor([&] { return !list.Model().Listing() && list.Model().rowCount() == count; });
    }

    // A command of the graph window, from its menu.
    void GraphCommand(int id)
    {
        CSubFrame& graph = *app->GraphFrame();
        graph.Actions().UpdateAll();
        QAction* action = graph.Actions().Action(id);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }

    bool FromInputListMenu(const char* sub, const char* item)
    {
        return testsupport::ChooseFromInputListMenu(InputList(), QString::fromUtf8(sub),
                                                    QString::fromUtf8(item));
    }
};

// A write that leaves a dialog's remembered file type; `type` is the type it leaves. `name`:
// the name the dialog then proposes, when the dialog's name follows the type.
struct Write {
    const char* what;
    std::function<void()> write;
    int type;
    const char* name = nullptr;
};

// A result file written by a calculation pane: the pane's options, then the writer, which
// keeps the layout it chose as the type of the next result dialog.
Write ResultWrite(const char* what, std::function<CCalcV*()> pane, const fs::path& folder,
                  const char* ext, int separator, int grid, int transpose, int type)
{
    return {
        what,
        [=] {
            CCalcV* p = pane();
            ASSERT_NE(p, nullptr);
            p->m_nSeparator = separator;
            p->m_b3DGrid = grid;
            p->m_bTranspose = transpose;
            const CalcColumnList columns{CCalcColumn("x", {1, 2, 3}), CCalcColumn("y", {4, 5, 6})};
            const fs::path path = folder / (std::string("written.") + ext);
            ASSERT_EQ(p->WriteResults(path.string(), ext, columns, 0, 1, 0), 1) << what;
            ASSERT_EQ(p->m_nLastLayout, type) << what;
        },
        type};
}

std::vector<Write> ResultWrites(const std::function<CCalcV*()>& pane, const fs::path& folder)
{
    return {ResultWrite(".dat values", pane, folder, "dat", SEP_TAB, 0, 0, LAYOUT_DAT_VALUES),
            ResultWrite(".txt columns", pane, folder, "txt", SEP_TAB, 0, 0, LAYOUT_COLUMNS),
            ResultWrite(".dat grid", pane, folder, "dat", SEP_TAB, 1, 0, LAYOUT_DAT_GRID),
            ResultWrite(".txt serial", pane, folder, "txt", SEP_SERIAL, 0, 0, LAYOUT_SERIAL),
            ResultWrite(".txt rows", pane, folder, "txt", SEP_TAB, 0, 1, LAYOUT_ROWS)};
}

}  // namespace

// Every save dialog given the type of the last write opens, after a write of each type, with
// its own name: the type box shows the remembered type, the name box the dialog's name
// (never that name with the type's extension, nor "name.*" after an all-files type).
TEST_F(SaveDialogNames, EverySaveDialogKeepsItsNameWhateverTheRememberedType)
{
    const fs::path points = dir / "points", frames = dir / "frames", out = dir / "written";
    for (const fs::path& folder : {points, frames, out})
        fs::create_directories(folder);
    WritePointFile(points / "a.zvh");
    WritePointFile(points / "b.zvh");
    for (const char* name : {"g0.tif", "g1.tif"})
        ASSERT_EQ(GreyImage(40, 36)->WriteTiff(frames / name, 1), 1);
    const fs::path bmp = dir / "cells.bmp";
    ASSERT_EQ(GreyImage(60, 40)->SaveByType(bmp, 1, kImageBmp, 1), 1);
    g_bSiblingFormat = 0;

    // The program with a traced flagellum's point file open and an image read; the result
    // dialogs open in `out`.
    Prepare({{"Version 1.0/DirHistCal_0", (out.string() + "/").c_str()}});
    ASSERT_TRUE(Start({QString::fromStdString((points / "a.zvh").string())}));
    Frame().resize(1400, 950);
    Frame().show();
    Spin(20);
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            d.FileNameEdit()->setText(QString::fromStdString(bmp.string()));
            d.accept();
        });
        Trigger(ID_IMAGE_READ);
    }
    // A dot on the reference layer, for the image measurement; a curve in the graph and an
    // image in the graph window's image pane.
    ASSERT_TRUE(Doc().RegisterFigure(std::make_unique<CDot>(5.0, 6.0, 0, 1), 0, 0));
    Doc().m_graphList.emplace_back(std::vector<GraphPoint>{{0, 1}, {1, 3}, {2, 2}}, 0, 0xFFFF);
    const auto paneImage = GreyImage(64, 64);
    Doc().UpdateAllViews(nullptr, HINT_DIBVIEW_NEW_IMAGE, paneImage.get());
    CSubFrame& graph = *app->GraphFrame();

    auto bendingPane = [this]() -> CCalcV* {
        return theBatchLinks.switchToCalcPane(kBatchBend, nullptr);
    };
    auto figurePane = [this]() -> CCalcV* {
        return theBatchLinks.switchToCalcPane(kBatchFigure, nullptr);
    };
    // The bending pane's Calculate over its ticked row, with its output form ("3d 形式
    // マトリックス" is 1, "そのまま" 4).
    auto calculate = [this](int trimming) {
        Trigger(ID_PANE_CALC);
        auto* pane = qobject_cast<CCalcView*>(Frame().ToolPaneWidget());
        ASSERT_NE(pane, nullptr);
        if (!pane->ControlAs<QCheckBox>(IDC_SELECT)->isChecked())
            pane->ControlAs<QCheckBox>(IDC_SELECT)->click();
        pane->ControlAs<QComboBox>(IDC_BEND_TRIMMING)->setCurrentIndex(trimming);
        pane->ControlAs<QComboBox>(IDC_REFERENCE_OPTION)->setCurrentIndex(3);  // 絶対(上から下)
        pane->ControlAs<QComboBox>(IDC_REFERENCE_ORIGIN)->setCurrentIndex(9);  // 絶対座標
        QTest::mouseClick(pane->ControlAs<QPushButton>(IDC_CALCULATE), Qt::LeftButton);
    };
    auto measure = [](bool matrix) {
        return [matrix](ModalScript& script) {
            script.Then<CDialogImageMeasure>([matrix](CDialogImageMeasure& d) {
                if (d.Check(1452)->isChecked() != matrix)
                    d.Check(1452)->click();  // "3D マトリックス形式"
                d.accept();
            });
        };
    };
    auto graphWrite = [&](const char* what, const char* ext, int separator, int layout, int type) {
        return Write{what,
                     [&graph, what, ext, separator, layout, out] {
                         graph.m_export.separator = separator;
                         graph.m_export.layout = layout;
                         const fs::path path = out / (std::string("graph.") + ext);
                         ASSERT_EQ(graph.ExportGraph(QString::fromStdString(path.string())), 1)
                             << what;
                     },
                     type};
    };
    auto remembered = [](const char* what, int* setting, int type, const char* name = nullptr) {
        return Write{what, [setting, type] { *setting = type; }, type, name};
    };

    struct Dialog {
        const char* what;
        std::function<bool()> prepare;             // what the dialog needs first
        std::vector<Write> writes;                 // each leaves a type
        std::function<void(ModalScript&)> before;  // dialogs that come first
        std::function<void()> open;                // as the user opens it
        const char* name;                          // its own name
    };
    const auto none = [](ModalScript&) {};
    const auto ready = [] { return true; };
    const auto listPoints = [&] { return ListInputs(points, "*.zvh", 2); };
    const auto listFrames = [&] { return ListInputs(frames, "*.tif", 2); };
    const std::vector<Write> imageWrites = {
        remembered("BMP", &theImageOutput.filterIndex, 1),
        remembered("JPEG", &theImageOutput.filterIndex, 2),
        remembered("TIFF", &theImageOutput.filterIndex, 3),
        remembered("all files", &theImageOutput.filterIndex, 4)};
    const std::vector<Dialog> dialogs = {
        {"graph export (グラフ > 書き出し)",
         ready,
         {graphWrite(".dat values", "dat", 2, 0, 1), graphWrite(".txt columns", "txt", 2, 0, 2),
          graphWrite(".dat grid", "dat", 2, 1, 3), graphWrite(".txt serial", "txt", 3, 0, 4)},
         none,
         [&] { GraphCommand(ID_GRAPH_EXPORT); },
         "profile.dat"},
        {"bending pane's result file", ready, ResultWrites(bendingPane, out), none,
         [&] { calculate(4); }, "calc.dat"},
        {"bending pane's result file, matrix form", ready, ResultWrites(bendingPane, out), none,
         [&] { calculate(1); }, "3D_calc.txt"},
        {"batch calculation's result file", listPoints, ResultWrites(bendingPane, out),
         [](ModalScript& script) {
             script.Then<CDialogBatchItems>([](CDialogBatchItems& d) { d.accept(); })
                 .Then<CDialogBatchParams>([](CDialogBatchParams& d) { d.accept(); });
         },
         [&] { ASSERT_TRUE(FromInputListMenu("全選択＋計算", "繊毛・鞭毛の屈曲")); }, "a_aaa.dat"},
        {"image measurement's result file", listFrames, ResultWrites(figurePane, out),
         measure(false),
         [&] { ASSERT_TRUE(FromInputListMenu("画像ファイル計測", "全選択＋計測")); }, "g0_1.dat"},
        {"image measurement's result file, matrix form", listFrames, ResultWrites(figurePane, out),
         measure(true), [&] { ASSERT_TRUE(FromInputListMenu("画像ファイル計測", "全選択＋計測")); },
         "3D_calc.txt"},
        {"FFT batch's result file", listFrames, ResultWrites(figurePane, out),
         [](ModalScript& script) {
             script.Then<CDialogFftSpectrum>([](CDialogFftSpectrum& d) {
                 if (d.Matrix3dCheck()->isChecked())
                     d.Matrix3dCheck()->click();
                 d.accept();
             });
         },
         [&] { ASSERT_TRUE(FromInputListMenu("FFT", "全選択　＋　FFT")); }, "g0_1.dat"},
        {"image save (イメージ > 書き込み)", ready, imageWrites, none,
         [&] { Trigger(ID_IMAGE_WRITE); }, "zvh.bmp"},
        {"graph window's image save (イメージ > 書き出し)", ready, imageWrites, none,
         [&] { GraphCommand(ID_DIB_WRITE); }, "zvh.bmp"},
        // The conversion proposes the first input's name with the type's extension.
        {"batch conversion (画像ファイル切り出し)",
         listFrames,
         {remembered("BMP", &theConversionOptions.OutputType, 1, "g_0.bmp"),
          remembered("JPEG", &theConversionOptions.OutputType, 2, "g_0.jpg"),
          remembered("TIFF", &theConversionOptions.OutputType, 3, "g_0.tif"),
          remembered("AVI", &theConversionOptions.OutputType, 4, "g_0.avi")},
         none,
         [&] { ASSERT_TRUE(FromInputListMenu("画像ファイル切り出し", "全選択＋切り出し")); },
         nullptr},
    };

    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.what);
        ASSERT_TRUE(dialog.prepare());
        for (const Write& write : dialog.writes) {
            SCOPED_TRACE(write.what);
            ASSERT_NO_FATAL_FAILURE(write.write());
            bool seen = false;
            ModalScript script;
            dialog.before(script);
            script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
                seen = true;
                // The batch calculation offers fewer types than its writer has layouts: a
                // layout past the last type leaves the first.
                const int types = static_cast<int>(d.nameFilters().size());
                EXPECT_EQ(d.FilterIndex(), write.type <= types ? write.type : 1);
                EXPECT_EQ(d.FileNameEdit()->text().toStdString(),
                          write.name ? write.name : dialog.name);
                QTest::keyClick(&d, Qt::Key_Escape);
            });
            ASSERT_NO_FATAL_FAILURE(dialog.open());
            ASSERT_TRUE(WaitFor([&] { return seen && !QApplication::activeModalWidget(); }))
                << (ui->messages.empty() ? std::string() : ui->messages.back().text);
            EXPECT_TRUE(WaitFor([&] { return !InputList().BatchRunning(); }));
        }
    }

    // Return after a write that left the all-files type writes the name shown.
    graph.m_export.separator = 3;
    ASSERT_EQ(graph.ExportGraph(QString::fromStdString((out / "serial.txt").string())), 1);
    {
        ModalScript script;
        script.Then<CFileDialogEx>([](CFileDialogEx& d) {
            EXPECT_EQ(d.FilterIndex(), 4);
            d.FileNameEdit()->setFocus();
            QTest::keyClick(d.FileNameEdit(), Qt::Key_Return);
        });
        GraphCommand(ID_GRAPH_EXPORT);
    }
    EXPECT_TRUE(fs::exists(out / "profile.dat"));
    EXPECT_FALSE(fs::exists(out / "profile.*"));

    for (const auto& m : ui->messages)
        if (m.text.rfind("グラフデータ書き込み正常終了", 0) != 0 &&
            m.text.find("items checked") == std::string::npos)
            ADD_FAILURE() << m.text;
}

namespace {

// Every file under `folder` (the files a dialog could have written or moved).
std::vector<std::string> FilesUnder(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

QString PathText(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// The folders names are typed in: mixed/ with its sub/, other/, and a folder that is not there.
struct TypingTree {
    fs::path tree, mixed, sub, other, missing;
};

// A file dialog of the program, opened as the user opens it.
struct FileDialogCase {
    const char* what;
    std::function<void()> open;
    // The filter text its list of types comes from; null for a dialog without one.
    const char* types;
    // Open dialogs that end by opening: the names typed in sub/ (where the "*.tif" filter hides
    // them) and the paths chosen; empty for the dialogs that end with Escape.
    QString hidden;
    QStringList chosen;
    // The starts of the messages besides the refusals of the missing folder: a question before
    // the dialog, a report after it.
    std::vector<std::string> others;
    // The dialogs that come before it and after it.
    std::function<void(ModalScript&)> before = {};
    std::function<void(ModalScript&)> after = {};
};

// A file dialog on the screen, driven from its name box and its answer button.
struct DialogAtHand {
    QFileDialog& d;
    QLineEdit* edit;
    QAbstractItemView* files;
    QAbstractButton* answer;
    QLabel* folderLine;  // null in a dialog without the folder line
    // The texts of the message boxes that came up (Qt's own among them); each was closed.
    std::vector<std::string>& boxes;

    // `text` typed over the name box's text, then Return or a click on the answer button.
    void Type(const QString& text, bool click) const
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        Answer(click, text);
    }

    // `text` typed wherever the keyboard is, over all of that field's text, then Return or a
    // click on the answer button.
    void TypeWhereTheKeyboardIs(const QString& text, bool click) const
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, text);
        if (click)
            Answer(true, text);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    void Answer(bool click, const QString& text) const
    {
        if (!click) {
            QTest::keyClick(edit, Qt::Key_Return);
            return;
        }
        EXPECT_TRUE(answer->isEnabled()) << "grey for " << text.toStdString();
        QTest::mouseClick(answer, Qt::LeftButton);
    }

    // The files listed (folders are always listed).
    QStringList Names() const
    {
        QStringList found;
        const QModelIndex root = files->rootIndex();
        for (int r = 0; r < files->model()->rowCount(root); ++r) {
            const QString name = files->model()->index(r, 0, root).data().toString();
            if (!QFileInfo(d.directory().filePath(name)).isDir())
                found << name;
        }
        found.sort();
        return found;
    }

    // The dialog lists `folder`, and says so on its folder line (cut to its width).
    void ExpectIn(const fs::path& folder) const
    {
        EXPECT_TRUE(WaitFor([&] { return d.directory() == QDir(PathText(folder)); }))
            << d.directory().absolutePath().toStdString();
        if (folderLine) {
            EXPECT_EQ(WholeText(*folderLine).toStdString(), folder.string() + "/");
        }
    }

    // The name box holds `text`, all of it selected, and the keyboard.
    void ExpectNameBoxWith(const QString& text) const
    {
        EXPECT_EQ(edit->text().toStdString(), text.toStdString());
        EXPECT_EQ(edit->selectedText().toStdString(), text.toStdString());
        EXPECT_TRUE(edit->hasFocus());
    }
};

}  // namespace

struct FileDialogTyping : SaveDialogNames {
    TypingTree t;
    std::vector<std::string> before;

    // The tree of folders and files, and the program with what every file dialog needs: a
    // reference drawing file to read, one to save, a curve for the graph export.
    void SetUp() override
    {
        SaveDialogNames::SetUp();
        t.tree = dir / "tree";
        t.mixed = t.tree / "mixed";
        t.sub = t.mixed / "sub";
        t.other = t.tree / "other";
        t.missing = t.tree / "nowhere";
        for (const fs::path& folder : {t.sub, t.other})
            fs::create_directories(folder);
        for (const fs::path& bmp : {t.mixed / "a.bmp", t.mixed / "b.bmp", t.sub / "s.bmp",
                                    t.sub / "t.bmp", t.other / "y.bmp"})
            ASSERT_TRUE(testsupport::WriteBlankBmp(bmp));
        for (const fs::path& tif : {t.mixed / "c.tif", t.sub / "u.tif", t.other / "x.tif"})
            ASSERT_EQ(GreyImage(20, 20)->WriteTiff(tif, 1), 1);
        WritePointFile(t.mixed / "d.zvh");
        WritePointFile(t.sub / "v.zvh");
        testsupport::WriteFile(t.mixed / "e.cfg", "[scale = 1]\r\n");
        testsupport::WriteFile(t.sub / "w.cfg", "[scale = 1]\r\n");

        ASSERT_TRUE(Start());
        Frame().resize(1400, 950);
        Frame().show();
        Spin(20);
        ASSERT_EQ(Doc().m_nActiveLayer, LAYER_REF);
        ASSERT_NE(Doc().RegisterFigure(std::make_unique<CDot>(5.0, 6.0, 0, 1), 0, 0), nullptr);
        ASSERT_TRUE(Doc().WriteReferenceDrawings((t.sub / "r.ref").string()));
        Doc().m_graphList.emplace_back(std::vector<GraphPoint>{{0, 1}, {1, 3}, {2, 2}}, 0, 0xFFFF);
        before = FilesUnder(t.tree);
    }

    // The bending pane's Calculate over its ticked rows, for `item`.
    void Calculate(int item)
    {
        Trigger(ID_PANE_CALC);
        auto* pane = qobject_cast<CCalcView*>(Frame().ToolPaneWidget());
        ASSERT_NE(pane, nullptr);
        if (!pane->ControlAs<QCheckBox>(IDC_SELECT)->isChecked())
            pane->ControlAs<QCheckBox>(IDC_SELECT)->click();
        pane->ControlAs<QRadioButton>(IDC_BEND_ITEM_TRACE + item)->click();
        QTest::mouseClick(pane->ControlAs<QPushButton>(IDC_CALCULATE), Qt::LeftButton);
    }

    // Every open and save dialog of the program, in an order in which each finds what it needs
    // (the point file read by the first serves the calculations).
    std::vector<FileDialogCase> EveryFileDialog()
    {
        auto* list = Frame().findChild<CZorvelView*>();
        EXPECT_NE(list, nullptr);
        // An open dialog that takes the one hidden file `name` of sub/ and reports `report`.
        auto read = [&](const char* what, std::function<void()> open, const char* types,
                        const char* name, std::vector<std::string> report) {
            return FileDialogCase{what, std::move(open),          types,
                                  name, {PathText(t.sub / name)}, std::move(report)};
        };
        auto command = [this](int id) { return [this, id] { Trigger(id); }; };
        auto fromList = [this](const fs::path& folder, const char* filter, int count,
                               const char* sub, const char* item) {
            return [=, this] {
                ASSERT_TRUE(ListInputs(folder, filter, count));
                ASSERT_TRUE(FromInputListMenu(sub, item));
            };
        };
        const auto convert =
            fromList(t.other, "*.tif", 1, "画像ファイル切り出し", "全選択＋切り出し");
        const std::string pointsRead = "データ読み込み正常終了\n";
        return {
            read("ファイル > 開く", command(ID_FILE_OPEN), kPointFileFilter, "v.zvh", {pointsRead}),
            read("ファイル > 追加読み込み", command(ID_FILE_ADD_POINTS), kPointFileFilter, "v.zvh",
                 {pointsRead}),
            read("ファイル > 追加読み込み；cfg も変更", command(ID_FILE_ADD_POINTS_CFG),
                 kPointFileFilter, "v.zvh", {pointsRead}),
            read("パラメーター > 読み込み", command(ID_CFG_READ), kParameterFileFilter, "w.cfg",
                 {"パラメーター読み込み正常終了"}),
            read("補助線 > 読み込み", command(ID_REF_READ), kRefFileFilter, "r.ref",
                 {"描画データ読み込み正常終了"}),
            read("イメージ > 読み込み", command(ID_IMAGE_READ), kImageFilter, "s.bmp", {}),
            read("the graph window's イメージ > 読み込み", [&] { GraphCommand(ID_DIB_READ); },
                 kImageFilter, "t.bmp", {}),
            // Backgrounds read would change what the later dialogs' commands report.
            {"減算用背景画像 - 読み込み", command(ID_BACKGROUND_LOAD), kImageFilter, {}, {}, {}},
            {"参照用背景画像 - 読み込み",
             command(ID_REFERENCE_BACKGROUND),
             kImageFilter,
             {},
             {},
             {}},
            {"adding image files (the Select Image row)",
             [list] {
                 int item = -1;
                 for (int i = 0; i < list->Logic().ItemCount(); ++i)
                     if (list->Logic().ItemRow(i)->m_strName == kSelectImageName)
                         item = i;
                 ASSERT_GE(item, 0);
                 const QModelIndex cell = list->model()->index(item, kColImage);
                 list->scrollTo(cell);
                 QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                                    list->visualRect(cell).center());
             },
             kImageFilesFilter,
             "\"s.bmp\" \"t.bmp\"",
             {PathText(t.sub / "s.bmp"), PathText(t.sub / "t.bmp")},
             {}},
            {"the bending pane's result file",
             [this] { Calculate(BEND_CURVATURE); },
             kResultFilter,
             {},
             {},
             {"3 items checked."}},
            // The bending pane's brightness of the opened file's traced flagellum, whose image
            // is not there: "Looking for <flagellum.bmp> ...".
            {"the calculation's search for a missing image",
             [this] { Calculate(BEND_BRIGHTNESS); },
             kImageFilesFilter,
             {},
             {},
             {"3 items checked.", "動画像ファイル／画像ファイル：\t\t\n\tflagellum.bmp\n"}},
            {"シェル > Plotra (looking for the program)",
             command(ID_SHELL_GRAPH),
             nullptr,
             {},
             {},
             {"<Plotra> not found!\n"}},
            {"ファイル > 名前を付けて保存", command(ID_FILE_SAVE_AS), kPointFileFilter, {}, {}, {}},
            {"ファイル > 分割保存", command(ID_FILE_SPLIT_SAVE), kPointFileFilter, {}, {}, {}},
            {"パラメーター > 名付けて保存",
             command(ID_CFG_SAVE_AS),
             kParameterFileFilter,
             {},
             {},
             {"このファイルはまだ更新されていません。"}},
            {"補助線 > 名付けて保存", command(ID_REF_SAVE_AS), kRefFileFilter, {}, {}, {}},
            {"イメージ > 書き込み", command(ID_IMAGE_WRITE), kImageFilter, {}, {}, {}},
            {"the graph window's イメージ > 書き出し",
             [&] { GraphCommand(ID_DIB_WRITE); },
             kImageFilter,
             {},
             {},
             {}},
            {"グラフ > 書き出し",
             [&] { GraphCommand(ID_GRAPH_EXPORT); },
             kGraphExportFilter,
             {},
             {},
             {}},
            {"batch calculation's result file (全選択＋計算 > 繊毛・鞭毛の屈曲)",
             fromList(t.mixed, "*.zvh", 1, "全選択＋計算", "繊毛・鞭毛の屈曲"),
             kBatchCalcFilter,
             {},
             {},
             {},
             [](ModalScript& script) {
                 script.Then<CDialogBatchItems>([](CDialogBatchItems& d) { d.accept(); })
                     .Then<CDialogBatchParams>([](CDialogBatchParams& d) { d.accept(); });
             }},
            {"image measurement's result file (画像ファイル計測 > 全選択＋計測)",
             fromList(t.other, "*.tif", 1, "画像ファイル計測", "全選択＋計測"),
             kResultFilter,
             {},
             {},
             {},
             [](ModalScript& script) {
                 script.Then<CDialogImageMeasure>([](CDialogImageMeasure& d) {
                     if (d.Check(1452)->isChecked())
                         d.Check(1452)->click();  // "3D マトリックス形式"
                     d.accept();
                 });
             }},
            {"FFT batch's result file (FFT > 全選択　＋　FFT)",
             fromList(t.other, "*.tif", 1, "FFT", "全選択　＋　FFT"),
             kResultFilter,
             {},
             {},
             {},
             [](ModalScript& script) {
                 script.Then<CDialogFftSpectrum>([](CDialogFftSpectrum& d) {
                     if (d.Matrix3dCheck()->isChecked())
                         d.Matrix3dCheck()->click();
                     d.accept();
                 });
             }},
            {"batch conversion (画像ファイル切り出し)", convert, kConvFilter, {}, {}, {}},
            // The conversion's trimming with the arrangement data from a file, which comes
            // after the conversion dialog and the arrangement options; the run's placement is
            // cancelled.
            {"the conversion's arrangement data (配置データ読み込み)",
             convert,
             kArrangeDataFilter,
             {},
             {},
             {},
             [&](ModalScript& script) {
                 script
                     .Then<CFileDialogConv>([&](CFileDialogConv& d) {
                         for (int check : {1256, 1510})  // トリミング, 配置データ
                             if (!d.Check(check)->isChecked())
                                 d.Check(check)->click();
                         d.setDirectory(PathText(dir.Path()));
                         QLineEdit* name = d.FileNameEdit();
                         name->setFocus(Qt::MouseFocusReason);
                         QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                         QTest::keyClicks(name, QStringLiteral("cut.bmp"));
                         QTest::mouseClick(AnswerButton(d), Qt::LeftButton);
                     })
                     .Then<CDialogArrangeOptions>([](CDialogArrangeOptions& d) {
                         auto* next = d.findChild<QPushButton*>(QStringLiteral("IDOK"));
                         ASSERT_NE(next, nullptr);
                         QTest::mouseClick(next, Qt::LeftButton);  // 次へ>>
                     });
             },
             [](ModalScript& script) {
                 // The run's progress window comes first, then the placement at its first frame.
                 script.Then<QWidget>([](QWidget&) {
                     CDialogResizePlace* place = nullptr;
                     ASSERT_TRUE(WaitFor([&] {
                         place =
                             qobject_cast<CDialogResizePlace*>(QApplication::activeModalWidget());
                         return place != nullptr;
                     }));
                     place->reject();
                 });
             }},
            {"減算用背景画像 - 書き込み",
             [this] {
                 Doc().m_pRefImage = GreyImage(20, 20);
                 Trigger(ID_BACKGROUND_SAVE);
             },
             kImageFilter,
             {},
             {},
             {}},
        };
    }

    // Every file dialog opened in turn and given to `drive`. Each lists its types as its filter
    // text names them; afterwards nothing under the tree has changed, no message box is left
    // unexpected, and the messages are the dialog's own and `missingReports` refusals of the
    // missing folder.
    void OnEveryFileDialog(int missingReports,
                           const std::function<void(DialogAtHand&, const FileDialogCase&)>& drive)
    {
        const std::string missingText =
            platform::Format(kMissingFolderMessage, (t.missing.string() + "/").c_str());
        for (const FileDialogCase& dialog : EveryFileDialog()) {
            SCOPED_TRACE(dialog.what);
            ui->messages.clear();
            bool seen = false;
            std::vector<std::string> boxes;
            ModalScript script;
            if (dialog.before)
                dialog.before(script);
            script.Then<QFileDialog>([&](QFileDialog& d) {
                seen = true;
                ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
                DialogAtHand at{d,
                                d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")),
                                d.findChild<QAbstractItemView*>(QStringLiteral("listView")),
                                AnswerButton(d),
                                d.findChild<QLabel*>(QStringLiteral("CurrentDir")),
                                boxes};
                ASSERT_TRUE(at.edit && at.files && at.answer);
                // The name box's completion list is a real display's matter (CompletionList,
                // on X): offscreen it takes the activation, and with it the name box's focus,
                // from the dialog, which then keeps the rows Qt's completion selected.
                at.edit->setCompleter(nullptr);
                if (dialog.types) {
                    auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                    ASSERT_NE(combo, nullptr);
                    QStringList shown, written;
                    for (int i = 0; i < combo->count(); ++i)
                        shown << combo->itemText(i);
                    for (const FileFilter& type : ParseFileFilter(dialog.types))
                        written << QString::fromStdString(type.description);
                    EXPECT_EQ(shown.join(" | ").toStdString(), written.join(" | ").toStdString());
                }
                QTimer boxWatch;
                boxWatch.setInterval(5);
                QObject::connect(&boxWatch, &QTimer::timeout, [&] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        boxes.push_back(box->text().toStdString());
                        box->reject();
                        // The window manager gives the dialog back its activation (the
                        // offscreen platform has none to do it).
                        d.activateWindow();
                    }
                });
                boxWatch.start();
                drive(at, dialog);
                // The dialogs after it, once it is answered: the boxes it showed are no steps.
                if (dialog.after)
                    dialog.after(script);
            });
            ASSERT_NO_FATAL_FAILURE(dialog.open());
            ASSERT_TRUE(WaitFor([&] { return seen && !QApplication::activeModalWidget(); }));
            EXPECT_TRUE(WaitFor([&] { return !InputList().BatchRunning(); }));
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            int missing = 0;
            std::string listed;
            std::vector<std::string> others;
            for (const auto& m : ui->messages) {
                if (m.text == missingText && m.icon == platform::Icon::Warning) {
                    ++missing;
                } else {
                    others.push_back(m.text);
                    listed += "[" + m.text + "] ";
                }
            }
            EXPECT_EQ(missing, missingReports);
            EXPECT_EQ(others.size(), dialog.others.size()) << listed;
            for (std::size_t i = 0; i < std::min(others.size(), dialog.others.size()); ++i)
                EXPECT_EQ(others[i].rfind(dialog.others[i], 0), 0u) << others[i];
            EXPECT_EQ(FilesUnder(t.tree), before);
        }
    }
};

// Every file dialog, opened as the user opens it, with names typed into its name box. A pattern
// ("*.bmp") lists the matching files only, with no word and the dialog open; a pattern typed with
// a folder (relative, from the folder shown, or absolute) goes to that folder first; a folder
// that does not exist is reported and the dialog stays where it was. The answer button takes each
// as Return does, and nothing is opened or written. Then an open dialog takes, with one click,
// names of files its filter hides; a save dialog ends with Escape.
TEST_F(FileDialogTyping, EveryFileDialogGoesToATypedPatternsFolderAndFiltersIt)
{
    // What is typed, how it is answered, and the folder and files then listed.
    const struct {
        QString typed;
        bool click;
        fs::path folder;
        QStringList files;
    } steps[] = {
        {PathText(t.mixed), false, t.mixed, {}},
        {"*.bmp", false, t.mixed, {"a.bmp", "b.bmp"}},
        {"*.tif", true, t.mixed, {"c.tif"}},
        {"sub/*.bmp", false, t.sub, {"s.bmp", "t.bmp"}},
        {"../../other/*.tif", true, t.other, {"x.tif"}},
        {PathText(t.sub / "*.bmp"), true, t.sub, {"s.bmp", "t.bmp"}},
        {PathText(t.mixed / "sub/../*.tif"), false, t.mixed, {"c.tif"}},
        {"sub/*.tif", true, t.sub, {"u.tif"}},
    };
    OnEveryFileDialog(2, [&](DialogAtHand& at, const FileDialogCase& dialog) {
        for (const auto& step : steps) {
            SCOPED_TRACE(step.typed.toStdString() + (step.click ? " and a click" : " and Return"));
            at.Type(step.typed, step.click);
            at.ExpectIn(step.folder);
            EXPECT_TRUE(WaitFor([&] { return step.files.isEmpty() || at.Names() == step.files; }))
                << at.Names().join(' ').toStdString();
            ASSERT_TRUE(at.d.isVisible());
            if (!step.files.isEmpty()) {
                EXPECT_EQ(at.edit->text(), QFileInfo(step.typed).fileName());
            }
            // The next name goes where this one went.
            EXPECT_TRUE(at.edit->hasFocus());
        }
        // A folder that does not exist, with Return and with a click.
        for (const bool click : {false, true}) {
            const QString typed = PathText(t.missing / "*.bmp");
            at.Type(typed, click);
            ASSERT_TRUE(at.d.isVisible());
            EXPECT_EQ(at.d.directory(), QDir(PathText(t.sub)));
            EXPECT_EQ(at.Names(), QStringList{"u.tif"});
            at.ExpectNameBoxWith(typed);
        }
        Shot(dialog.what);
        EXPECT_EQ(FilesUnder(t.tree), before);
        if (dialog.hidden.isEmpty()) {
            QTest::keyClick(at.edit, Qt::Key_Escape);
            return;
        }
        at.Type(dialog.hidden, true);
        EXPECT_FALSE(at.d.isVisible());
        EXPECT_EQ(at.d.result(), QDialog::Accepted);
        EXPECT_EQ(at.d.selectedFiles(), dialog.chosen);
    });
}

// Every file dialog, opened as the user opens it, with folder names typed into its name box: a
// plain name, a relative or an absolute path, with or without a trailing "/", each with Return
// and with a click on the answer button. Each enters that folder, empties the name box and keeps
// the keyboard there (Return again on the empty box does nothing); nothing is opened or written,
// whatever extension the dialog gives a typed name. A refusal sent by a click (a folder that is
// not there; in an open dialog a file that is not there) gives the keyboard back to the name box
// with the name selected, as Return does, so the next name typed goes there. All the while the
// answer button reads the dialog's own text ("保存", "選択", "実行"...), as a file name typed
// shows it: also with the name box empty or naming a folder.
TEST_F(FileDialogTyping, EveryFileDialogEntersATypedFolderAndEmptiesTheNameBox)
{
    const struct {
        QString typed;
        bool click;
        fs::path folder;
    } steps[] = {
        {PathText(t.mixed), false, t.mixed},
        {"sub", false, t.sub},
        {"..", true, t.mixed},
        {"sub", true, t.sub},
        {"../../other", false, t.other},
        {"../mixed/sub/", true, t.sub},
        {"..", false, t.mixed},
        {"sub/", false, t.sub},
        {PathText(t.other) + "/", true, t.other},
        {PathText(t.sub), true, t.sub},
    };
    OnEveryFileDialog(2, [&](DialogAtHand& at, const FileDialogCase& dialog) {
        // The dialog's own answer text, as a file name in the name box shows it.
        at.edit->setFocus();
        QTest::keyClick(at.edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(at.edit, QStringLiteral("zz.bmp"));
        QApplication::processEvents();
        const QString own = at.answer->text();
        auto expectOwnText = [&](const char* when) {
            EXPECT_TRUE(WaitFor([&] { return at.answer->text() == own; }))
                << when << ": " << at.answer->text().toStdString() << " for " << own.toStdString();
        };
        QTest::keyClick(at.edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(at.edit, Qt::Key_Delete);
        expectOwnText("the name box emptied");
        for (const auto& step : steps) {
            SCOPED_TRACE(step.typed.toStdString() + (step.click ? " and a click" : " and Return"));
            at.Type(step.typed, step.click);
            ASSERT_TRUE(at.d.isVisible());
            at.ExpectIn(step.folder);
            EXPECT_EQ(at.edit->text().toStdString(), "");
            EXPECT_TRUE(at.edit->hasFocus());
            expectOwnText("the folder entered");
            if (!step.click) {
                // Return again, on the emptied name box: nothing to open or write.
                QTest::keyClick(at.edit, Qt::Key_Return);
                ASSERT_TRUE(at.d.isVisible());
                at.ExpectIn(step.folder);
            }
            EXPECT_EQ(FilesUnder(t.tree), before);
        }
        // A folder's name typed and not yet answered.
        QTest::keyClicks(at.edit, QStringLiteral(".."));
        expectOwnText("a folder's name typed");
        Shot((std::string(dialog.what) + " with a folder typed").c_str());
        QTest::keyClick(at.edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(at.edit, Qt::Key_Delete);
        // A folder that is not there, typed as a folder with Return and with a file name and a
        // click: reported, the dialog stays where it was.
        for (const QString& typed : {PathText(t.missing) + "/", PathText(t.missing / "zz.bmp")}) {
            const bool click = typed.endsWith("zz.bmp");
            SCOPED_TRACE(typed.toStdString() + (click ? " and a click" : " and Return"));
            at.Type(typed, click);
            ASSERT_TRUE(at.d.isVisible());
            EXPECT_EQ(at.d.directory(), QDir(PathText(t.sub)));
            at.ExpectNameBoxWith(typed);
        }
        // The name typed next goes into the name box.
        at.TypeWhereTheKeyboardIs("..", false);
        ASSERT_TRUE(at.d.isVisible());
        at.ExpectIn(t.mixed);
        at.Type("sub", false);
        at.ExpectIn(t.sub);
        Shot(dialog.what);
        const bool opens = at.d.fileMode() == QFileDialog::ExistingFile ||
                           at.d.fileMode() == QFileDialog::ExistingFiles;
        if (opens) {
            // A file that is not there, sent by a click: the dialog's own box, then the
            // keyboard back in the name box.
            at.Type("zz.bmp", true);
            ASSERT_TRUE(at.d.isVisible());
            ASSERT_EQ(at.boxes.size(), 1u);
            EXPECT_NE(at.boxes.front().find("zz.bmp"), std::string::npos) << at.boxes.front();
            at.boxes.clear();
            EXPECT_TRUE(WaitFor([&] { return at.edit->hasFocus(); }));
            at.ExpectNameBoxWith("zz.bmp");
        }
        EXPECT_EQ(FilesUnder(t.tree), before);
        if (dialog.hidden.isEmpty()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            return;
        }
        ASSERT_TRUE(opens);
        at.TypeWhereTheKeyboardIs(dialog.hidden, false);
        EXPECT_FALSE(at.d.isVisible());
        EXPECT_EQ(at.d.result(), QDialog::Accepted);
        EXPECT_EQ(at.d.selectedFiles(), dialog.chosen);
    });
}
