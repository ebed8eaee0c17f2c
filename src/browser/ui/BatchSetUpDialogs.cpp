/*
 * Builds the Qt dialogs of the batch set-up sequence and the image measurement set-up.
 * CDialogBatchItems picks what a batch computes for the bend, path or drawn-figure kind; any other
 * kind only shows a note. Its choices reach CBatchItems and a few shared settings only on accept.
 * CDialogBatchParams lays out one grid line per RowSpec of the kind, each with a "read from each
 * file" check. It shows values from a CParamRecord and CDocParams, edits copies of them, and
 * writes the record and the key table's flags back only when every enabled value passes its check.
 * CQtBatchSetUpDialogs runs these dialogs modally and maps their results. CDialogImageMeasure
 * mirrors a CImageMeasureSetup: controls write into it as they change, its On... rules adjust the
 * other values, and ShowValues redraws every control under the m_showing guard so that the
 * redraw's own signals write nothing back.
 */
#include "browser/ui/BatchSetUpDialogs.h"

#include "calc/CalcSettings.h"
#include "calc/CalcV.h"
#include "calc/FigurePane.h"
#include "calc/ParamFields.h"
#include "calc/Smoothing.h"
#include "document/ParamRecord.h"
#include "figure/Filter.h"
#include "imagepanes/ToneLogic.h"
#include "platform/FieldCheck.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/ZoomSpeedBar.h"
#include "widgets/ui/BrightFigureDialog.h"
#include "widgets/ui/ControlBinder.h"
#include "widgets/ui/EntryEdit.h"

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
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>

