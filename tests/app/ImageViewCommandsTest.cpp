// The image view's commands where a user reaches them in the main window: the right-button
// menus over figures and the stamp, the tracking pane's scan box in Select & Move, the output
// reference image of イメージ > 参照用背景画像 - 読み込み with the processing pane's operation,
// the subtraction background of 減算用背景画像 - 読み込み with the panes' "背景減算", the
// measurements on figures, the FFT of the shown image in the graph window, and the paint brush
// bar ("Image Tool Upper") as the view feeds it: its first paint colour, the pixel under the
// mouse, the customised figure and the eye drop.

#include "AppFixture.h"

#include "app/DialogBars.h"
#include "app/SubFrame.h"
#include "app/ToolBars.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/FileListView.h"
#include "calc/CalcV.h"
#include "calc/FigurePane.h"
#include "calc/ui/CalcViewD.h"
#include "document/RowRecord.h"
#include "document/UpdateHints.h"
#include "document/ParamRecord.h"
#include "figure/Box.h"
#include "figure/ChainStereo.h"
#include "figure/Dot.h"
#include "figure/Element.h"
#include "figure/Ellipse.h"
#include "figure/Hshape.h"
#include "figure/Line.h"
#include "figure/ToolTable.h"
#include "figure/Tshape.h"
#include "graph/FftDialogRules.h"
#include "graph/FigureAnalysis.h"
#include "graph/ui/FftDialogs.h"
#include "graph/ui/GraphViews.h"
#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "image/ui/ProcessView.h"
#include "image/ui/ToneView.h"
#include "imagepanes/ProcessLogic.h"
#include "imagepanes/ToneLogic.h"
#include "imageview/CanvasBrushes.h"
#include "imageview/ImageSaver.h"
#include "imageview/ImageViewTestSupport.h"
#include "imageview/ui/CiliaView.h"
#include "platform/Numbers.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "shell/PaneSwitcher.h"
#include "widgets/ui/ControlBinder.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OtherFileDialogs.h"
#include "widgets/ui/ResultFileDialog.h"
#include "widgets/ui/ViewRegistry.h"

#include "InputListMenu.h"
#include "support/KeyAnsweredBoxes.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::vector<std::unique_ptr<CElement>> Single(std::unique_ptr<CElement> figure)
{
    std::vector<std::unique_ptr<CElement>> figures;
    figures.push_back(std::move(figure));
    return figures;
}

struct ImageViewCommands : AppFixture {
    CProcessSettings savedProcess = theProcessSettings;
    CProcessParams savedParams = theProcessParams;
    int savedWindow = g_nFftWindow;
    int savedInverted = theRGBquad.m_inverted;
    int savedMapPixels = theRGBquad.m_mapPixels;
    int savedShowOriginal = theRGBquad.m_showOriginal;

    void TearDown() override
    {
        AppFixture::TearDown();
        ClearViewFactories();
        theProcessSettings = savedProcess;
        theProcessParams = savedParams;
        g_nFftWindow = savedWindow;
        theRGBquad.m_inverted = savedInverted;
        theRGBquad.m_mapPixels = savedMapPixels;
        theRGBquad.m_showOriginal = savedShowOriginal;
    }

    // Clicks a check box or a radio button of the tool pane of kind `pane`, shown first.
    void ClickPaneButton(int pane, const char* kind, int id)
    {
        Trigger(FindPaneKind(pane)->command);
        Spin(20);
        auto* button = Frame().ToolPaneWidget()->findChild<QAbstractButton*>(
            QStringLiteral("%1%2").arg(QString::fromUtf8(kind)).arg(id));
        ASSERT_NE(button, nullptr) << kind << id;
        // On the indicator: a radio button is wider than its short label.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        Spin(20);
    }
    // What the image view paints at a client point (zoom 1, not scrolled).
    static QRgb Painted(CCiliaView& view, int x, int y)
    {
        view.viewport()->repaint();
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(x, y);
    }

    // The program shown, so that its popups come up.
    CCiliaView& StartShown()
    {
        EXPECT_TRUE(Start());
        Frame().resize(1200, 900);
        Frame().show();
        Spin(20);
        auto* view = Frame().findChild<CCiliaView*>(QStringLiteral("ImageView"));
        EXPECT_NE(view, nullptr);
        return *view;
    }

    // An 8-bit grey BMP file of the test pattern (or of one value).
    fs::path Bmp(const char* name, int width, int height, int fill = -1)
    {
        const fs::path path = dir / name;
        EXPECT_EQ(GreyImage(width, height, fill)->SaveByType(path, 1, kImageBmp, 1), 1);
        return path;
    }

