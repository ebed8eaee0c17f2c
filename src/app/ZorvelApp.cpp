/*
 * Builds, runs and takes down the whole program around one application object. The constructor
 * resets every piece of shared program state to its defaults and hooks the idle pass; InitInstance
 * then installs the profile, the views and the dialog hooks, makes the document and the main
 * frame, registers the commands with their menus, and opens the named file or a new document
 * before adding the graph and message windows. OnIdle runs each time the event loop is about to
 * wait. ExitInstance saves the recent files when the frame closes, and the destructor removes the
 * windows before the document and puts back every hook it replaced.
 */
#include "app/ZorvelApp.h"

#include "app/AboutDialog.h"
#include "app/AppDocumentHost.h"
#include "app/BatchWiring.h"
#include "app/FileRegistration.h"
#include "app/MainFrame.h"
#include "app/MesFrame.h"
#include "app/OwnedFrames.h"
#include "app/QtProfile.h"
#include "app/RegisterViews.h"
#include "app/SplashWindow.h"
#include "app/SubFrame.h"
#include "app/ToolBars.h"
#include "document/ui/DialogAviCodec.h"
#include "document/ui/QtDocumentDialogs.h"
#include "document/ui/QtDocumentPrompts.h"
#include "document/ZorvelDoc.h"
#include "figure/FigureGlobals.h"
#include "figure/ImageSurface.h"
#include "image/AviWriter.h"
#include "image/Imgcb.h"
#include "image/MovieReader.h"
#include "image/RGBquad.h"
#include "image/ui/DialogFrameRate.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "shell/CommandMap.h"
#include "shell/FigureKindBar.h"
#include "shell/ImageToolBar.h"
#include "shell/PaneIdle.h"
#include "shell/ProgramSettings.h"
#include "shell/ShellDoc.h"
#include "shell/ZoomSpeedBar.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/ControlRules.h"
#include "widgets/ui/DialogFrame.h"
#include "widgets/ui/OtherFileDialogs.h"
#include "widgets/ui/PainterSurface.h"
#include "widgets/ui/ProgramLauncher.h"
#include "widgets/ui/ViewRegistry.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QTranslator>
#include <QScreen>
#include <QStandardPaths>
#include <clocale>

namespace {
// Set by the constructor, and cleared only by the destructor of that same object, so Instance
// returns null before any application exists and after it is gone.
CZorvelApp* g_app = nullptr;

// These are the titles the frame finds or makes its menus by, passed through QString::fromUtf8;
// the "(&X)" part gives each title its keyboard mnemonic.
const char* const kFileMenu = "ﾌｧｲﾙ(&F)";
const char* const kHelpMenu = "ﾍﾙﾌﾟ(&H)";
const char* const kViewMenu = "表示(&V)";
const char* const kWindowMenu = "ｳｨﾝﾄﾞｳ(&W)";
const char* const kImageMenu = "イメージ(&I)";
const char* const kShellMenu = "シェル(&S)";

// The shift tables were built for a 16-bit image: the display-shift slider becomes useful.
void ShowZoomSpeedBar()
{
    // The frame is looked up again when the posted call runs, so nothing is shown if the
    // application or its main frame is gone by then.
    platform::Post([] {
        if (CZorvelApp* app = CZorvelApp::Instance(); app && app->MainFrame())
            app->MainFrame()->ShowDialogBar(IDD_ZOOM_SPEED_BAR);
    });
}
}  // namespace

void UseCNumericLocale()
{
    // Numbers are read and written with a dot as the decimal separator whatever the user's locale;
    // the constructor does this before anything else.
    std::setlocale(LC_NUMERIC, "C");
}

bool InstallToolkitTranslations()
{
    // Only one translator is ever kept: a second call removes and deletes the earlier one before
    // loading again, so repeated calls do not stack translators.
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    auto translator = std::make_unique<QTranslator>();
    // The file is looked up as "qtbase_" plus the current locale in Qt's translations folder. When
    // the load fails, false is returned with no translator installed, because the earlier one was
    // already removed.
    if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installed = translator.release();
    // Parented to the application object, so the translator is deleted with it even if this
    // function is never called again.
    installed->setParent(qApp);
    QCoreApplication::installTranslator(installed);
    return true;
}

CZorvelApp* CZorvelApp::Instance()
{
    return g_app;
}

