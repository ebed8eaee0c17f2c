// A swimming cell measured in the program as a user does it: a lossless movie of a bright
// ellipse on a known path, its frames put into rows through the input file list's menu, the
// first frame loaded with a double click, a tracing box drawn with the mouse, Start Box
// Tracing, "Do input", the point file saved, and the swimming-path pane's velocities in its
// result file, checked against the path the movie was made on; and a bright spot moving over the
// pages of a TIFF stack, traced the same way, whose brightness the pane's 輝度 measures at the
// tracked positions, checked against numpy's sampling of the pages.

#include "AppFixture.h"
#include "InputListMenu.h"

#include "app/DialogBars.h"
#include "app/ToolBars.h"
#include "browser/ui/FileListView.h"
#include "calc/CalcSettings.h"
#include "calc/SwimPane.h"
#include "calc/ui/CalcViewM.h"
#include "document/PointFile.h"
#include "document/ui/DialogRegister.h"
#include "figure/FigureGlobals.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "image/RGBquad.h"
#include "imageview/ImageEditController.h"
#include "imageview/ui/CiliaView.h"
#include "platform/Numbers.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "widgets/ui/BrightFigureDialog.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/ResultFileDialog.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::WaitFor;

namespace {

constexpr int ID_START_BOX_TRACING = 32974;
constexpr int kFrames = 30;

// The path of the cell's centre, frame by frame (pixels: column, row).
struct Truth {
    std::vector<double> column, row;
};

// A bright ellipse on a dark ground moving on a smooth curve, as grey 8-bit frames in an FFV1
// AVI (lossless); false with the tools' complaint in `error`.
bool MakeMovie(const fs::path& movie, Truth& truth, std::string& error)
{
    const char* script = R"(
import sys, numpy as np
raw, out = sys.argv[1], sys.argv[2]
h, w, n = 96, 160, int(sys.argv[3])
yy, xx = np.mgrid[0:h, 0:w].astype(float)
with open(raw, 'wb') as f, open(out, 'w') as t:
    for k in range(n):
        cx, cy = 36 + 2.3 * k + 0.02 * k * k, 48 + 9 * np.sin(k / 5.0)
        r2 = ((xx - cx) / 7.0) ** 2 + ((yy - cy) / 5.0) ** 2
        v = 30 + 180 * np.exp(-r2 ** 1.5)
        f.write(np.clip(np.rint(v), 0, 255).astype(np.uint8).tobytes())
        t.write('%.9f %.9f\n' % (cx, cy))
)";
    const fs::path raw = movie.parent_path() / "frames.raw";
    const fs::path path = movie.parent_path() / "truth.txt";
    auto py =
        testsupport::RunPython(script, {raw.string(), path.string(), std::to_string(kFrames)});
    if (py.exitCode != 0) {
        error = py.err;
        return false;
    }
    auto ff = testsupport::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                    "gray", "-s", "160x96", "-r", "25", "-i", raw.string(), "-c:v",
                                    "ffv1", "-pix_fmt", "gray", movie.string()});
    fs::remove(raw);
    if (ff.exitCode != 0) {
        error = ff.err;
        return false;
    }
    std::ifstream in(path);
    double c = 0, r = 0;
    while (in >> c >> r) {
        truth.column.push_back(c);
        truth.row.push_back(r);
    }
    fs::remove(path);
    return static_cast<int>(truth.column.size()) == kFrames;
}

