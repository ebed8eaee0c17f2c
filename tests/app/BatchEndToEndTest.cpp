// A batch run in the program as a user starts it: the input file list's right-button menu, the
// FFT batch's set-up and result-file dialogs (answered by a script), the progress dialog's run,
// and a result file equal to what the single-frame spectrum gives for every frame.

#include "AppFixture.h"
#include "InputListMenu.h"

#include "app/DialogBars.h"
#include "browser/BatchCalc.h"
#include "browser/BatchLinks.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "browser/ui/FileListView.h"
#include "calc/CalcSettings.h"
#include "calc/CalcV.h"
#include "calc/ui/CalcFormView.h"
#include "document/ParamRecord.h"
#include "document/UpdateHints.h"
#include "browser/ui/BatchDialogs.h"
#include "figure/Box.h"
#include "figure/BoxSelect.h"
#include "figure/Dot.h"
#include "figure/Line.h"
#include "figure/ToolTable.h"
#include "image/ArrangeRules.h"
#include "widgets/ui/DialogArrange.h"
#include "graph/FftDialogRules.h"
#include "graph/ui/FftDialogs.h"
#include "image/Dib.h"
#include "image/FFT.h"
#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "image/ui/ToneView.h"
#include "imagepanes/ProcessLogic.h"
#include "imagepanes/ToneLogic.h"
#include "imageview/FrameHooks.h"
#include "imageview/ImageSaver.h"
#include "imageview/ImageViewTestSupport.h"
#include "imageview/FrameSamples.h"
#include "imageview/SequenceStep.h"
#include "imageview/ui/CiliaView.h"
#include "platform/Numbers.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "widgets/ui/ResultFileDialog.h"

#include "support/ModalScript.h"
#include "support/NumpySpectra.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using testsupport::WaitFor;

// Grey frames of a tilted grating, one phase each.
std::vector<std::string> WriteFrames(const fs::path& folder, int count, int width, int height)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        CDib image(width, height, 8);
        image.SetColorTable(nullptr, 0);
        image.m_pixelKind = 1;
        image.m_colorFlag = 0;
        image.CreateSection();
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                image.RowPtr(r)[c] = static_cast<std::uint8_t>(
                    120 + 90 * std::sin(0.7 * c + 0.25 * r + i) + ((r * 7 + c * 3 + i) % 13));
        const std::string name = "g" + std::to_string(i) + ".tif";
        EXPECT_EQ(image.WriteTiff(folder / name, 1), 1);
        names.push_back(name);
    }
    return names;
}

}  // namespace

struct BatchEndToEnd : AppFixture {
    // Lists `folder` in the input file list; false when it does not show `count` files.
    bool ListInputs(CFinpView& list, const fs::path& folder, int count,
                    const char* filter = "*.tif")
    {
        const TextPair pair{folder.string() + "/", filter};
        Doc().m_strInputDir = pair.first;
        Doc().m_strInputFilter = pair.second;
        Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
        return WaitFor([&] { return !list.Model().Listing() && list.Model().rowCount() == count; });
    }

    struct BoxTotal {
        std::string file;
        int box = 0;
        int number = 0;
        double total = 0;
    };
    struct BoxTotalsInputs {
        fs::path points, images, out;
        std::vector<BoxTotal> totals;
    };
    // Makes the folders "points", "images" and "results" and runs `script`, which writes point
    // files into the first and their frames into the second and prints, for every box and
    // frame, the file, the box, the frame and the sum of the pixels the box covers.
    void MakeBoxTotalsInputs(const char* script, BoxTotalsInputs& in)
    {
        in.points = dir / "points";
        in.images = dir / "images";
        in.out = dir / "results";
        for (const fs::path& folder : {in.points, in.images, in.out})
            fs::create_directories(folder);
        const auto made = testsupport::RunPython(script, {in.points.string(), in.images.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        std::istringstream lines(made.out);
        BoxTotal t;
        while (lines >> t.file >> t.box >> t.number >> t.total)
            in.totals.push_back(t);
        ASSERT_FALSE(in.totals.empty()) << made.out;
    }

    // 全選択＋計算 > 一般図形 over the listed point files: the total brightness of their boxes,
    // the parameters as they are, the results into `out`; false when the run does not end.
    bool RunBoxTotals(CFinpView& list, const fs::path& out,
                      std::function<void(CFileOutput&)> chooseFile = {})
    {
        return StartBoxTotals(list, out, std::move(chooseFile)) &&
               WaitFor([&] { return !list.BatchRunning(); }, 20000);
    }
    // The same run started, and left going; false when the menu item was not there.
    bool StartBoxTotals(CFinpView& list, const fs::path& out,
                        std::function<void(CFileOutput&)> chooseFile = {})
    {
        ModalScript script;
        script
            .Then<CDialogBatchItems>([](CDialogBatchItems& dlg) {
                dlg.Group(0)->button(2)->click();   // 四角形
                dlg.Group(1)->button(14)->click();  // 総輝度
                dlg.accept();
            })
            .Then<CDialogBatchParams>([](CDialogBatchParams& dlg) { dlg.accept(); })
            .Then<CFileOutput>([&](CFileOutput& dlg) {
                dlg.setDirectory(QString::fromStdString(out.string()));
                if (chooseFile)
                    chooseFile(dlg);
                dlg.accept();
            });
        return testsupport::ChooseFromInputListMenu(list, QString::fromUtf8("全選択＋計算"),
                                                    QString::fromUtf8("一般図形"));
    }
};

// An image measurement of colour frames converts them with the mono type chosen in its set-up,
// for the run only.
TEST_F(BatchEndToEnd, MeasurementUsesTheMonoTypeOfItsSetUpForTheRunOnly)
{
    ASSERT_TRUE(Start());
    const fs::path in = dir / "colour";
    const fs::path out = dir / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    for (int i = 0; i < 2; ++i) {
        CDib image(24, 16, 24);
        image.CreateSection();
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 24; ++c) {
                std::uint8_t* bgr = image.RowPtr(r) + 3 * c;
                bgr[0] = 30;
                bgr[1] = 100;
                bgr[2] = static_cast<std::uint8_t>(200 + i);
            }
        ASSERT_EQ(image.WriteTiff(in / ("c" + std::to_string(i) + ".tif"), 1), 1);
    }
    ASSERT_TRUE(Doc().RegisterFigure(std::make_unique<CDot>(5.0, 6.0, 0, 1), 0, 0));
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, 2));
    const int savedMonoType = theRGBquad.m_monoMode;
    theRGBquad.m_monoMode = 3;
    ModalScript script;
    script
        .Then<CDialogImageMeasure>([&](CDialogImageMeasure& dlg) {
            EXPECT_EQ(dlg.MonoType()->currentIndex(), 3);
            dlg.MonoType()->setCurrentIndex(0);  // red only
            dlg.accept();
        })
        .Then<CFileOutput>([&](CFileOutput& dlg) {
            dlg.setDirectory(QString::fromStdString(out.string()));
            dlg.accept();
        });
    ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("画像ファイル計測"),
                                                     QString::fromUtf8("全選択＋計測")));
    ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning(); }));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    EXPECT_EQ(theRGBquad.m_monoMode, 3);
    const fs::path result = out / "c0_1.dat";
    ASSERT_TRUE(fs::exists(result));
    const std::string got = testsupport::ReadFile(result);
    // The red component of each frame (the default mono type would give about 110).
    EXPECT_NE(got.find("<dens_0>[0]=200"), std::string::npos) << got;
    EXPECT_NE(got.find("<dens_1>[0]=201"), std::string::npos) << got;
    theRGBquad.m_monoMode = savedMonoType;
}

namespace {

// The colour table's display and load switches and its tone curve, put back for the tests that
// follow.
struct ViewTreatmentGuard {
    int showOriginal = theRGBquad.m_showOriginal;
    int inverted = theRGBquad.m_inverted;
    int mono = theRGBquad.m_rgbToMonoOnLoad;
    int cin = theRGBquad.m_centreIn, cout = theRGBquad.m_centreOut;
    int us = theRGBquad.m_upperSpan, ls = theRGBquad.m_lowerSpan;
    double gamma = theRGBquad.m_gamma, gain = theRGBquad.m_gain;
    ~ViewTreatmentGuard()
    {
        theRGBquad.m_showOriginal = showOriginal;
        theRGBquad.m_inverted = inverted;
        theRGBquad.m_rgbToMonoOnLoad = mono;
        theRGBquad.SetToneCurve(cin, cout, gamma, us, ls, gain);
    }
};

// How many pixels of a grey 8-bit image `raw` (24 x 16, as ImageMagick's "gray:" writes it)
// differ from numpy's treatment of the step image 20 + 9 column + row: "original", "negated",
// or the tone curve F of the parameters that follow (cin, cout, gamma, upper span, lower span,
// gain), "tone", or its negation, "tone-negated".
constexpr const char* kTreatmentCheck = R"(
import sys, numpy as np
raw, mode = sys.argv[1], sys.argv[2]
cin, cout, g, us, ls, k = (float(a) for a in sys.argv[3:9])
r = lambda x: np.floor(x + 0.5)
F = np.zeros(256)
hi_in, hi_out = min(cin + us, 255), min(cout + r(us * k), 255)
lo_in, lo_out = max(cin - ls, 0), max(cout - r(ls * k), 0)
F[int(cin)] = cout
if cin < hi_in:
    c = (hi_out - cout) * k / (hi_in - cin) ** g
    for i in range(int(cin) + 1, int(hi_in)):
        F[i] = max(cout, hi_out - r(c * (hi_in - i) ** g))
    F[int(hi_in)] = hi_out
if hi_in < 255:
    c = (255 - hi_out) * k / (255 - hi_in) ** g
    for i in range(int(hi_in) + 1, 256):
        F[i] = min(255, hi_out + r(c * (i - hi_in) ** g))
if lo_in < cin:
    c = (cout - lo_out) * k / (cin - lo_in) ** g
    for i in range(int(cin) - 1, int(lo_in), -1):
        F[i] = min(cout, lo_out + r(c * (i - lo_in) ** g))
    F[int(lo_in)] = lo_out
if lo_in > 0:
    c = lo_out * k / lo_in ** g
    for i in range(int(lo_in) - 1, -1, -1):
        F[i] = max(0, lo_out - r(c * (lo_in - i) ** g))
rows, cols = np.mgrid[0:16, 0:24]
v = 20 + 9 * cols + rows
want = {'original': v, 'negated': 255 - v, 'tone': F[v], 'tone-negated': 255 - F[v]}[mode]
got = np.fromfile(raw, dtype=np.uint8).reshape(16, 24)
print(int(np.count_nonzero(got != want)))
)";

}  // namespace

