#pragma once
// Program-wide settings of the calculations that outlive the panes and are never saved.

// Write x/y column pairs as sets of the sibling editor (result-file dialog check).
extern int g_bSiblingFormat;
// Swimming-path curvature written with the opposite sign (check box "符号反転").
extern int g_bInvertSign;

struct CCalcSettings {
    // The swimming-path pane's two "平均" checks: cell curvature averaged (1550) and the net
    // velocity form of the polar item (1551).
    int m_bCurvatureAverage = 0;
    int m_bNetVelocity = 0;
    // The brightness-figure settings: 0 point, 1 circle; circle radius in image pixels.
    int m_nBrightFigure = 0;
    double m_dBrightRadius = 1.0;
    // Batch image analysis: -1 FFT spectrum, 0 average density, 1 profile density, other none;
    // the measured drawing kind 0..7; FFT window 0..3; profile axis 0 none, 1 X, 2 Y; the
    // filter-out switch of the spectrum on the axes.
    int m_nAnalysisType = 0;
    int m_nMeasuredKind = 0;
    int m_nFftWindow = 0;
    int m_nFftProfileAxis = 0;
    int m_bFftFilterOut = 0;
    // The drawn-figure pane's brightness settings: the line width of the profiles in pixels
    // ("輝度線巾"), the real-size x axis ("X-実寸"), "Ratiometry", and the form the "計算"
    // button sets for the brightness items (0 mean, 1 profile, 2 total).
    int m_nProfileLineWidth = 1;
    int m_bXRealSize = 0;
    int m_bRatiometry = 0;
    int m_nBrightnessForm = 0;
};

extern CCalcSettings theCalcSettings;

// The reference-direction texts of the swimming-path pane's x-axis list (movie_x_axis), "" for
// an index outside 0..5.
const char* XAxisText(int index);
inline constexpr int kXAxisChoiceCount = 6;
// The FFT window texts 0..3, "" outside.
const char* FftWindowText(int index);