    // A command that opens the program's file dialog, answered with `path`.
    void TriggerWithFile(int command, const fs::path& path, const char* title)
    {
        ModalScript script;
        script.Then<CFileDialogEx>([path, title](CFileDialogEx& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), title);
            d.FileNameEdit()->setText(QString::fromStdString(path.string()));
            d.accept();
        });
        Trigger(command);
    }

    static void Mouse(CCiliaView& view, QEvent::Type type, ViewPoint logical,
                      Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPointF at(logical.x - view.horizontalScrollBar()->value(),
                         logical.y - view.verticalScrollBar()->value());
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    static void Drag(CCiliaView& view, ViewPoint from, ViewPoint to)
    {
        Mouse(view, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        Mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(view, QEvent::MouseMove, {(from.x + to.x) / 2, (from.y + to.y) / 2}, Qt::NoButton,
              Qt::LeftButton);
        Mouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // A right click; the popup it brings up (null when none came).
    static QMenu* RightClick(CCiliaView& view, ViewPoint at, Qt::MouseButtons held = {})
    {
        Mouse(view, QEvent::MouseButtonPress, at, Qt::RightButton, held | Qt::RightButton);
        Mouse(view, QEvent::MouseButtonRelease, at, Qt::RightButton, held);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static QAction* Item(QMenu& menu, const char* text)
    {
        for (QAction* a : menu.actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        return nullptr;
    }
    // イメージ > 書き込み clicked in the menu, the name typed and Return pressed in its dialog with
    // full colour chosen; the file read back (null when nothing was written).
    QImage WriteFromImageMenu(const fs::path& saved)
    {
        QMenu* image = nullptr;
        for (QAction* a : Frame().menuBar()->actions())
            if (a->text() == QStringLiteral("イメージ(&I)"))
                image = a->menu();
        EXPECT_NE(image, nullptr);
        if (!image)
            return {};
        image->popup(Frame().mapToGlobal(QPoint(40, 40)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(image));
        QAction* write = Item(*image, "書き込み(&W)");
        EXPECT_TRUE(write && write->isEnabled());
        if (!write)
            return {};
        {
            ModalScript script;
            script.Then<CFileDialogImage>([&](CFileDialogImage& d) {
                QAbstractButton* fullColour = d.DepthGroup()->button(0);
                QTest::mouseClick(fullColour, Qt::LeftButton, {},
                                  QPoint(6, fullColour->height() / 2));
                d.FileNameEdit()->setFocus();
                d.FileNameEdit()->selectAll();
                QTest::keyClicks(d.FileNameEdit(), QString::fromStdString(saved.string()));
                QTest::keyClick(d.FileNameEdit(), Qt::Key_Return);
            });
            QTest::mouseClick(image, Qt::LeftButton, {}, image->actionGeometry(write).center());
        }
        return QImage(QString::fromStdString(saved.string())).convertToFormat(QImage::Format_RGB32);
    }
    CImageToolUpperWnd& PaintBrushBar()
    {
        auto* bar = dynamic_cast<CImageToolUpperWnd*>(Frame().DialogBar(IDD_IMAGE_TOOL_UPPER));
        EXPECT_NE(bar, nullptr);
        return *bar;
    }
    static QStringList Texts(QMenu& menu)
    {
        QStringList texts;
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                texts << a->text();
        return texts;
    }
};

}  // namespace

// A right click on a picked box offers the "Figure" menu; スタンプに設定 takes the box's size,
// and the box stamp then puts boxes of that size. Over a line the stamp is greyed; while a
// figure is held the "Mode" menu carries both items; elsewhere the zoom menu comes.
TEST_F(ImageViewCommands, FigurePopupSetsTheStampAndTheStampDraws)
{
    CCiliaView& view = StartShown();
    CCiliaViewLogic& logic = view.Cilia();
    TriggerWithFile(ID_IMAGE_READ, Bmp("cells.bmp", 300, 200), "画像ファイル読み込み(Image file)");
    ASSERT_EQ(logic.GetDisplayedImage()->GetWidth(), 300);
    Doc().SetActiveLayer(LAYER_BMP);

    Trigger(ID_FIG_BOX);
    Drag(view, {60, 50}, {104, 80});
    Trigger(ID_FIG_LINE);
    Drag(view, {200, 150}, {260, 170});
    CFigureList& boxes = *Doc().GetFigureList(ID_FIG_BOX, LAYER_BMP);
    CFigureList& lines = *Doc().GetFigureList(ID_FIG_LINE, LAYER_BMP);
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    CElement* box = boxes[0];
    const double width = box->GetWidth(), height = box->GetHeight();
    ASSERT_GT(width, 30.0);

    Trigger(ID_CMD_CAPTURE);
    // Nothing under the mouse: the zoom menu.
    {
        Mouse(view, QEvent::MouseMove, {10, 190}, Qt::NoButton, Qt::NoButton);
        QMenu* menu = RightClick(view, {10, 190});
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "ZoomMenu");
        menu->close();
    }
    // Over the line: the stamp is greyed.
    {
        const ViewPoint at = logic.Edit().HandlePointOf(lines[0]);
        Mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        QMenu* menu = RightClick(view, at);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "FigureMenu");
        EXPECT_EQ(Texts(*menu), QStringList({"図形編集(&C)", "スタンプに設定(&S)"}));
        EXPECT_FALSE(Item(*menu, "スタンプに設定(&S)")->isEnabled());
        EXPECT_TRUE(Item(*menu, "図形編集(&C)")->isEnabled());
        menu->close();
    }
    // Over the box: chosen, it takes the box's size.
    {
        const ViewPoint at = logic.Edit().HandlePointOf(box);
        Mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        QMenu* menu = RightClick(view, at);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "FigureMenu");
        QAction* stamp = Item(*menu, "スタンプに設定(&S)");
        ASSERT_NE(stamp, nullptr);
        ASSERT_TRUE(stamp->isEnabled());
        Doc().SetModifiedFlag(0);
        stamp->trigger();
        menu->close();
    }
    EXPECT_DOUBLE_EQ(theProcessParams.box_stamp_width, width);
    EXPECT_DOUBLE_EQ(theProcessParams.box_stamp_height, height);
    EXPECT_DOUBLE_EQ(theProcessParams.box_stamp_width_ref, width);
    EXPECT_TRUE(Doc().IsModified());

    // The box stamp (the pointer went off the box on its way to the tool): one click puts a
    // box of the stamp's size.
    Mouse(view, QEvent::MouseMove, {10, 190}, Qt::NoButton, Qt::NoButton);
    Trigger(ID_FIG_BOXSTAMP);
    Mouse(view, QEvent::MouseMove, {180, 60}, Qt::NoButton, Qt::NoButton);
    Mouse(view, QEvent::MouseButtonPress, {180, 60}, Qt::LeftButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, {180, 60}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_DOUBLE_EQ(boxes[1]->GetWidth(), width);
    EXPECT_DOUBLE_EQ(boxes[1]->GetHeight(), height);
    EXPECT_DOUBLE_EQ(boxes[1]->GetAngle(), box->GetAngle());

    // While a box is being drawn, the right button gives the "Mode" menu, ending with both.
    Trigger(ID_FIG_BOX);
    Mouse(view, QEvent::MouseMove, {150, 120}, Qt::NoButton, Qt::NoButton);
    Mouse(view, QEvent::MouseButtonPress, {150, 120}, Qt::LeftButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, {170, 140}, Qt::NoButton, Qt::LeftButton);
    {
        QMenu* menu = RightClick(view, {170, 140}, Qt::LeftButton);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "ModeMenu");
        EXPECT_EQ(Texts(*menu),
                  QStringList({"Expand", "Move", "Rotate", "H_Expand", "V_Expand", "Erase",
                               "Stop [Space]", "図形編集(&C)", "スタンプに設定(&S)"}));
        EXPECT_FALSE(Item(*menu, "Expand")->isCheckable());  // no tick for the current mode
        EXPECT_TRUE(Item(*menu, "スタンプに設定(&S)")->isEnabled());
        menu->close();
    }
    Mouse(view, QEvent::MouseButtonRelease, {170, 140}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(boxes.size(), 3u);
}

// "Draw nothing" has no check rule: its button never shows ticked, neither after a new image
// (which makes it the tool) nor when it is clicked. スタンプに設定 greys only over a picked figure
// without stamp sizes: with nothing under the mouse (the left button just pressed with the Box
// tool, so that the right button gives the "Mode" menu) it is offered.
TEST_F(ImageViewCommands, DrawNothingIsNeverTickedAndTheStampIsOfferedOverNothing)
{
    CCiliaView& view = StartShown();
    CCiliaViewLogic& logic = view.Cilia();
    TriggerWithFile(ID_IMAGE_READ, Bmp("cells.bmp", 300, 200), "画像ファイル読み込み(Image file)");
    ASSERT_EQ(logic.m_nTool, ID_FIG_NONE);
    Doc().SetActiveLayer(LAYER_BMP);
    CZorvelToolBar* bar = Frame().Bar("Draw tools");
    ASSERT_NE(bar, nullptr);
    if (bar->isHidden())
        Trigger(bar->Info().viewCommand);
    bar->EnsureButtons();
    auto button = [&](int id) {
        return qobject_cast<QToolButton*>(bar->widgetForAction(bar->ButtonAction(id)));
    };
    ASSERT_NE(button(ID_FIG_NONE), nullptr);
    ASSERT_NE(button(ID_FIG_LINE), nullptr);
    Frame().Actions().UpdateAll();
    EXPECT_FALSE(button(ID_FIG_NONE)->isChecked());
    EXPECT_TRUE(button(ID_FIG_NONE)->isEnabled());
    ClickBarButton("Draw tools", ID_FIG_LINE);
    Frame().Actions().UpdateAll();
    EXPECT_TRUE(button(ID_FIG_LINE)->isChecked());
    ClickBarButton("Draw tools", ID_FIG_NONE);
    Frame().Actions().UpdateAll();
    EXPECT_EQ(logic.m_nTool, ID_FIG_NONE);
    EXPECT_FALSE(button(ID_FIG_NONE)->isChecked());
    EXPECT_FALSE(button(ID_FIG_LINE)->isChecked());

    ClickBarButton("Draw tools", ID_FIG_BOX);
    Mouse(view, QEvent::MouseMove, {150, 120}, Qt::NoButton, Qt::NoButton);
    Mouse(view, QEvent::MouseButtonPress, {150, 120}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(logic.Edit().PickedFigure(), nullptr);
    ASSERT_EQ(logic.m_pEditFigure, nullptr);
    {
        QMenu* menu = RightClick(view, {150, 120}, Qt::LeftButton);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "ModeMenu");
        QAction* stamp = Item(*menu, "スタンプに設定(&S)");
        ASSERT_NE(stamp, nullptr);
        EXPECT_TRUE(stamp->isEnabled());
        menu->close();
    }
    Mouse(view, QEvent::MouseButtonRelease, {150, 120}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(ui->messages.empty());
}

namespace {

// A file type chosen as a user does: the list of types opened from the keyboard, the entry at the
// 1-based `index` reached with the arrow keys and taken with Return.
void ChooseFileType(CFileDialogEx& dialog, int index)
{
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(testsupport::WaitFor([&] { return list->isVisible(); }, 5000));
    while (list->currentIndex().row() < index - 1)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex().row() > index - 1)
        QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(dialog.FilterIndex(), index);
}

}  // namespace

// イメージ > 書き込み remembers the file type chosen, and opens again with it and with the name
// "zvh.bmp", whatever that type is; a type the user chooses then still gives the name its
// extension.
TEST_F(ImageViewCommands, TheImageSaveDialogOpensWithItsOwnNameAfterAnyType)
{
    const CImageOutputSettings savedOutput = theImageOutput;
    // The save dialog opens in the test's folder, the first of its history.
    Prepare({{"Version 1.0/DirHistDib_0", (dir.Path().string() + "/").c_str()}});
    StartShown();
    TriggerWithFile(ID_IMAGE_READ, Bmp("cells.bmp", 60, 40), "画像ファイル読み込み(Image file)");
    theImageOutput.filterIndex = 1;  // BMP, as the program starts

    // 4 "All Files(*.*)" keeps the name's extension; 2 "JPEG files(*.jpg)" gives it ".jpg".
    struct Save {
        int type;
        const char* written;
    };
    int remembered = 1;
    for (const Save& save : {Save{4, "zvh.bmp"}, Save{2, "zvh.jpg"}}) {
        SCOPED_TRACE(save.type);
        ModalScript script;
        script.Then<CFileDialogImage>([&](CFileDialogImage& d) {
            EXPECT_EQ(d.FileNameEdit()->text().toStdString(), "zvh.bmp");
            EXPECT_EQ(d.FilterIndex(), remembered);
            ChooseFileType(d, save.type);
            EXPECT_EQ(d.FileNameEdit()->text().toStdString(), save.written);
            d.FileNameEdit()->setFocus();
            QTest::keyClick(d.FileNameEdit(), Qt::Key_Return);
        });
        Trigger(ID_IMAGE_WRITE);
        EXPECT_TRUE(fs::exists(dir / save.written));
        EXPECT_EQ(theImageOutput.filterIndex, save.type);
        remembered = save.type;
    }
    {
        ModalScript script;
        script.Then<CFileDialogImage>([&](CFileDialogImage& d) {
            EXPECT_EQ(d.FileNameEdit()->text().toStdString(), "zvh.bmp");
            EXPECT_EQ(d.FilterIndex(), 2);
            ChooseFileType(d, 3);  // TIFF
            EXPECT_EQ(d.FileNameEdit()->text().toStdString(), "zvh.tif");
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        Trigger(ID_IMAGE_WRITE);
    }
    EXPECT_FALSE(fs::exists(dir / "zvh.tif"));
    theImageOutput = savedOutput;
}

// イメージ > 書き込み, chosen in the menu, of an image with a Box and an Ellipse drawn on it with
// the mouse: around each figure's centre the file has the marker the view shows at zoom 1, the
// 3-pixel round marker: the centre's four neighbours drawn, the centre and the corners of its
// 3 x 3 square as the image had them.
TEST_F(ImageViewCommands, ASavedImageHasTheCentreMarkersTheViewShows)
{
    Prepare({{"Version 1.0/DirHistDib_0", (dir.Path().string() + "/").c_str()}});
    CCiliaView& view = StartShown();
    constexpr int kGrey = 200;
    TriggerWithFile(ID_IMAGE_READ, Bmp("plain.bmp", 160, 120, kGrey),
                    "画像ファイル読み込み(Image file)");
    Doc().SetActiveLayer(LAYER_BMP);
    const ViewPoint centres[] = {{40, 40}, {110, 60}};
    Trigger(ID_FIG_BOX);
    Drag(view, centres[0], {centres[0].x + 20, centres[0].y + 15});
    Trigger(ID_FIG_ELLIPSE);
    Drag(view, centres[1], {centres[1].x + 25, centres[1].y + 12});
    ASSERT_EQ(view.Cilia().Zoom(), 1.0);
    ASSERT_EQ(view.horizontalScrollBar()->value(), 0);
    ASSERT_EQ(view.verticalScrollBar()->value(), 0);
    view.viewport()->repaint();
    const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QImage file = WriteFromImageMenu(dir / "marked.bmp");
    ASSERT_FALSE(file.isNull());
    ASSERT_EQ(file.size(), QSize(160, 120));
    const QRgb grey = qRgb(kGrey, kGrey, kGrey);
    for (const ViewPoint& c : centres)
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                SCOPED_TRACE(testing::Message() << "centre " << c.x << ", " << c.y << " + (" << dx
                                                << ", " << dy << ")");
                // The view draws the figure just drawn in the selection's colour, the file in
                // the figure's own: the marker's pixels are compared, not their colour.
                const bool inFile = file.pixel(c.x + dx, c.y + dy) != grey;
                EXPECT_EQ(inFile, shown.pixel(c.x + dx, c.y + dy) != grey);
                EXPECT_EQ(inFile, std::abs(dx) + std::abs(dy) == 1);
            }
}

// Figures of every kind that draws with a pen, each with a pen 3 pixels wide (as a .ref file
// of such figures brings them), written by イメージ > 書き込み from the menu: the file has the
// figure's pixels exactly where the view at zoom 1 shows them, the wide pen's included.
TEST_F(ImageViewCommands, ASavedPictureDrawsEachFigureAsWideAsTheView)
{
    Prepare({{"Version 1.0/DirHistDib_0", (dir.Path().string() + "/").c_str()}});
    CCiliaView& view = StartShown();
    constexpr int kGrey = 200;
    TriggerWithFile(ID_IMAGE_READ, Bmp("plain.bmp", 160, 120, kGrey),
                    "画像ファイル読み込み(Image file)");
    ASSERT_EQ(view.Cilia().Zoom(), 1.0);
    static constexpr int kPen = 3;
    static constexpr COLORREF kColour = RGB(255, 0, 0);
    using Figures = std::vector<std::unique_ptr<CElement>>;
    const struct {
        const char* kind;
        std::function<Figures()> make;
    } kinds[] = {
        {"Dot", [] { return Single(std::make_unique<CDot>(40, 50, kColour, kPen)); }},
        {"Chain",
         [] {
             Figures chain;
             auto first = std::make_unique<CChain>(30, 20, kColour, kPen);
             chain.push_back(std::make_unique<CChain>(70, 90, kColour, kPen, first.get()));
             chain.insert(chain.begin(), std::move(first));
             return chain;
         }},
        {"Line", [] { return Single(std::make_unique<CLine>(20, 30, 90, 130, kColour, kPen)); }},
        {"Box", [] { return Single(std::make_unique<CBox>(25, 35, 80, 110, kColour, kPen)); }},
        {"Ellipse",
         [] { return Single(std::make_unique<CEllipse>(30, 40, 85, 120, kColour, kPen)); }},
        {"Tshape",
         [] { return Single(std::make_unique<CTshape>(30, 40, 85, 120, kColour, kPen)); }},
        {"Hshape",
         [] { return Single(std::make_unique<CHshape>(30, 40, 85, 120, kColour, kPen)); }},
        {"ChainStereo",
         [] { return Single(std::make_unique<CChainStereo>(30, 40, 85, 120, kColour, kPen)); }},
    };
    const QRgb grey = qRgb(kGrey, kGrey, kGrey);
    int saved = 0;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        Doc().SetActiveLayer(LAYER_BMP);
        Doc().ClearImageFigures();
        for (std::unique_ptr<CElement>& figure : k.make())
            ASSERT_NE(Doc().RegisterFigure(std::move(figure), 0, 0), nullptr);
        Doc().RebuildVisibleFigureLists();
        Doc().UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
        ASSERT_EQ(view.horizontalScrollBar()->value(), 0);
        ASSERT_EQ(view.verticalScrollBar()->value(), 0);
        view.viewport()->repaint();
        const QImage shown =
            view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage file = WriteFromImageMenu(dir / ("wide" + std::to_string(saved++) + ".bmp"));
        ASSERT_EQ(file.size(), QSize(160, 120));
        // The figure's pixels are compared, not their colour (the view may mark a figure).
        int inView = 0, differ = 0;
        for (int y = 0; y < file.height(); ++y)
            for (int x = 0; x < file.width(); ++x) {
                const bool drawn = shown.pixel(x, y) != grey;
                inView += drawn ? 1 : 0;
                differ += drawn != (file.pixel(x, y) != grey) ? 1 : 0;
            }
        EXPECT_GT(inView, 0);
        EXPECT_EQ(differ, 0) << "of " << inView << " figure pixels in the view";
    }
}

// The stamp tools check their own buttons and leave the others as they were: after "Box stamp
// R" the plain Box button shows the check it had, set when Box was the tool before and clear
// when Line was; the Line button keeps its check as well. Choosing Box again clears the stamps.
TEST_F(ImageViewCommands, AStampToolLeavesTheOtherToolButtonsChecksAlone)
{
    StartShown();
    ASSERT_EQ(Doc().m_nActiveLayer, LAYER_REF);
    CZorvelToolBar* draw = Frame().Bar("Draw tools");
    ASSERT_NE(draw, nullptr);
    draw->EnsureButtons();
    auto button = [&](int id) {
        auto* b = qobject_cast<QToolButton*>(draw->widgetForAction(draw->ButtonAction(id)));
        EXPECT_NE(b, nullptr) << id;
        return b;
    };
    // A click on a tool button, then the idle pass that sets the buttons' checks.
    auto click = [&](int id) {
        QTest::mouseClick(button(id), Qt::LeftButton);
        Spin(30);
    };
    for (int before : {ID_FIG_BOX, ID_FIG_LINE}) {
        SCOPED_TRACE(before);
        click(before);
        ASSERT_TRUE(button(before)->isChecked());
        click(ID_FIG_BOXSTAMPR);
        EXPECT_TRUE(button(ID_FIG_BOXSTAMPR)->isChecked());
        // The Box stamp's button is on the other layer's bar.
        EXPECT_TRUE(Frame().Actions().Map().Query(ID_FIG_BOXSTAMP).checked);
        EXPECT_TRUE(button(before)->isChecked());
        EXPECT_EQ(button(ID_FIG_BOX)->isChecked(), before == ID_FIG_BOX);
        EXPECT_FALSE(button(ID_FIG_ELLIPSESTAMPR)->isChecked());
        click(ID_FIG_BOX);
        EXPECT_TRUE(button(ID_FIG_BOX)->isChecked());
        EXPECT_FALSE(button(ID_FIG_BOXSTAMPR)->isChecked());
        EXPECT_FALSE(button(ID_FIG_LINE)->isChecked());
    }
}

// A mode key pressed in the middle of a drag in the window: the pointer jumps onto the handle
// of the new mode, and the box keeps its size and angle and follows the mouse from there.
TEST_F(ImageViewCommands, AModeKeyMidDragKeepsTheFigureInPlace)
{
    CCiliaView& view = StartShown();
    TriggerWithFile(ID_IMAGE_READ, Bmp("cells.bmp", 300, 200), "画像ファイル読み込み(Image file)");
    Doc().SetActiveLayer(LAYER_BMP);
    Trigger(ID_FIG_BOX);
    Mouse(view, QEvent::MouseMove, {40, 40}, Qt::NoButton, Qt::NoButton);
    Mouse(view, QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, {60, 55}, Qt::NoButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, {80, 70}, Qt::NoButton, Qt::LeftButton);
    CElement* box = view.Cilia().m_pEditFigure;
    ASSERT_NE(box, nullptr);
    const double angle = box->GetAngle(), width = box->GetWidth(), height = box->GetHeight();
    QKeyEvent r(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier);
    QApplication::sendEvent(&view, &r);
    QApplication::processEvents();
    const QPoint onHandle = view.viewport()->mapFromGlobal(QCursor::pos());
    const ViewPoint handle = view.Cilia().Edit().HandlePoint();
    ASSERT_EQ(onHandle, QPoint(handle.x - view.horizontalScrollBar()->value(),
                               handle.y - view.verticalScrollBar()->value()));
    for (int step = 1; step <= 3; ++step) {
        Mouse(view, QEvent::MouseMove, {handle.x + step, handle.y + step}, Qt::NoButton,
              Qt::LeftButton);
        EXPECT_NEAR(box->GetAngle(), angle, 0.06 * step) << step;
    }
    Mouse(view, QEvent::MouseButtonRelease, {handle.x + 3, handle.y + 3}, Qt::LeftButton,
          Qt::NoButton);
    EXPECT_DOUBLE_EQ(box->GetWidth(), width);
    EXPECT_DOUBLE_EQ(box->GetHeight(), height);
}

// The tracking pane's BOX puts a scan box and leaves the view in Select & Move: the next drag
// moves the box.
TEST_F(ImageViewCommands, TrackingBoxLeavesTheViewInSelectAndMove)
{
    CCiliaView& view = StartShown();
    CCiliaViewLogic& logic = view.Cilia();
    TriggerWithFile(ID_IMAGE_READ, Bmp("cells.bmp", 300, 200), "画像ファイル読み込み(Image file)");
    Trigger(ID_FIG_LINE);
    Frame().SwitchToolPane(1);
    Spin(20);
    auto* button = Frame().ToolPaneWidget()->findChild<QPushButton*>(QStringLiteral("button1090"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(logic.m_nTool, ID_TOOL_CAPTURE);
    EXPECT_EQ(logic.m_nEditMode, kModeMove);
    CFigureList* boxes = Doc().GetFigureList(ID_FIG_BXPROFILE, Doc().m_nActiveLayer);
    ASSERT_NE(boxes, nullptr);
    ASSERT_EQ(boxes->size(), 1u);
    CElement* box = (*boxes)[0];
    const Vec2 before = box->GetPosition();
    const ViewPoint at = logic.Edit().HandlePointOf(box);
    Drag(view, at, {at.x + 20, at.y + 10});
    // Taking hold put the pointer on the handle, where the press was; (20, 10) view pixels at
    // x1.0 from there move the box.
    EXPECT_EQ(box->GetPosition(), before + Vec2(10, 20));
}

// イメージ > 参照用背景画像 - 読み込み reads the output reference image through the read dialog;
// the processing pane then offers MAX, and the images read after it are merged with it.
TEST_F(ImageViewCommands, ReferenceImageFeedsTheProcessingPanesOperation)
{
    CCiliaView& view = StartShown();
    Frame().SwitchToolPane(2);
    Spin(20);
    auto* pane = dynamic_cast<CProcessView*>(Frame().ToolPaneWidget());
    ASSERT_NE(pane, nullptr);
    auto* max = pane->findChild<QRadioButton*>(QStringLiteral("radio1561"));
    ASSERT_NE(max, nullptr);
    EXPECT_FALSE(max->isEnabled());

    const fs::path reference = Bmp("reference.bmp", 64, 48, 90);
    TriggerWithFile(ID_REFERENCE_BACKGROUND, reference, "画像ファイル読み込み(Image file)");
    ASSERT_NE(Doc().m_pOutputRefImage, nullptr);
    EXPECT_EQ(Doc().m_pOutputRefImage->GetWidth(), 64);
    EXPECT_EQ(Doc().m_pOutputRefImage->RowPtr(3)[3], 90);
    ASSERT_TRUE(max->isEnabled());
    max->click();
    EXPECT_EQ(theProcessSettings.ReferenceOperation, 1);

    // Every pixel of the next image read is the larger of the two.
    TriggerWithFile(ID_IMAGE_READ, Bmp("cells.bmp", 64, 48), "画像ファイル読み込み(Image file)");
    const CDib* shown = view.Cilia().GetSourceImage();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetWidth(), 64);
    const auto pattern = GreyImage(64, 48);
    int merged = 0;
    for (int r = 0; r < 48; ++r)
        for (int c = 0; c < 64; ++c) {
            const int own = pattern->RowPtr(r)[c];
            ASSERT_EQ(shown->RowPtr(r)[c], std::max(own, 90)) << r << ", " << c;
            merged += own < 90;
        }
    EXPECT_GT(merged, 100);
    EXPECT_TRUE(ui->messages.empty());
}

// 反転 ticked in the tone pane and 表示チャンネル "B" chosen in the processing pane: a grey image
// read with イメージ > 読み込み is shown inverted in blue, a point of grey 65 as B:190.
TEST_F(ImageViewCommands, InvertedImageIsShownInTheChosenChannel)
{
    CCiliaView& view = StartShown();
    Trigger(FindPaneKind(3)->command);
    Spin(20);
    auto* invert = Frame().ToolPaneWidget()->findChild<QCheckBox*>(
        QStringLiteral("check%1").arg(IDC_TONE_INVERT));
    ASSERT_NE(invert, nullptr);
    QTest::mouseClick(invert, Qt::LeftButton);
    EXPECT_TRUE(invert->isChecked());
    Trigger(FindPaneKind(2)->command);
    Spin(20);
    auto* blue = Frame().ToolPaneWidget()->findChild<QRadioButton*>(
        QStringLiteral("radio%1").arg(IDC_OUTPUT_CHANNEL + 4));
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->text(), QStringLiteral("B"));
    // On the round indicator: the button is wider than its short label.
    QTest::mouseClick(blue, Qt::LeftButton, {}, QPoint(6, blue->height() / 2));
    EXPECT_TRUE(blue->isChecked());

    const fs::path grey = Bmp("grey65.bmp", 64, 48, 65);
    ModalScript script;
    script.Then<CFileDialogEx>([&grey](CFileDialogEx& d) {
        QTest::keyClicks(d.FileNameEdit(), QString::fromStdString(grey.string()));
        QTest::keyClick(d.FileNameEdit(), Qt::Key_Return);
    });
    Trigger(ID_IMAGE_READ);
    Spin(20);
    const CDib* shown = view.Cilia().GetDisplayedImage();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetWidth(), 64);
    ASSERT_EQ(shown->GetBitCount(), 24);
    const std::uint8_t* bgr = shown->RowPtr(10) + 3 * 20;
    EXPECT_EQ(int(bgr[0]), 190);
    EXPECT_EQ(int(bgr[1]), 0);
    EXPECT_EQ(int(bgr[2]), 0);
    // What the window paints over the image (zoom 1, not scrolled).
    view.viewport()->repaint();
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(shot.width(), 30);
    ASSERT_GT(shot.height(), 30);
    EXPECT_EQ(shot.pixel(20, 10), qRgb(0, 0, 190));
    EXPECT_TRUE(ui->messages.empty());
}

// With PreView ticked too, the inversion lives in the display copy's colour table: the blue
// image made from the copy is drawn through it (B:190), and with そのまま a By Value box painted
// in by 追跡画 leaves the image around it inverted.
TEST_F(ImageViewCommands, PreViewKeepsTheInversionInTheChannelAndTheTrackingImage)
{
    CCiliaView& view = StartShown();
    ClickPaneButton(3, "check", IDC_TONE_INVERT);
    ClickPaneButton(3, "check", IDC_TONE_PREVIEW);
    EXPECT_EQ(theRGBquad.m_inverted, 1);
    EXPECT_EQ(theRGBquad.m_mapPixels, 0);
    ClickPaneButton(2, "radio", IDC_OUTPUT_CHANNEL + 4);  // B
    const fs::path grey = Bmp("grey65.bmp", 64, 48, 65);
    TriggerWithFile(ID_IMAGE_READ, grey, "画像ファイル読み込み(Image file)");
    Spin(20);
    EXPECT_EQ(Painted(view, 20, 10), qRgb(0, 0, 190));
    Shot("preview-inverted-channel-b");

    ClickPaneButton(2, "radio", IDC_OUTPUT_CHANNEL);  // そのまま
    TriggerWithFile(ID_IMAGE_READ, grey, "画像ファイル読み込み(Image file)");
    Spin(20);
    EXPECT_EQ(Painted(view, 20, 10), qRgb(190, 190, 190));
    Doc().SetActiveLayer(LAYER_BMP);
    Trigger(ID_FIG_BXPAINTVAL);
    Drag(view, {40, 30}, {50, 40});  // centre to corner: columns 30 .. 50, rows 20 .. 40
    const CFigureList* paints = Doc().GetFigureList(ID_FIG_BXPAINTVAL, LAYER_BMP);
    ASSERT_TRUE(paints && paints->size() == 1u);
    ClickPaneButton(3, "radio", IDC_TONE_TRACKING);
    ASSERT_EQ(view.Cilia().PaintFigures().size(), 1u);
    EXPECT_EQ(Painted(view, 20, 10), qRgb(190, 190, 190));
    EXPECT_EQ(Painted(view, 5, 45), qRgb(190, 190, 190));
    Shot("preview-inverted-tracking-image");
    EXPECT_TRUE(ui->messages.empty());
}

// A 16-bit image keeps its original samples whatever channel shows it: the Zoom & Speed bar's
// "Original Intensity" reads 1616 under the mouse in そのまま and in B.
TEST_F(ImageViewCommands, SixteenBitImageKeepsItsOriginalIntensityInChannelB)
{
    CCiliaView& view = StartShown();
    const fs::path wide = dir / "wide.tif";
    {
        auto image = GreyImage(64, 48, 101);
        ASSERT_EQ(image->AllocateSamples16(), 1);
        for (int r = 0; r < 48; ++r)
            std::fill_n(image->Row16(r), 64, std::uint16_t(1616));
        ASSERT_EQ(image->WriteTiff(wide, 1), 1);
    }
    QLabel* readout = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QStringLiteral("OriginalIntensity"))
            readout = qobject_cast<QLabel*>(w);
    ASSERT_NE(readout, nullptr);
    for (int channel : {0, 4}) {
        SCOPED_TRACE(channel);
        ClickPaneButton(2, "radio", IDC_OUTPUT_CHANNEL + channel);
        TriggerWithFile(ID_IMAGE_READ, wide, "画像ファイル読み込み(Image file)");
        Spin(20);
        ASSERT_NE(view.Cilia().GetDisplayedImage(), nullptr);
        EXPECT_EQ(view.Cilia().GetDisplayedImage()->GetBitCount(), channel ? 24 : 8);
        Mouse(view, QEvent::MouseMove, {30, 12}, Qt::NoButton, Qt::NoButton);
        Mouse(view, QEvent::MouseMove, {20, 10}, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(readout->text(), QStringLiteral("1616 "));
        if (channel)
            Shot("sixteen-bit-channel-b");
    }
    EXPECT_TRUE(ui->messages.empty());
}

// A calculation over a document that mixes a TIFF stack with stills, run as a user runs it: the
// folder's files become rows through the input list's menu, 反転 is ticked in the tone pane, and
// the drawn-figure pane's 点 / 輝度平均 gives every still what the view shows of its point (55
// for 200), after the stack's rows as well, and each stack page its own inverted level.
TEST_F(ImageViewCommands, DrawnFigureBrightnessOverAStackAndStillsFollowsTheInversion)
{
    REQUIRE_TOOL("convert");
    const fs::path folder = dir / "mixed";
    fs::create_directories(folder);
    const auto stack = testsupport::RunTool({"convert", "-size", "64x48", "xc:gray(120)",
                                             "xc:gray(130)", "-type", "Grayscale", "-depth", "8",
                                             "-compress", "none", (folder / "a.tif").string()});
    ASSERT_EQ(stack.exitCode, 0) << stack.err;
    for (int k = 1; k <= 3; ++k) {
        ASSERT_EQ(BrightSquareStill()->SaveByType(folder / ("b" + std::to_string(k) + ".bmp"), 1,
                                                  kImageBmp, 1),
                  1);
    }
    StartShown();
    auto* files = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(files, nullptr);
    {
        const TextPair pair{folder.string() + "/", "*.*"};
        Doc().m_strInputDir = pair.first;
        Doc().m_strInputFilter = pair.second;
        Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return !files->Model().Listing() && files->Model().rowCount() == 4; }));
    }
    ASSERT_TRUE(
        testsupport::ChooseFromInputListMenu(*files, {}, QString::fromUtf8("全選択 + 格納")));
    // The stack's two pages and the three stills, each with a point on the bright square (the
    // points are the figures measured; how they are drawn is not what is run here).
    std::map<int, std::string> names;
    for (const auto& row : Doc().m_rowList)
        if (row->m_strName == "a.tif" || row->m_strName.rfind("b", 0) == 0) {
            row->m_dots = {Vec2(12000, 14000)};
            names[row->m_nNumber] = row->m_strName;
        }
    ASSERT_EQ(names.size(), 5u);

    ClickPaneButton(3, "check", IDC_TONE_INVERT);
    Trigger(FindPaneKind(6)->command);
    Spin(20);
    auto* pane = dynamic_cast<CCalcViewD*>(Frame().ToolPaneWidget());
    ASSERT_NE(pane, nullptr);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(pane->ControlAs<QRadioButton>(IDC_FIG_KIND_FIRST)),  // 点
          static_cast<QAbstractButton*>(
              pane->ControlAs<QRadioButton>(IDC_FIG_ITEM_FIRST + 12))}) {  // 輝度平均
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        Spin(20);
    }
    ASSERT_TRUE(pane->ControlAs<QRadioButton>(IDC_FIG_ITEM_FIRST + 12)->isChecked());
    const fs::path result = dir / "brightness.csv";
    {
        ModalScript script;
        script.Then<CFileOutput>([&](CFileOutput& d) {
            d.SeparatorGroup()->button(SEP_COMMA)->click();
            TypePathAndReturn(d, result);
        });
        QTest::mouseClick(pane->ControlAs<QPushButton>(IDC_CALCULATE), Qt::LeftButton);
        ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(result); }));
    }
    const std::map<int, double> values =
        ValuesByNumber(testsupport::ReadFile(result), "Frame No.,I_0");
    Shot("mixed-brightness");
    ASSERT_EQ(values.size(), 5u) << testsupport::ReadFile(result);
    int page = 0;
    for (const auto& [number, name] : names) {
        SCOPED_TRACE(name + " " + std::to_string(number));
        EXPECT_EQ(values.at(number), name == "a.tif" ? 255 - (page++ == 0 ? 120 : 130) : 55);
    }
    // Only the count of the rows and the report of the written file.
    for (const auto& m : ui->messages)
        if (m.text.find("items checked") == std::string::npos &&
            m.text.rfind("計算結果書き込み正常終了", 0) != 0)
            ADD_FAILURE() << m.text;
}

