/*
 * Builds the batch run's two windows. CDialogBatchProgress drives a CBatchRunner. Run registers a
 * stop in RunStops, fences input and calls Begin, then a single-shot timer calls Tick, which calls
 * Step once per file and re-arms itself until Step returns false. Finish stops the timer, detaches
 * the runner, drops the fence, hides the window and calls `done`, while the runner reports through
 * the IBatchProgress methods. CFileDialogConv adds a settings page to CFileDialogEx whose controls
 * are kept by numeric id in m_controls: ShowValues writes m_s and the global settings into them,
 * TakeValues reads them back, and the check and edit handlers take every value, apply m_s's rule,
 * then let UpdateEnabling re-enable and re-show everything.
 */
#include "browser/ui/BatchDialogs.h"

#include "browser/BatchConvert.h"

#include "image/ProcessSettings.h"
#include "platform/FieldCheck.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "widgets/ui/EntryEdit.h"
#include "widgets/ui/RunInputFence.h"
#include "widgets/ui/TemplateSize.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <climits>

// ---------------------------------------------------------------------------------------------
// CDialogBatchProgress

CDialogBatchProgress::CDialogBatchProgress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BatchProgress"));
    setWindowTitle(QString::fromUtf8("イメージファイルを変換中です。"));
    auto* layout = new QVBoxLayout(this);
    m_input = new QLabel(QStringLiteral("Input"), this);
    m_output = new QLabel(QStringLiteral("Output"), this);
    for (QLabel* label : {m_input, m_output}) {
        // Plain text, so that a file name is shown as typed and never read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(360);
        ShowShortened(*label, label->text());
    }
    layout->addWidget(m_input);
    layout->addWidget(new QLabel(QString::fromUtf8("↓"), this), 0, Qt::AlignHCenter);
    layout->addWidget(m_output);
    m_bar = new QProgressBar(this);
    // 0..100 matches ShowPercent, which hands the bar the percentage cut to an int.
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    auto* row = new QHBoxLayout;
    // Placeholder text that stays until the runner's first ShowPercent.
    m_percent = new QLabel(QStringLiteral("n / mmm"), this);
    row->addWidget(m_percent, 1);
    m_abort = new QPushButton(QString::fromUtf8("中止"), this);
    m_abort->setObjectName(QStringLiteral("Abort"));
    // Without auto-default the abort button never becomes the dialog's default button, so Enter
    // cannot end the run by accident.
    m_abort->setAutoDefault(false);
    row->addWidget(m_abort);
    layout->addLayout(row);
    connect(m_abort, &QPushButton::clicked, this, &CDialogBatchProgress::OnAbort);
    m_timer = new QTimer(this);
    // Single shot: each Tick re-arms the timer with its own wait, so ticks never overlap and the
    // pacing is measured again for every file.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CDialogBatchProgress::Tick);
}

CDialogBatchProgress::~CDialogBatchProgress() = default;

void CDialogBatchProgress::Run(CBatchRunner& runner, std::function<void()> done)
{
    // A second Run while one is going is ignored, and its `done` is never called.
    if (m_pRunner)
        return;
    m_pRunner = &runner;
    m_done = std::move(done);
    // The registration lives in m_runStop until Finish moves it out; the program's close reaches
    // the run through OnAbort, like the 中止 button.
    m_runStop = RunStops().Add([this] { OnAbort(); });
    // Not modal: the main window's close and its menu's end of the program stay with the user
    // and end the run first.
    auto* main = parentWidget() ? qobject_cast<QMainWindow*>(parentWidget()->window()) : nullptr;
    m_fence = std::make_unique<CRunInputFence>(
        *this, main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr);
    // Set before Begin, so that every progress call the runner makes reaches this window from the
    // start.
    runner.m_pProgress = this;
    // When Begin fails, End still runs and Finish still calls `done`, so the caller always hears
    // of the end.
    if (!runner.Begin()) {
        runner.End();
        Finish();
        return;
    }
    m_last.start();
    // A zero wait runs the first step once control is back in the event loop, not inside Run.
    m_timer->start(0);
}