namespace {

// Converts a UTF-8 literal to QString; every visible text in this file passes through it so the
// Japanese literals keep their characters.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// "次へ", optionally "戻る" (ending the dialog with kBatchBack), "ｷｬﾝｾﾙ".
QDialogButtonBox* NextButtons(QDialog* dialog, bool back)
{
    auto* box = new QDialogButtonBox(dialog);
    // The accept button is the default, so Enter advances. Its accepted signal is routed through
    // CEntryEdit::EndDialog with Accepted rather than straight to accept().
    box->addButton(U("次へ"), QDialogButtonBox::AcceptRole)->setDefault(true);
    if (back) {
        QPushButton* b = box->addButton(U("戻る"), QDialogButtonBox::ActionRole);
        b->setObjectName(QStringLiteral("back1413"));
        // kBatchBack is a result code distinct from Accepted and Rejected;
        // CQtBatchSetUpDialogs::Params hands it to its caller unchanged.
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog] { dialog->done(kBatchBack); });
    }
    box->addButton(U("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog,
                     [dialog] { CEntryEdit::EndDialog(dialog, QDialog::Accepted); });
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// Appends a titled box of vertically stacked radios to `into`. Group ids are 0-based positions,
// while object names count from firstId: with firstId 1027 the third radio has id 2 and the name
// "radio1029". The QButtonGroup is parented to owner, not to the box, and is exclusive by default,
// so at most one radio is checked.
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

// An id with no button, such as -1 or one past the end, leaves the group's check as it was.
void Choose(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

// The order gives the figure radio ids 0 to 8, the values stored in CBatchItems::figure.
const char* const kFigureNames[] = {"点",      "線",     "四角形",   "楕円形", "T-shape",
                                    "H-shape", "基準線", "チェイン", "三角形"};
// The order gives the item radio ids 0 to 15. UpdateEnabling treats ids 12 to 14 as the brightness
// entries and 13 as the profile.
const char* const kFigureItemNames[] = {
    "始点 (X, Y)", "ベクター (L, T)",  "長さ (L)",   "角度 (T)",
    "面積 (A)",    "高さ (HEIGHT)",    "巾 (WIDTH)", "高さと巾 (H && W)",
    "軸比 (H/W)",  "個数 (N)",         "周期",       "非対称性（細胞）",
    "輝度平均",    "輝度プロファイル", "総輝度",     "％個数（全図形相対）"};

// The choice texts of a key of the record.
std::vector<std::string> ChoiceList(const std::string& key)
{
    // An unknown key (negative position) or a key with no choice texts yields an empty list; the
    // texts array ends at a null pointer.
    std::vector<std::string> choices;
    const int position = FindParamPosition(key);
    if (position >= 0)
        if (const char* const* texts = ChoiceTexts(ParamKeyTable[position].id))
            for (; *texts; ++texts)
                choices.emplace_back(*texts);
    return choices;
}

// The angle correction's key names no value of the record's lines; the record keeps it apart.
constexpr const char* kAngleCorrectionKey = "#reference_in_rad";

// The value text of a key's line "[key = value]".
std::string ValueText(CParamRecord& record, CDocParams& doc, const std::string& key)
{
    // The angle correction is formatted straight from the record's field, since it has no line to
    // write.
    if (key == kAngleCorrectionKey)
        return platform::FormatField(record.angle_correction);
    // For other keys the record writes its line and the value is the text after " = " with a
    // trailing ']' removed: "[nspan = 5]" gives "5". A failed write, or a line without " = ",
    // gives an empty string.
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
    // Registers the check in m_checks under id, so UpdateEnabling and accept find it by that
    // number, and re-evaluates enabling whenever it toggles.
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
            // Quantity ids run 0 to 4. UpdateEnabling treats 0 as Trace, 1 and 2 as Curvature and
            // Shear Angle, and 4 as brightness.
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
                // Inserted at index 1, so it lands right after the quantity box and above the
                // function-form box.
                auto* check = new QCheckBox(U("等間隔 ↓)"), this);
                check->setObjectName(QStringLiteral("check1057"));
                check->setChecked(items.traceEquidivision != 0);
                m_checks[1057] = check;
                return check;
            }());
            addCheck(1467, "尾部は全長に渡って平均", items.bendAverage);
            // This check starts from the zoom-speed bar's current setting rather than from items,
            // and accept writes it back there.
            addCheck(1458, "「輝度」計算に Original を使う",
                     ZoomSpeedBar().UseOriginalIntensity() ? 1 : 0);
            // A stored quantity above 4 shows as the last radio.
            Choose(m_groups[0], std::min(items.bendQuantity, 4));
            Choose(m_groups[1], items.bendForm);
            break;
        case kBatchPath:
            setWindowTitle(U("計算項目の設定"));
            // Path item ids 0 to 10, with object names radio0 to radio10.
            m_groups[0] = RadioColumn(
                this, layout, "計算項目",
                {"遊泳軌跡（そのまま）", "始点", "速度ベクトル（そのまま）", "速度ベクトル（局所）",
                 "速度ベクトル（極座標）", "細胞サイズ (Box size)", "遊泳軌跡曲率", "軌跡速度",
                 "曲線速度", "輝度（トラッキングした．．．）", "終点"},
                0);
            addCheck(1167, "周期データのみ", items.periodicOnly);
            addCheck(1210, "流体力学的抵抗も計算", items.dragForce);
            // Sign inversion and the two averaging flags live in globals outside items. Accept
            // writes them back, so they outlast this batch.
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
            // Figure radios get the object names radio1267 to radio1275; the item radios continue
            // from radio1276.
            m_groups[0] = RadioColumn(
                this, left, "図形",
                std::vector<const char*>(std::begin(kFigureNames), std::end(kFigureNames)), 1267);
            m_groups[1] = RadioColumn(
                this, right, "計算項目",
                std::vector<const char*>(std::begin(kFigureItemNames), std::end(kFigureItemNames)),
                1276);
            // The drawn-figure pane's brightness settings and output layout.
            auto* settings = new QGridLayout;
            layout->addLayout(settings);
            auto* checks = new QHBoxLayout;
            // These two checks get object names and no toggle connection, since no enabling
            // depends on them.
            for (auto [id, text, value] : {std::tuple{1522, "X軸-実寸で表示", items.xRealSize},
                                           std::tuple{1532, "Ratiometry", items.ratiometry}}) {
                auto* check = new QCheckBox(U(text), this);
                check->setObjectName(QStringLiteral("c%1").arg(id));
                check->setChecked(value != 0);
                m_checks[id] = check;
                checks->addWidget(check);
            }
            checks->addStretch(1);
            settings->addLayout(checks, 0, 0, 1, 2);
            settings->addWidget(new QLabel(U("ﾌﾟﾛﾌｧｲﾙ平滑化"), this), 1, 0);
            // The stored smoothing index is clamped into the choice range before it is shown.
            m_profileSmoothing = new QComboBox(this);
            m_profileSmoothing->setObjectName(QStringLiteral("c1410"));
            for (int i = 0; i < kSmoothingChoiceCount; ++i)
                m_profileSmoothing->addItem(U(SmoothingText(i)));
            m_profileSmoothing->setCurrentIndex(
                std::clamp(items.profileSmoothing, 0, kSmoothingChoiceCount - 1));
            settings->addWidget(m_profileSmoothing, 1, 1);
            settings->addWidget(new QLabel(U("輝度線巾"), this), 2, 0);
            auto* widthRow = new QHBoxLayout;
            // The width text is shown as stored; it is checked against 1 to 1024 only in accept,
            // and only while the box is enabled.
            m_width = new QLineEdit(QString::number(items.lineWidth), this);
            m_width->setObjectName(QStringLiteral("c1450"));
            m_width->setFixedWidth(48);
            widthRow->addWidget(m_width);
            widthRow->addWidget(new QLabel(QStringLiteral("pxls"), this));
            widthRow->addStretch(1);
            settings->addLayout(widthRow, 2, 1);
            auto* filterRow = new QHBoxLayout;
            // Toggling the filter re-runs UpdateEnabling, because W is enabled only while the
            // filter is on.
            auto* filter = new QCheckBox(U("画像平滑化ﾌｨﾙﾀｰ W ="), this);
            filter->setObjectName(QStringLiteral("c1199"));
            filter->setChecked(items.filterOn != 0);
            m_checks[1199] = filter;
            connect(filter, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
            filterRow->addWidget(filter);
            // The CEntryEdit's check runs TakeFilterWeight on the typed W, keeping the value or
            // returning focus to the entry.
            auto* weight = new CEntryEdit(
                QString::fromStdString(platform::FormatField(items.filterWeight)), this);
            m_weight = weight;
            m_weight->setObjectName(QStringLiteral("c1200"));
            m_weight->setFixedWidth(56);
            weight->SetCheck([this] { return TakeFilterWeight(); });
            filterRow->addWidget(m_weight);
            filterRow->addStretch(1);
            settings->addLayout(filterRow, 3, 0, 1, 2);
            auto* original = new QCheckBox(U("「輝度」計算に Original を使う"), this);
            original->setChecked(ZoomSpeedBar().UseOriginalIntensity());
            m_checks[1458] = original;
            settings->addWidget(original, 4, 0, 1, 2);
            settings->addWidget(new QLabel(U("出力形式"), this), 5, 0);
            // The output forms come from the record's choice list for "output_stack". If that list
            // is empty, the upper bound max(0, -1) is 0, so the clamp still has a valid range.
            m_outputStack = new QComboBox(this);
            m_outputStack->setObjectName(QStringLiteral("c1540"));
            for (const std::string& text : ChoiceList("output_stack"))
                m_outputStack->addItem(QString::fromStdString(text));
            m_outputStack->setCurrentIndex(
                std::clamp(items.outputStack, 0, std::max(0, m_outputStack->count() - 1)));
            settings->addWidget(m_outputStack, 5, 1);
            // The figure is chosen first so the stored item can be passed through FixFigureItem
            // for that figure before it is checked.
            Choose(m_groups[0], items.figure);
            Choose(m_groups[1], FixFigureItem(items.figure, items.figureItem));
            // Clicking another figure re-checks the current item through FixFigureItem for the new
            // figure. This connection is made before the generic one below, so it runs first.
            connect(m_groups[0], &QButtonGroup::idClicked, this, [this](int figure) {
                Choose(m_groups[1], FixFigureItem(figure, m_groups[1]->checkedId()));
                UpdateEnabling();
            });
            break;
        }
        default:
            // This kind creates no groups and no checks, so UpdateEnabling and accept do nothing
            // for it.
            setWindowTitle(U("計算項目の設定"));
            layout->addWidget(
                new QLabel(U("チェイン対の計測データから３次元構築データを生成します。"), this));
            break;
    }
    // Null group entries are skipped, such as the second group for the path kind.
    for (QButtonGroup* group : m_groups)
        if (group)
            connect(group, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
    // The items dialog offers no back button.
    layout->addWidget(NextButtons(this, false));
    UpdateEnabling();
}

