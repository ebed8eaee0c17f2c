// A flagellum measured in the program as a user measures it: a lossless movie of a travelling
// sine wave made by numpy and ffmpeg, its frames added as rows through the input list's menu,
// base and end points clicked on each frame with Space after each, the flagellum pane's 選択 and
// Start, the run over the checked frames, and the bending pane's trace, curvature and shear angle
// files, checked by numpy against the wave.

#include "AppFixture.h"
#include "InputListMenu.h"

#include "app/MesFrame.h"
#include "browser/ui/FileListView.h"
#include "calc/CalcV.h"
#include "calc/ui/CalcView.h"
#include "document/RowRecord.h"
#include "document/ui/DialogRegister.h"
#include "document/UpdateHints.h"
#include "figure/Element.h"
#include "figure/ToolTable.h"
#include "graph/FigureAnalysis.h"
#include "graph/ui/MessageView.h"
#include "imageview/ImageEditController.h"
#include "imageview/ImageSaver.h"
#include "imageview/ImageViewTestSupport.h"
#include "imageview/ui/CiliaView.h"
#include "platform/Numbers.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "shell/ShellDoc.h"
#include "tracking/ui/TrackViews.h"
#include "widgets/ui/ControlBinder.h"
#include "widgets/ui/ResultFileDialog.h"

#include "support/KeyAnsweredBoxes.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using testsupport::WaitFor;

