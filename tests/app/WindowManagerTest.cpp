// The program as users run it, on an X server with a window manager: an Xvfb of the test's own
// with openbox, and the program started as a process of its own on the xcb platform, with a home
// of its own. The user's steps are keys and clicks sent through the server (xdotool); where the
// windows stand is what the server reports (Xlib), not what the program believes.

#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

#include "XWindowFrame.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;
using testsupport::VirtualDisplay;

namespace {

// Long enough for a sanitizer build starting on a busy machine; conditions are polled, so a
// quick machine does not wait them out.
constexpr qint64 kTimeoutMs = 60000;
// A script of the program's that tells no new fact for this long hangs.
constexpr qint64 kHangMs = 300000;
// A machine busy with other work may take minutes to start a program.
constexpr qint64 kStartMs = 180000;

bool WaitUntil(const std::function<bool()>& condition, qint64 timeoutMs = kTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

struct Place {
    int x = 0;
    int y = 0;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Place& p)
{
    return out << '(' << p.x << ", " << p.y << ')';
}

// A window the window manager manages, as the server has it.
struct ClientWindow {
    unsigned long id = 0;
    std::string name;
    bool viewable = false;
    Place place;  // the window's own top left on the screen (inside any frame)
    int width = 0;
    int height = 0;
    Place frame;  // the top left of the window manager's frame around it
};

class XScreen {
public:
    explicit XScreen(const std::string& name) : m_display(XOpenDisplay(name.c_str()))
    {
        // Windows come and go between a list and a query of them: such errors are expected.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XScreen()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool IsOpen() const { return m_display != nullptr; }

    // The window manager announces itself on the root window once it manages the screen.
    bool HasWindowManager() { return !Longs(Root(), "_NET_SUPPORTING_WM_CHECK").empty(); }

    std::vector<ClientWindow> Clients()
    {
        std::vector<ClientWindow> clients;
        for (unsigned long id : Longs(Root(), "_NET_CLIENT_LIST")) {
            ClientWindow c;
            c.id = id;
            c.name = Name(id);
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, id, &attributes))
                continue;
            c.viewable = attributes.map_state == IsViewable;
            c.width = attributes.width;
            c.height = attributes.height;
            Window child = 0;
            XTranslateCoordinates(m_display, id, Root(), 0, 0, &c.place.x, &c.place.y, &child);
            // left, right, top, bottom
            const std::vector<unsigned long> extents = Longs(id, "_NET_FRAME_EXTENTS");
            c.frame = c.place;
            if (extents.size() == 4) {
                c.frame.x -= static_cast<int>(extents[0]);
                c.frame.y -= static_cast<int>(extents[2]);
            }
            clients.push_back(c);
        }
        return clients;
    }

    // For a failure message: the windows the window manager manages, one a line.
    std::string Listing()
    {
        std::string listing = "the window manager's windows:";
        for (const ClientWindow& c : Clients())
            listing += "\n  \"" + c.name + "\"" + (c.viewable ? "" : " (not viewable)");
        return listing;
    }

    // The viewable window of a title (or, with `prefix`, of a title starting so).
    std::optional<ClientWindow> Viewable(const std::string& title, bool prefix = false)
    {
        for (const ClientWindow& c : Clients())
            if (c.viewable && (prefix ? c.name.rfind(title, 0) == 0 : c.name == title))
                return c;
        return std::nullopt;
    }

    // The viewable window of a title once it stands as `done` wants it, looked at each time the
    // window manager has caught up with the program's requests; or as it stands when the time is
    // out (nothing when it never came up).
    std::optional<ClientWindow> ViewableOnce(const std::string& title,
                                             const std::function<bool(const ClientWindow&)>& done)
    {
        std::optional<ClientWindow> window;
        WaitUntil([&] {
            WindowManagerCaughtUp(kTimeoutMs, m_display);
            window = Viewable(title);
            return window && done(*window);
        });
        return window;
    }

    unsigned long ActiveWindow()
    {
        const std::vector<unsigned long> active = Longs(Root(), "_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : active.front();
    }

    // Menus are windows the window manager does not manage, on the screen while open.
    int OpenMenus()
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, Root(), &root, &parent, &children, &count))
            return 0;
        int menus = 0;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_display, children[i], &a) && a.override_redirect &&
                a.map_state == IsViewable && a.height >= 100)
                ++menus;
        }
        if (children)
            XFree(children);
        return menus;
    }

private:
    Window Root() const { return DefaultRootWindow(m_display); }

    std::vector<unsigned long> Longs(Window window, const char* property)
    {
        std::vector<unsigned long> values;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, property, False), 0, 4096,
                               False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        if (data)
            XFree(data);
        return values;
    }

    std::string Name(Window window)
    {
        std::string name;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False), 0,
                               4096, False, XInternAtom(m_display, "UTF8_STRING", False), &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 8)
            name.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        return name;
    }

    Display* m_display;
};

// A process of the test's own, ended with the test when it is still running.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }
    QProcess& Process() { return m_process; }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

// Every thread's stack of a running process, for a failure's message (empty without gdb).
std::string StacksOf(qint64 pid)
{
    if (pid <= 0)
        return {};
    const testsupport::ToolResult r =
        testsupport::RunTool({"timeout", "60", "gdb", "-p", std::to_string(pid), "-batch", "-ex",
                              "thread apply all bt"});
    return "\nthe program's threads:\n" + r.out + r.err;
}

// The processors the test may run on.
std::vector<int> Processors()
{
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cpus.push_back(cpu);
    return cpus;
}

// Runs the process on one processor.
void PinTo(QProcess& process, int cpu)
{
    process.setChildProcessModifier([cpu] {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
    });
}

// The program and the window manager each on a processor of its own (the first and the last
// one the test has), as on a machine busy with other work: the window manager then handles the
// program's window while the program goes on with its next requests.
int ProgramProcessor()
{
    const std::vector<int> cpus = Processors();
    return cpus.empty() ? -1 : cpus.front();
}
int WindowManagerProcessor()
{
    const std::vector<int> cpus = Processors();
    return cpus.empty() ? -1 : cpus.back();
}