// Returns nullptr for an id that was never registered by this kind.
QCheckBox* CDialogBatchItems::Check(int id) const
{
    const auto it = m_checks.find(id);
    return it == m_checks.end() ? nullptr : it->second;
}

void CDialogBatchItems::UpdateEnabling()
{
    // Bend: the function-form radios are offered for Curvature or Shear Angle, or for brightness
    // when not averaged over the tail. For example, quantity 4 with averaging on disables them.
    // The averaging and Original checks apply only to brightness; equidivision applies only to
    // Trace.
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
        // Whether the first three checks are offered depends on the *Offered rules for the item.
        // Curvature averaging needs item 6 and polar-velocity averaging needs item 4.
        const int item = m_groups[0]->checkedId();
        Check(1167)->setEnabled(PeriodicOnlyOffered(item));
        Check(1210)->setEnabled(DragForceOffered(item));
        Check(1463)->setEnabled(FrameNumberOffered(item));
        Check(1550)->setEnabled(item == 6);
        Check(1551)->setEnabled(item == 4);
    } else if (m_nKind == kBatchFigure) {
        // With no figure checked (-1), figure 0's offered items are used.
        const int figure = std::max(0, m_groups[0]->checkedId());
        for (QAbstractButton* b : m_groups[1]->buttons()) {
            const int item = m_groups[1]->id(b);
            b->setEnabled(FigureItemOffered(figure, item));
        }
        // The brightness items: the filter (W only while it is on) and the width; the profile
        // also its smoothing.
        const int item = m_groups[1]->checkedId();
        // Item 13 is the profile, the only brightness item that is smoothed.
        const bool brightness = item >= 12 && item <= 14;
        Check(1458)->setEnabled(brightness);
        Check(1199)->setEnabled(brightness);
        m_weight->setEnabled(brightness && Check(1199)->isChecked());
        m_width->setEnabled(brightness);
        m_profileSmoothing->setEnabled(item == 13);
    }
}

// Leaving W: every off-centre weight of the smoothing kernel becomes W.
bool CDialogBatchItems::TakeFilterWeight()
{
    // W must parse as a double within the filter's own bounds.
    const std::optional<double> weight = platform::CheckDoubleField(
        m_weight->text().trimmed().toStdString(), theFilter.m_weightMin, theFilter.m_weightMax);
    if (!weight) {
        ReturnToEntry(m_weight);
        return false;
    }
    // The shared filter takes the weight as soon as W is taken, so the change stays even if the
    // dialog is later cancelled.
    m_items.filterWeight = *weight;
    theFilter.SetWeight(*weight);
    return true;
}

void CDialogBatchItems::accept()
{
    // Nothing is stored while CEntryEdit::EntriesTaken refuses.
    if (!CEntryEdit::EntriesTaken(this))
        return;
    switch (m_nKind) {
        case kBatchBend:
            // A group with no checked radio gives -1, which is stored as 0.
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
        case kBatchFigure: {
            // The width and W are taken while they are offered.
            std::optional<int> width = m_items.lineWidth;
            if (m_width->isEnabled()) {
                // Width must be an integer from 1 to 1024; a refusal keeps the dialog open with
                // nothing stored.
                width = platform::CheckIntField(m_width->text().trimmed().toStdString(), 1, 1024);
                if (!width) {
                    ReturnToEntry(m_width);
                    return;
                }
            }
            // W is taken again here in case it was never left; a refusal keeps the dialog open.
            if (m_weight->isEnabled() && !TakeFilterWeight())
                return;
            m_items.figure = std::max(0, m_groups[0]->checkedId());
            // The item is fixed again for the final figure, matching what the constructor and the
            // figure click do.
            m_items.figureItem = FixFigureItem(m_items.figure, m_groups[1]->checkedId());
            m_items.xRealSize = Check(1522)->isChecked() ? 1 : 0;
            m_items.ratiometry = Check(1532)->isChecked() ? 1 : 0;
            m_items.profileSmoothing = std::max(0, m_profileSmoothing->currentIndex());
            m_items.lineWidth = *width;
            m_items.filterOn = Check(1199)->isChecked() ? 1 : 0;
            m_items.outputStack = std::max(0, m_outputStack->currentIndex());
            ZoomSpeedBar().SetUseOriginalIntensity(Check(1458)->isChecked());
            break;
        }
        default:
            break;
    }
    QDialog::accept();
}

// ----- parameter dialog ----------------------------------------------------------------------

