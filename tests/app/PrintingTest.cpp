// Printing from the main window: print, print preview, print setup and printing without the
// dialog, for the image view (the image with its figures, fitted to the paper) and the row
// list (its rows as shown, page after page). Prints go to PDF files, read back with poppler's
// tools: pdftotext for the row texts, pdftoppm for the pixels.

#include "AppFixture.h"

#include "figure/BoxPaint.h"
#include "figure/Line.h"
#include "imageview/ui/CiliaView.h"
#include "platform/Numbers.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "shell/PrintLayout.h"
#include "widgets/ui/ViewPrinting.h"
#include "widgets/ui/ViewRegistry.h"

#include "support/ModalScript.h"

#include <QAbstractButton>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

const std::string kHeader = "data number    number of points\r\n";

std::string Row(int number, const std::string& name)
{
    return platform::Format("%10d     %10d [%s ]\r\n", number, 0, name.c_str());
}

// Four colour blocks: blue top left, green top right, yellow bottom left, grey bottom right.
constexpr int kImageWidth = 200;
constexpr int kImageHeight = 150;
QRgb BlockColour(int x, int y)
{
    const bool right = x >= kImageWidth / 2;
    const bool bottom = y >= kImageHeight / 2;
    if (!bottom)
        return right ? qRgb(0, 200, 0) : qRgb(0, 0, 220);
    return right ? qRgb(128, 128, 128) : qRgb(230, 230, 0);
}

bool Near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

struct Printing : AppFixture {
    CCiliaView* image = nullptr;
    CZorvelView* rows = nullptr;

