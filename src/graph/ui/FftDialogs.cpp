/*
 * Qt dialogs for the FFT settings, its spectrum variant and the test-pattern generator, plus the
 * ui side of CGraphDialogs, which runs them modally over the active window. The two FFT dialogs
 * keep no values of their own: ReadControls copies the widgets into the state object and some
 * globals, a state rule adjusts them, and ShowValues writes everything back, so every change goes
 * read, rule, show. The test-pattern dialog instead checks its fields only on OK and writes the
 * settings back in one step, leaving them as they were on a refused field or on Cancel.
 */
#include "graph/ui/FftDialogs.h"

#include "document/ParamRecord.h"
#include "imagepanes/ToneLogic.h"
#include "platform/FieldCheck.h"
#include "widgets/ui/AviDialogSupport.h"
#include "widgets/ui/EntryEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

QString Text(int value)
{
    return QString::number(value);
}

// An int field; false (message shown, focus on the field) when it does not hold one in range.
bool ReadInt(QLineEdit* edit, int& value, int lower = INT_MIN, int upper = INT_MAX)
{
    // On failure value is not touched, so in a chain of reads joined by && the fields before the
    // refused one are already stored and the ones after it are never read.
    const std::optional<int> v = avidialogs::ReadInt(edit, lower, upper);
    if (!v)
        return false;
    value = *v;
    return true;
}

// Edit defaults to QLineEdit; the spectrum dialog passes CEntryEdit so that its entries can carry
// a check through SetCheck.
template <class Edit = QLineEdit>
Edit* MakeEdit(QWidget* parent, const char* name)
{
    auto* edit = new Edit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setMaximumWidth(90);
    return edit;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    // The trailing stretch keeps the row's widgets packed at its left.
    row->addStretch();
    return row;
}

QDialogButtonBox* Buttons(QDialog* dialog)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // OK is routed through CEntryEdit::EndDialog with Accepted instead of calling accept directly;
    // Cancel rejects without reading any field, but values that earlier rule runs already wrote
    // into the state and the globals stay there.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog,
                     [dialog] { CEntryEdit::EndDialog(dialog, QDialog::Accepted); });
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

}  // namespace

// ----- FFT -------------------------------------------------------------------------------------

CDialogFft::CDialogFft(CFftDialogState& state, QWidget* parent, const QString& caption)
    : QDialog(parent), m_state(state)
{
    setWindowTitle(caption);
    setObjectName(QStringLiteral("DialogFft"));
    auto* layout = new QVBoxLayout(this);
    m_inputSize = new QLabel(this);
    m_inputSize->setTextFormat(Qt::PlainText);
    layout->addWidget(m_inputSize);
    m_form = new QFormLayout;
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("FftSize"));
    // The combo's item index is the size index kept in m_nSizeIndex, so the items follow kFftSizes
    // order.
    for (const FftSizeEntry& e : kFftSizes)
        m_size->addItem(QString::fromUtf8(e.text));
    m_window = new QComboBox(this);
    m_window->setObjectName(QStringLiteral("FftWindow"));
    for (const char* text : kFftWindowTexts)
        m_window->addItem(QString::fromUtf8(text));
    m_form->addRow(QStringLiteral("領域サイズ："), m_size);
    m_form->addRow(QStringLiteral("窓関数："), m_window);
    m_left = MakeEdit(this, "FftLeft");
    m_top = MakeEdit(this, "FftTop");
    m_form->addRow(QStringLiteral("オフセット Left："),
                   Row({m_left, new QLabel(QStringLiteral("Top："), this), m_top}));
    layout->addLayout(m_form);
    auto* band = new QGroupBox(QStringLiteral("スペクトル（振幅）フィルタリング"), this);
    m_lower = MakeEdit(band, "FftLower");
    m_upper = MakeEdit(band, "FftUpper");
    band->setLayout(Row({new QLabel(QStringLiteral("波数　N = "), band), m_lower,
                         new QLabel(QStringLiteral("<= N < "), band), m_upper}));
    layout->addWidget(band);
    m_exclude = new QCheckBox(QStringLiteral("軸上の輝度を除外する。"), this);
    layout->addWidget(m_exclude);
    layout->addWidget(Buttons(this));

    // ReadControls stores the combo indexes before it checks the text fields, so even when a field
    // is refused and OnSizeChosen is skipped, m_nSizeIndex already holds the new index.
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        if (!ReadControls())
            return;
        m_state.OnSizeChosen(index);
        ShowValues();
    });
    connect(m_window, &QComboBox::activated, this, [this](int index) {
        if (!ReadControls())
            return;
        g_nFftWindow = index;
        m_state.OnWindowChosen();
        ShowValues();
    });

    // The opening rule runs before the first ShowValues, so the widgets open with the state as
    // OnOpen leaves it.
    m_state.OnOpen();
    ShowValues();
    m_size->setFocus();
}

