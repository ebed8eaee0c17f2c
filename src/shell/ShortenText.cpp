/*
 * Cuts list cell texts to their column widths in whole UTF-8 characters and picks each cell's
 * alignment. ShortenToFit counts characters and measures ever shorter heads through the caller's
 * TextMeasure until one, plus the offset and "...", fits. PlanRowTexts applies it across one row,
 * giving the label the first-column offset and the other cells the wider one.
 */
#include "shell/ShortenText.h"

namespace {

// Byte length of the first `chars` UTF-8 characters.
std::size_t HeadBytes(std::string_view text, std::size_t chars)
{
    std::size_t i = 0;
    for (std::size_t n = 0; n < chars && i < text.size(); ++n) {
        ++i;
        // Continuation bytes (10xxxxxx) are stepped over, so a head never ends inside a character.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

std::size_t CharCount(std::string_view text)
{
    std::size_t n = 0;
    // Only lead bytes are counted, so each multi-byte character counts once.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

}  // namespace

ListAlign AlignOfFormat(int format)
{
    switch (format & 3) {
        case 1:
            return kAlignRight;
        case 2:
            return kAlignCenter;
        default:
            return kAlignLeft;
    }
}

Shortened ShortenToFit(std::string_view text, int columnWidth, int offset, const TextMeasure& width)
{
    if (text.empty() || width(text) + offset <= columnWidth)
        return {std::string(text), false};
    static constexpr std::string_view kDots = "...";
    const int dots = width(kDots);
    const std::size_t chars = CharCount(text);
    std::size_t keep = 1;
    // Tries heads from one character short of the whole downwards. When none fits, keep stays 1. A
    // one-character text gives chars 1, so the loop never runs and the result is that character
    // followed by "...".
    for (std::size_t i = chars > 0 ? chars - 1 : 0; i >= 1; --i) {
        if (width(text.substr(0, HeadBytes(text, i))) + offset + dots <= columnWidth) {
            keep = i;
            break;
        }
    }
    std::string out(text.substr(0, HeadBytes(text, keep)));
    out += kDots;
    return {std::move(out), true};
}

std::vector<CellText> PlanRowTexts(const std::vector<std::string>& texts,
                                   const std::vector<int>& widths, const std::vector<int>& formats,
                                   const TextMeasure& width)
{
    std::vector<CellText> cells(texts.size());
    if (texts.empty())
        return cells;
    auto widthOf = [&](std::size_t i) { return i < widths.size() ? widths[i] : 0; };
    auto formatOf = [&](std::size_t i) { return i < formats.size() ? formats[i] : 0; };

    ListAlign align = AlignOfFormat(formatOf(0));
    Shortened first = ShortenToFit(texts[0], widthOf(0), kFirstColumnOffset, width);
    cells[0] = {std::move(first.text), align, !texts[0].empty()};
    for (std::size_t i = 1; i < texts.size(); ++i) {
        // An empty text keeps its default cell, which is not drawn, and it leaves the running
        // alignment alone.
        if (texts[i].empty())
            continue;
        Shortened s = ShortenToFit(texts[i], widthOf(i), kColumnOffset, width);
        // Only a text that was not cut takes its own column's alignment; a cut text goes on with
        // the alignment in force before it.
        if (!s.shortened)
            align = AlignOfFormat(formatOf(i));
        cells[i] = {std::move(s.text), align, true};
    }
    return cells;
}
