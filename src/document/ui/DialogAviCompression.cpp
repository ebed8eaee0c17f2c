/*
 * Builds the modal AVI compression dialog over the AviCompressOptions held in m_options: Ask
 * copies the caller's options in, and copies them back only on acceptance. The first show loads
 * m_options into the combo, slider, checkboxes and edits, and OnCompressorChosen then enables only
 * what the selected AviCompressors() entry supports. Reading back goes through UpdateData(true),
 * which checks the enabled number fields and leaves m_options untouched when one is refused, so
 * accept keeps the dialog open in that case. A key frame interval or data rate of 0 means that
 * option is off.
 */
#include "document/ui/DialogAviCompression.h"

#include "widgets/ui/AviDialogSupport.h"
#include "widgets/ui/EntryEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The largest key frame interval and data rate the fields take.
constexpr int kMaxKeyFrameEvery = 1000000;
constexpr int kMaxDataRateKb = 1000000;

}  // namespace

CDialogAviCompression::CDialogAviCompression(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("ビデオの圧縮"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    auto* compressorLabel = new QLabel(QString::fromUtf8("圧縮プログラム(&C):"), this);
    m_compressor = new QComboBox(this);
    m_compressor->setObjectName(QStringLiteral("Compressor"));
    // Items are added in AviCompressors() order, so a combo index is the same index that
    // m_options.compressor stores and OnCompressorChosen looks up.
    for (const AviCompressor& c : AviCompressors())
        m_compressor->addItem(QString::fromUtf8(c.name));
    compressorLabel->setBuddy(m_compressor);
    grid->addWidget(compressorLabel, 0, 0, 1, 3);
    grid->addWidget(m_compressor, 1, 0, 1, 3);

    m_qualityLabel = new QLabel(QString::fromUtf8("圧縮の品質(&Q):"), this);
    m_quality = new QSlider(Qt::Horizontal, this);
    m_quality->setObjectName(QStringLiteral("Quality"));
    m_quality->setRange(0, 100);
    m_qualityValue = new QLabel(this);
    m_qualityLabel->setBuddy(m_quality);
    grid->addWidget(m_qualityLabel, 2, 0, 1, 3);
    grid->addWidget(m_quality, 3, 0, 1, 2);
    grid->addWidget(m_qualityValue, 3, 2);

    m_keyFrameCheck = new QCheckBox(QString::fromUtf8("キー フレーム(&K)"), this);
    m_keyFrameCheck->setObjectName(QStringLiteral("KeyFrames"));
    m_keyFrames = new CEntryEdit(this);
    m_keyFrames->setObjectName(QStringLiteral("KeyFrameEvery"));
    m_keyFramesUnit = new QLabel(QString::fromUtf8("フレームごと"), this);
    grid->addWidget(m_keyFrameCheck, 4, 0);
    grid->addWidget(m_keyFrames, 4, 1);
    grid->addWidget(m_keyFramesUnit, 4, 2);

    m_dataRateCheck = new QCheckBox(QString::fromUtf8("データ レート(&D)"), this);
    m_dataRateCheck->setObjectName(QStringLiteral("DataRate"));
    m_dataRate = new CEntryEdit(this);
    m_dataRate->setObjectName(QStringLiteral("DataRateKb"));
    m_dataRateUnit = new QLabel(QString::fromUtf8("KB/秒"), this);
    grid->addWidget(m_dataRateCheck, 5, 0);
    grid->addWidget(m_dataRate, 5, 1);
    grid->addWidget(m_dataRateUnit, 5, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The combo and both checkboxes rerun OnCompressorChosen, since each edit is enabled only
    // while its box is checked and the compressor supports it.
    connect(m_compressor, &QComboBox::currentIndexChanged, this, [this] { OnCompressorChosen(); });
    connect(m_quality, &QSlider::valueChanged, this, [this](int value) {
        m_qualityValue->setText(QString::fromUtf8("品質 %1").arg(value));
    });
    connect(m_keyFrameCheck, &QCheckBox::toggled, this, [this] { OnCompressorChosen(); });
    connect(m_dataRateCheck, &QCheckBox::toggled, this, [this] { OnCompressorChosen(); });
}

void CDialogAviCompression::showEvent(QShowEvent* event)
{
    // Loading happens on the first show only, after every connection exists; OnCompressorChosen is
    // still called directly because setting a value a control already holds emits no signal.
    if (!m_started) {
        m_started = true;
        UpdateData(false);
        OnCompressorChosen();
    }
    QDialog::showEvent(event);
}

bool CDialogAviCompression::UpdateData(bool save)
{
    const int count = static_cast<int>(AviCompressors().size());
    if (!save) {
        // Stored values out of range are pulled in: a compressor index past the list becomes the
        // last entry, and a quality of 130 becomes 100.
        m_compressor->setCurrentIndex(std::clamp(m_options.compressor, 0, count - 1));
        m_quality->setValue(std::clamp(m_options.quality, 0, 100));
        // Set directly because setValue signals only on a change: with a stored quality of 0 and
        // the slider already at 0, the label would otherwise stay empty.
        m_qualityValue->setText(QString::fromUtf8("品質 %1").arg(m_quality->value()));
        m_keyFrameCheck->setChecked(m_options.keyFrameEvery > 0);
        m_keyFrames->setText(
            QString::number(m_options.keyFrameEvery > 0 ? m_options.keyFrameEvery : 15));
        m_dataRateCheck->setChecked(m_options.dataRateKb > 0);
        m_dataRate->setText(QString::number(m_options.dataRateKb > 0 ? m_options.dataRateKb : 300));
        return true;
    }
    // Values are built in a local copy and assigned only at the end, so a refused field leaves
    // m_options exactly as before.
    AviCompressOptions options;
    options.compressor = std::clamp(m_compressor->currentIndex(), 0, count - 1);
    // Quality is taken even when the chosen compressor does not use it and the slider is disabled.
    options.quality = m_quality->value();
    options.keyFrameEvery = 0;
    // The edit is enabled only when the compressor takes key frames and the box is checked, so a
    // disabled field saves as 0, meaning off; an enabled one must read as 1 to kMaxKeyFrameEvery.
    if (m_keyFrames->isEnabled()) {
        const std::optional<int> every = avidialogs::ReadInt(m_keyFrames, 1, kMaxKeyFrameEvery);
        if (!every)
            return false;
        options.keyFrameEvery = *every;
    }
    options.dataRateKb = 0;
    // Same rule for the data rate, in KB per second up to kMaxDataRateKb.
    if (m_dataRate->isEnabled()) {
        const std::optional<int> rate = avidialogs::ReadInt(m_dataRate, 1, kMaxDataRateKb);
        if (!rate)
            return false;
        options.dataRateKb = *rate;
    }
    m_options = options;
    return true;
}

void CDialogAviCompression::OnCompressorChosen()
{
    const auto list = AviCompressors();
    // A currentIndex of -1, as with no selection, is clamped to the first entry.
    const int index = std::clamp(m_compressor->currentIndex(), 0, int(list.size()) - 1);
    const AviCompressor& c = list[static_cast<std::size_t>(index)];
    // The quality label, slider and value label are enabled or disabled together by c.quality.
    for (QWidget* w : {static_cast<QWidget*>(m_qualityLabel), static_cast<QWidget*>(m_quality),
                       static_cast<QWidget*>(m_qualityValue)})
        w->setEnabled(c.quality);
    m_keyFrameCheck->setEnabled(c.keyFrames);
    // The checkbox and unit label follow only the compressor, while the edit also needs the box
    // checked; the data rate row below follows the same rule.
    m_keyFrames->setEnabled(c.keyFrames && m_keyFrameCheck->isChecked());
    m_keyFramesUnit->setEnabled(c.keyFrames);
    m_dataRateCheck->setEnabled(c.dataRate);
    m_dataRate->setEnabled(c.dataRate && m_dataRateCheck->isChecked());
    m_dataRateUnit->setEnabled(c.dataRate);
}

void CDialogAviCompression::accept()
{
    // A refused entry keeps the dialog open with m_options unchanged.
    if (UpdateData(true))
        QDialog::accept();
}

bool CDialogAviCompression::Ask(AviCompressOptions& options, QWidget* parent)
{
    CDialogAviCompression dialog(parent);
    // The dialog works on its own copy, so the caller's options change only when exec reports
    // Accepted.
    dialog.m_options = options;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.m_options;
    return true;
}
