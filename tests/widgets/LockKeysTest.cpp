// The lock keys read from an X server: a virtual one of the test's own, its keys pressed by
// xdotool.

#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"
#include "widgets/ui/LockKeys.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <string>

using testsupport::VirtualDisplay;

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