// One run of the program, from its start to its close by the user.
class Session {
public:
    Session(VirtualDisplay& display, XScreen& screen, const fs::path& home)
        : m_display(display), m_screen(screen)
    {
        QProcess& p = m_program.Process();
        QProcessEnvironment env = testsupport::DisplayEnvironment(display.Name(), home);
        testsupport::SuppressLeaks(env, ZORVEL_LEAK_SUPPRESSIONS);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(home.string()));
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        if (const int cpu = ProgramProcessor(); cpu >= 0)
            PinTo(p, cpu);
        p.start(QStringLiteral(ZORVEL_PROGRAM), {});
    }

    // Waits for the main window on the screen; its id, or 0.
    unsigned long WaitForFrame()
    {
        if (!m_program.Process().waitForStarted(kStartMs))
            return 0;
        WaitUntil(
            [this] {
                if (auto frame = m_screen.Viewable("  EDIT(", true))
                    m_frame = *frame;
                return m_frame.id != 0 || m_program.Process().state() == QProcess::NotRunning;
            },
            kStartMs);
        return m_frame.id;
    }

    // A click on the status bar's message pane makes the main window the active one.
    bool ActivateFrame()
    {
        // Its place and size now: the window manager maximises it after its first show.
        for (const ClientWindow& c : m_screen.Clients())
            if (c.id == m_frame.id)
                m_frame = c;
        if (!m_display.Click(m_frame.place.x + 20, m_frame.place.y + m_frame.height - 8))
            return false;
        return WaitUntil([this] { return m_screen.ActiveWindow() == m_frame.id; });
    }

    // "表示(&V)" by its key, then the item's keys once the menu is open.
    ::testing::AssertionResult FromViewMenu(const std::vector<std::string>& keys)
    {
        if (!ActivateFrame())
            return ::testing::AssertionFailure() << "the main window did not become active";
        const int before = m_screen.OpenMenus();
        if (!m_display.Key("alt+v") || !WaitUntil([&] { return m_screen.OpenMenus() > before; }))
            return ::testing::AssertionFailure() << "the menu did not open";
        if (!m_display.Key(keys) || !WaitUntil([&] { return m_screen.OpenMenus() == before; }))
            return ::testing::AssertionFailure() << "the menu did not close";
        return ::testing::AssertionSuccess();
    }

    // Alt+F4 on the main window (the window manager's close), then the program's end.
    ::testing::AssertionResult Close()
    {
        if (!ActivateFrame())
            return ::testing::AssertionFailure() << "the main window did not become active";
        if (!m_display.Key("alt+F4"))
            return ::testing::AssertionFailure() << "xdotool failed";
        QProcess& p = m_program.Process();
        if (!p.waitForFinished(kTimeoutMs))
            return ::testing::AssertionFailure() << "the program did not end after its close";
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return ::testing::AssertionFailure() << "the program ended with " << p.exitCode();
        return ::testing::AssertionSuccess();
    }

private:
    VirtualDisplay& m_display;
    XScreen& m_screen;
    Child m_program;
    ClientWindow m_frame;
};

// openbox on the display, its settings in the test's home, on a processor of its own.
class WindowManager : public testsupport::WindowManager {
public:
    WindowManager(const VirtualDisplay& display, const fs::path& home)
        : testsupport::WindowManager(display, home, [](QProcess& p) {
              if (const int cpu = WindowManagerProcessor(); cpu >= 0)
                  PinTo(p, cpu);
          })
    {
    }
};

// With ZORVEL_TEST_SHOTS set to a folder, the screen at a stage is kept there as "<name>.png".
void Shot(const VirtualDisplay& display, const std::string& name)
{
    const char* folder = std::getenv("ZORVEL_TEST_SHOTS");
    if (!folder || !*folder)
        return;
    QThread::msleep(500);  // the windows painted
    testsupport::RunTool({"import", "-display", display.Name(), "-window", "root",
                          (fs::path(folder) / (name + ".png")).string()});
}

}  // namespace

// Palettes shown from 表示 on a fresh profile stand where the frame floats them (their frames'
// top left there); closed and started again, the program puts each back where the window system
// had it, start after start.
TEST(WindowManager, PalettesShownFromTheViewMenuComeBackWhereTheyStood)
{
    REQUIRE_TOOL("Xvfb");
    REQUIRE_TOOL("openbox");
    REQUIRE_TOOL("xdotool");
    testsupport::TempDir home;
    VirtualDisplay display(QStringLiteral("1600x1000x24"));
    ASSERT_FALSE(display.Name().empty()) << display.Errors();
    XScreen screen(display.Name());
    ASSERT_TRUE(screen.IsOpen());
    WindowManager openbox(display, home.Path());
    ASSERT_TRUE(WaitUntil([&] { return screen.HasWindowManager(); }, kStartMs))
        << "openbox did not start";

    // The keys pick the item by its mnemonic; a letter that two items share moves to the next
    // one, and Return takes it.
    const struct {
        const char* title;
        std::vector<std::string> keys;
        Place place;
    } palettes[] = {
        {"Diagnosis", {"n"}, {50, 200}},
        {"Oscon tools", {"o"}, {50, 250}},
        {"AutoTracking", {"r", "Return"}, {50, 300}},
        {"StereoPair", {"p", "Return"}, {50, 350}},
        {"Draw tools", {"d", "d", "Return"}, {50, 450}},
        {"Select tools", {"s", "s", "Return"}, {50, 500}},
    };
    const fs::path settings = home / ".config/ZorvelSoft";
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(settings);
        std::map<std::string, Place> shown;
        {
            Session session(display, screen, home.Path());
            ASSERT_NE(session.WaitForFrame(), 0u) << "no main window";
            for (const auto& palette : palettes) {
                SCOPED_TRACE(palette.title);
                ASSERT_FALSE(screen.Viewable(palette.title).has_value())
                    << "shown before it was asked for";
                ASSERT_TRUE(session.FromViewMenu(palette.keys));
                const std::optional<ClientWindow> bar = screen.ViewableOnce(
                    palette.title, [&](const ClientWindow& c) { return c.frame == palette.place; });
                ASSERT_TRUE(bar.has_value());
                EXPECT_EQ(bar->frame, palette.place);
                shown[palette.title] = bar->place;
            }
            Shot(display, "shown-" + std::to_string(round));
            ASSERT_TRUE(session.Close());
        }
        ASSERT_TRUE(fs::exists(settings / "Zorvel.conf"));
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            Session session(display, screen, home.Path());
            ASSERT_NE(session.WaitForFrame(), 0u) << "no main window";
            for (const auto& palette : palettes) {
                SCOPED_TRACE(palette.title);
                const std::optional<ClientWindow> bar = screen.ViewableOnce(
                    palette.title,
                    [&](const ClientWindow& c) { return c.place == shown[palette.title]; });
                ASSERT_TRUE(bar.has_value());
                EXPECT_EQ(bar->place, shown[palette.title]);
            }
            Shot(display, "restarted-" + std::to_string(round) + "-" + std::to_string(start));
            ASSERT_TRUE(session.Close());
        }
    }
}

namespace {

// The facts a script of tests/app/WindowManagerChild.cpp printed, one a line.
struct ScriptFacts {
    bool ended = false;
    std::vector<std::string> lines;

