#pragma once
// Image measurement over frames: brightness sampled along figures in the image, movie frame or
// TIFF page of every row of a list. Each row's stored figures of one kind become figures,
// the row's image is located (asking for another folder when it is missing), opened or sought
// and loaded, and every figure is sampled; the records of all rows become result columns.
//
// The run copies what it needs of the rows when it is made, so the document's rows are never
// touched, and measures one row per Step: a pane, or a batch calculation file by file, steps it
// on the window's event loop (the progress dialog's abort clears the document's frame-run flag
// between rows, and the image view draws each frame measured); tests and benchmarks run it
// through with CCalcV::MeasureImageFrames.

#include "calc/CalcColumn.h"
#include "calc/CurveRecord.h"
#include "figure/Vec2.h"
#include "image/MovieReader.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CCalcV;
class CDib;
class CElement;
class CRowRecord;

// The figure kinds a measurement reads of its rows.
enum MeasureKind : int {
    MEASURE_DOTS = 0,
    MEASURE_LINES = 1,
    MEASURE_BOXES = 2,
    MEASURE_CIRCLES = 3,
    MEASURE_REFERENCE = 6,
};

// How the records become columns: one row of columns per frame with a column per drawing,
// one stacked table, or one column set per record.
enum MeasureProfile : int {
    PROFILE_PER_DRAWING = 0,
    PROFILE_TABLE = 1,
    PROFILE_LIST = 2,
};

// The kind being measured (-1 while a row's figures are built); program-wide, as the image
// view reads it.
extern int g_nMeasuredKind;
// The shift of the ratiometry copy of each figure, in stored units.
extern Vec2 g_ratioOffset;

// One row to measure, copied: its number (the frame of a movie or stack row), its image name,
// its field and the stored points (stored units) of each figure of the kind.
struct CMeasureRow {
    int number = 0;
    std::string name;
    int field = 0;
    std::vector<std::vector<Vec2>> figures;
};

// The figures of `kind` of a row as a CMeasureRow (kinds other than 0 .. 3 and 6 give none).
CMeasureRow MeasureRowOf(const CRowRecord& row, int kind);
// The figures of a measure row in image pixels; empty for a kind without figures.
std::vector<std::unique_ptr<CElement>> BuildMeasureFigures(const CMeasureRow& row, int kind);

class CFrameMeasureRun {
public:
    // `folder` is the caller's image folder; it is replaced when the user picks another one and
    // must outlive the run.
    CFrameMeasureRun(CCalcV& pane, std::vector<CMeasureRow> rows, std::string& folder, int kind,
                     int profile, int number);
    ~CFrameMeasureRun();
    CFrameMeasureRun(const CFrameMeasureRun&) = delete;
    CFrameMeasureRun& operator=(const CFrameMeasureRun&) = delete;

    // Measures the next row; false when the run has ended (all rows done, the frame-run flag
    // cleared, a row without figures, a frame outside its source, a failed load, or the user
    // gave up looking for a file).
    bool Step();
    // The columns of what was measured: 1, or 0 when nothing was measured or the user gave up.
    int Finish(CalcColumnList& out);

    bool GaveUp() const { return m_bGaveUp; }
    std::size_t RowsDone() const { return m_next; }
    const CourseList& Records() const { return m_records; }

private:
    bool MeasureRow(const CMeasureRow& row);
    // The row's image path in the current folder, asking for another folder when the file is
    // missing; "" when the user gave up.
    std::string LocateImage(const std::string& name);

    CCalcV& m_pane;
    std::vector<CMeasureRow> m_rows;
    std::string& m_folder;
    int m_nKind;
    int m_nProfile;
    int m_nNumber;
    std::size_t m_next = 0;
    bool m_bEnded = false;
    bool m_bGaveUp = false;
    CourseList m_records;
    // The user waits for the run: movies decode on frame threads meanwhile.
    CMovieReader::UnpacedRun m_unpaced;
};