// A bright round spot on a dark ground moving to the right and down over the pages of a grey
// 8-bit TIFF stack (`stack`, 200 columns, 140 rows), each page's bytes also kept as
// "p<k>.gray" in `raw`; false with the tools' complaint in `error`.
bool MakeStack(const fs::path& stack, const fs::path& raw, int pages, Truth& truth,
               std::string& error)
{
    const char* script = R"(
import sys, numpy as np
folder, n = sys.argv[1], int(sys.argv[2])
h, w = 140, 200
yy, xx = np.mgrid[0:h, 0:w].astype(float)
with open(folder + '/truth.txt', 'w') as t:
    for k in range(n):
        cx, cy = 40 + 3.2 * k, 35 + 1.6 * k + 2 * np.sin(k / 2.0)
        r2 = ((xx - cx) ** 2 + (yy - cy) ** 2) / 36.0
        v = 30 + 190 * np.exp(-r2 ** 1.5)
        np.clip(np.rint(v), 0, 255).astype(np.uint8).tofile(folder + '/p%d.gray' % k)
        t.write('%.9f %.9f\n' % (cx, cy))
)";
    const fs::path folder = raw;
    auto py = testsupport::RunPython(script, {folder.string(), std::to_string(pages)});
    if (py.exitCode != 0) {
        error = py.err;
        return false;
    }
    std::vector<std::string> join = {"tiffcp"};
    for (int k = 0; k < pages; ++k) {
        const std::string page = (folder / ("p" + std::to_string(k))).string();
        auto im =
            testsupport::RunTool({"convert", "-size", "200x140", "-depth", "8",
                                  "gray:" + page + ".gray", "-compress", "none", page + ".tif"});
        if (im.exitCode != 0) {
            error = im.err;
            return false;
        }
        join.push_back(page + ".tif");
    }
    join.push_back(stack.string());
    auto cp = testsupport::RunTool(join);
    for (int k = 0; k < pages; ++k)
        fs::remove(folder / ("p" + std::to_string(k) + ".tif"));
    if (cp.exitCode != 0) {
        error = cp.err;
        return false;
    }
    std::ifstream in(folder / "truth.txt");
    double c = 0, r = 0;
    while (in >> c >> r) {
        truth.column.push_back(c);
        truth.row.push_back(r);
    }
    in.close();
    fs::remove(folder / "truth.txt");
    return static_cast<int>(truth.column.size()) == pages;
}

// The values of a result file's "<name>[i]=value" lines, by name.
std::map<std::string, std::vector<double>> DatColumns(const std::string& text)
{
    std::map<std::string, std::vector<double>> columns;
    static const std::regex line(R"(<([^>]*)>\[(\d+)\]=([-+0-9.eE]+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        std::vector<double>& v = columns[(*it)[1]];
        const std::size_t i = std::stoul((*it)[2]);
        if (v.size() <= i)
            v.resize(i + 1);
        v[i] = std::stod((*it)[3]);
    }
    return columns;
}

}  // namespace

struct SwimEndToEnd : AppFixture {
    // Program-wide settings the user changes here, put back for the tests that follow.
    int savedMono = theRGBquad.m_rgbToMonoOnLoad;
    int savedSpeed = theDisplaySettings.playbackSpeedIndex;
    int savedFigure = theCalcSettings.m_nBrightFigure;
    double savedRadius = theCalcSettings.m_dBrightRadius;
    bool savedOriginal = theDisplaySettings.useOriginalIntensity;
    ~SwimEndToEnd() override
    {
        theRGBquad.m_rgbToMonoOnLoad = savedMono;
        theDisplaySettings.playbackSpeedIndex = savedSpeed;
        theCalcSettings.m_nBrightFigure = savedFigure;
        theCalcSettings.m_dBrightRadius = savedRadius;
        theDisplaySettings.useOriginalIntensity = savedOriginal;
    }

    // The client point of the image view where image point (row, column) is drawn.
    static QPoint ClientOf(CCiliaView& view, double row, double column)
    {
        const double z = view.Cilia().Zoom();
        const double shift = z > 1.0 ? 0.5 : 0.0;
        return {
            static_cast<int>(std::lround((column + shift) * z)) -
                view.horizontalScrollBar()->value(),
            static_cast<int>(std::lround((row + shift) * z)) - view.verticalScrollBar()->value()};
    }

    void StartShown()
    {
        ASSERT_TRUE(Start());
        Frame().resize(1400, 900);
        Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    }

