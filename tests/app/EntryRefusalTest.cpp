// Every edit whose entry is checked when it is left, in every dialog and pane that has one,
// number fields with up-down arrows among them, driven as a user does: a refused entry gets its
// message once, stays as typed with its text selected and the focus on the field, and nothing
// runs, whether the entry is ended with Return, left with Tab or left by clicking the dialog's
// OK (or a pane's check box). The dialog then still closes with Escape or Cancel without another
// word.

#include "browser/BatchAnalysis.h"
#include "browser/BatchCalc.h"
#include "browser/ConvSettings.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "calc/BendingPane.h"
#include "calc/FigurePane.h"
#include "calc/ParamFields.h"
#include "calc/ui/CalcFormView.h"
#include "calc/ui/CalcView.h"
#include "calc/ui/CalcViewD.h"
#include "calc/ui/CalcViewM.h"
#include "calc/ui/CalcViewS.h"
#include "calc/ui/LengthDialog.h"
#include "document/DocFakes.h"
#include "document/ParamRecord.h"
#include "document/PointDocument.h"
#include "document/ZorvelDoc.h"
#include "figure/Filter.h"
#include "graph/FftDialogRules.h"
#include "graph/ui/FftDialogs.h"
#include "image/ArrangeRules.h"
#include "image/ProcessSettings.h"
#include "image/ui/DialogFrameRate.h"
#include "image/ui/ProcessView.h"
#include "image/ui/ToneView.h"
#include "platform/FieldCheck.h"
#include "rowlist/RowListDialogs.h"
#include "rowlist/ui/ChainSeverDialog.h"
#include "rowlist/ui/RowListDialogs.h"
#include "imageview/ui/DialogRawImage.h"
#include "tracking/ui/TrackViews.h"
#include "widgets/ui/DialogArrange.h"
#include "widgets/ui/FileDialogEx.h"

#include "support/KeyAnsweredBoxes.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The process-wide settings the dialogs and panes read and write.
class SettingsBack {
public:
    ~SettingsBack()
    {
        theProcessSettings = m_process;
        thePatternSettings = m_pattern;
        theConversionOptions = m_conversion;
        theFilter.m_enabled = m_filterOn;
        theFilter.SetWeight(m_weight);
        g_nFftWindow = m_window;
        g_bFftMoveRegion = m_move;
        g_bOutputStacked = m_stacked;
        g_bOutput3DGraph = m_graph;
        g_bOutput3DMatrix = m_matrix;
        g_nProfileLimit = m_limit;
    }

private:
    CProcessSettings m_process = theProcessSettings;
    CPatternSettings m_pattern = thePatternSettings;
    CConversionOptions m_conversion = theConversionOptions;
    int m_filterOn = theFilter.m_enabled;
    double m_weight = theFilter.Weight();
    int m_window = g_nFftWindow, m_move = g_bFftMoveRegion, m_stacked = g_bOutputStacked,
        m_graph = g_bOutput3DGraph, m_matrix = g_bOutput3DMatrix, m_limit = g_nProfileLimit;
};

// A window as a case opens it: the edit the entry goes into, the control that would go on with
// it (the dialog's OK, or a check box of a pane), and whether anything ran.
struct Opened {
    std::shared_ptr<void> state;  // what the window works on
    std::unique_ptr<QWidget> window;
    QLineEdit* edit = nullptr;
    QAbstractButton* next = nullptr;
    QAbstractButton* cancel = nullptr;
    std::function<bool()> ran;
    // The value the field stands for where the window keeps it, which a refusal leaves alone
    // (none: not looked at).
    std::function<std::string()> held;
};

QAbstractButton* ButtonOfRole(QWidget& window, QDialogButtonBox::ButtonRole role)
{
    for (QDialogButtonBox* box : window.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == role && b->isVisible())
                return b;
    return nullptr;
}

// A dialog: OK goes on; running it is its being accepted.
Opened Dialog(QDialog* dialog, QLineEdit* edit, std::shared_ptr<void> state = {})
{
    Opened o;
    o.state = std::move(state);
    o.window.reset(dialog);
    o.edit = edit;
    dialog->show();
    o.next = ButtonOfRole(*dialog, QDialogButtonBox::AcceptRole);
    o.cancel = ButtonOfRole(*dialog, QDialogButtonBox::RejectRole);
    QPointer<QDialog> d = dialog;
    o.ran = [d] { return d && d->result() == QDialog::Accepted; };
    return o;
}

