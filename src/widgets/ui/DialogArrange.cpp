/*
 * Builds three dialogs for arranging images. Each one creates its controls in code, names them
 * with ControlName and an id, and keeps their values in a rules object (m_rules, or m_options in
 * the last dialog). Data moves one way through a read (ReadEdits, ReadChecks, OnNext) from the
 * controls into that object, where a rule method works out the values that follow; Show then
 * writes the values back into the controls. An m_busy flag makes the handlers stand aside while a
 * read or a colour chooser is running, because moving the keyboard or setting text can bring those
 * same handlers back in. CColourSwatch is a button painted in the chosen colours that emits Picked
 * when it gets the keyboard.
 */
#include "widgets/ui/DialogArrange.h"

#include "document/DocumentDialogs.h"
#include "platform/FieldCheck.h"
#include "platform/Ui.h"
#include "widgets/ui/ControlBinder.h"
#include "widgets/ui/EntryEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

namespace {

// Builds an opaque QColor from the red, green and blue components of the COLORREF; anything above
// those three components is dropped.
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// An integer edit read with the library's check; a refused entry stays for the user to mend.
bool ReadIntEdit(QLineEdit* edit, int min, int max, int& value)
{
    // An empty result is a refusal: `value` is left untouched and the edit gets the keyboard back
    // through ReturnToEntry.
    const std::optional<int> v = platform::CheckIntField(edit->text().toStdString(), min, max);
    if (!v) {
        ReturnToEntry(edit);
        return false;
    }
    value = *v;
    return true;
}

// Writes only when the text differs, so an edit that already shows the value keeps its cursor and
// selection.
void SetText(QLineEdit* edit, int value)
{
    const QString text = QString::number(value);
    if (edit->text() != text)
        edit->setText(text);
}

// The object names IDOK and IDCANCEL let the buttons be found by name, as
// CDialogBitmapArrange::PickColour does with findChild. OK is the default button, so Enter
// accepts. The caller puts the box in its own layout.
QDialogButtonBox* OkCancel(QDialog* dialog, const char* ok)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* okButton = buttons->addButton(QString::fromUtf8(ok), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("IDOK"));
    okButton->setDefault(true);
    buttons->addButton(QString::fromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("IDCANCEL"));
    return buttons;
}

}  // namespace

// ---- the swatch

CColourSwatch::CColourSwatch(QWidget* parent) : QPushButton(QString::fromUtf8("カラー"), parent)
{
    // Keeps the swatch large enough to show a patch of colour and its label.
    setMinimumSize(64, 24);
}

// Repaints only when a colour actually changes.
void CColourSwatch::SetColours(COLORREF fill, COLORREF text)
{
    if (fill == m_fill && text == m_text)
        return;
    m_fill = fill;
    m_text = text;
    update();
}

// Paints its own face in place of the button style: the fill colour over the whole rectangle, the
// label centred in the text colour, and a dotted frame in the highlight colour while it has focus.
// The adjusted(0, 0, -1, -1) keeps the right and bottom edges of the frame inside the widget.
void CColourSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(m_fill));
    p.setPen(ToQColor(m_text));
    p.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CColourSwatch::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    // Picked waits for a zero-delay timer so that Qt finishes the focus change first. It is
    // emitted only if the swatch still has focus when the timer fires, so focus that just passes
    // through the swatch opens nothing.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            emit Picked();
    });
}

// ---- 247

