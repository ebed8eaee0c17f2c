#include "app/ToolBars.h"

#include "app/ToolWindowFocus.h"

#include "document/PointDocument.h"
#include "document/ZorvelDoc.h"
#include "figure/ToolTable.h"
#include "image/Imgcb.h"
#include "platform/RecentFolders.h"
#include "platform/Ui.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "shell/DockRows.h"
#include "widgets/ui/CaptionFit.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/TitleBarPresses.h"
#include "widgets/ui/WindowManagerInfo.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <map>

bool CZorvelToolBar::s_execMenus = true;
int CZorvelToolBar::s_colorMenuLayer = -1;

namespace {

QString ToQ(const std::string& s)
{
    return QString::fromStdString(s);
}

QColor FromColorRef(COLORREF c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The colour menus' swatch item: as high as a menu line and as wide as the menu, the target
// colour inside a margin.
class SwatchLabel : public QWidget {
public:
    SwatchLabel(QColor color, int height, QWidget* parent)
        : QWidget(parent), m_color(color), m_height(height)
    {
        setMinimumSize(height, height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("ColorSwatch"));
    }
    QColor Color() const { return m_color; }
    QSize sizeHint() const override { return {m_height, m_height}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect().adjusted(6, 4, -6, -4), m_color);
    }

private:
    QColor m_color;
    int m_height;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// CFloatingToolBar

CFloatingToolBar::CFloatingToolBar(const QString& title, QWidget* parent, FloatingKind kind)
    : QToolBar(title, parent), m_kind(kind)
{
    // The window manager's title bar is its own window: the presses on it come from the server.
    CTitleBarPresses& presses = CTitleBarPresses::Instance();
    connect(
        &presses, &CTitleBarPresses::doubleClicked, this,
        [this](QWidget* window) {
            if (window == this)
                DockAgain();
        },
        Qt::QueuedConnection);
    connect(
        &presses, &CTitleBarPresses::titleDragged, this,
        [this](QWidget* window, QPoint pointer, QPoint place) {
            if (window == this)
                DockOver(pointer, place);
        },
        Qt::QueuedConnection);
}

void CFloatingToolBar::setVisible(bool visible)
{
    // The tool bar makes itself a frameless tool window whenever it floats; before it goes up it
    // gets its frame (not while a drag carries it, which bypasses the window manager).
    const Qt::WindowFlags flags = windowFlags();
    if (visible && isWindow() && (flags & Qt::FramelessWindowHint) &&
        !(flags & Qt::X11BypassWindowManagerHint)) {
        const QRect place = geometry();
        setWindowFlags(kFloatingWindowFlags);
        setGeometry(place);
    }
    // Floating, the bar is at least as wide as its frame's title bar needs for its title, and a
    // dialog bar keeps the size of its controls; in its row it is as wide as its buttons.
    if (visible) {
        const bool framed = Framed();
        if (m_kind == FloatingKind::DialogBar) {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        setMinimumWidth(framed ? CaptionWidth(*this, windowTitle()) : 0);
        if (framed && m_kind == FloatingKind::DialogBar)
            KeepTemplateSize(*this);
    }
    QToolBar::setVisible(visible);
}

bool CFloatingToolBar::Framed() const
{
    return isWindow() &&
           !(windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint));
}

bool CFloatingToolBar::event(QEvent* event)
{
    const bool done = QToolBar::event(event);
    // After the bar's layout has put the buttons in its one row (a new size, new buttons, shown).
    if (m_kind == FloatingKind::ToolBar &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest ||
         event->type() == QEvent::Show))
        WrapButtons();
    return done;
}

void CFloatingToolBar::WrapButtons()
{
    QLayout* rowLayout = layout();
    if (m_bWrapping || !rowLayout)
        return;
    // The bar's own layout lays the buttons out in one row and hides those its width leaves out
    // (behind a button that lists them). Floating, the bar lays them out itself, in rows.
    if (!Framed()) {
        if (!rowLayout->isEnabled()) {
            rowLayout->setEnabled(true);
            rowLayout->invalidate();
        }
        return;
    }
    m_bWrapping = true;
    rowLayout->setEnabled(false);
    if (auto* more = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->hide();
    std::vector<QWidget*> items;
    std::vector<BarSlot> barSlots;
    int rowHeight = 0;
    for (QAction* action : actions()) {
        QWidget* item = widgetForAction(action);
        const int index = item ? rowLayout->indexOf(item) : -1;
        if (index < 0)
            continue;
        if (!action->isVisible()) {
            item->hide();
            continue;
        }
        const QSize size = rowLayout->itemAt(index)->sizeHint();
        items.push_back(item);
        barSlots.push_back({size.width(), action->isSeparator()});
        rowHeight = std::max(rowHeight, size.height());
    }
    // Where the bar's layout starts its row: inside its margins, past the handle it draws.
    const QMargins margins = rowLayout->contentsMargins();
    int handle = 0;
    if (isMovable() && qobject_cast<QMainWindow*>(parentWidget())) {
        QStyleOptionToolBar option;
        initStyleOption(&option);
        handle = style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, &option, this);
    }
    const int left = margins.left() + handle;
    const int top = margins.top();
    const int spacing = std::max(0, rowLayout->spacing());
    const std::vector<SlotPlace> places =
        WrapBarSlots(barSlots, width() - left - margins.right(), spacing);
    int rows = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SlotPlace& place = places[i];
        if (place.row < 0) {
            items[i]->hide();
            continue;
        }
        rows = std::max(rows, place.row + 1);
        items[i]->setGeometry(left + place.start, top + place.row * (rowHeight + spacing),
                              barSlots[i].length, rowHeight);
        items[i]->show();
    }
    // The frame as high as the rows, as the platform sizes a bar of dynamic size.
    const int height = top + rows * rowHeight + std::max(0, rows - 1) * spacing + margins.bottom();
    m_bWrapping = false;
    if (rows > 0 && height != this->height())
        resize(width(), height);
}

