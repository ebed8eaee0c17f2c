#pragma once
// The result-file format: graph-program data files (".dat": "<name>[i]=value" lines or an
// x/y/z grid), text and CSV files with the columns side by side or one line per column, the
// serial "//" layout and the sibling editor's x/y sets. CR LF lines, numbers as "%lg" in the C
// locale, texts in CP932 when every character of the file fits, else the whole file in UTF-8.
//
// The file is written to a temporary file in its folder and renamed when complete (appending
// copies the old file first), so a failed write leaves the previous file whole.

#include "calc/CalcColumn.h"

#include <string>
#include <string_view>

class CCalcPrompts;

// Field separators of result files (the result-file dialog's choices).
inline constexpr int SEP_SPACE = 0;
inline constexpr int SEP_COMMA = 1;
inline constexpr int SEP_TAB = 2;
inline constexpr int SEP_SERIAL = 3;

// Layout numbers (the file type the next result-file dialog presets).
inline constexpr int LAYOUT_DAT_VALUES = 1;
inline constexpr int LAYOUT_COLUMNS = 2;
inline constexpr int LAYOUT_DAT_GRID = 3;
inline constexpr int LAYOUT_SERIAL = 4;
inline constexpr int LAYOUT_ROWS = 5;
// x/y sets of the sibling editor; never stored as the last layout.
inline constexpr int LAYOUT_PAIRS = 0;

// The options of the result-file dialog that the writer reads; it writes m_nSeparator (a
// "csv" file forces commas, a sibling ".dat" tabs) and m_nLastLayout.
struct CResultOptions {
    int m_nSeparator = SEP_TAB;
    int m_b3DGrid = 0;
    int m_bTranspose = 0;
    int m_nLastLayout = 1;
    int m_bSeparatorChoice = 1;
    int m_bComment = 1;
    int m_bColumnHeader = 1;
};

// The header text of the calculation (UTF-8) and the number the line count starts at.
struct CResultHeader {
    std::string text;
    int count = 0;
};

// Writes `columns` to `path`. `ext` (without the dot) chooses ".dat" or ".csv" rules, case
// ignored; `kind` is the calculation kind (0 allows the sibling layout). Silent leaves out the
// success message. Returns 1 when the file was written, 0 when there was nothing to write or
// opening or writing failed (each reported).
int WriteResultFile(const std::string& path, std::string_view ext, const CalcColumnList& columns,
                    int kind, int silent, int append, CResultOptions& options,
                    const CResultHeader& header, CCalcPrompts& prompts);

// The layout a write with these arguments uses, with the option changes it makes.
int ChooseResultLayout(std::string_view ext, int columnCount, int kind, CResultOptions& options);