// Dialog 270 with the boxes ticked (each click reads its controls into the program's pattern
// settings, which a dialog of an earlier case may have left ticked), the entry going into
// `edit`.
Opened ArrangeDialog(std::initializer_list<int> ticks, int edit)
{
    auto* d = new CDialogBitmapArrange(0);
    for (int id : ticks)
        if (!d->Check(id)->isChecked())
            d->Check(id)->click();
    return Dialog(d, d->Edit(edit));
}

// The spectrum dialog over 100 frames (200 fields), with the entry going into `edit`.
Opened SpectrumDialog(QLineEdit* (CDialogFftSpectrum::*edit)() const)
{
    auto state = std::make_shared<CFftSpectrumState>();
    state->m_nTotal = state->m_nFrameTotal = 100;
    state->m_nFieldTotal = 200;
    state->m_nCount = 100;
    state->m_nTo = 99;
    auto* d = new CDialogFftSpectrum(*state, nullptr);
    return Dialog(d, (d->*edit)(), state);
}

// A pane: one of its check boxes (or buttons) runs its handler when clicked.
Opened Pane(QWidget* pane, const char* edit, const char* check, std::shared_ptr<void> state)
{
    Opened o;
    o.state = std::move(state);
    o.window.reset(pane);
    pane->resize(520, 700);
    pane->show();
    QApplication::processEvents();  // the pane's first load
    o.edit = pane->findChild<QLineEdit*>(QString::fromLatin1(edit));
    auto* box = pane->findChild<QAbstractButton*>(QString::fromLatin1(check));
    o.next = box;
    const bool before = box && box->isChecked();
    QPointer<QAbstractButton> b = box;
    o.ran = [b, before] { return b && b->isChecked() != before; };
    return o;
}

// The document a pane works on, with the profile it reads.
struct PaneDoc {
    ScopedProfile profile;
    CZorvelDoc doc;
};

template <class View>
Opened OpenPane(const char* edit, const char* check,
                const std::function<void(CParamRecord&)>& preset = {})
{
    auto state = std::make_shared<PaneDoc>();
    if (preset)
        preset(state->doc.m_params);
    return Pane(new View(state->doc, nullptr), edit, check, state);
}

// A calculation pane whose 設定 reads its fields, with the span `key` of the record it keeps.
template <class View>
Opened OpenSpanPane(const char* edit, int CParamRecord::*key,
                    const std::function<void(CParamRecord&)>& preset = {})
{
    Opened o = OpenPane<View>(edit, "12321", preset);
    auto* pane = static_cast<CCalcFormView*>(o.window.get());
    o.held = [pane, key] { return std::to_string(pane->Core()->m_params.*key); };
    return o;
}

// A parameter dialog of the batch calculation over the pane's record with the item's rules;
// `prepare` makes the field the user's (its read-from-every-file check cleared).
struct BatchParamsState {
    CBatchKeyTable table;
    CParamRecord record;
    CDocParams doc;
};
Opened BatchParams(int kind, const CBatchItems& items, const char* key,
                   const std::function<void(CDialogBatchParams&)>& prepare)
{
    auto state = std::make_shared<BatchParamsState>();
    CBatchItems chosen = items;
    ItemsToPane(kind, chosen, state->record);
    state->table = CBatchKeyTable::ForKind(kind);
    ApplyItemRules(kind, chosen, state->table, state->record);
    auto* d = new CDialogBatchParams(kind, state->table, state->record, state->doc, nullptr);
    prepare(*d);
    Opened o = Dialog(d, d->ValueEdit(key), state);
    const int position = FindParamPosition(key);
    o.held = [state, position] {
        std::string line;
        state->record.WriteLine(line, position, state->doc);
        return line;
    };
    return o;
}

// The read-from-every-file check of `key` cleared, so that its value is the user's.
void TypedInDialog(CDialogBatchParams& d, const char* key)
{
    if (QCheckBox* read = d.ReadCheck(key); read && read->isChecked())
        read->click();
}

