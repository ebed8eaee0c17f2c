#include "shell/DockRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two rows of a 1600 wide top area, as a frame lays them out: each row's last bar reaches to the
// row's end. Row 0 (y 30 to 64): A 300 long, B 60, C 700; row 1 (y 65 to 99): D 200, E 400.
std::vector<DockRow> TwoRows()
{
    return {
        {30, 65, {{1, 0, 300, 300}, {2, 300, 360, 60}, {3, 360, 1600, 700}}},
        {65, 100, {{4, 0, 200, 200}, {5, 200, 1600, 400}}},
    };
}

constexpr int kDropped = 9;
constexpr int kRowLength = 1600;

}  // namespace

// The row under the pointer, the place among its bars by where the dropped frame begins, and the
// bars that a row too long for the area moves to a new row; past the rows a row of its own.
TEST(DockRows, ADroppedBarGoesInTheRowUnderThePointerAtItsPlaceAndWhole)
{
    const struct {
        const char* name;
        int pointer;
        int start;
        int length;
        DockPlace::Kind kind;
        int row;
        int before;
        std::vector<int> wrapBefore;
    } cases[] = {
        {"before the first bar", 40, 100, 100, DockPlace::InRow, 0, 1, {}},
        {"between two bars", 40, 200, 100, DockPlace::InRow, 0, 2, {}},
        {"at the middle of a bar: after it", 40, 150, 100, DockPlace::InRow, 0, 2, {}},
        // The last bar's middle is that of its buttons (360 + 350), not of the row's rest.
        {"right of the last bar's buttons", 40, 800, 100, DockPlace::InRow, 0, 0, {}},
        {"over the last bar's first half", 40, 600, 100, DockPlace::InRow, 0, 3, {}},
        {"the second row", 80, 300, 100, DockPlace::InRow, 1, 5, {}},
        {"the second row's end", 99, 1000, 100, DockPlace::InRow, 1, 0, {}},
        // 300 + 712 + 60 fit, C's 700 more does not: C begins a new row.
        {"a long bar wraps the bars after it", 40, 200, 712, DockPlace::InRow, 0, 2, {3}},
        {"a long bar before every other", 40, 0, 712, DockPlace::InRow, 0, 1, {3}},
        // 1060 before it: the dropped bar itself begins the new row.
        {"a bar that fits after none of the row's bars",
         40,
         1200,
         712,
         DockPlace::InRow,
         0,
         0,
         {kDropped}},
        {"a long bar in the second row", 80, 50, 1100, DockPlace::InRow, 1, 4, {5}},
        {"over the frame's edge (the menu bar)", 10, 100, 100, DockPlace::NewRowFirst, -1, 0, {}},
        {"past the last row", 120, 100, 100, DockPlace::NewRowLast, -1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DockPlace place =
            PlaceDroppedBar(TwoRows(), c.pointer, c.start, c.length, kDropped, kRowLength);
        EXPECT_EQ(place.kind, c.kind);
        EXPECT_EQ(place.row, c.row);
        EXPECT_EQ(place.before, c.before);
        EXPECT_EQ(place.wrapBefore, c.wrapBefore);
    }
}

// A row whose bars already overflow (a bar squeezed behind its button of hidden buttons) is laid
// out whole again with the dropped bar in it; an area without rows takes a row of its own.
TEST(DockRows, ASqueezedRowIsWrappedAndAnEmptyAreaTakesARow)
{
    const std::vector<DockRow> squeezed = {
        {0, 35, {{1, 0, 900, 900}, {2, 900, 1600, 900}}},
    };
    const DockPlace place = PlaceDroppedBar(squeezed, 10, 0, 100, kDropped, kRowLength);
    EXPECT_EQ(place.kind, DockPlace::InRow);
    EXPECT_EQ(place.before, 1);
    EXPECT_EQ(place.wrapBefore, std::vector<int>{2});

    const DockPlace empty = PlaceDroppedBar({}, 10, 0, 100, kDropped, kRowLength);
    EXPECT_EQ(empty.kind, DockPlace::NewRowLast);
    EXPECT_TRUE(empty.wrapBefore.empty());
}

// A floating bar's buttons in rows as long as its frame allows: as many as fit in each row, a
// separator kept inside a row and dropped where a row breaks (or at a row's start), a button
// longer than the rows alone in its row, and one row when the frame is long enough.
TEST(DockRows, AFloatingBarsButtonsWrapIntoRowsAndASeparatorAtABreakIsDropped)
{
    const BarSlot b{20, false};
    const BarSlot s{6, true};
    const struct {
        const char* name;
        std::vector<BarSlot> slots;
        int rowLength;
        std::vector<std::pair<int, int>> places;  // row, start
    } cases[] = {
        {"one row", {b, s, b, b}, 200, {{0, 0}, {0, 21}, {0, 28}, {0, 49}}},
        {"three in a row",
         {b, b, b, b, b, b, b},
         62,
         {{0, 0}, {0, 21}, {0, 42}, {1, 0}, {1, 21}, {1, 42}, {2, 0}}},
        // 20 + 1 + 6 + 1 + 20 = 48 fits in 50; the next separator and button do not.
        {"separator inside and at the break",
         {b, s, b, s, b},
         50,
         {{0, 0}, {0, 21}, {0, 28}, {-1, 0}, {1, 0}}},
        {"separators opening the bar and after another",
         {s, b, s, s, b},
         200,
         {{-1, 0}, {0, 0}, {0, 21}, {-1, 0}, {0, 28}}},
        {"a trailing separator", {b, s}, 200, {{0, 0}, {-1, 0}}},
        {"longer than a row", {b, {90, false}, b}, 50, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SlotPlace> places = WrapBarSlots(c.slots, c.rowLength, 1);
        ASSERT_EQ(places.size(), c.places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].row, c.places[i].first) << i;
            if (places[i].row >= 0) {
                EXPECT_EQ(places[i].start, c.places[i].second) << i;
            }
        }
    }
}