void CFloatingToolBar::FloatAt(const QPoint& topLeft)
{
    setWindowFlags(kFloatingWindowFlags);
    move(topLeft);
}

bool CFloatingToolBar::DockAgain()
{
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    if (!frame || !isWindow())
        return false;
    // A floating bar keeps its place in the frame's rows, where it was docked.
    const Qt::ToolBarArea area = frame->toolBarArea(this);
    if (area != Qt::NoToolBarArea)
        return DockIn(area, [] {});
    return DockIn(Qt::TopToolBarArea,
                  [this, frame] { frame->addToolBar(Qt::TopToolBarArea, this); });
}

bool CFloatingToolBar::DockOver(const QPoint& pointer, const QPoint& place)
{
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    if (!frame || !isWindow())
        return false;
    const QRect inside(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    if (!inside.contains(pointer))
        return false;
    // The rows of bars along the frame's edges, and a bar's height into the frame's centre.
    const QWidget* centre = frame->centralWidget();
    const QRect middle = centre ? QRect(centre->mapToGlobal(QPoint(0, 0)), centre->size()) : inside;
    const int reach = sizeHint().height();
    Qt::ToolBarArea area = Qt::NoToolBarArea;
    if (pointer.y() < middle.top() + reach)
        area = Qt::TopToolBarArea;
    else if (pointer.y() > middle.bottom() - reach)
        area = Qt::BottomToolBarArea;
    else if (pointer.x() < middle.left() + reach)
        area = Qt::LeftToolBarArea;
    else if (pointer.x() > middle.right() - reach)
        area = Qt::RightToolBarArea;
    if (area == Qt::NoToolBarArea || !isAreaAllowed(area))
        return false;

    // The area's rows as the frame shows them: its docked bars, grouped by where they stand
    // across the rows, counted from the frame's edge inward (the frame's first row is at its
    // edge).
    const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    const bool inwardUp = area == Qt::BottomToolBarArea || area == Qt::RightToolBarArea;
    auto along = [horizontal](const QPoint& p) { return horizontal ? p.x() : p.y(); };
    auto across = [horizontal, inwardUp](const QPoint& p) {
        const int at = horizontal ? p.y() : p.x();
        return inwardUp ? -at : at;
    };
    std::vector<QToolBar*> docked{this};
    std::map<int, DockRow> byPlace;
    for (QToolBar* bar : frame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar == this || bar->isWindow() || !bar->isVisible() || frame->toolBarArea(bar) != area)
            continue;
        const QRect r(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        const int from = std::min(across(r.topLeft()), across(r.bottomRight()));
        const int to = std::max(across(r.topLeft()), across(r.bottomRight())) + 1;
        DockRow& row = byPlace[from];
        row.from = from;
        row.to = std::max(row.to, to);
        docked.push_back(bar);
        const QSize whole = bar->sizeHint();
        row.bars.push_back({static_cast<int>(docked.size() - 1), along(r.topLeft()),
                            along(r.bottomRight()) + 1,
                            horizontal ? whole.width() : whole.height()});
    }
    std::vector<DockRow> rows;
    for (auto& [from, row] : byPlace) {
        std::sort(row.bars.begin(), row.bars.end(),
                  [](const RowBar& a, const RowBar& b) { return a.start < b.start; });
        rows.push_back(std::move(row));
    }
    // Along a side the bar stands about as long as it is wide along the top.
    const int rowLength = horizontal ? frame->width() : middle.height();
    const DockPlace plan =
        PlaceDroppedBar(rows, across(pointer), along(place), sizeHint().width(), 0, rowLength);
    auto bar = [&docked](int id) { return docked[static_cast<std::size_t>(id)]; };
    return DockIn(area, [&] {
        switch (plan.kind) {
            case DockPlace::InRow:
                if (plan.before) {
                    frame->insertToolBar(bar(plan.before), this);
                } else {
                    // After the row's last bar: before it, then that bar before this one.
                    QToolBar* last = bar(rows[static_cast<std::size_t>(plan.row)].bars.back().id);
                    frame->insertToolBar(last, this);
                    frame->insertToolBar(this, last);
                }
                break;
            case DockPlace::NewRowFirst: {
                QToolBar* first = bar(rows.front().bars.front().id);
                frame->insertToolBar(first, this);
                frame->insertToolBarBreak(first);
                break;
            }
            case DockPlace::NewRowLast:
                frame->addToolBarBreak(area);
                frame->addToolBar(area, this);
                break;
        }
        for (int id : plan.wrapBefore)
            frame->insertToolBarBreak(bar(id));
    });
}

bool CFloatingToolBar::DockIn(Qt::ToolBarArea area, const std::function<void()>& place)
{
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    if (!frame || !isAreaAllowed(area))
        return false;
    const bool shown = isVisible();
    hide();
    place();
    // Docked, the bar leaves its floating window behind. The frame makes its children native
    // windows once one of its floating windows is given one; a docked bar that kept the window
    // the window manager had framed could be taken back to the screen's top level by the window
    // manager (the bar then stands at the frame's top left, or alone without a frame).
    setAttribute(Qt::WA_NativeWindow, false);
    setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    if (shown)
        show();
    // The frame lays its rows out again with the bar in them.
    frame->layout()->invalidate();
    return true;
}

void CFloatingToolBar::showEvent(QShowEvent* event)
{
    if (isWindow()) {
        OfferTitleAndCloseBoxOnly(*this);
        // A floating bar is owned by its frame, whenever its window was made: the window
        // manager keeps it above the frame.
        QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr;
        if (frame && windowHandle()) {
            frame->winId();
            windowHandle()->setTransientParent(frame->windowHandle());
        }
        if (m_kind == FloatingKind::ToolBar)
            KeepFrameKeyboard(this, FloatingKind::ToolBar);
    }
    QToolBar::showEvent(event);
}

// ---------------------------------------------------------------------------------------------
// CZorvelToolBar

CZorvelToolBar::CZorvelToolBar(const BarInfo& info, CCommandActions& actions, CBarHost& host,
                               QWidget* parent)
    : CFloatingToolBar(QString::fromUtf8(info.title), parent),
      m_info(info),
      m_actions(actions),
      m_host(host)
{
    setObjectName(QString::fromUtf8(info.title));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setMovable(true);
    setFloatable(true);
    m_dockAreas =
        info.topBottomOnly ? (Qt::TopToolBarArea | Qt::BottomToolBarArea) : Qt::AllToolBarAreas;
    setAllowedAreas(m_dockAreas);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The presses that no button takes (on a separator, a gap, the handle) reach the bar itself;
    // the button that opens the buttons a short row leaves out takes its own.
    installEventFilter(this);
    if (auto* more = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->installEventFilter(this);
}

int CZorvelToolBar::AverageCharWidth() const
{
    return fontMetrics().averageCharWidth();
}

int CZorvelToolBar::ReloadToolSet(int resource)
{
    if (!FindToolSet(resource))
        return -1;
    m_toolSet = resource;
    m_bButtonsPending = true;
    if (!m_bLazy || isVisible())
        EnsureButtons();
    return 0;
}

void CZorvelToolBar::setVisible(bool visible)
{
    // Buttons and size before the window is made and goes up, never while it goes up: the
    // program's record of the window's place would follow a position the window manager
    // reports while it takes the window in, the corner of the screen.
    if (visible)
        EnsureButtons();
    CFloatingToolBar::setVisible(visible);
}

bool CZorvelToolBar::event(QEvent* event)
{
    // A floating bar is a window of its own, where its buttons' prompts would stop: they go on
    // to the frame's status bar, as a docked bar's do.
    if (event->type() == QEvent::StatusTip && isWindow() && parentWidget()) {
        QCoreApplication::sendEvent(parentWidget()->window(), event);
        return true;
    }
    return CFloatingToolBar::event(event);
}

void CZorvelToolBar::showEvent(QShowEvent* event)
{
    // A docked bar goes up with the frame, without a show of its own.
    EnsureButtons();
    CFloatingToolBar::showEvent(event);
}

void CZorvelToolBar::EnsureButtons()
{
    if (!m_bButtonsPending)
        return;
    m_bButtonsPending = false;
    const ToolSet* set = FindToolSet(m_toolSet);
    clear();
    for (const ToolButton& b : set->buttons) {
        switch (b.kind) {
            case ToolButton::Button: {
                QAction* a = m_bActivatesImageView ? m_actions.ActionFor(b.id, m_host.ImageView())
                                                   : m_actions.Action(b.id);
                addAction(a);
                if (QWidget* w = widgetForAction(a))
                    w->installEventFilter(this);
                break;
            }
            case ToolButton::Separator:
                addSeparator();
                break;
            case ToolButton::Combo:
                if (QWidget* combo = MakeCombo(b.id))
                    addWidget(combo);
                else
                    addSeparator();
                break;
        }
    }
    // A floating bar was sized before its buttons came.
    if (isWindow())
        resize(sizeHint());
}

void CZorvelToolBar::SetDockingAllowed(bool allowed)
{
    setAllowedAreas(allowed ? Qt::AllToolBarAreas : Qt::NoToolBarArea);
}

bool CZorvelToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // A left press anywhere on a bar of the drawing tools, docked or floating, first makes the
    // image view the active view: on a button before the button acts, elsewhere on the bar
    // before the bar's own handling (a drag of its handle).
    if (event->type() == QEvent::MouseButtonPress && m_bActivatesImageView &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        m_host.ActivateImageView();
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button)
        return QToolBar::eventFilter(watched, event);
    const int id = CCommandActions::IdOf(button->defaultAction());
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                return true;
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::RightButton) {
                OnRightButton(id, me->globalPosition().toPoint());
                return true;
            }
            break;
        }
        case QEvent::ContextMenu:
            return true;
        default:
            break;
    }
    return QToolBar::eventFilter(watched, event);
}

