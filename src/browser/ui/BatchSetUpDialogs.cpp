#include "browser/ui/BatchSetUpDialogs.h"

#include "calc/CalcSettings.h"
#include "calc/Smoothing.h"
#include "document/ParamRecord.h"
#include "imagepanes/ToneLogic.h"
#include "platform/FieldCheck.h"
#include "platform/Ui.h"
#include "shell/ZoomSpeedBar.h"
#include "widgets/ui/BrightFigureDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// "次へ", optionally "戻る" (ending the dialog with kBatchBack), "ｷｬﾝｾﾙ".
QDialogButtonBox* NextButtons(QDialog* dialog, bool back)
{
    auto* box = new QDialogButtonBox(dialog);
    box->addButton(U("次へ"), QDialogButtonBox::AcceptRole)->setDefault(true);
    if (back) {
        QPushButton* b = box->addButton(U("戻る"), QDialogButtonBox::ActionRole);
        b->setObjectName(QStringLiteral("back1413"));
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog] { dialog->done(kBatchBack); });
    }
    box->addButton(U("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

QButtonGroup* RadioColumn(QDialog* owner, QVBoxLayout* into, const char* title,
                          const std::vector<const char*>& texts, int firstId)
{
    auto* box = new QGroupBox(U(title), owner);
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto* radio = new QRadioButton(U(texts[i]), box);
        radio->setObjectName(QStringLiteral("radio%1").arg(firstId + static_cast<int>(i)));
        group->addButton(radio, static_cast<int>(i));
        column->addWidget(radio);
    }
    into->addWidget(box);
    return group;
}

void Choose(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

const char* const kFigureNames[] = {"点",      "線",     "四角形",   "楕円形", "T-shape",
                                    "H-shape", "基準線", "チェイン", "三角形"};
const char* const kFigureItemNames[] = {
    "始点 (X, Y)", "ベクター (L, T)",  "長さ (L)",   "角度 (T)",
    "面積 (A)",    "高さ (HEIGHT)",    "巾 (WIDTH)", "高さと巾 (H && W)",
    "軸比 (H/W)",  "個数 (N)",         "周期",       "非対称性（細胞）",
    "輝度平均",    "輝度プロファイル", "総輝度",     "％個数（全図形相対）"};

// The value text of a key's line "[key = value]".
std::string ValueText(CParamRecord& record, CDocParams& doc, const std::string& key)
{
    std::string line;
    if (!record.WriteLine(line, FindParamPosition(key), doc))
        return {};
    const std::size_t eq = line.find(" = ");
    if (eq == std::string::npos)
        return {};
    std::string value = line.substr(eq + 3);
    if (!value.empty() && value.back() == ']')
        value.pop_back();
    return value;
}

}  // namespace

// ----- item dialogs --------------------------------------------------------------------------

CDialogBatchItems::CDialogBatchItems(int kind, CBatchItems& items, QWidget* parent)
    : QDialog(parent), m_nKind(kind), m_items(items)
{
    auto* layout = new QVBoxLayout(this);
    auto addCheck = [this, layout](int id, const char* text, int value) {
        auto* check = new QCheckBox(U(text), this);
        check->setChecked(value != 0);
        m_checks[id] = check;
        layout->addWidget(check);
        connect(check, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    };
    switch (kind) {
        case kBatchBend:
            setWindowTitle(U("計算項目と関数形の設定"));
            m_groups[0] =
                RadioColumn(this, layout, "計算項目",
                            {"Trace (", "Curvature", "Shear Angle", "Length", "輝度"}, 1002);
            m_groups[1] = RadioColumn(
                this, layout, "関数形",
                {"f( t ) 　後で指定する一点での時間経過　",
                 "f( t, s )  time course at given points  ", "f( s, t )  s course at given times"},
                1027);
            // Below the quantities, as the Trace radio's "↓" points to it.
            layout->insertWidget(1, [&] {
                auto* check = new QCheckBox(U("等間隔 ↓)"), this);
                check->setObjectName(QStringLiteral("check1057"));
                check->setChecked(items.traceEquidivision != 0);
                m_checks[1057] = check;
                return check;
            }());
            addCheck(1467, "尾部は全長に渡って平均", items.bendAverage);
            addCheck(1458, "「輝度」計算に Original を使う",
                     ZoomSpeedBar().UseOriginalIntensity() ? 1 : 0);
            Choose(m_groups[0], std::min(items.bendQuantity, 4));
            Choose(m_groups[1], items.bendForm);
            break;
        case kBatchPath:
            setWindowTitle(U("計算項目の設定"));
            m_groups[0] = RadioColumn(
                this, layout, "計算項目",
                {"遊泳軌跡（そのまま）", "始点", "速度ベクトル（そのまま）", "速度ベクトル（局所）",
                 "速度ベクトル（極座標）", "細胞サイズ (Box size)", "遊泳軌跡曲率", "軌跡速度",
                 "曲線速度", "輝度（トラッキングした．．．）", "終点"},
                0);
            addCheck(1167, "周期データのみ", items.periodicOnly);
            addCheck(1210, "流体力学的抵抗も計算", items.dragForce);
            addCheck(1171, "符号反転", g_bInvertSign);
            addCheck(1463, "計算結果に齣番号も付加", items.addFrameNumber);
            addCheck(1550, "平均 (遊泳軌跡曲率)", theCalcSettings.m_bCurvatureAverage);
            addCheck(1551, "平均 (速度ベクトル（極座標）)", theCalcSettings.m_bNetVelocity);
            Choose(m_groups[0], items.pathItem);
            break;
        case kBatchFigure: {
            setWindowTitle(U("描画図形計算項目設定"));
            auto* row = new QHBoxLayout;
            auto* left = new QVBoxLayout;
            auto* right = new QVBoxLayout;
            row->addLayout(left);
            row->addLayout(right);
            layout->addLayout(row);
            m_groups[0] = RadioColumn(
                this, left, "図形",
                std::vector<const char*>(std::begin(kFigureNames), std::end(kFigureNames)), 1267);
            m_groups[1] = RadioColumn(
                this, right, "計算項目",
                std::vector<const char*>(std::begin(kFigureItemNames), std::end(kFigureItemNames)),
                1276);
            addCheck(1458, "「輝度」計算に Original を使う",
                     ZoomSpeedBar().UseOriginalIntensity() ? 1 : 0);
            Choose(m_groups[0], items.figure);
            Choose(m_groups[1], FixFigureItem(items.figure, items.figureItem));
            connect(m_groups[0], &QButtonGroup::idClicked, this, [this](int figure) {
                Choose(m_groups[1], FixFigureItem(figure, m_groups[1]->checkedId()));
                UpdateEnabling();
            });
            break;
        }
        default:
            setWindowTitle(U("計算項目の設定"));
            layout->addWidget(
                new QLabel(U("チェイン対の計測データから３次元構築データを生成します。"), this));
            break;
    }
    for (QButtonGroup* group : m_groups)
        if (group)
            connect(group, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
    layout->addWidget(NextButtons(this, false));
    UpdateEnabling();
}

QCheckBox* CDialogBatchItems::Check(int id) const
{
    const auto it = m_checks.find(id);
    return it == m_checks.end() ? nullptr : it->second;
}

void CDialogBatchItems::UpdateEnabling()
{
    if (m_nKind == kBatchBend) {
        const int q = m_groups[0]->checkedId();
        const bool brightness = q == 4;
        const bool averaged = Check(1467)->isChecked();
        const bool forms = q == 1 || q == 2 || (brightness && !averaged);
        for (QAbstractButton* b : m_groups[1]->buttons())
            b->setEnabled(forms);
        Check(1467)->setEnabled(brightness);
        Check(1458)->setEnabled(brightness);
        Check(1057)->setEnabled(q == 0);
    } else if (m_nKind == kBatchPath) {
        const int item = m_groups[0]->checkedId();
        Check(1167)->setEnabled(PeriodicOnlyOffered(item));
        Check(1210)->setEnabled(DragForceOffered(item));
        Check(1463)->setEnabled(FrameNumberOffered(item));
        Check(1550)->setEnabled(item == 6);
        Check(1551)->setEnabled(item == 4);
    } else if (m_nKind == kBatchFigure) {
        const int figure = std::max(0, m_groups[0]->checkedId());
        for (QAbstractButton* b : m_groups[1]->buttons()) {
            const int item = m_groups[1]->id(b);
            b->setEnabled(FigureItemOffered(figure, item));
        }
        const int item = m_groups[1]->checkedId();
        Check(1458)->setEnabled(item >= 12 && item <= 14);
    }
}

void CDialogBatchItems::accept()
{
    switch (m_nKind) {
        case kBatchBend:
            m_items.bendQuantity = std::max(0, m_groups[0]->checkedId());
            m_items.bendForm = std::max(0, m_groups[1]->checkedId());
            m_items.bendAverage = Check(1467)->isChecked() ? 1 : 0;
            m_items.traceEquidivision = Check(1057)->isChecked() ? 1 : 0;
            ZoomSpeedBar().SetUseOriginalIntensity(Check(1458)->isChecked());
            break;
        case kBatchPath:
            m_items.pathItem = std::max(0, m_groups[0]->checkedId());
            m_items.periodicOnly = Check(1167)->isChecked() ? 1 : 0;
            m_items.dragForce = Check(1210)->isChecked() ? 1 : 0;
            m_items.addFrameNumber = Check(1463)->isChecked() ? 1 : 0;
            g_bInvertSign = Check(1171)->isChecked() ? 1 : 0;
            theCalcSettings.m_bCurvatureAverage = Check(1550)->isChecked() ? 1 : 0;
            theCalcSettings.m_bNetVelocity = Check(1551)->isChecked() ? 1 : 0;
            break;
        case kBatchFigure:
            m_items.figure = std::max(0, m_groups[0]->checkedId());
            m_items.figureItem = FixFigureItem(m_items.figure, m_groups[1]->checkedId());
            ZoomSpeedBar().SetUseOriginalIntensity(Check(1458)->isChecked());
            break;
        default:
            break;
    }
    QDialog::accept();
}

// ----- parameter dialog ----------------------------------------------------------------------

namespace {

// How a parameter's value is shown: choices by their texts (combo boxes and radio buttons of
// the calculation panes), switches as check boxes, everything else as its value text.
struct ValueControl {
    enum Kind { Edit, Combo, Radios, Switch } kind = Edit;
    std::vector<std::string> texts;  // choices, or the switch's text
};

ValueControl ControlOfKey(const std::string& key)
{
    ValueControl c;
    auto list = [&c](ValueControl::Kind kind, std::vector<std::string> texts) {
        c.kind = kind;
        c.texts = std::move(texts);
        return c;
    };
    if (key == "smothing_c_and_a" || key == "smothing_m") {
        std::vector<std::string> texts;
        for (int i = 0; i < kSmoothingChoiceCount; ++i)
            texts.emplace_back(SmoothingText(i));
        return list(ValueControl::Combo, texts);
    }
    if (key == "movie_x_axis") {
        std::vector<std::string> texts;
        for (int i = 0; i < kXAxisChoiceCount; ++i)
            texts.emplace_back(XAxisText(i));
        return list(ValueControl::Combo, texts);
    }
    if (key == "reference_direction")
        return list(ValueControl::Radios, {"1 → 2", "1 ← 2"});
    if (key == "frame_div_index")
        return list(ValueControl::Radios, {"1", "2", "n ="});
    if (key == "angel_minusdelta")
        return list(ValueControl::Switch, {"角度補正戻す（Shear angle）"});
    if (key == "ref_mirror")
        return list(ValueControl::Switch, {"基準軸に関して反転"});
    if (key == "trace_cilium")
        return list(ValueControl::Switch, {"Cilium　（トレース）"});
    if (key == "movie_filter_onoff")
        return list(ValueControl::Switch, {"画像平滑化ﾌｨﾙﾀｰ"});
    const int position = FindParamPosition(key);
    if (position >= 0)
        if (const char* const* texts = ChoiceTexts(ParamKeyTable[position].id)) {
            std::vector<std::string> choices;
            for (; *texts; ++texts)
                choices.emplace_back(*texts);
            return list(ValueControl::Combo, choices);
        }
    return c;
}

int IntOf(const std::string& text)
{
    return std::atoi(text.c_str());
}

}  // namespace

CDialogBatchParams::CDialogBatchParams(int kind, CBatchKeyTable& table, CParamRecord& record,
                                       CDocParams& doc, QWidget* parent)
    : QDialog(parent), m_nKind(kind), m_table(table), m_record(record), m_doc(doc)
{
    setWindowTitle(U("パラメーター設定"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int line = 0;
    for (std::size_t i = 0; i < table.names.size(); ++i) {
        const std::string& key = table.names[i];
        // Drawn figures fix the two reference choices for every file.
        const bool fixed =
            kind == kBatchFigure && (key == "reference_origin" || key == "reference_option");
        if (fixed)
            table.selected[i] = 0;
        Row row;
        row.read = new QCheckBox(this);
        row.read->setToolTip(U("各ファイルから読み込む"));
        row.read->setChecked(table.selected[i] != 0);
        row.read->setEnabled(table.selected[i] != 0 && !fixed);
        row.initial = ValueText(record, doc, key);
        const ValueControl control = ControlOfKey(key);
        switch (control.kind) {
            case ValueControl::Combo:
                row.combo = new QComboBox(this);
                for (const std::string& text : control.texts)
                    row.combo->addItem(QString::fromStdString(text));
                // A value without a text shows none and stays as it is unless one is chosen.
                row.combo->setCurrentIndex(
                    IntOf(row.initial) < row.combo->count() ? IntOf(row.initial) : -1);
                row.value = row.combo;
                break;
            case ValueControl::Radios: {
                auto* box = new QWidget(this);
                auto* radios = new QHBoxLayout(box);
                radios->setContentsMargins(0, 0, 0, 0);
                row.radios = new QButtonGroup(box);
                for (std::size_t r = 0; r < control.texts.size(); ++r) {
                    auto* radio = new QRadioButton(QString::fromStdString(control.texts[r]), box);
                    row.radios->addButton(radio, static_cast<int>(r));
                    radios->addWidget(radio);
                }
                radios->addStretch(1);
                Choose(row.radios, IntOf(row.initial));
                row.value = box;
                break;
            }
            case ValueControl::Switch:
                row.flag = new QCheckBox(QString::fromStdString(control.texts.front()), this);
                row.flag->setChecked(IntOf(row.initial) != 0);
                row.value = row.flag;
                break;
            case ValueControl::Edit:
                row.edit = new QLineEdit(QString::fromStdString(row.initial), this);
                row.value = row.edit;
                break;
        }
        row.value->setObjectName(QString::fromStdString(key));
        const bool readOnly = kind == kBatchStereo || fixed;
        row.value->setEnabled(!row.read->isChecked() && !readOnly);
        QWidget* value = row.value;
        connect(row.read, &QCheckBox::toggled, value, [this, value, readOnly](bool on) {
            value->setEnabled(!on && !readOnly);
            UpdateStepEdit();
        });
        grid->addWidget(row.read, line, 0);
        grid->addWidget(new QLabel(QString::fromStdString(key), this), line, 1);
        grid->addWidget(row.value, line, 2);
        if (row.radios)
            connect(row.radios, &QButtonGroup::idClicked, this, [this] { UpdateStepEdit(); });
        m_rows[key] = row;
        ++line;
    }
    UpdateStepEdit();
    layout->addWidget(new QLabel(U(kPerFileKeysNote), this));
    layout->addWidget(NextButtons(this, kind != kBatchStereo));
}

const CDialogBatchParams::Row* CDialogBatchParams::FindRow(const std::string& key) const
{
    const auto it = m_rows.find(key);
    return it == m_rows.end() ? nullptr : &it->second;
}

// The frame step n (frame_div_for_velocity) is taken only with "n =".
void CDialogBatchParams::UpdateStepEdit()
{
    const Row* choice = FindRow("frame_div_index");
    const Row* step = FindRow("frame_div_for_velocity");
    if (!choice || !step || step->read->isChecked())
        return;
    step->value->setEnabled(choice->read->isChecked() || choice->radios->checkedId() == 2);
}

QCheckBox* CDialogBatchParams::ReadCheck(const std::string& key) const
{
    const Row* row = FindRow(key);
    return row ? row->read : nullptr;
}

QLineEdit* CDialogBatchParams::ValueEdit(const std::string& key) const
{
    const Row* row = FindRow(key);
    return row ? row->edit : nullptr;
}

QComboBox* CDialogBatchParams::ValueCombo(const std::string& key) const
{
    const Row* row = FindRow(key);
    return row ? row->combo : nullptr;
}

QButtonGroup* CDialogBatchParams::ValueRadios(const std::string& key) const
{
    const Row* row = FindRow(key);
    return row ? row->radios : nullptr;
}

QCheckBox* CDialogBatchParams::ValueSwitch(const std::string& key) const
{
    const Row* row = FindRow(key);
    return row ? row->flag : nullptr;
}

std::string CDialogBatchParams::ValueOf(const Row& row) const
{
    int chosen = 0;
    if (row.edit)
        return row.edit->text().trimmed().toStdString();
    if (row.combo)
        chosen = row.combo->currentIndex();
    else if (row.radios)
        chosen = row.radios->checkedId();
    else if (row.flag)
        chosen = row.flag->isChecked() ? 1 : 0;
    const int initial = IntOf(row.initial);
    const bool same = row.flag ? (initial != 0) == (chosen != 0) : chosen == initial;
    if (same || chosen < 0)
        return row.initial;
    return std::to_string(chosen);
}

void CDialogBatchParams::accept()
{
    // Values first: a value outside its bounds keeps the dialog open with nothing stored.
    CParamRecord record = m_record;
    CDocParams doc = m_doc;
    for (const auto& [key, row] : m_rows) {
        if (!row.value->isEnabled())
            continue;
        const int position = FindParamPosition(key);
        if (position < 0)
            continue;
        const int id = ParamKeyTable[position].id;
        const std::string text = ValueOf(row);
        const ParamInfo* info = FindParamInfo(id);
        if (row.edit && info && info->kind == ParamKind::Double) {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' ||
                (info->lower < info->upper && (v < info->lower || v > info->upper))) {
                platform::Beep(0);
                platform::MessageBox(kBadValueMessage, platform::kAppCaption,
                                     platform::Icon::Information);
                row.edit->setFocus();
                return;
            }
        }
        record.SetByKey(text, id, doc);
    }
    m_record = record;
    m_doc = doc;
    for (std::size_t i = 0; i < m_table.names.size(); ++i)
        if (QCheckBox* check = ReadCheck(m_table.names[i]))
            m_table.selected[i] = check->isChecked() ? 1 : 0;
    QDialog::accept();
}

// ----- the sequence on Qt --------------------------------------------------------------------

bool CQtBatchSetUpDialogs::Items(int kind, CBatchItems& items)
{
    CDialogBatchItems dlg(kind, items, m_parent);
    return dlg.exec() == QDialog::Accepted;
}

int CQtBatchSetUpDialogs::Params(int kind, const CBatchItems&, CBatchKeyTable& table,
                                 CParamRecord& record)
{
    CDialogBatchParams dlg(kind, table, record, m_doc, m_parent);
    const int answer = dlg.exec();
    return answer == QDialog::Accepted ? 1 : answer;
}

void CQtBatchSetUpDialogs::BrightFigure()
{
    CDialogBrightFigure dlg(m_parent);
    dlg.exec();
}

// ----- image measurement set-up --------------------------------------------------------------

CDialogImageMeasure::CDialogImageMeasure(CImageMeasureSetup& setup,
                                         const MeasureAvailability& available, QWidget* parent)
    : QDialog(parent), m_s(setup), m_available(available)
{
    setWindowTitle(U(kMeasureTitle));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    layout->addLayout(top);
    m_figures = RadioColumn(
        this, left, "図形",
        {"点", "線（１本）", "四角形", "楕円形", "四角形または楕円形", "プロファイルボックス"},
        1267);
    m_items = RadioColumn(this, right, "項目", {"（平均）輝度", "輝度プロファイル"}, 1276);
    auto edit = [this](int id, int width = 56) {
        auto* e = new QLineEdit(this);
        e->setFixedWidth(width);
        m_edits[id] = e;
        connect(e, &QLineEdit::editingFinished, this, [this, id] {
            if (!m_showing)
                TakeRange(id);
        });
        return e;
    };
    auto check = [this](int id, const char* text) {
        auto* c = new QCheckBox(U(text), this);
        m_checks[id] = c;
        return c;
    };
    auto* width = new QHBoxLayout;
    width->addWidget(new QLabel(U("Width:"), this));
    width->addWidget(edit(1450, 48));
    width->addWidget(new QLabel(U("pxls"), this));
    right->addLayout(width);
    auto* smoothRow = new QHBoxLayout;
    smoothRow->addWidget(new QLabel(U("グラフの平滑化"), this));
    m_smoothing = new QComboBox(this);
    for (int i = 0; i < kSmoothingChoiceCount; ++i)
        m_smoothing->addItem(U(SmoothingText(i)));
    smoothRow->addWidget(m_smoothing);
    right->addLayout(smoothRow);
    for (auto [id, text] : {std::pair{1294, "縦に積み上げる"}, std::pair{1451, "3D Plotra形式"},
                            std::pair{1452, "3D マトリックス形式"}}) {
        QCheckBox* c = check(id, text);
        right->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this] {
            if (m_showing)
                return;
            m_s.stacked = Check(1294)->isChecked();
            m_s.graph3D = Check(1451)->isChecked();
            m_s.matrix3D = Check(1452)->isChecked();
            UpdateEnabling();
        });
    }
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(U("範囲："), this));
    range->addWidget(edit(1291));
    range->addWidget(new QLabel(U("～"), this));
    range->addWidget(edit(1441));
    range->addWidget(new QLabel(U("間隔："), this));
    range->addWidget(edit(1246, 40));
    range->addWidget(new QLabel(U("齣数："), this));
    range->addWidget(edit(1248));
    layout->addLayout(range);
    auto* fields = new QHBoxLayout;
    QCheckBox* split = check(1252, "フィールド分離");
    fields->addWidget(split);
    m_fieldOrder = new QButtonGroup(this);
    m_frameMode = new QButtonGroup(this);
    int n = 0;
    for (const char* text : {"Fld_1 --> Fld_2", "Fld_2 --> Fld_1"}) {
        auto* r = new QRadioButton(U(text), this);
        m_fieldOrder->addButton(r, n++);
        fields->addWidget(r);
    }
    n = 0;
    for (const char* text : {"フレーム", "フィールド間調節 "}) {
        auto* r = new QRadioButton(U(text), this);
        m_frameMode->addButton(r, n++);
        fields->addWidget(r);
    }
    layout->addLayout(fields);
    // The kind of monochrome conversion of the frames while they are measured.
    m_monoType = new QComboBox(this);
    m_monoType->setObjectName(QStringLiteral("c1404"));
    for (const char* text : kMonoModeTexts)
        m_monoType->addItem(U(text));
    fields->addWidget(m_monoType);
    // The choices stay as chosen when another control shows every value again.
    connect(m_monoType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_showing && index >= 0)
            m_s.monoType = index;
    });
    connect(m_smoothing, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_showing && index >= 0)
            m_s.smoothing = index;
    });
    connect(split, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        m_s.OnFieldSplit(on);
        ShowValues();
    });
    connect(m_figures, &QButtonGroup::idClicked, this, [this](int figure) {
        m_s.OnFigure(figure);
        ShowValues();
    });
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    ShowValues();
}

