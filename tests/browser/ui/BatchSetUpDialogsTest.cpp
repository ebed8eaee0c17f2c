// The batch set-up dialogs on their controls: the drawn-figure items follow the figure, the
// parameter dialog's read-from-file checks and Back, the measurement dialog's figures and items.

#include "browser/ui/BatchSetUpDialogs.h"
#include "calc/CalcSettings.h"
#include "calc/SwimPane.h"
#include "document/ParamRecord.h"
#include "figure/Filter.h"
#include "graph/FftDialogRules.h"
#include "image/RGBquad.h"
#include "imagepanes/ToneLogic.h"
#include "imageview/FrameHooks.h"
#include "platform/Ui.h"
#include "widgets/ui/ControlBinder.h"

#include "support/KeyAnsweredBoxes.h"
#include "support/ModalScript.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Types into an edit and leaves it with Tab, as a user does: the edit ends on losing the focus
// (or with Return, which finishes it in place and then goes on to the dialog).
void TypeAndLeave(QLineEdit* edit, const QString& text, Qt::Key leave = Qt::Key_Tab)
{
    ASSERT_NE(edit, nullptr);
    QWidget* window = edit->window();
    if (!window->isVisible())
        window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, leave);
}

// The dialog's OK ("次へ" or "OK"), clicked with the mouse.
void ClickOk(QDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no OK button";
}

QRadioButton* RadioByText(QWidget& dialog, const char* text)
{
    for (QRadioButton* r : dialog.findChildren<QRadioButton*>())
        if (r->text() == QString::fromUtf8(text))
            return r;
    return nullptr;
}

bool HasLabel(QWidget& dialog, const char* text)
{
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == QString::fromUtf8(text))
            return true;
    return false;
}

// The settings the set-up dialogs share with the panes and the other batch dialogs.
struct SharedSettingsGuard {
    CCalcSettings calc = theCalcSettings;
    CProcessParams process = theProcessParams;
    int brightnessWidth = g_nBrightnessLineWidth;
    int stacked = g_bOutputStacked, graph3D = g_bOutput3DGraph, matrix3D = g_bOutput3DMatrix;
    int filterOn = theFilter.m_enabled;
    double filterWeight = theFilter.Weight();
    ~SharedSettingsGuard()
    {
        theCalcSettings = calc;
        theProcessParams = process;
        g_nBrightnessLineWidth = brightnessWidth;
        g_bOutputStacked = stacked;
        g_bOutput3DGraph = graph3D;
        g_bOutput3DMatrix = matrix3D;
        theFilter.m_enabled = filterOn;
        theFilter.SetWeight(filterWeight);
    }
};

}  // namespace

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
    dlg.Edit(1246)->setText("0");  // a step below one: refused, the entry left to mend
    emit dlg.Edit(1246)->editingFinished();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kBadValueMessage);
    EXPECT_EQ(dlg.Edit(1246)->text(), "0");
    EXPECT_EQ(setup.step, 1);
    dlg.Edit(1246)->setText("1");
    emit dlg.Edit(1246)->editingFinished();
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