// The conversion offers the treatment the view shows, as the tone pane set it: 原画 with 反転
// opens the dialog with 反転 on and 輝度変換 off, 変換画 with both on, RGB ⇒ モノクロ with
// モノクロ化 on; the file written equals numpy's treatment of the input and what the view shows
// of it (grey 60 shown as 195 is written as 195). What the dialog's OK stores is the view's
// treatment from then on: the tone pane shows it after the run.
TEST_F(BatchEndToEnd, TheConversionWritesWhatTheViewShowsAndTheTonePaneShowsItsChoice)
{
    REQUIRE_TOOL("convert");
    REQUIRE_PYTHON_MODULE("numpy");
    ViewTreatmentGuard guard;
    ASSERT_TRUE(Start());
    Frame().resize(1200, 900);
    Frame().show();
    Spin(20);
    const fs::path in = dir / "steps";
    const fs::path out = dir / "converted";
    fs::create_directories(in);
    fs::create_directories(out);
    {
        CDib image(24, 16, 8);
        image.SetColorTable(nullptr, 0);
        image.m_pixelKind = 1;
        image.m_colorFlag = 0;
        image.CreateSection();
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 24; ++c)
                image.RowPtr(r)[c] = static_cast<std::uint8_t>(20 + 9 * c + r);
        ASSERT_EQ(image.WriteTiff(in / "g.tif", 1), 1);
    }
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, 1));
    auto* view = Frame().findChild<CCiliaView*>(QStringLiteral("ImageView"));
    ASSERT_NE(view, nullptr);

    ASSERT_NO_FATAL_FAILURE(Trigger(ID_PANE_TONE));
    Spin(20);
    const auto toneButton = [this](const char* kind, int id) {
        return Frame().ToolPaneWidget()->findChild<QAbstractButton*>(
            QStringLiteral("%1%2").arg(QString::fromUtf8(kind)).arg(id));
    };
    // On the indicator: a button is wider than its label.
    const auto click = [](QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        Spin(20);
    };
    ASSERT_TRUE(toneButton("radio", IDC_TONE_ORIGINAL)->isChecked());

    struct Step {
        const char* name;
        std::vector<std::pair<const char*, int>> toneClicks;
        bool brightness, invert, mono;  // offered by the dialog
        std::vector<int> dialogClicks;
        const char* written;                  // numpy's treatment of the input
        bool converted, inverted, monoAfter;  // what the tone pane shows after the run
    };
    const Step steps[] = {
        {"original-inverted",
         {{"check", IDC_TONE_INVERT}},
         false,
         true,
         false,
         {},
         "negated",
         false,
         true,
         false},
        {"converted-inverted",
         {{"radio", IDC_TONE_CONVERTED}},
         true,
         true,
         false,
         {},
         "tone-negated",
         true,
         true,
         false},
        {"mono-then-untreated",
         {{"check", IDC_RGB_TO_MONO}},
         true,
         true,
         true,
         {1144, 1177, 1145},
         "original",
         false,
         false,
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NE(dynamic_cast<CToneView*>(Frame().ToolPaneWidget()), nullptr);
        for (const auto& [kind, id] : step.toneClicks)
            click(toneButton(kind, id));
        const fs::path written = out / (std::string(step.name) + "_000.bmp");
        bool offered[3] = {};
        {
            ModalScript script;
            script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
                offered[0] = dlg.Check(1144)->isChecked();
                offered[1] = dlg.Check(1177)->isChecked();
                offered[2] = dlg.Check(1145)->isChecked();
                Shot((std::string(step.name) + "-dialog").c_str());
                for (int id : step.dialogClicks)
                    QTest::mouseClick(dlg.Check(id), Qt::LeftButton, {},
                                      QPoint(6, dlg.Check(id)->height() / 2));
                TypePathAndReturn(dlg, written);
            });
            ASSERT_TRUE(testsupport::ChooseFromInputListMenu(
                *list, QString::fromUtf8("画像ファイル切り出し"),
                QString::fromUtf8("全選択＋切り出し")));
            ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning() && script.Pending() == 0; }));
        }
        EXPECT_EQ(offered[0], step.brightness);
        EXPECT_EQ(offered[1], step.invert);
        EXPECT_EQ(offered[2], step.mono);
        ASSERT_TRUE(fs::exists(written));

        // The file against numpy, read by ImageMagick.
        const fs::path raw = out / "written.gray";
        ASSERT_EQ(testsupport::RunTool(
                      {"convert", written.string(), "-depth", "8", "gray:" + raw.string()})
                      .exitCode,
                  0);
        const CParamRecord& p = Doc().m_params;
        const auto check = testsupport::RunPython(
            kTreatmentCheck, {raw.string(), step.written, std::to_string(p.tone_base_i),
                              std::to_string(p.tone_base_o), platform::FormatField(p.tone_gamma),
                              std::to_string(p.tone_noise_h), std::to_string(p.tone_noise_l),
                              platform::FormatField(p.tone_amp)});
        EXPECT_EQ(check.out, "0\n") << check.err;

        // What the view shows of the input now: イメージ > 読み込み.
        {
            ModalScript script;
            script.Then<CFileDialogEx>(
                [&](CFileDialogEx& d) { TypePathAndReturn(d, in / "g.tif"); });
            ASSERT_NO_FATAL_FAILURE(Trigger(ID_IMAGE_READ));
        }
        Spin(20);
        const CDib* shown = view->Cilia().GetDisplayedImage();
        ASSERT_NE(shown, nullptr);
        CDib file;
        ASSERT_EQ(file.ReadBmpFile(written), 1);
        ASSERT_EQ(shown->GetWidth(), 24);
        ASSERT_EQ(shown->GetBitCount(), 8);
        ASSERT_EQ(file.GetBitCount(), 8);
        EXPECT_EQ(int(file.RowPtr(4)[4]), int(shown->RowPtr(4)[4]));  // grey 60
        int differ = 0;
        for (int r = 0; r < 16; ++r)
            differ += std::memcmp(file.RowPtr(r), shown->RowPtr(r), 24) != 0;
        EXPECT_EQ(differ, 0);
        if (std::string(step.written) == "negated")
            EXPECT_EQ(int(file.RowPtr(4)[4]), 195);

        // The tone pane shows what the dialog stored.
        ASSERT_NE(dynamic_cast<CToneView*>(Frame().ToolPaneWidget()), nullptr);
        EXPECT_EQ(toneButton("radio", IDC_TONE_CONVERTED)->isChecked(), step.converted);
        EXPECT_EQ(toneButton("radio", IDC_TONE_ORIGINAL)->isChecked(), !step.converted);
        EXPECT_EQ(toneButton("check", IDC_TONE_INVERT)->isChecked(), step.inverted);
        EXPECT_EQ(toneButton("check", IDC_RGB_TO_MONO)->isChecked(), step.monoAfter);
        Shot(step.name);
    }
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
}

// A subtraction background loaded (背景減算 on in 画像処理), then a conversion whose dialog
// unticks 背景減算: the run writes the frames as they are, and afterwards the setting, the
// 画像処理 pane (also once the pane has been left and shown again) and the next conversion
// dialog have 背景減算 on, as before the dialog.
TEST_F(BatchEndToEnd, BackgroundSubtractionUntickedForAConversionIsOnAgainAfterIt)
{
    const CProcessSettings savedProcess = theProcessSettings;
    struct Back {
        const CProcessSettings& saved;
        ~Back() { theProcessSettings = saved; }
    } back{savedProcess};
    ASSERT_TRUE(Start());
    Frame().resize(1200, 900);
    Frame().show();
    Spin(20);
    const fs::path in = dir / "frames";
    const fs::path out = dir / "converted";
    fs::create_directories(in);
    fs::create_directories(out);
    constexpr int kLevel = 100;
    ASSERT_EQ(GreyImage(24, 16, kLevel)->SaveByType(in / "f.bmp", 1, kImageBmp, 1), 1);
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, 1, "*.bmp"));

    const fs::path background = dir / "background.bmp";
    ASSERT_EQ(GreyImage(24, 16, 30)->SaveByType(background, 1, kImageBmp, 1), 1);
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) { TypePathAndReturn(d, background); });
        ASSERT_NO_FATAL_FAILURE(Trigger(ID_BACKGROUND_LOAD));
    }
    ASSERT_NE(Doc().m_pRefImage, nullptr);
    ASSERT_NO_FATAL_FAILURE(Trigger(ID_PANE_PROCESS));
    Spin(20);
    const auto paneBox = [this] {
        return Frame().ToolPaneWidget()->findChild<QCheckBox*>(
            QStringLiteral("check%1").arg(IDC_PROCESS_SUBTRACT));
    };
    ASSERT_NE(paneBox(), nullptr);
    ASSERT_TRUE(paneBox()->isChecked());
    ASSERT_EQ(theProcessSettings.SubtractBackground, 1);

    const fs::path written = out / "c_000.bmp";
    {
        ModalScript script;
        script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
            QCheckBox* subtract = dlg.Check(1297);
            EXPECT_TRUE(subtract->isEnabled());
            EXPECT_TRUE(subtract->isChecked());
            QTest::mouseClick(subtract, Qt::LeftButton, {}, QPoint(6, subtract->height() / 2));
            EXPECT_FALSE(subtract->isChecked());
            TypePathAndReturn(dlg, written);
        });
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list,
                                                         QString::fromUtf8("画像ファイル切り出し"),
                                                         QString::fromUtf8("全選択＋切り出し")));
        ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning() && script.Pending() == 0; }));
    }
    Spin(20);
    // This run only: nothing subtracted from the frame.
    CDib file;
    ASSERT_EQ(file.ReadBmpFile(written), 1);
    EXPECT_EQ(int(file.RowPtr(5)[5]), kLevel);

    EXPECT_EQ(theProcessSettings.SubtractBackground, 1);
    ASSERT_NE(paneBox(), nullptr);
    EXPECT_TRUE(paneBox()->isChecked());
    // The pane's controls go into the settings as it is left.
    ASSERT_NO_FATAL_FAILURE(Trigger(ID_PANE_TONE));
    Spin(20);
    EXPECT_EQ(theProcessSettings.SubtractBackground, 1);
    ASSERT_NO_FATAL_FAILURE(Trigger(ID_PANE_PROCESS));
    Spin(20);
    ASSERT_NE(paneBox(), nullptr);
    EXPECT_TRUE(paneBox()->isChecked());
    {
        bool offered = false;
        ModalScript script;
        script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
            offered = dlg.Check(1297)->isChecked();
            dlg.reject();
        });
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list,
                                                         QString::fromUtf8("画像ファイル切り出し"),
                                                         QString::fromUtf8("全選択＋切り出し")));
        ASSERT_TRUE(WaitFor([&] { return script.Pending() == 0; }));
        EXPECT_TRUE(offered);
    }
    EXPECT_EQ(theProcessSettings.SubtractBackground, 1);
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
}