    // The rest of the first line starting with `key` and a blank; "<none>" when none does.
    std::string Value(const std::string& key) const
    {
        for (const std::string& line : lines)
            if (line.rfind(key + " ", 0) == 0)
                return line.substr(key.size() + 1);
        return "<none>";
    }
};

std::ostream& operator<<(std::ostream& out, const ScriptFacts& facts)
{
    for (const std::string& line : facts.lines)
        out << "\n  " << line;
    return out;
}

// A user's script run in the program on a screen of its own with openbox, its environment with
// `variables` set.
ScriptFacts RunScript(const std::string& which,
                      const std::vector<std::pair<QString, QString>>& variables = {})
{
    ScriptFacts facts;
    testsupport::TempDir home;
    VirtualDisplay display(QStringLiteral("1600x1000x24"));
    if (display.Name().empty()) {
        ADD_FAILURE() << display.Errors();
        return facts;
    }
    XScreen screen(display.Name());
    WindowManager openbox(display, home.Path());
    if (!WaitUntil([&] { return screen.HasWindowManager(); }, kStartMs)) {
        ADD_FAILURE() << "openbox did not start";
        return facts;
    }
    const fs::path folder = home / "work";
    fs::create_directories(folder);
    Child child;
    QProcess& p = child.Process();
    QProcessEnvironment env = testsupport::DisplayEnvironment(display.Name(), home.Path());
    testsupport::SuppressLeaks(env, ZORVEL_LEAK_SUPPRESSIONS);
    for (const auto& [name, value] : variables)
        env.insert(name, value);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (const int cpu = ProgramProcessor(); cpu >= 0)
        PinTo(p, cpu);
    p.start(QStringLiteral(ZORVEL_WM_CHILD),
            {QString::fromStdString(which), QString::fromStdString(folder.string())});
    // However long the script takes on a busy machine, as long as it goes on: it hangs only when
    // it tells no new fact for a long while.
    QByteArray output;
    QElapsedTimer quiet;
    quiet.start();
    bool finished = false;
    while (!(finished = p.waitForFinished(1000)) && p.state() != QProcess::NotRunning) {
        const QByteArray more = p.readAllStandardOutput();
        if (!more.isEmpty()) {
            output += more;
            quiet.restart();
        } else if (quiet.elapsed() > kHangMs) {
            break;
        }
    }
    finished = finished || p.state() == QProcess::NotRunning;
    // A script that hangs says where: the program's threads as they stand.
    const std::string stacks = finished ? std::string() : StacksOf(p.processId());
    output += p.readAllStandardOutput();
    for (const QByteArray& line : output.split('\n'))
        if (!line.isEmpty())
            facts.lines.push_back(line.toStdString());
    facts.ended = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
                  std::find(facts.lines.begin(), facts.lines.end(), "end") != facts.lines.end();
    EXPECT_TRUE(facts.ended) << "the script did not run to its end:" << facts << stacks << "\n"
                             << screen.Listing() << "\n"
                             << openbox.State();
    return facts;
}

#define REQUIRE_X_TOOLS()        \
    do {                         \
        REQUIRE_TOOL("Xvfb");    \
        REQUIRE_TOOL("openbox"); \
        REQUIRE_TOOL("xdotool"); \
    } while (0)

}  // namespace

// A row loaded, another clicked in the row list, a drawing bar floated from 表示: a press on
// its button, and one on its title bar, leave the frame active and put the keyboard in the image
// view, whose keys then act (Z loads the row below; Esc stops the movie the press started: no
// row is loaded after it).
TEST(WindowManager, APressOnAFloatingDrawingBarLeavesTheKeysWithTheImageView)
{
    REQUIRE_X_TOOLS();
    const struct {
        const char* script;
        const char* after;  // the fact the keys' effect gives
        const char* expected;
    } cases[] = {
        {"draw-bar", "loaded", "0 -> 1"},
        {"movie-bar", "after-escape", "running 0 moved 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptFacts facts = RunScript(c.script);
        EXPECT_EQ(facts.Value("shown"), "active=frame focus=row-list") << facts;
        EXPECT_EQ(facts.Value("pressed"), "active=frame focus=image-view") << facts;
        EXPECT_EQ(facts.Value("title-pressed"), "active=frame focus=image-view") << facts;
        EXPECT_EQ(facts.Value(c.after), c.expected) << facts;
    }
}

// A row loaded, another clicked, a figure-tool bar floated from 表示; then a click on a floating
// dialog bar's control gives that bar the keyboard, and a press on the tool bar's button makes
// the frame the active window (as the window manager has it) with the keyboard in the image
// view, whose keys then act: Z loads the row below (and types nothing into R), Esc stops the
// movie the press started.
TEST(WindowManager, APressOnAFloatingFigureToolBarTakesTheKeysFromADialogBar)
{
    REQUIRE_X_TOOLS();
    const struct {
        const char* script;
        const char* control;  // the dialog bar and control that had the keys
        std::vector<std::pair<const char*, const char*>> after;  // the keys' effects
    } cases[] = {
        {"dialog-draw-bar", "active=Zoom & Speed focus=SpeedSlider", {{"loaded", "0 -> 1"}}},
        {"dialog-select-bar",
         "active=Image Tool Upper focus=ColorEdit0",
         {{"loaded", "0 -> 1"}, {"red", "0"}}},
        {"dialog-movie-bar",
         "active=Zoom & Speed focus=SpeedSlider",
         {{"after-escape", "running 0 loaded 0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptFacts facts = RunScript(c.script);
        EXPECT_EQ(facts.Value("control-clicked"), c.control) << facts;
        EXPECT_EQ(facts.Value("pressed"), "server-active=frame active=frame focus=image-view")
            << facts;
        for (const auto& [fact, expected] : c.after)
            EXPECT_EQ(facts.Value(fact), expected) << facts;
    }
}

// A click on a control of a floating dialog bar that takes the keyboard in a dialog (a slider,
// a radio or check box, a list, a field) gives the bar and that control the keyboard: Home then
// moves the speed slider to its slowest speed. "300" typed into R is held to 255 with the
// message; once it is answered with Return, R has the keyboard with its text selected, and a
// "1" typed right after is taken. A click on the frame takes the keyboard back to it.
TEST(WindowManager, AClickOnAFloatingDialogBarsControlGivesItTheKeys)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("dialog-bars");
    const std::pair<const char*, const char*> presses[] = {
        {"speed-slider", "active=Zoom & Speed focus=SpeedSlider"},
        {"layer-button", "active=Image Tool Lower focus=LayerRadio0"},
        {"layer-check", "active=Image Tool Lower focus=LayerCheck1"},
        {"kind-list", "active=Image Tool Lower focus=FigureKindList"},
        {"rgb-button", "active=Image Tool Upper focus=QRadioButton"},
    };
    for (const auto& [control, expected] : presses)
        EXPECT_EQ(facts.Value(std::string("pressed ") + control), expected) << control << facts;
    EXPECT_EQ(facts.Value("home"), "0.3 fps") << facts;
    EXPECT_EQ(facts.Value("box"), "0 - 255 の範囲で入力して下さい。!") << facts;
    EXPECT_EQ(facts.Value("refused"), "active=Image Tool Upper focus=ColorEdit0") << facts;
    EXPECT_EQ(facts.Value("selected"), "255") << facts;
    EXPECT_EQ(facts.Value("corrected"), "1") << facts;
    EXPECT_EQ(facts.Value("frame-clicked"), "active=frame focus=row-list") << facts;
}

// "3a" refused in the row list's number editor, opened with F2 and by a click on the selected
// label: once the message is answered with Return, the list has the keyboard again (Down moves
// its selection) and its commands are there.
TEST(WindowManager, ARefusedRowNumberGivesTheKeysBackToTheRowList)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("row-number");
    for (const std::string opener : {"F2", "click"}) {
        SCOPED_TRACE(opener);
        EXPECT_EQ(facts.Value("box " + opener), "整数値を入力して下さい") << facts;
        EXPECT_EQ(facts.Value("refused " + opener), "active=frame focus=row-list") << facts;
        EXPECT_EQ(facts.Value("commands " + opener), "sort=1 renumber=1 cut=1 paste=1 undo=1")
            << facts;
        // Neither the opening click nor the refusal loads or sorts a row.
        EXPECT_EQ(facts.Value("rows " + opener), "loaded=-1 sorted=0") << facts;
        EXPECT_EQ(facts.Value("down " + opener), "selected 2") << facts;
    }
    EXPECT_EQ(facts.Value("number"), "2") << facts;
}

// The notices of a scan started from a floating bar belong to the main window and stand over
// it, not over the bar at the screen's top left.
TEST(WindowManager, MessagesOfAFloatingBarsCommandStandOverTheMainWindow)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("scan-notice");
    std::vector<std::string> boxes;
    for (const std::string& line : facts.lines)
        if (line.rfind("box ", 0) == 0)
            boxes.push_back(line);
    ASSERT_EQ(boxes.size(), 2u) << facts;
    EXPECT_EQ(boxes[0].rfind(
                  "box Scanning out of area!||Adjust the size of tracking box. owner=frame", 0),
              0u)
        << facts;
    EXPECT_EQ(boxes[1].rfind("box Input points invalid! owner=frame", 0), 0u) << facts;
    for (const std::string& box : boxes) {
        // Centred on the frame (the window manager's frame around the box aside).
        const auto at = box.find("from-frame-centre=");
        ASSERT_NE(at, std::string::npos) << box;
        EXPECT_LT(std::stoi(box.substr(at + 18)), 60) << box;
    }
}

// Base and end points drawn beside the image, then Do Track on the floating AutoTracking bar:
// the tracer's "Scanning out of area!" stands alone over the main window while the user reads
// it, and the registration questions come only once it is answered; their Return registers.
TEST(WindowManager, ATraceBesideTheImageIsToldAloneAndAsksToRegisterAfter)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("chain-notice");
    EXPECT_EQ(facts.Value("drawn"), "base=2 end=1") << facts;
    EXPECT_EQ(facts.Value("notice"),
              "Scanning out of area!||Adjust the size of tracking box. owner=frame")
        << facts;
    EXPECT_EQ(facts.Value("together"), "0") << facts;
    EXPECT_EQ(facts.Value("order"), "notice question question") << facts;
    EXPECT_EQ(facts.Value("registered"), "元=2 先端=1 point=(*)") << facts;
}