CDialogResizePlace::CDialogResizePlace(QWidget* parent) : QDialog(parent)
{
    // Every CEntryEdit made by `edit` checks itself through OnEditDone with its own id, so leaving
    // any of the six edits applies the rule for that edit.
    setWindowTitle(QString::fromUtf8("Resize and Placement of Input Images.　"));
    auto edit = [&](int id) {
        auto* e = new CEntryEdit(this);
        e->setObjectName(ControlName("edit", id));
        e->setFixedWidth(80);
        m_edits[id] = e;
        e->SetCheck([this, id] { return OnEditDone(id); });
        return e;
    };
    auto check = [&](int id, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        c->setObjectName(ControlName("check", id));
        m_checks[id] = c;
        return c;
    };

    // Placeholder text that Show replaces with m_rules.SizeText().
    m_size = new QLabel(QStringLiteral("Input Image size: www x hhh"), this);
    m_size->setObjectName(QStringLiteral("static1262"));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("Width:"), this));
    sizeRow->addWidget(edit(1241));
    sizeRow->addWidget(new QLabel(QStringLiteral("x  Height:"), this));
    sizeRow->addWidget(edit(1242));
    sizeRow->addStretch(1);

    // The margin edits form a cross: Top and Bottom in the middle columns, Left and Right at the
    // sides.
    auto* margins = new QGroupBox(
        QString::fromUtf8("余白（背景画像上での配置，トリミングで切り捨てる場合はマイナス）"),
        this);
    auto* marginGrid = new QGridLayout(margins);
    marginGrid->addWidget(new QLabel(QStringLiteral("Top"), margins), 0, 2);
    marginGrid->addWidget(edit(1257), 0, 3);
    marginGrid->addWidget(new QLabel(QStringLiteral("Left"), margins), 1, 0);
    marginGrid->addWidget(edit(1260), 1, 1);
    marginGrid->addWidget(new QLabel(QStringLiteral("Right"), margins), 1, 4);
    marginGrid->addWidget(edit(1261), 1, 5);
    marginGrid->addWidget(new QLabel(QStringLiteral("Bottom"), margins), 2, 2);
    marginGrid->addWidget(edit(1259), 2, 3);

    auto* background = new QGroupBox(this);
    m_fromFile = new QRadioButton(QString::fromUtf8("ファイル読み込み"), background);
    m_fromFile->setObjectName(QStringLiteral("radio1264"));
    m_fill = new QRadioButton(QString::fromUtf8("指定カラーで塗りつぶし"), background);
    m_fill->setObjectName(QStringLiteral("radio1265"));
    m_swatch = new CColourSwatch(background);
    m_swatch->setObjectName(QStringLiteral("swatch1263"));
    auto* backgroundLayout = new QHBoxLayout(background);
    backgroundLayout->addWidget(m_fromFile);
    backgroundLayout->addWidget(m_fill);
    backgroundLayout->addWidget(m_swatch);
    backgroundLayout->addStretch(1);

    QCheckBox* dvToPc = check(1295, "720 ==> 640 DV-format to PC （変換）");
    // This check has no click handler; its state reaches m_rules.v only when ReadEdits next runs.
    check(1266, "640 ==> 720 PC to DV-format （逆変換）");
    QCheckBox* mono = check(1296, "モノクロ化");

    QDialogButtonBox* buttons = OkCancel(this, "OK");
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogResizePlace::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_size);
    layout->addLayout(sizeRow);
    layout->addWidget(margins);
    layout->addWidget(background);
    layout->addWidget(dvToPc);
    layout->addWidget(m_checks[1266]);
    layout->addWidget(mono);
    layout->addWidget(buttons);

    // Builds a click slot for one rule. It reads every control first, so the rule works on what is
    // currently shown. If an edit is refused, or a read is already under way (m_busy), the click
    // is ignored. Otherwise it applies the rule and shows the result.
    auto changed = [this](void (CResizePlaceRules::*rule)()) {
        return [this, rule] {
            if (m_busy || !ReadEdits())
                return;
            (m_rules.*rule)();
            Show();
        };
    };
    connect(dvToPc, &QCheckBox::clicked, this, changed(&CResizePlaceRules::OnDvToPc));
    connect(m_fromFile, &QRadioButton::clicked, this,
            changed(&CResizePlaceRules::OnBackgroundSource));
    connect(m_fill, &QRadioButton::clicked, this, changed(&CResizePlaceRules::OnBackgroundSource));
    connect(mono, &QCheckBox::clicked, this, changed(&CResizePlaceRules::OnMono));
    connect(m_swatch, &CColourSwatch::Picked, this, &CDialogResizePlace::PickColour);
}

// Runs in the dialog's own destructor, before QObject's destructor deletes the children.
CDialogResizePlace::~CDialogResizePlace()
{
    DisconnectChildren(this);
}

// Any id other than 1264 gives m_fill.
QRadioButton* CDialogResizePlace::Radio(int id) const
{
    return id == 1264 ? m_fromFile : m_fill;
}

// The rules start over each time the dialog is shown, and the controls are filled before Qt shows
// the dialog.
void CDialogResizePlace::showEvent(QShowEvent* event)
{
    m_rules.Start();
    Show();
    QDialog::showEvent(event);
}