    // The files of `pattern` in `folder` chosen in the file bar, and all of them stored as rows
    // through the input list's menu ("全選択 + 格納"): `rows` rows of frames (and the list's
    // two rows of its own).
    void StoreFrames(const fs::path& folder, const QString& pattern, int rows)
    {
        CFileToolBar* bar = Frame().FileBar();
        QComboBox* patterns = bar->InputCombo();
        patterns->setFocus();
        for (int i = 0; i < patterns->count() && patterns->currentText() != pattern; ++i)
            QTest::keyClick(patterns, Qt::Key_Down);
        ASSERT_EQ(patterns->currentText(), pattern);
        bar->FolderCombo()->setFocus();
        bar->FolderCombo()->lineEdit()->selectAll();
        QTest::keyClicks(bar->FolderCombo()->lineEdit(), QString::fromStdString(folder.string()));
        ASSERT_NO_FATAL_FAILURE(Trigger(ID_END_EDIT));
        auto* inputs = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
        ASSERT_NE(inputs, nullptr);
        ASSERT_TRUE(
            WaitFor([&] { return !inputs->Model().Listing() && inputs->Model().rowCount() == 1; }));
        ASSERT_TRUE(
            testsupport::ChooseFromInputListMenu(*inputs, {}, QString::fromUtf8("全選択 + 格納")));
        ASSERT_EQ(Doc().m_rowList.size(), static_cast<std::size_t>(rows + 2));
    }

    // A double click on the first frame's row loads it into the image view.
    void LoadFirstFrame(int width)
    {
        auto* rows = Frame().findChild<CZorvelView*>(QStringLiteral("RowList"));
        ASSERT_NE(rows, nullptr);
        const QRect first = rows->visualRect(rows->model()->index(0, 1));
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, first.center());
        ASSERT_TRUE(Doc().m_bImageLoaded);
        view = Frame().findChild<CCiliaView*>(QStringLiteral("ImageView"));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitFor([&] { return view->Cilia().GetDisplayedImage() != nullptr; }));
        ASSERT_EQ(view->Cilia().ImageWidth(), width);
        ASSERT_EQ(view->Cilia().GetDisplayedImage()->m_colorFlag, 0);
    }

    // A tracing box drawn around the cell at (row, column) at the fastest speed, Start Box
    // Tracing to the last frame, and "Do input" answered "はい": the "*Cell" row registered.
    void TraceAndRegister(double row, double column, int frames, const char* shot)
    {
        auto* speedBar = dynamic_cast<CZoomSpeedBarWnd*>(Frame().DialogBar(IDD_ZOOM_SPEED_BAR));
        ASSERT_NE(speedBar, nullptr);
        QTest::keyClick(speedBar->SpeedSlider(), Qt::Key_End);

        // Pressed at its centre, dragged to a corner.
        ASSERT_NO_FATAL_FAILURE(Trigger(ID_FIG_BOXTRACE));
        const QPoint centre = ClientOf(*view, row, column);
        const QPoint corner = ClientOf(*view, row + 9, column + 12);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseMove(view->viewport(), (centre + corner) / 2);
        QTest::mouseMove(view->viewport(), corner);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, corner);
        // (An ellipse while the box-tracking pane's "楕円形のBoxを使う" is ticked, as it is at
        // first.)
        const int traceKind =
            Doc().m_docParams.movie_ellipse ? ID_FIG_ELLIPSETRACE : ID_FIG_BOXTRACE;
        const CFigureList* boxes = Doc().GetFigureList(traceKind, LAYER_BMP);
        ASSERT_TRUE(boxes && boxes->size() == 1u);
        Shot((std::string(shot) + "-1-box").c_str());

        // Start Box Tracing is enabled; the run follows the cell to the last frame.
        ui->messages.clear();
        ASSERT_NO_FATAL_FAILURE(Trigger(ID_START_BOX_TRACING));
        ASSERT_TRUE(WaitFor([&] { return !Doc().m_bBoxTracing; }, 60000));
        for (const auto& m : ui->messages)
            ADD_FAILURE() << m.text;
        Shot((std::string(shot) + "-2-traced").c_str());
        const CFigureList* track = Doc().GetFigureList(ID_FIG_CTRACE, LAYER_REF);
        ASSERT_TRUE(track && track->size() == static_cast<std::size_t>(frames));

        // "Do input" registers the track as a "*Cell" row over the traced frames, after the
        // program's question is answered "はい".
        {
            ModalScript script;
            script.Then<CDialogRegisterConfirm>([](CDialogRegisterConfirm& d) {
                EXPECT_NE(d.MessageLabel()->text().indexOf("Links moving"), -1)
                    << d.MessageLabel()->text().toStdString();
                QTest::mouseClick(d.YesButton(), Qt::LeftButton);
            });
            ASSERT_NO_FATAL_FAILURE(Trigger(ID_CMD_DO_INPUT));
        }
        cell = nullptr;
        for (const auto& r : Doc().m_rowList)
            if (r->m_strName.rfind("*Cell", 0) == 0)
                cell = r.get();
        ASSERT_NE(cell, nullptr);
        Shot((std::string(shot) + "-3-registered").c_str());
        EXPECT_EQ(cell->m_chainPoints.size(), static_cast<std::size_t>(frames));
    }

    CCiliaView* view = nullptr;
    const CRowRecord* cell = nullptr;
};

