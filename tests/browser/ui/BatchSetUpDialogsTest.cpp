// The batch set-up dialogs on their controls: the drawn-figure items follow the figure, the
// parameter dialog's read-from-file checks and Back, the measurement dialog's figures and items.

#include "browser/ui/BatchSetUpDialogs.h"
#include "calc/SwimPane.h"
#include "document/ParamRecord.h"
#include "image/RGBquad.h"
#include "imagepanes/ToneLogic.h"
#include "platform/Ui.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(BatchSetUpDialogs, FigureItemsFollowTheFigure)
{
    CBatchItems items;
    items.figure = 0;
    items.figureItem = 2;  // 長さ is not offered for 点
    CDialogBatchItems dlg(kBatchFigure, items, nullptr);
    EXPECT_EQ(dlg.Group(1)->checkedId(), 0);
    EXPECT_FALSE(dlg.Group(1)->button(2)->isEnabled());
    EXPECT_TRUE(dlg.Group(1)->button(9)->isEnabled());  // 個数 always
    dlg.Group(0)->button(8)->click();                   // 三角形
    EXPECT_EQ(dlg.Group(1)->checkedId(), 2);            // falls back to 長さ
    EXPECT_FALSE(dlg.Group(1)->button(0)->isEnabled());
    dlg.accept();
    EXPECT_EQ(items.figure, 8);
    EXPECT_EQ(items.figureItem, 2);
}

TEST(BatchSetUpDialogs, BendingFormsOnlyForCurvatureShearAndUnaveragedBrightness)
{
    CBatchItems items;
    items.bendQuantity = 0;
    CDialogBatchItems dlg(kBatchBend, items, nullptr);
    EXPECT_FALSE(dlg.Group(1)->button(0)->isEnabled());
    EXPECT_FALSE(dlg.Check(1467)->isEnabled());
    dlg.Group(0)->button(1)->click();
    EXPECT_TRUE(dlg.Group(1)->button(2)->isEnabled());
    dlg.Group(0)->button(4)->click();
    EXPECT_TRUE(dlg.Check(1467)->isEnabled());
    dlg.Check(1467)->setChecked(true);
    EXPECT_FALSE(dlg.Group(1)->button(0)->isEnabled());
    dlg.Check(1467)->setChecked(false);
    EXPECT_TRUE(dlg.Group(1)->button(0)->isEnabled());
}

// The switches of the item dialogs: equal spacing for Trace only; periodic data, drag and frame
// numbers for the items that have them; OK hands them on, and the pane keeps its two.
TEST(BatchSetUpDialogs, ItemSwitchesFollowTheItemAndReachThePane)
{
    CBatchItems bend;
    bend.bendQuantity = 1;
    {
        CDialogBatchItems dlg(kBatchBend, bend, nullptr);
        ASSERT_NE(dlg.Check(1057), nullptr);
        EXPECT_EQ(dlg.Check(1057)->text(), QString::fromUtf8("等間隔 ↓)"));
        EXPECT_FALSE(dlg.Check(1057)->isEnabled());
        dlg.Group(0)->button(0)->click();  // Trace
        EXPECT_TRUE(dlg.Check(1057)->isEnabled());
        dlg.Check(1057)->setChecked(false);
        dlg.accept();
    }
    EXPECT_EQ(bend.traceEquidivision, 0);
    CParamRecord record;
    ItemsToPane(kBatchBend, bend, record);
    EXPECT_EQ(record.trace_equidivision, 0);

    CSwimPane pane;
    pane.m_bPeriodicOnly = 0;
    pane.m_bDragForce = 0;
    pane.m_params.movie_calc_item = 0;
    CBatchItems path = ItemsFromPane(pane);
    EXPECT_EQ(path.dragForce, 0);
    {
        CDialogBatchItems dlg(kBatchPath, path, nullptr);
        struct Case {
            int item;
            bool periodic, drag, frames;
        };
        for (const Case c : {Case{0, false, false, true}, Case{3, true, false, true},
                             Case{5, false, true, false}, Case{6, false, false, true},
                             Case{8, false, false, false}, Case{10, false, false, false}}) {
            SCOPED_TRACE(c.item);
            dlg.Group(0)->button(c.item)->click();
            EXPECT_EQ(dlg.Check(1167)->isEnabled(), c.periodic);
            EXPECT_EQ(dlg.Check(1210)->isEnabled(), c.drag);
            EXPECT_EQ(dlg.Check(1463)->isEnabled(), c.frames);
        }
        dlg.Group(0)->button(3)->click();
        dlg.Check(1167)->setChecked(true);
        dlg.Check(1210)->setChecked(true);
        dlg.accept();
    }
    EXPECT_EQ(path.pathItem, 3);
    EXPECT_EQ(path.periodicOnly, 1);
    StorePaneSwitches(kBatchPath, path, pane);
    EXPECT_EQ(pane.m_bPeriodicOnly, 1);
    EXPECT_EQ(pane.m_bDragForce, 1);
}

