#pragma once
// An Xvfb of a test's own, on a display number the server picks itself (so tests running side
// by side never meet); stopped with the test. And what runs on it: the environment of a process
// there, and openbox.

#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class VirtualDisplay {
public:
    // `screen` as Xvfb takes it: "WIDTHxHEIGHTxDEPTH".
    explicit VirtualDisplay(const QString& screen = QStringLiteral("320x200x24"))
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                               QStringLiteral("-screen"), QStringLiteral("0"), screen});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        // A machine busy with other work may take minutes to start it.
        if (!m_server.waitForStarted(kStartMs))
            return;
        // The server writes its display number once it accepts connections.
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(kStartMs))
            number += m_server.readAllStandardOutput();
        bool ok = false;
        const int display = number.trimmed().toInt(&ok);
        if (ok)
            m_name = QStringLiteral(":%1").arg(display).toStdString();
    }
    ~VirtualDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(5000);
            }
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return m_name; }
    std::string Errors() { return m_server.readAllStandardError().toStdString(); }
    // Presses and releases keys on the display, one after the other (xdotool's key names).
    bool Key(const std::vector<std::string>& keys) const
    {
        std::vector<std::string> args{"env", "DISPLAY=" + m_name, "xdotool", "key"};
        args.insert(args.end(), keys.begin(), keys.end());
        return RunTool(args).exitCode == 0;
    }
    bool Key(const char* key) const { return Key(std::vector<std::string>{key}); }
    // Moves the pointer to a point of the screen and clicks the left button there.
    bool Click(int x, int y) const
    {
        return RunTool({"env", "DISPLAY=" + m_name, "xdotool", "mousemove", std::to_string(x),
                        std::to_string(y), "click", "1"})
                   .exitCode == 0;
    }
    // A window manager announces its desktops on the root window once it manages the screen.
    bool HasWindowManager() const
    {
        return RunTool({"env", "DISPLAY=" + m_name, "xdotool", "get_num_desktops"}).exitCode == 0;
    }

private:
    static constexpr int kStartMs = 180000;
    QProcess m_server;
    std::string m_name;
};

// A process on `display` (xcb), with a home of its own under `home`: its settings, data, cache
// and runtime folders.
inline QProcessEnvironment DisplayEnvironment(const std::string& display,
                                              const std::filesystem::path& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& [variable, folder] : folders) {
        const std::filesystem::path path = home / folder;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        env.insert(QString::fromLatin1(variable), QString::fromStdString(path.string()));
    }
    return env;
}

// A sanitizer build checks the leaks of a process in `env`, less those the file `suppressions`
// lists (the X and D-Bus libraries' own).
inline void SuppressLeaks(QProcessEnvironment& env, const char* suppressions)
{
    QString leaks = env.value(QStringLiteral("LSAN_OPTIONS"));
    if (!leaks.isEmpty())
        leaks += QLatin1Char(':');
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               leaks + QStringLiteral("print_suppressions=0:suppressions=") +
                   QString::fromUtf8(suppressions));
}

// openbox on the display, its settings under `home`; `prepare` may set up its process first.
class WindowManager {
public:
    WindowManager(const VirtualDisplay& display, const std::filesystem::path& home,
                  const std::function<void(QProcess&)>& prepare = {})
    {
        m_process.setProcessEnvironment(DisplayEnvironment(display.Name(), home));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        if (prepare)
            prepare(m_process);
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    }
    ~WindowManager()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // For a test's failure message: whether openbox still runs, and as what (its state letter
    // and processor ticks, which tell a busy loop from a wait), or how it ended; what it wrote.
    std::string State()
    {
        std::string state;
        if (m_process.state() == QProcess::NotRunning) {
            state = "openbox ended, exit code " + std::to_string(m_process.exitCode());
        } else {
            const std::string stat =
                ReadFile("/proc/" + std::to_string(m_process.processId()) + "/stat");
            // After the name in parentheses: the state, then (fields 14 and 15) the ticks.
            std::istringstream rest(stat.substr(stat.rfind(')') + 1));
            const std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
            state = "openbox running";
            if (fields.size() > 12)
                state += ", state " + fields[0] + ", ticks " + fields[11] + "+" + fields[12];
        }
        // What it wrote reaches us only in a wait: the test has been waiting on another process.
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(100);
        const std::string output = m_process.readAllStandardError().toStdString();
        return output.empty() ? state : state + ", it wrote:\n" + output;
    }

private:
    QProcess m_process;
};

}  // namespace testsupport