// "描画図形計算項目設定" offers the drawn-figure pane's brightness settings beside the figure and
// the item, enabled for the brightness items; leaving W sets the smoothing kernel, and OK stores
// every choice where the pane keeps it.
TEST(BatchSetUpDialogs, FigureItemsOfferTheBrightnessSettings)
{
    platform::ScopedRecordingUi ui;
    SharedSettingsGuard guard;
    theFilter.m_enabled = 0;
    theFilter.SetWeight(1.0);
    theCalcSettings.m_nProfileLineWidth = 2;
    theCalcSettings.m_bXRealSize = 0;
    theCalcSettings.m_bRatiometry = 0;
    theProcessParams.smothing_t = 0;
    CParamRecord record;
    record.output_stack = 0;
    CDocParams doc;
    CBatchItems items = ItemsFromPane(record);
    items.figure = 1;      // 線
    items.figureItem = 2;  // 長さ
    CBatchKeyTable table;
    CQtBatchSetUpDialogs dialogs(nullptr, doc);
    ModalScript script;
    script
        .Then<CDialogBatchItems>([&](CDialogBatchItems& dlg) {
            auto* xReal = dlg.findChild<QCheckBox*>("c1522");
            auto* ratio = dlg.findChild<QCheckBox*>("c1532");
            auto* smoothing = dlg.findChild<QComboBox*>("c1410");
            auto* width = dlg.findChild<QLineEdit*>("c1450");
            auto* filter = dlg.findChild<QCheckBox*>("c1199");
            auto* weight = dlg.findChild<QLineEdit*>("c1200");
            auto* output = dlg.findChild<QComboBox*>("c1540");
            ASSERT_TRUE(xReal && ratio && smoothing && width && filter && weight && output);
            EXPECT_EQ(xReal->text(), QString::fromUtf8("X軸-実寸で表示"));
            EXPECT_EQ(ratio->text(), QStringLiteral("Ratiometry"));
            EXPECT_TRUE(HasLabel(dlg, "ﾌﾟﾛﾌｧｲﾙ平滑化"));
            EXPECT_TRUE(HasLabel(dlg, "輝度線巾"));
            EXPECT_TRUE(HasLabel(dlg, "出力形式"));
            EXPECT_EQ(smoothing->count(), 12);
            ASSERT_EQ(output->count(), 3);
            EXPECT_EQ(output->itemText(2), QString::fromUtf8("齣を横に展開"));
            EXPECT_EQ(width->text(), "2");
            // 長さ: no brightness settings.
            for (QWidget* w : std::initializer_list<QWidget*>{filter, weight, width, smoothing})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_TRUE(xReal->isEnabled());
            EXPECT_TRUE(output->isEnabled());
            // 輝度平均: the filter and the width; W only with the filter; no profile smoothing.
            dlg.Group(1)->button(12)->click();
            EXPECT_TRUE(filter->isEnabled());
            EXPECT_TRUE(width->isEnabled());
            EXPECT_FALSE(weight->isEnabled());
            EXPECT_FALSE(smoothing->isEnabled());
            filter->click();
            EXPECT_TRUE(weight->isEnabled());
            TypeAndLeave(weight, "0.25");
            EXPECT_DOUBLE_EQ(theFilter.TapWeight(0), 0.25);
            EXPECT_DOUBLE_EQ(theFilter.WeightSum(), theFilter.TapCount() * 0.25 + 1.0);
            // W lies within 0 .. 1.0.
            TypeAndLeave(weight, "1.5");
            EXPECT_EQ(ui.messages.size(), 1u);
            EXPECT_DOUBLE_EQ(theFilter.TapWeight(0), 0.25);
            weight->setText("0.25");
            // 輝度プロファイル: the profile smoothing too.
            dlg.Group(1)->button(13)->click();
            EXPECT_TRUE(smoothing->isEnabled());
            smoothing->setCurrentIndex(4);
            output->setCurrentIndex(2);
            xReal->click();
            ratio->click();
            TypeAndLeave(width, "6");
            ClickOk(dlg);
        })
        .Then<CDialogBatchParams>([](CDialogBatchParams& dlg) { ClickOk(dlg); });
    ASSERT_TRUE(RunBatchSetUp(kBatchFigure, record, "", items, table, dialogs, nullptr));
    EXPECT_EQ(items.figureItem, 13);
    EXPECT_EQ(record.output_stack, 2);
    EXPECT_EQ(theProcessParams.smothing_t, 4);
    EXPECT_EQ(theCalcSettings.m_bXRealSize, 1);
    EXPECT_EQ(theCalcSettings.m_bRatiometry, 1);
    EXPECT_EQ(theCalcSettings.m_nProfileLineWidth, 6);
    EXPECT_EQ(theFilter.m_enabled, 1);
    EXPECT_DOUBLE_EQ(theFilter.Weight(), 0.25);
}

