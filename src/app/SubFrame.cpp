#include "app/SubFrame.h"

#include "app/DialogBars.h"
#include "app/ToolBars.h"
#include "app/ZorvelApp.h"
#include "document/ZorvelDoc.h"
#include "graph/ui/GraphViews.h"
#include "shell/CommandIds.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/ResultFileDialog.h"
#include "widgets/ui/WindowManagerInfo.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

namespace {

// Waits for the window manager's frame around a window once it is first shown, then places the
// client area inside the outer rectangle so that the window with its frame fills it; gone once
// done, or once it is clear that no frame comes.
class COuterGeometry : public QObject {
public:
    COuterGeometry(QWidget& window, QRect outer)
        : QObject(&window), m_window(window), m_outer(outer)
    {
        window.installEventFilter(this);
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Show && !m_poll.isActive()) {
            m_since.start();
            m_poll.start();
        }
        return false;
    }

private:
    void Poll()
    {
        if (const std::optional<QMargins> frame = WindowFrameExtents(m_window)) {
            // The client's own rectangle: once the window is up, a window manager keeps a frame
            // where the client's place puts it.
            m_window.setGeometry(m_outer - *frame);
        } else if (OnXDisplay() && m_since.elapsed() < kWaitMs) {
            return;
        }
        m_poll.stop();
        m_window.removeEventFilter(this);
        deleteLater();
    }

    // A window manager frames a window as it maps it; one that has not within this time does
    // not frame it.
    static constexpr qint64 kWaitMs = 10000;
    QWidget& m_window;
    QRect m_outer;
    QTimer m_poll;
    QElapsedTimer m_since;
};

}  // namespace

void SetUpOwnedFrame(QWidget& frame, const QRect& outer)
{
    // Before the window is made, a move places its frame; without a frame the client area is the
    // whole window.
    frame.move(outer.topLeft());
    frame.resize(outer.size());
    new COuterGeometry(frame, outer);
}

CSubFrame::CSubFrame(CZorvelDoc& doc, QWidget* owner)
    : QMainWindow(owner, kOwnedFrameFlags), m_doc(doc)
{
    setObjectName(QStringLiteral("GraphFrame"));
    setWindowTitle(QStringLiteral("BMP & Graph"));
    SetUpOwnedFrame(*this, QRect(20, 50, 640, 640));
    m_actions = new CCommandActions(this);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("GraphSplitter"));
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);
    m_dibView = new CDibView(doc, m_splitter);
    m_graphView = new CGraphView(doc, m_splitter);
    m_splitter->addWidget(m_dibView);
    m_splitter->addWidget(m_graphView);
    m_splitter->setSizes({320, 320});
    m_dibView->Dib().m_relayout = [this] { Relayout(); };
    m_graphView->Graph().m_relayout = [this] { Relayout(); };
    m_dibView->Dib().OnInitialUpdate();
    m_graphView->Graph().OnInitialUpdate();

    RegisterCommands();
    BuildMenus();

    auto* tools = new CFloatingToolBar(QStringLiteral("Standard Bar"), this);
    tools->setObjectName(QStringLiteral("GraphStandardBar"));
    if (CZorvelApp* app = CZorvelApp::Instance()) {
        for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE})
            tools->addAction(app->Actions().Action(id));
    }
    tools->addSeparator();
    tools->addAction(m_actions->Action(ID_ZOOM_IN));
    tools->addAction(m_actions->Action(ID_ZOOM_OUT));
    if (CZorvelApp* app = CZorvelApp::Instance())
        tools->addAction(app->Actions().Action(ID_APP_ABOUT));
    addToolBar(Qt::TopToolBarArea, tools);

    auto* bar = new CFloatingToolBar(QStringLiteral("FFT options"), this, FloatingKind::DialogBar);
    bar->setObjectName(QStringLiteral("FFT options"));
    m_fftOptionsWnd = new CFftOptionsBarWnd(m_fftOptions, bar);
    bar->addWidget(m_fftOptionsWnd);
    addToolBar(Qt::TopToolBarArea, bar);
    m_fftOptions.SetDocument(&doc);
    m_fftOptions.InitSlider(0, 5);
    m_fftOptions.SyncSlider();
    connect(m_fftOptionsWnd->FftButton(), &QPushButton::clicked, this,
            [this] { m_actions->Map().Execute(ID_DIB_FFT); });
    connect(m_fftOptionsWnd->InverseButton(), &QPushButton::clicked, this,
            [this] { m_actions->Map().Execute(ID_DIB_IFFT); });
    m_actions->UpdateAll();
    // Hidden until asked for: a window of the frame not hidden by choice would count as shown
    // once the frame is.
    hide();
}

CSubFrame::~CSubFrame()
{
    // The bar's window goes with the frame's children; the bar object outlives it by a moment.
    delete m_fftOptionsWnd;
    m_fftOptionsWnd = nullptr;
}

