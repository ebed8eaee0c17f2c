#pragma once
// The message frame: the window of coloured progress and tracking messages on the one
// document, made hidden at start and never replaced; closing it only hides it. Its only view is
// the message log (CMessageView) with the menus "編集(&E)" and "カラー設定(&C)".

#include <QMainWindow>

class CMessageView;
class CZorvelDoc;

class CMesFrame : public QMainWindow {
    Q_OBJECT
public:
    // Owned by the main frame (`owner`), whose window it stays above.
    CMesFrame(CZorvelDoc& doc, QWidget* owner);
    CZorvelDoc& Document() { return m_doc; }
    CMessageView* View() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CZorvelDoc& m_doc;
    CMessageView* m_view = nullptr;
};
