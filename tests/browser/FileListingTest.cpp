/*
 * Checks the browser's file-listing helpers: pattern matching, extensions, icons, column text,
 * sorting, and the folder lister. Prepare builds a folder full of awkward entries. LsListing turns
 * `ls -la` output into a name-to-size map, which the names and sizes from ListAll must equal
 * exactly. The lister is driven either through ListAll or through Open followed by repeated Step
 * calls, and is then read through Items and Error. The global list of user image formats is
 * swapped out during the icon checks and swapped back afterwards.
 */
#include "browser/FileListing.h"
#include "image/Imgcb.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <strings.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// The folder of the real checks: nested folders, hidden files, a link loop, a dangling link, a
// link to a folder, a 5 GiB sparse file, Japanese names and a name in CP932 bytes.
void Prepare(const TempDir& dir)
{
    // create_directories makes both levels in one call, so nested is a folder holding a folder,
    // and the listing must leave it out.
    fs::create_directories(dir / "nested/deeper");
    testsupport::WriteFile(dir / "cell012.BMP", std::string(1000, 'b'));
    testsupport::WriteFile(dir / "a.txt", "text");
    testsupport::WriteFile(dir / ".hidden.dat", "h");
    testsupport::WriteFile(dir / "細胞.avi", "movie");
    testsupport::WriteFile(dir / std::string("\x8d\xd7\x96\x45.tif"), "cp932");  // 細胞 in CP932
    testsupport::WriteFile(dir / "nested/inner.bmp", "x");
    {
        std::ofstream big(dir / "big.raw", std::ios::binary);
        // Seeking to one byte short of 5 GiB and writing a single byte gives a file of exactly 5
        // GiB without writing the rest; the size is above 32 bits, so any narrowing shows in the
        // listing.
        big.seekp(5LL * 1024 * 1024 * 1024 - 1);
        big.put('\0');
    }
    // loop1 and loop2 point at each other, so following either one fails; the listing must still
    // show both, as ls does.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    // The target does not exist, so this link resolves to nothing and keeps the size ls gives the
    // link itself.
    fs::create_symlink("missing-target", dir / "dangling.txt");
    // This link resolves to a folder, so, like nested, it must be absent from both listings.
    fs::create_symlink("nested", dir / "folderlink");
}

// Non-folder entries with their sizes as `ls -laL`/`ls -la` show them: links that resolve are
// shown with their target's size, the others as links.
std::map<std::string, std::uint64_t> LsListing(const fs::path& dir)
{
    std::map<std::string, std::uint64_t> out;
    // --quoting-style=literal keeps names with spaces or non-ASCII bytes unescaped, and
    // --time-style=+%s makes the time a single word, so every entry line gives six words before
    // its name.
    const auto r = testsupport::RunTool(
        {"ls", "-la", "--quoting-style=literal", "--time-style=+%s", dir.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string mode, links, user, group, size, time;
        // Lines that do not give six words, such as the leading "total" line, are skipped.
        if (!(f >> mode >> links >> user >> group >> size >> time))
            continue;
        std::string name;
        std::getline(f, name);
        // getline keeps the space that follows the time; substr(1) drops it, leaving the name
        // exactly as stored.
        name = name.substr(1);
        if (mode[0] == 'd')
            continue;
        if (mode[0] == 'l') {
            // ls prints a link as "name -> target"; cutting at the first " -> " keeps only the
            // name.
            name = name.substr(0, name.find(" -> "));
            std::error_code ec;
            // fs::status follows the link and sets ec for the loop and the dangling link, so those
            // keep the size ls printed for the link itself.
            const auto status = fs::status(dir / name, ec);
            if (!ec && fs::is_directory(status))
                continue;
            // A link that resolves to a file takes its target's size, as ls -laL would show it.
            if (!ec)
                size = std::to_string(fs::file_size(dir / name));
        }
        out[name] = std::stoull(size);
    }
    return out;
}

}  // namespace

