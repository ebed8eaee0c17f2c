/*
 * Builds the dialog that picks the AVI codec from five radio buttons, whose ids 0 to 4 are stored
 * straight into theAviSettings.codecChoice. A click saves the new id and has the writer swap its
 * compressor when the id changed. It then reloads the radios from the settings and enables the
 * quality and config buttons to suit the codec; the first show does the same reload. A static
 * installer separately registers, through SetAviCompressorPages, a modal quality page that is
 * built afresh on each call.
 */
#include "document/ui/DialogAviCodec.h"

#include "image/AviWriter.h"
#include "platform/Numbers.h"
#include "widgets/ui/AviDialogSupport.h"
#include "widgets/ui/ControlBinder.h"
#include "widgets/ui/EntryEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

CDialogAviCodec::CDialogAviCodec(CAviGraphWriter* writer, QWidget* parent)
    : QDialog(parent), m_writer(writer)
{
    setWindowTitle(QString::fromUtf8(".avi ファイル (OpenDML AVI 2.0) のプロパティー"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("CODEs for OpenDML", this);
    auto* boxLayout = new QVBoxLayout(box);
    m_codecGroup = new QButtonGroup(this);
    const char* labels[] = {"非圧縮 (RGB)", "MJPEG (MS)", "MJPEG (Nikon)", "Cinepack",
                            "MS Video 1"};
    // The loop index is the button id, so the label order fixes which codecChoice value each radio
    // stands for.
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(labels[i]), box);
        radio->setObjectName(QString::number(1583 + i));
        m_codecGroup->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    layout->addWidget(box);
    auto* row = new QHBoxLayout;
    m_qualityButton = new QPushButton(QString::fromUtf8("画質設定"), this);
    m_qualityButton->setObjectName("1589");
    m_configButton = new QPushButton(" VfW Compressor Config", this);
    m_configButton->setObjectName("1590");
    row->addWidget(m_qualityButton);
    row->addWidget(m_configButton);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("ｷｬﾝｾﾙ"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // idClicked fires on user clicks, not on setChecked, so checking a radio from UpdateData does
    // not re-enter OnCodecClicked.
    connect(m_codecGroup, &QButtonGroup::idClicked, this, [this] { OnCodecClicked(); });
    connect(m_qualityButton, &QPushButton::clicked, this, &CDialogAviCodec::OnQualitySettings);
    connect(m_configButton, &QPushButton::clicked, this, &CDialogAviCodec::OnCompressorConfig);
    // Without a writer there is no compressor to show.
    m_qualityButton->setEnabled(false);
    m_configButton->setEnabled(false);
}

void CDialogAviCodec::showEvent(QShowEvent* event)
{
    // The radios and buttons are loaded only on the first show; later shows keep what the controls
    // already hold, so settings changed between shows are not picked up here.
    if (!m_started) {
        m_started = true;
        UpdateButtons();
    }
    QDialog::showEvent(event);
}

void CDialogAviCodec::UpdateData(bool save)
{
    // Saving copies the checked radio's id into the shared setting; loading checks the radio with
    // the stored id, and a stored id outside 0 to 4 has no button, so the radios then stay as they
    // are.
    if (save) {
        // checkedId is -1 while no radio is checked, which leaves the setting unchanged.
        if (m_codecGroup->checkedId() >= 0)
            theAviSettings.codecChoice = m_codecGroup->checkedId();
    } else if (auto* b = m_codecGroup->button(theAviSettings.codecChoice)) {
        b->setChecked(true);
    }
}

void CDialogAviCodec::UpdateButtons()
{
    // With no writer both buttons stay disabled as the constructor left them; otherwise only
    // kAviMjpegQuality enables the quality button, and only kAviCinepak or kAviVideo1 enable the
    // config button.
    if (m_writer) {
        int choice = theAviSettings.codecChoice;
        m_qualityButton->setEnabled(choice == kAviMjpegQuality);
        m_configButton->setEnabled(choice == kAviCinepak || choice == kAviVideo1);
    }
    // The radios are reloaded even without a writer, so they always follow the stored setting.
    UpdateData(false);
}

void CDialogAviCodec::OnCodecClicked()
{
    // before tells a real change from a click on the radio already chosen; only a real change
    // swaps the compressor.
    int before = theAviSettings.codecChoice;
    UpdateData(true);
    // A compressor that is missing turns the choice into 3, which the radios then show.
    if (m_writer && theAviSettings.codecChoice != before)
        m_writer->SwapCodec();
    UpdateButtons();
}

void CDialogAviCodec::OnQualitySettings()
{
    // The buttons are disabled without a writer, and this check also makes a direct call with no
    // writer do nothing.
    if (m_writer)
        m_writer->ShowCodecPropertyPages();
}

void CDialogAviCodec::OnCompressorConfig()
{
    if (m_writer)
        m_writer->ShowVfwConfigDialog();
}

void CDialogAviCodec::InstallCompressorPages()
{
    // The callback gets a caption and the current quality, shows a modal page, and on OK writes
    // the new quality back and returns true; cancel or no valid entry returns false with quality
    // untouched.
    SetAviCompressorPages([](std::string_view caption, int& quality) {
        // page lives on the stack and exec blocks until it closes, so the lambdas below can
        // capture it and chosen by reference.
        QDialog page(QApplication::activeWindow());
        page.setWindowTitle(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
        auto* layout = new QVBoxLayout(&page);
        auto* row = new QHBoxLayout;
        auto* slider = new QSlider(Qt::Horizontal, &page);
        slider->setRange(1, 100);
        const SpinField spin = MakeSpinField(&page, 1, 100, 48);
        QLineEdit* edit = spin.edit;
        edit->setObjectName("quality");
        // The slider shows a quality typed in its range; the edit shows the slider's.
        QObject::connect(slider, &QSlider::valueChanged, edit, [edit](int value) {
            // Rewriting only when the text's number differs stops the two connections from
            // echoing: typing 42 moves the slider to 42, whose valueChanged then finds 42 already
            // in the edit and leaves the text alone.
            if (platform::ParseInt(edit->text().toStdString()) != value)
                edit->setText(QString::number(value));
        });
        QObject::connect(edit, &QLineEdit::textChanged, slider, [slider](const QString& text) {
            const std::optional<int> value = platform::ParseInt(text.toStdString());
            // Text that does not parse or lies outside 1 to 100, such as 250, leaves the slider
            // where it was.
            if (value && *value >= slider->minimum() && *value <= slider->maximum())
                slider->setValue(*value);
        });
        // Set after both connections exist, so the starting quality also positions the slider.
        edit->setText(QString::number(quality));
        row->addWidget(new QLabel(QString::fromUtf8("画質"), &page));
        row->addWidget(slider);
        row->addLayout(spin.cell);
        layout->addLayout(row);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &page);
        buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("ｷｬﾝｾﾙ"));
        layout->addWidget(buttons);
        std::optional<int> chosen;
        QObject::connect(buttons, &QDialogButtonBox::accepted, &page, [&page, &chosen, edit] {
            // When ReadInt yields no value the page is not ended and stays open; after exec, an
            // accepted result without chosen still counts as a refusal.
            if ((chosen = avidialogs::ReadInt(edit, 1, 100)))
                CEntryEdit::EndDialog(&page, QDialog::Accepted);
        });
        QObject::connect(buttons, &QDialogButtonBox::rejected, &page, &QDialog::reject);
        if (page.exec() != QDialog::Accepted || !chosen)
            return false;
        quality = *chosen;
        return true;
    });
}
