/*
 * Builds the tone pane (kind 3) from the base pane's control factories. The form holds the display
 * choice, a tone-curve grid of edits with optional spin buttons, the subtraction, smoothing and
 * sampling options, the loading presets and the MAX trajectory run. Every widget's signal is
 * routed through UserAction to a CToneLogic handler. Idle updates refresh the sampling reference
 * text through the same path.
 */
#include "image/ui/ToneView.h"

#include "document/ParamRecord.h"
#include "shell/PaneIdle.h"
#include "widgets/ui/EntryEdit.h"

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

CToneView::CToneView(CZorvelDoc& doc, QWidget* parent)
    : CFormPane(doc, 3, parent), m_logic(doc, this)
{
    setObjectName(QStringLiteral("CToneView"));
    QWidget* form = Form();
    auto check = [&](int id, const char* text) { return MakeCheck(id, text); };
    // Edits are 56 wide unless the caller gives another width, as the subtraction base does with
    // 64.
    auto edit = [&](int id, int width = 56) { return MakeEdit(id, width); };
    auto button = [&](int id, const char* text) { return MakeButton(id, text); };

    // The display: converted, original or tracking image.
    auto* display = new QGroupBox(QString::fromUtf8("表示"), form);
    const std::vector<QRadioButton*> shown = MakeRadios(
        {IDC_TONE_CONVERTED, IDC_TONE_ORIGINAL, IDC_TONE_TRACKING}, {"変換画", "原画", "追跡画"});
    QCheckBox* invert = check(IDC_TONE_INVERT, "反転");
    QCheckBox* preview = check(IDC_TONE_PREVIEW, "PreView");
    auto* displayRow = new QHBoxLayout(display);
    for (QRadioButton* r : shown)
        displayRow->addWidget(r);
    displayRow->addSpacing(12);
    displayRow->addWidget(invert);
    displayRow->addWidget(preview);
    displayRow->addStretch(1);

    // The tone curve.
    auto* curve = new QGroupBox(QString::fromUtf8("トーンカーブ"), form);
    auto* grid = new QGridLayout(curve);
    // Each row gives the edit's control id, the spin's id (0 means no spin), the label, and the
    // parameter key whose range the spin takes.
    struct Field {
        int id, spin;
        const char* label;
        int key;
    } fields[] = {
        {IDC_TONE_BASE_I, 1123, "原画ベース", 98}, {IDC_TONE_BASE_O, 1125, "出力ベースレベル", 99},
        {IDC_TONE_GAMMA, 0, "ガンマ　γ", 100},     {IDC_TONE_AMP, 0, "増幅　a", 101},
        {IDC_TONE_NOISE_H, 1127, "+Δ", 102},       {IDC_TONE_NOISE_L, 1129, "-Δ", 103},
    };
    int at = 0;
    for (const Field& f : fields) {
        // Fields go two per row, as label/cell column pairs starting at columns 0 and 3. For
        // example, the fourth field (at = 3) has its label at row 1, column 3, and its cell at
        // column 4.
        const int row = at / 2, column = (at % 2) * 3;
        ++at;
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), curve), row, column);
        CEntryEdit* e = edit(f.id);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(1);
        cell->addWidget(e);
        if (f.spin) {
            // The spin's range is its parameter's.
            auto* spin = new CUpDown(e, curve);
            spin->setObjectName(ControlName("spin", f.spin));
            const ParamInfo* info = FindParamInfo(f.key);
            // The parameter's limits are truncated to int for the spin.
            spin->SetRange(static_cast<int>(info->lower), static_cast<int>(info->upper));
            const int id = f.id;
            // A spin step runs the same tone-edit handler as finishing the edit does, and also
            // inside an exchange.
            connect(spin, &CUpDown::Stepped, this,
                    [this, id] { UserAction([this, id] { m_logic.OnToneEdit(id); }); });
            cell->addWidget(spin);
        }
        cell->addStretch(1);
        grid->addLayout(cell, row, column + 1);
        OnEditDone(e, [this, id = f.id] { m_logic.OnToneEdit(id); });
    }
    // Keeps a gap between the two field pairs of each row.
    grid->setColumnMinimumWidth(2, 12);

    // Loading: width resampling, colour to monochrome.
    auto* loading = new QGroupBox(QString::fromUtf8("読み込み時"), form);
    auto* loadingLayout = new QVBoxLayout(loading);
    QComboBox* width = MakeWidthCombo(IDC_WIDTH_RESAMPLING);
    loadingLayout->addWidget(width);
    QCheckBox* rgbToMono = check(IDC_RGB_TO_MONO, "RGB ⇒ モノクロ（読み込み時）");
    loadingLayout->addWidget(rgbToMono);
    std::vector<int> presetIds;
    // The seven preset ids are consecutive from IDC_MONO_MODE and take the first seven preset
    // texts in the same order.
    for (int m = 0; m < 7; ++m)
        presetIds.push_back(IDC_MONO_MODE + m);
    const std::vector<QRadioButton*> presets =
        MakeRadios(presetIds, std::vector<const char*>(kMonoModeTexts, kMonoModeTexts + 7));
    auto* presetGrid = new QGridLayout;
    for (int m = 0; m < 7; ++m)
        presetGrid->addWidget(presets[std::size_t(m)], m % 4, m / 4);
    loadingLayout->addLayout(presetGrid);

    // Smoothing, sampling, adjust limit.
    auto* options = new QGridLayout;
    QCheckBox* filter = check(IDC_FILTER_ON, "平滑化フィルター W =");
    CEntryEdit* weight = edit(IDC_FILTER_WEIGHT);
    options->addWidget(filter, 0, 0);
    options->addWidget(weight, 0, 1);
    QCheckBox* sampling = check(IDC_TONE_SAMPLING, "ｻﾝﾌﾟﾘﾝｸﾞ");
    auto* reference = new QLabel(QStringLiteral("Val / Average"), form);
    reference->setObjectName(ControlName("static", IDC_TONE_REFERENCE_TEXT));
    // Handing the label to the binder lets the exchange carry the logic's text for this id into
    // the label.
    m_binder.AddLabel(IDC_TONE_REFERENCE_TEXT, reference);
    options->addWidget(sampling, 1, 0);
    options->addWidget(reference, 1, 1, 1, 2);
    options->addWidget(new QLabel(QString::fromUtf8("adjust での限界輝度差"), form), 2, 0);
    CEntryEdit* adjust = edit(IDC_TONE_ADJUST);
    options->addWidget(adjust, 2, 1);
    options->setColumnStretch(2, 1);

    // Background subtraction.
    auto* subtractRow = new QHBoxLayout;
    QCheckBox* subtract = check(IDC_SUBTRACT, "背景減算");
    CEntryEdit* base = edit(IDC_SUBTRACT_BASE, 64);
    subtractRow->addWidget(subtract);
    subtractRow->addWidget(base);
    subtractRow->addStretch(1);

    // The MAX trajectory run.
    auto* run = new QGroupBox(form);
    auto* runLayout = new QHBoxLayout(run);
    QCheckBox* traceMax = check(IDC_TONE_TRACE_MAX, "画像処理 MAX 演算→軌跡");
    QPushButton* start = button(IDC_TONE_START, "Start");
    QPushButton* restart = button(IDC_TONE_RESTART, "Restart");
    runLayout->addWidget(traceMax);
    runLayout->addStretch(1);
    runLayout->addWidget(start);
    runLayout->addWidget(restart);

    auto* layout = new QVBoxLayout(form);
    layout->addWidget(display);
    layout->addWidget(curve);
    layout->addLayout(subtractRow);
    layout->addLayout(options);
    layout->addWidget(loading);
    layout->addWidget(run);
    layout->addStretch(1);

    OnClicked(shown[0], [this] { m_logic.OnConverted(); });
    OnClicked(shown[1], [this] { m_logic.OnOriginal(); });
    OnClicked(shown[2], [this] { m_logic.OnTracking(); });
    OnClicked(invert, [this] { m_logic.OnInvert(); });
    OnClicked(preview, [this] { m_logic.OnPreview(); });
    // The presets, the width combo and the adjust edit change no other control, so their handler
    // only stores the values.
    for (QRadioButton* r : presets)
        OnClicked(r, [this] { m_logic.OnReadOnly(); });
    OnComboDone(width, [this] { m_logic.OnReadOnly(); });
    OnEditDone(adjust, [this] { m_logic.OnReadOnly(); });
    OnClicked(rgbToMono, [this] { m_logic.OnRgbToMono(); });
    OnClicked(filter, [this] { m_logic.OnFilterSwitch(); });
    OnEditDone(weight, [this] { m_logic.OnFilterWeight(); });
    OnClicked(sampling, [this] { m_logic.OnSampling(); });
    OnClicked(traceMax, [this] { m_logic.OnTraceMax(); });
    OnClicked(subtract, [this] { m_logic.OnSubtract(); });
    OnEditDone(base, [this] { m_logic.OnSubtractBase(); });
    OnClicked(start, [this] { m_logic.OnStart(); });
    OnClicked(restart, [this] { m_logic.OnRestart(); });
}

void CToneView::StoreControls()
{
    UserAction([this] { m_logic.ReadControls(); });
}

void CToneView::OnIdleUpdate(const PaneIdleInputs& inputs)
{
    // The sampling text and its validity are recomputed on each idle pass for kind 3. The
    // reference controls are refreshed only when that state asks for it.
    const PaneIdleState state = ComputePaneIdleState(3, inputs, {});
    if (state.toneReference)
        UserAction(
            [&] { m_logic.UpdateReferenceControls(state.samplingText, state.samplingValid); });
}