CZorvelApp::CZorvelApp(StartOptions options) : m_options(std::move(options))
{
    UseCNumericLocale();
    // Set before anything else is built, so code run during the rest of construction can already
    // reach the application through Instance.
    g_app = this;
    // One application per run: its remembered state starts from the defaults.
    AppState() = CAppState();
    DocExtras() = CShellDocExtras();
    theProgramSettings = CProgramSettings();
    theAviSettings = AviSettings();
    UserImageFormats().clear();
    theDisplaySettings = DisplaySettings();
    // No row is loaded: the units and images of a row with an image file.
    BlankImageMode = 0;
    // The scale and its inverse must stay in step: 1000 × 0.001 = 1.
    UnitScale = 1000.0;
    UnitScaleInverse = 0.001;
    ZoomSpeedBar() = CZoomSpeedBar();
    FigureKindBar() = CFigureKindBar();
    ImageToolUpper() = CImageToolUpper();
    SetShiftTablesBuiltHook(&ShowZoomSpeedBar);
    // The handler that was active before is kept so the destructor can put it back.
    m_previousUi = platform::SetUiHandler(&m_ui);
    FrameDialogsAsThePlatform();
    FollowPlatformControls();
    // Before InitInstance makes the frame, status text has nowhere to go and is dropped.
    m_ui.SetStatusSink([this](int pane, const QString& text) {
        if (m_frame)
            m_frame->SetPaneText(pane, text);
    });
    m_actions = std::make_unique<CCommandActions>();
    m_host = std::make_unique<CAppDocumentHost>(*this);
    // A thread with no event dispatcher yet gets no idle pass at all.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CZorvelApp::OnIdle);
    // This save happens when the session manager asks for data, separately from a normal close of
    // the frame.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
        // The session ends: the profile is written as at a close.
        if (m_frame)
            m_frame->SaveFrameSettings();
    });
}

CZorvelApp::~CZorvelApp()
{
    // Cleared first, so a table build during teardown posts nothing for an application that is
    // going away.
    SetShiftTablesBuiltHook(nullptr);
    CSplashWindow::HideSplashScreen();
    // The windows go before the document; the document asks nothing of them meanwhile. The
    // graph and message windows, owned by the frame, go before it.
    if (m_doc)
        m_doc->SetHost(nullptr);
    // Order matters here: the graph and message windows go before the frame that owns them, the
    // frame goes before the actions its bars use, and the actions go before the document their
    // commands capture by reference.
    m_message.reset();
    m_graph.reset();
    UnwireBatchLinks();
    m_frame.reset();
    m_actions.reset();
    m_doc.reset();
    m_host.reset();
    // The dialog and movie hooks were only set if InitInstance got as far as making the prompts,
    // so they are restored only then.
    if (m_prompts) {
        SetDocumentPrompts(m_previousPrompts);
        SetDocumentDialogs(m_previousDialogs);
        SetMovieFrameRateAsker({});
        SetAviCompressorPages({});
        SetImageSurfaceMaker({});
    }
    m_prompts.reset();
    m_dialogs.reset();
    // The earlier profile is put back only when InitInstance replaced it.
    if (m_profileInstalled)
        platform::SetProfile(std::move(m_previousProfile));
    platform::SetUiHandler(m_previousUi);
    if (g_app == this)
        g_app = nullptr;
}

platform::Profile& CZorvelApp::Profile()
{
    return platform::GetProfile();
}

