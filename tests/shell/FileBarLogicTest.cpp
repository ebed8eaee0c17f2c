/*
 * Tests two small histories behind the file bar: a fixed set of output pattern slots, and a
 * history of renumber bases that reads typed integers and keeps the most recent texts first.
 */
#include "shell/FileBarLogic.h"

#include "support/TypedIntegers.h"

#include <gtest/gtest.h>

TEST(OutputSlots, FindsAddsAndRefusesWhenFull)
{
    COutputPatternSlots slots;
    // A new set already holds 11 patterns; a known pattern returns its slot without adding, a new
    // one takes slot 11.
    EXPECT_EQ(slots.Filled(), 11);
    EXPECT_EQ(slots.Commit("*.tif"), 3);
    EXPECT_EQ(slots.Filled(), 11);
    EXPECT_EQ(slots.Commit("*.png"), 11);
    // Fills up to kSlots with unique patterns; then a new one gets -1, but a known one is still
    // found.
    for (int i = 0; slots.Filled() < COutputPatternSlots::kSlots; ++i)
        slots.Commit("*.x" + std::to_string(i));
    EXPECT_EQ(slots.Commit("*.late"), -1);
    EXPECT_EQ(slots.Filled(), 20);
    EXPECT_EQ(slots.Commit("*.png"), 11);
}

// The typed integers of the shared table: one the reading takes becomes the base and stays as
// typed; a refused one is shown as "0".
TEST(RenumberBase, ReadsTypedIntegersAsAtoiDoes)
{
    // A fresh history per text: an accepted text is kept as typed, a refused one is stored as "0".
    for (const testsupport::TypedInteger& c : testsupport::TypedIntegers()) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        CRenumberHistory h;
        h.Reset(1);
        const RenumberCommit r = h.Commit(c.text);
        EXPECT_EQ(r.valid, c.value.has_value());
        EXPECT_EQ(CRenumberHistory::IsValidText(c.text), c.value.has_value());
        const std::string shown = c.value ? c.text : "0";
        EXPECT_EQ(r.text, shown);
        if (c.value) {
            EXPECT_EQ(r.value, *c.value);
        }
        EXPECT_EQ(h.Entry(r.selected), shown);
    }
}

TEST(RenumberBase, HistoryMovesNewTextsFirstAndKeepsKnownOnesInPlace)
{
    CRenumberHistory h;
    h.Reset(1);
    EXPECT_EQ(h.Count(), 1);
    // Committing "2" again moves nothing, so it stays at index 1 behind "3"; after 15 more, 24
    // leads and 15 sits at index 9.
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
