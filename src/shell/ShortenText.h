#pragma once
// Fitting texts into the columns of the owner-drawn lists: a text too wide for its column is
// cut character by character from the right and ends in "...", and a cut text keeps the
// alignment of the column drawn before it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Text width in pixels, as the list's font gives it.
using TextMeasure = std::function<int(std::string_view)>;

// The column formats' alignment (format & 3).
enum ListAlign { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };
ListAlign AlignOfFormat(int format);

// Offsets the lists leave beside a text: the first column, the others.
inline constexpr int kFirstColumnOffset = 4;
inline constexpr int kColumnOffset = 12;

struct Shortened {
    std::string text;
    bool shortened = false;
};

// Unchanged when empty or when width(text) + offset <= columnWidth. Otherwise the longest
// head of whole characters (at least the first one) for which head + offset + width("...")
// fits, followed by "...".
Shortened ShortenToFit(std::string_view text, int columnWidth, int offset,
                       const TextMeasure& width);

struct CellText {
    std::string text;  // as drawn; empty draws nothing
    ListAlign align = kAlignLeft;
    bool drawn = false;
};

// The texts of one row in the order the columns are drawn (the label column first): each cut
// to its width, with its alignment. `widths[0]` is the label's width.
std::vector<CellText> PlanRowTexts(const std::vector<std::string>& texts,
                                   const std::vector<int>& widths, const std::vector<int>& formats,
                                   const TextMeasure& width);