// MatchesPattern ignores case, lets "*.*" match names with no dot and dot-first names, and treats
// '?' as exactly one character. "*abc.dat" must match "abcabc.dat", so the star has to try more
// than its first fit; an empty pattern matches nothing.
TEST(FileListing, PatternsAsTheOldSearchTookThem)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"IMAGE.BMP", "*.bmp", true},       {"image.bmp", "*.BMP", true},
        {"a.bmp.txt", "*.bmp", false},      {"noext", "*.*", true},
        {".hidden", "*.*", true},           {"cell01.tif", "cell??.tif", true},
        {"cell1.tif", "cell??.tif", false}, {"x.avi", "*.bmp;*.avi", true},
        {"x.jpg", "*.bmp; *.avi", false},   {"abcabc.dat", "*abc.dat", true},
        {"細胞.avi", "*.avi", true},        {"a.b", "", false},
    };
    // On a failure the message names the case, since the table itself gives no line.
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(FileListing, ExtensionsIconsAndColumns)
{
    // The extension starts at the last dot, so "a.b.TIF" gives ".tif"; it is lower-cased, and a
    // name with no dot gives an empty string.
    EXPECT_EQ(LowerExtension("IMAGE.BMP"), ".bmp");
    EXPECT_EQ(LowerExtension("data"), "");
    EXPECT_EQ(LowerExtension("a.b.TIF"), ".tif");
    // Known extensions map to fixed icon indices, and an unknown one such as ".xyz" falls back to
    // 0.
    EXPECT_EQ(FileIconIndex(".bmp"), 1);
    EXPECT_EQ(FileIconIndex(".zvh"), 9);
    EXPECT_EQ(FileIconIndex(".vob"), 13);
    EXPECT_EQ(FileIconIndex(".gif"), 15);
    EXPECT_EQ(FileIconIndex(".xyz"), 0);

    // User formats: a positive size shows the raw icon, a size of 0 the movie icon; the last one
    // of the extension decides.
    ImageFormatList saved;
    // swap leaves the global user-format list empty for this check and keeps the old list in
    // saved; the swap at the end puts it back.
    saved.swap(UserImageFormats());
    // The format is registered as ".RAW", yet ".raw" finds it, so the extension lookup ignores
    // case.
    UserImageFormats().push_back(std::make_unique<CImgcb>(4096, 64, 64, 0, 0, ".RAW"));
    EXPECT_EQ(FileIconIndex(".raw"), 10);
    // A second format for the same extension, with 0 as its first value, moves the icon from 10 to
    // 13.
    UserImageFormats().push_back(std::make_unique<CImgcb>(0, 0, 0, 0, 0, ".RAW"));
    EXPECT_EQ(FileIconIndex(".raw"), 13);
    saved.swap(UserImageFormats());

    EXPECT_STREQ(FileColumnTitle(0), "File Name");
    EXPECT_STREQ(FileColumnTitle(3), "Last Modified");
    EXPECT_EQ(FileColumnAlignment(2), 1);
    EXPECT_EQ(FileColumnAlignment(3), 2);
    EXPECT_EQ(FileColumnWidth(0), 192);

    // local builds a time_t from local calendar fields through mktime. tm_isdst = -1 lets mktime
    // choose daylight saving itself, so the expected texts hold in any time zone.
    auto local = [](int y, int mo, int d, int h, int mi) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_isdst = -1;
        return static_cast<std::int64_t>(std::mktime(&tm));
    };
    // The month and hour have no leading zero, the day and minutes have two digits, and the year
    // is two digits; 0:05 shows as 12:05am and 12:30 as 12:30pm.
    EXPECT_EQ(FileTimeText(local(1998, 7, 5, 15, 7)), "7/05/98 (3:07pm)");
    EXPECT_EQ(FileTimeText(local(2024, 12, 31, 0, 5)), "12/31/24 (12:05am)");
    EXPECT_EQ(FileTimeText(local(2001, 1, 9, 12, 30)), "1/09/01 (12:30pm)");

    CFileItem big;
    // 5 GiB is 5368709120 bytes, which does not fit in 32 bits, so the size column must print the
    // full 64-bit value.
    big.size = 5ULL * 1024 * 1024 * 1024;
    EXPECT_EQ(FileColumnText(big, 2), "5368709120");
}