void CDialogBatchProgress::Stop()
{
    if (!m_pRunner)
        return;
    // Unlike OnAbort, the run ends here and now: End is called at once instead of on a later tick.
    m_pRunner->OnAbort();
    m_pRunner->End();
    Finish();
}

void CDialogBatchProgress::Tick()
{
    // A tick already queued when Finish ran finds no runner and does nothing.
    if (!m_pRunner)
        return;
    // Restarted before Step, so that elapsed() below is the time this file's step took.
    m_last.restart();
    if (!m_pRunner->Step()) {
        Finish();
        return;
    }
    // The next file once the pacing time has passed since this one began; the event loop
    // serves the window (and the abort button) in between.
    // The rows of a file measured in its frames follow each other at once.
    const int pacing = m_pRunner->InFrameRun() ? 0 : m_nPacingMs;
    // Example: pacing 17 ms and a step of 5 ms give a wait of 12 ms; a step of 30 ms gives -13,
    // clamped to 0.
    const int wait = std::max<qint64>(0, pacing - m_last.elapsed());
    m_timer->start(wait);
}

void CDialogBatchProgress::Finish()
{
    // No tick may reach the runner after it is detached.
    m_timer->stop();
    if (m_pRunner)
        m_pRunner->m_pProgress = nullptr;
    m_pRunner = nullptr;
    // Dropping the fence gives the other windows their input back.
    m_fence.reset();
    hide();
    // The end is told once `done` has put back what the run changed; a run `done` starts
    // registers anew.
    CRunStops::Registration ended = std::move(m_runStop);
    if (auto done = std::move(m_done)) {
        // Emptied explicitly, since a moved-from std::function is left in an unspecified state; a
        // Run inside `done` stores its own callback here.
        m_done = nullptr;
        done();
    }
}

void CDialogBatchProgress::OnAbort()
{
    // Only passes the request on; the dialog counts as running until a Tick's Step returns false
    // or Stop is called.
    if (m_pRunner)
        m_pRunner->OnAbort();
}

