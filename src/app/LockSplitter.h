#pragma once
// A splitter whose bars can be locked: while locked, a press on a bar does nothing and the bar
// shows no sizing cursor. The main window's splitters start unlocked.

#include <QSplitter>

class CLockSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    explicit CLockSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);

    void SetLocked(bool locked);
    bool IsLocked() const { return m_bLocked; }

protected:
    QSplitterHandle* createHandle() override;

private:
    bool m_bLocked = false;
};
