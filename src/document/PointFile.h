#pragma once
// The point file (.zvh, also read as .pnt): parameter lines, the header line, then one row
// line per row followed by its labelled point lines. Text in CP932 when every character fits,
// otherwise UTF-8 after a byte-order mark (platform/Text.h); CR LF line ends; numbers in the C
// locale.
//
// These functions work on rows and a parameter record only. The document owns the names,
// folders and marks that an open or save changes (PointDocument.h).

#include "document/ParamRecord.h"
#include "document/RowRecord.h"
#include "platform/Text.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kPointFileHeader = "data number    number of points";

using RowList = std::vector<std::unique_ptr<CRowRecord>>;

// One point line as read: the point, its label character (0 without one).
struct PointRecord {
    int x = 0;
    int y = 0;
    int label = 0;
};

// What a complete read yields.
struct PointFileContent {
    RowList rows;
    // lines read, for the success report
    int lineCount = 0;
    // the number of the last row line, -1 without rows
    int lastNumber = -1;
    // parameter lines whose key was known and whose value was not empty
    int parameterLines = 0;
    // how the file's text was stored; a save keeps it
    platform::TextEncoding encoding = platform::TextEncoding::Cp932;
};

// Builds one row from its point lines by the label rules; null after a reported refusal.
std::unique_ptr<CRowRecord> ParseDataSets(const std::vector<PointRecord>& points, int number,
                                          std::string name, std::string comment);

// The readers' message for a line of a text file they refuse (a parameter line without its
// ']', a row line without its numbers, a number no variable can hold): the line's number and
// the line.
void ReportBadLine(int lineNumber, std::string_view line);
// One line of the parameter section of a point or parameter file, whose '[' is at `open`. A
// comment line ("[#") is passed over; otherwise the text between the brackets is stored by
// CParamRecord::ParseLine and `known` tells whether its key is in the table. False after
// ReportBadLine when the line has no ']' or its value is a number the key cannot hold.
bool TakeParameterLine(std::string_view line, std::size_t open, int lineNumber,
                       CParamRecord& record, CDocParams& doc, const ParamKey* table, bool& known);

// Parses a decoded point file. Record values go to `record`, document-held ones to `doc` and
// process-wide ones to their owners, as the lines are read; a refusal has been reported when
// the result is empty, and the caller undoes what the lines set (ReadPointFile does).
std::optional<PointFileContent> ParsePointText(std::string_view text, CParamRecord& record,
                                               CDocParams& doc, const ParamKey* table);

// The bytes of a point file as they are read: decoded, parsed, and the rows of old files
// converted (digitizer units, re-scaled widths). A refused file is reported and leaves the
// record, the document-held and the process-wide values as they were.
std::optional<PointFileContent> ReadPointBytes(std::string_view bytes, CParamRecord& record,
                                               CDocParams& doc, const ParamKey* table);

// Reads a point file (a regular file, see platform::ReadWholeFile) with ReadPointBytes. An
// unreadable file is reported with the load-failure message.
std::optional<PointFileContent> ReadPointFile(const std::filesystem::path& path,
                                              CParamRecord& record, CDocParams& doc,
                                              const ParamKey* table);

// The name field of a row as the point file writes it.
std::string RowNameField(const CRowRecord& row);

// Whether a row made for the file `fileName` (a reference-drawing row "*|" name when
// `reference` is set) keeps that name in memory, in copies, and through a save and an open.
// Names with ']', '|', '<', a line break, a trailing blank, a field label after a blank, a
// leading '*' and the like are read back as other files; such files are not made into rows.
bool PointFileHoldsFileName(std::string_view fileName, bool reference = false);
// Whether the image folder `folder` reads back from the parameter line as itself. The value ends
// at the first ']' and at a line break, and every '\\' is read as '/': an absolute folder
// holding any of them would be read as another folder. Relative values (".\\", "..\\img\\",
// "d:\\x\\" as the Windows version writes them) are taken relative to the point file's folder
// by design and pass when they hold no ']' or line break.
bool PointFileHoldsImageFolder(std::string_view folder);
// Appends the row line and point lines of one row (CR LF each); returns the number of lines,
// 0 for the two special rows. The row line's count is the number of point lines written.
// `nameOverride`, when given, replaces the row's name (reference files moved to a new name).
int DumpPointList(const CRowRecord& row, std::string& out,
                  const std::string* nameOverride = nullptr);

// The parameter lines of a record in table order (CR LF each); returns their number.
int AppendParameterLines(std::string& out, CParamRecord& record, const CDocParams& doc);

// The whole text of a point file (UTF-8, before encoding) and its line count.
struct PointFileText {
    std::string text;
    int lineCount = 0;
};
PointFileText BuildPointFileText(CParamRecord& record, const CDocParams& doc,
                                 const std::vector<const CRowRecord*>& rows,
                                 const std::vector<std::string>* nameOverrides = nullptr);

// Whether the file at `path` is a point file: its extension is .zvh or .pnt (in any case), or
// it holds the header line of one.
bool IsPointFile(const std::filesystem::path& path);