namespace {

// One value control of a parameter dialog: the key it shows, its id, the text before it and its
// kind (choices from the record's lists, switches as check boxes).
struct FieldSpec {
    // Edit is a line edit, Spin an edit with arrows bounded by the key's range, Combo a list of
    // choice texts, Radios a row of radios whose ids are the value, and Switch a check box holding
    // 0 or 1.
    enum Kind { Edit, Spin, Combo, Radios, Switch };
    const char* key;
    int id;
    const char* label;
    Kind kind = Edit;
    std::vector<const char*> texts = {};  // the radios' or the switch's texts
    const char* after = nullptr;          // a text after the control
};

// One line: the read-from-every-file check and the values it stands for.
struct RowSpec {
    // The object-name number of the line's read check.
    int check;
    const char* title;  // a heading over the values, or null
    std::vector<FieldSpec> fields;
};

using F = FieldSpec;

// Builds the tables once on first use. The check numbers run up from 1424 within each table, and
// each key appears once per table, so it can key m_fields.
const std::vector<RowSpec>& RowsOfKind(int kind)
{
    static const std::vector<RowSpec> kBend = {
        {1424, nullptr, {{"scale", 1025, "Scale (&S)"}}},
        {1425, nullptr, {{"nspan", 1039, "Nspan (2-100)", F::Spin}}},
        {1426, nullptr, {{"terminate", 1010, "先端判定ラベル", F::Combo}}},
        {1427,
         nullptr,
         {{"#reference_in_rad", 1038, "角度補正"}, {"0_radian_or_1_degree", 1009, "", F::Combo}}},
        {1428,
         nullptr,
         {{"angel_minusdelta", 1058, "", F::Switch, {"角度補正戻す（Shear angle）"}}}},
        {1429, nullptr, {{"reference_origin", 1232, "原点基準", F::Combo}}},
        {1430, nullptr, {{"reference_option", 1042, "方向基準", F::Combo}}},
        {1431,
         nullptr,
         {{"reference_direction", 1233, "基準線方向", F::Radios, {"1 → 2", "1 ← 2"}}}},
        {1432, nullptr, {{"ref_mirror", 1173, "", F::Switch, {"基準軸に関して反転"}}}},
        {1433, nullptr, {{"trace_cilium", 1175, "", F::Switch, {"Cilium　（トレース）"}}}},
        {1434, nullptr, {{"s_from_base", 1037, "f(t) at s_0 = "}}},
        {1435, "Trace", {{"s_from_base_end_trace", 1040, "s_end"}, {"dstrace", 1036, "ds"}}},
        {1436,
         "f(t, s)",
         {{"s_from_base_base", 1046, "s_base"},
          {"s_from_base_end", 1047, "s_end"},
          {"dstime", 1007, "ds"}}},
        {1437,
         "f(s, t)",
         {{"s_from_base_base_ts", 1048, "s_base"},
          {"s_from_base_end_ts", 1049, "s_end"},
          {"ds", 1008, "ds"}}},
        {1438, nullptr, {{"trimming", 1041, "s_end", F::Combo}}},
        {1439, nullptr, {{"smothing_c_and_a", 1410, "平滑化", F::Combo}}},
        {1440,
         nullptr,
         {{"movie_filter_onoff", 1199, "", F::Switch, {"画像平滑化ﾌｨﾙﾀｰ W ="}},
          {"movie_filter_weight", 1200, ""}}},
    };
    static const std::vector<RowSpec> kPath = {
        {1424, nullptr, {{"scale", 1025, "Scale (&S)"}}},
        {1425, nullptr, {{"framing_rate", 1166, "撮影速度"}}},
        {1426, nullptr, {{"movie_x_axis", 1406, "X-軸", F::Combo}}},
        {1427, nullptr, {{"nspanM", 1164, "Nspan 方向歩幅", F::Spin}}},
        {1428,
         "速度ベクトル計算時齣間隔",
         {{"frame_div_index", 1161, "", F::Radios, {"1", "2", "n ="}},
          {"frame_div_for_velocity", 1405, ""}}},
        {1429, nullptr, {{"smothing_m", 1410, "平滑化", F::Combo}}},
        {1430, nullptr, {{"nspan", 1039, "遊泳軌跡曲率 Nspan, 2-100", F::Spin}}},
    };
    static const std::vector<RowSpec> kFigure = {
        {1424, nullptr, {{"scale", 1025, "Scale (&S)"}}},
        {1425, nullptr, {{"framing_rate", 1166, "撮影速度"}}},
        {1426,
         nullptr,
         {{"#reference_in_rad", 1038, "角度補正"}, {"0_radian_or_1_degree", 1009, "", F::Combo}}},
        {1427,
         nullptr,
         {{"angel_minusdelta", 1058, "", F::Switch, {"角度補正戻す（Shear angle）"}}}},
        {1428, nullptr, {{"reference_origin", 1232, "原点基準", F::Combo}}},
        {1429, nullptr, {{"reference_option", 1042, "方向基準", F::Combo}}},
        {1430,
         nullptr,
         {{"reference_direction", 1233, "基準線方向", F::Radios, {"1 → 2", "1 ← 2"}}}},
        {1431, nullptr, {{"ref_mirror", 1173, "", F::Switch, {"基準軸に関して反転"}}}},
    };
    static const std::vector<RowSpec> kStereo = {
        {1424, nullptr, {{"scale", 1025, "Scale (&S)"}}},
        {1425, nullptr, {{"angle_pair", 1186, "Angle （ °）", F::Edit, {}, "(0 - 180)"}}},
    };
    // Every kind other than the three listed gets the stereo rows.
    switch (kind) {
        case kBatchBend:
            return kBend;
        case kBatchPath:
            return kPath;
        case kBatchFigure:
            return kFigure;
        default:
            return kStereo;
    }
}

// A few keys take their texts from dedicated lists: the figure kind's origin choice, both
// smoothing keys (which share one list), and the X axis. All other keys use the record's choices.
std::vector<std::string> ChoicesOfKey(int kind, const std::string& key)
{
    if (kind == kBatchFigure && key == "reference_origin")
        return {std::begin(kFigureOriginTexts), std::end(kFigureOriginTexts)};
    if (key == "smothing_c_and_a" || key == "smothing_m") {
        std::vector<std::string> texts;
        for (int i = 0; i < kSmoothingChoiceCount; ++i)
            texts.emplace_back(SmoothingText(i));
        return texts;
    }
    if (key == "movie_x_axis") {
        std::vector<std::string> texts;
        for (int i = 0; i < kXAxisChoiceCount; ++i)
            texts.emplace_back(XAxisText(i));
        return texts;
    }
    return ChoiceList(key);
}

// atoi turns an empty or non-numeric text into 0 and truncates at the first non-digit, so "3.7"
// gives 3.
int IntOf(const std::string& text)
{
    return std::atoi(text.c_str());
}

// Null for a key the table does not know or one with no info.
const ParamInfo* InfoOfKey(const std::string& key)
{
    const int position = FindParamPosition(key);
    return position < 0 ? nullptr : FindParamInfo(ParamKeyTable[position].id);
}

}  // namespace