// 画像ファイル切り出し > 全選択＋切り出し over six grey frames of a bright cell moving right, with
// 明るい物体, モノクロ化 and "RGB" ticked in the conversion dialog as a user ticks them: every
// output is a 24-bit picture (ImageMagick reads three 8-bit channels), the first frame as it is,
// then the running maximum with each new frame put into one channel, red, green, blue, red ...
TEST_F(BatchEndToEnd, TheBrightTrailInRgbCodesEachFrameInTheNextChannel)
{
    REQUIRE_TOOL("identify");
    REQUIRE_TOOL("convert");
    ViewTreatmentGuard guard;
    const CProcessSettings savedProcess = theProcessSettings;
    ASSERT_TRUE(Start());
    Frame().resize(1200, 900);
    Frame().show();
    Spin(20);
    const fs::path in = dir / "cell";
    const fs::path out = dir / "trail";
    fs::create_directories(in);
    fs::create_directories(out);
    constexpr int kFrames = 6, kWidth = 20, kHeight = 12;
    // Frame k: background 30 + k, a 3 x 3 cell of 180 + 10 k centred at (row 5, column 3 + 2 k).
    const auto level = [](int k, int r, int c) {
        const bool cell = std::abs(r - 5) <= 1 && std::abs(c - (3 + 2 * k)) <= 1;
        return cell ? 180 + 10 * k : 30 + k;
    };
    for (int k = 0; k < kFrames; ++k) {
        CDib image(kWidth, kHeight, 8);
        image.SetColorTable(nullptr, 0);
        image.m_pixelKind = 1;
        image.m_colorFlag = 0;
        image.CreateSection();
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c)
                image.RowPtr(r)[c] = static_cast<std::uint8_t>(level(k, r, c));
        ASSERT_EQ(image.WriteTiff(in / platform::Format("cell%02d.tif", k), 1), 1);
    }
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, kFrames));

    bool offered = false, taken = false;
    {
        ModalScript script;
        script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
            const auto click = [&](int id) {
                QCheckBox* box = dlg.Check(id);
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            };
            // The frames as they are: no tone conversion, no inversion.
            for (int id : {1144, 1177})
                if (dlg.Check(id)->isChecked())
                    click(id);
            if (!dlg.Check(1145)->isChecked())
                click(1145);
            click(1206);
            offered = dlg.Check(1578)->isEnabled();
            click(1578);
            taken = dlg.Check(1206)->isChecked() && dlg.Check(1145)->isChecked() &&
                    dlg.Check(1578)->isChecked();
            Shot("rgb-trail-dialog");
            TypePathAndReturn(dlg, out / "trail_000.bmp");
        });
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list,
                                                         QString::fromUtf8("画像ファイル切り出し"),
                                                         QString::fromUtf8("全選択＋切り出し")));
        ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning() && script.Pending() == 0; }));
    }
    theProcessSettings = savedProcess;
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    EXPECT_TRUE(offered);
    ASSERT_TRUE(taken);

    // What the run must write, frame by frame: bytes red, green, blue per pixel.
    std::vector<std::uint8_t> trail(3 * kWidth * kHeight);
    for (int k = 0; k < kFrames; ++k) {
        SCOPED_TRACE(k);
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c)
                for (int channel = 0; channel < 3; ++channel) {
                    // The first frame in every channel; then red, green, blue, red, green.
                    const bool coded = k == 0 || channel == (k - 1) % 3;
                    std::uint8_t& v = trail[3 * (r * kWidth + c) + channel];
                    v = std::max<std::uint8_t>(v, coded ? level(k, r, c) : 0);
                }
        const fs::path written = out / platform::Format("trail_%03d.bmp", k);
        ASSERT_TRUE(fs::exists(written));
        // Three channels of 8 bits each, stored as colours (an 8-bit picture is a palette one,
        // "PseudoClass"); the first frame's colours are all grey.
        const auto depth = testsupport::RunTool({"identify", "-format", "%z %r", written.string()});
        ASSERT_EQ(depth.exitCode, 0) << depth.err;
        EXPECT_EQ(depth.out, k == 0 ? "8 DirectClass Gray " : "8 DirectClass sRGB ");
        const fs::path raw = out / "written.rgb";
        ASSERT_EQ(testsupport::RunTool(
                      {"convert", written.string(), "-depth", "8", "rgb:" + raw.string()})
                      .exitCode,
                  0);
        const std::string bytes = testsupport::ReadFile(raw);
        ASSERT_EQ(bytes.size(), trail.size());
        int differ = 0;
        for (std::size_t i = 0; i < trail.size(); ++i)
            differ += std::uint8_t(bytes[i]) != trail[i];
        EXPECT_EQ(differ, 0);
        // The cell of this frame stands in its channel alone (from the second frame on).
        if (k > 0) {
            const std::size_t at = 3 * (5 * kWidth + 3 + 2 * k);
            for (int channel = 0; channel < 3; ++channel) {
                const int v = std::uint8_t(bytes[at + channel]);
                if (channel == (k - 1) % 3)
                    EXPECT_EQ(v, 180 + 10 * k) << channel;
                else
                    EXPECT_LT(v, 60) << channel;  // the backgrounds only
            }
        }
        fs::remove(raw);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator{}), kFrames);
}

// A batch conversion and a batch measurement of an h264 .mp4 (with B-frames) and an ffv1 .mkv,
// chosen from the input list's menu: every frame is positioned, read by the view's sequence step
// and written (or measured) with its own level, without a word.
TEST_F(BatchEndToEnd, ConversionAndMeasurementOfCompressedMoviesTakeEveryFrame)
{
    REQUIRE_TOOL("ffmpeg");
    ASSERT_TRUE(Start());
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Doc().RegisterFigure(std::make_unique<CDot>(10.0, 12.0, 0, 1), 0, 0));
    struct Movie {
        const char* name;
        const char* pattern;
        std::vector<int> levels;
        std::vector<std::string> codec;
    };
    const Movie movies[] = {
        {"a.mp4",
         "*.mp4",
         {180, 185, 190, 195},
         {"-c:v", "libx264", "-qp", "0", "-bf", "2", "-g", "3", "-pix_fmt", "yuv420p"}},
        {"b.mkv", "*.mkv", {165, 170, 175}, {"-c:v", "ffv1", "-pix_fmt", "yuv420p"}},
    };
    for (const Movie& movie : movies) {
        SCOPED_TRACE(movie.name);
        const fs::path in = dir / (std::string(movie.name) + "-in");
        const fs::path out = dir / (std::string(movie.name) + "-out");
        fs::create_directories(in);
        fs::create_directories(out);
        const std::vector<int> truth =
            testsupport::MakeGreyMovie(in / movie.name, movie.levels, movie.codec);
        ASSERT_EQ(truth.size(), movie.levels.size());
        ASSERT_TRUE(ListInputs(*list, in, 1, movie.pattern));
        const std::string title = fs::path(movie.name).stem().string();

        // 画像ファイル切り出し: one BMP per frame.
        {
            ModalScript script;
            script.Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
                EXPECT_EQ(dlg.Edit(1248)->text().toInt(), static_cast<int>(truth.size()));
                TypePathAndReturn(dlg, out / (title + "_000.bmp"));
            });
            ASSERT_TRUE(testsupport::ChooseFromInputListMenu(
                *list, QString::fromUtf8("画像ファイル切り出し"),
                QString::fromUtf8("全選択＋切り出し")));
            ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning() && script.Pending() == 0; }));
        }
        for (std::size_t k = 0; k < truth.size(); ++k) {
            const fs::path frame = out / platform::Format("%s_%03d.bmp", title.c_str(), int(k));
            CDib written;
            ASSERT_EQ(written.ReadBmpFile(frame), 1) << frame;
            const std::uint8_t* pixel =
                written.RowPtr(12) + static_cast<std::size_t>(10 * written.PixelBytes());
            for (int channel = 0; channel < written.PixelBytes(); ++channel)
                EXPECT_NEAR(pixel[channel], truth[k], 1) << frame << " " << channel;
        }

        // 画像ファイル計測: the mean level of the dot on every frame.
        {
            ModalScript script;
            script.Then<CDialogImageMeasure>([](CDialogImageMeasure& dlg) { dlg.accept(); })
                .Then<CFileOutput>(
                    [&](CFileOutput& dlg) { TypePathAndReturn(dlg, out / (title + "_1.dat")); });
            ASSERT_TRUE(testsupport::ChooseFromInputListMenu(
                *list, QString::fromUtf8("画像ファイル計測"), QString::fromUtf8("全選択＋計測")));
            ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning() && script.Pending() == 0; }));
        }
        const std::string result = testsupport::ReadFile(out / (title + "_1.dat"));
        for (std::size_t k = 0; k < truth.size(); ++k) {
            const std::string key = platform::Format("<dens_%d>[0]=", int(k));
            const std::size_t at = result.find(key);
            ASSERT_NE(at, std::string::npos) << key << result;
            EXPECT_NEAR(std::stod(result.substr(at + key.size())), truth[k], 1) << key;
        }
    }
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
}

TEST_F(BatchEndToEnd, FftFromTheInputListsMenuEqualsTheSingleFrameSpectrum)
{
    ASSERT_TRUE(Start());
    const fs::path in = dir / "frames";
    const fs::path out = dir / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    const std::vector<std::string> names = WriteFrames(in, 3, 40, 36);
    const int savedWidth = theRGBquad.m_widthResampling;
    const int savedMonoType = theRGBquad.m_monoMode;
    const int savedWindow = g_nFftWindow;
    g_nFftWindow = 1;  // Hanning

    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, 3));

    bool setUpSeen = false;
    ModalScript script;
    script
        .Then<CDialogFftSpectrum>([&](CDialogFftSpectrum& dlg) {
            setUpSeen = true;
            dlg.accept();
        })
        .Then<CFileOutput>([&](CFileOutput& dlg) {
            // The proposed name: the first title + "_1.dat".
            dlg.setDirectory(QString::fromStdString(out.string()));
            dlg.accept();
        });
    // The right button on the list; the menu's "FFT" > "全選択　＋　FFT" is chosen.
    ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list, QStringLiteral("FFT"),
                                                     QString::fromUtf8("全選択　＋　FFT")));
    ASSERT_TRUE(setUpSeen);
    ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning(); }));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    const fs::path result = out / "g0_1.dat";
    ASSERT_TRUE(fs::exists(result));
    // The settings changed for the run are back.
    EXPECT_EQ(theRGBquad.m_widthResampling, savedWidth);
    EXPECT_EQ(theRGBquad.m_monoMode, savedMonoType);

    // The single-frame path: the spectrum hook on each frame, written by the same pane.
    ASSERT_TRUE(theMeasureTargets.spectrumFft);
    CourseList records;
    for (std::size_t i = 0; i < names.size(); ++i) {
        CDib frame;
        ASSERT_TRUE(frame.ReadTiff(in / names[i]));
        g_nMeasureFigures = 6;
        g_nMeasureItem = -1;
        g_nRunFrame = static_cast<int>(i);
        FrameSampleList samples;
        ProcessFrameSpectrum(Doc(), frame, samples);
        for (const auto& sample : samples) {
            std::vector<Vec2> points;
            for (const auto& [x, y] : sample->points)
                points.emplace_back(x, y);
            records.emplace_back(std::move(points), sample->frame);
        }
    }
    ASSERT_EQ(records.size(), names.size());
    CCalcV* pane = theBatchLinks.switchToCalcPane(kBatchFigure, nullptr);
    ASSERT_NE(pane, nullptr);
    CalcColumnList columns;
    pane->AddCurveColumnsPerTime(records, columns, 5);
    const fs::path expected = out / "single.dat";
    ASSERT_TRUE(pane->WriteResults(expected.string(), "dat", columns, -1, 1, 0));
    const std::string got = testsupport::ReadFile(result);
    const std::string want = testsupport::ReadFile(expected);
    // One spectrum per frame, in the graph program's layout.
    EXPECT_NE(got.find("<A(t=2)>[0]="), std::string::npos);
    EXPECT_EQ(got.find("<A(t=3)>"), std::string::npos);
    EXPECT_EQ(got, want);
    g_nFftWindow = savedWindow;
    theMeasureTargets.spectrumFft.reset();
}