// A still with a dark cell (60) on a bright background (220) and an ellipse inside the cell:
// the drawn-figure pane's 楕円形 / 輝度平均 gives 60. A batch conversion of that still with
// 明るい物体, RGB, 反転 and モノクロ化 ticked as a user ticks them leaves the view showing the
// loaded row inverted in a colour-coded copy (195 under the ellipse, in the view and in イメージ >
// 書き込み); the same measurement then gives 195, what the view shows, not a pixel a third of
// the way along the row.
TEST_F(ImageViewCommands, EllipseBrightnessAfterAColourCodedTrailConversionIsWhatTheViewShows)
{
    struct MonoBack {
        int mono = theRGBquad.m_rgbToMonoOnLoad;
        ~MonoBack() { theRGBquad.m_rgbToMonoOnLoad = mono; }
    } monoBack;
    const fs::path folder = dir / "cell";
    const fs::path out = dir / "trail";
    fs::create_directories(folder);
    fs::create_directories(out);
    {
        auto still = GreyImage(240, 160, 220);
        for (int r = 40; r < 120; ++r)
            std::memset(still->RowPtr(r) + 140, 60, 80);
        ASSERT_EQ(still->SaveByType(folder / "cell.bmp", 1, kImageBmp, 1), 1);
    }
    CCiliaView& view = StartShown();
    auto* files = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(files, nullptr);
    {
        const TextPair pair{folder.string() + "/", "*.bmp"};
        Doc().m_strInputDir = pair.first;
        Doc().m_strInputFilter = pair.second;
        Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return !files->Model().Listing() && files->Model().rowCount() == 1; }));
    }
    ASSERT_TRUE(
        testsupport::ChooseFromInputListMenu(*files, {}, QString::fromUtf8("全選択 + 格納")));
    auto* rows = Frame().findChild<CZorvelView*>();
    ASSERT_NE(rows, nullptr);
    int cellRow = -1, number = -1;
    for (int i = 0; i < rows->Logic().ItemCount(); ++i)
        if (CRowRecord& row = *rows->Logic().ItemRow(i); row.m_strName == "cell.bmp") {
            // Centre (row 80, column 180), half axes 15 and 20, in (row, column) x 1000: the
            // figure measured (how it is drawn is not what is run here).
            row.m_ellipses = {
                CPointRun{{Vec2(80000, 180000), Vec2(95000, 180000), Vec2(95000, 200000)}}};
            cellRow = i;
            number = row.m_nNumber;
        }
    ASSERT_GE(cellRow, 0);
    // A double click loads the row; on the loaded row it lets the row go, and a second one
    // loads it again.
    const auto loadRow = [&] {
        const QRect cell = rows->visualRect(
            rows->model()->index(cellRow, rows->horizontalHeader()->logicalIndex(1)));
        if (rows->Logic().m_nLoadedRow == cellRow) {
            QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
            if (!testsupport::WaitFor([&] { return rows->Logic().m_nLoadedRow == -1; }))
                return false;
        }
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
        return testsupport::WaitFor(
            [&] { return rows->Logic().m_nLoadedRow == cellRow && Doc().m_bImageLoaded; });
    };
    // 楕円形 / 輝度平均 of the drawn-figure pane, its result written as a user chooses.
    int runs = 0;
    const auto measure = [&]() -> double {
        Trigger(FindPaneKind(6)->command);
        Spin(20);
        auto* pane = dynamic_cast<CCalcViewD*>(Frame().ToolPaneWidget());
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return -1;
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(pane->ControlAs<QRadioButton>(
                                            IDC_FIG_KIND_FIRST + 3)),  // 楕円形
                                        static_cast<QAbstractButton*>(pane->ControlAs<QRadioButton>(
                                            IDC_FIG_ITEM_FIRST + 12))}) {  // 輝度平均
            EXPECT_NE(button, nullptr);
            if (!button)
                return -1;
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
            Spin(20);
        }
        EXPECT_TRUE(pane->ControlAs<QRadioButton>(IDC_FIG_ITEM_FIRST + 12)->isChecked());
        const fs::path result = dir / ("ellipse" + std::to_string(++runs) + ".csv");
        ModalScript script;
        script.Then<CFileOutput>([&](CFileOutput& d) {
            d.SeparatorGroup()->button(SEP_COMMA)->click();
            TypePathAndReturn(d, result);
        });
        QTest::mouseClick(pane->ControlAs<QPushButton>(IDC_CALCULATE), Qt::LeftButton);
        EXPECT_TRUE(testsupport::WaitFor([&] { return fs::exists(result); }));
        EXPECT_TRUE(testsupport::WaitFor([&] { return Doc().m_bFrameRunFlag == 0; }));
        const std::string text = testsupport::ReadFile(result);
        const std::map<int, double> values = ValuesByNumber(text, "Frame No.,I_0");
        EXPECT_EQ(values.count(number), 1u) << text;
        return values.count(number) ? values.at(number) : -1;
    };

    ASSERT_TRUE(loadRow());
    EXPECT_EQ(measure(), 60);

    // 画像ファイル切り出し > 全選択＋切り出し with 明るい物体, RGB, 反転 and モノクロ化.
    bool taken = false;
    {
        ModalScript script;
        script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
            const auto setCheck = [&](int id, bool on) {
                QCheckBox* box = dlg.Check(id);
                if (box->isChecked() != on)
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            };
            setCheck(1144, false);  // 輝度変換
            setCheck(1177, true);   // 反転
            setCheck(1145, true);   // モノクロ化
            setCheck(1206, true);   // 明るい物体
            setCheck(1578, true);   // RGB
            taken = dlg.Check(1177)->isChecked() && dlg.Check(1145)->isChecked() &&
                    dlg.Check(1206)->isChecked() && dlg.Check(1578)->isChecked();
            TypePathAndReturn(dlg, out / "trail_000.bmp");
        });
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*files,
                                                         QString::fromUtf8("画像ファイル切り出し"),
                                                         QString::fromUtf8("全選択＋切り出し")));
        ASSERT_TRUE(
            testsupport::WaitFor([&] { return !files->BatchRunning() && script.Pending() == 0; }));
    }
    ASSERT_TRUE(taken);
    ASSERT_TRUE(fs::exists(out / "trail_000.bmp"));

    // The row again: the view shows the cell inverted under the ellipse, as イメージ > 書き込み
    // writes it.
    ASSERT_TRUE(loadRow());
    Spin(20);
    const CDib* shown = view.Cilia().GetDisplayedImage();
    ASSERT_NE(shown, nullptr);
    const int px = std::max(1, shown->GetBitCount() / 8);
    for (int k = 0; k < px; ++k)
        EXPECT_EQ(int(shown->RowPtr(80)[180 * px + k]), 195) << k;
    const QImage written = WriteFromImageMenu(dir / "shown.bmp");
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.pixel(180, 80), qRgb(195, 195, 195));
    EXPECT_EQ(written.pixel(20, 20), qRgb(35, 35, 35));
    Shot("colour-coded-cell");

    EXPECT_EQ(measure(), 195);
    for (const auto& m : ui->messages)
        if (m.text.find("items checked") == std::string::npos &&
            m.text.rfind("計算結果書き込み正常終了", 0) != 0)
            ADD_FAILURE() << m.text;
}

