#include "app/MainFrame.h"

#include "app/BatchWiring.h"
#include "app/DialogBars.h"
#include "app/LockSplitter.h"
#include "document/ZorvelDoc.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "shell/FigureKindBar.h"
#include "shell/FrameTitle.h"
#include "shell/ImageToolBar.h"
#include "shell/ShellDoc.h"
#include "shell/ZoomSpeedBar.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/LockKeys.h"
#include "widgets/ui/StepEvent.h"
#include "widgets/ui/ViewPrinting.h"
#include "widgets/ui/WindowManagerInfo.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

const int kDefaultIndicators[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS,
                                  ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

QString IndicatorText(int id)
{
    switch (id) {
        case ID_INDICATOR_KANA:
            return QStringLiteral("ｶﾅ");
        case ID_INDICATOR_CAPS:
            return QStringLiteral("CAP");
        case ID_INDICATOR_NUM:
            return QStringLiteral("NUM");
        case ID_INDICATOR_SCRL:
            return QStringLiteral("SCRL");
        default:
            return QString();
    }
}

// The tool pane of a kind whose pane is not built yet: an empty form.
class CEmptyToolPane : public QFrame, public CToolPane {
public:
    CEmptyToolPane(int kind, QWidget* parent) : QFrame(parent)
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setObjectName(QStringLiteral("ToolPane%1").arg(kind));
        setProperty("paneKind", kind);
    }
    QSize sizeHint() const override { return {450, 100}; }
};

const char* const kBarSettingsSection = "BarSettings";

bool TakesText(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

}  // namespace

CMainFrame::CMainFrame(CZorvelDoc& doc, platform::Profile& profile, CCommandActions& actions,
                       Options options)
    : m_doc(doc), m_profile(profile), m_actions(actions), m_options(options)
{
    const std::uint64_t deadline =
        platform::Milliseconds() + static_cast<std::uint64_t>(std::max(0, options.startupWaitMs));
    setObjectName(QStringLiteral("MainFrame"));
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                   QMainWindow::AllowTabbedDocks);
    m_hooks.paintColor = [] {
        ImageToolUpper().UseRgbMode();
        const COLORREF c = ImageToolUpper().GetPaintColor();
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    m_hooks.recountKindSelection = [] { FigureKindBar().RecountSelection(); };
    m_hooks.colorPlateToggled = [](bool shown) { ImageToolUpper().SetColorPlateShown(shown); };
    ZoomSpeedBar().SetDocument(&doc);
    FigureKindBar().SetDocument(&doc, &DocExtras());
    ImageToolUpper().SetDocument(&doc);
    CChainTracking::Host chainHost;
    chainHost.registerSelectedKinds = [](int trackingOnly) {
        return FigureKindBar().RegisterSelectedKinds(trackingOnly);
    };
    m_chainTracking = std::make_unique<CChainTracking>(doc, DocExtras(), chainHost);
    SetChainMessageHandler(m_chainTracking.get());
    m_printing = std::make_unique<CViewPrinting>(this);
    // A command a view handles goes to that view while it is the active one.
    m_actions.Map().SetActiveWindow([this]() -> const void* { return ActiveView(); });
    CreateClient();
    CreateMenus();
    CreateBars();
    RegisterFrameCommands();
    UpdateTitleText();
    // After the menu bar's own filter, so this one is asked first.
    qApp->installEventFilter(this);
    // The splash stays up at least this long; nothing else runs meanwhile.
    for (std::uint64_t now = platform::Milliseconds(); now < deadline;
         now = platform::Milliseconds())
        QThread::msleep(static_cast<unsigned long>(deadline - now));
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    m_actions.Map().SetActiveWindow({});
    SetChainMessageHandler(nullptr);
    // A batch run or a worker still running (the frame went without its close) ends before
    // what it uses.
    EndBatchRun(*this);
    if (DocExtras().chainWorker)
        StopChainWorker(m_doc, DocExtras(), true);
    // The bars' windows go with the frame; their objects stay without a window or document.
    for (CDialogBar* bar : m_dialogBars)
        delete bar;
    m_dialogBars.clear();
    ZoomSpeedBar().SetDocument(nullptr);
    FigureKindBar().SetDocument(nullptr, nullptr);
    ImageToolUpper().SetDocument(nullptr);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The Alt key alone does not take the keyboard to the menu bar; Alt with a letter still
    // opens its menu.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_Alt && widget && widget->window() == this)
            return true;
        // The key of a disabled command does nothing in a view, as it would do its command
        // when enabled (Ctrl+X with the image view active is not its X). Text fields keep their
        // own editing keys.
        if (event->type() == QEvent::KeyPress && widget && widget->window() == this &&
            ViewHolding(widget) && !TakesText(widget))
            if (const int id = m_actions.ShortcutCommand(key->keyCombination());
                id && !m_actions.Map().Query(id).enabled)
                return true;
    }
    // A view that takes the focus becomes the active view; bars and menus leave it as it is.
    if (event->type() == QEvent::FocusIn)
        if (QWidget* view = ViewHolding(qobject_cast<QWidget*>(watched));
            view && view != m_activeView) {
            m_activeView = view;
            // The buttons of a command several views handle follow the active one at once.
            m_actions.UpdateAll();
        }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Client area

