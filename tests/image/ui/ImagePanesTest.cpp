// The tone and processing panes and the arrangement dialogs as widgets, offscreen.

#include "document/DocFakes.h"
#include "figure/Filter.h"
#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "image/ui/ProcessView.h"
#include "image/ui/ToneView.h"
#include "platform/Ui.h"
#include "widgets/ui/DialogArrange.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Saves the process, pattern and two RGB settings the panes write to, and restores them when the
// fixture goes away.
class SettingsBack {
public:
    SettingsBack()
        : m_process(theProcessSettings),
          m_mono(theRGBquad.m_rgbToMonoOnLoad),
          m_show(theRGBquad.m_showOriginal),
          m_pattern(thePatternSettings)
    {
    }
    ~SettingsBack()
    {
        theProcessSettings = m_process;
        theRGBquad.m_rgbToMonoOnLoad = m_mono;
        theRGBquad.m_showOriginal = m_show;
        thePatternSettings = m_pattern;
    }

private:
    CProcessSettings m_process;
    int m_mono, m_show;
    CPatternSettings m_pattern;
};

template <class T>
T* Find(QWidget& parent, const char* name)
{
    // Looks up a child by object name. A missing name records a non-fatal failure naming it and
    // returns null.
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Types a text into an edit and leaves it as a kill focus does.
void Type(QLineEdit* edit, const QString& text)
{
    // Emitting editingFinished runs the same validation a loss of focus would, without needing
    // focus in an offscreen window.
    edit->setText(text);
    emit edit->editingFinished();
}

// Each test gets a scoped profile, saved settings, recorded messages and a fresh fake document for
// the panes to read and write.
struct PaneFixture : ::testing::Test {
    ScopedProfile profile;
    SettingsBack back;
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
};

}  // namespace

using ImagePanes = PaneFixture;

TEST_F(ImagePanes, TheTonePaneShowsAndChecksItsControls)
{
    CToneView pane(doc, nullptr);
    pane.resize(460, 600);
    pane.show();
    // Processes pending events so the pane's first load has run before its controls are read.
    QApplication::processEvents();  // the first load
    // Checks each button's caption by object name; the expected texts are compared as UTF-8.
    for (auto [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"radio1133", "変換画"},
             {"radio1132", "原画"},
             {"radio1179", "追跡画"},
             {"check1118", "反転"},
             {"check1178", "PreView"},
             {"check1199", "平滑化フィルター W ="},
             {"check1203", "ｻﾝﾌﾟﾘﾝｸﾞ"},
             {"check1204", "画像処理 MAX 演算→軌跡"},
             {"check1136", "RGB ⇒ モノクロ（読み込み時）"},
             {"radio1143", " 擬似カラー　→　モノクロ"},
             {"check1297", "背景減算"},
             {"button1253", "Start"}}) {
        auto* w = Find<QAbstractButton>(pane, name);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->text(), QString::fromUtf8(text)) << name;
    }
    // The scale combo holds six entries, and the spin is bounded to 0 .. 255.
    auto* combo = Find<QComboBox>(pane, "combo1404");
    ASSERT_EQ(combo->count(), 6);
    EXPECT_EQ(combo->itemText(1), QString::fromUtf8("720 ⇒ 640 (DV対応)"));
    auto* spin = Find<CUpDown>(pane, "spin1127");
    EXPECT_EQ(spin->Lower(), 0);
    EXPECT_EQ(spin->Upper(), 255);
    // Initially radios 1132 and 1140 are selected, while Start and the smoothing weight edit are
    // disabled.
    EXPECT_TRUE(Find<QRadioButton>(pane, "radio1132")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(pane, "radio1140")->isChecked());
    EXPECT_FALSE(Find<QPushButton>(pane, "button1253")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(pane, "edit1200")->isEnabled());
    EXPECT_EQ(Find<QLabel>(pane, "static1205")->text(), "val / average");

    // A refused gamma: the message, the entry left to mend, nothing stored; mended, it is taken.
    auto* gamma = Find<QLineEdit>(pane, "edit1130");
    // A gamma of 20 is above the 10 limit. The message is shown, the edit keeps "20" for
    // correction and the parameter stays 0.7; typing 0.7 then adds no message.
    Type(gamma, "20");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "1e-06 から 10 までの数値を入力してください。");
    EXPECT_EQ(gamma->text(), "20");
    EXPECT_EQ(pane.Logic().Params().tone_gamma, 0.7);
    Type(gamma, "0.7");
    EXPECT_EQ(ui.messages.size(), 1u);

    // The spin steps its edit within the range.
    auto* noise = Find<QLineEdit>(pane, "edit1126");
    // Stepping up from 255 stays at the upper bound. Stepping 3 down gives 252, which also reaches
    // the pane's parameters.
    noise->setText("255");
    spin->Step(1);
    EXPECT_EQ(noise->text(), "255");
    spin->Step(-3);
    EXPECT_EQ(pane.Logic().Params().tone_noise_h, 252);

    // "変換画" converts; the smoothing switch frees its weight.
    Find<QRadioButton>(pane, "radio1133")->click();
    // Choosing the converted view clears m_showOriginal and pushes the pane's parameters into the
    // document, so 252 shows up there too.
    EXPECT_EQ(theRGBquad.m_showOriginal, 0);
    EXPECT_EQ(doc.m_params.tone_noise_h, 252);
    Find<QCheckBox>(pane, "check1199")->click();
    EXPECT_TRUE(Find<QLineEdit>(pane, "edit1200")->isEnabled());
    Find<QCheckBox>(pane, "check1199")->click();
    // The filter flag is global and outside SettingsBack, so it is cleared by hand after the
    // clicks.
    theFilter.m_enabled = 0;

    // The idle pass writes the sampling text.
    PaneIdleInputs inputs;
    inputs.samplingText = "12 / 13";
    // OnIdleUpdate copies the sampling text of its inputs into label static1205.
    pane.OnIdleUpdate(inputs);
    EXPECT_EQ(Find<QLabel>(pane, "static1205")->text(), "12 / 13");
}