TEST(FileListing, ColumnSortsAreAscendingAndSizesAre64Bit)
{
    std::vector<CFileItem> items(4);
    const char* names[] = {"b.txt", "A.dat", "c.BMP", "a2.avi"};
    const std::uint64_t sizes[] = {5ULL << 30, 10, 4ULL << 30, 3};
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].name = items[i].display = names[i];
        items[i].extension = LowerExtension(names[i]);
        items[i].size = sizes[i];
        // The modified times fall as the index rises: b.txt 100, A.dat 99, c.BMP 98, a2.avi 97.
        items[i].modified = static_cast<std::int64_t>(100 - i);
    }
    auto order = [&] {
        std::string s;
        for (const CFileItem& i : items)
            s += i.name + " ";
        return s;
    };
    // Column 0 sorts by name without case; "A.dat" comes before "a2.avi" because '.' is below '2'.
    SortFileItems(items, 0);
    EXPECT_EQ(order(), "A.dat a2.avi b.txt c.BMP ");
    // Column 2 sorts by size: 3, 10, 4 GiB, 5 GiB. The last two differ only above bit 31.
    SortFileItems(items, 2);
    EXPECT_EQ(order(), "a2.avi A.dat c.BMP b.txt ");
    SortFileItems(items, 2);  // a second click keeps the order
    EXPECT_EQ(order(), "a2.avi A.dat c.BMP b.txt ");
    // Column 1 sorts by the lower-cased extension, so c.BMP's ".bmp" falls between ".avi" and
    // ".dat".
    SortFileItems(items, 1);
    EXPECT_EQ(order(), "a2.avi c.BMP A.dat b.txt ");
    // Column 3 sorts by modified time ascending: 97, 98, 99, 100.
    SortFileItems(items, 3);
    EXPECT_EQ(order(), "a2.avi c.BMP A.dat b.txt ");
}

TEST(FileListing, ListsWhatLsShows)
{
    TempDir dir;
    Prepare(dir);
    CFolderLister lister;
    // The folder is passed with a trailing '/', and "*.*" matches every name, including ones
    // without a dot.
    ASSERT_TRUE(lister.ListAll(dir.Path().string() + "/", "*.*"));
    std::map<std::string, std::uint64_t> listed;
    for (const CFileItem& item : lister.Items())
        listed[item.name] = item.size;
    // The map must match ls exactly: the same names with nothing extra, and the same 64-bit sizes.
    EXPECT_EQ(listed, LsListing(dir.Path()));
    EXPECT_EQ(listed.at("big.raw"), 5ULL * 1024 * 1024 * 1024);
    EXPECT_TRUE(listed.count(".hidden.dat"));
    EXPECT_TRUE(listed.count("loop1"));
    EXPECT_FALSE(listed.count("folderlink"));
    EXPECT_FALSE(listed.count("nested"));

    // Name order without regard to case; the CP932 name is shown decoded, kept as its bytes.
    std::vector<std::string> shown;
    for (const CFileItem& item : lister.Items())
        shown.push_back(item.display);
    EXPECT_TRUE(
        std::is_sorted(shown.begin(), shown.end(), [](const std::string& a, const std::string& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        }));
    // Only the CP932-named file has a .tif extension, so the extension alone picks it out.
    const auto cp932 = std::find_if(lister.Items().begin(), lister.Items().end(),
                                    [](const CFileItem& i) { return i.extension == ".tif"; });
    ASSERT_NE(cp932, lister.Items().end());
    EXPECT_EQ(cp932->display, "細胞.tif");
    // name keeps the raw bytes so the file can be reached through it, which the next line checks;
    // only display is decoded.
    EXPECT_EQ(cp932->name, std::string("\x8d\xd7\x96\x45.tif"));
    EXPECT_TRUE(fs::exists(dir.Path() / cp932->name));

    // A pattern, and the extension text and icon of an upper-case name.
    ASSERT_TRUE(lister.ListAll(dir.Path().string() + "/", "*.bmp"));
    ASSERT_EQ(lister.Items().size(), 1u);
    EXPECT_EQ(lister.Items()[0].name, "cell012.BMP");
    EXPECT_EQ(lister.Items()[0].extension, ".bmp");
    // The icon comes from the lower-cased extension, so it is the .bmp icon.
    EXPECT_EQ(lister.Items()[0].icon, 1);
}

