// gtest main for ui tests: one QApplication for the whole run (offscreen in CI), with a home,
// settings, data, cache and runtime folder of its own, so that nothing a test does (Qt's file
// dialog state, the program's settings, desktop files) reaches the user's own folders.

#include "support/TestSupport.h"
#include "widgets/ui/DialogFrame.h"
#include "widgets/ui/ControlRules.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::TempDir home;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"},
        {"XDG_STATE_HOME", ".local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& [variable, folder] : folders) {
        const std::filesystem::path path = home / folder;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        setenv(variable, path.c_str(), 1);
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        // As the program's application does: dialogs in the platform's frame, the controls'
        // typing and wheel as the platform has them.
        FrameDialogsAsThePlatform();
        FollowPlatformControls();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