void CSubFrame::RegisterCommands()
{
    CCommandMap& map = m_actions->Map();
    CDibViewLogic& dib = m_dibView->Dib();
    map.Set(
        ID_GRAPH_CLEAR, [this] { OnGraphClear(); },
        [this](CmdUI& ui) { ui.enabled = !m_doc.m_graphFigures.empty(); });
    map.Set(
        ID_GRAPH_EXPORT, [this] { OnGraphExport(); },
        [this](CmdUI& ui) { ui.enabled = !m_doc.m_graphList.empty(); });
    auto showsImage = [&dib](CmdUI& ui) { ui.enabled = dib.ShowsImage(); };
    map.Set(
        ID_DIB_CLEAR, [&dib] { dib.OnImageClear(); }, showsImage);
    map.Set(
        ID_DIB_WRITE, [this] { m_dibView->OnImageWrite(); }, showsImage);
    map.Set(ID_DIB_READ, [this] { m_dibView->OnImageRead(); });
    map.Set(
        ID_DIB_FFT, [&dib] { dib.OnFft(); }, showsImage);
    map.Set(
        ID_DIB_IFFT, [&dib] { dib.OnIfft(); },
        [&dib](CmdUI& ui) { ui.enabled = dib.HasTransform(); });
    map.Set(ID_DIB_PATTERN, [&dib] { dib.OnTestPattern(); });
    map.Set(ID_EDIT_COPY, [this] { m_dibView->OnEditCopy(); });
    // The zoom buttons act on the focused pane (the image pane when neither has the focus).
    auto focused = [this]() -> CGraphPaneLogic& {
        return m_graphView->hasFocus() ? m_graphView->Pane() : m_dibView->Pane();
    };
    map.Set(ID_ZOOM_IN, [focused] { focused().OnZoomIn(); });
    map.Set(ID_ZOOM_OUT, [focused] { focused().OnZoomOut(); });
}

void CSubFrame::BuildMenus()
{
    const struct {
        int id;
        const char* text;
    } texts[] = {{32870, "サインカーブ"},
                 {32871, "ガウスカーブ"},
                 {32873, "座標グリッド"},
                 {ID_GRAPH_CLEAR, "消去(&X)"},
                 {ID_GRAPH_EXPORT, "書き出し"},
                 {ID_DIB_CLEAR, "消去(&X)"},
                 {ID_DIB_WRITE, "書き出し(&W)"},
                 {ID_DIB_READ, "読み込み(&R)"},
                 {ID_DIB_FFT, "FFT"},
                 {ID_DIB_IFFT, "IFFT"},
                 {ID_DIB_PATTERN, "テストパターン"}};
    for (const auto& t : texts)
        m_actions->Action(t.id)->setText(QString::fromUtf8(t.text));
    QMenu* graph = menuBar()->addMenu(QStringLiteral("グラフ(&G)"));
    graph->addSeparator();
    QMenu* test = graph->addMenu(QStringLiteral("テスト"));
    for (int id : {32870, 32871, 32873})
        test->addAction(m_actions->Action(id));
    graph->addSeparator();
    graph->addAction(m_actions->Action(ID_GRAPH_CLEAR));
    graph->addSeparator();
    graph->addAction(m_actions->Action(ID_GRAPH_EXPORT));
    QMenu* image = menuBar()->addMenu(QStringLiteral("イメージ(&D)"));
    for (int id :
         {ID_DIB_CLEAR, ID_DIB_WRITE, ID_DIB_READ, ID_DIB_FFT, ID_DIB_IFFT, ID_DIB_PATTERN})
        image->addAction(m_actions->Action(id));
    for (QMenu* menu : {graph, test, image})
        connect(menu, &QMenu::aboutToShow, this, [this] {
            m_actions->UpdateAll();
            m_doc.UpdateAllViews(nullptr, HINT_DIBVIEW_REPAINT);
        });
}

void CSubFrame::EnsureDibViewPane()
{
    // Both panes live as long as the frame; the idle pass keeps the commands' states current.
    if (isVisible())
        m_actions->UpdateAll();
}

void CSubFrame::Relayout()
{
    // A size change of one pixel and back makes both panes lay out their scroll bars anew.
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 2)
        return;
    const int delta = sizes[0] < 2 ? 1 : -1;
    m_splitter->setSizes({sizes[0] + delta, sizes[1] - delta});
    m_splitter->setSizes(sizes);
}

void CSubFrame::OnGraphClear()
{
    m_doc.ClearGraph();
    m_doc.UpdateAllViews(nullptr, HINT_GRAPH_CLEAR);
}

int CSubFrame::ExportGraph(const QString& path)
{
    CalcColumnList columns;
    BuildGraphColumns(m_doc.m_graphList, columns, m_export);
    return WriteGraphData(std::filesystem::path(path.toStdString()),
                          QFileInfo(path).suffix().toStdString(), columns, m_export);
}

void CSubFrame::OnGraphExport()
{
    CalcColumnList columns;
    BuildGraphColumns(m_doc.m_graphList, columns, m_export);
    CFileOutput dialog(0, QString(), QStringLiteral("profile.dat"), kGraphExportFilter, this,
                       &m_doc.Host().FolderHistory("DirHistCal"), QStringLiteral("書出"), 147);
    dialog.setWindowTitle(QStringLiteral("グラフデータ書き出し（Plotraデータファイル）"));
    dialog.m_nSeparator = m_export.separator;
    dialog.m_b3DGrid = m_export.layout;
    dialog.m_bSeparatorChoice = m_export.equalLengths;
    dialog.m_bComment = m_export.comment;
    dialog.m_bColumnHeader = m_export.header;
    dialog.SetFilterIndex(m_export.lastLayout);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_export.separator = dialog.m_nSeparator;
    m_export.layout = dialog.m_b3DGrid;
    m_export.comment = dialog.m_bComment;
    m_export.header = dialog.m_bColumnHeader;
    const QString path = dialog.PathName();
    WriteGraphData(std::filesystem::path(path.toStdString()),
                   QFileInfo(path).suffix().toStdString(), columns, m_export);
}

void CSubFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