// Writes every value, state and enabling from m_rules into the controls. The swatch gets fillColor
// for both fill and text, so its label blends into the colour.
void CDialogResizePlace::Show()
{
    const CResizePlaceValues& v = m_rules.v;
    m_size->setText(QString::fromStdString(m_rules.SizeText()));
    SetText(m_edits[1241], v.outputWidth);
    SetText(m_edits[1242], v.outputHeight);
    SetText(m_edits[1257], v.top);
    SetText(m_edits[1259], v.bottom);
    SetText(m_edits[1260], v.left);
    SetText(m_edits[1261], v.right);
    (v.backgroundSource == 0 ? m_fromFile : m_fill)->setChecked(true);
    m_checks[1295]->setChecked(v.dvToPc != 0);
    m_checks[1266]->setChecked(v.pcToDv != 0);
    m_checks[1296]->setChecked(v.mono != 0);
    m_checks[1295]->setEnabled(m_rules.DvToPcEnabled());
    m_checks[1266]->setEnabled(m_rules.PcToDvEnabled());
    m_edits[1241]->setEnabled(m_rules.OutputSizeEnabled());
    m_edits[1242]->setEnabled(m_rules.OutputSizeEnabled());
    m_swatch->SetColours(v.fillColor, v.fillColor);
}

// Reads into a copy and commits it only when all six edits pass, so a refusal leaves m_rules.v as
// it was. Because && stops at the first refused edit, only that edit is handed back to the user.
// Width and height must be at least 1, while a margin may be negative.
bool CDialogResizePlace::ReadEdits()
{
    CResizePlaceValues& v = m_rules.v;
    CResizePlaceValues read = v;
    // ReturnToEntry moves the keyboard, which can make another edit finish and call OnEditDone.
    // m_busy makes that nested call return true without reading again.
    m_busy = true;
    const bool ok = ReadIntEdit(m_edits[1241], 1, INT_MAX, read.outputWidth) &&
                    ReadIntEdit(m_edits[1242], 1, INT_MAX, read.outputHeight) &&
                    ReadIntEdit(m_edits[1257], INT_MIN, INT_MAX, read.top) &&
                    ReadIntEdit(m_edits[1259], INT_MIN, INT_MAX, read.bottom) &&
                    ReadIntEdit(m_edits[1260], INT_MIN, INT_MAX, read.left) &&
                    ReadIntEdit(m_edits[1261], INT_MIN, INT_MAX, read.right);
    m_busy = false;
    if (!ok)
        return false;
    // The radio and checks are read only after every edit has passed.
    read.backgroundSource = m_fromFile->isChecked() ? 0 : 1;
    read.dvToPc = m_checks[1295]->isChecked() ? 1 : 0;
    read.pcToDv = m_checks[1266]->isChecked() ? 1 : 0;
    read.mono = m_checks[1296]->isChecked() ? 1 : 0;
    v = read;
    return true;
}

// The result is the edit's check result. It is true while a read is under way, so a nested finish
// is not refused. After a successful read, the rule for the edit being left runs; for example, id
// 1260 runs OnLeft. Show then writes out whatever that rule changed.
bool CDialogResizePlace::OnEditDone(int id)
{
    if (m_busy)
        return true;
    if (!ReadEdits())
        return false;
    switch (id) {
        case 1260:
            m_rules.OnLeft();
            break;
        case 1261:
            m_rules.OnRight();
            break;
        case 1257:
            m_rules.OnTop();
            break;
        case 1259:
            m_rules.OnBottom();
            break;
        case 1241:
            m_rules.OnOutputWidth();
            break;
        case 1242:
            m_rules.OnOutputHeight();
            break;
        default:
            break;
    }
    Show();
    return true;
}

// Picking a colour means filling with it, so the fill radio gets the keyboard and is checked, and
// the background rule is applied before the chooser opens. m_busy is held around the modal chooser
// so that handlers, including another Picked, stand aside while it is open. The chooser's custom
// colours are arranged by the mono flag.
void CDialogResizePlace::PickColour()
{
    if (m_busy)
        return;
    m_fill->setFocus();
    m_fill->setChecked(true);
    if (!ReadEdits())
        return;
    m_rules.OnBackgroundSource();
    Show();
    CustomColors custom = ArrangeCustomColors(m_rules.v.mono != 0);
    m_busy = true;
    const COLORREF chosen = ChooseColorWithCustom(custom, m_rules.v.fillColor);
    m_busy = false;
    m_rules.TakeChosenColor(chosen);
    Show();
}