// The program's kinds of message box (its captions, icons and button sets, each with its
// shortest text) as openbox shows them, to a user of the C locale and to a Japanese one: the
// caption whole in the title bar, as a far wider title bar draws it, and every button's label
// whole ("Cancel", "キャンセル"). A Yes/No question stays up on Escape and on its close box and
// is answered only by a button; every other box takes Escape as its Cancel (or, with OK alone,
// its OK).
TEST(WindowManager, MessageBoxesShowTheirCaptionAndButtonsWholeAndYesNoHasNoCancel)
{
    REQUIRE_X_TOOLS();
    const struct {
        const char* box;
        const char* closing;  // what Escape and the close box do
        const char* answer;
    } boxes[] = {
        {"plain", "escape=closed", "Ok"},
        {"warning", "escape=closed", "Ok"},
        {"information", "escape=closed", "Ok"},
        {"error", "escape=closed", "Ok"},
        {"image-plain", "escape=closed", "Ok"},
        {"image-warning", "escape=closed", "Ok"},
        {"ok-cancel", "escape=closed", "Cancel"},
        {"yes-no", "escape=stays close=stays", "Yes"},
        {"yes-no-cancel", "escape=closed", "Cancel"},
    };
    const std::vector<std::pair<QString, QString>> japanese = {
        {QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8")},
        {QStringLiteral("LANGUAGE"), QStringLiteral("ja")}};
    const std::vector<std::pair<QString, QString>> plainC = {
        {QStringLiteral("LANG"), QStringLiteral("C")}, {QStringLiteral("LANGUAGE"), QString()}};
    for (const auto& locale : {plainC, japanese}) {
        SCOPED_TRACE(locale.front().second.toStdString());
        const ScriptFacts facts = RunScript("message-boxes", locale);
        for (const auto& b : boxes) {
            SCOPED_TRACE(b.box);
            const std::string line = facts.Value(std::string("box ") + b.box);
            EXPECT_NE(line.find("caption=whole "), std::string::npos) << line << facts;
            EXPECT_NE(line.find(" buttons=whole "), std::string::npos) << line;
            EXPECT_NE(line.find(std::string(" ") + b.closing + " answer="), std::string::npos)
                << line;
            EXPECT_EQ(line.substr(line.rfind(" answer=") + 8), b.answer) << line;
        }
    }
}

// Every floating window of the frames (the tool bars taken out of their rows, however that
// came about, the dialog bars, the graph window's bars) stands in a frame whose title bar shows
// its title whole, as a far wider one draws it, and its close box hides it; a tool bar's 表示
// item is then unticked.
TEST(WindowManager, FloatingWindowsHaveATitleAndACloseBoxThatHidesThem)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("floating");
    const struct {
        const char* title;
        bool toolBar;
    } windows[] = {
        {"Main", true},
        {"DirInp", true},
        {"Draw_tools", true},
        {"Select_tools", true},
        {"Oscon_tools", true},
        {"For_moving_cells", true},
        {"AutoTracking", true},
        {"StereoPair", true},
        {"Zoom", true},
        {"Diagnosis", true},
        {"ページめくり", true},
        {"Zoom_&_Speed", false},
        {"Image_Tool_Lower", false},
        {"Image_Tool_Upper", false},
        {"Color_plate", false},
        {"Standard_Bar", false},
        {"FFT_options", false},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.title);
        std::string title = w.title;
        std::replace(title.begin(), title.end(), '_', ' ');
        const std::string expected = "title-bar=yes title=" + title +
                                     " caption=whole closed=hidden" +
                                     (w.toolBar ? " unticked" : "");
        EXPECT_EQ(facts.Value(std::string("floating ") + w.title), expected) << facts;
    }
}

