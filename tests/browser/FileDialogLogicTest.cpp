#include "browser/FileDialogLogic.h"
#include "document/PointDocument.h"

#include <gtest/gtest.h>

TEST(FileFilter, PairsOfTextAndPatterns)
{
    const auto point = ParseFileFilter(kPointFileFilter);
    ASSERT_EQ(point.size(), 3u);
    EXPECT_EQ(point[0].description, "Point  files(*.zvh)");
    EXPECT_EQ(point[0].patterns, std::vector<std::string>{"*.zvh"});
    EXPECT_EQ(point[2].patterns, std::vector<std::string>{"*.*"});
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
    for (const auto& [description, ext] : extensions)
        EXPECT_EQ(FilterExtension(description), ext) << description;
    EXPECT_EQ(ReplaceExtension("calc.txt", ".csv"), "calc.csv");
    EXPECT_EQ(ReplaceExtension("calc", ".csv"), "calc.csv");
    EXPECT_EQ(ReplaceExtension("/data.v1/calc", ".csv"), "/data.v1/calc.csv");
}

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