void CDialogBatchProgress::closeEvent(QCloseEvent* event)
{
    // While a run goes, closing the window is refused, so that it cannot be hidden with the runner
    // still attached.
    if (m_pRunner)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CDialogBatchProgress::Open(const std::string& caption)
{
    // Resets the labels and the bar left over from a previous run before showing the window.
    setWindowTitle(QString::fromStdString(caption));
    ShowShortened(*m_input, QStringLiteral("Input"));
    ShowShortened(*m_output, QStringLiteral("Output"));
    m_bar->setValue(0);
    // Sized first, so that the centring below uses the new width and height.
    adjustSize();
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Centred on the available area: a 400-pixel-wide dialog on an area 1920 wide starting at
        // x 0 goes to x 760.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
    raise();
}

void CDialogBatchProgress::ShowInput(const std::string& name)
{
    ShowShortened(*m_input, QString::fromStdString("Input file : " + name));
}

void CDialogBatchProgress::ShowOutput(const std::string& name)
{
    ShowShortened(*m_output, QString::fromStdString("Output file : " + name));
}

void CDialogBatchProgress::ShowPercent(double percent)
{
    // "%4.1f" gives "37.5 %" for 37.46 and " 5.0 %" for 5.
    m_percent->setText(QString::fromStdString(platform::Format("%4.1f %%", percent)));
    // The bar takes the truncated value: 37.46 shows as 37.
    m_bar->setValue(static_cast<int>(percent));
}

void CDialogBatchProgress::Close()
{
    // Only hides; the runner and the timer are left as they are.
    hide();
}

// ---------------------------------------------------------------------------------------------
// CFileDialogConv

namespace {

// Adds a radio whose group id is `value`: checkedId() returns it to TakeValues and button(value)
// finds it in ShowValues. The object name "c<id>" and the map entry let Control(id) reach it.
QRadioButton* AddRadio(QButtonGroup* group, int id, const char* text, QWidget* parent,
                       std::map<int, QWidget*>& controls, int value)
{
    auto* radio = new QRadioButton(QString::fromUtf8(text), parent);
    radio->setObjectName(QStringLiteral("c%1").arg(id));
    group->addButton(radio, value);
    controls[id] = radio;
    return radio;
}

}  // namespace

CFileDialogConv::CFileDialogConv(const QString& fileName, int filterIndex, QWidget* parent,
                                 std::vector<std::string>* history)
    : CFileDialogEx(0, QStringLiteral("bmp"), fileName, Mode::Save, kConvFilter, parent, history,
                    QString::fromUtf8("実行(&S)"))
{
    setWindowTitle(QString::fromUtf8("保存先ディレクトリを開く。先頭ファイル名指定"));
    SetFilterIndex(filterIndex);
    // The page of settings is built beside the file list and added to the base dialog's grid
    // further down.
    m_bReplaceExtension = 1;

    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ConvSettings"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 0, 0, 0);

    // 軌跡
    auto* trail = new QGroupBox(QString::fromUtf8("軌跡"), page);
    auto* trailGrid = new QGridLayout(trail);
    trailGrid->addWidget(AddCheck(1206, "明るい物体"), 0, 0);
    trailGrid->addWidget(AddCheck(1207, "暗い物体"), 0, 1);
    trailGrid->addWidget(AddCheck(1578, "RGB"), 0, 2);
    trailGrid->addWidget(AddCheck(1208, "齣区切"), 1, 0);
    auto* division = new QHBoxLayout;
    division->addWidget(AddEdit(1442, 40));
    division->addWidget(new QLabel(QString::fromUtf8("齣"), trail));
    trailGrid->addLayout(division, 1, 1);
    trailGrid->addWidget(AddCheck(1209, "区切毎に出力"), 1, 2);
    m_startColour = new QButtonGroup(this);
    m_endColour = new QButtonGroup(this);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(AddCheck(1564, "スタートにマーク"));
    // The four start colours take values 0..3, the range to which ShowValues clamps
    // MarkStartColor.
    for (auto [id, text, value] :
         {std::tuple{1565, "R", 0}, {1566, "G", 1}, {1568, "B", 2}, {1570, "W", 3}})
        startRow->addWidget(AddRadio(m_startColour, id, text, trail, m_controls, value));
    trailGrid->addLayout(startRow, 2, 0, 1, 3);
    auto* endRow = new QHBoxLayout;
    endRow->addWidget(AddCheck(1567, "終端にマーク"));
    // The end colours repeat the start colours' values 0..3 for MarkEndColor.
    for (auto [id, text, value] :
         {std::tuple{1569, "R", 0}, {1571, "G", 1}, {1572, "B", 2}, {1573, "W", 3}})
        endRow->addWidget(AddRadio(m_endColour, id, text, trail, m_controls, value));
    trailGrid->addLayout(endRow, 3, 0, 1, 3);
    auto* threshold = new QHBoxLayout;
    threshold->addWidget(new QLabel(QString::fromUtf8("マーク閾値"), trail));
    threshold->addWidget(AddEdit(1534, 48));
    threshold->addWidget(new QLabel(QStringLiteral("%"), trail));
    threshold->addStretch(1);
    trailGrid->addLayout(threshold, 4, 0, 1, 3);
    pageLayout->addWidget(trail);

    // 画像ロード時オプション
    auto* load = new QGroupBox(QString::fromUtf8("画像ロード時オプション"), page);
    auto* loadGrid = new QGridLayout(load);
    loadGrid->addWidget(AddCheck(1144, "輝度変換"), 0, 0);
    loadGrid->addWidget(AddCheck(1177, "反転"), 0, 1);
    loadGrid->addWidget(AddCheck(1145, "モノクロ化"), 0, 2);
    m_widthRescale = new QComboBox(load);
    m_widthRescale->setObjectName(QStringLiteral("c1404"));
    // Each entry's index is the value stored in m_s.m_nWidthRescale.
    for (int i = 0; i < kWidthRescaleCount; ++i)
        m_widthRescale->addItem(QString::fromUtf8(WidthRescaleText(i)));
    m_controls[1404] = m_widthRescale;
    loadGrid->addWidget(m_widthRescale, 1, 0, 1, 3);
    loadGrid->addWidget(AddCheck(1256, "トリミング＆配置"), 2, 0);
    loadGrid->addWidget(AddCheck(1510, "配置データをファイルから読み込む"), 2, 1, 1, 2);
    loadGrid->addWidget(AddCheck(1113, "Box 切り出し"), 3, 0);
    loadGrid->addWidget(AddCheck(1257, "表示図形描画"), 3, 1);
    auto* background = new QHBoxLayout;
    background->addWidget(AddCheck(1297, "背景減算"));
    background->addWidget(new QLabel(QStringLiteral("base"), load));
    background->addWidget(AddEdit(1533, 48));
    background->addStretch(1);
    loadGrid->addLayout(background, 4, 0, 1, 3);
    loadGrid->addWidget(AddCheck(1227, "Field 1 を次の Frame のそれで置き換える。DIG98 対策"), 5, 0,
                        1, 3);
    loadGrid->addWidget(AddCheck(1252, "フィールド分離"), 6, 0);
    m_fieldOrder = new QButtonGroup(this);
    m_fieldMode = new QButtonGroup(this);
    loadGrid->addWidget(AddRadio(m_fieldOrder, 1459, "Fld_1 --> Fld_2", load, m_controls, 0), 6, 1);
    loadGrid->addWidget(AddRadio(m_fieldOrder, 1460, "Fld_2 --> Fld_1", load, m_controls, 1), 6, 2);
    loadGrid->addWidget(AddRadio(m_fieldMode, 1461, "フレーム", load, m_controls, 0), 7, 1);
    loadGrid->addWidget(AddRadio(m_fieldMode, 1462, "フィールド間調節 ", load, m_controls, 1), 7,
                        2);
    pageLayout->addWidget(load);

    // 範囲指定・間引き
    auto* range = new QGroupBox(QString::fromUtf8("範囲指定・間引き"), page);
    auto* rangeGrid = new QGridLayout(range);
    // Filled with the input frame count when the dialog is first shown.
    m_inputFrames = new QLabel(range);
    m_inputFrames->setObjectName(QStringLiteral("c1146"));
    m_controls[1146] = m_inputFrames;
    rangeGrid->addWidget(m_inputFrames, 0, 0, 1, 4);
    rangeGrid->addWidget(new QLabel(QString::fromUtf8("範囲："), range), 1, 0);
    rangeGrid->addWidget(AddEdit(1291), 1, 1);
    rangeGrid->addWidget(new QLabel(QString::fromUtf8("～"), range), 1, 2);
    rangeGrid->addWidget(AddEdit(1441), 1, 3);
    rangeGrid->addWidget(new QLabel(QString::fromUtf8("間隔："), range), 2, 0);
    rangeGrid->addWidget(AddEdit(1246), 2, 1);
    rangeGrid->addWidget(new QLabel(QString::fromUtf8("齣数："), range), 2, 2);
    rangeGrid->addWidget(AddEdit(1248), 2, 3);
    pageLayout->addWidget(range);

    // 同名のファイル and TIFF format
    auto* lower = new QHBoxLayout;
    auto* exist = new QGroupBox(QString::fromUtf8("同名のファイルがすでにあった場合には"), page);
    auto* existLayout = new QVBoxLayout(exist);
    // Values 0..2 become m_s.m_nExistPolicy.
    m_exist = new QButtonGroup(this);
    existLayout->addWidget(AddRadio(m_exist, 1154, "すべて上書き", exist, m_controls, 0));
    existLayout->addWidget(AddRadio(m_exist, 1155, "その時点でお伺い", exist, m_controls, 1));
    existLayout->addWidget(AddRadio(m_exist, 1156, "中止する", exist, m_controls, 2));
    lower->addWidget(exist, 1);
    auto* tiff = new QGroupBox(QStringLiteral("TIFF format"), page);
    auto* tiffLayout = new QVBoxLayout(tiff);
    // Value 0 or 1 becomes m_s.m_nTiffOrder.
    m_tiff = new QButtonGroup(this);
    tiffLayout->addWidget(AddRadio(m_tiff, 1201, "Windows", tiff, m_controls, 0));
    tiffLayout->addWidget(AddRadio(m_tiff, 1202, "Mac", tiff, m_controls, 1));
    tiffLayout->addStretch(1);
    lower->addWidget(tiff);
    pageLayout->addLayout(lower);
    auto* note =
        new QLabel(QString::fromUtf8(
                       "  Output files の先頭ファイル名を\n      XXX_nnnnn.bmp  Separator:  < _ > "
                       "or < - > \n　の形式で入力， どれかを省略すると，\n　ゾルベル君が適当に"
                       "考える。"),
                   page);
    note->setObjectName(QStringLiteral("c1147"));
    pageLayout->addWidget(note);
    pageLayout->addStretch(1);

    // The page is added only when the base dialog's layout is a grid: a new column to its right,
    // spanning all of its rows.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(page, 0, grid->columnCount(), grid->rowCount(), 1);

    // Only these checks run a rule when clicked; the other checks are read only by TakeValues.
    for (int id : {1145, 1206, 1207, 1208, 1227, 1252, 1256, 1297})
        connect(Check(id), &QCheckBox::clicked, this, [this, id] { OnCheck(id); });
    // Each of these edits calls OnEdit as its check; 1533 has none and is read only by TakeValues.
    for (int id : {1246, 1248, 1291, 1441, 1442, 1534})
        static_cast<CEntryEdit*>(Edit(id))->SetCheck([this, id] { return OnEdit(id); });
    // Field order and mode are taken into m_s at once, with no enabling rule run.
    connect(m_fieldOrder, &QButtonGroup::idClicked, this, [this](int) { TakeValues(); });
    connect(m_fieldMode, &QButtonGroup::idClicked, this, [this](int) { TakeValues(); });
}

QCheckBox* CFileDialogConv::AddCheck(int id, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), this);
    // "c<id>" is the name by which tests find a control.
    box->setObjectName(QStringLiteral("c%1").arg(id));
    m_controls[id] = box;
    return box;
}