// The parameter dialogs show each parameter under its own label with its own kind of control;
// one check may stand for several keys, and the image folder of drawn figures is always read.
TEST(BatchSetUpDialogs, ParameterDialogsShowTheirLabelsAndControls)
{
    CParamRecord record;
    CDocParams doc;
    const auto noRawKeys = [](QWidget& dlg, const CBatchKeyTable& table) {
        for (const std::string& key : table.names) {
            if (key == "ds")  // the key that is its own label
                continue;
            EXPECT_FALSE(HasLabel(dlg, key.c_str())) << key;
        }
    };
    {
        // Bending, Curvature: the smoothing combo is the user's once its box is cleared.
        CBatchItems items;
        items.bendQuantity = 1;
        ItemsToPane(kBatchBend, items, record);
        CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
        ApplyItemRules(kBatchBend, items, table, record);
        CDialogBatchParams dlg(kBatchBend, table, record, doc, nullptr);
        noRawKeys(dlg, table);
        for (const char* label : {"Scale (&S)", "Nspan (2-100)", "先端判定ラベル", "角度補正",
                                  "原点基準", "方向基準", "基準線方向", "f(t) at s_0 = ", "平滑化"})
            EXPECT_TRUE(HasLabel(dlg, label)) << label;
        // Nspan: an edit with arrows that step within 2 .. 100.
        QLineEdit* nspan = dlg.ValueEdit("nspan");
        ASSERT_NE(nspan, nullptr);
        const QList<CUpDown*> arrows = dlg.findChildren<CUpDown*>();
        ASSERT_EQ(arrows.size(), 1);
        EXPECT_EQ(arrows.front()->Buddy(), nspan);
        EXPECT_EQ(arrows.front()->Lower(), 2);
        EXPECT_EQ(arrows.front()->Upper(), 100);
        ASSERT_NE(dlg.ValueCombo("terminate"), nullptr);
        EXPECT_EQ(dlg.ValueCombo("terminate")->itemText(0), "Tip ");
        // One check for s_end and ds of the trace.
        ASSERT_NE(dlg.ReadCheck("dstrace"), nullptr);
        EXPECT_EQ(dlg.ReadCheck("dstrace"), dlg.ReadCheck("s_from_base_end_trace"));
        EXPECT_EQ(dlg.ReadCheck("0_radian_or_1_degree"), dlg.ReadCheck("#reference_in_rad"));
        QCheckBox* smoothRead = dlg.ReadCheck("smothing_c_and_a");
        ASSERT_NE(smoothRead, nullptr);
        ASSERT_TRUE(smoothRead->isChecked());
        smoothRead->click();
        EXPECT_TRUE(dlg.ValueCombo("smothing_c_and_a")->isEnabled());
    }
    {
        // Bending, brightness: the smoothing combo stays fixed.
        CBatchItems items;
        items.bendQuantity = 4;
        ItemsToPane(kBatchBend, items, record);
        CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
        ApplyItemRules(kBatchBend, items, table, record);
        CDialogBatchParams dlg(kBatchBend, table, record, doc, nullptr);
        QCheckBox* smoothRead = dlg.ReadCheck("smothing_c_and_a");
        ASSERT_NE(smoothRead, nullptr);
        smoothRead->click();
        EXPECT_FALSE(dlg.ValueCombo("smothing_c_and_a")->isEnabled());
        ASSERT_NE(dlg.ValueSwitch("movie_filter_onoff"), nullptr);
        EXPECT_EQ(dlg.ValueSwitch("movie_filter_onoff")->text(),
                  QString::fromUtf8("画像平滑化ﾌｨﾙﾀｰ W ="));
        EXPECT_EQ(dlg.ReadCheck("movie_filter_weight"), dlg.ReadCheck("movie_filter_onoff"));
    }
    {
        CBatchItems items;
        items.pathItem = 3;
        CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchPath);
        ApplyItemRules(kBatchPath, items, table, record);
        CDialogBatchParams dlg(kBatchPath, table, record, doc, nullptr);
        noRawKeys(dlg, table);
        for (const char* label : {"撮影速度", "X-軸", "Nspan 方向歩幅", "速度ベクトル計算時齣間隔",
                                  "平滑化", "遊泳軌跡曲率 Nspan, 2-100"})
            EXPECT_TRUE(HasLabel(dlg, label)) << label;
        EXPECT_EQ(dlg.ReadCheck("frame_div_for_velocity"), dlg.ReadCheck("frame_div_index"));
    }
    {
        // Drawn figures: the image folder of every file is read, whatever the user does.
        CBatchItems items;
        CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchFigure);
        ApplyItemRules(kBatchFigure, items, table, record);
        record.angle_correction = 0.5;
        CDialogBatchParams dlg(kBatchFigure, table, record, doc, nullptr);
        noRawKeys(dlg, table);
        EXPECT_EQ(dlg.ReadCheck("Image_file_path"), nullptr);
        // The origin by this pane's list; the angle correction as the record keeps it.
        EXPECT_EQ(dlg.ValueCombo("reference_origin")->currentText(), QString::fromUtf8("絶対座標"));
        QLineEdit* angle = dlg.ValueEdit("#reference_in_rad");
        ASSERT_NE(angle, nullptr);
        EXPECT_EQ(angle->text(), "0.5");
        for (QCheckBox* check : dlg.findChildren<QCheckBox*>())
            if (check->isEnabled() && check->isChecked())
                check->click();
        ASSERT_TRUE(angle->isEnabled());
        TypeAndLeave(angle, "0.25");
        ClickOk(dlg);
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(table.IsSet("Image_file_path"), 1);
        EXPECT_EQ(table.IsSet("scale"), 0);
        EXPECT_DOUBLE_EQ(record.angle_correction, 0.25);
    }
    {
        CBatchItems items;
        CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchStereo);
        ApplyItemRules(kBatchStereo, items, table, record);
        CDialogBatchParams dlg(kBatchStereo, table, record, doc, nullptr);
        noRawKeys(dlg, table);
        EXPECT_TRUE(HasLabel(dlg, "Angle （ °）"));
        EXPECT_TRUE(HasLabel(dlg, "(0 - 180)"));
        ASSERT_NE(dlg.ValueEdit("angle_pair"), nullptr);
        dlg.ReadCheck("angle_pair")->click();
        EXPECT_FALSE(dlg.ValueEdit("angle_pair")->isEnabled());
    }
}

