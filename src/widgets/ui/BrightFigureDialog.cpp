/*
 * Builds the dialog that picks the brightness figure, the smoothing filter and the intensity
 * source, fills it from theCalcSettings, theFilter and ZoomSpeedBar(), and writes them back only
 * when every enabled edit passes its range check. The constructor lays out and connects the
 * controls, then calls ShowSettings. Clicking a figure radio or toggling the filter reruns
 * UpdateEnabling, and that enabling decides which edits StoreSettings reads. accept() closes only
 * when StoreSettings succeeds; Cancel goes to reject and stores nothing.
 */
#include "widgets/ui/BrightFigureDialog.h"

#include "calc/CalcSettings.h"
#include "figure/Filter.h"
#include "shell/ZoomSpeedBar.h"
#include "widgets/ui/AviDialogSupport.h"
#include "widgets/ui/EntryEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

CDialogBrightFigure::CDialogBrightFigure(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDialogBrightFigure"));
    setWindowTitle(QString::fromUtf8("輝度測定用図形"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The group ids 0 (point) and 1 (circle) are the values kept in m_nBrightFigure.
    m_figure = new QButtonGroup(this);
    auto* point = new QRadioButton(QString::fromUtf8("点"), this);
    point->setObjectName(QStringLiteral("1537"));
    auto* circle = new QRadioButton(QString::fromUtf8("円　．．．．　半径："), this);
    circle->setObjectName(QStringLiteral("1538"));
    m_figure->addButton(point, 0);
    m_figure->addButton(circle, 1);
    m_radius = new QLineEdit(this);
    m_radius->setObjectName(QStringLiteral("1539"));
    m_radius->setFixedWidth(64);
    grid->addWidget(point, 0, 0);
    grid->addWidget(circle, 1, 0);
    grid->addWidget(m_radius, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("pixel(s)"), this), 1, 2);
    m_filter = new QCheckBox(QString::fromUtf8("画像平滑化ﾌｨﾙﾀｰ W ="), this);
    m_filter->setObjectName(QStringLiteral("1199"));
    m_weight = new QLineEdit(this);
    m_weight->setObjectName(QStringLiteral("1200"));
    m_weight->setFixedWidth(64);
    grid->addWidget(m_filter, 2, 0);
    grid->addWidget(m_weight, 2, 1);
    top->addLayout(grid);
    m_original = new QCheckBox(QString::fromUtf8("「輝度」計算に Original を使う"), this);
    m_original->setObjectName(QStringLiteral("1458"));
    top->addWidget(m_original);
    auto* note = new QLabel(
        QString::fromUtf8("チェックを外すと[ Ｉ ] ウィンドウの画像変換が有効になります。"), this);
    note->setWordWrap(true);
    top->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("次へ"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    top->addWidget(buttons);
    // OK ends through CEntryEdit::EndDialog rather than calling accept directly.
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialogBrightFigure::reject);
    // idClicked fires only on a user click, not on setChecked, so ShowSettings calls
    // UpdateEnabling itself after it sets the radio.
    connect(m_figure, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
    connect(m_filter, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    // Runs last because ShowSettings uses every member created above.
    ShowSettings();
}

void CDialogBrightFigure::ShowSettings()
{
    // Any stored figure other than 1 shows as the point. For example, 2 or -1 checks radio 0, and
    // StoreSettings then writes 0.
    m_figure->button(theCalcSettings.m_nBrightFigure == 1 ? 1 : 0)->setChecked(true);
    // With 'g' and 15 significant digits, 12.5 shows as "12.5" without trailing zeros.
    m_radius->setText(QString::number(theCalcSettings.m_dBrightRadius, 'g', 15));
    m_filter->setChecked(theFilter.m_enabled != 0);
    m_weight->setText(QString::number(theFilter.Weight(), 'g', 15));
    m_original->setChecked(ZoomSpeedBar().UseOriginalIntensity());
    UpdateEnabling();
}

void CDialogBrightFigure::UpdateEnabling()
{
    m_radius->setEnabled(m_figure->checkedId() == 1);
    m_weight->setEnabled(m_filter->isChecked());
}

bool CDialogBrightFigure::StoreSettings()
{
    // A disabled edit keeps its last value; only the enabled ones are checked.
    std::optional<double> radius, weight;
    // The radius must lie in 1.0 .. 2048.0 and the weight in 0.0 .. 1.0. Both checks run before
    // any write, so a failure in either leaves every setting as it was.
    if (m_radius->isEnabled() && !(radius = avidialogs::ReadDouble(m_radius, 1.0, 2048.0)))
        return false;
    if (m_weight->isEnabled() && !(weight = avidialogs::ReadDouble(m_weight, 0.0, 1.0)))
        return false;
    theCalcSettings.m_nBrightFigure = m_figure->checkedId() == 1 ? 1 : 0;
    // An empty optional means the edit was disabled, so the stored value stays. For example, with
    // the point chosen, radius text "abc" is never read and the call still succeeds.
    if (radius)
        theCalcSettings.m_dBrightRadius = *radius;
    theFilter.m_enabled = m_filter->isChecked() ? 1 : 0;
    if (weight)
        theFilter.SetWeight(*weight);
    ZoomSpeedBar().SetUseOriginalIntensity(m_original->isChecked());
    return true;
}

void CDialogBrightFigure::accept()
{
    // On false the dialog stays open for correction.
    if (StoreSettings())
        QDialog::accept();
}