    // A point file of `count` image rows (the first names the colour blocks), opened.
    void StartWithRows(int count)
    {
        QImage blocks(kImageWidth, kImageHeight, QImage::Format_RGB32);
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < kImageWidth; ++x)
                blocks.setPixel(x, y, BlockColour(x, y));
        ASSERT_TRUE(blocks.save(QString::fromStdString((dir / "blocks.bmp").string()), "BMP"));
        std::string text = kHeader + Row(0, "blocks.bmp");
        for (int i = 1; i < count; ++i)
            text += Row(i, platform::Format("img_%03d.bmp", i));
        StartOn("rows.zvh", text);
    }
    // The point file `name` of `text` written and opened, the window shown.
    void StartOn(const char* name, const std::string& text)
    {
        testsupport::WriteFile(dir / name, text);
        ASSERT_TRUE(Start({QString::fromStdString((dir / name).string())}));
        image = qobject_cast<CCiliaView*>(Frame().View(FrameView::ImageView));
        rows = qobject_cast<CZorvelView*>(Frame().View(FrameView::RowList));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(rows, nullptr);
        Doc().m_strInputDir = dir.Path().string() + "/";
        Frame().resize(1200, 900);
        Frame().show();
        QApplication::setActiveWindow(&Frame());
        QApplication::processEvents();
    }

    QPrinter& Printer() { return Frame().Printing().Printer(); }
    // Prints go to this PDF file.
    fs::path ToPdf(const char* name)
    {
        const fs::path pdf = dir / name;
        Printer().setOutputFormat(QPrinter::PdfFormat);
        Printer().setOutputFileName(QString::fromStdString(pdf.string()));
        return pdf;
    }
    bool Enabled(int command)
    {
        Frame().Actions().Update(command);
        return Frame().Actions().Action(command)->isEnabled();
    }
    void Focus(QWidget* view)
    {
        view->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    // The pages' texts of a PDF (pdftotext puts a form feed after each page).
    static std::vector<std::string> PdfPages(const fs::path& pdf)
    {
        const auto result = testsupport::RunTool({"pdftotext", "-layout", pdf.string(), "-"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> pages;
        std::string page;
        for (char c : result.out) {
            if (c == '\f') {
                pages.push_back(page);
                page.clear();
            } else {
                page += c;
            }
        }
        if (!page.empty())
            pages.push_back(page);
        return pages;
    }
    // Page 1 of a PDF rendered at `dpi`.
    QImage PdfPicture(const fs::path& pdf, int dpi)
    {
        const fs::path prefix = dir / "page";
        const auto result =
            testsupport::RunTool({"pdftoppm", "-png", "-r", std::to_string(dpi), "-f", "1", "-l",
                                  "1", "-singlefile", pdf.string(), prefix.string()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return QImage(QString::fromStdString(prefix.string() + ".png"));
    }
    // The page size in points ("612 x 792").
    static std::pair<double, double> PdfPageSize(const fs::path& pdf)
    {
        const auto info = testsupport::RunTool({"pdfinfo", pdf.string()});
        std::smatch m;
        const std::regex size(R"(Page size:\s+([0-9.]+) x ([0-9.]+))");
        if (!std::regex_search(info.out, m, size))
            return {0, 0};
        return {std::stod(m[1]), std::stod(m[2])};
    }
};

QStringList MenuTexts(QMainWindow& frame, const QString& title)
{
    QStringList texts;
    for (QAction* a : frame.menuBar()->actions())
        if (a->menu() && a->text() == title) {
            emit a->menu()->aboutToShow();
            for (QAction* item : a->menu()->actions())
                if (!item->isSeparator())
                    texts << item->text();
        }
    return texts;
}

}  // namespace

TEST_F(Printing, TheCommandsFollowTheActiveViewAndAreOnTheFileMenu)
{
    StartWithRows(3);
    const QStringList file = MenuTexts(Frame(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    for (const char* text : {"印刷(&P)...\tCtrl+P", "印刷ﾌﾟﾚﾋﾞｭｰ(&V)", "ﾌﾟﾘﾝﾀの設定(&R)..."})
        EXPECT_TRUE(file.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(Frame().Actions().Action(ID_FILE_PRINT)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_P));

    // A file list or a tool pane cannot be printed: print and preview are grey, the printer
    // can still be set up.
    for (QWidget* other : {Frame().View(FrameView::InputFiles), Frame().ToolPaneWidget()}) {
        ASSERT_NE(other, nullptr);
        other->setFocusPolicy(Qt::StrongFocus);
        Focus(other);
        EXPECT_FALSE(Enabled(ID_FILE_PRINT)) << other->objectName().toStdString();
        EXPECT_FALSE(Enabled(ID_FILE_PRINT_DIRECT));
        EXPECT_FALSE(Enabled(ID_FILE_PRINT_PREVIEW));
        EXPECT_TRUE(Enabled(ID_FILE_PRINT_SETUP));
    }
    for (QWidget* view : {static_cast<QWidget*>(rows), static_cast<QWidget*>(image)}) {
        Focus(view);
        EXPECT_EQ(Frame().ActiveView(), view);
        EXPECT_TRUE(Enabled(ID_FILE_PRINT));
        EXPECT_TRUE(Enabled(ID_FILE_PRINT_DIRECT));
        EXPECT_TRUE(Enabled(ID_FILE_PRINT_PREVIEW));
    }
    // The focus going to a bar's box leaves the active view as it was.
    Focus(Frame().FileBar()->FolderCombo());
    EXPECT_EQ(Frame().ActiveView(), image);
    EXPECT_TRUE(Enabled(ID_FILE_PRINT));
}

TEST_F(Printing, TheImageViewPrintsTheImageWithItsFiguresFittedToThePaper)
{
    REQUIRE_TOOL("pdftoppm");
    StartWithRows(2);
    rows->Logic().OnLButtonDblClk(0);
    ASSERT_NE(image->Cilia().GetDisplayedImage(), nullptr);
    ASSERT_EQ(image->Cilia().ImageWidth(), kImageWidth);
    // A red line across the blocks, 3 pixels wide, from (20, 30) to (180, 120) (figures take
    // row, column).
    Doc().SetActiveLayer(LAYER_BMP);
    ASSERT_NE(Doc().RegisterFigure(std::make_unique<CLine>(30, 20, 120, 180, 0x0000FF, 3), 0, 0),
              nullptr);
    // Zoomed out on the screen: the print still gets every pixel of the image.
    image->Cilia().OnZoomPreset(ID_ZOOM_PRESET_FIRST + 2);
    Focus(image);
    const fs::path pdf = ToPdf("image.pdf");
    {
        ModalScript script;
        script.Then<QPrintDialog>([](QPrintDialog& d) { d.accept(); });
        Trigger(ID_FILE_PRINT);
    }
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PdfPages(pdf).size(), 1u);

    // The page at 72 dpi is in points; the printable area starts at the margins.
    const int dpi = 72;
    const QImage page = PdfPicture(pdf, dpi);
    ASSERT_FALSE(page.isNull());
    const QRectF paint = Printer().pageLayout().paintRect(QPageLayout::Point);
    const PrintPlacement placed =
        FitToPage(kImageWidth, kImageHeight, paint.width(), paint.height());
    ASSERT_GT(placed.scale, 1.0);
    auto at = [&](double x, double y) {
        return page.pixel(static_cast<int>(paint.left() + placed.left + (x + 0.5) * placed.scale),
                          static_cast<int>(paint.top() + placed.top + (y + 0.5) * placed.scale));
    };
    // The four blocks, away from the line and the edges.
    for (auto [x, y] : {std::pair{10, 60},
                        {60, 10},
                        {150, 20},
                        {190, 60},
                        {20, 100},
                        {60, 140},
                        {110, 140},
                        {190, 110}})
        EXPECT_TRUE(Near(at(x, y), BlockColour(x, y)))
            << x << "," << y << " " << std::hex << at(x, y);
    // The line, red over every block it crosses.
    for (double t : {0.05, 0.25, 0.5, 0.75, 0.95}) {
        const double x = 20 + 160 * t;
        const double y = 30 + 90 * t;
        EXPECT_TRUE(Near(at(x, y), qRgb(255, 0, 0), 60))
            << x << "," << y << " " << std::hex << at(x, y);
    }
    // Outside the image the paper stays white.
    EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() - 5), qRgb(255, 255, 255), 5));
    // The print left the view as it was.
    EXPECT_EQ(image->Cilia().ZoomIndex(), 2);
}

TEST_F(Printing, TheRowListPrintsEveryRowAsShownOnSeveralPages)
{
    REQUIRE_TOOL("pdftotext");
    constexpr int kRows = 150;
    StartWithRows(kRows);
    Focus(rows);
    const fs::path pdf = ToPdf("rows.pdf");
    Trigger(ID_FILE_PRINT_DIRECT);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_TRUE(ui->messages.empty());

    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_GE(pages.size(), 2u) << "150 rows do not fit one page";
    // Each page has the column titles and rows; together the rows in list order, each once.
    std::vector<std::string> names;
    const std::regex name(R"(img_[0-9]{3}\.bmp|blocks\.bmp|Select Image|No\. Intval)");
    for (const std::string& text : pages) {
        // (the titles' "fi" may come back as its ligature)
        EXPECT_NE(text.find("Number"), std::string::npos);
        EXPECT_NE(text.find("コメント"), std::string::npos);
        const std::size_t before = names.size();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), name);
             it != std::sregex_iterator(); ++it)
            names.push_back(it->str());
        EXPECT_GT(names.size(), before) << "a page without rows";
    }
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kRows + 2));
    EXPECT_EQ(names.front(), "blocks.bmp");
    for (int i = 1; i < kRows; ++i)
        EXPECT_EQ(names[static_cast<std::size_t>(i)], platform::Format("img_%03d.bmp", i));
    EXPECT_EQ(names[kRows], "Select Image");
    EXPECT_EQ(names[kRows + 1], "No. Intval");
    // The numbers column is there too: row 149's number on the last page with rows.
    EXPECT_NE(pages.back().find("149"), std::string::npos);
}

