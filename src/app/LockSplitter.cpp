/*
 * Each splitter handle asks its owner for the lock state on every press, move and release, so a
 * lock takes effect at once without rebuilding the handles. An ignored event never reaches the
 * base handle's dragging. Apply gives a locked handle the plain arrow cursor and unsets the cursor
 * otherwise, which brings back the splitter's sizing cursor. SetLocked reapplies this to each
 * existing handle, and createHandle applies it to each new one.
 */
#include "app/LockSplitter.h"

#include <QMouseEvent>

namespace {

class LockHandle : public QSplitterHandle {
public:
    LockHandle(Qt::Orientation o, CLockSplitterWnd* parent)
        : QSplitterHandle(o, parent), m_owner(parent)
    {
    }
    void Apply()
    {
        if (m_owner->IsLocked())
            setCursor(Qt::ArrowCursor);
        else
            unsetCursor();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (m_owner->IsLocked())
            e->ignore();
        else
            QSplitterHandle::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_owner->IsLocked())
            e->ignore();
        else
            QSplitterHandle::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_owner->IsLocked())
            e->ignore();
        else
            QSplitterHandle::mouseReleaseEvent(e);
    }

private:
    CLockSplitterWnd* m_owner;
};

}  // namespace

CLockSplitterWnd::CLockSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    // A dragged bar cannot shrink a cell to nothing.
    setChildrenCollapsible(false);
}

QSplitterHandle* CLockSplitterWnd::createHandle()
{
    auto* handle = new LockHandle(orientation(), this);
    handle->Apply();
    return handle;
}

void CLockSplitterWnd::SetLocked(bool locked)
{
    m_bLocked = locked;
    for (int i = 0; i < count(); ++i)
        if (auto* h = dynamic_cast<LockHandle*>(handle(i)))
            h->Apply();
}
