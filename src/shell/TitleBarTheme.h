#pragma once
// What a window manager's title bar needs to show a caption whole, read from the window
// manager's own theme where it can be: the caption's font, and the room the icon, the buttons,
// the paddings and the borders take beside the label. Read for openbox (its configuration names
// the theme, the title font and the order of the title bar's elements; the theme's themerc gives
// the rest).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct TitleBarTheme {
    // The active window's title font.
    std::string fontFamily = "sans";
    double fontPoints = 8.0;
    bool bold = true;
    bool italic = false;
    // The title bar's elements in order, 'L' the label: N icon, D all desktops, S shade,
    // I iconify, M maximize, C close.
    std::string layout = "NLIMC";
    bool labelCentered = true;
    int paddingX = 3;
    int borderWidth = 1;
    int clientPaddingX = 3;
    // Left plus right margin of the label's background (its bevel or border).
    int labelMarginX = 0;
    int labelMarginY = 0;
    // The caption's shadow offset.
    int shadowX = 0;
    int shadowY = 0;
};

// Where the files are looked for: the configuration folders (XDG_CONFIG_HOME first) and the data
// folders (XDG_DATA_HOME first), and the home folder.
struct ThemeSearchPlaces {
    std::filesystem::path home;
    std::vector<std::filesystem::path> configDirs;
    std::vector<std::filesystem::path> dataDirs;

    // From HOME, XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME and XDG_DATA_DIRS (their
    // defaults where unset).
    static ThemeSearchPlaces FromEnvironment();
};

// The openbox theme `themeName` as the configuration `configFile` sets it up (empty: the first
// "openbox/rc.xml" of the configuration folders). Nothing when no theme file of that name is
// found; values a file leaves out keep openbox's defaults.
std::optional<TitleBarTheme> ReadOpenboxTheme(const std::string& themeName,
                                              const std::filesystem::path& configFile,
                                              const ThemeSearchPlaces& places);

// The width a window (its client area) needs for the title bar to show a caption whole, given
// the caption's width and the font's height in the theme's font, in pixels. Every element of the
// layout counts, whether the window manager shows it for this window or not.
int TitleBarClientWidth(const TitleBarTheme& theme, int textWidth, int fontHeight);
