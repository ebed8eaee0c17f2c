/*
 * Builds a tool pane whose form sits in a resizable scroll area, with each control made here named
 * from its kind and dialog id and bound to the binder. Every document hint and user action runs
 * through one exchange: the widgets are read into the controls, the handler runs, and the controls
 * are written back. The first load comes from either the load hint or a zero-delay timer,
 * whichever arrives first. A busy flag lets a hint raised inside a handler join the running
 * exchange and drops any user action that arrives during one.
 */
#include "widgets/ui/FormPane.h"

#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "shell/AppState.h"
#include "widgets/ui/ControlRules.h"
#include "widgets/ui/EntryEdit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

CFormPane::CFormPane(CZorvelDoc& doc, int kind, QWidget* parent)
    : QFrame(parent), m_doc(doc), m_kind(kind)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setProperty("paneKind", kind);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_form = new QWidget(scroll);
    m_form->setObjectName(QStringLiteral("Form"));
    scroll->setWidget(m_form);
    MakeFormView(m_form);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Hints can arrive from here on, before the timer below fires; the destructor undoes this
    // registration.
    m_doc.AddObserver(this);
    // The pane made at start-up gets no load hint: it loads itself once the event loop runs,
    // unless a load hint came first.
    QTimer::singleShot(0, this, [this] {
        if (!m_loaded)
            LoadOnce();
    });
}

CFormPane::~CFormPane()
{
    m_doc.RemoveObserver(this);
    DisconnectChildren(this);
}

QCheckBox* CFormPane::MakeCheck(int id, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), m_form);
    box->setObjectName(ControlName("check", id));
    m_binder.AddCheck(id, box);
    return box;
}

CEntryEdit* CFormPane::MakeEdit(int id, int width)
{
    auto* edit = new CEntryEdit(m_form);
    edit->setObjectName(ControlName("edit", id));
    edit->setFixedWidth(width);
    m_binder.AddEdit(id, edit);
    return edit;
}

std::vector<QRadioButton*> CFormPane::MakeRadios(const std::vector<int>& ids,
                                                 const std::vector<const char*>& texts)
{
    std::vector<QRadioButton*> radios;
    std::vector<std::pair<int, QRadioButton*>> group;
    // Pairs ids with texts up to the shorter list; a surplus id or text gets no button.
    for (std::size_t i = 0; i < ids.size() && i < texts.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(texts[i]), m_form);
        radio->setObjectName(ControlName("radio", ids[i]));
        radios.push_back(radio);
        group.push_back({ids[i], radio});
    }
    m_binder.AddRadios(group);
    return radios;
}

QPushButton* CFormPane::MakeButton(int id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), m_form);
    button->setObjectName(ControlName("button", id));
    m_binder.AddControl(id, button);
    return button;
}

QComboBox* CFormPane::MakeWidthCombo(int id)
{
    auto* combo = new QComboBox(m_form);
    combo->setObjectName(ControlName("combo", id));
    // The text list ends at a null pointer.
    for (const char* const* t = WidthResamplingTexts(); *t; ++t)
        combo->addItem(QString::fromUtf8(*t));
    m_binder.AddCombo(id, combo);
    return combo;
}

QSize CFormPane::sizeHint() const
{
    // The whole form, so that the main window gives the pane's cell room for all of it.
    const QSize form = m_form->sizeHint();
    const int frame = 2 * frameWidth();
    // Example: a 400-pixel-wide form with a 1-pixel frame gives max(450, 400 + 2 + 20) = 450; a
    // 500-pixel form gives 522.
    return {std::max(450, form.width() + frame + 20), form.height() + frame};
}

void CFormPane::LoadOnce()
{
    m_loaded = true;
    // Clears the start-up flag kept in the shared state for this pane's kind.
    AppState().m_bPaneJustCreated[static_cast<std::size_t>(m_kind)] = 0;
    Exchange([this] { Load(); });
}

void CFormPane::OnUpdate(CDocObserver*, int hint, const HintPayload& payload)
{
    // A load hint loads again every time it comes; only the timer checks m_loaded first.
    if (hint == LoadHint()) {
        LoadOnce();
        return;
    }
    Exchange([&] { OnHint(hint, payload); });
}

bool CFormPane::Exchange(const std::function<void()>& handler)
{
    // A hint sent from inside a handler (a broadcast answered at once) joins that handler's
    // exchange.
    if (m_busy) {
        handler();
        return true;
    }
    // Reading first lets the handler see the user's latest entries; writing afterwards shows its
    // changes and moves the focus to a refused control.
    m_busy = true;
    m_binder.Read(Controls());
    handler();
    // The logic names the control of a value it refused; writing gives that control the focus.
    const bool taken = Controls().focus == 0;
    m_binder.Write(Controls());
    m_busy = false;
    return taken;
}

bool CFormPane::UserAction(const std::function<void()>& handler)
{
    // A nested action is skipped, and true tells an edit's check to let its entry stand.
    if (m_busy)
        return true;
    return Exchange(handler);
}

void CFormPane::OnClicked(QAbstractButton* button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this,
            [this, handler = std::move(handler)] { UserAction(handler); });
}

void CFormPane::OnEditDone(CEntryEdit* edit, std::function<void()> handler)
{
    // The check's answer is the action's: false when the handler refused the value.
    edit->SetCheck([this, handler = std::move(handler)] { return UserAction(handler); });
}

void CFormPane::OnComboDone(QComboBox* combo, std::function<void()> handler)
{
    // activated comes only from the user's choice, so the index that Write sets does not run the
    // handler again.
    connect(combo, &QComboBox::activated, this,
            [this, handler = std::move(handler)] { UserAction(handler); });
}