QWidget* CMainFrame::MakeView(FrameView view, QWidget* parent)
{
    QWidget* w = nullptr;
    if (const ViewFactory* factory = FindFrameView(view))
        w = (*factory)(m_doc, parent);
    if (!w) {
        auto* empty = new QFrame(parent);
        empty->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        w = empty;
        static const char* const names[] = {"RowList",       "InputFolders", "InputFiles",
                                            "OutputFolders", "OutputFiles",  "ImageView"};
        w->setObjectName(QString::fromLatin1(names[static_cast<int>(view)]));
    }
    m_views.emplace_back(view, w);
    return w;
}

void CMainFrame::CreateClient()
{
    m_splitterA = new CLockSplitterWnd(Qt::Horizontal, this);
    m_splitterA->setObjectName(QStringLiteral("SplitterA"));
    m_splitterB = new CLockSplitterWnd(Qt::Vertical, m_splitterA);
    m_splitterB->setObjectName(QStringLiteral("SplitterB"));
    m_splitterC = new CLockSplitterWnd(Qt::Vertical, m_splitterA);
    m_splitterC->setObjectName(QStringLiteral("SplitterC"));
    m_splitterA->addWidget(m_splitterB);
    m_splitterA->addWidget(m_splitterC);

    m_switcher = std::make_unique<CPaneSwitcher>(m_doc, *this, AppState());
    m_switcher->CreateInitialPane(CAppState::ReadPaneKind(m_profile));
    m_splitterB->addWidget(MakeView(FrameView::RowList, m_splitterB));

    m_splitterD = new CLockSplitterWnd(Qt::Horizontal, m_splitterC);
    m_splitterD->setObjectName(QStringLiteral("SplitterD"));
    m_splitterC->addWidget(m_splitterD);
    for (FrameView v : {FrameView::InputFolders, FrameView::InputFiles, FrameView::OutputFolders,
                        FrameView::OutputFiles})
        m_splitterD->addWidget(MakeView(v, m_splitterD));
    m_splitterC->addWidget(MakeView(FrameView::ImageView, m_splitterC));

    // The fixed cells keep their sizes when the window grows; the last cell takes the rest.
    const QSize form = m_pane ? m_pane->sizeHint() : QSize(450, 100);
    m_splitterA->setStretchFactor(0, 0);
    m_splitterA->setStretchFactor(1, 1);
    m_splitterA->setSizes({form.width(), 1000});
    m_splitterB->setStretchFactor(0, 0);
    m_splitterB->setStretchFactor(1, 1);
    m_splitterB->setSizes({form.height(), 461});
    m_splitterC->setStretchFactor(0, 0);
    m_splitterC->setStretchFactor(1, 1);
    m_splitterC->setSizes({60, 360});
    for (int i = 0; i < 3; ++i)
        m_splitterD->setStretchFactor(i, 0);
    m_splitterD->setStretchFactor(3, 1);
    m_splitterD->setSizes({200, 150, 150, 300});
    setCentralWidget(m_splitterA);
}

QWidget* CMainFrame::View(FrameView view) const
{
    for (const auto& [v, w] : m_views)
        if (v == view)
            return w;
    return nullptr;
}

