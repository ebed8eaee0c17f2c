#pragma once
// The graph frame: a second window on the one document, made hidden at start and never
// replaced; closing it only hides it. Its panes (the image and FFT pane over the graph view)
// come with the graph frame's own subsystem.

#include <QMainWindow>

class CZorvelDoc;

class CSubFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CSubFrame(CZorvelDoc& doc);

    // The idle pass: the image pane is made again when it was dropped.
    virtual void EnsureDibViewPane() {}
    CZorvelDoc& Document() { return m_doc; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CZorvelDoc& m_doc;
};
