#pragma once
// The per-frame analysis hooks of the sequence step: each measures the frame it is given and
// appends records to the run's result list. Window-free; the image view's hook operations call
// them, and so may any run that has a frame in hand.
//
// The runs that set a hook fill the settings below before the first frame (image measurement,
// batch FFT, brightness and profile runs).

#include "image/FFT.h"
#include "imageview/FrameSamples.h"

#include <memory>
#include <string>
#include <vector>

class CDib;
class CElement;
class CZorvelDoc;

// Figures the spectrum hook measures, of the kinds shown: 0 reference Dots, 1 the first
// reference Line, 2 reference Boxes, 3 reference Ellipses, 4 Boxes and Ellipses, 5 the first
// image-layer BxProfile, 6 / 7 the FFT region (without / at a Box-Select). In the profiles hook
// 1 chooses line sampling.
extern int g_nMeasureFigures;
// Spectrum hook item: -1 FFT profile, 0 mean brightness per figure, 1 brightness profile.
extern int g_nMeasureItem;
// Frame number of the spectrum hook's records.
extern int g_nRunFrame;
// Profiles hook item: 0 mean, 1 profile, other total brightness.
extern int g_nProfileItem;
// Width of the sampling band along a Line (1 .. 1024).
extern int g_nBrightnessLineWidth;
extern int g_bRatiometry;
extern int g_bRealSizeX;

// What the brightness and profiles hooks measure, filled by the run that sets them.
struct CMeasureTargets {
    std::vector<CElement*> figures;  // not owned
    std::vector<double> x;           // x of the k-th Dot in the brightness hook's list
    int frame = 0;                   // frame number of the records
    // The transform of the FFT region modes (6, 7), set up by the batch FFT before the run: its
    // size, window, band (m_bandFrom .. m_bandTo - 1) and region offsets (m_regionTop,
    // m_regionLeft).
    std::unique_ptr<CFFT2d> spectrumFft;
    // Per-frame move (vertical, horizontal) of the FFT region following a tracked cell: with
    // g_bFftMoveRegion the entry at trackOffsetIndex moves the region on before each load.
    std::vector<std::pair<double, double>> trackOffsets;
    int trackOffsetIndex = 0;
    int trackOffsetsValid = 0;
    // A mode that gave nothing for a frame is said once per run; cleared at the run's start.
    bool emptyTold = false;
};
extern CMeasureTargets theMeasureTargets;

// Said once per run when a hook's mode finds nothing to measure on a frame.
inline constexpr const char* kHookEmptyMessage =
    "The measurement found no figure to measure on frame %d; nothing was recorded for it.\n";

void ProcessFrameSpectrum(CZorvelDoc& doc, const CDib& frame, FrameSampleList& results);
void ProcessFrameBrightness(CZorvelDoc& doc, const CDib& frame, FrameSampleList& results);
void ProcessFrameProfiles(CZorvelDoc& doc, const CDib& frame, FrameSampleList& results);
