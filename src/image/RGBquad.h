#pragma once
// The one program-wide colour table: grey, tone and inverted ramps, byte tables of the tone curve
// and its inverse, the 16-to-8-bit shift tables, and the display and conversion settings that the
// panes, the image loader and the batch conversion share.

#include <array>
#include <cstdint>
#include <memory>

// A colour-table entry in file order: blue, green, red, reserved.
struct RGBQUAD {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};

using ColorRamp = std::array<RGBQUAD, 256>;
using ByteTable = std::array<std::uint8_t, 256>;

class CRGBquad {
public:
    CRGBquad();
    ~CRGBquad();
    CRGBquad(const CRGBquad&) = delete;
    CRGBquad& operator=(const CRGBquad&) = delete;

    // Ignored when gamma or gain is 0; spans are limited to the range around the centre.
    void SetToneCurve(int centreIn, int centreOut, double gamma, int upperSpan, int lowerSpan,
                      double gain);
    // Fills F and G from the stored parameters.
    void BuildToneCurve(ByteTable& forward, ByteTable& inverse) const;
    // The current display ramp by the show-original and inverted flags.
    const RGBQUAD* GetColorTable() const;
    // The table of display shift s (0..8), built on first use: v -> min(v >> s, 255).
    const std::uint8_t* ShiftTable(int shift);
    bool ShiftTablesBuilt() const { return m_shiftTablesBuilt; }
    // The byte table that shows a grey sample by the show-original and inverted flags.
    const ByteTable& DisplayTable() const;

    // tone curve parameters
    int m_centreIn = 128;
    int m_centreOut = 128;
    int m_upperSpan = 0;
    int m_lowerSpan = 0;
    double m_gamma = 0.7;
    double m_gain = 1.0;

    ColorRamp m_greyRamp;
    ColorRamp m_toneRamp;
    ColorRamp m_invGreyRamp;
    ColorRamp m_invToneRamp;
    ByteTable m_identityLut;
    ByteTable m_toneLut;
    ByteTable m_inverseToneLut;
    ByteTable m_invIdentityLut;
    ByteTable m_invToneLut;
    ByteTable m_invInverseToneLut;

    int m_showOriginal = 1;
    int m_inverted = 0;
    int m_mapPixels = 1;
    int m_paletteSize = 256;
    int m_rgbToMonoOnLoad = 0;
    int m_monoMode = 3;
    int m_widthResampling = 0;
    int m_conversionLayout = 0;

private:
    std::array<std::unique_ptr<std::uint8_t[]>, 9> m_shiftTables;
    bool m_shiftTablesBuilt = false;
};

extern CRGBquad theRGBquad;

// Program-wide display settings of the zoom and speed bar that image operations read.
struct DisplaySettings {
    int displayShift = 4;            // 0..8: shift with which 16-bit samples are shown
    bool useOriginalIntensity = true;  // operations also use the 16-bit sample arrays
    int fftDisplayScale = 2;         // 0..5
    int playbackSpeedIndex = 20;     // 0..21
};
extern DisplaySettings theDisplaySettings;

// Called once when the shift tables are first built (the ui shows the zoom and speed bar).
using ShiftTablesBuiltHook = void (*)();
void SetShiftTablesBuiltHook(ShiftTablesBuiltHook hook);
