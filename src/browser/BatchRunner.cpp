/*
 * Runs a batch conversion, calculation or analysis one file per Step. A set-up method fills the
 * runner's fields and its number range. Begin validates the range, rejects outputs that would
 * overwrite inputs, and opens the progress dialog. Step dispatches to the mode's step, which
 * either hands a CBatchFile to the sequence step or reads rows through the calculation document
 * and pane. End tears the run down for its mode. OnAbort only clears m_bRun, and each step checks
 * it afterwards, so the file in hand always finishes; m_bActive lets End run its work once.
 */
#include "browser/BatchRunner.h"

#include "browser/ConvSettings.h"
#include "calc/CalcV.h"
#include "calc/Smoothing.h"
#include "document/ParamRecord.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The canonical form of a path that may not exist yet: its folder canonical, its name as is.
std::string CanonicalPath(const std::string& path)
{
    // The error_code overloads keep a missing or unreachable path from throwing. On failure the
    // path is only normalised lexically, so "a/./b/../c.bmp" becomes "a/c.bmp".
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        return fs::path(path).lexically_normal().string();
    return p.string();
}

}  // namespace

std::vector<std::string> FindOutputCollisions(const std::vector<std::string>& inputs,
                                              const std::vector<std::string>& outputs)
{
    std::set<std::string> canonicalInputs;
    for (const std::string& in : inputs)
        canonicalInputs.insert(CanonicalPath(in));
    std::vector<std::string> hits;
    std::set<std::string> seen;
    for (const std::string& out : outputs) {
        const std::string c = CanonicalPath(out);
        // Duplicate outputs are reported once: the set skips a canonical path it has already seen.
        if (!seen.insert(c).second)
            continue;
        bool hit = canonicalInputs.count(c) != 0;
        if (!hit) {
            // The same file under another name (a hard link) counts too.
            std::error_code ec;
            // Equivalence is tried only for an output that exists. An input that cannot be
            // compared gives no hit.
            if (fs::exists(out, ec))
                for (const std::string& in : inputs)
                    if (fs::equivalent(in, out, ec) && !ec) {
                        hit = true;
                        break;
                    }
        }
        if (hit)
            hits.push_back(out);
    }
    return hits;
}

