#pragma once
// The graph frame: a second window on the one document, made hidden at start and never
// replaced; closing it only hides it. The auxiliary image and FFT pane (CDibView) stands above
// the graph view (CGraphView) in a two-row splitter; the frame carries a tool bar, the
// "FFT options" bar, the menus "グラフ(&G)" (clear, export) and "イメージ(&D)" (the image pane's
// commands), and the export settings kept between exports.

#include "graph/GraphExport.h"
#include "shell/ZoomSpeedBar.h"

#include <QMainWindow>

class CCommandActions;
class CDibView;
class CFftOptionsBarWnd;
class CGraphView;
class CZorvelDoc;
class QSplitter;

inline constexpr int ID_GRAPH_CLEAR = 32874;
inline constexpr int ID_GRAPH_EXPORT = 32976;
inline constexpr int ID_DIB_READ = 32881;
inline constexpr int ID_DIB_WRITE = 32882;
inline constexpr int ID_DIB_CLEAR = 32883;
inline constexpr int ID_DIB_PATTERN = 33112;
inline constexpr int ID_DIB_FFT = 33113;
inline constexpr int ID_DIB_IFFT = 33114;

// The graph and message frames: windows with minimise and maximise, owned by the main frame
// (COwnedFrames keeps them above it). A plain window: the window system would name an owner
// (transient for) for dialogs and tool windows, and a window manager minimises an owned window
// with its owner.
inline constexpr Qt::WindowFlags kOwnedFrameFlags =
    Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
    Qt::WindowCloseButtonHint;

// Places an owned frame the first time it goes up as the window system places a window's own
// rectangle, its frame included: the frame's top left at `outer`'s, and, once the window manager
// has framed the window, the client area what is left of `outer`'s size inside the frame.
void SetUpOwnedFrame(QWidget& frame, const QRect& outer);

class CSubFrame : public QMainWindow {
    Q_OBJECT
public:
    // Owned by the main frame (`owner`), whose window it stays above.
    CSubFrame(CZorvelDoc& doc, QWidget* owner);
    ~CSubFrame() override;

    // The idle pass: the image pane is made again when it was dropped; the commands' states.
    virtual void EnsureDibViewPane();
    CZorvelDoc& Document() { return m_doc; }
    CFftOptionsBar& FftOptions() { return m_fftOptions; }
    CFftOptionsBarWnd* FftOptionsWindow() const { return m_fftOptionsWnd; }
    CDibView* DibView() const { return m_dibView; }
    CGraphView* GraphView() const { return m_graphView; }
    QSplitter* Splitter() const { return m_splitter; }
    CCommandActions& Actions() { return *m_actions; }

    // "消去(&X)": the graph's figures, curves and scale go; HINT_GRAPH_CLEAR.
    void OnGraphClear();
    // "書き出し": the export dialog, then the file.
    void OnGraphExport();
    // The export without its dialog (the dialog's choices already in the settings).
    int ExportGraph(const QString& path);

    GraphExportSettings m_export;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RegisterCommands();
    void BuildMenus();
    // Both panes lay out their scroll bars anew after a zoom.
    void Relayout();

    CZorvelDoc& m_doc;
    CFftOptionsBar m_fftOptions;
    CFftOptionsBarWnd* m_fftOptionsWnd = nullptr;
    CCommandActions* m_actions = nullptr;
    QSplitter* m_splitter = nullptr;
    CDibView* m_dibView = nullptr;
    CGraphView* m_graphView = nullptr;
};