// Accepts only when every entry edit takes its text and all six values then read without a
// refusal.
void CDialogResizePlace::OnOk()
{
    if (CEntryEdit::EntriesTaken(this) && ReadEdits())
        accept();
}

// ---- 270

CDialogBitmapArrange::CDialogBitmapArrange(int allowMove, QWidget* parent) : QDialog(parent)
{
    // Starts from the program-wide pattern settings, not from defaults.
    setWindowTitle(QString::fromUtf8("ビットマップ配置"));
    m_rules.pattern = thePatternSettings;
    m_rules.Start(allowMove);

    auto check = [&](int id, const char* text, QWidget* parent) {
        auto* c = new QCheckBox(QString::fromUtf8(text), parent);
        c->setObjectName(ControlName("check", id));
        m_checks[id] = c;
        return c;
    };
    // The colour components are checked as they are typed, the other edits when they are left.
    auto edit = [&](int id, QWidget* parent) {
        // 1506, 1572 and 1573 are CEntryEdits. Their check returns true while a read is under way;
        // otherwise it reads all three edits. The colour components are plain edits handled by
        // OnColourEdited.
        QLineEdit* e = nullptr;
        if (id == 1506 || id == 1572 || id == 1573) {
            auto* entry = new CEntryEdit(parent);
            entry->SetCheck([this] { return m_busy || ReadEdits(); });
            e = entry;
        } else {
            e = new QLineEdit(parent);
        }
        e->setObjectName(ControlName("edit", id));
        e->setFixedWidth(64);
        m_edits[id] = e;
        return e;
    };

    QCheckBox* create = check(1498, "時空間パターンを作成する。", this);
    QCheckBox* profile = check(1503, "ボックスの高さ方向に平均 （プロファイル）", this);
    check(1504, "ボックスを動かす（□　Cell_xxxxxxを１つチェック）", this);

    auto* direction = new QGroupBox(QString::fromUtf8("ビットマップの配置方向"), this);
    m_down = new QRadioButton(QString::fromUtf8("上から下へ"), direction);
    m_down->setObjectName(QStringLiteral("radio1499"));
    m_across = new QRadioButton(QString::fromUtf8("左から右へ"), direction);
    m_across->setObjectName(QStringLiteral("radio1500"));
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_down);
    directionLayout->addWidget(m_across);

    auto* fft = new QGroupBox(QString::fromUtf8("２次元FFT対応"), this);
    QCheckBox* block = check(1569, "時間軸をブロック化する", fft);
    QCheckBox* regrid = check(1571, "空間軸を刻み直す", fft);
    auto* fftGrid = new QGridLayout(fft);
    fftGrid->addWidget(block, 0, 0);
    fftGrid->addWidget(edit(1572, fft), 0, 1);
    fftGrid->addWidget(new QLabel(QStringLiteral("frames"), fft), 0, 2);
    fftGrid->addWidget(regrid, 1, 0);
    fftGrid->addWidget(edit(1573, fft), 1, 1);
    fftGrid->addWidget(new QLabel(QStringLiteral("pxels"), fft), 1, 2);

    QCheckBox* dividers = check(1505, "ビットマップの間に仕切り線を入れる。", this);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(new QLabel(QString::fromUtf8("仕切り線巾："), this));
    widthRow->addWidget(edit(1506, this));
    widthRow->addWidget(new QLabel(QStringLiteral("pixels"), this));
    widthRow->addStretch(1);

    auto* colour = new QGroupBox(QString::fromUtf8("仕切り線の色"), this);
    m_rgb = new QRadioButton(QStringLiteral("RGB"), colour);
    m_rgb->setObjectName(QStringLiteral("radio1099"));
    m_mono = new QRadioButton(QStringLiteral("Mono"), colour);
    m_mono->setObjectName(QStringLiteral("radio1100"));
    m_swatch = new CColourSwatch(colour);
    m_swatch->setObjectName(QStringLiteral("swatch1092"));
    auto* colourGrid = new QGridLayout(colour);
    colourGrid->addWidget(m_rgb, 0, 0);
    colourGrid->addWidget(m_mono, 1, 0);
    // Each row gives a colour edit's id, the id of its up-down control, and its label; the four
    // rows become grid rows 0 to 3.
    struct Component {
        int id, spin;
        const char* label;
    } components[] = {
        {1096, 1103, "R :"}, {1097, 1104, "G :"}, {1098, 1105, "B :"}, {1102, 1106, "Gray :"}};
    int row = 0;
    for (const Component& c : components) {
        colourGrid->addWidget(new QLabel(QString::fromUtf8(c.label), colour), row, 1);
        QLineEdit* e = edit(c.id, colour);
        // The up-down control steps its edit between 0 and 255. Both a keystroke and a step go to
        // OnColourEdited, so the swatch follows either one at once.
        auto* spin = new CUpDown(e, colour);
        spin->setObjectName(ControlName("spin", c.spin));
        spin->SetRange(0, 255);
        m_spins[c.id] = spin;
        auto* cell = new QHBoxLayout;
        cell->setSpacing(1);
        cell->addWidget(e);
        cell->addWidget(spin);
        colourGrid->addLayout(cell, row, 2);
        const int id = c.id;
        connect(e, &QLineEdit::textEdited, this, [this, id] { OnColourEdited(id); });
        connect(spin, &CUpDown::Stepped, this, [this, id] { OnColourEdited(id); });
        ++row;
    }
    // The swatch spans all four component rows in column 3.
    colourGrid->addWidget(m_swatch, 0, 3, 4, 1);

    QDialogButtonBox* buttons = OkCancel(this, "OK");
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogBitmapArrange::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialogBitmapArrange::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(create);
    layout->addWidget(profile);
    layout->addWidget(m_checks[1504]);
    layout->addWidget(direction);
    layout->addWidget(fft);
    layout->addWidget(dividers);
    layout->addLayout(widthRow);
    layout->addWidget(colour);
    layout->addWidget(buttons);

    // These four checks change which controls are enabled. It reads the checks and the edits (a
    // refused edit keeps its old value), then recomputes the enabling, which also shows the
    // values.
    auto enabling = [this] {
        if (m_busy)
            return;
        ReadChecks();
        ReadEdits();
        UpdateEnables();
    };
    for (QCheckBox* c : {create, dividers, block, regrid})
        connect(c, &QCheckBox::clicked, this, enabling);
    // The profile check changes no enabling, so it is only read.
    connect(profile, &QCheckBox::clicked, this, [this] { ReadChecks(); });
    // The colour kind changes the swatch colour, so a radio click reads the checks and then shows
    // the result.
    for (QRadioButton* r : {m_rgb, m_mono})
        connect(r, &QRadioButton::clicked, this, [this] {
            ReadChecks();
            Show();
        });
    connect(m_swatch, &CColourSwatch::Picked, this, &CDialogBitmapArrange::PickColour);
    // Fills the controls from the rules, then sets the enabling.
    Show();
    UpdateEnables();
}