struct Case {
    const char* name;
    std::function<Opened()> open;
    const char* typed;
    std::string message;
    // When the entry is checked: when it is left, by the dialog's OK (its default button, which
    // Return presses too), or only by the pane's control that goes on with it.
    enum { OnLeaving, ByOk, ByNext } checked = OnLeaving;
    // A further refused entry of the same field (a number outside its range where the field
    // has one) and its message.
    const char* typed2 = nullptr;
    std::string message2 = {};
    // What the field shows after the further entry's refusal: as typed, unless the window's
    // rule puts the previous value back (the processing pane's output base and mark threshold,
    // the conversion dialog's mark threshold, for a number outside the range).
    platform::RefusedEntry shown2 = platform::RefusedEntry::KeptTyped;
};

// The class library's words, as the program speaks them.
const std::string kInteger = "整数を入力してください。";
const std::string kNumber = "数値を入力してください。";
const std::string kPositive = "正の整数を入力してください。";
std::string IntRange(const char* low, const char* high)
{
    return std::string(low) + " から " + high + " までの整数を入力してください。";
}
std::string NumberRange(const char* low, const char* high)
{
    return std::string(low) + " から " + high + " までの数値を入力してください。";
}

// The image measurement dialog (260) over a document with points.
Opened MeasureDialog(int edit)
{
    struct State {
        MeasureAvailability available;
        CImageMeasureSetup setup;
    };
    auto state = std::make_shared<State>();
    state->available.point = true;
    state->setup.Preset(10, state->available);
    auto* d = new CDialogImageMeasure(state->setup, state->available, nullptr);
    return Dialog(d, d->Edit(edit), state);
}