CDialogBatchParams::CDialogBatchParams(int kind, CBatchKeyTable& table, CParamRecord& record,
                                       CDocParams& doc, QWidget* parent)
    : CCodeDialog(QDialog::Rejected, parent),
      m_nKind(kind),
      m_table(table),
      m_record(record),
      m_doc(doc)
{
    setWindowTitle(U("パラメーター設定"));
    // Bending smooths only the curvature and the shear angle.
    const int quantity = BendingItem(record);
    // Kinds other than bending always offer smoothing.
    m_bSmoothingOffered = kind != kBatchBend || quantity == 1 || quantity == 2;
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Column 0 holds the read check, column 1 the heading, and column 2 the values, which take all
    // extra width.
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    int line = 0;
    for (const RowSpec& spec : RowsOfKind(kind)) {
        // The check stands for the keys of its line; drawn figures fix the two reference
        // choices for every file.
        bool flagged = false;
        bool fixed = false;
        for (const FieldSpec& f : spec.fields) {
            // The fixed keys' flags are cleared before IsSet is read, so their lines start
            // unchecked. Because fixed is set, both the check and the value stay disabled.
            const bool fixedKey =
                kind == kBatchFigure && (std::string(f.key) == "reference_origin" ||
                                         std::string(f.key) == "reference_option");
            if (fixedKey)
                table.Set(f.key, 0);
            fixed = fixed || fixedKey;
            // Any flagged key flags the whole line.
            flagged = flagged || table.IsSet(f.key);
        }
        auto* read = new QCheckBox(this);
        read->setObjectName(QStringLiteral("c%1").arg(spec.check));
        read->setToolTip(U("各ファイルから読み込む"));
        read->setChecked(flagged);
        // The check can only be cleared, never set: a line whose keys carry no flag starts
        // unchecked and disabled, leaving its value editable.
        read->setEnabled(flagged && !fixed);
        grid->addWidget(read, line, 0);
        // The heading, or the first value's label, stands before the values.
        const char* heading = spec.title ? spec.title : spec.fields.front().label;
        QLabel* headingLabel = nullptr;
        // With an empty heading no label is made, and the values span columns 1 and 2 instead.
        if (*heading) {
            headingLabel = new QLabel(U(heading), this);
            grid->addWidget(headingLabel, line, 1);
        }
        auto* values = new QHBoxLayout;
        values->setSpacing(4);
        for (const FieldSpec& f : spec.fields) {
            // The first field's label already serves as the heading when the line has no title, so
            // it is not repeated beside the value.
            const bool labelIsHeading = !spec.title && &f == &spec.fields.front();
            Field field;
            field.read = read;
            field.fixed = fixed;
            field.initial = ValueText(record, doc, f.key);
            QWidget* labelFor = nullptr;
            QHBoxLayout* cell = nullptr;  // the control with its arrows
            switch (f.kind) {
                case FieldSpec::Combo: {
                    field.combo = new QComboBox(this);
                    for (const std::string& text : ChoicesOfKey(kind, f.key))
                        field.combo->addItem(QString::fromStdString(text));
                    // A value without a text shows none and stays as it is unless one is chosen.
                    const int index = IntOf(field.initial);
                    // For example, an initial "7" with five choices selects nothing (-1); ValueOf
                    // then returns "7" unchanged.
                    field.combo->setCurrentIndex(index < field.combo->count() ? index : -1);
                    field.value = labelFor = field.combo;
                    break;
                }
                case FieldSpec::Spin: {
                    const ParamInfo* info = InfoOfKey(f.key);
                    // The lower bound is at least 2 and the upper at least the lower; without info
                    // the range is 2 to 100.
                    field.lower = info ? std::max(2, static_cast<int>(info->lower)) : 2;
                    field.upper = std::max(field.lower, info ? static_cast<int>(info->upper) : 100);
                    const SpinField spin = MakeSpinField(this, field.lower, field.upper, 56);
                    spin.edit->setText(QString::number(IntOf(field.initial)));
                    field.edit = spin.edit;
                    field.value = labelFor = field.edit;
                    cell = spin.cell;
                    break;
                }
                // The radios sit in a plain widget so the whole row can be enabled as one. Group
                // ids are 0-based and object names count from the field's id.
                case FieldSpec::Radios: {
                    auto* box = new QWidget(this);
                    auto* radios = new QHBoxLayout(box);
                    radios->setContentsMargins(0, 0, 0, 0);
                    field.radios = new QButtonGroup(box);
                    for (std::size_t r = 0; r < f.texts.size(); ++r) {
                        auto* radio = new QRadioButton(U(f.texts[r]), box);
                        radio->setObjectName(
                            QStringLiteral("radio%1").arg(f.id + static_cast<int>(r)));
                        field.radios->addButton(radio, static_cast<int>(r));
                        radios->addWidget(radio);
                    }
                    Choose(field.radios, IntOf(field.initial));
                    // A radio click re-runs enabling, since "n =" (id 2) decides whether
                    // frame_div_for_velocity is editable.
                    connect(field.radios, &QButtonGroup::idClicked, this,
                            [this] { UpdateEnabling(); });
                    field.value = box;
                    break;
                }
                case FieldSpec::Switch:
                    // The switch is checked for any nonzero initial integer and carries its own
                    // text, so it has no buddy label.
                    field.flag = new QCheckBox(U(f.texts.front()), this);
                    field.flag->setChecked(IntOf(field.initial) != 0);
                    field.value = field.flag;
                    break;
                case FieldSpec::Edit: {
                    field.edit = new QLineEdit(QString::fromStdString(field.initial), this);
                    field.edit->setFixedWidth(80);
                    field.value = labelFor = field.edit;
                    const ParamInfo* info = InfoOfKey(f.key);
                    // Only integer keys get bounds: the key's range when lower < upper, otherwise
                    // the whole int range.
                    if (info && info->kind == ParamKind::Integer) {
                        const bool bounded = info->lower < info->upper;
                        field.lower = bounded ? static_cast<int>(info->lower) : INT_MIN;
                        field.upper = bounded ? static_cast<int>(info->upper) : INT_MAX;
                    }
                    break;
                }
            }
            // The key becomes the object name of the value control.
            field.value->setObjectName(QString::fromUtf8(f.key));
            if (labelIsHeading) {
                if (headingLabel && labelFor)
                    headingLabel->setBuddy(labelFor);
            } else if (*f.label) {
                auto* label = new QLabel(U(f.label), this);
                if (labelFor)
                    label->setBuddy(labelFor);
                values->addWidget(label);
            }
            // A spin field's cell holds both the edit and its arrows, so the cell is added in
            // place of the bare edit.
            if (cell)
                values->addLayout(cell);
            else
                values->addWidget(field.value);
            if (f.after)
                values->addWidget(new QLabel(U(f.after), this));
            // m_order keeps the table's order, which accept validates in.
            m_fields[f.key] = field;
            m_order.emplace_back(f.key);
        }
        values->addStretch(1);
        if (*heading)
            grid->addLayout(values, line, 2);
        else
            grid->addLayout(values, line, 1, 1, 2);
        // The read check's toggle re-runs enabling, since a checked line's values are read from
        // each file.
        connect(read, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
        ++line;
    }
    UpdateEnabling();
    layout->addWidget(new QLabel(U(kPerFileKeysNote), this));
    // Every kind but stereo offers the back button.
    layout->addWidget(NextButtons(this, kind != kBatchStereo));
}

const CDialogBatchParams::Field* CDialogBatchParams::FindField(const std::string& key) const
{
    const auto it = m_fields.find(key);
    return it == m_fields.end() ? nullptr : &it->second;
}

// A value is the user's while its check is clear; stereo pairs and the fixed reference choices
// stay as they are; the smoothing of bending only for Curvature and Shear Angle; the frame step
// n only with "n =".
void CDialogBatchParams::UpdateEnabling()
{
    // Looked up once; only the path kind has this key, so elsewhere the frame-step rule is
    // skipped.
    const Field* choice = FindField("frame_div_index");
    for (auto& [key, field] : m_fields) {
        // A value is editable only while its line is not read from the files, is not fixed, and
        // the kind is not stereo.
        bool on = !field.read->isChecked() && !field.fixed && m_nKind != kBatchStereo;
        if (key == "smothing_c_and_a")
            on = on && m_bSmoothingOffered;
        if (key == "frame_div_for_velocity" && choice)
            on = on && choice->radios->checkedId() == 2;
        field.value->setEnabled(on);
    }
}

// These accessors return null for an unknown key, or for a key whose control is of another kind.
QCheckBox* CDialogBatchParams::ReadCheck(const std::string& key) const
{
    const Field* field = FindField(key);
    return field ? field->read : nullptr;
}

QLineEdit* CDialogBatchParams::ValueEdit(const std::string& key) const
{
    const Field* field = FindField(key);
    return field ? field->edit : nullptr;
}

QComboBox* CDialogBatchParams::ValueCombo(const std::string& key) const
{
    const Field* field = FindField(key);
    return field ? field->combo : nullptr;
}

QButtonGroup* CDialogBatchParams::ValueRadios(const std::string& key) const
{
    const Field* field = FindField(key);
    return field ? field->radios : nullptr;
}

QCheckBox* CDialogBatchParams::ValueSwitch(const std::string& key) const
{
    const Field* field = FindField(key);
    return field ? field->flag : nullptr;
}

std::string CDialogBatchParams::ValueOf(const Field& field) const
{
    // Edits return their trimmed text as typed; bounds are checked in accept.
    if (field.edit)
        return field.edit->text().trimmed().toStdString();
    int chosen = 0;
    if (field.combo)
        chosen = field.combo->currentIndex();
    else if (field.radios)
        chosen = field.radios->checkedId();
    else if (field.flag)
        chosen = field.flag->isChecked() ? 1 : 0;
    // An unchanged or missing choice returns the initial text verbatim, so a value the control
    // cannot show survives. A switch compares truthiness, so an initial "2" left checked stays "2"
    // rather than becoming "1".
    const int initial = IntOf(field.initial);
    const bool same = field.flag ? (initial != 0) == (chosen != 0) : chosen == initial;
    if (same || chosen < 0)
        return field.initial;
    return std::to_string(chosen);
}

void CDialogBatchParams::accept()
{
    // Values first: a value outside its bounds keeps the dialog open with nothing stored.
    CParamRecord record = m_record;
    // Work is done on copies; m_record and m_doc are replaced only after every value has passed.
    CDocParams doc = m_doc;
    for (const std::string& key : m_order) {
        const Field& field = m_fields.at(key);
        // Disabled values are left as the record has them: read from the files, fixed, or not
        // offered.
        if (!field.value->isEnabled())
            continue;
        const std::string text = ValueOf(field);
        // The angle correction must be a finite double and goes straight into the record's field,
        // not through SetByKey.
        if (key == kAngleCorrectionKey) {
            const std::optional<double> v = platform::ParseDouble(text);
            if (!v || !std::isfinite(*v)) {
                platform::Beep(0);
                platform::MessageBox(kBadValueMessage, platform::kAppCaption,
                                     platform::Icon::Information);
                ReturnToEntry(field.edit);
                return;
            }
            record.angle_correction = *v;
            continue;
        }
        // Integers get the data exchange's check, with the key's range.
        if (field.edit && field.lower <= field.upper &&
            !platform::CheckIntField(text, field.lower, field.upper)) {
            ReturnToEntry(field.edit);
            return;
        }
        const int position = FindParamPosition(key);
        // A key the table does not know is neither checked further nor stored.
        if (position < 0)
            continue;
        const int id = ParamKeyTable[position].id;
        const ParamInfo* info = FindParamInfo(id);
        if (field.edit && info && info->kind == ParamKind::Double) {
            char* end = nullptr;
            // A double must fill the whole text, so "1.5x" stops at 'x' and is refused. When the
            // key has a range it must also fall within it.
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' ||
                (info->lower < info->upper && (v < info->lower || v > info->upper))) {
                platform::Beep(0);
                platform::MessageBox(kBadValueMessage, platform::kAppCaption,
                                     platform::Icon::Information);
                ReturnToEntry(field.edit);
                return;
            }
        }
        // SetByKey may write into the record or into the document parameters, which is why both
        // copies are kept.
        record.SetByKey(text, id, doc);
    }
    m_record = record;
    m_doc = doc;
    // The keys of each line follow its check; keys without a line (the image folder) keep the
    // flags the item's rules gave them.
    for (const auto& [key, field] : m_fields)
        m_table.Set(key.c_str(), field.read->isChecked() ? 1 : 0);
    QDialog::accept();
}

