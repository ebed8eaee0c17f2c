#pragma once
// The graph frame: a second window on the one document, made hidden at start and never
// replaced; closing it only hides it. It carries the "FFT options" bar; its panes (the image
// and FFT pane over the graph view) come with the graph frame's own subsystem.

#include "shell/ZoomSpeedBar.h"

#include <QMainWindow>

class CFftOptionsBarWnd;
class CZorvelDoc;

class CSubFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CSubFrame(CZorvelDoc& doc);
    ~CSubFrame() override;

    // The idle pass: the image pane is made again when it was dropped.
    virtual void EnsureDibViewPane() {}
    CZorvelDoc& Document() { return m_doc; }
    CFftOptionsBar& FftOptions() { return m_fftOptions; }
    CFftOptionsBarWnd* FftOptionsWindow() const { return m_fftOptionsWnd; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CZorvelDoc& m_doc;
    CFftOptionsBar m_fftOptions;
    CFftOptionsBarWnd* m_fftOptionsWnd = nullptr;
};
