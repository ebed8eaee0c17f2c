#include "rowlist/RowListDialogs.h"

#include "platform/Numbers.h"

#include <charconv>
#include <climits>

void RowSelectValues::OnOpen()
{
    if (end > bottom)
        end = bottom;
    if (start > end)
        start = end;
    if (interval == 0)
        interval = 1;
}

void RowSelectValues::Clamp()
{
    const unsigned low = loadFirst ? imageTop : 0;
    const unsigned high = loadFirst ? imageBottom : bottom;
    if (end > high)
        end = high;
    if (start < low)
        start = low;
}

void RowSelectValues::OnStartLeft()
{
    if (start > bottom)
        start = bottom;
    if (end < start)
        end = start;
    Clamp();
}

void RowSelectValues::OnEndLeft()
{
    if (start > end)
        start = end;
    if (end > bottom)
        end = bottom;
    Clamp();
}

void RowSelectValues::OnIntervalLeft()
{
    if (interval == 0)
        interval = 1;
}

void RowSelectValues::OnLoadClicked()
{
    Clamp();
}

RowSelectValues& KeptRowSelectValues()
{
    static RowSelectValues values;
    return values;
}

void JumpValues::Clamp()
{
    const unsigned low = load ? imageTop : 0;
    const unsigned high = load ? imageBottom : bottom;
    if (line > high)
        line = high;
    if (line < low)
        line = low;
}

unsigned& KeptJumpLine()
{
    static unsigned line = 0;
    return line;
}

namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool ParseRowNumber(const std::string& text, int& value)
{
    std::string_view t = Trimmed(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t = Trimmed(t.substr(1));
    }
    if (t.empty())
        return false;
    long long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size())
        return false;
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}
