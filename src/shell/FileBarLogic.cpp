/*
 * Keeps two fixed-size string lists whose order decides what the combos show. Output patterns only
 * grow into their first empty slot, while the renumber history puts each new text at its front.
 */
#include "shell/FileBarLogic.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <limits>

// Slots 0 to 10 hold these patterns and slots 11 to 19 stay empty, so Filled() starts at 11.
COutputPatternSlots::COutputPatternSlots()
{
    const char* initial[] = {"*.*",   "*.zvh", "*.bmp", "*.tif", "*.jpg", "*.avi",
                             "*.dat", "*.ctl", "*.txt", "*.csv", "*.xls"};
    std::size_t i = 0;
    for (const char* p : initial)
        m_slots[i++] = p;
}

int COutputPatternSlots::Filled() const
{
    int n = 0;
    while (n < kSlots && !m_slots[static_cast<std::size_t>(n)].empty())
        ++n;
    return n;
}

// Example: on the initial slots, "*.bmp" returns 2 and "*.png" goes into slot 11; an empty
// pattern, or a new one when all slots are full, returns -1.
int COutputPatternSlots::Commit(const std::string& pattern)
{
    const int filled = Filled();
    for (int i = 0; i < filled; ++i)
        if (m_slots[static_cast<std::size_t>(i)] == pattern)
            return i;
    if (filled == kSlots || pattern.empty())
        return -1;
    m_slots[static_cast<std::size_t>(filled)] = pattern;
    return filled;
}

void CRenumberHistory::Reset(int base)
{
    m_entries.fill(std::string());
    m_entries[0] = platform::Format("%d", base);
    m_count = 1;
}

bool CRenumberHistory::IsValidText(std::string_view text)
{
    return platform::ReadTypedInteger(text).has_value();
}

// A text already listed keeps its place, while a new one goes to the front and the rest shift
// down, dropping the tenth. Example: entries "5","3" with input "x" give text "0", entries
// "0","5","3", selected 0, valid false and value 0.
RenumberCommit CRenumberHistory::Commit(const std::string& input)
{
    RenumberCommit c;
    const std::optional<int> value = platform::ReadTypedInteger(input);
    c.valid = value.has_value();
    c.text = c.valid ? input : std::string("0");
    auto end = m_entries.begin() + m_count;
    auto it = std::find(m_entries.begin(), end, c.text);
    if (it == end) {
        std::move_backward(m_entries.begin(), m_entries.end() - 1, m_entries.end());
        m_entries[0] = c.text;
    }
    m_count = 0;
    while (m_count < kEntries && !m_entries[static_cast<std::size_t>(m_count)].empty())
        ++m_count;
    c.selected = static_cast<int>(
        std::find(m_entries.begin(), m_entries.begin() + m_count, c.text) - m_entries.begin());
    if (value)
        c.value = *value;
    return c;
}