TEST_F(ImagePanes, TheProcessingPaneFollowsItsRules)
{
    CProcessView pane(doc, nullptr);
    pane.resize(460, 600);
    pane.show();
    QApplication::processEvents();
    EXPECT_EQ(Find<QRadioButton>(pane, "radio1298")->text(),
              QString::fromUtf8("MAX → 明るい物体の軌跡"));
    EXPECT_EQ(Find<QRadioButton>(pane, "radio1559")->text(), "GB");
    EXPECT_TRUE(Find<QRadioButton>(pane, "radio1403")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(pane, "radio1565")->isChecked());  // start mark red
    EXPECT_TRUE(Find<QRadioButton>(pane, "radio1572")->isChecked());  // end mark blue
    // Box 1578, the subtraction box and radio 1561 start disabled.
    EXPECT_FALSE(Find<QCheckBox>(pane, "check1578")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(pane, "check1297")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(pane, "radio1561")->isEnabled());

    // Selecting MAX stores PROCESS_MAX and enables box 1578. Switching to radio 1401 then disables
    // and clears the box and sets ColorCoding to 0.
    Find<QCheckBox>(pane, "check1136")->click();
    Find<QRadioButton>(pane, "radio1298")->click();
    EXPECT_EQ(theProcessSettings.ProcessChoice, PROCESS_MAX);
    EXPECT_TRUE(Find<QCheckBox>(pane, "check1578")->isEnabled());
    Find<QCheckBox>(pane, "check1578")->click();
    Find<QRadioButton>(pane, "radio1401")->click();
    EXPECT_FALSE(Find<QCheckBox>(pane, "check1578")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(pane, "check1578")->isChecked());
    EXPECT_EQ(theProcessSettings.ColorCoding, 0);

    auto* base = Find<QLineEdit>(pane, "edit1533");
    // Unlike gamma, the base edit puts back the previous 128 after refusing 70000, and the stored
    // value stays 128.
    Type(base, "70000");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Key-in a valid value: 0 ... 65535!\n");
    EXPECT_EQ(base->text(), "128") << "the previous value back";
    EXPECT_EQ(theProcessSettings.SubtractBase, 128);
    Type(base, "128");
    auto* threshold = Find<QLineEdit>(pane, "edit1534");
    Type(threshold, "50");
    EXPECT_EQ(theProcessSettings.MarkThreshold, 50.0);

    // A background frees subtraction.
    doc.m_pRefImage = std::make_unique<CDib>(1, 1, 8);
    // Subtraction becomes available after a HINT_PANES_RUNNING update that points at the
    // document's reference image.
    doc.UpdateAllViews(nullptr, HINT_PANES_RUNNING,
                       static_cast<const void*>(doc.m_pRefImage.get()));
    EXPECT_TRUE(Find<QCheckBox>(pane, "check1297")->isEnabled());
    // Rows chosen free Start.
    int rows = 1;
    // A row count of 1 sent with HINT_PROCESS_PANE_ENABLE_B enables Start button 1400.
    doc.UpdateAllViews(nullptr, HINT_PROCESS_PANE_ENABLE_B, &rows);
    EXPECT_TRUE(Find<QPushButton>(pane, "button1400")->isEnabled());
}