bool CZorvelApp::InitInstance(const QStringList& arguments)
{
    if (m_options.showSplash) {
        CSplashWindow::ShowSplashScreen(nullptr);
        // The application-wide filter lets a key press or a button press take the splash down;
        // eventFilter removes the filter again once the splash is gone.
        qApp->installEventFilter(this);
    }
    m_previousProfile = platform::SetProfile(std::make_unique<CQtProfile>(
        m_options.profilePath.isEmpty() ? CQtProfile::DefaultPath() : m_options.profilePath));
    m_profileInstalled = true;
    platform::Profile& profile = Profile();
    AppState().LoadProfile(profile, ProgramSearchPlaces::FromEnvironment());
    RegisterViews();
    // The dialogs the document and the movie classes ask through.
    m_prompts = std::make_unique<CQtDocumentPrompts>(
        nullptr, [this](std::string_view name) { return &m_host->FolderHistory(name); });
    m_previousPrompts = SetDocumentPrompts(m_prompts.get());
    m_dialogs = std::make_unique<CQtDocumentDialogs>();
    m_previousDialogs = SetDocumentDialogs(m_dialogs.get());
    CDialogFrameRate::InstallAsFrameRateAsker();
    CDialogAviCodec::InstallCompressorPages();
    // Figures drawn into pictures and copies as the view draws them.
    SetImageSurfaceMaker(MakePainterImageSurface);

    // The first argument that is neither empty nor an option is the file to open; for example,
    // {"-x", "a.pts", "b.pts"} opens only "a.pts".
    QString file;
    for (const QString& a : arguments) {
        if (!a.isEmpty() && !a.startsWith(QLatin1Char('-'))) {
            file = a;
            break;
        }
    }
    if (!file.isEmpty()) {
        // With a file named, no load report is shown and the splash goes at once.
        AppState().m_bLoadReport = 0;
        CSplashWindow::HideSplashScreen();
    }

    m_doc = std::make_unique<CZorvelDoc>(m_host.get());
    CMainFrame::Options frameOptions;
    frameOptions.startupWaitMs = m_options.startupWaitMs;
    m_frame = std::make_unique<CMainFrame>(*m_doc, profile, *m_actions, frameOptions);
    m_frame->setWindowIcon(QApplication::windowIcon());
    // The prompts were made without a parent because the frame did not exist yet; from here on
    // their dialogs open over it.
    m_prompts->SetParent(m_frame.get());
    m_dialogs->SetParent(m_frame.get());
    // These run only after the frame exists, because each one adds its actions to the frame's
    // menus.
    RegisterAppCommands();
    RegisterDocumentCommands();
    RegisterFrameCommands();
    WireBatchLinks(*m_frame, *m_doc);

    // A named file that cannot be read has been reported by the reader; the start then ends
    // without writing the profile back.
    const bool opened = file.isEmpty() ? m_doc->OnNewDocument() : OpenDocumentFile(file);
    // This unwinds the partial start in the same order as the destructor: the batch links first,
    // then the frame, and the document only after its host is cleared.
    if (!opened) {
        UnwireBatchLinks();
        m_frame.reset();
        m_doc->SetHost(nullptr);
        m_doc.reset();
        AppState().FreeUserFormats();
        CSplashWindow::HideSplashScreen();
        return false;
    }
    m_frame->UpdateTitleText();
    m_doc->m_bTitleDirty = 0;
    if (m_options.showWindow) {
        // The frame is hidden and given the screen's whole free area before it is maximised, so it
        // fills the screen even where nothing maximises it.
        m_frame->hide();
        // Without a window manager nobody maximises: the window then fills the screen itself.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            m_frame->setGeometry(screen->availableGeometry());
        m_frame->showMaximized();
    }

    m_graph = std::make_unique<CSubFrame>(*m_doc, m_frame.get());
    // The graph window's commands are blocked by the same RunBlocks test as the main map's
    // commands.
    m_graph->Actions().Map().SetGuard([this](int id) { return RunBlocks(id); });
    m_frame->Hooks().showGraphWindow = [this] {
        if (m_graph && m_graph->isHidden())
            ShowGraphFrame(true);
    };
    m_message = std::make_unique<CMesFrame>(*m_doc, m_frame.get());
    m_ownedFrames = new COwnedFrames(*m_frame);
    // Both windows are handed to the owned-frames list, through which the Visible and Show methods
    // below work.
    m_ownedFrames->Add(*m_graph);
    m_ownedFrames->Add(*m_message);
    // The figure-kind bar shows the document's layer from the start.
    FigureKindBar().ShowLayer(m_doc->m_nActiveLayer);

    if (m_options.registerFileTypes) {
        const QString home =
            m_options.dataHome.isEmpty()
                ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                : m_options.dataHome;
        // File types are registered under the data folder given in the options, or under the
        // standard one when none is given.
        RegisterFileTypes(home, QCoreApplication::applicationFilePath());
    }
    m_frame->setAcceptDrops(true);
    connect(m_frame.get(), &CMainFrame::filesDropped, this, [this](const QStringList& paths) {
        // The dropped files are opened one after another; a file that fails is reported by the
        // open itself and does not stop the rest.
        for (const QString& p : paths)
            OpenDocumentFile(p);
    });
    // A close of the frame ends the run through ExitInstance.
    connect(m_frame.get(), &CMainFrame::frameClosed, this, &CZorvelApp::ExitInstance);
    CSplashWindow::HideSplashScreen();
    m_frame->ReloadLayerToolSets(m_doc->m_nActiveLayer);
    m_actions->UpdateAll();
    return true;
}