// No floating window of the frames and no kind of message box can be minimised or maximised:
// the window asks for neither (its motif hints) and openbox, which keeps both buttons on other
// windows whatever those hints say, offers neither.
TEST(WindowManager, FloatingWindowsAndMessageBoxesCanBeNeitherMinimisedNorMaximised)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("frame-buttons");
    const char* windows[] = {
        "Main",
        "DirInp",
        "Draw_tools",
        "Select_tools",
        "Oscon_tools",
        "For_moving_cells",
        "AutoTracking",
        "StereoPair",
        "Zoom",
        "Diagnosis",
        "ページめくり",
        "Zoom_&_Speed",
        "Image_Tool_Lower",
        "Image_Tool_Upper",
        "Color_plate",
        "Standard_Bar",
        "FFT_options",
        "box-plain",
        "box-warning",
        "box-information",
        "box-error",
        "box-image-plain",
        "box-image-warning",
        "box-ok-cancel",
        "box-yes-no",
        "box-yes-no-cancel",
    };
    for (const char* window : windows)
        EXPECT_EQ(facts.Value(std::string("buttons ") + window),
                  "minimise=no maximise=no hints=neither")
            << window << facts;
}

// A double click on a floating tool bar's title docks it again: "Main", dragged out of its row,
// goes back to its place there; "Draw tools", floated from 表示, into the frame's top rows. A
// dialog bar, which never docks, stays as it stood (not maximised).
TEST(WindowManager, ADoubleClickOnAFloatingToolBarsTitleDocksIt)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("title-double-clicks");
    EXPECT_EQ(facts.Value("floated Main"), "yes") << facts;
    EXPECT_EQ(facts.Value("double-click Main"), "docked=yes area=top place=same") << facts;
    EXPECT_EQ(facts.Value("double-click Draw_tools"), "docked=yes area=top") << facts;
    EXPECT_EQ(facts.Value("double-click Zoom_&_Speed"), "shown=yes frame=same") << facts;
    EXPECT_EQ(facts.Value("double-click Image_Tool_Lower"), "shown=yes frame=same") << facts;
}

// A floating tool bar's title dragged over the image view only moves the bar; dragged over the
// frame's rows of bars, it docks the bar there.
TEST(WindowManager, DraggingAFloatingToolBarsTitleOverTheRowsDocksIt)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("title-drags");
    EXPECT_EQ(facts.Value("drag-over-view Select_tools"), "floating=yes moved=yes") << facts;
    EXPECT_EQ(facts.Value("drag-over-rows Select_tools"), "docked=yes area=top") << facts;
}

// The graph and message windows stand where they start with their frames: the window with its
// frame at (20, 50) and 640 x 640, at (20, 370) and 320 x 320.
TEST(WindowManager, TheGraphAndMessageWindowsWithTheirFramesHaveTheirSizes)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("frames");
    EXPECT_EQ(facts.Value("frame graph"), "20,50 640x640") << facts;
    EXPECT_EQ(facts.Value("frame message"), "20,370 320x320") << facts;
}

// A batch run over 600 images (a conversion, a measurement) with the document modified, and the
// main window closed while the run goes: by its close box as openbox draws it, by Alt+F4 once a
// click has given it the keys, or by ﾌｧｲﾙ > アプリケーションの終了. Meanwhile the main window
// loads no row, saves nothing and its menu offers only the end. The run ends as its 中止 ends it
// (the outputs made so far written whole, nothing else in the output folder), then the close
// asks to save, with the run's window gone and the document's own rows, and once it is answered
// the program ends.
TEST(WindowManager, ClosingTheMainWindowDuringABatchRunEndsTheRunAndTheProgram)
{
    REQUIRE_X_TOOLS();
    const struct {
        const char* script;
        bool measurement;
    } cases[] = {
        {"batch-conversion", false},        {"batch-measurement", true},
        {"batch-conversion-alt-f4", false}, {"batch-measurement-alt-f4", true},
        {"batch-conversion-menu", false},   {"batch-measurement-menu", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptFacts facts = RunScript(c.script);
        ASSERT_EQ(facts.Value("running").rfind("progress=shown", 0), 0u) << facts;
        const std::string script = c.script;
        if (script.ends_with("-alt-f4")) {
            EXPECT_EQ(facts.Value("blocked").rfind("loaded=same active=frame title=", 0), 0u)
                << facts;
        }
        if (script.ends_with("-menu")) {
            EXPECT_EQ(facts.Value("menu-enabled"), "アプリケーションの終了(&X)") << facts;
        }
        EXPECT_EQ(facts.Value("closed"), "yes frame=gone") << facts;
        // The save question once the run has ended, with the rows the document had before it.
        const std::string before = facts.Value("before");
        const std::string rows = before.substr(0, before.find(' '));
        const std::string question = facts.Value("question");
        EXPECT_NE(question.find(
                      "/rows.zvh|に加えた変更を保存しますか？ running=0 progress=hidden " + rows),
                  std::string::npos)
            << facts;
        const std::string done = facts.Value("files-done");
        const int files = std::atoi(done.c_str());
        EXPECT_GE(files, 1) << facts;
        EXPECT_LT(files, 600) << facts;
        if (c.measurement) {
            // One result file, a column for every frame measured.
            EXPECT_EQ(facts.Value("outputs"), "files=f000_1.dat columns=" + std::to_string(files))
                << facts;
        } else {
            EXPECT_EQ(facts.Value("outputs"), "whole=" + std::to_string(files) + " others=none")
                << facts;
        }
        EXPECT_EQ(facts.Value("exit"), "0") << facts;
    }
}

// Every kind of batch run (conversion, measurement, FFT over 600 images; a calculation of
// 点 / 輝度平均 over two point files of 6,000 rows, whose rows are measured one by one in
// their frames) closed with the program while the first files go: by the main window's close
// box, by Alt+F4 and by ﾌｧｲﾙ > アプリケーションの終了. What each leaves in its output folder
// is what the run's 中止 clicked at that point leaves: the file in hand finished and written
// (a calculation's file with all its rows), the files done before it each whole, nothing of
// the files not begun.
TEST(WindowManager, ClosingDuringAnyBatchRunLeavesWhatItsAbortLeaves)
{
    REQUIRE_X_TOOLS();
    const struct {
        const char* kind;
        const char* left;
    } kinds[] = {
        {"calculation", "files=each-begun rows=6000"},
        {"conversion", "whole=each-begun others=0"},
        {"measurement", "f000_1.dat columns=each-begun"},
        {"fft", "f000_1.dat columns=each-begun"},
    };
    for (const auto& k : kinds) {
        const std::string kind = k.kind;
        std::string aborted;
        for (const char* way : {"-abort", "", "-alt-f4", "-menu"}) {
            const std::string script = "batch-" + kind + way;
            SCOPED_TRACE(script);
            const ScriptFacts facts = RunScript(script);
            ASSERT_EQ(facts.Value("running").rfind("progress=shown", 0), 0u) << facts;
            if (std::string(way) != "-abort")
                EXPECT_EQ(facts.Value("closed"), "yes frame=gone") << facts;
            const std::string left = facts.Value("left");
            if (aborted.empty()) {
                aborted = left;
                EXPECT_EQ(aborted, k.left) << facts;
            } else {
                EXPECT_EQ(left, aborted) << facts;
            }
        }
    }
}

// The wheel turned through the server over combo boxes of the panes and the DirInp bar, a number
// field with arrows and the speed slider, with the keys in the row list, the image view or a
// field of the pane: each keeps its value and the keys stay where they were. Once a control has
// the keys, the wheel changes it.
TEST(WindowManager, TheWheelChangesOnlyAControlThatHasTheKeys)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("wheel");
    const char* const controls[] = {
        "bending-direction",       "bending-s_end", "dirinp-input-pattern",
        "cilia-tracking-exponent", "bending-nspan", "speed-slider",
    };
    for (const std::string control : controls) {
        SCOPED_TRACE(control);
        for (const std::string keys : {"row-list", "image-view", "field"})
            EXPECT_EQ(facts.Value("wheel " + control + " " + keys), "kept keys=" + keys) << facts;
        EXPECT_EQ(facts.Value("keyed-wheel " + control), "changed keys=control") << facts;
    }
}

