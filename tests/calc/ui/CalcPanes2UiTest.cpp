// The swimming-path and stereo panes' windows and the brightness-figure dialog offscreen:
// controls bound to the pane's values, the enabling on screen, range checks, the dialog before
// a brightness run, and the panes in the main window.

#include "app/AppFixture.h"
#include "calc/CalcSettings.h"
#include "calc/ui/CalcViewM.h"
#include "calc/ui/CalcViewS.h"
#include "document/ZorvelDoc.h"
#include "figure/Filter.h"
#include "image/RGBquad.h"
#include "platform/Ui.h"
#include "support/ModalScript.h"
#include "support/UiWait.h"
#include "widgets/ui/BrightFigureDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Panes2Test : ::testing::Test {
    // Clears the rows a new document starts with, so each test sees only the rows it adds itself.
    Panes2Test() { doc.m_rowList.clear(); }
    // Puts back the brightness-figure, radius and filter globals that the dialog tests change;
    // they outlive the fixture and would otherwise carry into later tests.
    ~Panes2Test() override
    {
        theCalcSettings.m_nBrightFigure = 0;
        theCalcSettings.m_dBrightRadius = 1.0;
        theFilter.m_enabled = 0;
        theFilter.SetWeight(1.0);
    }
    // Looks a control up by its numeric id, which the panes use as the object name; gives null
    // when no child of type T has that name.
    template <class T>
    T* Control(QWidget* pane, int id)
    {
        return pane->findChild<T*>(QString::number(id));
    }

    // Declared first, so the recording UI is built before the document and parent widget and
    // destroyed after them.
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    QWidget parent;
};

}  // namespace

// The pane starts from the document's local-velocity item, so only that item's controls are
// enabled until another radio is clicked.
TEST_F(Panes2Test, SwimmingPaneShowsItsItemsAndEnablesByItem)
{
    doc.m_params.movie_calc_item = SWIM_VELOCITY_LOCAL;
    doc.m_params.nspanM = 33;
    doc.m_params.framing_rate = 250.0;
    CCalcViewM pane(doc, &parent);
    EXPECT_EQ(pane.objectName(), "ToolPane4");
    EXPECT_TRUE(Control<QRadioButton>(&pane, 1160)->isChecked());
    EXPECT_EQ(Control<QRadioButton>(&pane, 1168)->text(), "終点");
    EXPECT_EQ(Control<QLineEdit>(&pane, 1164)->text(), "33");
    EXPECT_EQ(Control<QLineEdit>(&pane, 1166)->text(), "250");
    EXPECT_EQ(Control<QComboBox>(&pane, 1406)->count(), 6);
    EXPECT_EQ(Control<QComboBox>(&pane, 1406)->itemText(4), "リスト先頭 1 to 2");
    EXPECT_EQ(Control<QComboBox>(&pane, 1410)->count(), 12);
    EXPECT_TRUE(Control<QLineEdit>(&pane, 1164)->isEnabled());
    // This combo belongs to another item and stays disabled under local velocity.
    EXPECT_FALSE(Control<QComboBox>(&pane, 1406)->isEnabled());

    // The curvature item enables its smoothing, span and "平均".
    Control<QRadioButton>(&pane, 1169)->click();
    EXPECT_TRUE(Control<QComboBox>(&pane, 1410)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(&pane, 1039)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(&pane, 1550)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(&pane, 1164)->isEnabled());
    // "n =" enables its edit; the box item needs "選択（Ｂｏｘ）".
    EXPECT_FALSE(Control<QLineEdit>(&pane, 1405)->isEnabled());
    Control<QRadioButton>(&pane, 1163)->click();
    EXPECT_TRUE(Control<QLineEdit>(&pane, 1405)->isEnabled());
    EXPECT_FALSE(Control<QRadioButton>(&pane, 1209)->isEnabled());
    Control<QCheckBox>(&pane, 1172)->click();
    EXPECT_TRUE(Control<QRadioButton>(&pane, 1209)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(&pane, 1210)->isEnabled());

    // Settings commits; a frame step out of range is refused with the range message.
    Control<QPushButton>(&pane, 12321)->click();
    EXPECT_EQ(doc.m_params.movie_calc_item, SWIM_CURVATURE);
    EXPECT_EQ(doc.m_params.frame_div_index, 2);
    // 0 is below the 1 .. 1000000 range, so the commit is refused; clearing the messages first
    // leaves the refusal as the only one.
    Control<QLineEdit>(&pane, 1405)->setText("0");
    ui.messages.clear();
    Control<QPushButton>(&pane, 12321)->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "1 から 1000000 までの整数を入力してください。");
}