// The graph and message windows are shown without taking the keys from the window that has
// them; one shown while the main window is minimised comes up with it.
bool CZorvelApp::GraphFrameVisible() const
{
    // This is false until InitInstance has made both the window and the owned-frames list, and
    // after a start that failed.
    return m_graph && m_ownedFrames && m_ownedFrames->IsShown(*m_graph);
}

void CZorvelApp::ShowGraphFrame(bool show)
{
    if (m_graph && m_ownedFrames)
        m_ownedFrames->Show(*m_graph, show);
}

bool CZorvelApp::MessageFrameVisible() const
{
    return m_message && m_ownedFrames && m_ownedFrames->IsShown(*m_message);
}

void CZorvelApp::ShowMessageFrame(bool show)
{
    if (m_message && m_ownedFrames)
        m_ownedFrames->Show(*m_message, show);
}

bool CZorvelApp::StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workingFolder)
{
    // The leading :: calls the free function, not this member of the same name.
    return ::StartProgram(program, arguments, workingFolder);
}

bool CZorvelApp::BrowseForExternalProgram(std::string& path, std::string& folder,
                                          const std::string& exeName)
{
    return ::BrowseForExternalProgram(path, folder, exeName, m_frame.get());
}

bool CZorvelApp::RunBlocks(int command) const
{
    // A command is blocked when the frame's own test blocks it, or, if a frame exists, when the
    // batch test does.
    return FrameRunBlocks(command) || (m_frame && BatchRunBlocks(*m_frame, command));
}

void CZorvelApp::RegisterFrameCommands()
{
    CCommandMap& map = m_actions->Map();
    RegisterFrameMessageCommands(map, *m_doc, DocExtras(), *this);
    map.SetGuard([this](int id) { return RunBlocks(id); });
    m_programs =
        std::make_unique<CFramePrograms>(static_cast<CProgramHost&>(*this), theProgramSettings,
                                         ProgramSearchPlaces::FromEnvironment());
    for (int id : {ID_SHELL_FOLDERS, ID_SHELL_CALCULATOR, ID_SHELL_EDITOR, ID_SHELL_GRAPH,
                   ID_SHELL_SIBLING, ID_WEB_UPDATE, ID_WEB_CODEC, ID_WEB_HELP_VIEWER})
        map.Set(id, [this, id] {
            // Each program or web command runs in the document's file-list folder, or in the
            // user's home folder when that is empty.
            std::string folder = m_doc->GetFileListFolder();
            if (folder.empty())
                folder = QDir::homePath().toStdString();
            m_programs->Execute(id, folder);
        });

    QMenu* image = m_frame->Menu(QString::fromUtf8(kImageMenu), QString::fromUtf8(kWindowMenu));
    for (int id : {ID_IMAGE_READ, ID_IMAGE_WRITE})
        image->addAction(m_actions->Action(id));
    image->addSeparator();
    for (int id : kEraseCommands)
        image->addAction(m_actions->Action(id));
    image->addSeparator();
    image->addAction(m_actions->Action(ID_COPY_SELECTION));
    image->addSeparator();
    for (int id :
         {ID_BACKGROUND_LOAD, ID_BACKGROUND_SAVE, ID_BACKGROUND_CLEAR, ID_REFERENCE_BACKGROUND})
        image->addAction(m_actions->Action(id));

    QMenu* shell = m_frame->Menu(QString::fromUtf8(kShellMenu), QString::fromUtf8(kWindowMenu));
    shell->addAction(m_actions->Action(ID_REFRESH_DRIVES));
    shell->addSeparator();
    for (int id :
         {ID_SHELL_FOLDERS, ID_SHELL_CALCULATOR, ID_SHELL_EDITOR, ID_SHELL_GRAPH, ID_SHELL_SIBLING})
        shell->addAction(m_actions->Action(id));

    QMenu* view = m_frame->Menu(QString::fromUtf8(kViewMenu));
    view->addSeparator();
    for (int id : {ID_VIEW_GRAPH, ID_VIEW_MESSAGE})
        view->addAction(m_actions->Action(id));

    QMenu* help = m_frame->Menu(QString::fromUtf8(kHelpMenu));
    help->addSeparator();
    for (int id : {ID_WEB_UPDATE, ID_WEB_CODEC, ID_WEB_HELP_VIEWER})
        help->addAction(m_actions->Action(id));
}