TEST(BatchSetUpDialogs, ParameterChecksValuesAndBack)
{
    platform::ScopedRecordingUi ui;
    CParamRecord record;
    CDocParams doc;
    record.scale = 0.25;
    CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchPath);
    table.Set("scale");
    {
        CDialogBatchParams dlg(kBatchPath, table, record, doc, nullptr);
        ASSERT_NE(dlg.ReadCheck("scale"), nullptr);
        EXPECT_TRUE(dlg.ReadCheck("scale")->isChecked());
        EXPECT_FALSE(dlg.ValueEdit("scale")->isEnabled());
        EXPECT_FALSE(dlg.ReadCheck("framing_rate")->isEnabled());  // not offered for this item
        EXPECT_EQ(dlg.ValueEdit("scale")->text(), "0.25");
        // Unchecked: the value is the user's and fixed for every file.
        dlg.ReadCheck("scale")->setChecked(false);
        EXPECT_TRUE(dlg.ValueEdit("scale")->isEnabled());
        dlg.ValueEdit("scale")->setText("abc");
        dlg.accept();
        EXPECT_EQ(dlg.result(), 0);  // refused, still open
        EXPECT_EQ(ui.messages.size(), 1u);
        dlg.ValueEdit("scale")->setText("0.5");
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_DOUBLE_EQ(record.scale, 0.5);
    EXPECT_EQ(table.IsSet("scale"), 0);
    // Back ends the dialog with its own code; stereo pairs have none.
    CDialogBatchParams back(kBatchPath, table, record, doc, nullptr);
    QPushButton* button = back.findChild<QPushButton*>("back1413");
    ASSERT_NE(button, nullptr);
    QTimer::singleShot(0, button, &QPushButton::click);
    EXPECT_EQ(back.exec(), kBatchBack);
    CBatchKeyTable stereo = CBatchKeyTable::ForKind(kBatchStereo);
    CDialogBatchParams noBack(kBatchStereo, stereo, record, doc, nullptr);
    EXPECT_EQ(noBack.findChild<QPushButton*>("back1413"), nullptr);
}