// The program's dialogs as the program puts them up (the version box, ﾌｧｲﾙ > 開く, 286, a
// two-button question, FFT, the batch conversion's files) go up in the platform's dialog frame,
// and a window manager asked as a user asks it changes none of them but a file dialog's size:
// it offers neither minimise, maximise nor full screen, and resizing only for a file dialog; a
// drag of the frame's corner resizes only a file dialog; a double click on the title and the
// requests to maximise and fill the screen leave the size; a request to minimise leaves the
// dialog and the main window on the screen.
TEST(WindowManager, DialogsCanBeNeitherMinimisedNorMaximisedNorResized)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("dialog-frames");
    const std::pair<const char*, bool> dialogs[] = {
        {"version", false},  {"file-open", true}, {"avi-rate", false},
        {"question", false}, {"fft", false},      {"conversion-files", true},
    };
    for (const auto& [dialog, sized] : dialogs) {
        SCOPED_TRACE(dialog);
        const std::string line = facts.Value(std::string("dialog ") + dialog);
        const std::string fixed =
            std::string("minimise=no maximise=no full-screen=no resize=") + (sized ? "yes" : "no");
        EXPECT_EQ(line.substr(0, line.find(" drag=")), fixed) << facts;
        const std::string drag = line.substr(line.find(" drag=") + 6);
        EXPECT_EQ(drag.substr(0, drag.find(' ')) == "same", !sized) << line;
        EXPECT_NE(line.find(" title-double-click=same maximise-request=same "
                            "full-screen-request=same minimise-request=shown "
                            "main-window=shown"),
                  std::string::npos)
            << line;
    }
}

// A batch conversion's window has the keys when the run starts (Space takes 中止, and the run
// ends early); in a second run its frame offers neither minimise, maximise, full screen nor
// resizing, the user's requests change neither its size nor what is on the screen while the
// run goes on, and 中止 ends it.
TEST(WindowManager, ARunsWindowTakesTheKeysAndCanBeNeitherMinimisedNorResized)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("run-windows");
    const std::string start = facts.Value("run-start");
    EXPECT_EQ(start.substr(0, start.find(' ')), "server-active=run") << facts;
    EXPECT_NE(start.find(" focus=Abort"), std::string::npos) << facts;
    EXPECT_EQ(facts.Value("space"), "running=0 files-done-below-all=yes") << facts;
    EXPECT_EQ(facts.Value("run-window"),
              "minimise=no maximise=no full-screen=no resize=no drag=same "
              "title-double-click=same maximise-request=same full-screen-request=same "
              "minimise-request=shown main-window=shown running=1")
        << facts;
    EXPECT_EQ(facts.Value("aborted"), "running=0") << facts;
}

// The graph and message windows have minimise and maximise, stay above the main window once it
// is clicked, and each is minimised alone: the main window and the other stay on the screen. A
// right click in the message log opens no menu.
TEST(WindowManager, TheGraphAndMessageWindowsMinimiseAlone)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("owned-frames");
    for (const char* window : {"graph", "message"}) {
        SCOPED_TRACE(window);
        EXPECT_EQ(facts.Value(std::string("owned ") + window),
                  "minimise=yes maximise=yes full-screen=yes resize=yes above-main-window=yes "
                  "minimise-request=iconic main-window=shown other=shown")
            << facts;
    }
    EXPECT_EQ(facts.Value("log-right-click"), "menu=none") << facts;
    // Minimised with the main window, the message window goes out of sight with it and the graph
    // window, minimised alone before, stays so; both come back as they were.
    EXPECT_EQ(facts.Value("owner-minimised"), "main=iconic graph=unseen message=unseen") << facts;
    EXPECT_EQ(facts.Value("owner-restored"),
              "main=seen graph=iconic message=seen message-above-main=yes message-place=same "
              "topmost=no")
        << facts;
    EXPECT_EQ(facts.Value("frame-restored"), "graph=seen above-main-window=yes") << facts;
}

// With the graph and message windows showing over the screen's centre, every window the program
// puts up goes above the main window and both of them, and has the keys: the version box, the
// open dialog, the save question of Alt+F4, the batch conversion's dialog and its run's window.
TEST(WindowManager, DialogsQuestionsAndRunWindowsGoAboveTheGraphAndMessageWindows)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("dialogs-above-owned");
    for (const char* window :
         {"version", "file-open", "save-question", "conversion-dialog", "run-window"}) {
        SCOPED_TRACE(window);
        EXPECT_EQ(facts.Value(window), "above=yes keys=yes frames=seen,seen") << facts;
    }
}

// A click on a slider's track moves it a page (a fifth of its range) toward the click, wherever
// on the track and however near the handle; held, it moves on a page at a time until the handle
// reaches the pointer. The speed slider from its slowest speed (0.3 fps), the zoom slider, and
// the quality slider of the AVI compression options (0 to 100).
TEST(WindowManager, AClickOnASlidersTrackMovesItAPageTowardTheClick)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("slider-track");
    EXPECT_EQ(facts.Value("home"), "0.3 fps") << facts;
    EXPECT_EQ(facts.Value("track-right"), "0.8 fps value=4") << facts;
    EXPECT_EQ(facts.Value("track-lower"), "4 -> 8") << facts;
    EXPECT_EQ(facts.Value("track-left"), "8 -> 4") << facts;
    EXPECT_EQ(facts.Value("track-beside"), "4 -> 8") << facts;
    // Held: more than a page, and no further than the pointer.
    const std::string held = facts.Value("held");
    const auto reached = held.find(" reached=");
    ASSERT_NE(reached, std::string::npos) << facts;
    EXPECT_EQ(held.substr(0, reached), "to=" + held.substr(reached + 9)) << facts;
    EXPECT_GT(std::atoi(held.c_str() + 3), 4) << facts;
    const std::string zoom = facts.Value("zoom-track");
    const auto arrow = zoom.find(" -> ");
    ASSERT_NE(arrow, std::string::npos) << facts;
    EXPECT_EQ(std::stoi(zoom.substr(arrow + 4)) - std::stoi(zoom), 2) << facts;
    EXPECT_EQ(facts.Value("avi-quality"), "0 -> 20") << facts;
}

