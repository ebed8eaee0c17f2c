#pragma once
// The image measurement and FFT batches' decisions without windows: the FFT size for an image,
// the measuring figures the document offers, the rules of the measurement set-up dialog (its
// figure, item and output choices and its frame range). The result file's types are the
// calculations' (calc/CalcPrompts.h).

#include "graph/FftDialogRules.h"

#include <string>

class CZorvelDoc;

inline constexpr const char* kMeasureTitle = "画像計測　図形及び項目設定";

// The FFT sizes and the index for an image are the FFT dialog's (kFftSizes, FftPresetIndex).

// Measuring figures: 0 point, 1 line, 2 box, 3 ellipse, 4 box or ellipse, 5 profile box,
// 6 FFT region, 7 FFT region at the Box-Select figure. Measured item: 0 mean, 1 profile, -1 FFT.
struct MeasureAvailability {
    bool point = false;    // at least one shown reference-layer Dot
    bool line = false;     // exactly one shown Line
    bool box = false;      // at least one shown Box
    bool ellipse = false;  // at least one shown Ellipse
    bool profile = false;  // exactly one shown BxProfile on the image layer
    bool Any() const { return point || line || box || ellipse || profile; }
    bool FigureEnabled(int figure) const;
    // The first of point, line, box, ellipse, profile box that is available; -1 for none.
    int FirstFigure() const;
};

// What the document offers: shown reference-layer Dots, Lines, Boxes, Ellipses and the
// image layer's BxProfile.
MeasureAvailability MeasureAvailabilityOf(CZorvelDoc& doc);

// The item a figure allows: line and profile box measure a profile (1), all others the mean (0).
int ItemForFigure(int figure);

// The measurement set-up dialog's values and rules.
struct CImageMeasureSetup {
    int figure = 0;
    int item = 0;
    int lineWidth = 1;  // 1 .. 1024
    int smoothing = 0;
    int stacked = 0;
    int graph3D = 0;
    int matrix3D = 0;
    int start = 0;
    int end = 0;
    int step = 1;
    int count = 0;
    int total = 0;
    int fieldSplit = 0;
    int fieldOrder = 0;  // 0 Fld_1 --> Fld_2, 1 Fld_2 --> Fld_1
    int frameMode = 0;   // 0 フレーム, 1 フィールド間調節
    int lastGoodStep = 1;
    // The mono type of the run's monochrome conversion (an index of the tone pane's list,
    // theRGBquad.m_monoMode), offered by the measurement and the spectrum dialogs.
    int monoType = 3;

    // Also takes the current mono type and the settings shared with the other dialogs: the
    // line width (the drawn-figure pane's "輝度線巾"), the graph smoothing (smothing_p) and the
    // output layout (the FFT dialog's).
    void Preset(int selectionCount, const MeasureAvailability& available);
    // After OK: the shared settings keep the choices; the image view's profiles take the width.
    void StoreShared() const;
    // The three output flags exclude each other: when more than one is set only the first of
    // stacked, 3-D graph, 3-D matrix stays.
    void ExcludeOutputFlags();
    bool OutputFlagEnabled(int which) const;
    void OnFigure(int newFigure);

    void OnCount();
    // False after the beep and message when the step is below 1 (it goes back).
    bool OnStep();
    void OnStart();
    void OnEnd();
    void OnFieldSplit(bool on);

private:
    void Finish();
};

// ----- the FFT batch's set-up (the spectrum dialog and the spectrum hook's transform)

// The spectrum dialog's presets over `count` frames of an image of the given size: the size
// whose sides equal the image's (else the first not larger), the region at the first
// reference-layer Box-Select, the frame range, the current mono type, and "領域を動かす"
// offered when `moveAllowed`.
void PresetFftSpectrum(CZorvelDoc& doc, int count, int imageWidth, int imageHeight,
                       bool moveAllowed, CFftSpectrumState& state);

// After OK: the spectrum hook's transform (theMeasureTargets.spectrumFft) kept and re-windowed
// when it has the chosen size, else made anew, with the chosen band and region; the run's
// measuring figure (7 at a Box-Select, else 6), item -1, frame range and output layout into
// `setup`. False (after the message) when the transform cannot be made.
bool ApplyFftSpectrum(CZorvelDoc& doc, const CFftSpectrumState& state, CImageMeasureSetup& setup);

// What the result file's header names for the run (theCalcSettings): the analysis type (-1 FFT
// spectrum, else the measured item), the measuring figure and, for the FFT, the window, the
// profile axis and whether the axes were left out of the spectrum.
void SetBatchHeaderChoices(int measuredItem, int measuringFigure);

// Whether the reference layer holds a Box-Select figure: the box of a cut-out or FFT region.
bool HasBoxSelect(CZorvelDoc& doc);
