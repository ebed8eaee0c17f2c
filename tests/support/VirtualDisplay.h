#pragma once
// An Xvfb of a test's own, on a display number the server picks itself (so tests running side
// by side never meet); stopped with the test.

#include "support/TestSupport.h"

#include <QProcess>
#include <QString>

#include <string>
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
        if (!m_server.waitForStarted(10000))
            return;
        // The server writes its display number once it accepts connections.
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(20000))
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

private:
    QProcess m_server;
    std::string m_name;
};

}  // namespace testsupport