QLineEdit* CDialogImageMeasure::Edit(int id) const
{
    const auto it = m_edits.find(id);
    return it == m_edits.end() ? nullptr : it->second;
}

QCheckBox* CDialogImageMeasure::Check(int id) const
{
    const auto it = m_checks.find(id);
    return it == m_checks.end() ? nullptr : it->second;
}

void CDialogImageMeasure::ShowValues()
{
    m_showing = true;
    Choose(m_figures, m_s.figure);
    Choose(m_items, m_s.item);
    Edit(1450)->setText(QString::number(m_s.lineWidth));
    Edit(1291)->setText(QString::number(m_s.start));
    Edit(1441)->setText(QString::number(m_s.end));
    Edit(1246)->setText(QString::number(m_s.step));
    Edit(1248)->setText(QString::number(m_s.count));
    m_smoothing->setCurrentIndex(m_s.smoothing);
    Check(1294)->setChecked(m_s.stacked);
    Check(1451)->setChecked(m_s.graph3D);
    Check(1452)->setChecked(m_s.matrix3D);
    Check(1252)->setChecked(m_s.fieldSplit);
    Choose(m_fieldOrder, m_s.fieldOrder);
    Choose(m_frameMode, m_s.frameMode);
    m_monoType->setCurrentIndex(std::clamp(m_s.monoType, 0, m_monoType->count() - 1));
    m_showing = false;
    UpdateEnabling();
}