bool CDialogFft::ReadControls()
{
    // The combos and the check box are copied unconditionally; only then are the text fields read,
    // in the order left, top, upper, lower. Offsets are limited to plus or minus kFftOffsetLimit,
    // while the band bounds accept any int.
    m_state.m_nSizeIndex = m_size->currentIndex();
    g_nFftWindow = m_window->currentIndex();
    m_state.m_bExcludeAxis = m_exclude->isChecked() ? 1 : 0;
    return ReadInt(m_left, m_state.m_nLeft, -kFftOffsetLimit, kFftOffsetLimit) &&
           ReadInt(m_top, m_state.m_nTop, -kFftOffsetLimit, kFftOffsetLimit) &&
           ReadInt(m_upper, m_state.m_nUpperN) && ReadInt(m_lower, m_state.m_nLowerN);
}

void CDialogFft::ShowValues()
{
    m_inputSize->setText(QString::fromStdString(m_state.m_strInputSize));
    m_size->setCurrentIndex(m_state.m_nSizeIndex);
    // The global window index is clamped to 0..3 for display only; g_nFftWindow itself keeps
    // whatever value it had.
    m_window->setCurrentIndex(std::clamp(g_nFftWindow, 0, 3));
    m_left->setText(Text(m_state.m_nLeft));
    m_top->setText(Text(m_state.m_nTop));
    m_lower->setText(Text(m_state.m_nLowerN));
    m_upper->setText(Text(m_state.m_nUpperN));
    m_exclude->setChecked(m_state.m_bExcludeAxis != 0);
}

void CDialogFft::accept()
{
    // Both the pending entries and every field have to pass; either refusal keeps the dialog open.
    if (CEntryEdit::EntriesTaken(this) && ReadControls())
        QDialog::accept();
}

// ----- FFT spectrum ----------------------------------------------------------------------------