// The FFT batch as a user sets it up: the spectrum dialog read as shown and taken with Return,
// the result file's name typed into the result-file dialog; the written spectra against numpy.
struct FftEndToEnd : BatchEndToEnd {
    CCiliaView* ImageView()
    {
        return qobject_cast<CCiliaView*>(Frame().View(FrameView::ImageView));
    }
    CZorvelView* RowList() { return qobject_cast<CZorvelView*>(Frame().View(FrameView::RowList)); }

    void StartShown()
    {
        ASSERT_TRUE(Start());
        Frame().resize(1400, 950);
        Frame().show();
        Spin(20);
    }

    // A drag with the left button from the image point (row, column) `from` to `to`.
    void DragImage(Vec2 from, Vec2 to)
    {
        CCiliaView* view = ImageView();
        const double z = view->Cilia().Zoom();
        const double shift = z > 1.0 ? 0.5 : 0.0;
        const auto client = [&](Vec2 p) {
            return QPointF((p.imag() + shift) * z - view->horizontalScrollBar()->value(),
                           (p.real() + shift) * z - view->verticalScrollBar()->value());
        };
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button,
                              Qt::MouseButtons buttons) {
            QWidget* viewport = view->viewport();
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        const QPointF a = client(from), b = client(to);
        send(QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    }

    // The listed frames become rows (the input list's menu) and the first is shown with a
    // double click on its row.
    void ShowFirstFrame(int frames)
    {
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*Inputs(), {},
                                                         QString::fromUtf8("全選択 + 格納")));
        CZorvelView* rows = RowList();
        ASSERT_NE(rows, nullptr);
        ASSERT_TRUE(WaitFor([&] { return rows->Logic().ItemCount() >= frames; }));
        const QPoint at = rows->visualRect(rows->model()->index(0, 1)).center();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(
            WaitFor([&] { return rows->Logic().m_nLoadedRow == 0 && Doc().m_bImageLoaded; }));
    }

    CFinpView* Inputs() { return Frame().findChild<CFinpView*>(QStringLiteral("InputFiles")); }

    // What the spectrum dialog showed; it is taken with Return.
    struct FftShown {
        QString left, top;
        int window = -1, lower = -1, upper = -1;
    };
    // "FFT" > "全選択　＋　FFT" on the listed frames, the result into `result`; `choose` may
    // change the spectrum dialog's choices before it is read.
    bool RunFft(const fs::path& result, FftShown& shown,
                std::function<void(CDialogFftSpectrum&)> choose = {})
    {
        ModalScript script;
        script
            .Then<CDialogFftSpectrum>([&](CDialogFftSpectrum& dlg) {
                if (choose)
                    choose(dlg);
                shown.left = dlg.LeftEdit()->text();
                shown.top = dlg.TopEdit()->text();
                shown.window = dlg.WindowCombo()->currentIndex();
                shown.lower = dlg.LowerEdit()->text().toInt();
                shown.upper = dlg.UpperEdit()->text().toInt();
                // The profile over the plane with the axes left out (numpy's below).
                if (!dlg.ExcludeCheck()->isChecked())
                    QTest::mouseClick(dlg.ExcludeCheck(), Qt::LeftButton, {},
                                      QPoint(4, dlg.ExcludeCheck()->height() / 2));
                PressReturn(dlg);
            })
            .Then<CFileOutput>([&](CFileOutput& dlg) { TypePathAndReturn(dlg, result); });
        return testsupport::ChooseFromInputListMenu(*Inputs(), QStringLiteral("FFT"),
                                                    QString::fromUtf8("全選択　＋　FFT")) &&
               WaitFor([&] { return !Inputs()->BatchRunning() && script.Pending() == 0; });
    }

    static void PressReturn(QWidget& dialog)
    {
        QWidget* focus = dialog.focusWidget();
        QTest::keyClick(focus ? focus : &dialog, Qt::Key_Return);
    }

    // The spectra of a result file, one per frame: the values of "<A(t=i)>[k]=v".
    static std::vector<std::vector<double>> WrittenSpectra(const fs::path& file)
    {
        std::vector<std::vector<double>> spectra;
        std::istringstream lines(testsupport::ReadFile(file));
        for (std::string line; std::getline(lines, line);) {
            int t = 0, k = 0;
            char value[64] = {};
            if (std::sscanf(line.c_str(), "<A(t=%d)>[%d]=%63s", &t, &k, value) != 3 || t < 0)
                continue;
            if (spectra.size() <= static_cast<std::size_t>(t))
                spectra.resize(static_cast<std::size_t>(t) + 1);
            spectra[static_cast<std::size_t>(t)].push_back(*platform::ParseDouble(value));
        }
        return spectra;
    }

    // numpy's spectra (testsupport::NumpyRingSpectra) of the frames as ImageMagick reads them
    // (one channel of them with `channel`).
    std::vector<std::vector<double>> NumpySpectra(const fs::path& folder,
                                                  const std::vector<std::string>& files, int width,
                                                  int height, int top, int left, int n, int window,
                                                  int lower, int upper, int smooth,
                                                  const char* channel = nullptr)
    {
        std::string bytes;
        for (const std::string& file : files) {
            std::vector<std::string> args;
            if (channel)
                args.insert(args.end(), {"-channel", channel, "-separate"});
            args.insert(args.end(), {"-depth", "8", "gray:-"});
            const auto grey = testsupport::RunConvert(folder / file, args);
            EXPECT_EQ(grey.out.size(), static_cast<std::size_t>(width * height)) << grey.err;
            bytes += grey.out;
        }
        const fs::path raw = dir / "frames.raw";
        testsupport::WriteFile(raw, bytes);
        return testsupport::NumpyRingSpectra(raw, width, height, top, left, n, window, lower, upper,
                                             smooth);
    }

    // Each written spectrum equals numpy's to the six digits the file holds.
    static void ExpectSpectra(const std::vector<std::vector<double>>& written,
                              const std::vector<std::vector<double>>& expected)
    {
        ASSERT_EQ(written.size(), expected.size());
        for (std::size_t t = 0; t < written.size(); ++t) {
            ASSERT_EQ(written[t].size(), expected[t].size()) << t;
            for (std::size_t k = 0; k < written[t].size(); ++k)
                ASSERT_NEAR(written[t][k], expected[t][k], 6e-6 * std::abs(expected[t][k]) + 1e-9)
                    << "frame " << t << " value " << k;
        }
    }

    // Puts the FFT settings a test changes back.
    struct Restore {
        int window = g_nFftWindow, exclude = g_bFftExcludeAxis, real = g_bFftRealLength,
            limit = g_nProfileLimit, smoothing = theProcessParams.smothing_p;
        ~Restore()
        {
            g_nFftWindow = window;
            g_bFftExcludeAxis = exclude;
            g_bFftRealLength = real;
            g_nProfileLimit = limit;
            theProcessParams.smothing_p = smoothing;
            theMeasureTargets.spectrumFft.reset();
        }
    } restore;
};

// A Box-Select drawn with the mouse from column 40, row 20 puts the FFT region there: the
// spectrum dialog shows Left 40 and Top 20, and the spectra written are numpy's of that region
// (the region at row 40, column 20 would run past the bottom of the frames).
TEST_F(FftEndToEnd, TheRegionStartsAtTheBoxSelectDrawn)
{
    REQUIRE_PYTHON_MODULE("numpy");
    REQUIRE_TOOL("convert");
    StartShown();
    const fs::path in = dir / "frames";
    const fs::path out = dir / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    constexpr int kWidth = 128, kHeight = 96;
    const std::vector<std::string> names = WriteFrames(in, 3, kWidth, kHeight);
    ASSERT_NE(Inputs(), nullptr);
    ASSERT_TRUE(ListInputs(*Inputs(), in, 3));
    ShowFirstFrame(3);
    ASSERT_NE(ImageView(), nullptr);
    ImageView()->setFocus();
    Trigger(ID_FIG_BOXSELECT);
    DragImage(Vec2(20, 40), Vec2(60, 100));
    const CFigureList* boxes = Doc().GetFigureList(ID_FIG_BOXSELECT, LAYER_REF);
    ASSERT_TRUE(boxes && boxes->size() == 1u);
    ASSERT_EQ(boxes->front()->GetImageOrigin(), Vec2(20, 40));  // row, column

    FftShown shown;
    const fs::path result = out / "spectra.dat";
    ASSERT_TRUE(RunFft(result, shown));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    EXPECT_EQ(shown.left.toStdString(), "40");
    EXPECT_EQ(shown.top.toStdString(), "20");
    ASSERT_TRUE(theMeasureTargets.spectrumFft);
    const int n = theMeasureTargets.spectrumFft->m_size;
    ASSERT_EQ(n, 64);  // the first size not above the frames' 96 rows
    ASSERT_TRUE(fs::exists(result));
    ExpectSpectra(WrittenSpectra(result), NumpySpectra(in, names, kWidth, kHeight, 20, 40, n,
                                                       shown.window, shown.lower, shown.upper, 0));
}