QLineEdit* CFileDialogConv::AddEdit(int id, int width)
{
    auto* edit = new CEntryEdit(this);
    edit->setObjectName(QStringLiteral("c%1").arg(id));
    // The width is that of the text room plus 24 pixels: 40 gives a maximum of 64.
    edit->setMaximumWidth(width + 24);
    m_controls[id] = edit;
    return edit;
}

// Null for an id with no control; Check and Edit are also null when the control is of another
// type.
QWidget* CFileDialogConv::Control(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QCheckBox* CFileDialogConv::Check(int id) const
{
    return qobject_cast<QCheckBox*>(Control(id));
}

QLineEdit* CFileDialogConv::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(Control(id));
}

void CFileDialogConv::showEvent(QShowEvent* event)
{
    CFileDialogEx::showEvent(event);
    // The values are set up on the first showing only; a later show keeps what the user did.
    if (m_bInitDone)
        return;
    m_bInitDone = true;
    // The frame count comes from m_s, which the caller presets before exec().
    m_inputFrames->setText(
        QString::fromStdString(platform::Format(kInputFramesFormat, m_s.m_nInputFrames)));
    // Field splitting is cleared unless monochrome is on.
    if (!m_s.m_bMonochrome)
        m_s.m_bFieldSplit = 0;
    // "表示図形描画" can be ticked only when the document shows figures.
    Control(1257)->setEnabled(m_bFigureDisplay != 0);
    // Every opening offers "すべて上書き"; OK takes the choice made this time.
    m_exist->button(0)->setChecked(true);
    // The values are shown first, the trail rule then adjusts m_s, and UpdateEnabling shows the
    // result again.
    ShowValues();
    m_s.EnableByTrail();
    UpdateEnabling();
}

