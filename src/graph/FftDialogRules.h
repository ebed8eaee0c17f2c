#pragma once
// The FFT dialogs without windows: the size table, the process-wide FFT and test-pattern
// settings, and the rules that couple the wave-number band to the region size and the window
// and keep the spectrum run's frame range consistent. The Qt dialogs (graph/ui) exchange their
// controls with these states and call the rules on the same events.

#include "platform/FieldCheck.h"

#include <array>
#include <string>

struct FftSizeEntry {
    const char* text;
    int size;
    int log2;
    int half;
};
inline constexpr int kFftSizeCount = 7;
extern const std::array<FftSizeEntry, kFftSizeCount> kFftSizes;
extern const std::array<const char*, 4> kFftWindowTexts;

// Process-wide settings (defaults at start-up).
extern int g_nFftWindow;
extern int g_bFftExcludeAxis;
extern int g_bFftRealLength;
extern int g_bFftMoveRegion;
extern int g_bOutputStacked;
extern int g_bOutput3DGraph;
extern int g_bOutput3DMatrix;
extern int g_nProfileLimit;

struct TestPatternSettings {
    int sizeIndex = 2;
    double amplitude = 1.0;
    double direction = 0.0;
    double step = 10.0;
    double waveNumber = 10.0;
    int superpose = 0;
    double centreX = 0.0;
    double centreY = 0.0;
};
extern TestPatternSettings g_testPattern;

// The size entry whose sides equal the image's; else the first not larger than the smaller
// side; else the last (32).
int FftPresetIndex(int width, int height);


// CDialogFft's values and rules.
struct CFftDialogState {
    int m_nSizeIndex = 0;
    int m_nPrevSizeIndex = 0;
    int m_nPrevWindow = 0;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nUpperN = 8192;
    int m_nLowerN = 0;
    int m_bExcludeAxis = 0;
    std::string m_strInputSize;

    void SetInputSize(int width, int height);
    // The band rule: the lower limit from g_nFftWindow (1 with the 3-D matrix output).
    void ApplyBandRule();
    // Opening: band rule, and the upper limit from the preset size.
    void OnOpen();
    // A size chosen: a different size sets the upper limit to its half size.
    void OnSizeChosen(int index);
    // A window chosen (g_nFftWindow already set): a different window applies the band rule.
    void OnWindowChosen();
};

// The offsets' range (the dialog's range check).
inline constexpr int kFftOffsetLimit = 4096;

// CDialogFftSpectrum's further values and rules.
struct CFftSpectrumState : CFftDialogState {
    int m_bFieldSeparation = 0;
    int m_nFieldOrder = 0;
    int m_nFrameMode = 0;
    int m_bRealLength = 1;
    int m_bMoveAllowed = 0;
    int m_nCount = 0;
    int m_nTotal = 0;
    int m_nFrameTotal = 0;
    int m_nFieldTotal = 0;
    int m_nInterval = 1;
    int m_nFrom = 0;
    int m_nTo = 0;
    int m_nRescaleIndex = 0;
    // The monochrome conversion of the frames while they are transformed (an index of the tone
    // pane's list).
    int m_nMonoType = 3;

    // What the dialog enables after the rules.
    struct Enabling {
        bool stacked = true, graph3d = true, matrix3d = true;
        bool fieldOrder = false, frameMode = true;
        bool moveRegion = false;
    } enabling;

    void OnOpenSpectrum();
    void ApplyOutputFormatRule();
    void ApplyFieldRule();
    void ApplyMoveRegionRule();
    // An output-format box clicked (the g_bOutput* switches already set).
    void OnOutputFormatClicked();
    // Range handlers (after the controls were read); each beeps where the rules say.
    void OnCountLeft();
    // False when the interval was refused (message shown; the interval is set back to 1).
    bool OnIntervalLeft();
    void OnFromLeft();
    void OnToLeft();
    void OnFieldSeparationClicked();

private:
    void Limit();
    void CountRule();
};

// The test-pattern dialog's ranges, checked in this order on OK (the centre is not checked).
struct PatternFieldRange {
    double TestPatternSettings::*field;
    double lower;
    double upper;
};
inline constexpr std::array<PatternFieldRange, 4> kTestPatternRanges = {{
    {&TestPatternSettings::amplitude, 0.001, 1000.0},
    {&TestPatternSettings::direction, 0.0, 360.0},
    {&TestPatternSettings::step, 0.1, 180.0},
    {&TestPatternSettings::waveNumber, 0.01, 2048.0},
}};