// The spectrum dialog offers the monochrome conversion of the frames: colour frames chosen "red
// only" (the first of the list, taken with the Home key) give the spectra of their red
// channel, and the conversion chosen before comes back after the run.
TEST_F(FftEndToEnd, TheMonoTypeChosenInTheSpectrumDialogConvertsTheFrames)
{
    REQUIRE_PYTHON_MODULE("numpy");
    REQUIRE_TOOL("convert");
    ASSERT_TRUE(Start());
    const fs::path in = dir / "colour";
    const fs::path out = dir / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    constexpr int kWidth = 40, kHeight = 36;
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        // Red and green gratings across each other, blue flat.
        CDib image(kWidth, kHeight, 24);
        image.CreateSection();
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c) {
                std::uint8_t* bgr = image.RowPtr(r) + 3 * c;
                bgr[0] = 60;
                bgr[1] = static_cast<std::uint8_t>(120 + 100 * std::sin(0.9 * r + i));
                bgr[2] = static_cast<std::uint8_t>(120 + 100 * std::sin(0.5 * c + 0.2 * r + i) +
                                                   (r * 5 + c) % 7);
            }
        names.push_back("c" + std::to_string(i) + ".tif");
        ASSERT_EQ(image.WriteTiff(in / names.back(), 1), 1);
    }
    ASSERT_NE(Inputs(), nullptr);
    ASSERT_TRUE(ListInputs(*Inputs(), in, 2));
    const int savedMonoType = theRGBquad.m_monoMode;
    theRGBquad.m_monoMode = 3;

    FftShown shown;
    QString offered, chosen;
    const fs::path result = out / "red.dat";
    ASSERT_TRUE(RunFft(result, shown, [&](CDialogFftSpectrum& dlg) {
        QComboBox* mono = dlg.MonoType();
        offered = mono->currentText();
        mono->setFocus();
        QTest::keyClick(mono, Qt::Key_Home);
        chosen = mono->currentText();
    }));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    EXPECT_EQ(offered.toStdString(), kMonoModeTexts[3]);
    EXPECT_EQ(chosen.toStdString(), kMonoModeTexts[0]);
    EXPECT_EQ(theRGBquad.m_monoMode, 3);
    theRGBquad.m_monoMode = savedMonoType;
    ASSERT_TRUE(theMeasureTargets.spectrumFft);
    ASSERT_TRUE(fs::exists(result));
    ExpectSpectra(WrittenSpectra(result),
                  NumpySpectra(in, names, kWidth, kHeight, shown.top.toInt(), shown.left.toInt(),
                               theMeasureTargets.spectrumFft->m_size, shown.window, shown.lower,
                               shown.upper, 0, "R"));
}

// The graph smoothing chosen in the measurement's set-up ("グラフの平滑化", here "5 点" taken
// with the arrow key) smooths the FFT batch's profiles too: what is written is numpy's profile
// smoothed over 5 points.
TEST_F(FftEndToEnd, TheSmoothingChosenForTheMeasurementSmoothsTheSpectra)
{
    REQUIRE_PYTHON_MODULE("numpy");
    REQUIRE_TOOL("convert");
    ASSERT_TRUE(Start());
    const fs::path in = dir / "frames";
    const fs::path out = dir / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    constexpr int kWidth = 48, kHeight = 40;
    const std::vector<std::string> names = WriteFrames(in, 2, kWidth, kHeight);
    ASSERT_NE(Inputs(), nullptr);
    ASSERT_TRUE(ListInputs(*Inputs(), in, 2));
    theProcessParams.smothing_p = 0;
    // One line to measure along: its profile may be smoothed.
    ASSERT_TRUE(Doc().RegisterFigure(std::make_unique<CLine>(2.0, 3.0, 12.0, 20.0, 0, 1), 0, 0));
    {
        QString chosen;
        ModalScript script;
        script
            .Then<CDialogImageMeasure>([&](CDialogImageMeasure& dlg) {
                auto* smoothing = dlg.findChild<QComboBox*>(QStringLiteral("c1410"));
                ASSERT_NE(smoothing, nullptr);
                EXPECT_TRUE(smoothing->isEnabled());
                smoothing->setFocus();
                QTest::keyClick(smoothing, Qt::Key_Down);
                chosen = smoothing->currentText();
                PressReturn(dlg);
            })
            .Then<CFileOutput>([](CFileOutput& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); });
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(
            *Inputs(), QString::fromUtf8("画像ファイル計測"), QString::fromUtf8("全選択＋計測")));
        ASSERT_TRUE(WaitFor([&] { return script.Pending() == 0 && !Inputs()->BatchRunning(); }));
        ASSERT_EQ(chosen.toStdString(), "5 点");
    }

    FftShown shown;
    const fs::path result = out / "spectra.dat";
    ASSERT_TRUE(RunFft(result, shown));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    ASSERT_TRUE(theMeasureTargets.spectrumFft);
    ASSERT_TRUE(fs::exists(result));
    const int n = theMeasureTargets.spectrumFft->m_size;
    ASSERT_GT(shown.upper - shown.lower, 5);
    ExpectSpectra(WrittenSpectra(result),
                  NumpySpectra(in, names, kWidth, kHeight, shown.top.toInt(), shown.left.toInt(), n,
                               shown.window, shown.lower, shown.upper, 5));
}

namespace {

// A user's answer to the batch result-file dialog: a text file with commas, no comment lines,
// no column header, in `folder`.
void ChooseCommaTextWithoutCommentOrHeader(CFileOutput& dlg, const fs::path& folder)
{
    dlg.SetFilterIndex(2);  // "Text Files(*.txt)"
    emit dlg.filterSelected(dlg.selectedNameFilter());
    dlg.SeparatorGroup()->button(SEP_COMMA)->click();
    if (dlg.CommentCheck()->isChecked())
        dlg.CommentCheck()->click();
    if (dlg.HeaderCheck()->isChecked())
        dlg.HeaderCheck()->click();
    dlg.setDirectory(QString::fromStdString(folder.string()));
    dlg.accept();
}

// The lines of a result file (CR LF ends).
std::vector<std::string> Lines(const fs::path& file)
{
    std::vector<std::string> lines;
    const std::string text = testsupport::ReadFile(file);
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Whether every field of a comma-separated line is a number (no names, no comment).
bool NumbersOnly(const std::string& line)
{
    std::size_t at = 0;
    while (at <= line.size()) {
        std::size_t end = line.find(',', at);
        if (end == std::string::npos)
            end = line.size();
        const std::string field = line.substr(at, end - at);
        if (!field.empty() && !platform::ParseDouble(field))
            return false;
        at = end + 1;
    }
    return true;
}

// A point file of one traced flagellum: an arc of 40 points of radius `radius` pixels.
void WritePointFile(const fs::path& path, double radius)
{
    std::string text = "[scale = 1]\r\n[nspan = 5]\r\ndata number    number of points\r\n";
    text += platform::Format("%10d     %10d [flagellum.bmp ]\r\n", 1, 40);
    for (int i = 0; i < 40; ++i) {
        const double t = 0.2 + 0.03 * i;
        text += platform::Format("%d: %d %d%s\r\n", i,
                                 static_cast<int>((300 + radius * std::cos(t)) * 1000),
                                 static_cast<int>((300 + radius * std::sin(t)) * 1000),
                                 i == 0    ? " B"
                                 : i == 39 ? " T"
                                           : "");
    }
    testsupport::WriteFile(path, text);
}

}  // namespace

// The image measurement's result file is laid out as the user chose in its dialog, which opens
// with the pane's output options.
TEST_F(BatchEndToEnd, MeasurementWritesWhatTheResultFileDialogChose)
{
    ASSERT_TRUE(Start());
    const fs::path in = dir / "frames";
    const fs::path out = dir / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    WriteFrames(in, 2, 24, 16);
    ASSERT_TRUE(Doc().RegisterFigure(std::make_unique<CDot>(5.0, 6.0, 0, 1), 0, 0));
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, 2));
    ModalScript script;
    script
        .Then<CDialogImageMeasure>([](CDialogImageMeasure& dlg) {
            Shot("measure-dialog");
            dlg.accept();
        })
        .Then<CFileOutput>([&](CFileOutput& dlg) {
            // The drawn-figure pane's options: tab, comment lines and header, the first type.
            EXPECT_EQ(dlg.FilterIndex(), 1);
            EXPECT_TRUE(dlg.SeparatorGroup()->button(SEP_TAB)->isChecked());
            EXPECT_TRUE(dlg.CommentCheck()->isChecked());
            EXPECT_TRUE(dlg.HeaderCheck()->isChecked());
            ChooseCommaTextWithoutCommentOrHeader(dlg, out);
        });
    ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("画像ファイル計測"),
                                                     QString::fromUtf8("全選択＋計測")));
    ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning(); }));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    const fs::path result = out / "g0_1.txt";
    ASSERT_TRUE(fs::exists(result));
    const std::vector<std::string> lines = Lines(result);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(','), std::string::npos) << line;
        EXPECT_TRUE(NumbersOnly(line)) << line;
    }
}

// A batch calculation writes as its result-file dialog chose; in the bending pane's matrix form
// the dialog offers comment lines, header and sibling format off, and the pane's own come back
// after the run.
TEST_F(BatchEndToEnd, CalculationWritesWhatTheResultFileDialogChose)
{
    ASSERT_TRUE(Start());
    const fs::path in = dir / "points";
    const fs::path out = dir / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    WritePointFile(in / "a.zvh", 40.0);
    WritePointFile(in / "b.zvh", 55.0);
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, 2, "*.zvh"));
    const int savedSibling = g_bSiblingFormat;
    g_bSiblingFormat = 0;

    // Curvature, laid out as the user chose.
    {
        ModalScript script;
        script
            .Then<CDialogBatchItems>([](CDialogBatchItems& dlg) {
                dlg.Group(0)->button(1)->click();  // Curvature
                dlg.accept();
            })
            .Then<CDialogBatchParams>([](CDialogBatchParams& dlg) { dlg.accept(); })
            .Then<CFileOutput>([&](CFileOutput& dlg) {
                EXPECT_TRUE(dlg.CommentCheck()->isChecked());
                EXPECT_TRUE(dlg.HeaderCheck()->isChecked());
                EXPECT_TRUE(dlg.OneFileCheck()->isEnabled());
                ChooseCommaTextWithoutCommentOrHeader(dlg, out);
            });
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("全選択＋計算"),
                                                         QString::fromUtf8("繊毛・鞭毛の屈曲")));
        ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning(); }));
    }
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    ui->messages.clear();
    for (const char* name : {"a_aaa.txt", "b_aaa.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(out / name));
        const std::vector<std::string> lines = Lines(out / name);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            EXPECT_NE(line.find(','), std::string::npos) << line;
            EXPECT_TRUE(NumbersOnly(line)) << line;
        }
    }
    CCalcV* pane = theBatchLinks.switchToCalcPane(kBatchBend, nullptr);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->m_nSeparator, SEP_COMMA);
    EXPECT_EQ(pane->m_bComment, 0);
    EXPECT_EQ(pane->m_bColumnHeader, 0);

    // The matrix form ("3d 形式 マトリックス"): offered without comment, header and sibling
    // format and one file per input; the pane's own three are back after the run.
    pane->m_bComment = 1;
    pane->m_bColumnHeader = 1;
    g_bSiblingFormat = 1;
    fs::remove(out / "a_aaa.txt");
    fs::remove(out / "b_aaa.txt");
    {
        ModalScript script;
        script
            .Then<CDialogBatchItems>([](CDialogBatchItems& dlg) {
                dlg.Group(0)->button(1)->click();
                dlg.accept();
            })
            .Then<CDialogBatchParams>([](CDialogBatchParams& dlg) {
                dlg.ReadCheck("trimming")->setChecked(false);
                dlg.ValueCombo("trimming")->setCurrentIndex(1);
                dlg.accept();
            })
            .Then<CFileOutput>([&](CFileOutput& dlg) {
                EXPECT_FALSE(dlg.CommentCheck()->isChecked());
                EXPECT_FALSE(dlg.HeaderCheck()->isChecked());
                EXPECT_FALSE(dlg.SiblingCheck()->isChecked());
                EXPECT_FALSE(dlg.OneFileCheck()->isEnabled());
                ChooseCommaTextWithoutCommentOrHeader(dlg, out);
            });
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("全選択＋計算"),
                                                         QString::fromUtf8("繊毛・鞭毛の屈曲")));
        ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning(); }));
    }
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    EXPECT_TRUE(fs::exists(out / "a_aaa.txt"));
    EXPECT_TRUE(fs::exists(out / "b_aaa.txt"));
    EXPECT_EQ(pane->m_bComment, 1);
    EXPECT_EQ(pane->m_bColumnHeader, 1);
    EXPECT_EQ(g_bSiblingFormat, 1);
    g_bSiblingFormat = savedSibling;
}

