/*
 * Tests the file dialog helpers. They cover splitting "|"-separated filter strings into
 * description and pattern pairs, taking an extension from a filter description and putting it on a
 * typed name, and keeping the rows-per-file and file-count numbers of divide-and-save in step.
 * They also check that two spellings of one source file are recognised, and which result-file
 * options each filter index enables.
 */
#include "browser/FileDialogLogic.h"
#include "document/PointDocument.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(FileFilter, PairsOfTextAndPatterns)
{
    // The point filter gives three entries; the last one matches "*.*".
    const auto point = ParseFileFilter(kPointFileFilter);
    ASSERT_EQ(point.size(), 3u);
    EXPECT_EQ(point[0].description, "Point  files(*.zvh)");
    EXPECT_EQ(point[0].patterns, std::vector<std::string>{"*.zvh"});
    EXPECT_EQ(point[2].patterns, std::vector<std::string>{"*.*"});
    // Patterns split at ";" with spaces trimmed, a pair with empty patterns ("Empty||") is
    // dropped, and an empty filter gives no entries.
    const auto images = ParseFileFilter("Bitmap(*.bmp;*.dib)|*.bmp; *.dib|Empty||");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].patterns, (std::vector<std::string>{"*.bmp", "*.dib"}));
    EXPECT_TRUE(ParseFileFilter("").empty());
}

TEST(FileFilter, ATypeChangeGivesTheTypedNameItsExtension)
{
    const std::pair<const char*, const char*> extensions[] = {
        {"Text Files(*.txt)", ".txt"}, {"Bitmap(*.bmp;*.dib)", ".bmp"},   {"All Files(*.*)", ""},
        {"Point files", ""},           {"PLA Data Files(*.dat)", ".dat"}, {"x(*)", ""},
    };
    // The extension comes from the first pattern in parentheses: "(*.bmp;*.dib)" gives .bmp, while
    // "*.*", "(*)" and a description without parentheses give none.
    for (const auto& [description, ext] : extensions)
        EXPECT_EQ(FilterExtension(description), ext) << description;
    EXPECT_EQ(ReplaceExtension("calc.txt", ".csv"), "calc.csv");
    EXPECT_EQ(ReplaceExtension("calc", ".csv"), "calc.csv");
    // A dot in a folder name does not count as an extension, so the new one is appended.
    EXPECT_EQ(ReplaceExtension("/data.v1/calc", ".csv"), "/data.v1/calc.csv");
}

// SplitByFrames rounds up: 100 rows at 30 per file need 4 files. At or above the row count, or at
// 0, all 100 rows go in one file. SplitByFiles divides the same way, 100 rows over 3 files giving
// 34 per file, and for 0 or 200 files it gives 100 rows in 1 file.
TEST(DivideAndSave, TheTwoNumbersFollowEachOther)
{
    // 100 rows, shown at first as 100 rows in 1 file.
    EXPECT_EQ(SplitByFrames(100, 30), (SplitCounts{30, 4}));
    EXPECT_EQ(SplitByFrames(100, 25), (SplitCounts{25, 4}));
    EXPECT_EQ(SplitByFrames(100, 150), (SplitCounts{100, 1}));
    EXPECT_EQ(SplitByFrames(100, 0), (SplitCounts{100, 1}));
    EXPECT_EQ(SplitByFiles(100, 100, 3), (SplitCounts{34, 3}));
    EXPECT_EQ(SplitByFiles(100, 100, 0), (SplitCounts{100, 1}));
    EXPECT_EQ(SplitByFiles(100, 1, 200), (SplitCounts{100, 1}));
    // Numbers that already agree stay as typed.
    EXPECT_EQ(SplitByFiles(100, 34, 3), (SplitCounts{34, 3}));
}

TEST(FileDialogChecks, SameSourcePathIgnoresCaseAndFollowsLinks)
{
    // The folder name carries the process id so that parallel runs do not share it; the folder is
    // removed at the end.
    const auto dir =
        std::filesystem::temp_directory_path() / ("zorvel-same-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "in.bmp") << "x";
    std::filesystem::create_symlink("in.bmp", dir / "alias.bmp");
    const std::string in = (dir / "in.bmp").string();
    // A name that differs only in case, a symbolic link and a "." component all count as the same
    // file; a file that does not exist and an empty path do not.
    EXPECT_TRUE(SameSourcePath(in, (dir / "IN.BMP").string()));
    EXPECT_TRUE(SameSourcePath(in, (dir / "alias.bmp").string()));
    EXPECT_TRUE(SameSourcePath(in, (dir / "." / "in.bmp").string()));
    EXPECT_FALSE(SameSourcePath(in, (dir / "out.bmp").string()));
    EXPECT_FALSE(SameSourcePath("", in));
    std::filesystem::remove_all(dir);
}

TEST(FileDialogChecks, ResultFileFilterRules)
{
    struct Case {
        int index;
        int siblingBefore;
        bool separators, sibling;
        int siblingAfter;
    } cases[] = {{1, 1, false, false, 0}, {2, 1, true, true, 1},  {2, 0, true, true, 0},
                 {3, 1, false, false, 0}, {4, 0, false, true, 1}, {5, 1, true, false, 0}};
    for (const Case& c : cases) {
        ResultFileOptions o;
        o.m_bSiblingFormat = c.siblingBefore;
        o.m_bOneFileEnabled = 1;
        // Index 2 keeps the sibling format and index 4 turns it on; any index that disables the
        // sibling control clears it.
        const ResultFileEnabling e = ApplyResultFileFilter(c.index, o);
        EXPECT_EQ(e.separators, c.separators) << c.index;
        EXPECT_EQ(e.sibling, c.sibling) << c.index;
        EXPECT_TRUE(e.oneFile);
        EXPECT_EQ(o.m_bSiblingFormat, c.siblingAfter) << c.index;
    }
    // The expected note quotes the whole name and its "_aaa" part.
    EXPECT_EQ(ResultFileNameNote("a_aaa.txt"),
              "ファイル名 [a_aaa.txt] \nのうち [_aaa] の部分は [_new], [-01] などと変更可能です。"
              "\n変更が不適当な場合，[a_aaa.txt] が用いられます。");
    // Among these inputs, only (1, 0) disables tone colour.
    EXPECT_FALSE(ImageToneColorEnabled(1, 0));
    EXPECT_TRUE(ImageToneColorEnabled(1, 1));
    EXPECT_TRUE(ImageToneColorEnabled(0, 0));
}
