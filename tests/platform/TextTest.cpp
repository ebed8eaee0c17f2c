#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Text, Cp932RoundTripOfJapanese)
{
    // Characters whose second CP932 byte is '[', ']', '|' or '\'.
    const std::string text = "ー‐ソ表示";
    auto cp = Utf8ToCp932(text);
    ASSERT_TRUE(cp);
    EXPECT_EQ(cp->substr(0, 2), "\x81\x5B");  // ー
    EXPECT_EQ(cp->substr(4, 2), "\x83\x5C");  // ソ
    EXPECT_EQ(Cp932ToUtf8(*cp), text);
    EXPECT_EQ(DecodeText(*cp), text);
}

TEST(Text, CharactersWithoutFaithfulCp932FormDoNotFit)
{
    EXPECT_FALSE(Utf8ToCp932("a\u2212b"));     // minus sign reads back as a full-width hyphen
    EXPECT_FALSE(Utf8ToCp932("naïve 😀"));
    TextEncoding used{};
    EXPECT_EQ(EncodeText("x 😀", &used), "x 😀");
    EXPECT_EQ(used, TextEncoding::Utf8);
    EXPECT_EQ(EncodeText("ascii", &used), "ascii");
    EXPECT_EQ(used, TextEncoding::Cp932);
}

TEST(Text, DecodeDetectsEncoding)
{
    TextEncoding detected{};
    EXPECT_EQ(DecodeText("\xEF\xBB\xBFhé", &detected), "hé");
    EXPECT_EQ(detected, TextEncoding::Utf8);
    EXPECT_EQ(DecodeText("\x95\x5C", &detected), "表");
    EXPECT_EQ(detected, TextEncoding::Cp932);
    // A byte that is not CP932 becomes the replacement character, the rest survives.
    EXPECT_EQ(DecodeText("a\xA0\x95\x5C", &detected), "a\uFFFD表");
}

TEST(Text, Utf8Validation)
{
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("表😀"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE8\xA1"));      // truncated
}

TEST(Text, SplitLinesAcceptsCrLfAndLf)
{
    auto lines = SplitLines("a\r\nb\n\r\nc");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "c");
    EXPECT_TRUE(SplitLines("").empty());
    EXPECT_EQ(SplitLines("x\n").size(), 1u);
}