// After a click on the zoom slider's handle, Down moves it a step up, a notch of the wheel
// toward the user another step up, as Down does, and a notch away a step down.
TEST(WindowManager, AWheelNotchTowardTheUserMovesASliderAsDownDoes)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("slider-wheel");
    EXPECT_EQ(facts.Value("clicked"), "active=Zoom & Speed focus=ZoomSlider") << facts;
    const struct {
        const char* fact;
        int by;
    } moves[] = {{"down", 1}, {"notch-down", 1}, {"notch-up", -1}};
    for (const auto& m : moves) {
        const std::string line = facts.Value(m.fact);
        const auto arrow = line.find(" -> ");
        ASSERT_NE(arrow, std::string::npos) << m.fact << facts;
        EXPECT_EQ(std::stoi(line.substr(arrow + 4)) - std::stoi(line), m.by) << m.fact << facts;
    }
}

// The rate-rewrite dialog opened with 30.00 fps chosen: Tab into its radio group gives the keys
// to 30.00 fps; Down moves the choice on to 59.94 fps, Up twice back to 29.97 fps, and Up once
// more round the group to カスタム, whose field Tab then goes on to.
TEST(WindowManager, TabIntoARadioGroupLandsOnItsCheckedRadio)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("radio-tab");
    EXPECT_EQ(facts.Value("tab-in"), "focus=30.00 fps checked=30.00 fps") << facts;
    EXPECT_EQ(facts.Value("down"), "focus=59.94 fps checked=59.94 fps") << facts;
    EXPECT_EQ(facts.Value("up-up"), "focus=29.97 fps checked=29.97 fps") << facts;
    EXPECT_EQ(facts.Value("wrap"), "focus=カスタム checked=カスタム") << facts;
    EXPECT_EQ(facts.Value("tab-out"), "focus=1599 checked=カスタム") << facts;
}

// Both registration questions open with the keys on their check box; a plain N answers いいえ
// and a plain Y はい, as Alt with the letter does.
TEST(WindowManager, APlainLetterAnswersTheRegistrationQuestions)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("register-letters");
    const struct {
        const char* fact;
        const char* answer;
    } cases[] = {
        {"register rows n", "focus=QCheckBox answer=7"},
        {"register confirm n", "focus=QCheckBox answer=7"},
        {"register confirm y", "focus=QCheckBox answer=6"},
        {"register confirm alt+n", "focus=QCheckBox answer=7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(facts.Value(c.fact), c.answer) << c.fact << facts;
}

// A calculation pane answers its labels' mnemonics as a dialog does while it has the keys: Alt+S
// and Alt+N take them into Scale and Nspan, a plain S from a check box of the pane too; with the
// keys in the row list, Alt+S opens the シェル menu.
TEST(WindowManager, APanesMnemonicsReachItsFieldsAndAltWithTheLetterOutsideOpensTheMenu)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("pane-mnemonics");
    EXPECT_EQ(facts.Value("pane alt+s"), "focus=1025 menu=none") << facts;
    EXPECT_EQ(facts.Value("pane alt+n"), "focus=1039 menu=none") << facts;
    EXPECT_EQ(facts.Value("check s"), "focus=1025 menu=none") << facts;
    EXPECT_EQ(facts.Value("rows alt+s"), "focus=QMenuBar menu=シェル(&S)") << facts;
}

// A conversion of 1500 images going: a scroll bar's arrow and the wheel scroll the input file
// list and the row list, the wheel the message window's log, and a drag moves the splitters of
// the main and the graph window, while a double click on a row loads nothing and no command
// but the program's end is offered, in the graph window neither. Once the run has ended by its
// 中止, the wheel scrolls as before.
TEST(WindowManager, ListsScrollAndSplittersMoveDuringABatchRun)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("looking-during-batch");
    ASSERT_EQ(facts.Value("running"), "yes") << facts;
    for (const std::string list : {"input-list", "row-list"}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(facts.Value("arrow " + list), "moved running=1") << facts;
        EXPECT_EQ(facts.Value("wheel " + list), "moved running=1") << facts;
    }
    for (const std::string splitter : {"A", "C", "graph"})
        EXPECT_EQ(facts.Value("splitter " + splitter), "moved running=1") << facts;
    EXPECT_EQ(facts.Value("wheel message-log"), "moved running=1") << facts;
    EXPECT_EQ(facts.Value("double-click"), "loaded=same running=1") << facts;
    EXPECT_EQ(facts.Value("enabled"), "57665 running=1") << facts;
    EXPECT_EQ(facts.Value("graph-enabled"), "none running=1") << facts;
    EXPECT_EQ(facts.Value("ended wheel"), "moved running=0") << facts;
}

// A file clicked in the input and in the output file list (each wider than its columns), then a
// row of the row list: on the screen the file's row is highlighted out to the list's right edge
// while its list has the keys, and not at all once the row list has them; the file stays
// chosen.
TEST(WindowManager, TheFileListsShowTheirSelectionOnlyWithTheKeysAndToTheRightEdge)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("file-list-selection");
    for (const std::string list : {"input", "output"}) {
        SCOPED_TRACE(list);
        ASSERT_EQ(facts.Value("columns " + list), "narrower") << facts;
        EXPECT_EQ(facts.Value("file-clicked " + list), "shown edge=yes") << facts;
        EXPECT_EQ(facts.Value("row-clicked " + list), "none selected=kept") << facts;
    }
}

// A calculation pane's run over 3,000 rows (点 / 輝度平均 of the drawn-figure pane, 輝度 of the
// bending pane) with the document modified, and the main window closed while it goes: by its
// close box as openbox draws it, by Alt+F4, or by ﾌｧｲﾙ > アプリケーションの終了, which the run
// leaves enabled. The run ends as its 中止 ends it: its result-file dialog comes first, with the
// run ended and nothing over it, and the rows measured so far are written; then the save
// question stands alone, and once it is answered the program ends.
TEST(WindowManager, ClosingTheMainWindowDuringAPanesRunEndsTheRunBeforeTheQuestion)
{
    REQUIRE_X_TOOLS();
    for (const char* script : {"pane-run-figure", "pane-run-figure-alt-f4", "pane-run-figure-menu",
                               "pane-run-bending", "pane-run-bending-alt-f4"}) {
        SCOPED_TRACE(script);
        const ScriptFacts facts = RunScript(script);
        ASSERT_EQ(facts.Value("running"), "progress=shown") << facts;
        if (std::string(script).ends_with("-menu")) {
            EXPECT_NE(facts.Value("menu-enabled").find("アプリケーションの終了(&X)"),
                      std::string::npos)
                << facts;
        }
        EXPECT_EQ(facts.Value("result-dialog"),
                  "running=0 progress=hidden result=none modal=CFileOutput")
            << facts;
        EXPECT_NE(facts.Value("question")
                      .find("/rows.zvh|に加えた変更を保存しますか？ running=0 progress=hidden "
                            "result=written modal=QMessageBox"),
                  std::string::npos)
            << facts;
        EXPECT_EQ(facts.Value("closed"), "yes frame=gone") << facts;
        const std::string rows = facts.Value("result");
        const int measured = std::atoi(rows.substr(rows.find('=') + 1).c_str());
        EXPECT_GE(measured, 1) << facts;
        EXPECT_LT(measured, 3000) << facts;
        EXPECT_EQ(facts.Value("exit"), "0") << facts;
    }
}