CDialogFftSpectrum::CDialogFftSpectrum(CFftSpectrumState& state, QWidget* parent)
    : CDialogFft(state, parent, QStringLiteral("FFT spectrum")), m_state(state)
{
    setObjectName(QStringLiteral("DialogFftSpectrum"));
    // The base constructor made a QVBoxLayout this dialog's layout, so the cast holds, and that
    // layout's last item is the button box.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    const int at = layout->count() - 1;  // above the buttons

    auto* range = new QGroupBox(QStringLiteral("範囲指定・間引き"), this);
    auto* count = MakeEdit<CEntryEdit>(range, "FftCount");
    auto* interval = MakeEdit<CEntryEdit>(range, "FftInterval");
    auto* from = MakeEdit<CEntryEdit>(range, "FftFrom");
    auto* to = MakeEdit<CEntryEdit>(range, "FftTo");
    m_count = count;
    m_interval = interval;
    m_from = from;
    m_to = to;
    auto* rangeLayout = new QVBoxLayout(range);
    rangeLayout->addLayout(Row({new QLabel(QStringLiteral("齣数："), range), m_count,
                                new QLabel(QStringLiteral("間隔："), range), m_interval}));
    rangeLayout->addLayout(Row({new QLabel(QStringLiteral("範囲："), range), m_from,
                                new QLabel(QStringLiteral("～"), range), m_to}));
    // The four groups go in at at, at + 1, at + 2 and at + 3, each below the previous one and all
    // above the buttons.
    layout->insertWidget(at, range);

    auto* load = new QGroupBox(QStringLiteral("画像ロード時オプション"), this);
    auto* loadLayout = new QVBoxLayout(load);
    m_field = new QCheckBox(QStringLiteral("フィールド分離"), load);
    m_frameModes[0] = new QRadioButton(QStringLiteral("フレーム"), load);
    m_frameModes[1] = new QRadioButton(QStringLiteral("フィールド間調節 "), load);
    m_fieldOrders[0] = new QRadioButton(QStringLiteral("Fld_1 --> Fld_2"), load);
    m_fieldOrders[1] = new QRadioButton(QStringLiteral("Fld_2 --> Fld_1"), load);
    auto* modes = new QWidget(load);
    auto* orders = new QWidget(load);
    modes->setLayout(Row({m_frameModes[0], m_frameModes[1]}));
    orders->setLayout(Row({m_fieldOrders[0], m_fieldOrders[1]}));
    m_rescale = new QComboBox(load);
    // Six texts are read here, matching the clamp to 0..5 in ShowValues.
    const char* const* texts = WidthResamplingTexts();
    for (int i = 0; i < 6; ++i)
        m_rescale->addItem(QString::fromUtf8(texts[i]));
    loadLayout->addWidget(m_field);
    loadLayout->addWidget(modes);
    loadLayout->addWidget(orders);
    loadLayout->addWidget(m_rescale);
    // The kind of monochrome conversion of the frames while they are transformed.
    m_monoType = new QComboBox(load);
    m_monoType->setObjectName(QStringLiteral("c1404"));
    for (const char* text : kMonoModeTexts)
        m_monoType->addItem(QString::fromUtf8(text));
    loadLayout->addWidget(m_monoType);
    layout->insertWidget(at + 1, load);

    auto* output = new QGroupBox(QStringLiteral("出力形式"), this);
    auto* outputLayout = new QVBoxLayout(output);
    m_stacked = new QCheckBox(QStringLiteral("縦に積み上げる"), output);
    m_graph3d = new QCheckBox(QStringLiteral("3D Plotra形式 "), output);
    m_matrix3d = new QCheckBox(QStringLiteral("3D マトリックス形式"), output);
    m_move = new QCheckBox(QStringLiteral("領域を動かす（□ Cell_xxxを１つチェック）"), output);
    m_realLength = new QCheckBox(QStringLiteral("波数を実長に変換して出力する。"), output);
    for (QCheckBox* c : {m_stacked, m_graph3d, m_matrix3d, m_move, m_realLength})
        outputLayout->addWidget(c);
    layout->insertWidget(at + 2, output);

    auto* limit = new QGroupBox(QStringLiteral("プロファイル抽出制限"), this);
    m_profileLimits[0] = new QRadioButton(QStringLiteral("しない"), limit);
    m_profileLimits[1] = new QRadioButton(QStringLiteral("Ｘ軸（横軸）上に制限"), limit);
    m_profileLimits[2] = new QRadioButton(QStringLiteral("Ｙ軸（縦軸）上に制限"), limit);
    limit->setLayout(Row({m_profileLimits[0], m_profileLimits[1], m_profileLimits[2]}));
    layout->insertWidget(at + 3, limit);

    // The three output-format boxes share one rule. clicked comes only from the user, not from
    // setChecked, so ShowValues does not trigger it.
    for (QCheckBox* c : {m_stacked, m_graph3d, m_matrix3d})
        connect(c, &QCheckBox::clicked, this,
                [this] { Handle(&CFftSpectrumState::OnOutputFormatClicked); });
    connect(m_field, &QCheckBox::clicked, this,
            [this] { Handle(&CFftSpectrumState::OnFieldSeparationClicked); });
    // Each entry's check runs its state rule through Handle and hands the result, false on a
    // refused field, back to the CEntryEdit.
    count->SetCheck([this] { return Handle(&CFftSpectrumState::OnCountLeft); });
    from->SetCheck([this] { return Handle(&CFftSpectrumState::OnFromLeft); });
    to->SetCheck([this] { return Handle(&CFftSpectrumState::OnToLeft); });
    interval->SetCheck([this] {
        // A check that fires while ShowValues is writing the widgets accepts at once and runs no
        // rule.
        if (m_showing)
            return true;
        // The typed text is saved before ShowValues overwrites the field, so ReturnToEntry can put
        // it back for the user to mend.
        const QString typed = m_interval->text();
        if (!ReadControls())
            return false;
        // A refused interval has been set back to 1 and the count follows it: shown, not run;
        // the entry itself stays for the user to mend.
        const bool taken = m_state.OnIntervalLeft();
        ShowValues();
        if (!taken)
            ReturnToEntry(m_interval, typed);
        return taken;
    });

    // Runs after the base constructor's OnOpen and ShowValues; this second ShowValues also fills
    // the spectrum widgets, which did not exist during the first.
    m_state.OnOpenSpectrum();
    ShowValues();
}