namespace {

// The wave down the frame: column = kX0 + kAmplitude sin(k row - omega n) on frame n, a bright
// line of Gaussian cross-section; the user's base points near kBaseRow, the end point at kEndRow.
constexpr int kWidth = 120, kHeight = 200, kFrames = 6;
constexpr double kX0 = 60.0, kAmplitude = 10.0, kWavelength = 100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kOmega = 2 * kPi / 12;  // phase step per frame
constexpr double kBaseRow = 30.0, kEndRow = 170.0;

double WaveColumn(double row, int frame)
{
    return kX0 + kAmplitude * std::sin(2 * kPi / kWavelength * row - kOmega * frame);
}

// mode "movie": the frames as raw grey bytes; mode "check": the result files against the wave.
constexpr const char* kWave = R"(
import csv, sys
import numpy as np
mode, d = sys.argv[1], sys.argv[2]
W, H, N = 120, 200, 6
X0, A, lam = 60.0, 10.0, 100.0
k, omega = 2 * np.pi / lam, 2 * np.pi / 12
sigma = 1.5
def column(r, n):
    return X0 + A * np.sin(k * r - omega * n)
# the line sampled densely: distances to it are exact to well below 0.01 px
rs = np.linspace(-20.0, H + 20.0, 48001)
def nearest(points_r, points_c, n):
    # the distance of each point to the line and the row of the line's point nearest to it
    cs = column(rs, n)
    dist = np.empty(len(points_r))
    row = np.empty(len(points_r))
    for i, (r, c) in enumerate(zip(points_r, points_c)):
        near = np.abs(rs - r) < 15
        d2 = (rs[near] - r) ** 2 + (cs[near] - c) ** 2
        j = d2.argmin()
        dist[i], row[i] = np.sqrt(d2[j]), rs[near][j]
    return dist, row

if mode == 'movie':
    rr, cc = np.mgrid[0:H, 0:W].astype(float)
    ri = np.linspace(-20.0, H + 20.0, 4801)
    with open(d + '/wave.raw', 'wb') as f:
        for n in range(N):
            ci = column(ri, n)
            dist = np.full((H, W), 99.0)
            for r in range(H):
                near = np.abs(ri - r) < 12
                dr = ri[near][None, :] - r
                dc = ci[near][None, :] - cc[r][:, None]
                dist[r] = np.sqrt(dr ** 2 + dc ** 2).min(axis=1)
            v = 25 + 180 * np.exp(-dist ** 2 / (2 * sigma ** 2))
            f.write(np.clip(np.rint(v), 0, 255).astype(np.uint8).tobytes())
    sys.exit(0)

def read(name):
    with open(d + '/' + name, newline='', encoding='cp932') as f:
        return [r for r in csv.reader(f) if r]

def columns(name):
    rows = [r for r in read(name) if not r[0].startswith('*')]
    head = [h.strip() for h in rows[0]]
    data = {}
    for j, h in enumerate(head):
        data[h] = np.array([float(r[j]) for r in rows[1:] if j < len(r) and r[j].strip() != ''])
    return data

def nspan(name):
    for r in read(name):
        if r[0].startswith('*Nspan :'):
            return int(r[0].split(':')[1].split(';')[0])
    raise AssertionError(('no *Nspan line', name))

def numbered(data, prefix, suffix=''):
    # the columns of the rows in row order (the rows are the frames 0 .. N-1)
    keys = [h for h in data if h.startswith(prefix) and h.endswith(suffix)]
    keys.sort(key=lambda h: int(h[len(prefix):len(h) - len(suffix)]))
    assert len(keys) == N, (prefix, list(data))
    return [data[h] for h in keys]

# The analytic arc length from the traced base, curvature and tangent angle.
def truth(n, r0):
    r = np.linspace(r0, H, 200001)
    dc = A * k * np.cos(k * r - omega * n)
    ds = np.sqrt(1 + dc ** 2)
    s = np.concatenate([[0], np.cumsum((ds[1:] + ds[:-1]) / 2 * np.diff(r))])
    curv = -A * k * k * np.sin(k * r - omega * n) / ds ** 3
    return r, s, curv, np.arctan2(dc, 1.0)

t = columns('trace.csv')
xs, ys = numbered(t, 'X_'), numbered(t, 'Y_')
worst = 0.0     # the traced points' largest distance from the line
shift = 0.0     # the largest difference of a traced point's arc length from the true one there
offsets = []
for n in range(N):
    x, y = xs[n], ys[n]
    assert len(x) > 100, (n, len(x))
    # X runs down the rows from the base, Y across the columns (the frame's absolute axes)
    dist, row = nearest(x, y, n)
    assert dist.max() < 0.5, (n, dist.max(), x[:3], y[:3])
    assert abs(x[0] - 30) < 1.5 and abs(x[-1] - 170) < 6, (n, x[0], x[-1])
    worst = max(worst, dist.max())
    tr, ts, _, _ = truth(n, x[0])
    traced_s = np.concatenate([[0], np.cumsum(np.hypot(np.diff(x), np.diff(y)))])
    shift = max(shift, np.abs(traced_s - np.interp(row, tr, ts)).max())
    # each point's signed offset across the line, along the traced arc
    offsets.append((traced_s, np.sign(y - column(row, n)) * dist))

# Tolerances, from how the pane measures and from the traced points' own offsets e(s) measured
# above, nothing widened. Curvature: circles through points nspan apart (h = nspan x step); a segment takes the mean of
# the two circles at its ends, a point the mean over the nspan offsets of its segment. The
# offsets add to such a circle's curvature their second difference over h,
# (e(s-h) - 2 e(s) + e(s+h)) / h^2, for circles centred within h/2 + 1 of the point, and c^2 |e|
# as a parallel curve does. On the exact line the means smooth the curvature with a kernel of
# variance h^2/6 + h^2/4 + h^2/12 = h^2/2: a bias of h^2/4 |c''| (and step^2/8 |c''| from values
# read between points). Shear angle: chords nspan points long; the offsets turn a chord by
# (e(m+h/2) - e(m-h/2)) / h at its middle m; on the exact line a chord has the mean direction
# over h (variance h^2/12): a bias of h^2/24 |a''| = h^2/24 |c'|. Both are read at the traced
# arc length, off from the true one by at most `shift`: |c'| shift and |a'| shift = |c| shift.
def local_max(g, v, s, reach):
    return np.array([v[np.abs(g - x) <= reach].max() for x in s])

span_c, span_a = nspan('curvature.csv'), nspan('shear.csv')
c = columns('curvature.csv')
a = columns('shear.csv')
cs, cc = numbered(c, 's(t=', ')'), numbered(c, 'c(t=', ')')
as_, aa = numbered(a, 's(t=', ')'), numbered(a, 'a(t=', ')')
# the pane measures the traced points, which lie the tracer's step (1 px, the pane's default) apart
sp = 1.0
hc, ha = span_c * sp, span_a * sp
use, bound_c, bound_a = 0.0, 0.0, 0.0
for n in range(N):
    _, ts, tc, ta = truth(n, xs[n][0])
    d1 = np.gradient(tc, ts)
    d2 = np.abs(np.gradient(d1, ts))
    es, ev = offsets[n]
    e = lambda q: np.interp(q, es, ev)
    g = np.arange(0.0, es[-1], 0.25)