// Leaving the width or a range edit, and OK itself, keep what the user chose in the other
// controls.
TEST(BatchSetUpDialogs, MeasurementKeepsTheWidthAndTheFieldChoices)
{
    platform::ScopedRecordingUi ui;
    SharedSettingsGuard guard;
    MeasureAvailability line;
    line.line = true;
    {
        CImageMeasureSetup setup;
        setup.Preset(10, line);
        CDialogImageMeasure dlg(setup, line, nullptr);
        ASSERT_EQ(dlg.Figures()->checkedId(), 1);
        TypeAndLeave(dlg.Edit(1450), "5");
        EXPECT_EQ(dlg.Edit(1450)->text(), "5");
        QRadioButton* between = RadioByText(dlg, "フィールド間調節 ");
        ASSERT_NE(between, nullptr);
        between->click();
        TypeAndLeave(dlg.Edit(1248), "4");
        EXPECT_TRUE(between->isChecked());
        EXPECT_EQ(dlg.Edit(1450)->text(), "5");
        ClickOk(dlg);
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(setup.lineWidth, 5);
        EXPECT_EQ(setup.frameMode, 1);
        EXPECT_EQ(setup.count, 4);
    }
    {
        CImageMeasureSetup setup;
        setup.Preset(10, line);
        CDialogImageMeasure dlg(setup, line, nullptr);
        dlg.Check(1252)->click();
        QRadioButton* reverse = RadioByText(dlg, "Fld_2 --> Fld_1");
        ASSERT_NE(reverse, nullptr);
        reverse->click();
        TypeAndLeave(dlg.Edit(1291), "2");
        EXPECT_TRUE(reverse->isChecked());
        ClickOk(dlg);
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(setup.fieldSplit, 1);
        EXPECT_EQ(setup.fieldOrder, 1);
        EXPECT_EQ(setup.start, 2);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A range entry of the measurement set-up that is no integer gets the data exchange's message
// (not the dialog's own, which is for a step below one) and stays as typed, selected for the
// user to mend, while the set-up keeps its value; OK refuses it too.
TEST(BatchSetUpDialogs, MeasurementRangeEntriesTakeIntegersOnly)
{
    KeyAnsweredBoxes boxes;
    SharedSettingsGuard guard;
    MeasureAvailability point;
    point.point = true;
    CImageMeasureSetup setup;
    setup.Preset(10, point);
    CDialogImageMeasure dlg(setup, point, nullptr);
    const CImageMeasureSetup opened = setup;
    for (int id : {1291, 1441, 1246, 1248}) {
        SCOPED_TRACE(id);
        QLineEdit* edit = dlg.Edit(id);
        const QString before = edit->text();
        for (const char* typed : {"x1", "2.5", "99999999999"}) {
            SCOPED_TRACE(typed);
            boxes.texts.clear();
            TypeAndLeave(edit, QString::fromUtf8(typed));
            EXPECT_EQ(boxes.texts, std::vector<std::string>{"整数を入力してください。"});
            EXPECT_EQ(edit->text(), QString::fromUtf8(typed));
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));  // back from the box
            EXPECT_EQ(QApplication::focusWidget(), edit);
            EXPECT_EQ(edit->selectedText(), edit->text());
            EXPECT_EQ(setup.start, opened.start);
            EXPECT_EQ(setup.end, opened.end);
            EXPECT_EQ(setup.step, opened.step);
            EXPECT_EQ(setup.count, opened.count);
        }
        // Mended, the entry is taken.
        boxes.texts.clear();
        TypeAndLeave(edit, before);
        EXPECT_TRUE(boxes.texts.empty());
    }
    EXPECT_EQ(boxes.beeps, 0);
    // Return after a refused entry: its message once, and the dialog stays open with the entry
    // to mend and the other values as they were; the mended entry is then taken.
    struct Refused {
        int id;
        const char* typed;
        const char* message;
        int beeps;
    };
    for (const Refused& r : {Refused{1248, "four", "整数を入力してください。", 0},
                             Refused{1248, "2x", "整数を入力してください。", 0},
                             Refused{1246, "0", kBadValueMessage, 1}}) {
        SCOPED_TRACE(r.typed);
        boxes.texts.clear();
        boxes.beeps = 0;
        TypeAndLeave(dlg.Edit(r.id), QString::fromUtf8(r.typed), Qt::Key_Return);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{r.message});
        EXPECT_EQ(boxes.beeps, r.beeps);
        ASSERT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.Edit(r.id)->text(), QString::fromUtf8(r.typed));
        EXPECT_EQ(dlg.Edit(r.id == 1248 ? 1246 : 1248)->text(), r.id == 1248 ? "1" : "10");
        EXPECT_EQ(setup.count, 10);
        EXPECT_EQ(setup.step, 1);
        TypeAndLeave(dlg.Edit(r.id), r.id == 1248 ? "10" : "1");
    }
    boxes.texts.clear();
    TypeAndLeave(dlg.Edit(1248), "4", Qt::Key_Return);
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(setup.count, 4);
    EXPECT_EQ(setup.end, 3);
}