// ----- the sequence on Qt --------------------------------------------------------------------

bool CQtBatchSetUpDialogs::Items(int kind, CBatchItems& items)
{
    // True only for Accepted; the back result counts as false here.
    CDialogBatchItems dlg(kind, items, m_parent);
    return dlg.exec() == QDialog::Accepted;
}

int CQtBatchSetUpDialogs::Params(int kind, const CBatchItems&, CBatchKeyTable& table,
                                 CParamRecord& record)
{
    CDialogBatchParams dlg(kind, table, record, m_doc, m_parent);
    const int answer = dlg.exec();
    // Accepted becomes 1; any other code, Rejected or kBatchBack, is passed through as exec()
    // returned it.
    return answer == QDialog::Accepted ? 1 : answer;
}

void CQtBatchSetUpDialogs::BrightFigure()
{
    // The dialog's result is not used.
    CDialogBrightFigure dlg(m_parent);
    dlg.exec();
}

void CQtBatchSetUpDialogs::ShowPane()
{
    // Does nothing when there is no pane.
    if (m_pane)
        m_pane->Ui().ShowControls();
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
    // Figure radio ids 0 to 5 are what m_s.figure holds.
    m_figures = RadioColumn(
        this, left, "図形",
        {"点", "線（１本）", "四角形", "楕円形", "四角形または楕円形", "プロファイルボックス"},
        1267);
    // Item 0 is the mean brightness and item 1 the profile.
    m_items = RadioColumn(this, right, "項目", {"（平均）輝度", "輝度プロファイル"}, 1276);
    auto edit = [this](int id, int width = 56) {
        auto* e = new CEntryEdit(this);
        e->setFixedWidth(width);
        m_edits[id] = e;
        // While m_showing, every entry is accepted, so redrawn values trigger no rule. Otherwise
        // the width entry goes through TakeWidth and the range entries through TakeRange.
        e->SetCheck([this, id] { return m_showing || (id == 1450 ? TakeWidth() : TakeRange(id)); });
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
    m_smoothing->setObjectName(QStringLiteral("c1410"));
    for (int i = 0; i < kSmoothingChoiceCount; ++i)
        m_smoothing->addItem(U(SmoothingText(i)));
    smoothRow->addWidget(m_smoothing);
    right->addLayout(smoothRow);
    for (auto [id, text] : {std::pair{1294, "縦に積み上げる"}, std::pair{1451, "3D Plotra形式"},
                            std::pair{1452, "3D マトリックス形式"}}) {
        QCheckBox* c = check(id, text);
        right->addWidget(c);
        // All three output flags are written together and enabling refreshed, because
        // OutputFlagEnabled depends on the flags already set.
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
    // The field-order and frame-mode radios share one row; their ids are 0 and 1, in text order.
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
    connect(m_fieldOrder, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_showing)
            m_s.fieldOrder = id;
    });
    connect(m_frameMode, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_showing)
            m_s.frameMode = id;
    });
    // Choices are taken first so ShowValues does not overwrite unsaved choices, then the setup's
    // split rule runs and every control is redrawn.
    connect(split, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        TakeChoices();
        m_s.OnFieldSplit(on);
        ShowValues();
    });
    // No m_showing guard is needed, because idClicked is emitted only for user clicks, not for the
    // setChecked calls in ShowValues.
    connect(m_figures, &QButtonGroup::idClicked, this, [this](int figure) {
        TakeChoices();
        m_s.OnFigure(figure);
        ShowValues();
    });
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Ok goes through CEntryEdit::EndDialog with Accepted, as the batch dialogs' next button does.
    connect(box, &QDialogButtonBox::accepted, this,
            [this] { CEntryEdit::EndDialog(this, QDialog::Accepted); });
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
    // Raised for the whole redraw so the change handlers above ignore the signals the redraw
    // emits.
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
    // The stored mono type is clamped into the list before it is shown.
    m_monoType->setCurrentIndex(std::clamp(m_s.monoType, 0, m_monoType->count() - 1));
    m_showing = false;
    // Enabling runs after the guard drops, from the values just shown.
    UpdateEnabling();
}

