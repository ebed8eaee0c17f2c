// The lock keys read from an X server: a virtual one of the test's own, its keys pressed by
// xdotool.

#include "support/TestSupport.h"
#include "widgets/ui/LockKeys.h"

#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>

namespace {

// An Xvfb on a display number it picks itself; stopped with the test.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("320x200x24")});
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
    // Presses and releases a key on the display.
    bool Key(const char* key) const
    {
        return testsupport::RunTool({"env", "DISPLAY=" + m_name, "xdotool", "key", key}).exitCode ==
               0;
    }

private:
    QProcess m_server;
    std::string m_name;
};

}  // namespace

TEST(LockKeys, TheXServersIndicatorsFollowTheLockKeys)
{
    REQUIRE_TOOL("Xvfb");
    REQUIRE_TOOL("xdotool");
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << display.Errors();
    CX11LockKeys keys(display.Name());
    ASSERT_TRUE(keys.IsOpen());
    LockKeyState state = keys.Read();
    ASSERT_TRUE(state.known);
    EXPECT_FALSE(state.caps);
    EXPECT_FALSE(state.num);

    ASSERT_TRUE(display.Key("Caps_Lock"));
    state = keys.Read();
    EXPECT_TRUE(state.known);
    EXPECT_TRUE(state.caps);
    EXPECT_FALSE(state.num);

    ASSERT_TRUE(display.Key("Num_Lock"));
    state = keys.Read();
    EXPECT_TRUE(state.caps);
    EXPECT_TRUE(state.num);

    ASSERT_TRUE(display.Key("Caps_Lock"));
    ASSERT_TRUE(display.Key("Num_Lock"));
    state = keys.Read();
    EXPECT_FALSE(state.caps);
    EXPECT_FALSE(state.num);
}

// No server to ask: nothing is known, nothing is on, nothing breaks.
TEST(LockKeys, WithoutAnXDisplayNothingIsKnown)
{
    CX11LockKeys keys(":65000");
    EXPECT_FALSE(keys.IsOpen());
    const LockKeyState state = keys.Read();
    EXPECT_FALSE(state.known);
    EXPECT_FALSE(state.caps);
    // The application on the offscreen platform has no X display either.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        return;
    const LockKeyState application = ReadLockKeys();
    EXPECT_FALSE(application.known);
    EXPECT_FALSE(application.caps || application.num || application.scroll || application.kana);
}