TEST_F(SwimEndToEnd, ABoxTracedCellGivesItsVelocitiesInTheResultFile)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_PYTHON_MODULE("numpy");
    const fs::path movies = dir / "movies";
    const fs::path results = dir / "results";
    fs::create_directories(movies);
    fs::create_directories(results);
    Truth truth;
    std::string error;
    ASSERT_TRUE(MakeMovie(movies / "cell.avi", truth, error)) << error;

    ASSERT_NO_FATAL_FAILURE(StartShown());
    // Every frame of the movie becomes a row.
    ASSERT_NO_FATAL_FAILURE(StoreFrames(movies, "*.avi", kFrames));
    EXPECT_EQ(Doc().m_rowList[0]->m_strName, "cell.avi");

    // The movie's frames come as colour images: the tone pane's "RGB ⇒ モノクロ（読み込み時）"
    // makes them grey as they load, as tracking needs.
    ASSERT_NO_FATAL_FAILURE(Trigger(ID_PANE_TONE));
    QCheckBox* mono = nullptr;
    for (QCheckBox* box : Frame().ToolPaneWidget()->findChildren<QCheckBox*>())
        if (box->text() == QString::fromUtf8("RGB ⇒ モノクロ（読み込み時）"))
            mono = box;
    ASSERT_NE(mono, nullptr);
    if (!mono->isChecked())
        QTest::mouseClick(mono, Qt::LeftButton, {}, QPoint(4, mono->height() / 2));
    ASSERT_TRUE(theRGBquad.m_rgbToMonoOnLoad);

    ASSERT_NO_FATAL_FAILURE(LoadFirstFrame(160));
    ASSERT_NO_FATAL_FAILURE(TraceAndRegister(truth.row[0], truth.column[0], kFrames, "swim"));
    EXPECT_EQ(cell->m_strItemText2, "cell.avi<0>");
    EXPECT_EQ(cell->m_strItemText1, "cell.avi<" + std::to_string(kFrames - 1) + ">");

    // Saved, the point file holds the track.
    const fs::path saved = dir / "cells.zvh";
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            d.FileNameEdit()->setText(QString::fromStdString(saved.string()));
            d.accept();
        });
        ASSERT_NO_FATAL_FAILURE(Trigger(ID_FILE_SAVE_AS));
    }
    {
        CParamRecord record;
        CDocParams held;
        std::optional<PointFileContent> back =
            ReadPointFile(saved, record, held, PointFileKeyTable);
        ASSERT_TRUE(back);
        const CRowRecord* stored = nullptr;
        for (const auto& row : back->rows)
            if (row->m_strName.rfind("*Cell", 0) == 0)
                stored = row.get();
        ASSERT_NE(stored, nullptr);
        // The file keeps whole thousandths of a pixel (cut, as its "%d" fields have it).
        ASSERT_EQ(stored->m_chainPoints.size(), cell->m_chainPoints.size());
        for (std::size_t k = 0; k < stored->m_chainPoints.size(); ++k)
            EXPECT_LE(std::abs(stored->m_chainPoints[k] - cell->m_chainPoints[k]), 1.5) << k;
        EXPECT_EQ(stored->m_strItemText2, "cell.avi<0>");
    }

    // The swimming-path pane: velocity vectors (X, Y) into a result file.
    ASSERT_NO_FATAL_FAILURE(Trigger(ID_PANE_CALC_M));
    auto* pane = dynamic_cast<CCalcViewM*>(Frame().ToolPaneWidget());
    ASSERT_NE(pane, nullptr);
    QTest::mouseClick(pane->ControlAs<QRadioButton>(SwimItemControl(SWIM_VELOCITY_XY)),
                      Qt::LeftButton);
    Shot("swim-4-pane");
    {
        ModalScript script;
        script.Then<CFileOutput>([&](CFileOutput& d) {
            d.setDirectory(QString::fromStdString(results.string()));
            d.accept();
        });
        QTest::mouseClick(pane->ControlAs<QPushButton>(IDC_CALCULATE), Qt::LeftButton);
    }
    std::vector<fs::path> written;
    for (const auto& e : fs::directory_iterator(results))
        written.push_back(e.path());
    ASSERT_EQ(written.size(), 1u);
    const auto columns = DatColumns(testsupport::ReadFile(written[0]));
    const std::string n = std::to_string(cell->m_nNumber);
    ASSERT_TRUE(columns.count("Vx" + n) && columns.count("Vy" + n)) << written[0];
    const std::vector<double>& vx = columns.at("Vx" + n);
    const std::vector<double>& vy = columns.at("Vy" + n);
    ASSERT_EQ(vx.size(), static_cast<std::size_t>(kFrames - 1));
    ASSERT_EQ(vy.size(), vx.size());

    // A velocity is the step from one frame's stored point (thousandths of a pixel) to the
    // next, times the scale and the frame rate over 1000; figures stand at (row, column).
    const CParamRecord& p = pane->Core().m_params;
    const double perPixelFrame = p.scale * p.framing_rate;
    for (std::size_t k = 0; k + 1 < static_cast<std::size_t>(kFrames); ++k) {
        EXPECT_NEAR(vx[k] / perPixelFrame, truth.row[k + 1] - truth.row[k], 0.1) << k;
        EXPECT_NEAR(vy[k] / perPixelFrame, truth.column[k + 1] - truth.column[k], 0.1) << k;
    }
}