bool CDialogFftSpectrum::Handle(void (CFftSpectrumState::*rule)())
{
    if (m_showing)
        return true;
    if (!ReadControls())
        return false;
    (m_state.*rule)();
    ShowValues();
    return true;
}

bool CDialogFftSpectrum::ReadControls()
{
    // If a base field is refused, none of the spectrum widgets are copied into the state.
    if (!CDialogFft::ReadControls())
        return false;
    m_state.m_bFieldSeparation = m_field->isChecked() ? 1 : 0;
    // Each radio pair is stored as 1 only when its second button is checked, so a pair with
    // neither button checked reads as 0.
    m_state.m_nFrameMode = m_frameModes[1]->isChecked() ? 1 : 0;
    m_state.m_nFieldOrder = m_fieldOrders[1]->isChecked() ? 1 : 0;
    m_state.m_nRescaleIndex = m_rescale->currentIndex();
    // currentIndex is -1 for a combo with no current item; max keeps the mode at 0 then.
    m_state.m_nMonoType = std::max(0, m_monoType->currentIndex());
    m_state.m_bRealLength = m_realLength->isChecked() ? 1 : 0;
    g_bOutputStacked = m_stacked->isChecked();
    g_bOutput3DGraph = m_graph3d->isChecked();
    g_bOutput3DMatrix = m_matrix3d->isChecked();
    g_bFftMoveRegion = m_move->isChecked();
    // If no limit button is checked, g_nProfileLimit keeps its previous value.
    for (int i = 0; i < 3; ++i)
        if (m_profileLimits[i]->isChecked())
            g_nProfileLimit = i;
    // The range entries are read count, interval, from, to, and the reading stops at the first
    // refusal.
    return ReadInt(m_count, m_state.m_nCount) && ReadInt(m_interval, m_state.m_nInterval) &&
           ReadInt(m_from, m_state.m_nFrom) && ReadInt(m_to, m_state.m_nTo);
}

void CDialogFftSpectrum::ShowValues()
{
    // The flag is raised for the whole rewrite so the handlers above ignore the widget changes. It
    // is set back to false at the end rather than restored, so ShowValues must not run nested
    // inside another ShowValues.
    m_showing = true;
    CDialogFft::ShowValues();
    // m_count is null until the spectrum widgets are built, so a call before then fills only the
    // base fields.
    if (m_count) {
        m_count->setText(Text(m_state.m_nCount));
        m_interval->setText(Text(m_state.m_nInterval));
        m_from->setText(Text(m_state.m_nFrom));
        m_to->setText(Text(m_state.m_nTo));
        m_field->setChecked(m_state.m_bFieldSeparation != 0);
        // Only the chosen button of each pair is checked; its auto-exclusive partner in the same
        // parent widget is unchecked by Qt.
        m_frameModes[m_state.m_nFrameMode ? 1 : 0]->setChecked(true);
        m_fieldOrders[m_state.m_nFieldOrder ? 1 : 0]->setChecked(true);
        m_rescale->setCurrentIndex(std::clamp(m_state.m_nRescaleIndex, 0, 5));
        m_monoType->setCurrentIndex(
            std::clamp(m_state.m_nMonoType, 0, static_cast<int>(std::size(kMonoModeTexts)) - 1));
        m_realLength->setChecked(m_state.m_bRealLength != 0);
        m_stacked->setChecked(g_bOutputStacked);
        m_graph3d->setChecked(g_bOutput3DGraph);
        m_matrix3d->setChecked(g_bOutput3DMatrix);
        m_move->setChecked(g_bFftMoveRegion);
        m_profileLimits[std::clamp(g_nProfileLimit, 0, 2)]->setChecked(true);
        // The enabled states come from the state's rules; ShowValues only mirrors them onto the
        // widgets.
        const auto& e = m_state.enabling;
        m_stacked->setEnabled(e.stacked);
        m_graph3d->setEnabled(e.graph3d);
        m_matrix3d->setEnabled(e.matrix3d);
        m_move->setEnabled(e.moveRegion);
        for (QRadioButton* r : m_fieldOrders)
            r->setEnabled(e.fieldOrder);
        for (QRadioButton* r : m_frameModes)
            r->setEnabled(e.frameMode);
    }
    m_showing = false;
}

