/*
 * Shows a modal dialog in which the user describes a raw file as width, height, header size and
 * row direction. The caller sets the public fields and exec() runs the dialog. showEvent copies
 * the fields into the edits each time the dialog appears. OK runs OnOk, which reads the edits,
 * checks them against m_fileSize with CheckRawImageValues, and only then writes the fields back
 * and ends with Accepted. A bad field hands that edit to ReturnToEntry, and a failed check shows a
 * warning; in both cases the dialog stays open.
 */
#include "imageview/ui/DialogRawImage.h"

#include "image/Imgcb.h"
#include "platform/FieldCheck.h"
#include "platform/Ui.h"
#include "widgets/ui/EntryEdit.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// This is the largest signed 32-bit value, so every accepted number also fits the std::int32_t
// fields that QtImageViewDialogs casts it back into.
constexpr std::uint32_t kLargest = 2147483647;
}

// Builds the widgets only. The values are put into them by showEvent, so fields the caller sets
// after construction but before exec() still appear.
CDialogRawImage::CDialogRawImage(QWidget* parent) : CCodeDialog(QDialog::Rejected, parent)
{
    setWindowTitle("User definition of 8-bit monochrome image");
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName("static1240");
    m_widthEdit = new QLineEdit(this);
    m_widthEdit->setObjectName("edit1241");
    m_heightEdit = new QLineEdit(this);
    m_heightEdit->setObjectName("edit1242");
    m_headerEdit = new QLineEdit(this);
    m_headerEdit->setObjectName("edit1243");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Image Width", this), 0, 0);
    fields->addWidget(m_widthEdit, 0, 1);
    fields->addWidget(new QLabel("bytes", this), 0, 2);
    fields->addWidget(new QLabel("Image Height:", this), 1, 0);
    fields->addWidget(m_heightEdit, 1, 1);
    fields->addWidget(new QLabel("bytes", this), 1, 2);
    fields->addWidget(new QLabel("Headersize:", this), 2, 0);
    fields->addWidget(m_headerEdit, 2, 1);

    auto* direction = new QGroupBox("Stream direction", this);
    m_topToBottom = new QRadioButton("Top to bottom", direction);
    m_topToBottom->setObjectName("radio1244");
    m_bottomToTop = new QRadioButton("Bottom to top", direction);
    m_bottomToTop->setObjectName("radio1245");
    // The group makes the two buttons exclusive. Their ids 0 and 1 match the values of
    // m_direction.
    auto* group = new QButtonGroup(this);
    group->addButton(m_topToBottom, 0);
    group->addButton(m_bottomToTop, 1);
    auto* directionLayout = new QVBoxLayout(direction);
    directionLayout->addWidget(m_topToBottom);
    directionLayout->addWidget(m_bottomToTop);

    auto* hint = new QLabel(
        "Width, Height, Header size を入力後 \n[OK] クリックで読み込みを試みます。", this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("ｷｬﾝｾﾙ", QDialogButtonBox::RejectRole);
    // OK goes to OnOk rather than to accept(), so the dialog closes only when OnOk calls
    // EndDialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogRawImage::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_infoLabel);
    layout->addLayout(fields);
    layout->addWidget(direction);
    layout->addWidget(hint);
    layout->addWidget(buttons);
}

// Runs on every show. An m_direction of 0 checks "Top to bottom"; any other value checks "Bottom
// to top".
void CDialogRawImage::showEvent(QShowEvent* event)
{
    m_infoLabel->setText(m_info);
    m_widthEdit->setText(QString::number(m_width));
    m_heightEdit->setText(QString::number(m_height));
    m_headerEdit->setText(QString::number(m_headerSize));
    (m_direction == 0 ? m_topToBottom : m_bottomToTop)->setChecked(true);
    QDialog::showEvent(event);
}

// Accepts numbers in [low, kLargest]. value is written only on success; on failure the edit goes
// to ReturnToEntry and the result is false.
bool CDialogRawImage::ReadNumber(QLineEdit* edit, std::uint32_t low, std::uint32_t& value)
{
    const std::optional<std::uint32_t> number =
        platform::CheckUnsignedField(edit->text().toStdString(), low, kLargest);
    if (!number) {
        ReturnToEntry(edit);
        return false;
    }
    value = *number;
    return true;
}

void CDialogRawImage::OnOk()
{
    std::uint32_t width = 0, height = 0, header = 0;
    // The || stops at the first bad field. Width and height must be at least 1, while the header
    // may be 0. For example, a width of "0" fails here and the height is never read.
    if (!ReadNumber(m_widthEdit, 1, width) || !ReadNumber(m_heightEdit, 1, height) ||
        !ReadNumber(m_headerEdit, 0, header))
        return;
    // An empty string means the values fit the file. Any other text is shown to the user as the
    // warning.
    const std::string problem = CheckRawImageValues(m_fileSize, width, height, header);
    if (!problem.empty()) {
        platform::MessageBox(problem, platform::kAppCaption, platform::Icon::Warning);
        return;
    }
    // The fields change only once every check has passed, so Cancel or a refused OK leaves the
    // caller's values as they were.
    m_width = width;
    m_height = height;
    m_headerSize = header;
    m_direction = m_bottomToTop->isChecked() ? 1 : 0;
    CEntryEdit::EndDialog(this, QDialog::Accepted);
}
