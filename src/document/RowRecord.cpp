/*
 * Row records keep a name, number, comment and frame, together with saved copies of them that
 * MarkSaved refreshes. The constructors and CloneRow strip suffixes from the stored name through
 * ParseName before the saved copies are taken. ParseName cuts a trailing "|Rate=" value, then a
 * "|" frame, then a "<...>" marker, then a blank-separated field label, and records what it finds.
 * The field lives in a CCyclicIndex over 0..3. The remaining functions count points over the row's
 * groups of point runs.
 */
#include "document/RowRecord.h"

#include "document/TextScan.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace {

// Index 0 is the empty label, so a name ending in a blank matches it: "Name " loses the blank and
// gets field 0.
constexpr std::string_view kFieldLabels[4] = {"", "fld1", "fld2", "adj"};

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

constexpr std::string_view kRateSuffix = "|Rate=";

// Item rows and the two special rows carry no suffixes in their names.
bool CarriesSuffixes(std::string_view name)
{
    // Names starting with '*' are item rows.
    return !StartsWith(name, "*") && name != kSelectImageName && name != kIntervalName;
}

// Suffixes start after the first character; a name that begins with '|' is searched on from
// there, so that the suffixes written after it are found again. The rate comes last and is
// cut off before the frame is looked for.
std::size_t RateSuffixAt(std::string_view name)
{
    // Searching from 1 keeps a leading '|' in the name: in "|a|Rate=2" the suffix is found at 2,
    // not 0.
    return name.find(kRateSuffix, 1);
}

std::size_t FrameSuffixAt(std::string_view name)
{
    // Run after the rate is cut, so "clip.avi|12" gives frame 12 and leaves the name "clip.avi".
    return name.find('|', 1);
}

}  // namespace

std::string_view FieldLabel(int index)
{
    return index >= 0 && index < 4 ? kFieldLabels[index] : std::string_view();
}

