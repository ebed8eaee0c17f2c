#pragma once
// Parameter files (.cfg): one "[key = value]" line per key of the master table but the
// reserved ones, CR LF line ends. Readers skip text before '[', stop at the first line without
// '[', skip "[#" comment lines and refuse a '[' without ']'.

#include "document/ParamRecord.h"
#include "platform/Text.h"

#include <filesystem>
#include <string>
#include <string_view>

// Parses a decoded parameter file into the record (and the document-held and process-wide
// values). False after the refusal was shown. `lineCount` counts the lines read, the line
// that ended the reading included. The digitizer factor is applied to `scale` once when the
// file marks digitizer units.
bool ParseParameterText(std::string_view text, CParamRecord& record, CDocParams& doc,
                        const ParamKey* table, int& lineCount, int* parameterLines = nullptr);

// Reads a file like ParseParameterText; a refused or unreadable file is reported and leaves
// the record, the document-held and the process-wide values as they were. `encoding`, when
// given, receives how the file's text was stored.
bool ReadParameterText(const std::filesystem::path& path, CParamRecord& record, CDocParams& doc,
                       const ParamKey* table, int& lineCount, int* parameterLines = nullptr,
                       platform::TextEncoding* encoding = nullptr);

// Every parameter line of the record (CR LF each); lineCount gets their number.
std::string BuildParameterFileText(CParamRecord& record, const CDocParams& doc, int& lineCount);
