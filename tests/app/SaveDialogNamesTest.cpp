// Every save dialog that opens with the file type of the last write, opened as a user opens it
// after a write of each type: its name box shows the dialog's own name, whatever that type is.
// Every file dialog takes a typed wildcard, with or without a folder, as a filter of its list, and
// its answer button takes every typed name as Return does.

#include "AppFixture.h"
#include "InputListMenu.h"

#include "app/SubFrame.h"
#include "browser/BatchCalc.h"
#include "browser/BatchLinks.h"
#include "browser/ConvSettings.h"
#include "browser/FileDialogLogic.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "browser/ui/FileListView.h"
#include "calc/CalcSettings.h"
#include "calc/BendingPane.h"
#include "calc/CalcV.h"
#include "calc/ResultWriter.h"
#include "calc/ui/CalcView.h"
#include "document/UpdateHints.h"
#include "figure/Dot.h"
#include "graph/FftDialogRules.h"
#include "graph/ui/FftDialogs.h"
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

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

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

}  // namespace

// Every file dialog, opened as the user opens it, with names typed into its name box. A pattern
// ("*.bmp") lists the matching files only, with no word and the dialog open; a pattern typed with
// a folder (relative, from the folder shown, or absolute) goes to that folder first; a folder
// that does not exist is reported and the dialog stays where it was. The answer button takes each
// as Return does, and nothing is opened or written. Then an open dialog takes, with one click,
// names of files its filter hides; a save dialog ends with Escape.
TEST_F(SaveDialogNames, EveryFileDialogGoesToATypedPatternsFolderAndFiltersIt)
{
    const fs::path tree = dir / "tree", mixed = tree / "mixed", sub = mixed / "sub",
                   other = tree / "other";
    for (const fs::path& folder : {sub, other})
        fs::create_directories(folder);
    for (const fs::path& bmp :
         {mixed / "a.bmp", mixed / "b.bmp", sub / "s.bmp", sub / "t.bmp", other / "y.bmp"})
        ASSERT_TRUE(testsupport::WriteBlankBmp(bmp));
    for (const fs::path& tif : {mixed / "c.tif", sub / "u.tif", other / "x.tif"})
        ASSERT_EQ(GreyImage(20, 20)->WriteTiff(tif, 1), 1);
    WritePointFile(mixed / "d.zvh");
    WritePointFile(sub / "v.zvh");
    testsupport::WriteFile(mixed / "e.cfg", "[scale = 1]\r\n");
    testsupport::WriteFile(sub / "w.cfg", "[scale = 1]\r\n");
    const fs::path missing = tree / "nowhere", out = dir / "out";
    fs::create_directories(out);

    ASSERT_TRUE(Start());
    Frame().resize(1400, 950);
    Frame().show();
    Spin(20);
    auto* list = Frame().findChild<CZorvelView*>();
    ASSERT_NE(list, nullptr);
    // A reference drawing file, and one to save; a curve for the graph export.
    ASSERT_EQ(Doc().m_nActiveLayer, LAYER_REF);
    ASSERT_NE(Doc().RegisterFigure(std::make_unique<CDot>(5.0, 6.0, 0, 1), 0, 0), nullptr);
    ASSERT_TRUE(Doc().WriteReferenceDrawings((sub / "r.ref").string()));
    Doc().m_graphList.emplace_back(std::vector<GraphPoint>{{0, 1}, {1, 3}, {2, 2}}, 0, 0xFFFF);
    const std::vector<std::string> before = FilesUnder(tree);

    auto path = [](const fs::path& p) { return QString::fromStdString(p.string()); };
    struct Dialog {
        const char* what;
        std::function<void()> open;
        // Open dialogs: names the "*.tif" filter hides, typed and taken by a click, and the
        // paths chosen; empty for the dialogs that end with Escape.
        QString hidden;
        QStringList chosen;
        // The starts of the messages besides the two on the missing folder: a question before
        // the dialog, a report after it.
        std::vector<std::string> others;
        // The dialogs that come before it and after it.
        std::function<void(ModalScript&)> before = {};
        std::function<void(ModalScript&)> after = {};
    };
    // An open dialog that takes the one hidden file `name` of sub/ and reports `report`.
    auto read = [&](const char* what, std::function<void()> open, const char* name,
                    std::vector<std::string> report) {
        return Dialog{what, std::move(open), name, {path(sub / name)}, std::move(report)};
    };
    auto command = [this](int id) { return [this, id] { Trigger(id); }; };
    auto convert = [&] {
        ASSERT_TRUE(ListInputs(other, "*.tif", 1));
        ASSERT_TRUE(FromInputListMenu("画像ファイル切り出し", "全選択＋切り出し"));
    };
    const std::string pointsRead = "データ読み込み正常終了\n";
    const std::vector<Dialog> dialogs = {
        read("ファイル > 開く", command(ID_FILE_OPEN), "v.zvh", {pointsRead}),
        read("ファイル > 追加読み込み", command(ID_FILE_ADD_POINTS), "v.zvh", {pointsRead}),
        read("ファイル > 追加読み込み；cfg も変更", command(ID_FILE_ADD_POINTS_CFG), "v.zvh",
             {pointsRead}),
        read("パラメーター > 読み込み", command(ID_CFG_READ), "w.cfg",
             {"パラメーター読み込み正常終了"}),
        read("補助線 > 読み込み", command(ID_REF_READ), "r.ref", {"描画データ読み込み正常終了"}),
        read("イメージ > 読み込み", command(ID_IMAGE_READ), "s.bmp", {}),
        read("the graph window's イメージ > 読み込み", [&] { GraphCommand(ID_DIB_READ); }, "t.bmp",
             {}),
        {"adding image files (the Select Image row)",
         [&] {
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
         "\"s.bmp\" \"t.bmp\"",
         {path(sub / "s.bmp"), path(sub / "t.bmp")},
         {}},
        // The bending pane's brightness of the opened file's traced flagellum, whose image is
        // not there: "Looking for <flagellum.bmp> ...".
        {"the calculation's search for a missing image",
         [&] {
             Trigger(ID_PANE_CALC);
             auto* pane = qobject_cast<CCalcView*>(Frame().ToolPaneWidget());
             ASSERT_NE(pane, nullptr);
             if (!pane->ControlAs<QCheckBox>(IDC_SELECT)->isChecked())
                 pane->ControlAs<QCheckBox>(IDC_SELECT)->click();
             pane->ControlAs<QRadioButton>(IDC_BEND_ITEM_TRACE + BEND_BRIGHTNESS)->click();
             QTest::mouseClick(pane->ControlAs<QPushButton>(IDC_CALCULATE), Qt::LeftButton);
         },
         {},
         {},
         {"3 items checked.", "動画像ファイル／画像ファイル：\t\t\n\tflagellum.bmp\n"}},
        {"シェル > Plotra (looking for the program)",
         command(ID_SHELL_GRAPH),
         {},
         {},
         {"<Plotra> not found!\n"}},
        {"ファイル > 名前を付けて保存", command(ID_FILE_SAVE_AS), {}, {}, {}},
        {"ファイル > 分割保存", command(ID_FILE_SPLIT_SAVE), {}, {}, {}},
        {"パラメーター > 名付けて保存",
         command(ID_CFG_SAVE_AS),
         {},
         {},
         {"このファイルはまだ更新されていません。"}},
        {"補助線 > 名付けて保存", command(ID_REF_SAVE_AS), {}, {}, {}},
        {"イメージ > 書き込み", command(ID_IMAGE_WRITE), {}, {}, {}},
        {"グラフ > 書き出し", [&] { GraphCommand(ID_GRAPH_EXPORT); }, {}, {}, {}},
        {"batch conversion (画像ファイル切り出し)", convert, {}, {}, {}},
        // The conversion's trimming with the arrangement data from a file, which comes after
        // the conversion dialog and the arrangement options; the run's placement is cancelled.
        {"the conversion's arrangement data (配置データ読み込み)",
         convert,
         {},
         {},
         {},
         [&](ModalScript& script) {
             script
                 .Then<CFileDialogConv>([&](CFileDialogConv& d) {
                     for (int check : {1256, 1510})  // トリミング, 配置データ
                         if (!d.Check(check)->isChecked())
                             d.Check(check)->click();
                     d.setDirectory(path(out));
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
                     place = qobject_cast<CDialogResizePlace*>(QApplication::activeModalWidget());
                     return place != nullptr;
                 }));
                 place->reject();
             });
         }},
    };
    // What is typed, how it is answered, and the folder and files then listed.
    const struct {
        QString typed;
        bool click;
        fs::path folder;
        QStringList files;
    } steps[] = {
        {path(mixed), false, mixed, {}},
        {"*.bmp", false, mixed, {"a.bmp", "b.bmp"}},
        {"*.tif", true, mixed, {"c.tif"}},
        {"sub/*.bmp", false, sub, {"s.bmp", "t.bmp"}},
        {"../../other/*.tif", true, other, {"x.tif"}},
        {path(sub / "*.bmp"), true, sub, {"s.bmp", "t.bmp"}},
        {path(mixed / "sub/../*.tif"), false, mixed, {"c.tif"}},
        {"sub/*.tif", true, sub, {"u.tif"}},
    };
    const std::string missingText =
        platform::Format(kMissingFolderMessage, (missing.string() + "/").c_str());

    for (const Dialog& dialog : dialogs) {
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
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* files = d.findChild<QAbstractItemView*>(QStringLiteral("listView"));
            QAbstractButton* answer = AnswerButton(d);
            ASSERT_TRUE(edit && files && answer);
            // The name box's completion list is a real display's matter (CompletionList, on X):
            // offscreen it takes the activation, and with it the name box's focus, from the
            // dialog, which then keeps the rows Qt's completion selected.
            edit->setCompleter(nullptr);
            auto* folderLine = d.findChild<QLabel*>(QStringLiteral("CurrentDir"));
            // The files listed (folders are always listed).
            auto names = [&] {
                QStringList found;
                const QModelIndex root = files->rootIndex();
                for (int r = 0; r < files->model()->rowCount(root); ++r) {
                    const QString name = files->model()->index(r, 0, root).data().toString();
                    if (!QFileInfo(d.directory().filePath(name)).isDir())
                        found << name;
                }
                found.sort();
                return found;
            };
            // Any box that comes up (Qt's own "File not found" among them) is noted and closed.
            QTimer boxWatch;
            boxWatch.setInterval(5);
            QObject::connect(&boxWatch, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    boxes.push_back(box->text().toStdString());
                    box->reject();
                }
            });
            boxWatch.start();
            auto type = [&](const QString& text, bool click) {
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, text);
                if (!click) {
                    QTest::keyClick(edit, Qt::Key_Return);
                    return;
                }
                EXPECT_TRUE(answer->isEnabled()) << "grey for " << text.toStdString();
                QTest::mouseClick(answer, Qt::LeftButton);
            };
            for (const auto& step : steps) {
                SCOPED_TRACE(step.typed.toStdString() +
                             (step.click ? " and a click" : " and Return"));
                type(step.typed, step.click);
                EXPECT_TRUE(WaitFor([&] {
                    return d.directory() == QDir(path(step.folder)) &&
                           (step.files.isEmpty() || names() == step.files);
                })) << d.directory().absolutePath().toStdString()
                    << ": " << names().join(' ').toStdString();
                ASSERT_TRUE(d.isVisible());
                if (folderLine) {
                    EXPECT_EQ(folderLine->text(), path(step.folder) + "/");
                }
                if (!step.files.isEmpty()) {
                    EXPECT_EQ(edit->text(), QFileInfo(step.typed).fileName());
                }
                // The next name goes where this one went.
                EXPECT_TRUE(edit->hasFocus());
            }
            // A folder that does not exist, with Return and with a click.
            for (const bool click : {false, true}) {
                const QString typed = path(missing / "*.bmp");
                type(typed, click);
                ASSERT_TRUE(d.isVisible());
                EXPECT_EQ(d.directory(), QDir(path(sub)));
                EXPECT_EQ(names(), QStringList{"u.tif"});
                EXPECT_EQ(edit->text(), typed);
                EXPECT_TRUE(edit->hasFocus());
            }
            Shot(dialog.what);
            EXPECT_EQ(FilesUnder(tree), before);
            if (dialog.hidden.isEmpty()) {
                QTest::keyClick(edit, Qt::Key_Escape);
                return;
            }
            type(dialog.hidden, true);
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(d.selectedFiles(), dialog.chosen);
        });
        if (dialog.after)
            dialog.after(script);
        ASSERT_NO_FATAL_FAILURE(dialog.open());
        ASSERT_TRUE(WaitFor([&] { return seen && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(WaitFor([&] { return !InputList().BatchRunning(); }));
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        int missingReports = 0;
        std::vector<std::string> others;
        for (const auto& m : ui->messages) {
            if (m.text == missingText && m.icon == platform::Icon::Warning)
                ++missingReports;
            else
                others.push_back(m.text);
        }
        EXPECT_EQ(missingReports, 2);
        std::string listed;
        for (const std::string& text : others)
            listed += "[" + text + "] ";
        EXPECT_EQ(others.size(), dialog.others.size()) << listed;
        for (std::size_t i = 0; i < std::min(others.size(), dialog.others.size()); ++i)
            EXPECT_EQ(others[i].rfind(dialog.others[i], 0), 0u) << others[i];
        EXPECT_EQ(FilesUnder(tree), before);
    }
}