CDialogBitmapArrange::~CDialogBitmapArrange()
{
    DisconnectChildren(this);
}

// Writes every pattern and divider value into the controls. The swatch colours come from the
// rules, which depend on the colour kind.
void CDialogBitmapArrange::Show()
{
    const CPatternSettings& p = m_rules.pattern;
    const CDividerValues& d = m_rules.divider;
    m_checks[1498]->setChecked(p.createPattern != 0);
    m_checks[1503]->setChecked(p.averageProfile != 0);
    m_checks[1504]->setChecked(p.moveBox != 0);
    (p.direction == 0 ? m_down : m_across)->setChecked(true);
    m_checks[1569]->setChecked(p.blockTime != 0);
    m_checks[1571]->setChecked(p.regridSpace != 0);
    SetText(m_edits[1572], p.blockFrames);
    SetText(m_edits[1573], p.regridPixels);
    m_checks[1505]->setChecked(d.dividers != 0);
    SetText(m_edits[1506], d.width);
    (d.colorKind == 0 ? m_rgb : m_mono)->setChecked(true);
    SetText(m_edits[1096], d.red);
    SetText(m_edits[1097], d.green);
    SetText(m_edits[1098], d.blue);
    SetText(m_edits[1102], d.grey);
    m_swatch->SetColours(m_rules.SwatchColor(), m_rules.SwatchTextColor());
}