// A brightness run over another movie's rows leaves the view on the loaded row: a.mp4's frame 2
// is loaded with a double click, 点 / 輝度平均 of the drawn-figure pane measures the four frames
// of b.mkv, and afterwards the view still shows a.mp4's frame 2, a.mp4's row stays loaded, and
// イメージ > 書き込み writes that picture.
TEST_F(ImageViewCommands, ABrightnessRunOverOtherRowsLeavesTheLoadedRowsPicture)
{
    REQUIRE_TOOL("ffmpeg");
    const fs::path folder = dir / "movies";
    fs::create_directories(folder);
    const std::vector<int> a = testsupport::MakeGreyMovie(
        folder / "a.mp4", {50, 65, 80, 95},
        {"-c:v", "libx264", "-qp", "0", "-bf", "2", "-g", "3", "-pix_fmt", "yuv420p"});
    const std::vector<int> b = testsupport::MakeGreyMovie(folder / "b.mkv", {90, 100, 110, 120},
                                                          {"-c:v", "ffv1", "-pix_fmt", "yuv420p"});
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    ASSERT_GT(std::abs(a[2] - b[3]), 20);
    CCiliaView& view = StartShown();
    auto* files = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(files, nullptr);
    {
        const TextPair pair{folder.string() + "/", "*.*"};
        Doc().m_strInputDir = pair.first;
        Doc().m_strInputFilter = pair.second;
        Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return !files->Model().Listing() && files->Model().rowCount() == 2; }));
    }
    ASSERT_TRUE(
        testsupport::ChooseFromInputListMenu(*files, {}, QString::fromUtf8("全選択 + 格納")));
    auto* rows = Frame().findChild<CZorvelView*>();
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(testsupport::WaitFor([&] { return rows->Logic().ItemCount() == 10; }))
        << rows->Logic().ItemCount();
    int loaded = -1;
    for (int i = 0; i < rows->Logic().ItemCount(); ++i) {
        CRowRecord& row = *rows->Logic().ItemRow(i);
        if (row.m_strName == "b.mkv")
            row.m_dots = {Vec2(12000, 10000)};  // the figures measured
        if (row.m_strName == "a.mp4" && row.FrameOrNumber() == 2)
            loaded = i;
    }
    ASSERT_GE(loaded, 0);

    // a.mp4's frame 2, loaded as a user loads a row.
    const QRect cell =
        rows->visualRect(rows->model()->index(loaded, rows->horizontalHeader()->logicalIndex(1)));
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return rows->Logic().m_nLoadedRow == loaded && Doc().m_bImageLoaded; }));
    auto shownLevel = [&] {
        const CDib* shown = view.Cilia().GetDisplayedImage();
        return shown && !shown->IsEmpty() ? int(shown->RowPtr(12)[10 * shown->PixelBytes()]) : -1;
    };
    auto paintedLevel = [&] { return qGray(Painted(view, 10, 12)); };
    ASSERT_NEAR(shownLevel(), a[2], 1);
    ASSERT_NEAR(paintedLevel(), a[2], 1);

    Trigger(FindPaneKind(6)->command);
    Spin(20);
    auto* pane = dynamic_cast<CCalcViewD*>(Frame().ToolPaneWidget());
    ASSERT_NE(pane, nullptr);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(pane->ControlAs<QRadioButton>(IDC_FIG_KIND_FIRST)),  // 点
          static_cast<QAbstractButton*>(
              pane->ControlAs<QRadioButton>(IDC_FIG_ITEM_FIRST + 12))}) {  // 輝度平均
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        Spin(20);
    }
    const fs::path result = dir / "brightness.csv";
    {
        ModalScript script;
        script.Then<CFileOutput>([&](CFileOutput& d) {
            d.SeparatorGroup()->button(SEP_COMMA)->click();
            TypePathAndReturn(d, result);
        });
        QTest::mouseClick(pane->ControlAs<QPushButton>(IDC_CALCULATE), Qt::LeftButton);
        ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(result); }, 20000));
        ASSERT_TRUE(testsupport::WaitFor([&] { return Doc().m_bFrameRunFlag == 0; }));
    }
    Spin(50);
    Shot("run-leaves-the-loaded-row");
    const std::map<int, double> values =
        ValuesByNumber(testsupport::ReadFile(result), "Frame No.,I_0");
    ASSERT_EQ(values.size(), 4u) << testsupport::ReadFile(result);
    EXPECT_NEAR(values.rbegin()->second, b[3], 1);

    EXPECT_EQ(rows->Logic().m_nLoadedRow, loaded);
    EXPECT_NEAR(shownLevel(), a[2], 1) << "the view shows a frame of the run";
    EXPECT_NEAR(paintedLevel(), a[2], 1);

    // イメージ > 書き込み: the picture written is the loaded row's.
    const fs::path written = dir / "shown.bmp";
    {
        ModalScript script;
        script.Then<CFileDialogImage>([&](CFileDialogImage& d) { TypePathAndReturn(d, written); });
        Trigger(ID_IMAGE_WRITE);
    }
    CDib picture;
    ASSERT_EQ(picture.ReadBmpFile(written), 1) << written;
    EXPECT_NEAR(picture.RowPtr(12)[10 * picture.PixelBytes()], a[2], 1);
    for (const auto& m : ui->messages)
        if (m.text.find("items checked") == std::string::npos &&
            m.text.rfind("計算結果書き込み正常終了", 0) != 0)
            ADD_FAILURE() << m.text;
}