std::uint64_t CRowIdentity::Next()
{
    // Relaxed ordering is enough because each caller only needs a distinct value; counting starts
    // at 1.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// CCyclicIndex

int CCyclicIndex::PostIncrement()
{
    int value = m_nCurrent;
    PreIncrement();
    return value;
}

int CCyclicIndex::PreIncrement()
{
    // Wraps past the top: with low 0 and high 3, incrementing from 3 gives 0.
    if (++m_nCurrent > m_nHigh)
        m_nCurrent = m_nLow;
    return m_nCurrent;
}

int CCyclicIndex::PostDecrement()
{
    int value = m_nCurrent;
    PreDecrement();
    return value;
}

int CCyclicIndex::PreDecrement()
{
    if (--m_nCurrent < m_nLow)
        m_nCurrent = m_nHigh;
    return m_nCurrent;
}

void CCyclicIndex::Normalize()
{
    // A zero or negative period would make the loops below never end.
    if (m_nPeriod <= 0)
        return;
    // Moves by whole periods: with low 0, high 3 and period 4, a current of 9 becomes 5, then 1.
    while (m_nCurrent > m_nHigh)
        m_nCurrent -= m_nPeriod;
    while (m_nCurrent < m_nLow)
        m_nCurrent += m_nPeriod;
}

// ---------------------------------------------------------------------------------------------
// CRowRecord

CRowRecord::CRowRecord(int kind, std::string name, int number, std::string comment, double rate)
    : m_nNumber(number),
      m_nSavedNumber(number),
      m_strName(std::move(name)),
      m_strComment(std::move(comment)),
      m_nFrame(number),
      m_nKind(kind),
      m_dRate(rate)
{
    // The saved copies are taken after ParseName, so they hold the stripped name. The frame starts
    // as the number, and a frame suffix overrides it.
    m_strSavedComment = m_strComment;
    ParseName(false);
    m_strSavedName = m_strName;
}

CRowRecord::CRowRecord(FromFileTag, int kind, std::string name, int number, std::string comment)
    : m_nNumber(number),
      m_nSavedNumber(number),
      m_strName(std::move(name)),
      m_strComment(std::move(comment)),
      m_nFrame(-1),
      m_nKind(kind)
{
    m_strSavedComment = m_strComment;
    ParseName(false);
    m_strSavedName = m_strName;
    // The frame starts at -1, so an .avi name without a frame suffix falls back to the row number,
    // and other names keep -1.
    ApplyAviFrameRule();
}

std::unique_ptr<CRowRecord> CRowRecord::FromFile(int kind, std::string nameField, int number,
                                                 std::string comment)
{
    return std::unique_ptr<CRowRecord>(
        new CRowRecord(FromFileTag{}, kind, std::move(nameField), number, std::move(comment)));
}

std::unique_ptr<CRowRecord> CRowRecord::CloneRow() const
{
    // Re-parsing with keepField leaves the copied field unchanged unless the name still ends in a
    // field label.
    auto copy = std::make_unique<CRowRecord>(*this);
    copy->ParseName(true);
    copy->ApplyAviFrameRule();
    return copy;
}

bool CRowRecord::NameNumbersFit(std::string_view name)
{
    using platform::NumberScan;
    // Only out-of-range numbers fail. A suffix that is not a number passes, and ParseName then
    // ignores its value.
    if (!CarriesSuffixes(name))
        return true;
    double rate = 0;
    int frame = 0;
    const std::size_t rateAt = RateSuffixAt(name);
    if (rateAt != std::string_view::npos) {
        if (platform::ScanDouble(name.substr(rateAt + kRateSuffix.size()), rate) ==
            NumberScan::OutOfRange)
            return false;
        // The rate is cut first, or the frame search would stop at the '|' of "|Rate=".
        name = name.substr(0, rateAt);
    }
    const std::size_t frameAt = FrameSuffixAt(name);
    return frameAt == std::string_view::npos ||
           platform::ScanInt(name.substr(frameAt + 1), frame) != NumberScan::OutOfRange;
}

void CRowRecord::ParseName(bool keepField)
{
    std::string& name = m_strName;
    if (!CarriesSuffixes(name))
        return;

    std::size_t pos = RateSuffixAt(name);
    if (pos != std::string::npos) {
        double rate = 0;
        // The rate changes only for a scanned number; the suffix is erased either way.
        if (platform::ScanDouble(std::string_view(name).substr(pos + kRateSuffix.size()), rate) ==
            platform::NumberScan::Number)
            m_dRate = rate;
        name.erase(pos);
    }
    pos = FrameSuffixAt(name);
    if (pos != std::string::npos) {
        int frame = 0;
        // When the scan fails, the frame keeps its constructor or copied value.
        if (docscan::ScanInt(std::string_view(name).substr(pos + 1), frame))
            m_nFrame = frame;
        name.erase(pos);
    }
    // Any tail from the last '<' after position 0 is cut, so "a<b" becomes "a". Only "<AVI_sep>"
    // marks a field row.
    pos = name.rfind('<');
    if (pos != std::string::npos && pos > 0) {
        if (std::string_view(name).substr(pos) == "<AVI_sep>")
            m_bFieldRow = 1;
        name.erase(pos);
    }

    int field = -1;
    if (!name.empty() && name != kSelectImageName && name != kIntervalName) {
        // "Name fld2" gives field 2 and the name "Name". An unmatched tail leaves the name whole.
        std::size_t blank = name.rfind(' ');
        if (blank != std::string::npos) {
            std::string_view tail = std::string_view(name).substr(blank + 1);
            for (int i = 0; i < 4; ++i) {
                if (tail == kFieldLabels[i]) {
                    field = i;
                    name.erase(blank);
                    break;
                }
            }
        }
    }
    // With keepField and no label, both the field and the saved field stay as copied.
    if (field < 0 && keepField)
        return;
    m_field = CCyclicIndex(0, 3, field < 0 ? 0 : field, 4);
    m_savedField = m_field;
}

void CRowRecord::ApplyAviFrameRule()
{
    if (m_nFrame != -1)
        return;
    // Takes four characters from the last dot and lowercases them, so "Clip.AVI" matches, and so
    // does ".avix".
    std::size_t dot = m_strName.rfind('.');
    if (dot == std::string::npos)
        return;
    std::string ext = m_strName.substr(dot, 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".avi")
        m_nFrame = m_nNumber;
}

void CRowRecord::MarkSaved()
{
    m_strSavedName = m_strName;
    m_strSavedComment = m_strComment;
    m_nSavedNumber = m_nNumber;
    m_savedField = m_field;
}

void CRowRecord::ResetName(std::string name)
{
    m_strName = std::move(name);
    m_strSavedName = m_strName;
}

std::string CRowRecord::GetCycleLabel() const
{
    return std::string(FieldLabel(m_field.Get()));
}

int CRowRecord::GetReferenceKind() const
{
    int n = RefPointCount();
    // Four reference points whose fourth is the origin count as kind 3.
    if (n == 4 && m_refPoints[3] == Vec2(0.0, 0.0))
        return 3;
    return n;
}

void CRowRecord::ReplacePointBuffer(std::vector<Vec2>& slot, std::vector<Vec2> points)
{
    slot = std::move(points);
    // When the chain buffer is replaced, the chain tip is kept within the new point count.
    if (&slot == &m_chainPoints)
        m_nChainTip = std::min(m_nChainTip, ChainPointCount());
}

int CRowRecord::AppendPointList(std::vector<CPointRun> runs)
{
    for (auto& run : runs)
        m_chains.push_back(std::move(run));
    return static_cast<int>(m_chains.size());
}

void CRowRecord::UpdateKindFlags()
{
    if (m_nKind == kRowKindInterval)
        return;
    // Interval rows keep their kind. Other rows get the has-points bit, or drop every bit above
    // the low two.
    m_nKind = HasFigurePoints() ? (m_nKind | kRowKindHasPoints) : (m_nKind & 3);
}

bool CRowRecord::HasFigurePoints() const
{
    if (!m_dots.empty())
        return true;
    for (const PointRunList* runs :
         {&m_lines, &m_boxes, &m_ellipses, &m_tshapes, &m_hshapes, &m_chains})
        for (const CPointRun& run : *runs)
            if (!run.m_points.empty())
                return true;
    return false;
}

bool CRowRecord::SplitItemName()
{
    if (!IsItemRow())
        return false;
    // Needs a second '*' that does not end the name, so "*A*" stays whole.
    std::size_t second = m_strName.find('*', 1);
    if (second == std::string::npos || second + 1 == m_strName.size())
        return false;
    std::string full = m_strName;
    // ResetName also sets the saved name, so the split does not count as a change.
    ResetName(full.substr(0, second));
    // A third star that ends the name still closes the second text: the writer puts it there
    // when the first text is empty.
    std::size_t third = full.find('*', second + 1);
    // "*A*B*C" gives the name "*A", text2 "B" and text1 "C". Without a third star the name is
    // still cut, but both texts stay as they were.
    if (third != std::string::npos) {
        m_strItemText2 = full.substr(second + 1, third - second - 1);
        m_strItemText1 = full.substr(third + 1);
    }
    return true;
}

bool CRowRecord::IsSpecialRow() const
{
    return m_nKind == kRowKindInterval || ((m_nKind & 3) == kRowKindSelect && !IsItemRow());
}

int CRowRecord::PointsG() const
{
    int n = 0;
    for (const auto& run : m_runsG)
        n += run.Count();
    return n;
}

int CRowRecord::GroupCount(int group) const
{
    auto sum = [](const PointRunList& runs) {
        int n = 0;
        for (const auto& run : runs)
            n += run.Count();
        return n;
    };
    switch (group) {
        case kGroupDots:
            return static_cast<int>(m_dots.size());
        case kGroupLines:
            return sum(m_lines);
        case kGroupBoxes:
            return sum(m_boxes);
        case kGroupEllipses:
            return sum(m_ellipses);
        case kGroupTshapes:
            return sum(m_tshapes);
        case kGroupHshapes:
            return sum(m_hshapes);
        case kGroupChains:
            return sum(m_chains);
        default:
            return 0;
    }
}

int CRowRecord::GroupTotal() const
{
    int n = 0;
    for (int g = 0; g < kGroupCount; ++g)
        n += GroupCount(g);
    return n;
}

int CRowRecord::FigureGroupMask() const
{
    int mask = 0;
    // Each group below chains gets bit 0x8 shifted by its group number. Reference points and
    // chains take 0x200 and 0x400 separately.
    for (int g = 0; g < kGroupChains; ++g)
        if (GroupCount(g) > 0)
            mask |= 0x8 << g;
    if (RefPointCount() > 0)
        mask |= 0x200;
    if (GroupCount(kGroupChains) > 0)
        mask |= 0x400;
    return mask;
}

int CRowRecord::PointTotal() const
{
    // Adds every point store the row holds, both the plain buffers and the run groups.
    return ChainPointCount() + RefPointCount() + SPointCount() + TEPointCount() + APointCount() +
           LinesM() + PointsG() + GroupTotal();
}