void CZorvelApp::RegisterAppCommands()
{
    CCommandMap& map = m_actions->Map();
    map.Set(ID_FILE_NEW, [this] { NewDocument(); });
    map.Set(ID_APP_EXIT, [this] { m_frame->close(); });
    map.Set(ID_APP_ABOUT, [this] { ShowAbout(); });
    // There is one command per recent-file slot up to the list's capacity. A slot beyond the
    // current entries does nothing, and an entry that fails to open is removed from the list.
    for (int i = 0; i < CRecentFileList::kCapacity; ++i)
        map.Set(ID_FILE_MRU_FIRST + i, [this, i] {
            const auto& entries = AppState().m_recentFiles.Entries();
            if (i >= static_cast<int>(entries.size()))
                return;
            const QString path = QString::fromStdString(entries[static_cast<std::size_t>(i)]);
            if (!OpenDocumentFile(path))
                AppState().m_recentFiles.Remove(i);
        });

    QMenu* file = m_frame->Menu(QString::fromUtf8(kFileMenu));
    // The menu is built again each time it is about to open, so the recent-file entries are always
    // current.
    connect(file, &QMenu::aboutToShow, this, &CZorvelApp::FillFileMenu);
    FillFileMenu();
    m_frame->Menu(QString::fromUtf8(kHelpMenu))->addAction(m_actions->Action(ID_APP_ABOUT));
}

void CZorvelApp::FillFileMenu()
{
    QMenu* file = m_frame->Menu(QString::fromUtf8(kFileMenu));
    file->clear();
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS})
        file->addAction(m_actions->Action(id));
    file->addSeparator();
    for (int id :
         {ID_FILE_ADD_POINTS, ID_FILE_ADD_POINTS_CFG, ID_FILE_SPLIT_SAVE, ID_FILE_CLOSE_NO_SAVE})
        file->addAction(m_actions->Action(id));
    file->addSeparator();
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP})
        file->addAction(m_actions->Action(id));
    const auto& entries = AppState().m_recentFiles.Entries();
    if (!entries.empty()) {
        file->addSeparator();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            QAction* a = m_actions->Action(ID_FILE_MRU_FIRST + i);
            // The number before the path is also the mnemonic: entry 0 reads "&1 path", entry 1
            // reads "&2 path".
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(
                QString::fromStdString(entries[static_cast<std::size_t>(i)])));
            file->addAction(a);
        }
    }
    file->addSeparator();
    file->addAction(m_actions->Action(ID_APP_EXIT));
    // The rebuilt menu's actions get their enabled state at once rather than at the next idle
    // pass.
    m_actions->UpdateAll();
}

bool CZorvelApp::OpenDocumentFile(const QString& path)
{
    if (!m_doc)
        return false;
    // The document puts a file it read into the recent files. An open that throws ends with
    // its report, like any command.
    bool opened = false;
    // An exception from the open is reported as any command's is, and the open then counts as
    // failed.
    RunReported([&] {
        opened = m_doc->OpenDocumentFile(QFileInfo(path).absoluteFilePath().toStdString(), 0);
    });
    return opened;
}

bool CZorvelApp::NewDocument()
{
    // This returns false, leaving the document as it is, when the user does not let the unsaved
    // changes go.
    if (!m_doc || !m_doc->SaveModified())
        return false;
    m_doc->OnNewDocument();
    return true;
}