// The drawn-figure pane shows the parameters the batch set-up put in its record (the first
// file's and the user's), and its own again once the record is restored.
TEST_F(BatchEndToEnd, CalculationSetUpShowsThePanesRecordAndRestoresIt)
{
    ASSERT_TRUE(Start());
    const fs::path in = dir / "points";
    fs::create_directories(in);
    WritePointFile(in / "a.zvh", 40.0);
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, 1, "*.zvh"));
    // The other kinds' set-ups, cancelled at their parameters: nothing runs.
    for (const char* kind : {"繊毛・鞭毛の屈曲", "遊泳軌跡", "ステレオペア"}) {
        ModalScript script;
        script
            .Then<CDialogBatchItems>([kind](CDialogBatchItems& dlg) {
                Shot((std::string("items-") + kind).c_str());
                dlg.accept();
            })
            .Then<CDialogBatchParams>([kind](CDialogBatchParams& dlg) {
                Shot((std::string("params-") + kind).c_str());
                dlg.reject();
            });
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("全選択＋計算"),
                                                         QString::fromUtf8(kind)));
        ASSERT_TRUE(
            WaitFor([&] { return script.Pending() == 0 && !QApplication::activeModalWidget(); }));
        EXPECT_FALSE(list->BatchRunning());
    }
    CCalcV* pane = theBatchLinks.switchToCalcPane(kBatchFigure, nullptr);
    ASSERT_NE(pane, nullptr);
    auto* form = dynamic_cast<CCalcFormView*>(Frame().CurrentPane());
    ASSERT_NE(form, nullptr);
    pane->m_params.scale = 3.0;
    pane->Ui().ShowControls();
    auto* scale = form->ControlAs<QLineEdit>(IDC_SCALE);
    ASSERT_NE(scale, nullptr);
    ASSERT_EQ(scale->text(), "3");
    QString shownWithParams, shownAfterSetUp;
    {
        ModalScript script;
        script
            .Then<CDialogBatchItems>([](CDialogBatchItems& dlg) {
                dlg.Group(1)->button(12)->click();  // 輝度平均: its settings offered
                Shot("items-figures");
                dlg.accept();
            })
            .Then<CDialogBatchParams>([&](CDialogBatchParams& dlg) {
                Shot("params-figures");
                shownWithParams = scale->text();  // the first file's scale
                dlg.ReadCheck("scale")->setChecked(false);
                dlg.ValueEdit("scale")->setText("2");
                dlg.accept();
            })
            .Then<CFileOutput>([&](CFileOutput& dlg) {
                shownAfterSetUp = scale->text();
                dlg.reject();
            });
        ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("全選択＋計算"),
                                                         QString::fromUtf8("一般図形")));
        ASSERT_TRUE(
            WaitFor([&] { return script.Pending() == 0 && !QApplication::activeModalWidget(); }));
    }
    EXPECT_EQ(shownWithParams, "1");
    EXPECT_EQ(shownAfterSetUp, "2");
    EXPECT_DOUBLE_EQ(pane->m_params.scale, 3.0);
    EXPECT_EQ(scale->text(), "3");
}

// A measurement with the profile box names its analysis and figure in the result file's header.
TEST_F(BatchEndToEnd, MeasurementHeaderNamesTheProfileBox)
{
    ASSERT_TRUE(Start());
    const fs::path in = dir / "frames";
    const fs::path out = dir / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    WriteFrames(in, 2, 24, 16);
    Doc().SetActiveLayer(LAYER_BMP);
    ASSERT_TRUE(
        Doc().RegisterFigure(std::make_unique<CBoxProfile>(4.0, 4.0, 12.0, 20.0, 0, 1), 0, 0));
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, 2));
    ModalScript script;
    script
        .Then<CDialogImageMeasure>([](CDialogImageMeasure& dlg) {
            // The profile box is the one figure there is: it and its profile are chosen.
            dlg.accept();
        })
        .Then<CFileOutput>([&](CFileOutput& dlg) {
            // A text file, with the comment lines the dialog offers.
            dlg.SetFilterIndex(2);
            emit dlg.filterSelected(dlg.selectedNameFilter());
            EXPECT_TRUE(dlg.CommentCheck()->isChecked());
            dlg.setDirectory(QString::fromStdString(out.string()));
            dlg.accept();
        });
    ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("画像ファイル計測"),
                                                     QString::fromUtf8("全選択＋計測")));
    ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning(); }));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    const fs::path result = out / "g0_1.txt";
    ASSERT_TRUE(fs::exists(result));
    const std::string text = testsupport::ReadFile(result);
    EXPECT_NE(text.find("*Profile Density\r\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("*Drawings: Profile Box\r\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(text.find("*Average Density"), std::string::npos);
}

// The kymograph, as a user makes it: a movie of a dot that moves along a line at a known speed,
// a Box-Select along that line on the reference layer, the movie cut out from the input list's
// menu with "Box 切り出し" (preset by the Box-Select) and a spatio-temporal pattern chosen in the
// arrangement dialog. The dot's track in the pattern has the dot's speed as its slope.
TEST_F(BatchEndToEnd, KymographOfAMovingDotHasItsSpeedAsSlope)
{
    REQUIRE_TOOL("ffmpeg");
    ASSERT_TRUE(Start());
    const fs::path in = dir / "movie";
    const fs::path frames = dir / "frames";
    const fs::path out = dir / "kymo";
    for (const fs::path& folder : {in, frames, out})
        fs::create_directories(folder);
    // 24 frames of 96 x 48: a bright 3 x 3 dot on row 24, 3 pixels further right every frame.
    constexpr int kFrames = 24, kWidth = 96, kHeight = 48, kRow = 24, kStart = 10;
    constexpr double kSpeed = 3.0;
    for (int i = 0; i < kFrames; ++i) {
        CDib image(kWidth, kHeight, 24);
        image.CreateSection();
        const int x = kStart + static_cast<int>(kSpeed) * i;
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c) {
                const bool dot = std::abs(r - kRow) <= 1 && std::abs(c - x) <= 1;
                std::uint8_t* bgr = image.RowPtr(r) + 3 * c;
                bgr[0] = bgr[1] = bgr[2] = dot ? 230 : 20;
            }
        ASSERT_EQ(image.WriteTiff(frames / platform::Format("f%03d.tif", i), 1), 1);
    }
    const fs::path movie = in / "dot.avi";
    const auto made = testsupport::RunTool({"ffmpeg", "-v", "error", "-y", "-framerate", "10", "-i",
                                            (frames / "f%03d.tif").string(), "-c:v", "ffv1",
                                            "-pix_fmt", "bgr0", movie.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    // The box along the dot's line: rows 22 .. 27, columns 4 .. 92 (figures take the row first).
    Doc().SetActiveLayer(LAYER_REF);
    ASSERT_TRUE(
        Doc().RegisterFigure(std::make_unique<CBoxSelect>(22.0, 4.0, 27.0, 92.0, 0, 1), 0, 0));
    const CElement* box = Doc().GetFigureList(ID_FIG_BOXSELECT, LAYER_REF)->front();
    const Vec2 origin = box->GetImageOrigin();
    const GridSize grid = box->GetGridSize(0);

    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, 1, "*.avi"));

    // An earlier run's blocking and re-scaling must not come back.
    const CPatternSettings savedPattern = thePatternSettings;
    thePatternSettings.blockTime = 1;
    thePatternSettings.blockFrames = 4;
    thePatternSettings.regridSpace = 1;
    bool cutOutOffered = false, arranged = false;
    ModalScript script;
    script
        .Then<CFileDialogConv>([&](CFileDialogConv& dlg) {
            EXPECT_EQ(dlg.m_s.m_nFrameCount, kFrames);
            cutOutOffered = dlg.Check(1113)->isChecked() && dlg.Check(1113)->isEnabled();
            Shot("conversion-dialog");
            dlg.setDirectory(QString::fromStdString(out.string()));
            dlg.FileNameEdit()->setText(QString::fromStdString((out / "kymo.bmp").string()));
            dlg.accept();
        })
        .Then<CDialogBitmapArrange>([&](CDialogBitmapArrange& dlg) {
            arranged = true;
            EXPECT_FALSE(dlg.Check(1569)->isChecked());
            EXPECT_FALSE(dlg.Check(1571)->isChecked());
            dlg.Check(1498)->click();  // "時空間パターンを作成する。"
            dlg.Check(1503)->click();  // one row per frame: the mean across the box
            Shot("arrangement-dialog");
            dlg.OnOk();
        });
    ASSERT_TRUE(testsupport::ChooseFromInputListMenu(
        *list, QString::fromUtf8("画像ファイル切り出し"), QString::fromUtf8("全選択＋切り出し")));
    ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning(); }));
    thePatternSettings = savedPattern;
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    EXPECT_TRUE(cutOutOffered);
    ASSERT_TRUE(arranged);

    // One pattern under the chosen title: a strip per frame, top to bottom, each the box's
    // samples with every row the mean across the box; a column per sample along the line.
    const fs::path kymograph = out / "kymo.bmp";
    ASSERT_TRUE(fs::exists(kymograph));
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator{}), 1);
    const auto size = testsupport::RunTool({"identify", "-format", "%w %h", kymograph.string()});
    ASSERT_EQ(size.exitCode, 0) << size.err;
    EXPECT_EQ(size.out, platform::Format("%d %d", grid.columns, kFrames * grid.rows));
    CDib pattern;
    ASSERT_TRUE(pattern.ReadBmpFile(kymograph));
    ASSERT_EQ(pattern.GetWidth(), grid.columns);
    ASSERT_EQ(pattern.GetHeight(), kFrames * grid.rows);
    // The dot's centre in each strip (brightness above the background), fitted by a line.
    const int bytes = pattern.GetBitCount() / 8;
    double st = 0, sx = 0, stt = 0, stx = 0;
    for (int t = 0; t < kFrames; ++t) {
        const std::uint8_t* row = pattern.RowPtr(t * grid.rows);
        for (int r = 1; r < grid.rows; ++r)
            ASSERT_EQ(std::memcmp(row, pattern.RowPtr(t * grid.rows + r), grid.columns * bytes), 0)
                << "strip " << t << " row " << r;
        double weight = 0, moment = 0;
        for (int c = 0; c < grid.columns; ++c) {
            const double v = std::max(0, row[c * bytes] - 40);
            weight += v;
            moment += v * c;
        }
        ASSERT_GT(weight, 0) << "no dot in strip " << t;
        const double x = moment / weight;
        st += t;
        sx += x;
        stt += double(t) * t;
        stx += t * x;
    }
    const double n = kFrames;
    const double slope = (n * stx - st * sx) / (n * stt - st * st);
    const double intercept = (sx - slope * st) / n;
    EXPECT_NEAR(slope, kSpeed, 0.02);
    // And it starts where the dot was, seen from the box's left edge.
    EXPECT_NEAR(intercept, kStart - origin.imag(), 0.6) << origin.real() << "," << origin.imag();
    // Kept beside the screenshots, to be looked at in the program.
    if (const char* shots = std::getenv("ZORVEL_TEST_SHOTS"); shots && *shots)
        fs::copy_file(kymograph, fs::path(shots) / "kymo.bmp",
                      fs::copy_options::overwrite_existing);
}

