#include "platform/FieldCheck.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using namespace platform;

// Each check's answer and message, over texts that are no number and numbers outside the range:
// the parse message for the first, the range message with both ends for the second, each as a
// warning with the program's caption; an accepted entry says nothing.
TEST(FieldCheck, RefusalsSayTheLibrarysWordsInJapanese)
{
    const struct {
        const char* text;
        std::function<bool(std::string_view)> check;
        std::string message;  // empty: accepted
    } cases[] = {
        {"abc", [](auto t) { return CheckIntField(t, 1, INT_MAX).has_value(); },
         "整数を入力してください。"},
        {"1.5", [](auto t) { return CheckIntField(t, 1, 10).has_value(); },
         "整数を入力してください。"},
        {"3000000000", [](auto t) { return CheckIntField(t, INT_MIN, INT_MAX).has_value(); },
         "整数を入力してください。"},
        {"0", [](auto t) { return CheckIntField(t, 1, INT_MAX).has_value(); },
         "1 から 2147483647 までの整数を入力してください。"},
        {"5000", [](auto t) { return CheckIntField(t, -4096, 4096).has_value(); },
         "-4096 から 4096 までの整数を入力してください。"},
        {" 7 ", [](auto t) { return CheckIntField(t, 1, 10).has_value(); }, ""},
        {"-3", [](auto t) { return CheckUnsignedField(t, 1, 100).has_value(); },
         "正の整数を入力してください。"},
        {"x", [](auto t) { return CheckUnsignedField(t, 0, 4294967295u).has_value(); },
         "正の整数を入力してください。"},
        {"0", [](auto t) { return CheckUnsignedField(t, 1, 1000000000).has_value(); },
         "1 から 1000000000 までの整数を入力してください。"},
        {"4294967296", [](auto t) { return CheckUnsignedField(t, 0, 4294967295u).has_value(); },
         "0 から 4294967295 までの整数を入力してください。"},
        // A leading "+" is read as the platform's unsigned reading takes it; a "-" is no
        // unsigned number.
        {" +2 ", [](auto t) { return CheckUnsignedField(t, 0, 4294967295u) == 2u; }, ""},
        {"-1", [](auto t) { return CheckUnsignedField(t, 0, 4294967295u).has_value(); },
         "正の整数を入力してください。"},
        {"+-2", [](auto t) { return CheckUnsignedField(t, 0, 4294967295u).has_value(); },
         "正の整数を入力してください。"},
        {"42", [](auto t) { return CheckUnsignedField(t, 0, 4294967295u) == 42u; }, ""},
        {"2O", [](auto t) { return CheckDoubleField(t, 5.0, 90.0).has_value(); },
         "数値を入力してください。"},
        {"1e999", [](auto t) { return CheckDoubleField(t, -1e300, 1e300).has_value(); },
         "数値を入力してください。"},
        {"0", [](auto t) { return CheckDoubleField(t, 0.001, 10000).has_value(); },
         "0.001 から 10000 までの数値を入力してください。"},
        {"20", [](auto t) { return CheckDoubleField(t, 1e-6, 10).has_value(); },
         "1e-06 から 10 までの数値を入力してください。"},
        {"0.5", [](auto t) { return CheckDoubleField(t, 0, 1).has_value(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedRecordingUi ui;
        EXPECT_EQ(c.check(c.text), c.message.empty());
        if (c.message.empty()) {
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].caption, kAppCaption);
        EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    }
}