// イメージ > 減算用背景画像 - 読み込み turns subtraction on: the panes show "背景減算" checked
// from the broadcast on, so that switching panes keeps it on.
TEST_F(ImageViewCommands, SubtractionBackgroundLeavesTheBoxChecked)
{
    Prepare({{"Version 1.0/Pane_Calc", "3"}});
    StartShown();
    auto subtractBox = [this](int id) {
        return Frame().ToolPaneWidget()->findChild<QCheckBox*>(QStringLiteral("check%1").arg(id));
    };
    ASSERT_NE(dynamic_cast<CToneView*>(Frame().ToolPaneWidget()), nullptr);
    ASSERT_NE(subtractBox(IDC_SUBTRACT), nullptr);
    EXPECT_FALSE(subtractBox(IDC_SUBTRACT)->isEnabled());

    TriggerWithFile(ID_BACKGROUND_LOAD, Bmp("background.bmp", 64, 48, 30),
                    "画像ファイル読み込み(Image file)");
    ASSERT_NE(Doc().m_pRefImage, nullptr);
    Spin(20);
    EXPECT_EQ(theProcessSettings.SubtractBackground, 1);
    EXPECT_EQ(Doc().m_nRefMean, 30);
    EXPECT_TRUE(subtractBox(IDC_SUBTRACT)->isEnabled());
    EXPECT_TRUE(subtractBox(IDC_SUBTRACT)->isChecked());

    // The tone pane's values go into the settings as the pane is switched out.
    Frame().SwitchToolPane(2);
    Spin(20);
    EXPECT_EQ(theProcessSettings.SubtractBackground, 1);
    ASSERT_NE(subtractBox(IDC_PROCESS_SUBTRACT), nullptr);
    EXPECT_TRUE(subtractBox(IDC_PROCESS_SUBTRACT)->isChecked());
    Frame().SwitchToolPane(3);
    Spin(20);
    EXPECT_TRUE(subtractBox(IDC_SUBTRACT)->isChecked());
    EXPECT_EQ(theProcessSettings.SubtractBackground, 1);
    EXPECT_TRUE(ui->messages.empty());
}