namespace {

// Point files in one folder whose images sit in another: three random grey frames, and point
// files with two boxes per row (centre, axis point, corner; stored units of 1/1000 pixel). The
// first file names the image folder as it is, the second as a Windows path relative to itself.
// Prints, per file, row and box, the total of the pixels each box covers, from the pixels.
constexpr const char* kWriteBoxTotals = R"(
import subprocess, sys
import numpy as np
points, images = sys.argv[1], sys.argv[2]
rng = np.random.default_rng(53)
frames = []
for k in range(3):
    a = rng.integers(0, 256, size=(48, 64), dtype=np.uint8)
    pgm = '%s/img%d.pgm' % (images, k)
    open(pgm, 'wb').write(b'P5 64 48 255\n' + a.tobytes())
    subprocess.run(['convert', pgm, '-type', 'Grayscale', '-depth', '8', '-compress', 'none',
                    '%s/img%d.tif' % (images, k)], check=True)
    frames.append(a.astype(np.int64))
# (row number, frame, [(centre row, centre column, half height, half width)])
files = {
    'a': (images + '/', [(1, 0, [(12, 20, 4, 6), (30, 40, 7, 3)]),
                         (2, 1, [(10, 50, 2, 9), (35, 12, 5, 5)]),
                         (3, 2, [(24, 32, 10, 12), (6, 6, 3, 2)])]),
    'b': ('..\\images\\', [(7, 2, [(20, 20, 6, 6), (40, 55, 4, 4)]),
                               (8, 0, [(15, 45, 8, 3), (33, 30, 2, 20)])]),
}
for name, (folder, rows) in files.items():
    out = ['[scale = 1]', '[Image_file_path = %s]' % folder, 'data number    number of points']
    for number, frame, boxes in rows:
        out.append('%10d     %10d [img%d.tif ]' % (number, 3 * len(boxes), frame))
        i = 0
        for r, c, h, w in boxes:
            for (y, x), label in (((r, c), ' x'), ((r + 5, c), ''), ((r + h, c + w), ' X')):
                out.append('%d: %d %d%s' % (i, y * 1000, x * 1000, label))
                i += 1
        for d, (r, c, h, w) in enumerate(boxes):
            total = frames[frame][r - h:r + h + 1, c - w:c + w + 1].sum()
            print(name, d, number, total)
    open('%s/%s.zvh' % (points, name), 'w', newline='').write('\r\n'.join(out) + '\r\n')
)";

// The "<name>[k]=value" lines of a graph-program data file.
std::map<std::string, std::vector<double>> DatColumns(const std::string& text)
{
    std::map<std::string, std::vector<double>> columns;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t close = line.find('>');
        const std::size_t eq = line.find("]=");
        if (line.empty() || line[0] != '<' || close == std::string::npos || eq == std::string::npos)
            continue;
        if (const auto v = platform::ParseDouble(line.substr(eq + 2)))
            columns[line.substr(1, close - 1)].push_back(*v);
    }
    return columns;
}

}  // namespace

// A batch 総輝度 of boxes over point files whose images sit in another folder, chosen from the
// input list's menu and set up in its dialogs as a user does: each file's images are found
// through its own image folder and every total equals the sum of the pixels the box covers.
TEST_F(BatchEndToEnd, TotalBrightnessOfBoxesFromImagesInAnotherFolder)
{
    REQUIRE_PYTHON_MODULE("numpy");
    REQUIRE_TOOL("convert");
    ASSERT_TRUE(Start());
    BoxTotalsInputs in;
    ASSERT_NO_FATAL_FAILURE(MakeBoxTotalsInputs(kWriteBoxTotals, in));
    const fs::path &points = in.points, &out = in.out;
    // file -> column ("Frame No." and "I_<box>" pairs) -> values, as computed from the pixels.
    std::map<std::string, std::map<int, std::vector<std::pair<int, double>>>> expected;
    for (const BoxTotal& t : in.totals)
        expected[t.file][t.box].emplace_back(t.number, t.total);
    ASSERT_EQ(expected.size(), 2u);

    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, points, 2, "*.zvh"));
    // A run that cannot find an image asks for it: no, rather than a file dialog.
    for (int i = 0; i < 8; ++i)
        ui->QueueAnswer(platform::Answer::No);
    ASSERT_TRUE(RunBoxTotals(*list, out));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;

    for (const auto& [file, boxes] : expected) {
        SCOPED_TRACE(file);
        const fs::path result = out / (file + "_aaa.dat");
        ASSERT_TRUE(fs::exists(result));
        const std::string text = testsupport::ReadFile(result);
        const auto columns = DatColumns(text);
        for (const auto& [box, values] : boxes) {
            SCOPED_TRACE(box);
            const auto totals = columns.find("I_" + std::to_string(box));
            ASSERT_NE(totals, columns.end()) << text.substr(0, 1500);
            ASSERT_EQ(totals->second.size(), values.size());
            for (std::size_t k = 0; k < values.size(); ++k)
                EXPECT_NEAR(totals->second[k], values[k].second, 1e-6 * values[k].second) << k;
        }
    }
}

// The same batch into text files with comment lines, started with no point file open: each
// result file's header names its point file and the folder it came from, and the document's own
// point folder is back after the run.
TEST_F(BatchEndToEnd, BatchResultHeadersNameThePointFilesFolder)
{
    REQUIRE_PYTHON_MODULE("numpy");
    REQUIRE_TOOL("convert");
    ASSERT_TRUE(Start());
    BoxTotalsInputs in;
    ASSERT_NO_FATAL_FAILURE(MakeBoxTotalsInputs(kWriteBoxTotals, in));
    const fs::path &points = in.points, &out = in.out;
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, points, 2, "*.zvh"));
    const std::string ownPointFolder = Doc().m_strPointDir;
    ASSERT_NE(ownPointFolder, points.string() + "/");
    for (int i = 0; i < 8; ++i)
        ui->QueueAnswer(platform::Answer::No);
    ASSERT_TRUE(RunBoxTotals(*list, out, [](CFileOutput& dlg) {
        dlg.SetFilterIndex(2);  // "Text Files(*.txt)"
        emit dlg.filterSelected(dlg.selectedNameFilter());
        if (!dlg.CommentCheck()->isChecked())
            dlg.CommentCheck()->click();
    }));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    EXPECT_EQ(Doc().m_strPointDir, ownPointFolder);
    for (const char* file : {"a", "b"}) {
        SCOPED_TRACE(file);
        const fs::path result = out / (std::string(file) + "_aaa.txt");
        ASSERT_TRUE(fs::exists(result));
        const std::string text = testsupport::ReadFile(result);
        EXPECT_NE(text.find("*Folder: " + points.string() + "/\r\n"), std::string::npos)
            << text.substr(0, 400);
        EXPECT_NE(text.find(std::string(file) + ".zvh\r\n"), std::string::npos)
            << text.substr(0, 400);
    }
}

namespace {

// Four random frames as one multi-page TIFF, and a point file of boxes on pages 1 to 3; prints
// the sum of the pixels of each box (file, box, row, total).
constexpr const char* kWriteStackBoxTotals = R"(
import subprocess, sys
import numpy as np
points, images = sys.argv[1], sys.argv[2]
rng = np.random.default_rng(57)
frames, pgms = [], []
for k in range(4):
    a = rng.integers(0, 256, size=(40, 56), dtype=np.uint8)
    pgms.append('%s/p%d.pgm' % (images, k))
    open(pgms[-1], 'wb').write(b'P5 56 40 255\n' + a.tobytes())
    frames.append(a.astype(np.int64))
subprocess.run(['convert'] + pgms + ['-type', 'Grayscale', '-depth', '8', '-compress', 'none',
                                    '%s/stack.tif' % images], check=True)
rows = [(1, [(10, 12, 3, 5), (25, 40, 6, 4)]),
        (2, [(20, 28, 8, 10), (5, 5, 2, 3)]),
        (3, [(30, 15, 4, 7), (12, 44, 5, 6)])]
out = ['[scale = 1]', '[Image_file_path = %s/]' % images, 'data number    number of points']
for number, boxes in rows:
    out.append('%10d     %10d [stack.tif ]' % (number, 3 * len(boxes)))
    i = 0
    for r, c, h, w in boxes:
        for (y, x), label in (((r, c), ' x'), ((r + 5, c), ''), ((r + h, c + w), ' X')):
            out.append('%d: %d %d%s' % (i, y * 1000, x * 1000, label))
            i += 1
    for d, (r, c, h, w) in enumerate(boxes):
        print('c', d, number, frames[number][r - h:r + h + 1, c - w:c + w + 1].sum())
open('%s/c.zvh' % points, 'w', newline='').write('\r\n'.join(out) + '\r\n')
)";

// Counts the image-sequence steps sent with the profiles hook set and a result list to fill.
struct ProfileHookWatch : CDocObserver {
    int profileSteps = 0;
    int otherSteps = 0;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        if (hint != HINT_RUN_IMAGE_SEQUENCE || !HintAs<SequenceStepParams*>(payload))
            return;
        const CSequenceRun& run = theSequenceRun;
        if (run.hookFlags[2] && !run.hookFlags[0] && !run.hookFlags[1] && run.hookResults &&
            !run.frameReady)
            ++profileSteps;
        else
            ++otherSteps;
    }
};

}  // namespace

