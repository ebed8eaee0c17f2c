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
    EXPECT_FALSE(Utf8ToCp932("a\u2212b"));  // minus sign reads back as a full-width hyphen
    EXPECT_FALSE(Utf8ToCp932("naïve 😀"));
    TextEncoding used{};
    EXPECT_EQ(EncodeText("x 😀", &used), "\xEF\xBB\xBFx 😀");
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

// Names of every kind through encode and decode: what is written reads back as the same text,
// whichever encoding the text chose, also when its CP932 bytes are valid UTF-8 as well.
TEST(Text, EveryTextReadsBackAsWritten)
{
    struct Case {
        const char* text;
        TextEncoding encoding;
    } cases[] = {
        {"ﾃｽ01.bmp", TextEncoding::Cp932},       // c3 bd 30 31: "ý01" in UTF-8
        {"ｱｲｳｴｵ_ﾃｽﾄ.tif", TextEncoding::Cp932},  // half-width katakana throughout
        {"癰а", TextEncoding::Cp932},            // e1 9e 84 70: "ងp" in UTF-8
        {"表示ソース\\画像.avi", TextEncoding::Cp932},
        {"cell_ﾃｽﾄ_表.bmp", TextEncoding::Cp932},  // mixed
        {"café.bmp", TextEncoding::Utf8},          // Latin-1-looking: no CP932 form
        {"naïve ﾃｽ.bmp", TextEncoding::Utf8},
        {"ý01.bmp", TextEncoding::Utf8},
        {"ងp", TextEncoding::Utf8},
        {"plain.bmp", TextEncoding::Cp932},
        {"", TextEncoding::Cp932},
        {"\xEF\xBB\xBF先頭.bmp", TextEncoding::Utf8},  // a text that begins with U+FEFF
    };
    for (const Case& c : cases) {
        TextEncoding used{}, detected{};
        const std::string bytes = EncodeText(c.text, &used);
        EXPECT_EQ(used, c.encoding) << c.text;
        EXPECT_EQ(DecodeText(bytes, &detected), c.text) << c.text;
        EXPECT_EQ(detected, c.encoding) << c.text;
        // Asked to stay UTF-8, the text is written with the mark and reads back the same.
        const std::string utf8 = EncodeText(c.text, &used, TextEncoding::Utf8);
        EXPECT_EQ(used, TextEncoding::Utf8);
        EXPECT_EQ(utf8, std::string(kUtf8Bom) + c.text);
        EXPECT_EQ(DecodeText(utf8, &detected), c.text) << c.text;
        EXPECT_EQ(detected, TextEncoding::Utf8);
    }
}

// A file of the Windows version is CP932 without a mark, whether or not its bytes also read as
// UTF-8; UTF-8 without the mark is still read when the bytes are no CP932.
TEST(Text, FilesWithoutTheMarkAreCp932FirstThenUtf8)
{
    TextEncoding detected{};
    EXPECT_EQ(DecodeText("[\xC3\xBD"
                         "01.bmp]",
                         &detected),
              "[ﾃｽ01.bmp]");
    EXPECT_EQ(detected, TextEncoding::Cp932);
    EXPECT_EQ(DecodeText("\xE1\x9E\x84\x70", &detected), "癰а");
    EXPECT_EQ(detected, TextEncoding::Cp932);
    EXPECT_EQ(DecodeText("テスト.bmp", &detected), "テスト.bmp");  // not CP932 as bytes
    EXPECT_EQ(detected, TextEncoding::Utf8);
}

// One bad sequence after the mark is replaced; the rest of the file keeps its text and the file
// its encoding. The result is always valid UTF-8.
TEST(Text, InvalidSequencesAfterTheMarkAreReplaced)
{
    struct Case {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"[テスト.bmp]\xF4\x90\x80\x80", "[テスト.bmp]\uFFFD\uFFFD\uFFFD\uFFFD"},  // > U+10FFFF
        {"a\xF5\x80"
         "b",
         "a\uFFFD\uFFFDb"},
        {"a\xC0\xAF"
         "b",
         "a\uFFFD\uFFFDb"},  // overlong
        {"a\xED\xA0\x80"
         "b",
         "a\uFFFD\uFFFD\uFFFDb"},  // surrogate
        {"a\xE8\xA1", "a\uFFFD"},  // cut short: one maximal part
        {"a\xE8\xA1z", "a\uFFFDz"},
        {"\x80表", "\uFFFD表"},
    };
    for (const Case& c : cases) {
        TextEncoding detected{};
        const std::string text = DecodeText(std::string(kUtf8Bom) + c.bytes, &detected);
        EXPECT_EQ(text, c.text) << c.bytes;
        EXPECT_TRUE(IsValidUtf8(text)) << c.bytes;
        EXPECT_EQ(detected, TextEncoding::Utf8);
        EXPECT_EQ(RepairUtf8(c.bytes), c.text);
    }
    // The replacement character has no CP932 form: such a text is written as UTF-8 with the
    // mark again, and reads back the same.
    const std::string text = DecodeText("\xEF\xBB\xBF[テスト.bmp]\xF4\x90\x80\x80");
    EXPECT_EQ(DecodeText(EncodeText(text)), text);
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