// The choices that have no rule of their own, read before the values are shown again.
void CDialogImageMeasure::TakeChoices()
{
    bool ok = false;
    // The width is taken only when it is an integer from 1 to 1024; otherwise the stored width
    // stays, without a message.
    const int width = Edit(1450)->text().trimmed().toInt(&ok);
    if (ok && width >= 1 && width <= 1024)
        m_s.lineWidth = width;
    m_s.smoothing = std::max(0, m_smoothing->currentIndex());
    m_s.stacked = Check(1294)->isChecked() ? 1 : 0;
    m_s.graph3D = Check(1451)->isChecked() ? 1 : 0;
    m_s.matrix3D = Check(1452)->isChecked() ? 1 : 0;
    // An unchecked group (-1) leaves the stored choice as it was.
    if (m_fieldOrder->checkedId() >= 0)
        m_s.fieldOrder = m_fieldOrder->checkedId();
    if (m_frameMode->checkedId() >= 0)
        m_s.frameMode = m_frameMode->checkedId();
    m_s.monoType = std::max(0, m_monoType->currentIndex());
}

// The width must be an integer from 1 to 1024; a refusal returns focus to the entry and keeps the
// old width.
bool CDialogImageMeasure::TakeWidth()
{
    QLineEdit* edit = Edit(1450);
    const std::optional<int> width =
        platform::CheckIntField(edit->text().trimmed().toStdString(), 1, 1024);
    if (!width) {
        ReturnToEntry(edit);
        return false;
    }
    m_s.lineWidth = *width;
    return true;
}