std::string GetFileTitle(const std::string& path)
{
    std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Folders are cut first, so a dot in a folder name never counts. dot > 0 keeps ".hidden"
    // whole, and "b.c.txt" becomes "b.c".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// ----- set-up --------------------------------------------------------------------------------

void CBatchRunner::SetUpConversion(const std::string& inputFolder, std::vector<std::string> names,
                                   int count, int step, int offset, const std::string& outputFolder,
                                   const std::string& prefix, const std::string& numberText,
                                   const std::string& extension, int division,
                                   int framesPerDivision, int outputEachDivision)
{
    m_mode = Mode::Conversion;
    m_names = std::move(names);
    m_strInputFolder = inputFolder;
    m_strOutputFolder = outputFolder;
    m_strPrefix = prefix;
    m_nCount = count;
    // A step below 1 would stall or reverse the number loop, so it is raised to 1.
    m_nStep = std::max(1, step);
    m_nOffset = offset;
    m_strExtension = extension;
    m_bDivision = division;
    m_nFramesPerDivision = framesPerDivision;
    m_bOutputEachDivision = outputEachDivision;
    m_strNumber = numberText;
    // The typed number's width sets the minimum digits, so leading zeros survive.
    m_nDigits = static_cast<int>(numberText.size());
    const bool numeric =
        !numberText.empty() && std::all_of(numberText.begin(), numberText.end(),
                                           [](char c) { return c >= '0' && c <= '9'; });
    // An empty or non-numeric number text starts the numbering at 0.
    m_nStart = numeric ? platform::ToInt(numberText) : 0;
    // m_nEnd is one past the last output number. E.g. count 5, step 2, offset 1, number "0098":
    // start 98, end 4*2+1+98+1 = 108, format "%04d", outputs 0099, 0101 … 0107.
    m_nEnd = (count - 1) * m_nStep + offset + m_nStart + 1;
    const int endDigits = static_cast<int>(std::to_string(m_nEnd).size());
    // The width grows when the end needs more digits: number "9", count 3 gives end 12 and "%02d",
    // so the outputs are 09, 10, 11.
    if (endDigits > m_nDigits)
        m_nDigits = endDigits;
    m_strFormat = "%0" + std::to_string(m_nDigits) + "d";
    // An empty range (e.g. count 0, step 1, offset 0 gives end = start) leaves the run off.
    m_bRun = m_nStart < m_nEnd ? 1 : 0;
}

void CBatchRunner::SetUp(const std::string& inputFolder, std::vector<std::string> names, int count,
                         const std::string& outputFolder, const std::string& outputName,
                         const std::string& extension)
{
    m_mode = Mode::Calculation;
    m_names = std::move(names);
    // The count is capped at the list size, so CalcResultPath and StepCalculation never index past
    // m_names.
    m_nCount = std::min<int>(count, static_cast<int>(m_names.size()));
    m_strInputFolder = inputFolder;
    m_strOutputFolder = outputFolder;
    m_strOutputName = outputName;
    m_strExtension = extension;
    m_bRun = m_nCount > 0 ? 1 : 0;
}

void CBatchRunner::SetUpAnalysis(const std::string& inputFolder, std::vector<std::string> names,
                                 int count, int step, int offset, const std::string& outputFolder,
                                 const std::string& outputName, const std::string& extension)
{
    m_mode = Mode::Analysis;
    m_names = std::move(names);
    m_nCount = count;
    m_nStep = std::max(1, step);
    m_nOffset = offset;
    m_strInputFolder = inputFolder;
    m_strOutputFolder = outputFolder;
    m_strOutputName = outputName;
    m_strExtension = extension;
    // Here m_nEnd is one past the last list position, with no start number. Count 3, step 2,
    // offset 1 gives positions 1, 3, 5 and end 6, which Begin checks against the list size.
    m_nEnd = m_nStep * (count - 1) + offset + 1;
    m_bRun = count > 0 ? 1 : 0;
}

// ----- names ---------------------------------------------------------------------------------

std::string CBatchRunner::ConversionOutputName(int number) const
{
    // A single AVI or multi-page TIFF carries no number.
    if (m_bSingleOutput)
        return m_strPrefix + m_strExtension;
    return m_strPrefix + platform::Format(m_strFormat.c_str(), number) + m_strExtension;
}

std::string CBatchRunner::CommonPath() const
{
    // Calculation and analysis extensions are joined with a dot; the conversion extension is
    // appended as it stands.
    return m_strOutputFolder + m_strCommonName + "." + m_strExtension;
}

std::string CBatchRunner::CalcResultPath(int index) const
{
    if (m_bOneFile || m_nCount == 1)
        return CommonPath();
    // E.g. input "cell3.pts", output name "_res", extension "csv" gives folder + "cell3_res.csv".
    return m_strOutputFolder + GetFileTitle(m_names[static_cast<std::size_t>(index)]) +
           m_strOutputName + "." + m_strExtension;
}

std::vector<std::string> CBatchRunner::Inputs() const
{
    std::vector<std::string> inputs;
    // Names repeat under field separation, so each input path is listed once.
    std::set<std::string> seen;
    for (const std::string& name : m_names)
        if (seen.insert(name).second)
            inputs.push_back(m_strInputFolder + name);
    return inputs;
}

std::vector<std::string> CBatchRunner::PlannedOutputs() const
{
    std::vector<std::string> outputs;
    switch (m_mode) {
        case Mode::Conversion:
            if (m_bSingleOutput) {
                outputs.push_back(m_strOutputFolder + ConversionOutputName(0));
            } else {
                // This runs over the same numbers StepConversion walks, so the plan matches the
                // files written.
                for (int n = m_nStart + m_nOffset; n < m_nEnd; n += m_nStep)
                    outputs.push_back(m_strOutputFolder + ConversionOutputName(n));
            }
            break;
        case Mode::Calculation:
            for (int i = 0; i < m_nCount; ++i)
                outputs.push_back(CalcResultPath(i));
            break;
        case Mode::Analysis:
            outputs.push_back(m_strOutputFolder + m_strOutputName + "." + m_strExtension);
            break;
        case Mode::None:
            break;
    }
    return outputs;
}

bool CBatchRunner::CheckOutputs() const
{
    const std::vector<std::string> hits = FindOutputCollisions(Inputs(), PlannedOutputs());
    if (hits.empty())
        return true;
    // Only the first collision is named in the message.
    platform::Beep(2);
    platform::MessageBox(platform::Format(kOverwriteInputMessage, hits.front().c_str()),
                         platform::kAppCaption, platform::Icon::Warning);
    return false;
}

// ----- the loops -----------------------------------------------------------------------------

void CBatchRunner::ShowPercent(double percent)
{
    // The percentage is kept even without a dialog, for callers and tests.
    m_dPercent = percent;
    if (m_pProgress)
        m_pProgress->ShowPercent(percent);
}

bool CBatchRunner::Begin()
{
    // Counters and buffers of a previous run are cleared, so the runner can be set up again and
    // rerun.
    m_nFilesDone = m_nWrites = 0;
    m_bCommonStarted = false;
    m_columns.clear();
    m_records.clear();
    switch (m_mode) {
        case Mode::Conversion: {
            m_nCurrent = m_nStart + m_nOffset;
            // The first number must lie inside the range; a negative offset is refused as well.
            if (m_nCurrent >= m_nEnd || m_nOffset < 0) {
                platform::Beep(2);
                platform::MessageBox(kInvalidOffsetMessage, platform::kAppCaption,
                                     platform::Icon::Warning);
                m_bRun = 0;
                return false;
            }
            if (m_bRun && !CheckOutputs()) {
                m_bRun = 0;
                return false;
            }
            // m_bActive is set only once every check has passed, so End does nothing after a
            // failed Begin.
            m_bActive = true;
            if (m_pProgress)
                m_pProgress->Open("Conv image");
            // Percent per list position over the whole span: count 5, step 2 spans 9 positions,
            // about 11.1 each.
            m_dFactor = 100.0 / ((m_nCount - 1) * m_nStep + 1);
            const bool trail =
                theConversionOptions.BrightTrail != 0 || theConversionOptions.DarkTrail != 0;
            // With a bright or dark trail and output per division, files only accumulate until a
            // division ends; otherwise every file writes.
            m_bWriteNow = trail && m_bDivision && m_bOutputEachDivision ? 0 : 1;
            m_nDivisionCount = 0;
            ShowPercent(0.0);
            // This global flag stays set until End clears it.
            theConversionOptions.BatchRunning = 1;
            if (m_pStep)
                m_pStep->BeginConversion(m_bDivision, m_bOutputEachDivision);
            return true;
        }
        case Mode::Calculation:
            if (m_nCount < 1 || !m_bRun)
                return false;
            if (!CheckOutputs()) {
                m_bRun = 0;
                return false;
            }
            m_bActive = true;
            if (m_pProgress)
                m_pProgress->Open("Calculating ...");
            m_dFactor = 100.0 / m_nCount;
            m_nPosition = 0;
            if (m_pCalcDoc) {
                // The document's own rows are set aside; End puts them back only when m_bParked
                // was set here.
                m_pCalcDoc->ParkRows();
                m_bParked = true;
            }
            ShowPercent(0.0);
            return true;
        case Mode::Analysis:
            if (m_nCount < 1 || !m_bRun)
                return false;
            // The last position must be in the list: 5 names with count 3, step 2, offset 1 gives
            // end 6 and is refused.
            if (m_nOffset < 0 || m_nEnd > static_cast<int>(m_names.size())) {
                platform::Beep(2);
                platform::MessageBox(kInvalidOffsetMessage, platform::kAppCaption,
                                     platform::Icon::Warning);
                m_bRun = 0;
                return false;
            }
            if (!CheckOutputs()) {
                m_bRun = 0;
                return false;
            }
            m_bActive = true;
            if (m_pProgress)
                m_pProgress->Open("Analyzing images...");
            m_dFactor = 100.0 / m_nCount;
            if (m_pStep)
                m_pStep->BeginAnalysis(m_records);
            if (m_pProgress)
                m_pProgress->ShowOutput(m_strOutputName + "." + m_strExtension);
            // Analysis walks list positions directly, starting at the offset.
            m_nPosition = m_nOffset;
            m_nFileCounter = 0;
            ShowPercent(0.0);
            return true;
        case Mode::None:
            break;
    }
    return false;
}

bool CBatchRunner::Step()
{
    // Once inactive, Step neither works nor calls End again.
    if (!m_bActive)
        return false;
    bool goOn = false;
    switch (m_mode) {
        case Mode::Conversion:
            goOn = StepConversion();
            break;
        case Mode::Calculation:
            goOn = StepCalculation();
            break;
        case Mode::Analysis:
            goOn = StepAnalysis();
            break;
        case Mode::None:
            break;
    }
    // Every stop ends the run here, so the pacing caller need not call End itself.
    if (!goOn)
        End();
    return goOn;
}

void CBatchRunner::RunToEnd()
{
    // End returns at once when Begin failed, because m_bActive was never set.
    if (!Begin())
        return End();
    while (Step()) {
    }
}

// The input side of a file step: the name at `position`, its field and frame, the source
// positioned on it, the progress line. False when there is no such file or the source cannot
// reach it.
bool CBatchRunner::PrepareInput(int position, CBatchFile& file)
{
    if (position < 0 || position >= static_cast<int>(m_names.size()))
        return false;
    file.position = position;
    // The low bit picks the field code: with doubled names, positions 4 and 5 are frame 2's two
    // fields.
    file.fieldCode = m_nFieldCodes[position & 1];
    file.frame = m_bFieldSeparation ? position / 2 : position;
    if (m_pStep) {
        const int placed = m_pStep->PositionSource(file.frame);
        // 0 (out of range or failed seek) ends the run; -1 means no open source, so the file is
        // loaded by name.
        if (placed == 0)
            return false;
        if (placed < 0)
            file.frame = -1;
    }
    const std::string& name = m_names[static_cast<std::size_t>(position)];
    file.input = m_strInputFolder + name;
    if (m_pProgress)
        m_pProgress->ShowInput(name);
    return true;
}

bool CBatchRunner::StepConversion()
{
    if (m_nCurrent >= m_nEnd || !m_bRun)
        return false;
    CBatchFile file;
    // The pre-increment makes the Nth file of a division close it: with 3 frames per division, the
    // third file writes, flushes the trail and starts a group.
    if (m_bDivision && ++m_nDivisionCount >= m_nFramesPerDivision) {
        m_bWriteNow = 1;
        m_nDivisionCount = 0;
        file.trailFlush = 1;
        file.newGroup = 1;
    }
    // The position is relative to the start number: start 98 and current 99 give list position 1.
    const int position = m_nCurrent - m_nStart;
    if (!PrepareInput(position, file))
        return false;
    // With time-axis blocking, outputs are numbered by block instead of by file number.
    const int block = m_pStep ? m_pStep->BlockNumber() : -1;
    const std::string outName = ConversionOutputName(block >= 0 ? block : m_nCurrent);
    m_nCurrent += m_nStep;
    // The last file of a plain numbered run forces the write and the trail flush.
    if (!m_bSingleOutput && m_nCurrent > m_nEnd - 1 && !m_bDivision) {
        m_bWriteNow = 1;
        file.trailFlush = 1;
    }
    // A single output's name is shown only for the first file.
    if (m_pProgress && (!m_bSingleOutput || m_nFilesDone == 0))
        m_pProgress->ShowOutput(outName);
    file.output = m_strOutputFolder + outName;
    file.writeNow = m_bWriteNow;
    // The percentage is taken before RunFile but shown only after it succeeds; the first file
    // shows 0.
    const double percent = (position - m_nOffset) * m_dFactor;
    const bool verdict = m_pStep ? m_pStep->RunFile(file) : true;
    ++m_nFilesDone;
    if (!verdict)
        return false;
    ShowPercent(percent);
    return m_nCurrent < m_nEnd && m_bRun;
}

bool CBatchRunner::StepCalculation()
{
    if (m_bFrameRunGoing)
        return StepFrameRun();
    if (m_nPosition >= m_nCount || !m_bRun)
        return false;
    // The position advances first, so StepFrameRun finds this file at m_nPosition - 1.
    const int i = m_nPosition++;
    const std::string& name = m_names[static_cast<std::size_t>(i)];
    const bool common = m_bOneFile || m_nCount == 1;
    const std::string resultName = GetFileTitle(name) + m_strOutputName + "." + m_strExtension;
    if (m_pProgress) {
        m_pProgress->ShowInput(name);
        m_pProgress->ShowOutput(common ? m_strCommonName + "." + m_strExtension : resultName);
    }
    ++m_nFilesDone;
    // Without a pane or document, the file is counted but nothing is calculated.
    if (!m_pPane || !m_pCalcDoc)
        return m_nPosition < m_nCount;
    // A file that cannot be read or yields no rows is passed over without pacing.
    if (!m_pCalcDoc->ReadPointFileRows(m_strInputFolder + name, m_pPane->m_params, m_pKeys) ||
        m_pCalcDoc->CollectRows(m_nRowKind, m_nRowSelector) < 1)
        return m_nPosition < m_nCount;
    m_columns.clear();
    if (m_bWithFrames) {
        // The file's rows are measured one per step under the list progress dialog.
        m_pPane->m_nRowKinds = m_pPane->QueryRowKinds();
        if (m_pPane->BeginFrameRun()) {
            m_bFrameRunGoing = true;
            m_pPane->OpenRunProgress();
            return true;
        }
        // When the frame run cannot start, nothing is written, but progress still advances.
        return WriteCalculation(i, 0);
    }
    m_pPane->m_nRowKinds = 0;
    // Calculate's result doubles as the written flag.
    return WriteCalculation(i, m_pPane->Calculate(m_columns));
}

bool CBatchRunner::StepFrameRun()
{
    // The batch's abort lets the file in hand finish (the loop stops at its next check); the
    // pane's own progress dialog ends the file's rows.
    if (m_pPane->StepRun())
        return true;
    m_bFrameRunGoing = false;
    // The columns gathered over the file's rows go to its result file.
    const int made = m_pPane->FinishFrameRun(m_columns);
    m_pPane->CloseRunProgress();
    return WriteCalculation(m_nPosition - 1, made);
}

bool CBatchRunner::WriteCalculation(int i, int made)
{
    const bool common = m_bOneFile || m_nCount == 1;
    if (made) {
        // The common file is made anew by the run's first write, whichever file gives it.
        const int append = common && m_bCommonStarted ? 1 : 0;
        const std::string path = CalcResultPath(i);
        if (m_pPane->WriteResults(path, m_strExtension, m_columns, m_nResultKind, 1, append)) {
            ++m_nWrites;
            if (common)
                m_bCommonStarted = true;
        }
    }
    // This shows the index before completion: 4 files show 0, 25, 50, 75.
    ShowPercent(i * m_dFactor);
    m_columns.clear();
    return m_nPosition < m_nCount && m_bRun;
}

bool CBatchRunner::StepAnalysis()
{
    if (m_nPosition >= m_nEnd || !m_bRun)
        return false;
    CBatchFile file;
    const int position = m_nPosition;
    if (!PrepareInput(position, file))
        return false;
    // Every frame targets the same result file; FinishAnalysis writes it once at the end.
    file.output = m_strOutputFolder + m_strOutputName + "." + m_strExtension;
    const double percent = m_nFileCounter * m_dFactor;
    const bool verdict = m_pStep ? m_pStep->RunFile(file) : true;
    ++m_nFilesDone;
    if (!verdict)
        return false;
    ShowPercent(percent);
    // The position advances only after a successful file, by the step.
    m_nPosition += m_nStep;
    ++m_nFileCounter;
    return m_nPosition < m_nEnd && m_bRun;
}

void CBatchRunner::FinishAnalysis()
{
    if (m_nSmoothing != 0)
        for (CCourseRecord& record : m_records)
            SmoothCourseValues(m_nSmoothing, record);
    if (m_pPane) {
        const int quantity = m_nMeasuredItem == -1 ? 5 : 3;
        // Mean brightness (item 0) picks a layout by stacked alone. Other items choose stacked,
        // then 3D graph, then 3D matrix, then per-time columns.
        if (m_nMeasuredItem == 0) {
            if (m_bStacked)
                m_pPane->AddDensityTableColumns(m_records, m_columns);
            else
                m_pPane->AddDensityColumns(m_records, m_columns);
        } else if (m_bStacked) {
            m_pPane->AddStackedProfileColumns(m_records, m_columns, quantity);
        } else if (m_b3DGraph) {
            m_pPane->AddCurveColumnsCommonAxis(m_records, m_columns, quantity, 0);
        } else if (m_b3DMatrix) {
            m_pPane->AddCurveColumnsCommonAxis(m_records, m_columns, quantity, 1);
        } else {
            m_pPane->AddCurveColumnsPerTime(m_records, m_columns, quantity);
        }
        // The file is written without append, and only when some columns were built.
        if (!m_columns.empty() &&
            m_pPane->WriteResults(m_strOutputFolder + m_strOutputName + "." + m_strExtension,
                                  m_strExtension, m_columns, -1, 1, 0))
            ++m_nWrites;
    }
    m_records.clear();
    m_columns.clear();
}

void CBatchRunner::End()
{
    // A second call does nothing.
    if (!m_bActive)
        return;
    m_bActive = false;
    switch (m_mode) {
        case Mode::Conversion:
            if (m_pStep)
                m_pStep->EndRun();
            theConversionOptions.BatchRunning = 0;
            break;
        case Mode::Calculation:
            // When ended in the middle of a file's rows, the run is aborted and its columns are
            // discarded unwritten.
            if (m_bFrameRunGoing && m_pPane) {
                // Ended from outside during a file's run: nothing more of it is written.
                m_bFrameRunGoing = false;
                m_pPane->AbortFrameRun();
                CalcColumnList dropped;
                m_pPane->FinishFrameRun(dropped);
                m_pPane->CloseRunProgress();
            }
            if (m_bParked && m_pCalcDoc)
                m_pCalcDoc->RestoreRows();
            m_bParked = false;
            m_bRun = 0;
            break;
        case Mode::Analysis:
            // The hook stops appending before the records are smoothed and written, and the
            // outputs are closed last.
            if (m_pStep)
                m_pStep->EndAnalysis();
            FinishAnalysis();
            if (m_pStep)
                m_pStep->EndRun();
            break;
        case Mode::None:
            break;
    }
    m_columns.clear();
    if (m_pProgress)
        m_pProgress->Close();
}