QAction* CZorvelToolBar::ButtonAction(int id) const
{
    for (QAction* a : actions())
        if (CCommandActions::IdOf(a) == id)
            return a;
    return nullptr;
}

void CZorvelToolBar::OnRightButton(int id, const QPoint& globalPos)
{
    const RightClickAction action = RightClick(id);
    if (action.menu)
        ShowColorMenu(action, globalPos);
    if (action.toggle != BarToggle::None)
        m_host.ToggleBar(action.toggle);
}

QColor CZorvelToolBar::SwatchColor(const ToolEntry* target)
{
    return target ? FromColorRef(target->color) : m_host.PaintColor();
}

void CZorvelToolBar::ShowColorMenu(const RightClickAction& action, const QPoint& globalPos)
{
    // The colour commands edit the picked row (none: the paint colour).
    Host().Document().m_pPickedTool = action.target;
    s_colorMenuLayer = action.menuLayer;
    delete m_lastMenu;
    auto* menu = new QMenu(QStringLiteral("Color"), this);
    m_lastMenu = menu;
    menu->setObjectName(QStringLiteral("ColorMenu%1").arg(action.menu));
    const int height = style()->pixelMetric(QStyle::PM_SmallIconSize) + 8;
    menu->addSeparator();
    auto* swatch = new QWidgetAction(menu);
    swatch->setDefaultWidget(new SwatchLabel(SwatchColor(action.target), height, menu));
    swatch->setProperty("commandId", action.menu == 174 ? ID_COLOR_SWATCH_KIND : ID_COLOR_SWATCH);
    menu->addAction(swatch);
    menu->addSeparator();
    m_actions.UpdateAll();
    if (action.menu == 174) {
        menu->addAction(m_actions.Action(ID_COLOR_PALETTE_KIND));
        for (int id : {ID_LAYER_BMP, ID_LAYER_REF}) {
            m_actions.Update(id);
            menu->addAction(m_actions.Action(id));
        }
    } else {
        menu->addAction(m_actions.Action(ID_COLOR_PALETTE));
        if (action.menu == 200)
            menu->addAction(m_actions.Action(ID_COLOR_RESET_CYCLE));
    }
    if (s_execMenus) {
        menu->exec(globalPos);
        m_lastMenu = nullptr;
        menu->deleteLater();
    }
}