TEST_F(ImagePanes, ResizeAndPlacement)
{
    CDialogResizePlace dialog;
    // With inputWidth 720 and dvToPc set, the label shows 720(640). Unticking 1295 returns to 720
    // and shifts edit 1261 to 640 - 720 = -80.
    dialog.m_rules.v.inputWidth = 720;
    dialog.m_rules.v.dvToPc = 1;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Resize and Placement of Input Images.　"));
    EXPECT_EQ(dialog.SizeLabel()->text(), "Input Image Size, Width x Height : 720(640) x 480");
    EXPECT_EQ(dialog.Edit(1261)->text(), "0");
    EXPECT_EQ(dialog.Edit(1257)->text(), "0");
    EXPECT_TRUE(dialog.Check(1295)->isEnabled());
    dialog.Check(1295)->click();  // back to 720
    EXPECT_EQ(dialog.Edit(1261)->text(), "-80");
    // 700 is clamped to 639, and edit 1261 follows as 640 - 720 - 639 = -719.
    Type(dialog.Edit(1260), "700");
    EXPECT_EQ(dialog.Edit(1260)->text(), "639");
    EXPECT_EQ(dialog.Edit(1261)->text(), QString::number(640 - 720 - 639));
    // An output width of 0 is refused with the message. The text stays and outputWidth keeps 640
    // until 640 is typed.
    Type(dialog.Edit(1241), "0");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "1 から 2147483647 までの整数を入力してください。");
    EXPECT_EQ(dialog.Edit(1241)->text(), "0");
    EXPECT_EQ(dialog.m_rules.v.outputWidth, 640);
    Type(dialog.Edit(1241), "640");
    // The file as background: no output size of its own.
    dialog.Radio(1264)->click();
    EXPECT_FALSE(dialog.Edit(1241)->isEnabled());

    // The swatch asks for a colour and makes the fill colour the background.
    ScriptedDialogs dialogs;
    // The scripted colour (10, 20, 60) is averaged to grey 30, which is 0x1E in each channel of
    // the swatch, and the fill radio 1265 becomes selected.
    dialogs.colors.push_back(RGB(10, 20, 60));
    dialog.Check(1296)->click();
    dialog.PickColour();
    EXPECT_TRUE(dialog.Radio(1265)->isChecked());
    EXPECT_EQ(dialog.m_rules.v.fillGrey, 30);
    EXPECT_EQ(dialog.Swatch()->Fill(), 0x1E1E1Eu);
    ASSERT_EQ(dialogs.customSeen.size(), 1u);
    EXPECT_EQ(dialogs.customSeen[0][1], 0x181818u);
    // OnOk accepts once every field holds a valid value.
    dialog.OnOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ImagePanes, BitmapArrangement)
{
    // Direction 1 must survive the cancelled dialog below.
    thePatternSettings.direction = 1;
    CDialogBitmapArrange dialog(0);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("ビットマップ配置"));
    // Boxes 1504 and 1505 and the colour edit 1096 start disabled. Ticking 1498 and then 1505
    // enables the colour edit, while the frame edit 1572 stays disabled.
    EXPECT_FALSE(dialog.Check(1504)->isEnabled());
    EXPECT_FALSE(dialog.Check(1505)->isEnabled());
    EXPECT_FALSE(dialog.Edit(1096)->isEnabled());
    dialog.Check(1498)->click();
    dialog.Check(1505)->click();
    EXPECT_TRUE(dialog.Edit(1096)->isEnabled());
    EXPECT_FALSE(dialog.Edit(1572)->isEnabled());

    // 300 typed into "R :": the range message and 255 in the field.
    QLineEdit* red = dialog.Edit(1096);
    // Typed key by key, 300 passes 255 while it is entered. The message appears and the field is
    // set to 255 without waiting for focus to leave.
    red->clear();
    QTest::keyClicks(red, "300");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kColourRangeMessage);
    EXPECT_EQ(red->text(), "255");

    // 40000 is above 32000, so the message is recorded and the text is left for correction.
    Type(dialog.Edit(1506), "40000");
    EXPECT_EQ(ui.messages.back().text, "0 から 32000 までの整数を入力してください。");
    EXPECT_EQ(dialog.Edit(1506)->text(), "40000");
    dialog.Edit(1506)->setText("4");
    // OK with width 4 sets createPattern and gives a result of width 4 in white.
    dialog.OnOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(thePatternSettings.createPattern, 1);
    EXPECT_EQ(dialog.m_rules.Result().width, 4);
    EXPECT_EQ(dialog.m_rules.Result().color, 0xFFFFFFu);

    // The constructor argument 1 sets moveBox. Rejecting sets createPattern back to 0 and keeps
    // direction 1.
    CDialogBitmapArrange cancelled(1);
    EXPECT_EQ(cancelled.m_rules.pattern.moveBox, 1);
    cancelled.reject();
    EXPECT_EQ(thePatternSettings.createPattern, 0);
    EXPECT_EQ(thePatternSettings.direction, 1);
}

