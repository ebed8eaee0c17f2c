#pragma once
// The green plane of a Bayer colour mosaic (green where row + column is even, the top-left
// sample green): KVRBayer_Green estimates green at every site by an iterative, edge-directed
// interpolation that stays consistent with the measured green samples; KVRBayer reads the plane
// back as means over rectangles of its bilinear surface.
//
// Scale: a byte sample v is (v - 128) * 128, so one grey level is 128 units.

#include <cstdint>
#include <string_view>
#include <vector>

// The texts of the Bayer reader (caption "error!").
inline constexpr std::string_view kBayerSignatureMessage =
    "Model 1000HRC / KODAK EKTAPRO RO Imager \nの Bayer File ではありません。\n";
inline constexpr std::string_view kBayerConversionMessage =
    "イメージデータの変換に失敗しました。 \n";

class KVRBayer {
public:
    KVRBayer(int width, int height, float tolerance);
    virtual ~KVRBayer();

    // Sample (i, j) describes the centre of pixel (i, j).
    virtual void PixelCentre(float& x, float& y) const;

    // The plane's mean over the rectangle x0..x1, y0..y1 (pixel coordinates), truncated.
    int Value(float x0, float y0, float x1, float y1) const;
    // n means along a horizontal band, each over one n-th of x0..x1.
    void SampleRow(std::int16_t* out, float x0, float y0, float x1, float y1, int n) const;

    bool IsValid() const { return !m_samples.empty(); }
    std::int16_t Sample(int row, int column) const
    {
        return m_samples[static_cast<std::size_t>(row) * m_width + column];
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<std::int16_t> m_samples;  // row after row from the top
    float m_tolerance = 0.1f;
    double m_residual = 0;  // root-mean-square misfit left in grey levels
    int m_passes = 0;       // passes the construction ran
};

class KVRBayer_Green : public KVRBayer {
public:
    // Builds the plane from width x height byte samples. A tolerance of exactly -1 stops after
    // the second pass; one not above 0 means 0.1 grey levels.
    KVRBayer_Green(const std::uint8_t* samples, int width, int height, float tolerance);
};
