#pragma once
// One row of the point document: an image file, a movie frame, a stack page, one field of an
// interlaced frame, a tracked item, or one of the two special rows that end the row list.
// Points are kept in the row's stored units: image pixels times UnitScale.
//
// The point groups and figure runs are containers, and every count the point file or the row
// list shows is derived from them, so a row cannot announce more points than it holds.

#include "figure/Vec2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A wrapping index: steps past high wrap to low and below low to high.
class CCyclicIndex {
public:
    CCyclicIndex() = default;
    CCyclicIndex(int low, int high, int current, int period)
        : m_nLow(low), m_nHigh(high), m_nCurrent(current), m_nStart(current), m_nPeriod(period)
    {
    }
    virtual ~CCyclicIndex() = default;
    CCyclicIndex(const CCyclicIndex&) = default;
    CCyclicIndex& operator=(const CCyclicIndex&) = default;

    virtual int PostIncrement();
    virtual int PreIncrement();
    virtual int PostDecrement();
    virtual int PreDecrement();
    // Brings the current value into [low, high] by whole periods.
    void Normalize();

    int Get() const { return m_nCurrent; }
    void Set(int value) { m_nCurrent = value; }
    int Low() const { return m_nLow; }
    int High() const { return m_nHigh; }
    int Period() const { return m_nPeriod; }
    int Start() const { return m_nStart; }

protected:
    int m_nLow = 0;
    int m_nHigh = 0;
    int m_nCurrent = 0;
    int m_nStart = 0;
    int m_nPeriod = 1;
};

// The row-side form of a figure: its points.
struct CPointRun {
    std::vector<Vec2> m_points;
    int Count() const { return static_cast<int>(m_points.size()); }
};

// A point run with two more integers (the dust-removal runs: the M line carries them).
struct CPointRunEx {
    std::vector<Vec2> m_points;
    int m_nValue1 = 0;
    int m_nValue2 = 0;
    int Count() const { return static_cast<int>(m_points.size()); }
};

using PointRunList = std::vector<CPointRun>;

// The seven figure groups of a row, in the order of the row list's group columns.
enum RowGroup {
    kGroupDots,
    kGroupLines,
    kGroupBoxes,
    kGroupEllipses,
    kGroupTshapes,
    kGroupHshapes,
    kGroupChains,
    kGroupCount
};

// Base kinds (bits 0-1), the points bit and the interval row.
inline constexpr int kRowKindChain = 0;
inline constexpr int kRowKindTracePrepared = 1;
inline constexpr int kRowKindImage = 2;
inline constexpr int kRowKindSelect = 3;
inline constexpr int kRowKindHasPoints = 4;
inline constexpr int kRowKindInterval = 8;

// Which row an object is, never given to another while the program runs: a copy of a row, and a
// row given another's values, is another row. The document's saved state names its rows by it,
// since an address can come back for a new row once the old one is deleted.
class CRowIdentity {
public:
    CRowIdentity() : m_value(Next()) {}
    CRowIdentity(const CRowIdentity&) : m_value(Next()) {}
    CRowIdentity& operator=(const CRowIdentity&)
    {
        m_value = Next();
        return *this;
    }
    std::uint64_t Value() const { return m_value; }

private:
    static std::uint64_t Next();
    std::uint64_t m_value;
};

inline constexpr std::string_view kSelectImageName = "Select Image";
inline constexpr std::string_view kIntervalName = "No. Intval";

class CRowRecord {
public:
    // A row without points; the name is parsed for its suffixes.
    CRowRecord(int kind, std::string name, int number, std::string comment, double rate = 0.0);
    virtual ~CRowRecord() = default;
    CRowRecord(const CRowRecord&) = default;
    CRowRecord& operator=(const CRowRecord&) = default;

    // A row built by the point-file reader: the groups are already in place; the frame starts
    // at -1, the name field is parsed and the ".avi" frame rule applied.
    static std::unique_ptr<CRowRecord> FromFile(int kind, std::string nameField, int number,
                                                std::string comment);

    // Whether the numbers a name field carries (the rate after "|Rate=", the frame after '|')
    // are ones the row can hold: a reader refuses a row whose rate is no finite double or
    // whose frame lies beyond int.
    static bool NameNumbersFit(std::string_view nameField);

    // A deep copy; a name that still carries suffixes is parsed again.
    std::unique_ptr<CRowRecord> CloneRow() const;

    // The values the row list edits. Whether the document differs from its file is the
    // document's to judge (CPointDocument::UpdateEditMark), from these against the saved ones.
    void SetName(std::string name) { m_strName = std::move(name); }
    void SetComment(std::string comment) { m_strComment = std::move(comment); }
    void SetNumber(int number) { m_nNumber = number; }
    void NextField() { m_field.PreIncrement(); }
    // Whether a value the list edits (number, field label, name, comment) differs from the
    // one read or last saved.
    bool DiffersFromSaved() const
    {
        return m_nNumber != m_nSavedNumber || m_field.Get() != m_savedField.Get() ||
               m_strName != m_strSavedName || m_strComment != m_strSavedComment;
    }
    std::uint64_t Identity() const { return m_identity.Value(); }
    // The movie frame the row shows: its frame, or its number while the frame is unset (-1).
    int FrameOrNumber() const { return m_nFrame == -1 ? m_nNumber : m_nFrame; }