void CFileDialogConv::ShowValues()
{
    // Any nonzero member ticks its box.
    const auto setCheck = [this](int id, int value) { Check(id)->setChecked(value != 0); };
    setCheck(1206, m_s.m_bBrightTrail);
    setCheck(1207, m_s.m_bDarkTrail);
    setCheck(1208, m_s.m_bDivision);
    setCheck(1209, m_s.m_bOutputEachDivision);
    setCheck(1144, m_s.m_bBrightness);
    setCheck(1177, m_s.m_bInvert);
    setCheck(1145, m_s.m_bMonochrome);
    setCheck(1256, m_s.m_bTrimming);
    setCheck(1113, m_s.m_bBoxCutOut);
    setCheck(1227, m_s.m_bReplaceField1);
    setCheck(1252, m_s.m_bFieldSplit);
    setCheck(1510, m_s.m_bLoadArrangement);
    setCheck(1297, theProcessSettings.SubtractBackground);
    setCheck(1564, theProcessSettings.MarkStart);
    setCheck(1567, theProcessSettings.MarkEnd);
    setCheck(1257, theConversionOptions.DrawShownFigures);
    setCheck(1578, theProcessSettings.ColorCoding);
    const auto setInt = [this](int id, int value) { Edit(id)->setText(QString::number(value)); };
    setInt(1246, m_s.m_nStep);
    setInt(1291, m_s.m_nFirstFrame);
    setInt(1248, m_s.m_nFrameCount);
    setInt(1441, m_s.m_nLastFrame);
    setInt(1442, m_s.m_nFramesPerDivision);
    // The threshold below goes through MarkThresholdText instead of QString::number.
    setInt(1533, theProcessSettings.SubtractBase);
    // As the data exchange writes a double, so that taking it back keeps the value.
    Edit(1534)->setText(
        QString::fromStdString(MarkThresholdText(theProcessSettings.MarkThreshold)));
    // An index outside the list picks its first or last entry.
    m_widthRescale->setCurrentIndex(std::clamp(m_s.m_nWidthRescale, 0, kWidthRescaleCount - 1));
    // Any nonzero member picks button 1.
    if (QAbstractButton* b = m_tiff->button(m_s.m_nTiffOrder ? 1 : 0))
        b->setChecked(true);
    if (QAbstractButton* b = m_fieldOrder->button(m_s.m_nFieldOrder ? 1 : 0))
        b->setChecked(true);
    if (QAbstractButton* b = m_fieldMode->button(m_s.m_nFieldMode ? 1 : 0))
        b->setChecked(true);
    // Clamped, so that a stored 5 selects "W" and -1 selects "R".
    if (QAbstractButton* b =
            m_startColour->button(std::clamp(theProcessSettings.MarkStartColor, 0, 3)))
        b->setChecked(true);
    if (QAbstractButton* b = m_endColour->button(std::clamp(theProcessSettings.MarkEndColor, 0, 3)))
        b->setChecked(true);
}