// Each check or radio becomes 0 or 1 in m_rules. Direction is 1 only when m_across is checked, and
// colour kind is 0 only when m_rgb is checked. TakeRead then copies the pattern into the program's
// settings at once.
void CDialogBitmapArrange::ReadChecks()
{
    CPatternSettings& p = m_rules.pattern;
    p.createPattern = m_checks[1498]->isChecked() ? 1 : 0;
    p.averageProfile = m_checks[1503]->isChecked() ? 1 : 0;
    p.moveBox = m_checks[1504]->isChecked() ? 1 : 0;
    p.direction = m_across->isChecked() ? 1 : 0;
    p.blockTime = m_checks[1569]->isChecked() ? 1 : 0;
    p.regridSpace = m_checks[1571]->isChecked() ? 1 : 0;
    m_rules.divider.dividers = m_checks[1505]->isChecked() ? 1 : 0;
    m_rules.divider.colorKind = m_rgb->isChecked() ? 0 : 1;
    TakeRead();
}

// Reads the three entry edits into copies and commits only those three fields, and only when all
// of them pass. Block frames must lie in 2..65536, regrid pixels in 32..65536 and divider width in
// 0..32000. m_busy keeps the nested check of another CEntryEdit from reading again.
bool CDialogBitmapArrange::ReadEdits()
{
    CPatternSettings p = m_rules.pattern;
    CDividerValues d = m_rules.divider;
    m_busy = true;
    const bool ok = ReadIntEdit(m_edits[1572], 2, 65536, p.blockFrames) &&
                    ReadIntEdit(m_edits[1573], 32, 65536, p.regridPixels) &&
                    ReadIntEdit(m_edits[1506], 0, 32000, d.width);
    m_busy = false;
    if (ok) {
        m_rules.pattern.blockFrames = p.blockFrames;
        m_rules.pattern.regridPixels = p.regridPixels;
        m_rules.divider.width = d.width;
        TakeRead();
    }
    return ok;
}

void CDialogBitmapArrange::TakeRead()
{
    // The pattern settings are the program's, not the dialog's: what a click has read stays,
    // and ｷｬﾝｾﾙ clears only what would make a pattern.
    thePatternSettings = m_rules.pattern;
}

// One rule, DirectionEnabled, governs both direction radios and the divider and block-time checks;
// the four colour edits, their up-downs, the swatch and both radios follow DividerColourEnabled.
void CDialogBitmapArrange::UpdateEnables()
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_down, m_across, m_checks[1505], m_checks[1569]})
        w->setEnabled(m_rules.DirectionEnabled());
    const bool colour = m_rules.DividerColourEnabled();
    for (int id : {1096, 1097, 1098, 1102}) {
        m_edits[id]->setEnabled(colour);
        m_spins[id]->setEnabled(colour);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_swatch, m_rgb, m_mono})
        w->setEnabled(colour);
    m_edits[1572]->setEnabled(m_rules.BlockFramesEnabled());
    m_edits[1573]->setEnabled(m_rules.RegridPixelsEnabled());
    m_checks[1504]->setEnabled(m_rules.MoveBoxEnabled());
    Show();
    update();
}

// Parses the edit's text through ColourComponent and stores the result in the divider even when it
// was clamped. A clamped entry raises a warning, then Show rewrites the edit with the stored
// value. The swatch is recoloured in every case.
void CDialogBitmapArrange::OnColourEdited(int id)
{
    bool clamped = false;
    const int value =
        CBitmapArrangeRules::ColourComponent(m_edits[id]->text().toStdString(), clamped);
    CDividerValues& d = m_rules.divider;
    // Ids 1096, 1097 and 1098 pick red, green and blue; any other id picks grey.
    int& component = id == 1096 ? d.red : id == 1097 ? d.green : id == 1098 ? d.blue : d.grey;
    component = value;
    if (clamped) {
        platform::MessageBox(kColourRangeMessage, platform::kAppCaption, platform::Icon::Warning);
        Show();
        // The field shows the value it was held to, ready to be typed over.
        ReturnToEntry(m_edits[id]);
    }
    m_swatch->SetColours(m_rules.SwatchColor(), m_rules.SwatchTextColor());
}