TEST_F(Panes2Test, StereoPaneRefusesFlatAngles)
{
    doc.m_params.angle_pair = 25.0;
    CCalcViewS pane(doc, &parent);
    EXPECT_EQ(pane.objectName(), "ToolPane5");
    EXPECT_EQ(Control<QLineEdit>(&pane, 1186)->text(), "25");
    // Both ends are refused: each click gives exactly one message and angle_pair keeps 25, while
    // 40, inside the range, is committed below.
    for (const char* angle : {"0", "180"}) {
        Control<QLineEdit>(&pane, 1186)->setText(angle);
        ui.messages.clear();
        Control<QPushButton>(&pane, 12321)->click();
        EXPECT_EQ(ui.messages.size(), 1u) << angle;
        EXPECT_EQ(doc.m_params.angle_pair, 25.0) << angle;
    }
    Control<QLineEdit>(&pane, 1186)->setText("40");
    Control<QPushButton>(&pane, 12321)->click();
    EXPECT_EQ(doc.m_params.angle_pair, 40.0);
    // Nothing ticked: the pane's own message.
    ui.messages.clear();
    // No rows are ticked because the fixture emptied the list; the last message is searched with
    // find, since the pane's words may sit inside a longer text.
    Control<QPushButton>(&pane, 1033)->click();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("[*Stereo_nnnnn] がありません。"), std::string::npos);
}

TEST_F(Panes2Test, BrightFigureDialogEnablesChecksAndStores)
{
    // Figure 0 is the point, so the radius and weight edits start disabled until the circle,
    // button 1, is chosen.
    theCalcSettings.m_nBrightFigure = 0;
    theCalcSettings.m_dBrightRadius = 3.0;
    CDialogBrightFigure dialog;
    EXPECT_EQ(dialog.windowTitle(), "輝度測定用図形");
    EXPECT_FALSE(dialog.Radius()->isEnabled());
    EXPECT_FALSE(dialog.Weight()->isEnabled());
    dialog.Figures()->button(1)->click();
    EXPECT_TRUE(dialog.Radius()->isEnabled());
    EXPECT_EQ(dialog.Radius()->text(), "3");
    // Radii outside 1 .. 2048 are refused and the dialog stays open.
    for (const char* radius : {"0.5", "3000"}) {
        dialog.Radius()->setText(radius);
        ui.messages.clear();
        dialog.accept();
        EXPECT_EQ(ui.messages.size(), 1u) << radius;
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(theCalcSettings.m_nBrightFigure, 0);
    }
    dialog.Radius()->setText("4.5");
    dialog.FilterCheck()->click();
    EXPECT_TRUE(dialog.Weight()->isEnabled());
    dialog.Weight()->setText("0.25");
    // Unticking this clears the global theDisplaySettings.useOriginalIntensity on accept; the
    // fixture does not reset it, hence the restore below.
    dialog.OriginalCheck()->setChecked(false);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(theCalcSettings.m_nBrightFigure, 1);
    EXPECT_EQ(theCalcSettings.m_dBrightRadius, 4.5);
    EXPECT_EQ(theFilter.m_enabled, 1);
    EXPECT_EQ(theFilter.Weight(), 0.25);
    // The check is the Zoom & Speed bar's switch.
    EXPECT_FALSE(theDisplaySettings.useOriginalIntensity);
    theDisplaySettings.useOriginalIntensity = true;

    // The point keeps the radius for a later circle; Cancel stores nothing.
    CDialogBrightFigure again;
    again.Figures()->button(0)->click();
    EXPECT_FALSE(again.Radius()->isEnabled());
    EXPECT_EQ(again.Radius()->text(), "4.5");
    again.reject();
    EXPECT_EQ(theCalcSettings.m_nBrightFigure, 1);
}

