/*
 * Reads openbox's configuration and theme to learn how a title bar lays out its caption, then
 * works out the client width that shows a caption whole. ReadOpenboxTheme takes rc.xml from an
 * explicit file or from the first configuration folder that has one. ThemeNameAndLook pulls the
 * theme name, title layout and active-window font out of its <theme> section with a small
 * string-based element finder. The theme name then picks a themerc, whose X-resource lines
 * Resources matches by key. ReadThemeFile turns its paddings, border, label texture and shadow
 * into the TitleBarTheme fields that TitleBarClientWidth adds up.
 */
#include "shell/TitleBarTheme.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    // Binary mode returns the bytes as stored. A file that cannot be opened gives empty text,
    // which callers treat like a missing or empty file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Trim(std::string_view s)
{
    // Only space, tab, CR and LF are trimmed; an all-whitespace string gives empty.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

std::string Lower(std::string s)
{
    // Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative
    // values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool ReadInt(const std::string& text, int& value)
{
    const std::string t = Trim(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    // Accepts only a whole decimal number from 0 to 100 after trimming. For "12px" or "-1" it
    // returns false and leaves value untouched, so the caller's default stays.
    const long v = std::strtol(t.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v > 100)
        return false;
    value = static_cast<int>(v);
    return true;
}

// ----- rc.xml: only the <theme> section is read, comments aside.

std::string WithoutComments(std::string xml)
{
    // After each erase the search restarts at the same place, so a comment that directly follows
    // is found too. An unclosed "<!--" erases everything to the end.
    for (std::size_t at = xml.find("<!--"); at != std::string::npos; at = xml.find("<!--", at)) {
        const std::size_t end = xml.find("-->", at + 4);
        xml.erase(at, end == std::string::npos ? std::string::npos : end + 3 - at);
    }
    return xml;
}

// The content of the first element `tag` in `xml` whose start tag holds `attributes` (for
// example place="ActiveWindow", either quote); empty when there is none.
std::optional<std::string> Element(const std::string& xml, const std::string& tag,
                                   const std::string& attribute = {}, const std::string& value = {})
{
    std::size_t at = 0;
    // The search goes on from each match, so later elements of the same tag are looked at when an
    // earlier one does not match.
    while ((at = xml.find('<' + tag, at)) != std::string::npos) {
        const std::size_t nameEnd = at + 1 + tag.size();
        const std::size_t close = xml.find('>', nameEnd);
        if (close == std::string::npos)
            return std::nullopt;
        const char next = xml[nameEnd];
        // The tag name must be followed by '>', '/' or whitespace, so looking for "name" never
        // stops at "<names".
        if (next != '>' && next != '/' && !std::isspace(static_cast<unsigned char>(next))) {
            at = nameEnd;
            continue;
        }
        const std::string start = xml.substr(nameEnd, close - nameEnd);
        // The attribute is compared as the exact text attribute="value" or attribute='value', with
        // no spaces around '='.
        const bool matches = attribute.empty() ||
                             start.find(attribute + "=\"" + value + '"') != std::string::npos ||
                             start.find(attribute + "='" + value + '\'') != std::string::npos;
        if (matches) {
            // A self-closing start tag counts as found, with empty content rather than none.
            if (!start.empty() && start.back() == '/')
                return std::string();
            // The content runs up to the first "</tag" after the start tag; with no closing tag
            // the element counts as not found.
            const std::size_t end = xml.find("</" + tag, close);
            if (end == std::string::npos)
                return std::nullopt;
            return xml.substr(close + 1, end - close - 1);
        }
        // A start tag whose attributes do not match is skipped, and the search resumes after it.
        at = close;
    }
    return std::nullopt;
}

std::string ThemeNameAndLook(const std::string& config, TitleBarTheme& theme)
{
    // Without a <theme> section neither look nor name is read, and the theme keeps its defaults.
    const std::optional<std::string> section = Element(WithoutComments(config), "theme");
    if (!section)
        return {};
    if (auto layout = Element(*section, "titleLayout")) {
        // Each element at most once, the label among them.
        std::string letters;
        // Letters are uppercased, unknown ones dropped and repeats kept only once: "nlimcx L"
        // gives "NLIMC".
        for (char c : Trim(*layout)) {
            const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (std::string_view("NDSLIMC").find(up) != std::string_view::npos &&
                letters.find(up) == std::string::npos)
                letters += up;
        }
        // A layout with no known letter leaves the default layout in place.
        if (!letters.empty())
            theme.layout = letters;
    }
    // Only the font placed for the active window is read; fonts for other places are ignored.
    if (auto font = Element(*section, "font", "place", "ActiveWindow")) {
        if (auto name = Element(*font, "name"); name && !Trim(*name).empty())
            theme.fontFamily = Trim(*name);
        if (auto size = Element(*font, "size")) {
            char* end = nullptr;
            const std::string t = Trim(*size);
            const double points = std::strtod(t.c_str(), &end);
            // The whole trimmed text must parse as a number strictly between 0 and 200, or the
            // default size stays.
            if (end && *end == '\0' && points > 0 && points < 200)
                theme.fontPoints = points;
        }
        if (auto weight = Element(*font, "weight"))
            theme.bold = Lower(Trim(*weight)) == "bold";
        if (auto slant = Element(*font, "slant")) {
            const std::string s = Lower(Trim(*slant));
            theme.italic = s == "italic" || s == "oblique";
        }
    }
    // The theme's own name, not a font's.
    std::string own = *section;
    // Every <font>…</font> block is cut from a copy, so a font's <name> is never taken for the
    // theme's name. An unclosed block is cut to the end.
    for (std::size_t at = own.find("<font"); at != std::string::npos; at = own.find("<font", at)) {
        const std::size_t end = own.find("</font>", at);
        own.erase(at, end == std::string::npos ? std::string::npos : end + 7 - at);
    }
    if (auto name = Element(own, "name"))
        return Trim(*name);
    return {};
}

// ----- themerc: X resources, "key: value" a line, '*' and '?' standing for parts of the key.

class Resources {
public:
    explicit Resources(const std::string& text)
    {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            const std::string t = Trim(line);
            // Blank lines, lines starting with '!' or '#', and lines without ':' are skipped.
            if (t.empty() || t[0] == '!' || t[0] == '#')
                continue;
            const std::size_t colon = t.find(':');
            if (colon == std::string::npos)
                continue;
            // The key is lowercased and the value kept as written apart from trimming. The value
            // is everything after the first colon, so it may hold colons of its own.
            m_entries.push_back({Lower(Trim(t.substr(0, colon))), Trim(t.substr(colon + 1))});
        }
    }

    // The value of a full key: an exact entry, else the matching pattern with the most named
    // parts; of equals the later one.
    std::optional<std::string> Get(const std::string& key) const
    {
        // The key is lowercased so it compares with the entry keys, which were lowercased when
        // read.
        const std::vector<std::string> parts = Split(Lower(key));
        std::optional<std::string> best;
        int bestScore = -1;
        for (const Entry& e : m_entries) {
            const std::vector<std::string> pattern = Split(e.key);
            // The score is counted afresh for each entry: every named part adds 2, while '?' and
            // '*' add nothing. For key "window.active.label.bg", "window.active.label.bg" scores
            // 8, "window.*.label.bg" scores 6 and "*.bg" scores 2.
            int score = 0;
            if (!Matches(pattern, 0, parts, 0, score))
                continue;
            // With '>=', a later entry of equal score replaces an earlier one.
            if (score >= bestScore) {
                bestScore = score;
                best = e.value;
            }
        }
        return best;
    }

private:
    struct Entry {
        std::string key;
        std::string value;
    };

    // "a.*.b" as {"a", "*", "b"}; a loose binding "a*b" as {"a", "*", "b"} too.
    static std::vector<std::string> Split(const std::string& key)
    {
        std::vector<std::string> parts;
        std::string part;
        for (char c : key) {
            // Both '.' and '*' end a part, and empty parts are dropped, so "a..b" gives {"a",
            // "b"}.
            if (c == '.' || c == '*') {
                if (!part.empty())
                    parts.push_back(part);
                part.clear();
                if (c == '*')
                    parts.emplace_back("*");
            } else {
                part += c;
            }
        }
        if (!part.empty())
            parts.push_back(part);
        return parts;
    }

    static bool Matches(const std::vector<std::string>& pattern, std::size_t p,
                        const std::vector<std::string>& key, std::size_t k, int& score)
    {
        // A match needs the pattern and the key to run out together.
        if (p == pattern.size())
            return k == key.size();
        if (pattern[p] == "*") {
            // A '*' stands for zero or more key parts. Each skip is tried from none upwards, and
            // the first one that lets the rest match is kept.
            for (std::size_t skip = k; skip <= key.size(); ++skip) {
                // The score is copied for each try, so a failed try adds nothing to it.
                int s = score;
                if (Matches(pattern, p + 1, key, skip, s)) {
                    score = s;
                    return true;
                }
            }
            return false;
        }
        // A named part or a '?' needs a key part still left.
        if (k == key.size())
            return false;
        // A '?' takes any single part.
        if (pattern[p] != "?" && pattern[p] != key[k])
            return false;
        if (pattern[p] != "?")
            score += 2;
        return Matches(pattern, p + 1, key, k + 1, score);
    }

    std::vector<Entry> m_entries;
};

// The margin a background texture leaves on each side: its bevel when raised or sunken, else one
// pixel for a border; none for a background that takes its parent's.
int TextureMargin(const std::string& texture)
{
    const std::string t = Lower(texture);
    // This is checked first, so "ParentRelative Raised" gives 0. Otherwise "Raised Gradient
    // Vertical Bevel2" gives 2, "Flat Solid Border" gives 1 and "Flat Solid" gives 0.
    if (t.find("parentrelative") != std::string::npos)
        return 0;
    if (t.find("raised") != std::string::npos || t.find("sunken") != std::string::npos)
        return t.find("bevel2") != std::string::npos ? 2 : 1;
    return t.find("border") != std::string::npos ? 1 : 0;
}

void ReadThemeFile(const std::string& text, TitleBarTheme& theme)
{
    const Resources rc(text);
    // Each field is reset to its default before lookup, so reading a theme replaces anything set
    // before. A value ReadInt rejects leaves the default.
    theme.paddingX = 3;
    if (auto v = rc.Get("padding.width"))
        ReadInt(*v, theme.paddingX);
    // The height falls back to the width, and the client padding falls back to the height. A file
    // with only "padding.width: 5" gives paddingX 5 and clientPaddingX 5.
    int paddingY = theme.paddingX;
    if (auto v = rc.Get("padding.height"))
        ReadInt(*v, paddingY);
    theme.borderWidth = 1;
    if (auto v = rc.Get("border.width"))
        ReadInt(*v, theme.borderWidth);
    theme.clientPaddingX = paddingY;
    if (auto v = rc.Get("window.client.padding.width"))
        ReadInt(*v, theme.clientPaddingX);
    // Only "center", in any case, centres the label; any other value, or none, does not.
    theme.labelCentered = false;
    if (auto v = rc.Get("window.label.text.justify"))
        theme.labelCentered = Lower(Trim(*v)) == "center";
    int margin = 0;
    if (auto v = rc.Get("window.active.label.bg"))
        margin = TextureMargin(*v);
    // The margin is doubled because the fields hold left plus right (and top plus bottom).
    theme.labelMarginX = theme.labelMarginY = 2 * margin;
    theme.shadowX = theme.shadowY = 0;
    if (auto v = rc.Get("window.active.label.text.font")) {
        // "shadow=y:shadowtint=30:shadowoffset=1"
        const std::string font = Lower(*v);
        if (font.find("shadow=y") != std::string::npos) {
            int offset = 1;
            if (const std::size_t at = font.find("shadowoffset="); at != std::string::npos) {
                // 13 is the length of "shadowoffset=". The number runs to the next ':' and
                // non-digits give 0. For example, "shadow=y:shadowoffset=-2" gives a shadow of 2
                // each way, and "shadow=y" alone gives 1.
                std::string number = font.substr(at + 13);
                number = number.substr(0, number.find(':'));
                const long n = std::strtol(number.c_str(), nullptr, 10);
                // The offset is held within -100..100 before its absolute value is taken.
                offset = static_cast<int>(std::clamp(n, -100L, 100L));
            }
            theme.shadowX = theme.shadowY = std::abs(offset);
        }
    }
}

std::vector<fs::path> SplitDirs(const char* value, const std::vector<fs::path>& fallback)
{
    std::vector<fs::path> dirs;
    std::string_view rest = value ? value : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // Only absolute entries are kept. An empty variable, or one with no absolute entry, yields
        // the fallback: "rel::/opt/xdg" gives {"/opt/xdg"}.
        if (!dir.empty() && dir.front() == '/')
            dirs.emplace_back(std::string(dir));
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return dirs.empty() ? fallback : dirs;
}

}  // namespace

ThemeSearchPlaces ThemeSearchPlaces::FromEnvironment()
{
    ThemeSearchPlaces places;
    const char* home = std::getenv("HOME");
    places.home = home ? home : "";
    // A per-user variable counts only when it is absolute. Otherwise the home folder joined with
    // the default is used, and without HOME neither is added.
    auto userDir = [&places](const char* variable, const char* fallback) {
        const char* value = std::getenv(variable);
        if (value && value[0] == '/')
            return fs::path(value);
        return places.home.empty() ? fs::path() : places.home / fallback;
    };
    if (fs::path config = userDir("XDG_CONFIG_HOME", ".config"); !config.empty())
        places.configDirs.push_back(config);
    // The per-user folder is pushed before the system ones, which sets the order in which files
    // are searched.
    for (const fs::path& dir : SplitDirs(std::getenv("XDG_CONFIG_DIRS"), {"/etc/xdg"}))
        places.configDirs.push_back(dir);
    if (fs::path data = userDir("XDG_DATA_HOME", ".local/share"); !data.empty())
        places.dataDirs.push_back(data);
    for (const fs::path& dir :
         SplitDirs(std::getenv("XDG_DATA_DIRS"), {"/usr/local/share", "/usr/share"}))
        places.dataDirs.push_back(dir);
    return places;
}

std::optional<TitleBarTheme> ReadOpenboxTheme(const std::string& themeName,
                                              const fs::path& configFile,
                                              const ThemeSearchPlaces& places)
{
    TitleBarTheme theme;
    std::string config;
    // An explicit file is used even when it reads empty; the folders are then not searched.
    if (!configFile.empty()) {
        config = ReadText(configFile);
    } else {
        // The first configuration folder whose rc.xml reads non-empty wins.
        for (const fs::path& dir : places.configDirs)
            if (config = ReadText(dir / "openbox" / "rc.xml"); !config.empty())
                break;
    }
    // This is read even when themeName is given, so the layout and font still come from rc.xml.
    std::string name = ThemeNameAndLook(config, theme);
    if (!themeName.empty())
        name = themeName;
    if (name.empty())
        return std::nullopt;
    // A theme is a folder of the themes folders, or a path of its own.
    std::vector<fs::path> candidates;
    // A name starting with '/' is taken as the theme's own folder. Otherwise ~/.themes is tried
    // first, then each data folder's themes, in order.
    if (name.front() == '/') {
        candidates.push_back(fs::path(name) / "openbox-3" / "themerc");
    } else {
        if (!places.home.empty())
            candidates.push_back(places.home / ".themes" / name / "openbox-3" / "themerc");
        for (const fs::path& dir : places.dataDirs)
            candidates.push_back(dir / "themes" / name / "openbox-3" / "themerc");
    }
    for (const fs::path& file : candidates) {
        std::error_code ec;
        // The error_code form makes a path that cannot be examined count as absent instead of
        // throwing.
        if (!fs::is_regular_file(file, ec))
            continue;
        // Only the first existing file is read. If it reads empty, the theme comes back with
        // ReadThemeFile's defaults.
        ReadThemeFile(ReadText(file), theme);
        return theme;
    }
    return std::nullopt;
}

int TitleBarClientWidth(const TitleBarTheme& theme, int textWidth, int fontHeight)
{
    // The label is as high as the font and its background's margins, made even; a button is two
    // pixels less, and every element stands in a padding of its own.
    int labelHeight = fontHeight + theme.shadowY + theme.labelMarginY;
    // An odd height is raised by one, so 13 becomes 14.
    labelHeight += labelHeight % 2;
    // With height 14 and paddingX 3, a button takes max(1, 12) + 3 + 1 = 16.
    const int button = std::max(1, labelHeight - 2) + theme.paddingX + 1;
    // Each side starts with its padding plus one before any element is added.
    int left = theme.paddingX + 1, right = theme.paddingX + 1;
    bool beforeLabel = true;
    for (char element : theme.layout) {
        if (element == 'L') {
            beforeLabel = false;
            continue;
        }
        // The icon is two pixels wider than a button.
        (beforeLabel ? left : right) += element == 'N' ? button + 2 : button;
    }
    // The caption keeps a blank edge of two pixels each side inside the label.
    const int label = std::max(0, textWidth) + 4 + theme.shadowX + theme.labelMarginX;
    // A centred label stands in the middle of the bar, as far from either end as the wider side.
    const int sides = theme.labelCentered ? 2 * std::max(left, right) : left + right;
    // With font height 13, textWidth 100 and the defaults: the layout "NLIMC" gives left 4 + 18 =
    // 22 and right 4 + 3 × 16 = 52, and the label is 104. Centred, that is 104 + 2 × 52 − 2 × 3 =
    // 202; not centred, it is 104 + 74 − 6 = 172.
    return label + sides - 2 * theme.clientPaddingX;
}