// Reads only the checks, then moves the keyboard to OK before the modal chooser opens, so focus
// returning to the swatch cannot emit Picked again. The custom colours are arranged for mono when
// colorKind is 1. m_busy is held while the chooser is open.
void CDialogBitmapArrange::PickColour()
{
    if (m_busy)
        return;
    ReadChecks();
    if (QWidget* ok = findChild<QWidget*>(QStringLiteral("IDOK")))
        ok->setFocus();
    CustomColors custom = ArrangeCustomColors(m_rules.divider.colorKind == 1);
    m_busy = true;
    const COLORREF chosen = ChooseColorWithCustom(custom, m_rules.SwatchColor());
    m_busy = false;
    m_rules.TakeChosenColor(chosen);
    Show();
}

// Accepts only when every entry edit takes its text and the three values read. The checks are read
// first, and the final pattern is copied to the program's settings.
void CDialogBitmapArrange::OnOk()
{
    if (!CEntryEdit::EntriesTaken(this))
        return;
    ReadChecks();
    if (!ReadEdits())
        return;
    thePatternSettings = m_rules.pattern;
    accept();
}

// Cancel works on the program's settings rather than m_rules, because every read has already
// copied the pattern there.
void CDialogBitmapArrange::reject()
{
    CBitmapArrangeRules::Cancel(thePatternSettings);
    QDialog::reject();
}

// ---- 273

CDialogArrangeOptions::CDialogArrangeOptions(QWidget* parent) : QDialog(parent)
{
    // A radio's button id within its group is its position in the list, not its control id, and it
    // is placed at row i / columns and column i % columns. For the nine alignment radios in three
    // columns, id = row * 3 + column; 1517 is at i = 4, which is row 1, column 1.
    setWindowTitle(QString::fromUtf8("配置のオプション"));
    auto group = [&](const char* title, std::initializer_list<std::pair<int, const char*>> radios,
                     int columns, QButtonGroup*& buttons) {
        auto* box = new QGroupBox(QString::fromUtf8(title), this);
        auto* grid = new QGridLayout(box);
        buttons = new QButtonGroup(box);
        int i = 0;
        for (const auto& [id, text] : radios) {
            auto* r = new QRadioButton(QString::fromUtf8(text), box);
            r->setObjectName(ControlName("radio", id));
            m_radios[id] = r;
            buttons->addButton(r, i);
            grid->addWidget(r, i / columns, i % columns);
            ++i;
        }
        return box;
    };
    QGroupBox* reference =
        group("基準", {{1511, "基準線（１→２：　Ｘ軸）"}, {1512, "絶対座標（左下：原点）"}}, 1,
              m_reference);
    QGroupBox* scaling = group("スケーリング", {{1415, "実寸"}, {1414, "ピクセル"}}, 1, m_scaling);
    QGroupBox* align = group("画像位置あわせ基準点",
                             {{1513, "左上"},
                              {1514, "中上"},
                              {1515, "右上"},
                              {1516, "左中"},
                              {1517, "中心"},
                              {1518, "右中"},
                              {1519, "左下"},
                              {1520, "中下"},
                              {1521, "右下"}},
                             3, m_align);
    QDialogButtonBox* buttons = OkCancel(this, "次へ>>");
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogArrangeOptions::OnNext);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(reference);
    top->addWidget(scaling);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(align);
    layout->addWidget(buttons);
}

void CDialogArrangeOptions::showEvent(QShowEvent* event)
{
    // Reference and scaling are stored as button positions. The alignment point becomes vertical *
    // 3 + horizontal; for example, vertical 2 and horizontal 0 select button 6, the radio in row
    // 2, column 0.
    m_reference->button(m_options.reference)->setChecked(true);
    m_scaling->button(m_options.scaling)->setChecked(true);
    m_align
        ->button(AlignmentOf(m_options.alignPoint).vertical * 3 +
                 AlignmentOf(m_options.alignPoint).horizontal)
        ->setChecked(true);
    QDialog::showEvent(event);
}

// Stores the checked position of each group, then ends the dialog as accepted through
// CEntryEdit::EndDialog.
void CDialogArrangeOptions::OnNext()
{
    m_options.reference = m_reference->checkedId();
    m_options.scaling = m_scaling->checkedId();
    m_options.alignPoint = m_align->checkedId();
    CEntryEdit::EndDialog(this, QDialog::Accepted);
}
