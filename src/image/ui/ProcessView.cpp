/*
 * Builds the processing pane (kind 2) from the base pane's control factories. Each widget's signal
 * is routed through UserAction to a CProcessLogic handler, so every change runs inside a control
 * exchange. The form stacks, in order: the processing choice and run buttons, the trajectory marks
 * with their threshold, background subtraction, the output channel and reference operation groups,
 * and the loading options. RegisterImagePanes adds the factories for this pane and for the tone
 * pane.
 */
#include "image/ui/ProcessView.h"

#include "document/ParamRecord.h"
#include "image/ui/ToneView.h"
#include "widgets/ui/EntryEdit.h"
#include "widgets/ui/ViewRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CProcessView::CProcessView(CZorvelDoc& doc, QWidget* parent)
    : CFormPane(doc, 2, parent), m_logic(doc)
{
    setObjectName(QStringLiteral("CProcessView"));
    QWidget* form = Form();
    auto check = [&](int id, const char* text) { return MakeCheck(id, text); };
    // Takes as many ids from the array as there are texts, so each id array must be at least as
    // long as its label list.
    auto radios = [&](const int* ids, std::vector<const char*> texts) {
        return MakeRadios(std::vector<int>(ids, ids + texts.size()), texts);
    };

    // "画像処理": what a run makes of the frames.
    auto* processing = new QGroupBox(QString::fromUtf8("画像処理"), form);
    auto choices = radios(kProcessRadios, {"MAX → 明るい物体の軌跡", "MIN → 暗い物体の軌跡",
                                           "加算平均 → 減算用背景", "なにもしない"});
    QCheckBox* coding = check(IDC_COLOR_CODING, "RGB カラーコーディング");
    QPushButton* start = MakeButton(IDC_PROCESS_START, "Start");
    QPushButton* restart = MakeButton(IDC_PROCESS_RESTART, "Restart");
    auto* processingLayout = new QGridLayout(processing);
    // The choices fill column 0 from top to bottom. The colour coding box sits beside the first
    // choice, and the Start and Restart buttons sit beside the last.
    for (int i = 0; i < 4; ++i)
        processingLayout->addWidget(choices[std::size_t(i)], i, 0);
    processingLayout->addWidget(coding, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start);
    buttons->addWidget(restart);
    processingLayout->addLayout(buttons, 3, 1);

    // Marks at the start and the end of the trajectory.
    auto* marks = new QGridLayout;
    QCheckBox* markStart = check(IDC_MARK_START, "軌跡の始点にマーク");
    QCheckBox* markEnd = check(IDC_MARK_END, "軌跡の終点にマーク");
    auto startColours = radios(kStartColorRadios, {"R", "G", "B", "W"});
    auto endColours = radios(kEndColorRadios, {"R", "G", "B", "W"});
    marks->addWidget(markStart, 0, 0);
    marks->addWidget(markEnd, 1, 0);
    for (int i = 0; i < 4; ++i) {
        marks->addWidget(startColours[std::size_t(i)], 0, 1 + i);
        marks->addWidget(endColours[std::size_t(i)], 1, 1 + i);
    }
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(new QLabel(QString::fromUtf8("マーク閾値"), form));
    CEntryEdit* threshold = MakeEdit(IDC_MARK_THRESHOLD);
    thresholdRow->addWidget(threshold);
    thresholdRow->addWidget(new QLabel(QStringLiteral("%"), form));
    thresholdRow->addStretch(1);
    // The threshold row spans all five mark columns, under the two mark rows.
    marks->addLayout(thresholdRow, 2, 0, 1, 5);
    // The empty sixth column takes the extra width, which keeps the mark rows packed to the left.
    marks->setColumnStretch(5, 1);

    // Output: display channel and the operation with the reference image.
    auto* channels = new QGroupBox(QString::fromUtf8("表示チャンネル（出力時）"), form);
    auto channelRadios =
        radios(kChannelRadios, {"そのまま", "RGB", "R", "G", "B", "RG", "RB", "GB"});
    auto* channelLayout = new QGridLayout(channels);
    for (int i = 0; i < 8; ++i)
        channelLayout->addWidget(channelRadios[std::size_t(i)], i / 4, i % 4);
    auto* reference = new QGroupBox(QString::fromUtf8("参照画像と演算（出力時）"), form);
    auto referenceRadios = radios(kReferenceRadios, {"なにもしない", "MAX", "MIN"});
    auto* referenceLayout = new QHBoxLayout(reference);
    for (QRadioButton* r : referenceRadios)
        referenceLayout->addWidget(r);
    referenceLayout->addStretch(1);

    // Background subtraction.
    auto* subtractRow = new QHBoxLayout;
    QCheckBox* subtract = check(IDC_PROCESS_SUBTRACT, "背景減算 ---------------->");
    subtractRow->addWidget(subtract);
    subtractRow->addWidget(new QLabel(QString::fromUtf8("出力ベース："), form));
    CEntryEdit* base = MakeEdit(IDC_PROCESS_SUBTRACT_BASE);
    subtractRow->addWidget(base);
    subtractRow->addStretch(1);
    QCheckBox* meanCorrection =
        check(IDC_MEAN_CORRECTION, "背景減算時に平均輝度揺らぎを齣間で補正する。");

    // Loading.
    QCheckBox* rgbToMono = check(IDC_PROCESS_RGB_TO_MONO, "RGB ⇒ モノクロ（読み込み時）");
    // The chosen index of this combo is stored as the width-resampling setting when the logic
    // reads the controls.
    QComboBox* width = MakeWidthCombo(IDC_PROCESS_WIDTH);
    auto* loadingRow = new QHBoxLayout;
    loadingRow->addWidget(rgbToMono);
    loadingRow->addWidget(width);
    loadingRow->addStretch(1);

    auto* layout = new QVBoxLayout(form);
    layout->addWidget(processing);
    layout->addLayout(marks);
    layout->addLayout(subtractRow);
    layout->addWidget(meanCorrection);
    layout->addWidget(channels);
    layout->addWidget(reference);
    layout->addLayout(loadingRow);
    layout->addStretch(1);

    // The first three choices share one handler. The fourth, which turns processing off, has its
    // own.
    for (int i = 0; i < 3; ++i)
        OnClicked(choices[std::size_t(i)], [this] { m_logic.OnProcessChoice(); });
    OnClicked(choices[3], [this] { m_logic.OnNothing(); });
    OnClicked(subtract, [this] { m_logic.OnSubtract(); });
    OnClicked(rgbToMono, [this] { m_logic.OnRgbToMono(); });
    OnClicked(markStart, [this] { m_logic.OnMarkStart(); });
    OnEditDone(base, [this] { m_logic.OnSubtractBase(); });
    OnEditDone(threshold, [this] { m_logic.OnMarkThreshold(); });
    for (QRadioButton* r : channelRadios)
        OnClicked(r, [this] { m_logic.OnChannel(); });
    // These controls change no other control, so their handler only stores their values.
    for (const auto* group : {&referenceRadios, &startColours, &endColours})
        for (QRadioButton* r : *group)
            OnClicked(r, [this] { m_logic.OnReadOnly(); });
    OnClicked(meanCorrection, [this] { m_logic.OnReadOnly(); });
    OnComboDone(width, [this] { m_logic.OnReadOnly(); });
    OnClicked(start, [this] { m_logic.OnStart(); });
    OnClicked(restart, [this] { m_logic.OnRestart(); });
}

void CProcessView::StoreControls()
{
    // Because the store goes through UserAction, it is skipped while an exchange is already
    // running.
    UserAction([this] { m_logic.ReadControls(); });
}

void RegisterImagePanes()
{
    // A factory already registered for a kind is kept, so only missing factories are added.
    if (!FindToolPane(2))
        RegisterToolPane(2, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
            return new CProcessView(doc, parent);
        });
    if (!FindToolPane(3))
        RegisterToolPane(3, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
            return new CToneView(doc, parent);
        });
}
