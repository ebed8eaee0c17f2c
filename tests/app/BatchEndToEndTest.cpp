// A batch run in the program as a user starts it: the input file list's right-button menu, the
// FFT batch's set-up and result-file dialogs (answered by a script), the progress dialog's run,
// and a result file equal to what the single-frame spectrum gives for every frame.

#include "AppFixture.h"

#include "browser/BatchLinks.h"
#include "browser/BatchCalc.h"
#include "browser/ui/FileListView.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "browser/ui/ResultFileDialog.h"
#include "calc/CalcV.h"
#include "document/UpdateHints.h"
#include "figure/Dot.h"
#include "graph/FftDialogRules.h"
#include "graph/ui/FftDialogs.h"
#include "image/Dib.h"
#include "image/FFT.h"
#include "image/RGBquad.h"
#include "imageview/FrameHooks.h"
#include "imageview/FrameSamples.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using testsupport::WaitFor;

// The action of a menu path ("FFT" > item) in a menu and its sub-menus.
QAction* FindAction(QMenu& menu, const QString& sub, const QString& item)
{
    for (QAction* a : menu.actions())
        if (a->menu() && a->text() == sub)
            for (QAction* b : a->menu()->actions())
                if (b->text() == item)
                    return b;
    return nullptr;
}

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
    bool ListInputs(CFinpView& list, const fs::path& folder, int count)
    {
        const TextPair pair{folder.string() + "/", "*.tif"};
        Doc().m_strInputDir = pair.first;
        Doc().m_strInputFilter = pair.second;
        Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
        return WaitFor([&] { return !list.Model().Listing() && list.Model().rowCount() == count; });
    }
    // The right button on the list, then `sub` > `item` of its menu; false when the item was
    // not there or not enabled.
    static bool ChooseFromMenu(CFinpView& list, const QString& sub, const QString& item)
    {
        bool chosen = false;
        QTimer menuWatch;
        menuWatch.setInterval(5);
        QObject::connect(&menuWatch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            QAction* action = FindAction(*menu, sub, item);
            menu->close();
            if (!action || !action->isEnabled())
                return;
            chosen = true;
            action->trigger();
        });
        menuWatch.start();
        QWidget* viewport = list.Report()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
        return chosen;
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
    ASSERT_TRUE(ChooseFromMenu(*list, QString::fromUtf8("画像ファイル計測"),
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
    ASSERT_TRUE(ChooseFromMenu(*list, QStringLiteral("FFT"), QString::fromUtf8("全選択　＋　FFT")));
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