// A spot moving over the pages of a TIFF stack, traced with a box as a user does it; the
// swimming-path pane's 輝度 with a dot ("点" in the brightness-figure dialog) writes, page by
// page, the brightness at the tracked position: numpy's bilinear sample (scipy's
// map_coordinates of order 1) at row x, column y of the tracked point (x, y), the spot's peak
// where the box found it. A circle of radius 2 reads the spot's bright core too.
TEST_F(SwimEndToEnd, TheBrightnessOfABoxTracedSpotIsReadAtTheTrackedPositions)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("tiffcp");
    REQUIRE_PYTHON_MODULE("numpy");
    REQUIRE_PYTHON_MODULE("scipy");
    constexpr int kPages = 12;
    const fs::path images = dir / "images";
    const fs::path raw = dir / "raw";
    const fs::path results = dir / "results";
    for (const fs::path& f : {images, raw, results})
        fs::create_directories(f);
    Truth truth;
    std::string error;
    ASSERT_TRUE(MakeStack(images / "spots.tif", raw, kPages, truth, error)) << error;

    ASSERT_NO_FATAL_FAILURE(StartShown());
    ASSERT_NO_FATAL_FAILURE(StoreFrames(images, "*.tif", kPages));
    ASSERT_NO_FATAL_FAILURE(LoadFirstFrame(200));
    ASSERT_NO_FATAL_FAILURE(TraceAndRegister(truth.row[0], truth.column[0], kPages, "spot"));
    EXPECT_EQ(cell->m_strItemText2, "spots.tif<0>");
    EXPECT_EQ(cell->m_strItemText1, "spots.tif<" + std::to_string(kPages - 1) + ">");
    // The box followed the spot: each tracked point (x, y) lies on the spot's row and column.
    std::vector<Vec2> tracked;
    for (Vec2 p : cell->m_chainPoints)
        tracked.push_back(p * UnitScaleInverse);
    for (int k = 0; k < kPages; ++k) {
        EXPECT_NEAR(tracked[k].real(), truth.row[k], 0.5) << k;
        EXPECT_NEAR(tracked[k].imag(), truth.column[k], 0.5) << k;
    }

    // The pane's 輝度 through its Calculate button, the dialogs answered as a user does.
    ASSERT_NO_FATAL_FAILURE(Trigger(ID_PANE_CALC_M));
    auto* pane = dynamic_cast<CCalcViewM*>(Frame().ToolPaneWidget());
    ASSERT_NE(pane, nullptr);
    // On the button itself: its row of the form is wider than its label.
    auto* brightness = pane->ControlAs<QRadioButton>(SwimItemControl(SWIM_BRIGHTNESS));
    QTest::mouseClick(brightness, Qt::LeftButton, {}, QPoint(4, brightness->height() / 2));
    ASSERT_EQ(pane->Core().m_params.movie_calc_item, SWIM_BRIGHTNESS);
    auto measure = [&](int figure, const fs::path& file) {
        ModalScript script;
        script.Then<CDialogBrightFigure>([figure](CDialogBrightFigure& d) {
            QAbstractButton* choice = d.Figures()->button(figure);
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(4, choice->height() / 2));
            if (figure == 1) {
                d.Radius()->setFocus();
                QTest::keyClick(d.Radius(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(d.Radius(), "2");
            }
            // The samples of the pages as they are stored.
            if (!d.OriginalCheck()->isChecked())
                QTest::mouseClick(d.OriginalCheck(), Qt::LeftButton, {},
                                  QPoint(4, d.OriginalCheck()->height() / 2));
            QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        script.Then<CFileOutput>([&](CFileOutput& d) { TypePathAndReturn(d, file); });
        QTest::mouseClick(pane->ControlAs<QPushButton>(IDC_CALCULATE), Qt::LeftButton);
        // The run steps on the event loop; the result file is asked for at its end.
        ASSERT_TRUE(WaitFor([&] { return fs::exists(file) && !pane->Core().BrightnessRunActive(); },
                            60000));
    };
    ASSERT_NO_FATAL_FAILURE(measure(0, results / "dots.dat"));
    Shot("spot-4-measured");
    const std::string n = std::to_string(cell->m_nNumber);
    const auto dots = DatColumns(testsupport::ReadFile(results / "dots.dat"));
    ASSERT_TRUE(dots.count("I_" + n)) << testsupport::ReadFile(results / "dots.dat");
    const std::vector<double>& values = dots.at("I_" + n);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kPages));

    std::string points;
    for (Vec2 p : tracked)
        points += platform::Format("%.17g %.17g ", p.real(), p.imag());
    auto r = testsupport::RunPython(R"(
import sys, numpy as np
from scipy import ndimage
p = np.array(sys.argv[2].split(), dtype=float).reshape(-1, 2)
for k, (x, y) in enumerate(p):
    page = np.fromfile(sys.argv[1] + '/p%d.gray' % k, np.uint8).reshape(140, 200).astype(float)
    print('%.6g' % ndimage.map_coordinates(page, [[x], [y]], order=1)[0])
)",
                                    {raw.string(), points});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream want(r.out);
    for (int k = 0; k < kPages; ++k) {
        double expected = 0;
        ASSERT_TRUE(want >> expected);
        // Both written with six significant digits ("%lg").
        EXPECT_NEAR(values[k], expected, 1e-3 * std::max(1.0, std::fabs(expected))) << k;
        EXPECT_GT(values[k], 180.0) << k;
    }

    // A circle of radius 2 around each tracked point lies inside the spot's bright core.
    ASSERT_NO_FATAL_FAILURE(measure(1, results / "circles.dat"));
    EXPECT_EQ(theCalcSettings.m_nBrightFigure, 1);
    EXPECT_EQ(theCalcSettings.m_dBrightRadius, 2.0);
    const auto circles = DatColumns(testsupport::ReadFile(results / "circles.dat"));
    ASSERT_TRUE(circles.count("I_" + n));
    ASSERT_EQ(circles.at("I_" + n).size(), static_cast<std::size_t>(kPages));
    for (double v : circles.at("I_" + n))
        EXPECT_GT(v, 150.0);
}
