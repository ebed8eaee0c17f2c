/*
 * Builds the About dialog as a grid: the 48-pixel application icon spans the first two rows of the
 * left column, the release text and the descriptive line sit beside it, and the OK button runs
 * across both columns of the bottom row.
 */
#include "app/AboutDialog.h"

#include "widgets/ui/EntryEdit.h"
#include "widgets/ui/ToolIcons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

const char* const CAboutDialog::kReleaseText = "Zorvel 4  Rel. 4.95";
const char* const CAboutDialog::kFurtherText =
    "Measures the motion of cilia, flagella and swimming cells.";

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(Zorvel)"));
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(48, 48));
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    auto* release = new QLabel(QString::fromUtf8(kReleaseText), this);
    release->setObjectName(QStringLiteral("Release"));
    layout->addWidget(release, 0, 1);
    layout->addWidget(new QLabel(QString::fromUtf8(kFurtherText), this), 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK ends the dialog with Accepted through CEntryEdit::EndDialog rather than QDialog::accept,
    // so that closing path applies here too.
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });
    layout->addWidget(buttons, 2, 0, 1, 2);
}