// A scan box drawn mostly off a small image: "Do Scan Density" says first that the scan ran
// out of the image, then that the points are invalid (real boxes, answered with Return).
TEST_F(ImageViewCommands, ScanDensityOffTheImageSaysWhy)
{
    CCiliaView& view = StartShown();
    CCiliaViewLogic& logic = view.Cilia();
    TriggerWithFile(ID_IMAGE_READ, Bmp("small.bmp", 16, 12), "画像ファイル読み込み(Image file)");
    ASSERT_EQ(logic.Zoom(), 1.0);
    Doc().SetActiveLayer(LAYER_BMP);
    Trigger(ID_FIG_BXPROFILE);
    Drag(view, {14, 10}, {120, 90});
    const CFigureList* boxes = Doc().GetFigureList(ID_FIG_BXPROFILE, LAYER_BMP);
    ASSERT_TRUE(boxes && boxes->size() == 1u);
    KeyAnsweredBoxes answered;
    Trigger(ID_DO_SCAN_DENSITY);
    EXPECT_EQ(answered.texts, (std::vector<std::string>{
                                  "Scanning out of area!\n\nAdjust the size of tracking box.\n",
                                  kInputPointsInvalid}));
}

// The measurements on figures take the kind's last figure of the image layer, also while the
// pointer rests on the handle of another one.
TEST_F(ImageViewCommands, AnalysisCommandsTakeTheLastFigureNotTheOneUnderThePointer)
{
    CCiliaView& view = StartShown();
    CCiliaViewLogic& logic = view.Cilia();
    TriggerWithFile(ID_IMAGE_READ, Bmp("cells.bmp", 200, 150), "画像ファイル読み込み(Image file)");
    Doc().SetActiveLayer(LAYER_BMP);
    CElement* firstBox =
        Doc().RegisterFigure(std::make_unique<CBoxProfile>(20, 20, 40, 30, 0x0000ff, 1), 1, 0);
    CElement* lastBox =
        Doc().RegisterFigure(std::make_unique<CBoxProfile>(80, 60, 110, 72, 0x0000ff, 1), 1, 0);
    CElement* firstLine =
        Doc().RegisterFigure(std::make_unique<CLinePeak>(30, 100, 60, 100, 0x800080, 1), 1, 0);
    CElement* lastLine =
        Doc().RegisterFigure(std::make_unique<CLinePeak>(100, 150, 130, 150, 0x800080, 1), 1, 0);
    ASSERT_TRUE(firstBox && lastBox && firstLine && lastLine);
    Trigger(ID_TOOL_CAPTURE + kModeMove);
    for (int command : {ID_DO_SCAN_DENSITY, ID_DO_CUSTOMIZE_BOX}) {
        Mouse(view, QEvent::MouseMove, logic.Edit().HandlePointOf(firstBox), Qt::NoButton,
              Qt::NoButton);
        ASSERT_EQ(logic.Edit().FigureUnderMouse(), firstBox);
        Spin(10);
        Trigger(command);
        EXPECT_EQ(logic.m_ptMeasureA, lastBox->GetPoint(0, 0)) << command;
        EXPECT_EQ(logic.m_ptMeasureB, lastBox->GetPoint(4, 0)) << command;
    }
    Mouse(view, QEvent::MouseMove, logic.Edit().HandlePointOf(firstLine), Qt::NoButton,
          Qt::NoButton);
    ASSERT_EQ(logic.Edit().FigureUnderMouse(), firstLine);
    Spin(10);
    Trigger(ID_DO_RIDGE_WALK);
    EXPECT_EQ(logic.m_ptMeasureA, lastLine->GetPoint(0, 0));
    EXPECT_EQ(logic.m_ptMeasureB, lastLine->GetPoint(1, 0));
}