TEST_F(Printing, PreviewShowsThePagesOfTheRowList)
{
    StartWithRows(150);
    Focus(rows);
    int shown = -1;
    {
        ModalScript script;
        script.Then<QPrintPreviewDialog>([&shown](QPrintPreviewDialog& d) {
            auto* preview = d.findChild<QPrintPreviewWidget*>();
            if (preview) {
                preview->updatePreview();
                shown = preview->pageCount();
            }
            d.reject();
        });
        Trigger(ID_FILE_PRINT_PREVIEW);
    }
    EXPECT_GE(shown, 2) << "150 rows do not fit one page";
}

namespace {

// A bottom-up BMP of the colour blocks: 8 bits with a grey table (the blocks in four greys),
// 24 bits, or 32 bits with the fourth byte 0, as 32-bit BMPs usually have it.
QRgb FileColour(int bits, int x, int y)
{
    if (bits != 8)
        return BlockColour(x, y);
    const int level = qGray(BlockColour(x, y));
    return qRgb(level, level, level);
}

std::string BlockBmp(int bits)
{
    const int w = kImageWidth, h = kImageHeight;
    const int stride = (w * bits / 8 + 3) & ~3;
    const int table = bits == 8 ? 256 * 4 : 0;
    const std::uint32_t offset = 14 + 40 + table;
    std::string out;
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out += "BM";
    put(offset + stride * h, 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(w, 4);
    put(h, 4);
    put(1, 2);
    put(bits, 2);
    put(0, 4);
    put(stride * h, 4);
    put(2835, 4);
    put(2835, 4);
    put(bits == 8 ? 256 : 0, 4);
    put(0, 4);
    for (int i = 0; i < table / 4; ++i)
        put(static_cast<std::uint32_t>(i * 0x010101), 4);
    for (int y = h - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const QRgb c = FileColour(bits, x, y);
            if (bits == 8) {
                row += static_cast<char>(qRed(c));
            } else {
                row += static_cast<char>(qBlue(c));
                row += static_cast<char>(qGreen(c));
                row += static_cast<char>(qRed(c));
                if (bits == 32)
                    row += '\0';
            }
        }
        row.resize(static_cast<std::size_t>(stride), '\0');
        out += row;
    }
    return out;
}

// What the preview shows of the image on its one page: the page's picture played back (as the
// preview's widget does when it repaints, after the print has ended) over the part of the page
// where the image is placed, scaled back to one pixel per printed image pixel.
QImage PreviewedImage(QPrintPreviewDialog& dialog, QPrinter& printer, ZoomSize printed)
{
    auto* preview = dialog.findChild<QPrintPreviewWidget*>();
    auto* graphics = preview ? preview->findChild<QGraphicsView*>() : nullptr;
    if (!graphics || !graphics->scene())
        return {};
    preview->updatePreview();
    QList<QGraphicsItem*> pages;
    for (QGraphicsItem* item : graphics->scene()->items())
        if (!item->parentItem())
            pages << item;
    if (preview->pageCount() != 1 || pages.size() != 1)
        return {};
    // A page item's origin is the paper's corner; the page is drawn from the printable area's.
    const int dpi = printer.resolution();
    const QRect paint = printer.pageLayout().paintRectPixels(dpi);
    const PrintPlacement placed = FitToPage(printed.cx, printed.cy, paint.width(), paint.height());
    const QRectF onPage(paint.left() + placed.left, paint.top() + placed.top,
                        printed.cx * placed.scale, printed.cy * placed.scale);
    QImage shown(printed.cx, printed.cy, QImage::Format_RGB32);
    shown.fill(Qt::black);
    QPainter painter(&shown);
    graphics->scene()->render(&painter, QRectF(shown.rect()), pages[0]->mapRectToScene(onPage),
                              Qt::IgnoreAspectRatio);
    return shown;
}

}  // namespace