    s, v = cs[n], cc[n]
    inner = (s > 2 * hc) & (s < s[-1] - 2 * hc)
    assert inner.sum() > 80, (n, inner.sum())
    s, v = s[inner], v[inner]
    bent = np.abs(e(g - hc) - 2 * e(g) + e(g + hc)) / hc ** 2
    tc_s = np.interp(s, ts, tc)
    tol = (local_max(g, bent, s, hc / 2 + 1) + tc_s ** 2 * np.abs(ev).max()
           + (hc ** 2 / 4 + sp ** 2 / 8) * np.interp(s, ts, d2)
           + shift * np.interp(s, ts, np.abs(d1)))
    err = np.abs(v - tc_s)
    assert (err <= tol).all(), ('curvature', n, (err / tol).max(), tol.max())
    use, bound_c = max(use, (err / tol).max()), max(bound_c, tol.max())

    s, v = as_[n], aa[n]
    inner = (s > 2 * ha) & (s < s[-1] - 2 * ha)
    s, v = s[inner], v[inner]
    turned = np.abs(e(g + ha / 2) - e(g - ha / 2)) / ha
    tol = (local_max(g, turned, s, 1.0) + ha ** 2 / 24 * np.interp(s, ts, np.abs(d1))
           + shift * np.interp(s, ts, np.abs(tc)))
    err = np.abs(v - np.interp(s, ts, ta))
    assert (err <= tol).all(), ('shear angle', n, (err / tol).max(), tol.max())
    use, bound_a = max(use, (err / tol).max()), max(bound_a, tol.max())

# A wrong sign, scale or span must not pass: the bounds stay well inside the wave's own range
# (A k^2 = 0.039 / px, A k = 0.63 rad).
assert bound_c < 0.5 * A * k * k and bound_a < 0.5 * A * k, (bound_c, bound_a)
print('ok worst %.3f px, arc shift %.3f px, bounds %.4f / px and %.3f rad, at most %.2f of one used'
      % (worst, shift, bound_c, bound_a, use))
)";

}  // namespace

struct FlagellumEndToEnd : AppFixture {
    CCiliaView* ImageView()
    {
        return qobject_cast<CCiliaView*>(Frame().View(FrameView::ImageView));
    }
    CZorvelView* RowList() { return qobject_cast<CZorvelView*>(Frame().View(FrameView::RowList)); }

