// Measuring figures on still images, from start to point file and back, as a user does it in the
// program's window: a folder of BMP, TIFF and JPEG images typed into the file bar, its files
// made rows through the input list's menu, a row loaded by a double click, every drawing tool's
// figure drawn with the mouse at zoom 1.5 and registered with Space, the file saved, the program
// closed and started again, the file opened: the same rows and figures, and a save of it gives
// the same bytes.

#include "AppFixture.h"

#include "app/DialogBars.h"
#include "browser/ui/FileListView.h"
#include "document/ui/DialogRegister.h"
#include "figure/Element.h"
#include "figure/RecordingSurface.h"
#include "figure/ToolTable.h"
#include "imageview/ui/CiliaView.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "shell/ZoomSpeedBar.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/ViewRegistry.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using testsupport::WaitFor;

namespace {

constexpr double kZoom = 1.5;

struct ImagesEndToEnd : AppFixture {
    CCiliaView* Image() { return qobject_cast<CCiliaView*>(Frame().View(FrameView::ImageView)); }
    CZorvelView* Rows() { return qobject_cast<CZorvelView*>(Frame().View(FrameView::RowList)); }
    CFinpView* Inputs() { return Frame().findChild<CFinpView*>(QStringLiteral("InputFiles")); }

    void StartShown()
    {
        ASSERT_TRUE(Start());
        Frame().resize(1400, 950);
        Frame().show();
        QApplication::processEvents();
    }

    // The folder typed into the file bar and taken with its end-edit button.
    void TypeFolder(const fs::path& folder)
    {
        QComboBox* combo = Frame().FileBar()->FolderCombo();
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QString::fromStdString(folder.string()));
        Trigger(ID_END_EDIT);
    }

    // The right button on the input list, then `sub` > `item` of its menu.
    bool ChooseFromInputMenu(const QString& sub, const QString& item)
    {
        bool chosen = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* found = nullptr;
            for (QAction* a : menu->actions()) {
                if (sub.isEmpty() && !a->menu() && a->text() == item && !found)
                    found = a;
                if (!sub.isEmpty() && a->menu() && a->text() == sub)
                    for (QAction* b : a->menu()->actions())
                        if (b->text() == item)
                            found = b;
            }
            menu->close();
            if (found && found->isEnabled() && !chosen) {
                chosen = true;
                found->trigger();
            }
        });
        watch.start();
        QWidget* viewport = Inputs()->Report()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        return chosen;
    }

    // A double click on the name of a row in the row list.
    void DoubleClickRow(int row)
    {
        CZorvelView* list = Rows();
        const int column = list->horizontalHeader()->logicalIndex(0);
        const QRect r = list->visualRect(list->model()->index(row, column));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           QPoint(r.left() + 60, r.center().y()));
    }

    // Mouse events on the image view at a point of the view, or at an image point (column x,
    // row y) through the zoom.
    void MouseAt(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QWidget* viewport = Image()->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, keys);
        QApplication::sendEvent(viewport, &event);
    }
    void DragAt(QPointF from, QPointF to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        MouseAt(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, keys);
        MouseAt(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, keys);
        MouseAt(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, keys);
        MouseAt(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, keys);
        MouseAt(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, keys);
    }
    void Drag(QPointF from, QPointF to) { DragAt(from * kZoom, to * kZoom); }
    void Click(QPointF at) { Drag(at, at); }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(Image(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(Image(), &release);
    }

    // Save as / open through the program's file dialog, the name typed into it.
    void ChooseInFileDialog(int command, const fs::path& path)
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            d.FileNameEdit()->setText(QString::fromStdString(path.string()));
            d.accept();
        });
        Trigger(command);
    }

    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (const auto& row : Doc().m_rowList)
            names.push_back(row->m_strName);
        return names;
    }
};

// The rows of a point file: the lines after its header line, without line ends.
std::vector<std::string> RowLines(const fs::path& file)
{
    const std::string text = platform::DecodeText(testsupport::ReadFile(file));
    std::vector<std::string> lines;
    bool rows = false;
    for (std::string_view line : platform::SplitLines(text)) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (rows && !line.empty())
            lines.emplace_back(line);
        rows = rows || line == "data number    number of points";
    }
    return lines;
}