std::vector<Case> Cases()
{
    return {
        {"247 output width",
         [] {
             auto* d = new CDialogResizePlace;
             return Dialog(d, d->Edit(1241));
         },
         "0", IntRange("1", "2147483647"), Case::OnLeaving, "w", kInteger},
        {"247 Left",
         [] {
             auto* d = new CDialogResizePlace;
             return Dialog(d, d->Edit(1260));
         },
         "x", kInteger},
        {"247 output height",
         [] {
             auto* d = new CDialogResizePlace;
             return Dialog(d, d->Edit(1242));
         },
         "12x", kInteger, Case::OnLeaving, "-5", IntRange("1", "2147483647")},
        {"247 Top",
         [] {
             auto* d = new CDialogResizePlace;
             return Dialog(d, d->Edit(1257));
         },
         "t", kInteger},
        {"247 Bottom",
         [] {
             auto* d = new CDialogResizePlace;
             return Dialog(d, d->Edit(1259));
         },
         "1.5", kInteger},
        {"247 Right",
         [] {
             auto* d = new CDialogResizePlace;
             return Dialog(d, d->Edit(1261));
         },
         "3000000000", kInteger},
        {"270 frames per block",
         [] {
             return ArrangeDialog({1498, 1569}, 1572);
         },
         "1", IntRange("2", "65536"), Case::OnLeaving, "two", kInteger},
        {"270 divider width",
         [] {
             return ArrangeDialog({1498, 1505}, 1506);
         },
         "40000", IntRange("0", "32000")},
        {"270 re-gridded pixels",
         [] {
             return ArrangeDialog({1498, 1571}, 1573);
         },
         "31", IntRange("32", "65536"), Case::OnLeaving, "1e3", kInteger},
        {"265 FFT offset (checked by OK)",
         [] {
             auto state = std::make_shared<CFftDialogState>();
             auto* d = new CDialogFft(*state, nullptr);
             return Dialog(d, d->LeftEdit(), state);
         },
         "x", kInteger, Case::ByOk, "5000", IntRange("-4096", "4096")},
        {"267 FFT spectrum interval",
         [] { return SpectrumDialog(&CDialogFftSpectrum::IntervalEdit); }, "0", kBadValueMessage},
        {"267 FFT spectrum count", [] { return SpectrumDialog(&CDialogFftSpectrum::CountEdit); },
         "x", kInteger},
        {"269 test pattern amplitude (checked by OK)",
         [] {
             auto settings = std::make_shared<TestPatternSettings>();
             auto* d = new CDialogTestPattern(*settings, nullptr);
             return Dialog(d, d->Edit(1), settings);
         },
         "big", kNumber, Case::ByOk, "0", NumberRange("0.001", "1000")},
        {"277 start",
         [] {
             auto values = std::make_shared<RowSelectValues>();
             values->bottom = 20;
             values->end = 20;
             auto* d = new CDialogRowSelect(*values);
             return Dialog(d, d->StartEdit(), values);
         },
         "x", kPositive},
        {"277 interval",
         [] {
             auto values = std::make_shared<RowSelectValues>();
             values->bottom = 20;
             auto* d = new CDialogRowSelect(*values);
             return Dialog(d, d->IntervalEdit(), values);
         },
         "-1", kPositive},
        {"278 line",
         [] {
             auto values = std::make_shared<JumpValues>();
             values->bottom = 20;
             auto* d = new CDialogJump(*values);
             return Dialog(d, d->LineEdit(), values);
         },
         "x", kPositive},
        {"212 tail (checked by OK)",
         [] {
             auto values = std::make_shared<TailDialogValues>();
             values->rangeText = "1 <= n <= 4 の範囲で Tail を削除  ";
             values->lower = 1;
             values->upper = 4;
             values->n = 1;
             auto* d = new CDialogTailDelete(*values);
             return Dialog(d, d->Edit(), values);
         },
         "x", kPositive, Case::ByOk, "9", IntRange("1", "4")},
        {"259 frames per piece (checked by OK)",
         [] {
             auto* d = new CDialogChainSever;
             ChainSeverSettings settings;
             settings.frames = 30;
             settings.pieceFrames = 10;
             d->Show(settings);
             return Dialog(d, d->PieceFrames());
         },
         "abc", kInteger, Case::ByOk, "0", IntRange("1", "2147483647")},
        {"242 raw image width (checked by OK)",
         [] {
             auto* d = new CDialogRawImage;
             d->m_fileSize = 1000;
             d->m_width = 1000;
             d->m_height = 1;
             return Dialog(d, d->WidthEdit());
         },
         "wide", kPositive, Case::ByOk, "0", IntRange("1", "2147483647")},
        {"261 reference length (Save as is its OK)",
         [] {
             auto* d = new CLengthDialog(nullptr, nullptr);
             d->m_dMeanLength = 4.0;
             d->show();
             d->MeanToScaleCheck()->click();  // 長さの平均値 → スケール: the edit opens
             return Dialog(d, d->ReferenceEdit());
         },
         "abc", kNumber},
        {"frame rate",
         [] {
             auto* d = new CDialogFrameRate;
             d->SetStream("clip.avi", 100000000, 400000.0);
             return Dialog(d, d->findChild<QLineEdit*>("1542"));
         },
         "0", NumberRange("0.001", "10000"), Case::OnLeaving, "fast", kNumber},
        {"frame total",
         [] {
             auto* d = new CDialogFrameRate;
             d->SetStream("clip.avi", 100000000, 400000.0);
             return Dialog(d, d->findChild<QLineEdit*>("1543"));
         },
         "0", IntRange("1", "1000000000"), Case::OnLeaving, "-3", kPositive},
        {"divide-and-save frames per file",
         [] {
             struct State {
                 testsupport::TempDir dir;
                 std::vector<std::string> history = std::vector<std::string>(10);
             };
             auto state = std::make_shared<State>();
             state->history[0] = state->dir.Path().string() + "/";
             auto* d = new CFileDialogDsave(1, "zvh", "run.zvh", kPointFileFilter, nullptr,
                                            &state->history);
             d->m_nTotalFrames = 100;
             return Dialog(d, d->FramesEdit(), state);
         },
         "", kInteger},
        {"conversion interval",
         [] {
             auto* d = new CFileDialogConv(QStringLiteral("cell_000.bmp"), 1, nullptr, nullptr);
             d->m_s.PresetRange(10, 0);
             return Dialog(d, d->Edit(1246));
         },
         "0", kBadValueMessage},
        {"conversion count",
         [] {
             auto* d = new CFileDialogConv(QStringLiteral("cell_000.bmp"), 1, nullptr, nullptr);
             d->m_s.PresetRange(10, 0);
             return Dialog(d, d->Edit(1248));
         },
         "2x", kInteger},
        {"conversion マーク閾値",
         [] {
             auto* d = new CFileDialogConv(QStringLiteral("cell_000.bmp"), 1, nullptr, nullptr);
             d->m_s.PresetRange(10, 0);
             return Dialog(d, d->Edit(1534));
         },
         "2O", kNumber, Case::OnLeaving, "95", kMarkThresholdRangeMessage,
         platform::RefusedEntry::PreviousBack},
        {"260 count", [] { return MeasureDialog(1248); }, "2x", kInteger},
        {"260 interval", [] { return MeasureDialog(1246); }, "0", kBadValueMessage},
        {"drawn-figure items W",
         [] {
             auto items = std::make_shared<CBatchItems>();
             items->figure = 1;
             items->figureItem = 12;
             items->filterOn = 1;
             items->filterWeight = 0.5;
             auto* d = new CDialogBatchItems(kBatchFigure, *items, nullptr);
             return Dialog(d, d->findChild<QLineEdit*>("c1200"), items);
         },
         "x", kNumber, Case::OnLeaving, "1.5", NumberRange("0", "1")},
        {"tone pane gamma", [] { return OpenPane<CToneView>("edit1130", "check1118"); }, "20",
         NumberRange("1e-06", "10"), Case::OnLeaving, "x", kNumber},
        {"processing pane threshold",
         [] {
             Opened o = OpenPane<CProcessView>("edit1534", "check1564");
             o.held = [] { return platform::FormatField(theProcessSettings.MarkThreshold); };
             return o;
         },
         "2O", kNumber, Case::OnLeaving, "99", kMarkThresholdRangeMessage,
         platform::RefusedEntry::PreviousBack},
        {"processing pane output base",
         [] {
             Opened o = OpenPane<CProcessView>("edit1533", "check1564");
             o.held = [] { return std::to_string(theProcessSettings.SubtractBase); };
             return o;
         },
         "x", kInteger, Case::OnLeaving, "70000", SubtractBaseRangeMessage(),
         platform::RefusedEntry::PreviousBack},
        {"tone pane input base (with arrows)",
         [] { return OpenPane<CToneView>("edit1122", "check1118"); }, "300", IntRange("0", "255"),
         Case::OnLeaving, "1O", kInteger},
        {"box tracing pane base", [] { return OpenPane<CTrackViewM>("edit1533", "check1198"); },
         "x", kInteger},
        {"chain tracing pane sigma limit",
         [] { return OpenPane<CTrackView>("edit1015", "check1199"); }, "0.1",
         NumberRange("0.5", "1000"), Case::OnLeaving, "s", kNumber},
        {"bending pane W",
         [] {
             theFilter.m_enabled = 1;
             return OpenPane<CCalcView>("1200", "1199",
                                        [](CParamRecord& p) { BendingItem(p) = BEND_BRIGHTNESS; });
         },
         "x", kNumber, Case::OnLeaving, "2", NumberRange("0", "1")},
        {"drawn-figure pane W",
         [] {
             theFilter.m_enabled = 1;
             return OpenPane<CCalcViewD>("1200", "1199", [](CParamRecord& p) {
                 FigureKind(p) = 1;
                 FigureItem(p) = FIG_BRIGHTNESS_MEAN;
             });
         },
         "x", kNumber},
        {"drawn-figure pane line width",
         [] {
             theFilter.m_enabled = 1;
             return OpenPane<CCalcViewD>("1450", "1199", [](CParamRecord& p) {
                 FigureKind(p) = 1;
                 FigureItem(p) = FIG_BRIGHTNESS_MEAN;
             });
         },
         "1.5", kInteger, Case::ByNext, "0", IntRange("1", "1000")},
        {"swimming pane frames",
         [] {
             Opened o = OpenPane<CCalcViewM>("1405", "1050");
             // The frame step "n" opens the edit.
             if (auto* n = o.window->findChild<QAbstractButton*>(QStringLiteral("1163")))
                 QTest::mouseClick(n, Qt::LeftButton);
             return o;
         },
         "x", kInteger, Case::ByNext, "0", IntRange("1", "1000000")},
        {"bending pane Nspan (with arrows)",
         [] { return OpenSpanPane<CCalcView>("1039", &CParamRecord::nspan); }, "200",
         IntRange("1", "100"), Case::ByNext, "1.5", kInteger},
        {"swimming pane 方向歩幅 (with arrows)",
         [] {
             return OpenSpanPane<CCalcViewM>("1164", &CParamRecord::nspanM,
                                             [](CParamRecord& p) { p.movie_calc_item = 3; });
         },
         "20000", IntRange("2", "10000"), Case::ByNext, "x", kInteger},
        {"swimming pane Nspan (with arrows)",
         [] {
             return OpenSpanPane<CCalcViewM>("1039", &CParamRecord::nspan,
                                             [](CParamRecord& p) { p.movie_calc_item = 6; });
         },
         "0", IntRange("1", "100"), Case::ByNext, "", kInteger},
        {"255 Nspan (with arrows, checked by OK)",
         [] {
             CBatchItems items;
             items.bendQuantity = 1;
             return BatchParams(kBatchBend, items, "nspan",
                                [](CDialogBatchParams& d) { TypedInDialog(d, "nspan"); });
         },
         "200", IntRange("2", "100"), Case::ByOk, "1.5", kInteger},
        {"256 方向歩幅 (with arrows, checked by OK)",
         [] {
             CBatchItems items;
             items.pathItem = 3;
             return BatchParams(kBatchPath, items, "nspanM",
                                [](CDialogBatchParams& d) { TypedInDialog(d, "nspanM"); });
         },
         "20000", IntRange("2", "10000"), Case::ByOk, "-3", IntRange("2", "10000")},
        {"256 n = (checked by OK)",
         [] {
             CBatchItems items;
             items.pathItem = 2;
             return BatchParams(kBatchPath, items, "frame_div_for_velocity",
                                [](CDialogBatchParams& d) {
                                    TypedInDialog(d, "frame_div_for_velocity");
                                    d.ValueRadios("frame_div_index")->button(2)->click();
                                });
         },
         "abc", kInteger, Case::ByOk, "1e400", kInteger},
        {"stereo pane angle",
         [] {
             theFilter.m_enabled = 1;
             return OpenPane<CCalcViewS>("1186", "12321");  // 設定 reads the fields
         },
         "right", kNumber, Case::ByNext, "180", NumberRange("1e-15", "180")},
    };
}