// Choices are shown by their texts and switches as check boxes; what the user leaves alone is
// stored as it was, what is chosen is stored as its index.
TEST(BatchSetUpDialogs, ChoicesShowTheirTextsAndKeepTheirValues)
{
    CParamRecord record;
    CDocParams doc;
    record.terminate = 1;
    record.reference_option = 5;
    record.reference_origin = 2;
    record.trimming = 3;
    record.radian_or_degree = 1;
    record.ref_mirror = 1;
    doc.reference_direction = 1;
    CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
    table.Set("terminate");
    const CParamRecord before = record;
    {
        CDialogBatchParams dlg(kBatchBend, table, record, doc, nullptr);
        QComboBox* terminate = dlg.ValueCombo("terminate");
        ASSERT_NE(terminate, nullptr);
        EXPECT_EQ(terminate->itemText(0), "Tip ");
        EXPECT_EQ(terminate->currentIndex(), 1);
        EXPECT_FALSE(terminate->isEnabled());  // read from every file
        ASSERT_NE(dlg.ValueCombo("reference_option"), nullptr);
        EXPECT_EQ(dlg.ValueCombo("reference_option")->currentText(),
                  QString::fromUtf8("絶対(左から右)"));
        EXPECT_EQ(dlg.ValueCombo("reference_origin")->currentText(),
                  QString::fromUtf8("個別基準２"));
        EXPECT_EQ(dlg.ValueCombo("trimming")->currentText(),
                  QString::fromUtf8("指定値(to)で切りつめ"));
        EXPECT_EQ(dlg.ValueCombo("0_radian_or_1_degree")->currentText(), QString::fromUtf8("度"));
        EXPECT_EQ(dlg.ValueCombo("smothing_c_and_a")->count(), 12);
        ASSERT_NE(dlg.ValueRadios("reference_direction"), nullptr);
        EXPECT_EQ(dlg.ValueRadios("reference_direction")->checkedId(), 1);
        EXPECT_EQ(dlg.ValueRadios("reference_direction")->button(1)->text(),
                  QString::fromUtf8("1 ← 2"));
        ASSERT_NE(dlg.ValueSwitch("ref_mirror"), nullptr);
        EXPECT_TRUE(dlg.ValueSwitch("ref_mirror")->isChecked());
        EXPECT_EQ(dlg.ValueEdit("reference_option"), nullptr);
        dlg.ValueCombo("reference_origin")->setCurrentIndex(9);  // 絶対座標
        dlg.ValueRadios("reference_direction")->button(0)->click();
        dlg.accept();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(record.reference_origin, 9);
    EXPECT_EQ(doc.reference_direction, 0);
    EXPECT_EQ(record.terminate, before.terminate);
    EXPECT_EQ(record.reference_option, before.reference_option);
    EXPECT_EQ(record.trimming, before.trimming);
    EXPECT_EQ(record.radian_or_degree, before.radian_or_degree);
    EXPECT_EQ(record.ref_mirror, before.ref_mirror);

    // Swimming path: the frame step n is taken only with "n =".
    CBatchKeyTable path = CBatchKeyTable::ForKind(kBatchPath);
    record.frame_div_index = 0;
    CDialogBatchParams dlg(kBatchPath, path, record, doc, nullptr);
    ASSERT_NE(dlg.ValueCombo("movie_x_axis"), nullptr);
    EXPECT_EQ(dlg.ValueCombo("movie_x_axis")->count(), 6);
    EXPECT_EQ(dlg.ValueRadios("frame_div_index")->button(2)->text(), "n =");
    EXPECT_FALSE(dlg.ValueEdit("frame_div_for_velocity")->isEnabled());
    dlg.ValueRadios("frame_div_index")->button(2)->click();
    EXPECT_TRUE(dlg.ValueEdit("frame_div_for_velocity")->isEnabled());
    dlg.accept();
    EXPECT_EQ(record.frame_div_index, 2);
}

TEST(BatchSetUpDialogs, MeasurementFiguresAndItems)
{
    platform::ScopedRecordingUi ui;
    MeasureAvailability none;
    CImageMeasureSetup setup;
    setup.Preset(10, none);
    {
        CDialogImageMeasure dlg(setup, none, nullptr);
        for (QAbstractButton* b : dlg.Figures()->buttons())
            EXPECT_FALSE(b->isEnabled());
    }
    MeasureAvailability some;
    some.point = some.line = true;
    // The mono type comes from the tone pane's choice and goes back in the set-up.
    const int savedMonoType = theRGBquad.m_monoMode;
    theRGBquad.m_monoMode = 4;
    setup.Preset(10, some);
    theRGBquad.m_monoMode = savedMonoType;
    CDialogImageMeasure dlg(setup, some, nullptr);
    ASSERT_EQ(dlg.MonoType()->count(), 7);
    EXPECT_EQ(dlg.MonoType()->itemText(0), QString::fromUtf8(kMonoModeTexts[0]));
    EXPECT_EQ(dlg.MonoType()->currentIndex(), 4);
    dlg.MonoType()->setCurrentIndex(1);
    EXPECT_EQ(dlg.Figures()->checkedId(), 0);
    EXPECT_TRUE(dlg.Items()->button(0)->isEnabled());
    dlg.Figures()->button(1)->click();  // a line measures a profile, and nothing else
    EXPECT_EQ(dlg.Items()->checkedId(), 1);
    EXPECT_FALSE(dlg.Items()->button(0)->isEnabled());
    EXPECT_TRUE(dlg.Edit(1450)->isEnabled());
    dlg.Edit(1246)->setText("0");  // a step below one
    emit dlg.Edit(1246)->editingFinished();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kBadValueMessage);
    EXPECT_EQ(dlg.Edit(1246)->text(), "1");
    dlg.Edit(1248)->setText("4");
    emit dlg.Edit(1248)->editingFinished();
    EXPECT_EQ(dlg.Edit(1441)->text(), "3");
    dlg.Edit(1450)->setText("3");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(setup.figure, 1);
    EXPECT_EQ(setup.item, 1);
    EXPECT_EQ(setup.count, 4);
    EXPECT_EQ(setup.lineWidth, 3);
    EXPECT_EQ(setup.monoType, 1);
}