// The preview records each page and plays it back whenever its widget repaints: what it shows
// must be the image, for every depth the view shows, unzoomed and enlarged with a painted box
// in view (the enlarged view paints the box into a copy of the image it shows).
TEST_F(Printing, PreviewShowsTheImageViewsImage)
{
    std::string text = kHeader;
    int number = 0;
    for (int bits : {8, 24, 32}) {
        const std::string name = platform::Format("blocks%d.bmp", bits);
        testsupport::WriteFile(dir / name, BlockBmp(bits));
        text += Row(number++, name);
    }
    StartOn("depths.zvh", text);
    if (HasFatalFailure())
        return;

    // The painted box: image pixels 70..130 across and 40..110 down.
    constexpr int kBoxLeft = 70, kBoxTop = 40, kBoxRight = 130, kBoxBottom = 110;
    auto inBox = [&](int x, int y, int margin) {
        return x >= kBoxLeft - margin && x <= kBoxRight + margin && y >= kBoxTop - margin &&
               y <= kBoxBottom + margin;
    };
    for (int row = 0; row < 3; ++row) {
        const int bits = row == 0 ? 8 : row == 1 ? 24 : 32;
        rows->Logic().OnLButtonDblClk(row);
        CDib* loaded = image->Cilia().GetDisplayedImage();
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(image->Cilia().ImageWidth(), kImageWidth);
        for (int preset : {4, 6}) {  // x 1.0 and x 2.0
            SCOPED_TRACE(platform::Format("%d bits, zoom preset %d", bits, preset));
            const bool painted = preset == 6;
            Doc().SetActiveLayer(LAYER_BMP);
            CElement* box = nullptr;
            if (painted) {
                // A box is given by its centre and a corner (row, column).
                const double cy = (kBoxTop + kBoxBottom) / 2.0, cx = (kBoxLeft + kBoxRight) / 2.0;
                box = Doc().RegisterFigure(
                    std::make_unique<CBoxPaintVal>(cy, cx, kBoxBottom, kBoxRight, 0x0000FF, 1,
                                                   0x00202020),
                    0, 0);
                ASSERT_NE(box, nullptr);
            }
            image->Cilia().OnZoomPreset(ID_ZOOM_PRESET_FIRST + preset);
            Focus(image);
            const ZoomSize printed = image->Cilia().PrintSize();
            const int z = printed.cx / kImageWidth;
            ASSERT_EQ(z, painted ? 2 : 1);

            // The same paint straight onto an image, with nothing recorded.
            QImage direct(printed.cx, printed.cy, QImage::Format_RGB32);
            {
                QPainter painter(&direct);
                image->PaintForPrint(painter);
            }
            QImage previewed;
            {
                ModalScript script;
                script.Then<QPrintPreviewDialog>([&](QPrintPreviewDialog& d) {
                    previewed = PreviewedImage(d, Printer(), printed);
                    d.reject();
                });
                Trigger(ID_FILE_PRINT_PREVIEW);
            }
            ASSERT_FALSE(previewed.isNull());

            // Away from the blocks' edges and the box's border (the page is scaled back).
            for (int y = 4; y < kImageHeight - 4; y += 7)
                for (int x = 4; x < kImageWidth - 4; x += 7) {
                    if (std::abs(x - kImageWidth / 2) < 4 || std::abs(y - kImageHeight / 2) < 4)
                        continue;
                    if (painted && inBox(x, y, 4) && !inBox(x, y, -4))
                        continue;
                    const QPoint at(x * z + z / 2, y * z + z / 2);
                    const QRgb expected =
                        painted && inBox(x, y, -4) ? direct.pixel(at) : FileColour(bits, x, y);
                    EXPECT_TRUE(Near(direct.pixel(at), expected, 2))
                        << x << "," << y << " printed " << std::hex << direct.pixel(at);
                    EXPECT_TRUE(Near(previewed.pixel(at), expected, 24))
                        << x << "," << y << " previewed " << std::hex << previewed.pixel(at)
                        << " expected " << expected;
                }
            if (painted) {
                // The box is painted over the blocks it covers.
                const QPoint inside(100 * z, 60 * z);
                EXPECT_FALSE(Near(direct.pixel(inside), FileColour(bits, 100, 60), 20))
                    << std::hex << direct.pixel(inside);
                ASSERT_EQ(Doc().RemoveFigure(box), 1);
            }
        }
    }
}

