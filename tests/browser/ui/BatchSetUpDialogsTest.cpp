// The batch set-up dialogs on their controls: the drawn-figure items follow the figure, the
// parameter dialog's read-from-file checks and Back, the measurement dialog's figures and items.

#include "browser/ui/BatchSetUpDialogs.h"
#include "document/ParamRecord.h"
#include "platform/Ui.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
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
    setup.Preset(10, some);
    CDialogImageMeasure dlg(setup, some, nullptr);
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
}