QWidget* CMainFrame::ViewHolding(QWidget* widget) const
{
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        if (m_pane && w == m_pane)
            return w;
        for (const auto& [v, view] : m_views)
            if (view == w)
                return w;
    }
    return nullptr;
}

QWidget* CMainFrame::ActiveView()
{
    // The window's focus child counts even while the window is not active.
    if (QWidget* view = ViewHolding(focusWidget()))
        m_activeView = view;
    return m_activeView;
}

CPrintable* CMainFrame::ActivePrintable()
{
    return dynamic_cast<CPrintable*>(ActiveView());
}

CLockSplitterWnd* CMainFrame::Splitter(char which) const
{
    switch (which) {
        case 'A':
            return m_splitterA;
        case 'B':
            return m_splitterB;
        case 'C':
            return m_splitterC;
        case 'D':
            return m_splitterD;
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Tool pane cell

CToolPane* CMainFrame::CurrentPane()
{
    return dynamic_cast<CToolPane*>(m_pane.data());
}

void CMainFrame::SaveLayout()
{
    m_savedA = m_splitterA->sizes();
    m_savedB = m_splitterB->sizes();
}

void CMainFrame::DestroyPane()
{
    delete m_pane.data();
    m_pane = nullptr;
}

CToolPane* CMainFrame::CreatePane(int kind)
{
    QWidget* w = nullptr;
    if (const ViewFactory* factory = FindToolPane(kind))
        w = (*factory)(m_doc, m_splitterB);
    if (!w || !dynamic_cast<CToolPane*>(w)) {
        delete w;
        w = new CEmptyToolPane(kind, m_splitterB);
    }
    m_splitterB->insertWidget(0, w);
    m_splitterB->setStretchFactor(0, 0);
    w->show();
    m_pane = w;
    return dynamic_cast<CToolPane*>(w);
}

void CMainFrame::RestoreLayout()
{
    if (!m_savedA.isEmpty())
        m_splitterA->setSizes(m_savedA);
    if (!m_savedB.isEmpty())
        m_splitterB->setSizes(m_savedB);
    if (m_pane)
        m_pane->setFocus();
    UpdateTitleText();
}

// ---------------------------------------------------------------------------------------------
// Title

void CMainFrame::UpdateTitleText()
{
    QString title = QString::fromStdString(BuildFrameTitle(m_doc));
    // "[*]" is the window system's modified placeholder; doubled it shows as itself.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(title);
}

// ---------------------------------------------------------------------------------------------
// Bars

void CMainFrame::CreateBars()
{
    for (const BarInfo& info : MainFrameBars()) {
        CZorvelToolBar* bar = nullptr;
        switch (info.barClass) {
            case BarClass::Main:
                bar = new CMainToolBar(info, m_actions, *this, this);
                break;
            case BarClass::File:
                bar = new CFileToolBar(info, m_actions, *this, this);
                break;
            case BarClass::Draw:
                bar = new CDrawToolBar(info, m_actions, *this, this);
                break;
            case BarClass::Palette:
                bar = new CToolPaletteBar(info, m_actions, *this, this);
                break;
        }
        m_bars.push_back(bar);
    }
    auto* status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar"));
    m_messagePane = new QLabel(status);
    m_messagePane->setObjectName(QStringLiteral("MessagePane"));
    status->addWidget(m_messagePane, 1);
    SetDefaultStatusIndicators();
    if (!m_indicatorPanes.empty())
        m_indicatorPanes.front()->setMinimumWidth(
            m_indicatorPanes.front()->fontMetrics().averageCharWidth() * 50);

    CreateDialogBars();
    // Each bar that floats goes up on the screen once, after the frame (see showEvent): until
    // then the bars the start shows are shown off the screen.
    for (CZorvelToolBar* bar : m_bars)
        bar->setAttribute(Qt::WA_DontShowOnScreen);

    // Rows of the top: "Main", "Zoom", "DirInp"; then "ページめくり" with the chosen set; the
    // other palettes float, hidden, each at its own place.
    addToolBar(Qt::TopToolBarArea, Bar("Main"));
    addToolBar(Qt::TopToolBarArea, Bar("Zoom"));
    addToolBar(Qt::TopToolBarArea, Bar("DirInp"));
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, Bar("ページめくり"));
    ShowBarSet(CAppState::ReadBarSet(m_profile));

    const std::string state = m_profile.GetString(kBarSettingsSection, "State");
    if (!state.empty())
        restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
    for (CZorvelToolBar* bar : m_bars)
        if (!bar->isWindow())
            bar->setAttribute(Qt::WA_DontShowOnScreen, false);
    RestoreDialogBars();
}

void CMainFrame::ShowBarSet(int set)
{
    const char* shown = set == 1   ? "AutoTracking"
                        : set == 2 ? "Oscon tools"
                        : set == 3 ? "StereoPair"
                                   : "For moving cells";
    addToolBar(Qt::TopToolBarArea, Bar(shown));
    for (CZorvelToolBar* bar : m_bars) {
        if (toolBarArea(bar) == Qt::NoToolBarArea) {
            // In the layout, so that the saved layout holds it too.
            addToolBar(Qt::TopToolBarArea, bar);
            bar->hide();
            bar->FloatAt(QPoint(50, bar->Info().floatY));
        }
    }
    DialogBar(IDD_ZOOM_SPEED_BAR)->show();
    DialogBar(IDD_IMAGE_TOOL_LOWER)->show();
    if (set == 1)
        DialogBar(IDD_IMAGE_TOOL_UPPER)->show();
}

void CMainFrame::CreateDialogBarAt(CDialogBar* bar, int dx, int dy)
{
    // Transient for the frame's window, so the window manager keeps the bar above the frame
    // (also when the frame is raised, maximised or clicked).
    winId();
    bar->winId();
    if (QWindow* window = bar->windowHandle())
        window->setTransientParent(windowHandle());
    bar->PlaceInside(dx, dy);
    bar->hide();
    bar->setAttribute(Qt::WA_DontShowOnScreen);
    m_dialogBars.push_back(bar);
}

void CMainFrame::CreateDialogBars()
{
    CreateDialogBarAt(new CZoomSpeedBarWnd(this), 50, 535);
    auto* lower = new CImageToolLowerWnd(this);
    CreateDialogBarAt(lower, 50, 150);
    auto* upper = new CImageToolUpperWnd(this);
    CreateDialogBarAt(upper, 50, 330);
    upper->FollowApplyCommand(m_actions.Action(ID_APPLY_FIGURE));
    auto* plate = new CColorPlateBarWnd(this);
    CreateDialogBarAt(plate, 200, 200);
    // The plate's box on the image tool bar follows the plate, whoever shows or hides it.
    connect(upper, &CImageToolUpperWnd::colorPlateToggled, this, [this, plate] {
        ToggleBarVisible(plate);
        if (m_hooks.colorPlateToggled)
            m_hooks.colorPlateToggled(!plate->isHidden());
    });
    connect(plate, &CDialogBar::closeRequested, this, [this] {
        if (m_hooks.colorPlateToggled)
            m_hooks.colorPlateToggled(false);
    });
}

void CMainFrame::ShowDialogBar(int id)
{
    if (CDialogBar* bar = DialogBar(id); bar && bar->isHidden()) {
        bar->show();
        bar->raise();
    }
}

namespace {
QString DialogBarKey(int id)
{
    return QStringLiteral("DialogBar%1").arg(id);
}
}  // namespace

void CMainFrame::SaveDialogBars()
{
    // The bar's own area, without the window manager's frame: a bar placed again before its
    // frame is known would otherwise come back higher by the frame's title at every start.
    for (CDialogBar* bar : m_dialogBars) {
        const QPoint p = bar->geometry().topLeft();
        const std::string value = QStringLiteral("%1 %2 %3")
                                      .arg(p.x())
                                      .arg(p.y())
                                      .arg(bar->isHidden() ? 0 : 1)
                                      .toStdString();
        m_profile.WriteString(kBarSettingsSection, DialogBarKey(bar->Id()).toStdString().c_str(),
                              value);
    }
}

void CMainFrame::RestoreDialogBars()
{
    for (CDialogBar* bar : m_dialogBars) {
        const QStringList parts =
            QString::fromStdString(
                m_profile.GetString(kBarSettingsSection,
                                    DialogBarKey(bar->Id()).toStdString().c_str(), ""))
                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool okX = false, okY = false, okShown = false;
        if (parts.size() != 3)
            continue;
        const int x = parts[0].toInt(&okX), y = parts[1].toInt(&okY);
        const int shown = parts[2].toInt(&okShown);
        if (!okX || !okY || !okShown)
            continue;
        // A position off every screen (a smaller display now) keeps the default place.
        if (QGuiApplication::screenAt(QPoint(x + 20, y + 10)))
            bar->setGeometry(QRect(QPoint(x, y), bar->size()));
        bar->setVisible(shown != 0);
    }
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The tool windows (the dialog bars and the floating tool bars) go up once the frame has a
    // window on the screen, and only then: a window manager links a tool window to its frame
    // (and keeps it above) when the tool window appears, and a window taken down and put up
    // again at once may be placed anew, away from its own place.
    QTimer::singleShot(0, this, [this] {
        std::vector<QWidget*> windows(m_dialogBars.begin(), m_dialogBars.end());
        for (CZorvelToolBar* bar : m_bars)
            if (bar->isWindow())
                windows.push_back(bar);
        for (QWidget* bar : windows) {
            if (bar->testAttribute(Qt::WA_DontShowOnScreen)) {
                bar->setAttribute(Qt::WA_DontShowOnScreen, false);
                if (!bar->isHidden()) {
                    // Shown off the screen so far: a real show now.
                    bar->hide();
                    bar->show();
                }
            }
            if (bar->isVisible())
                bar->raise();
        }
    });
}

CZorvelToolBar* CMainFrame::Bar(const char* title) const
{
    for (CZorvelToolBar* bar : m_bars)
        if (std::string_view(bar->Info().title) == title)
            return bar;
    return nullptr;
}

CMainToolBar* CMainFrame::MainBar() const
{
    return static_cast<CMainToolBar*>(Bar("Main"));
}
CFileToolBar* CMainFrame::FileBar() const
{
    return static_cast<CFileToolBar*>(Bar("DirInp"));
}

CCommandMap& CMainFrame::Commands()
{
    return m_actions.Map();
}

CCommandMap& CMainFrame::ViewCommands(const QWidget* view)
{
    CCommandMap& map = m_actions.Map();
    if (!map.FindWindow(view))
        // The actions outlive the frame and its views; a view's handlers go with it.
        connect(view, &QObject::destroyed, &m_actions, [&map, view] { map.RemoveWindow(view); });
    return map.Window(view);
}

void CMainFrame::PromoteInputDirectory()
{
    if (CFileToolBar* bar = FileBar())
        bar->PromoteInputDirectory();
}

void CMainFrame::ResetRenumberBase()
{
    if (CMainToolBar* bar = MainBar())
        bar->ResetRenumberBase();
}

void CMainFrame::CommitRenumberBase()
{
    if (CMainToolBar* bar = MainBar())
        bar->CommitRenumberBase();
}

void CMainFrame::ShowGraphWindow()
{
    if (m_hooks.showGraphWindow)
        m_hooks.showGraphWindow();
}

CDialogBar* CMainFrame::DialogBar(int id) const
{
    for (CDialogBar* bar : m_dialogBars)
        if (bar->Id() == id)
            return bar;
    return nullptr;
}

void CMainFrame::ToggleBarVisible(QWidget* bar)
{
    if (!bar)
        return;
    // Hidden by choice, not by a hidden window.
    bar->setVisible(bar->isHidden());
    bar->update();
}

QWidget* CMainFrame::BarWidgetOf(BarToggle bar) const
{
    switch (bar) {
        case BarToggle::ImageTool:
            return DialogBar(IDD_IMAGE_TOOL_UPPER);
        case BarToggle::FigureKind:
            return DialogBar(IDD_IMAGE_TOOL_LOWER);
        case BarToggle::ZoomSpeed:
            return DialogBar(IDD_ZOOM_SPEED_BAR);
        case BarToggle::Diagnosis:
            return Bar("Diagnosis");
        case BarToggle::Oscon:
            return Bar("Oscon tools");
        case BarToggle::Tracking:
            return Bar("AutoTracking");
        case BarToggle::Moving:
            return Bar("For moving cells");
        case BarToggle::Select:
            return Bar("Select tools");
        case BarToggle::Stereo:
            return Bar("StereoPair");
        case BarToggle::Draw:
            return Bar("Draw tools");
        case BarToggle::None:
            break;
    }
    return nullptr;
}

void CMainFrame::ToggleBar(BarToggle bar)
{
    if (bar == BarToggle::FigureKind && m_hooks.recountKindSelection)
        m_hooks.recountKindSelection();
    ToggleBarVisible(BarWidgetOf(bar));
}

void CMainFrame::ReloadLayerToolSets(int layer)
{
    Bar("Diagnosis")->ReloadToolSet(layer == 0 ? kDiagnosisImageLayer : kDiagnosisRefLayer);
    Bar("Draw tools")->ReloadToolSet(layer == 0 ? kDrawToolsImageLayer : kDrawToolsRefLayer);
}

void CMainFrame::ActivateImageView()
{
    m_doc.UpdateAllViews(nullptr, HINT_ACTIVATE_IMAGE_VIEW);
    // A press on a floating bar leaves the active window as it was (a dialog bar whose control
    // had the keys keeps them): the frame takes the keys back for its view.
    if (!isActiveWindow())
        activateWindow();
}

QColor CMainFrame::PaintColor()
{
    if (m_hooks.paintColor)
        return m_hooks.paintColor();
    // Until the image tool bar keeps it, the paint colour is the one the document was given.
    const COLORREF c = m_doc.Host().GetPaintColor();
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// ---------------------------------------------------------------------------------------------
// Status bar

void CMainFrame::SetDefaultStatusIndicators()
{
    SetStatusIndicators(kDefaultIndicators, static_cast<int>(std::size(kDefaultIndicators)));
}

void CMainFrame::SetStatusIndicators(const int* ids, int count)
{
    if (ids == m_indicators)
        return;
    m_indicators = ids;
    for (QLabel* pane : m_indicatorPanes)
        delete pane;
    m_indicatorPanes.clear();
    for (int i = 1; i < count; ++i) {
        auto* pane = new QLabel(IndicatorText(ids[i]), statusBar());
        pane->setObjectName(QStringLiteral("Indicator%1").arg(i));
        pane->setProperty("indicatorId", ids[i]);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        // Disabled until a pane sets its text.
        pane->setEnabled(false);
        statusBar()->addPermanentWidget(pane);
        m_indicatorPanes.push_back(pane);
    }
    ++m_indicatorRepaints;
    statusBar()->update();
}

void CMainFrame::UpdateLockIndicators()
{
    bool shown = false;
    for (const QLabel* pane : m_indicatorPanes) {
        const int id = pane->property("indicatorId").toInt();
        shown = shown || id == ID_INDICATOR_CAPS || id == ID_INDICATOR_NUM ||
                id == ID_INDICATOR_SCRL || id == ID_INDICATOR_KANA;
    }
    if (!shown)
        return;
    // Where the state cannot be read the panes stay as they are (grey).
    const LockKeyState locks = ReadLockKeys();
    if (!locks.known)
        return;
    for (QLabel* pane : m_indicatorPanes) {
        // A pane a view has written its own text into keeps showing it.
        const int id = pane->property("indicatorId").toInt();
        if (pane->text() != IndicatorText(id))
            continue;
        switch (id) {
            case ID_INDICATOR_CAPS:
                pane->setEnabled(locks.caps);
                break;
            case ID_INDICATOR_NUM:
                pane->setEnabled(locks.num);
                break;
            case ID_INDICATOR_SCRL:
                pane->setEnabled(locks.scroll);
                break;
            case ID_INDICATOR_KANA:
                pane->setEnabled(locks.kana);
                break;
            default:
                break;
        }
    }
}

void CMainFrame::SetPaneText(int pane, const QString& text)
{
    QLabel* label = pane == 0 ? m_messagePane
                    : pane > 0 && pane <= static_cast<int>(m_indicatorPanes.size())
                        ? m_indicatorPanes[static_cast<std::size_t>(pane - 1)]
                        : nullptr;
    if (!label)
        return;
    label->setText(text);
    if (pane > 0)
        label->setEnabled(true);
    label->repaint();
}

QString CMainFrame::PaneText(int pane) const
{
    if (pane == 0)
        return m_messagePane->text();
    if (pane > 0 && pane <= static_cast<int>(m_indicatorPanes.size()))
        return m_indicatorPanes[static_cast<std::size_t>(pane - 1)]->text();
    return {};
}

// ---------------------------------------------------------------------------------------------
// Menus and commands

QMenu* CMainFrame::Menu(const QString& title, const QString& before)
{
    QAction* next = nullptr;
    for (QAction* a : menuBar()->actions()) {
        if (a->menu() && a->text() == title)
            return a->menu();
        if (!next && !before.isEmpty() && a->menu() && a->text() == before)
            next = a;
    }
    QMenu* menu = new QMenu(title, menuBar());
    menuBar()->insertMenu(next, menu);
    connect(menu, &QMenu::aboutToShow, this, [this] { m_actions.UpdateAll(); });
    return menu;
}

void CMainFrame::CreateMenus()
{
    Menu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    // The row list's edits (and the image view's copy), as the keys and the Main bar reach them.
    QMenu* edit = Menu(QStringLiteral("編集(&E)"));
    for (int id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
        edit->addAction(m_actions.Action(id));
    QMenu* params = Menu(QStringLiteral("パラメーター(&P)"));
    for (int id : {ID_CFG_READ, ID_CFG_SAVE, ID_CFG_SAVE_AS})
        params->addAction(m_actions.Action(id));
    QMenu* refs = Menu(QStringLiteral("補助線"));
    for (int id : {ID_REF_READ, ID_REF_ADD, ID_REF_SAVE_AS, ID_REF_SAVE, ID_REF_CLEAR})
        refs->addAction(m_actions.Action(id));
    QMenu* view = Menu(QStringLiteral("表示(&V)"));
    for (int id :
         {ID_VIEW_MAIN_BAR, ID_VIEW_DIR_BAR, ID_VIEW_STATUS_BAR, ID_VIEW_DRAW_BAR,
          ID_VIEW_OSCON_BAR, ID_VIEW_MOVING_BAR, ID_VIEW_TRACKING_BAR, ID_VIEW_DIAGNOSIS_BAR,
          ID_VIEW_SELECT_BAR, ID_VIEW_STEREO_BAR, ID_VIEW_ZOOM_BAR, ID_VIEW_PAGE_BAR})
        view->addAction(m_actions.Action(id));
    view->addSeparator();
    for (int id : {ID_VIEW_ZOOM_SPEED, ID_VIEW_IMAGE_TOOL_UPPER, ID_VIEW_IMAGE_TOOL_LOWER,
                   ID_VIEW_COLOR_PLATE})
        view->addAction(m_actions.Action(id));
    view->addSeparator();
    QMenu* docking = view->addMenu(QStringLiteral("  ﾄﾞｯｷﾝｸﾞ On/Off"));
    connect(docking, &QMenu::aboutToShow, this, [this] { m_actions.UpdateAll(); });
    for (int id : {ID_DOCK_DRAW_BAR, ID_DOCK_OSCON_BAR, ID_DOCK_MOVING_BAR, ID_DOCK_TRACKING_BAR,
                   ID_DOCK_DIAGNOSIS_BAR, ID_DOCK_SELECT_BAR, ID_DOCK_STEREO_BAR, ID_DOCK_ZOOM_BAR,
                   ID_DOCK_PAGE_BAR})
        docking->addAction(m_actions.Action(id));
    QMenu* window = Menu(QStringLiteral("ｳｨﾝﾄﾞｳ(&W)"));
    for (int kind = 0; kind < kPaneKindCount; ++kind)
        window->addAction(m_actions.Action(FindPaneKind(kind)->command));
    Menu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
}

void CMainFrame::RegisterFrameCommands()
{
    CCommandMap& map = m_actions.Map();
    for (CZorvelToolBar* bar : m_bars) {
        map.Set(
            bar->Info().viewCommand, [this, bar] { ToggleBarVisible(bar); },
            [bar](CmdUI& ui) { ui.checked = !bar->isHidden(); });
        if (bar->Info().dockCommand)
            map.Set(
                bar->Info().dockCommand, [bar] { bar->SetDockingAllowed(!bar->DockingAllowed()); },
                [bar](CmdUI& ui) {
                    ui.enabled = bar->isFloating();
                    ui.checked = bar->DockingAllowed();
                });
    }
    auto dialogToggle = [this, &map](int command, int bar, std::function<void()> before,
                                     std::function<void(bool)> after) {
        map.Set(
            command,
            [this, bar, before, after] {
                if (before)
                    before();
                CDialogBar* dialogBar = DialogBar(bar);
                ToggleBarVisible(dialogBar);
                if (!dialogBar->isHidden())
                    dialogBar->raise();
                if (after)
                    after(!dialogBar->isHidden());
            },
            [this, bar](CmdUI& ui) { ui.checked = !DialogBar(bar)->isHidden(); });
    };
    dialogToggle(ID_VIEW_ZOOM_SPEED, IDD_ZOOM_SPEED_BAR, {}, {});
    dialogToggle(ID_VIEW_IMAGE_TOOL_UPPER, IDD_IMAGE_TOOL_UPPER, {}, {});
    dialogToggle(ID_VIEW_IMAGE_TOOL_LOWER, IDD_IMAGE_TOOL_LOWER,
                 [this] {
                     if (m_hooks.recountKindSelection)
                         m_hooks.recountKindSelection();
                 },
                 {});
    dialogToggle(ID_VIEW_COLOR_PLATE, IDD_COLOR_PLATE_BAR, {}, [this](bool shown) {
        if (m_hooks.colorPlateToggled)
            m_hooks.colorPlateToggled(shown);
    });
    map.Set(
        ID_VIEW_STATUS_BAR, [this] { ToggleBarVisible(statusBar()); },
        [this](CmdUI& ui) { ui.checked = !statusBar()->isHidden(); });

    for (int kind = 0; kind < kPaneKindCount; ++kind)
        map.Set(
            FindPaneKind(kind)->command, [this, kind] { SwitchToolPane(kind); },
            [this, kind](CmdUI& ui) { ui.checked = ToolPaneKind() == kind; });

    map.Set(
        ID_END_EDIT, [this] { FileBar()->CommitPendingEdit(); },
        [this](CmdUI& ui) { ui.enabled = FileBar()->HasPendingEdit(); });
    // Printing acts on the active view; views that cannot print leave the commands grey.
    auto printable = [this](CmdUI& ui) { ui.enabled = ActivePrintable() != nullptr; };
    map.Set(
        ID_FILE_PRINT,
        [this] {
            if (CPrintable* view = ActivePrintable())
                m_printing->Print(*view, true);
        },
        printable);
    map.Set(
        ID_FILE_PRINT_DIRECT,
        [this] {
            if (CPrintable* view = ActivePrintable())
                m_printing->Print(*view, false);
        },
        printable);
    map.Set(
        ID_FILE_PRINT_PREVIEW,
        [this] {
            if (CPrintable* view = ActivePrintable())
                m_printing->Preview(*view);
        },
        printable);
    map.Set(ID_FILE_PRINT_SETUP, [this] { m_printing->PageSetup(); });
    // The other layer takes new figures; the figure-kind bar and the layer bars follow.
    map.Set(ID_CHANGE_LAYER, [this] {
        m_doc.SetActiveLayer(m_doc.m_nActiveLayer == LAYER_BMP ? LAYER_REF : LAYER_BMP);
    });
}

// ---------------------------------------------------------------------------------------------
// Closing

void CMainFrame::RemovePendingSteps()
{
    RemovePendingProcessSteps();
}

bool CMainFrame::CanCloseFrame()
{
    return m_doc.CanCloseFrame();
}

void CMainFrame::SaveFrameSettings()
{
    m_profile.WriteString(kBarSettingsSection, "State", saveState().toBase64().toStdString());
    SaveDialogBars();
    AppState().SaveProfile(m_profile, m_switcher->Kind());
    m_profile.Flush();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The sequence ends every run first (a batch, a pane's run over rows): the rows of a
    // batch's point file leave the document before anything is saved, and what a run changed
    // is back before the settings are written. A batch finishes its file in hand first; the
    // close comes again, from the event loop, once it has ended.
    const auto closeAgain = [this] { QTimer::singleShot(0, this, [this] { close(); }); };
    if (!RunCloseSequence(m_doc, DocExtras(), *this, closeAgain)) {
        event->ignore();
        return;
    }
    event->accept();
    emit frameClosed();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    activateWindow();
    emit filesDropped(paths);
}