// The measurement dialog opens with the settings it shares (the line width with the drawn-figure
// items, the graph smoothing smothing_p, the output layout with the FFT dialog) and OK keeps
// them there.
TEST(BatchSetUpDialogs, MeasurementSharesItsSettings)
{
    SharedSettingsGuard guard;
    theCalcSettings.m_nProfileLineWidth = 7;
    theProcessParams.smothing_p = 3;
    g_bOutputStacked = 0;
    g_bOutput3DGraph = 1;
    g_bOutput3DMatrix = 0;
    MeasureAvailability line;
    line.line = true;
    CImageMeasureSetup setup;
    setup.Preset(10, line);
    CDialogImageMeasure dlg(setup, line, nullptr);
    EXPECT_EQ(dlg.Edit(1450)->text(), "7");
    auto* smoothing = dlg.findChild<QComboBox*>("c1410");
    ASSERT_NE(smoothing, nullptr);
    EXPECT_EQ(smoothing->currentIndex(), 3);
    EXPECT_TRUE(dlg.Check(1451)->isChecked());
    EXPECT_FALSE(dlg.Check(1294)->isEnabled());
    smoothing->setCurrentIndex(5);
    dlg.Check(1451)->click();
    dlg.Check(1294)->click();
    TypeAndLeave(dlg.Edit(1450), "9");
    ClickOk(dlg);
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(theProcessParams.smothing_p, 5);
    EXPECT_EQ(g_bOutputStacked, 1);
    EXPECT_EQ(g_bOutput3DGraph, 0);
    EXPECT_EQ(g_bOutput3DMatrix, 0);
    EXPECT_EQ(g_nBrightnessLineWidth, 9);
    // The drawn-figure items open with the same width.
    CParamRecord record;
    CBatchItems items = ItemsFromPane(record);
    CDialogBatchItems figure(kBatchFigure, items, nullptr);
    auto* width = figure.findChild<QLineEdit*>("c1450");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->text(), "9");
}
