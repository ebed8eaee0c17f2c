/*
 * A base tool pane: a frameless scroll area that holds the form subclasses fill, registered as a
 * document observer for the pane's lifetime. Every handler runs inside an exchange, which runs the
 * binder's Read on the pane's controls before the handler and its Write after it. A busy flag
 * keeps user signals out while an exchange is running. Loading happens once, either from the load
 * hint or from a zero-delay timer.
 */
#include "image/ui/FormPane.h"

#include "document/ZorvelDoc.h"
#include "shell/AppState.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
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
    // The pane leaves the observer list first, so the document sends no hint to a pane that is
    // being torn down.
    m_doc.RemoveObserver(this);
    DisconnectChildren(this);
}

QSize CFormPane::sizeHint() const
{
    return {450, 320};
}

void CFormPane::LoadOnce()
{
    m_loaded = true;
    // The pane kind indexes the just-created flags, so it must lie within that array's range.
    AppState().m_bPaneJustCreated[static_cast<std::size_t>(m_kind)] = 0;
    Exchange([this] { Load(); });
}

void CFormPane::OnUpdate(CDocObserver*, int hint, const HintPayload& payload)
{
    // The load hint goes through LoadOnce, so the timer later finds m_loaded set and does not load
    // a second time.
    if (hint == LoadHint()) {
        LoadOnce();
        return;
    }
    Exchange([&] { OnHint(hint, payload); });
}

void CFormPane::Exchange(const std::function<void()>& handler)
{
    // A hint sent from inside a handler (a broadcast answered at once) joins that handler's
    // exchange.
    if (m_busy) {
        handler();
        return;
    }
    m_busy = true;
    m_binder.Read(Controls());
    handler();
    m_binder.Write(Controls());
    m_busy = false;
}

void CFormPane::UserAction(const std::function<void()>& handler)
{
    // Signals that fire while an exchange runs are dropped, rather than nesting a second exchange
    // inside it.
    if (m_busy)
        return;
    Exchange(handler);
}

void CFormPane::OnClicked(QAbstractButton* button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this,
            [this, handler = std::move(handler)] { UserAction(handler); });
}

void CFormPane::OnEditDone(QLineEdit* edit, std::function<void()> handler)
{
    connect(edit, &QLineEdit::editingFinished, this,
            [this, handler = std::move(handler)] { UserAction(handler); });
}

void CFormPane::OnComboDone(QComboBox* combo, std::function<void()> handler)
{
    connect(combo, &QComboBox::activated, this,
            [this, handler = std::move(handler)] { UserAction(handler); });
}