// ----- test pattern ----------------------------------------------------------------------------

CDialogTestPattern::CDialogTestPattern(TestPatternSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("FFT テスト用パターン画像生成"));
    setObjectName(QStringLiteral("DialogTestPattern"));
    auto* form = new QFormLayout(this);
    m_size = new QComboBox(this);
    for (const FftSizeEntry& e : kFftSizes)
        m_size->addItem(QString::fromUtf8(e.text));
    // A stored size index out of range opens the dialog on the nearest valid size.
    m_size->setCurrentIndex(std::clamp(settings.sizeIndex, 0, kFftSizeCount - 1));
    form->addRow(QStringLiteral("画像サイズ："), m_size);
    // Edits 0 to 5 hold wave number, amplitude, direction, step, centre X and centre Y in that
    // order, and accept depends on it.
    const double values[6] = {settings.waveNumber, settings.amplitude, settings.direction,
                              settings.step,       settings.centreX,   settings.centreY};
    for (int i = 0; i < 6; ++i) {
        m_edits[i] = MakeEdit(this, "PatternValue");
        m_edits[i]->setText(QString::fromStdString(platform::FormatField(values[i])));
    }
    form->addRow(QStringLiteral("波数："), m_edits[0]);
    form->addRow(QStringLiteral("振幅："), m_edits[1]);
    form->addRow(QStringLiteral("方向："), Row({m_edits[2], new QLabel(QStringLiteral("度"))}));
    m_superpose = new QCheckBox(QStringLiteral("刻み角で回転させながら重ね合わせる"), this);
    m_superpose->setChecked(settings.superpose != 0);
    form->addRow(m_superpose);
    form->addRow(QStringLiteral("刻み："), Row({m_edits[3], new QLabel(QStringLiteral("度"))}));
    form->addRow(QStringLiteral("回転中心　X:"), m_edits[4]);
    form->addRow(QStringLiteral("回転中心　Y:"), m_edits[5]);
    form->addRow(Buttons(this));
}

void CDialogTestPattern::accept()
{
    // The ranges in the order amplitude, direction, step, wave number; the centre unchecked.
    TestPatternSettings s = m_settings;
    // Maps range i to its edit: range 0 (amplitude) reads edit 1, and range 3 (wave number) reads
    // edit 0.
    const int editOf[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        const PatternFieldRange& range = kTestPatternRanges[static_cast<std::size_t>(i)];
        QLineEdit* edit = m_edits[editOf[i]];
        const auto v =
            platform::CheckDoubleField(edit->text().toStdString(), range.lower, range.upper);
        if (!v) {
            // The first refused field gets the focus back, and m_settings stays untouched because
            // only the copy s has been written.
            ReturnToEntry(edit);
            return;
        }
        // Each range names the settings member it fills, written through that member pointer into
        // the copy.
        s.*range.field = *v;
    }
    for (int i : {4, 5}) {
        // The centre only has to parse as a number between -1e300 and 1e300.
        const auto v = platform::CheckDoubleField(m_edits[i]->text().toStdString(), -1e300, 1e300);
        if (!v) {
            ReturnToEntry(m_edits[i]);
            return;
        }
        (i == 4 ? s.centreX : s.centreY) = *v;
    }
    s.sizeIndex = m_size->currentIndex();
    s.superpose = m_superpose->isChecked() ? 1 : 0;
    // Written back in one assignment, only after every field has passed.
    m_settings = s;
    QDialog::accept();
}

// ----- the pane's dialogs ----------------------------------------------------------------------

bool CQtGraphDialogs::RunFftDialog(CFftDialogState& state)
{
    // Each run builds a fresh dialog on the stack; activeWindow may be null, in which case the
    // dialog is top-level.
    CDialogFft dialog(state, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool CQtGraphDialogs::RunTestPatternDialog(TestPatternSettings& settings)
{
    CDialogTestPattern dialog(settings, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

CGraphDialogs& QtGraphDialogs()
{
    // A function-local static, built on first use and shared by every caller.
    static CQtGraphDialogs dialogs;
    return dialogs;
}