int CFileDialogConv::TakeValues()
{
    // Ticked boxes are stored as 1, clear ones as 0.
    const auto check = [this](int id) { return Check(id)->isChecked() ? 1 : 0; };
    m_s.m_bBrightTrail = check(1206);
    m_s.m_bDarkTrail = check(1207);
    m_s.m_bDivision = check(1208);
    m_s.m_bOutputEachDivision = check(1209);
    m_s.m_bBrightness = check(1144);
    m_s.m_bInvert = check(1177);
    m_s.m_bMonochrome = check(1145);
    m_s.m_bTrimming = check(1256);
    m_s.m_bBoxCutOut = check(1113);
    m_s.m_bReplaceField1 = check(1227);
    m_s.m_bFieldSplit = check(1252);
    m_s.m_bLoadArrangement = check(1510);
    theProcessSettings.SubtractBackground = check(1297);
    theProcessSettings.MarkStart = check(1564);
    theProcessSettings.MarkEnd = check(1567);
    theConversionOptions.DrawShownFigures = check(1257);
    theProcessSettings.ColorCoding = check(1578);
    // A non-number keeps the value the member had; the first such edit is returned.
    int refused = 0;
    const auto take = [this, &refused](int id, int& value) {
        if (std::optional<int> v = platform::ParseInt(Edit(id)->text().toStdString()))
            value = *v;
        else if (!refused)
            refused = id;
    };
    take(1246, m_s.m_nStep);
    take(1291, m_s.m_nFirstFrame);
    take(1248, m_s.m_nFrameCount);
    take(1441, m_s.m_nLastFrame);
    take(1442, m_s.m_nFramesPerDivision);
    // Taken through a local so that it is clamped before being stored: a typed -5 becomes 0.
    int base = theProcessSettings.SubtractBase;
    take(1533, base);
    theProcessSettings.SubtractBase = std::clamp(base, 0, SubtractBaseMaximum());
    m_s.m_nWidthRescale = m_widthRescale->currentIndex();
    // checkedId() is -1 when no button in the group is checked; that is stored as 0.
    m_s.m_nExistPolicy = std::max(0, m_exist->checkedId());
    m_s.m_nTiffOrder = std::max(0, m_tiff->checkedId());
    m_s.m_nFieldOrder = std::max(0, m_fieldOrder->checkedId());
    m_s.m_nFieldMode = std::max(0, m_fieldMode->checkedId());
    theProcessSettings.MarkStartColor = std::max(0, m_startColour->checkedId());
    theProcessSettings.MarkEndColor = std::max(0, m_endColour->checkedId());
    return refused;
}