// What a click of the dialog has read stays the program's after ｷｬﾝｾﾙ: 左から右へ chosen, then
// 時間軸をブロック化する ticked (which reads the controls); a frame count typed, then
// 空間軸を刻み直す ticked. The next dialog shows that direction and that count, with no pattern
// to make. A choice made after the last click (上から下へ, a count typed) was never read, and
// ｷｬﾝｾﾙ drops it.
TEST_F(ImagePanes, BitmapArrangementCancelKeepsWhatAClickRead)
{
    // Starts from default pattern settings, so the first dialog opens with radio 1499 selected.
    thePatternSettings = CPatternSettings{};
    auto click = [](QAbstractButton* button) {
        // Presses at x = 6, halfway down, so the click lands at the indicator end and passes
        // through the button's own hit test, as a mouse click would.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    };
    auto cancel = [&](CDialogBitmapArrange& dialog) {
        click(Find<QPushButton>(dialog, "IDCANCEL"));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    };
    {
        CDialogBitmapArrange dialog(0);
        dialog.show();
        ASSERT_TRUE(Find<QRadioButton>(dialog, "radio1499")->isChecked());
        // Ticks 1498, chooses radio 1500, ticks 1569 (which enables the frame edit), types 24 and
        // ticks 1571, then cancels.
        click(dialog.Check(1498));
        click(Find<QRadioButton>(dialog, "radio1500"));
        click(dialog.Check(1569));
        QLineEdit* frames = dialog.Edit(1572);
        ASSERT_TRUE(frames->isEnabled());
        frames->setFocus();
        frames->selectAll();
        QTest::keyClicks(frames, "24");
        click(dialog.Check(1571));
        cancel(dialog);
    }
    // None of the ticked options survives the cancel: createPattern, blockTime and regridSpace
    // stay 0.
    EXPECT_EQ(thePatternSettings.createPattern, 0);
    EXPECT_EQ(thePatternSettings.blockTime, 0);
    EXPECT_EQ(thePatternSettings.regridSpace, 0);
    {
        CDialogBitmapArrange dialog(0);
        dialog.show();
        EXPECT_TRUE(Find<QRadioButton>(dialog, "radio1500")->isChecked());
        EXPECT_FALSE(Find<QRadioButton>(dialog, "radio1499")->isChecked());
        EXPECT_EQ(dialog.Edit(1572)->text(), "24");
        EXPECT_FALSE(dialog.Check(1498)->isChecked());
        EXPECT_FALSE(dialog.Check(1569)->isChecked());
        EXPECT_FALSE(dialog.Check(1571)->isChecked());
        // Changed, never read by a click: dropped.
        click(dialog.Check(1498));
        click(dialog.Check(1569));
        click(Find<QRadioButton>(dialog, "radio1499"));
        QLineEdit* frames = dialog.Edit(1572);
        frames->setFocus();
        frames->selectAll();
        QTest::keyClicks(frames, "8");
        cancel(dialog);
    }
    CDialogBitmapArrange dialog(0);
    dialog.show();
    // The direction and count read by earlier clicks remain, while the radio 1499 and the 8 from
    // the second dialog are gone.
    EXPECT_TRUE(Find<QRadioButton>(dialog, "radio1500")->isChecked());
    EXPECT_EQ(dialog.Edit(1572)->text(), "24");
}

TEST_F(ImagePanes, ArrangeOptions)
{
    CDialogArrangeOptions dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("配置のオプション"));
    EXPECT_TRUE(dialog.Radio(1516)->isChecked());  // "左中"
    // Radios 1511 and 1415 are the other two defaults.
    EXPECT_TRUE(dialog.Radio(1511)->isChecked());
    EXPECT_TRUE(dialog.Radio(1415)->isChecked());
    // Choosing radios 1521 and 1414 and pressing OnNext gives align point 8 and scaling 1.
    // AlignmentOf maps point 8 to vertical 2 and horizontal 2.
    dialog.Radio(1521)->click();
    dialog.Radio(1414)->click();
    dialog.OnNext();
    EXPECT_EQ(dialog.m_options.alignPoint, 8);
    EXPECT_EQ(dialog.m_options.scaling, 1);
    EXPECT_EQ(AlignmentOf(dialog.m_options.alignPoint).vertical, 2);
    EXPECT_EQ(AlignmentOf(dialog.m_options.alignPoint).horizontal, 2);
}