// The FFT of the shown image (its tool-bar button): the auxiliary pane's FFT dialog on the
// displayed image, the graph window brought up, and the spectrum numpy computes.
TEST_F(ImageViewCommands, FftOfTheShownImageAgreesWithNumpy)
{
    REQUIRE_PYTHON_MODULE("scipy");
    CCiliaView& view = StartShown();
    const int n = 64;
    TriggerWithFile(ID_IMAGE_READ, Bmp("cells.bmp", n, n), "画像ファイル読み込み(Image file)");
    CSubFrame* graph = app->GraphFrame();
    ASSERT_NE(graph, nullptr);
    graph->hide();
    {
        ModalScript script;
        script.Then<CDialogFft>([](CDialogFft& d) {
            EXPECT_EQ(d.SizeCombo()->currentText().trimmed(), "64x64");
            d.WindowCombo()->setCurrentIndex(1);  // Hanning
            d.accept();
        });
        Trigger(ID_CMD_FFT_SHOWN_IMAGE);
    }
    EXPECT_FALSE(graph->isHidden());
    auto* pane = graph->findChild<CDibView*>();
    ASSERT_NE(pane, nullptr);
    const CFFT2d* fft = pane->Dib().Fft();
    ASSERT_NE(fft, nullptr);
    ASSERT_EQ(fft->m_size, n);
    ASSERT_NE(pane->Dib().GetSourceImage(), nullptr);
    EXPECT_EQ(pane->Dib().GetSourceImage()->GetWidth(), n);

    const CDib* shown = view.Cilia().GetDisplayedImage();
    std::string bytes;
    for (int r = 0; r < n; ++r)
        bytes.append(reinterpret_cast<const char*>(shown->RowPtr(r)), static_cast<std::size_t>(n));
    testsupport::WriteFile(dir / "shown.raw", bytes);
    const auto result = testsupport::RunPython(R"(
import sys, numpy as np
from scipy.signal import get_window
n = int(sys.argv[2])
a = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(n, n).astype(float)
w = get_window('hann', n, fftbins=True)
amp = np.abs(np.fft.fftshift(np.fft.fft2(a * np.outer(w, w)))) / n
sys.stdout.write(' '.join(repr(float(v)) for v in amp.ravel()))
)",
                                               {(dir / "shown.raw").string(), std::to_string(n)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<double> expected;
    std::istringstream in(result.out);
    for (std::string token; in >> token;)
        expected.push_back(*platform::ParseDouble(token));
    ASSERT_EQ(expected.size(), std::size_t(n * n));
    const double top = *std::max_element(expected.begin(), expected.end());
    for (int i = 0; i < n * n; ++i)
        ASSERT_NEAR(fft->m_amplitude[i], expected[static_cast<std::size_t>(i)], 1e-9 * top)
            << "at " << i;
}

// The image menu's copy of the selection goes to the auxiliary pane of the graph window; a
// hidden graph window comes up to show it.
TEST_F(ImageViewCommands, CopyingTheSelectionShowsTheGraphWindow)
{
    StartShown();
    ASSERT_NE(app->GraphFrame(), nullptr);
    ASSERT_FALSE(app->GraphFrame()->isVisible());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    Trigger(ID_COPY_SELECTION);
    Spin(20);
    EXPECT_TRUE(app->GraphFrame()->isVisible());
    EXPECT_FALSE(clipboard->image().isNull());
}

// A fresh start: the paint brush bar holds the image view's first paint colour (0x008080: red
// 128, green 128, blue 0, mono 128) with no figure selected, and the first paint figure takes
// the colour the bar shows.
TEST_F(ImageViewCommands, PaintBrushBarStartsWithTheViewsFirstColour)
{
    ImageToolUpper() = CImageToolUpper();  // as the program holds it before its first window
    CCiliaView& view = StartShown();
    CImageToolUpperWnd& bar = PaintBrushBar();
    bar.show();
    Spin(20);
    const int values[] = {128, 128, 0, 128};  // R, G, B, mono
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.ColorEdit(i)->text(), QString::number(values[i]));
        EXPECT_EQ(bar.ColorArrows(i)->Lower(), 0);
        EXPECT_EQ(bar.ColorArrows(i)->Upper(), 255);
    }
    EXPECT_TRUE(bar.MonoButton()->isChecked());
    EXPECT_EQ(bar.Swatch()->Fill(), QColor(128, 128, 128));
    EXPECT_EQ(bar.DescriptionLabel()->text(), "----");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bar.FieldEdit(i)->text(), "----") << i;
        EXPECT_FALSE(bar.FieldEdit(i)->isEnabled()) << i;
    }
    EXPECT_EQ(bar.FieldLabel(0)->text(), "--");
    EXPECT_EQ(bar.FieldLabel(1)->text(), "--");

    Doc().SetActiveLayer(LAYER_BMP);
    // The tool chosen on the "Draw tools" bar, whose press makes the image view active.
    ClickBarButton("Draw tools", ID_FIG_BXPAINT);
    Drag(view, {100, 100}, {140, 130});
    const CFigureList& boxes = *Doc().GetFigureList(ID_FIG_BXPAINT, LAYER_BMP);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetFillColor(), RGB(128, 128, 128));

    // A new document keeps the colour the user has chosen.
    bar.ColorEdit(3)->selectAll();
    QTest::keyClicks(bar.ColorEdit(3), QStringLiteral("60"));
    ASSERT_EQ(ImageToolUpper().mono, 60);
    Trigger(ID_FILE_NEW);
    EXPECT_EQ(bar.ColorEdit(3)->text(), "60");
    EXPECT_EQ(bar.Swatch()->Fill(), QColor(60, 60, 60));
}

// Over column 10, row 100 of a 160 x 120 image, the bar and the status bar show the same pixel:
// the column over the width, the row over the height, and its colour. The pixel's grey is
// (7 row + 3 column) & 255 = 218; the transposed pixel would be 114.
TEST_F(ImageViewCommands, PaintBrushBarShowsThePixelUnderTheMouse)
{
    CCiliaView& view = StartShown();
    TriggerWithFile(ID_IMAGE_READ, Bmp("cells.bmp", 160, 120), "画像ファイル読み込み(Image file)");
    ASSERT_EQ(view.Cilia().Zoom(), 1.0);
    CImageToolUpperWnd& bar = PaintBrushBar();
    Mouse(view, QEvent::MouseMove, {10, 100}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bar.PositionLabel()->text(), " H: 10.0/160\n V: 100.0/120");
    EXPECT_EQ(bar.PixelLabel()->text(), " R: 218\n G: 218\n B: 218");
    EXPECT_EQ(Frame().PaneText(1), " X: 10.0/160 Y: 100.0/120 R: 218 G: 218 B: 218");
    // At x2.0 the same pixel lies about twice as far into the view.
    Trigger(ID_ZOOM_PRESET_FIRST + 6);
    ASSERT_EQ(view.Cilia().Zoom(), 2.0);
    Mouse(view, QEvent::MouseMove, {21, 201}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bar.PositionLabel()->text(), " H: 10.0/160\n V: 100.0/120");
    EXPECT_EQ(Frame().PaneText(1), " X: 10.0/160 Y: 100.0/120 R: 218 G: 218 B: 218");
}