bool CFileDialogConv::TakeValuesChecked()
{
    QLineEdit* edit = nullptr;
    // The integer edits are checked before マーク閾値, so only the first refused edit is reported.
    if (const int refused = TakeValues()) {
        // The data exchange's message, and the entry is left for the user to mend.
        edit = Edit(refused);
        // Called only for its message; with the full int range its check refuses nothing but a
        // non-number.
        platform::CheckIntField(edit->text().toStdString(), INT_MIN, INT_MAX);
    } else if (!TakeMarkThreshold()) {
        edit = Edit(1534);
    } else {
        return true;
    }
    // Both failures end with the focus on the refused edit.
    ReturnToEntry(edit);
    return false;
}

bool CFileDialogConv::TakeMarkThreshold()
{
    QLineEdit* edit = Edit(1534);
    const std::optional<double> v =
        platform::CheckDoubleField(edit->text().toStdString(), -DBL_MAX, DBL_MAX);
    if (!v) {
        // The exchange failed: the entry stays for the user to mend.
        ReturnToEntry(edit);
        return false;
    }
    if (CConvSettings::SetMarkThreshold(*v))
        return true;
    // The edit's text is replaced with one made from what was typed and the current threshold.
    edit->setText(QString::fromStdString(
        platform::RefusedEntryText(kOutOfRangeEntry, edit->text().toStdString(),
                                   MarkThresholdText(theProcessSettings.MarkThreshold))));
    return false;
}

