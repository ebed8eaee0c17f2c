#pragma once
// The application: starts the program in its fixed order (splash, profile, histories, user
// formats, the document with the main window, the hidden graph and message windows, the file
// types, drops), keeps the main window's title and tool pane current in its idle pass (once per
// burst of events), and ends the program when the main window's close went through.

#include "app/QtUiHandler.h"
#include "shell/FrameCommands.h"
#include "shell/FramePrograms.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CAppDocumentHost;
class CCommandActions;
class CDocumentDialogs;
class CDocumentPrompts;
class CQtDocumentDialogs;
class CQtDocumentPrompts;
class CMainFrame;
class CMesFrame;
class COwnedFrames;
class CSubFrame;
class CZorvelDoc;
namespace platform {
class Profile;
}

struct StartOptions {
    // The settings file; empty for the user's Zorvel.conf.
    QString profilePath;
    bool showSplash = true;
    // The least time the main window's creation takes (the splash stays up that long).
    int startupWaitMs = 500;
    // Show the main window maximised (tests leave it hidden).
    bool showWindow = true;
    // Write the user's point-file type entries when missing, under this data folder (empty:
    // the user's data folder).
    bool registerFileTypes = true;
    QString dataHome;
    // Leave the event loop when the main window closed.
    bool quitOnClose = true;
};

// The C locale for numbers: Qt sets the process locale from the environment when it starts.
void UseCNumericLocale();
// The toolkit's own dialog texts ("Look in:", "Cancel" ...) in the user's language; true when
// a translation was found and installed.
bool InstallToolkitTranslations();

class CZorvelApp : public QObject, private CFrameCommandHost, private CProgramHost {
    Q_OBJECT
public:
    explicit CZorvelApp(StartOptions options = StartOptions());
    ~CZorvelApp() override;
    CZorvelApp(const CZorvelApp&) = delete;
    CZorvelApp& operator=(const CZorvelApp&) = delete;

    static CZorvelApp* Instance();

    // `arguments` without the program name: the first that is no switch names a point file.
    // A file that cannot be read is reported and the program starts with a new document.
    bool InitInstance(const QStringList& arguments);
    // The idle pass: the title when the document marked it, the shown pane's controls, the
    // graph window's image pane, the registered idle calls and the commands' states.
    void OnIdle();
    int IdlePasses() const { return m_idlePasses; }
    // Calls the idle pass makes after its own work (the image tool bar's selection refresh ...).
    void AddIdleHandler(std::function<void()> handler);

    CZorvelDoc* Document() const { return m_doc.get(); }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    CSubFrame* GraphFrame() const { return m_graph.get(); }
    CMesFrame* MessageFrame() const { return m_message.get(); }
    CCommandActions& Actions() { return *m_actions; }
    CFramePrograms& Programs() { return *m_programs; }
    platform::Profile& Profile();
    QtUiHandler& UiHandler() { return m_ui; }

    // Opens a point file as the file menu does (the save question first); true when read.
    bool OpenDocumentFile(const QString& path);
    // The new-document command: the save question, then an empty document. False when the
    // user cancelled.
    bool NewDocument();
    // The row list and the image view give their status-bar indicators when they get the focus.
    void SetMainStatusIndicators(const int* ids, int sizeInBytes);
    void ShowAbout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // CFrameCommandHost
    bool GraphFrameVisible() const override;
    void ShowGraphFrame(bool show) override;
    bool MessageFrameVisible() const override;
    void ShowMessageFrame(bool show) override;
    // CProgramHost
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder) override;
    bool BrowseForExternalProgram(std::string& path, std::string& folder,
                                  const std::string& exeName) override;

    void RegisterFrameCommands();
    // Whether a run going now keeps a command away (the same in every frame's commands).
    bool RunBlocks(int command) const;
    void RegisterAppCommands();
    void RegisterDocumentCommands();
    void FillFileMenu();
    void ExitInstance();

    StartOptions m_options;
    QtUiHandler m_ui;
    platform::UiHandler* m_previousUi = nullptr;
    std::unique_ptr<platform::Profile> m_previousProfile;
    bool m_profileInstalled = false;
    // The document's dialogs and the application's side of the document, installed while
    // the application runs.
    std::unique_ptr<CQtDocumentPrompts> m_prompts;
    std::unique_ptr<CQtDocumentDialogs> m_dialogs;
    CDocumentPrompts* m_previousPrompts = nullptr;
    CDocumentDialogs* m_previousDialogs = nullptr;
    std::unique_ptr<CAppDocumentHost> m_host;
    std::unique_ptr<CZorvelDoc> m_doc;
    std::unique_ptr<CCommandActions> m_actions;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CSubFrame> m_graph;
    std::unique_ptr<CMesFrame> m_message;
    // Owned by the main frame's window.
    QPointer<COwnedFrames> m_ownedFrames;
    std::unique_ptr<CFramePrograms> m_programs;
    std::vector<std::function<void()>> m_idleHandlers;
    int m_idlePasses = 0;
    bool m_inIdle = false;
};