    // The client point of the image view that shows the image point (row, column).
    QPointF ClientOf(double row, double column)
    {
        CCiliaView* view = ImageView();
        const double z = view->Cilia().Zoom();
        const double shift = z > 1.0 ? 0.5 : 0.0;
        return {(column + shift) * z - view->horizontalScrollBar()->value(),
                (row + shift) * z - view->verticalScrollBar()->value()};
    }
    void SendMouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* viewport = ImageView()->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // A click of the left button at the image point (row, column) of the image view.
    void ClickImage(double row, double column)
    {
        const QPointF at = ClientOf(row, column);
        SendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        SendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // A drag with the left button between two image points.
    void DragImage(Vec2 from, Vec2 to)
    {
        const QPointF a = ClientOf(from.real(), from.imag());
        const QPointF b = ClientOf(to.real(), to.imag());
        SendMouse(QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
        SendMouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        SendMouse(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
        SendMouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        SendMouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    }
    void Key(QWidget* to, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(to, &release);
    }
    void DoubleClickRow(int item)
    {
        CZorvelView* list = RowList();
        list->scrollTo(list->model()->index(item, 1));
        const QPoint at = list->visualRect(list->model()->index(item, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // Answers the result-file dialog with `path`, comma-separated.
    void CalculateInto(CCalcView& pane, const fs::path& path)
    {
        ModalScript script;
        script.Then<CFileOutput>([&](CFileOutput& d) {
            d.SeparatorGroup()->button(SEP_COMMA)->click();
            d.FileNameEdit()->setText(QString::fromStdString(path.string()));
            d.accept();
        });
        pane.ControlAs<QPushButton>(IDC_CALCULATE)->click();
        ASSERT_TRUE(WaitFor([&] { return fs::exists(path); })) << path;
    }
};

TEST_F(FlagellumEndToEnd, TracedFramesGiveTheWavesCurvatureAndShearAngle)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_PYTHON_MODULE("numpy");
    const fs::path in = dir / "movie";
    const fs::path out = dir / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    {
        const auto made = testsupport::RunPython(kWave, {"movie", in.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const auto ff = testsupport::RunTool(
            {"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "gray", "-s",
             std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", "25", "-i",
             (in / "wave.raw").string(), "-c:v", "ffv1", "-pix_fmt", "gray",
             (in / "wave.avi").string()});
        ASSERT_EQ(ff.exitCode, 0) << ff.err;
        fs::remove(in / "wave.raw");
    }

    ASSERT_TRUE(Start());
    // The registration question after each Space is answered as the user does: Yes.
    int registrations = 0;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<CDialogRegisterConfirm*>(QApplication::activeModalWidget())) {
            ++registrations;
            d->YesButton()->click();
        }
    });
    answerer.start();
    Frame().resize(1400, 900);
    Frame().show();
    Spin(20);

    // The movie's frames become rows through the input list's menu.
    auto* files = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(files, nullptr);
    {
        const TextPair pair{in.string() + "/", "*.avi"};
        Doc().m_strInputDir = pair.first;
        Doc().m_strInputFilter = pair.second;
        Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
        ASSERT_TRUE(
            WaitFor([&] { return !files->Model().Listing() && files->Model().rowCount() == 1; }));
    }
    ASSERT_TRUE(
        testsupport::ChooseFromInputListMenu(*files, {}, QString::fromUtf8("全選択 + 格納")));
    ASSERT_NE(RowList(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return RowList()->Logic().ItemCount() == kFrames + 2; }))
        << RowList()->Logic().ItemCount();

    // Frame 0 is loaded with a double click; on each frame the base is clicked at three points
    // along the line and the end at its far end, and Space registers them and shows the next.
    DoubleClickRow(0);
    ASSERT_TRUE(
        WaitFor([&] { return RowList()->Logic().m_nLoadedRow == 0 && Doc().m_bImageLoaded; }));
    CCiliaView* view = ImageView();
    ASSERT_NE(view, nullptr);
    for (int n = 0; n < kFrames; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(RowList()->Logic().m_nLoadedRow, n);
        Trigger(ID_FIG_CBASE);
        for (double row : {kBaseRow, kBaseRow + 6, kBaseRow + 12})
            ClickImage(row, std::round(WaveColumn(row, n)));
        Trigger(ID_FIG_DEND);
        ClickImage(kEndRow, std::round(WaveColumn(kEndRow, n)));
        Key(view, Qt::Key_Space);
        Spin(10);
        const CRowRecord* row = Doc().m_rowList[static_cast<std::size_t>(n)].get();
        ASSERT_EQ(row->m_nKind & 3, kRowKindTracePrepared);
        if (n == 0)
            Shot("1-points-registered");
    }

    EXPECT_GE(registrations, kFrames);

    // The flagellum pane: 選択 checks the prepared rows, its box shows it and Start can start.
    // The row was loaded while another pane was shown: BOX is enabled all the same.
    Trigger(ID_PANE_TRACK);
    auto* track = qobject_cast<CTrackView*>(Frame().ToolPaneWidget());
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->findChild<QPushButton*>(ControlName("button", IDC_TR_BOX))->isEnabled());
    auto* select = track->findChild<QCheckBox*>(ControlName("check", IDC_TR_SELECT));
    auto* start = track->findChild<QPushButton*>(ControlName("button", IDC_TR_START));
    ASSERT_NE(select, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled());
    // The movie's frames come as colour: traced frames are read as grey.
    auto* mono = track->findChild<QCheckBox*>(ControlName("check", IDC_TR_RGB_TO_MONO));
    ASSERT_NE(mono, nullptr);
    if (!mono->isChecked())
        mono->click();
    select->click();
    Spin(30);
    EXPECT_TRUE(select->isChecked());
    ASSERT_TRUE(start->isEnabled());
    Shot("2-selected");
    ui->QueueAnswer(platform::Answer::Ok);  // "Starting tracking a flagellum/cilium for ..."
    // The worker's points reach the window through the poster, here the recorder's queue.
    ui->queuePosts = true;
    start->click();
    ASSERT_TRUE(WaitFor(
        [&] {
            ui->RunPosted();
            return DocExtras().queueRunFlag == 0 && !Doc().m_bWorkerRunning;
        },
        60000))
        << DocExtras().queueRunFlag << " " << Doc().m_bWorkerRunning << " "
        << Doc().m_itemQueue.size() << " " << RowList()->Logic().m_nLoadedRow << " "
        << (QApplication::activeModalWidget()
                ? QApplication::activeModalWidget()->metaObject()->className()
                : "-")
        << " " << (ui->messages.empty() ? std::string() : ui->messages.back().text);
    Spin(30);
    Shot("3-traced");
    bool asked = false;
    for (const auto& m : ui->messages)
        asked = asked ||
                m.text.rfind("Starting tracking a flagellum/cilium for\n6 items checked.", 0) == 0;
    EXPECT_TRUE(asked);
    for (int n = 0; n < kFrames; ++n) {
        const CRowRecord* row = Doc().m_rowList[static_cast<std::size_t>(n)].get();
        EXPECT_EQ(row->m_nKind & 3, kRowKindChain) << n;
        EXPECT_GT(row->m_chainPoints.size(), 100u) << n;
    }

    // The bending pane: the traced rows, each item into its own file, f(s, t) laid out as the
    // flagellum is long, in pixels on the frame's own axes.
    Trigger(ID_PANE_CALC);
    auto* bending = qobject_cast<CCalcView*>(Frame().ToolPaneWidget());
    ASSERT_NE(bending, nullptr);
    bending->ControlAs<QCheckBox>(IDC_SELECT)->click();
    Spin(30);
    EXPECT_TRUE(bending->ControlAs<QCheckBox>(IDC_SELECT)->isChecked());
    for (auto [item, name] : {std::pair{int(IDC_BEND_ITEM_TRACE), "trace.csv"},
                              std::pair{IDC_BEND_ITEM_TRACE + 1, "curvature.csv"},
                              std::pair{IDC_BEND_ITEM_TRACE + 2, "shear.csv"}}) {
        bending->ControlAs<QRadioButton>(item)->click();
        bending->ControlAs<QRadioButton>(IDC_BEND_FORM_ST)->click();
        bending->ControlAs<QLineEdit>(IDC_SCALE)->setText("0.001");
        bending->ControlAs<QLineEdit>(IDC_BEND_ST_END)->setText("1000");
        bending->ControlAs<QComboBox>(IDC_BEND_TRIMMING)->setCurrentIndex(4);  // そのまま
        bending->ControlAs<QComboBox>(IDC_REFERENCE_OPTION)->setCurrentIndex(3);  // 絶対(上から下)
        bending->ControlAs<QComboBox>(IDC_REFERENCE_ORIGIN)->setCurrentIndex(9);  // 絶対座標
        CalculateInto(*bending, out / name);
    }
    Shot("4-bending");

    const auto checked = testsupport::RunPython(kWave, {"check", out.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.err << checked.out;
    EXPECT_EQ(checked.out.rfind("ok", 0), 0u) << checked.out;
}

TEST_F(FlagellumEndToEnd, BoxWaitsForARowAndCancelComesBackToTheLastSettings)
{
    ASSERT_TRUE(Start());
    Spin(20);
    auto shown = [&] {
        auto* pane = qobject_cast<CTrackView*>(Frame().ToolPaneWidget());
        EXPECT_NE(pane, nullptr);
        return pane;
    };
    // No row loaded: BOX is disabled, also after the panes are switched and back.
    Trigger(ID_PANE_TRACK);
    CTrackView* track = shown();
    ASSERT_NE(track, nullptr);
    auto box = [&] { return track->findChild<QPushButton*>(ControlName("button", IDC_TR_BOX)); };
    EXPECT_FALSE(box()->isEnabled());
    Trigger(ID_PANE_TONE);
    Trigger(ID_PANE_TRACK);
    track = shown();
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(box()->isEnabled());

    // 設定 remembers w and el: ｷｬﾝｾﾙ after later edits comes back to them.
    auto edit = [&](int id) { return track->findChild<QLineEdit*>(ControlName("edit", id)); };
    auto button = [&](int id) { return track->findChild<QPushButton*>(ControlName("button", id)); };
    ASSERT_NE(edit(IDC_TR_WIDTH), nullptr);
    ASSERT_NE(button(IDC_TR_OK), nullptr);
    edit(IDC_TR_WIDTH)->setText("30");
    edit(IDC_TR_LENGTH)->setText("40");
    button(IDC_TR_OK)->click();
    EXPECT_EQ(Doc().m_params.scan_width, 30);
    edit(IDC_TR_WIDTH)->setText("7");
    edit(IDC_TR_LENGTH)->setText("9");
    button(IDC_TR_CANCEL)->click();
    EXPECT_EQ(Doc().m_params.scan_width, 30);
    EXPECT_EQ(Doc().m_params.scan_length, 40);
    EXPECT_EQ(edit(IDC_TR_WIDTH)->text(), "30");
    EXPECT_EQ(edit(IDC_TR_LENGTH)->text(), "40");
    EXPECT_TRUE(ui->messages.empty());
}

// BOX follows the row list's word on its loaded row through the idle passes: on with the row
// loaded, off once it is released, though the image was read.
TEST_F(FlagellumEndToEnd, BoxGoesOffWhenTheLoadedRowIsReleased)
{
    ASSERT_EQ(GreyImage(80, 60)->SaveByType(dir / "a.bmp", 1, kImageBmp, 1), 1);
    const fs::path cells = dir / "cells.zvh";
    testsupport::WriteFile(cells, "data number    number of points\r\n" +
                                      platform::Format("%10d     %10d [%s]\r\n", 1, 0, "a.bmp"));
    ASSERT_TRUE(Start({QString::fromStdString(cells.string())}));
    Frame().resize(1200, 900);
    Frame().show();
    Trigger(ID_PANE_TRACK);
    Spin(20);
    auto* track = qobject_cast<CTrackView*>(Frame().ToolPaneWidget());
    ASSERT_NE(track, nullptr);
    QPushButton* box = track->findChild<QPushButton*>(ControlName("button", IDC_TR_BOX));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEnabled());

    DoubleClickRow(0);
    Spin(20);
    ASSERT_EQ(RowList()->Logic().m_nLoadedRow, 0);
    EXPECT_TRUE(box->isEnabled());

    // The second double click releases the row; the idle passes that follow leave BOX grey.
    DoubleClickRow(0);
    ASSERT_EQ(RowList()->Logic().m_nLoadedRow, -1);
    Spin(50);
    EXPECT_FALSE(box->isEnabled());
    auto scanBoxes = [this] {
        std::size_t n = 0;
        for (int layer : {LAYER_BMP, LAYER_REF})
            if (CFigureList* list = Doc().GetFigureList(ID_FIG_BXPROFILE, layer))
                n += list->size();
        return n;
    };
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(scanBoxes(), 0u);
    EXPECT_TRUE(ui->messages.empty());
}

namespace {

// The hints BOX sends, each with the number of scan boxes there are at that moment, and the
// images the auxiliary pane is given (what a scan of a box reads).
class BoxWatch : public CDocObserver {
public:
    explicit BoxWatch(CZorvelDoc& doc) : m_doc(doc) { doc.AddObserver(this); }
    ~BoxWatch() override { m_doc.RemoveObserver(this); }
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        if (hint == HINT_APPLY_PAINT_FIGURES || hint == HINT_STORE_VIEW_CENTRE ||
            hint == HINT_SELECT_MOVE_TOOL)
            hints.emplace_back(hint, ScanBoxes());
        if (hint == HINT_DIBVIEW_NEW_IMAGE)
            if (const CDib* image = HintAs<CDib*>(payload)) {
                std::vector<int> values;
                for (int r = 0; r < image->GetHeight(); ++r)
                    for (int c = 0; c < image->GetWidth(); ++c)
                        values.push_back(image->RowPtr(r)[c]);
                scanned.push_back(values);
            }
    }
    std::size_t ScanBoxes() const
    {
        const CFigureList* list = m_doc.GetFigureList(ID_FIG_BXPROFILE, m_doc.m_nActiveLayer);
        return list ? list->size() : 0;
    }
    const CElement* LastScanBox() const
    {
        const CFigureList* list = m_doc.GetFigureList(ID_FIG_BXPROFILE, m_doc.m_nActiveLayer);
        return list && !list->empty() ? list->back() : nullptr;
    }
    std::vector<std::pair<int, std::size_t>> hints;
    std::vector<std::vector<int>> scanned;

private:
    CZorvelDoc& m_doc;
};

}  // namespace

// BOX paints the shown paint figures into the image the box's scans read, then makes the scan
// box, 2 w + 1 rows by 2 el + 1 columns, at the view's centre, and switches to Select & Move.
// The box stays on the image: moved in from the edge where the centre lies beside the image (a
// small image zoomed out), and at the image's origin where the image is smaller than the box.
TEST_F(FlagellumEndToEnd, BoxScansThePaintedImageAndKeepsItsBoxOnTheImage)
{
    ASSERT_EQ(GreyImage(1000, 800, 50)->SaveByType(dir / "large.bmp", 1, kImageBmp, 1), 1);
    ASSERT_EQ(GreyImage(120, 90, 50)->SaveByType(dir / "small.bmp", 1, kImageBmp, 1), 1);
    ASSERT_EQ(GreyImage(16, 6, 50)->SaveByType(dir / "tiny.bmp", 1, kImageBmp, 1), 1);
    const fs::path cells = dir / "cells.zvh";
    std::string rows = "data number    number of points\r\n";
    int number = 0;
    for (const char* name : {"large.bmp", "small.bmp", "tiny.bmp"})
        rows += platform::Format("%10d     %10d [%s]\r\n", ++number, 0, name);
    testsupport::WriteFile(cells, rows);
    ASSERT_TRUE(Start({QString::fromStdString(cells.string())}));
    // Leaving a row with figures on it asks whether to register them: not now.
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<CDialogRegisterConfirm*>(QApplication::activeModalWidget()))
            d->NoButton()->click();
    });
    answerer.start();
    Frame().resize(1200, 900);
    Frame().show();
    Trigger(ID_PANE_TRACK);
    Spin(20);
    auto* track = qobject_cast<CTrackView*>(Frame().ToolPaneWidget());
    ASSERT_NE(track, nullptr);
    auto* box = track->findChild<QPushButton*>(ControlName("button", IDC_TR_BOX));
    auto* width = track->findChild<QLineEdit*>(ControlName("edit", IDC_TR_WIDTH));
    auto* length = track->findChild<QLineEdit*>(ControlName("edit", IDC_TR_LENGTH));
    ASSERT_TRUE(box && width && length);
    constexpr int w = 4, el = 10;
    width->setText(QString::number(w));
    length->setText(QString::number(el));
    BoxWatch watch(Doc());

    // A grey-200 paint box over the middle of the large grey-50 image; the view shows part of
    // the image, its centre on the image.
    DoubleClickRow(0);
    Spin(20);
    ASSERT_EQ(RowList()->Logic().m_nLoadedRow, 0);
    CCiliaView* view = ImageView();
    ASSERT_NE(view, nullptr);
    CCiliaViewLogic& logic = view->Cilia();
    Doc().UpdateAllViews(nullptr, HINT_STORE_VIEW_CENTRE);
    const Vec2 centre = Doc().m_ptViewCentre;
    ASSERT_TRUE(centre.real() > 100 && centre.real() < 700 && centre.imag() > 100 &&
                centre.imag() < 900)
        << centre;
    Doc().Host().SetPaintColor(RGB(200, 200, 200));
    Trigger(ID_FIG_BXPAINTVAL);
    DragImage(centre, centre + Vec2(60, 80));  // centre to corner
    const CFigureList* paints = Doc().GetFigureList(ID_FIG_BXPAINTVAL, LAYER_BMP);
    ASSERT_TRUE(paints && paints->size() == 1u);
    ASSERT_EQ(logic.GetDisplayedImage()->RowPtr(
                  static_cast<int>(centre.real()))[static_cast<int>(centre.imag())],
              50);
    watch.hints.clear();

    ASSERT_TRUE(box->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton);
    Spin(20);
    // The paint goes in first, then the centre is asked for; the box is made and registered
    // before the view switches to Select & Move.
    EXPECT_EQ(watch.hints, (std::vector<std::pair<int, std::size_t>>{{HINT_APPLY_PAINT_FIGURES, 0},
                                                                     {HINT_STORE_VIEW_CENTRE, 0},
                                                                     {HINT_SELECT_MOVE_TOOL, 1}}));
    const CElement* scanBox = watch.LastScanBox();
    ASSERT_NE(scanBox, nullptr);
    EXPECT_EQ(scanBox->GetPosition(), centre);
    EXPECT_EQ(scanBox->GetRows(), 2 * w + 1);
    EXPECT_EQ(scanBox->GetColumns(), 2 * el + 1);
    EXPECT_EQ(logic.m_nTool, ID_TOOL_CAPTURE);
    EXPECT_EQ(logic.m_nEditMode, kModeMove);
    // The image the scans and the tracking read has the paint in it.
    EXPECT_EQ(logic.GetDisplayedImage()->RowPtr(
                  static_cast<int>(centre.real()))[static_cast<int>(centre.imag())],
              200);
    Trigger(ID_DO_SCAN_DENSITY);
    ASSERT_EQ(watch.scanned.size(), 1u);
    EXPECT_EQ(watch.scanned[0], std::vector<int>((2 * w + 1) * (2 * el + 1), 200));

    // At x0.25 the small image fills a corner of the view; the view's centre lies below and to
    // the right of it, and the box comes to the image's far corner. The tiny image is narrower
    // and lower than the box: the box starts at the image's origin.
    struct Case {
        int row;
        int width, height;
        Vec2 centre;
    } cases[] = {{1, 120, 90, Vec2(90 - 1 - w, 120 - 1 - el)}, {2, 16, 6, Vec2(w, el)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        DoubleClickRow(c.row);
        Spin(20);
        ASSERT_EQ(RowList()->Logic().m_nLoadedRow, c.row);
        ASSERT_EQ(logic.GetDisplayedImage()->GetWidth(), c.width);
        Trigger(ID_ZOOM_PRESET_FIRST);  // x0.25
        Spin(20);
        Doc().UpdateAllViews(nullptr, HINT_STORE_VIEW_CENTRE);
        ASSERT_GT(Doc().m_ptViewCentre.real(), c.height);
        ASSERT_GT(Doc().m_ptViewCentre.imag(), c.width);
        ASSERT_TRUE(box->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton);
        Spin(20);
        const CElement* made = watch.LastScanBox();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetPosition(), c.centre);
        EXPECT_EQ(made->GetRows(), 2 * w + 1);
        EXPECT_EQ(made->GetColumns(), 2 * el + 1);
        if (c.row == 1)
            Shot("box-on-small-image");
    }
    EXPECT_TRUE(ui->messages.empty()) << ui->messages.front().text;
}