// The circle is stored beforehand; the dialog is changed and then cancelled, and the run must
// still start with the stored figure.
TEST_F(Panes2Test, CancelInTheBrightFigureDialogStillMeasures)
{
    theCalcSettings.m_nBrightFigure = 1;
    doc.m_params.movie_calc_item = SWIM_BRIGHTNESS;
    // A lone "*Cell_1" row with one chain point and no frames: the run stops on it with an error
    // message, which is the proof that it ran.
    auto row = std::make_unique<CRowRecord>(kRowKindImage, "*Cell_1", 1, "");
    row->m_chainPoints = {Vec2(1000, 1000)};
    doc.m_rowList.push_back(std::move(row));
    // The row list's part: every row is ticked.
    struct Rows : CDocObserver {
        explicit Rows(CZorvelDoc& d) : doc(d) { d.AddObserver(this); }
        ~Rows() override { doc.RemoveObserver(this); }
        void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
        {
            if (hint == HINT_COLLECT_WORK_ROWS) {
                doc.m_workList.clear();
                for (const auto& r : doc.m_rowList)
                    doc.m_workList.push_back(r.get());
            }
        }
        CZorvelDoc& doc;
    } rows(doc);
    CCalcViewM pane(doc, &parent);
    {
        // The script is scoped to the click; the handler clicks the first radio findChild returns,
        // then rejects.
        ModalScript script;
        script.Then<CDialogBrightFigure>([](CDialogBrightFigure& d) {
            d.findChild<QRadioButton*>()->click();  // changed, then cancelled
            d.reject();
        });
        Control<QPushButton>(&pane, 1033)->click();
    }
    // The measurement ran, stepped by the window (and stopped at the cell without frames),
    // with the circle chosen before.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !pane.Core().BrightnessRunActive(); }));
    EXPECT_EQ(theCalcSettings.m_nBrightFigure, 1);
    const bool measured = std::any_of(ui.messages.begin(), ui.messages.end(), [](const auto& m) {
        return m.text.find("Number: 1 のイメージファイルリストが異常です！") != std::string::npos;
    });
    EXPECT_TRUE(measured);
    EXPECT_FALSE(pane.Core().BrightnessRunActive());
    EXPECT_EQ(doc.m_bFrameRunFlag, 0);
}

// The "周期データのみ" box 1167 is enabled only while the local-velocity radio 1160 is chosen.
TEST_F(Panes2Test, PeriodicOnlyFollowsTheLocalVelocityRadioAlsoWhenAnEditIsRefused)
{
    doc.m_params.movie_calc_item = SWIM_CURVATURE;
    CCalcViewM pane(doc, &parent);
    auto* periodic = Control<QCheckBox>(&pane, 1167);
    Control<QRadioButton>(&pane, 1160)->click();
    EXPECT_TRUE(periodic->isEnabled());
    Control<QRadioButton>(&pane, 1169)->click();
    EXPECT_FALSE(periodic->isEnabled());
    // A scale out of range: the read is refused with its message, the text stays, and
    // "周期データのみ" follows the radio all the same.
    Control<QLineEdit>(&pane, 1025)->setText("scale");
    ui.messages.clear();
    Control<QRadioButton>(&pane, 1160)->click();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(Control<QLineEdit>(&pane, 1025)->text(), "scale");
    EXPECT_TRUE(periodic->isEnabled());
    Control<QRadioButton>(&pane, 1157)->click();
    EXPECT_FALSE(periodic->isEnabled());
    // The radio clicks change only the enabling here; the core's item stays the curvature set
    // before the pane was built.
    EXPECT_EQ(pane.Core().m_params.movie_calc_item, SWIM_CURVATURE);
}

// ---------------------------------------------------------------------------------------------

namespace {
// Runs the tests in the application's main window through AppFixture.
struct Panes2InFrame : AppFixture {};
}  // namespace

TEST_F(Panes2InFrame, PanesFourAndFiveAreTheSwimmingAndStereoPanes)
{
    ASSERT_TRUE(Start());
    Frame().SwitchToolPane(4);
    auto* swim = qobject_cast<CCalcViewM*>(Frame().ToolPaneWidget());
    ASSERT_NE(swim, nullptr);
    // The idle pass enables by the pane's own item (local velocity at first).
    Spin(30);
    EXPECT_TRUE(swim->findChild<QRadioButton*>("1160")->isChecked());
    EXPECT_TRUE(swim->findChild<QLineEdit*>("1164")->isEnabled());
    EXPECT_FALSE(swim->findChild<QLineEdit*>("1039")->isEnabled());
    swim->findChild<QRadioButton*>("1169")->click();
    Spin(30);
    EXPECT_FALSE(swim->findChild<QLineEdit*>("1164")->isEnabled());
    EXPECT_TRUE(swim->findChild<QLineEdit*>("1039")->isEnabled());
    // Typed but not committed: switching to pane 5 commits it, and the stereo pane's core then
    // copies 125 from the document.
    swim->findChild<QLineEdit*>("1166")->setText("125");
    Frame().SwitchToolPane(5);
    EXPECT_EQ(Doc().m_params.framing_rate, 125.0);  // the leaving pane's edits committed
    auto* stereo = qobject_cast<CCalcViewS*>(Frame().ToolPaneWidget());
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->Core().m_params.framing_rate, 125.0);
}