bool CDialogImageMeasure::TakeRange(int id)
{
    bool ok = false;
    const int value = Edit(id)->text().trimmed().toInt(&ok);
    if (!ok) {
        platform::Beep(0);
        platform::MessageBox(kBadValueMessage, platform::kAppCaption, platform::Icon::Information);
        ShowValues();
        return false;
    }
    switch (id) {
        case 1291:
            m_s.start = value;
            m_s.OnStart();
            break;
        case 1441:
            m_s.end = value;
            m_s.OnEnd();
            break;
        case 1246:
            m_s.step = value;
            m_s.OnStep();
            break;
        case 1248:
            m_s.count = value;
            m_s.OnCount();
            break;
        default:
            break;
    }
    ShowValues();
    return true;
}

void CDialogImageMeasure::UpdateEnabling()
{
    for (QAbstractButton* b : m_figures->buttons())
        b->setEnabled(m_available.FigureEnabled(m_figures->id(b)));
    const bool profile = m_s.item == 1;
    m_items->button(0)->setEnabled(!profile);
    m_items->button(1)->setEnabled(profile);
    Edit(1450)->setEnabled(profile);
    m_smoothing->setEnabled(profile);
    Check(1294)->setEnabled(m_s.OutputFlagEnabled(0));
    Check(1451)->setEnabled(m_s.OutputFlagEnabled(1));
    Check(1452)->setEnabled(m_s.OutputFlagEnabled(2));
    const bool split = m_s.fieldSplit != 0;
    for (QAbstractButton* b : m_fieldOrder->buttons())
        b->setEnabled(split);
    for (QAbstractButton* b : m_frameMode->buttons())
        b->setEnabled(!split);
}

void CDialogImageMeasure::accept()
{
    // The width first: the range rules show every value again.
    bool ok = false;
    const int width = Edit(1450)->text().trimmed().toInt(&ok);
    if (!ok || width < 1 || width > 1024) {
        platform::Beep(0);
        platform::MessageBox(kBadValueMessage, platform::kAppCaption, platform::Icon::Information);
        return;
    }
    m_s.lineWidth = width;
    m_s.smoothing = std::max(0, m_smoothing->currentIndex());
    for (int id : {1291, 1441, 1246, 1248})
        if (!TakeRange(id))
            return;
    if (!m_available.FigureEnabled(m_s.figure))
        return;
    m_s.fieldOrder = std::max(0, m_fieldOrder->checkedId());
    m_s.frameMode = std::max(0, m_frameMode->checkedId());
    m_s.monoType = std::max(0, m_monoType->currentIndex());
    QDialog::accept();
}
