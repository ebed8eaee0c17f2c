#pragma once
// The batch runner: the three run loops of the input file list's batches (image conversion,
// calculation over point files, image measurement or FFT over frames), one file per Step(), so
// that the window side paces them on a timer and never opens a nested message loop. The runner
// knows the rest of the program only through the small interfaces below:
//   IBatchProgress      the progress dialog (caption, names, percentage)
//   IBatchSequenceStep  the image view's sequence step: one image or frame in, its output out
//   IBatchCalcDocument  the document's side of a calculation batch (rows in and out)
//   CCalcV              the calculation pane (calculate, build and write result columns)

#include "calc/CalcColumn.h"
#include "calc/CurveRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class CCalcV;
struct ParamKey;
class CParamRecord;

inline constexpr const char* kInvalidOffsetMessage = "Invalid Offset!";
inline constexpr const char* kOverwriteInputMessage =
    "出力ファイル %s は入力ファイルと同じです。\n入力ファイルを上書きしないよう、出力先か名前を"
    "変えてください。\n";
inline constexpr int kBatchPacingMs = 17;

// One file of a conversion or analysis run as the sequence step gets it.
struct CBatchFile {
    std::string input;   // input folder + name
    std::string output;  // output folder + name (analysis: the result file)
    int position = 0;    // list position
    int frame = -1;      // frame of the open source, -1 for none
    int fieldCode = 0;   // 0 whole frame, 1 first field, 2 second field, 3 fields adjusted
    int writeNow = 1;    // write the grouped output now
    int trailFlush = 0;  // the trail images start anew after this file
    int newGroup = 0;    // a division begins with this file
};

class IBatchProgress {
public:
    virtual ~IBatchProgress() = default;
    // Shows the window with its caption ("Conv image", "Calculating ...", "Analyzing images...").
    virtual void Open(const std::string& caption) = 0;
    virtual void ShowInput(const std::string& name) = 0;
    virtual void ShowOutput(const std::string& name) = 0;
    // " 0.0 %" style text and the bar's integer value.
    virtual void ShowPercent(double percent) = 0;
    virtual void Close() = 0;
};

class IBatchSequenceStep {
public:
    virtual ~IBatchSequenceStep() = default;
    // The division settings of a conversion and the start of a group.
    virtual void BeginConversion(int division, int outputEachDivision) {}
    // Moves the document's open source (AVI, stack, movie) to a frame: 1 done, 0 outside its
    // range or a failed seek (the run ends), -1 no source is open.
    virtual int PositionSource(int frame) { return -1; }
    // With time-axis blocking of a spatio-temporal pattern, the number of the block the next
    // file goes into (blocks written so far), which numbers the outputs; -1 without blocking.
    virtual int BlockNumber() const { return -1; }
    // Loads, processes and writes one file; false ends the run (the frame-run verdict).
    virtual bool RunFile(const CBatchFile& file) = 0;
    // Analysis: the per-frame spectrum or brightness hook appends to `records` from now on.
    virtual void BeginAnalysis(CourseList& records) {}
    virtual void EndAnalysis() {}
    // Every way out of a run: open AVI or multi-page outputs are finished and closed.
    virtual void EndRun() = 0;
};

class IBatchCalcDocument {
public:
    virtual ~IBatchCalcDocument() = default;
    // Moves the document's rows (and the names that go with them) aside for the run.
    virtual void ParkRows() = 0;
    // Reads one point file's rows into the document, the listed parameters into `record`.
    virtual bool ReadPointFileRows(const std::string& path, CParamRecord& record,
                                   const ParamKey* keys) = 0;
    // The work rows of a kind and selector; their number.
    virtual int CollectRows(int kind, int selector) = 0;
    // Puts the parked rows back exactly as they were.
    virtual void RestoreRows() = 0;
};

// The output paths that are also inputs (canonical comparison; a path that does not exist yet
// is compared by its canonical folder and name). Empty when none collides.
std::vector<std::string> FindOutputCollisions(const std::vector<std::string>& inputs,
                                              const std::vector<std::string>& outputs);

// The file title of a path: no folder, no extension.
std::string GetFileTitle(const std::string& path);

class CBatchRunner {
public:
    enum class Mode { None, Conversion, Calculation, Analysis };