// ---------------------------------------------------------------------------------------------
// Draw tools and palettes

CDrawToolBar::CDrawToolBar(const BarInfo& info, CCommandActions& actions, CBarHost& host,
                           QWidget* parent)
    : CZorvelToolBar(info, actions, host, parent)
{
    m_bLazy = true;
    m_bActivatesImageView = true;
    ReloadToolSet(info.resource);
}

RightClickAction CDrawToolBar::RightClick(int id)
{
    return DrawBarRightClick(id, Host().Document().m_nActiveLayer);
}

CToolPaletteBar::CToolPaletteBar(const BarInfo& info, CCommandActions& actions, CBarHost& host,
                                 QWidget* parent)
    : CZorvelToolBar(info, actions, host, parent)
{
    m_bLazy = true;
    m_bActivatesImageView = true;
    ReloadToolSet(info.resource);
}

RightClickAction CToolPaletteBar::RightClick(int id)
{
    return PaletteRightClick(id, Host().Document().m_nActiveLayer,
                             Host().Document().m_docParams.movie_ellipse);
}

// ---------------------------------------------------------------------------------------------
// The "Main" bar

CRenumberHistory& CMainToolBar::History()
{
    static CRenumberHistory history;
    return history;
}

CMainToolBar::CMainToolBar(const BarInfo& info, CCommandActions& actions, CBarHost& host,
                           QWidget* parent)
    : CZorvelToolBar(info, actions, host, parent)
{
    ReloadToolSet(info.resource);
}