// A queue over frames that cannot be tracked, as a colour movie's frames are with "RGB ⇒
// モノクロ（読み込み時）" unticked: Start tells the user once, names every row it leaves out
// in the message window, and a click on Stop while the queue goes on takes effect.
TEST_F(FlagellumEndToEnd, AQueueOfColourRowsSaysSoOnceAndStopsWhenStopIsClicked)
{
    constexpr int kRows = 30;
    std::string text = "[scale = 1]\r\ndata number    number of points\r\n";
    for (int i = 0; i < kRows; ++i) {
        const std::string name = platform::Format("c%02d.bmp", i);
        ASSERT_TRUE(testsupport::WriteBlankBmp(dir / name, 64, 64));
        // Three base points and an end point: a row ready to be traced.
        text += platform::Format("%10d     %10d [%s ]\r\n", i + 1, 4, name.c_str());
        text += "0: 10000 30000 s\r\n1: 20000 30000\r\n2: 30000 30000 S\r\n3: 50000 30000 t\r\n";
    }
    testsupport::WriteFile(dir / "colour.zvh", text);
    ASSERT_TRUE(Start({QString::fromStdString((dir / "colour.zvh").string())}));
    Frame().resize(1400, 900);
    Frame().show();
    Spin(20);
    Trigger(ID_PANE_TRACK);
    auto* track = qobject_cast<CTrackView*>(Frame().ToolPaneWidget());
    ASSERT_NE(track, nullptr);
    auto* mono = track->findChild<QCheckBox*>(ControlName("check", IDC_TR_RGB_TO_MONO));
    auto* select = track->findChild<QCheckBox*>(ControlName("check", IDC_TR_SELECT));
    auto* start = track->findChild<QPushButton*>(ControlName("button", IDC_TR_START));
    auto* stop = track->findChild<QPushButton*>(ControlName("button", IDC_TR_STOP));
    ASSERT_TRUE(mono && select && start && stop);
    if (mono->isChecked())
        mono->click();
    select->click();
    // The idle passes, which run while the event loop waits, enable Start.
    for (int i = 0; i < 100 && !start->isEnabled(); ++i)
        Spin(20);
    ASSERT_TRUE(start->isEnabled());

    // The program's own message boxes, each answered with Return. Once the queue has gone on
    // past the first row, Stop is clicked as a user would.
    KeyAnsweredBoxes boxes;
    CMessageView& log = *app->MessageFrame()->View();
    auto skipped = [&] {
        return static_cast<int>(log.toPlainText().count(
            QString::fromUtf8("トラッキングには不適切な BMP なので飛ばします。")));
    };
    int queueAfterStop = -1, skippedAtStop = -1;
    QTimer user;
    user.setInterval(1);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (queueAfterStop >= 0 || !DocExtras().queueRunFlag || RowList()->Logic().m_nLoadedRow < 1)
            return;
        // Through the main window, as the window system delivers a click: a modal box in
        // front would take it.
        QWidget* window = stop->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          stop->mapTo(window, stop->rect().center()));
        queueAfterStop = DocExtras().queueRunFlag;
        skippedAtStop = skipped();
    });
    user.start();
    start->click();
    ASSERT_TRUE(WaitFor([&] { return DocExtras().queueRunFlag == 0 && !Doc().m_bWorkerRunning; }));
    Spin(200);
    user.stop();

    // The click reached Stop: the queue run ended there, and no row was started after it.
    EXPECT_EQ(queueAfterStop, 0);
    EXPECT_GE(skippedAtStop, 1);
    EXPECT_LT(skippedAtStop, kRows);
    EXPECT_EQ(skipped(), skippedAtStop);
    // Each row left out is named in the message window.
    EXPECT_NE(log.toPlainText().indexOf(QString::fromUtf8("1 c00.bmp: トラッキングには不適切な")),
              -1)
        << log.toPlainText().toStdString();
    // The question of Start and one box for the run.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(
        boxes.texts[0].rfind("Starting tracking a flagellum/cilium for\n30 items checked.", 0), 0u)
        << boxes.texts[0];
    EXPECT_EQ(boxes.texts[1], "トラッキングには不適切な BMP です！\n");
    EXPECT_EQ(Doc().m_bWorkerRunning, 0);
}