TEST(FileListing, EmptyListsAndSteps)
{
    TempDir dir;
    // "only" holds nothing but a subfolder, so a listing of it succeeds and yields no items.
    fs::create_directories(dir / "only/sub");
    CFolderLister lister;
    ASSERT_TRUE(lister.ListAll((dir / "only").string(), "*.*"));
    EXPECT_TRUE(lister.Items().empty());
    // A failed listing returns false, reports the errno through Error, and leaves Items empty.
    EXPECT_FALSE(lister.ListAll((dir / "missing").string(), "*.*"));
    EXPECT_EQ(lister.Error(), ENOENT);
    EXPECT_TRUE(lister.Items().empty());
    // Root ignores folder permissions, so the EACCES check would not hold there and is skipped.
    if (::geteuid() != 0) {
        fs::permissions(dir / "only", fs::perms::none);
        EXPECT_FALSE(lister.ListAll((dir / "only").string(), "*.*"));
        EXPECT_EQ(lister.Error(), EACCES);
        // Permissions are restored so the temporary folder can be removed afterwards.
        fs::permissions(dir / "only", fs::perms::owner_all);
    }

    // In steps: each reads at most the entries asked for.
    for (int i = 0; i < 50; ++i)
        testsupport::WriteFile(dir / ("f" + std::to_string(i) + ".txt"), "");
    // Open only starts a stepwise listing; each Step(8) call returns true once the listing is
    // finished.
    ASSERT_TRUE(lister.Open(dir.Path().string(), "*.txt"));
    int steps = 0;
    while (!lister.Step(8))
        ++steps;
    // Reading at most 8 entries per call, the 50 files need at least seven calls, so at least six
    // return false.
    EXPECT_GE(steps, 6);
    EXPECT_EQ(lister.Items().size(), 50u);
}

TEST(FileListing, TrailingNumbersAndSelections)
{
    struct Case {
        const char* title;
        const char* prefix;
        const char* digits;
    } cases[] = {{"cell012", "cell", "012"},
                 {"1234567890123", "", "567890123"},
                 {"cell", "cell", ""},
                 {"007", "", "007"}};
    for (const Case& c : cases) {
        // prefix and digits are preset to "x" and "y" so the checks prove that both are
        // overwritten.
        std::string prefix = "x", digits = "y";
        // In every case the return value is the title's full length.
        EXPECT_EQ(SplitTrailingNumber(c.title, prefix, digits), static_cast<int>(strlen(c.title)));
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(digits, c.digits);
    }
    std::string prefix = "keep", digits = "keep";
    // An empty title returns 0 and leaves the outputs untouched.
    EXPECT_EQ(SplitTrailingNumber("", prefix, digits), 0);
    EXPECT_EQ(prefix, "keep");

    CFileItem a, b;
    a.extension = ".zvh";
    b.extension = ".ZVH";
    // Extensions are compared without case; the result is the count of selected items when every
    // one matches, and 0 on any mismatch or an empty selection.
    EXPECT_EQ(AllSelectedHaveExtension({&a, &b}, ".zvh"), 2);
    b.extension = ".txt";
    EXPECT_EQ(AllSelectedHaveExtension({&a, &b}, ".zvh"), 0);
    EXPECT_EQ(AllSelectedHaveExtension({}, ".zvh"), 0);
    // ".zvh" and ".txt" differ, so the pair has no shared extension.
    EXPECT_FALSE(AllSameExtension({&a, &b}));
    EXPECT_TRUE(AllSameExtension({&a}));
}
