#include "image/ui/ProcessView.h"

#include "app/ViewRegistry.h"
#include "document/ParamRecord.h"
#include "image/ui/ToneView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString Id(const char* kind, int id)
{
    return QString::fromLatin1(kind) + QString::number(id);
}

}  // namespace

CProcessView::CProcessView(CZorvelDoc& doc, QWidget* parent)
    : CFormPane(doc, 2, parent), m_logic(doc)
{
    setObjectName(QStringLiteral("CProcessView"));
    QWidget* form = Form();
    auto check = [&](int id, const char* text) {
        auto* box = new QCheckBox(QString::fromUtf8(text), form);
        box->setObjectName(Id("check", id));
        m_binder.AddCheck(id, box);
        return box;
    };
    auto edit = [&](int id) {
        auto* e = new QLineEdit(form);
        e->setObjectName(Id("edit", id));
        e->setFixedWidth(64);
        m_binder.AddEdit(id, e);
        return e;
    };
    // A radio group: the radios in index order with their texts.
    auto radios = [&](const int* ids, std::initializer_list<const char*> texts) {
        std::vector<std::pair<int, QRadioButton*>> group;
        int i = 0;
        for (const char* text : texts) {
            auto* r = new QRadioButton(QString::fromUtf8(text), form);
            r->setObjectName(Id("radio", ids[i]));
            group.push_back({ids[i], r});
            ++i;
        }
        m_binder.AddRadios(group);
        return group;
    };
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), form);
        b->setObjectName(Id("button", id));
        m_binder.AddControl(id, b);
        return b;
    };

    // "画像処理": what a run makes of the frames.
    auto* processing = new QGroupBox(QString::fromUtf8("画像処理"), form);
    auto choices = radios(kProcessRadios, {"MAX → 明るい物体の軌跡", "MIN → 暗い物体の軌跡",
                                           "加算平均 → 減算用背景", "なにもしない"});
    QCheckBox* coding = check(IDC_COLOR_CODING, "RGB カラーコーディング");
    QPushButton* start = button(IDC_PROCESS_START, "Start");
    QPushButton* restart = button(IDC_PROCESS_RESTART, "Restart");
    auto* processingLayout = new QGridLayout(processing);
    for (int i = 0; i < 4; ++i)
        processingLayout->addWidget(choices[std::size_t(i)].second, i, 0);
    processingLayout->addWidget(coding, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start);
    buttons->addWidget(restart);
    processingLayout->addLayout(buttons, 3, 1);

    // Marks at the start and the end of the trajectory.
    auto* marks = new QGridLayout;
    QCheckBox* markStart = check(IDC_MARK_START, "軌跡の始点にマーク");
    QCheckBox* markEnd = check(IDC_MARK_END, "軌跡の終点にマーク");
    auto startColours = radios(kStartColorRadios, {"R", "G", "B", "W"});
    auto endColours = radios(kEndColorRadios, {"R", "G", "B", "W"});
    marks->addWidget(markStart, 0, 0);
    marks->addWidget(markEnd, 1, 0);
    for (int i = 0; i < 4; ++i) {
        marks->addWidget(startColours[std::size_t(i)].second, 0, 1 + i);
        marks->addWidget(endColours[std::size_t(i)].second, 1, 1 + i);
    }
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(new QLabel(QString::fromUtf8("マーク閾値"), form));
    QLineEdit* threshold = edit(IDC_MARK_THRESHOLD);
    thresholdRow->addWidget(threshold);
    thresholdRow->addWidget(new QLabel(QStringLiteral("%"), form));
    thresholdRow->addStretch(1);
    marks->addLayout(thresholdRow, 2, 0, 1, 5);
    marks->setColumnStretch(5, 1);

    // Output: display channel and the operation with the reference image.
    auto* channels = new QGroupBox(QString::fromUtf8("表示チャンネル（出力時）"), form);
    auto channelRadios =
        radios(kChannelRadios, {"そのまま", "RGB", "R", "G", "B", "RG", "RB", "GB"});
    auto* channelLayout = new QGridLayout(channels);
    for (int i = 0; i < 8; ++i)
        channelLayout->addWidget(channelRadios[std::size_t(i)].second, i / 4, i % 4);
    auto* reference = new QGroupBox(QString::fromUtf8("参照画像と演算（出力時）"), form);
    auto referenceRadios = radios(kReferenceRadios, {"なにもしない", "MAX", "MIN"});
    auto* referenceLayout = new QHBoxLayout(reference);
    for (auto& [id, r] : referenceRadios)
        referenceLayout->addWidget(r);
    referenceLayout->addStretch(1);

    // Background subtraction.
    auto* subtractRow = new QHBoxLayout;
    QCheckBox* subtract = check(IDC_PROCESS_SUBTRACT, "背景減算 ---------------->");
    subtractRow->addWidget(subtract);
    subtractRow->addWidget(new QLabel(QString::fromUtf8("出力ベース："), form));
    QLineEdit* base = edit(IDC_PROCESS_SUBTRACT_BASE);
    subtractRow->addWidget(base);
    subtractRow->addStretch(1);
    QCheckBox* meanCorrection =
        check(IDC_MEAN_CORRECTION, "背景減算時に平均輝度揺らぎを齣間で補正する。");

    // Loading.
    QCheckBox* rgbToMono = check(IDC_PROCESS_RGB_TO_MONO, "RGB ⇒ モノクロ（読み込み時）");
    auto* width = new QComboBox(form);
    width->setObjectName(Id("combo", IDC_PROCESS_WIDTH));
    for (const char* const* t = WidthResamplingTexts(); *t; ++t)
        width->addItem(QString::fromUtf8(*t));
    m_binder.AddCombo(IDC_PROCESS_WIDTH, width);
    auto* loadingRow = new QHBoxLayout;
    loadingRow->addWidget(rgbToMono);
    loadingRow->addWidget(width);
    loadingRow->addStretch(1);

    auto* layout = new QVBoxLayout(form);
    layout->addWidget(processing);
    layout->addLayout(marks);
    layout->addLayout(subtractRow);
    layout->addWidget(meanCorrection);
    layout->addWidget(channels);
    layout->addWidget(reference);
    layout->addLayout(loadingRow);
    layout->addStretch(1);

    for (int i = 0; i < 3; ++i)
        OnClicked(choices[std::size_t(i)].second, [this] { m_logic.OnProcessChoice(); });
    OnClicked(choices[3].second, [this] { m_logic.OnNothing(); });
    OnClicked(subtract, [this] { m_logic.OnSubtract(); });
    OnClicked(rgbToMono, [this] { m_logic.OnRgbToMono(); });
    OnClicked(markStart, [this] { m_logic.OnMarkStart(); });
    OnEditDone(base, [this] { m_logic.OnSubtractBase(); });
    OnEditDone(threshold, [this] { m_logic.OnMarkThreshold(); });
    for (auto& [id, r] : channelRadios)
        OnClicked(r, [this] { m_logic.OnChannel(); });
    for (auto* group : {&referenceRadios, &startColours, &endColours})
        for (auto& [id, r] : *group)
            OnClicked(r, [this] { m_logic.OnReadOnly(); });
    OnClicked(meanCorrection, [this] { m_logic.OnReadOnly(); });
    OnComboDone(width, [this] { m_logic.OnReadOnly(); });
    OnClicked(start, [this] { m_logic.OnStart(); });
    OnClicked(restart, [this] { m_logic.OnRestart(); });
}

void CProcessView::StoreControls()
{
    UserAction([this] { m_logic.ReadControls(); });
}

void RegisterImagePanes()
{
    if (!FindToolPane(2))
        RegisterToolPane(2, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
            return new CProcessView(doc, parent);
        });
    if (!FindToolPane(3))
        RegisterToolPane(3, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
            return new CToneView(doc, parent);
        });
}