    // ----- set-up
    void SetUpConversion(const std::string& inputFolder, std::vector<std::string> names, int count,
                         int step, int offset, const std::string& outputFolder,
                         const std::string& prefix, const std::string& numberText,
                         const std::string& extension, int division, int framesPerDivision,
                         int outputEachDivision);
    void SetUp(const std::string& inputFolder, std::vector<std::string> names, int count,
               const std::string& outputFolder, const std::string& outputName,
               const std::string& extension);
    void SetUpAnalysis(const std::string& inputFolder, std::vector<std::string> names, int count,
                       int step, int offset, const std::string& outputFolder,
                       const std::string& outputName, const std::string& extension);

    // ----- the run: Begin once, Step until it returns false, End on every way out (Step calls
    // it itself when the run ends; End may be called again).
    bool Begin();
    bool Step();
    void End();
    // The abort button: the file in hand is finished (all its rows, in a calculation with
    // frames), then the run ends.
    void OnAbort() { m_bRun = 0; }
    bool Running() const { return m_bActive; }
    // A calculation measures a file's rows in its frames, one row per Step: no pacing between
    // them.
    bool InFrameRun() const { return m_bFrameRunGoing; }
    // Runs to the end without pacing (tests and benchmarks).
    void RunToEnd();

    // Every output path the run plans (conversion: one per file or one movie/stack; analysis:
    // the result file; calculation: each result file). Checked against the inputs before Begin.
    std::vector<std::string> PlannedOutputs() const;
    std::vector<std::string> Inputs() const;
    // False (after the message) when a planned output is one of the inputs.
    bool CheckOutputs() const;

    // ----- collaborators (not owned)
    IBatchProgress* m_pProgress = nullptr;
    IBatchSequenceStep* m_pStep = nullptr;
    IBatchCalcDocument* m_pCalcDoc = nullptr;
    CCalcV* m_pPane = nullptr;

    // ----- state and settings (names as the dialog's members)
    Mode m_mode = Mode::None;
    int m_bRun = 0;
    std::vector<std::string> m_names;
    std::string m_strInputFolder;
    std::string m_strOutputFolder;
    std::string m_strPrefix;
    std::string m_strNumber;
    std::string m_strFormat;
    std::string m_strExtension;
    int m_nCurrent = 0;
    int m_nStart = 0;
    int m_nEnd = 0;
    int m_nFramesPerDivision = 0;
    int m_nDigits = 0;
    int m_nStep = 1;
    int m_nOffset = 0;
    int m_bFieldSeparation = 0;
    int m_bDivision = 0;
    int m_bOutputEachDivision = 0;
    int m_bWithFrames = 0;
    const ParamKey* m_pKeys = nullptr;
    int m_nRowKind = 0;
    int m_nRowSelector = 0;
    int m_nCount = 0;
    int m_nResultKind = -1;
    std::string m_strOutputName;
    int m_nFieldCodes[2] = {0, 0};
    // Calculation: all results to one file named m_strCommonName (or a single file).
    int m_bOneFile = 0;
    std::string m_strCommonName;
    // Conversion to one AVI or one multi-page TIFF for the whole run.
    int m_bSingleOutput = 0;

    // Analysis: measured item (-1 FFT, 0 mean brightness, 1 profile), output layout, smoothing.
    int m_nMeasuredItem = 0;
    int m_bStacked = 0;
    int m_b3DGraph = 0;
    int m_b3DMatrix = 0;
    int m_nSmoothing = 0;

    // Results of the last run, for the caller and tests.
    int m_nFilesDone = 0;
    int m_nWrites = 0;
    double m_dPercent = 0.0;

    // The output name of a conversion list position (before the run, for the plan).
    std::string ConversionOutputName(int number) const;
    std::string CalcResultPath(int index) const;
    std::string CommonPath() const;

private:
    bool PrepareInput(int position, CBatchFile& file);
    bool StepConversion();
    bool StepCalculation();
    bool StepFrameRun();
    // The result of file `i` written when `made`; whether the run goes on.
    bool WriteCalculation(int i, int made);
    bool StepAnalysis();
    void FinishAnalysis();
    void ShowPercent(double percent);

    bool m_bActive = false;
    int m_nPosition = 0;
    int m_nFileCounter = 0;
    int m_nDivisionCount = 0;
    double m_dFactor = 0.0;
    int m_bWriteNow = 1;
    bool m_bCommonStarted = false;
    bool m_bParked = false;
    bool m_bFrameRunGoing = false;
    CourseList m_records;
    CalcColumnList m_columns;
};