void CZorvelApp::RegisterDocumentCommands()
{
    CCommandMap& map = m_actions->Map();
    // Every command captures the document by reference; the destructor resets the actions before
    // the document, so no command can outlive it.
    CZorvelDoc& doc = *m_doc;
    // Point files
    map.Set(ID_FILE_OPEN, [&doc] { doc.OnOpenPointFile(); });
    map.Set(ID_FILE_SAVE, [&doc] { doc.OnSavePointFile(); });
    map.Set(ID_FILE_SAVE_AS, [&doc] { doc.OnSavePointFileAs(); });
    map.Set(ID_FILE_ADD_POINTS, [&doc] { doc.OnAddPointFile(); });
    map.Set(ID_FILE_ADD_POINTS_CFG, [&doc] { doc.OnAddPointFileWithCfg(); });
    map.Set(ID_FILE_SPLIT_SAVE, [&doc] { doc.OnSplitSave(); });
    map.Set(ID_FILE_CLOSE_NO_SAVE, [&doc] { doc.OnCloseNoSave(); });
    // Parameter files
    map.Set(ID_CFG_READ, [&doc] { doc.OnReadParameterFile(); });
    map.Set(ID_CFG_SAVE, [&doc] { doc.OnSaveParameterFile(); });
    map.Set(ID_CFG_SAVE_AS, [&doc] { doc.OnSaveParameterFileAs(); });
    // Reference drawings
    map.Set(ID_REF_READ, [&doc] { doc.OnReadReferences(); });
    map.Set(ID_REF_ADD, [&doc] { doc.OnAddReferences(); });
    map.Set(
        ID_REF_SAVE_AS, [&doc] { doc.SaveRefAsCommand(); },
        [&doc](CmdUI& ui) { ui.enabled = doc.CanSaveRefAs(); });
    map.Set(
        ID_REF_SAVE, [&doc] { doc.SaveRefCommand(); },
        [&doc](CmdUI& ui) { ui.enabled = doc.CanSaveRef(); });
    map.Set(ID_REF_CLEAR, [&doc] { doc.ClearReferenceDrawings(); });
    // The tool bars' colour menus: the picked row's colour, the paint colour, the profile
    // colour cycle, and the layer that takes new figures (checked as the menu's layer).
    map.Set(ID_COLOR_PALETTE_KIND, [&doc] { doc.OnPalette(); });
    map.Set(ID_COLOR_PALETTE, [&doc] { doc.OnPaletteEx(); });
    map.Set(ID_COLOR_RESET_CYCLE, [&doc] { doc.OnResetCycle(); });
    map.Set(
        ID_LAYER_BMP, [&doc] { doc.OnLayerBmp(); },
        [](CmdUI& ui) { ui.checked = CZorvelToolBar::ColorMenuLayer() == LAYER_BMP; });
    map.Set(
        ID_LAYER_REF, [&doc] { doc.OnLayerRef(); },
        [](CmdUI& ui) { ui.checked = CZorvelToolBar::ColorMenuLayer() == LAYER_REF; });
}

void CZorvelApp::SetMainStatusIndicators(const int* ids, int sizeInBytes)
{
    if (m_frame)
        m_frame->SetStatusIndicators(ids, sizeInBytes / static_cast<int>(sizeof(int)));
}

void CZorvelApp::ShowAbout()
{
    CAboutDialog about(m_frame.get());
    about.exec();
}

void CZorvelApp::AddIdleHandler(std::function<void()> handler)
{
    // Handlers run in the order they were added, once per idle pass; none is ever removed.
    m_idleHandlers.push_back(std::move(handler));
}

void CZorvelApp::OnIdle()
{
    // The flag stops re-entry: work done below that lets the event loop wait again would otherwise
    // start a second pass inside the first.
    if (!m_frame || !m_doc || m_inIdle)
        return;
    m_inIdle = true;
    ++m_idlePasses;
    if (m_doc->m_bTitleDirty) {
        m_frame->UpdateTitleText();
        m_doc->m_bTitleDirty = 0;
    }
    if (CToolPane* pane = m_frame->CurrentPane())
        pane->OnIdleUpdate(CollectPaneIdleInputs(*m_doc, DocExtras()));
    if (m_graph)
        m_graph->EnsureDibViewPane();
    ImageToolUpper().RefreshSelection();
    m_frame->UpdateLockIndicators();
    for (const auto& handler : m_idleHandlers)
        handler();
    // The actions are updated last, so they show whatever this pass changed.
    m_actions->UpdateAll();
    m_inIdle = false;
}

bool CZorvelApp::eventFilter(QObject* watched, QEvent* event)
{
    // The splash goes on a key or button; the event still reaches its target.
    CSplashWindow::PreTranslateAppMessage(event);
    // Once the splash is gone the filter removes itself, so later events no longer pass through
    // here.
    if (!CSplashWindow::Current())
        qApp->removeEventFilter(this);
    // The base filter passes every event on unfiltered.
    return QObject::eventFilter(watched, event);
}

void CZorvelApp::ExitInstance()
{
    // The batch links go before the windows are hidden and before the profile is written.
    UnwireBatchLinks();
    // Every window of the program goes with the main window: the bars, the palettes, the graph
    // and message windows (hidden, as they are when closed; they are destroyed with the frame).
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != m_frame.get() && window->isVisible())
            window->hide();
    // The recent files are written and the profile is flushed here; a start that failed never
    // reaches this point.
    AppState().SaveRecentFiles(Profile());
    Profile().Flush();
    // Not quit(): that asks every window to close again, and a bar or the graph or message
    // window refuses (a close only hides it), which cancels the quit.
    if (m_options.quitOnClose)
        QCoreApplication::exit(0);
}
