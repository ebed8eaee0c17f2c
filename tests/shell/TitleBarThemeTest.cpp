#include "shell/TitleBarTheme.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// openbox's own configuration and theme files as a system installs them, trimmed to what a
// title bar takes from them.
constexpr const char* kRcXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
<theme>
  <name>Clearlooks</name>
  <titleLayout>NLIMC</titleLayout>
  <!--
      available characters are NDSLIMC, each can occur at most once.
      <titleLayout>L</titleLayout>
  -->
  <keepBorder>yes</keepBorder>
  <font place="ActiveWindow">
    <name>sans</name>
    <size>8</size>
    <weight>bold</weight>
    <slant>normal</slant>
  </font>
  <font place="InactiveWindow">
    <name>serif</name>
    <size>20</size>
    <weight>normal</weight>
  </font>
</theme>
</openbox_config>
)";

constexpr const char* kClearlooks = R"(*.font: shadow=n
window.active.label.text.font:shadow=y:shadowtint=30:shadowoffset=1
border.width: 1
padding.width: 3
padding.height: 2
window.client.padding.width: 0
*.justify: center
window.active.label.bg: Parentrelative
)";

struct Places {
    testsupport::TempDir root;
    ThemeSearchPlaces places;
    Places()
    {
        places.home = root / "home";
        places.configDirs = {root / "home/.config", root / "etc/xdg"};
        places.dataDirs = {root / "home/.local/share", root / "usr/share"};
    }
    void Write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((root / relative).parent_path());
        testsupport::WriteFile(root / relative, text);
    }
};

}  // namespace

// The system's configuration names the theme and the title font; the theme file gives the
// paddings, the border, the label's background and the caption's shadow.
TEST(TitleBarTheme, ReadsTheConfigurationAndTheThemeItNames)
{
    Places p;
    p.Write("etc/xdg/openbox/rc.xml", kRcXml);
    p.Write("usr/share/themes/Clearlooks/openbox-3/themerc", kClearlooks);
    const std::optional<TitleBarTheme> theme = ReadOpenboxTheme("", {}, p.places);
    ASSERT_TRUE(theme.has_value());
    EXPECT_EQ(theme->fontFamily, "sans");
    EXPECT_EQ(theme->fontPoints, 8.0);
    EXPECT_TRUE(theme->bold);
    EXPECT_FALSE(theme->italic);
    EXPECT_EQ(theme->layout, "NLIMC");
    EXPECT_TRUE(theme->labelCentered);
    EXPECT_EQ(theme->paddingX, 3);
    EXPECT_EQ(theme->borderWidth, 1);
    EXPECT_EQ(theme->clientPaddingX, 0);
    EXPECT_EQ(theme->labelMarginX, 0);
    EXPECT_EQ(theme->shadowX, 1);
    // As openbox showed it: "Zorvel" (39 pixels wide in the 13 pixels high font) is whole from a
    // client width of 148.
    EXPECT_EQ(TitleBarClientWidth(*theme, 39, 13), 148);
}

// Which files count: the user's configuration before the system's, a theme name the window
// manager announces before the configured one, a theme of the user's before the system's, a
// configuration given by path; and the defaults of what a file leaves out.
TEST(TitleBarTheme, FindsTheFilesAsTheWindowManagerDoes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string announced;
        std::string configFile;
        bool found;
        std::string font;
        int paddingX;
        int labelMarginX;
        bool centered;
    } cases[] = {
        {"user configuration first",
         {{"etc/xdg/openbox/rc.xml", kRcXml},
          {"home/.config/openbox/rc.xml",
           "<theme><font place='ActiveWindow'><name>mono</name></font><name>Own</name></theme>"},
          {"usr/share/themes/Own/openbox-3/themerc", "padding.width: 5\n"},
          {"usr/share/themes/Clearlooks/openbox-3/themerc", kClearlooks}},
         "",
         "",
         true,
         "mono",
         5,
         0,
         false},
        {"announced theme",
         {{"etc/xdg/openbox/rc.xml", kRcXml},
          {"usr/share/themes/Other/openbox-3/themerc",
           "window.active.label.bg: Raised Gradient Vertical Bevel2\n"
           "window.label.text.justify: left\n*.justify: center\n"}},
         "Other",
         "",
         true,
         "sans",
         3,
         4,
         false},
        {"user's theme first",
         {{"etc/xdg/openbox/rc.xml", kRcXml},
          {"home/.themes/Clearlooks/openbox-3/themerc", "padding.width: 7\n"},
          {"usr/share/themes/Clearlooks/openbox-3/themerc", kClearlooks}},
         "",
         "",
         true,
         "sans",
         7,
         0,
         false},
        {"configuration by path",
         {{"somewhere/rc.xml", "<theme><name>Flat</name></theme>"},
          {"home/.local/share/themes/Flat/openbox-3/themerc",
           "window.active.label.bg: Flat Solid Border\n"}},
         "",
         "somewhere/rc.xml",
         true,
         "sans",
         3,
         2,
         false},
        {"no theme file", {{"etc/xdg/openbox/rc.xml", kRcXml}}, "", "", false, "", 0, 0, false},
        {"no configuration and no name", {}, "", "", false, "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Places p;
        for (const auto& [file, text] : c.files)
            p.Write(file, text);
        const fs::path config = c.configFile.empty() ? fs::path() : p.root / c.configFile;
        const std::optional<TitleBarTheme> theme = ReadOpenboxTheme(c.announced, config, p.places);
        ASSERT_EQ(theme.has_value(), c.found);
        if (!theme)
            continue;
        EXPECT_EQ(theme->fontFamily, c.font);
        EXPECT_EQ(theme->paddingX, c.paddingX);
        EXPECT_EQ(theme->labelMarginX, c.labelMarginX);
        EXPECT_EQ(theme->labelCentered, c.centered);
    }
}

// The room beside the caption: every element of the layout, the icon two pixels wider than a
// button; a centred label as far from either end as the wider side; the label's margins and the
// client's padding.
TEST(TitleBarTheme, TheRoomBesideTheCaption)
{
    TitleBarTheme t;
    t.layout = "NLIMC";
    t.paddingX = 3;
    t.clientPaddingX = 0;
    t.labelMarginX = t.labelMarginY = 0;
    t.shadowX = t.shadowY = 0;
    // Font 13 high: label 14 (even), buttons 12, each with its padding 16; icon 18.
    t.labelCentered = false;
    EXPECT_EQ(TitleBarClientWidth(t, 100, 13), 104 + (4 + 18) + (4 + 3 * 16));
    t.labelCentered = true;
    EXPECT_EQ(TitleBarClientWidth(t, 100, 13), 104 + 2 * (4 + 3 * 16));
    t.layout = "CL";
    EXPECT_EQ(TitleBarClientWidth(t, 100, 13), 104 + 2 * (4 + 16));
    t.clientPaddingX = 2;
    t.labelMarginX = t.labelMarginY = 2;  // label 13 + 2: 16 high, buttons 14
    EXPECT_EQ(TitleBarClientWidth(t, 100, 13), 106 + 2 * (4 + 18) - 4);
}
