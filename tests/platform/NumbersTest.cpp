/*
 * Checks the platform number helpers: printf-style formatting, whole-text parsing that refuses any
 * leftover, prefix reads in the manner of atof and atoi, the typed-integer reader, and the file
 * scans that return a NumberScan. Each test is table- or call-driven and compares results with
 * fixed values. Only the comma-locale test touches process state: it switches the numeric C locale
 * and sets the saved one back at its end.
 */
#include "platform/Numbers.h"

#include <clocale>
#include <locale.h>
#include <cmath>
#include "support/TestSupport.h"
#include "support/TypedIntegers.h"

#include <cstdlib>

using namespace platform;

TEST(Numbers, FormatMatchesCPrintfForms)
{
    EXPECT_EQ(Format("[%s = %d]", "count", -12), "[count = -12]");
    EXPECT_EQ(Format("%lg", 0.1), "0.1");
    EXPECT_EQ(Format("%lg", 5e-05), "5e-05");
    EXPECT_EQ(Format("%lg", 1234567.0), "1.23457e+06");
    EXPECT_EQ(Format("%.3f", 2.5), "2.500");
    // A 300-character argument must come back whole with its "!", so Format may not cut its result
    // to a fixed-size buffer.
    std::string big(300, 'x');
    EXPECT_EQ(Format("%s!", big.c_str()), big + "!");
}

TEST(Numbers, FormatUsesPointUnderCommaLocale)
{
    // A German locale, when the machine has it, writes decimal commas in printf.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Passing nullptr to setlocale only asks for the current name; it is copied into a string
    // because the pointer returned may be overwritten by the next setlocale call.
    std::string saved = old ? old : "C";
    // If the locale cannot be set, the test fails when testsupport::ToolsRequired() is true and is
    // skipped otherwise.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        if (testsupport::ToolsRequired())
            FAIL() << "de_DE.UTF-8 locale missing";
        GTEST_SKIP() << "de_DE.UTF-8 locale not generated (scripts/install-deps makes it)";
    }
    // Proves the switch took effect, so the next two checks really run under a decimal comma.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    EXPECT_EQ(Format("%lg", 1.5), "1.5");
    EXPECT_EQ(ToDouble("2.25"), 2.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Numbers, ParseWholeTexts)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Two- and three-digit exponents read alike ("5e-005" is 5e-05), blanks and a sign around the
    // number are accepted, and empty text, trailing letters or a decimal comma give nullopt.
    const Case cases[] = {
        {"5e-05", 5e-05},   {"5e-005", 5e-05},      {" +1.5 ", 1.5},       {"-0", 0.0},
        {"", std::nullopt}, {"1.5x", std::nullopt}, {"abc", std::nullopt}, {"1,5", std::nullopt},
    };
    for (const auto& c : cases) {
        auto v = ParseDouble(c.text);
        // ASSERT stops the case at a presence mismatch, so the value is only dereferenced when
        // both sides hold one.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
    EXPECT_EQ(ParseInt("42"), 42);
    EXPECT_EQ(ParseInt("-7"), -7);
    // 99999999999 is above INT_MAX (2147483647), so ParseInt refuses it while ParseInt64 holds it.
    EXPECT_FALSE(ParseInt("99999999999"));
    EXPECT_FALSE(ParseInt("4.2"));
    EXPECT_EQ(ParseInt64("99999999999"), 99999999999LL);
}

TEST(Numbers, PrefixParsesLikeAtofAndAtoi)
{
    std::size_t used = 0;
    // used counts the two blanks and the eight characters of "3.5e-005": 2 + 8 = 10, stopping
    // before "rest".
    EXPECT_DOUBLE_EQ(ToDouble("  3.5e-005rest", &used), 3.5e-5);
    EXPECT_EQ(used, 10u);
    EXPECT_EQ(ToDouble("x", &used), 0.0);
    EXPECT_EQ(used, 0u);
    // One blank, the sign and two digits: used is 4, "abc" is left.
    EXPECT_EQ(ToInt(" -12abc", &used), -12);
    EXPECT_EQ(used, 4u);
    // Texts beyond int clamp to INT_MAX and INT_MIN instead of wrapping.
    EXPECT_EQ(ToInt("99999999999"), INT_MAX);
    EXPECT_EQ(ToInt("-99999999999"), INT_MIN);
    // A sign with no digit after it reads as 0.
    EXPECT_EQ(ToInt("+"), 0);
}

// A typed integer: the texts of the shared table, each accepted one read as C atoi reads it.
TEST(Numbers, TypedIntegersAreReadAsAtoiReadsThem)
{
    // A table entry with no value is a refused text; for each accepted one the reader must agree
    // with std::atoi on the same text.
    for (const testsupport::TypedInteger& c : testsupport::TypedIntegers()) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(ReadTypedInteger(c.text), c.value);
        if (c.value) {
            EXPECT_EQ(*c.value, std::atoi(c.text));
        }
    }
}

// The file readers' scans tell a number the type cannot hold from no number: an overflowing,
// infinite or undefined double and an int beyond int are out of range, and nothing is stored.
TEST(Numbers, FileScansTellNumbersTheTypeCannotHold)
{
    struct Case {
        const char* text;
        NumberScan asDouble;
        double value;
        NumberScan asInt;
        std::size_t used;  // by the double scan
    };
    // kept is placed in d before every scan; cases that expect kept prove the scan stored nothing.
    const double kept = -7;
    // 1e400 overflows and inf and nan cannot be stored, so they are OutOfRange as doubles; 1e-400
    // underflows to 0 and still counts as a Number. As int, "1e400" reads just the leading 1, and
    // 2147483648 (INT_MAX + 1) is OutOfRange while -2147483648 (INT_MIN) fits.
    const Case cases[] = {
        {" 1.5e2 rest", NumberScan::Number, 150, NumberScan::Number, 6},
        {"1e400", NumberScan::OutOfRange, kept, NumberScan::Number, 5},
        {"-1e400", NumberScan::OutOfRange, kept, NumberScan::Number, 6},
        {"inf", NumberScan::OutOfRange, kept, NumberScan::NoNumber, 3},
        {"nan", NumberScan::OutOfRange, kept, NumberScan::NoNumber, 3},
        {"1e-400", NumberScan::Number, 0, NumberScan::Number, 6},
        {"1.7976931348623157e308", NumberScan::Number, 1.7976931348623157e308, NumberScan::Number,
         22},
        {"2147483648", NumberScan::Number, 2147483648.0, NumberScan::OutOfRange, 10},
        {"-2147483648", NumberScan::Number, -2147483648.0, NumberScan::Number, 11},
        {"x1", NumberScan::NoNumber, kept, NumberScan::NoNumber, 0},
    };
    for (const Case& c : cases) {
        double d = kept;
        // used starts at 99 so every case proves ScanDouble writes it, 0 for "x1".
        std::size_t used = 99;
        EXPECT_EQ(ScanDouble(c.text, d, &used), c.asDouble) << c.text;
        EXPECT_EQ(d, c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
        int i = -7;
        const NumberScan asInt = ScanInt(c.text, i);
        EXPECT_EQ(asInt, c.asInt) << c.text;
        // Any int result other than Number must leave i at its -7.
        if (asInt != NumberScan::Number)
            EXPECT_EQ(i, -7) << c.text;
    }
}