void CFileDialogConv::UpdateEnabling()
{
    // The rule may change values in m_s as well as the enabling, which is also copied into the
    // global settings.
    const ConvEnabling e = m_s.UpdateEnabling();
    m_s.ApplyEnablingToGlobals(e);
    Control(1208)->setEnabled(e.division);
    Control(1209)->setEnabled(e.outputEachDivision);
    Control(1442)->setEnabled(e.framesPerDivision);
    Control(1113)->setEnabled(e.boxCutOut);
    Control(1297)->setEnabled(e.background);
    Control(1510)->setEnabled(e.loadArrangement);
    Control(1459)->setEnabled(e.fieldOrder);
    Control(1460)->setEnabled(e.fieldOrder);
    Control(1461)->setEnabled(e.fieldMode);
    Control(1462)->setEnabled(e.fieldMode);
    Control(1533)->setEnabled(e.base);
    // The two mark checks and all eight colour radios go together.
    for (int id : {1564, 1567, 1565, 1566, 1568, 1570, 1569, 1571, 1572, 1573})
        Control(id)->setEnabled(e.marks);
    Control(1578)->setEnabled(e.trailRgb);
    Control(1252)->setEnabled(e.fieldSplit);
    Control(1227)->setEnabled(e.replaceField1);
    Control(1246)->setEnabled(e.step);
    // Shown again, because the rule may have changed members the controls still show.
    ShowValues();
}

void CFileDialogConv::OnCheck(int id)
{
    const bool on = Check(id)->isChecked();
    // Every control first (the enabling shows them all again); an entry that is no number
    // stops the click.
    if (!TakeValuesChecked()) {
        // The click is undone, so that the box matches the member TakeValues left alone.
        Check(id)->setChecked(!on);
        return;
    }
    switch (id) {
        case 1145:
            m_s.OnMonochrome(on);
            break;
        case 1206:
            m_s.OnBrightTrail(on);
            break;
        case 1207:
            m_s.OnDarkTrail(on);
            break;
        case 1208:
            m_s.OnDivisionCheck(on);
            break;
        case 1227:
            m_s.OnReplaceField1(on);
            break;
        case 1252:
            m_s.m_bFieldSplit = !on;  // the rule converts the range from the old state
            m_s.OnFieldSplit(on);
            break;
        default:
            break;
    }
    // These checks change what the trail rule depends on, so it is run again before the enabling.
    if (id == 1145 || id == 1206 || id == 1207 || id == 1256 || id == 1297)
        m_s.EnableByTrail();
    UpdateEnabling();
}

bool CFileDialogConv::OnEdit(int id)
{
    // マーク閾値 is taken on its own, without the other edits or a rule.
    if (id == 1534)
        return TakeMarkThreshold();
    // Kept because UpdateEnabling shows the members again and would overwrite a refused entry.
    const QString typed = Edit(id)->text();
    if (!TakeValuesChecked())
        return false;
    bool taken = true;
    switch (id) {
        case 1248:
            m_s.OnCountChanged();
            break;
        case 1246:
            // Only the interval can be refused; the other range rules always take the value.
            taken = m_s.OnStepChanged();
            break;
        case 1441:
            m_s.OnLastChanged();
            break;
        case 1291:
            m_s.OnFirstChanged();
            break;
        case 1442:
            m_s.OnFramesPerDivisionChanged();
            break;
        default:
            break;
    }
    UpdateEnabling();
    // A refused interval went back to the last one for the arithmetic; the entry stays for the
    // user to mend.
    if (!taken)
        ReturnToEntry(Edit(id), typed);
    return taken;
}

bool CFileDialogConv::OnFileNameOK(const QString& path)
{
    // Reset before each OK, before the base dialog checks the name.
    m_bBackupChoice = 0;
    if (!CFileDialogEx::OnFileNameOK(path))
        return false;
    if (!TakeValuesChecked())
        return false;
    // An interval typed but not yet left is checked as if it had been.
    if (m_s.m_nStep < 1 && !m_s.OnStepChanged()) {
        const QString typed = Edit(1246)->text();
        // The members are shown again before the typed text is put back into the interval edit for
        // correction.
        ShowValues();
        ReturnToEntry(Edit(1246), typed);
        return false;
    }
    return true;
}