TEST_F(Printing, PrintSetupChangesThePaperOfTheNextPrint)
{
    REQUIRE_TOOL("pdfinfo");
    StartWithRows(2);
    Focus(image);
    const fs::path pdf = ToPdf("setup.pdf");
    {
        ModalScript script;
        script.Then<QPageSetupDialog>([](QPageSetupDialog& d) {
            auto* landscape = d.findChild<QRadioButton*>(QStringLiteral("landscape"));
            ASSERT_NE(landscape, nullptr);
            landscape->click();
            d.accept();
        });
        Trigger(ID_FILE_PRINT_SETUP);
    }
    EXPECT_EQ(Printer().pageLayout().orientation(), QPageLayout::Landscape);
    Trigger(ID_FILE_PRINT_DIRECT);
    const auto [width, height] = PdfPageSize(pdf);
    EXPECT_GT(width, height) << "the print is on landscape paper";

    // Cancelled, the setup leaves the printer as it was.
    {
        ModalScript script;
        script.Then<QPageSetupDialog>([](QPageSetupDialog& d) {
            if (auto* portrait = d.findChild<QRadioButton*>(QStringLiteral("portrait")))
                portrait->click();
            d.reject();
        });
        Trigger(ID_FILE_PRINT_SETUP);
    }
    EXPECT_EQ(Printer().pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(Printing, APrintThatCannotStartIsReportedAndACancelledOnePrintsNothing)
{
    StartWithRows(3);
    Focus(rows);
    // The printer's file cannot be made.
    const fs::path nowhere = dir / "missing" / "rows.pdf";
    Printer().setOutputFormat(QPrinter::PdfFormat);
    Printer().setOutputFileName(QString::fromStdString(nowhere.string()));
    Trigger(ID_FILE_PRINT_DIRECT);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "印刷を開始できません。");
    EXPECT_FALSE(fs::exists(nowhere));

    ui->Clear();
    const fs::path pdf = ToPdf("cancelled.pdf");
    {
        ModalScript script;
        script.Then<QPrintDialog>([](QPrintDialog& d) { d.reject(); });
        Trigger(ID_FILE_PRINT);
    }
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_TRUE(ui->messages.empty());
}