// The window up and active, with the edit ready and the control that goes on with it.
void ShowActive(const Opened& o)
{
    ASSERT_NE(o.edit, nullptr);
    ASSERT_NE(o.next, nullptr);
    ASSERT_TRUE(o.edit->isEnabled());
    o.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(o.window.get()));
}

// An entry typed over the edit's text as a user does: a click, Ctrl+A, Delete and the keys.
void TypeOver(QLineEdit* edit, const char* typed)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromUtf8(typed));
}

enum class Leave { Return, Tab, Click };

const char* Name(Leave leave)
{
    return leave == Leave::Return ? "Return" : leave == Leave::Tab ? "Tab" : "a click on OK";
}

}  // namespace

TEST(EntryRefusal, ARefusedEntryGetsOneMessageKeepsTheFocusAndRunsNothing)
{
    KeyAnsweredBoxes boxes;
    SettingsBack back;
    for (const Case& c : Cases()) {
        for (Leave leave : {Leave::Return, Leave::Tab, Leave::Click}) {
            if ((leave == Leave::Tab && c.checked != Case::OnLeaving) ||
                (leave == Leave::Return && c.checked == Case::ByNext))
                continue;
            SCOPED_TRACE(std::string(c.name) + ", \"" + c.typed + "\" and " + Name(leave));
            Opened o = c.open();
            QWidget* window = o.window.get();
            ASSERT_NO_FATAL_FAILURE(ShowActive(o));
            const std::string held = o.held ? o.held() : std::string();
            boxes.texts.clear();
            TypeOver(o.edit, c.typed);
            ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
            // A number field takes the text as typed; none is cut or changed.
            EXPECT_EQ(o.edit->text().toStdString(), c.typed);
            switch (leave) {
                case Leave::Return:
                    QTest::keyClick(o.edit, Qt::Key_Return);
                    break;
                case Leave::Tab:
                    QTest::keyClick(o.edit, Qt::Key_Tab);
                    break;
                case Leave::Click:
                    QTest::mouseClick(o.next, Qt::LeftButton);
                    break;
            }
            // Back from the message box.
            testsupport::WaitFor([&] { return !window->isVisible() || window->isActiveWindow(); },
                                 5000);
            EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
            EXPECT_TRUE(window->isVisible());
            if (c.checked != Case::ByNext)
                EXPECT_FALSE(o.ran());
            if (o.held) {
                EXPECT_EQ(o.held(), held);
            }
            EXPECT_EQ(QApplication::focusWidget(), o.edit);
            // The entry waits for its correction: as typed, all of it selected.
            EXPECT_EQ(o.edit->text().toStdString(), c.typed);
            EXPECT_EQ(o.edit->selectedText(), o.edit->text());
            // A dialog is still left with Cancel (the click for the click's case), without a
            // further word.
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) {
                boxes.texts.clear();
                if (leave == Leave::Click && o.cancel)
                    QTest::mouseClick(o.cancel, Qt::LeftButton);
                else if (QWidget* focus = QApplication::focusWidget())
                    QTest::keyClick(focus, Qt::Key_Escape);
                else
                    QTest::keyClick(window, Qt::Key_Escape);
                EXPECT_FALSE(dialog->isVisible());
                EXPECT_FALSE(o.ran());
                EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
            }
            o.window.reset();
        }
    }
}