// How figures draw at the zoom: each one's kind with the lines and ellipses it draws, in view
// points. Figures that draw the same are the same figures to the user.
std::multiset<std::string> Drawing(const FigureList& figures)
{
    std::multiset<std::string> drawn;
    for (CElement* f : figures) {
        CRecordingSurface surface;
        f->DrawShape(surface, kZoom, nullptr);
        std::string s = std::to_string(f->GetKind());
        for (const CRecordingSurface::Line& line : surface.Lines())
            s += platform::Format(" %d,%d-%d,%d", line.from.x, line.from.y, line.to.x, line.to.y);
        for (const CRecordingSurface::Call& call : surface.CallsOf(CRecordingSurface::Op::Ellipse))
            s += platform::Format(" e%d,%d,%d,%d", call.rect.left, call.rect.top, call.rect.right,
                                  call.rect.bottom);
        drawn.insert(s);
    }
    return drawn;
}

std::string ParameterLine(const fs::path& file, const std::string& key)
{
    const std::string text = platform::DecodeText(testsupport::ReadFile(file));
    for (std::string_view line : platform::SplitLines(text))
        if (line.rfind("[" + key + " = ", 0) == 0)
            return std::string(line.substr(0, line.find(']') + 1));
    return {};
}

}  // namespace

TEST_F(ImagesEndToEnd, FolderRowsDrawnFiguresSaveQuitStartAgainOpen)
{
    REQUIRE_TOOL("convert");
    // Three 200 x 150 images of three types, made by an outside tool.
    const fs::path images = dir / "images";
    fs::create_directories(images);
    const std::vector<std::vector<std::string>> makes = {
        {"convert", "-size", "200x150", "gradient:black-white", "-type", "Grayscale",
         "BMP3:" + (images / "a.bmp").string()},
        {"convert", "-size", "200x150", "gradient:navy-orange", "-depth", "8", "-compress", "None",
         (images / "b.tif").string()},
        {"convert", "-size", "200x150", "radial-gradient:yellow-darkgreen", "-quality", "90",
         (images / "c.jpg").string()},
    };
    for (const auto& make : makes)
        ASSERT_EQ(testsupport::RunTool(make).exitCode, 0) << make.back();

    StartShown();
    ASSERT_NE(Image(), nullptr);
    ASSERT_NE(Rows(), nullptr);
    ASSERT_NE(Inputs(), nullptr);

    // The folder in the file bar: the input list shows its three images.
    TypeFolder(images);
    ASSERT_TRUE(WaitFor([&] {
        return !Inputs()->Model().Listing() && Inputs()->Model().rowCount() == 3;
    })) << Inputs()->Model().rowCount();
    // 全選択 + 格納: each image becomes a row (single-page TIFFs first).
    ASSERT_TRUE(ChooseFromInputMenu({}, QStringLiteral("全選択 + 格納")));
    ASSERT_EQ(RowNames(),
              (std::vector<std::string>{"b.tif", "a.bmp", "c.jpg", "Select Image", "No. Intval"}));

    // The JPEG row loaded by a double click, shown at x1.5 from the zoom bar.
    DoubleClickRow(2);
    ASSERT_EQ(Rows()->Logic().m_nLoadedRow, 2);
    ASSERT_NE(Image()->Cilia().GetDisplayedImage(), nullptr);
    Trigger(ID_ZOOM_PRESET_FIRST + ZoomIndexOf(kZoom));
    ASSERT_EQ(Image()->Cilia().Zoom(), kZoom);
    Image()->setFocus();
    // The figures go to the image's layer (the rows), chosen in the "Image Tool Lower" bar.
    auto* kindBar = static_cast<CImageToolLowerWnd*>(Frame().DialogBar(IDD_IMAGE_TOOL_LOWER));
    ASSERT_TRUE(kindBar->isVisible());
    QTest::mouseClick(kindBar->LayerButton(LAYER_BMP), Qt::LeftButton);
    ASSERT_EQ(Doc().m_nActiveLayer, LAYER_BMP);

    // Every drawing tool, from its button, drawn with the mouse (image points: column, row).
    Trigger(ID_FIG_DOT);
    Click({20, 30});
    Trigger(ID_FIG_LINE);
    Drag({40, 20}, {70, 60});
    Trigger(ID_FIG_BOX);
    Drag({100, 50}, {110, 54});
    Trigger(ID_FIG_ELLIPSE);
    Drag({150, 40}, {160, 60});
    Trigger(ID_FIG_TSHAPE);
    Drag({40, 100}, {50, 120});
    Trigger(ID_FIG_HSHAPE);
    Drag({100, 100}, {100, 120});
    // The H's second bar pulled out 20 pixels to the right, with Shift held so that it stays
    // across the first bar. The press is on the handle the H shows (its bar's end); the first
    // move takes hold of the second bar's handle where it lies, and the mouse's movement after
    // it pulls that handle.
    CElement* h = nullptr;
    for (CElement* f : Doc().m_visibleFigures)
        if (f->GetKind() == ID_FIG_HSHAPE)
            h = f;
    ASSERT_NE(h, nullptr);
    const ViewPoint handle = Image()->Cilia().Edit().HandlePointOf(h);
    MouseAt(QEvent::MouseMove, QPointF(handle.x, handle.y), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(Image()->Cilia().m_pPickedFigure, h);
    const QPointF from(handle.x, handle.y), to(handle.x + 20 * kZoom, handle.y);
    MouseAt(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    MouseAt(QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    MouseAt(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    MouseAt(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    MouseAt(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    Trigger(ID_FIG_CHAIN);
    Click({150, 100});
    Click({160, 110});
    Click({170, 104});
    Key(Qt::Key_Tab);

    // Space registers them; the first confirmation is told not to ask again.
    {
        ModalScript script;
        script.Then<CDialogRegisterConfirm>([](CDialogRegisterConfirm& d) {
            d.CheckBox()->setChecked(false);
            d.YesButton()->click();
        });
        Key(Qt::Key_Space);
    }
    const std::multiset<std::string> drawn = Drawing(Doc().m_visibleFigures);
    EXPECT_EQ(drawn.size(), 9u) << "a figure per point of the chain";

    const fs::path first = dir / "work" / "first.zvh";
    fs::create_directories(first.parent_path());
    ChooseInFileDialog(ID_FILE_SAVE_AS, first);
    ASSERT_TRUE(fs::exists(first));
    // Points are (row, column) x 1000. Above zoom 1 a view point stands for the image point half
    // a pixel before it (a displayed pixel's centre is the pixel), so each point is the image
    // point the mouse went to less 0.5. The box: its start, the middle of its lower side and its
    // corner; the ellipse: its surrounding box; the T-shape: the crossing, the stem's end and the
    // crossing plus the unturned size; the H-shape is made at the drag's first move (row 110),
    // its anchor halfway, its bar ending at row 120; its points are the anchor, the middle of the
    // second bar and the anchor plus (half bar, bar distance). Rows made from files carry their
    // field.
    const std::vector<std::string> expected = {
        "         0              0 [b.tif |0|]",
        "         1              0 [a.bmp |1|]",
        "         2             18 [c.jpg |2|]",
        "0: 29500 19500 d",  // Dot (20, 30)
        "1: 19500 39500 l",  // Line (40, 20) - (70, 60)
        "2: 59500 69500 L",
        "3: 49500 99500 x",  // Box (100, 50) - (110, 54)
        "4: 53500 99500",
        "5: 53500 109500 X",
        "6: 39500 149500 p",  // Ellipse (150, 40) - (160, 60)
        "7: 59500 149500",
        "8: 59500 159500 P",
        "9: 99500 39500 u",  // T-shape (40, 100) - (50, 120)
        "10: 119500 39500",
        "11: 119500 49500 U",
        "12: 104500 99500 h",  // H-shape (100, 100) - (100, 120), second bar 20 to the right
        "13: 104500 119500",
        "14: 119500 119500 H",
        "15: 99500 149500 c",  // Chain (150, 100), (160, 110), (170, 104)
        "16: 109500 159500",
        "17: 103500 169500 C",
    };
    EXPECT_EQ(RowLines(first), expected);
    EXPECT_EQ(ParameterLine(first, "Image_file_path"),
              "[Image_file_path = " + images.string() + "/]");
    const std::string firstBytes = testsupport::ReadFile(first);

    // Quit: nothing left to ask.
    ui->messages.clear();
    EXPECT_TRUE(Frame().close());
    EXPECT_TRUE(ui->messages.empty());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();

    // Started again with the settings of the close: the saved file is the first recent file.
    StartShown();
    EXPECT_EQ(AppState().m_recentFiles.Entries().at(0), first.string());
    ChooseInFileDialog(ID_FILE_OPEN, first);
    ASSERT_EQ(RowNames(),
              (std::vector<std::string>{"b.tif", "a.bmp", "c.jpg", "Select Image", "No. Intval"}));
    // The row's figures come back on its image as they were drawn.
    DoubleClickRow(2);
    ASSERT_EQ(Rows()->Logic().m_nLoadedRow, 2);
    ASSERT_NE(Image()->Cilia().GetDisplayedImage(), nullptr);
    EXPECT_EQ(Drawing(Doc().m_visibleFigures), drawn);
    std::multiset<int> kinds;
    for (CElement* f : Doc().m_visibleFigures)
        kinds.insert(f->GetKind());
    // (A chain is a figure per point.)
    EXPECT_EQ(kinds, (std::multiset<int>{ID_FIG_DOT, ID_FIG_LINE, ID_FIG_BOX, ID_FIG_ELLIPSE,
                                         ID_FIG_TSHAPE, ID_FIG_HSHAPE, ID_FIG_CHAIN, ID_FIG_CHAIN,
                                         ID_FIG_CHAIN}));

    // Saved again under another name: the same bytes.
    const fs::path second = dir / "work" / "second.zvh";
    ChooseInFileDialog(ID_FILE_SAVE_AS, second);
    EXPECT_EQ(testsupport::ReadFile(second), firstBytes);
}

// Images of a folder whose name the point file cannot hold (it would read back as another
// folder): choosing them from the input list adds no rows and says which folder; the images of
// a folder with an unclosed '[' are taken, and the folder reads back exactly after a save.
TEST_F(ImagesEndToEnd, FolderThePointFileCannotHoldIsRefusedByName)
{
    REQUIRE_TOOL("convert");
    const fs::path unfit = dir / "run]1";
    const fs::path fit = dir / "exp[2024-05";
    for (const fs::path& folder : {unfit, fit}) {
        fs::create_directories(folder);
        ASSERT_EQ(testsupport::RunTool({"convert", "-size", "20x10", "xc:gray50", "-type",
                                        "Grayscale", "BMP3:" + (folder / "a.bmp").string()})
                      .exitCode,
                  0);
    }
    StartShown();
    ASSERT_NE(Inputs(), nullptr);
    const std::vector<std::string> before = RowNames();

    TypeFolder(unfit);
    ASSERT_TRUE(
        WaitFor([&] { return !Inputs()->Model().Listing() && Inputs()->Model().rowCount() == 1; }));
    ui->messages.clear();
    ASSERT_TRUE(ChooseFromInputMenu({}, QStringLiteral("全選択 + 格納")));
    EXPECT_EQ(RowNames(), before);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(ui->messages[0].text.find((unfit / "").string()), std::string::npos)
        << ui->messages[0].text;
    EXPECT_NE(Doc().m_params.Image_file_path, (unfit / "").string());

    TypeFolder(fit);
    ASSERT_TRUE(
        WaitFor([&] { return !Inputs()->Model().Listing() && Inputs()->Model().rowCount() == 1; }));
    ui->messages.clear();
    ASSERT_TRUE(ChooseFromInputMenu({}, QStringLiteral("全選択 + 格納")));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(Doc().m_params.Image_file_path, (fit / "").string());
    const fs::path saved = dir / "fit.zvh";
    ASSERT_EQ(Doc().WritePointFile(saved.string(), nullptr, 0), 1);
    EXPECT_EQ(ParameterLine(saved, "Image_file_path"),
              "[Image_file_path = " + (fit / "").string() + "]");
}
