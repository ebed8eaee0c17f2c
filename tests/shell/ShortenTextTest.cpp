#include "shell/ShortenText.h"

#include <gtest/gtest.h>

namespace {
// Ten pixels per character, whatever its bytes.
int Width(std::string_view s)
{
    int chars = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++chars;
    return chars * 10;
}
}  // namespace

TEST(ShortenToFit, CutsByCharacterAndEndsInDots)
{
    struct Case {
        const char* text;
        int width;
        int offset;
        const char* expected;
        bool shortened;
    } cases[] = {
        {"", 5, 4, "", false},
        {"abcd", 44, 4, "abcd", false},  // width + offset equals the column: fits
        {"abcde", 44, 4, "a...", true},  // 10 + 4 + 30 = 44
        {"abcdefg", 55, 4, "ab...", true},
        {"abcde", 3, 4, "a...", true},  // not even the first fits: it stays
        {"新規ファイル", 70, 12, "新規...", true},
        {"x", 0, 12, "x...", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Shortened s = ShortenToFit(c.text, c.width, c.offset, Width);
        EXPECT_EQ(s.text, c.expected);
        EXPECT_EQ(s.shortened, c.shortened);
    }
}

TEST(PlanRowTexts, ACutTextKeepsTheAlignmentOfTheColumnBefore)
{
    // Label (left), column 1 right, column 2 centred: column 2 is cut, so it is drawn right.
    const auto cells = PlanRowTexts({"row", "12", "a long comment"}, {100, 60, 60},
                                    {kAlignLeft, kAlignRight, kAlignCenter}, Width);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1].align, kAlignRight);
    EXPECT_EQ(cells[2].text, "a...");
    EXPECT_EQ(cells[2].align, kAlignRight);

    // Column 1 cut: it takes the label's alignment.
    const auto cut = PlanRowTexts({"row", "123456789", "x"}, {100, 40, 60},
                                  {kAlignCenter, kAlignRight, kAlignLeft}, Width);
    EXPECT_EQ(cut[1].align, kAlignCenter);
    EXPECT_EQ(cut[2].align, kAlignLeft);
}

TEST(PlanRowTexts, AnEmptyTextDrawsNothingAndChangesNoAlignment)
{
    const auto cells = PlanRowTexts({"row", "", "a long comment"}, {100, 60, 60},
                                    {kAlignLeft, kAlignRight, kAlignCenter}, Width);
    EXPECT_FALSE(cells[1].drawn);
    EXPECT_TRUE(cells[2].drawn);
    EXPECT_EQ(cells[2].align, kAlignLeft);
    EXPECT_EQ(AlignOfFormat(5), kAlignRight);
    EXPECT_EQ(AlignOfFormat(3), kAlignLeft);
}
