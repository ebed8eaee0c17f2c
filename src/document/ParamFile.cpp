/*
 * Reads and writes parameter text. ReadParameterText loads and decodes a file and hands it to
 * ParseParameterText, which passes each bracketed line to TakeParameterLine. On a refusal,
 * ReadParameterText puts back the record and the held values. BuildParameterFileText collects the
 * lines that AppendParameterLines produces.
 */
#include "document/ParamFile.h"

#include "document/PointFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileReports.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Ui.h"

bool ParseParameterText(std::string_view text, CParamRecord& record, CDocParams& doc,
                        const ParamKey* table, int& lineCount, int* parameterLines)
{
    lineCount = 0;
    if (parameterLines)
        *parameterLines = 0;
    // Cleared for each file, because a digitizer key read through SetByKey can only set this flag.
    // Example: a scale of 2 read from a marked file ends as 0.01.
    doc.m_bDigitizerConvert = 0;
    for (std::string_view line : platform::SplitLines(text)) {
        ++lineCount;
        std::size_t open = line.find('[');
        if (open == std::string_view::npos)
            break;
        bool known = false;
        if (!TakeParameterLine(line, open, lineCount, record, doc, table, known))
            return false;
        if (known && parameterLines)
            ++*parameterLines;
    }
    // Digitizer units: the scale of such a file is in other units, once per file.
    if (doc.m_bDigitizerConvert)
        record.scale *= 0.005;
    return true;
}

bool ReadParameterText(const std::filesystem::path& path, CParamRecord& record, CDocParams& doc,
                       const ParamKey* table, int& lineCount, int* parameterLines,
                       platform::TextEncoding* encoding)
{
    lineCount = 0;
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        platform::ReportLoadFailure(path);
        return false;
    }
    platform::WaitCursor wait;
    // Both snapshots are taken before parsing because ParseParameterText writes into the record
    // and the held values line by line.
    CHeldParamsSnapshot held = TakeHeldParams(doc);
    CParamRecord before = record;
    if (!ParseParameterText(platform::DecodeText(bytes, encoding), record, doc, table, lineCount,
                            parameterLines)) {
        RestoreHeldParams(held, doc);
        record = before;
        return false;
    }
    return true;
}

std::string BuildParameterFileText(CParamRecord& record, const CDocParams& doc, int& lineCount)
{
    std::string text;
    lineCount = AppendParameterLines(text, record, doc);
    return text;
}