    // The values as they stand become the saved ones (the row was written to the point file).
    void MarkSaved();
    // Sets name and saved name together.
    void ResetName(std::string name);
    std::string GetCycleLabel() const;
    // The reference's point count, 3 for a four-point reference whose extra point is (0, 0).
    int GetReferenceKind() const;

    // Replaces one of the five point groups.
    void ReplacePointBuffer(std::vector<Vec2>& slot, std::vector<Vec2> points);
    // Appends chain runs; returns the number of runs in m_chains.
    int AppendPointList(std::vector<CPointRun> runs);
    // Kind 8 stays; otherwise bit 2 follows whether the row holds figure points.
    void UpdateKindFlags();

    void SetItemText1(std::string text) { m_strItemText1 = std::move(text); }
    void SetItemText2(std::string text) { m_strItemText2 = std::move(text); }
    std::string GetItemText1() const { return m_strItemText1; }
    std::string GetItemText2() const { return m_strItemText2; }

    // Splits an item name read from a file ("*" name "*" text-2 "*" text-1) into the name and
    // its two item texts; every read of a point file does so for each row. False when the name
    // has no second star that could split it (a second star that ends the name does not).
    bool SplitItemName();

    bool IsItemRow() const { return !m_strName.empty() && m_strName[0] == '*'; }
    // The two rows the document keeps at the end of its list; never written to point files.
    bool IsSpecialRow() const;
    // A row naming a reference-drawing file ("*|" and the file name).
    bool IsReferenceFileRow() const { return m_strName.rfind("*|", 0) == 0; }

    // Counts derived from the groups.
    int ChainPointCount() const { return static_cast<int>(m_chainPoints.size()); }
    int RefPointCount() const { return static_cast<int>(m_refPoints.size()); }
    int SPointCount() const { return static_cast<int>(m_sPoints.size()); }
    int TEPointCount() const { return static_cast<int>(m_tePoints.size()); }
    int APointCount() const { return static_cast<int>(m_aPoints.size()); }
    int LinesM() const { return 4 * static_cast<int>(m_runsM.size()); }
    int PointsG() const;
    int GroupCount(int group) const;
    int GroupTotal() const;
    // GroupTotal() > 0, found without counting.
    bool HasFigurePoints() const;
    // The number of point lines of the row in a point file.
    int PointTotal() const;
    // The figure groups the row holds, as the drawn-figure pane selects rows: 0x8 dots, 0x10
    // lines, 0x20 boxes, 0x40 ellipses, 0x80 T-shapes, 0x100 H-shapes, 0x200 a reference,
    // 0x400 chains.
    int FigureGroupMask() const;

private:
    // The row's identity and the values the edit mark compares come first, side by side: the
    // document reads them of every row after every edit (CPointDocument::UpdateEditMark).
    CRowIdentity m_identity;

public:
    // Numbers
    int m_nNumber = 0;
    int m_nSavedNumber = 0;
    // 0 whole frame, 1 "fld1", 2 "fld2", 3 "adj"
    CCyclicIndex m_field{0, 3, 0, 4};
    CCyclicIndex m_savedField{0, 3, 0, 4};

    // Texts
    std::string m_strName;
    std::string m_strSavedName;
    std::string m_strComment;
    std::string m_strSavedComment;
    int m_bFieldRow = 0;
    std::string m_strItemText1;
    std::string m_strItemText2;

    int m_nFrame = 0;
    // Chain points from the first up to and including the tip.
    int m_nChainTip = 0;

    // Point groups (labels B T E, R r, s S, t e, a A in the point file)
    std::vector<Vec2> m_chainPoints;
    std::vector<Vec2> m_refPoints;
    std::vector<Vec2> m_sPoints;
    std::vector<Vec2> m_tePoints;
    std::vector<Vec2> m_aPoints;
    // Figure runs (m M, g G)
    std::vector<CPointRunEx> m_runsM;
    PointRunList m_runsG;

    int m_nKind = kRowKindImage;
    double m_dRate = 0.0;

    // Figures by group (d, l L, x X, p P, u U, h H, c C)
    std::vector<Vec2> m_dots;
    PointRunList m_lines;
    PointRunList m_boxes;
    PointRunList m_ellipses;
    PointRunList m_tshapes;
    PointRunList m_hshapes;
    PointRunList m_chains;

private:
    struct FromFileTag {};
    CRowRecord(FromFileTag, int kind, std::string name, int number, std::string comment);
    // Takes the suffixes off an image row's name; keepField leaves the field index alone when
    // the name carries no field label.
    void ParseName(bool keepField);
    void ApplyAviFrameRule();
};

// The label of a field index 0..3 ("", "fld1", "fld2", "adj").
std::string_view FieldLabel(int index);