// Every field check of every dialog and pane speaks the class library's words in the program's
// language: an entry that is no number gets the parse message, a number outside the field's
// range the range message naming both ends, and nothing is said in English. The field then
// shows the entry as typed, or its previous value where the window's rule puts it back. Each
// message box, and each dialog, is as wide as its caption needs.
TEST(EntryRefusal, EveryFieldCheckSpeaksJapanese)
{
    KeyAnsweredBoxes boxes;
    SettingsBack back;
    for (const Case& c : Cases()) {
        struct Entry {
            const char* typed;
            std::string message;
            platform::RefusedEntry shown;
        };
        std::vector<Entry> entries = {{c.typed, c.message, platform::RefusedEntry::KeptTyped}};
        if (c.typed2)
            entries.push_back({c.typed2, c.message2, c.shown2});
        for (const auto& [typed, message, shown] : entries) {
            SCOPED_TRACE(std::string(c.name) + ", \"" + typed + "\"");
            Opened o = c.open();
            QWidget* window = o.window.get();
            ASSERT_NO_FATAL_FAILURE(ShowActive(o));
            if (qobject_cast<QDialog*>(window))
                EXPECT_GE(window->width(), CaptionWidth(*window, window->windowTitle()));
            const std::string held = o.held ? o.held() : std::string();
            const QString before = o.edit->text();
            boxes.texts.clear();
            boxes.narrow.clear();
            TypeOver(o.edit, typed);
            EXPECT_EQ(o.edit->text().toStdString(), typed);
            if (c.checked == Case::ByNext)
                QTest::mouseClick(o.next, Qt::LeftButton);  // the pane reads its fields then
            else
                QTest::keyClick(o.edit, Qt::Key_Return);
            testsupport::WaitFor([&] { return !window->isVisible() || window->isActiveWindow(); },
                                 5000);
            EXPECT_EQ(boxes.texts, std::vector<std::string>{message});
            for (const std::string& text : boxes.texts)
                EXPECT_EQ(text.find("Please"), std::string::npos) << text;
            EXPECT_TRUE(boxes.narrow.empty()) << boxes.narrow.front();
            // A pane's control that reads the fields still does its own part (a check box
            // changes); otherwise nothing runs, and nothing of the entry is taken.
            if (c.checked != Case::ByNext)
                EXPECT_FALSE(o.ran());
            if (o.held) {
                EXPECT_EQ(o.held(), held);
            }
            EXPECT_EQ(QApplication::focusWidget(), o.edit);
            EXPECT_EQ(o.edit->text(), shown == platform::RefusedEntry::PreviousBack
                                          ? before
                                          : QString::fromUtf8(typed));
            EXPECT_EQ(o.edit->selectedText(), o.edit->text());
            o.window.reset();
        }
    }
}

