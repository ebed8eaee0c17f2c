#pragma once
// The message frame: the window of coloured progress and tracking messages on the one
// document, made hidden at start and never replaced; closing it only hides it. Its message
// view comes with the message frame's own subsystem.

#include <QMainWindow>

class CZorvelDoc;

class CMesFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMesFrame(CZorvelDoc& doc);
    CZorvelDoc& Document() { return m_doc; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CZorvelDoc& m_doc;
};
