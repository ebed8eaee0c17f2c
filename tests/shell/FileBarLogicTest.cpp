#include "shell/FileBarLogic.h"

#include <gtest/gtest.h>

TEST(OutputSlots, FindsAddsAndRefusesWhenFull)
{
    COutputPatternSlots slots;
    EXPECT_EQ(slots.Filled(), 11);
    EXPECT_EQ(slots.Commit("*.tif"), 3);
    EXPECT_EQ(slots.Filled(), 11);
    EXPECT_EQ(slots.Commit("*.png"), 11);
    for (int i = 0; slots.Filled() < COutputPatternSlots::kSlots; ++i)
        slots.Commit("*.x" + std::to_string(i));
    EXPECT_EQ(slots.Commit("*.late"), -1);
    EXPECT_EQ(slots.Filled(), 20);
    EXPECT_EQ(slots.Commit("*.png"), 11);
}

TEST(RenumberBase, AcceptsSignedIntegersOnly)
{
    struct Case {
        const char* text;
        bool valid;
        int value;
        const char* shown;
    } cases[] = {{"120", true, 120, "120"},
                 {" -7", true, -7, " -7"},
                 {"12 34", true, 12, "12 34"},
                 {"+5", true, 5, "+5"},
                 {"1.5", false, 0, "0"},
                 {"", false, 0, "0"},
                 {"abc", false, 0, "0"},
                 // Blanks, signs and digits only: the digits after one sign, or 0 without any.
                 {"- 3", true, 0, "- 3"},
                 {"+", true, 0, "+"},
                 {"-", true, 0, "-"},
                 {" ", true, 0, " "},
                 {"+-5", true, 0, "+-5"},
                 {"5-3", true, 5, "5-3"},
                 {"2147483647", true, 2147483647, "2147483647"},
                 {"-2147483648", true, -2147483647 - 1, "-2147483648"},
                 {"2147483648", false, 0, "0"},
                 {"99999999999999999999", false, 0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRenumberHistory h;
        h.Reset(1);
        const RenumberCommit r = h.Commit(c.text);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.text, c.shown);
        if (c.valid) {
            EXPECT_EQ(r.value, c.value);
        }
        EXPECT_EQ(h.Entry(r.selected), c.shown);
    }
}

TEST(RenumberBase, HistoryMovesNewTextsFirstAndKeepsKnownOnesInPlace)
{
    CRenumberHistory h;
    h.Reset(1);
    EXPECT_EQ(h.Count(), 1);
    h.Commit("2");
    h.Commit("3");
    const RenumberCommit again = h.Commit("2");
    EXPECT_EQ(again.selected, 1);
    EXPECT_EQ(h.Entry(0), "3");
    for (int i = 10; i < 25; ++i)
        h.Commit(std::to_string(i));
    EXPECT_EQ(h.Count(), CRenumberHistory::kEntries);
    EXPECT_EQ(h.Entry(0), "24");
    EXPECT_EQ(h.Entry(9), "15");
}