// The bar's figure fields follow the figure customised with C, the eye drop takes the colour of
// the pixel clicked, and the R field typed in RGB mode colours the next paint figure.
TEST_F(ImageViewCommands, PaintBrushBarTakesTheCustomisedFigureAndTheEyeDrop)
{
    CCiliaView& view = StartShown();
    CCiliaViewLogic& logic = view.Cilia();
    TriggerWithFile(ID_IMAGE_READ, Bmp("cells.bmp", 160, 120), "画像ファイル読み込み(Image file)");
    CImageToolUpperWnd& bar = PaintBrushBar();
    bar.show();
    Doc().SetActiveLayer(LAYER_BMP);
    Trigger(ID_FIG_BXPAINT);
    Drag(view, {40, 30}, {60, 50});
    const CFigureList& boxes = *Doc().GetFigureList(ID_FIG_BXPAINT, LAYER_BMP);
    ASSERT_EQ(boxes.size(), 1u);
    CElement* box = boxes[0];

    Trigger(ID_CMD_CAPTURE);
    Mouse(view, QEvent::MouseMove, logic.Edit().HandlePointOf(box), Qt::NoButton, Qt::NoButton);
    QTest::keyClick(&view, Qt::Key_C);
    const std::string kind = FindToolEntry(ID_FIG_BXPAINT, LAYER_BMP)->name;
    EXPECT_EQ(bar.DescriptionLabel()->text().toStdString(), kind + "  1 / 1\nto be customized.");
    CFigureFields shown;
    box->FormatFields(shown, 0, Doc().m_params.scale);
    EXPECT_EQ(bar.FieldEdit(0)->text().toStdString(), shown.hy);
    EXPECT_EQ(bar.FieldEdit(1)->text().toStdString(), shown.vx);
    EXPECT_EQ(bar.FieldEdit(2)->text().toStdString(), shown.value1);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(bar.FieldEdit(i)->isEnabled()) << i;

    // The eye drop on column 10, row 100 (grey 218); the pointer leaves the box on its way to
    // the tool.
    Mouse(view, QEvent::MouseMove, {10, 100}, Qt::NoButton, Qt::NoButton);
    Trigger(ID_CMD_EYEDROP);
    Mouse(view, QEvent::MouseButtonPress, {10, 100}, Qt::LeftButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, {10, 100}, Qt::LeftButton, Qt::NoButton);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.ColorEdit(i)->text(), "218") << i;
    EXPECT_EQ(bar.Swatch()->Fill(), QColor(218, 218, 218));

    bar.RgbButton()->click();
    QLineEdit* red = bar.ColorEdit(0);
    red->selectAll();
    QTest::keyClicks(red, QStringLiteral("40"));
    EXPECT_EQ(bar.Swatch()->Fill(), QColor(40, 218, 218));
    Trigger(ID_FIG_BXPAINT);
    Drag(view, {100, 80}, {120, 100});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1]->GetFillColor(), RGB(40, 218, 218));
}

namespace {

// Where `shown` differs from an image of its size filled with the brush: the first such pixel
// ("column, row"), or "" when none does.
std::string FirstPixelOffBrush(const CDib& shown, int brush)
{
    CDib filled(shown.GetWidth(), shown.GetHeight(), shown.GetBitCount());
    if (!filled.CreateSection())
        return "no image";
    FillCanvas(filled, brush);
    const int bytes = shown.GetWidth() * shown.GetBitCount() / 8;
    for (int r = 0; r < shown.GetHeight(); ++r)
        if (std::memcmp(shown.RowPtr(r), filled.RowPtr(r), std::size_t(bytes)) != 0)
            for (int c = 0; c < bytes; ++c)
                if (shown.RowPtr(r)[c] != filled.RowPtr(r)[c])
                    return std::to_string(c * 8 / shown.GetBitCount()) + ", " + std::to_string(r);
    return "";
}

// What the view shows over the image's top-left corner (zoom 1, not scrolled) against the brush
// pattern of the same pixels.
bool ViewShowsTheBrush(CCiliaView& view, const CDib& shown, int brush)
{
    CDib filled(shown.GetWidth(), shown.GetHeight(), 24);
    if (!filled.CreateSection())
        return false;
    FillCanvas(filled, brush);
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = std::min(shot.width(), shown.GetWidth());
    const int h = std::min(shot.height(), shown.GetHeight());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* bgr = filled.RowPtr(y) + 3 * x;
            if (shot.pixel(x, y) != qRgb(bgr[2], bgr[1], bgr[0]))
                return false;
        }
    return w > 0 && h > 0;
}

}  // namespace

// Each "…で消去" of the イメージ menu fills the canvas with its brush, and the menu checks it; a
// row without an image file is then shown on the same brush.
TEST_F(ImageViewCommands, EraseCommandsFillTheCanvasWithTheirBrush)
{
    const fs::path file = dir / "rows.zvh";
    testsupport::WriteFile(file,
                           "data number    number of points\r\n"
                           "         1              0 []\r\n");
    ASSERT_TRUE(Start({QString::fromStdString(file.string())}));
    Frame().resize(1200, 900);
    Frame().show();
    Spin(20);
    auto* view = Frame().findChild<CCiliaView*>(QStringLiteral("ImageView"));
    ASSERT_NE(view, nullptr);
    QMenu* image = nullptr;
    for (QAction* a : Frame().menuBar()->actions())
        if (a->text() == QStringLiteral("イメージ(&I)"))
            image = a->menu();
    ASSERT_NE(image, nullptr);
    auto open = [&] {
        image->popup(Frame().mapToGlobal(QPoint(40, 40)));
        return QTest::qWaitForWindowExposed(image);
    };
    // The item clicked in the opened menu, as it stands then.
    auto choose = [&](const char* text) {
        if (!open())
            return false;
        QAction* item = Item(*image, text);
        if (!item || !item->isEnabled()) {
            image->close();
            return false;
        }
        QTest::mouseClick(image, Qt::LeftButton, {}, image->actionGeometry(item).center());
        Spin(20);
        return !image->isVisible();
    };
    const char* const erase[] = {"消去(&C)",       "ヘッジで消去(&H)", "ゾルベルで消去",
                                 "薄い壁紙で消去", "濃い壁紙で消去",   "ゾウで消去",
                                 "クラミで消去"};
    for (int brush : {5, 1, 6, 0, 3}) {
        SCOPED_TRACE(erase[brush]);
        ASSERT_TRUE(choose(erase[brush]));
        const CDib* shown = view->Cilia().GetDisplayedImage();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetWidth(), 800);
        EXPECT_EQ(shown->GetHeight(), 600);
        EXPECT_EQ(FirstPixelOffBrush(*shown, brush), "");
        EXPECT_TRUE(ViewShowsTheBrush(*view, *shown, brush));
        ASSERT_TRUE(open());
        for (int other = 0; other < kCanvasBrushCount; ++other)
            EXPECT_EQ(Item(*image, erase[other])->isChecked(), other == brush) << other;
        image->close();
    }

    // The row without an image file: its blank image has the brush chosen last.
    ASSERT_TRUE(choose(erase[4]));
    auto* rows = Frame().findChild<CZorvelView*>();
    ASSERT_NE(rows, nullptr);
    const int column = rows->horizontalHeader()->logicalIndex(1);
    const QRect cell = rows->visualRect(rows->model()->index(0, column));
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
    Spin(20);
    ASSERT_EQ(rows->Logic().m_nLoadedRow, 0);
    const CDib* blank = view->Cilia().GetDisplayedImage();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->GetWidth(), 600);
    EXPECT_EQ(blank->GetHeight(), 600);
    EXPECT_EQ(FirstPixelOffBrush(*blank, 4), "");
    EXPECT_TRUE(ViewShowsTheBrush(*view, *blank, 4));
    EXPECT_TRUE(ui->messages.empty());
}

// The tracking pane's BOX draws its scan box in the scan box kind's pen colour: it shows on a
// region painted in the paint grey (which BOX has just painted into the image), and where it runs
// past an image narrower than itself over the view's grey background.
TEST_F(ImageViewCommands, TheScanBoxShowsOnThePaintGrey)
{
    ImageToolUpper() = CImageToolUpper();  // the first paint colour, grey 128
    CCiliaView& view = StartShown();
    CCiliaViewLogic& logic = view.Cilia();
    ASSERT_EQ(Doc().Host().GetPaintColor(), RGB(128, 128, 128));
    const COLORREF pen = FindToolEntry(ID_FIG_BXPROFILE, LAYER_BMP)->color;
    const QRgb shownPen = qRgb(pen & 0xFF, (pen >> 8) & 0xFF, (pen >> 16) & 0xFF);
    const int w = Doc().m_params.scan_width, el = Doc().m_params.scan_length;
    struct Case {
        const char* name;
        int width, height;
        bool painted;
    } cases[] = {{"painted.bmp", 300, 200, true}, {"narrow.bmp", 16, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriggerWithFile(ID_IMAGE_READ, Bmp(c.name, c.width, c.height, 50),
                        "画像ファイル読み込み(Image file)");
        ASSERT_EQ(logic.Zoom(), 1.0);
        Doc().SetActiveLayer(LAYER_BMP);
        if (c.painted) {
            // A paint box over the whole image, in the paint grey.
            Trigger(ID_FIG_BXPAINTVAL);
            Drag(view, {c.width / 2.0, c.height / 2.0}, {c.width - 1.0, c.height - 1.0});
        }
        Frame().SwitchToolPane(1);
        Spin(20);
        auto* button =
            Frame().ToolPaneWidget()->findChild<QPushButton*>(QStringLiteral("button1090"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        Spin(20);
        const CFigureList* boxes = Doc().GetFigureList(ID_FIG_BXPROFILE, LAYER_BMP);
        ASSERT_TRUE(boxes && !boxes->empty());
        const CElement* box = boxes->back();
        EXPECT_EQ(box->GetPenColor(), pen);
        const int row = int(box->GetPosition().real()), column = int(box->GetPosition().imag());
        const CDib& shown = *logic.GetDisplayedImage();
        if (c.painted) {
            for (int r : {row - w, row + w})
                for (int col : {column - el, column + el})
                    ASSERT_EQ(shown.RowPtr(r)[col], 128) << "painted under the box's corners";
        } else {
            ASSERT_GT(column + el, c.width) << "the box runs past the image";
        }
        // The box's top and bottom sides, as the view shows them (x1, not scrolled).
        const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_GT(shot.width(), column + el);
        ASSERT_GT(shot.height(), row + w);
        for (int y : {row - w, row + w}) {
            int drawn = 0;
            for (int x = column - el; x <= column + el; ++x)
                drawn += shot.pixel(x, y) == shownPen ? 1 : 0;
            EXPECT_GE(drawn, 2 * el) << "side at row " << y;
        }
    }
}