// Every unsigned field of the program reads its entry alike, whichever dialog it is in: "+2"
// and Return are taken as 2 (the dialog closes with it), "-1" and Return are no unsigned number.
TEST(EntryRefusal, EveryUnsignedFieldTakesALeadingPlusAndRefusesAMinus)
{
    KeyAnsweredBoxes boxes;
    SettingsBack back;
    // A dialog over its values, with the field's edit and the value the dialog took from it.
    struct Field {
        const char* name;
        std::function<Opened()> open;
    };
    const auto rowSelect = [](QLineEdit* (CDialogRowSelect::*edit)() const,
                              unsigned RowSelectValues::*value) {
        auto values = std::make_shared<RowSelectValues>();
        values->bottom = 20;
        values->end = 20;
        values->interval = 1;
        auto* d = new CDialogRowSelect(*values);
        Opened o = Dialog(d, (d->*edit)(), values);
        o.held = [values, value] { return std::to_string((*values).*value); };
        return o;
    };
    const auto rawImage = [](QLineEdit* (CDialogRawImage::*edit)() const,
                             std::uint32_t CDialogRawImage::*value) {
        auto* d = new CDialogRawImage;
        d->m_fileSize = 100;
        d->m_width = 4;
        d->m_height = 4;
        d->m_headerSize = 4;
        Opened o = Dialog(d, (d->*edit)());
        o.held = [d, value] { return std::to_string(d->*value); };
        return o;
    };
    const Field fields[] = {
        {"212 tail",
         [] {
             auto values = std::make_shared<TailDialogValues>();
             values->lower = 1;
             values->upper = 4;
             values->n = 1;
             auto* d = new CDialogTailDelete(*values);
             Opened o = Dialog(d, d->Edit(), values);
             o.held = [values] { return std::to_string(values->n); };
             return o;
         }},
        {"277 start",
         [&] { return rowSelect(&CDialogRowSelect::StartEdit, &RowSelectValues::start); }},
        {"277 end", [&] { return rowSelect(&CDialogRowSelect::EndEdit, &RowSelectValues::end); }},
        {"277 interval",
         [&] { return rowSelect(&CDialogRowSelect::IntervalEdit, &RowSelectValues::interval); }},
        {"278 line",
         [] {
             auto values = std::make_shared<JumpValues>();
             values->bottom = 20;
             values->load = 0;  // the range is the whole list
             auto* d = new CDialogJump(*values);
             Opened o = Dialog(d, d->LineEdit(), values);
             o.held = [values] { return std::to_string(values->line); };
             return o;
         }},
        {"242 width",
         [&] { return rawImage(&CDialogRawImage::WidthEdit, &CDialogRawImage::m_width); }},
        {"242 height",
         [&] { return rawImage(&CDialogRawImage::HeightEdit, &CDialogRawImage::m_height); }},
        {"242 header",
         [&] { return rawImage(&CDialogRawImage::HeaderEdit, &CDialogRawImage::m_headerSize); }},
        {"frame total",
         [] {
             auto* d = new CDialogFrameRate;
             d->SetStream("clip.avi", 100000000, 400000.0);
             Opened o = Dialog(d, d->findChild<QLineEdit*>("1543"));
             o.held = [d] { return std::to_string(d->m_totalFrames); };
             return o;
         }},
    };
    for (const Field& field : fields) {
        for (const char* typed : {"+2", "-1"}) {
            const bool plus = typed[0] == '+';
            SCOPED_TRACE(std::string(field.name) + ", \"" + typed + "\"");
            Opened o = field.open();
            QWidget* window = o.window.get();
            ASSERT_NO_FATAL_FAILURE(ShowActive(o));
            const std::string before = o.held();
            boxes.texts.clear();
            TypeOver(o.edit, typed);
            QTest::keyClick(o.edit, Qt::Key_Return);
            testsupport::WaitFor([&] { return !window->isVisible() || window->isActiveWindow(); },
                                 5000);
            if (plus) {
                EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
                EXPECT_TRUE(o.ran());
                EXPECT_EQ(o.held(), "2");
            } else {
                EXPECT_EQ(boxes.texts, std::vector<std::string>{kPositive});
                EXPECT_FALSE(o.ran());
                EXPECT_EQ(o.held(), before);
                EXPECT_EQ(QApplication::focusWidget(), o.edit);
            }
            o.window.reset();
        }
    }
}