bool CDialogImageMeasure::TakeRange(int id)
{
    // Taken first so the redraws below do not undo choices that have not been stored yet.
    TakeChoices();
    // Every rule shows every value again; a refused entry then stands as it was typed, for the
    // user to mend.
    const QString typed = Edit(id)->text();
    const std::string text = typed.trimmed().toStdString();
    const std::optional<int> entered = platform::ParseInt(text);
    if (!entered) {
        ShowValues();
        // The return value is not used; the call is made on the refused text before the typed text
        // is put back.
        platform::CheckIntField(text, INT_MIN, INT_MAX);
        ReturnToEntry(Edit(id), typed);
        return false;
    }
    const int value = *entered;
    bool taken = true;
    // Each id stores its value and then runs the setup's rule for it; only the step rule can
    // refuse.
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
            taken = m_s.OnStep();
            break;
        case 1248:
            m_s.count = value;
            m_s.OnCount();
            break;
        default:
            break;
    }
    ShowValues();
    if (!taken)
        ReturnToEntry(Edit(id), typed);
    return taken;
}

void CDialogImageMeasure::UpdateEnabling()
{
    for (QAbstractButton* b : m_figures->buttons())
        b->setEnabled(m_available.FigureEnabled(m_figures->id(b)));
    // Only the current item's radio is enabled, so the item follows m_s.item, which the figure
    // rule may change.
    const bool profile = m_s.item == 1;
    m_items->button(0)->setEnabled(!profile);
    m_items->button(1)->setEnabled(profile);
    Edit(1450)->setEnabled(profile);
    m_smoothing->setEnabled(profile);
    Check(1294)->setEnabled(m_s.OutputFlagEnabled(0));
    Check(1451)->setEnabled(m_s.OutputFlagEnabled(1));
    Check(1452)->setEnabled(m_s.OutputFlagEnabled(2));
    const bool split = m_s.fieldSplit != 0;
    // The field-order radios apply only when fields are split; the frame-mode radios only when
    // they are not.
    for (QAbstractButton* b : m_fieldOrder->buttons())
        b->setEnabled(split);
    for (QAbstractButton* b : m_frameMode->buttons())
        b->setEnabled(!split);
}

void CDialogImageMeasure::accept()
{
    if (!CEntryEdit::EntriesTaken(this))
        return;
    // The width first: the range rules show every value again.
    if (!TakeWidth())
        return;
    // Each rule shows every value again: an entry that is no integer is refused before any runs.
    for (int id : {1291, 1441, 1246, 1248})
        if (!platform::ParseInt(Edit(id)->text().trimmed().toStdString())) {
            TakeRange(id);
            return;
        }
    // The rules run in order, start, end, step and count, and stop at the first refusal.
    for (int id : {1291, 1441, 1246, 1248})
        if (!TakeRange(id))
            return;
    // An unavailable figure keeps the dialog open without a message.
    if (!m_available.FigureEnabled(m_s.figure))
        return;
    TakeChoices();
    // Stored only after every check has passed.
    m_s.StoreShared();
    QDialog::accept();
}