QWidget* CMainToolBar::MakeCombo(int id)
{
    if (id != ID_RENUMBER_BASE_COMBO)
        return nullptr;
    if (!m_combo) {
        m_combo = new QComboBox(this);
        m_combo->setObjectName(QStringLiteral("RenumberBase"));
        m_combo->setEditable(true);
        m_combo->setInsertPolicy(QComboBox::NoInsert);
        m_combo->setMaxVisibleItems(14);
        // A fixed-pitch face: the combo only shows numbers.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(10);
        font.setBold(true);
        m_combo->setFont(font);
        m_combo->setFixedWidth(QFontMetrics(font).averageCharWidth() * 7 + 24);
        m_combo->setToolTip(QStringLiteral("Renumber base"));
    }
    return m_combo;
}

void CMainToolBar::Refill(int selected)
{
    m_combo->clear();
    for (int i = 0; i < History().Count(); ++i)
        m_combo->addItem(ToQ(History().Entry(i)));
    m_combo->setCurrentIndex(selected);
}

void CMainToolBar::ResetRenumberBase()
{
    History().Reset(Host().Document().m_params.m_nRenumberBase);
    Refill(0);
}

int CMainToolBar::CommitRenumberBase()
{
    const std::string text = m_combo->currentText().toStdString();
    if (!CRenumberHistory::IsValidText(text))
        platform::MessageBox(CRenumberHistory::kInvalidMessage, platform::kAppCaption,
                             platform::Icon::Warning);
    const RenumberCommit c = History().Commit(text);
    Refill(c.selected);
    m_combo->setEditText(ToQ(c.text));
    if (!c.valid)
        return 0;
    Host().Document().m_params.m_nRenumberBase = c.value;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The "DirInp" bar

COutputPatternSlots& CFileToolBar::OutputSlots()
{
    static COutputPatternSlots outputSlots;
    return outputSlots;
}

CFileToolBar::CFileToolBar(const BarInfo& info, CCommandActions& actions, CBarHost& host,
                           QWidget* parent)
    : CZorvelToolBar(info, actions, host, parent)
{
    ReloadToolSet(info.resource);
    SetInputFilters(Host().Document().m_filterPatterns, 0);
    FillOutputCombo(0);
    m_folder->setCurrentIndex(0);
}

QWidget* CFileToolBar::MakeCombo(int id)
{
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(16);
    const int avg = QFontMetrics(font).averageCharWidth();
    auto make = [&](QComboBox*& combo, const char* name, bool editable, int chars, int lines) {
        if (!combo) {
            combo = new QComboBox(this);
            combo->setObjectName(QString::fromUtf8(name));
            combo->setEditable(editable);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setMaxVisibleItems(lines);
            combo->setFont(font);
            combo->setFixedWidth(avg * chars + 24);
            combo->installEventFilter(this);
            if (combo->lineEdit())
                combo->lineEdit()->installEventFilter(this);
        }
        return combo;
    };
    switch (id) {
        case ID_FOLDER_COMBO: {
            const bool fresh = !m_folder;
            make(m_folder, "FolderCombo", true, 24, 24);
            if (fresh) {
                connect(m_folder, &QComboBox::activated, this, [this](int index) {
                    Broadcast(HINT_DINP_SELECT_FOLDER, m_folder->itemText(index).toStdString(),
                              Host().Document().m_strInputFilter);
                });
                connect(m_folder, &QComboBox::currentIndexChanged, this, [this](int index) {
                    if (index >= 0)
                        Host().SetStatusMessage(m_folder->itemText(index));
                });
                connect(m_folder->lineEdit(), &QLineEdit::textEdited, this,
                        [this] { m_bFolderEdited = true; });
            }
            return m_folder;
        }
        case ID_INPUT_PATTERN_COMBO: {
            const bool fresh = !m_input;
            make(m_input, "InputPatternCombo", false, 10, 26);
            if (fresh)
                connect(m_input, &QComboBox::activated, this, [this] { OnInputFilterChosen(); });
            return m_input;
        }
        case ID_OUTPUT_PATTERN_COMBO: {
            const bool fresh = !m_output;
            make(m_output, "OutputPatternCombo", true, 10, 14);
            if (fresh) {
                connect(m_output, &QComboBox::activated, this, [this] { OnOutputFilterChosen(); });
                connect(m_output->lineEdit(), &QLineEdit::textEdited, this,
                        [this] { m_bOutputEdited = true; });
            }
            return m_output;
        }
        default:
            return nullptr;
    }
}

bool CFileToolBar::eventFilter(QObject* watched, QEvent* event)
{
    const bool folder = m_folder && (watched == m_folder || watched == m_folder->lineEdit());
    const bool output = m_output && (watched == m_output || watched == m_output->lineEdit());
    if (event->type() == QEvent::FocusIn && folder)
        Host().SetStatusMessage(m_folder->currentText());
    if (event->type() == QEvent::FocusOut) {
        if (folder && m_bFolderEdited)
            CommitFolder();
        if (output && m_bOutputEdited)
            CommitOutputPattern();
    }
    return CZorvelToolBar::eventFilter(watched, event);
}

void CFileToolBar::Broadcast(int hint, std::string folder, std::string pattern)
{
    m_pair.first = std::move(folder);
    m_pair.second = std::move(pattern);
    Host().Document().UpdateAllViews(nullptr, hint, &m_pair);
}

void CFileToolBar::SetInputFilters(const std::vector<std::string>& patterns, int selected)
{
    m_input->clear();
    for (const std::string& p : patterns)
        m_input->addItem(ToQ(p));
    m_input->setCurrentIndex(selected);
}

const std::vector<std::string>& CFileToolBar::InputFilters()
{
    return Host().Document().m_filterPatterns;
}

void CFileToolBar::FillOutputCombo(int selected)
{
    m_output->clear();
    for (int i = 0; i < OutputSlots().Filled(); ++i)
        m_output->addItem(ToQ(OutputSlots().Slot(i)));
    m_output->setCurrentIndex(selected);
}

void CFileToolBar::CommitFolder()
{
    // Folders keep their case: names differ by it here.
    Broadcast(HINT_DINP_SELECT_FOLDER, m_folder->currentText().toStdString(),
              Host().Document().m_strInputFilter);
    m_bFolderEdited = false;
}

void CFileToolBar::CommitOutputPattern()
{
    const std::string text = m_output->currentText().toLower().toStdString();
    const int slot = OutputSlots().Commit(text);
    FillOutputCombo(slot);
    if (slot < 0)
        m_output->setEditText(ToQ(text));
    OnOutputFilterChosen();
    m_bOutputEdited = false;
}

void CFileToolBar::CommitPendingEdit()
{
    if (m_bOutputEdited)
        CommitOutputPattern();
    else if (m_bFolderEdited)
        CommitFolder();
}

void CFileToolBar::FillFolderCombo(const std::vector<std::string>& folders)
{
    m_folder->clear();
    int widest = 0;
    const QFontMetrics metrics(m_folder->font());
    for (int i = 0; i < HistoryLength(folders); ++i) {
        const QString text = ToQ(folders[static_cast<std::size_t>(i)]);
        m_folder->addItem(text);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    m_folder->view()->setMinimumWidth(widest + 16);
    m_folder->setCurrentIndex(0);
}

void CFileToolBar::PromoteInputDirectory()
{
    CZorvelDoc& doc = Host().Document();
    FolderHistory& history = AppState().m_histories.Get(CFolderHistories::Bar);
    if (!doc.m_strInputDir.empty())
        PromoteFolder(history, doc.m_strInputDir, kHistoryCapacity);
    FillFolderCombo(history);
    int index = doc.m_nFilterIndex;
    if (index < 0 || index >= m_input->count())
        index = 0;
    m_input->setCurrentIndex(index);
    SelectInputFilter(index);
    OnOutputFilterChosen();
}

void CFileToolBar::SelectInputFilter(int index)
{
    const std::vector<std::string>& patterns = InputFilters();
    if (index < 0 || index >= static_cast<int>(patterns.size()))
        return;
    Broadcast(HINT_DINP_SELECT_FOLDER, Host().Document().m_strInputDir,
              patterns[static_cast<std::size_t>(index)]);
}

void CFileToolBar::OnInputFilterChosen()
{
    const int index = m_input->currentIndex();
    CZorvelDoc& doc = Host().Document();
    if (index < 0 || index >= static_cast<int>(doc.m_filterPatterns.size()))
        return;
    // A copy: the broadcast's receivers may rebuild the patterns.
    const std::string pattern = doc.m_filterPatterns[static_cast<std::size_t>(index)];
    if (pattern == doc.m_strInputFilter)
        return;
    doc.SelectInputPattern(index);
    doc.m_bTitleDirty = 1;
    Broadcast(HINT_DINP_SELECT_FOLDER, std::string(), pattern);
}

void CFileToolBar::OnOutputFilterChosen()
{
    const int index = m_output->currentIndex();
    if (index < 0 || index >= OutputSlots().Filled())
        return;
    CZorvelDoc& doc = Host().Document();
    const std::string& pattern = OutputSlots().Slot(index);
    if (pattern == doc.m_strOutputFilter)
        return;
    doc.m_strOutputFilter = pattern;
    Broadcast(HINT_FOUT_SHOW_FOLDER, doc.m_strOutputDir, pattern);
}