// A 総輝度 of boxes on the pages of a multi-page TIFF, run from the input list's menu with the
// image view present: every page goes through the view's sequence step with the profiles hook,
// and every total equals the sum of the pixels the box covers on its page.
TEST_F(BatchEndToEnd, TotalBrightnessOverStackPagesGoesThroughTheViewsProfilesHook)
{
    REQUIRE_PYTHON_MODULE("numpy");
    REQUIRE_TOOL("convert");
    ASSERT_TRUE(Start());
    BoxTotalsInputs in;
    ASSERT_NO_FATAL_FAILURE(MakeBoxTotalsInputs(kWriteStackBoxTotals, in));
    const fs::path &points = in.points, &out = in.out;
    std::map<int, std::vector<double>> expected;  // box -> totals by row
    for (const BoxTotal& t : in.totals)
        expected[t.box].push_back(t.total);
    ASSERT_EQ(expected.size(), 2u);

    ProfileHookWatch watch;
    Doc().AddObserver(&watch);
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, points, 1, "*.zvh"));
    ASSERT_TRUE(RunBoxTotals(*list, out));
    Doc().RemoveObserver(&watch);
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;

    EXPECT_EQ(watch.profileSteps, 3);
    EXPECT_EQ(watch.otherSteps, 0);
    const fs::path result = out / "c_aaa.dat";
    ASSERT_TRUE(fs::exists(result));
    const std::string text = testsupport::ReadFile(result);
    const auto columns = DatColumns(text);
    for (const auto& [box, values] : expected) {
        SCOPED_TRACE(box);
        const auto totals = columns.find("I_" + std::to_string(box));
        ASSERT_NE(totals, columns.end()) << text.substr(0, 1500);
        ASSERT_EQ(totals->second.size(), values.size());
        for (std::size_t k = 0; k < values.size(); ++k)
            EXPECT_NEAR(totals->second[k], values[k], 1e-6 * values[k]) << k;
    }
}

// Only the figure kinds shown in the figure-kind bar count for the image measurement: with the
// reference Lines and Boxes unticked in the bar there is nothing to measure and 画像ファイル計測
// is greyed; with the Boxes ticked again the box is what the set-up offers and the run measures,
// never the hidden line.
TEST_F(BatchEndToEnd, MeasurementTakesOnlyTheFigureKindsShown)
{
    ResetToolEntries(LAYER_BMP);
    ResetToolEntries(LAYER_REF);
    ASSERT_TRUE(Start());
    const fs::path in = dir / "frames";
    const fs::path out = dir / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    const std::vector<std::string> names = WriteFrames(in, 2, 24, 16);
    Doc().SetActiveLayer(LAYER_REF);
    ASSERT_TRUE(Doc().RegisterFigure(std::make_unique<CLine>(2.0, 3.0, 12.0, 20.0, 0, 1), 0, 0));
    CElement* box = Doc().RegisterFigure(std::make_unique<CBox>(4.0, 5.0, 9.0, 12.0, 0, 1), 0, 0);
    ASSERT_NE(box, nullptr);
    auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ListInputs(*list, in, 2));

    auto* bar = dynamic_cast<CImageToolLowerWnd*>(Frame().DialogBar(IDD_IMAGE_TOOL_LOWER));
    ASSERT_NE(bar, nullptr);
    bar->show();
    CFigureKindList* kinds = bar->List();
    // A click on the tick of a kind's row in the bar, as the user shows or hides the kind.
    const auto clickTick = [&](const char* name) {
        for (int row = 0; row < kinds->model()->rowCount(); ++row) {
            const QModelIndex index = kinds->model()->index(row, 0);
            if (index.data().toString() != QString::fromUtf8(name))
                continue;
            const QRect rect = kinds->visualRect(index);
            QTest::mouseClick(kinds->viewport(), Qt::LeftButton, {},
                              QPoint(rect.left() + 5, rect.center().y()));
            return true;
        }
        return false;
    };
    const QString measure = QString::fromUtf8("画像ファイル計測");
    const QString measureAll = QString::fromUtf8("全選択＋計測");
    EXPECT_TRUE(testsupport::InputListMenuItemEnabled(*list, measure, measureAll));
    ASSERT_TRUE(clickTick("Line-REF"));
    ASSERT_TRUE(clickTick("Box-REF"));
    ASSERT_EQ(FindToolEntry(ID_FIG_LINE, LAYER_REF)->shown, 0);
    ASSERT_EQ(FindToolEntry(ID_FIG_BOX, LAYER_REF)->shown, 0);
    EXPECT_FALSE(testsupport::InputListMenuItemEnabled(*list, measure, measureAll));

    ASSERT_TRUE(clickTick("Box-REF"));
    ASSERT_EQ(FindToolEntry(ID_FIG_BOX, LAYER_REF)->shown, 1);
    ModalScript script;
    script
        .Then<CDialogImageMeasure>([](CDialogImageMeasure& dlg) {
            EXPECT_FALSE(dlg.Figures()->button(1)->isEnabled());  // 線（１本）
            EXPECT_TRUE(dlg.Figures()->button(2)->isEnabled());   // 四角形
            EXPECT_EQ(dlg.Figures()->checkedId(), 2);
            dlg.accept();
        })
        .Then<CFileOutput>([&](CFileOutput& dlg) {
            dlg.setDirectory(QString::fromStdString(out.string()));
            dlg.accept();
        });
    ASSERT_TRUE(testsupport::ChooseFromInputListMenu(*list, measure, measureAll));
    ASSERT_TRUE(WaitFor([&] { return !list->BatchRunning(); }));
    for (const auto& m : ui->messages)
        ADD_FAILURE() << m.text;
    const fs::path result = out / "g0_1.dat";
    ASSERT_TRUE(fs::exists(result));
    const std::string text = testsupport::ReadFile(result);
    // A column per frame holding the mean of the box, the one figure measured.
    const auto columns = DatColumns(text);
    ASSERT_EQ(columns.size(), names.size()) << text.substr(0, 600);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto means = columns.find("dens_" + std::to_string(i));
        ASSERT_NE(means, columns.end()) << text.substr(0, 600);
        ASSERT_EQ(means->second.size(), 1u) << text.substr(0, 600);
        CDib frame;
        ASSERT_TRUE(frame.ReadTiff(in / names[i]));
        const double mean = box->GetMeanBrightness(&frame);
        EXPECT_NEAR(means->second[0], mean, 1e-5 * mean) << i;
    }
}

// A batch run still going when the main window is closed (the batch's window keeps the user's
// own commands away meanwhile, but code may close it) or when the program goes without that
// close: the run ends as its 中止 ends it, while the panes and the document it uses are still
// there and before the close writes the settings or asks anything. What it made so far is
// written, the document's own rows are back, and nothing of the run is left behind.
TEST_F(BatchEndToEnd, ARunStillGoingEndsAsItsAbortWhenTheProgramCloses)
{
    REQUIRE_PYTHON_MODULE("numpy");
    REQUIRE_TOOL("convert");
    constexpr int kFrames = 12;
    enum class Kind { Conversion, Measurement, Calculation };
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"conversion", Kind::Conversion},
                 {"measurement", Kind::Measurement},
                 {"calculation", Kind::Calculation}};
    int run = 0;
    for (const auto& k : kinds)
        for (const bool closeFirst : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (closeFirst ? " closed" : " program gone"));
            ASSERT_TRUE(Start());
            const fs::path base = dir / ("run" + std::to_string(++run));
            const fs::path in = base / "frames";
            const fs::path out = base / "results";
            fs::create_directories(in);
            fs::create_directories(out);
            auto* list = Frame().findChild<CFinpView*>(QStringLiteral("InputFiles"));
            ASSERT_NE(list, nullptr);
            const std::size_t ownRows = Doc().m_rowList.size();
            fs::path result;
            switch (k.kind) {
                case Kind::Conversion: {
                    WriteFrames(in, kFrames, 24, 16);
                    ASSERT_TRUE(ListInputs(*list, in, kFrames));
                    ModalScript script;
                    script.Then<CFileDialogConv>(
                        [&](CFileDialogConv& dlg) { TypePathAndReturn(dlg, out / "c_000.bmp"); });
                    ASSERT_TRUE(testsupport::ChooseFromInputListMenu(
                        *list, QString::fromUtf8("画像ファイル切り出し"),
                        QString::fromUtf8("全選択＋切り出し")));
                    break;
                }
                case Kind::Measurement: {
                    WriteFrames(in, kFrames, 24, 16);
                    ASSERT_TRUE(Doc().RegisterFigure(std::make_unique<CDot>(5.0, 6.0, 0, 1), 0, 0));
                    ASSERT_TRUE(ListInputs(*list, in, kFrames));
                    ModalScript script;
                    script.Then<CDialogImageMeasure>([](CDialogImageMeasure& dlg) { dlg.accept(); })
                        .Then<CFileOutput>([&](CFileOutput& dlg) {
                            dlg.setDirectory(QString::fromStdString(out.string()));
                            dlg.accept();
                        });
                    ASSERT_TRUE(testsupport::ChooseFromInputListMenu(
                        *list, QString::fromUtf8("画像ファイル計測"),
                        QString::fromUtf8("全選択＋計測")));
                    result = out / "g0_1.dat";
                    break;
                }
                case Kind::Calculation: {
                    BoxTotalsInputs inputs;
                    ASSERT_NO_FATAL_FAILURE(MakeBoxTotalsInputs(kWriteBoxTotals, inputs));
                    ASSERT_TRUE(ListInputs(*list, inputs.points, 2, "*.zvh"));
                    ASSERT_TRUE(StartBoxTotals(*list, out));
                    // The first file's result, written when the file in hand is finished.
                    result = out / "a_aaa.dat";
                    break;
                }
            }
            // Going, with files still to come.
            ASSERT_TRUE(
                WaitFor([&] { return list->BatchRunning() && list->Runner()->m_nFilesDone >= 1; }));
            ASSERT_TRUE(list->ProgressDialog()->isVisible());
            if (closeFirst) {
                // Nothing to answer: a dialog that comes up during the close fails the test.
                QTimer unexpected;
                QObject::connect(&unexpected, &QTimer::timeout, [&] {
                    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    if (!modal || modal == list->ProgressDialog())
                        return;
                    ADD_FAILURE() << "the close showed " << modal->metaObject()->className()
                                  << " \"" << modal->windowTitle().toStdString() << "\"";
                    modal->reject();
                });
                unexpected.start(20);
                // The file in hand is finished first; the close comes again once the run has
                // ended.
                bool closed = false;
                QObject::connect(&Frame(), &CMainFrame::frameClosed, [&closed] { closed = true; });
                Frame().close();
                EXPECT_TRUE(WaitFor([&] { return closed; }, 20000));
                unexpected.stop();
                EXPECT_FALSE(list->BatchRunning());
                EXPECT_FALSE(list->Runner()->Running());
                EXPECT_FALSE(list->ProgressDialog()->isVisible());
                // The batch's point file rows are gone again before anything could save them.
                EXPECT_EQ(Doc().m_rowList.size(), ownRows);
                for (const auto& m : ui->messages)
                    ADD_FAILURE() << m.text;
            }
            ui.reset();
            app.reset();
            EXPECT_EQ(theConversionOptions.BatchRunning, 0);
            if (k.kind == Kind::Conversion) {
                const auto written = std::distance(fs::directory_iterator(out), {});
                EXPECT_GE(written, 1);
                EXPECT_LT(written, kFrames);
            }
            // The frames measured so far, as after 中止; a calculation's file in hand is
            // finished only by a close (a program gone without it cannot wait).
            if (!result.empty() && (closeFirst || k.kind != Kind::Calculation))
                EXPECT_TRUE(fs::exists(result)) << result;
        }
}