// On every bar of the drawing tools, docked in its row and floating, a press on a button, a
// separator, a gap between the controls and the handle, each after a click on a row (docked,
// then in R of "Image Tool Upper" too), makes the frame the active window with the keyboard in
// the image view. Down then steps to the next row, and leaves R and the row list's selection as
// they were.
TEST(WindowManager, APressAnywhereOnAFigureToolBarGivesTheImageViewTheKeys)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("figure-bar-presses");
    const struct {
        const char* bar;
        bool separators;
    } bars[] = {
        {"Diagnosis", true},     {"Oscon_tools", true}, {"For_moving_cells", true},
        {"AutoTracking", true},  {"StereoPair", true},  {"Zoom", false},
        {"ページめくり", false}, {"Draw_tools", true},  {"Select_tools", false},
    };
    for (const auto& b : bars) {
        for (const std::string state : {"docked", "floating"}) {
            const std::string where = std::string(b.bar) + " " + state;
            SCOPED_TRACE(where);
            EXPECT_EQ(facts.Value("not-placed " + where), "<none>") << facts;
            EXPECT_EQ(facts.Value("squeezed " + where), "<none>") << facts;
            for (const std::string spot : {"button", "separator", "gap", "handle"}) {
                const bool absent = spot == "separator" && !b.separators;
                EXPECT_EQ(facts.Value("press " + where + " " + spot),
                          absent ? "absent" : "active=frame focus=image-view")
                    << spot << facts;
            }
        }
    }
    // Down loads the next row (which the row list then shows), not R's value nor the row list's
    // selection.
    EXPECT_EQ(facts.Value("down draw-separator").rfind("red=kept loaded=0->1 ", 0), 0u) << facts;
    EXPECT_EQ(facts.Value("down page-handle"), "red=kept loaded=1->2 selected=2->2") << facts;
}

// A floating tool bar's title dragged onto the frame's rows of bars docks the bar in the row
// under the pointer, at the place among that row's bars where its frame was let go, showing
// every button: "Select tools" after "Main", at the end of the second row, before "Main" and
// after it again (each time taken out of its row by its handle first); "Draw tools", longer than
// the room left in the first row, after "Main", "DirInp", which no longer fits, going to a row
// of its own. The bar never stays a window of its own, and stays where it docked.
TEST(WindowManager, AToolBarDroppedOnARowDocksThereWhole)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("title-drops");
    EXPECT_EQ(facts.Value("rows-before"), "Main|Zoom|DirInp / ページめくり|For_moving_cells")
        << facts;
    const std::pair<const char*, const char*> drops[] = {
        {"1 after-main Select_tools", "row=Main|Select_tools|Zoom|DirInp"},
        {"2 row-end Select_tools", "row=ページめくり|For_moving_cells|Select_tools"},
        {"3 before-main Select_tools", "row=Select_tools|Main|Zoom|DirInp"},
        {"4 after-main Select_tools", "row=Main|Select_tools|Zoom|DirInp"},
        {"5 draw-after-main Draw_tools", "row=Main|Draw_tools|Select_tools|Zoom"},
    };
    for (const auto& [drop, row] : drops) {
        SCOPED_TRACE(drop);
        EXPECT_EQ(facts.Value(std::string("drop ") + drop),
                  std::string("docked=yes area=top ") + row + " whole=yes stays=yes")
            << facts;
    }
    // "DirInp", which no longer fits after "Draw tools", in a row of its own.
    EXPECT_EQ(facts.Value("rows 5"),
              "Main|Draw_tools|Select_tools|Zoom / DirInp / ページめくり|For_moving_cells")
        << facts;
    // Every bar at the top shows every button.
    for (int round = 1; round <= 5; ++round)
        EXPECT_EQ(facts.Value("rows " + std::to_string(round)).find("(squeezed)"),
                  std::string::npos)
            << facts;
}

// Dialogs that show a folder whose path is over 400 characters long (286, the file-exists
// question of a save, イメージ > 読み込み and 書き込み, which open in the folder last used)
// keep their template's size: each lies inside the screen with every button, and a click on a
// button answers it.
TEST(WindowManager, DialogsShowingLongPathsLieInsideTheScreenAndTheirButtonsWork)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("long-paths");
    const std::pair<const char*, const char*> dialogs[] = {
        {"avi-rate", "rate=chosen"},
        {"file-exists", "overwrite=no"},
        {"image-read", "chosen=no"},
        {"image-save", "chosen=no"},
    };
    for (const auto& [dialog, answer] : dialogs)
        EXPECT_EQ(facts.Value(std::string("long ") + dialog),
                  std::string("inside=yes buttons=all-inside click=closed ") + answer)
            << facts;
}

// "Oscon tools" floated and its frame made 200 x 300: its buttons are laid out again in rows, all
// of them whole inside the narrower window, which is as high as its rows. A dialog bar keeps its
// size whatever the user asks of the window manager, which offers neither to resize, minimise
// nor maximise it; nor while a refused entry has given the keys back to its field.
TEST(WindowManager, AFloatingToolBarWrapsItsButtonsAndADialogBarKeepsItsSize)
{
    REQUIRE_X_TOOLS();
    const ScriptFacts facts = RunScript("bar-sizes");
    const std::string wrapped = facts.Value("wrapped Oscon_tools");
    EXPECT_NE(wrapped.find(" width=200 narrower=yes height-fits=yes"), std::string::npos) << facts;
    const std::string shown = wrapped.substr(0, wrapped.find(' '));
    EXPECT_EQ(shown.substr(shown.find('/') + 1), shown.substr(6, shown.find('/') - 6)) << facts;
    const std::string rows = wrapped.substr(wrapped.find(" rows=") + 6);
    EXPECT_GT(std::atoi(rows.c_str()), 1) << facts;
    for (const char* bar :
         {"Zoom_&_Speed", "Image_Tool_Lower", "Image_Tool_Upper", "Color_plate", "FFT_options"}) {
        SCOPED_TRACE(bar);
        const std::string line = facts.Value(std::string("resized ") + bar);
        EXPECT_EQ(line.substr(0, line.find(" full-screen=")), "size=same minimise=no maximise=no")
            << facts;
        EXPECT_NE(line.find(" resize=no"), std::string::npos) << facts;
    }
    const std::string refused = facts.Value("refused Image_Tool_Upper");
    EXPECT_EQ(refused.substr(0, refused.find(" full-screen=")), "minimise=no maximise=no") << facts;
    EXPECT_NE(refused.find(" resize=no"), std::string::npos) << facts;
}
