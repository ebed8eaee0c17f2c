// A swimming cell measured in the program as a user does it: a lossless movie of a bright
// ellipse on a known path, its frames put into rows through the input file list's menu, the
// first frame loaded with a double click, a tracing box drawn with the mouse, Start Box
// Tracing, "Do input", the point file saved, and the swimming-path pane's velocities in its
// result file, checked against the path the movie was made on.

#include "AppFixture.h"
#include "InputListMenu.h"

#include "app/DialogBars.h"
#include "app/ToolBars.h"
#include "browser/ui/FileListView.h"
#include "calc/SwimPane.h"
#include "calc/ui/CalcViewM.h"
#include "document/PointFile.h"
#include "document/ui/DialogRegister.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "image/RGBquad.h"
#include "imageview/ImageEditController.h"
#include "imageview/ui/CiliaView.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/ResultFileDialog.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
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
    ~SwimEndToEnd() override
    {
        theRGBquad.m_rgbToMonoOnLoad = savedMono;
        theDisplaySettings.playbackSpeedIndex = savedSpeed;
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

    ASSERT_TRUE(Start());
    Frame().resize(1400, 900);
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));

    // The movie's folder and the "*.avi" files in the file bar.
    CFileToolBar* bar = Frame().FileBar();
    QComboBox* patterns = bar->InputCombo();
    patterns->setFocus();
    for (int i = 0; i < patterns->count() && patterns->currentText() != "*.avi"; ++i)
        QTest::keyClick(patterns, Qt::Key_Down);
    ASSERT_EQ(patterns->currentText(), "*.avi");
    bar->FolderCombo()->setFocus();
    bar->FolderCombo()->lineEdit()->selectAll();
    QTest::keyClicks(bar->FolderCombo()->lineEdit(), QString::fromStdString(movies.string()));
    ASSERT_NO_FATAL_FAILURE(Trigger(ID_END_EDIT));
    auto* inputs = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(inputs, nullptr);
    ASSERT_TRUE(
        WaitFor([&] { return !inputs->Model().Listing() && inputs->Model().rowCount() == 1; }));

    // Every frame of the movie becomes a row.
    ASSERT_TRUE(
        testsupport::ChooseFromInputListMenu(*inputs, {}, QString::fromUtf8("全選択 + 格納")));
    ASSERT_EQ(Doc().m_rowList.size(), static_cast<std::size_t>(kFrames + 2));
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

    // A double click on the first frame's row loads it.
    auto* rows = Frame().findChild<CZorvelView*>(QStringLiteral("RowList"));
    ASSERT_NE(rows, nullptr);
    const QRect first = rows->visualRect(rows->model()->index(0, 1));
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(Doc().m_bImageLoaded);
    auto* view = Frame().findChild<CCiliaView*>(QStringLiteral("ImageView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return view->Cilia().GetDisplayedImage() != nullptr; }));
    ASSERT_EQ(view->Cilia().ImageWidth(), 160);
    ASSERT_EQ(view->Cilia().GetDisplayedImage()->m_colorFlag, 0);

    // The fastest speed on the Zoom & Speed bar.
    auto* speedBar = dynamic_cast<CZoomSpeedBarWnd*>(Frame().DialogBar(IDD_ZOOM_SPEED_BAR));
    ASSERT_NE(speedBar, nullptr);
    QTest::keyClick(speedBar->SpeedSlider(), Qt::Key_End);

    // The tracing box drawn around the cell: pressed at its centre, dragged to a corner.
    ASSERT_NO_FATAL_FAILURE(Trigger(ID_FIG_BOXTRACE));
    const QPoint centre = ClientOf(*view, truth.row[0], truth.column[0]);
    const QPoint corner = ClientOf(*view, truth.row[0] + 9, truth.column[0] + 12);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseMove(view->viewport(), (centre + corner) / 2);
    QTest::mouseMove(view->viewport(), corner);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, corner);
    // (An ellipse while the box-tracking pane's "楕円形のBoxを使う" is ticked, as it is at first.)
    const int traceKind = Doc().m_docParams.movie_ellipse ? ID_FIG_ELLIPSETRACE : ID_FIG_BOXTRACE;
    const CFigureList* boxes = Doc().GetFigureList(traceKind, LAYER_BMP);
    ASSERT_TRUE(boxes && boxes->size() == 1u);
    Shot("swim-1-box");

    // Start Box Tracing is enabled; the run follows the cell to the movie's end.
    ui->messages.clear();
    ASSERT_NO_FATAL_FAILURE(Trigger(ID_START_BOX_TRACING));
    ASSERT_TRUE(WaitFor([&] { return !Doc().m_bBoxTracing; }, 60000));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    Shot("swim-2-traced");
    const CFigureList* track = Doc().GetFigureList(ID_FIG_CTRACE, LAYER_REF);
    ASSERT_TRUE(track && track->size() == static_cast<std::size_t>(kFrames));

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
    const CRowRecord* cell = nullptr;
    for (const auto& row : Doc().m_rowList)
        if (row->m_strName.rfind("*Cell", 0) == 0)
            cell = row.get();
    ASSERT_NE(cell, nullptr);
    Shot("swim-3-registered");
    EXPECT_EQ(cell->m_chainPoints.size(), static_cast<std::size_t>(kFrames));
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
