#include "shell/FileBarLogic.h"

#include "platform/Numbers.h"

#include <algorithm>

const char* const kInputFilterText =
    "すべてのファイル (*.*)|AVI ムービー (*.avi)|ビットマップ (*.bmp)|録画 (*.dvr-ms)|"
    "GIF (*.gif)|JPEG (*.jpg)|QuickTime (*.mov)|MPEG-4 (*.mp4)|MPEG (*.mpg)|MPEG (*.mpeg)|"
    "AVCHD (*.mts)|MXF (*.mxf)|MPEG-1 (*.m1v)|MPEG-2 TS (*.m2t)|MPEG-2 (*.m2v)|PICT (*.pct)|"
    "PICT (*.pict)|PNG (*.png)|TIFF (*.tif)|TIFF (*.tiff)|DVD (*.vob)|Windows Media (*.wmv)|"
    "Bayer (*.g)|Bayer (*.i1g)|Bayer (*.i2g)|Raw (*.r)";

std::vector<std::string> BuildInputFilterList(std::string_view filterText,
                                              const std::vector<std::string>& userExtensions)
{
    std::vector<std::string> patterns;
    std::size_t pos = 0;
    while ((pos = filterText.find('(', pos)) != std::string_view::npos) {
        const std::size_t close = filterText.find(')', pos + 1);
        if (close == std::string_view::npos)
            break;
        patterns.emplace_back(filterText.substr(pos + 1, close - pos - 1));
        pos = close + 1;
    }
    for (const std::string& ext : userExtensions)
        patterns.push_back("*" + ext);
    patterns.emplace_back("*.zvh");
    return patterns;
}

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
    return !text.empty() && text.find_first_not_of(" +-0123456789") == std::string_view::npos;
}

int CRenumberHistory::ValueOf(std::string_view text)
{
    return platform::ToInt(text);
}

RenumberCommit CRenumberHistory::Commit(const std::string& input)
{
    RenumberCommit c;
    c.valid = IsValidText(input);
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
    if (c.valid)
        c.value = ValueOf(c.text);
    return c;
}
